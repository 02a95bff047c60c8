// CMeshExtractor: the decoding engine.
//
// Contract. The readers trust their parameters: they run only on a list that
// has passed checkParams, with the statistics of that check (the engine that
// ran it, or one that took them over with adoptStatistics from the
// CheckedList the check returned: extract/checked_list.h). Runs that do not
// fit their file are refused by the rule the checks use (vertex_layout.h). Mistakes of the caller (a mesh index out of range, an absent
// attribute) give std::nullopt and touch nothing. A source file that cannot be
// opened when a reader runs also gives std::nullopt, never an array of
// undefined contents.
//
// The operations live in focused source files:
//   mesh_extractor.cpp           construction, state, strided reads
//   mesh_extractor_read.cpp      vertex attribute readers
//   mesh_extractor_polygons.cpp  polygon decoding, material groups
//   mesh_extractor_check.cpp     statistics and checks
//   mesh_extractor_export.cpp    FBX export (a thin wrapper over fbx/fbx_export.h)
#pragma once

#include "extract/element_types.h"
#include "extract/extract_error.h"
#include "model/parameter_list.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class SourceFile;
class CheckedList;
enum class AttributeRole : int;

struct SkinInfluence {
    std::int32_t VertexIndex = 0;
    std::int32_t BoneIndex = 0;
    double Weight = 0.0;
};

// One run of bytes a reader read: Count elements of Bytes bytes each, the
// first at Start and every next one Stride bytes after the one before.
struct ReadSpan {
    qint64 Start = 0;
    qint64 Stride = 0;
    qint64 Count = 0;
    qint64 Bytes = 0;
    qint64 end() const { return Count > 0 ? Start + (Count - 1) * Stride + Bytes : Start; }
};

// The lowest start and highest end byte offset a read touched; -1 when
// nothing was read.
struct ByteRange {
    qint64 Start = -1;
    qint64 End = -1;
    void widen(qint64 start, qint64 end)
    {
        if (Start < 0 || start < Start)
            Start = start;
        if (End < 0 || end > End)
            End = end;
    }
};

// The runs one read call read, in reading order, and their byte range.
struct ReadRuns {
    std::vector<ReadSpan> Spans;
    ByteRange Range;
    // A run of `count` elements of `bytes` bytes, `stride` apart from
    // `start`, that ended at `end`.
    void note(qint64 start, qint64 end, qint64 stride, qint64 count, qint64 bytes)
    {
        Range.widen(start, end);
        if (count > 0 && bytes > 0)
            Spans.push_back(ReadSpan{start, stride, count, bytes});
    }
};

// What every stateless read gives besides its values: its error (Kind None
// when it read) and the runs it read. A read's error says why it gave
// nothing: NotPresent is the caller's mistake (no such mesh, the mesh does
// not store the attribute, a set has no record or no known type); the others
// concern the bytes, with the mesh, the vertex set (Where.Set), the
// attribute (Field) and the byte address where they apply.
struct ReadOutcome {
    ExtractError Error;
    ReadRuns Runs;
    bool ok() const { return Error.ok(); }
};

// A mesh's polygons decoded: the vertex indices in FBX form (the last index
// of a polygon stored as its complement), the counts, and the runs read: one
// per polygon set read from the file (per corner of the repeat where indices
// have excess bytes), none for implicit polygons.
struct PolygonDecode : ReadOutcome {
    std::vector<std::int32_t> Indices;
    int IndexCount = 0;
    int PolygonCount = 0;
    std::vector<int> SetPolygonCounts;  // polygons of each polygon set
};

// Positions, x, y, z per vertex, with the scaling divisor the read applied
// (integer sets: the unit divisor; a bounding box fit: its per-axis divisor).
struct PositionRead : ReadOutcome {
    std::vector<double> Values;
    std::optional<Vec3> ScalingDivisor;
};
// PerVertexBoneCount weights (or indices) per vertex, over every vertex set.
struct BlendWeightRead : ReadOutcome {
    std::vector<double> Values;
};
struct BlendIndexRead : ReadOutcome {
    std::vector<std::int32_t> Values;
};
// One influence per weight and index; the runs are the indices' (read last).
struct SkinInfluenceRead : ReadOutcome {
    std::vector<SkinInfluence> Influences;
    int BoneCount = 0;  // highest bone index with a nonzero weight, plus one
};

// One material slot per polygon (see the material groups notes in the
// implementation) and the ascending distinct material ids the slots name.
struct MaterialGroupRead : ReadOutcome {
    std::vector<std::int32_t> Slots;
    bool AllSame = false;
    std::vector<int> Used;
};

// The stateless readers: each reads only the list and its sources and
// remembers nothing; the engine's readers below are thin wrappers.
PositionRead readMeshPositions(const ParameterList &list, int mesh, double unitDivisor);
BlendWeightRead readMeshBlendWeights(const ParameterList &list, int mesh);
BlendIndexRead readMeshBlendIndices(const ParameterList &list, int mesh);
SkinInfluenceRead readMeshSkinInfluences(const ParameterList &list, int mesh);
// Needs the decoded polygon counts a check writes into the list it hands on.
MaterialGroupRead resolveMeshMaterialGroups(const ParameterList &list, int mesh);

