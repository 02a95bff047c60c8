// Vertex position stream candidates.
//
// The scan probes short windows spread over the range. At each probe offset
// and stride it asks whether four vertices in a row are plausible and
// coherent (consecutive vertices close relative to their extent); a probe that
// passes seeds a run of coherent blocks of 16 vertices on a grid anchored at
// the stride's phase, so runs found by different chunks join exactly. The
// final pass refines each run's ends vertex by vertex and scores it.
#include "find/find_internal.h"
#include "find/score_terms.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace find::detail {
namespace {

constexpr qint64 kProbeWindow = 32;   // probe offsets per window
constexpr double kCoherence = 0.6;       // consecutive / pairwise distance of a coherent block
constexpr double kProbeCoherence = 0.85;  // the same for the four vertices of a probe
constexpr int kRefineLimit = 48;      // vertices refined beyond the block run

bool isIntegerType(ElementType type) { return type == ElementType::Short || type == ElementType::Word; }

// Extent a window must reach: integer data that barely moves is no mesh.
double minimumExtent(ElementType type) { return isIntegerType(type) ? 4.0 : 0.0; }

struct Layout {
    ElementType type;
    int width;
    int stride;
    qint64 phase;
    bool big;
    const unsigned char *data;
    qint64 begin, end;

    qint64 address(qint64 k) const { return phase + k * stride; }
    bool inside(qint64 k) const
    {
        const qint64 a = address(k);
        return k >= 0 && a >= begin && a + 3 * width <= end;
    }
    // The type's own decoding where it has one (runs are refined and
    // scored vertex by vertex), else the general one.
    using Decode = bool (*)(const unsigned char *, Vec3 &);
    Decode decode = decoderFor(type, width, big);

