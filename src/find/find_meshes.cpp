// Vertex streams read through index streams.
//
// A run of plausible, coherent vertices and a run of well-formed triangles
// are each weak evidence alone: a table of slowly changing numbers passes
// the first, a list of small integers the second. Together they are strong
// evidence exactly when the triangles, looked up in the vertices, are small:
// a mesh's triangles join neighbouring points, so their edges are short
// against the distance between two vertices taken at random. Another reading
// of the same bytes (another phase, another type, a neighbouring attribute)
// or a table that happens to hold as many entries scatters the triangles
// over the whole cloud.
#include "find/find_internal.h"
#include "find/score_terms.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace find::detail {
namespace {

using namespace find::terms;

constexpr std::size_t kFitIndexStreams = 16;   // index streams given vertex candidates
constexpr std::size_t kFitVertexStreams = 4000; // vertex runs they are read against
constexpr std::size_t kSampleTriangles = 256;
constexpr qint64 kBlockTriangles = 1024;  // triangles in a row whose shared edges are looked at
constexpr std::size_t kFoldEdges = 96;     // shared edges measured per reading
constexpr int kSamplePairs = 256;
constexpr double kMinQuality = 0.05;
constexpr qint64 kSlideLimit = 128;  // starts tried inside a run longer than the stream
constexpr int kSurfaceBudget = 4096; // surfaces measured per index stream
constexpr std::size_t kShiftedFamilies = 64;  // float families also tried at their record's other phases
constexpr std::size_t kFloatViewFamilies = 4;  // other families also tried as floats
// Starts inside a long stretch of plausible vertices: how many are probed
// per index stream, with how many triangles, and how many that pass are
// measured per family.
constexpr qint64 kProbeStarts = qint64(1) << 17;
constexpr std::size_t kProbeTriangles = 24;
constexpr std::size_t kProbedStartsKept = 32;
constexpr double kProbeEdge = 0.3;  // a probe triangle's mean edge against the far vertices' distance
constexpr int kProbeMisses = 2;     // probe triangles that may be longer
constexpr qint64 kStretchReach = qint64(1) << 16;  // vertices a stretch is followed by from its run
constexpr std::size_t kExactRunAnchors = 512;  // anchors taken from the longest float runs
// Windows at the start of the longest float runs that hold the stream (a
// file of many meshes of one size has thousands).
constexpr std::size_t kExactRunWindows = 2048;
constexpr qint64 kOffsetFieldBytes = 256;  // bytes of a header searched for offset fields
constexpr qint64 kHeaderGap = 64;
constexpr qint64 kFloatDataVertices = 32;     // a run of plausible floats this long is float data
constexpr std::size_t kFloatDataRanges = 256;  // of them, the longest, looked at per index stream
constexpr std::size_t kAttributeMeshes = 16;  // mesh suggestions given their other attributes  // bytes after an index stream where its vertices may start
constexpr std::size_t kExactSlice = 1024;  // exact windows measured per job

qint64 streamEnd(const VertexStream &v) { return v.address + v.count * v.stride; }

// The end of an index stream's bytes (a list's last triangle with its
// padding).
qint64 indexStreamEnd(const IndexStream &ix)
{
    const qint64 width = indexTypeWidth(ix.type);
    return ix.address + (ix.encoding == PolygonEncoding::TriangleStrip
                             ? ix.indexCount * width
                             : ix.indexCount / 3 * (3 * width + ix.excessBytes[2]));
}

struct VertexReader {
    const Span &span;
    const VertexStream &stream;
    int width;

    bool vertex(qint64 k, Vec3 &out) const
    {
        if (k < 0 || k >= stream.count)
            return false;
        const qint64 a = stream.address + k * stream.stride;
        if (a < span.begin || a + 3 * width > span.end)
            return false;
        return decodeVertex(span.data + a, stream.type, width, span.bigEndian, out);
    }
};

[[gnu::always_inline]] inline double distance(const Vec3 &a, const Vec3 &b)
{
    const double x = a.v[0] - b.v[0], y = a.v[1] - b.v[1], z = a.v[2] - b.v[2];
    return std::sqrt(x * x + y * y + z * z);
}

[[gnu::always_inline]] inline double triangleArea(const Vec3 &a, const Vec3 &b, const Vec3 &c)
{
    const double u[3] = {b.v[0] - a.v[0], b.v[1] - a.v[1], b.v[2] - a.v[2]};
    const double w[3] = {c.v[0] - a.v[0], c.v[1] - a.v[1], c.v[2] - a.v[2]};
    const double x = u[1] * w[2] - u[2] * w[1], y = u[2] * w[0] - u[0] * w[2], z = u[0] * w[1] - u[1] * w[0];
    return 0.5 * std::sqrt(x * x + y * y + z * z);
}

struct TriangleSample {
    std::vector<std::array<qint64, 3>> spread;  // spread over the stream
    std::vector<std::array<qint64, 3>> ends;    // using its first or last vertex
    // The first triangles one after another, with the edges they share
    // (an index into `block` each, the pairs of triangles across an edge in
    // opposite directions).
    std::vector<std::array<qint64, 3>> block;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> neighbours;
};

// The pairs of `block`'s triangles that share an edge in opposite
// directions (a consistently wound surface), at most one pair an edge.
std::vector<std::pair<std::uint32_t, std::uint32_t>> sharedEdges(const std::vector<std::array<qint64, 3>> &block)
{
    std::vector<std::tuple<qint64, qint64, std::uint32_t>> directed;
    directed.reserve(3 * block.size());
    for (std::size_t t = 0; t < block.size(); ++t)
        for (int e = 0; e < 3; ++e)
            directed.emplace_back(block[t][std::size_t(e)], block[t][std::size_t((e + 1) % 3)], std::uint32_t(t));
    std::sort(directed.begin(), directed.end());
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    for (const auto &[from, to, t] : directed) {
        if (from > to)
            continue;  // each undirected edge once, from its lower end
        const auto reverse = std::lower_bound(directed.begin(), directed.end(), std::make_tuple(to, from, std::uint32_t(0)));
        if (reverse != directed.end() && std::get<0>(*reverse) == to && std::get<1>(*reverse) == from &&
            std::get<2>(*reverse) != t)
            pairs.emplace_back(t, std::get<2>(*reverse));
    }
    return pairs;
}

// How a reading of vertices bends the surface the triangles make: the
// share of edges between two triangles whose faces (by their winding) do
// not fold back onto each other. A mesh's neighbouring faces turn a
// little, or at a crease up to a right angle and a bit; vertices that are
// not the indexed ones give faces that point anywhere, half of them
// folding back. Scale-free, so it holds for a box as well as for a dense
// surface. -1 when too few shared edges can be read.
template <typename Reader>
double foldAgreement(const Reader &reader, const TriangleSample &sample)
{
    const auto normalOf = [&](const std::array<qint64, 3> &t, double n[3]) {
        Vec3 v[3];
        for (int k = 0; k < 3; ++k)
            if (!reader.vertex(t[std::size_t(k)], v[k]))
                return false;
        const double u[3] = {v[1].v[0] - v[0].v[0], v[1].v[1] - v[0].v[1], v[1].v[2] - v[0].v[2]};
        const double w[3] = {v[2].v[0] - v[0].v[0], v[2].v[1] - v[0].v[1], v[2].v[2] - v[0].v[2]};
        n[0] = u[1] * w[2] - u[2] * w[1];
        n[1] = u[2] * w[0] - u[0] * w[2];
        n[2] = u[0] * w[1] - u[1] * w[0];
        return n[0] != 0 || n[1] != 0 || n[2] != 0;
    };
    qint64 agree = 0, measured = 0;
    // A few hundred edges, spread over the block, tell the share closely
    // enough.
    const std::size_t every = std::max<std::size_t>(1, sample.neighbours.size() / kFoldEdges);
    for (std::size_t e = 0; e < sample.neighbours.size(); e += every) {
        const auto &[x, y] = sample.neighbours[e];
        double a[3], b[3];
        if (!normalOf(sample.block[x], a) || !normalOf(sample.block[y], b))
            continue;
        const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
        const double lengths = std::sqrt((a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) * (b[0] * b[0] + b[1] * b[1] + b[2] * b[2]));
        ++measured;
        agree += dot > kFoldCosine * lengths;
    }
    return measured < kFoldMinEdges ? -1.0 : double(agree) / double(measured);
}

// A stream's vertices decoded as one type known at compile time: the
// surfaces of many windows are measured, each with hundreds of lookups.
template <ElementType Type, bool Big>
struct TypedVertexReader {
    const unsigned char *data;
    qint64 begin, end, address, stride, count;

