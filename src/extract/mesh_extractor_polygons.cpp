// Polygon vertex index decoding and material group resolution of CMeshExtractor.
//
// decodePolygons turns a mesh's polygon sets (or, for an implicit mesh, its
// vertex order) into one array of polygon vertex indices in FBX form: the last
// index of every polygon stored as its complement (~i == -i - 1).
//
// Contract with untrusted parameters. Before anything is read or written back
// the whole plan is tested: every count non-negative, every index type and
// encoding known, every address non-negative, no set's index data larger than
// its whole file, and the output (computed here from the sets, 3(n - 2) for a
// strip and n otherwise, never taken from the stored DecodedIndexCount) within
// the 32-bit counts of the model. A plan that fails gives std::nullopt and
// touches nothing. Read buffers are zeroed, so index bytes that lie past the
// end of the file read as 0. Data faults found while decoding (a set without
// a polygon, a negative vertex index in triangle or strip data, an index
// pushed past the 32-bit range by accumulation) also give std::nullopt; the
// sets decoded before keep their updated DecodedPolygonCount.
//
// resolveMaterialGroups gives every polygon of a mesh a material slot: the
// position of its material among the used materials in ascending id order.
// Each polygon set owns the part of the slot array that its DecodedPolygonCount
// says; a per-polygon material index stream or a range end that disagrees with
// that count is clamped to the set's part, and polygons no group covers keep
// slot 0.
#include "extract/mesh_extractor.h"
#include "common/huge_pages.h"
#include "extract/vertex_layout.h"

#include "extract/source_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using VertexLayout::kMaxCount;
using VertexLayout::meshAt;

// Indices generateImplicitIndices writes for n consecutive vertices.
qint64 implicitIndexCount(qint64 n, bool strip)
{
    if (n < 3)
        return 0;
    return strip ? 3 * n - 6 : 3 * ((n + 2) / 3);
}

bool validEncoding(PolygonEncoding e)
{
    return e == PolygonEncoding::Triangle || e == PolygonEncoding::TriangleStrip || e == PolygonEncoding::FbxNgon;
}

// Excess bytes count only when at least one of them is greater than 0.
bool excessInForce(const PolygonParamSet &set)
{
    return set.HasExcessBytes &&
           std::any_of(set.ExcessBytes.begin(), set.ExcessBytes.end(), [](int e) { return e > 0; });
}

// Most indices one set can yield; -1 when the set cannot be decoded at all.
qint64 setCapacity(const PolygonParamSet &set)
{
    const qint64 n = set.PolygonVertexIndexCount;
    if (n < 0)
        return -1;
    if (set.IsImplicit)
        return implicitIndexCount(n, set.Encoding == PolygonEncoding::TriangleStrip);
    if (!validEncoding(set.Encoding) || indexTypeWidth(set.DataType) == 0 || set.Address < 0)
        return -1;
    if (excessInForce(set) && std::any_of(set.ExcessBytes.begin(), set.ExcessBytes.end(), [](int e) { return e < 0; }))
        return -1;
    if (set.Encoding == PolygonEncoding::TriangleStrip)
        return n >= 3 ? 3 * (n - 2) : 0;
    return n;
}

inline std::int32_t decodedIndex(std::int32_t e) { return e >= 0 ? e : ~e; }

// Complements positions 2, 5, 8, ... of a run.
void markEveryThird(std::int32_t *run, std::size_t count)
{
    for (std::size_t i = 2; i < count; i += 3)
        run[i] = ~run[i];
}

// Makes the lowest decoded index of the run 0.
void calibrateRun(std::int32_t *run, std::size_t count)
{
    std::int32_t low = std::numeric_limits<std::int32_t>::max();
    for (std::size_t i = 0; i < count; ++i)
        low = std::min(low, decodedIndex(run[i]));
    if (count == 0 || low <= 0)
        return;
    for (std::size_t i = 0; i < count; ++i)
        run[i] = run[i] >= 0 ? run[i] - low : run[i] + low;
}

// Highest decoded index of the run; -1 for an empty run.
qint64 highestIndex(const std::int32_t *run, std::size_t count)
{
    std::int32_t high = -1;
    for (std::size_t i = 0; i < count; ++i)
        high = std::max(high, decodedIndex(run[i]));
    return high;
}

// Adds base to every decoded index; false (run partly shifted) when an index
// would leave the 32-bit range.
bool shiftRun(std::int32_t *run, std::size_t count, qint64 base)
{
    for (std::size_t i = 0; i < count; ++i) {
        const qint64 shifted = static_cast<qint64>(decodedIndex(run[i])) + base;
        if (shifted > kMaxCount)
            return false;
        const auto value = static_cast<std::int32_t>(shifted);
        run[i] = run[i] >= 0 ? value : ~value;
    }
    return true;
}

// ---- element loads ---------------------------------------------------------

template <IndexType Type, bool Swap>
struct IndexLoad;

template <bool Swap>
struct IndexLoad<IndexType::UINT8, Swap> {
    static std::int32_t at(const unsigned char *p, qint64 i) { return p[i]; }
};

template <bool Swap>
struct IndexLoad<IndexType::UINT16, Swap> {
    static std::int32_t at(const unsigned char *p, qint64 i)
    {
        std::uint16_t v;
        std::memcpy(&v, p + 2 * i, 2);
        if (Swap)
            v = __builtin_bswap16(v);
        return v;
    }
};

