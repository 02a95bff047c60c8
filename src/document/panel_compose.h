// The parameter panel as plain values, and the operations that turn it into
// records: a vertex set, a polygon set, a mesh and the one-mesh parameter list
// the panel preview and prints use.
//
// The main window reads its widgets into a PanelWidgetState and keeps its
// working set lists in PanelSets; everything here is a function of those two
// values, so it runs (and is tested) without any widget. Combo box choices
// are carried by their texts and turned into numbers through the type name
// tables below, never by their positions.
#pragma once

#include "model/attribute_roles.h"
#include "model/parameter_list.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

// ---- type name tables -------------------------------------------------------

// The DataType number of a type combo text: the vertex type table is tried
// first ("Double" 0 ... "UInt10" 8), then the index type table ("UINT8" 0,
// "UINT16" 1, "INT32" 2); -1 for a text found in neither.
int typeIndexOfName(const QString &text);
// Bits per component of a type combo text (64 for "Double", 21 for "Int21",
// 8 for "UINT8", ...); 0 for an unknown text.
int typeBitsOfName(const QString &text);
// Whole bytes one attribute of `components` components of `bits` bits needs:
// (components * bits - 1) / 8 + 1; 1 when the product is not positive.
int strideMinimum(int components, int bits);

// ---- panel values -------------------------------------------------------------

// How an attribute row's values meet the polygons (the row's line in the
// corner mapping box; positions and blend rows stay per vertex).
struct PanelMapping {
    AttributeMapping mapping = AttributeMapping::PerVertex;
    int cornerStep = 0;
    int componentStep = 0;
    int count = 0;
    std::int64_t indexAddress = 0;
    QString indexType = QStringLiteral("UINT16");

    bool operator==(const PanelMapping &o) const
    {
        return mapping == o.mapping && cornerStep == o.cornerStep && componentStep == o.componentStep &&
               count == o.count && indexAddress == o.indexAddress && indexType == o.indexType;
    }
    bool operator!=(const PanelMapping &o) const { return !(*this == o); }
};
// The mapping fields of a record, and a record's fields from them (the own
// index stream's excess bytes are kept from `rec`, which the box does not show).
PanelMapping panelMappingOf(const AttributeRecord &rec);
void applyPanelMapping(const PanelMapping &mapping, AttributeRecord &rec);

// One attribute row: its check box, address, stride and type combo.
struct PanelRow {
    bool checked = true;
    bool enabled = true;  // the row's check box is enabled
    std::int64_t address = 0;
    int stride = 0;
    QString type = QStringLiteral("Float");
    PanelMapping mapping{};
};

// What the material groups editor holds for the polygon part.
struct MaterialGroupDescription {
    int kind = 0;  // 0 none, 1 polygon ranges, 2 per-polygon material index stream
    std::vector<int> rangeEnds;
    std::vector<int> materialIds;
    IndexStreamRecord indexRecord{0, 0, IndexType::INT32};
};

// The values of the panel's widgets. The defaults are the reset values.
struct PanelWidgetState {
    // vertex part
    int vertexCount = 0;
    bool isRelative = false;
    std::int64_t relativeAddress = 0;
    bool sameStride = false;
    int sameStrideValue = 16;
    bool sameType = false;
    QString sameTypeText = QStringLiteral("Float");
    bool boundingBox = false;
    std::int64_t boundingBoxAddress = 0;
    PanelRow position{true, true, 0, 12, QStringLiteral("Float")};
    PanelRow normal{true, true, 0, 12, QStringLiteral("Float")};
    PanelRow texcoord{true, true, 0, 8, QStringLiteral("Float")};
    PanelRow tangent{true, true, 0, 12, QStringLiteral("Float")};
    PanelRow binormal{true, true, 0, 12, QStringLiteral("Float")};
    PanelRow color{true, true, 0, 16, QStringLiteral("Float")};
    int unitFactor = 0;  // index of the unit factor combo = UVFactor value
    bool skinning = true;
    int perVertexBoneCount = 4;
    bool implicitWeight = false;
    bool blendRelativeEnabled = false;
    bool blendRelative = false;
    PanelRow blendWeight{true, true, 0, 16, QStringLiteral("Float")};
    PanelRow blendIndex{true, true, 0, 16, QStringLiteral("INT32")};
    bool boneIndexMapping = true;
    bool userDefinedIndices = false;
    QString mappingText;
    int mappingCount = 0;
    std::int64_t mappingAddress = 0;
    QString mappingType = QStringLiteral("INT32");

    // mesh-level options
    bool inverseTBN = false;
    bool colorAlpha = true;
    bool inverseColorStorage = false;
    bool flipUV = false;
    InvertAxis invertAxis = InvertAxis::None;
    Vec3 translation{0, 0, 0};
    Vec3 rotation{0, 0, 0};
    Vec3 scaling{1, 1, 1};
    bool bigEndian = false;

