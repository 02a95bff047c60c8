/*
 * Translates between attribute roles and the mesh parts that hold their values, in both
 * directions.
 */
#include "scene/decoded_scene.h"

namespace Scene {

MeshPart partOf(AttributeRole role)
{
    switch (role) {
    case AttributeRole::Position: return MeshPart::Positions;
    case AttributeRole::Normal: return MeshPart::Normals;
    case AttributeRole::Texcoord: return MeshPart::UVSet;
    case AttributeRole::Tangent: return MeshPart::Tangents;
    case AttributeRole::Binormal: return MeshPart::Binormals;
    case AttributeRole::Color: return MeshPart::Colors;
    case AttributeRole::BlendWeight:
    case AttributeRole::BlendIndex: return MeshPart::Influences;
    }
    return MeshPart::Positions;
}

// Searches the role table through partOf, so the two directions cannot disagree. Influences yields
// nothing because BlendWeight and BlendIndex share that part.
std::optional<AttributeRole> roleOf(MeshPart part)
{
    for (const AttributeRoleInfo &role : attributeRoles())
        if (partOf(role.Role) == part && part != MeshPart::Influences)
            return role.Role;
    return std::nullopt;
}

}  // namespace Scene
