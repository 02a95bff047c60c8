// What the viewer draws, read from a file with assimp.
//
// Every mesh of every node becomes one MeshDraw in world space: the node
// transforms down from the root are applied to the positions, and their
// normal matrix to the normals, tangents and binormals. The skeleton is the
// list of joints: the nodes that carry no mesh and are either named by a
// mesh's bone or hold no mesh below them (the file's root node and nodes the
// file marks as null nodes excluded).
#pragma once

#include "render/render_scene.h"

#include <QString>

#include <optional>
#include <vector>

namespace viewer {

struct SceneLoad {
    std::optional<ViewerScene> Scene;
    QString Error;  // "Cannot read <file>: <reason>" when Scene is empty
};

// The largest number of vertices the viewer takes from one file.
constexpr std::size_t kMaxSceneVertices = std::size_t(1) << 26;

SceneLoad loadViewerScene(const QString &path);

}  // namespace viewer
