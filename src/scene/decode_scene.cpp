// The scene decoder: the only code that turns a checked list into arrays for
// the writers. It runs the stateless readers on the checked list (with the
// unit divisor of its check), so nothing depends on an earlier call.
//
// What it guarantees its sinks beyond decoded_scene.h:
// - Bones come from the skeleton only when the check found one; a bone whose
//   parent is missing, out of range or itself is a root.
// - Influences name only bones of SceneInfo::Bones and have a weight above
//   zero; no more are read than the check counted.
// - FaceMaterials entries are indices into SceneInfo::Materials (or -1 where
//   the list's material data names none); FaceMaterials is left empty when
//   every face has UsedMaterials.front().
// - Faces of one size (all triangles, all quads) come with FaceSize and no
//   FaceStarts.
#include "scene/decode_scene.h"

#include <QCoreApplication>

#include "extract/checked_list.h"
#include "extract/corner_attributes.h"
#include "extract/mesh_extractor.h"
#include "fbx/fbx_matrix.h"
#include "model/texture_names.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

using Scene::release;

Scene::Vector3 vector3(const Vec3 &v) { return Scene::Vector3{v[0], v[1], v[2]}; }

std::vector<Scene::Bone> decodeBones(const ParameterList &list, bool hasSkeleton)
{
    const std::size_t slotCount = hasSkeleton ? list.BoneNodeList.size() : 0;
    std::vector<const BoneNode *> byIndex(slotCount, nullptr);
    for (const std::optional<BoneNode> &slot : list.BoneNodeList) {
        if (!slot || slot->NodeIndex < 0 || static_cast<std::size_t>(slot->NodeIndex) >= slotCount)
            continue;
        const auto k = static_cast<std::size_t>(slot->NodeIndex);
        if (!byIndex[k])
            byIndex[k] = &*slot;
    }
    std::vector<Scene::Bone> bones;
    for (std::size_t k = 0; k < slotCount; ++k) {
        const BoneNode *node = byIndex[k];
        if (!node)
            continue;
        Scene::Bone bone;
        bone.Index = static_cast<int>(k);
        int parent = node->ParentIndex;
        if (parent < 0 || static_cast<std::size_t>(parent) >= slotCount || !byIndex[static_cast<std::size_t>(parent)] ||
            static_cast<std::size_t>(parent) == k)
            parent = -1;
        bone.Parent = parent;
        bone.Name = node->NodeName;
        bone.Translation = vector3(node->Translation);
        bone.Rotation = vector3(node->Rotation);
        bone.Scaling = vector3(node->Scaling);
        bone.Bind = CompactFbxBuilder::composeNodeMatrix(bone.Translation, bone.Rotation, bone.Scaling);
        bones.push_back(std::move(bone));
    }
    return bones;
}

std::vector<Scene::Material> decodeMaterials(const CheckedList &checked)
{
    const ParameterList &list = checked.list();
    const std::vector<MaterialUVLabel> &labels = checked.statistics().MaterialUVLabels;
    std::vector<Scene::Material> table;
    table.reserve(list.Materials.size() + 1);
    for (std::size_t i = 0; i < list.Materials.size(); ++i) {
        const MaterialInfo &info = list.Materials[i];
        Scene::Material material;
        material.Name = info.MaterialName;
        material.Color = {info.Color[0] / 255.0, info.Color[1] / 255.0, info.Color[2] / 255.0};
        const MaterialUVLabel label = i < labels.size() ? labels[i] : MaterialUVLabel();
        const auto texture = [&checked](const TextureMapInfo &map, const QString &uvLabel) {
            Scene::Texture t;
            t.ListedName = map.FileName;
            t.AbsolutePath = resolvedTexturePath(map.FileName, checked.listFolder());
            t.UVSetLabel = uvLabel;
            return t;
        };
        if (info.DiffuseMap)
            material.DiffuseMap = texture(*info.DiffuseMap, label.Diffuse);
        if (info.NormalMap)
            material.NormalMap = texture(*info.NormalMap, label.Normal);
        table.push_back(std::move(material));
    }
    if (checked.statistics().NeedsDefaultMaterial) {
        Scene::Material material;
        material.Name = QStringLiteral("DefaultMaterial");
        material.Color = {0.6, 0.6, 0.6};
        material.IsDefault = true;
        table.push_back(std::move(material));
    }
    return table;
}

