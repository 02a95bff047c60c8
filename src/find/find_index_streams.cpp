// Index stream candidates.
//
// Each reading (index type; triangle list with a triangle stride, or strip
// with or without restart values) is a linear scan for maximal runs of
// acceptable triangles: indices below the type's limit, pairwise different
// (lists) and close to each other. A chunk leaves a run that started before
// it to the chunk before, which follows it to its end. The final pass joins
// runs split by a stray triangle and scores each: non-degenerate triangles,
// locality, coverage of 0 to the maximum, shared edges with consistent
// winding (which tells a strip from a list read the wrong way) and whether
// maximum + 1 is the vertex count of a vertex stream candidate.
#include "find/find_internal.h"
#include "find/score_terms.h"

#include <algorithm>
#include <tuple>
#include <type_traits>
#include <unordered_set>

namespace find::detail {
namespace {

constexpr qint64 kMaxIndex = qint64(1) << 24;
constexpr qint64 kMinTriangles = 4;
constexpr qint64 kSampleTriangles = 4096;

constexpr qint64 localityLimit(IndexType type) { return type == IndexType::UINT8 ? 64 : 4096; }

inline qint64 loadIndex(const unsigned char *p, IndexType type, bool big)
{
    switch (type) {
    case IndexType::UINT8: return *p;
    case IndexType::UINT16: return loadRaw<std::uint16_t>(p, big);
    case IndexType::INT32: return loadRaw<std::int32_t>(p, big);
    }
    return -1;
}

constexpr qint64 restartOf(IndexType type)
{
    return type == IndexType::UINT8 ? 255 : type == IndexType::UINT16 ? 65535 : -1;
}

inline bool validIndex(qint64 v) { return (v >= 0) & (v < kMaxIndex); }

}  // namespace

std::vector<IndexReading> indexReadings()
{
    std::vector<IndexReading> readings;
    const struct {
        IndexType type;
        int width;
        std::vector<int> paddings;
    } types[] = {
        {IndexType::UINT8, 1, {0, 1, 3, 5}},
        {IndexType::UINT16, 2, {0, 2, 4, 6, 10}},
        {IndexType::INT32, 4, {0, 4, 12}},
    };
    for (const auto &t : types) {
        for (const int padding : t.paddings)
            readings.push_back({t.type, t.width, false, false, padding});
        readings.push_back({t.type, t.width, true, false, 0});
        readings.push_back({t.type, t.width, true, true, 0});
    }
    return readings;
}

namespace {

constexpr std::size_t kCountedStreams = 16;  // best lists looked at for count fields
constexpr std::size_t kCountedVariants = 4;      // variants of one run from the fields before it
constexpr std::size_t kHeaderVariants = 8;       // and from the range's first bytes (a header of counts and offsets)
constexpr qint64 kStartFieldBytes = 64;          // of a run's start searched for a later start and its count
constexpr std::size_t kStartVariants = 4;        // such later starts of one run

// What the index readings of one type see at a byte address, as bits: the
// three indices there valid and close to each other (the strips' test),
// pairwise different (with it, the lists' test), and how many of them are
// the restart value. Zero outside the range.
enum : unsigned char { kClose = 1, kDistinct = 2, kAnyRestart = 4, kOneRestart = 8 };

template <IndexType Type>
constexpr int typeWidth()
{
    return Type == IndexType::UINT8 ? 1 : Type == IndexType::UINT16 ? 2 : 4;
}

template <IndexType Type, bool Big>
inline qint64 indexAs(const unsigned char *p)
{
    if constexpr (Type == IndexType::UINT8)
        return *p;
    else if constexpr (Type == IndexType::UINT16)
        return loadAs<std::uint16_t, Big>(p);
    else
        return loadAs<std::int32_t, Big>(p);
}

template <IndexType Type, bool Big>
inline unsigned char triangleCode(const unsigned char *p)
{
    // 8- and 16-bit indices in int arithmetic and without branches, so that
    // the loop over a chunk vectorizes; every value of them is a valid index.
    using Value = std::conditional_t<Type == IndexType::INT32, qint64, int>;
    constexpr int w = typeWidth<Type>();
    const Value a = Value(indexAs<Type, Big>(p)), b = Value(indexAs<Type, Big>(p + w)),
                c = Value(indexAs<Type, Big>(p + 2 * w));
    constexpr Value limit = Value(localityLimit(Type));
    constexpr Value restartValue = Value(restartOf(Type));
    const Value hi = std::max(std::max(a, b), c), lo = std::min(std::min(a, b), c);
    bool valid = true;
    if constexpr (Type == IndexType::INT32)
        valid = validIndex(a) & validIndex(b) & validIndex(c);
    const int restarts = int(a == restartValue) + int(b == restartValue) + int(c == restartValue);
    return (unsigned char)((valid & (hi - lo <= limit) ? kClose : 0) | ((a != b) & (b != c) & (a != c) ? kDistinct : 0) |
                           (restarts > 0 ? kAnyRestart : 0) | (restarts == 1 ? kOneRestart : 0));
}

// The codes of one type over a chunk and a margin on either side (zero
// where no triangle fits the range); addresses beyond them (a run followed
// past the chunk's end) are decoded on demand.
template <IndexType Type, bool Big>
class TriangleCodes {
public:
    TriangleCodes(const Span &span, qint64 from, qint64 to) : m_span(span)
    {
        m_from = std::max(from, span.begin);
        m_to = std::max(m_from, to);
        m_codes.assign(std::size_t(m_to - m_from), 0);
        const qint64 last = std::min(m_to, span.end - 3 * typeWidth<Type>() + 1);
        unsigned char *codes = m_codes.data();
        for (qint64 at = m_from; at < last; ++at)
            codes[at - m_from] = triangleCode<Type, Big>(span.data + at);
    }
    // Any address.
    unsigned char operator()(qint64 at) const
    {
        if (std::uint64_t(at - m_from) < std::uint64_t(m_to - m_from))
            return m_codes[std::size_t(at - m_from)];
        if (at < m_span.begin || at + 3 * typeWidth<Type>() > m_span.end)
            return 0;
        return triangleCode<Type, Big>(m_span.data + at);
    }
    // An address in [from, to) of the constructor, unchecked.
    unsigned char inside(qint64 at) const { return m_codes[std::size_t(at - m_from)]; }

private:
    const Span &m_span;
    qint64 m_from = 0, m_to = 0;
    std::vector<unsigned char> m_codes;
};

// The maximal runs of one reading in [chunkBegin, chunkEnd); false when cancelled.
template <typename Codes>
bool scanReading(const Codes &codes, const IndexReading &reading, int readingIndex, qint64 chunkBegin,
                 qint64 chunkEnd, const std::atomic<bool> *cancel, std::vector<IndexPiece> &out)
{
    const int w = reading.width;
    if (!reading.strip) {
        const qint64 t = 3 * w + reading.padding;
        const auto good = [&](qint64 at) { return (codes(at) & (kClose | kDistinct)) == (kClose | kDistinct); };
        // Inside the chunk the codes are at hand.
        const auto goodInside = [&](qint64 at) {
            return (codes.inside(at) & (kClose | kDistinct)) == (kClose | kDistinct);
        };
        for (qint64 phase = 0; phase < t; ++phase) {
            if (cancel && cancel->load(std::memory_order_relaxed))
                return false;
            qint64 a = chunkBegin + phase;
            // A run passing the chunk's start belongs to the chunk before.
            if (good(a - t))
                while (a < chunkEnd && good(a))
                    a += t;
            while (a < chunkEnd) {
                if (!goodInside(a)) {
                    a += t;
                    continue;
                }
                const qint64 start = a;
                while (good(a))
                    a += t;
                const qint64 units = (a - start) / t;
                if (units >= kMinTriangles)
                    out.push_back({readingIndex, start, units});
            }
        }
        return true;
    }
    // A strip window is acceptable when its indices are close (degenerate
    // windows included) or, with restarts, when it holds one restart value.
    const bool restart = reading.restart;
    const auto accept = [restart](unsigned char code) {
        if (restart && (code & kAnyRestart))
            return (code & kOneRestart) != 0;
        return (code & kClose) != 0;
    };
    const auto window = [&](qint64 at) { return accept(codes(at)); };
    const auto windowInside = [&](qint64 at) { return accept(codes.inside(at)); };
    for (qint64 phase = 0; phase < w; ++phase) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return false;
        qint64 a = chunkBegin + phase;
        if (window(a - w))
            while (a < chunkEnd && window(a))
                a += w;
        while (a < chunkEnd) {
            if (!windowInside(a)) {
                a += w;
                continue;
            }
            const qint64 start = a;
            while (window(a))
                a += w;
            // Windows [start, a) cover the indices up to two past the last window.
            const qint64 units = (a - start) / w + 2;
            if (units >= kMinTriangles + 2)
                out.push_back({readingIndex, start, units});
        }
    }
    return true;
}

template <IndexType Type, bool Big>
void scanType(const Span &span, const std::vector<IndexReading> &readings, qint64 chunkBegin, qint64 chunkEnd,
              const std::atomic<bool> *cancel, std::vector<IndexPiece> *const *out,
              const std::function<void(std::size_t)> &finished)
{
    // The widest triangle any reading looks back by, and a margin ahead.
    qint64 back = 0;
    for (const IndexReading &r : readings)
        if (r.type == Type)
            back = std::max<qint64>(back, 3 * r.width + r.padding);
    const TriangleCodes<Type, Big> codes(span, chunkBegin - back, chunkEnd + 256);
    for (std::size_t r = 0; r < readings.size(); ++r) {
        if (readings[r].type != Type)
            continue;
        if (!scanReading(codes, readings[r], int(r), chunkBegin, chunkEnd, cancel, *out[r]))
            return;
        finished(r);
    }
}

}  // namespace

