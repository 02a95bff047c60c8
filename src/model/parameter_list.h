// The parameter list: where and how meshes lie in the source files.
//
// Records are plain value types. File addresses (record addresses, the
// relative address, the bounding box address, polygon and material index
// addresses) and polygon range ends are 64-bit, so sources beyond 4 GiB can
// be described; counts, strides and steps are what the engine holds (int).
//
// Records are plain value types. Copying a record copies everything it owns;
// optional sub-records are std::optional, sequences std::vector. Field names
// are the keys of the parameter list container file.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

using Vec3 = std::array<double, 3>;

// Source kinds in the order the container file and the multi sources dialog list them.
enum class SourceKind : int {
    PolygonVertexIndex = 0,
    VertexPosition,
    VertexNormal,
    VertexTexcoord,
    VertexTangent,
    VertexBinormal,
    VertexColor,
    VertexBlendWeight,
    VertexBlendIndex,
};

// Slots of ParameterList::SourceFiles and of the engine's per-source state
// (tangent and binormal come before texcoord here).
enum class SourceSlot : int {
    PolygonVertexIndex = 0,
    Position,
    Normal,
    Tangent,
    Binormal,
    Texcoord,
    Color,
    BlendWeight,
    BlendIndex,
};
constexpr int kSourceCount = 9;

constexpr int slotIndex(SourceSlot s) { return static_cast<int>(s); }
SourceSlot sourceSlotOf(SourceKind kind);
SourceKind sourceKindOf(SourceSlot slot);

enum class IndexType : int { UINT8 = 0, UINT16 = 1, INT32 = 2 };
enum class PolygonEncoding : int { Triangle = 0, TriangleStrip = 1, FbxNgon = 2 };
enum class ImplicitStorageMethod : int { Triangle = 0, TriangleStrip = 1 };
enum class MaterialGroupInfoType : int { None = -1, ByPolygonRange = 0, ByPolygonMaterialIndex = 1 };
enum class InvertAxis : int { None = 0, X = 1, Y = 2, Z = 3 };
// The axis that points up in the source's data. Every output is Y up: Z-up
// data is turned (x, y, z) -> (x, z, -y), a rotation, so nothing is mirrored.
enum class SourceUpAxis : int { Y = 0, Z = 1 };
// The length one unit of the source's positions stands for.
enum class SourceUnit : int { Metre = 0, Centimetre, Millimetre, Inch };
// Values outside 0..7 are kept as they are (they divide by 1).
enum class UVFactor : int { Auto = 0, F64k, F32k, F16k, F8k, F4k, F2k, F1k };

// Type lists of the attribute kinds; DataType fields are indices into them.
const QStringList &positionTypeNames();  // "Double" ... "UInt21"
const QStringList &tbnTypeNames();       // normal, tangent, binormal
const QStringList &colorTypeNames();     // colour, blend weight
const QStringList &texcoordTypeNames();  // texcoord and the shared type of a vertex set
const QStringList &indexTypeNames();     // "UINT8", "UINT16", "INT32"
const QStringList &polygonEncodingNames();
const QStringList &implicitStorageNames();
const QStringList &materialGroupTypeNames();  // index 0 = ByPolygonRange
const QStringList &invertAxisNames();
const QStringList &sourceUpAxisNames();  // "Y", "Z"
const QStringList &sourceUnitNames();    // "m", "cm", "mm", "in"
// Metres per unit, and the FBX unit scale (centimetres per unit).
double metresPerUnit(SourceUnit unit);
double centimetresPerUnit(SourceUnit unit);
const QStringList &uvFactorNames();           // file form: "Auto", "1/64k", ...
const QStringList &uvFactorPanelNames();      // panel form: "Auto", "1/65536", ...

// How an attribute's values meet the polygons.
//   PerVertex: one value per vertex (the vertex set's run).
//   PerCorner: one value per polygon corner, in the corner order of the decoded
//     polygons (after strips and restarts). With CornerStep 0 corner c of the
//     whole polygon stream lies at Address + c x Stride; otherwise corner k of
//     polygon p lies at Address + p x Stride + k x CornerStep (values kept
//     inside each polygon's record).
//   Indexed: Count values at Address + i x Stride, and an index stream of its
//     own (IndexRec) with one index per corner, read in the polygon set's
//     encoding.
enum class AttributeMapping : int { PerVertex = 0, PerCorner = 1, Indexed = 2 };
const QStringList &attributeMappingNames();  // "PerVertex", "PerCorner", "Indexed"