// Face ranges from the polygon form with each polygon's last index
// complemented, converted in place. A run without its end mark is left out.
// Faces that all have the same number of corners need no FaceStarts.
void setFaces(Scene::Mesh &mesh, std::vector<std::int32_t> encoded, std::size_t count)
{
    mesh.FaceStarts = std::vector<std::int32_t>();
    mesh.FaceVertices = std::vector<std::int32_t>();
    mesh.FaceSize = 0;
    count = std::min(count, encoded.size());
    encoded.resize(count);
    std::size_t faces = 0;
    std::size_t end = 0;  // one past the last end mark
    std::size_t size = 0;  // the corners of the first face
    bool uniform = true;  // every face has `size` corners
    for (std::size_t i = 0; i < count; ++i) {
        if (encoded[i] >= 0)
            continue;
        const std::size_t corners = i + 1 - end;
        if (faces == 0)
            size = corners;
        else if (corners != size)
            uniform = false;
        ++faces;
        end = i + 1;
    }
    if (faces == 0)
        return;
    encoded.resize(end);
    if (uniform && size <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        for (std::size_t i = size - 1; i < end; i += size)
            encoded[i] = ~encoded[i];
        mesh.FaceSize = static_cast<std::int32_t>(size);
    } else {
        mesh.FaceStarts.reserve(faces + 1);
        mesh.FaceStarts.push_back(0);
        for (std::size_t i = 0; i < end; ++i) {
            if (encoded[i] >= 0)
                continue;
            encoded[i] = ~encoded[i];
            mesh.FaceStarts.push_back(static_cast<std::int32_t>(i + 1));
        }
    }
    mesh.FaceVertices = std::move(encoded);
}

// Which faces of a mesh have their corners reversed: runs of faces in
// decode order (one per polygon set), each reversed or not. Mirroring one
// axis (InvertAxis) turns every face inside out, which reverses them all; a
// set stored clockwise (ReverseWinding) reverses its own; both together
// cancel.
class FaceFlips {
public:
    FaceFlips() = default;
    // For the polygon sets of `mesh`, with the polygons a decode found in
    // each (`setPolygons`, in set order).
    FaceFlips(const MeshParamSet &mesh, const std::vector<int> &setPolygons, bool mirrored) : m_rest(mirrored)
    {
        if (mesh.IsImplicit)
            return;
        for (std::size_t k = 0; k < mesh.PolygonParamSets.size() && k < setPolygons.size(); ++k)
            m_runs.push_back({static_cast<std::size_t>(std::max(setPolygons[k], 0)),
                              mirrored != mesh.PolygonParamSets[k].ReverseWinding});
    }

    bool any() const
    {
        return m_rest || std::any_of(m_runs.begin(), m_runs.end(), [](const Run &r) { return r.Reversed; });
    }

    // Walks the faces in order, one call per face: whether it is reversed.
    // Faces past the counted ones follow the mesh-wide rule.
    class Walk {
    public:
        explicit Walk(const FaceFlips &flips) : m_flips(flips) {}
        bool next()
        {
            while (m_run < m_flips.m_runs.size() && m_used == m_flips.m_runs[m_run].Faces) {
                ++m_run;
                m_used = 0;
            }
            if (m_run == m_flips.m_runs.size())
                return m_flips.m_rest;
            ++m_used;
            return m_flips.m_runs[m_run].Reversed;
        }

    private:
        const FaceFlips &m_flips;
        std::size_t m_run = 0;
        std::size_t m_used = 0;
    };

private:
    struct Run {
        std::size_t Faces;
        bool Reversed;
    };
    std::vector<Run> m_runs;
    bool m_rest = false;
};