void scanIndexChunk(const Span &span, const std::vector<IndexReading> &readings, IndexType type, qint64 chunkBegin,
                    qint64 chunkEnd, const std::atomic<bool> *cancel, std::vector<IndexPiece> *const *out,
                    const std::function<void(std::size_t)> &finished)
{
    const bool big = span.bigEndian;
    switch (type) {
    case IndexType::UINT8:
        return big ? scanType<IndexType::UINT8, true>(span, readings, chunkBegin, chunkEnd, cancel, out, finished)
                   : scanType<IndexType::UINT8, false>(span, readings, chunkBegin, chunkEnd, cancel, out, finished);
    case IndexType::UINT16:
        return big ? scanType<IndexType::UINT16, true>(span, readings, chunkBegin, chunkEnd, cancel, out, finished)
                   : scanType<IndexType::UINT16, false>(span, readings, chunkBegin, chunkEnd, cancel, out, finished);
    case IndexType::INT32:
        return big ? scanType<IndexType::INT32, true>(span, readings, chunkBegin, chunkEnd, cancel, out, finished)
                   : scanType<IndexType::INT32, false>(span, readings, chunkBegin, chunkEnd, cancel, out, finished);
    }
}

namespace {

struct Candidate {
    int reading;
    qint64 address;
    qint64 units;
};

// The triangles of a candidate, decoded as the engine does (strips alternate
// their winding; degenerate windows are dropped but still alternate).
template <typename Emit>
void forEachTriangle(const Span &span, const IndexReading &r, const Candidate &c, Emit &&emit)
{
    const int w = r.width;
    if (!r.strip) {
        const qint64 t = 3 * w + r.padding;
        for (qint64 i = 0; i < c.units; ++i) {
            const unsigned char *p = span.data + c.address + i * t;
            if (!emit(loadIndex(p, r.type, span.bigEndian), loadIndex(p + w, r.type, span.bigEndian),
                      loadIndex(p + 2 * w, r.type, span.bigEndian)))
                return;
        }
        return;
    }
    const qint64 restartValue = restartOf(r.type);
    bool flip = true;
    qint64 k = 0;
    const qint64 n = c.units;
    const auto at = [&](qint64 i) { return loadIndex(span.data + c.address + i * w, r.type, span.bigEndian); };
    while (k < n - 2) {
        const qint64 a = at(k), b = at(k + 1), cc = at(k + 2);
        if (a != b && b != cc && a != cc) {
            if (!(flip ? emit(a, b, cc) : emit(b, a, cc)))
                return;
        }
        if (r.restart && k + 3 < n && at(k + 3) == restartValue) {
            k += 4;
            flip = true;
        } else {
            ++k;
            flip = !flip;
        }
    }
}

// The spread (largest minus smallest index) of triangle `i` of a candidate:
// window i of a strip, triangle i of a list; -1 for one holding a restart.
qint64 unitSpread(const Span &span, const IndexReading &r, const Candidate &c, qint64 i)
{
    const int w = r.width;
    const qint64 unit = r.strip ? w : 3 * w + r.padding;
    const unsigned char *p = span.data + c.address + i * unit;
    const qint64 a = loadIndex(p, r.type, span.bigEndian), b = loadIndex(p + w, r.type, span.bigEndian),
                 cc = loadIndex(p + 2 * w, r.type, span.bigEndian);
    const qint64 restartValue = restartOf(r.type);
    if (r.restart && (a == restartValue || b == restartValue || cc == restartValue))
        return -1;
    return std::max({a, b, cc}) - std::min({a, b, cc});
}

// Whether list triangle `i` of a candidate shares an edge (two of its
// indices) with another of its triangles, looked for among the nearest
// kEdgeSearch triangles. A triangle read from what lies beside a list
// rarely does; a real one at the end of a mesh almost always does, however
// far its corners lie apart in the numbering.
constexpr qint64 kEdgeSearch = qint64(1) << 15;

bool sharesEdge(const Span &span, const IndexReading &r, const Candidate &c, qint64 i)
{
    const int w = r.width;
    const qint64 unit = 3 * w + r.padding;
    const auto load = [&](qint64 k, int corner) {
        return loadIndex(span.data + c.address + k * unit + corner * w, r.type, span.bigEndian);
    };
    const qint64 own[3] = {load(i, 0), load(i, 1), load(i, 2)};
    const qint64 from = std::max<qint64>(0, i - kEdgeSearch), to = std::min(c.units, i + kEdgeSearch + 1);
    for (qint64 k = from; k < to; ++k) {
        if (k == i)
            continue;
        int common = 0;
        for (int corner = 0; corner < 3; ++corner) {
            const qint64 v = load(k, corner);
            common += v == own[0] || v == own[1] || v == own[2];
        }
        if (common >= 2)
            return true;
    }
    return false;
}

// The first or last triangle may take in a value of what lies beside the
// run (a zero, a count) that happens to be a valid index: such a triangle
// spans far more of the index range than the run's triangles do, and
// (in a list) shares no edge with them.
void trimOutlyingEnds(const Span &span, const IndexReading &r, Candidate &c)
{
    const qint64 units = r.strip ? c.units - 2 : c.units;
    if (units < 16)
        return;
    std::vector<qint64> spreads;
    const qint64 every = std::max<qint64>(1, units / 2048);
    for (qint64 i = 0; i < units; i += every) {
        const qint64 s = unitSpread(span, r, c, i);
        if (s > 0)
            spreads.push_back(s);
    }
    if (spreads.size() < 8)
        return;
    std::nth_element(spreads.begin(), spreads.begin() + std::ptrdiff_t(spreads.size() / 2), spreads.end());
    const qint64 limit = 4 * spreads[spreads.size() / 2] + 4;
    const int w = r.width;
    const qint64 unitBytes = r.strip ? w : 3 * w + r.padding;
    const auto outlying = [&](qint64 i) {
        return unitSpread(span, r, c, i) > limit && (r.strip || !sharesEdge(span, r, c, i));
    };
    for (int k = 0; k < 2 && outlying(0); ++k) {
        c.address += unitBytes;
        --c.units;
    }
    for (int k = 0; k < 2 && outlying((r.strip ? c.units - 2 : c.units) - 1); ++k)
        --c.units;
}

// Where two index buffers lie one after another with padding or cleared
// memory between them, the join of runs split by a stray triangle (lists) or
// the degenerate windows (strips) would read both as one stream. Neither
// holds such padding itself: a list never has a triangle of one index
// thrice, and a strip repeats an index twice where it is stitched and three
// times where stitching keeps the winding, never four times. A candidate is
// cut there; the pieces long enough to score replace it.
void cutAtPadding(const Span &span, const IndexReading &r, const Candidate &whole, std::vector<Candidate> &out)
{
    const int w = r.width;
    const qint64 unit = r.strip ? w : 3 * w + r.padding;
    const auto value = [&](qint64 byte) { return loadIndex(span.data + byte, r.type, span.bigEndian); };
    const std::size_t first = out.size();
    qint64 pieceStart = 0;
    if (r.strip) {
        qint64 runStart = 0;
        qint64 runValue = value(whole.address);
        for (qint64 k = 1; k <= whole.units; ++k) {
            const qint64 current = k < whole.units ? value(whole.address + k * w) : 0;
            if (k < whole.units && current == runValue)
                continue;
            // [runStart, k) hold one value.
            if (k - runStart >= 4) {
                out.push_back({whole.reading, whole.address + pieceStart * w, runStart - pieceStart});
                // The run's last value may be the next strip's first index.
                pieceStart = k - 1;
            }
            runStart = k;
            runValue = current;
        }
    } else {
        for (qint64 k = 0; k < whole.units; ++k) {
            const qint64 at = whole.address + k * unit;
            const qint64 a = value(at);
            if (a == value(at + w) && a == value(at + 2 * w)) {
                out.push_back({whole.reading, whole.address + pieceStart * unit, k - pieceStart});
                pieceStart = k + 1;
            }
        }
    }
    out.push_back({whole.reading, whole.address + pieceStart * unit, whole.units - pieceStart});
    const qint64 shortest = r.strip ? kMinTriangles + 2 : kMinTriangles;
    out.erase(std::remove_if(out.begin() + std::ptrdiff_t(first), out.end(),
                             [&](const Candidate &c) { return c.units < shortest; }),
              out.end());
}

// Index buffers one after another with nothing between them, each
// numbering its own vertices from 0, read as one stream. Most exporters
// number a mesh's vertices in the order its triangles first use them, so
// its first triangle is 0, 1, 2 in some order and no later one is: a
// triangle (or strip window) of exactly those indices inside a run is where
// the next buffer may start. Its pieces become candidates beside the whole,
// which stays: a mesh numbered otherwise may hold that triangle anywhere,
// and the scores tell the two apart (a whole made of two buffers fits no
// vertices well, its pieces each fit their own).
void addFirstUsePieces(const Span &span, const IndexReading &r, const Candidate &whole, std::vector<Candidate> &out)
{
    constexpr std::size_t kMaxCuts = 64;
    const int w = r.width;
    const qint64 unit = r.strip ? w : 3 * w + r.padding;
    const qint64 windows = r.strip ? whole.units - 2 : whole.units;
    std::vector<qint64> cuts;
    for (qint64 k = 1; k < windows && cuts.size() < kMaxCuts; ++k) {
        const unsigned char *p = span.data + whole.address + k * unit;
        const qint64 a = loadIndex(p, r.type, span.bigEndian);
        if (a > 2)
            continue;
        const qint64 b = loadIndex(p + w, r.type, span.bigEndian), c = loadIndex(p + 2 * w, r.type, span.bigEndian);
        if (b <= 2 && c <= 2 && a + b + c == 3 && a != b && b != c && a != c)
            cuts.push_back(k);
    }
    if (cuts.empty())
        return;
    cuts.push_back(whole.units);
    const qint64 shortest = r.strip ? kMinTriangles + 2 : kMinTriangles;
    qint64 from = 0;
    for (const qint64 to : cuts) {
        // A strip's piece keeps the two indices that end its last window.
        const qint64 end = r.strip && to < whole.units ? to + 2 : to;
        if (end - from >= shortest)
            out.push_back({whole.reading, whole.address + from * unit, end - from});
        from = to;
    }
}

// What a candidate becomes: its pieces between padding, and beside each
// piece the pieces that start with a first-use triangle; `changed` false
// (and nothing returned) when that is the candidate itself.
std::vector<Candidate> candidatePieces(const Span &span, const IndexReading &r, const Candidate &whole, bool &changed)
{
    std::vector<Candidate> pieces;
    cutAtPadding(span, r, whole, pieces);
    const std::size_t cut = pieces.size();
    for (std::size_t i = 0; i < cut; ++i)
        addFirstUsePieces(span, r, Candidate(pieces[i]), pieces);
    changed = !(pieces.size() == 1 && pieces[0].address == whole.address && pieces[0].units == whole.units);
    if (!changed)
        pieces = {};
    return pieces;
}

// `minTriangles`: fewer for a list whose both ends a count field marks.
std::optional<IndexStream> scoreCandidate(const Span &span, const IndexReading &r, Candidate c,
                                          const std::unordered_set<qint64> &vertexCounts, std::vector<std::uint64_t> &bits,
                                          std::vector<std::uint64_t> &edges, qint64 minTriangles = kMinTriangles)
{
    const int w = r.width;
    const qint64 restartValue = restartOf(r.type);
    if (r.strip) {
        // A strip starts and ends with a triangle: degenerate windows and
        // restart values at its ends are what lies beside it (runs of zeros
        // or of one repeated value read as degenerate windows).
        const auto at = [&](qint64 i) { return loadIndex(span.data + c.address + i * w, r.type, span.bigEndian); };
        const auto properWindow = [&](qint64 i) {
            const qint64 a = at(i), b = at(i + 1), cc = at(i + 2);
            if (r.restart && (a == restartValue || b == restartValue || cc == restartValue))
                return false;
            return a != b && b != cc && a != cc;
        };
        while (c.units >= 3 && !properWindow(0)) {
            c.address += w;
            --c.units;
        }
        while (c.units >= 3 && !properWindow(c.units - 3))
            --c.units;
        if (c.units < kMinTriangles + 2)
            return std::nullopt;
    }
    trimOutlyingEnds(span, r, c);
    // Pass 1: maximum, triangles, degenerate windows, restarts, spreads.
    qint64 maxIndex = -1, minIndex = kMaxIndex;
    qint64 triangles = 0;
    double spreadSum = 0;
    forEachTriangle(span, r, c, [&](qint64 a, qint64 b, qint64 cc) {
        if (!validIndex(a) || !validIndex(b) || !validIndex(cc))
            return true;
        ++triangles;
        const qint64 hi = std::max({a, b, cc}), lo = std::min({a, b, cc});
        maxIndex = std::max(maxIndex, hi);
        minIndex = std::min(minIndex, lo);
        spreadSum += double(hi - lo);
        return true;
    });
    if (triangles < minTriangles || maxIndex < 2)
        return std::nullopt;
    qint64 restarts = 0;
    if (r.strip && r.restart) {
        for (qint64 i = 0; i < c.units; ++i)
            restarts += loadIndex(span.data + c.address + i * w, r.type, span.bigEndian) == restartValue;
        if (restarts == 0)
            return std::nullopt;  // the reading without restarts has it
    }
    const qint64 windows = r.strip ? c.units - 2 - 2 * restarts : c.units;
    const double nonDegenerate = std::clamp(double(triangles) / double(std::max<qint64>(1, windows)), 0.0, 1.0);
    if (r.strip && nonDegenerate < 0.5)
        return std::nullopt;

    // Pass 2: coverage of 0 .. max. Three indices per triangle bound it, so
    // a run far too short for its maximum needs no bit set (which keeps the
    // memory of this pass proportional to the run).
    double coverage = std::min(1.0, 3.0 * double(triangles) / double(maxIndex + 1));
    if (coverage >= 0.5) {
        const std::size_t words = std::size_t(maxIndex / 64 + 1);
        bits.assign(words, 0);
        forEachTriangle(span, r, c, [&](qint64 a, qint64 b, qint64 cc) {
            for (const qint64 v : {a, b, cc})
                if (validIndex(v) && v <= maxIndex)
                    bits[std::size_t(v / 64)] |= std::uint64_t(1) << (v % 64);
            return true;
        });
        qint64 distinct = 0;
        for (const std::uint64_t word : bits)
            distinct += __builtin_popcountll(word);
        coverage = double(distinct) / double(maxIndex + 1);
    }

    // Pass 3 (sampled): edges shared by two triangles in opposite directions.
    // Two consecutive windows of a strip share an edge whatever the bytes
    // are (a strip read over a list, or over any small integers, has them
    // all): such a pair is no evidence. What tells a strip is its windows'
    // third edges, shared with windows further away (the next strip of the
    // surface); one edge a window, against a list's three.
    edges.clear();
    std::vector<std::uint32_t> windowOf;
    qint64 sampled = 0;
    forEachTriangle(span, r, c, [&](qint64 a, qint64 b, qint64 cc) {
        if (!validIndex(a) || !validIndex(b) || !validIndex(cc))
            return true;
        const qint64 v[3] = {a, b, cc};
        for (int e = 0; e < 3; ++e) {
            const qint64 from = v[e], to = v[(e + 1) % 3];
            const std::uint64_t lo = std::uint64_t(std::min(from, to)), hi = std::uint64_t(std::max(from, to));
            edges.push_back((lo << 33) | (hi << 1) | (from < to ? 0u : 1u));
        }
        return ++sampled < kSampleTriangles;
    });
    if (r.strip) {
        // The window of each edge, kept beside it through the sort.
        windowOf.resize(edges.size());
        std::vector<std::size_t> order(edges.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return edges[x] < edges[y]; });
        std::vector<std::uint64_t> sorted(edges.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            sorted[i] = edges[order[i]];
            windowOf[i] = std::uint32_t(order[i] / 3);
        }
        edges.swap(sorted);
    } else {
        std::sort(edges.begin(), edges.end());
    }
    qint64 consistent = 0, duplicated = 0;
    for (std::size_t i = 0; i < edges.size();) {
        std::size_t j = i;
        int forward = 0, backward = 0;
        while (j < edges.size() && (edges[j] >> 1) == (edges[i] >> 1)) {
            (edges[j] & 1) ? ++backward : ++forward;
            ++j;
        }
        const bool neighbours =
            r.strip && j == i + 2 && (windowOf[i] + 1 == windowOf[i + 1] || windowOf[i + 1] + 1 == windowOf[i]);
        if (forward == 1 && backward == 1 && !neighbours)
            ++consistent;
        duplicated += std::max(0, forward - 1) + std::max(0, backward - 1);
        i = j;
    }
    const double connectivity =
        std::min(1.0, 2.0 * double(consistent) / double((r.strip ? 1 : 3) * sampled));
    const double duplicates = double(duplicated) / double(3 * sampled);