template <bool Swap>
struct IndexLoad<IndexType::INT32, Swap> {
    static std::int32_t at(const unsigned char *p, qint64 i)
    {
        std::uint32_t v;
        std::memcpy(&v, p + 4 * i, 4);
        if (Swap)
            v = __builtin_bswap32(v);
        return static_cast<std::int32_t>(v);
    }
};

// ---- forming polygons --------------------------------------------------------

// Appends to the output through a small block on the stack, so the output is
// written once, in order, without value-initialising its reserved capacity.
// flush() hands over what the block still holds.
class RunWriter {
public:
    explicit RunWriter(std::vector<std::int32_t> &out) : m_out(out) {}
    RunWriter(const RunWriter &) = delete;
    RunWriter &operator=(const RunWriter &) = delete;

    // Room for three more entries.
    std::int32_t *triangle()
    {
        if (m_fill > kBlock - 3)
            flush();
        std::int32_t *t = m_block + m_fill;
        m_fill += 3;
        return t;
    }
    void put(std::int32_t v)
    {
        if (m_fill == kBlock)
            flush();
        m_block[m_fill++] = v;
    }
    void flush()
    {
        m_out.insert(m_out.end(), m_block, m_block + m_fill);
        m_fill = 0;
    }

private:
    static constexpr std::size_t kBlock = 3 * 1024;
    std::vector<std::int32_t> &m_out;
    std::size_t m_fill = 0;
    std::int32_t m_block[kBlock];
};

enum class FormResult { Ok, Corrupt };

// "Triangle": the values as they are, every third complemented. A vertex
// index cannot be negative, so INT32 data holding one is corrupt.
template <IndexType Type, bool Swap>
FormResult formTriangles(const unsigned char *raw, qint64 n, std::vector<std::int32_t> &target, qint64 &polygons)
{
    RunWriter out(target);
    using L = IndexLoad<Type, Swap>;
    constexpr bool kSigned = Type == IndexType::INT32;
    const qint64 whole = n / 3 * 3;
    for (qint64 i = 0; i < whole; i += 3) {
        const std::int32_t a = L::at(raw, i), b = L::at(raw, i + 1), c = L::at(raw, i + 2);
        if (kSigned && (a | b | c) < 0)
            return FormResult::Corrupt;
        std::int32_t *t = out.triangle();
        t[0] = a;
        t[1] = b;
        t[2] = ~c;
    }
    for (qint64 i = whole; i < n; ++i) {
        const std::int32_t v = L::at(raw, i);
        if (kSigned && v < 0)
            return FormResult::Corrupt;
        out.put(v);
    }
    out.flush();
    polygons = n / 3;
    return FormResult::Ok;
}

// "FBX N-gon": copied as stored; every negative value closes a polygon.
template <IndexType Type, bool Swap>
FormResult formNgons(const unsigned char *raw, qint64 n, std::vector<std::int32_t> &target, qint64 &polygons)
{
    RunWriter out(target);
    using L = IndexLoad<Type, Swap>;
    qint64 closed = 0;
    for (qint64 i = 0; i < n; ++i) {
        const std::int32_t v = L::at(raw, i);
        closed += v < 0;
        out.put(v);
    }
    out.flush();
    polygons = closed;
    return FormResult::Ok;
}

// "Triangle Strip": one triangle per window of three, winding alternating;
// degenerate windows are dropped but still alternate; with the restart flag a
// restart value right after a window starts a new strip after it. The first
// index of a strip is never taken as a restart.
//
// Done in two steps per strip: find where it ends (the first restart value at
// least three indices after its start, or the end of the data), then emit its
// windows in batches without a branch per index. A batch without degenerate
// windows (the usual case, found by one vector comparison pass) is written at
// fixed places, four windows per step; a batch with some stores every
// window's triangle and advances the write position only past kept ones.
// Output goes through a block on the stack, handed to the vector when full,
// so the reserved output is written once, in order.

// Two facts make the scans below independent of the byte order: equality of
// two indices is equality of their stored bytes, and every restart value
// (255, 65535, -1) has all bits set, so it reads the same either way.

// The first position p in [from, n) whose index is the restart value; n when
// there is none. 16 bytes per step, no branch per value.
template <IndexType Type>
qint64 findRestart(const unsigned char *raw, qint64 from, qint64 n)
{
    constexpr qint64 kWidth = Type == IndexType::UINT8 ? 1 : Type == IndexType::UINT16 ? 2 : 4;
    qint64 p = from;
#if defined(__SSE2__)
    constexpr qint64 kLanes = 16 / kWidth;
    const __m128i ones = _mm_set1_epi32(-1);
    for (; p + kLanes <= n; p += kLanes) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(raw + p * kWidth));
        const __m128i hit = kWidth == 1 ? _mm_cmpeq_epi8(v, ones)
                            : kWidth == 2 ? _mm_cmpeq_epi16(v, ones)
                                          : _mm_cmpeq_epi32(v, ones);
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (mask != 0)
            return p + __builtin_ctz(mask) / kWidth;
    }
#endif
    for (; p < n; ++p) {
        const unsigned char *e = raw + p * kWidth;
        bool all = true;
        for (qint64 b = 0; b < kWidth; ++b)
            all &= e[b] == 0xFF;
        if (all)
            return p;
    }
    return n;
}

