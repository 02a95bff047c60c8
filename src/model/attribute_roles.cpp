/*
 * Keeps one constant table that describes each kind of per-vertex data, and answers questions
 * about meshes and vertex sets by looking up its rows. The table is built on first use and not
 * changed afterwards, so references and pointers to its rows stay valid while the program's
 * statics live. A role's enum value is its row index, which ties the row order to AttributeRole.
 * Lookups reach mesh flags and vertex records through pointers to members held in the row; UV sets
 * take a separate path because their records lie in a vector.
 */
#include "model/attribute_roles.h"

#include <QtGlobal>

#include <algorithm>

namespace {

using R = AttributeRole;
using M = MeshParamSet;
using V = VertexParamSet;

// Rows fill AttributeRoleInfo by position, so a field inserted in the struct shifts the values
// after it in every row. QT_TRANSLATE_NOOP only marks a text for extraction and leaves the source
// string in the row; code that shows it has to translate it in the same context.
std::vector<AttributeRoleInfo> makeRoles()
{
    // FlagNeeds is a mask over role values: the tangent row sets bit 1 (normal) and bit 2
    // (texcoord), which makes 6. The binormal row names only the tangent, whose own row names the
    // other two.
    return {
    {R::Position, "position",
     RolePresence::Always, nullptr, nullptr, 0, &V::PositionRec, "PositionRec", false, false,
     RoleTypeList::Position, SourceSlot::Position, SourceKind::VertexPosition,
     3, 12, "Float", false,
     false, false, nullptr, nullptr, RoleFrame::Point,
     nullptr, nullptr, nullptr, false, -1, "POSITION", "v",
     QT_TRANSLATE_NOOP("MainWindow", "position"), QT_TRANSLATE_NOOP("SpanKind", "Positions"), "Position"},
    {R::Normal, "normal",
     RolePresence::MeshFlag, &M::HasNormal, "HasNormal", 0, &V::NormalRec, "NormalRec", false, false,
     RoleTypeList::Tbn, SourceSlot::Normal, SourceKind::VertexNormal,
     3, 12, "Float", true,
     false, false, "InverseTBNStorage", &M::InverseTBNStorage, RoleFrame::Direction,
     "LayerElementNormal", "Normals", "NormalsIndex", false, 0, "NORMAL", "vn",
     QT_TRANSLATE_NOOP("MainWindow", "normal"), QT_TRANSLATE_NOOP("SpanKind", "Normals"), QT_TRANSLATE_NOOP("MainWindow", "Normal")},
    {R::Texcoord, "texcoord",
     RolePresence::MeshFlag, &M::HasTexcoord, "HasTexcoord", 0, nullptr, "TexcoordRecs", true, false,
     RoleTypeList::Texcoord, SourceSlot::Texcoord, SourceKind::VertexTexcoord,
     2, 8, "Float", true,
     true, true, nullptr, nullptr, RoleFrame::None,
     "LayerElementUV", "UV", "UVIndex", false, 4, "TEXCOORD_", "vt",
     QT_TRANSLATE_NOOP("MainWindow", "texcoord"), QT_TRANSLATE_NOOP("SpanKind", "Texcoords"), QT_TRANSLATE_NOOP("MainWindow", "Texcoord")},
    {R::Tangent, "tangent",
     RolePresence::MeshFlag, &M::HasTangent, "HasTangent", roleBit(R::Normal) | roleBit(R::Texcoord), &V::TangentRec,
     "TangentRec", false, false,
     RoleTypeList::Tbn, SourceSlot::Tangent, SourceKind::VertexTangent,
     3, 12, "Float", true,
     false, false, "InverseTBNStorage", &M::InverseTBNStorage, RoleFrame::Direction,
     "LayerElementTangent", "Tangents", "TangentsIndex", true, 2, "TANGENT", nullptr,
     QT_TRANSLATE_NOOP("MainWindow", "tangent"), QT_TRANSLATE_NOOP("SpanKind", "Tangents"), QT_TRANSLATE_NOOP("MainWindow", "Tangent")},
    {R::Binormal, "binormal",
     RolePresence::MeshFlag, &M::HasBinormal, "HasBinormal", roleBit(R::Tangent), &V::BinormalRec, "BinormalRec",
     false, false,
     RoleTypeList::Tbn, SourceSlot::Binormal, SourceKind::VertexBinormal,
     3, 12, "Float", true,
     false, false, "InverseTBNStorage", &M::InverseTBNStorage, RoleFrame::Direction,
     "LayerElementBinormal", "Binormals", "BinormalsIndex", true, 1, nullptr, nullptr,
     QT_TRANSLATE_NOOP("MainWindow", "binormal"), QT_TRANSLATE_NOOP("SpanKind", "Binormals"), QT_TRANSLATE_NOOP("MainWindow", "Binormal")},
    {R::Color, "color",
     RolePresence::MeshFlag, &M::HasColor, "HasColor", 0, &V::ColorRec, "ColorRec", false, false,
     RoleTypeList::Color, SourceSlot::Color, SourceKind::VertexColor,
     4, 16, "Float", true,
     false, false, "InverseColorStorage", &M::InverseColorStorage, RoleFrame::None,
     "LayerElementColor", "Colors", "ColorIndex", false, 3, "COLOR_0", nullptr,
     QT_TRANSLATE_NOOP("MainWindow", "color"), QT_TRANSLATE_NOOP("SpanKind", "Colors"), QT_TRANSLATE_NOOP("MainWindow", "Color")},
    {R::BlendWeight, "blend weight",
     RolePresence::Skin, nullptr, nullptr, 0, &V::BlendWeightRec, "BlendWeightRec", false, true,
     RoleTypeList::Color, SourceSlot::BlendWeight, SourceKind::VertexBlendWeight,
     0, 16, "Float", false,
     false, false, nullptr, nullptr, RoleFrame::None,
     nullptr, nullptr, nullptr, false, -1, "WEIGHTS_", nullptr,
     QT_TRANSLATE_NOOP("MainWindow", "blend weight"), QT_TRANSLATE_NOOP("SpanKind", "Blend Weights"), "BlendWeight"},
    {R::BlendIndex, "blend index",
     RolePresence::Skin, nullptr, nullptr, 0, &V::BlendIndexRec, "BlendIndexRec", false, true,
     RoleTypeList::Index, SourceSlot::BlendIndex, SourceKind::VertexBlendIndex,
     0, 16, "INT32", false,
     false, false, nullptr, nullptr, RoleFrame::None,
     nullptr, nullptr, nullptr, false, -1, "JOINTS_", nullptr,
     QT_TRANSLATE_NOOP("MainWindow", "blend index"), QT_TRANSLATE_NOOP("SpanKind", "Blend Indices"), "BlendIndex"},
    };
}

std::vector<AttributeRole> layerOrder()
{
    // Pointers into the static table are sorted, so no row is copied.
    std::vector<const AttributeRoleInfo *> rows;
    for (const AttributeRoleInfo &row : attributeRoles())
        if (row.FbxOrder >= 0)
            rows.push_back(&row);
    // The orders are 0 normal, 1 binormal, 2 tangent, 3 color, 4 texcoord, which is not the enum
    // order. They must stay distinct, since std::sort gives no fixed order to equal elements.
    std::sort(rows.begin(), rows.end(),
              [](const AttributeRoleInfo *a, const AttributeRoleInfo *b) { return a->FbxOrder < b->FbxOrder; });
    std::vector<AttributeRole> roles;
    for (const AttributeRoleInfo *row : rows)
        roles.push_back(row->Role);
    return roles;
}

}  // namespace