// Calls swap(i, j) for every pair of positions that trade places when the
// faces `flips` names of an encoded polygon stream (last index complemented)
// have their corners reversed; a run without its end mark is no face and
// stays.
template <typename Swap>
void forEachReversedCornerPair(const std::int32_t *encoded, std::size_t count, const FaceFlips &flips, Swap &&swap)
{
    FaceFlips::Walk walk(flips);
    std::size_t start = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (encoded[i] >= 0)
            continue;
        if (walk.next())
            for (std::size_t a = start, b = i; a < b; ++a, --b)
                swap(a, b);
        start = i + 1;
    }
}

// Reverses the corner order of the faces `flips` names of an encoded polygon
// stream, the end mark staying on each face's last corner.
void reverseFaceCorners(std::vector<std::int32_t> &encoded, std::size_t count, const FaceFlips &flips)
{
    count = std::min(count, encoded.size());
    FaceFlips::Walk walk(flips);
    std::size_t start = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (encoded[i] >= 0)
            continue;
        if (walk.next()) {
            encoded[i] = ~encoded[i];
            std::reverse(encoded.begin() + static_cast<std::ptrdiff_t>(start),
                         encoded.begin() + static_cast<std::ptrdiff_t>(i + 1));
            encoded[i] = ~encoded[i];
        }
        start = i + 1;
    }
}

// Merges influences of one (vertex, bone) by summing their weights; sorted by
// vertex, then bone.
void mergeInfluences(std::vector<Scene::Influence> &influences)
{
    std::stable_sort(influences.begin(), influences.end(), [](const Scene::Influence &a, const Scene::Influence &b) {
        return a.Vertex != b.Vertex ? a.Vertex < b.Vertex : a.Bone < b.Bone;
    });
    std::size_t out = 0;
    for (std::size_t i = 0; i < influences.size(); ++i) {
        if (out > 0 && influences[out - 1].Vertex == influences[i].Vertex &&
            influences[out - 1].Bone == influences[i].Bone)
            influences[out - 1].Weight += influences[i].Weight;
        else
            influences[out++] = influences[i];
    }
    influences.resize(out);
}

// Decodes the meshes of a checked list, each part on its own when asked.
class MeshDecoder final : public Scene::MeshArrays {
public:
    MeshDecoder(const CheckedList &checked, const SceneOptions &options, const Scene::SceneInfo &info)
        : m_checked(checked), m_options(options), m_list(checked.list()),
          m_defaultMaterial(static_cast<int>(checked.list().Materials.size())),
          m_frame(options.UVLayout ? Scene::SourceFrame() : sourceFrameOf(checked.list(), options))
    {
        m_writesSkin = info.WritesSkin;
        for (const Scene::Bone &bone : info.Bones) {
            if (static_cast<std::size_t>(bone.Index) >= m_boneExists.size())
                m_boneExists.resize(static_cast<std::size_t>(bone.Index) + 1, false);
            m_boneExists[static_cast<std::size_t>(bone.Index)] = true;
        }
    }

    // Mesh `meshIndex` without its arrays: what load() then fills in.
    Scene::Mesh head(int meshIndex);

    void load(Scene::Mesh &mesh, Scene::MeshPart part, std::size_t uvSet) override;
    void loadPart(Scene::Mesh &mesh, Scene::MeshPart part, std::size_t uvSet);
    void loadAll(Scene::Mesh &mesh) override;

    // Why a part the check decoded could not be decoded again (the export
    // fails then); empty while all is well.
    const QString &error() const { return m_error; }

private:
    const MeshParamSet &params() const { return m_list.MeshParamSets[static_cast<std::size_t>(m_mesh)]; }
    std::optional<std::vector<double>> readRole(AttributeRole role, Scene::AttributeMap &map);
    // A role stored one value per vertex.
    std::optional<std::vector<double>> readPlain(AttributeRole role, int uvSet);
    // A role the per-vertex readers do not take: its values and how they
    // meet the corners, cut to the corners the faces hold.
    std::optional<std::vector<double>> readMapped(AttributeRole role, int uvSet, Scene::AttributeMap &map);
    const std::vector<std::int32_t> &corners();
    // The faces whose corners are reversed (and per-corner values with
    // them), so the winding agrees with the normals: FaceFlips, over the
    // sets' polygons as `decoded` found them. The UV layout draws texture
    // space, which neither mirror nor winding touches.
    FaceFlips faceFlips(const std::vector<int> &setPolygons) const
    {
        if (m_options.UVLayout)
            return FaceFlips();
        return FaceFlips(params(), setPolygons, params().InvertAxis != InvertAxis::None);
    }
    bool loadUVSet(Scene::Mesh &mesh, std::size_t uvSet);
    void loadFaces(Scene::Mesh &mesh);
    void loadMaterials(Scene::Mesh &mesh);
    void loadInfluences(Scene::Mesh &mesh);