// Some window among k ... k + windows - 1 has two equal indices: some index
// i in [k, k + windows + 1) equals the one after it, or some i in
// [k, k + windows) the one two after it. Reads indices k ... k + windows + 1.
template <IndexType Type>
bool anyDegenerate(const unsigned char *raw, qint64 k, qint64 windows)
{
    constexpr qint64 kWidth = Type == IndexType::UINT8 ? 1 : Type == IndexType::UINT16 ? 2 : 4;
    const qint64 end = k + windows + 2;  // one past the last index read
    qint64 i = k;
#if defined(__SSE2__)
    constexpr qint64 kLanes = 16 / kWidth;
    // Lanes where index j equals index j + 1 or j + 2, for kLanes indices from p.
    const auto repeats = [](const unsigned char *p) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + kWidth));
        const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 2 * kWidth));
        const __m128i e01 = kWidth == 1 ? _mm_cmpeq_epi8(v0, v1)
                            : kWidth == 2 ? _mm_cmpeq_epi16(v0, v1)
                                          : _mm_cmpeq_epi32(v0, v1);
        const __m128i e02 = kWidth == 1 ? _mm_cmpeq_epi8(v0, v2)
                            : kWidth == 2 ? _mm_cmpeq_epi16(v0, v2)
                                          : _mm_cmpeq_epi32(v0, v2);
        return _mm_or_si128(e01, e02);
    };
    __m128i any = _mm_setzero_si128();
    for (; i + 2 + kLanes <= end; i += kLanes)
        any = _mm_or_si128(any, repeats(raw + i * kWidth));
    if (_mm_movemask_epi8(any) != 0)
        return true;
    // The rest with one more step ending at the last index, overlapping the
    // ones before (comparing a pair twice changes nothing).
    if (i < end - 2 && end - 2 - kLanes >= k) {
        i = end - 2 - kLanes;
        if (_mm_movemask_epi8(repeats(raw + i * kWidth)) != 0)
            return true;
        // Only the last pair (end - 2, end - 1) is left.
        i = end - 2;
    }
#endif
    bool found = false;
    for (; i + 1 < end; ++i) {
        found |= std::memcmp(raw + i * kWidth, raw + (i + 1) * kWidth, kWidth) == 0;
        if (i + 2 < end)
            found |= std::memcmp(raw + i * kWidth, raw + (i + 2) * kWidth, kWidth) == 0;
    }
    return found;
}

#if defined(__SSE2__)
// Indices p ... p + 7 widened to int32 (in the machine's order) as two
// vectors of four. Reads exactly those eight indices.
template <IndexType Type, bool Swap>
struct IndexLoad8;

template <bool Swap>
struct IndexLoad8<IndexType::UINT8, Swap> {
    static void at(const unsigned char *raw, qint64 p, __m128i &low, __m128i &high)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i v = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(raw + p)), zero);
        low = _mm_unpacklo_epi16(v, zero);
        high = _mm_unpackhi_epi16(v, zero);
    }
};

template <bool Swap>
struct IndexLoad8<IndexType::UINT16, Swap> {
    static void at(const unsigned char *raw, qint64 p, __m128i &low, __m128i &high)
    {
        const __m128i zero = _mm_setzero_si128();
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(raw + 2 * p));
        if (Swap)
            v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        low = _mm_unpacklo_epi16(v, zero);
        high = _mm_unpackhi_epi16(v, zero);
    }
};

template <bool Swap>
struct IndexLoad8<IndexType::INT32, Swap> {
    static __m128i swap32(__m128i v)
    {
        v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
        return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    }
    static void at(const unsigned char *raw, qint64 p, __m128i &low, __m128i &high)
    {
        low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(raw + 4 * p));
        high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(raw + 4 * p + 16));
        if (Swap) {
            low = swap32(low);
            high = swap32(high);
        }
    }
};
#endif

// Two int32 values as one 64-bit word stored at the first one's place.
inline std::uint64_t pairWord(std::int32_t first, std::int32_t second)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    return static_cast<std::uint32_t>(first) | std::uint64_t(static_cast<std::uint32_t>(second)) << 32;
#else
    return static_cast<std::uint32_t>(second) | std::uint64_t(static_cast<std::uint32_t>(first)) << 32;
#endif
}

template <IndexType Type, bool Swap>
class StripEmitter {
public:
    explicit StripEmitter(std::vector<std::int32_t> &out) : m_out(out) {}
    StripEmitter(const StripEmitter &) = delete;
    StripEmitter &operator=(const StripEmitter &) = delete;

    // The windows k = first ... last - 3 of one strip [first, last), the
    // first one with its stored winding.
    void strip(const unsigned char *raw, qint64 first, qint64 last)
    {
        qint64 k = first;
        while (k + 2 < last) {
            // Room for a whole batch; at most kBatch windows of a strip per round.
            if (m_fill > kBlock - 3 * kBatch)
                handOver();
            const qint64 windows = std::min<qint64>(last - 2 - k, kBatch);
            if (anyDegenerate<Type>(raw, k, windows))
                checked(raw, k, windows);
            else
                straight(raw, k, windows);
            k += windows;
            // A strip longer than one batch goes on with its winding: kBatch is even.
        }
    }
    void handOver()
    {
        m_out.insert(m_out.end(), m_block, m_block + m_fill);
        m_fill = 0;
    }
    qint64 emitted() const { return m_emitted; }
    bool negative() const { return m_negative; }

private:
    using L = IndexLoad<Type, Swap>;