    // Locality: triangles span a small part of the vertex range.
    const double spread = spreadSum / double(triangles) / double(maxIndex + 1);
    const double locality = 1.0 / (1.0 + spread / 0.25);

    double match = 1.0;
    if (vertexCounts.count(maxIndex + 1))
        match = 1.25;

    IndexStream s;
    s.address = c.address;
    s.type = r.type;
    s.encoding = r.strip ? PolygonEncoding::TriangleStrip : PolygonEncoding::Triangle;
    s.excessBytes = {0, 0, r.padding};
    s.restart = r.restart;
    s.indexCount = r.strip ? c.units : 3 * c.units;
    s.maxIndex = maxIndex;
    s.triangleCount = triangles;
    const double quality = nonDegenerate * coverage * coverage * (0.1 + 0.9 * connectivity) *
                           (1.0 - std::min(1.0, duplicates)) * locality * match;
    s.score = quality * std::log2(1.0 + double(triangles));
    s.card = {{terms::kTriangles, std::log2(1.0 + double(triangles)), terms::kTrianglesWhy, double(triangles)},
              {terms::kForm, quality, terms::kFormWhy}};
    return s;
}

}  // namespace

std::vector<std::array<qint64, 3>> sampleTriangles(const Span &span, const IndexStream &stream, std::size_t limit,
                                                   std::vector<std::array<qint64, 3>> *ends)
{
    std::vector<std::array<qint64, 3>> triangles;
    if (ends)
        ends->clear();
    if (limit == 0 || stream.triangleCount <= 0)
        return triangles;
    IndexReading r;
    r.type = stream.type;
    r.width = indexTypeWidth(stream.type);
    r.strip = stream.encoding == PolygonEncoding::TriangleStrip;
    r.restart = stream.restart;
    r.padding = stream.excessBytes[2];
    const Candidate c{0, stream.address, r.strip ? stream.indexCount : stream.indexCount / 3};
    const qint64 unit = r.strip ? r.width : 3 * r.width + r.padding;
    if (c.address < span.begin || c.address + (c.units - 1) * unit + 3 * r.width > span.end)
        return triangles;
    // `limit` triangles spread evenly over the whole stream: a reading right
    // for only part of it shows in the rest.
    const auto taken = [total = std::uint64_t(stream.triangleCount), n = std::uint64_t(limit)](std::uint64_t k) {
        return total <= n || (k * n) % total < n;
    };
    std::uint64_t k = 0;
    triangles.reserve(std::min<std::size_t>(limit + 1, std::size_t(stream.triangleCount)));
    const qint64 last = stream.maxIndex;
    forEachTriangle(span, r, c, [&](qint64 a, qint64 b, qint64 cc) {
        if (!validIndex(a) || !validIndex(b) || !validIndex(cc))
            return true;
        if (taken(k++) && triangles.size() < limit)
            triangles.push_back({a, b, cc});
        if (ends && ends->size() < limit && (a == 0 || b == 0 || cc == 0 || a == last || b == last || cc == last))
            ends->push_back({a, b, cc});
        return triangles.size() < limit || (ends && ends->size() < limit);
    });
    return triangles;
}

