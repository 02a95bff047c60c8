#include "fbx/fbx_scene_sink.h"

#include "fbx/ascii_fbx_builder.h"
#include "fbx/fbx_matrix.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace CompactFbxBuilder {

namespace {

std::string utf8(const QString &s)
{
    const QByteArray bytes = s.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A bone's transform relative to its parent comes from a product of two
// matrices, so where exact arithmetic gives zero it leaves rounding noise (a
// bone placed like its parent would get rotations of 1e-15 degrees). Angles
// below 1e-9 degrees and offsets below 1e-9 of the translations involved are
// that noise and are written as zero.
NodeTransform withoutRoundingNoise(NodeTransform t, const Vector3 &translation, const Vector3 &parentTranslation)
{
    double magnitude = 1.0;
    for (std::size_t i = 0; i < 3; ++i)
        magnitude = std::max({magnitude, std::fabs(translation[i]), std::fabs(parentTranslation[i])});
    for (double &v : t.Translation)
        if (std::fabs(v) <= 1e-9 * magnitude)
            v = 0.0;
    for (double &v : t.Rotation)
        if (std::fabs(v) <= 1e-9)
            v = 0.0;
    return t;
}

// A texture names its file by its absolute path and by its path relative to
// the folder of the written file, so the file finds its textures wherever it
// is written.
void setTexturePaths(SceneTexture &texture, const Scene::Texture &from, const QDir &outputFolder)
{
    texture.FileName = utf8(QDir::toNativeSeparators(from.AbsolutePath));
    // A path of another system (a drive letter on this one) has no relative
    // form here; the builder then writes its file name.
    if (QFileInfo(from.AbsolutePath).isAbsolute())
        texture.RelativeFileName =
            utf8(QDir::toNativeSeparators(outputFolder.relativeFilePath(from.AbsolutePath)));
}

SceneMaterial sceneMaterial(const Scene::Material &from, int index, const QDir &outputFolder)
{
    SceneMaterial material;
    material.Index = index;
    material.Name = utf8(from.Name);
    material.DiffuseColor = from.Color;
    if (from.DiffuseMap) {
        material.AddDiffuseMap(std::string(), utf8(from.DiffuseMap->UVSetLabel));
        setTexturePaths(material.Textures.back(), *from.DiffuseMap, outputFolder);
    }
    if (from.NormalMap) {
        material.AddNormalMap(std::string(), utf8(from.NormalMap->UVSetLabel));
        setTexturePaths(material.Textures.back(), *from.NormalMap, outputFolder);
    }
    return material;
}

// The polygon form of the file: each polygon's last index complemented.
std::vector<std::int32_t> polygonVertexIndex(const Scene::Mesh &mesh)
{
    std::vector<std::int32_t> out;
    out.reserve(mesh.FaceVertices.size());
    for (std::size_t f = 0; f < mesh.polygonCount(); ++f) {
        const auto begin = static_cast<std::size_t>(mesh.FaceStarts[f]);
        const auto end = static_cast<std::size_t>(mesh.FaceStarts[f + 1]);
        for (std::size_t i = begin; i < end; ++i)
            out.push_back(i + 1 == end ? ~mesh.FaceVertices[i] : mesh.FaceVertices[i]);
    }
    return out;
}

// The output layer's text already names the file and the operation; the
// fallback says at least which file.
QString withReason(const QString &what, const QString &reason)
{
    return reason.isEmpty() ? what : reason;
}

}  // namespace

FbxBuilderFactory asciiFbxBuilderFactory()
{
    return [](const QString &path, int axisSystem, int unitCode, bool writeSkeleton, bool writeDeformers,
              bool writeTextures) -> std::unique_ptr<CFbxBuilderBase> {
        return std::make_unique<CAsciiFbxBuilder>(path, axisSystem, unitCode, writeSkeleton, writeDeformers,
                                                  writeTextures);
    };
}

FbxSceneSink::FbxSceneSink(const QString &path, FbxBuilderFactory factory)
    : m_path(path), m_factory(std::move(factory))
{
}

FbxSceneSink::~FbxSceneSink() = default;

std::string FbxSceneSink::uniqueModelName(const std::string &name)
{
    // Readers find models by name: a name an earlier model of the file has
    // gets the first free suffix "_2", "_3", ...
    std::string unique = name;
    for (std::uint64_t n = 2; m_modelNames.count(unique) != 0; ++n) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        unique = name + '_' + std::string(digits, end);
    }
    m_modelNames.insert(unique);
    return unique;
}