    // A batch without a degenerate window: every triangle kept, (a, b, ~c)
    // for the stored winding and (c, b, ~d) for the swapped one, at fixed
    // places, two values per store. INT32 data only collects whether an index
    // is negative, which makes the whole set corrupt.
    void straight(const unsigned char *raw, qint64 k, qint64 windows)
    {
        std::int32_t *out = m_block + m_fill;
        m_fill += static_cast<std::size_t>(3 * windows);
        m_emitted += windows;
        std::int32_t sign = 0;
#if defined(__SSE2__)
        // Four windows per step from the indices s0 ... s5 (eight are read, so
        // the step needs six windows left, whose indices reach k + 7):
        //   s0 s1 ~s2 | s2 s1 ~s3 | s2 s3 ~s4 | s4 s3 ~s5
        // as the vectors [s0 s1 ~s2 s2], [s1 ~s3 s2 s3], [~s4 s4 s3 ~s5].
        {
            const __m128i flip0 = _mm_set_epi32(0, -1, 0, 0);
            const __m128i flip1 = _mm_set_epi32(0, 0, -1, 0);
            const __m128i flip2 = _mm_set_epi32(-1, 0, 0, -1);
            __m128i signs = _mm_setzero_si128();
            while (windows >= 6) {
                __m128i v, w;
                IndexLoad8<Type, Swap>::at(raw, k, v, w);
                signs = _mm_or_si128(signs, v);
                const __m128i o0 = _mm_xor_si128(_mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 0)), flip0);
                const __m128i o1 = _mm_xor_si128(_mm_shuffle_epi32(v, _MM_SHUFFLE(3, 2, 3, 1)), flip1);
                // [s3 s3 s4 s5], then [s4 s4 s3 s5].
                const __m128i u = _mm_castps_si128(
                    _mm_shuffle_ps(_mm_castsi128_ps(v), _mm_castsi128_ps(w), _MM_SHUFFLE(1, 0, 3, 3)));
                const __m128i o2 = _mm_xor_si128(_mm_shuffle_epi32(u, _MM_SHUFFLE(3, 0, 2, 2)), flip2);
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out), o0);
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 4), o1);
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), o2);
                out += 12;
                k += 4;
                windows -= 4;
            }
            if (Type == IndexType::INT32)
                sign |= _mm_movemask_ps(_mm_castsi128_ps(signs)) != 0 ? -1 : 0;
        }
#endif
        const qint64 pairs = windows / 2;
        std::int32_t a = L::at(raw, k), b = L::at(raw, k + 1);
        sign |= a | b;
        for (qint64 i = 0; i < pairs; ++i) {
            const std::int32_t c = L::at(raw, k + 2 * i + 2), d = L::at(raw, k + 2 * i + 3);
            // One 8-byte store each (a 24-byte copy through the stack would
            // stall on store forwarding).
            const std::uint64_t ab = pairWord(a, b), cc = pairWord(~c, c), bd = pairWord(b, ~d);
            std::memcpy(out + 6 * i, &ab, 8);
            std::memcpy(out + 6 * i + 2, &cc, 8);
            std::memcpy(out + 6 * i + 4, &bd, 8);
            sign |= c | d;
            a = c;
            b = d;
        }
        if (windows & 1) {
            const std::int32_t c = L::at(raw, k + 2 * pairs + 2);
            out[6 * pairs] = a;
            out[6 * pairs + 1] = b;
            out[6 * pairs + 2] = ~c;
            sign |= c;
        }
        if (Type == IndexType::INT32)
            m_negative |= sign < 0;
    }

    // Windows that may be dropped: each one's triangle stored, the write
    // position advanced past it only when it is kept.
    void checked(const unsigned char *raw, qint64 k, qint64 windows)
    {
        std::int32_t *const block = m_block;
        std::size_t fill = m_fill;
        const qint64 pairs = windows / 2;
        std::int32_t a = L::at(raw, k), b = L::at(raw, k + 1);
        for (qint64 i = 0; i < pairs; ++i, k += 2) {
            const std::int32_t c = L::at(raw, k + 2), d = L::at(raw, k + 3);
            // (a, b, c) as stored, then (c, b, d) with the winding swapped.
            const bool keep1 = (a != b) & (b != c) & (a != c);
            const bool keep2 = (b != c) & (c != d) & (b != d);
            block[fill] = a;
            block[fill + 1] = b;
            block[fill + 2] = ~c;
            fill += keep1 ? 3 : 0;
            block[fill] = c;
            block[fill + 1] = b;
            block[fill + 2] = ~d;
            fill += keep2 ? 3 : 0;
            m_negative |= (keep1 & ((a | b | c) < 0)) | (keep2 & ((b | c | d) < 0));
            a = c;
            b = d;
        }
        if (windows & 1) {
            const std::int32_t c = L::at(raw, k + 2);
            const bool keep = (a != b) & (b != c) & (a != c);
            block[fill] = a;
            block[fill + 1] = b;
            block[fill + 2] = ~c;
            fill += keep ? 3 : 0;
            m_negative |= keep & ((a | b | c) < 0);
        }
        m_emitted += static_cast<qint64>(fill - m_fill) / 3;
        m_fill = fill;
    }

    static constexpr qint64 kBatch = 256;  // even, so a batch ends on the stored winding
    static constexpr std::size_t kBlock = 3 * 1024;
    std::vector<std::int32_t> &m_out;
    std::size_t m_fill = 0;
    qint64 m_emitted = 0;
    bool m_negative = false;
    alignas(64) std::int32_t m_block[kBlock];
};