    bool vertex(qint64 k, Vec3 &out) const
    {
        if (!inside(k))
            return false;
        return decode ? decode(data + address(k), out) : decodeVertex(data + address(k), type, width, big, out);
    }
    static Decode decoderFor(ElementType type, int width, bool big)
    {
        return withPositionType(
            type, width,
            [&](auto typed) -> Decode {
                constexpr ElementType t = decltype(typed)::value;
                return big ? &decodeVertexAs<t, true> : &decodeVertexAs<t, false>;
            },
            []() -> Decode { return nullptr; });
    }
};

template <int n>
struct AxisSums {
    double lo, hi, steps;
};

// Range and sum of consecutive steps of axis c (in vertex order).
template <int n>
inline AxisSums<n> axisSums(const Vec3 *v, int c)
{
    AxisSums<n> a{v[0].v[c], v[0].v[c], 0};
    for (int i = 1; i < n; ++i) {
        const double x = v[i].v[c];
        a.lo = std::min(a.lo, x);
        a.hi = std::max(a.hi, x);
        a.steps += std::fabs(v[i - 1].v[c] - x);
    }
    return a;
}

// Sum of |x_i - x_j| over the pairs i < j of axis c.
template <int n>
inline double pairwiseSum(const Vec3 *v, int c, Sums sums)
{
    if (sums == Sums::PairOrder) {
        // In pair order: i, then j > i.
        double p = 0;
        for (int i = 0; i < n; ++i) {
            const double x = v[i].v[c];
            for (int j = i + 1; j < n; ++j)
                p += std::fabs(x - v[j].v[c]);
        }
        return p;
    }
    // By columns: many short sums in flight instead of one long chain.
    double p = 0;
    for (int j = 1; j < n; ++j) {
        const double x = v[j].v[c];
        double column = 0;
        for (int i = 0; i < j; ++i)
            column += std::fabs(v[i].v[c] - x);
        p += column;
    }
    return p;
}

// Decoded vertices v[0, n) coherent: on every axis that moves, the mean step
// between consecutive vertices is small against the mean distance between
// any two vertices of the window (about equal for data without order, such
// as noise, text or the random low half of a float).
//
// `sums` says how the pairwise sums may be taken.
template <int n>
inline bool coherentVertices(const Vec3 *v, double threshold, double minExtent, Sums sums = Sums::PairOrder,
                             bool shortcuts = true)
{
    if (!shortcuts)
        sums = Sums::PairOrder;
    const AxisSums<n> axes[3] = {axisSums<n>(v, 0), axisSums<n>(v, 1), axisSums<n>(v, 2)};
    const double extent = std::max({axes[0].hi - axes[0].lo, axes[1].hi - axes[1].lo, axes[2].hi - axes[2].lo});
    if (!(extent > minExtent))
        return false;
    const double pairs = double(n * (n - 1) / 2);
    if (n == 4 && shortcuts) {
        // Most probes fail on the axis of the widest range, which always
        // counts: its pairwise sum P is at least 3 R (R its range) while no
        // axis's exceeds 4 R, and it is at most 4 R itself. Steps beyond
        // 1.7 R fail the test even against that bound (the margin dwarfs
        // the rounding), without the pairwise sums.
        int c = 0;
        for (int a = 1; a < 3; ++a)
            if (axes[a].hi - axes[a].lo > axes[c].hi - axes[c].lo)
                c = a;
        const double range = axes[c].hi - axes[c].lo;
        if (axes[c].steps / double(n - 1) > threshold * (4.0 * range) / pairs * (1.0 + 1.0e-9))
            return false;
    }
    if (n >= 8 && shortcuts) {
        // Most blocks are decided before the pairwise sums: each axis's sum
        // P lies between (n - 1) R (the pairs with the lowest or the highest
        // value; R the range) and (n - 1) sum |x - m| for any m. A block
        // fails when an axis that surely counts exceeds the test even against
        // the upper bound, and passes when every axis either surely does not
        // count or meets the test against the lower bound (as an axis that
        // rises or falls throughout always does). The margins dwarf every
        // rounding error of either computation, so the answer is the exact
        // test's.
        constexpr double kSure = 1.0 + 1.0e-9;
        double upper[3], lower[3];
        for (int c = 0; c < 3; ++c) {
            const double mid = 0.5 * (axes[c].lo + axes[c].hi);
            double deviation = 0;
            for (int i = 0; i < n; ++i)
                deviation += std::fabs(v[i].v[c] - mid);
            upper[c] = double(n - 1) * deviation * kSure;
            lower[c] = double(n - 1) * (axes[c].hi - axes[c].lo) / kSure;
        }
        const double widestUpper = std::max({upper[0], upper[1], upper[2]});
        const double widestLower = std::max({lower[0], lower[1], lower[2]});
        bool surelyPasses = true;
        for (int c = 0; c < 3; ++c) {
            const double step = axes[c].steps / double(n - 1);
            if (lower[c] >= 0.05 * widestUpper * kSure && step > threshold * upper[c] / pairs * kSure)
                return false;
            const bool surelyIgnored = upper[c] < 0.05 * widestLower / kSure;
            const bool surelyMeets = step <= threshold * lower[c] / pairs / kSure;
            surelyPasses = surelyPasses && (surelyIgnored || surelyMeets);
        }
        if (surelyPasses)
            return true;
    }
    double pairwise[3];
#if defined(__SSE2__)
    if (sums == Sums::Int16) {
        // All three axes at once, four lanes of floats; one sum per column
        // keeps the additions independent.
        const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
        __m128 w[n];
        for (int i = 0; i < n; ++i)
            w[i] = _mm_set_ps(0.0f, float(v[i].v[2]), float(v[i].v[1]), float(v[i].v[0]));
        __m128 total = _mm_setzero_ps();
        for (int j = 1; j < n; ++j) {
            __m128 column = _mm_setzero_ps();
            for (int i = 0; i < j; ++i)
                column = _mm_add_ps(column, _mm_and_ps(_mm_sub_ps(w[i], w[j]), absMask));
            total = _mm_add_ps(total, column);
        }
        float lanes[4];
        _mm_storeu_ps(lanes, total);
        for (int c = 0; c < 3; ++c)
            pairwise[c] = lanes[c];
    } else
#endif
    {
        for (int c = 0; c < 3; ++c)
            pairwise[c] = pairwiseSum<n>(v, c, sums);
    }
    const double widest = std::max({pairwise[0], pairwise[1], pairwise[2]});
    for (int c = 0; c < 3; ++c) {
        if (pairwise[c] < 0.05 * widest)
            continue;  // an axis that hardly moves says nothing
        if (axes[c].steps / double(n - 1) > threshold * pairwise[c] / pairs)
            return false;
    }
    return true;
}

// A cheap first test of two consecutive vertices: no axis jumps by more than
// the magnitudes involved (floats) or a quarter of the range (integers).
//
// For floats the test never rejects: |a - b| <= |a| + |b| for finite values,
// and rounding keeps the order (with opposite signs both sides are the same
// sum). So there is nothing to compute for them.
template <bool Integer>
inline bool nearEnough(const Vec3 &a, const Vec3 &b)
{
    if constexpr (!Integer)
        return true;
    for (int c = 0; c < 3; ++c) {
        const double d = std::fabs(a.v[c] - b.v[c]);
        if (Integer ? d > 16384.0 : d > std::fabs(a.v[c]) + std::fabs(b.v[c]))
            return false;
    }
    return true;
}

struct Covered {
    qint64 first, last;
};

// The block runs found in one chunk, by (type, stride, phase) key: open
// addressing in a power-of-two table, keys never removed.
class CoveredRuns {
public:
    const std::vector<Covered> *find(std::uint64_t key) const
    {
        if (m_slots.empty())
            return nullptr;
        for (std::size_t i = slotOf(key);; i = (i + 1) & (m_slots.size() - 1)) {
            const Slot &slot = m_slots[i];
            if (slot.list == 0)
                return nullptr;
            if (slot.key == key)
                return &m_lists[slot.list - 1];
        }
    }
    std::vector<Covered> &operator[](std::uint64_t key)
    {
        if (2 * (m_lists.size() + 1) > m_slots.size())
            grow();
        std::size_t i = slotOf(key);
        for (; m_slots[i].list != 0; i = (i + 1) & (m_slots.size() - 1))
            if (m_slots[i].key == key)
                return m_lists[m_slots[i].list - 1];
        m_lists.emplace_back();
        m_slots[i] = {key, m_lists.size()};
        return m_lists.back();
    }

private:
    struct Slot {
        std::uint64_t key;
        std::size_t list;  // index + 1 into m_lists, 0 for an empty slot
    };
    std::size_t slotOf(std::uint64_t key) const
    {
        return std::size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & (m_slots.size() - 1);
    }
    void grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(std::max<std::size_t>(1024, 2 * old.size()), Slot{0, 0});
        for (const Slot &slot : old) {
            if (slot.list == 0)
                continue;
            std::size_t i = slotOf(slot.key);
            while (m_slots[i].list != 0)
                i = (i + 1) & (m_slots.size() - 1);
            m_slots[i] = slot;
        }
    }
    std::vector<Slot> m_slots;
    std::vector<std::vector<Covered>> m_lists;
};

