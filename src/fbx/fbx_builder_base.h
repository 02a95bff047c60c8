// The FBX scene builder: the content of an FBX file, written once.
//
// A builder writes one scene into one file in a single pass: every object is
// written the moment it is added, and only the connections, the pose nodes,
// the object counters and the count slots stay in memory until EndDocument,
// which writes the connections and fills in the counts. CFbxBuilderBase says
// which nodes the file holds (header, global settings, definitions, objects,
// connections), with their properties, through an FbxNodeWriter; the form
// of the file is the writer's: CAsciiFbxBuilder writes the text form,
// CBinaryFbxBuilder the binary one.
//
// Use, once per file: construct; optionally SetDefaultCamera and
// SetGlobalSettings; BeginDocument
// (false: the file cannot be created, stop); the bones (AddBone, AddBonePose
// when deformers are written); the meshes (AddMesh; AddMeshPose and AddSkin for
// a skinned mesh; LinkMaterial for its materials); WriteBindPose when deformers
// are written; AddMaterial for every material; EndDocument. Objects appear in
// the file in the order of the calls. The new file replaces an old one only
// when EndDocument succeeds.
#pragma once

#include "fbx/fbx_matrix.h"
#include "fbx/fbx_node_writer.h"
#include "fbx/fbx_output_stream.h"
#include "fbx/scene_records.h"
#include "fbx/skin_info_extractor.h"
#include "model/attribute_roles.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CompactFbxBuilder {

// What an object id's kind field says.
enum class ObjectKind : int {
    BoneModel = 0,
    BoneAttribute = 1,
    MeshModel = 2,
    Geometry = 3,
    Material = 4,
    Texture = 5,
    Video = 6,
    BindPose = 7,
    SkinDeformer = 8,
    Cluster = 9,
};

constexpr std::uint64_t kDocumentId = 1700386471;
constexpr std::uint64_t kRootId = 0;

struct TimeStamp {
    std::uint16_t Year = 1970;
    std::uint16_t Month = 1;
    std::uint16_t Day = 1;
    std::uint16_t Hour = 0;
    std::uint16_t Minute = 0;
    std::uint16_t Second = 0;
    std::uint16_t Millisecond = 0;
};

// "ASCII FBX Builder version 2020.10", followed by a space and the build's
// maker credit when it has one.
std::string creatorBanner();

// The local calendar time of `secondsSinceEpoch` in the stamp's form
// (Millisecond = (seconds & 1000) % 1000).
TimeStamp timeStampOf(std::int64_t secondsSinceEpoch);

// The axis and unit properties of the global settings. The defaults are
// what a file says without other settings: Y up, X right, Z toward the
// viewer, one unit a centimetre.
struct FbxGlobalSettings {
    std::int32_t UpAxis = 1;
    std::int32_t UpAxisSign = 1;
    std::int32_t FrontAxis = 2;
    std::int32_t FrontAxisSign = 1;
    std::int32_t CoordAxis = 0;
    std::int32_t CoordAxisSign = 1;
    std::int32_t OriginalUpAxis = 2;
    std::int32_t OriginalUpAxisSign = 1;
    double UnitScaleFactor = 1;
    double OriginalUnitScaleFactor = 1;

    bool operator==(const FbxGlobalSettings &o) const;
    bool operator!=(const FbxGlobalSettings &o) const { return !(*this == o); }
};

// The settings of axis system code 0-6 and unit code 0-8 (other codes:
// the default axes, 100 units a centimetre).
FbxGlobalSettings globalSettingsOf(int axisSystem, int unitCode);

// A contiguous run of values: one array of a geometry as the builder writes it.
template <typename T>
struct ArrayValues {
    const T *Data = nullptr;
    std::size_t Count = 0;
    bool empty() const { return Count == 0; }
};

// The arrays of one geometry, handed to the builder one at a time in the
// order of the file. This base hands out the arrays the geometry holds; a
// derived source may make each array only when it is asked for and drop it
// when the next one is, so that one array at a time is in memory. An empty
// array is an absent attribute, as in SceneGeometry.
class GeometrySource {
public:
    enum class Array { Vertices, PolygonVertexIndex, Normals, Binormals, Tangents, Colors, UVSet, Materials };
    // The array that holds a role's values, and the role an array holds
    // (none for the polygon vertex index and the materials).
    static Array arrayOf(AttributeRole role);
    static std::optional<AttributeRole> roleOf(Array array);