template <IndexType Type, bool Swap, bool Restart>
Q_NEVER_INLINE FormResult formStripRun(const unsigned char *raw, qint64 n, std::vector<std::int32_t> &out,
                                       qint64 &polygons)
{
    constexpr bool kSigned = Type == IndexType::INT32;
    StripEmitter<Type, Swap> emitter(out);
    qint64 first = 0;
    while (first + 2 < n) {
        // A restart ends the strip only where a window of it could end just before.
        const qint64 last = Restart ? findRestart<Type>(raw, first + 3, n) : n;
        emitter.strip(raw, first, last);
        first = last + 1;
    }
    if (kSigned && emitter.negative())
        return FormResult::Corrupt;
    emitter.handOver();
    polygons = emitter.emitted();
    return FormResult::Ok;
}

template <IndexType Type, bool Swap>
FormResult formRun(const PolygonParamSet &set, const unsigned char *raw, qint64 n, std::vector<std::int32_t> &out,
                   qint64 &polygons)
{
    switch (set.Encoding) {
    case PolygonEncoding::Triangle:
        return formTriangles<Type, Swap>(raw, n, out, polygons);
    case PolygonEncoding::TriangleStrip:
        return set.HasRestartFlag ? formStripRun<Type, Swap, true>(raw, n, out, polygons)
                                  : formStripRun<Type, Swap, false>(raw, n, out, polygons);
    case PolygonEncoding::FbxNgon:
        return formNgons<Type, Swap>(raw, n, out, polygons);
    }
    return FormResult::Corrupt;
}

template <bool Swap>
FormResult formRunOfType(const PolygonParamSet &set, const unsigned char *raw, qint64 n,
                         std::vector<std::int32_t> &out, qint64 &polygons)
{
    switch (set.DataType) {
    case IndexType::UINT8:
        return formRun<IndexType::UINT8, Swap>(set, raw, n, out, polygons);
    case IndexType::UINT16:
        return formRun<IndexType::UINT16, Swap>(set, raw, n, out, polygons);
    case IndexType::INT32:
        return formRun<IndexType::INT32, Swap>(set, raw, n, out, polygons);
    }
    return FormResult::Corrupt;
}

// ---- reading a set's indices ---------------------------------------------------

// The raw index bytes of a set in file byte order, and the file position after
// its last index. Without excess bytes a run that lies wholly inside the file
// and fits the file's read window is used in place; otherwise the bytes are copied into `buffer`, zeroed
// first so that bytes past the end of the file read as 0.
const unsigned char *setIndexBytes(SourceFile &file, const PolygonParamSet &set, std::vector<unsigned char> &buffer,
                                   qint64 &endPosition)
{
    const qint64 n = set.PolygonVertexIndexCount;
    const qint64 width = indexTypeWidth(set.DataType);
    const qint64 bytes = n * width;
    const qint64 address = set.Address;
    if (!excessInForce(set)) {
        endPosition = address + bytes;
        if (const unsigned char *inPlace = file.view(address, bytes))
            return inPlace;
        buffer.assign(static_cast<std::size_t>(bytes), 0);
        file.seek(address);
        file.read(buffer.data(), bytes);
        return buffer.data();
    }
    // One read and one skip per index. "Triangle" data skips ExcessBytes[o mod 3]
    // after index o, the other encodings ExcessBytes[0]; nothing after the last.
    const bool perCorner = set.Encoding == PolygonEncoding::Triangle;
    const std::array<qint64, 3> skip = {set.ExcessBytes[0], perCorner ? set.ExcessBytes[1] : set.ExcessBytes[0],
                                        perCorner ? set.ExcessBytes[2] : set.ExcessBytes[0]};
    buffer.assign(static_cast<std::size_t>(bytes), 0);
    file.seek(address);
    unsigned char *dst = buffer.data();
    int corner = 0;
    for (qint64 o = 0; o < n; ++o, dst += width) {
        file.read(dst, width);
        if (o + 1 < n) {
            file.skip(skip[static_cast<std::size_t>(corner)]);
            corner = corner == 2 ? 0 : corner + 1;
        }
    }
    endPosition = file.pos();
    return buffer.data();
}

// Triangles and n-gons carry nothing from one index to the next but the
// polygon they are in, so a run longer than one read window, without excess
// bytes and wholly inside the file, is formed a window at a time (each a
// whole number of triangles) rather than copied whole first: memory holds one
// window of its bytes. Nothing (nullopt) for any other run.
template <bool Swap>
std::optional<FormResult> formRunInWindows(SourceFile &file, const PolygonParamSet &set,
                                           std::vector<std::int32_t> &out, qint64 &polygons, qint64 &endPosition)
{
    const qint64 n = set.PolygonVertexIndexCount;
    const qint64 width = indexTypeWidth(set.DataType);
    if (excessInForce(set) || set.Encoding == PolygonEncoding::TriangleStrip || width <= 0 || n <= 0 ||
        set.Address < 0 || n * width <= SourceFile::kWindowBytes || n * width > file.size() - set.Address)
        return std::nullopt;
    const qint64 step = SourceFile::kWindowBytes / width / 3 * 3;
    polygons = 0;
    for (qint64 start = 0; start < n; start += step) {
        const qint64 count = std::min(step, n - start);
        // Null only when the file changed since it was opened.
        const unsigned char *raw = file.view(set.Address + start * width, count * width);
        qint64 piece = 0;
        if (!raw || formRunOfType<Swap>(set, raw, count, out, piece) != FormResult::Ok)
            return FormResult::Corrupt;
        polygons += piece;
    }
    endPosition = set.Address + n * width;
    return FormResult::Ok;
}