    [[gnu::always_inline]] bool vertex(qint64 k, Vec3 &out) const
    {
        if (k < 0 || k >= count)
            return false;
        const qint64 a = address + k * stride;
        if (a < begin || a + 3 * positionWidth(Type) > end)
            return false;
        return decodeVertexAs<Type, Big>(data + a, out);
    }
};

// Calls `use` with the fastest reader of `stream` (the same vertices as
// VertexReader).
template <typename Use>
auto withVertexReader(const Span &span, const VertexStream &stream, Use use)
{
    const auto typed = [&](auto tag) {
        constexpr ElementType t = decltype(tag)::value;
        if (span.bigEndian)
            return use(TypedVertexReader<t, true>{span.data, span.begin, span.end, stream.address, stream.stride,
                                                  stream.count});
        return use(TypedVertexReader<t, false>{span.data, span.begin, span.end, stream.address, stream.stride,
                                               stream.count});
    };
    return withPositionType(stream.type, elementWidth(stream.type), typed,
                            [&] { return use(VertexReader{span, stream, elementWidth(stream.type)}); });
}

// The mean length of the edges at the first and the last vertex (0 when
// none can be read).
template <typename Reader>
double meanEndEdge(const Reader &reader, qint64 count, const std::vector<std::array<qint64, 3>> &triangles)
{
    const qint64 last = count - 1;
    double edges = 0;
    qint64 n = 0;
    for (const auto &t : triangles) {
        Vec3 v[3];
        if (!reader.vertex(t[0], v[0]) || !reader.vertex(t[1], v[1]) || !reader.vertex(t[2], v[2]))
            continue;
        for (int e = 0; e < 3; ++e) {
            if (t[std::size_t(e)] == 0 || t[std::size_t(e)] == last) {
                edges += distance(v[e], v[(e + 1) % 3]) + distance(v[e], v[(e + 2) % 3]);
                n += 2;
            }
        }
    }
    return n == 0 ? 0 : edges / double(n);
}

struct Surface {
    double quality = 0;
    // Edges at the first and last vertex against the typical edge.
    double endRatio = 1;
    // The share of shared edges whose faces do not fold back (-1: unknown),
    // and the factor it gave the quality.
    double folds = -1;
    double foldFactor = 1;
};

// What a measurement of a surface is used for: its quality alone (a window
// of no quality is dropped whatever its ends), or the quality and the
// ends' ratio.
enum class SurfaceUse { Quality, QualityAndEnds };

// A surface's quality is at most 1.25 (the end factor's most) times the
// ratio's clamp: the ratio from which a quality cannot exceed `needed`.
double hopelessRatio(double needed) { return 0.6 - 0.4 * needed; }

template <typename Reader>
Surface surfaceQualityWith(const Reader &reader, qint64 count, const TriangleSample &sample, SurfaceUse use,
                           double needed)
{
    const std::vector<std::array<qint64, 3>> &triangles = sample.spread;
    // Unrelated vertices: pairs from a fixed sequence, so a scan always
    // gives the same result. They do not depend on the triangles, so they
    // are taken first: with them known, most wrong windows are decided
    // before all their triangles are read.
    std::uint64_t state = 0x9E3779B97F4A7C15ull ^ std::uint64_t(count);
    const auto next = [&state](qint64 bound) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return qint64((state >> 33) % std::uint64_t(bound));
    };
    double pairs = 0;
    int pairCount = 0;
    for (int i = 0; i < kSamplePairs; ++i) {
        Vec3 a, b;
        if (reader.vertex(next(count), a) && reader.vertex(next(count), b)) {
            pairs += distance(a, b);
            ++pairCount;
        }
    }
    if (pairCount == 0 || !(pairs > 0))
        return {};
    const double unrelated = pairs / double(pairCount);
    // When only the quality counts, and only above `needed`, the
    // measurement stops once the mean edge surely reaches the ratio beyond
    // which the quality cannot exceed it (at `needed` 0: 0.6 of the
    // unrelated distance, quality 0): the edges so far over all the
    // triangles are a lower bound of the final mean (the margin covers the
    // rounding). More than a tenth of triangles that cannot be read make no
    // surface at all.
    const double all = double(triangles.size());
    // A small mesh's triangles are as large as the mesh: its folds decide,
    // so its surface is measured whole.
    const bool mayStop = use == SurfaceUse::Quality && count > kSmallMesh;
    const double stopRatio = hopelessRatio(needed) * (1.0 + 1.0e-9) + 1.0e-12;
    if (mayStop && stopRatio <= 0)
        return {};
    const double hopeless = stopRatio * unrelated;
    double edges = 0, aspects = 0;
    qint64 good = 0, bad = 0;
    std::vector<double> longest;
    longest.reserve(triangles.size());
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const auto &t = triangles[i];
        Vec3 a, b, c;
        if (!reader.vertex(t[0], a) || !reader.vertex(t[1], b) || !reader.vertex(t[2], c)) {
            if (++bad * 10 > qint64(triangles.size()))
                return {};
            continue;
        }
        const double ab = distance(a, b), bc = distance(b, c), ca = distance(c, a);
        edges += ab + bc + ca;
        longest.push_back(std::max(std::max(ab, bc), ca));
        // 1 for an equilateral triangle, 0 for one whose corners lie on a line.
        const double squares = ab * ab + bc * bc + ca * ca;
        if (squares > 0)
            aspects += 4.0 * std::sqrt(3.0) * triangleArea(a, b, c) / squares;
        ++good;
        if (mayStop && (i & 15) == 15 && edges / (3.0 * all) >= hopeless)
            return {};
    }
    if (good == 0 || bad * 10 > good + bad)
        return {};
    const double ratio = (edges / (3.0 * double(good))) / unrelated;
    if (mayStop && ratio >= stopRatio)
        return {};
    // Triangles whose longest edge is far beyond the typical one: a
    // reading that is right for part of the vertices only (shifted by whole
    // vertices, or starting in other data) makes a surface of the rest.
    std::nth_element(longest.begin(), longest.begin() + std::ptrdiff_t(longest.size() / 2), longest.end());
    const double medianLongest = longest[longest.size() / 2];
    const double outliers =
        double(std::count_if(longest.begin(), longest.end(), [&](double e) { return e > 3.0 * medianLongest; })) /
        double(longest.size());
    const double fitting = (1.0 - double(bad) / double(good + bad)) * (1.0 - outliers) * (1.0 - outliers);
    const double aspect = aspects / double(good);
    // The first and the last vertex: another reading of the same bytes (a
    // phase off by a component) takes one of them partly from the data
    // beside the stream, which moves it away from its neighbours.
    const double typical = edges / (3.0 * double(good));
    const double atEnds = meanEndEdge(reader, count, sample.ends);
    const double endRatio = typical > 0 && atEnds > 0 ? atEnds / typical : 1.0;
    const double endFactor = 1.25 / (1.0 + 0.25 * endRatio);
    double q = std::clamp((0.6 - ratio) / 0.5, 0.0, 1.0) * fitting * std::clamp(aspect / 0.25, 0.0, 1.0) *
               endFactor;
    Surface out{q, endRatio};
    out.folds = foldAgreement(reader, sample);
    if (out.folds >= 0) {
        const double smooth = std::clamp((out.folds - kFoldRandom) / (kFoldSmooth - kFoldRandom), 0.0, 1.0);
        out.foldFactor = kFoldFloor + (1.0 - kFoldFloor) * smooth;
        out.quality = q * out.foldFactor;
    }
    return out;
}

// How well `triangles` describe a surface over `stream`: 1 for edges that
// are short against the distance between unrelated vertices, 0 for edges as
// long as that distance, or for triangles that reach past the stream or
// into implausible vertices. With `use` Quality, a quality that surely does
// not exceed `needed` may come back as 0 (a caller that keeps only better
// windows loses nothing).
Surface surfaceQuality(const Span &span, const VertexStream &stream, const TriangleSample &sample,
                       SurfaceUse use = SurfaceUse::Quality, double needed = 0)
{
    if (sample.spread.empty() || stream.count < 3)
        return {};
    return withVertexReader(span, stream, [&](const auto &reader) {
        return surfaceQualityWith(reader, stream.count, sample, use, needed);
    });
}

// Fills the stream's bounding box; returns how thin the cloud is across
// its flattest direction: the smallest eigenvalue of its covariance
// against their sum (0 for points on a plane, 1/3 for a ball).
double boundingBox(const Span &span, VertexStream &stream)
{
    const VertexReader reader{span, stream, elementWidth(stream.type)};
    const qint64 every = std::max<qint64>(1, stream.count / 4096);
    bool first = true;
    Vec3 v;
    double sum[3] = {0, 0, 0}, products[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    qint64 n = 0;
    for (qint64 k = 0; k < stream.count; k += every) {
        if (!reader.vertex(k, v))
            continue;
        for (int c = 0; c < 3; ++c) {
            stream.minimum[std::size_t(c)] = first ? v.v[c] : std::min(stream.minimum[std::size_t(c)], v.v[c]);
            stream.maximum[std::size_t(c)] = first ? v.v[c] : std::max(stream.maximum[std::size_t(c)], v.v[c]);
            sum[c] += v.v[c];
            for (int d = 0; d < 3; ++d)
                products[c][d] += v.v[c] * v.v[d];
        }
        first = false;
        ++n;
    }
    if (n < 4)
        return 0;
    double m[3][3];
    for (int c = 0; c < 3; ++c)
        for (int d = 0; d < 3; ++d)
            m[c][d] = products[c][d] / double(n) - (sum[c] / double(n)) * (sum[d] / double(n));
    const double trace = m[0][0] + m[1][1] + m[2][2];
    const double minors = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) + (m[0][0] * m[2][2] - m[0][2] * m[2][0]) +
                          (m[1][1] * m[2][2] - m[1][2] * m[2][1]);
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    // For a thin cloud the smallest eigenvalue is about det / minors.
    if (!(trace > 0) || !(minors > 0))
        return 0;
    return std::clamp(det / minors / trace, 0.0, 1.0);
}

// How well-formed an index stream is, apart from its length (0 to about 1).
double indexQuality(const IndexStream &ix)
{
    return ix.triangleCount > 0 ? ix.score / std::log2(1.0 + double(ix.triangleCount)) : 0.0;
}