    const CheckedList &m_checked;
    const SceneOptions &m_options;
    const ParameterList &m_list;
    int m_defaultMaterial;
    // Y up, lengths in the written unit (none for the UV layout).
    Scene::SourceFrame m_frame;
    bool m_writesSkin = false;
    std::vector<bool> m_boneExists;
    // The mesh head() made last, and what its faces gave: the polygon count
    // the material groups are resolved for.
    int m_mesh = -1;
    bool m_facesDecoded = false;
    int m_decodedPolygons = 0;
    std::size_t m_faceCount = 0;
    QString m_error;
    // The decoded polygons of the mesh, for its per-corner attributes: the
    // entries up to the last end mark.
    std::optional<std::vector<std::int32_t>> m_corners;
    std::vector<int> m_cornerSetPolygons;  // the polygons of each set in m_corners
    // UV layout of a mesh whose UV set 0 is per corner: how its corners meet
    // the layout vertices.
    std::optional<Scene::AttributeMap> m_layoutMap;
};

Scene::Mesh MeshDecoder::head(int meshIndex)
{
    m_mesh = meshIndex;
    m_facesDecoded = false;
    m_decodedPolygons = 0;
    m_faceCount = 0;
    m_corners.reset();
    m_layoutMap.reset();
    const MeshParamSet &p = params();
    Scene::Mesh mesh;
    mesh.Index = meshIndex;
    mesh.Name = p.MeshName;
    mesh.Translation = vector3(p.Translation);
    mesh.Rotation = vector3(p.Rotation);
    mesh.Scaling = vector3(p.Scaling);
    m_frame.placement(mesh);
    mesh.CornerAttributes = meshHasMappedAttributes(p);
    if (m_options.UVLayout) {
        mesh.Translation = {-100, -100, 0};
        mesh.Rotation = {0, 0, 0};
        mesh.Scaling = {200, 200, 200};
    }
    if (p.HasTexcoord) {
        for (int s = 0; s < p.UVSetCount; ++s) {
            Scene::UVSet set;
            set.Label = s < p.UVSetLabels.size() ? p.UVSetLabels[s] : QString();
            mesh.UVSets.push_back(std::move(set));
        }
    }
    return mesh;
}

const std::vector<std::int32_t> &MeshDecoder::corners()
{
    if (!m_corners) {
        PolygonDecode decoded = decodeMeshPolygons(m_list, m_mesh);
        const int count = decoded.IndexCount;
        m_cornerSetPolygons = decoded.SetPolygonCounts;
        std::vector<std::int32_t> kept = std::move(decoded.Indices);
        std::size_t end = std::min(kept.size(), static_cast<std::size_t>(std::max(count, 0)));
        while (end > 0 && kept[end - 1] >= 0)
            --end;  // a run without its end mark belongs to no face
        kept.resize(end);
        m_corners = std::move(kept);
    }
    return *m_corners;
}