void recordIndexRuns(const PolygonParamSet &set, std::vector<ReadSpan> &spans)
{
    const qint64 n = set.PolygonVertexIndexCount;
    const qint64 width = indexTypeWidth(set.DataType);
    if (n <= 0 || width <= 0)
        return;
    if (!excessInForce(set)) {
        spans.push_back(ReadSpan{set.Address, width, n, width});
        return;
    }
    // As setIndexBytes walks them: "Triangle" data repeats every three
    // indices with ExcessBytes[corner] after each, the others every index.
    if (set.Encoding != PolygonEncoding::Triangle) {
        spans.push_back(ReadSpan{set.Address, width + set.ExcessBytes[0], n, width});
        return;
    }
    const qint64 period = 3 * width + set.ExcessBytes[0] + set.ExcessBytes[1] + set.ExcessBytes[2];
    qint64 start = set.Address;
    for (qint64 corner = 0; corner < 3 && corner < n; ++corner) {
        spans.push_back(ReadSpan{start, period, (n - corner + 2) / 3, width});
        start += width + set.ExcessBytes[static_cast<std::size_t>(corner)];
    }
}

}  // namespace

int CMeshExtractor::generateImplicitIndices(int n, bool strip, std::vector<std::int32_t> &target)
{
    const qint64 count = implicitIndexCount(n, strip);
    if (count == 0 || count > kMaxCount)
        return 0;
    if (target.capacity() - target.size() < static_cast<std::size_t>(count))
        target.reserve(std::max(target.size() + static_cast<std::size_t>(count), 2 * target.size()));
    if (strip) {
        for (std::int32_t k = 0; k + 2 < n; ++k) {
            const bool odd = (k & 1) != 0;
            target.push_back(odd ? k + 1 : k);
            target.push_back(odd ? k : k + 1);
            target.push_back(k + 2);
        }
    } else {
        const std::int32_t whole = n / 3 * 3;
        for (std::int32_t v = 0; v < whole; ++v)
            target.push_back(v);
        if (whole != n) {
            target.push_back(n - 1);
            target.push_back(n - 2);
            target.push_back(n - 3);
        }
    }
    return static_cast<int>(count);
}

PolygonDecode decodeMeshPolygons(const ParameterList &list, int meshIndex)
{
    PolygonDecode decoded;
    // A failure keeps the runs read so far, drops the indices and says why
    // (at polygon set `set` where one is at fault).
    const auto refused = [&decoded, meshIndex](ErrorKind kind, int set = -1) {
        decoded.Error.Kind = kind;
        decoded.Error.Where.Mesh = meshIndex;
        decoded.Error.Where.Set = set;
        decoded.Indices = {};
        decoded.IndexCount = decoded.PolygonCount = 0;
        decoded.SetPolygonCounts.clear();
        return std::move(decoded);
    };
    const MeshParamSet *found = meshAt(list, meshIndex);
    if (!found)
        return refused(ErrorKind::NotPresent);
    const MeshParamSet &mesh = *found;

    if (mesh.IsImplicit) {
        // Nothing is read.
        const bool strip = mesh.ImplicitStorageMethod == ImplicitStorageMethod::TriangleStrip;
        const qint64 count = implicitIndexCount(mesh.VertexCount, strip);
        if (count == 0 || count > kMaxCount)
            return refused(ErrorKind::InvalidImplicitVertexCount);
        CMeshExtractor::generateImplicitIndices(mesh.VertexCount, strip, decoded.Indices);
        markEveryThird(decoded.Indices.data(), decoded.Indices.size());
        decoded.IndexCount = static_cast<int>(decoded.Indices.size());
        decoded.PolygonCount = decoded.IndexCount / 3;
        return decoded;
    }

    // Plan: the output size from the sets themselves.
    qint64 capacity = 0;
    bool needsFile = false;
    bool anyAccumulation = false;
    for (std::size_t s = 0; s < mesh.PolygonParamSets.size(); ++s) {
        const PolygonParamSet &set = mesh.PolygonParamSets[s];
        const qint64 most = setCapacity(set);
        if (most < 0)
            return refused(set.PolygonVertexIndexCount < 0 ? ErrorKind::InvalidPolygonIndexCount
                                                           : ErrorKind::PolygonDataCorrupted,
                           static_cast<int>(s));
        capacity += most;
        if (capacity > kMaxCount)
            return refused(ErrorKind::InvalidPolygonIndexCount, static_cast<int>(s));
        needsFile = needsFile || !set.IsImplicit;
        anyAccumulation = anyAccumulation || set.EnableZeroAccumulation;
    }

    SourceFile file;
    if (needsFile) {
        if (!file.open(list.sourcePathFor(SourceSlot::PolygonVertexIndex)))
            return refused(ErrorKind::Unreadable);
        // Index data larger than the whole file cannot be there, whatever its address.
        for (std::size_t s = 0; s < mesh.PolygonParamSets.size(); ++s) {
            const PolygonParamSet &set = mesh.PolygonParamSets[s];
            if (!set.IsImplicit &&
                static_cast<qint64>(set.PolygonVertexIndexCount) * indexTypeWidth(set.DataType) > file.size())
                return refused(ErrorKind::PolygonIndexFileTooSmall, static_cast<int>(s));
        }
    }

    std::vector<std::int32_t> &out = decoded.Indices;
    out.reserve(static_cast<std::size_t>(capacity));
    decoded.SetPolygonCounts.reserve(mesh.PolygonParamSets.size());
    memhint::adviseHugePages(out.data(), out.capacity() * sizeof(std::int32_t));
    std::vector<unsigned char> buffer;
    qint64 totalPolygons = 0;
    qint64 accumulatedBase = 0;
    qint64 earlierExtent = 0;  // greatest extent of the sets before, before any shift

    for (std::size_t s = 0; s < mesh.PolygonParamSets.size(); ++s) {
        const PolygonParamSet &set = mesh.PolygonParamSets[s];
        const std::size_t runStart = out.size();
        qint64 polygons = 0;
        if (set.IsImplicit) {
            const int written = CMeshExtractor::generateImplicitIndices(set.PolygonVertexIndexCount,
                                                        set.Encoding == PolygonEncoding::TriangleStrip, out);
            polygons = written / 3;
            markEveryThird(out.data() + runStart, out.size() - runStart);
        } else {
            qint64 endPosition = 0;
            std::optional<FormResult> windowed =
                list.IsBigEndian ? formRunInWindows<true>(file, set, out, polygons, endPosition)
                                 : formRunInWindows<false>(file, set, out, polygons, endPosition);
            if (!windowed) {
                const unsigned char *raw = setIndexBytes(file, set, buffer, endPosition);
                windowed = list.IsBigEndian
                               ? formRunOfType<true>(set, raw, set.PolygonVertexIndexCount, out, polygons)
                               : formRunOfType<false>(set, raw, set.PolygonVertexIndexCount, out, polygons);
            }
            const FormResult result = *windowed;
            decoded.Runs.Range.widen(set.Address, endPosition);
            recordIndexRuns(set, decoded.Runs.Spans);
            if (result != FormResult::Ok || polygons == 0)
                return refused(ErrorKind::PolygonDataCorrupted, static_cast<int>(s));
            if (set.EnableZeroCalibration)
                calibrateRun(out.data() + runStart, out.size() - runStart);
        }

        std::int32_t *run = out.data() + runStart;
        const std::size_t runCount = out.size() - runStart;
        if (anyAccumulation) {
            const qint64 extent = highestIndex(run, runCount) + 1;
            if (set.EnableZeroAccumulation) {
                const qint64 base = std::max(accumulatedBase, earlierExtent);
                if (base > 0 && !shiftRun(run, runCount, base))
                    return refused(ErrorKind::PolygonDataCorrupted, static_cast<int>(s));
                accumulatedBase = base + extent;
            }
            earlierExtent = std::max(earlierExtent, extent);
        }

        decoded.SetPolygonCounts.push_back(static_cast<int>(polygons));
        totalPolygons += polygons;
    }

    decoded.IndexCount = static_cast<int>(out.size());
    decoded.PolygonCount = static_cast<int>(totalPolygons);
    return decoded;
}

