// Pieces of the layout finder shared by its source files: element decoding
// over a byte span, the vertex and index scans over one chunk, and their
// final passes.
#pragma once

#include "find/layout_finder.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <type_traits>
#include <vector>

namespace find::detail {

// The bytes being scanned: data[0] is file address 0; the scan stays inside
// [begin, end).
struct Span {
    const unsigned char *data = nullptr;
    qint64 begin = 0;
    qint64 end = 0;
    bool bigEndian = false;
};

// An unsigned integer of N bytes.
template <std::size_t N>
struct UnsignedOf;
template <>
struct UnsignedOf<1> {
    using type = std::uint8_t;
};
template <>
struct UnsignedOf<2> {
    using type = std::uint16_t;
};
template <>
struct UnsignedOf<4> {
    using type = std::uint32_t;
};
template <>
struct UnsignedOf<8> {
    using type = std::uint64_t;
};

inline std::uint8_t byteSwapped(std::uint8_t v) { return v; }
inline std::uint16_t byteSwapped(std::uint16_t v) { return __builtin_bswap16(v); }
inline std::uint32_t byteSwapped(std::uint32_t v) { return __builtin_bswap32(v); }
inline std::uint64_t byteSwapped(std::uint64_t v) { return __builtin_bswap64(v); }

// A value of type T stored at p in the given byte order.
template <typename T, bool Big>
inline T loadAs(const unsigned char *p)
{
    using U = typename UnsignedOf<sizeof(T)>::type;
    U u;
    std::memcpy(&u, p, sizeof u);
    if constexpr (Big)
        u = byteSwapped(u);
    T v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

template <typename T>
inline T loadRaw(const unsigned char *p, bool big)
{
    return big ? loadAs<T, true>(p) : loadAs<T, false>(p);
}

// Half-float bits as a double (the same value and bits as halfToDouble).
inline double halfBitsToDouble(std::uint16_t h)
{
    const unsigned exponent = (h >> 10) & 0x1F;
    if (exponent == 0x1F || (exponent == 0 && (h & 0x3FF) != 0))
        return halfToDouble(h);  // infinity, NaN, subnormal: never a coordinate
    const std::uint64_t sign = std::uint64_t(h >> 15) << 63;
    const std::uint64_t bits = exponent == 0 ? sign
                                             : sign | (std::uint64_t(exponent - 15 + 1023) << 52) |
                                                   (std::uint64_t(h & 0x3FF) << 42);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

constexpr int positionWidth(ElementType type)
{
    return type == ElementType::Double ? 8 : type == ElementType::Float ? 4 : type == ElementType::Char || type == ElementType::Byte ? 1 : 2;
}

// One component of type `Type` as a double; `plausible` says whether it can
// be a coordinate (finite, not denormal noise, magnitude within a sane range).
template <ElementType Type, bool Big>
inline double decodeComponentAs(const unsigned char *p, bool &plausible)
{
    constexpr double kMax = 1.0e6;
    constexpr double kTiny = 1.0e-7;
    if constexpr (Type == ElementType::Double) {
        const double v = loadAs<double, Big>(p);
        const double a = std::fabs(v);
        plausible = std::isfinite(v) && a <= kMax && (a == 0 || a >= kTiny);
        return v;
    } else if constexpr (Type == ElementType::Float) {
        const std::uint32_t bits = loadAs<std::uint32_t, Big>(p);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        const double v = f;
        const double a = std::fabs(v);
        plausible = ((bits >> 23) & 0xFF) != 0xFF && a <= kMax && (a == 0 || a >= kTiny);
        return v;
    } else if constexpr (Type == ElementType::HalfFloat) {
        const std::uint16_t h = loadAs<std::uint16_t, Big>(p);
        const unsigned exponent = (h >> 10) & 0x1F;
        // Infinity, NaN and subnormals (but not zero) are not coordinates.
        plausible = exponent != 0x1F && (exponent != 0 || (h & 0x3FF) == 0);
        return halfBitsToDouble(h);
    } else if constexpr (Type == ElementType::Short) {
        plausible = true;
        return loadAs<std::int16_t, Big>(p);
    } else if constexpr (Type == ElementType::Word) {
        plausible = true;
        return loadAs<std::uint16_t, Big>(p);
    } else if constexpr (Type == ElementType::Char) {
        plausible = true;
        return static_cast<signed char>(*p);
    } else if constexpr (Type == ElementType::Byte) {
        plausible = true;
        return *p;
    } else {
        plausible = false;
        return 0;
    }
}

template <ElementType Type>
inline double decodeComponentIn(const unsigned char *p, bool big, bool &plausible)
{
    return big ? decodeComponentAs<Type, true>(p, plausible) : decodeComponentAs<Type, false>(p, plausible);
}

// One component as a double; `plausible` says whether it can be a coordinate.
inline double decodeComponent(const unsigned char *p, ElementType type, bool big, bool &plausible)
{
    switch (type) {
    case ElementType::Double: return decodeComponentIn<ElementType::Double>(p, big, plausible);
    case ElementType::Float: return decodeComponentIn<ElementType::Float>(p, big, plausible);
    case ElementType::HalfFloat: return decodeComponentIn<ElementType::HalfFloat>(p, big, plausible);
    case ElementType::Short: return decodeComponentIn<ElementType::Short>(p, big, plausible);
    case ElementType::Word: return decodeComponentIn<ElementType::Word>(p, big, plausible);
    case ElementType::Char: return decodeComponentIn<ElementType::Char>(p, big, plausible);
    case ElementType::Byte: return decodeComponentIn<ElementType::Byte>(p, big, plausible);
    default:
        plausible = false;
        return 0;
    }
}

struct Vec3 {
    double v[3];
};

// A float component refused only for being tiny (a normal number below the
// coordinate range, not a subnormal).
inline bool tinyFloat(const unsigned char *p, ElementType type, bool big)
{
    if (type == ElementType::Float) {
        const std::uint32_t bits = loadRaw<std::uint32_t>(p, big);
        return ((bits >> 23) & 0xFF) != 0 && ((bits >> 23) & 0xFF) != 0xFF;
    }
    if (type == ElementType::Double) {
        const std::uint64_t bits = loadRaw<std::uint64_t>(p, big);
        return ((bits >> 52) & 0x7FF) != 0 && ((bits >> 52) & 0x7FF) != 0x7FF;
    }
    return false;
}

// The rare case of decodeVertex, out of line: float components refused
// only for being tiny, beside one of real size, become zeros.
[[gnu::noinline, gnu::cold]] inline bool acceptTinyComponents(const unsigned char *p, ElementType type, int width,
                                                              bool big, const bool ok[3], Vec3 &out)
{
    bool sized = false;
    for (int c = 0; c < 3; ++c)
        sized = sized || (ok[c] && std::fabs(out.v[c]) >= 1.0e-3);
    if (!sized)
        return false;
    for (int c = 0; c < 3; ++c) {
        if (ok[c])
            continue;
        if (!(std::fabs(out.v[c]) < 1.0e-7) || !tinyFloat(p + c * width, type, big))
            return false;
        out.v[c] = 0;
    }
    return true;
}

// Three components of type `Type` at p; false when one of them is not
// plausible. A computed coordinate that should be zero often comes out as
// a tiny number (the cosine of a right angle): beside a component of real
// size it is taken for the zero it stands for.
template <ElementType Type, bool Big>
[[gnu::always_inline]] inline bool decodeVertexAs(const unsigned char *p, Vec3 &out)
{
    constexpr int width = positionWidth(Type);
    bool ok[3] = {false, false, false};
    out.v[0] = decodeComponentAs<Type, Big>(p, ok[0]);
    out.v[1] = decodeComponentAs<Type, Big>(p + width, ok[1]);
    out.v[2] = decodeComponentAs<Type, Big>(p + 2 * width, ok[2]);
    if (ok[0] && ok[1] && ok[2])
        return true;
    if constexpr (Type == ElementType::Float || Type == ElementType::Double)
        return acceptTinyComponents(p, Type, width, Big, ok, out);
    return false;
}

// Calls typed(std::integral_constant<ElementType, t>()) for a position type
// t stored at its own width (`width`), where decoding can be inlined; other()
// for any other type or width.
template <typename Typed, typename Other>
auto withPositionType(ElementType type, int width, Typed typed, Other other)
{
    if (width == positionWidth(type)) {
        switch (type) {
        case ElementType::Float: return typed(std::integral_constant<ElementType, ElementType::Float>());
        case ElementType::HalfFloat: return typed(std::integral_constant<ElementType, ElementType::HalfFloat>());
        case ElementType::Short: return typed(std::integral_constant<ElementType, ElementType::Short>());
        case ElementType::Word: return typed(std::integral_constant<ElementType, ElementType::Word>());
        case ElementType::Double: return typed(std::integral_constant<ElementType, ElementType::Double>());
        default: break;
        }
    }
    return other();
}

// Three components at p; false when one of them is not plausible.
inline bool decodeVertex(const unsigned char *p, ElementType type, int width, bool big, Vec3 &out)
{
    return withPositionType(
        type, width,
        [&](auto typed) {
            constexpr ElementType t = decltype(typed)::value;
            return big ? decodeVertexAs<t, true>(p, out) : decodeVertexAs<t, false>(p, out);
        },
        [&] {
            bool a = false, b = false, c = false;
            out.v[0] = decodeComponent(p, type, big, a);
            out.v[1] = decodeComponent(p + width, type, big, b);
            out.v[2] = decodeComponent(p + 2 * width, type, big, c);
            return a && b && c;
        });
}

inline double stepBetween(const Vec3 &a, const Vec3 &b)
{
    return std::max({std::fabs(a.v[0] - b.v[0]), std::fabs(a.v[1] - b.v[1]), std::fabs(a.v[2] - b.v[2])});
}

// The position types the finder tries, in report order for equal scores.
constexpr ElementType kPositionTypes[] = {ElementType::Float, ElementType::HalfFloat, ElementType::Short,
                                          ElementType::Word, ElementType::Double};

// A position type's place in kPositionTypes (0 for any other type).
inline int positionTypeRank(ElementType type)
{
    for (int i = 0; i < int(std::size(kPositionTypes)); ++i)
        if (kPositionTypes[i] == type)
            return i;
    return 0;
}

// How much a plausible reading of a type says: plausible floats are rare in
// other data (2), half-floats less so (1), 16-bit integers are anything (0).
inline int typeStrength(ElementType type)
{
    return type == ElementType::Float || type == ElementType::Double ? 2 : type == ElementType::HalfFloat ? 1 : 0;
}
constexpr int kMaxStride = 256;
// Vertices of one coherence block (the vertex scan's unit).
constexpr int kBlock = 16;

// How the pairwise sums of the coherence test may be taken with the very
// same result: only in pair order; in any order (every partial sum is exact:
// the values are multiples of one power of two and small enough against
// it); or, for 16-bit integers, in single precision (the sums stay below
// 2^24).
enum class Sums { PairOrder, AnyOrder, Int16 };

// The coherence test of one block of kBlock decoded vertices (minExtent: 4
// for the integer types, else 0), with the sums taken as `sums` allows; with
// `shortcuts` off, plainly in pair order (the answer must not differ).
bool blockCoherentVertices(const Vec3 *v, double minExtent, Sums sums, bool shortcuts = true);
// The same for the four vertices of a probe (its own threshold), with or
// without the shortcut that decides most probes before the pairwise sums.
bool probeCoherentVertices(const Vec3 *v, double minExtent, bool shortcuts = true);

// A run of coherent blocks of one (type, stride, phase) found in one chunk:
// blocks [firstBlock, lastBlock] on the grid anchored at file address
// `phase` (block b holds the vertices phase + (16 b + j) stride).
struct VertexPiece {
    ElementType type = ElementType::Float;
    int stride = 0;
    qint64 phase = 0;
    qint64 firstBlock = 0;
    qint64 lastBlock = 0;
};

// Probes the windows of [windowsBegin, windowsEnd) (a part of the chunk
// [chunkBegin, chunkEnd), or all of it) and collects the coherent block
// runs that start or pass there, clipped to the chunk: each run is followed
// as far as the chunk allows whichever part found it, so the parts of a
// chunk scanned apart give the pieces of the chunk scanned whole (and a
// few repeats).
void scanVertexChunk(const Span &span, qint64 chunkBegin, qint64 chunkEnd, qint64 windowsBegin, qint64 windowsEnd,
                     qint64 windowGap, const std::atomic<bool> *cancel, std::vector<VertexPiece> &out);
// Joins pieces across chunks, refines each run's ends vertex by vertex and
// scores it. `threads` workers.
std::vector<VertexStream> finishVertexStreams(const Span &span, std::vector<VertexPiece> pieces, int threads,
                                              const std::atomic<bool> *cancel);

// ---- index streams ------------------------------------------------------------

struct IndexReading {
    IndexType type = IndexType::UINT16;
    int width = 2;
    bool strip = false;
    bool restart = false;
    int padding = 0;  // bytes after each triangle (lists only)
};

std::vector<IndexReading> indexReadings();

// A maximal run of acceptable triangles (lists) or windows (strips) of one
// reading: `address` of its first index, `units` triangles or indices.
struct IndexPiece {
    int reading = 0;
    qint64 address = 0;
    qint64 units = 0;
};

// Scans [chunkBegin, chunkEnd) with every reading of index type `type`:
// out[r] receives the runs of reading r (readings of other types untouched),
// and finished(r) is called as soon as reading r is done.
void scanIndexChunk(const Span &span, const std::vector<IndexReading> &readings, IndexType type, qint64 chunkBegin,
                    qint64 chunkEnd, const std::atomic<bool> *cancel, std::vector<IndexPiece> *const *out,
                    const std::function<void(std::size_t)> &finished);
// Joins runs split by a stray triangle, scores them against the vertex
// counts of the vertex candidates.
std::vector<IndexStream> finishIndexStreams(const Span &span, const std::vector<IndexReading> &readings,
                                            std::vector<IndexPiece> pieces, const std::vector<qint64> &vertexCounts,
                                            int threads, const std::atomic<bool> *cancel);

// Up to `limit` triangles of an index stream, spread evenly over it, as
// the engine decodes them (strips with alternating winding, degenerate
// windows left out). `ends`, when given, receives up to `limit` of the
// triangles that use the first or the last vertex (0 and the maximum).
std::vector<std::array<qint64, 3>> sampleTriangles(const Span &span, const IndexStream &stream, std::size_t limit,
                                                   std::vector<std::array<qint64, 3>> *ends = nullptr);

// ---- plausibility runs ----------------------------------------------------------

// The strides and the shortest run the plausibility scan keeps.
constexpr int kPlainRunMinStride = 12;
constexpr int kPlainRunMaxStride = 64;
constexpr qint64 kPlainRunMinCount = 3;

// A maximal chain of plausible float vertices (three floats, not text) at
// one stride: the vertex before `address` and the one after the last are not
// plausible or lie outside the range.
struct PlainRun {
    qint64 address = 0;
    int stride = 0;
    qint64 count = 0;
};

// Every such run of at least kPlainRunMinCount vertices at the strides 4 to
// 64 (multiples of 4), at every byte; longest first (then by address and
// stride). Runs at strides below kPlainRunMinStride are no positions (their
// vertices overlap) but mark where arrays of floats start and end. Bounded:
// each 256 KiB of the range keeps its longest runs only, and of all the runs
// the list holds those a caller that reads it in order looks at: the first
// `firstRuns`, and the first `firstPositionRuns` of strides from
// kPlainRunMinStride.
std::vector<PlainRun> plainFloatRuns(const Span &span, int threads, const std::atomic<bool> *cancel,
                                     std::size_t firstRuns, std::size_t firstPositionRuns);

// ---- meshes -------------------------------------------------------------------

// Index streams read against vertex streams: for the best index streams,
// vertex candidates of exactly maximum + 1 vertices are derived from the
// runs (a run may go on into the next data or be cut in two by a jump in
// the mesh), every pairing is measured by how short the triangles' edges
// are against the distance between unrelated vertices, and the streams of
// coherent pairings gain score. Both lists come back sorted best first,
// with at most `keep` entries each, and the mesh suggestions best first.
std::vector<MeshSuggestion> fitMeshes(const Span &span, std::vector<VertexStream> &vertices,
                                      std::vector<IndexStream> &indices, std::size_t keep, int threads,
                                      const std::atomic<bool> *cancel);

// An array of the vertex's normals right before or after a tight window of
// positions, of exactly its count (three floats of unit length each, the
// array's far end exact). `what` None when there is none.
struct BesideArray {
    enum Kind { None, Normals } what = None;
    qint64 address = -1;
};
BesideArray arrayBeside(const Span &span, const VertexStream &window);

// The layouts normals and texture coordinates are read in, and how each
// value maps to the unit range.
struct AttributeLayout {
    AttributeRole role;
    ElementType type;
    double scale;  // value -> unit range
    double bias;
};

inline constexpr AttributeLayout kAttributeLayouts[] = {
    {AttributeRole::Normal, ElementType::Float, 1, 0},
    {AttributeRole::Normal, ElementType::HalfFloat, 1, 0},
    {AttributeRole::Normal, ElementType::Short, 1.0 / 32767, 0},
    {AttributeRole::Normal, ElementType::Char, 1.0 / 127, 0},
    {AttributeRole::Normal, ElementType::Byte, 2.0 / 255, -1},
    {AttributeRole::Texcoord, ElementType::Float, 1, 0},
    {AttributeRole::Texcoord, ElementType::HalfFloat, 1, 0},
    {AttributeRole::Texcoord, ElementType::Short, 1.0 / 32768, 0},
    {AttributeRole::Texcoord, ElementType::Word, 1.0 / 65536, 0},
};

// The normals and texture coordinates of a mesh's vertices (the position
// stream of exactly its index stream's vertices): inside the record or as
// arrays of their own beside the positions, each judged by its role
// (unit length; a texture coordinate's range) and by its continuity over
// the triangles. Best first, one row per column of bytes.
std::vector<AttributeSuggestion> meshAttributes(const Span &span, const VertexStream &positions,
                                                const IndexStream &indices);

// Arrays of one layout and count one after another that are frames of one
// mesh: the first `looked` streams (best first) are followed back to their
// first frame, which they are reported by, and forth over their further
// frames (VertexStream::frames); the listed arrays that are frames of a
// better-ranked stream leave the list. The order stays.
void foldFrames(const Span &span, std::vector<VertexStream> &vertices, std::size_t looked);

// Among the first `looked` streams (best first), one that reads the same
// records as a better one (its stride and count, an address within one
// record of it: another type, another attribute, a component off) is a
// further reading of that stream: it loses score and the list is sorted
// again.
void demoteOtherReadings(std::vector<VertexStream> &vertices, std::size_t looked);

// Runs `count` jobs on `threads` workers (job i gets i); returns when all ended.
void parallelFor(int threads, std::size_t count, const std::function<void(std::size_t)> &job);

// The time each stage of a scan takes, written to stderr when the
// environment sets QUARRION_FIND_STAGES (for profiling; silent otherwise).
void noteStage(const char *stage);

}  // namespace find::detail