    explicit GeometrySource(const SceneGeometry &geometry) : m_geometry(geometry) {}
    virtual ~GeometrySource() = default;
    GeometrySource(const GeometrySource &) = delete;
    GeometrySource &operator=(const GeometrySource &) = delete;

    // Index, Color, the UV sets' names and (once the Materials array was
    // taken) MaterialMapping; the arrays it holds are not read from here.
    const SceneGeometry &geometry() const { return m_geometry; }
    // The values of `array` (Vertices, Normals, Binormals, Tangents, Colors,
    // UVSet: of set `uvSet`), valid until the next call of either function.
    virtual ArrayValues<double> doubles(Array array, std::size_t uvSet = 0);
    // PolygonVertexIndex or Materials, valid like doubles().
    virtual ArrayValues<std::int32_t> ints(Array array);

    // How the values doubles(array, uvSet) gave last meet the polygons: per
    // vertex, or per polygon vertex directly or through Index (one entry per
    // polygon vertex). Valid until the next doubles() or ints().
    // Where packing is allowed, a source may pack values given per polygon
    // vertex to the distinct ones and index them: Values are then written in
    // place of those doubles() gave.
    struct LayerMapping {
        bool ByPolygonVertex = false;
        ArrayValues<std::int32_t> Index;  // empty: "Direct"
        ArrayValues<double> Values;       // empty: the values doubles() gave
    };
    virtual LayerMapping mapping(Array array, std::size_t uvSet = 0);

    // Set by the builder before the first array is taken.
    void allowPacking(bool allowed) { m_packingAllowed = allowed; }
    bool packingAllowed() const { return m_packingAllowed; }

private:
    const SceneGeometry &m_geometry;
    bool m_packingAllowed = false;
};

class CFbxBuilderBase {
public:
    virtual ~CFbxBuilderBase();
    CFbxBuilderBase(const CFbxBuilderBase &) = delete;
    CFbxBuilderBase &operator=(const CFbxBuilderBase &) = delete;

    // ---- writing ----------------------------------------------------------------
    // Creates the file and writes everything up to the objects. False when the
    // file cannot be opened for writing; then nothing is written.
    bool BeginDocument();
    // Ends the objects, writes the connections, fills in the counts and
    // commits the file. False when any write failed or the file could not be
    // committed; the old file (if any) then stays as it was.
    bool EndDocument();
    void WriteBindPose();
    // One skin deformer for mesh `meshIndex` and one cluster per bone the
    // extractor's influences weight, bound with mesh pose node `meshPoseIndex`
    // and the bone pose nodes of bones firstBone, firstBone + 1, ...
    void AddSkin(CSkinInfoExtractorBase &extractor, int meshIndex, int meshPoseIndex, int firstBone);
    void WriteGeometry(const SceneGeometry &geometry);
    // The geometry object, each array taken from `source` just before it is written.
    void WriteGeometry(GeometrySource &source);
    void WriteModel(const SceneNode &node, bool isLimb);
    void WriteLimbNodeAttribute(const SceneNode &node);
    void WriteSkinDeformer(int meshIndex);
    void WriteCluster(const ClusterRecord &record);
    void WriteMaterial(const SceneMaterial &material);
    // The texture's video, then the texture.
    void WriteTexture(const SceneTexture &texture);