namespace {

// Count fields: a triangle or index count stored just before a list or in
// the range's first bytes says where the list ends. The best lists that
// end exactly there gain; a list that went on into the next data (an
// adjacency table, more small integers that happened to be valid indices)
// gets a variant of exactly that length beside it, and the triangles decide
// between them (find_meshes.cpp).
void addCountedVariants(const Span &span, const std::vector<IndexReading> &readings, std::vector<IndexStream> &streams)
{
    std::stable_sort(streams.begin(), streams.end(), [](const IndexStream &a, const IndexStream &b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.address < b.address;
    });
    std::vector<IndexStream> added;
    std::vector<std::uint64_t> bits, edges;
    const std::size_t looked = std::min(streams.size(), kCountedStreams);
    for (std::size_t n = 0; n < looked; ++n) {
        IndexStream &ix = streams[n];
        if (ix.encoding != PolygonEncoding::Triangle)
            continue;
        const auto reading = std::find_if(readings.begin(), readings.end(), [&](const IndexReading &r) {
            return !r.strip && r.type == ix.type && r.padding == ix.excessBytes[2];
        });
        if (reading == readings.end())
            continue;
        const qint64 triangles = ix.indexCount / 3;
        bool exact = false;
        std::vector<std::pair<qint64, qint64>> variants;  // (field address, triangles)
        // Fields lie at their own alignment, counted from the stream (a
        // header just before it) or from the range's start.
        // Each place gets its own share of variants: the bytes just before a
        // list hold many small numbers (the data before it), and they must
        // not use up the share of the header's counts.
        std::size_t share = kCountedVariants;
        const auto look = [&](qint64 at, qint64 from) {
            for (const int w : {4, 2}) {
                if (exact || at < span.begin || at + w > span.end || (at - from) % w != 0)
                    continue;
                const qint64 v = w == 4 ? qint64(loadRaw<std::uint32_t>(span.data + at, span.bigEndian))
                                        : qint64(loadRaw<std::uint16_t>(span.data + at, span.bigEndian));
                if (v == triangles || v == ix.indexCount) {
                    ix.countField = at;
                    exact = true;
                    return;
                }
                for (const qint64 t : {v, v % 3 == 0 ? v / 3 : qint64(-1)}) {
                    if (t >= 4 && 4 * t >= triangles && t < triangles && variants.size() < share &&
                        std::none_of(variants.begin(), variants.end(),
                                     [&](const std::pair<qint64, qint64> &x) { return x.second == t; }))
                        variants.push_back({at, t});
                }
            }
        };
        for (qint64 at = ix.address - 2; at >= std::max(span.begin, ix.address - 64); --at)
            look(at, ix.address);
        share = variants.size() + kHeaderVariants;
        for (qint64 at = span.begin; at < std::min(span.end, span.begin + 256); ++at)
            look(at, span.begin);
        // A run that took in the small numbers of the header before the
        // list (counts and offsets read as triangles) starts late on one of
        // its first triangles: where a field just before that triangle holds
        // the count of the triangles from there on, that far, a variant
        // starts and ends there.
        std::vector<std::tuple<qint64, qint64, qint64>> starts;  // (field, start, triangles)
        const qint64 unit = 3 * indexTypeWidth(ix.type) + ix.excessBytes[2];
        for (qint64 k = 1; k * unit <= kStartFieldBytes && k < triangles; ++k) {
            const qint64 start = ix.address + k * unit;
            for (qint64 at = start - 4; at >= std::max(span.begin, start - kStartFieldBytes); --at) {
                if ((start - at) % 4 != 0 || at + 4 > span.end)
                    continue;
                const qint64 v = qint64(loadRaw<std::uint32_t>(span.data + at, span.bigEndian));
                for (const qint64 t : {v, v % 3 == 0 ? v / 3 : qint64(-1)})
                    if (t >= 1 && t <= triangles - k && starts.size() < kStartVariants &&
                        std::none_of(starts.begin(), starts.end(), [&](const auto &x) { return std::get<1>(x) == start; }))
                        starts.emplace_back(at, start, t);
            }
        }
        for (const auto &[at, start, t] : starts) {
            const Candidate c{int(reading - readings.begin()), start, t};
            std::optional<IndexStream> v = scoreCandidate(span, *reading, c, {}, bits, edges, 1);
            if (!v || !(v->score > 0) || v->address != start || v->indexCount != 3 * t)
                continue;
            v->countField = at;
            v->countVariant = true;
            v->card.push_back({terms::kStartsAt, 1.0, terms::kStartsAtWhy, double(t), at});
            added.push_back(*v);
        }
        if (exact) {
            ix.score *= terms::kIndexCountFieldFactor;
            ix.card.push_back({terms::kCountField, terms::kIndexCountFieldFactor, terms::kCountFieldWhy,
                               double(ix.indexCount), ix.countField});
            continue;
        }
        for (const auto &[at, t] : variants) {
            const Candidate c{int(reading - readings.begin()), ix.address, t};
            // Scored on their own: whether some run holds as many vertices
            // is the triangles' question here.
            std::optional<IndexStream> v = scoreCandidate(span, *reading, c, {}, bits, edges);
            if (!v || !(v->score > 0))
                continue;
            v->countField = at;
            v->countVariant = true;
            v->card.push_back({terms::kCutAt, 1.0, terms::kCutAtWhy, double(t), at});
            added.push_back(*v);
        }
    }
    streams.insert(streams.end(), added.begin(), added.end());
}

}  // namespace