std::optional<std::vector<double>> MeshDecoder::readMapped(AttributeRole role, int uvSet, Scene::AttributeMap &map)
{
    map = Scene::AttributeMap();
    const std::vector<std::int32_t> &faces = corners();
    AttributeRead read = readAttribute(m_list, m_mesh, role, uvSet, faces.data(), faces.size());
    if (!read.Values)
        return std::nullopt;
    AttributeValues &values = *read.Values;
    // Values and indices per corner follow the corners of the stored
    // faces: with the faces reversed, they are reversed the same way.
    const FaceFlips flips = faceFlips(m_cornerSetPolygons);
    if (flips.any() && values.Mapping == AttributeMapping::PerCorner && values.Components > 0) {
        const auto width = static_cast<std::size_t>(values.Components);
        std::vector<double> &v = values.Values;
        forEachReversedCornerPair(faces.data(), std::min(faces.size(), v.size() / width), flips,
                                  [&v, width](std::size_t a, std::size_t b) {
                                      std::swap_ranges(v.begin() + static_cast<std::ptrdiff_t>(a * width),
                                                       v.begin() + static_cast<std::ptrdiff_t>((a + 1) * width),
                                                       v.begin() + static_cast<std::ptrdiff_t>(b * width));
                                  });
    } else if (flips.any() && values.Mapping == AttributeMapping::Indexed) {
        std::vector<std::int32_t> &indices = values.Indices;
        forEachReversedCornerPair(faces.data(), std::min(faces.size(), indices.size()), flips,
                                  [&indices](std::size_t a, std::size_t b) { std::swap(indices[a], indices[b]); });
    }
    switch (values.Mapping) {
    case AttributeMapping::PerVertex: map.Kind = Scene::Mapping::PerVertex; break;
    case AttributeMapping::PerCorner: map.Kind = Scene::Mapping::PerCorner; break;
    case AttributeMapping::Indexed:
        map.Kind = Scene::Mapping::Indexed;
        map.Indices = std::move(values.Indices);
        break;
    }
    return std::move(values.Values);
}

std::optional<std::vector<double>> MeshDecoder::readRole(AttributeRole role, Scene::AttributeMap &map)
{
    map = Scene::AttributeMap();
    if (!meshHasRole(params(), role))
        return std::nullopt;
    if (roleIsMapped(params(), role))
        return readMapped(role, 0, map);
    return readPlain(role, 0);
}

std::optional<std::vector<double>> MeshDecoder::readPlain(AttributeRole role, int uvSet)
{
    AttributeRead read = readAttribute(m_list, m_mesh, role, uvSet, nullptr, 0);
    if (!read.Values)
        return std::nullopt;
    return std::move(read.Values->Values);
}

bool MeshDecoder::loadUVSet(Scene::Mesh &mesh, std::size_t uvSet)
{
    if (uvSet >= mesh.UVSets.size())
        return false;
    release(mesh.UVSets[uvSet].Values);
    mesh.UVSets[uvSet].Map = Scene::AttributeMap();
    std::optional<std::vector<double>> uv =
        roleIsMapped(params(), AttributeRole::Texcoord, static_cast<int>(uvSet))
            ? readMapped(AttributeRole::Texcoord, static_cast<int>(uvSet), mesh.UVSets[uvSet].Map)
            : readPlain(AttributeRole::Texcoord, static_cast<int>(uvSet));
    if (!uv)
        return false;
    mesh.UVSets[uvSet].Values = std::move(*uv);
    return true;
}

void MeshDecoder::loadFaces(Scene::Mesh &mesh)
{
    PolygonDecode decoded = decodeMeshPolygons(m_list, m_mesh);
    const int indexCount = decoded.IndexCount;
    const int polygonCount = decoded.PolygonCount;
    std::optional<std::vector<std::int32_t>> indices;
    if (decoded.ok())
        indices = std::move(decoded.Indices);
    // The check decoded these polygons: a decode that now fails or finds
    // another count read other bytes, and an empty face list would be a
    // wrong file.
    const int checkedCount = m_checked.list().MeshParamSets[static_cast<std::size_t>(m_mesh)].DecodedIndexCount;
    if ((!indices && checkedCount > 0) || (indices && indexCount != checkedCount && checkedCount > 0)) {
        if (m_error.isEmpty())
            m_error = QCoreApplication::translate("SceneExport", "the polygons of mesh %1 (%2) could not be decoded")
                          .arg(m_mesh)
                          .arg(params().MeshName);
    }
    if (indices) {
        const FaceFlips flips = faceFlips(decoded.SetPolygonCounts);
        if (flips.any())
            reverseFaceCorners(*indices, static_cast<std::size_t>(std::max(indexCount, 0)), flips);
    }
    if (indices)
        setFaces(mesh, std::move(*indices), static_cast<std::size_t>(std::max(indexCount, 0)));
    else
        setFaces(mesh, std::vector<std::int32_t>(), 0);
    m_facesDecoded = true;
    m_decodedPolygons = polygonCount;
    m_faceCount = mesh.polygonCount();
}