    // ---- scene assembly ---------------------------------------------------------
    // 0 "Producer Perspective", 1 Top, 2 Front, 3 Back, 4 Right, 5 Left,
    // 6 Bottom; other codes change nothing.
    void SetDefaultCamera(int viewCode);
    // The axes and unit the global settings state (before BeginDocument;
    // the construction's axis system and unit code until then).
    void SetGlobalSettings(const FbxGlobalSettings &settings) { m_globalSettings = settings; }
    const FbxGlobalSettings &GlobalSettings() const { return m_globalSettings; }
    void AddBone(const SceneNode &node);
    void AddMesh(const SceneNode &node, const SceneGeometry &geometry);
    void AddMesh(const SceneNode &node, GeometrySource &source);
    void LinkMaterial(const SceneMaterial &material, const SceneNode &meshNode);
    void AddMaterial(const SceneMaterial &material);
    void AddBonePose(const Matrix4 &matrix, int nodeIndex, int parentIndex);
    void AddMeshPose(const SceneNode &meshNode);

    // IdBase + kind * 2^24 + index + 1, in unsigned 64-bit arithmetic. The
    // index of a cluster is its running number in the file (two meshes
    // skinned by one bone have a cluster each); of every other object its
    // mesh, bone or table index.
    std::uint64_t ObjectId(ObjectKind kind, int index) const;
    // The parent id of a model: the root for -1, else the bone model.
    std::uint64_t ParentId(int parentIndex) const;

    // The creation time: the override when one is set, else the local time now.
    TimeStamp GetTimeStamp() const;
    void SetTimeStampOverride(const std::optional<TimeStamp> &stamp) { m_timeStampOverride = stamp; }

    // Bytes collected before each write to the file (see FbxOutputStream).
    void SetFlushThreshold(std::size_t bytes) { m_stream.setFlushThreshold(bytes); }
    // How large arrays are formatted in parallel (see FbxOutputStream).
    void SetArrayChunking(std::size_t chunkValues, unsigned threads) { m_stream.setArrayChunking(chunkValues, threads); }

    const std::string &DefaultCamera() const { return m_defaultCamera; }
    // A write has failed so far.
    bool failed() const { return m_stream.failed(); }
    // Why the file could not be created or written, naming it.
    QString errorString() const { return m_stream.errorString(); }

    // Counters and lists, as they stand.
    int TotalCount() const { return m_totalCount; }
    int ModelCount() const { return m_modelCount; }
    int GeometryCount() const { return m_geometryCount; }
    int MaterialCount() const { return m_materialCount; }
    int TextureCount() const { return m_textureCount; }
    int VideoCount() const { return m_videoCount; }
    int NodeAttributeCount() const { return m_nodeAttributeCount; }
    int SkinCount() const { return m_skinCount; }
    int ClusterCount() const { return m_clusterCount; }
    int DeformerCount() const { return m_deformerCount; }
    int PoseCount() const { return m_poseCount; }
    const std::vector<PoseNodeRecord> &BonePoseNodes() const { return m_bonePoseNodes; }
    const std::vector<PoseNodeRecord> &MeshPoseNodes() const { return m_meshPoseNodes; }
    // In writing order: hierarchy, geometry, deformer, material, video, texture links.
    std::vector<ConnectionRecord> AllConnections() const;

protected:
    // axisSystem 0-6 picks the axis properties of the global settings,
    // unitCode 0-8 the unit scale (globalSettingsOf); the three flags say
    // which optional object types the definitions declare. The file is
    // written through the writer `makeWriter` makes over the builder's stream.
    using WriterMaker = std::unique_ptr<FbxNodeWriter> (*)(FbxOutputStream &stream);
    CFbxBuilderBase(WriterMaker makeWriter, const QString &outputPath, int axisSystem, int unitCode,
                    bool writeSkeleton, bool writeDeformers, bool writeTextures);

    FbxNodeWriter &writer() { return *m_writer; }

private:
    // The bone pose node of bone `nodeIndex`, or null when there is none.
    const PoseNodeRecord *FindBonePose(int nodeIndex) const;

