#include "fbx/fbx_scene_sink.h"

#include "fbx/ascii_fbx_builder.h"
#include "fbx/fbx_matrix.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace CompactFbxBuilder {

namespace {

using Scene::release;

// The settings a file of this scene states: the unit its lengths are
// written in (UnitScaleFactor: centimetres per unit; mm 0.1, cm 1, m 100,
// in 2.54) when the list states one, and a Z-up source as the original up
// axis. The data is turned Y up before it gets here, so UpAxis stays as
// the settings have it. A list that states neither is written as always.
FbxGlobalSettings withSourceFrame(FbxGlobalSettings settings, const Scene::SceneInfo &info)
{
    if (info.Unit) {
        settings.UnitScaleFactor = centimetresPerUnit(*info.Unit);
        settings.OriginalUnitScaleFactor = settings.UnitScaleFactor;
    }
    if (info.SourceUp == SourceUpAxis::Z) {
        settings.OriginalUpAxis = 2;
        settings.OriginalUpAxisSign = 1;
    }
    return settings;
}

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

// The polygon form of the file: each polygon's last index complemented. The
// face ranges are taken over (converted in place) when they are well formed.
std::vector<std::int32_t> polygonVertexIndex(Scene::Mesh &mesh)
{
    const std::size_t faces = mesh.polygonCount();
    std::vector<std::int32_t> out;
    if (mesh.FaceSize > 0) {
        const auto size = static_cast<std::size_t>(mesh.FaceSize);
        out = std::move(mesh.FaceVertices);
        out.resize(faces * size);
        for (std::size_t i = size - 1; i < out.size(); i += size)
            out[i] = ~out[i];
        return out;
    }
    bool wellFormed = faces == 0 || (mesh.FaceStarts.front() == 0 &&
                                     static_cast<std::size_t>(mesh.FaceStarts.back()) == mesh.FaceVertices.size());
    for (std::size_t f = 0; wellFormed && f < faces; ++f)
        wellFormed = mesh.FaceStarts[f] < mesh.FaceStarts[f + 1];
    if (wellFormed) {
        out = std::move(mesh.FaceVertices);
        if (faces == 0)
            out.clear();
        for (std::size_t f = 0; f < faces; ++f) {
            std::int32_t &last = out[static_cast<std::size_t>(mesh.FaceStarts[f + 1]) - 1];
            last = ~last;
        }
        return out;
    }
    // Ranges out of order or past the vertices: only the faces that lie inside.
    out.reserve(mesh.FaceVertices.size());
    for (std::size_t f = 0; f < faces; ++f) {
        const std::int64_t begin = mesh.FaceStarts[f];
        const std::int64_t end = mesh.FaceStarts[f + 1];
        if (begin < 0 || end <= begin || end > static_cast<std::int64_t>(mesh.FaceVertices.size()))
            continue;
        for (std::int64_t i = begin; i < end; ++i)
            out.push_back(i + 1 == end ? ~mesh.FaceVertices[static_cast<std::size_t>(i)]
                                       : mesh.FaceVertices[static_cast<std::size_t>(i)]);
    }
    return out;
}

// One pass of packCornerValues over `corners` values of N doubles: the
// distinct values moved to the front, each corner's entry in `index`.
template <std::size_t N>
std::size_t packRun(double *data, std::size_t corners, const std::int32_t *polygonIndex, std::int32_t *first,
                    std::vector<std::int32_t> &next, std::int32_t *index)
{
    const auto same = [](const double *a, const double *b) {
        std::uint64_t x[N], y[N];
        std::memcpy(x, a, sizeof x);
        std::memcpy(y, b, sizeof y);
        for (std::size_t k = 0; k < N; ++k)
            if (x[k] != y[k])
                return false;
        return true;
    };
    std::size_t distinct = 0;
    for (std::size_t c = 0; c < corners; ++c) {
        const double *value = data + c * N;
        const std::int32_t v = polygonIndex[c];
        const auto vertex = static_cast<std::size_t>(v < 0 ? ~v : v);
        std::int32_t entry = first[vertex], previous = -1;
        while (entry >= 0 && !same(data + static_cast<std::size_t>(entry) * N, value)) {
            previous = entry;
            entry = next[static_cast<std::size_t>(entry)];
        }
        if (entry < 0) {
            entry = static_cast<std::int32_t>(distinct++);
            if (static_cast<std::size_t>(entry) != c)
                std::memcpy(data + static_cast<std::size_t>(entry) * N, value, N * sizeof(double));
            next.push_back(-1);
            if (previous < 0)
                first[vertex] = entry;
            else
                next[static_cast<std::size_t>(previous)] = entry;
        }
        index[c] = entry;
    }
    return distinct;
}

// Packs values given per polygon corner (`components` doubles a corner, the
// corners in the order of `polygonIndex`) to the distinct values of each
// vertex, in the order of their first use, and gives every corner the entry
// it uses. Values compare by their bits, so 0 and -0 stay apart. Where more
// than half the corners would keep a value of their own, or the corners do
// not match the values, nothing changes: false, `values` as they were,
// `index` empty.
bool packCornerValues(std::vector<double> &values, std::size_t components,
                      const std::vector<std::int32_t> &polygonIndex, std::vector<std::int32_t> &index)
{
    index.clear();
    const std::size_t corners = polygonIndex.size();
    if (components == 0 || components > 4 || corners == 0 || values.size() != corners * components ||
        corners > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    const auto vertexOf = [&](std::size_t c) {
        const std::int32_t v = polygonIndex[c];
        return v < 0 ? ~v : v;
    };
    std::int32_t last = -1;
    for (std::size_t c = 0; c < corners; ++c)
        last = std::max(last, vertexOf(c));
    // A vertex count past the corners has nothing worth packing.
    if (static_cast<std::size_t>(last) >= corners)
        return false;

    // first[v]: the first entry of vertex v; next[e]: the next entry of e's vertex.
    std::vector<std::int32_t> first(static_cast<std::size_t>(last) + 1, -1);
    std::vector<std::int32_t> next;
    next.reserve(first.size() + first.size() / 8);
    index.resize(corners);
    std::size_t distinct = 0;
    switch (components) {
    case 1: distinct = packRun<1>(values.data(), corners, polygonIndex.data(), first.data(), next, index.data()); break;
    case 2: distinct = packRun<2>(values.data(), corners, polygonIndex.data(), first.data(), next, index.data()); break;
    case 3: distinct = packRun<3>(values.data(), corners, polygonIndex.data(), first.data(), next, index.data()); break;
    default: distinct = packRun<4>(values.data(), corners, polygonIndex.data(), first.data(), next, index.data()); break;
    }
    double *const data = values.data();
    const std::size_t bytes = components * sizeof(double);
    if (2 * distinct > corners) {
        // Not worth it: the corners' values back in place, from the last
        // (a corner's entry never lies after it, so nothing is read after
        // it was overwritten).
        for (std::size_t c = corners; c-- > 0;) {
            const auto entry = static_cast<std::size_t>(index[c]);
            if (entry != c)
                std::memcpy(data + c * components, data + entry * components, bytes);
        }
        index.clear();
        return false;
    }
    values.resize(distinct * components);
    return true;
}


// The geometry of one mesh, each array taken from the mesh's arrays just
// before the builder writes it and freed when it asks for the next, so the
// export holds one array at a time.
class MeshGeometrySource final : public GeometrySource {
public:
    MeshGeometrySource(SceneGeometry &geometry, Scene::Mesh &mesh, Scene::MeshArrays &arrays)
        : GeometrySource(geometry), m_geometry(geometry), m_mesh(mesh), m_arrays(arrays)
    {
    }

    ArrayValues<double> doubles(Array array, std::size_t uvSet) override
    {
        dropTaken();
        using Scene::MeshPart;
        const std::optional<AttributeRole> role = roleOf(array);
        if (std::vector<double> *values = role ? m_mesh.values(*role) : nullptr) {
            m_doubles = take(Scene::partOf(*role), *values);
            return {m_doubles.data(), m_doubles.size()};
        }
        switch (array) {
        case Array::Vertices:
            m_doubles = take(MeshPart::Positions, m_mesh.Positions);
            break;
        case Array::UVSet:
            if (uvSet < m_mesh.UVSets.size()) {
                m_arrays.load(m_mesh, MeshPart::UVSet, uvSet);
                m_doubles = std::move(m_mesh.UVSets[uvSet].Values);
                release(m_mesh.UVSets[uvSet].Values);
            }
            break;
        default:
            break;
        }
        return {m_doubles.data(), m_doubles.size()};
    }

    LayerMapping mapping(Array array, std::size_t uvSet) override
    {
        const std::optional<AttributeRole> role = roleOf(array);
        const Scene::AttributeMap *map = role ? m_mesh.map(*role) : nullptr;
        if (array == Array::UVSet && uvSet < m_mesh.UVSets.size())
            map = &m_mesh.UVSets[uvSet].Map;
        LayerMapping out;
        if (map && !map->perVertex()) {
            out.ByPolygonVertex = true;
            if (map->Kind == Scene::Mapping::Indexed) {
                out.Index = {map->Indices.data(), map->Indices.size()};
            } else if (!m_corners.empty() && !m_doubles.empty()) {
                // Values per corner repeat wherever polygons share a vertex
                // without a seam: written once, through an index.
                if (m_packed || packCornerValues(m_doubles, m_doubles.size() / m_corners.size(), m_corners, m_index)) {
                    m_packed = true;
                    out.Index = {m_index.data(), m_index.size()};
                    out.Values = {m_doubles.data(), m_doubles.size()};
                }
            }
        }
        return out;
    }

    ArrayValues<std::int32_t> ints(Array array) override
    {
        dropTaken();
        if (array == Array::PolygonVertexIndex) {
            m_arrays.load(m_mesh, Scene::MeshPart::Faces, 0);
            m_faceCount = m_mesh.polygonCount();
            m_ints = polygonVertexIndex(m_mesh);
            release(m_mesh.FaceVertices);
            release(m_mesh.FaceStarts);
            m_intsAreCorners = packingAllowed() && (m_mesh.CornerAttributes || m_mesh.hasCornerAttributes());
        } else if (array == Array::Materials) {
            // The last array: the layers are written.
            release(m_corners);
            loadMaterials();
            m_ints = std::move(m_geometry.MaterialIndices);
            release(m_geometry.MaterialIndices);
        }
        return {m_ints.data(), m_ints.size()};
    }

    // The mesh's materials (UsedMaterials) are there; the builder takes them
    // with the geometry, this makes sure of them for the links.
    void finish()
    {
        dropTaken();
        release(m_corners);
        if (!m_materialsLoaded)
            loadMaterials();
        release(m_geometry.MaterialIndices);
    }

private:
    std::vector<double> take(Scene::MeshPart part, std::vector<double> &from)
    {
        m_arrays.load(m_mesh, part, 0);
        std::vector<double> values = std::move(from);
        release(from);
        return values;
    }

    void dropTaken()
    {
        release(m_doubles);
        release(m_index);
        m_packed = false;
        // The polygons' vertices stay while layers given per corner may
        // come: packing their values needs each corner's vertex.
        if (m_intsAreCorners)
            m_corners = std::move(m_ints);
        m_intsAreCorners = false;
        release(m_ints);
    }

    // The material layer's mapping and indices: one slot for all polygons,
    // or per polygon the position of its material among UsedMaterials
    // (converted in place).
    void loadMaterials()
    {
        m_arrays.load(m_mesh, Scene::MeshPart::Materials, 0);
        m_materialsLoaded = true;
        if (m_mesh.AllSameMaterial) {
            m_geometry.MaterialMapping = "AllSame";
            m_geometry.MaterialIndices = {0};
            release(m_mesh.FaceMaterials);
            return;
        }
        m_geometry.MaterialMapping = "ByPolygon";
        if (m_mesh.FaceMaterials.empty()) {
            // Every polygon has UsedMaterials.front(): slot 0.
            m_geometry.MaterialIndices.assign(m_faceCount, 0);
            return;
        }
        std::vector<std::int32_t> faceIds = std::move(m_mesh.FaceMaterials);
        release(m_mesh.FaceMaterials);
        for (std::int32_t &id : faceIds)
            id = static_cast<std::int32_t>(
                std::lower_bound(m_mesh.UsedMaterials.begin(), m_mesh.UsedMaterials.end(), id) -
                m_mesh.UsedMaterials.begin());
        m_geometry.MaterialIndices = std::move(faceIds);
    }

    SceneGeometry &m_geometry;
    Scene::Mesh &m_mesh;
    Scene::MeshArrays &m_arrays;
    std::vector<double> m_doubles;
    std::vector<std::int32_t> m_ints;
    bool m_intsAreCorners = false;       // m_ints is the polygon index, kept as m_corners
    std::vector<std::int32_t> m_corners;  // the polygon index, while layers are written
    std::vector<std::int32_t> m_index;    // the packed values' index of the last layer
    bool m_packed = false;                // m_doubles and m_index are packed
    std::size_t m_faceCount = 0;
    bool m_materialsLoaded = false;
};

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
    m_builder->SetGlobalSettings(withSourceFrame(m_globalSettings, info));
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
    Scene::HeldArrays held;
    return streamMesh(mesh, held);
}

bool FbxSceneSink::streamMesh(Scene::Mesh &mesh, Scene::MeshArrays &arrays)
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
        // The arrays come one at a time as the builder writes them.
        SceneGeometry geometry;
        geometry.Index = mesh.Index;
        for (const Scene::UVSet &set : mesh.UVSets)
            geometry.SetUVSet(std::vector<double>(), static_cast<int>(geometry.UVSets.size()), utf8(set.Label));
        MeshGeometrySource source(geometry, mesh, arrays);
        m_builder->AddMesh(node, source);
        source.finish();
    }

    arrays.load(mesh, Scene::MeshPart::Influences, 0);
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
