// The FBX scene builder.
//
// A builder writes one scene into one file in a single pass: every object is
// written the moment it is added, and only the connections, the pose nodes,
// the object counters and the positions of the count placeholders stay in
// memory until EndDocument, which writes the connections and fills in the
// counts. CFbxBuilderBase owns that state, the identifier rule and the skin
// algorithm; the text itself comes from CAsciiFbxBuilder.
//
// Use, once per file: construct; optionally SetDefaultCamera; BeginDocument
// (false: the file cannot be created, stop); the bones (AddBone, AddBonePose
// when deformers are written); the meshes (AddMesh; AddMeshPose and AddSkin for
// a skinned mesh; LinkMaterial for its materials); WriteBindPose when deformers
// are written; AddMaterial for every material; EndDocument. Objects appear in
// the file in the order of the calls. The new file replaces an old one only
// when EndDocument succeeds.
#pragma once

#include "fbx/fbx_matrix.h"
#include "fbx/fbx_output_stream.h"
#include "fbx/scene_records.h"
#include "fbx/skin_info_extractor.h"

#include <QString>

#include <cstdint>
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

// The local calendar time of `secondsSinceEpoch` in the stamp's form
// (Millisecond = (seconds & 1000) % 1000).
TimeStamp timeStampOf(std::int64_t secondsSinceEpoch);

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
    struct LayerMapping {
        bool ByPolygonVertex = false;
        ArrayValues<std::int32_t> Index;  // empty: "Direct"
    };
    virtual LayerMapping mapping(Array array, std::size_t uvSet = 0);

private:
    const SceneGeometry &m_geometry;
};

class CFbxBuilderBase {
public:
    // axisSystem 0-6 picks the axis properties of the global settings,
    // unitCode 0-8 the unit scale; the three flags say which optional object
    // types the definitions declare.
    CFbxBuilderBase(const QString &outputPath, int axisSystem, int unitCode, bool writeSkeleton,
                    bool writeDeformers, bool writeTextures);
    virtual ~CFbxBuilderBase();
    CFbxBuilderBase(const CFbxBuilderBase &) = delete;
    CFbxBuilderBase &operator=(const CFbxBuilderBase &) = delete;

    // ---- writing slots ----------------------------------------------------------
    // Creates the file and writes everything up to the objects. False when the
    // file cannot be opened for writing; then nothing is written.
    virtual bool BeginDocument() = 0;
    // Ends the objects, writes the connections, fills in the counts and
    // commits the file. False when any write failed or the file could not be
    // committed; the old file (if any) then stays as it was.
    virtual bool EndDocument() = 0;
    virtual void WriteBindPose() = 0;
    // One skin deformer for mesh `meshIndex` and one cluster per bone the
    // extractor's influences weight, bound with mesh pose node `meshPoseIndex`
    // and the bone pose nodes of bones firstBone, firstBone + 1, ...
    virtual void AddSkin(CSkinInfoExtractorBase &extractor, int meshIndex, int meshPoseIndex, int firstBone);
    void WriteGeometry(const SceneGeometry &geometry);
    // The geometry object, each array taken from `source` just before it is written.
    virtual void WriteGeometry(GeometrySource &source) = 0;
    virtual void WriteModel(const SceneNode &node, bool isLimb) = 0;
    virtual void WriteLimbNodeAttribute(const SceneNode &node) = 0;
    virtual void WritePoseNode(const PoseNodeRecord &record) = 0;
    virtual void WriteSkinDeformer(int meshIndex) = 0;
    virtual void WriteCluster(const ClusterRecord &record) = 0;
    virtual void WriteMaterial(const SceneMaterial &material) = 0;
    // The texture's video, then the texture.
    virtual void WriteTexture(const SceneTexture &texture) = 0;
    virtual void WriteConnections() = 0;
    virtual void WriteConnection(const ConnectionRecord &record) = 0;
    virtual void PatchCounts() = 0;

    // ---- scene assembly ---------------------------------------------------------
    // 0 "Producer Perspective", 1 Top, 2 Front, 3 Back, 4 Right, 5 Left,
    // 6 Bottom; other codes change nothing.
    void SetDefaultCamera(int viewCode);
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
    // The bone pose node of bone `nodeIndex`, or null when there is none.
    const PoseNodeRecord *FindBonePose(int nodeIndex) const;

    // The layer elements a geometry writes, in the order of the file; both
    // serializations share the order and differ only in how one element or
    // one layer entry is written.
    struct GeometryLayers {
        std::vector<const SceneUVSet *> UVSets;  // the sets with values, numbered without gaps
        bool Normals = false;
        bool Binormals = false;
        bool Tangents = false;
        bool Colors = false;
    };
    // One layer element: its values, and for "IndexToDirect" its index
    // array (indexName, indices; none for "Direct").
    virtual void LayerElement(std::string_view element, int index, std::string_view name, std::string_view mapping,
                              std::string_view reference, std::string_view arrayName, const double *values,
                              std::size_t count, std::string_view indexName, const std::int32_t *indices,
                              std::size_t indexCount) = 0;
    // LayerElement for `array` with the mapping the source gives it.
    void MappedLayerElement(GeometrySource &source, GeometrySource::Array array, std::size_t uvSet,
                            std::string_view element, int index, std::string_view name,
                            std::string_view arrayName, std::string_view indexName, const ArrayValues<double> &v);
    virtual void LayerEntry(std::string_view element, int typedIndex) = 0;
    // Normals, binormals, tangents, colours and the UV sets, each through LayerElement.
    GeometryLayers WriteLayerElements(GeometrySource &source);
    // The entries of layer 0 (the material's among them), each through LayerEntry.
    void WriteFirstLayerEntries(const GeometryLayers &layers);

    static void Link(std::vector<ConnectionRecord> &list, std::uint64_t child, std::uint64_t parent,
                     const char *type = "OO", const std::string &property = std::string());

    // Construction parameters.
    QString m_outputPath;
    int m_axisSystem;
    int m_unitCode;
    bool m_writeSkeleton;
    bool m_writeDeformers;
    bool m_writeTextures;

    std::string m_defaultCamera = "Producer Perspective";
    Vector3 m_skeletonColor{1, 0, 0};
    FbxOutputStream m_stream;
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

    // Stream positions of the count placeholders; -1 until written.
    struct Placeholders {
        std::int64_t Total = -1;
        std::int64_t Model = -1;
        std::int64_t Geometry = -1;
        std::int64_t Material = -1;
        std::int64_t Texture = -1;
        std::int64_t Video = -1;
        std::int64_t NodeAttribute = -1;
        std::int64_t Deformer = -1;
        std::int64_t Pose = -1;
    } m_placeholders;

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