void MeshDecoder::loadMaterials(Scene::Mesh &mesh)
{
    if (!m_facesDecoded) {
        // The material groups are resolved for the polygons the decode found.
        Scene::Mesh faces;
        loadFaces(faces);
    }
    release(mesh.FaceMaterials);
    mesh.UsedMaterials.clear();
    bool groupsResolved = false;
    if (params().HasMaterialGroups) {
        MaterialGroupRead groups = resolveMeshMaterialGroups(m_list, m_mesh);
        if (groups.ok()) {
            const bool allSame = groups.AllSame;
            std::vector<int> &used = groups.Used;
            std::vector<std::int32_t> *faceSlots = &groups.Slots;
            groupsResolved = true;
            mesh.AllSameMaterial = allSame;
            // With one material for all faces the entries would all be
            // used[0] (or -1 without one): FaceMaterials stays empty.
            if (!allSame) {
                const std::size_t faces =
                    std::min(faceSlots->size(), static_cast<std::size_t>(std::max(m_decodedPolygons, 0)));
                std::vector<std::int32_t> &faceIds = *faceSlots;
                faceIds.resize(faces);
                bool oneMaterial = !used.empty() && faces == m_faceCount;
                for (std::size_t f = 0; f < faces; ++f) {
                    const std::int32_t slot = faceIds[f];
                    faceIds[f] = slot >= 0 && static_cast<std::size_t>(slot) < used.size()
                                   ? used[static_cast<std::size_t>(slot)]
                                   : -1;
                    oneMaterial = oneMaterial && faceIds[f] == used.front();
                }
                if (!oneMaterial)
                    mesh.FaceMaterials = std::move(faceIds);
            }
            mesh.UsedMaterials = std::move(used);
        }
    }
    if (!groupsResolved) {
        mesh.AllSameMaterial = true;
        mesh.UsedMaterials = {m_defaultMaterial};
    }
}

void MeshDecoder::loadInfluences(Scene::Mesh &mesh)
{
    release(mesh.Influences);
    mesh.Skinned = false;
    if (!params().HasSkinningInfo || !m_writesSkin)
        return;
    SkinInfluenceRead read = readMeshSkinInfluences(m_list, m_mesh);
    if (!read.ok())
        return;
    const int boneCount = read.BoneCount;
    const std::vector<SkinInfluence> *influences = &read.Influences;
    mesh.Skinned = true;
    const std::size_t counted = static_cast<std::size_t>(std::max(m_checked.statistics().influenceCount(m_mesh), 0));
    const std::size_t total = std::min(influences->size(), counted);
    mesh.Influences.reserve(total);
    for (std::size_t i = 0; i < total; ++i) {
        const SkinInfluence &in = (*influences)[i];
        if (!(in.Weight > 0) || in.BoneIndex < 0 || in.BoneIndex >= boneCount ||
            static_cast<std::size_t>(in.BoneIndex) >= m_boneExists.size() ||
            !m_boneExists[static_cast<std::size_t>(in.BoneIndex)])
            continue;
        mesh.Influences.push_back(Scene::Influence{in.VertexIndex, in.BoneIndex, in.Weight});
    }
    mergeInfluences(mesh.Influences);
}

void MeshDecoder::load(Scene::Mesh &mesh, Scene::MeshPart part, std::size_t uvSet)
{
    loadPart(mesh, part, uvSet);
    // The UV layout of a mesh whose UV set 0 is per corner has a vertex per
    // UV value: per-vertex data (and the skin) names vertices it has not.
    if (!m_options.UVLayout || !roleIsMapped(params(), AttributeRole::Texcoord, 0))
        return;
    const auto drop = [](std::vector<double> &values, const Scene::AttributeMap &map) {
        if (map.perVertex())
            release(values);
    };
    if (const std::optional<AttributeRole> role = Scene::roleOf(part); role && mesh.values(*role)) {
        drop(*mesh.values(*role), *mesh.map(*role));
        return;
    }
    switch (part) {
    case Scene::MeshPart::UVSet:
        if (uvSet < mesh.UVSets.size())
            drop(mesh.UVSets[uvSet].Values, mesh.UVSets[uvSet].Map);
        break;
    case Scene::MeshPart::Influences:
        release(mesh.Influences);
        mesh.Skinned = false;
        break;
    default: break;
    }
}

