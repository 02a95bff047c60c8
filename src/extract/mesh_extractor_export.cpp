// FBX export of CMeshExtractor: turns a checked parameter list into one scene
// and feeds it to the text builder.
//
// The caller has just run checkParamList (and, for whole meshes,
// checkPolygonIndexRange) on the same list, so the statistics read here
// (skeleton, skin, textures, default material, influence counts, UV labels)
// describe it. The export does not check the data again, but it never trusts
// it either: a reader that gives nothing leaves its attribute out of the
// geometry, bones are looked up only within the skeleton, and skin influences
// that name a bone the skeleton does not have are dropped.
//
// Object order in the file: bone node attributes and models in NodeIndex
// order; per mesh its geometry and model, then its skin deformer and
// clusters; the bind pose; the materials, each followed by its videos and
// textures.
#include "extract/mesh_extractor.h"

#include "fbx/ascii_fbx_builder.h"
#include "fbx/fbx_matrix.h"
#include "fbx/scene_records.h"
#include "fbx/skin_info_extractor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

using namespace CompactFbxBuilder;

std::string utf8(const QString &s)
{
    const QByteArray bytes = s.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

Vector3 vector3(const Vec3 &v) { return Vector3{v[0], v[1], v[2]}; }

// A bone's transform relative to its parent comes from a product of two
// matrices, so where exact arithmetic gives zero it leaves rounding noise (a
// bone placed like its parent would get rotations of 1e-15 degrees). Angles
// below 1e-9 degrees and offsets below 1e-9 of the translations involved are
// that noise and are written as zero.
NodeTransform withoutRoundingNoise(NodeTransform t, const Vec3 &translation, const Vec3 &parentTranslation)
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

// The scene's material table: the list's materials in order, then
// "DefaultMaterial" when a mesh without material groups needs it.
std::vector<SceneMaterial> sceneMaterials(const ParameterList &list, const std::vector<MaterialUVLabel> &labels,
                                          bool withDefault)
{
    std::vector<SceneMaterial> table;
    table.reserve(list.Materials.size() + 1);
    for (std::size_t i = 0; i < list.Materials.size(); ++i) {
        const MaterialInfo &info = list.Materials[i];
        SceneMaterial material;
        material.Index = static_cast<int>(i);
        material.Name = utf8(info.MaterialName);
        material.DiffuseColor = {info.Color[0] / 255.0, info.Color[1] / 255.0, info.Color[2] / 255.0};
        const MaterialUVLabel label = i < labels.size() ? labels[i] : MaterialUVLabel();
        if (info.DiffuseMap)
            material.AddDiffuseMap(utf8(info.DiffuseMap->FileName), utf8(label.Diffuse));
        if (info.NormalMap)
            material.AddNormalMap(utf8(info.NormalMap->FileName), utf8(label.Normal));
        table.push_back(std::move(material));
    }
    if (withDefault) {
        SceneMaterial material;
        material.Index = static_cast<int>(list.Materials.size());
        material.Name = "DefaultMaterial";
        material.DiffuseColor = {0.6, 0.6, 0.6};
        table.push_back(std::move(material));
    }
    return table;
}

}  // namespace

