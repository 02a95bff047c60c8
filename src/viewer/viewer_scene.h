// What the viewer draws, read from a file with assimp.
//
// Every mesh of every node becomes one MeshDraw in world space: the node
// transforms down from the root are applied to the positions, and their
// normal matrix to the normals, tangents and binormals. The skeleton is the
// list of joints: the nodes that carry no mesh and are either named by a
// mesh's bone or hold no mesh below them (the file's root node and nodes the
// file marks as null nodes excluded).
#pragma once

#include <QString>
#include <QStringList>
#include <QVector3D>
#include <QVector4D>

#include <optional>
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

struct SceneLoad {
    std::optional<ViewerScene> Scene;
    QString Error;  // "Cannot read <file>: <reason>" when Scene is empty
};

// The largest number of vertices the viewer takes from one file.
constexpr std::size_t kMaxSceneVertices = std::size_t(1) << 26;

SceneLoad loadViewerScene(const QString &path);

}  // namespace viewer