void MeshDecoder::loadPart(Scene::Mesh &mesh, Scene::MeshPart part, std::size_t uvSet)
{
    using Scene::MeshPart;
    const auto take = [](std::vector<double> &to, std::optional<std::vector<double>> from) {
        to = from ? std::move(*from) : std::vector<double>();
    };
    switch (part) {
    case MeshPart::Positions:
        release(mesh.Positions);
        if (m_options.UVLayout && roleIsMapped(params(), AttributeRole::Texcoord, 0)) {
            // UVs per corner: one layout vertex per value, the faces through
            // the corners' values (loadFaces), so the seams show.
            Scene::AttributeMap map;
            if (std::optional<std::vector<double>> uv = readMapped(AttributeRole::Texcoord, 0, map)) {
                const std::size_t values = uv->size() / 2;
                mesh.Positions.resize(values * 3);
                for (std::size_t v = 0; v < values; ++v) {
                    mesh.Positions[3 * v] = (*uv)[2 * v];
                    mesh.Positions[3 * v + 1] = (*uv)[2 * v + 1];
                    mesh.Positions[3 * v + 2] = 0.0;
                }
                m_layoutMap = std::move(map);
            }
        } else if (m_options.UVLayout) {
            if (std::optional<std::vector<double>> uv = readPlain(AttributeRole::Texcoord, 0)) {
                const std::size_t vertices = uv->size() / 2;
                mesh.Positions.resize(vertices * 3);
                for (std::size_t v = 0; v < vertices; ++v) {
                    mesh.Positions[3 * v] = (*uv)[2 * v];
                    mesh.Positions[3 * v + 1] = (*uv)[2 * v + 1];
                    mesh.Positions[3 * v + 2] = 0.0;
                }
            }
        } else {
            PositionRead positions = readMeshPositions(m_list, m_mesh, m_checked.statistics().UnitDivisor);
            if (positions.ok())
                mesh.Positions = std::move(positions.Values);
            m_frame.points(mesh.Positions);
        }
        break;
    case MeshPart::Faces:
        loadFaces(mesh);
        // A mesh without texture coordinates has no layout to show: no
        // vertices, so no faces either (its indices would point at none).
        if (m_options.UVLayout && !(params().HasTexcoord && params().UVSetCount > 0))
            setFaces(mesh, std::vector<std::int32_t>(), 0);
        else if (m_options.UVLayout && roleIsMapped(params(), AttributeRole::Texcoord, 0)) {
            if (!m_layoutMap) {
                Scene::AttributeMap map;
                readMapped(AttributeRole::Texcoord, 0, map);
                m_layoutMap = std::move(map);
            }
            // Each corner goes to the layout vertex of its UV value.
            const Scene::AttributeMap &map = *m_layoutMap;
            for (std::size_t c = 0; c < mesh.FaceVertices.size(); ++c)
                mesh.FaceVertices[c] = map.Kind == Scene::Mapping::PerVertex
                                           ? mesh.FaceVertices[c]
                                           : static_cast<std::int32_t>(map.valueOf(c, mesh.FaceVertices[c]));
        }
        break;
    case MeshPart::Normals:
    case MeshPart::Tangents:
    case MeshPart::Binormals:
    case MeshPart::Colors: {
        // One array of a role: read, then turned with the frame when its
        // values are directions.
        const AttributeRole role = *Scene::roleOf(part);
        std::vector<double> &values = *mesh.values(role);
        release(values);
        take(values, readRole(role, *mesh.map(role)));
        if (roleInfo(role).Frame == RoleFrame::Direction)
            m_frame.directions(values);
        break;
    }
    case MeshPart::UVSet:
        loadUVSet(mesh, uvSet);
        break;
    case MeshPart::Materials:
        loadMaterials(mesh);
        break;
    case MeshPart::Influences:
        loadInfluences(mesh);
        break;
    }
}

