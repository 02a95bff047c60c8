// The resolve stage: a parameter list whose fields may be expressions and
// whose meshes may be tables becomes a list of plain numbers, before the
// check and anything that reads bytes.
//
// For each mesh, the expressions of its fields are evaluated in the list's
// byte order, each against the source of the field it computes (the shared
// source; in a multi-source list the file of the field's record: a normal
// address reads the normal source, a polygon set's fields the polygon index
// source, the mesh table keys and a vertex set's own fields the position
// source), and `size` is that file's size. A field named in an expression is
// that field's value (its own expression's when it has one, read from its
// own source; a cycle is refused). Addresses and polygon range ends take any
// 64-bit value, counts, strides and steps 32-bit ones. A mesh with "Repeat"
// stands for that many meshes: entry i has `index` i and its own `base` (the
// first from "Base", each next one from "Next" evaluated at the current
// base), and "{index}" in its name becomes i. A list without expressions and tables passes unchanged.
//
// Evaluation has limits (kMaxTableEntries, the expression limits), so a
// hostile list neither hangs nor fills the memory; every failure is one
// message in the check's form, naming the mesh, the field and the expression.
#pragma once

#include "model/parameter_list.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace resolve {

// Entries one mesh table may expand to, and meshes a resolved list may hold.
constexpr std::int64_t kMaxTableEntries = 65536;
constexpr std::int64_t kMaxResolvedMeshes = 1 << 20;

bool hasComputedMeshes(const ParameterList &list);

// The failure of a resolve: its message (the check's form), the mesh, the
// field path ("Repeat" and the like for a table key) and the expression.
struct ResolveFailure {
    QString Message;
    int Mesh = -1;
    QString Field;
    QString Expression;
};

// Replaces the meshes of `list` by their resolved entries (expressions
// dropped, numbers written in). On failure `list` is left as it was.
std::optional<ResolveFailure> resolveList(ParameterList &list);

// A mesh syntax check without a source: every expression parses and every
// field it computes or names exists. Empty when all is well, else one line
// ("VertexCount = \"u32@\": at column 5: expected an operand").
QString checkMeshExpressions(const MeshParamSet &mesh);

// The value of each computed field of one mesh (entry `index` of its table)
// on the list's source: for the window's computed marks. Fails as
// resolveList does.
struct FieldValue {
    QString Path;
    std::int64_t Value = 0;
};
std::optional<ResolveFailure> evaluateMesh(const ParameterList &list, const MeshParamSet &mesh,
                                           std::vector<FieldValue> &values, int entry = 0);

}  // namespace resolve
