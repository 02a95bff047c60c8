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

template <typename T>
inline T loadRaw(const unsigned char *p, bool big)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    if (big) {
        unsigned char b[sizeof v];
        std::memcpy(b, &v, sizeof v);
        for (std::size_t i = 0; i < sizeof v / 2; ++i) {
            const unsigned char t = b[i];
            b[i] = b[sizeof v - 1 - i];
            b[sizeof v - 1 - i] = t;
        }
        std::memcpy(&v, b, sizeof v);
    }
    return v;
}

// One component as a double; `plausible` says whether it can be a coordinate
// (finite, not denormal noise, magnitude within a sane range).
inline double decodeComponent(const unsigned char *p, ElementType type, bool big, bool &plausible)
{
    constexpr double kMax = 1.0e6;
    constexpr double kTiny = 1.0e-7;
    switch (type) {
    case ElementType::Double: {
        const double v = loadRaw<double>(p, big);
        const double a = std::fabs(v);
        plausible = std::isfinite(v) && a <= kMax && (a == 0 || a >= kTiny);
        return v;
    }
    case ElementType::Float: {
        const std::uint32_t bits = loadRaw<std::uint32_t>(p, big);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        const double v = f;
        const double a = std::fabs(v);
        plausible = ((bits >> 23) & 0xFF) != 0xFF && a <= kMax && (a == 0 || a >= kTiny);
        return v;
    }
    case ElementType::HalfFloat: {
        const std::uint16_t h = loadRaw<std::uint16_t>(p, big);
        const unsigned exponent = (h >> 10) & 0x1F;
        // Infinity, NaN and subnormals (but not zero) are not coordinates.
        plausible = exponent != 0x1F && (exponent != 0 || (h & 0x3FF) == 0);
        return halfToDouble(h);
    }
    case ElementType::Short:
        plausible = true;
        return loadRaw<std::int16_t>(p, big);
    case ElementType::Word:
        plausible = true;
        return loadRaw<std::uint16_t>(p, big);
    case ElementType::Char:
        plausible = true;
        return static_cast<signed char>(*p);
    case ElementType::Byte:
        plausible = true;
        return *p;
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

// Three components at p; false when one of them is not plausible. A
// computed coordinate that should be zero often comes out as a tiny number
// (the cosine of a right angle): beside a component of real size it is
// taken for the zero it stands for.
inline bool decodeVertex(const unsigned char *p, ElementType type, int width, bool big, Vec3 &out)
{
    bool ok[3] = {false, false, false};
    out.v[0] = decodeComponent(p, type, big, ok[0]);
    out.v[1] = decodeComponent(p + width, type, big, ok[1]);
    out.v[2] = decodeComponent(p + 2 * width, type, big, ok[2]);
    if (ok[0] && ok[1] && ok[2])
        return true;
    if (type != ElementType::Float && type != ElementType::Double)
        return false;
    return acceptTinyComponents(p, type, width, big, ok, out);
}

inline double stepBetween(const Vec3 &a, const Vec3 &b)
{
    return std::max({std::fabs(a.v[0] - b.v[0]), std::fabs(a.v[1] - b.v[1]), std::fabs(a.v[2] - b.v[2])});
}

// The position types the finder tries, in report order for equal scores.
constexpr ElementType kPositionTypes[] = {ElementType::Float, ElementType::HalfFloat, ElementType::Short,
                                          ElementType::Word, ElementType::Double};
constexpr int kMaxStride = 256;
// Vertices of one coherence block (the vertex scan's unit).
constexpr int kBlock = 16;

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

// Probes the windows of [chunkBegin, chunkEnd) and collects the coherent
// block runs that start or pass there, clipped to the chunk.
void scanVertexChunk(const Span &span, qint64 chunkBegin, qint64 chunkEnd, qint64 windowGap,
                     const std::atomic<bool> *cancel, std::vector<VertexPiece> &out);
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

void scanIndexChunk(const Span &span, const IndexReading &reading, int readingIndex, qint64 chunkBegin,
                    qint64 chunkEnd, const std::atomic<bool> *cancel, std::vector<IndexPiece> &out);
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

// Runs `count` jobs on `threads` workers (job i gets i); returns when all ended.
void parallelFor(int threads, std::size_t count, const std::function<void(std::size_t)> &job);

}  // namespace find::detail
