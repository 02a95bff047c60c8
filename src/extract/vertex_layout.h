// Where the runs of a vertex attribute lie in their source, and whether they
// fit it: the one definition the checks and the readers share.
//
// A vertex set's run of an attribute starts at its address (relative to the
// set's base for the attributes, and for blend weights and indices only when
// the set asks for it), holds VertexCount vertices of `bytes` bytes each,
// `stride` bytes apart. It fits a file of `size` bytes when it starts inside
// the file, the stride holds a vertex, and the last vertex ends inside the
// file. The check refuses a run that does not fit with its code; a reader
// refuses it (gives nothing) by the same rule, so no reader ever reads past
// the end of its file.
#pragma once

#include "model/parameter_list.h"

#include <QtGlobal>

#include <cstdint>
#include <limits>

namespace VertexLayout {

// Counts of vertices, indices and values stay within the 32-bit range.
constexpr qint64 kMaxCount = std::numeric_limits<std::int32_t>::max();

// Entry `mesh` of the list, or null when out of range.
const MeshParamSet *meshAt(const ParameterList &list, int mesh);

// Start of an attribute record: relative to the set's base.
qint64 attributeAddress(const VertexParamSet &set, const AttributeRecord &rec);
// Start of a blend weight or index record: relative to the base only when
// the set's blend info address is.
qint64 blendAddress(const VertexParamSet &set, const AttributeRecord &rec);
// The stride of an attribute run: the set's common stride or the record's own.
// (Blend runs always use the record's stride.)
qint64 attributeStride(const VertexParamSet &set, const AttributeRecord &rec);

enum class RunFault { None, AddressOutOfFile, StrideTooShort, RunTooLong };

// How a run of `count` vertices of `bytes` bytes, `stride` apart from
// `address`, fails against a file of `size` bytes. `known` false (or a
// negative `bytes`) is a layout no reader can take.
RunFault runFault(qint64 address, bool known, qint64 bytes, qint64 stride, qint64 count, qint64 size);

}  // namespace VertexLayout
