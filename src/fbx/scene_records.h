// The records a scene is built from. The scene assembly fills them and keeps
// them; the builder reads them and writes each object the moment it is added.
#pragma once

#include "fbx/fbx_matrix.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CompactFbxBuilder {

// One model: a mesh ("Mesh") or a bone ("LimbNode").
struct SceneNode {
    std::string Name;  // UTF-8
    std::string TypeName = "Mesh";
    int Index = 0;  // mesh index or bone NodeIndex
    int ParentIndex = -1;  // bone NodeIndex of the parent; -1: the scene root
    double LimbSize = 10.0;
    Vector3 Translation{0, 0, 0};
    Vector3 Rotation{0, 0, 0};  // degrees
    Vector3 Scaling{1, 1, 1};
};

// How a layer's values meet the polygons: per vertex ("ByVertice"), or per
// polygon vertex ("ByPolygonVertex"), directly or through Index (one entry per
// polygon vertex: "IndexToDirect").
struct SceneLayerMapping {
    bool ByPolygonVertex = false;
    std::vector<std::int32_t> Index;
};

struct SceneUVSet {
    std::string Name;  // UTF-8
    std::vector<double> Values;  // 2 per vertex (per polygon vertex or entry as Mapping says)
    SceneLayerMapping Mapping{};
};

// One mesh's geometry. An empty array is an absent attribute and is not
// written (the material indices fall back to the single slot 0).
struct SceneGeometry {
    int Index = 0;  // mesh index
    std::vector<double> Vertices;  // 3 per vertex
    std::vector<std::int32_t> PolygonVertexIndex;  // last index of each polygon as -(index + 1)
    std::vector<double> Normals;  // 3 per vertex
    std::vector<double> Binormals;
    std::vector<double> Tangents;
    std::vector<double> Colors;  // 4 per vertex: r, g, b, a
    SceneLayerMapping NormalsMapping;
    SceneLayerMapping BinormalsMapping;
    SceneLayerMapping TangentsMapping;
    SceneLayerMapping ColorsMapping;
    std::vector<SceneUVSet> UVSets;
    std::vector<std::int32_t> MaterialIndices;
    std::string MaterialMapping = "AllSame";  // or "ByPolygon"
    Vector3 Color{0, 0, 0};

    std::size_t VertexValueCount() const { return Vertices.size(); }
    std::size_t PolygonIndexCount() const { return PolygonVertexIndex.size(); }
    std::size_t ColorValueCount() const { return Colors.size(); }
    std::size_t MaterialIndexCount() const { return MaterialIndices.size(); }

    // Replaces the values of UV set `index`, or appends a set when `index`
    // equals the number of sets; refuses (false) any other index. The set is
    // named `name`, or "UVChannel_<index + 1>" when that is empty.
    bool SetUVSet(std::vector<double> values, int index, const std::string &name);
};

struct SceneTexture {
    std::string TypeName;  // "Diffuse" or "Normal"
    std::string FileName;  // UTF-8: the absolute path (as the material names it when written by hand)
    // UTF-8: the path relative to the folder of the written file; empty: the
    // part of FileName after its last backslash.
    std::string RelativeFileName;
    std::string AlphaSource = "None";
    std::string UVSetName;  // may be empty
    bool PremultiplyAlpha = false;
    int UseMipMap = 0;
};

struct SceneMaterial {
    int Index = 0;  // position in the scene's material table
    std::string Name;  // UTF-8
    Vector3 DiffuseColor{0.6, 0.6, 0.6};
    std::vector<SceneTexture> Textures;
    std::vector<std::string> TextureProperties;  // parallel to Textures: the property each one feeds

    // A texture "Diffuse" feeding "DiffuseColor".
    void AddDiffuseMap(const std::string &fileName, const std::string &uvSetName);
    // A texture "Normal" feeding "NormalMap".
    void AddNormalMap(const std::string &fileName, const std::string &uvSetName);
};

struct PoseNodeRecord {
    int NodeIndex = 0;
    int ParentIndex = -1;
    bool IsBone = false;
    Matrix4 Matrix{};  // the node's bind matrix
};

struct ConnectionRecord {
    std::uint64_t Child = 0;
    std::uint64_t Parent = 0;
    std::string Type = "OO";  // "OO" object to object, "OP" object to property
    std::string Property;  // only with "OP"
};

// One cluster of a skin: the vertices one bone moves, with their weights.
struct ClusterRecord {
    int BoneIndex = 0;
    int ClusterIndex = 0;  // running number of the cluster in the file: its object id
    std::vector<int> VertexIndices;
    std::vector<double> Weights;  // parallel to VertexIndices
    Matrix4 Transform{};  // mesh space to the bone's bind space
    Matrix4 TransformLink{};  // the bone's model-space bind matrix

    int Count() const { return static_cast<int>(VertexIndices.size()); }
};

}  // namespace CompactFbxBuilder