bool CMeshExtractor::exportFbx(const ParameterList &input, const QString &path, bool uvLayout, bool withSkin,
                               Progress *progress)
{
    // Progress: a few steps per mesh (its vertex data, its polygons and
    // materials, writing the geometry, its skin), then the end of the file.
    // A cancel returns before the document ends: the builder then drops the
    // file it was writing and the old one stays.
    constexpr std::int64_t kStepsPerMesh = 4;
    const std::int64_t totalSteps = static_cast<std::int64_t>(input.MeshParamSets.size()) * kStepsPerMesh + 1;
    std::int64_t step = 0;
    auto advance = [&]() { return progressUpdate(progress, ++step, totalSteps); };
    if (!progressUpdate(progress, 0, totalSteps))
        return false;

    // Decoding writes the decoded counts back into the list it reads; the
    // caller's list stays as it is.
    ParameterList list = input;

    const bool skinEnabled = m_exportSkin && withSkin;
    CAsciiFbxBuilder builder(path, 4, 1, m_hasSkeleton, skinEnabled, m_hasTextures);
    if (uvLayout)
        builder.SetDefaultCamera(2);
    if (!builder.BeginDocument())
        return false;

    // ---- skeleton ------------------------------------------------------------------
    // Bones by NodeIndex, each with its model-space bind matrix.
    const std::size_t boneSlots = m_hasSkeleton ? list.BoneNodeList.size() : 0;
    std::vector<const BoneNode *> bones(boneSlots, nullptr);
    std::vector<Matrix4> bindMatrices(boneSlots, identityMatrix());
    for (const std::optional<BoneNode> &slot : list.BoneNodeList) {
        if (!slot || slot->NodeIndex < 0 || static_cast<std::size_t>(slot->NodeIndex) >= boneSlots)
            continue;
        const auto k = static_cast<std::size_t>(slot->NodeIndex);
        if (bones[k])
            continue;
        bones[k] = &*slot;
        bindMatrices[k] =
            composeNodeMatrix(vector3(slot->Translation), vector3(slot->Rotation), vector3(slot->Scaling));
    }
    for (std::size_t k = 0; k < boneSlots; ++k) {
        const BoneNode *bone = bones[k];
        if (!bone)
            continue;
        SceneNode node;
        node.Name = utf8(bone->NodeName);
        node.TypeName = "LimbNode";
        node.Index = static_cast<int>(k);
        node.LimbSize = 10.0;
        int parent = bone->ParentIndex;
        if (parent < 0 || static_cast<std::size_t>(parent) >= boneSlots || !bones[static_cast<std::size_t>(parent)] ||
            static_cast<std::size_t>(parent) == k)
            parent = -1;
        node.ParentIndex = parent;
        if (parent == -1) {
            node.Translation = vector3(bone->Translation);
            node.Rotation = vector3(bone->Rotation);
            node.Scaling = vector3(bone->Scaling);
        } else {
            // The stored transform is a model-space placement; the file wants
            // the transform relative to the parent.
            const BoneNode &parentBone = *bones[static_cast<std::size_t>(parent)];
            const NodeTransform local = withoutRoundingNoise(
                decomposeNodeMatrix(multiplyMatrices(
                    bindMatrices[k], invertNodeMatrix(bindMatrices[static_cast<std::size_t>(parent)]))),
                bone->Translation, parentBone.Translation);
            node.Translation = local.Translation;
            node.Rotation = local.Rotation;
            node.Scaling = local.Scaling;
        }
        if (skinEnabled)
            builder.AddBonePose(bindMatrices[k], node.Index, node.ParentIndex);
        builder.AddBone(node);
    }

    // ---- materials (written after the meshes) ------------------------------------------
    std::vector<SceneMaterial> materials = sceneMaterials(list, m_materialUVLabels, m_needsDefaultMaterial);
    const int defaultMaterial = static_cast<int>(list.Materials.size());

    // ---- meshes ------------------------------------------------------------------------
    for (std::size_t f = 0; f < list.MeshParamSets.size(); ++f) {
        const int meshIndex = static_cast<int>(f);
        const MeshParamSet &mesh = list.MeshParamSets[f];

        SceneNode node;
        node.Name = utf8(mesh.MeshName);
        node.TypeName = "Mesh";
        node.Index = meshIndex;
        node.ParentIndex = -1;
        node.Translation = vector3(mesh.Translation);
        node.Rotation = vector3(mesh.Rotation);
        node.Scaling = vector3(mesh.Scaling);
        SceneGeometry geometry;
        geometry.Index = meshIndex;

        if (uvLayout) {
            // The flat texture layout: UV set 0 as the vertices (u, v, 0),
            // placed and scaled to fill the front view.
            if (std::optional<std::vector<double>> uv = readTexcoords(list, meshIndex, 0)) {
                const std::size_t vertices = uv->size() / 2;
                geometry.Vertices.resize(vertices * 3);
                for (std::size_t v = 0; v < vertices; ++v) {
                    geometry.Vertices[3 * v] = (*uv)[2 * v];
                    geometry.Vertices[3 * v + 1] = (*uv)[2 * v + 1];
                    geometry.Vertices[3 * v + 2] = 0.0;
                }
            }
            node.Translation = {-100, -100, 0};
            node.Rotation = {0, 0, 0};
            node.Scaling = {200, 200, 200};
        } else if (std::optional<std::vector<double>> positions = readPositions(list, meshIndex)) {
            geometry.Vertices = std::move(*positions);
        }

        if (mesh.HasNormal)
            if (std::optional<std::vector<double>> v = readTbnVectors(list, meshIndex, 0))
                geometry.Normals = std::move(*v);
        if (mesh.HasTangent)
            if (std::optional<std::vector<double>> v = readTbnVectors(list, meshIndex, 1))
                geometry.Tangents = std::move(*v);
        if (mesh.HasBinormal)
            if (std::optional<std::vector<double>> v = readTbnVectors(list, meshIndex, 2))
                geometry.Binormals = std::move(*v);
        if (mesh.HasTexcoord) {
            for (int s = 0; s < mesh.UVSetCount; ++s) {
                std::optional<std::vector<double>> uv = readTexcoords(list, meshIndex, s);
                if (!uv)
                    continue;
                const QString label = s < mesh.UVSetLabels.size() ? mesh.UVSetLabels[s] : QString();
                geometry.SetUVSet(std::move(*uv), static_cast<int>(geometry.UVSets.size()), utf8(label));
            }
        }
        if (mesh.HasColor)
            if (std::optional<std::vector<double>> v = readColors(list, meshIndex))
                geometry.Colors = std::move(*v);
        if (!advance())
            return false;

        int indexCount = 0;
        int polygonCount = 0;
        if (std::optional<std::vector<std::int32_t>> indices =
                decodePolygons(list, meshIndex, &indexCount, &polygonCount)) {
            indices->resize(std::min(indices->size(), static_cast<std::size_t>(std::max(indexCount, 0))));
            geometry.PolygonVertexIndex = std::move(*indices);
        }

        std::vector<int> usedMaterials;
        bool groupsResolved = false;
        if (mesh.HasMaterialGroups) {
            bool allSame = false;
            if (std::optional<std::vector<std::int32_t>> materialSlots =
                    resolveMaterialGroups(list, meshIndex, &allSame, &usedMaterials)) {
                groupsResolved = true;
                if (allSame) {
                    geometry.MaterialMapping = "AllSame";
                    materialSlots->resize(std::min<std::size_t>(materialSlots->size(), 1));
                } else {
                    geometry.MaterialMapping = "ByPolygon";
                    materialSlots->resize(std::min(materialSlots->size(), static_cast<std::size_t>(std::max(polygonCount, 0))));
                }
                geometry.MaterialIndices = std::move(*materialSlots);
            }
        }
        if (!groupsResolved) {
            geometry.MaterialMapping = "AllSame";
            geometry.MaterialIndices = {0};
            usedMaterials = {defaultMaterial};
        }

        if (!advance())
            return false;
        builder.AddMesh(node, geometry);
        // The geometry's arrays are written; free them before the skin is read.
        geometry = SceneGeometry();
        if (!advance())
            return false;

        if (mesh.HasSkinningInfo && skinEnabled) {
            int boneCount = 0;
            if (std::optional<std::vector<SkinInfluence>> influences =
                    readSkinInfluences(list, meshIndex, &boneCount)) {
                // Only bones of the skeleton get clusters, which also bounds
                // what the extractor allocates; it reads no more influences
                // than the statistics counted.
                const int bonesInSkeleton = static_cast<int>(
                    std::min<std::size_t>(boneSlots, static_cast<std::size_t>(std::numeric_limits<int>::max())));
                const std::size_t counted = static_cast<std::size_t>(std::max(influenceCount(meshIndex), 0));
                const int influenceTotal = static_cast<int>(std::min(influences->size(), counted));
                CompactSkinInfoExtractor<std::int32_t, std::int32_t, double, SkinInfluence> extractor(
                    std::min(boneCount, bonesInSkeleton), influences->data(), influenceTotal, 1.0);
                const int meshPose = static_cast<int>(builder.MeshPoseNodes().size());
                builder.AddMeshPose(node);
                builder.AddSkin(extractor, meshIndex, meshPose, 0);
            }
        }

        for (const int id : usedMaterials)
            if (id >= 0 && static_cast<std::size_t>(id) < materials.size())
                builder.LinkMaterial(materials[static_cast<std::size_t>(id)], node);
        if (!advance())
            return false;
    }

    if (skinEnabled)
        builder.WriteBindPose();
    for (SceneMaterial &material : materials) {
        builder.AddMaterial(material);
        material = SceneMaterial();
    }
    if (progressCancelled(progress))
        return false;
    const bool written = builder.EndDocument();
    if (written)
        advance();
    return written;
}
