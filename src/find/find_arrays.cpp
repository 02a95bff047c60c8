// Separate attribute arrays: many exporters write a vertex's attributes as
// arrays of the same count one after another (positions, then normals...).
// An array of exactly as many unit normals right before or right after a
// window of positions, ending exactly (the vector beyond it is no unit
// vector), says that the window is one of those arrays, with both its ends
// exact.
#include "find/find_internal.h"

#include <algorithm>
#include <cmath>

namespace find::detail {
namespace {

constexpr qint64 kArraySamples = 256;
constexpr double kUnitTolerance = 0.02;
constexpr double kUnitShare = 0.9;      // sampled vectors of unit length

bool floatAt(const Span &span, qint64 a, double &out)
{
    if (a < span.begin || a + 4 > span.end)
        return false;
    const std::uint32_t bits = loadRaw<std::uint32_t>(span.data + a, span.bigEndian);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (!std::isfinite(f))
        return false;
    out = f;
    return true;
}

// Whether `count` float triples at `address` (stride 12) are unit vectors.
bool unitArray(const Span &span, qint64 address, qint64 count)
{
    const qint64 every = std::max<qint64>(1, count / kArraySamples);
    qint64 unit = 0, tried = 0;
    for (qint64 k = 0; k < count; k += every) {
        double len = 0;
        for (int c = 0; c < 3; ++c) {
            double v = 0;
            if (!floatAt(span, address + 12 * k + 4 * c, v))
                return false;
            len += v * v;
        }
        ++tried;
        unit += std::fabs(std::sqrt(len) - 1.0) <= kUnitTolerance;
    }
    return tried > 0 && double(unit) >= kUnitShare * double(tried);
}

}  // namespace

BesideArray arrayBeside(const Span &span, const VertexStream &window)
{
    const qint64 count = window.count;
    if (count < 3 || window.stride != 3 * elementWidth(window.type))
        return {};
    const qint64 end = window.address + count * window.stride;
    // After the window: the array ends where the next unit vector would be.
    if (unitArray(span, end, count) && !unitArray(span, end + 12 * count, 1))
        return {BesideArray::Normals, end};
    // Before it: the array starts where the unit vector before it would be.
    const qint64 before = window.address - 12 * count;
    if (unitArray(span, before, count) && !unitArray(span, before - 12, 1))
        return {BesideArray::Normals, before};
    return {};
}

}  // namespace find::detail

// ---- the other attributes of a mesh ------------------------------------------------

namespace find::detail {
namespace {

constexpr qint64 kAttributeSamples = 1024;      // values sampled for the role's test
constexpr std::size_t kAttributeTriangles = 512; // triangles of the continuity test
constexpr double kAttributeShare = 0.9;          // sampled values that must fit the role
constexpr double kTexcoordRange = 8;             // texture coordinates lie in -8 to 8 (a few tilings)
constexpr double kTexcoordSpread = 1.0 / 64;     // and each component spans a few texels at least
// Corners of a triangle against unrelated vertices: the mean distance of
// their values must stay below this share.
constexpr double kContinuity = 0.6;
constexpr int kArrayChain = 4;   // separate arrays followed from the positions
constexpr qint64 kArrayGap = 16; // alignment bytes between two arrays
constexpr long kAttributesPerRole = 2;

int componentsOf(AttributeRole role) { return role == AttributeRole::Normal ? 3 : 2; }
int bytesOf(const AttributeLayout &l) { return componentsOf(l.role) * elementWidth(l.type); }

// One attribute reading: `count` values of `layout` at `address`, `stride`
// apart.
struct AttributeReading {
    AttributeLayout layout;
    qint64 address;
    int stride;
    qint64 count;