void MeshDecoder::loadAll(Scene::Mesh &mesh)
{
    using Scene::MeshPart;
    load(mesh, MeshPart::Positions, 0);
    for (const AttributeRoleInfo &role : attributeRoles()) {
        if (role.Multiple) {
            // A set whose reader gives nothing is left out.
            std::vector<Scene::UVSet> sets;
            for (std::size_t s = 0; s < mesh.UVSets.size(); ++s)
                if (loadUVSet(mesh, s) &&
                    !(m_options.UVLayout && mesh.UVSets[s].Map.perVertex() &&
                      roleIsMapped(params(), AttributeRole::Texcoord, 0)))
                    sets.push_back(std::move(mesh.UVSets[s]));
            mesh.UVSets = std::move(sets);
        } else if (mesh.values(role.Role)) {
            load(mesh, Scene::partOf(role.Role), 0);
        }
    }
    for (const MeshPart part : {MeshPart::Faces, MeshPart::Materials, MeshPart::Influences})
        load(mesh, part, 0);
}

}  // namespace

Scene::SourceFrame sourceFrameOf(const ParameterList &list, const SceneOptions &options)
{
    const double scale = options.LengthsInMetres && list.Unit ? metresPerUnit(*list.Unit) : 1.0;
    return Scene::SourceFrame(list.UpAxis, scale);
}

Scene::SceneInfo decodeSceneInfo(const CheckedList &checked, const SceneOptions &options)
{
    const CheckStatistics &stats = checked.statistics();
    Scene::SceneInfo info;
    info.HasSkeleton = stats.HasSkeleton;
    info.WritesSkin = stats.ExportSkin && options.WithSkin;
    info.HasTextures = stats.HasTextures;
    info.UVLayout = options.UVLayout;
    info.Bones = decodeBones(checked.list(), stats.HasSkeleton);
    if (!options.UVLayout) {
        const Scene::SourceFrame frame = sourceFrameOf(checked.list(), options);
        for (Scene::Bone &bone : info.Bones)
            frame.bone(bone);
        if (const std::optional<SourceUnit> &unit = checked.list().Unit)
            info.Unit = options.LengthsInMetres ? SourceUnit::Metre : *unit;
        info.SourceUp = checked.list().UpAxis;
    }
    info.Materials = decodeMaterials(checked);
    const int meshes = static_cast<int>(checked.list().MeshParamSets.size());
    info.MeshCount = options.Mesh ? (*options.Mesh >= 0 && *options.Mesh < meshes ? 1 : 0) : meshes;
    return info;
}

bool decodeScene(const CheckedList &checked, const SceneOptions &options, SceneSink &sink, QString *error)
{
    const Scene::SceneInfo info = decodeSceneInfo(checked, options);
    Progress *const progress = options.ProgressReport;
    const std::int64_t totalSteps = std::int64_t{info.MeshCount} * 2 + 1;
    std::int64_t step = 0;
    if (!progressUpdate(progress, 0, totalSteps))
        return false;
    if (!sink.begin(info))
        return false;
    MeshDecoder decoder(checked, options, info);
    const int meshes = static_cast<int>(checked.list().MeshParamSets.size());
    for (int m = 0; m < meshes; ++m) {
        if (options.Mesh && *options.Mesh != m)
            continue;
        Scene::Mesh mesh = decoder.head(m);
        if (!progressUpdate(progress, ++step, totalSteps))
            return false;
        if (!sink.streamMesh(mesh, decoder))
            return false;
        if (!decoder.error().isEmpty()) {
            // Nothing is committed: the sink's output is dropped with it.
            if (error)
                *error = decoder.error();
            return false;
        }
        if (!progressUpdate(progress, ++step, totalSteps))
            return false;
    }
    if (progressCancelled(progress) || !sink.finish())
        return false;
    progressUpdate(progress, totalSteps, totalSteps);
    return true;
}
