// The one reader of the vertex attributes (normals, tangents, binormals,
// colours, UV sets): values one per vertex over every vertex set, stored per
// polygon corner (in a corner array, or inside each polygon's record) or as an
// array of their own with an index stream of their own
// (AttributeRecord::Mapping), and values whose components are not side by side
// (ComponentStep).
//
// The reader is driven by one table of roles (attributeRoleTable): which
// record a vertex set holds for the role, its element kind, its source and
// the post-steps (unit factor and FlipUV for texture
// coordinates, stored z, y, x order and axis inversion for the TBN vectors,
// stored A, B, G, R order, alpha and absolute values for colours). It is
// stateless: it takes the list and the mesh's decoded polygons and returns
// the values with their read spans, or the fault that stopped it with the
// address it concerns. It never reads outside its file, never allocates from
// a count it has not tested against the file, and every loop ends on
// malformed data.
//
// Limits: a mesh with a per-corner or indexed attribute (a component step included) has one
// vertex set (the corners count over the whole mesh, not per set); an Indexed attribute needs one polygon
// set read from the file (its index stream is read in that set's encoding).
// The index stream lies in the attribute's own source file.
#pragma once

#include "extract/element_types.h"
#include "extract/mesh_extractor.h"
#include "model/attribute_roles.h"
#include "model/parameter_list.h"

#include <cstdint>
#include <optional>
#include <vector>

// What the reader and the checks add to a role of the model's table
// (model/attribute_roles.h) that can be stored per corner or indexed.
struct AttributeRoleTraits {
    AttributeRole Role;
    AttributeKind Kind;
    SourceSlot Slot;            // the model's row's; also what the role's errors name (ExtractError::Field)
    int OutComponents;          // values per element the reader gives (the model's row's)
};

// The table, one row per role the model's table marks PerCorner.
const std::vector<AttributeRoleTraits> &attributeRoleTable();
const AttributeRoleTraits &attributeRoleTraits(AttributeRole role);

// The record of `role` (UV set `uvSet` for texture coordinates) in a vertex
// set, or null when the set has none (roleRecord of the model's table).
inline const AttributeRecord *attributeRecord(const VertexParamSet &set, AttributeRole role, int uvSet = 0)
{
    return roleRecord(set, role, uvSet);
}
// Some vertex set of the mesh holds the role in a form other than plain
// values one per vertex (a mapping or a component step): readAttribute reads
// it with the decoded corners, the engine's per-vertex readers refuse it.
bool roleIsMapped(const MeshParamSet &mesh, AttributeRole role, int uvSet = 0);
// Any role of the mesh is mapped.
bool meshHasMappedAttributes(const MeshParamSet &mesh);

struct AttributeValues {
    AttributeMapping Mapping = AttributeMapping::PerVertex;
    int Components = 0;
    std::vector<double> Values;          // PerVertex: per vertex; PerCorner: per corner; Indexed: Count entries
    std::vector<std::int32_t> Indices;   // Indexed: one per corner, each below Values.size() / Components
    std::vector<ReadSpan> Spans;         // the runs read, values first, then the index stream
    // Where value i starts in the file: ValueStart + i x ValueStride, or
    // ValueOffsets[i] for values kept inside polygon records.
    qint64 ValueStart = 0;
    qint64 ValueStride = 0;
    std::vector<qint64> ValueOffsets;
    qint64 valueAddress(std::size_t i) const
    {
        return ValueOffsets.empty() ? ValueStart + static_cast<qint64>(i) * ValueStride
                                    : (i < ValueOffsets.size() ? ValueOffsets[i] : -1);
    }
};

struct AttributeRead {
    std::optional<AttributeValues> Values;
    // Kind None when it read; else why not, with the mesh, the vertex set,
    // the attribute (Field, Mapped for values not one per vertex) and the
    // byte address where they apply (IndexPastArray: Detail and Where.Index
    // the offending index).
    ExtractError Error;
    bool ok() const { return Error.ok(); }
};

// Reads `role` of mesh `mesh`. Values one per vertex need no corners (null
// and 0); their spans are one per vertex set, and ValueStart/ValueStride
// describe the first set. For the other mappings `corners` are the mesh's decoded polygon
// vertex indices in FBX form (each polygon's last index complemented) as
// decodePolygons gives them, `cornerCount` of them. With `valuesToo` false
// only the layout and the index stream are tested (what the check needs) and
// Values stays empty on success.
AttributeRead readAttribute(const ParameterList &list, int mesh, AttributeRole role, int uvSet,
                               const std::int32_t *corners, std::size_t cornerCount, bool valuesToo = true);