std::vector<IndexStream> finishIndexStreams(const Span &span, const std::vector<IndexReading> &readings,
                                            std::vector<IndexPiece> pieces, const std::vector<qint64> &vertexCounts,
                                            int threads, const std::atomic<bool> *cancel)
{
    // Runs of one reading and phase split by one or two stray triangles.
    std::sort(pieces.begin(), pieces.end(), [](const IndexPiece &a, const IndexPiece &b) {
        return std::tie(a.reading, a.address) < std::tie(b.reading, b.address);
    });
    std::vector<Candidate> candidates;
    for (const IndexPiece &p : pieces) {
        const IndexReading &r = readings[std::size_t(p.reading)];
        const qint64 unit = r.strip ? r.width : 3 * r.width + r.padding;
        bool joined = false;
        for (auto it = candidates.rbegin(); it != candidates.rend() && it->reading == p.reading; ++it) {
            const qint64 end = it->address + it->units * unit - (r.strip ? 2 * unit : 0);
            if (p.address < end)
                continue;
            if (end + 64 * unit < p.address)
                break;
            if ((p.address - it->address) % unit == 0 && p.address - end <= 2 * unit) {
                const qint64 newEnd = p.address + p.units * unit;
                it->units = (newEnd - it->address) / unit;
                joined = true;
            }
            break;
        }
        if (!joined)
            candidates.push_back({p.reading, p.address, p.units});
    }
    {
        // Most candidates stay as they are: a changed one takes its first
        // piece's place (or none), its other pieces go to the end.
        const std::size_t batches = std::min<std::size_t>(candidates.size(), std::size_t(std::max(1, threads)) * 8);
        std::vector<std::vector<std::pair<std::size_t, std::vector<Candidate>>>> changedIn(batches);
        parallelFor(threads, batches, [&](std::size_t batch) {
            for (std::size_t i = batch; i < candidates.size(); i += batches) {
                bool changed = false;
                std::vector<Candidate> parts =
                    candidatePieces(span, readings[std::size_t(candidates[i].reading)], candidates[i], changed);
                if (changed)
                    changedIn[batch].emplace_back(i, std::move(parts));
            }
        });
        for (const auto &batch : changedIn) {
            for (const auto &[i, parts] : batch) {
                candidates[i].units = 0;
                if (parts.empty())
                    continue;
                candidates[i] = parts.front();
                candidates.insert(candidates.end(), parts.begin() + 1, parts.end());
            }
        }
        candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                        [](const Candidate &c) { return c.units == 0; }),
                         candidates.end());
    }
    // The longest candidates are scored; the rest cannot reach the lists.
    constexpr std::size_t kMaxCandidates = 8192;
    if (candidates.size() > kMaxCandidates) {
        std::nth_element(candidates.begin(), candidates.begin() + kMaxCandidates, candidates.end(),
                         [](const Candidate &a, const Candidate &b) { return a.units > b.units; });
        candidates.resize(kMaxCandidates);
        candidates.shrink_to_fit();
    }
    const std::unordered_set<qint64> counts(vertexCounts.begin(), vertexCounts.end());

    std::vector<std::optional<IndexStream>> scored(candidates.size());
    const std::size_t batches = std::min<std::size_t>(candidates.size(), std::size_t(std::max(1, threads)) * 8);
    parallelFor(threads, batches, [&](std::size_t batch) {
        std::vector<std::uint64_t> bits, edges;
        for (std::size_t i = batch; i < candidates.size(); i += batches) {
            if (cancel && cancel->load(std::memory_order_relaxed))
                return;
            const Candidate &c = candidates[i];
            scored[i] = scoreCandidate(span, readings[std::size_t(c.reading)], c, counts, bits, edges);
        }
    });
    std::vector<IndexStream> streams;
    for (auto &s : scored)
        if (s && s->score > 0)
            streams.push_back(*s);
    addCountedVariants(span, readings, streams);
    std::stable_sort(streams.begin(), streams.end(), [](const IndexStream &a, const IndexStream &b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.address < b.address;
    });
    return streams;
}

}  // namespace find::detail