    // The layer elements a geometry has, in the order of the file.
    struct GeometryLayers {
        std::vector<const SceneUVSet *> UVSets;  // the sets with values, numbered without gaps
        unsigned Roles = 0;  // roleBit of every other role with a layer element
    };
    // The layer element of every role with values (fbxLayerRoles: normals,
    // binormals, tangents, colours, the UV sets), each with the mapping the
    // source gives it.
    GeometryLayers WriteLayerElements(GeometrySource &source);
    void WriteLayerElement(GeometrySource &source, GeometrySource::Array array, std::size_t uvSet,
                           std::string_view element, int index, std::string_view name,
                           std::string_view arrayName, std::string_view indexName, const ArrayValues<double> &v);
    void WriteLayer(int index, const GeometryLayers *first);
    void WriteLayerEntry(std::string_view element, int typedIndex);
    void WriteHeader();
    void WriteGlobalSettings();
    void WriteDefinitions();
    void WriteDefinition(std::string_view type, int *slot, bool close = true);
    void WritePoseNode(const PoseNodeRecord &record);
    void WriteConnections();
    void WriteConnection(const ConnectionRecord &record);
    void PatchCounts();
    void PatchCount(int slot, int count);

    // ---- node shapes ----
    void Node(std::string_view name) { m_writer->beginNode(name); }
    void End() { m_writer->endNode(); }
    void KeyInt(std::string_view key, std::int32_t v);
    void KeyInt64(std::string_view key, std::int64_t v);
    void KeyDouble(std::string_view key, double v);
    void KeyString(std::string_view key, std::string_view v);
    void KeyName(std::string_view key, std::string_view cls, std::string_view v);
    void KeyEmpty(std::string_view key);
    template <typename T>
    void KeyArray(std::string_view key, const T *values, std::size_t count);
    void ObjectNode(std::string_view cls, std::uint64_t id, std::string_view prefix, std::string_view name,
                    std::string_view subclass);
    // A "P" node: name, type, label and flags, then the caller's values.
    void Property(std::string_view name, std::string_view type, std::string_view label, std::string_view flags);
    void PropertyInt(std::string_view name, std::string_view type, std::string_view label, std::string_view flags,
                     std::int32_t v);
    void PropertyDouble(std::string_view name, std::string_view type, std::string_view label,
                        std::string_view flags, double v);
    void PropertyVector(std::string_view name, std::string_view type, std::string_view label,
                        std::string_view flags, const Vector3 &v);
    void PropertyText(std::string_view name, std::string_view type, std::string_view label,
                      std::string_view flags, std::string_view text);

    static void Link(std::vector<ConnectionRecord> &list, std::uint64_t child, std::uint64_t parent,
                     const char *type = "OO", const std::string &property = std::string());

    // Construction parameters.
    QString m_outputPath;
    bool m_writeSkeleton;
    bool m_writeDeformers;
    bool m_writeTextures;
    FbxGlobalSettings m_globalSettings;

    std::string m_defaultCamera = "Producer Perspective";
    Vector3 m_skeletonColor{1, 0, 0};
    FbxOutputStream m_stream;
    std::unique_ptr<FbxNodeWriter> m_writer;
    std::optional<TimeStamp> m_timeStampOverride;
    std::uint64_t m_idBase = 0;

    int m_totalCount = 1;  // the global settings
    int m_modelCount = 0;
    int m_geometryCount = 0;
    int m_materialCount = 0;
    int m_textureCount = 0;
    int m_videoCount = 0;
    int m_nodeAttributeCount = 0;
    int m_skinCount = 0;
    int m_clusterCount = 0;
    int m_deformerCount = 0;
    int m_poseCount = 0;
    int m_nextCluster = 0;  // the index of the next cluster's object id

    // The writer's count slots; -1 until written.
    struct CountSlots {
        int Total = -1;
        int Model = -1;
        int Geometry = -1;
        int Material = -1;
        int Texture = -1;
        int Video = -1;
        int NodeAttribute = -1;
        int Deformer = -1;
        int Pose = -1;
    } m_slots;

    std::vector<PoseNodeRecord> m_bonePoseNodes;
    std::vector<PoseNodeRecord> m_meshPoseNodes;

    std::vector<ConnectionRecord> m_hierarchyLinks;
    std::vector<ConnectionRecord> m_geometryLinks;
    std::vector<ConnectionRecord> m_deformerLinks;
    std::vector<ConnectionRecord> m_materialLinks;
    std::vector<ConnectionRecord> m_videoLinks;
    std::vector<ConnectionRecord> m_textureLinks;
};

}  // namespace CompactFbxBuilder
