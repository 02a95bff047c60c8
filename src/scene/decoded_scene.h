// The decoded scene: what a checked parameter list holds, decoded into plain
// arrays, independent of any file format.
//
// decodeScene (scene/decode_scene.h) produces it and hands it to a SceneSink
// one mesh at a time: first the scene-wide part (bones, materials, flags),
// then every mesh in list order, then the end. Each writer (FBX text, FBX
// binary, glTF) and the live preview is a sink; none of them decodes bytes.
// A mesh comes as its head and a MeshArrays that decodes each array when the
// sink asks: the FBX and glTF writers take them one by one as they write
// them, the live preview takes them all at once.
//
// Conventions:
// - Positions, normals, tangents and binormals are 3 doubles per value,
//   colours 4 (r, g, b, a in 0..1), a UV set 2 per value, all as the readers
//   give them (axis inversion, unit factors and FlipUV already applied; V is
//   not flipped for any particular format), turned Y up and scaled to
//   SceneInfo::Unit (scene/source_frame.h), as the mesh placements and bones.
// - Faces are wound counter-clockwise seen from outside when the list says
//   how its faces are wound (InvertAxis, a polygon set's ReverseWinding).
// - Positions are one per vertex. The other attributes are one value per
//   vertex, per corner or indexed per corner, as their AttributeMap says.
// - An empty array is an absent attribute.
// - Polygons are face ranges: face f uses FaceVertices[faceStart(f)] up to
//   (not including) FaceVertices[faceEnd(f)]. When every face has the same
//   number of corners, FaceSize says it and FaceStarts stays empty (face f
//   starts at f * FaceSize; vertices after the last whole face belong to
//   none); else FaceSize is 0 and FaceStarts has polygonCount() + 1 entries
//   (or none when there are no polygons). Indices are as decoded: a writer
//   that needs them below vertexCount() checks.
// - FaceMaterials holds one entry per face, an index into
//   SceneInfo::Materials; UsedMaterials lists the distinct entries ascending.
//   FaceMaterials is empty when every face uses one material: then each face
//   uses UsedMaterials.front() (faceMaterial(f) gives it either way).
// - Influences are merged per (vertex, bone) by summing weights and sorted by
//   vertex, then bone; Bone is a bone NodeIndex of SceneInfo::Bones.
#pragma once

#include <QString>

#include "model/attribute_roles.h"
#include "model/parameter_list.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace Scene {

using Vector3 = std::array<double, 3>;
using Matrix4 = std::array<double, 16>;  // column-major, as the FBX matrix helpers

// How an attribute's values meet the polygon corners.
//   PerVertex: value v belongs to vertex v; Indices is empty.
//   PerCorner: value c belongs to corner c of FaceVertices; Indices is empty.
//   Indexed: corner c uses value Indices[c] (one index per corner of
//     FaceVertices, each below the number of values).
enum class Mapping { PerVertex, PerCorner, Indexed };

struct AttributeMap {
    Mapping Kind = Mapping::PerVertex;
    std::vector<std::int32_t> Indices;

    bool perVertex() const { return Kind == Mapping::PerVertex; }
    // The value corner `corner` (a position in FaceVertices) of vertex `vertex` uses.
    std::size_t valueOf(std::size_t corner, std::int32_t vertex) const
    {
        switch (Kind) {
        case Mapping::PerVertex: return static_cast<std::size_t>(vertex);
        case Mapping::PerCorner: return corner;
        case Mapping::Indexed: return corner < Indices.size() ? static_cast<std::size_t>(Indices[corner]) : 0;
        }
        return 0;
    }
};

struct UVSet {
    QString Label;  // the mesh's UV set label; may be empty
    std::vector<double> Values;  // 2 per value (per vertex unless Map says otherwise)
    AttributeMap Map{};
};

struct Influence {
    std::int32_t Vertex = 0;
    std::int32_t Bone = 0;  // bone NodeIndex
    double Weight = 0.0;
};

struct Mesh {
    int Index = 0;  // position in the parameter list
    QString Name;
    Vector3 Translation{0, 0, 0};
    Vector3 Rotation{0, 0, 0};  // degrees, XYZ order
    Vector3 Scaling{1, 1, 1};