// The sample of allPlausible for one position type, decoded inline (the
// candidate windows of every index stream pass through here).
template <typename Decode>
bool allPlausibleWith(const Span &span, qint64 start, qint64 stride, qint64 bytes, qint64 count, Decode decode)
{
    if (count <= 0 || start < span.begin || start + (count - 1) * stride + bytes > span.end)
        return false;
    const qint64 every = std::max<qint64>(1, count / 1024);
    const unsigned char *p = span.data + start;
    Vec3 v;
    qint64 zeros = 0, sampled = 0;
    for (qint64 k = 0; k < count; k += every) {
        if (!decode(p + k * stride, v))
            return false;
        ++sampled;
        zeros += v.v[0] == 0 && v.v[1] == 0 && v.v[2] == 0;
    }
    // A mesh has a vertex at the origin at most now and then; a stretch of
    // zeros is cleared memory or padding beside the stream.
    return decode(p + (count - 1) * stride, v) && zeros * 50 <= sampled;
}

bool allPlausible(const Span &span, const VertexStream &model, qint64 start, qint64 count)
{
    const int width = elementWidth(model.type);
    const qint64 bytes = 3 * width;
    const auto typed = [&](auto type) {
        constexpr ElementType t = decltype(type)::value;
        if (span.bigEndian)
            return allPlausibleWith(span, start, model.stride, bytes, count,
                                    [](const unsigned char *p, Vec3 &v) { return decodeVertexAs<t, true>(p, v); });
        return allPlausibleWith(span, start, model.stride, bytes, count,
                                [](const unsigned char *p, Vec3 &v) { return decodeVertexAs<t, false>(p, v); });
    };
    return withPositionType(model.type, width, typed, [&] {
        return allPlausibleWith(span, start, model.stride, bytes, count, [&](const unsigned char *p, Vec3 &v) {
            return decodeVertex(p, model.type, width, span.bigEndian, v);
        });
    });
}

struct Fitted {
    VertexStream stream;  // exactly maximum + 1 vertices
    double quality = 0;
    double endRatio = 1;
    double thickness = 0;  // across the cloud's flattest direction
    double coverage = 0;
    BesideArray beside;  // the vertex's next array beside the window
};

// Whether the Float triple at `address` has unit length.
bool unitTriple(const Span &span, qint64 address, bool big)
{
    if (address < span.begin || address + 12 > span.end)
        return false;
    double len = 0;
    for (int c = 0; c < 3; ++c) {
        const std::uint32_t bits = loadRaw<std::uint32_t>(span.data + address + 4 * c, big);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (!std::isfinite(f))
            return false;
        len += double(f) * double(f);
    }
    return std::fabs(std::sqrt(len) - 1.0) < 0.02;
}

// Normals are unit vectors; positions of a mesh almost never all are. A
// float reading that is itself of unit length, or that takes in part of a
// unit vector beside it in the record (positions shifted by a component
// into the normal), is the lesser reading of its bytes.
double unitVectorFactor(const Span &span, const VertexStream &stream)
{
    if (stream.type != ElementType::Float)
        return 1.0;
    const qint64 samples = std::min<qint64>(stream.count, 64);
    const qint64 every = std::max<qint64>(1, stream.count / samples);
    int own = 0, overlapping = 0, tried = 0;
    for (qint64 k = 0; k < stream.count; k += every) {
        const qint64 a = stream.address + k * stream.stride;
        ++tried;
        own += unitTriple(span, a, span.bigEndian);
        for (const int d : {-8, -4, 4, 8}) {
            if (unitTriple(span, a + d, span.bigEndian)) {
                ++overlapping;
                break;
            }
        }
    }
    if (tried == 0)
        return 1.0;
    if (own >= 0.9 * tried)
        return 0.6;
    return overlapping >= 0.9 * tried ? 0.7 : 1.0;
}

int flatAxes(const VertexStream &v)
{
    int flat = 0;
    for (std::size_t c = 0; c < 3; ++c)
        flat += v.maximum[c] == v.minimum[c];
    return flat;
}

// Candidates of one index stream that read the same records: the same
// stride, the positions within one record of each other. The triangles
// make a surface of each (a half or 16-bit reading of the high halves of
// floats is a distorted copy of the float reading; a reading a component
// off takes one from the neighbouring vertex, much like it), so the
// reading that explains more is preferred: the one that holds the other's
// bytes in a wider type, the stronger type over the same bytes, and among
// readings a component apart the one whose first and last vertex sit
// among their neighbours (the others take part of one from the data
// beside the stream).
void resolveReadings(std::vector<Fitted> &fitted)
{
    std::vector<double> factor(fitted.size(), 1.0);
    for (std::size_t x = 0; x < fitted.size(); ++x) {
        for (std::size_t y = 0; y < fitted.size(); ++y) {
            const Fitted &a = fitted[x], &b = fitted[y];
            if (x == y || a.stream.stride != b.stream.stride)
                continue;
            const qint64 stride = a.stream.stride;
            const qint64 aBytes = 3 * elementWidth(a.stream.type), bBytes = 3 * elementWidth(b.stream.type);
            // b's position relative to a's within the record (-stride/2 .. stride/2).
            qint64 shift = (b.stream.address - a.stream.address) % stride;
            if (shift > stride / 2)
                shift -= stride;
            if (shift < -stride / 2)
                shift += stride;
            if (b.quality < 0.5 * a.quality)
                continue;  // a wins on its surface anyway
            if (b.thickness < 1e-6 && a.thickness > 1e-3 && a.quality >= 0.8 * b.quality &&
                std::abs(b.stream.address - a.stream.address) < stride) {
                // Points on a plane beside points of the same records that
                // fill space: two texture coordinates and a value that
                // follows them (a weight) rather than the positions of a
                // solid.
                factor[y] = std::min(factor[y], 0.6);
                continue;
            }
            if (b.thickness * 3 < a.thickness && a.quality >= 0.8 * b.quality &&
                std::abs(b.stream.address - a.stream.address) < stride) {
                // Much flatter than a reading of the same records: a
                // texture coordinate (of little spread) taken in with two
                // components of the positions.
                factor[y] = std::min(factor[y], 0.6);
                continue;
            }
            if (shift + bBytes <= 0 || shift >= aBytes) {
                // Two attributes of one record that both make a surface
                // (positions and texture coordinates of a smooth mapping):
                // the positions come first in the record.
                const qint64 span = std::abs(b.stream.address - a.stream.address);
                if (span < stride && b.stream.address > a.stream.address && b.quality < 1.25 * a.quality)
                    factor[y] = std::min(factor[y], 0.85);
                continue;
            }
            const bool holds = shift >= 0 && shift + bBytes <= aBytes;
            const bool comparable = a.quality >= 0.8 * b.quality;
            if (holds && aBytes > bBytes && comparable) {
                factor[y] = std::min(factor[y], 0.5);
            } else if (shift == 0 && aBytes == bBytes && typeStrength(a.stream.type) > typeStrength(b.stream.type) &&
                       comparable) {
                factor[y] = std::min(factor[y], 0.7);
            } else if (flatAxes(b.stream) > flatAxes(a.stream) && comparable) {
                // A component that never changes is more often the padding
                // or a constant beside the positions than a flat mesh.
                factor[y] = std::min(factor[y], 0.6);
            } else if (aBytes == bBytes && shift != 0 && b.quality <= 1.1 * a.quality && b.quality >= 0.9 * a.quality &&
                       b.endRatio > 1.1 * a.endRatio) {
                factor[y] = std::min(factor[y], 0.8);
            }
        }
    }
    for (std::size_t i = 0; i < fitted.size(); ++i)
        fitted[i].quality *= factor[i];
}

// Whether vertex `k` of `model`'s layout at `address` is plausible and not
// all zeros.
bool plausibleAt(const Span &span, const VertexStream &model, qint64 address)
{
    const int width = elementWidth(model.type);
    Vec3 v;
    return address >= span.begin && address + 3 * width <= span.end &&
           decodeVertex(span.data + address, model.type, width, span.bigEndian, v) &&
           !(v.v[0] == 0 && v.v[1] == 0 && v.v[2] == 0);
}

// The mean distance of `pairs` vertices k / (2 pairs) of the way into the
// stream from the ones half the stream further; 0 when one cannot be read.
template <typename Reader>
double farSpread(const Reader &reader, qint64 count, int pairs)
{
    double spread = 0;
    for (int k = 0; k < pairs; ++k) {
        Vec3 a, b;
        if (!reader.vertex(count * k / (2 * pairs), a) || !reader.vertex(count * (k + pairs) / (2 * pairs), b))
            return 0;
        spread += distance(a, b) / pairs;
    }
    return spread;
}

// Whether the vertices of `model`'s layout from `start` on could be those
// the probe triangles (spread over the index stream) join: each triangle
// short against the distance between vertices far apart in the stream, all
// but a few of them. Most starts fail at the first triangles.
bool probeStart(const Span &span, const VertexStream &model, qint64 start, qint64 count,
                const std::vector<std::array<qint64, 3>> &probe)
{
    VertexStream at = model;
    at.address = start;
    at.count = count;
    return withVertexReader(span, at, [&](const auto &reader) {
        const double scale = farSpread(reader, count, 4);
        if (!(scale > 0))
            return false;
        int misses = 0;
        for (const auto &t : probe) {
            Vec3 a, b, c;
            if (!reader.vertex(t[0], a) || !reader.vertex(t[1], b) || !reader.vertex(t[2], c))
                return false;
            if (distance(a, b) + distance(b, c) + distance(c, a) > 3.0 * kProbeEdge * scale && ++misses > kProbeMisses)
                return false;
        }
        return true;
    });
}

