// The integer fields of a mesh parameter set by their paths: the list's own
// key names, "[k]" for an array element and "." between levels
// ("VertexCount", "VertexParamSets[0].PositionRec.Address",
// "PolygonParamSets[0].PolygonRange[1]"). These are the fields an
// expression may compute and the names an expression may read.
//
// Arrays count as in the file: "PolygonRange[0]" is the range list's leading
// 0, which is not stored and has no field; "PolygonRange[1]" is the first
// group's end.
#pragma once

#include "model/parameter_list.h"

#include <QString>

#include <functional>

namespace resolve {

// Calls `visit(path, field)` for every integer field the mesh holds, in the
// file's member order.
void forEachIntegerField(MeshParamSet &mesh, const std::function<void(const QString &path, int &field)> &visit);

// The field at `path`, or null when the mesh has none there.
int *integerField(MeshParamSet &mesh, const QString &path);

}  // namespace resolve