// The own index stream of an Indexed attribute. Its count and encoding are
// the polygon set's; excess bytes as in a polygon set.
struct CornerIndexRecord {
    std::int64_t Address = 0;
    IndexType DataType = IndexType::UINT16;
    bool HasExcessBytes = false;
    std::array<int, 3> ExcessBytes{0, 0, 0};
};

struct AttributeRecord {
    std::int64_t Address = 0;
    int Stride = 0;
    int DataType = 0;
    AttributeMapping Mapping = AttributeMapping::PerVertex;
    int CornerStep = 0;     // PerCorner: bytes between the corners of one polygon's record; 0: a record per corner
    int ComponentStep = 0;  // bytes between the components of one value; 0: the element width
    int Count = 0;          // Indexed: values in the array
    std::optional<CornerIndexRecord> IndexRec{};  // Indexed: the corners' index stream

    // The record holds values in today's per-vertex layout.
    bool plainPerVertex() const { return Mapping == AttributeMapping::PerVertex && ComponentStep == 0; }
};

struct IndexStreamRecord {
    int Count = 0;
    std::int64_t Address = 0;
    IndexType DataType = IndexType::UINT16;
};

struct VertexParamSet {
    int VertexCount = 0;
    int PerVertexBoneCount = 0;
    bool HasImplicitWeight = false;
    bool HasBoneIndexMapping = false;
    bool UseUserDefinedIndices = false;
    bool IsRelative = false;
    bool IsSameStride = false;
    bool IsSameType = false;
    bool IsBlendInfoAddressRelative = false;
    std::int64_t RelativeAddress = 0;
    int Stride = 0;
    int DataType = 1;  // "Float"
    bool BoundingConstraint = false;
    std::int64_t BoundingBoxAddress = 0;
    std::vector<UVFactor> UVFactors;
    std::optional<AttributeRecord> PositionRec;
    std::optional<AttributeRecord> NormalRec;
    std::optional<AttributeRecord> TangentRec;
    std::optional<AttributeRecord> BinormalRec;
    std::vector<AttributeRecord> TexcoordRecs;
    std::optional<AttributeRecord> ColorRec;
    std::optional<AttributeRecord> BlendWeightRec;
    std::optional<AttributeRecord> BlendIndexRec;
    std::optional<IndexStreamRecord> MappingBoneIndexRec;
    std::vector<int> MappingBoneIndices;
};

struct PolygonParamSet {
    bool IsImplicit = false;
    int PolygonVertexIndexCount = 0;
    PolygonEncoding Encoding = PolygonEncoding::Triangle;
    int DecodedPolygonCount = 0;
    std::int64_t Address = 0;
    bool HasExcessBytes = false;
    std::array<int, 3> ExcessBytes{0, 0, 0};
    IndexType DataType = IndexType::UINT16;
    bool HasRestartFlag = false;
    bool EnableZeroCalibration = false;
    bool EnableZeroAccumulation = false;
    // The set's faces are wound the other way round from what every output
    // expects (counter-clockwise seen from outside): their corners are
    // reversed when decoded.
    bool ReverseWinding = false;
    // Material group description.
    ::MaterialGroupInfoType MaterialGroupInfoType = ::MaterialGroupInfoType::None;
    std::vector<std::int64_t> PolygonRange;  // each group's end, in decoded polygons
    std::vector<int> MaterialIDs;
    std::optional<IndexStreamRecord> PolygonMaterialIndex;
};

struct MeshParamSet {
    QString MeshName;
    int VertexCount = 0;
    int PolygonCount = 0;
    int DecodedIndexCount = 0;
    bool IsImplicit = false;
    ::ImplicitStorageMethod ImplicitStorageMethod = ::ImplicitStorageMethod::Triangle;
    bool HasMaterialGroups = false;
    bool HasNormal = false;
    bool HasTangent = false;
    bool HasBinormal = false;
    bool HasTexcoord = false;
    bool HasColor = false;
    bool HasAlphaChannel = false;
    bool InverseColorStorage = false;
    bool HasSkinningInfo = false;
    bool InverseTBNStorage = false;
    bool FlipUV = false;
    int UVSetCount = 0;
    QStringList UVSetLabels;
    ::InvertAxis InvertAxis = ::InvertAxis::None;
    Vec3 Translation{0, 0, 0};
    Vec3 Rotation{0, 0, 0};
    Vec3 Scaling{1, 1, 1};
    std::vector<VertexParamSet> VertexParamSets;
    std::vector<PolygonParamSet> PolygonParamSets;
    // Computed fields: a field path ("VertexParamSets[0].PositionRec.Address")
    // and its expression text, in the order they were given. The numbers
    // above stay beside them (the values on the list's own source).
    std::vector<std::pair<QString, QString>> Expressions;
    // A mesh table: how many entries, the first entry's base and the next
    // entry's base from the current one, as expressions; Repeat empty: one
    // mesh.
    QString Repeat;
    QString Base;
    QString Next;

