// Small decoded scenes built by hand for the writers' tests: a two-bone
// skeleton, a skinned mesh with a quad and a triangle on two materials, two
// UV sets, normals, tangents, binormals and colours, and a second, placed
// mesh without skin.
#pragma once

#include "fbx/fbx_matrix.h"
#include "scene/decoded_scene.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <vector>

namespace scenetest {

// A valid 1x1 RGB PNG image.
inline QByteArray tinyPng()
{
    static const char kBytes[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02"
        "\x00\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\xf8\xdf\xc0\x00\x00\x04\x01\x01"
        "\x80\xc5\x2a\x18\x5d\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    return QByteArray(kBytes, sizeof kBytes - 1);
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline Scene::Bone bone(int index, int parent, const QString &name, Scene::Vector3 t, Scene::Vector3 r = {0, 0, 0})
{
    Scene::Bone b;
    b.Index = index;
    b.Parent = parent;
    b.Name = name;
    b.Translation = t;
    b.Rotation = r;
    b.Bind = CompactFbxBuilder::composeNodeMatrix(t, r, b.Scaling);
    return b;
}

// `diffuse` and `normal` are texture paths (empty: none).
inline Scene::SceneInfo sceneInfo(const QString &diffuse, const QString &normal, bool skin = true)
{
    Scene::SceneInfo info;
    info.HasSkeleton = skin;
    info.WritesSkin = skin;
    info.HasTextures = !diffuse.isEmpty() || !normal.isEmpty();
    if (skin) {
        info.Bones.push_back(bone(0, -1, QStringLiteral("Hip"), {0, 1, 0}));
        info.Bones.push_back(bone(1, 0, QStringLiteral("Spine"), {0, 3, 0}, {0, 0, 30}));
    }
    Scene::Material skinMaterial;
    skinMaterial.Name = QStringLiteral("Skin");
    skinMaterial.Color = {1.0, 128 / 255.0, 0.0};
    if (!diffuse.isEmpty())
        skinMaterial.DiffuseMap = Scene::Texture{diffuse, QFileInfo(diffuse).fileName(), QStringLiteral("UVMap")};
    Scene::Material metal;
    metal.Name = QStringLiteral("Metal");
    metal.Color = {0.2, 0.3, 0.4};
    if (!normal.isEmpty())
        metal.NormalMap = Scene::Texture{normal, QFileInfo(normal).fileName(), QStringLiteral("Detail")};
    info.Materials = {skinMaterial, metal};
    info.MeshCount = 2;
    return info;
}

// Mesh 0: a quad (material 0) and a triangle (material 1) over 5 vertices,
// skinned to both bones; vertex 4 has no influence.
inline Scene::Mesh bodyMesh(bool skin = true)
{
    Scene::Mesh m;
    m.Index = 0;
    m.Name = QStringLiteral("Body");
    m.Positions = {0, 0, 0, 1, 0, 0, 1, 2, 0, 0, 2, 0, 2, 1, 0.5};
    m.Normals = {0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 0, 1, 0, 0, 1};
    m.Tangents = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
    // Vertex 1 has a mirrored frame (binormal along -Y).
    m.Binormals = {0, 1, 0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
    m.Colors = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0.5, 0.25, 0.5, 0.75, 1};
    m.UVSets = {Scene::UVSet{QStringLiteral("UVMap"), {0, 0, 1, 0, 1, 1, 0, 1, 0.5, 0.25}},
                Scene::UVSet{QStringLiteral("Detail"), {0, 0, 2, 0, 2, 2, 0, 2, 1, 0.5}}};
    m.FaceStarts = {0, 4, 7};
    m.FaceVertices = {0, 1, 2, 3, 1, 4, 2};
    m.FaceMaterials = {0, 1};
    m.UsedMaterials = {0, 1};
    if (skin) {
        m.Skinned = true;
        m.Influences = {{0, 0, 1.0}, {1, 0, 0.5}, {1, 1, 0.5}, {2, 1, 1.0}, {3, 0, 0.25}, {3, 1, 0.75}};
    }
    return m;
}

// Mesh 1: one triangle, placed, material 1 (in the one-size, one-material form).
inline Scene::Mesh propMesh()
{
    Scene::Mesh m;
    m.Index = 1;
    m.Name = QStringLiteral("Prop");
    m.Translation = {1, 2, 3};
    m.Rotation = {0, 90, 0};
    m.Scaling = {2, 2, 2};
    m.Positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    m.Normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    m.UVSets = {Scene::UVSet{QStringLiteral("UVMap"), {0, 0, 1, 0, 0, 1}}};
    // Triangles only, one material: no starts, nothing per face.
    m.FaceSize = 3;
    m.FaceVertices = {0, 1, 2};
    m.UsedMaterials = {1};
    return m;
}

// Feeds the scene to a sink: begin, the meshes, finish. False at the first
// refusal.
inline bool runSink(SceneSink &sink, const Scene::SceneInfo &info, std::vector<Scene::Mesh> meshes)
{
    if (!sink.begin(info))
        return false;
    for (Scene::Mesh &m : meshes)
        if (!sink.mesh(m))
            return false;
    return sink.finish();
}

}  // namespace scenetest
