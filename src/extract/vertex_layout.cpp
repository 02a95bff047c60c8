#include "extract/vertex_layout.h"

#include <limits>

namespace VertexLayout {

const MeshParamSet *meshAt(const ParameterList &list, int mesh)
{
    if (mesh < 0 || static_cast<std::size_t>(mesh) >= list.MeshParamSets.size())
        return nullptr;
    return &list.MeshParamSets[static_cast<std::size_t>(mesh)];
}

namespace {

// Addresses are 64-bit: a sum past the range saturates, which lies outside
// every file and so fails its check instead of wrapping into one.
qint64 addressSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return sum;
}

}  // namespace

qint64 attributeAddress(const VertexParamSet &set, const AttributeRecord &rec)
{
    return addressSum(set.RelativeAddress, rec.Address);
}

qint64 blendAddress(const VertexParamSet &set, const AttributeRecord &rec)
{
    const qint64 base = set.IsRelative && set.IsBlendInfoAddressRelative ? set.RelativeAddress : 0;
    return addressSum(base, rec.Address);
}

qint64 attributeStride(const VertexParamSet &set, const AttributeRecord &rec)
{
    return set.IsSameStride ? set.Stride : rec.Stride;
}

// The last vertex needs only its own bytes, not a whole stride: address 100, bytes 12, stride 32
// and count 3 end at 176.
RunFault runFault(qint64 address, bool known, qint64 bytes, qint64 stride, qint64 count, qint64 size)
{
    // Tested before the count, so an empty run must start inside the file too.
    if (address < 0 || address >= size)
        return RunFault::AddressOutOfFile;
    if (!known || bytes < 0 || stride < 0 || stride < bytes)
        return RunFault::StrideTooShort;
    if (count < 0)
        return RunFault::RunTooLong;
    // address < size and both bounded by the file, stride and count by 32 bits:
    // the sum stays far inside 64 bits.
    if (count > 0 && address + bytes + stride * (count - 1) > size)
        return RunFault::RunTooLong;
    return RunFault::None;
}

}  // namespace VertexLayout