    std::vector<double> Positions;
    std::vector<double> Normals;
    std::vector<double> Tangents;
    std::vector<double> Binormals;
    std::vector<double> Colors;
    std::vector<UVSet> UVSets;
    // How normals, tangents, binormals and colours meet the corners (per
    // vertex unless the list stores them per corner or indexed).
    AttributeMap NormalsMap;
    AttributeMap TangentsMap;
    AttributeMap BinormalsMap;
    AttributeMap ColorsMap;
    // The list stores some attribute of this mesh per corner or indexed (set
    // before the arrays are decoded): a sink that needs one value per vertex
    // takes the whole mesh and splits it (scene/corner_split.h).
    bool CornerAttributes = false;

    // The array and the map of a role the mesh holds one array of beside the
    // positions (normal, tangent, binormal, colour); null for the others
    // (positions, the UV sets, the skin).
    std::pair<std::vector<double> *, AttributeMap *> arrays(AttributeRole role)
    {
        switch (role) {
        case AttributeRole::Normal: return {&Normals, &NormalsMap};
        case AttributeRole::Tangent: return {&Tangents, &TangentsMap};
        case AttributeRole::Binormal: return {&Binormals, &BinormalsMap};
        case AttributeRole::Color: return {&Colors, &ColorsMap};
        default: return {nullptr, nullptr};
        }
    }
    std::vector<double> *values(AttributeRole role) { return arrays(role).first; }
    const std::vector<double> *values(AttributeRole role) const { return const_cast<Mesh *>(this)->values(role); }
    AttributeMap *map(AttributeRole role) { return arrays(role).second; }
    const AttributeMap *map(AttributeRole role) const { return const_cast<Mesh *>(this)->map(role); }

    // Some attribute is not one value per vertex.
    bool hasCornerAttributes() const
    {
        for (const AttributeRoleInfo &role : attributeRoles())
            if (const AttributeMap *m = map(role.Role); m && !m->perVertex())
                return true;
        for (const UVSet &set : UVSets)
            if (!set.Map.perVertex())
                return true;
        return false;
    }

    std::vector<std::int32_t> FaceStarts;  // empty when FaceSize > 0
    std::vector<std::int32_t> FaceVertices;
    std::int32_t FaceSize = 0;  // the corners of every face; 0: FaceStarts gives the ranges
    std::vector<std::int32_t> FaceMaterials;  // empty: every face uses UsedMaterials.front()
    std::vector<int> UsedMaterials;
    // The list gives the whole mesh one material (no material groups, or one
    // range with one material): a writer may store that material once.
    bool AllSameMaterial = false;

    bool Skinned = false;  // the mesh has skinning info and skin is written
    std::vector<Influence> Influences;

    std::size_t vertexCount() const { return Positions.size() / 3; }
    std::size_t polygonCount() const
    {
        if (FaceSize > 0)
            return FaceVertices.size() / static_cast<std::size_t>(FaceSize);
        return FaceStarts.empty() ? 0 : FaceStarts.size() - 1;
    }
    // Face f (below polygonCount()) uses FaceVertices[faceStart(f), faceEnd(f)).
    // With FaceStarts the range is as stored: a reader checks it lies inside
    // FaceVertices.
    std::int64_t faceStart(std::size_t f) const
    {
        return FaceSize > 0 ? static_cast<std::int64_t>(f) * FaceSize : std::int64_t{FaceStarts[f]};
    }
    std::int64_t faceEnd(std::size_t f) const { return faceStart(f + 1); }
    std::int64_t faceSize(std::size_t f) const { return faceEnd(f) - faceStart(f); }
    // The material of face f: its FaceMaterials entry, or the mesh's one
    // material when FaceMaterials is empty (-1 when there is none or the
    // entry is missing).
    std::int32_t faceMaterial(std::size_t f) const
    {
        if (FaceMaterials.empty())
            return UsedMaterials.empty() ? -1 : UsedMaterials.front();
        return f < FaceMaterials.size() ? FaceMaterials[f] : -1;
    }
};

enum class MeshPart { Positions, Faces, Normals, Tangents, Binormals, Colors, UVSet, Materials, Influences };