// What one chunk's scan keeps between windows and types.
struct ChunkScan {
    const Span &span;
    qint64 chunkBegin, chunkEnd, windowGap;
    const std::atomic<bool> *cancel;
    std::vector<VertexPiece> &out;
    // Pieces already found in this chunk, by (type, stride, phase).
    CoveredRuns covered;
    // Every vertex a window's probes look at, decoded once per type: the
    // probe offsets and each of them plus up to three strides. Entries are
    // kept from one window to the next where windows overlap.
    struct Table {
        qint64 base = -1;
        std::vector<Vec3> decoded;
        std::vector<unsigned char> plausible;
        // Entries [i, sameEnd[i]) hold the vertex of entry i (runs of zeros
        // or of any other repeated byte).
        std::vector<int> sameEnd;
    };
    Table tables[std::size(kPositionTypes)];
    // Blocks found not coherent, by (type, stride, phase, block): the
    // probes of neighbouring offsets and windows seed the same block again
    // and again. A direct-mapped cache of keys + 1 (0: empty); a key it
    // lost is merely tested again.
    std::vector<std::uint64_t> failedBlocks;
    static constexpr std::size_t kFailedBlocks = std::size_t(1) << 14;
    static std::uint64_t blockKey(int ti, int stride, qint64 phase, qint64 block)
    {
        return (std::uint64_t(block) << 20 | std::uint64_t(stride) << 11 | std::uint64_t(phase) << 3 |
                std::uint64_t(ti)) + 1;
    }
    static std::size_t blockSlot(std::uint64_t key)
    {
        return std::size_t((key * 0x9E3779B97F4A7C15ull) >> 50) & (kFailedBlocks - 1);
    }
    bool knownFailed(std::uint64_t key) const { return !failedBlocks.empty() && failedBlocks[blockSlot(key)] == key; }
    void noteFailed(std::uint64_t key)
    {
        if (failedBlocks.empty())
            failedBlocks.assign(kFailedBlocks, 0);
        failedBlocks[blockSlot(key)] = key;
    }
};

constexpr int kTable = int(kProbeWindow) + 3 * kMaxStride;