    bool value(const Span &span, qint64 k, double out[3]) const
    {
        const int w = elementWidth(layout.type);
        const qint64 a = address + k * stride;
        if (k < 0 || k >= count || a < span.begin || a + bytesOf(layout) > span.end)
            return false;
        for (int c = 0; c < componentsOf(layout.role); ++c) {
            bool plausible = false;
            out[c] = decodeComponent(span.data + a + c * w, layout.type, span.bigEndian, plausible) * layout.scale +
                     layout.bias;
            // Texture coordinates as floats and half-floats: no subnormal
            // noise (a unit vector's components can be tiny).
            if ((!plausible && layout.role == AttributeRole::Texcoord) || !std::isfinite(out[c]) ||
                std::fabs(out[c]) > 1e6)
                return false;
        }
        return true;
    }
};

double attributeDistance(const double a[3], const double b[3], int n)
{
    double d = 0;
    for (int c = 0; c < n; ++c)
        d += (a[c] - b[c]) * (a[c] - b[c]);
    return std::sqrt(d);
}

// How well a reading fits its role, 0 to 1 (0: not that attribute): the
// share of sampled values of the role's kind (unit length; a texture
// coordinate's range, both components varying) times how continuous the
// values are over the triangles: the corners of a triangle hold near
// values, unrelated vertices do not. Positions are continuous too, but
// they are not in the range of texture coordinates unless the mesh is
// small, and a small mesh's triangles are as large as the mesh: its
// positions are no more continuous over them than unrelated vertices.
double attributeFit(const Span &span, const AttributeReading &r, const std::vector<std::array<qint64, 3>> &triangles)
{
    const int n = componentsOf(r.layout.role);
    const qint64 every = std::max<qint64>(1, r.count / kAttributeSamples);
    qint64 fit = 0, tried = 0, zeros = 0, text = 0;
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    const int bytes = bytesOf(r.layout);
    for (qint64 k = 0; k < r.count; k += every) {
        double v[3];
        ++tried;
        const qint64 at = r.address + k * r.stride;
        if (at >= span.begin && at + bytes <= span.end &&
            std::all_of(span.data + at, span.data + at + bytes, [](unsigned char c) { return c >= 0x20 && c < 0x7F; }))
            ++text;
        if (!r.value(span, k, v))
            continue;
        if (r.layout.role == AttributeRole::Normal) {
            const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            fit += std::fabs(len - 1) <= (r.layout.type == ElementType::Float ? 0.01 : 0.03);
        } else if (v[0] == 0 && v[1] == 0) {
            ++zeros;
        } else if (std::fabs(v[0]) <= kTexcoordRange && std::fabs(v[1]) <= kTexcoordRange) {
            ++fit;
            for (int c = 0; c < 2; ++c) {
                lo[c] = std::min(lo[c], v[c]);
                hi[c] = std::max(hi[c], v[c]);
            }
        }
    }
    // A coordinate of exactly (0, 0) now and then is a corner of the
    // texture; a reading of mostly zeros is cleared memory or small
    // integers' high halves.
    if (zeros * 4 > tried || text * 4 > tried)
        return 0;  // or text
    fit += zeros;
    if (tried < 3 || double(fit) < kAttributeShare * double(tried))
        return 0;
    // Constant coordinates, or ones that move by less than a texel of a
    // small texture, are no texture mapping.
    if (r.layout.role == AttributeRole::Texcoord && (hi[0] - lo[0] < kTexcoordSpread || hi[1] - lo[1] < kTexcoordSpread))
        return 0;
    // Continuity over the triangles against unrelated vertices.
    double corners = 0, pairs = 0;
    qint64 cornerCount = 0, pairCount = 0;
    std::uint64_t state = 0x2545F4914F6CDD1Dull ^ std::uint64_t(r.count);
    const auto next = [&state](qint64 bound) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return qint64((state >> 33) % std::uint64_t(bound));
    };
    for (const auto &t : triangles) {
        double a[3], b[3], c[3];
        if (!r.value(span, t[0], a) || !r.value(span, t[1], b) || !r.value(span, t[2], c))
            continue;
        corners += attributeDistance(a, b, n) + attributeDistance(b, c, n) + attributeDistance(c, a, n);
        cornerCount += 3;
        double x[3], y[3];
        if (r.value(span, next(r.count), x) && r.value(span, next(r.count), y)) {
            pairs += attributeDistance(x, y, n);
            ++pairCount;
        }
    }
    const double share = double(fit) / double(tried);
    const bool normal = r.layout.role == AttributeRole::Normal;
    if (cornerCount < 9 || pairCount == 0 || !(pairs > 0))
        return normal ? share * 0.75 : 0.0;
    const double ratio = (corners / double(cornerCount)) / (pairs / double(pairCount));
    // Unit length is test enough for normals (flat-shaded ones jump from
    // face to face); their continuity only ranks the readings, such as the
    // two alignments of a column of bytes.
    if (normal)
        return share * (1.0 - 0.25 * std::min(1.0, ratio));
    // 16-bit coordinates are any bytes: they have to be twice as
    // continuous as floats.
    const double limit = typeStrength(r.layout.type) >= 1 ? kContinuity : kContinuity / 2;
    if (ratio >= limit)
        return 0;
    return share * (1.0 - ratio / limit * 0.5);
}

}  // namespace