bool FbxSceneSink::begin(const Scene::SceneInfo &info)
{
    m_modelNames.clear();
    m_writesSkin = info.WritesSkin;
    m_builder = m_factory(m_path, 4, 1, info.HasSkeleton, info.WritesSkin, info.HasTextures);
    if (m_stamp)
        m_builder->SetTimeStampOverride(m_stamp);
    if (info.UVLayout)
        m_builder->SetDefaultCamera(2);
    if (!m_builder->BeginDocument()) {
        m_error = withReason(QCoreApplication::translate("MainWindow", "cannot create %1")
                                 .arg(QDir::toNativeSeparators(m_path)),
                             m_builder->errorString());
        return false;
    }

    // Bones by NodeIndex; a bone's stored transform is a model-space
    // placement, the file wants the transform relative to the parent.
    const auto boneAt = [&info](int index) -> const Scene::Bone * {
        const auto it = std::lower_bound(info.Bones.begin(), info.Bones.end(), index,
                                         [](const Scene::Bone &b, int i) { return b.Index < i; });
        return it != info.Bones.end() && it->Index == index ? &*it : nullptr;
    };
    for (const Scene::Bone &bone : info.Bones) {
        SceneNode node;
        node.Name = uniqueModelName(utf8(bone.Name));
        node.TypeName = "LimbNode";
        node.Index = bone.Index;
        node.LimbSize = 10.0;
        const Scene::Bone *parent = bone.Parent >= 0 ? boneAt(bone.Parent) : nullptr;
        node.ParentIndex = parent ? bone.Parent : -1;
        if (!parent) {
            node.Translation = bone.Translation;
            node.Rotation = bone.Rotation;
            node.Scaling = bone.Scaling;
        } else {
            const NodeTransform local = withoutRoundingNoise(
                decomposeNodeMatrix(multiplyMatrices(bone.Bind, invertNodeMatrix(parent->Bind))), bone.Translation,
                parent->Translation);
            node.Translation = local.Translation;
            node.Rotation = local.Rotation;
            node.Scaling = local.Scaling;
        }
        if (m_writesSkin)
            m_builder->AddBonePose(bone.Bind, node.Index, node.ParentIndex);
        m_builder->AddBone(node);
    }

    const QDir outputFolder = QFileInfo(m_path).absoluteDir();
    m_materials.clear();
    m_materials.reserve(info.Materials.size());
    for (std::size_t i = 0; i < info.Materials.size(); ++i)
        m_materials.push_back(sceneMaterial(info.Materials[i], static_cast<int>(i), outputFolder));
    return true;
}

bool FbxSceneSink::mesh(Scene::Mesh &mesh)
{
    SceneNode node;
    node.Name = uniqueModelName(utf8(mesh.Name));
    node.TypeName = "Mesh";
    node.Index = mesh.Index;
    node.ParentIndex = -1;
    node.Translation = mesh.Translation;
    node.Rotation = mesh.Rotation;
    node.Scaling = mesh.Scaling;

    {
        SceneGeometry geometry;
        geometry.Index = mesh.Index;
        geometry.Vertices = std::move(mesh.Positions);
        geometry.Normals = std::move(mesh.Normals);
        geometry.Tangents = std::move(mesh.Tangents);
        geometry.Binormals = std::move(mesh.Binormals);
        for (Scene::UVSet &set : mesh.UVSets)
            geometry.SetUVSet(std::move(set.Values), static_cast<int>(geometry.UVSets.size()), utf8(set.Label));
        geometry.Colors = std::move(mesh.Colors);
        geometry.PolygonVertexIndex = polygonVertexIndex(mesh);
        if (mesh.AllSameMaterial) {
            geometry.MaterialMapping = "AllSame";
            geometry.MaterialIndices = {0};
        } else {
            geometry.MaterialMapping = "ByPolygon";
            geometry.MaterialIndices.reserve(mesh.FaceMaterials.size());
            for (const std::int32_t id : mesh.FaceMaterials)
                geometry.MaterialIndices.push_back(static_cast<std::int32_t>(
                    std::lower_bound(mesh.UsedMaterials.begin(), mesh.UsedMaterials.end(), id) -
                    mesh.UsedMaterials.begin()));
        }
        m_builder->AddMesh(node, geometry);
        // The geometry's arrays are written; they are freed before the skin.
    }

    if (mesh.Skinned && m_writesSkin) {
        std::vector<SkinInfluenceRecord<std::int32_t, std::int32_t, double>> records;
        records.reserve(mesh.Influences.size());
        int boneCount = 0;
        for (const Scene::Influence &in : mesh.Influences) {
            records.push_back({in.Vertex, in.Bone, in.Weight});
            boneCount = std::max(boneCount, in.Bone + 1);
        }
        mesh.Influences = std::vector<Scene::Influence>();
        CompactSkinInfoExtractor<std::int32_t, std::int32_t, double> extractor(
            boneCount, records.data(), static_cast<int>(records.size()), 1.0);
        const int meshPose = static_cast<int>(m_builder->MeshPoseNodes().size());
        m_builder->AddMeshPose(node);
        m_builder->AddSkin(extractor, mesh.Index, meshPose, 0);
    }

    for (const int id : mesh.UsedMaterials)
        if (id >= 0 && static_cast<std::size_t>(id) < m_materials.size())
            m_builder->LinkMaterial(m_materials[static_cast<std::size_t>(id)], node);
    return true;
}

bool FbxSceneSink::finish()
{
    if (m_writesSkin)
        m_builder->WriteBindPose();
    for (SceneMaterial &material : m_materials) {
        m_builder->AddMaterial(material);
        material = SceneMaterial();
    }
    if (!m_builder->EndDocument()) {
        m_error = withReason(QCoreApplication::translate("MainWindow", "cannot write %1")
                                 .arg(QDir::toNativeSeparators(m_path)),
                             m_builder->errorString());
        return false;
    }
    return true;
}

}  // namespace CompactFbxBuilder