// Starts of `count` plausible vertices around each run of a float family:
// the stretch of plausible vertices that holds the run, from its first
// vertex on, a few vertices further, and ending where the stretch ends.
// Inside a stretch much longer than the stream (several meshes' vertices
// one after another), the starts that pass the probe triangles.
void addPlausibleStarts(const Span &span, const VertexStream &model, const std::vector<std::size_t> &runs,
                        const std::vector<VertexStream> &vertices, qint64 count,
                        const std::vector<std::array<qint64, 3>> &probe, qint64 &probes, std::vector<qint64> &starts)
{
    std::size_t probed = 0;
    const qint64 stride = model.stride;
    // Far enough for several meshes' vertices one after another.
    const qint64 reach = std::max(count + kSlideLimit, kStretchReach);
    qint64 coveredTo = span.begin - 1;
    for (const std::size_t r : runs) {
        const VertexStream &run = vertices[r];
        if (run.address <= coveredTo)
            continue;  // inside the stretch of an earlier run
        qint64 first = run.address, last = run.address;
        for (qint64 k = 0; k < reach && plausibleAt(span, model, first - stride); ++k)
            first -= stride;
        for (qint64 k = 0; k < reach + run.count && plausibleAt(span, model, last + stride); ++k)
            last += stride;
        coveredTo = last;
        const qint64 stretch = (last - first) / stride + 1;
        if (stretch < count)
            continue;
        const qint64 slides = std::min(kSlideLimit, stretch - count);
        for (qint64 k = 0; k <= slides; ++k)
            starts.push_back(first + k * stride);
        starts.push_back(last - (count - 1) * stride);
        if (probe.empty())
            continue;
        for (qint64 k = slides + 1; k < stretch - count && probes > 0 && probed < kProbedStartsKept; ++k, --probes) {
            if (probeStart(span, model, first + k * stride, count, probe)) {
                starts.push_back(first + k * stride);
                ++probed;
            }
        }
    }
}

// Where a 16- or 32-bit integer equal to `value` is stored, in the list's
// byte order: in the 64 bytes before `before`, else in the range's first
// 256 bytes; -1 when nowhere.
qint64 countFieldFor(const Span &span, qint64 value, qint64 before)
{
    if (value <= 0 || value > 0xFFFFFFFFll)
        return -1;
    const auto holds = [&](qint64 a) {
        if (a + 4 <= span.end && loadRaw<std::uint32_t>(span.data + a, span.bigEndian) == std::uint32_t(value))
            return true;
        return value <= 0xFFFF && a + 2 <= span.end &&
               loadRaw<std::uint16_t>(span.data + a, span.bigEndian) == std::uint16_t(value);
    };
    for (qint64 a = before - 2; a >= std::max(span.begin, before - 64); --a)
        if (holds(a))
            return a;
    for (qint64 a = span.begin; a < std::min(span.end, span.begin + 256); ++a)
        if (holds(a))
            return a;
    return -1;
}