// Function-local statics: the tables of other files are built from this one
// during static initialisation.
const std::vector<AttributeRoleInfo> &attributeRoles()
{
    static const std::vector<AttributeRoleInfo> roles = makeRoles();
    return roles;
}

// The role is used as an index without a range check, so it must be a real enumerator and the rows
// must follow the enum's order.
const AttributeRoleInfo &roleInfo(AttributeRole role)
{
    return attributeRoles()[static_cast<std::size_t>(role)];
}

const std::vector<AttributeRole> &fbxLayerRoles()
{
    static const std::vector<AttributeRole> roles = layerOrder();
    return roles;
}

// Searches by Kind instead of indexing, because SourceKind begins with the polygon vertex index
// and so runs one ahead of the roles: VertexNormal is 2 where Normal is 1.
const AttributeRoleInfo *roleOfSource(SourceKind kind)
{
    for (const AttributeRoleInfo &role : attributeRoles())
        if (role.Kind == kind)
            return &role;
    return nullptr;
}

const QStringList &roleTypeNames(AttributeRole role)
{
    switch (roleInfo(role).Types) {
    case RoleTypeList::Position: return positionTypeNames();
    case RoleTypeList::Tbn: return tbnTypeNames();
    case RoleTypeList::Texcoord: return texcoordTypeNames();
    case RoleTypeList::Color: return colorTypeNames();
    case RoleTypeList::Index: return indexTypeNames();
    }
    // Reached only when Types holds a value outside the enum, as the switch covers every
    // enumerator.
    return positionTypeNames();
}

bool meshHasRole(const MeshParamSet &mesh, AttributeRole role, int uvSet)
{
    const AttributeRoleInfo &row = roleInfo(role);
    bool has = false;
    switch (row.Presence) {
    case RolePresence::Always: has = true; break;
    // Flag is null in the rows with another presence, so it may be followed only in this case.
    case RolePresence::MeshFlag: has = mesh.*(row.Flag); break;
    // Looks at the mesh alone; HasImplicitWeight belongs to a vertex set and plays no part here.
    case RolePresence::Skin: has = mesh.HasSkinningInfo; break;
    }
    // With UVSetCount 2, UV sets 0 and 1 pass, while 2 and -1 fail even when HasTexcoord is on.
    return has && (!row.Multiple || (uvSet >= 0 && uvSet < mesh.UVSetCount));
}

int roleRecordCount(const MeshParamSet &mesh, AttributeRole role)
{
    // Asking for set 0 also covers a mesh with HasTexcoord on but UVSetCount 0: it gives 0
    // records.
    if (!meshHasRole(mesh, role, 0))
        return 0;
    return roleInfo(role).Multiple ? std::max(mesh.UVSetCount, 0) : 1;
}

const AttributeRecord *roleRecord(const VertexParamSet &set, AttributeRole role, int uvSet)
{
    const AttributeRoleInfo &row = roleInfo(role);
    // Must come before the member access below, because Record is null in the texcoord row. The
    // size of TexcoordRecs decides here, not the mesh's UVSetCount. The pointer returned points
    // into the set and is lost when that vector reallocates.
    if (row.Multiple)
        return uvSet >= 0 && static_cast<std::size_t>(uvSet) < set.TexcoordRecs.size()
                   ? &set.TexcoordRecs[static_cast<std::size_t>(uvSet)]
                   : nullptr;
    const std::optional<AttributeRecord> &rec = set.*(row.Record);
    return rec ? &*rec : nullptr;
}

std::optional<AttributeRecord> *roleRecordSlot(VertexParamSet &set, AttributeRole role)
{
    const AttributeRoleInfo &row = roleInfo(role);
    // Hands out the optional itself, so a caller can create or reset a record as well as edit one.
    return row.Record ? &(set.*(row.Record)) : nullptr;
}