std::vector<AttributeSuggestion> meshAttributes(const Span &span, const VertexStream &positions,
                                                const IndexStream &indices)
{
    std::vector<AttributeSuggestion> found;
    const qint64 count = positions.count;
    const int posBytes = 3 * elementWidth(positions.type);
    if (count < 3 || positions.stride < posBytes || positions.stride > kMaxStride)
        return found;
    const std::vector<std::array<qint64, 3>> triangles = sampleTriangles(span, indices, kAttributeTriangles);
    if (triangles.empty())
        return found;
    const auto consider = [&](const AttributeReading &r, int offset, bool separate) {
        const double score = attributeFit(span, r, triangles);
        if (score <= 0)
            return;
        AttributeSuggestion s;
        s.role = r.layout.role;
        s.address = r.address;
        s.offset = offset;
        s.type = r.layout.type;
        s.score = score;
        s.stride = r.stride;
        s.separate = separate;
        found.push_back(s);
    };
    // Inside the record, after the position. A column of bytes before the
    // position is the same column read one record earlier (an offset of
    // -16 in a 36-byte record is +20 of the record before): one row for
    // both, the alignment whose values are continuous over the triangles
    // (the other pairs each vertex with its neighbour's value).
    const int stride = positions.stride;
    for (int offset = posBytes; offset < stride; ++offset) {
        for (const AttributeLayout &l : kAttributeLayouts) {
            if (offset + bytesOf(l) > stride)
                continue;
            const AttributeReading after{l, positions.address + offset, stride, count};
            const AttributeReading before{l, positions.address + offset - stride, stride, count};
            const double a = attributeFit(span, after, triangles);
            const double b = positions.address + offset - stride >= span.begin ? attributeFit(span, before, triangles) : 0.0;
            if (b > a)
                consider(before, offset - stride, false);
            else
                consider(after, offset, false);
        }
    }
    // Separate arrays of as many values: one after another after the
    // positions (or ending where they start), each starting where the one
    // before ends, up to a few bytes of alignment later.
    const qint64 posEnd = positions.address + count * stride;
    const auto arrays = [&](qint64 from, int direction) {
        qint64 at = from;
        for (int step = 0; step < kArrayChain; ++step) {
            bool taken = false;
            for (const AttributeLayout &l : kAttributeLayouts) {
                const int bytes = bytesOf(l);
                for (qint64 gap = 0; gap <= kArrayGap && !taken; gap += 4) {
                    const qint64 start = direction > 0 ? at + gap : at - gap - count * bytes;
                    if (start < span.begin || start + count * bytes > span.end)
                        continue;
                    // Not the positions' own bytes, nor the index stream's.
                    if (start < posEnd && start + count * bytes > positions.address)
                        continue;
                    const AttributeReading r{l, start, bytes, count};
                    const std::size_t before = found.size();
                    consider(r, 0, true);
                    if (found.size() > before) {
                        at = direction > 0 ? start + count * bytes : start;
                        taken = true;
                    }
                }
                if (taken)
                    break;
            }
            if (!taken)
                break;  // another attribute's array (tangents, blend data) or other data
        }
    };
    arrays(posEnd, 1);
    arrays(positions.address, -1);
    // Best first; normals take their bytes first (unit length is the
    // sharper test), then texture coordinates take what is left.
    std::stable_sort(found.begin(), found.end(), [](const AttributeSuggestion &a, const AttributeSuggestion &b) {
        if (a.role != b.role)
            return a.role == AttributeRole::Normal;
        if (a.score != b.score)
            return a.score > b.score;
        return elementWidth(a.type) > elementWidth(b.type);
    });
    std::vector<AttributeSuggestion> kept;
    for (const AttributeSuggestion &s : found) {
        const qint64 bytes = qint64(elementWidth(s.type)) * componentsOf(s.role);
        const auto overlaps = [&](const AttributeSuggestion &k) {
            const qint64 kb = qint64(elementWidth(k.type)) * componentsOf(k.role);
            if (s.separate != k.separate)
                return false;
            if (!s.separate) {
                // Columns of one record, modulo the stride.
                const qint64 x = ((s.offset % stride) + stride) % stride, y = ((k.offset % stride) + stride) % stride;
                return x < y + kb && y < x + bytes;
            }
            return s.address < k.address + count * k.stride && k.address < s.address + count * s.stride;
        };
        if (std::none_of(kept.begin(), kept.end(), overlaps) &&
            std::count_if(kept.begin(), kept.end(), [&](const AttributeSuggestion &k) { return k.role == s.role; }) <
                kAttributesPerRole)
            kept.push_back(s);
    }
    return kept;
}

}  // namespace find::detail