    bool isComputed() const { return !Expressions.empty() || !Repeat.isEmpty(); }
    // The expression of a field, or null.
    const QString *expression(const QString &path) const;
    // Sets (non-empty text) or removes (empty text) a field's expression.
    void setExpression(const QString &path, const QString &text);
};

struct TextureMapInfo {
    QString FileName;
    int UVSet = -1;  // -1: not given
};

struct MaterialInfo {
    QString MaterialName;
    std::array<int, 3> Color{255, 255, 255};
    std::optional<TextureMapInfo> DiffuseMap;
    std::optional<TextureMapInfo> NormalMap;
};

struct BoneNode {
    QString NodeName;
    int NodeIndex = 0;
    int ParentIndex = -1;
    Vec3 Translation{0, 0, 0};
    Vec3 Rotation{0, 0, 0};
    Vec3 Scaling{1, 1, 1};
};

class ParameterList {
public:
    bool IsBigEndian = false;
    bool IsMultiSource = false;
    SourceUpAxis UpAxis = SourceUpAxis::Y;
    // Not stated: positions are written as they are, with each format's
    // own unit (FBX centimetres, glTF metres), as lists without a unit
    // always were.
    std::optional<SourceUnit> Unit;
    QString SharedSource;
    std::array<QString, kSourceCount> SourceFiles;  // indexed by SourceSlot
    std::vector<MaterialInfo> Materials;
    std::vector<MeshParamSet> MeshParamSets;
    std::vector<std::optional<BoneNode>> BoneNodeList;  // slot index = NodeIndex

    void clear();
    void setSharedSource(const QString &name) { SharedSource = name; }
    void setSourceFile(SourceKind kind, const QString &name);
    const QString &sourceFile(SourceKind kind) const;
    const QString &sourceFile(SourceSlot slot) const { return SourceFiles[slotIndex(slot)]; }
    void setIsBigEndian(bool on) { IsBigEndian = on; }
    void setIsMultiSource(bool on) { IsMultiSource = on; }

    // The file that holds data of this slot: its own file in multi-source mode,
    // else the shared source.
    const QString &sourcePathFor(SourceSlot slot) const;

    // Copy of MeshName of entry i; empty when i is out of range.
    QString meshName(int i) const;
    // False (nothing changed) when i is out of range.
    bool renameMesh(int i, const QString &name);
    // Replaces the node at slot i; false (nothing stored) when i < 0 or i >= size.
    bool placeBoneNode(int i, const BoneNode &node);

};

// Deep value equality (round trips, change detection).
bool operator==(const AttributeRecord &a, const AttributeRecord &b);
bool operator==(const IndexStreamRecord &a, const IndexStreamRecord &b);
bool operator==(const CornerIndexRecord &a, const CornerIndexRecord &b);
bool operator==(const VertexParamSet &a, const VertexParamSet &b);
bool operator==(const PolygonParamSet &a, const PolygonParamSet &b);
bool operator==(const MeshParamSet &a, const MeshParamSet &b);
bool operator==(const TextureMapInfo &a, const TextureMapInfo &b);
bool operator==(const MaterialInfo &a, const MaterialInfo &b);
bool operator==(const BoneNode &a, const BoneNode &b);
bool operator==(const ParameterList &a, const ParameterList &b);
inline bool operator!=(const AttributeRecord &a, const AttributeRecord &b) { return !(a == b); }
inline bool operator!=(const IndexStreamRecord &a, const IndexStreamRecord &b) { return !(a == b); }
inline bool operator!=(const CornerIndexRecord &a, const CornerIndexRecord &b) { return !(a == b); }
inline bool operator!=(const VertexParamSet &a, const VertexParamSet &b) { return !(a == b); }
inline bool operator!=(const PolygonParamSet &a, const PolygonParamSet &b) { return !(a == b); }
inline bool operator!=(const MeshParamSet &a, const MeshParamSet &b) { return !(a == b); }
inline bool operator!=(const TextureMapInfo &a, const TextureMapInfo &b) { return !(a == b); }
inline bool operator!=(const MaterialInfo &a, const MaterialInfo &b) { return !(a == b); }
inline bool operator!=(const BoneNode &a, const BoneNode &b) { return !(a == b); }
inline bool operator!=(const ParameterList &a, const ParameterList &b) { return !(a == b); }

// The derived counts of a mesh composed from vertex and polygon sets: the vertex
// total, and the decoded index and polygon estimates (an upper bound; decoding
// refines them).
void computeDerivedCounts(MeshParamSet &mesh);