// The vertex scan of one window for one type; false when cancelled.
template <ElementType Type, bool Big>
bool scanWindow(ChunkScan &scan, int ti, qint64 window)
{
    constexpr int width = positionWidth(Type);
    constexpr int size = 3 * width;
    constexpr bool integer = Type == ElementType::Short || Type == ElementType::Word;
    constexpr double minExtent = integer ? 4.0 : 0.0;
    const Span &span = scan.span;
    const unsigned char *data = span.data;

    ChunkScan::Table &table = scan.tables[ti];
    if (table.decoded.empty()) {
        table.decoded.resize(kTable);
        table.plausible.resize(kTable);
        table.sameEnd.resize(kTable);
    }
    Vec3 *decoded = table.decoded.data();
    unsigned char *plausible = table.plausible.data();
    int from = 0;
    if (table.base >= 0 && window > table.base && window < table.base + kTable) {
        const int shift = int(window - table.base);
        from = kTable - shift;
        std::memmove(decoded, decoded + shift, std::size_t(from) * sizeof(Vec3));
        std::memmove(plausible, plausible + shift, std::size_t(from));
    }
    table.base = window;
    for (int i = from; i < kTable; ++i)
        plausible[i] = window + i + size <= span.end && decodeVertexAs<Type, Big>(data + window + i, decoded[i]);
    int *sameEnd = table.sameEnd.data();
    sameEnd[kTable - 1] = kTable;
    for (int i = kTable - 2; i >= 0; --i) {
        const Vec3 &a = decoded[i], &b = decoded[i + 1];
        const bool same = plausible[i] && plausible[i + 1] && a.v[0] == b.v[0] && a.v[1] == b.v[1] && a.v[2] == b.v[2];
        sameEnd[i] = same ? sameEnd[i + 1] : i + 1;
    }

    // The vertices of one block of a (stride, phase) grid: plausible and coherent.
    const auto blockCoherentOnce = [&](int stride, qint64 phase, qint64 block) {
        const qint64 k = block * kBlock;
        const qint64 first = phase + k * stride;
        if (k < 0 || first < span.begin || first + qint64(kBlock - 1) * stride + size > span.end)
            return false;
        Vec3 v[kBlock];
        const unsigned char *p = data + first;
        for (int i = 0; i < kBlock; ++i)
            if (!decodeVertexAs<Type, Big>(p + qint64(i) * stride, v[i]))
                return false;
        // Any order of summation gives the same sums when the values are
        // multiples of 2^m below 2^M with M - m <= 45: every distance and
        // every sum of up to 120 of them is then an integer multiple of 2^m
        // below 2^53. Half-floats (multiples of 2^-24 below 2^16) and 16-bit
        // integers always are; floats are when their exponents lie within
        // 21 of each other (24 bits of significand); doubles are not tried.
        // 16-bit integers are exact even in single precision: distances
        // below 2^16, sums of 120 of them below 2^23.
        Sums sums = Type == ElementType::Double ? Sums::PairOrder : integer ? Sums::Int16 : Sums::AnyOrder;
        if constexpr (Type == ElementType::Float) {
            unsigned lowest = 0xFF, highest = 0;
            for (int i = 0; i < kBlock; ++i) {
                for (int c = 0; c < 3; ++c) {
                    const std::uint32_t bits = loadAs<std::uint32_t, Big>(p + qint64(i) * stride + 4 * c);
                    if ((bits & 0x7FFFFFFFu) == 0)
                        continue;  // zero is a multiple of anything
                    const unsigned exponent = (bits >> 23) & 0xFF;
                    lowest = std::min(lowest, exponent);
                    highest = std::max(highest, exponent);
                }
            }
            sums = highest <= lowest + 21 ? Sums::AnyOrder : Sums::PairOrder;
        }
        return coherentVertices<kBlock>(v, kCoherence, minExtent, sums);
    };
    const auto blockCoherent = [&](int stride, qint64 phase, qint64 block) {
        if (block < 0)
            return false;
        const std::uint64_t key = ChunkScan::blockKey(ti, stride, phase, block);
        if (scan.knownFailed(key))
            return false;
        if (blockCoherentOnce(stride, phase, block))
            return true;
        scan.noteFailed(key);
        return false;
    };

    // Float and double runs are probed at every byte: a run at a stride that
    // is a multiple of 4 whose vertices start off a multiple of 4 never
    // passes an aligned offset. The 16-bit types (which any slowly changing
    // bytes fool) at their alignment.
    constexpr int step = width >= 4 ? 1 : width;
    const qint64 probeEnd = window + kProbeWindow;  // a window belongs wholly to its chunk
    for (qint64 o = window; o < probeEnd; o += step) {
        if (o + size > span.end)
            break;
        const int at = int(o - window);
        if (!plausible[at])
            continue;
        const Vec3 &v0 = decoded[at];
        // Strides of a run through this offset: a multiple of one of them
        // reads a subset of that run's vertices (every second, third, ...),
        // which the final pass would drop anyway.
        int runStrides[8];
        int runStrideCount = 0;
        const auto multipleOfRun = [&](int stride) {
            for (int i = 0; i < runStrideCount; ++i)
                if (stride % runStrides[i] == 0)
                    return true;
            return false;
        };
        const auto noteRun = [&](int stride) {
            if (runStrideCount < int(std::size(runStrides)))
                runStrides[runStrideCount++] = stride;
        };
        // Four equal vertices have no extent: the strides whose probe stays
        // in the run of entries equal to this one fail it.
        const int firstStride = std::max(size, (sameEnd[at] - 1 - at) / 3 + 1);
        for (int stride = firstStride; stride <= kMaxStride; ++stride) {
            if (o + 3 * qint64(stride) + size > span.end)
                break;
            if (!plausible[at + stride] || !nearEnough<integer>(v0, decoded[at + stride]))
                continue;
            if (multipleOfRun(stride))
                continue;
            // Four vertices in a row, all in the table.
            if (!plausible[at + 2 * stride] || !plausible[at + 3 * stride])
                continue;
            const Vec3 probe[4] = {v0, decoded[at + stride], decoded[at + 2 * stride], decoded[at + 3 * stride]};
            if (!coherentVertices<4>(probe, kProbeCoherence, minExtent))
                continue;
            const qint64 phase = o % stride;
            const qint64 k = (o - phase) / stride;
            const qint64 seedBlock = k / kBlock;
            const std::uint64_t runKey = (std::uint64_t(ti) << 40) | (std::uint64_t(stride) << 20) | std::uint64_t(phase);
            const std::vector<Covered> *seen = scan.covered.find(runKey);
            if (seen && std::any_of(seen->begin(), seen->end(), [&](const Covered &c) {
                    return seedBlock >= c.first && seedBlock <= c.last + 1;
                })) {
                noteRun(stride);
                continue;
            }
            qint64 seed = -1;
            if (blockCoherent(stride, phase, seedBlock))
                seed = seedBlock;
            else if (blockCoherent(stride, phase, seedBlock + 1))
                seed = seedBlock + 1;
            if (seed < 0)
                continue;
            // Forward the chunk extends over the blocks that start inside
            // it; backward as far as a run can start unseen by the probes
            // of the previous chunk. Overlapping pieces are joined later.
            const auto blockStart = [&](qint64 b) { return phase + b * kBlock * stride; };
            const qint64 backLimit = scan.chunkBegin - scan.windowGap - qint64(kBlock) * stride;
            qint64 lo = seed, hi = seed;
            while (lo > 0 && blockStart(lo - 1) >= backLimit && blockCoherent(stride, phase, lo - 1))
                --lo;
            while (blockStart(hi + 1) < scan.chunkEnd && blockCoherent(stride, phase, hi + 1)) {
                ++hi;
                if (((hi - seed) & 1023) == 0 && scan.cancel && scan.cancel->load(std::memory_order_relaxed))
                    return false;
            }
            scan.covered[runKey].push_back({lo, hi});
            noteRun(stride);
            // One block alone is kept only where a chunk cuts a run.
            const bool cut = blockStart(lo) < scan.chunkBegin + qint64(kBlock) * stride || blockStart(hi + 1) >= scan.chunkEnd;
            if (hi > lo || cut)
                scan.out.push_back({Type, stride, phase, lo, hi});
        }
    }
    return true;
}

