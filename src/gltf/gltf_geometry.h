// The pieces of a glTF export that are plain arithmetic on the decoded scene:
// node transforms as translation / rotation quaternion / scale, triangles
// from face ranges, the per-vertex joint sets and the image kinds a glTF file
// may embed. Each takes explicit inputs and is safe for untrusted values: a
// non-finite number or an index out of range never reaches the output.
#pragma once

#include "scene/decoded_scene.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Gltf {

struct Trs {
    std::array<double, 3> Translation{0, 0, 0};
    std::array<double, 4> Rotation{0, 0, 0, 1};  // unit quaternion x, y, z, w
    std::array<double, 3> Scale{1, 1, 1};
};

// The translation, rotation and scale of a node matrix (16 doubles in the
// layout of fbx_matrix.h, which is glTF's column-major layout). A mirroring
// matrix gets a negative X scale; an axis scaled to nothing keeps scale 0
// and contributes nothing to the rotation.
Trs decomposeMatrix(const Scene::Matrix4 &m);

// The quaternion of Euler angles in degrees applied about X, then Y, then Z.
std::array<double, 4> quaternionFromEulerXYZ(const Scene::Vector3 &degrees);

// Triangles of the faces whose material is `material` (all faces when
// FaceMaterials does not hold one entry per face, as faceMaterialsUsed
// gives {-1} then), each n-gon fanned from its first vertex; faces with
// fewer than three vertices give none. The caller has checked the indices.
std::vector<std::uint32_t> fanTriangles(const Scene::Mesh &mesh, int material);
// The number of indices fanTriangles gives.
std::size_t fanIndexCount(const Scene::Mesh &mesh, int material);

// The same in blocks: the triangles are handed to `emit` (a block of up to
// `blockIndices` indices, a multiple of 3) as they are made; a false return
// of `emit` stops and is returned.
bool fanTrianglesInBlocks(const Scene::Mesh &mesh, int material, std::size_t blockIndices,
                          const std::function<bool(const std::uint32_t *, std::size_t)> &emit);

// The distinct FaceMaterials entries, ascending; {-1} (all faces together)
// when FaceMaterials is empty (the mesh's one material) or does not hold one
// entry per face; empty without faces.
std::vector<int> faceMaterialsUsed(const Scene::Mesh &mesh);

// The vertices of each triangle primitive of a mesh whose faces use several
// materials: every primitive gets only the vertices its triangles use (a
// vertex two materials share is written once for each), in the order its
// faces first use them, so the primitives' vertices follow each other in
// one array and each primitive's accessors cover its own range. Faces with
// fewer than three vertices use none; a vertex no triangle uses is left
// out. The caller has checked the indices against `vertexCount`.
struct PrimitiveVertices {
    std::vector<int> Materials;  // the primitives' materials, as faceMaterialsUsed (those with triangles)
    std::vector<std::size_t> First;  // primitive p's vertices are [First[p], First[p + 1])
    std::vector<std::uint32_t> Source;  // written vertex -> mesh vertex

    std::size_t primitiveCount() const { return Materials.size(); }
    std::size_t vertexCount() const { return Source.size(); }
};
// Empty (no primitives) when the mesh's triangles make fewer than two
// primitives: one primitive refers to the mesh's vertices as they are.
PrimitiveVertices primitiveVertices(const Scene::Mesh &mesh, std::size_t vertexCount);

// The triangles of primitive `p` of `vertices` with indices into its own
// range, handed to `emit` in blocks as fanTrianglesInBlocks does. `local`
// is scratch space the call sizes (one entry per mesh vertex), kept between
// calls.
bool primitiveTrianglesInBlocks(const Scene::Mesh &mesh, const PrimitiveVertices &vertices, std::size_t p,
                                std::vector<std::uint32_t> &local, std::size_t blockIndices,
                                const std::function<bool(const std::uint32_t *, std::size_t)> &emit);

// The first face vertex outside [0, vertexCount), or nullopt when all are in
// range (also when a face range is malformed: then `badRange` is set).
std::optional<std::int64_t> firstIndexOutOfRange(const Scene::Mesh &mesh, bool *badRange);
// The same against `vertexCount` vertices (the positions may be gone).
std::optional<std::int64_t> firstIndexOutOfRange(const Scene::Mesh &mesh, std::size_t vertexCount, bool *badRange);

// Up to eight influences of every vertex: joint slots 0-3 and 4-7 with their
// weights, the strongest first, as float32 values that sum to exactly 1.
// Influences naming a bone outside `jointOfBone` (bone NodeIndex -> joint
// index, -1 for none) or with a weight that is not positive and finite are
// left out; a vertex left with none is bound fully to joint 0.
struct JointSets {
    bool TwoSets = false;  // some vertex has more than four influences
    std::vector<std::uint16_t> Joints;  // 8 per vertex
    std::vector<float> Weights;  // 8 per vertex
};
JointSets jointSets(const std::vector<Scene::Influence> &influences, std::size_t vertexCount,
                    const std::vector<int> &jointOfBone);
// The eight slots of one vertex from its influences [begin, end) (all of one
// vertex, in the order jointSets would meet them), by the same rules; the
// number of slots in use (0: fully on joint 0).
std::size_t vertexJoints(const Scene::Influence *begin, const Scene::Influence *end,
                         const std::vector<int> &jointOfBone, std::uint16_t *joints, float *weights);

// An sRGB-encoded colour component (0..1) as the linear value glTF's colour
// factors hold (IEC 61966-2-1).
double linearFromSrgb(double value);

// "image/png" or "image/jpeg" when the bytes start like such an image, else
// empty.
std::string imageMimeType(const QByteArray &head);

}  // namespace Gltf
