// Bone generation of CMeshExtractor: a flat skeleton placed from the skinning
// data of the meshes.
//
// Every bone index the skinned meshes name becomes one bone at the centre of
// the bounding box of the vertices that index weights positively, in the
// place the exported mesh shows them (the mesh's own transform applied).
//
// The work runs on a copy of the list that holds only the skinned meshes,
// reduced to what is read here (positions and the blend data, no polygons,
// no other attributes), and that copy is checked against its files before any
// reader runs: the caller's list is never touched, and a bad record of an
// attribute the generation does not read cannot stop it.
#include "extract/mesh_extractor.h"
#include "extract/check_param_list.h"
#include "model/attribute_roles.h"

#include "fbx/fbx_matrix.h"
#include "fbx/skin_info_extractor.h"

namespace {

bool isIdentityTransform(const MeshParamSet &mesh)
{
    for (int a = 0; a < 3; ++a)
        if (mesh.Translation[a] != 0.0 || mesh.Rotation[a] != 0.0 || mesh.Scaling[a] != 1.0)
            return false;
    return true;
}

struct Box {
    bool valid = false;
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};

    void include(const double *p)
    {
        for (int a = 0; a < 3; ++a) {
            if (!valid || p[a] < min[a])
                min[a] = p[a];
            if (!valid || p[a] > max[a])
                max[a] = p[a];
        }
        valid = true;
    }
};

// A skinned mesh reduced to its positions and blend data.
MeshParamSet skinOnlyMesh(const MeshParamSet &from)
{
    MeshParamSet mesh = from;
    mesh.IsImplicit = true;
    mesh.ImplicitStorageMethod = ImplicitStorageMethod::Triangle;
    mesh.PolygonParamSets.clear();
    mesh.HasMaterialGroups = false;
    mesh.UVSetCount = 0;
    mesh.UVSetLabels.clear();
    // Every role with a flag of its own goes: flag and records.
    for (const AttributeRoleInfo &role : attributeRoles()) {
        if (!role.Flag)
            continue;
        mesh.*(role.Flag) = false;
        for (VertexParamSet &set : mesh.VertexParamSets) {
            if (role.Multiple) {
                set.TexcoordRecs.clear();
                set.UVFactors.clear();
            } else {
                (set.*(role.Record)).reset();
            }
        }
    }
    computeDerivedCounts(mesh);
    return mesh;
}

std::optional<std::vector<std::optional<BoneNode>>> generateBoneList(const ParameterList &list, double unitDivisor,
                                                                     ExtractError &error);

}  // namespace

std::optional<std::vector<std::optional<BoneNode>>> CMeshExtractor::generateBones(const ParameterList &list,
                                                                                  std::uint32_t *failedCheck)
{
    BoneGeneration generated = generateBoneNodes(list, m_stats.UnitDivisor);
    reset();
    noteCheck(generated.Error);
    if (failedCheck)
        *failedCheck = checkCode(generated.Error);
    return std::move(generated.Bones);
}

BoneGeneration generateBoneNodes(const ParameterList &list, double unitDivisor)
{
    BoneGeneration result;
    result.Bones = generateBoneList(list, unitDivisor, result.Error);
    return result;
}

