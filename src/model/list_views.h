// Short-lived lists derived from a stored one.
#pragma once

#include "model/parameter_list.h"

#include <optional>

// Mesh `mesh` of `list` alone, with the list's byte order, sources, materials
// and skeleton: what exporting that one mesh works on. Nothing when `mesh` is
// out of range.
std::optional<ParameterList> singleMeshList(const ParameterList &list, int mesh);

// Replaces every source of the list by `file`, in shared-source mode: one
// list applied to another file of the same layout.
void useSharedSource(ParameterList &list, const QString &file);