template <bool Big>
bool scanWindowTypes(ChunkScan &scan, qint64 window)
{
    static_assert(kPositionTypes[0] == ElementType::Float && kPositionTypes[1] == ElementType::HalfFloat &&
                      kPositionTypes[2] == ElementType::Short && kPositionTypes[3] == ElementType::Word &&
                      kPositionTypes[4] == ElementType::Double,
                  "the scan runs the position types in report order");
    return scanWindow<ElementType::Float, Big>(scan, 0, window) &&
           scanWindow<ElementType::HalfFloat, Big>(scan, 1, window) &&
           scanWindow<ElementType::Short, Big>(scan, 2, window) &&
           scanWindow<ElementType::Word, Big>(scan, 3, window) &&
           scanWindow<ElementType::Double, Big>(scan, 4, window);
}

}  // namespace

bool blockCoherentVertices(const Vec3 *v, double minExtent, Sums sums, bool shortcuts)
{
    return coherentVertices<kBlock>(v, kCoherence, minExtent, sums, shortcuts);
}

bool probeCoherentVertices(const Vec3 *v, double minExtent, bool shortcuts)
{
    return coherentVertices<4>(v, kProbeCoherence, minExtent, Sums::PairOrder, shortcuts);
}

void scanVertexChunk(const Span &span, qint64 chunkBegin, qint64 chunkEnd, qint64 windowsBegin, qint64 windowsEnd,
                     qint64 windowGap, const std::atomic<bool> *cancel, std::vector<VertexPiece> &out)
{
    ChunkScan scan{span, chunkBegin, chunkEnd, windowGap, cancel, out, {}, {}, {}};
    windowsBegin = std::max(windowsBegin, chunkBegin);
    windowsEnd = std::min(windowsEnd, chunkEnd);
    qint64 first = windowsBegin - windowsBegin % windowGap;
    if (first < windowsBegin)
        first += windowGap;
    for (qint64 window = first; window < windowsEnd; window += windowGap) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return;
        if (!(span.bigEndian ? scanWindowTypes<true>(scan, window) : scanWindowTypes<false>(scan, window)))
            return;
    }
}

namespace {

// How far the points of a covariance matrix spread beyond a line: the sum
// of the principal 2x2 minors (l1 l2 + l1 l3 + l2 l3) against the squared
// trace, about l2 / l1 for a thin cloud, 1/4 for a plane, 1/3 for a ball;
// free of the cancellation an eigenvalue formula suffers for a line.
double spreadBeyondLine(const double m[3][3])
{
    const double trace = m[0][0] + m[1][1] + m[2][2];
    if (!(trace > 0))
        return 0;
    const double minors = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) + (m[0][0] * m[2][2] - m[0][2] * m[2][0]) +
                          (m[1][1] * m[2][2] - m[1][2] * m[2][1]);
    return std::sqrt(std::max(0.0, minors) / (trace * trace));
}

struct RunStats {
    double medianStep = 0;
    double maxStep = 0;
    double lo[3]{}, hi[3]{};
};