void storeDecodedCounts(MeshParamSet &mesh, const PolygonDecode &decoded)
{
    mesh.DecodedIndexCount = decoded.IndexCount;
    mesh.PolygonCount = decoded.PolygonCount;
    for (std::size_t s = 0; s < mesh.PolygonParamSets.size() && s < decoded.SetPolygonCounts.size(); ++s)
        mesh.PolygonParamSets[s].DecodedPolygonCount = decoded.SetPolygonCounts[s];
}

std::optional<std::vector<std::int32_t>> CMeshExtractor::decodePolygons(const ParameterList &list, int meshIndex,
                                                                        int *indexCount, int *polygonCount)
{
    resetAddressRange();
    PolygonDecode decoded = decodeMeshPolygons(list, meshIndex);
    if (!decoded.ok())
        return std::nullopt;
    noteSpans(decoded.Runs.Spans, decoded.Runs.Range);
    if (indexCount)
        *indexCount = decoded.IndexCount;
    if (polygonCount)
        *polygonCount = decoded.PolygonCount;
    return std::move(decoded.Indices);
}


MaterialGroupRead resolveMeshMaterialGroups(const ParameterList &list, int meshIndex)
{
    MaterialGroupRead read;
    const auto refused = [&read, meshIndex](ErrorKind fault) {
        read.Error.Kind = fault;
        read.Error.Where.Mesh = meshIndex;
        return std::move(read);
    };
    const MeshParamSet *mesh = meshAt(list, meshIndex);
    if (!mesh || !mesh->HasMaterialGroups)
        return refused(ErrorKind::NotPresent);
    const std::vector<PolygonParamSet> &sets = mesh->PolygonParamSets;

    // One set, one range, one material: every polygon uses it.
    if (sets.size() == 1 && sets[0].MaterialGroupInfoType == MaterialGroupInfoType::ByPolygonRange &&
        sets[0].MaterialIDs.size() == 1) {
        read.AllSame = true;
        read.Used = {sets[0].MaterialIDs[0]};
        read.Slots = {0};
        return read;
    }

    // Plan: each set's part of the slot array, and the streams to read.
    qint64 total = 0;
    bool needsFile = false;
    for (const PolygonParamSet &set : sets) {
        if (set.DecodedPolygonCount < 0)
            return refused(ErrorKind::RunPastFile);
        total += set.DecodedPolygonCount;
        if (total > kMaxCount)
            return refused(ErrorKind::RunPastFile);
        if (set.MaterialGroupInfoType == MaterialGroupInfoType::ByPolygonRange) {
            if (set.MaterialIDs.size() > 1 && set.PolygonRange.size() < set.MaterialIDs.size())
                return refused(ErrorKind::NotPresent);
        } else if (set.MaterialGroupInfoType == MaterialGroupInfoType::ByPolygonMaterialIndex) {
            if (!set.PolygonMaterialIndex)
                return refused(ErrorKind::NotPresent);
            const IndexStreamRecord &stream = *set.PolygonMaterialIndex;
            if (stream.Count < 0 || stream.Address < 0 || indexTypeWidth(stream.DataType) == 0)
                return refused(ErrorKind::NotPresent);
            needsFile = needsFile || std::min(stream.Count, set.DecodedPolygonCount) > 0;
        }
    }

    SourceFile file;
    if (needsFile) {
        if (!file.open(list.sourcePathFor(SourceSlot::PolygonVertexIndex)))
            return refused(ErrorKind::Unreadable);
        for (const PolygonParamSet &set : sets) {
            if (set.MaterialGroupInfoType != MaterialGroupInfoType::ByPolygonMaterialIndex)
                continue;
            const IndexStreamRecord &stream = *set.PolygonMaterialIndex;
            const qint64 entries = std::min(stream.Count, set.DecodedPolygonCount);
            if (entries * indexTypeWidth(stream.DataType) > file.size())
                return refused(ErrorKind::IndexStreamOutOfFile);
        }
    }

    // First pass: the material ids, stream values in place.
    std::vector<std::int32_t> &slotArray = read.Slots;
    slotArray.assign(static_cast<std::size_t>(total), 0);
    std::vector<int> &used = read.Used;
    std::vector<unsigned char> raw;
    std::size_t offset = 0;
    for (const PolygonParamSet &set : sets) {
        const auto part = static_cast<std::size_t>(set.DecodedPolygonCount);
        if (set.MaterialGroupInfoType == MaterialGroupInfoType::ByPolygonRange) {
            used.insert(used.end(), set.MaterialIDs.begin(), set.MaterialIDs.end());
        } else if (set.MaterialGroupInfoType == MaterialGroupInfoType::ByPolygonMaterialIndex) {
            const IndexStreamRecord &stream = *set.PolygonMaterialIndex;
            const auto count = std::min(static_cast<std::size_t>(stream.Count), part);
            const auto width = static_cast<std::size_t>(indexTypeWidth(stream.DataType));
            if (count > 0) {
                raw.assign(count * width, 0);  // bytes past the end of the file read as 0
                file.seek(stream.Address);
                if (!readElements(raw.data(), raw.size(), static_cast<int>(width), count, file, list.IsBigEndian))
                    return refused(ErrorKind::Unreadable);
                read.Runs.note(stream.Address, stream.Address + static_cast<qint64>(count * width),
                               static_cast<qint64>(width), static_cast<qint64>(count), static_cast<qint64>(width));
                std::int32_t *values = slotArray.data() + offset;
                widenIndices(values, raw.data(), count, stream.DataType);
                for (std::size_t i = 0; i < count; ++i)
                    if (i == 0 || values[i] != values[i - 1])
                        used.push_back(values[i]);
            }
        }
        offset += part;
    }
    file.close();
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    const auto slotOf = [&used](int id) {
        return static_cast<std::int32_t>(std::lower_bound(used.begin(), used.end(), id) - used.begin());
    };

    // Second pass: ids to slots.
    offset = 0;
    for (const PolygonParamSet &set : sets) {
        const qint64 part = set.DecodedPolygonCount;
        std::int32_t *own = slotArray.data() + offset;
        if (set.MaterialGroupInfoType == MaterialGroupInfoType::ByPolygonRange) {
            const std::size_t groups = set.MaterialIDs.size();
            qint64 previous = 0;
            for (std::size_t g = 0; g < groups; ++g) {
                const qint64 end = groups > 1 ? std::clamp<qint64>(set.PolygonRange[g], 0, part) : part;
                if (end > previous)
                    std::fill(own + previous, own + end, slotOf(set.MaterialIDs[g]));
                previous = end;
            }
        } else if (set.MaterialGroupInfoType == MaterialGroupInfoType::ByPolygonMaterialIndex) {
            const qint64 count = std::min<qint64>(set.PolygonMaterialIndex->Count, part);
            std::int32_t lastId = 0;
            std::int32_t lastSlot = slotOf(0);
            for (qint64 i = 0; i < count; ++i) {
                if (own[i] != lastId) {
                    lastId = own[i];
                    lastSlot = slotOf(lastId);
                }
                own[i] = lastSlot;
            }
        }
        offset += static_cast<std::size_t>(part);
    }

    read.AllSame = false;
    return read;
}

std::optional<std::vector<std::int32_t>> CMeshExtractor::resolveMaterialGroups(const ParameterList &list,
                                                                               int meshIndex, bool *allSame,
                                                                               std::vector<int> *usedMaterials)
{
    MaterialGroupRead read = resolveMeshMaterialGroups(list, meshIndex);
    // Only the read spans are taken over: the groups never set the address range.
    if (read.Error.Kind != ErrorKind::NotPresent)
        m_readSpans = read.Runs.Spans;
    if (!read.ok())
        return std::nullopt;
    if (allSame)
        *allSame = read.AllSame;
    if (usedMaterials)
        *usedMaterials = std::move(read.Used);
    return std::move(read.Slots);
}
