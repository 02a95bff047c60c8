// The glTF 2.0 writer: a scene sink that builds the model with tinygltf and
// writes it as one .glb file, or as a .gltf JSON file with one .bin buffer
// beside it.
//
// What the file holds:
// - one node per mesh with the mesh's translation, rotation and scaling, and
//   one glTF mesh per mesh with one triangle primitive per material its faces
//   use (n-gons fanned from their first vertex); with several, each
//   primitive's accessors cover a range of only the vertices its triangles
//   use (see PrimitiveVertices); a mesh without faces gets a point
//   primitive, a mesh without vertices a node only;
// - POSITION (with min and max), NORMAL, TANGENT (w from the binormal's
//   handedness where binormals exist, else 1; only with normals), TEXCOORD_n
//   for every UV set (V flipped), COLOR_0 (the decoded sRGB colours made
//   linear, alpha as it is), and for skinned meshes
//   JOINTS_0/WEIGHTS_0 (and JOINTS_1/WEIGHTS_1 when a vertex has more than
//   four influences), all float32 except the joints;
// - every bone as a node with the local translation, rotation and scale of
//   its bind matrix relative to its parent's, one skin per skinned mesh over
//   all bones with inverse bind matrices that take the mesh's own placement
//   into account;
// - metallic-roughness materials: the colour as base colour factor
//   (converted from sRGB to linear), the
//   diffuse map as base colour texture and the normal map as normal texture,
//   each with the texCoord of the UV set its label names (0 when no mesh that
//   uses the material has that label);
// - textures: in a .glb the file's bytes as a buffer view when it is a
//   regular file that is the PNG or JPEG image it claims (its structure and
//   size read by probeImage, within its caps), else (and always in a .gltf)
//   a URI relative to the output's folder; a file that changes while it is
//   copied fails the export.
//
// Values a glTF reader must not see are made safe on the way: non-finite
// numbers become 0, normals and tangents are normalised (a zero vector
// becomes +Z or +X), colours are clamped to 0..1. Polygon vertex indices
// outside the mesh's vertices are refused: the export fails with a message
// naming the mesh and nothing is written.
//
// Memory: a streamed mesh's arrays are taken one at a time, each converted
// to its final bytes, handed to the output in 1 MiB blocks and freed before
// the next is decoded; the export holds the faces with their materials
// (taken first: they decide each primitive's vertices) and one array (for a
// tangent frame with binormals, two: the products N x T and the binormals)
// plus the model's JSON. The binary buffer is gathered in
// an unnamed scratch file beside the output (gone with the export on every
// path): a .glb's binary chunk follows its JSON, and a .gltf's buffer file
// is named for its content, known at the end. Output files are written
// through the safe output layer and replace old files only when all is
// written; a .gltf's buffer file is committed first and the .gltf last, so
// the pair on disk always belongs together (see writeText).
#pragma once

#include "scene/decoded_scene.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <memory>

namespace Gltf {

enum class Container {
    Binary,  // .glb
    Text,  // .gltf + .bin
};

class GltfSceneSink : public SceneSink {
public:
    GltfSceneSink(const QString &path, Container container);
    ~GltfSceneSink() override;
    GltfSceneSink(const GltfSceneSink &) = delete;
    GltfSceneSink &operator=(const GltfSceneSink &) = delete;

    bool begin(const Scene::SceneInfo &info) override;
    bool mesh(Scene::Mesh &mesh) override;
    bool streamMesh(Scene::Mesh &mesh, Scene::MeshArrays &arrays) override;
    bool finish() override;
    QString errorString() const override;

    // The files the export reads (the list, its sources, its textures): no
    // file the sink writes, the buffer file included, may be one of them.
    void setInputs(const QStringList &inputs);

    // Bytes of the binary buffer so far.
    std::size_t bufferBytes() const;
    // For a written .gltf: the path of the buffer file it names, or empty.
    // The buffer file lies beside it, named for its content
    // ("scene.1f2e3d4c5b6a7988.bin").
    static QString bufferPathOf(const QString &gltfPath);

    // For tests: `hook` runs at each step of a .gltf's commit (all written,
    // the buffer file in place, the .gltf in place), where a killed process
    // would stop.
    enum class CommitStep { Written, BufferCommitted, JsonCommitted };
    static void setCommitStepHookForTesting(std::function<void(CommitStep)> hook);
    // For tests: `hook(path, offset)` runs before each block of a texture
    // file is copied into a .glb, where another program could change it.
    static void setEmbedReadHookForTesting(std::function<void(const QString &, qint64)> hook);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace Gltf