    // polygon part
    int vertexIndexCount = 0;
    std::int64_t vertexIndexAddress = 0;
    bool implicitStorageEnabled = true;
    bool implicitStorage = false;
    bool excessBytesEnabled = true;
    bool excessBytes = false;
    std::array<int, 3> excess{0, 0, 0};
    QString indexType = QStringLiteral("UINT16");
    QString encoding = QStringLiteral("Triangle");
    bool restartFlag = false;
    bool zeroCalibration = false;
    bool zeroAccumulation = false;
    bool reverseWinding = false;
    bool materialGroups = false;         // the material groups box is checked
    bool materialGroupTypeEnabled = false;
    int materialGroupTypeCount = 0;      // items of the material group type combo
    int materialGroupTypeCurrent = -1;   // its current index
    MaterialGroupDescription materialGroupDescription;

    // UV channel list
    int currentUVChannel = -1;  // current index of the UV channel combo

    // The prints read the stored vertex sets (and the dump the stored
    // polygon sets) in place of the fields ("Reference From List").
    bool referenceFromList = false;
};

// The panel's working sequences: its vertex and polygon sets and its UV
// channels (one record, one factor and one label per channel).
struct PanelSets {
    std::vector<VertexParamSet> vertexSets;
    std::vector<PolygonParamSet> polygonSets;
    std::vector<AttributeRecord> uvRecords;
    std::vector<UVFactor> uvFactors;
    QStringList uvLabels;
};

struct ComposeOptions {
    bool omitPolygons = false;
    bool omitMaterialGroups = false;
    bool omitVertexData = false;
    bool omitPositions = false;
    bool omitNormals = false;
    bool omitTexcoords = false;
    bool omitTangents = false;
    bool omitBinormals = false;
    bool omitColors = false;
    bool omitBlendWeights = false;
    bool omitBlendIndices = false;
    int uvChannel = -1;        // -1: all channels
    bool widgetsOnly = false;  // ignore the panel's set lists
    // one-mesh lists only
    bool omitSkeleton = false;
    bool oneUVChannel = false;  // take the current UV channel (0 when none is current)
};

// ---- composing ------------------------------------------------------------------

// The stride minimums the rows' stride fields take (with the shared type when
// "All Same" type is on) and the shared stride's own minimum.
struct StrideMinimums {
    int position = 1;
    int normal = 1;
    int texcoord = 1;
    int tangent = 1;
    int binormal = 1;
    int color = 1;
    int blendWeight = 1;
    int blendIndex = 1;
    int same = 1;
};
StrideMinimums computeStrideMinimums(const PanelWidgetState &state);

// The panel's row, the compose option that leaves it out and the stride
// minimum of each attribute role.
PanelRow PanelWidgetState::*panelRowOf(AttributeRole role);
bool ComposeOptions::*omitOptionOf(AttributeRole role);
int StrideMinimums::*strideMinimumOf(AttributeRole role);

VertexParamSet composeVertexSet(const PanelWidgetState &state, const PanelSets &sets,
                                const ComposeOptions &options = {});
// Nothing when the material groups box is checked (and groups are not
// omitted) while the material group type combo holds no item.
std::optional<PolygonParamSet> composePolygonSet(const PanelWidgetState &state, const ComposeOptions &options = {});
// A mesh named "Mesh" with its derived counts; nothing when its polygon part
// cannot be composed.
std::optional<MeshParamSet> composeMesh(const PanelWidgetState &state, const PanelSets &sets,
                                        const ComposeOptions &options = {});

struct OneMeshList {
    ParameterList list;
    bool meshComposed = false;  // false: the polygon part failed and the list holds no mesh
};
// A short-lived list with the panel's mesh: byte order from the panel, the
// sources, bones and materials of `current` as the options allow.
OneMeshList composeOneMeshList(const PanelWidgetState &state, const PanelSets &sets, const ParameterList &current,
                               const ComposeOptions &options = {});

// A texture file name as the one-mesh list uses it: a drive path ("C:...")
// or an absolute name ("/...") stays; otherwise, when the source name is a
// drive path or absolute, the name (without a leading "./") is placed in the
// source's folder; any other name stays as it is.
QString resolveTextureName(const QString &texture, const QString &sourceName);

// ---- mapping bone index list ----------------------------------------------------

// Spaces are removed and the text is split at commas, empty parts dropped.
// An empty text is valid and gives an empty list; no parts, or a part that is
// not a non-negative base-10 integer that fits 32 bits, makes the text
// invalid (nothing).
std::optional<std::vector<int>> parseMappingBoneIndices(const QString &text);
// The numbers joined by "," without spaces.
QString joinMappingBoneIndices(const std::vector<int> &indices);

// The attributes a vertex set carries, in the order the storing checks test them.
struct VertexSetAttributes {
    bool normals = false;
    bool texcoords = false;
    bool tangents = false;
    bool binormals = false;
    bool colors = false;
    bool skinning = false;
};
VertexSetAttributes attributesOf(const VertexParamSet &set);
// The flag of a role with a check box of its own (normal, texcoord, tangent,
// binormal, colour); null for the others.
bool VertexSetAttributes::*attributeFlagOf(AttributeRole role);
