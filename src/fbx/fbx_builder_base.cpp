/*
 * Assembles the scene side of the builder: it turns nodes, geometries, materials and skins into
 * object writes plus connection records that tie the objects together by id. The Add calls write
 * their objects at once and append links to one of six lists, which AllConnections later joins in
 * a fixed order. Ids are computed from kind and index alone, so a link may name an object that is
 * not written yet. Skinning is the exception to this freedom: AddSkin looks up bind matrices
 * recorded earlier by AddMeshPose and AddBonePose. GeometrySource stands between a geometry and
 * the writing code and lends out one array at a time.
 */
#include "fbx/fbx_builder_base.h"

#include <QDateTime>

#include <algorithm>

#include <ctime>
#include <limits>
#include <utility>

#ifndef QUARRION_FBX_CREDIT
#define QUARRION_FBX_CREDIT ""
#endif

namespace CompactFbxBuilder {

// The separating space is added only together with a credit, so the banner never ends in a stray
// blank. QUARRION_FBX_CREDIT can be defined by the build and has to be something a std::string can
// be initialised from.
std::string creatorBanner()
{
    std::string banner = "ASCII FBX Builder version 2020.10";
    const std::string credit = QUARRION_FBX_CREDIT;
    if (!credit.empty()) {
        banner += ' ';
        banner += credit;
    }
    return banner;
}

// Compares every field, the Original ones included, and the two scale factors exactly, without a
// tolerance. A field added to the struct has to be added here too, or settings that differ only in
// it count as equal.
bool FbxGlobalSettings::operator==(const FbxGlobalSettings &o) const
{
    return UpAxis == o.UpAxis && UpAxisSign == o.UpAxisSign && FrontAxis == o.FrontAxis &&
           FrontAxisSign == o.FrontAxisSign && CoordAxis == o.CoordAxis && CoordAxisSign == o.CoordAxisSign &&
           OriginalUpAxis == o.OriginalUpAxis && OriginalUpAxisSign == o.OriginalUpAxisSign &&
           UnitScaleFactor == o.UnitScaleFactor && OriginalUnitScaleFactor == o.OriginalUnitScaleFactor;
}

// Starts from the struct's defaults and changes only what the axis code needs. Code 0 gives UpAxis
// 2 and FrontAxis 1 with sign -1 while CoordAxis stays 0; codes 5 and 6 flip only the sign of
// CoordAxis. The Original fields keep their defaults for every code.
FbxGlobalSettings globalSettingsOf(int axisSystem, int unitCode)
{
    FbxGlobalSettings settings;
    switch (axisSystem) {
    case 0:
    case 3:  // Z up, -Y front
        settings.UpAxis = 2;
        settings.FrontAxis = 1;
        settings.FrontAxisSign = -1;
        break;
    case 5:
    case 6:  // Y up, left-handed
        settings.CoordAxisSign = -1;
        break;
    default:  // 1, 2, 4 and anything else: the defaults
        break;
    }
    // Indexed by unit code: code 5 gives 2.54. Codes outside 0 to 8, such as -1 or 9, give 100,
    // the same factor as code 3.
    static const double kFactors[] = {0.1, 1, 10, 100, 1000, 2.54, 30.48, 91.44, 160934.4};
    settings.UnitScaleFactor =
        unitCode >= 0 && unitCode < static_cast<int>(sizeof kFactors / sizeof kFactors[0]) ? kFactors[unitCode] : 100;
    return settings;
}

TimeStamp timeStampOf(std::int64_t secondsSinceEpoch)
{
    // Date and time are both read from this one value, so they belong to the same moment. The
    // result depends on the machine's time zone: second 0 is 01:00 on 1 January 1970 where local
    // time was one hour ahead of UTC.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::LocalTime);
    const QDate date = local.date();
    const QTime time = local.time();
    TimeStamp stamp;
    stamp.Year = static_cast<std::uint16_t>(date.year());
    stamp.Month = static_cast<std::uint16_t>(date.month());
    stamp.Day = static_cast<std::uint16_t>(date.day());
    stamp.Hour = static_cast<std::uint16_t>(time.hour());
    stamp.Minute = static_cast<std::uint16_t>(time.minute());
    stamp.Second = static_cast<std::uint16_t>(time.second());
    stamp.Millisecond = static_cast<std::uint16_t>((secondsSinceEpoch & 1000) % 1000);
    return stamp;
}

// Opens nothing yet; the path is only stored. m_stream is declared before m_writer, so it exists
// when makeWriter receives it, and the writer is destroyed before the stream it writes to. Keep
// that order of declaration.
CFbxBuilderBase::CFbxBuilderBase(WriterMaker makeWriter, const QString &outputPath, int axisSystem, int unitCode,
                                 bool writeSkeleton, bool writeDeformers, bool writeTextures)
    : m_outputPath(outputPath),
      m_writeSkeleton(writeSkeleton),
      m_writeDeformers(writeDeformers),
      m_writeTextures(writeTextures),
      m_globalSettings(globalSettingsOf(axisSystem, unitCode)),
      m_writer(makeWriter(m_stream))
{
}

// The stream drops an uncommitted file on destruction.
CFbxBuilderBase::~CFbxBuilderBase() = default;

// The 1 added at the end keeps bone model 0 from getting kRootId when m_idBase is 0. With that
// base, mesh model 5 is 2 * 16777216 + 5 + 1 = 33554438. Each kind has room for indices 0 to
// 16777215; index 16777216 would give the same id as index 0 of the next kind.
std::uint64_t CFbxBuilderBase::ObjectId(ObjectKind kind, int index) const
{
    return m_idBase + (static_cast<std::uint64_t>(kind) << 24) +
           static_cast<std::uint64_t>(static_cast<std::int64_t>(index)) + 1u;
}

// Only -1 means the root. Any other value is taken as a bone index, for meshes as well as bones,
// so a mesh can hang below a bone but not below another mesh.
std::uint64_t CFbxBuilderBase::ParentId(int parentIndex) const
{
    return parentIndex == -1 ? kRootId : ObjectId(ObjectKind::BoneModel, parentIndex);
}

// Without an override the clock is read anew at each call, so two calls may return different
// seconds. Set an override when the output has to be reproducible.
TimeStamp CFbxBuilderBase::GetTimeStamp() const
{
    if (m_timeStampOverride)
        return *m_timeStampOverride;
    return timeStampOf(static_cast<std::int64_t>(std::time(nullptr)));
}

void CFbxBuilderBase::SetDefaultCamera(int viewCode)
{
    static const char *const kCameras[] = {"Producer Perspective", "Producer Top",  "Producer Front",
                                           "Producer Back",        "Producer Right", "Producer Left",
                                           "Producer Bottom"};
    // An unknown code leaves the camera chosen before in place rather than going back to the first
    // one.
    if (viewCode >= 0 && viewCode < static_cast<int>(sizeof kCameras / sizeof kCameras[0]))
        m_defaultCamera = kCameras[viewCode];
}

// Reserving ahead means the push_back below does not reallocate. The requested capacities run 0,
// 8, 20, 38 and so on; the constant 8 is what gets an empty list started.
void CFbxBuilderBase::Link(std::vector<ConnectionRecord> &list, std::uint64_t child, std::uint64_t parent,
                           const char *type, const std::string &property)
{
    // Growth by half the capacity, like the rest of the builder's lists.
    if (list.size() == list.capacity())
        list.reserve(list.capacity() + list.capacity() / 2 + 8);
    ConnectionRecord record;
    record.Child = child;
    record.Parent = parent;
    record.Type = type;
    record.Property = property;
    list.push_back(std::move(record));
}

// Writes the attribute before the model, then links attribute to model and model to parent. The
// parent's id is computed, so the parent need not have been added before. No pose is recorded
// here; a bone used for skinning also needs AddBonePose.
void CFbxBuilderBase::AddBone(const SceneNode &node)
{
    WriteLimbNodeAttribute(node);
    WriteModel(node, true);
    const std::uint64_t model = ObjectId(ObjectKind::BoneModel, node.Index);
    Link(m_hierarchyLinks, ObjectId(ObjectKind::BoneAttribute, node.Index), model);
    Link(m_hierarchyLinks, model, ParentId(node.ParentIndex));
}

GeometrySource::Array GeometrySource::arrayOf(AttributeRole role)
{
    switch (role) {
    case AttributeRole::Position: return Array::Vertices;
    case AttributeRole::Normal: return Array::Normals;
    case AttributeRole::Binormal: return Array::Binormals;
    case AttributeRole::Tangent: return Array::Tangents;
    case AttributeRole::Color: return Array::Colors;
    case AttributeRole::Texcoord: return Array::UVSet;
    case AttributeRole::BlendWeight:
    case AttributeRole::BlendIndex: break;  // the skin's deformers, not arrays of the geometry
    }
    // Materials doubles as the answer for roles without an array of their own, so callers must not
    // read it as a real match.
    return Array::Materials;
}

std::optional<AttributeRole> GeometrySource::roleOf(Array array)
{
    // Inverts arrayOf by searching the role table, so the two cannot drift apart. Materials has to
    // be excluded, since the blend roles map to it and one of them would otherwise be returned.
    for (const AttributeRoleInfo &role : attributeRoles())
        if (arrayOf(role.Role) == array && array != Array::Materials)
            return role.Role;
    return std::nullopt;
}

// Lends a pointer into the geometry's own vectors without copying. A UV set number past the end
// and the two integer arrays give an empty run, which callers treat as an absent attribute.
ArrayValues<double> GeometrySource::doubles(Array array, std::size_t uvSet)
{
    const std::vector<double> *values = nullptr;
    switch (array) {
    case Array::Vertices:
        values = &m_geometry.Vertices;
        break;
    case Array::Normals:
        values = &m_geometry.Normals;
        break;
    case Array::Binormals:
        values = &m_geometry.Binormals;
        break;
    case Array::Tangents:
        values = &m_geometry.Tangents;
        break;
    case Array::Colors:
        values = &m_geometry.Colors;
        break;
    case Array::UVSet:
        if (uvSet < m_geometry.UVSets.size())
            values = &m_geometry.UVSets[uvSet].Values;
        break;
    case Array::PolygonVertexIndex:
    case Array::Materials:
        break;
    }
    return values ? ArrayValues<double>{values->data(), values->size()} : ArrayValues<double>{};
}

ArrayValues<std::int32_t> GeometrySource::ints(Array array)
{
    if (array == Array::PolygonVertexIndex)
        return {m_geometry.PolygonVertexIndex.data(), m_geometry.PolygonVertexIndex.size()};
    if (array == Array::Materials)
        return {m_geometry.MaterialIndices.data(), m_geometry.MaterialIndices.size()};
    return {};
}

// Arrays without a mapping, such as Vertices, and UV sets out of range give the default: per
// vertex, with no index. Values is left empty even when packing is allowed, because this base does
// not pack.
GeometrySource::LayerMapping GeometrySource::mapping(Array array, std::size_t uvSet)
{
    const SceneLayerMapping *map = nullptr;
    switch (array) {
    case Array::Normals: map = &m_geometry.NormalsMapping; break;
    case Array::Binormals: map = &m_geometry.BinormalsMapping; break;
    case Array::Tangents: map = &m_geometry.TangentsMapping; break;
    case Array::Colors: map = &m_geometry.ColorsMapping; break;
    case Array::UVSet:
        if (uvSet < m_geometry.UVSets.size())
            map = &m_geometry.UVSets[uvSet].Mapping;
        break;
    default: break;
    }
    LayerMapping out;
    if (map) {
        out.ByPolygonVertex = map->ByPolygonVertex;
        out.Index = {map->Index.data(), map->Index.size()};
    }
    return out;
}

void CFbxBuilderBase::WriteGeometry(const SceneGeometry &geometry)
{
    GeometrySource source(geometry);
    WriteGeometry(source);
}

void CFbxBuilderBase::AddMesh(const SceneNode &node, const SceneGeometry &geometry)
{
    GeometrySource source(geometry);
    AddMesh(node, source);
}

// The geometry's id comes from the geometry's own Index and the model's from the node's, so the
// two numbers may differ. AddSkin's meshIndex has to match the geometry's.
void CFbxBuilderBase::AddMesh(const SceneNode &node, GeometrySource &source)
{
    const int geometryIndex = source.geometry().Index;
    WriteGeometry(source);
    WriteModel(node, false);
    const std::uint64_t model = ObjectId(ObjectKind::MeshModel, node.Index);
    Link(m_geometryLinks, ObjectId(ObjectKind::Geometry, geometryIndex), model);
    Link(m_hierarchyLinks, model, ParentId(node.ParentIndex));
}

// Records only a link, so the material itself can be written later. Calling it twice for the same
// pair stores the link twice.
void CFbxBuilderBase::LinkMaterial(const SceneMaterial &material, const SceneNode &meshNode)
{
    Link(m_materialLinks, ObjectId(ObjectKind::Material, material.Index),
         ObjectId(ObjectKind::MeshModel, meshNode.Index));
}

// Textures and videos are numbered by running counters, not by an index of their own. With
// m_textureCount at 3, a material with two textures links texture ids of indices 3 and 4. The
// links are made before the WriteTexture loop because they take the counters as they stand before
// this material's textures. Textures are not shared: one used by two materials is written for
// each.
void CFbxBuilderBase::AddMaterial(const SceneMaterial &material)
{
    const std::uint64_t materialId = ObjectId(ObjectKind::Material, material.Index);
    for (std::size_t i = 0; i < material.Textures.size(); ++i) {
        const int offset = static_cast<int>(i);
        const std::uint64_t texture = ObjectId(ObjectKind::Texture, m_textureCount + offset);
        Link(m_videoLinks, ObjectId(ObjectKind::Video, m_videoCount + offset), texture);
        // TextureProperties may be shorter than Textures; the textures left over are linked with
        // an empty property name.
        const std::string property =
            i < material.TextureProperties.size() ? material.TextureProperties[i] : std::string();
        Link(m_textureLinks, texture, materialId, "OP", property);
    }
    WriteMaterial(material);
    for (const SceneTexture &texture : material.Textures)
        WriteTexture(texture);
    ++m_materialCount;
}

void CFbxBuilderBase::AddBonePose(const Matrix4 &matrix, int nodeIndex, int parentIndex)
{
    PoseNodeRecord record;
    record.NodeIndex = nodeIndex;
    record.ParentIndex = parentIndex;
    record.IsBone = true;
    record.Matrix = matrix;
    m_bonePoseNodes.push_back(record);
}

// The matrix is built from the node's own translation, rotation and scaling, without its parent's.
// AddSkin finds this record by its position in the list, so the caller has to keep count of the
// AddMeshPose calls, not pass the node index.
void CFbxBuilderBase::AddMeshPose(const SceneNode &meshNode)
{
    PoseNodeRecord record;
    record.NodeIndex = meshNode.Index;
    record.ParentIndex = meshNode.ParentIndex;
    record.IsBone = false;
    record.Matrix = composeNodeMatrix(meshNode.Translation, meshNode.Rotation, meshNode.Scaling);
    m_meshPoseNodes.push_back(record);
}

// The stored NodeIndex is checked even when the position fits, so a gap cannot yield the wrong
// bone. The pointer goes into the vector and is valid only until the next AddBonePose.
const PoseNodeRecord *CFbxBuilderBase::FindBonePose(int nodeIndex) const
{
    // Bone pose nodes are added in NodeIndex order, so the position is the
    // index; a list with gaps falls back to a search.
    if (nodeIndex >= 0 && static_cast<std::size_t>(nodeIndex) < m_bonePoseNodes.size() &&
        m_bonePoseNodes[static_cast<std::size_t>(nodeIndex)].NodeIndex == nodeIndex)
        return &m_bonePoseNodes[static_cast<std::size_t>(nodeIndex)];
    for (const PoseNodeRecord &record : m_bonePoseNodes)
        if (record.NodeIndex == nodeIndex)
            return &record;
    return nullptr;
}

void CFbxBuilderBase::AddSkin(CSkinInfoExtractorBase &extractor, int meshIndex, int meshPoseIndex, int firstBone)
{
    // Without the mesh's pose node there is no bind matrix to write clusters with.
    if (meshPoseIndex < 0 || static_cast<std::size_t>(meshPoseIndex) >= m_meshPoseNodes.size())
        return;
    const Matrix4 meshMatrix = m_meshPoseNodes[static_cast<std::size_t>(meshPoseIndex)].Matrix;

    // List k belongs to bone firstBone + k, so empty lists are skipped below rather than removed.
    // With firstBone 10 and three lists of which the middle one is empty, bones 10 and 12 get
    // clusters. The skin deformer is written even if no cluster follows.
    std::vector<BoneInfluences> lists = extractor.Extract();

    const std::uint64_t skin = ObjectId(ObjectKind::SkinDeformer, meshIndex);
    WriteSkinDeformer(meshIndex);
    Link(m_deformerLinks, skin, ObjectId(ObjectKind::Geometry, meshIndex));

    for (std::size_t k = 0; k < lists.size(); ++k) {
        BoneInfluences &list = lists[k];
        if (list.Count() == 0)
            continue;
        // Added in 64 bits so that a large firstBone cannot overflow before the range check.
        const std::int64_t bone = static_cast<std::int64_t>(firstBone) + static_cast<std::int64_t>(k);
        if (bone < 0 || bone > std::numeric_limits<int>::max())
            continue;
        // A bone index the skeleton does not hold has no bind matrix: no cluster.
        const PoseNodeRecord *bonePose = FindBonePose(static_cast<int>(bone));
        if (!bonePose)
            continue;

        ClusterRecord record;
        record.BoneIndex = static_cast<int>(bone);
        // Every cluster has its own id: two meshes skinned by one bone get
        // one cluster each.
        record.ClusterIndex = m_nextCluster++;
        record.VertexIndices = std::move(list.VertexIndices);
        record.Weights = std::move(list.Weights);
        // Combines the mesh's bind matrix with the inverse of the bone's, while TransformLink
        // keeps the bone's matrix itself. Both use the poses recorded earlier, so later changes to
        // a node do not reach them.
        record.Transform = multiplyMatrices(meshMatrix, invertNodeMatrix(bonePose->Matrix));
        record.TransformLink = bonePose->Matrix;
        WriteCluster(record);

        const std::uint64_t cluster = ObjectId(ObjectKind::Cluster, record.ClusterIndex);
        Link(m_deformerLinks, cluster, skin);
        Link(m_deformerLinks, ObjectId(ObjectKind::BoneModel, record.BoneIndex), cluster);
    }
}

// Returns a copy with the lists joined in this order, whatever order the Add calls came in; within
// a list the order of the calls is kept.
std::vector<ConnectionRecord> CFbxBuilderBase::AllConnections() const
{
    std::vector<ConnectionRecord> all;
    for (const std::vector<ConnectionRecord> *list :
         {&m_hierarchyLinks, &m_geometryLinks, &m_deformerLinks, &m_materialLinks, &m_videoLinks, &m_textureLinks})
        all.insert(all.end(), list->begin(), list->end());
    return all;
}

}  // namespace CompactFbxBuilder