// Decodes the polygons of mesh `mesh`. Reads only the list; remembers nothing.
// Fails (with no indices) when the mesh is out of range (NotPresent), its
// polygons do not fit their file or do not decode; the error names the
// polygon set where one is at fault.
PolygonDecode decodeMeshPolygons(const ParameterList &list, int mesh);
// The decoded counts, written where the list keeps them (what a check does
// for the list it hands on).
void storeDecodedCounts(MeshParamSet &mesh, const PolygonDecode &decoded);

// The two UV set labels a material's maps were found to use in one check run.
struct MaterialUVLabel {
    QString Diffuse;
    QString Normal;
};

// Whether the engine takes `divisor` as its unit divisor: 1 to 65536 inclusive.
inline bool isUnitDivisor(double divisor) { return divisor >= 1.0 && divisor <= 65536.0; }

// What a check run found out about the list besides its verdict.
struct CheckStatistics {
    bool HasSkeleton = false;
    bool ExportSkin = false;
    bool HasTextures = false;
    bool NeedsDefaultMaterial = false;
    std::array<bool, kSourceCount> SourceAvailable{};
    std::array<qint64, kSourceCount> SourceSize{};
    std::vector<int> InfluenceCounts;  // per mesh
    std::vector<MaterialUVLabel> MaterialUVLabels;  // per material
    double UnitDivisor = 4096.0;
    Vec3 ScalingDivisor{0, 0, 0};

    int influenceCount(int mesh) const
    {
        return mesh >= 0 && static_cast<std::size_t>(mesh) < InfluenceCounts.size()
                   ? InfluenceCounts[static_cast<std::size_t>(mesh)]
                   : 0;
    }
};

class CMeshExtractor {
public:
    CMeshExtractor();
    CMeshExtractor(const CMeshExtractor &) = delete;
    CMeshExtractor &operator=(const CMeshExtractor &) = delete;

    // ---- unit divisor and strided reads --------------------------------------
    // Accepts 1 to 65536 inclusive; otherwise keeps the old value and returns false.
    bool setUnitDivisor(double divisor);
    double unitDivisor() const { return m_stats.UnitDivisor; }
    const Vec3 &scalingDivisor() const { return m_stats.ScalingDivisor; }

    // Reads vertexCount runs of elementWidth * componentsPerVertex bytes, moving
    // forward by stride - run bytes before every run but the first. The stream
    // must stand at the first vertex. False (nothing read) when the capacity is
    // less than run * vertexCount or the stride is shorter than the run.
    static bool readStridedElements(void *buffer, std::size_t capacity, int vertexCount, int stride, int elementWidth,
                             int componentsPerVertex, SourceFile &stream, bool bigEndian);

    // ---- vertex attribute readers ---------------------------------------------
    std::optional<std::vector<double>> readPositions(const ParameterList &list, int mesh);
    // which: 0 normal, 1 tangent, 2 binormal.
    std::optional<std::vector<double>> readTbnVectors(const ParameterList &list, int mesh, int which);
    std::optional<std::vector<double>> readNormals(const ParameterList &list, int mesh)
    {
        return readTbnVectors(list, mesh, 0);
    }
    std::optional<std::vector<double>> readTangents(const ParameterList &list, int mesh)
    {
        return readTbnVectors(list, mesh, 1);
    }
    std::optional<std::vector<double>> readBinormals(const ParameterList &list, int mesh)
    {
        return readTbnVectors(list, mesh, 2);
    }
    std::optional<std::vector<double>> readTexcoords(const ParameterList &list, int mesh, int uvSet);
    // Always 4 components per vertex (r, g, b, a).
    std::optional<std::vector<double>> readColors(const ParameterList &list, int mesh);
    std::optional<std::vector<double>> readBlendWeights(const ParameterList &list, int mesh, int *count = nullptr);
    std::optional<std::vector<std::int32_t>> readBlendIndices(const ParameterList &list, int mesh,
                                                              int *count = nullptr);
    std::optional<std::vector<SkinInfluence>> readSkinInfluences(const ParameterList &list, int mesh,
                                                                 int *boneCount = nullptr);

    // Lowest start and highest end byte offset the last reader touched; -1 when
    // nothing was read.
    void addressRange(qint64 &start, qint64 &end) const
    {
        start = m_startAddress;
        end = m_endAddress;
    }

    // The runs the last reader call read, in reading order: one per vertex set
    // (the vertex readers, decodePolygons) or per material index stream
    // (resolveMaterialGroups). Their union is the address range. The runs of
    // polygon indices with excess bytes are one per corner of the repeat.
    const std::vector<ReadSpan> &readSpans() const { return m_readSpans; }

    // ---- polygons ----------------------------------------------------------------
    // decodeMeshPolygons, its runs noted as this engine's read spans.
    std::optional<std::vector<std::int32_t>> decodePolygons(const ParameterList &list, int mesh,
                                                            int *indexCount = nullptr, int *polygonCount = nullptr);
    // Triangle indices over n consecutive vertices, appended to `target`.
    // Returns the number of indices written.
    static int generateImplicitIndices(int n, bool strip, std::vector<std::int32_t> &target);

