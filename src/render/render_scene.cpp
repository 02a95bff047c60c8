/*
 * Grows an axis-aligned box one point at a time and sums vertex and triangle counts over a scene's
 * meshes on every call.
 */
#include "render/render_scene.h"

#include <algorithm>

namespace viewer {

void Bounds::include(const QVector3D &point)
{
    // The first point sets both corners; the zero defaults would otherwise pull the origin in.
    if (Empty) {
        Min = Max = point;
        Empty = false;
        return;
    }
    Min = QVector3D(std::min(Min.x(), point.x()), std::min(Min.y(), point.y()), std::min(Min.z(), point.z()));
    Max = QVector3D(std::max(Max.x(), point.x()), std::max(Max.y(), point.y()), std::max(Max.z(), point.z()));
}

std::size_t ViewerScene::vertexCount() const
{
    std::size_t total = 0;
    for (const MeshDraw &mesh : Meshes)
        total += mesh.Positions.size();
    return total;
}

std::size_t ViewerScene::triangleCount() const
{
    std::size_t total = 0;
    for (const MeshDraw &mesh : Meshes)
        total += mesh.Triangles.size() / 3;
    return total;
}

}  // namespace viewer
