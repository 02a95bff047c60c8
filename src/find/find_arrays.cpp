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