// Addresses that offset fields point at: 32-bit values in the range's first
// bytes taken as file addresses, and, for a structure just before an index
// stream that holds the stream's own offset (a chunk or surface header
// whose offsets count from its start), its other fields counted from the
// same start. In the range, past its first bytes, at most a few hundred.
// `structures`, when given, receives the targets of each such structure
// alone, sorted: the arrays of one mesh, in the order they lie.
std::vector<qint64> offsetFieldTargets(const Span &span, qint64 indexAddress,
                                       std::vector<std::vector<qint64>> *structures = nullptr)
{
    std::vector<qint64> targets;
    std::vector<qint64> *structure = nullptr;
    const auto u32 = [&](qint64 a) { return qint64(loadRaw<std::uint32_t>(span.data + a, span.bigEndian)); };
    const auto add = [&](qint64 target) {
        if (target > span.begin + 16 && target < span.end)
            targets.push_back(target);
        // The end of the range may end the structure's last array.
        if (structure && target > span.begin + 16 && target <= span.end)
            structure->push_back(target);
    };
    for (qint64 a = span.begin; a + 4 <= std::min(span.end, span.begin + kOffsetFieldBytes); a += 4)
        add(u32(a));
    // A field before the stream whose value leads back from the stream to a
    // start at or before the field: the structure's start.
    const qint64 from = std::max(span.begin, indexAddress - kOffsetFieldBytes);
    for (qint64 a = indexAddress - 4; a >= from; a -= 4) {
        const qint64 base = indexAddress - u32(a);
        if (base < from || base > a || base == indexAddress)
            continue;
        if (structures) {
            structures->emplace_back();
            structure = &structures->back();
        }
        for (qint64 f = base; f + 4 <= std::min(span.end, base + kOffsetFieldBytes); f += 4)
            add(base + u32(f));
        if (structure) {
            std::sort(structure->begin(), structure->end());
            structure->erase(std::unique(structure->begin(), structure->end()), structure->end());
        }
    }
    std::sort(targets.begin(), targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
    return targets;
}

// The fraction of the sample's triangles with three distinct corners that
// do not lie on a line.
double properTriangles(const Span &span, const VertexStream &stream, const TriangleSample &sample)
{
    const VertexReader reader{span, stream, elementWidth(stream.type)};
    qint64 proper = 0, all = 0;
    for (const auto &t : sample.spread) {
        Vec3 a, b, c;
        ++all;
        if (!reader.vertex(t[0], a) || !reader.vertex(t[1], b) || !reader.vertex(t[2], c))
            continue;
        const double ab = distance(a, b), bc = distance(b, c), ca = distance(c, a);
        const double squares = ab * ab + bc * bc + ca * ca;
        proper += squares > 0 && 4.0 * std::sqrt(3.0) * triangleArea(a, b, c) / squares > 0.05;
    }
    return all == 0 ? 0.0 : double(proper) / double(all);
}

// A quick look at a window before its surface is measured: a few vertices
// far apart plausible and apart, and the probe triangles' edges short
// against their distance (looser than probeStart: the triangles of a
// low-polygon model are large against the model).
bool probeSurface(const Span &span, const VertexStream &model, const std::vector<std::array<qint64, 3>> &probe)
{
    return withVertexReader(span, model, [&](const auto &reader) {
        const double scale = farSpread(reader, model.count, 8);
        if (!(scale > 0))
            return false;
        double edges = 0;
        for (const auto &t : probe) {
            Vec3 a, b, c;
            if (!reader.vertex(t[0], a) || !reader.vertex(t[1], b) || !reader.vertex(t[2], c))
                return false;
            edges += distance(a, b) + distance(b, c) + distance(c, a);
        }
        return !probe.empty() && edges / (3.0 * double(probe.size())) < kExactProbeEdge * scale;
    });
}

// Vertex candidates of exactly maximum + 1 records for one index stream,
// found without runs of ordered vertices: every float run that holds that
// many vertices (from its first vertex, or ending with its last), and every
// layout of positions (floats, half-floats, 16-bit and 8-bit integers,
// packed with other data in the stride) that starts or ends at an anchor:
// the index stream's own ends, the end of an array of as many records (the
// separate arrays of a vertex: positions, normals, texture coordinates one
// after another), and the place right after a count field. The triangles
// judge each: a window whose triangles are small is the mesh's vertices
// whatever their order.
// The layouts an exact window is read in, by stride then type.
struct ExactLayout {
    ElementType type;
    int stride;
};

const std::vector<ExactLayout> &exactLayouts()
{
    static const std::vector<ExactLayout> layouts = [] {
        std::vector<ExactLayout> l;
        for (int s = 12; s <= 64; s += 4)
            l.push_back({ElementType::Float, s});
        for (int s = 6; s <= 32; s += 2) {
            l.push_back({ElementType::Short, s});
            l.push_back({ElementType::HalfFloat, s});
        }
        for (const int s : {6, 8, 12, 16})
            l.push_back({ElementType::Word, s});
        for (const int s : {3, 4, 6, 8})
            l.push_back({ElementType::Byte, s});
        std::sort(l.begin(), l.end(), [](const ExactLayout &a, const ExactLayout &b) {
            return std::tie(a.stride, a.type) < std::tie(b.stride, b.type);
        });
        return l;
    }();
    return layouts;
}

// One window: its start and its layout in one word (the start above the
// layout's place in exactLayouts()), so that the windows of every index
// stream fit in little memory and sort by (start, stride, type).
struct ExactCandidate {
    std::uint64_t word;

    // None for a layout that is not in the table.
    static std::optional<ExactCandidate> of(qint64 start, ElementType type, int stride)
    {
        const std::vector<ExactLayout> &layouts = exactLayouts();
        const auto at = std::find_if(layouts.begin(), layouts.end(),
                                     [&](const ExactLayout &l) { return l.type == type && l.stride == stride; });
        if (at == layouts.end() || start < 0)
            return std::nullopt;
        return ExactCandidate{std::uint64_t(start) << 8 | std::uint64_t(at - layouts.begin())};
    }
    qint64 start() const { return qint64(word >> 8); }
    const ExactLayout &layout() const { return exactLayouts()[std::size_t(word & 0xFF)]; }
    bool operator<(const ExactCandidate &o) const { return word < o.word; }
    bool operator==(const ExactCandidate &o) const { return word == o.word; }
};

// The windows of one index stream's exact arrays, to be measured in slices
// on several threads.
struct ExactPlan {
    qint64 count = 0;
    std::vector<std::array<qint64, 3>> probe;
    std::vector<ExactCandidate> candidates;
    // Small windows whose both ends the file marks: float runs of exactly
    // `count` vertices, windows the offsets of a structure delimit.
    std::set<std::pair<qint64, int>> wholeRuns;
    // The byte ranges of long runs of plausible float vertices, by start.
    std::vector<std::pair<qint64, qint64>> floatData;
};

// How much of [begin, end) the sorted ranges cover.
qint64 coveredBy(const std::vector<std::pair<qint64, qint64>> &ranges, qint64 begin, qint64 end)
{
    qint64 covered = 0, reach = begin;
    for (const auto &[from, to] : ranges) {
        if (from >= end)
            break;
        const qint64 a = std::max(reach, from), b = std::min(end, to);
        if (b > a) {
            covered += b - a;
            reach = b;
        }
    }
    return covered;
}

// The best window of each layout (type, stride, phase).
using ExactBest = std::map<std::tuple<int, int, qint64>, Fitted>;

ExactPlan planExactArrays(const Span &span, const std::vector<PlainRun> &runs, const IndexStream &ix,
                          const TriangleSample &triangles)
{
    ExactPlan plan;
    const qint64 count = ix.maxIndex + 1;
    plan.count = count;
    if (count < 3 || triangles.spread.empty())
        return plan;
    std::vector<std::array<qint64, 3>> &probe = plan.probe;
    const std::size_t probeEvery = std::max<std::size_t>(1, triangles.spread.size() / kProbeTriangles);
    for (std::size_t k = 0; k < triangles.spread.size() && probe.size() < kProbeTriangles; k += probeEvery)
        probe.push_back(triangles.spread[k]);

    using Candidate = ExactCandidate;
    std::vector<Candidate> &candidates = plan.candidates;
    std::vector<qint64> anchors;
    std::set<std::pair<qint64, int>> &wholeRuns = plan.wholeRuns;
    const qint64 ixEnd = indexStreamEnd(ix);
    anchors.push_back(ix.address);
    for (const qint64 align : {qint64(1), qint64(4), qint64(16)})
        anchors.push_back((ixEnd + align - 1) / align * align);
    // A small header between the triangles and the vertices (a frame's
    // name and bounds): the aligned places a little after the stream.
    for (qint64 a = (ixEnd + 3) / 4 * 4 + 4; a <= ixEnd + kHeaderGap; a += 4)
        anchors.push_back(a);
    std::size_t runAnchors = 0, runWindows = 0;
    for (const PlainRun &run : runs) {
        if (run.count < kFloatDataVertices || plan.floatData.size() >= kFloatDataRanges)
            break;  // longest first
        if (run.stride >= kPlainRunMinStride)
            plan.floatData.push_back({run.address, run.address + run.count * run.stride});
    }
    std::sort(plan.floatData.begin(), plan.floatData.end());
    for (const PlainRun &run : runs) {
        if (run.count < count - 1)
            break;  // longest first
        if (run.stride >= kPlainRunMinStride && run.count >= count && runWindows < kExactRunWindows) {
            ++runWindows;
            if (const std::optional<Candidate> c = Candidate::of(run.address, ElementType::Float, run.stride))
                candidates.push_back(*c);
            if (run.count == count)
                wholeRuns.insert({run.address, run.stride});
        }
        if (runAnchors < kExactRunAnchors) {
            // The end of the array of `count` records that starts with the
            // run: the next array of the vertex may start there.
            anchors.push_back(run.address + count * run.stride);
            ++runAnchors;
        }
    }
    std::vector<std::vector<qint64>> structures;
    for (const qint64 a : offsetFieldTargets(span, ix.address, &structures))
        anchors.push_back(a);
    const qint64 field = countFieldFor(span, count, ix.address);
    // A window the file delimits on both sides: it starts where an offset
    // of the index stream's own structure points, and it (with as many
    // frames of it as fit) ends where the next one points, in a file that
    // also holds the count.
    const auto delimited = [&](qint64 start, int stride) {
        if (field < 0)
            return false;
        const qint64 bytes = count * stride;
        return std::any_of(structures.begin(), structures.end(), [&](const std::vector<qint64> &structure) {
            if (!std::binary_search(structure.begin(), structure.end(), start))
                return false;
            const auto next = std::upper_bound(structure.begin(), structure.end(), start);
            return next != structure.end() && *next - start >= bytes && (*next - start) % bytes == 0;
        });
    };
    if (field >= 0)
        for (const qint64 d : {2, 4})
            anchors.push_back(field + d);
    std::sort(anchors.begin(), anchors.end());
    anchors.erase(std::unique(anchors.begin(), anchors.end()), anchors.end());
    const std::vector<ExactLayout> &layouts = exactLayouts();
    for (const qint64 a : anchors) {
        // Outside the range no window fits (and a start there has no room
        // beside the layout in the candidate's word).
        if (a < span.begin || a >= span.end)
            continue;
        for (std::size_t l = 0; l < layouts.size(); ++l)
            candidates.push_back({std::uint64_t(a) << 8 | std::uint64_t(l)});
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    if (count <= kSmallMesh)
        for (const Candidate &c : candidates)
            if (delimited(c.start(), c.layout().stride))
                wholeRuns.insert({c.start(), c.layout().stride});
    return plan;
}

// Measures the plan's candidates [first, last) against the triangles.
ExactBest measureExactArrays(const Span &span, const ExactPlan &plan, const IndexStream &ix,
                             const TriangleSample &triangles, std::size_t first, std::size_t last)
{
    const qint64 count = plan.count;
    const std::vector<std::array<qint64, 3>> &probe = plan.probe;
    const qint64 ixEnd = indexStreamEnd(ix);
    ExactBest best;
    for (std::size_t i = first; i < std::min(last, plan.candidates.size()); ++i) {
        const ExactCandidate &candidate = plan.candidates[i];
        const struct {
            ElementType type;
            int stride;
            qint64 start;
        } c{candidate.layout().type, candidate.layout().stride, candidate.start()};
        const int width = elementWidth(c.type);
        if (c.start < span.begin || c.start + (count - 1) * c.stride + 3 * width > span.end)
            continue;
        const qint64 end = c.start + count * c.stride;
        if (ix.address < end && ixEnd > c.start)
            continue;  // index data does not lie among the vertices it indexes
        VertexStream model;
        model.type = c.type;
        model.stride = c.stride;
        model.address = c.start;
        model.count = count;
        const bool small = count <= kSmallMesh;
        const bool smallWholeRun = small && plan.wholeRuns.count({c.start, c.stride});
        if ((!small && !probeSurface(span, model, probe)) || !allPlausible(span, model, c.start, count))
            continue;
        Fitted f;
        f.stream = model;
        f.stream.score = 1.5 * std::log2(1.0 + double(count)) * indexQuality(ix);
        f.stream.card = {{kExactWindow, f.stream.score, kExactWindowWhy, double(count), ix.address}};
        f.coverage = 1.0;
        // Only a window better than this layout's best so far (and of some
        // quality) is kept: the others need not be measured to the end.
        const auto kept = best.find({int(c.type), c.stride, c.start % c.stride});
        const double needed = std::max(kMinQuality, kept == best.end() ? 0.0 : kept->second.quality);
        const Surface surface = surfaceQuality(span, f.stream, triangles,
                                               smallWholeRun ? SurfaceUse::QualityAndEnds : SurfaceUse::Quality,
                                               smallWholeRun ? 0.0 : needed);
        f.quality = surface.quality > 0 ? surface.quality * unitVectorFactor(span, f.stream) : surface.quality;
        // A small mesh's triangles are as large as the mesh (a box's edges
        // are its sides), so their length says nothing; a run of plausible
        // floats that holds exactly the indexed vertices, both its ends
        // exact, or a window whose both ends the file's offsets mark, is
        // evidence enough when its triangles are proper ones.
        // Or, for any window of a small mesh, when enough of its triangles
        // share edges to show that none of their faces fold back.
        if (smallWholeRun || (small && surface.folds >= 0))
            f.quality = std::max(f.quality, kWholeRunQuality * properTriangles(span, f.stream, triangles) *
                                                (surface.folds >= 0 ? surface.foldFactor : 1.0) *
                                                (surface.folds >= 0 && !smallWholeRun ? surface.foldFactor : 1.0));
        // Float positions whose first vertex has plausible floats before it
        // start inside float data: nothing marks the start but an anchor,
        // and a smooth surface read a component and a few rows off makes a
        // surface too. The start of a run is where float data begins.
        Vec3 before;
        if (c.type == ElementType::Float && c.start - c.stride >= span.begin &&
            decodeVertex(span.data + c.start - c.stride, c.type, width, span.bigEndian, before) &&
            !(before.v[0] == 0 && before.v[1] == 0 && before.v[2] == 0))
            f.quality *= kInsideFloatsFactor;
        // A 16- or 8-bit reading of bytes that read as a long run of float
        // vertices is the lesser reading of them (the high halves of floats
        // change slowly too).
        if (typeStrength(c.type) < 2 &&
            coveredBy(plan.floatData, c.start, c.start + (count - 1) * c.stride + 3 * width) * 5 >=
                4 * ((count - 1) * c.stride + 3 * width))
            f.quality *= kInsideFloatsFactor;
        f.endRatio = surface.endRatio;
        if (f.quality < kMinQuality)
            continue;
        Fitted &b = best[{int(c.type), c.stride, c.start % c.stride}];
        if (f.quality > b.quality)
            b = f;
    }
    return best;
}

// Takes the better windows of a later slice (an equal one stays: the
// earlier candidate wins as in one pass).
void keepBetterWindows(ExactBest &best, ExactBest &&slice)
{
    for (auto &entry : slice) {
        Fitted &b = best[entry.first];
        if (entry.second.quality > b.quality)
            b = std::move(entry.second);
    }
}

// Vertex candidates of exactly maximum + 1 records for one index stream,
// found without runs of ordered vertices: the best window of each layout.
std::vector<Fitted> exactArraysFitted(const Span &span, const ExactBest &best)
{
    std::vector<Fitted> fitted;
    for (const auto &entry : best) {
        Fitted f = entry.second;
        f.thickness = boundingBox(span, f.stream);
        fitted.push_back(f);
    }
    return fitted;
}

// Vertex candidates of `count` vertices for one index stream: in each
// family of runs (one type, stride and phase), starting where a run starts
// or ending where one ends, covered by the family's runs for the most part.
std::vector<Fitted> fitFamilies(const Span &span, const std::vector<VertexStream> &vertices,
                                const std::vector<std::vector<std::size_t>> &families, const IndexStream &ix,
                                const TriangleSample &triangles)
{
    std::vector<Fitted> fitted;
    const qint64 count = ix.maxIndex + 1;
    if (count < 3 || triangles.spread.empty())
        return fitted;
    // Surfaces measured for this index stream, strongest families first.
    int budget = kSurfaceBudget;
    // Starts probed inside long stretches, with triangles from all over the
    // stream.
    qint64 probes = kProbeStarts;
    std::vector<std::array<qint64, 3>> probe;
    const std::size_t probeEvery = std::max<std::size_t>(1, triangles.spread.size() / kProbeTriangles);
    for (std::size_t k = 0; k < triangles.spread.size() && probe.size() < kProbeTriangles; k += probeEvery)
        probe.push_back(triangles.spread[k]);
    for (const std::vector<std::size_t> &runs : families) {
        // A list cut at a count field is judged by the exact arrays alone.
        if (budget <= 0 || ix.countVariant)
            break;
        qint64 familyVertices = 0;
        for (const std::size_t r : runs)
            familyVertices += vertices[r].count;
        const VertexStream &model = vertices[runs.front()];
        // Plausible floats (and half-floats, less so) are rare in other
        // data: a stretch of them is a candidate however its vertices are
        // ordered (a mesh whose vertices were reordered for drawing is not
        // coherent from one vertex to the next, so its runs are short or
        // missing). 16-bit integers need runs.
        const bool floats = typeStrength(model.type) >= 1;
        if (!floats && 4 * familyVertices < count)
            continue;
        const qint64 stride = model.stride;
        const int width = elementWidth(model.type);
        std::vector<qint64> starts;
        if (floats)
            addPlausibleStarts(span, model, runs, vertices, count, probe, probes, starts);
        for (const std::size_t r : runs) {
            // A run cut in two by a jump in the mesh leaves a few vertices
            // before its start that no run took: the stream may start at the
            // first of the plausible vertices before it.
            const qint64 runStart = vertices[r].address;
            starts.push_back(runStart);
            // A run a little longer than the stream may have taken in a few
            // vertices' worth of what lies beside it at either end: every
            // start that leaves the stream inside the run.
            const qint64 spare = vertices[r].count - count;
            if (spare > 0 && spare <= kSlideLimit)
                for (qint64 k = 1; k <= spare; ++k)
                    starts.push_back(runStart + k * stride);
            qint64 back = 0;
            Vec3 v;
            while (back < count && runStart - (back + 1) * stride >= span.begin &&
                   decodeVertex(span.data + runStart - (back + 1) * stride, model.type, width, span.bigEndian, v) &&
                   !(v.v[0] == 0 && v.v[1] == 0 && v.v[2] == 0))
                ++back;
            if (back > 0 && back < count)
                starts.push_back(runStart - back * stride);
            // And a run's first vertices may have been left to what lies
            // before it: a few starts before the run.
            for (qint64 k = 1; k <= std::min<qint64>(back, kBlock); ++k)
                starts.push_back(runStart - k * stride);
        }
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        // The first window of the best quality (times coverage) is the
        // family's; a window that surely cannot beat the best so far (nor,
        // for floats, make the cut) need not be measured to the end.
        Fitted best;
        for (const qint64 start : starts) {
            if (start < span.begin || start + (count - 1) * stride + 3 * width > span.end)
                continue;
            const qint64 end = start + count * stride;
            // Index data does not lie among the vertices it indexes.
            if (ix.address < end && indexStreamEnd(ix) > start)
                continue;
            qint64 covered = 0;
            for (const std::size_t r : runs) {
                const VertexStream &v = vertices[r];
                const qint64 overlap = std::min(end, streamEnd(v)) - std::max(start, v.address);
                if (overlap > 0)
                    covered += overlap / stride;
            }
            // The runs may stop short of the stream (a jump in the mesh ends
            // a run early); the triangles decide, over vertices that are all
            // plausible.
            const double coverage = floats ? 1.0 : double(covered) / double(count);
            if (coverage < 0.25 || !allPlausible(span, model, start, count))
                continue;
            VertexStream window = model;
            window.address = start;
            window.count = count;
            --budget;
            const double beat = best.quality * best.coverage;
            const double needed = floats ? std::max(beat, kMinQuality) : beat / coverage;
            const Surface surface = surfaceQuality(span, window, triangles, SurfaceUse::Quality, needed);
            const double quality = surface.quality > 0 ? surface.quality * unitVectorFactor(span, window) : surface.quality;
            if (quality * coverage > beat) {
                best.stream = window;
                best.coverage = coverage;
                best.quality = quality;
                best.endRatio = surface.endRatio;
            }
        }
        if (best.quality >= kMinQuality) {
            // What the runs scored is beside the point now: the triangles
            // tell the readings of these bytes apart.
            best.stream.score = 1.5 * std::log2(1.0 + double(count)) * indexQuality(ix);
            best.stream.card = {{kExactWindow, best.stream.score, kExactWindowWhy, double(count), ix.address}};
            best.thickness = boundingBox(span, best.stream);
            fitted.push_back(best);
        }
    }
    return fitted;
}

// The candidates of one index stream: those of the families, then the
// exact arrays' windows that the families did not find; each with its
// count field, the readings of the same records resolved.
std::vector<Fitted> fitIndexStream(const Span &span, std::vector<Fitted> fitted, const std::vector<Fitted> &exact)
{
    // The same windows found from the runs of plausible vertices and the
    // anchors: one per layout, the better of the two.
    for (const Fitted &f : exact) {
        const auto same = std::find_if(fitted.begin(), fitted.end(), [&](const Fitted &g) {
            return g.stream.type == f.stream.type && g.stream.stride == f.stream.stride &&
                   g.stream.address == f.stream.address;
        });
        if (same == fitted.end())
            fitted.push_back(f);
        else if (f.quality > same->quality)
            *same = f;
    }
    // A count field is evidence for every window of that many vertices
    // alike, wherever the window was found.
    for (Fitted &f : fitted) {
        f.stream.countField = countFieldFor(span, f.stream.count, f.stream.address);
        f.beside = arrayBeside(span, f.stream);
    }
    resolveReadings(fitted);
    return fitted;
}

}  // namespace

std::vector<MeshSuggestion> fitMeshes(const Span &span, std::vector<VertexStream> &vertices,
                                      std::vector<IndexStream> &indices, std::size_t keep, int threads,
                                      const std::atomic<bool> *cancel)
{
    const auto cancelled = [&] { return cancel && cancel->load(std::memory_order_relaxed); };
    std::stable_sort(indices.begin(), indices.end(),
                     [](const IndexStream &a, const IndexStream &b) { return a.score > b.score; });
    // The streams read against the vertices: the best runs, and the
    // variants cut at a count field of those runs (they take no run's
    // place: each has to win against its own run by its triangles).
    std::size_t fitIndices = 0;
    {
        std::vector<IndexStream> chosen, rest;
        std::size_t runs = 0;
        for (const IndexStream &ix : indices) {
            if (!ix.countVariant && runs < kFitIndexStreams) {
                chosen.push_back(ix);
                ++runs;
            } else {
                rest.push_back(ix);
            }
        }
        std::vector<IndexStream> later;
        for (const IndexStream &ix : rest) {
            const bool ofChosen = ix.countVariant && std::any_of(chosen.begin(), chosen.begin() + std::ptrdiff_t(runs),
                                                                 [&](const IndexStream &c) {
                                                                     // Cut at its end, or started late (a
                                                                     // header read as triangles before it).
                                                                     return c.type == ix.type &&
                                                                            c.excessBytes == ix.excessBytes &&
                                                                            c.encoding == ix.encoding &&
                                                                            c.address <= ix.address &&
                                                                            indexStreamEnd(ix) <= indexStreamEnd(c) &&
                                                                            c.indexCount > ix.indexCount;
                                                                 });
            (ofChosen && chosen.size() < 2 * kFitIndexStreams ? chosen : later).push_back(ix);
        }
        fitIndices = chosen.size();
        chosen.insert(chosen.end(), later.begin(), later.end());
        indices = std::move(chosen);
    }
    const auto sampleOf = [&](const IndexStream &ix) {
        TriangleSample t;
        t.spread = sampleTriangles(span, ix, kSampleTriangles, &t.ends);
        IndexStream first = ix;
        first.triangleCount = std::min<qint64>(ix.triangleCount, kBlockTriangles);
        first.indexCount = ix.encoding == PolygonEncoding::TriangleStrip
                               ? std::min<qint64>(ix.indexCount, kBlockTriangles + 2)
                               : std::min<qint64>(ix.indexCount, 3 * kBlockTriangles);
        t.block = sampleTriangles(span, first, std::size_t(kBlockTriangles));
        t.neighbours = sharedEdges(t.block);
        return t;
    };
    std::vector<TriangleSample> triangles(std::min(indices.size(), keep));
    parallelFor(threads, triangles.size(), [&](std::size_t j) {
        if (!cancelled())
            triangles[j] = sampleOf(indices[j]);
    });

    noteStage("samples");
    // The exact windows look at the first runs only: anchors from any,
    // windows from those that can be positions.
    const std::vector<PlainRun> plainRuns = plainFloatRuns(span, threads, cancel, kExactRunAnchors, kExactRunWindows);
    noteStage("plain runs");

    // Families of the strongest runs.
    std::map<std::tuple<int, int, qint64>, std::vector<std::size_t>> families;
    for (std::size_t i = 0; i < std::min(vertices.size(), kFitVertexStreams); ++i) {
        const VertexStream &v = vertices[i];
        families[{positionTypeRank(v.type), v.stride, v.address % v.stride}].push_back(i);
    }
    std::vector<std::vector<std::size_t>> familyList;
    for (auto &family : families) {
        std::sort(family.second.begin(), family.second.end(),
                  [&](std::size_t a, std::size_t b) { return vertices[a].address < vertices[b].address; });
        familyList.push_back(family.second);
    }
    const auto familyScore = [&](const std::vector<std::size_t> &runs) {
        double best = 0;
        for (const std::size_t r : runs)
            best = std::max(best, vertices[r].score);
        return best;
    };
    std::stable_sort(familyList.begin(), familyList.end(),
                     [&](const auto &a, const auto &b) { return familyScore(a) > familyScore(b); });
    // A float record holds its other attributes as floats too, and when
    // the mesh's vertices are not stored in surface order the positions may
    // form no run of their own while a neighbouring attribute does: each
    // float family also stands for the other float phases of its record,
    // tried after the families that were found.
    std::vector<VertexStream> runs(vertices.begin(), vertices.begin() + std::ptrdiff_t(std::min(vertices.size(), kFitVertexStreams)));
    const std::size_t foundFamilies = familyList.size();
    // 16-bit readings are tried at every byte of the record: their runs
    // are as often another reading of the same bytes (the scan probes them
    // at even addresses) as the positions.
    for (std::size_t f = 0; f < foundFamilies && f < kShiftedFamilies; ++f) {
        // Copies: both lists grow below.
        const std::vector<std::size_t> members = familyList[f];
        const VertexStream model = runs[members.front()];
        const auto addView = [&](ElementType type, qint64 shift) {
            const qint64 phase = ((model.address + shift) % model.stride + model.stride) % model.stride;
            if (families.count({positionTypeRank(type), model.stride, phase}))
                return;
            std::vector<std::size_t> shifted;
            for (const std::size_t r : members) {
                VertexStream v = runs[r];
                v.type = type;
                v.address += shift;
                if (v.address < span.begin || v.address + 3 * elementWidth(type) > span.end)
                    continue;
                shifted.push_back(runs.size());
                runs.push_back(v);
            }
            if (!shifted.empty()) {
                families[{positionTypeRank(type), model.stride, phase}] = shifted;
                familyList.push_back(shifted);
            }
        };
        const int width = elementWidth(model.type);
        if (typeStrength(model.type) == 2 || width == 2) {
            const int step = width == 2 ? 1 : width;
            for (qint64 shift = step; shift < model.stride; shift += step)
                addView(model.type, shift);
        }
        // A record whose other attributes are small (bytes, halves) leaves
        // its float positions without a float neighbour to stand for them:
        // the strongest families also stand for floats at every byte of
        // their record.
        if (f < kFloatViewFamilies && typeStrength(model.type) != 2 && model.stride >= 12)
            for (qint64 shift = 0; shift < model.stride; ++shift)
                addView(ElementType::Float, shift);
    }

    // Each index stream's families, and its exact windows in slices, on
    // every thread: the families first (each is one long job).
    noteStage("families");
    std::vector<ExactPlan> plans(fitIndices);
    parallelFor(threads, fitIndices, [&](std::size_t j) {
        if (!cancelled())
            plans[j] = planExactArrays(span, plainRuns, indices[j], triangles[j]);
    });
    noteStage("exact plans");
    struct FitJob {
        std::size_t index;
        bool families;
        std::size_t first, last;  // exact candidates
    };
    std::vector<FitJob> jobs;
    for (std::size_t j = 0; j < fitIndices; ++j)
        jobs.push_back({j, true, 0, 0});
    for (std::size_t j = 0; j < fitIndices; ++j)
        for (std::size_t first = 0; first < plans[j].candidates.size(); first += kExactSlice)
            jobs.push_back({j, false, first, first + kExactSlice});
    std::vector<std::vector<Fitted>> familyFits(fitIndices);
    std::vector<ExactBest> slices(jobs.size());
    parallelFor(threads, jobs.size(), [&](std::size_t k) {
        if (cancelled())
            return;
        const FitJob &job = jobs[k];
        if (job.families)
            familyFits[job.index] = fitFamilies(span, runs, familyList, indices[job.index], triangles[job.index]);
        else
            slices[k] = measureExactArrays(span, plans[job.index], indices[job.index], triangles[job.index], job.first,
                                           job.last);
    });
    noteStage("fit");
    std::vector<std::vector<Fitted>> fitted(fitIndices);
    std::vector<std::size_t> firstSlice(fitIndices + 1, jobs.size());
    for (std::size_t k = jobs.size(); k-- > fitIndices;)
        firstSlice[jobs[k].index] = k;
    parallelFor(threads, fitIndices, [&](std::size_t j) {
        if (cancelled())
            return;
        ExactBest best;
        for (std::size_t k = firstSlice[j]; k < jobs.size() && jobs[k].index == j; ++k)
            keepBetterWindows(best, std::move(slices[k]));
        fitted[j] = fitIndexStream(span, std::move(familyFits[j]), exactArraysFitted(span, best));
    });
    if (cancelled())
        return {};
    // Each stream gains by its best surface: a vertex candidate that is not
    // yet in the list joins it.
    std::vector<double> vertexQuality(vertices.size(), 0.0);
    std::vector<double> fittedScore(vertices.size(), 0.0);
    std::vector<ScoreCard> fittedCard(vertices.size());
    std::vector<double> surface(indices.size(), 0.0);
    // The listed streams by what identifies one (the first of equal ones).
    using StreamKey = std::tuple<int, int, qint64, qint64>;
    const auto keyOf = [](const VertexStream &v) {
        return StreamKey{int(v.type), v.stride, v.address, v.count};
    };
    std::map<StreamKey, std::size_t> listed;
    for (std::size_t i = 0; i < vertices.size(); ++i)
        listed.emplace(keyOf(vertices[i]), i);
    for (std::size_t j = 0; j < fitted.size(); ++j)
        for (const Fitted &f : fitted[j])
            surface[j] = std::max(surface[j], f.quality);
    // A list cut short at a count field that is another number makes as
    // good a surface as the whole list of its triangles: the longer list of
    // the same reading and start explains more, and takes the place; the
    // windows found for the short list count as little.
    const auto prefixOf = [&](const IndexStream &piece, const IndexStream &whole) {
        return piece.address == whole.address && piece.type == whole.type && piece.encoding == whole.encoding &&
               piece.restart == whole.restart && piece.excessBytes == whole.excessBytes &&
               piece.indexCount < whole.indexCount;
    };
    // The longer list is judged by its tail, the triangles past the count:
    // read over the longer list's best window they make as good a surface
    // when the list does go on (the count field was another number), and
    // none when the run went on into other data (an adjacency table, the
    // next mesh's triangles).
    const auto tailSurface = [&](std::size_t j, std::size_t k) {
        const Fitted *best = nullptr;
        for (const Fitted &f : fitted[k])
            if (!best || f.quality > best->quality)
                best = &f;
        if (!best)
            return 0.0;
        IndexStream tail = indices[k];
        const qint64 width = indexTypeWidth(tail.type);
        tail.address += indices[j].indexCount / 3 * (3 * width + tail.excessBytes[2]);
        tail.indexCount -= indices[j].indexCount;
        tail.triangleCount = tail.indexCount / 3;
        if (tail.triangleCount <= 0)
            return 0.0;
        TriangleSample sample;
        sample.spread = sampleTriangles(span, tail, kSampleTriangles);
        return surfaceQuality(span, best->stream, sample).quality;
    };
    std::vector<bool> cutShort(fitted.size(), false);
    for (std::size_t j = 0; j < fitted.size(); ++j)
        for (std::size_t k = 0; k < fitted.size() && !cutShort[j]; ++k)
            cutShort[j] = k != j && indices[j].countVariant && surface[j] > 0 &&
                          surface[k] >= kPrefixSurface * surface[j] && prefixOf(indices[j], indices[k]) &&
                          indices[k].encoding == PolygonEncoding::Triangle &&
                          tailSurface(j, k) >= kPrefixSurface * surface[j];
    for (std::size_t j = 0; j < fitted.size(); ++j) {
        const double credibility = std::min(1.0, indexQuality(indices[j])) * (cutShort[j] ? kPrefixGain : 1.0);
        for (Fitted f : fitted[j]) {
            f.quality *= credibility;
            const double counted = f.stream.countField >= 0 ? kCountFieldFactor : 1.0;
            const double beside = f.beside.what != BesideArray::None ? kBesideArrayFactor : 1.0;
            const double score = f.stream.score * (1.0 + kSurfaceGain * f.quality) * counted * beside;
            ScoreCard card = f.stream.card;
            card.push_back({kSurface, 1.0 + kSurfaceGain * f.quality, kSurfaceWhy, f.quality});
            if (f.stream.countField >= 0)
                card.push_back({kCountField, counted, kCountFieldWhy, double(f.stream.count), f.stream.countField});
            if (f.beside.what != BesideArray::None)
                card.push_back({kBesideArray, beside, kBesideNormalsWhy, 0, f.beside.address});
            const auto [at, added] = listed.emplace(keyOf(f.stream), vertices.size());
            if (added) {
                vertices.push_back(f.stream);
                vertexQuality.push_back(f.quality);
                fittedScore.push_back(score);
                fittedCard.push_back(card);
            } else {
                vertexQuality[at->second] = std::max(vertexQuality[at->second], f.quality);
                if (score > fittedScore[at->second]) {
                    fittedScore[at->second] = score;
                    fittedCard[at->second] = card;
                }
            }
        }
    }
    // A vertex stream that makes a surface of a credible index stream is
    // scored by that surface; what its run alone scored no longer counts.
    // Where index streams judge some vertex streams, a run that none of
    // them makes a surface of has only its own order for evidence.
    const bool judged = std::any_of(fittedScore.begin(), fittedScore.end(), [](double s) { return s > 0; });
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        if (fittedScore[i] > 0) {
            vertices[i].score = fittedScore[i];
            vertices[i].card = std::move(fittedCard[i]);
        } else if (judged) {
            vertices[i].score *= kUnjudgedFactor;
            vertices[i].card.push_back({kUnjudged, kUnjudgedFactor, kUnjudgedWhy});
        }
    }
    // A stream that holds several index buffers one after another (their
    // pieces listed beside it) makes a surface of one of them at best: when
    // a stream inside it, of the same reading, makes a clearly better one,
    // the whole gains nothing by its surface.
    const auto bytesOf = [](const IndexStream &s) {
        const qint64 w = indexTypeWidth(s.type);
        return s.encoding == PolygonEncoding::TriangleStrip ? s.indexCount * w
                                                            : s.indexCount / 3 * (3 * w + s.excessBytes[2]);
    };
    // Pieces of one buffer start on its triangles: a reading shifted by an
    // index or two inside it is another reading, not a buffer of its own.
    const auto unitOf = [](const IndexStream &s) {
        const qint64 w = indexTypeWidth(s.type);
        return s.encoding == PolygonEncoding::TriangleStrip ? w : 3 * w + s.excessBytes[2];
    };
    const auto inside = [&](const IndexStream &piece, const IndexStream &whole) {
        return piece.type == whole.type && piece.encoding == whole.encoding && piece.restart == whole.restart &&
               piece.excessBytes == whole.excessBytes && piece.address >= whole.address &&
               (piece.address - whole.address) % unitOf(whole) == 0 &&
               piece.address + bytesOf(piece) <= whole.address + bytesOf(whole) && piece.indexCount < whole.indexCount;
    };
    std::vector<double> gain = surface;
    for (std::size_t j = 0; j < fitted.size(); ++j)
        for (std::size_t k = 0; k < fitted.size(); ++k)
            if (k != j && !indices[k].countVariant && surface[k] > 1.2 * surface[j] + 0.05 &&
                inside(indices[k], indices[j])) {
                gain[j] = 0;
                break;
            }
    for (std::size_t j = 0; j < fitted.size(); ++j)
        if (cutShort[j])
            gain[j] *= kPrefixGain;
    for (std::size_t j = 0; j < indices.size(); ++j) {
        indices[j].score *= 1.0 + kSurfaceGain * gain[j];
        if (gain[j] > 0)
            indices[j].card.push_back({kIndexSurface, 1.0 + kSurfaceGain * gain[j], kIndexSurfaceWhy, gain[j]});
    }

    // Both lists best first, then the working set of the pairing.
    std::vector<std::size_t> indexOrder(indices.size());
    for (std::size_t j = 0; j < indexOrder.size(); ++j)
        indexOrder[j] = j;
    std::stable_sort(indexOrder.begin(), indexOrder.end(),
                     [&](std::size_t a, std::size_t b) { return indices[a].score > indices[b].score; });
    std::vector<IndexStream> sortedIndices;
    std::vector<TriangleSample> sortedTriangles;
    const auto sameIndexStream = [](const IndexStream &a, const IndexStream &b) {
        return a.address == b.address && a.type == b.type && a.encoding == b.encoding &&
               a.excessBytes == b.excessBytes && a.restart == b.restart && a.indexCount == b.indexCount;
    };
    for (std::size_t j : indexOrder) {
        if (sortedIndices.size() == keep)
            break;
        // The same stream found twice (by two readings' runs) is one row.
        if (std::any_of(sortedIndices.begin(), sortedIndices.end(),
                        [&](const IndexStream &k) { return sameIndexStream(k, indices[j]); }))
            continue;
        sortedIndices.push_back(indices[j]);
        sortedTriangles.push_back(j < triangles.size() ? std::move(triangles[j])
                                                       : sampleOf(indices[j]));
    }
    indices = std::move(sortedIndices);
    std::stable_sort(vertices.begin(), vertices.end(), [](const VertexStream &a, const VertexStream &b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.address < b.address;
    });
    {
        std::set<StreamKey> seen;
        vertices.erase(std::remove_if(vertices.begin(), vertices.end(),
                                      [&](const VertexStream &v) { return !seen.insert(keyOf(v)).second; }),
                       vertices.end());
    }
    // One stream's animation frames are one row.
    foldFrames(span, vertices, 4 * keep);
    demoteOtherReadings(vertices, 4 * keep);
    if (vertices.size() > keep)
        vertices.resize(keep);

    noteStage("rescore");
    // Every pair that fits: enough vertices for the indices, and triangles
    // that make a surface of them.
    std::vector<MeshSuggestion> meshes;
    std::vector<std::vector<MeshSuggestion>> perIndex(indices.size());
    parallelFor(threads, indices.size(), [&](std::size_t j) {
        if (cancelled())
            return;
        const IndexStream &ix = indices[j];
        const qint64 used = ix.maxIndex + 1;
        const qint64 ixEnd = indexStreamEnd(ix);
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            const VertexStream &v = vertices[i];
            if (used > v.count || v.score <= 0 || ix.score <= 0)
                continue;
            if (ixEnd > v.address && ix.address < streamEnd(v))
                continue;
            const Surface pairSurface = surfaceQuality(span, v, sortedTriangles[j]);
            double quality = pairSurface.quality;
            // A small mesh's triangles are as large as the mesh: exactly its
            // vertices, as floats, with proper triangles that do not fold
            // back on each other, will do.
            if (used == v.count && v.count <= kSmallMesh && v.type == ElementType::Float)
                quality = std::max(quality, kWholeRunQuality * properTriangles(span, v, sortedTriangles[j]) *
                                                pairSurface.foldFactor);
            if (quality < kMinQuality)
                continue;
            const double fit = double(used) / double(v.count);
            const double exact = used == v.count ? kExactCountFactor : 1.0;
            MeshSuggestion m;
            m.vertexStream = int(i);
            m.indexStream = int(j);
            // The vertex stream's score already holds the quality of its
            // best surface (and what sets it apart from other readings of
            // its bytes); here the surface only has to be there.
            m.score = std::sqrt(v.score * ix.score) * fit * fit * fit * fit * exact;
            m.card = {{kPair, std::sqrt(v.score * ix.score), kPairWhy}};
            if (fit < 1)
                m.card.push_back({kUsed, fit * fit * fit * fit, kUsedWhy, fit});
            if (exact > 1)
                m.card.push_back({kExactCount, exact, kExactCountWhy});
            perIndex[j].push_back(m);
        }
    });
    const auto bestFirst = [](const MeshSuggestion &a, const MeshSuggestion &b) {
        if (a.score != b.score)
            return a.score > b.score;
        return std::tie(a.indexStream, a.vertexStream) < std::tie(b.indexStream, b.vertexStream);
    };
    // Other readings of an index stream's vertices are second guesses for
    // the same mesh: each one after its stream's best counts half as much
    // as the one before, so that the list shows the file's other meshes
    // before a stream's alternatives.
    for (auto &list : perIndex) {
        std::sort(list.begin(), list.end(), bestFirst);
        double weight = 1.0;
        for (MeshSuggestion &m : list) {
            m.score *= weight;
            if (weight < 1)
                m.card.push_back({kFurther, weight, kFurtherWhy});
            weight *= kFurtherFactor;
        }
        meshes.insert(meshes.end(), list.begin(), list.end());
    }
    // And so are other index streams read over the same vertices (a list
    // and a longer or shorter cut of it).
    std::stable_sort(meshes.begin(), meshes.end(), bestFirst);
    {
        std::map<int, double> weight;
        for (MeshSuggestion &m : meshes) {
            auto [at, added] = weight.emplace(m.vertexStream, 1.0);
            m.score *= at->second;
            if (at->second < 1)
                m.card.push_back({kFurther, at->second, kFurtherWhy});
            at->second *= kFurtherFactor;
        }
    }
    std::stable_sort(meshes.begin(), meshes.end(), bestFirst);
    // The best suggestions' other attributes, judged by their triangles.
    parallelFor(threads, std::min(meshes.size(), kAttributeMeshes), [&](std::size_t k) {
        if (!cancelled())
            meshes[k].attributes = meshAttributes(span, vertices[std::size_t(meshes[k].vertexStream)],
                                                  indices[std::size_t(meshes[k].indexStream)]);
    });
    return meshes;
}

}  // namespace find::detail