// The part that holds a role's values (Positions, UVSet, Influences for the
// blend roles), and the role whose array a part is (none for Faces,
// Materials, Influences).
MeshPart partOf(AttributeRole role);
std::optional<AttributeRole> roleOf(MeshPart part);

// The arrays of one mesh, decoded when a sink asks for them, so a sink that
// writes one array at a time holds one at a time.
class MeshArrays {
public:
    virtual ~MeshArrays() = default;
    // Decodes `part` into `mesh`, replacing what it held there: Positions;
    // Faces (FaceStarts, FaceVertices, FaceSize); Normals, Tangents,
    // Binormals, Colors; UVSet (the values of mesh.UVSets[uvSet], nothing for
    // a set the mesh does not have); Materials (FaceMaterials, UsedMaterials,
    // AllSameMaterial; needs the faces decoded once before, which it does
    // itself when they were not); Influences (Skinned, Influences). A reader
    // that gives nothing leaves the part empty.
    virtual void load(Mesh &mesh, MeshPart part, std::size_t uvSet = 0) = 0;
    // Every part, as SceneSink::mesh receives them (a UV set whose reader
    // gave nothing is left out of mesh.UVSets).
    virtual void loadAll(Mesh &mesh) = 0;
};

// The MeshArrays of a mesh whose arrays are decoded already (what a sink's
// mesh() hands to its streaming path): loading leaves them as they are.
class HeldArrays final : public MeshArrays {
public:
    void load(Mesh &, MeshPart, std::size_t) override {}
    void loadAll(Mesh &) override {}
};

// Frees an array's memory (clear() keeps it): what a sink does with each
// array it has written.
template <typename T>
void release(std::vector<T> &v)
{
    std::vector<T>().swap(v);
}

struct Texture {
    QString AbsolutePath;  // resolved against the parameter list's folder
    QString ListedName;  // the file name as the list gives it
    QString UVSetLabel;  // the label of the UV set the map uses; may be empty
};

struct Material {
    QString Name;
    Vector3 Color{0.6, 0.6, 0.6};  // 0..1
    std::optional<Texture> DiffuseMap;
    std::optional<Texture> NormalMap;
    bool IsDefault = false;  // the "DefaultMaterial" added for meshes without groups
};

struct Bone {
    int Index = 0;  // NodeIndex
    int Parent = -1;  // NodeIndex of the parent, -1 for a root
    QString Name;
    Vector3 Translation{0, 0, 0};  // the stored model-space placement
    Vector3 Rotation{0, 0, 0};
    Vector3 Scaling{1, 1, 1};
    Matrix4 Bind{};  // model-space bind matrix composed from the placement
};

struct SceneInfo {
    bool HasSkeleton = false;
    bool WritesSkin = false;  // skin deformers are written
    bool HasTextures = false;
    bool UVLayout = false;  // meshes carry UV set 0 as flat positions
    std::vector<Bone> Bones;  // ascending NodeIndex, holes left out
    std::vector<Material> Materials;
    int MeshCount = 0;
    // The unit the written lengths are in; not stated: the list gave none
    // (or the meshes are UV layouts), and each format keeps its own.
    std::optional<SourceUnit> Unit;
    // The source's up axis; the arrays are turned Y up already.
    SourceUpAxis SourceUp = SourceUpAxis::Y;
};

}  // namespace Scene

// A consumer of a decoded scene. begin, then mesh for every mesh in order, then
// finish; a false return stops the decode, and errorString() says why (the
// system's text, for example "cannot create /x/quad.fbx: No such file or
// directory").
class SceneSink {
public:
    virtual ~SceneSink() = default;
    virtual bool begin(const Scene::SceneInfo &info) = 0;
    // The sink may move the arrays out of `mesh`.
    virtual bool mesh(Scene::Mesh &mesh) = 0;
    // One mesh, its arrays not decoded yet: `mesh` holds the rest (its UV
    // sets with their labels, one per set the list names), `arrays` decodes
    // each array when asked. The default decodes them all and calls mesh().
    virtual bool streamMesh(Scene::Mesh &mesh, Scene::MeshArrays &arrays)
    {
        arrays.loadAll(mesh);
        return this->mesh(mesh);
    }
    virtual bool finish() = 0;
    virtual QString errorString() const = 0;
};
