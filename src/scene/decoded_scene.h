// The decoded scene: what a checked parameter list holds, decoded into plain
// arrays, independent of any file format.
//
// decodeScene (scene/decode_scene.h) produces it and hands it to a SceneSink
// one mesh at a time: first the scene-wide part (bones, materials, flags),
// then every mesh in list order, then the end. Each writer (FBX text, FBX
// binary, glTF) and the live preview is a sink; none of them decodes bytes.
//
// Conventions:
// - Positions, normals, tangents and binormals are 3 doubles per vertex,
//   colours 4 (r, g, b, a in 0..1), a UV set 2 per vertex, all as the readers
//   give them (axis inversion, unit factors and FlipUV already applied; V is
//   not flipped for any particular format).
// - An empty array is an absent attribute.
// - Polygons are face ranges: face f uses FaceVertices[FaceStarts[f]] up to
//   (not including) FaceVertices[FaceStarts[f + 1]]; FaceStarts has
//   polygonCount() + 1 entries (or none when there are no polygons). Indices
//   are as decoded: a writer that needs them below vertexCount() checks.
// - FaceMaterials holds one entry per face, an index into
//   SceneInfo::Materials; UsedMaterials lists the distinct entries ascending.
// - Influences are merged per (vertex, bone) by summing weights and sorted by
//   vertex, then bone; Bone is a bone NodeIndex of SceneInfo::Bones.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace Scene {

using Vector3 = std::array<double, 3>;
using Matrix4 = std::array<double, 16>;  // column-major, as the FBX matrix helpers

struct UVSet {
    QString Label;  // the mesh's UV set label; may be empty
    std::vector<double> Values;  // 2 per vertex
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

    std::vector<std::int32_t> FaceStarts;
    std::vector<std::int32_t> FaceVertices;
    std::vector<std::int32_t> FaceMaterials;
    std::vector<int> UsedMaterials;
    // The list gives the whole mesh one material (no material groups, or one
    // range with one material): a writer may store that material once.
    bool AllSameMaterial = false;

    bool Skinned = false;  // the mesh has skinning info and skin is written
    std::vector<Influence> Influences;

    std::size_t vertexCount() const { return Positions.size() / 3; }
    std::size_t polygonCount() const { return FaceStarts.empty() ? 0 : FaceStarts.size() - 1; }
};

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
    virtual bool finish() = 0;
    virtual QString errorString() const = 0;
};