// Statistics of the vertices [k0, k1] (sampled for long runs).
RunStats runStats(const Layout &layout, qint64 k0, qint64 k1)
{
    RunStats stats;
    std::vector<double> steps;
    const qint64 n = k1 - k0 + 1;
    const qint64 stepEvery = std::max<qint64>(1, n / 2048);
    bool firstVertex = true;
    Vec3 prev{}, cur{};
    for (qint64 k = k0; k <= k1; k += stepEvery) {
        if (!layout.vertex(k, cur))
            continue;
        for (int c = 0; c < 3; ++c) {
            stats.lo[c] = firstVertex ? cur.v[c] : std::min(stats.lo[c], cur.v[c]);
            stats.hi[c] = firstVertex ? cur.v[c] : std::max(stats.hi[c], cur.v[c]);
        }
        firstVertex = false;
        if (k + 1 <= k1 && layout.vertex(k + 1, prev))
            steps.push_back(stepBetween(cur, prev));
    }
    if (!steps.empty()) {
        const auto middle = steps.begin() + std::ptrdiff_t(steps.size() / 2);
        std::nth_element(steps.begin(), middle, steps.end());
        stats.medianStep = *middle;
        stats.maxStep = *std::max_element(middle, steps.end());
    }
    return stats;
}

bool allZero(const Vec3 &v) { return v.v[0] == 0 && v.v[1] == 0 && v.v[2] == 0; }

// Whether vertex `k` continues the run whose neighbour is `next`.
bool fitsRun(const Layout &layout, qint64 k, const Vec3 &neighbour, const RunStats &stats, bool inCore, Vec3 &v)
{
    if (!layout.vertex(k, v) || (allZero(v) && (!inCore || allZero(neighbour))))
        return false;
    for (int c = 0; c < 3; ++c) {
        const double margin = 0.1 * (stats.hi[c] - stats.lo[c]);
        if (v.v[c] < stats.lo[c] - margin || v.v[c] > stats.hi[c] + margin)
            return false;
    }
    return stepBetween(v, neighbour) <= std::max(4 * stats.medianStep, 1.05 * stats.maxStep);
}

struct Run {
    ElementType type;
    int stride;
    qint64 phase;
    qint64 firstBlock, lastBlock;
};

std::optional<VertexStream> finishRun(const Span &span, const Run &run)
{
    const int width = elementWidth(run.type);
    const Layout layout{run.type, width, run.stride, run.phase, span.bigEndian, span.data, span.begin, span.end};
    const qint64 c0 = run.firstBlock * kBlock;
    const qint64 c1 = run.lastBlock * kBlock + kBlock - 1;
    // The interior (the core without its end blocks, which may hold a few
    // vertices of what lies beside the run) sets the scale.
    const bool longCore = run.lastBlock - run.firstBlock >= 2;
    const RunStats core = longCore ? runStats(layout, c0 + kBlock, c1 - kBlock) : runStats(layout, c0, c1);
    RunStats limits = core;
    if (!longCore)
        limits.maxStep = 0;

    // Ends: walk from the middle of the core outward and stop at the first
    // vertex that does not continue the run.
    const qint64 middle = (c0 + c1) / 2;
    Vec3 next, v;
    if (!layout.vertex(middle, next))
        return std::nullopt;
    qint64 k0 = middle;
    while (k0 - 1 >= c0 - kRefineLimit && fitsRun(layout, k0 - 1, next, limits, k0 - 1 >= c0, v)) {
        --k0;
        next = v;
    }
    qint64 k1 = middle;
    Vec3 prev;
    layout.vertex(middle, prev);
    while (k1 + 1 <= c1 + kRefineLimit && fitsRun(layout, k1 + 1, prev, limits, k1 + 1 <= c1, v)) {
        ++k1;
        prev = v;
    }
    // A run does not start or end with a vertex of zeros: that is the
    // padding or cleared memory beside it (which also makes a ramp that runs
    // into zeros look like more than a line).
    while (k0 < k1 && layout.vertex(k0, v) && allZero(v))
        ++k0;
    while (k1 > k0 && layout.vertex(k1, v) && allZero(v))
        --k1;
    if (k1 - k0 + 1 < kBlock / 2)
        return std::nullopt;

    const RunStats stats = runStats(layout, k0, k1);
    VertexStream stream;
    stream.address = layout.address(k0);
    stream.stride = run.stride;
    stream.type = run.type;
    stream.count = k1 - k0 + 1;
    for (int c = 0; c < 3; ++c) {
        stream.minimum[std::size_t(c)] = stats.lo[c];
        stream.maximum[std::size_t(c)] = stats.hi[c];
    }
    const double extent = std::max({stats.hi[0] - stats.lo[0], stats.hi[1] - stats.lo[1], stats.hi[2] - stats.lo[2]});
    if (!(extent > minimumExtent(run.type)))
        return std::nullopt;

    // Coherence: the typical step against the run's extent.
    const double r = stats.medianStep / extent;
    const double coherence = 1.0 / (1.0 + (r / 0.15) * (r / 0.15));

    // Shape: a run that lies on a line (a table of steadily changing numbers)
    // is no surface; spread, normals-like unit vectors and the bytes between.
    const qint64 n = stream.count;
    const qint64 every = std::max<qint64>(1, n / 4096);
    double mean[3] = {0, 0, 0};
    double cov[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    qint64 samples = 0, unit = 0;
    // The end vertices may mix in bytes of what lies beside the run (a
    // component of the next data): one such outlier lifts a line off its
    // line, so the shape is measured without them.
    const qint64 s0 = n > 8 ? k0 + 1 : k0, s1 = n > 8 ? k1 - 1 : k1;
    for (qint64 k = s0; k <= s1; k += every) {
        if (!layout.vertex(k, v))
            continue;
        ++samples;
        const double len = std::sqrt(v.v[0] * v.v[0] + v.v[1] * v.v[1] + v.v[2] * v.v[2]);
        if (std::fabs(len - 1) < 0.02)
            ++unit;
        for (int c = 0; c < 3; ++c)
            mean[c] += v.v[c];
    }
    if (samples == 0)
        return std::nullopt;
    for (double &m : mean)
        m /= double(samples);
    for (qint64 k = s0; k <= s1; k += every) {
        if (!layout.vertex(k, v))
            continue;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                cov[i][j] += (v.v[i] - mean[i]) * (v.v[j] - mean[j]);
    }
    const double spread = spreadBeyondLine(cov);
    const double shape = std::clamp(spread / 0.25, 0.0, 1.0);
    const double unitPenalty = double(unit) >= 0.9 * double(samples) ? 0.6 : 1.0;

    // Stride structure: the bytes between the positions repeat from one vertex
    // to the next (same high nibble).
    double structure = 1.0;
    const int size = 3 * width;
    if (run.stride > size) {
        qint64 matches = 0, total = 0;
        const qint64 pairs = std::min<qint64>(n - 1, 256);
        for (qint64 i = 0; i < pairs; ++i) {
            const qint64 a = layout.address(k0 + i);
            for (int j = size; j < run.stride; ++j) {
                if (a + run.stride + j >= span.end)
                    break;
                matches += (span.data[a + j] >> 4) == (span.data[a + run.stride + j] >> 4);
                ++total;
            }
        }
        if (total > 0)
            structure = 0.8 + 0.2 * double(matches) / double(total);
    }
    stream.score = coherence * shape * unitPenalty * structure * std::log2(1.0 + double(n));
    stream.card = {{terms::kRun, stream.score, terms::kRunWhy, double(n)}};
    return stream;
}

}  // namespace