    // One material slot per polygon; see the material groups notes in the
    // implementation. usedMaterials receives the ascending distinct ids.
    std::optional<std::vector<std::int32_t>> resolveMaterialGroups(const ParameterList &list, int mesh,
                                                                   bool *allSame = nullptr,
                                                                   std::vector<int> *usedMaterials = nullptr);

    // ---- checks and statistics --------------------------------------------------
    void reset();
    bool buildStatistics(ParameterList &list);
    std::uint32_t measureSources(const ParameterList &list);
    std::uint32_t checkMesh(ParameterList &list, int mesh, bool allowFewVertices, bool allowMissingRecords,
                            bool allowPartialTriangles);
    std::uint32_t checkBones(const ParameterList &list);
    // The attributes of a mesh stored per corner or with their own index
    // stream, against its decoded polygons (FBX form, cornerCount entries).
    std::uint32_t checkMappedAttributes(const ParameterList &list, int mesh, const std::int32_t *corners,
                                        std::size_t cornerCount);
    std::uint32_t checkParams(ParameterList &list, bool allowFewVertices, bool allowMissingRecords,
                              bool allowPartialTriangles);
    // reset, buildStatistics and checkParams with `options`' relaxations,
    // giving the failure as a value (its place also kept as errorLocation()).
    ExtractError runCheck(ParameterList &list, const CheckOptions &options);

    bool hasSkeleton() const { return m_stats.HasSkeleton; }
    bool exportSkin() const { return m_stats.ExportSkin; }
    bool hasTextures() const { return m_stats.HasTextures; }
    bool needsDefaultMaterial() const { return m_stats.NeedsDefaultMaterial; }
    bool sourceAvailable(SourceSlot slot) const { return m_stats.SourceAvailable[slotIndex(slot)]; }
    qint64 sourceSize(SourceSlot slot) const { return m_stats.SourceSize[slotIndex(slot)]; }
    const std::vector<int> &influenceCounts() const { return m_stats.InfluenceCounts; }
    int influenceCount(int mesh) const;
    const std::vector<MaterialUVLabel> &materialUVLabels() const { return m_stats.MaterialUVLabels; }
    std::vector<MaterialUVLabel> &materialUVLabels() { return m_stats.MaterialUVLabels; }
    const ErrorLocation &errorLocation() const { return m_errorLocation; }
    // Takes over the statistics and the unit divisor of an earlier check run,
    // so the readers can run on the list that run checked.
    void adoptStatistics(const CheckStatistics &statistics);
    // What the last check run found.
    const CheckStatistics &statistics() const { return m_stats; }

    // ---- export ------------------------------------------------------------------
    // Writes the checked list as one FBX text file (see fbx/fbx_export.h).
    // False when the file cannot be written; `error` then receives why.
    bool exportFbx(const CheckedList &checked, const QString &path, bool uvLayout, bool withSkin,
                   QString *error = nullptr);

    // ---- skeleton tools (mesh_extractor_bones.cpp) ------------------------------
    // A flat skeleton, one bone per bone index the skinned meshes name, each at
    // the centre of the vertices it weights positively ("Bone-<i>"; a bone no
    // vertex weights sits at the origin as "Bone-<i>-Unused"). Runs the checks
    // of every skinned mesh first. Nothing when no mesh has skinning info, when
    // a skinned mesh fails its check (`failedCheck` receives the code, and
    // errorLocation() says where) or when the influences name more than
    // kMaxGeneratedBones bones.
    static constexpr int kMaxGeneratedBones = 65536;
    std::optional<std::vector<std::optional<BoneNode>>> generateBones(const ParameterList &list,
                                                                      std::uint32_t *failedCheck = nullptr);

private:
    // What the last check run found (or what adoptStatistics took over).
    CheckStatistics m_stats;
    qint64 m_startAddress = -1;
    qint64 m_endAddress = -1;
    ErrorLocation m_errorLocation;

    std::vector<ReadSpan> m_readSpans;

    // The table-driven reader (extract/corner_attributes.h) for values one
    // per vertex, its runs noted as this engine's read spans.
    std::optional<std::vector<double>> readVertexAttribute(const ParameterList &list, int mesh, AttributeRole role,
                                                           int uvSet);
    void widenAddressRange(qint64 start, qint64 end);
    void resetAddressRange();
    // Takes over a stateless read's runs and range as the last reader call's.
    void noteSpans(const std::vector<ReadSpan> &spans, const ByteRange &range);
    // The same for a read's outcome: a caller's mistake touches nothing.
    // True when the read succeeded.
    bool adoptRuns(const ReadOutcome &read)
    {
        if (read.Error.Kind == ErrorKind::NotPresent)
            return false;
        noteSpans(read.Runs.Spans, read.Runs.Range);
        return read.ok();
    }
    // Widens the address range to start .. end and records the run.
    void noteRun(qint64 start, qint64 end, qint64 stride, qint64 count, qint64 bytes);
    // Keeps a check's place as errorLocation() and gives its code.
    std::uint32_t noteCheck(const ExtractError &error);
};
