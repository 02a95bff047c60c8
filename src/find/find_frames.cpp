// Animation frames: a vertex-animated model stores one array of its
// vertices per frame, the arrays one after another, all of the same count
// and layout. Each of them makes a surface with the same triangles, so each
// would be listed as a rival reading of the same mesh; they are one stream
// with frames instead, reported by its first frame.
#include "find/find_internal.h"
#include "find/score_terms.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace find::detail {
namespace {

constexpr int kFrameSamples = 64;       // vertices compared between two frames
constexpr qint64 kMaxFrames = 4096;     // frames followed from one array
constexpr double kFrameMotion = 0.25;   // mean move of a vertex against the mesh's spread
constexpr double kFrameExtent = 2.0;    // how much a frame's size may differ from the next

struct FrameView {
    double spread = 0;  // mean distance of sampled vertex pairs half the array apart
    double extent = 0;  // the largest side of the sampled bounding box
};

bool readVertex(const Span &span, const VertexStream &model, qint64 address, qint64 k, Vec3 &out)
{
    const int width = elementWidth(model.type);
    const qint64 a = address + k * model.stride;
    return a >= span.begin && a + 3 * width <= span.end &&
           decodeVertex(span.data + a, model.type, width, span.bigEndian, out);
}

double vertexDistance(const Vec3 &a, const Vec3 &b)
{
    const double x = a.v[0] - b.v[0], y = a.v[1] - b.v[1], z = a.v[2] - b.v[2];
    return std::sqrt(x * x + y * y + z * z);
}

// The sampled shape of the array of `model`'s layout at `address`; false
// when one of its sampled vertices is not plausible or it has no size.
bool viewOf(const Span &span, const VertexStream &model, qint64 address, FrameView &view)
{
    const qint64 count = model.count;
    const qint64 every = std::max<qint64>(1, count / kFrameSamples);
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    double spread = 0;
    int pairs = 0;
    for (qint64 k = 0; k < count; k += every) {
        Vec3 a, b;
        if (!readVertex(span, model, address, k, a) || !readVertex(span, model, address, (k + count / 2) % count, b))
            return false;
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min(lo[c], a.v[c]);
            hi[c] = std::max(hi[c], a.v[c]);
        }
        spread += vertexDistance(a, b);
        ++pairs;
    }
    Vec3 last;
    if (pairs == 0 || !readVertex(span, model, address, count - 1, last))
        return false;
    view.spread = spread / pairs;
    view.extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    return view.spread > 0 && view.extent > 0;
}

// Whether the arrays at `a` and `b` (of `model`'s layout and count) are two
// frames of one mesh: both plausible, of about one size, and each vertex
// moved little from the one to the other.
bool framesOfOneMesh(const Span &span, const VertexStream &model, qint64 a, qint64 b)
{
    FrameView va, vb;
    if (!viewOf(span, model, a, va) || !viewOf(span, model, b, vb))
        return false;
    if (vb.extent > kFrameExtent * va.extent || va.extent > kFrameExtent * vb.extent)
        return false;
    const qint64 every = std::max<qint64>(1, model.count / kFrameSamples);
    double moved = 0;
    int n = 0;
    for (qint64 k = 0; k < model.count; k += every) {
        Vec3 x, y;
        if (!readVertex(span, model, a, k, x) || !readVertex(span, model, b, k, y))
            return false;
        moved += vertexDistance(x, y);
        ++n;
    }
    return moved / n <= kFrameMotion * std::min(va.spread, vb.spread);
}

}  // namespace

void foldFrames(const Span &span, std::vector<VertexStream> &vertices, std::size_t looked)
{
    using Key = std::tuple<int, int, qint64, qint64>;  // type, stride, count, first frame
    std::map<Key, std::size_t> kept;
    std::vector<bool> drop(vertices.size(), false);
    looked = std::min(looked, vertices.size());
    for (std::size_t i = 0; i < looked; ++i) {
        VertexStream &v = vertices[i];
        if (v.count < 3 || v.stride <= 0)
            continue;
        const qint64 bytes = v.count * v.stride;
        // The first frame: back while the array before is a frame of this one.
        qint64 first = v.address;
        for (qint64 k = 0; k < kMaxFrames && first - bytes >= span.begin &&
                           framesOfOneMesh(span, v, first, first - bytes);
             ++k)
            first -= bytes;
        const Key key{int(v.type), v.stride, v.count, first};
        const auto [at, added] = kept.emplace(key, i);
        if (!added) {
            drop[i] = true;  // a frame of a stream listed above
            continue;
        }
        std::vector<qint64> frames;
        for (qint64 next = first + bytes; qint64(frames.size()) < kMaxFrames && next + bytes <= span.end &&
                                          framesOfOneMesh(span, v, next - bytes, next);
             next += bytes)
            frames.push_back(next);
        if (frames.empty())
            continue;
        if (first != v.address) {
            // Reported by its first frame, with the evidence of the frame
            // that ranked (every frame makes the same surface).
            v.address = first;
        }
        v.frames = std::move(frames);
        v.card.push_back({terms::kFrames, 1.0, terms::kFramesWhy, double(v.frames.size() + 1)});
    }
    // Arrays below the looked-at part that are frames of a listed stream.
    for (std::size_t i = looked; i < vertices.size(); ++i) {
        const VertexStream &v = vertices[i];
        for (const auto &entry : kept) {
            const VertexStream &s = vertices[entry.second];
            if (s.frames.empty() || int(s.type) != int(v.type) || s.stride != v.stride || s.count != v.count)
                continue;
            if (v.address == s.address || std::binary_search(s.frames.begin(), s.frames.end(), v.address)) {
                drop[i] = true;
                break;
            }
        }
    }
    std::size_t out = 0;
    for (std::size_t i = 0; i < vertices.size(); ++i)
        if (!drop[i]) {
            if (out != i)
                vertices[out] = std::move(vertices[i]);
            ++out;
        }
    vertices.resize(out);
}

void demoteOtherReadings(std::vector<VertexStream> &vertices, std::size_t looked)
{
    looked = std::min(looked, vertices.size());
    std::vector<bool> demoted(looked, false);
    for (std::size_t i = 1; i < looked; ++i) {
        const VertexStream &v = vertices[i];
        for (std::size_t j = 0; j < i && !demoted[i]; ++j) {
            const VertexStream &w = vertices[j];
            // The same records, or most of their bytes read at another
            // phase a few records off (16-bit readings of float bytes that
            // start in the header before them).
            const qint64 bytes = v.count * v.stride;
            const qint64 overlap = std::min(w.address, v.address) + bytes - std::max(w.address, v.address);
            demoted[i] = !demoted[j] && w.stride == v.stride && w.count == v.count &&
                         (std::abs(w.address - v.address) < v.stride ||
                          (typeStrength(v.type) < typeStrength(w.type) && 2 * overlap > bytes));
        }
    }
    for (std::size_t i = 0; i < looked; ++i)
        if (demoted[i]) {
            vertices[i].score *= terms::kOtherReadingFactor;
            vertices[i].card.push_back({terms::kOtherReading, terms::kOtherReadingFactor, terms::kOtherReadingWhy});
        }
    std::stable_sort(vertices.begin(), vertices.end(),
                     [](const VertexStream &a, const VertexStream &b) { return a.score > b.score; });
}

}  // namespace find::detail