std::vector<VertexStream> finishVertexStreams(const Span &span, std::vector<VertexPiece> pieces, int threads,
                                              const std::atomic<bool> *cancel)
{
    std::sort(pieces.begin(), pieces.end(), [](const VertexPiece &a, const VertexPiece &b) {
        return std::make_tuple(positionTypeRank(a.type), a.stride, a.phase, a.firstBlock) <
               std::make_tuple(positionTypeRank(b.type), b.stride, b.phase, b.firstBlock);
    });
    std::vector<Run> runs;
    for (const VertexPiece &p : pieces) {
        if (!runs.empty()) {
            Run &last = runs.back();
            if (last.type == p.type && last.stride == p.stride && last.phase == p.phase &&
                p.firstBlock <= last.lastBlock + 1) {
                last.lastBlock = std::max(last.lastBlock, p.lastBlock);
                continue;
            }
        }
        runs.push_back({p.type, p.stride, p.phase, p.firstBlock, p.lastBlock});
    }

    // The longest runs are refined and scored; the rest cannot reach the list.
    constexpr std::size_t kMaxRuns = 8192;
    if (runs.size() > kMaxRuns) {
        std::nth_element(runs.begin(), runs.begin() + kMaxRuns, runs.end(), [](const Run &a, const Run &b) {
            return a.lastBlock - a.firstBlock > b.lastBlock - b.firstBlock;
        });
        runs.resize(kMaxRuns);
        runs.shrink_to_fit();
    }
    std::vector<std::optional<VertexStream>> finished(runs.size());
    parallelFor(threads, runs.size(), [&](std::size_t i) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return;
        finished[i] = finishRun(span, runs[i]);
    });
    std::vector<VertexStream> streams;
    for (auto &f : finished)
        if (f)
            streams.push_back(*f);

    // The same vertices found twice (two runs refined to one start).
    std::sort(streams.begin(), streams.end(), [](const VertexStream &a, const VertexStream &b) {
        return std::make_tuple(positionTypeRank(a.type), a.stride, a.address, -a.count) <
               std::make_tuple(positionTypeRank(b.type), b.stride, b.address, -b.count);
    });
    streams.erase(std::unique(streams.begin(), streams.end(),
                              [](const VertexStream &a, const VertexStream &b) {
                                  return a.type == b.type && a.stride == b.stride && a.address == b.address;
                              }),
                  streams.end());

    // Short runs and runs that score next to nothing are not worth a place.
    streams.erase(std::remove_if(streams.begin(), streams.end(),
                                 [](const VertexStream &v) { return v.count < kBlock || v.score < 0.5; }),
                  streams.end());

    // Runs by (type, stride), each group in address order.
    std::map<std::pair<int, int>, std::vector<std::size_t>> byTypeStride;
    for (std::size_t i = 0; i < streams.size(); ++i)
        byTypeStride[{positionTypeRank(streams[i].type), streams[i].stride}].push_back(i);
    const auto spanEnd = [](const VertexStream &v) { return v.address + v.count * v.stride; };

    // A run at a multiple of a stride whose vertices are a subset of a longer
    // run at that stride is the same data read with gaps: drop it.
    std::vector<bool> dropped(streams.size(), false);
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const VertexStream &a = streams[i];
        for (int divisor = 2; divisor * (3 * elementWidth(a.type)) <= a.stride && !dropped[i]; ++divisor) {
            if (a.stride % divisor != 0)
                continue;
            const auto found = byTypeStride.find({positionTypeRank(a.type), a.stride / divisor});
            if (found == byTypeStride.end())
                continue;
            for (const std::size_t j : found->second) {
                const VertexStream &b = streams[j];
                if (b.address > a.address + a.stride)
                    break;
                if ((a.address - b.address) % b.stride == 0 && spanEnd(a) <= spanEnd(b) + a.stride &&
                    double(b.count) >= 1.5 * double(a.count)) {
                    dropped[i] = true;
                    break;
                }
            }
        }
    }

    // Runs of one stride that overlap are the attributes of one vertex
    // layout: the longest (then the better, then the first) is taken for the
    // positions, the others lose part of their score.
    std::vector<double> factor(streams.size(), 1.0);
    for (const auto &group : byTypeStride) {
        const std::vector<std::size_t> &members = group.second;
        for (std::size_t x = 0; x < members.size(); ++x) {
            const VertexStream &a = streams[members[x]];
            for (std::size_t y = x + 1; y < members.size(); ++y) {
                const VertexStream &b = streams[members[y]];
                if (b.address >= spanEnd(a))
                    break;
                const qint64 overlap = std::min(spanEnd(a), spanEnd(b)) - b.address;
                if (overlap < std::min(spanEnd(a) - a.address, spanEnd(b) - b.address) / 2)
                    continue;
                // a is first in the file; b beats it only by being longer or clearly better.
                const bool bWins = b.count > a.count || (b.count == a.count && b.score > a.score * 1.05);
                factor[members[bWins ? x : y]] = 0.7;
            }
        }
    }
    std::vector<VertexStream> result;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        if (dropped[i])
            continue;
        VertexStream v = streams[i];
        v.score *= factor[i];
        if (factor[i] != 1.0)
            v.card.push_back({terms::kSameLayout, factor[i], terms::kSameLayoutWhy});
        result.push_back(v);
    }
    // One stretch of bytes read as different types: a run of plausible
    // floats is strong evidence (random bytes rarely are), half-floats less,
    // 16-bit integers none; between Short and Word the reading with the
    // smaller extent is the one without wrapped signs.
    std::sort(result.begin(), result.end(), [](const VertexStream &a, const VertexStream &b) { return a.score > b.score; });
    const std::size_t limit = std::min<std::size_t>(result.size(), 400);
    const auto widest = [](const VertexStream &v) {
        return std::max({v.maximum[0] - v.minimum[0], v.maximum[1] - v.minimum[1], v.maximum[2] - v.minimum[2]});
    };
    std::vector<double> typeFactor(limit, 1.0);
    for (std::size_t x = 0; x < limit; ++x) {
        const VertexStream &a = result[x];
        for (std::size_t y = 0; y < limit; ++y) {
            const VertexStream &b = result[y];
            if (x == y || a.type == b.type)
                continue;
            const qint64 overlap = std::min(spanEnd(a), spanEnd(b)) - std::max(a.address, b.address);
            if (overlap < (spanEnd(a) - a.address) / 2)
                continue;
            // Does b, another reading of a's bytes, take them?
            if (typeStrength(b.type) > typeStrength(a.type) && b.count >= kBlock && 2 * b.count >= a.count) {
                // At the same stride and about as long, the wider reading
                // explains the very same vertices: the narrower one reads
                // halves of its components.
                const bool same = a.stride == b.stride && 10 * b.count >= 9 * a.count;
                typeFactor[x] = std::min(typeFactor[x], same ? 0.25 : 0.5);
            } else if (typeStrength(a.type) == 0 && typeStrength(b.type) == 0 && a.stride == b.stride) {
                const double ea = widest(a), eb = widest(b);
                if (eb < 0.99 * ea || (eb <= 1.01 * ea && b.type == ElementType::Short))
                    typeFactor[x] = std::min(typeFactor[x], 0.5);
            }
        }
    }
    for (std::size_t i = 0; i < limit; ++i) {
        result[i].score *= typeFactor[i];
        if (typeFactor[i] != 1.0)
            result[i].card.push_back({terms::kOtherType, typeFactor[i], terms::kOtherTypeWhy});
    }
    std::stable_sort(result.begin(), result.end(), [](const VertexStream &a, const VertexStream &b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.address < b.address;
    });
    return result;
}

}  // namespace find::detail

