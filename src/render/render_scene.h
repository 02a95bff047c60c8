// What the renderer draws: meshes as world-space vertex lists with triangle,
// line and point primitives, the joints of a skeleton, and their extent.
// The viewer fills it from a file (viewer/viewer_scene.h), the window's live
// preview from the decoded scene.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector3D>
#include <QVector4D>

#include <cstddef>
#include <vector>

namespace viewer {

struct MeshDraw {
    QString Name;
    std::vector<QVector3D> Positions;  // world space
    std::vector<QVector3D> Normals;  // the file's, world space, unit length; empty: none
    std::vector<QVector3D> Tangents;  // empty: none
    std::vector<QVector3D> Binormals;  // empty: none
    std::vector<QVector4D> Colors;  // the file's vertex colours; empty: none
    std::vector<quint32> Triangles;  // 3 vertex indices each
    std::vector<quint32> Lines;  // 2 each
    std::vector<quint32> Points;  // 1 each
    QVector4D DiffuseColor{0.6f, 0.6f, 0.6f, 1.0f};  // the material's
};

struct Joint {
    QString Name;
    QVector3D Position;  // world space
    int Parent = -1;  // index of the nearest joint above it; -1: none
};

struct Bounds {
    QVector3D Min;
    QVector3D Max;
    bool Empty = true;

    void include(const QVector3D &point);
    QVector3D center() const { return Empty ? QVector3D() : (Min + Max) * 0.5f; }
    // Half the diagonal; 0 when empty or a single point.
    float radius() const { return Empty ? 0.0f : (Max - Min).length() * 0.5f; }
};

struct ViewerScene {
    std::vector<MeshDraw> Meshes;
    std::vector<Joint> Joints;
    Bounds Extent;  // of every finite position and joint
    QStringList Warnings;  // for stderr

    std::size_t vertexCount() const;
    std::size_t triangleCount() const;
};

}  // namespace viewer