namespace {

std::optional<std::vector<std::optional<BoneNode>>> generateBoneList(const ParameterList &list, double unitDivisor,
                                                                     ExtractError &error)
{

    ParameterList work;
    work.IsBigEndian = list.IsBigEndian;
    work.IsMultiSource = list.IsMultiSource;
    work.SharedSource = list.SharedSource;
    for (SourceSlot slot : {SourceSlot::Position, SourceSlot::BlendWeight, SourceSlot::BlendIndex})
        work.SourceFiles[slotIndex(slot)] = list.SourceFiles[slotIndex(slot)];
    std::vector<int> origin;  // index in `list` of each mesh of `work`
    for (std::size_t f = 0; f < list.MeshParamSets.size(); ++f) {
        if (!list.MeshParamSets[f].HasSkinningInfo)
            continue;
        work.MeshParamSets.push_back(skinOnlyMesh(list.MeshParamSets[f]));
        origin.push_back(static_cast<int>(f));
    }

    if (work.MeshParamSets.empty())
        return std::nullopt;
    CheckStatistics statistics = gatherStatistics(work, unitDivisor);
    error = measureListSources(work, statistics);
    if (!error.ok())
        return std::nullopt;
    CheckOptions relaxed;
    relaxed.allowFewVertices = true;
    relaxed.allowPartialTriangles = true;
    for (std::size_t f = 0; f < work.MeshParamSets.size(); ++f) {
        error = checkListMesh(work, static_cast<int>(f), statistics, relaxed);
        if (!error.ok()) {
            // The place in the caller's list.
            error.Where.Mesh = origin[f];
            error.Message = composeErrorMessage(error, list, CheckOptions());
            return std::nullopt;
        }
    }

    int maxBones = 0;
    std::vector<Box> boxes;
    for (std::size_t f = 0; f < work.MeshParamSets.size(); ++f) {
        const int mesh = static_cast<int>(f);
        const MeshParamSet &params = work.MeshParamSets[f];
        // The checked list read by the stateless readers: no reader call
        // depends on another.
        const SkinInfluenceRead influenceRead = readMeshSkinInfluences(work, mesh);
        PositionRead positionRead = readMeshPositions(work, mesh, unitDivisor);
        if (!influenceRead.ok() || !positionRead.ok())
            return std::nullopt;
        const int boneCount = influenceRead.BoneCount;
        const std::vector<SkinInfluence> *influences = &influenceRead.Influences;
        std::vector<double> *positions = &positionRead.Values;
        if (boneCount > CMeshExtractor::kMaxGeneratedBones)
            return std::nullopt;
        if (boneCount > maxBones) {
            maxBones = boneCount;
            boxes.resize(static_cast<std::size_t>(boneCount));
        }
        if (boneCount <= 0)
            continue;

        // The vertices of each bone (positive weights and bones below the
        // count only).
        CompactFbxBuilder::CompactSkinInfoExtractor<int, int, double, SkinInfluence> extractor(
            boneCount, influences->data(), static_cast<int>(influences->size()), 1.0);
        const std::vector<CompactFbxBuilder::BoneInfluences> lists = extractor.Extract();

        // Where the exported mesh shows its vertices.
        std::vector<double> &xyz = *positions;
        if (!isIdentityTransform(params)) {
            const CompactFbxBuilder::Matrix4 m =
                CompactFbxBuilder::composeNodeMatrix(params.Translation, params.Rotation, params.Scaling);
            for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) {
                const CompactFbxBuilder::Vector4 p =
                    CompactFbxBuilder::transformPoint({xyz[i], xyz[i + 1], xyz[i + 2], 1.0}, m);
                xyz[i] = p[0];
                xyz[i + 1] = p[1];
                xyz[i + 2] = p[2];
            }
        }
        const std::size_t vertexCount = xyz.size() / 3;
        for (std::size_t k = 0; k < lists.size() && k < boxes.size(); ++k) {
            for (const int v : lists[k].VertexIndices) {
                if (v >= 0 && static_cast<std::size_t>(v) < vertexCount)
                    boxes[k].include(xyz.data() + 3 * static_cast<std::size_t>(v));
            }
        }
    }
    if (maxBones == 0)
        return std::nullopt;

    std::vector<std::optional<BoneNode>> bones;
    bones.reserve(static_cast<std::size_t>(maxBones));
    for (int i = 0; i < maxBones; ++i) {
        const Box &box = boxes[static_cast<std::size_t>(i)];
        BoneNode bone;
        bone.NodeName = QStringLiteral("Bone-") + QString::number(i);
        bone.NodeIndex = i;
        bone.ParentIndex = -1;
        if (box.valid) {
            for (int a = 0; a < 3; ++a)
                bone.Translation[a] = (box.min[a] + box.max[a]) * 0.5;
        } else {
            bone.NodeName += QStringLiteral("-Unused");
        }
        bones.push_back(std::move(bone));
    }
    return bones;
}

}  // namespace
