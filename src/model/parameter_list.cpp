/*
 * Implements the parameter list's value types: the mapping between source kinds and slots, the
 * name lists that give stored numbers their meaning, edits of a list and of a mesh's computed
 * fields, derived counts and deep equality. Enum values and DataType numbers serve as positions in
 * the name lists, so the order of those lists is part of the data's meaning. Derived counts are
 * stored in the records and take part in equality, so they have to be brought up to date before
 * two lists are compared.
 */
#include "model/parameter_list.h"

#include <tuple>

namespace {

// Indexed by SourceKind. The two enums differ in the middle: texcoord is kind 3 but slot 5,
// tangent kind 4 but slot 3, binormal kind 5 but slot 4. A cast from one to the other would mix up
// these three.
constexpr SourceSlot kSlotOfKind[kSourceCount] = {
    SourceSlot::PolygonVertexIndex, SourceSlot::Position, SourceSlot::Normal,
    SourceSlot::Texcoord,           SourceSlot::Tangent,  SourceSlot::Binormal,
    SourceSlot::Color,              SourceSlot::BlendWeight, SourceSlot::BlendIndex,
};

}  // namespace

SourceSlot sourceSlotOf(SourceKind kind) { return kSlotOfKind[static_cast<int>(kind)]; }

// Inverts the table by search; each slot occurs in it once, so the match is unique. A value
// outside the slots falls back to the polygon vertex index.
SourceKind sourceKindOf(SourceSlot slot)
{
    for (int k = 0; k < kSourceCount; ++k)
        if (kSlotOfKind[k] == slot)
            return static_cast<SourceKind>(k);
    return SourceKind::PolygonVertexIndex;
}

// The first five names are the same, in the same order, in the position, tbn, color and texcoord
// lists, so numbers 0 to 4 mean the same type in all four. Beyond that they part: 5 is Int21 here
// but Char for normals.
const QStringList &positionTypeNames()
{
    static const QStringList names{"Double", "Float", "Half-float", "Short", "Word", "Int21", "UInt21"};
    return names;
}
const QStringList &tbnTypeNames()
{
    static const QStringList names{"Double", "Float", "Half-float", "Short", "Word",
                                   "Char",   "Byte",  "Int10",      "UInt10"};
    return names;
}
const QStringList &colorTypeNames()
{
    static const QStringList names{"Double", "Float", "Half-float", "Short", "Word", "Char", "Byte"};
    return names;
}
const QStringList &texcoordTypeNames()
{
    static const QStringList names{"Double", "Float", "Half-float", "Short", "Word"};
    return names;
}
// Follows the values of IndexType, so a cast of the enum picks its name.
const QStringList &indexTypeNames()
{
    static const QStringList names{"UINT8", "UINT16", "INT32"};
    return names;
}
const QStringList &attributeMappingNames()
{
    static const QStringList names{"PerVertex", "PerCorner", "Indexed"};
    return names;
}
const QStringList &polygonEncodingNames()
{
    static const QStringList names{"Triangle", "Triangle Strip", "FBX N-gon"};
    return names;
}
const QStringList &implicitStorageNames()
{
    static const QStringList names{"Triangle", "Triangle Strip"};
    return names;
}
// None is -1 and has no name, so it must be ruled out before the enum is used as an index.
const QStringList &materialGroupTypeNames()
{
    static const QStringList names{"ByPolygonRange", "ByPolygonMaterialIndex"};
    return names;
}
const QStringList &invertAxisNames()
{
    static const QStringList names{"None", "X", "Y", "Z"};
    return names;
}
const QStringList &sourceUpAxisNames()
{
    static const QStringList names{"Y", "Z"};
    return names;
}
const QStringList &sourceUnitNames()
{
    static const QStringList names{"m", "cm", "mm", "in"};
    return names;
}
double metresPerUnit(SourceUnit unit)
{
    return centimetresPerUnit(unit) / 100.0;
}
double centimetresPerUnit(SourceUnit unit)
{
    switch (unit) {
    case SourceUnit::Metre: return 100.0;
    case SourceUnit::Centimetre: return 1.0;
    case SourceUnit::Millimetre: return 0.1;
    case SourceUnit::Inch: return 2.54;
    }
    // A value outside the enum counts as centimetres.
    return 1.0;
}
// Runs parallel to uvFactorPanelNames(): entry 1 is 1/64k here and 1/65536 there. A UVFactor may
// hold a number outside 0..7, so check the range before indexing either list.
const QStringList &uvFactorNames()
{
    static const QStringList names{"Auto", "1/64k", "1/32k", "1/16k", "1/8k", "1/4k", "1/2k", "1/1k"};
    return names;
}
const QStringList &uvFactorPanelNames()
{
    static const QStringList names{"Auto",   "1/65536", "1/32768", "1/16384",
                                   "1/8192", "1/4096",  "1/2048",  "1/1024"};
    return names;
}

void ParameterList::clear()
{
    IsBigEndian = false;
    IsMultiSource = false;
    UpAxis = SourceUpAxis::Y;
    Unit.reset();
    SharedSource.clear();
    // The array has a fixed size, so its names are emptied one by one.
    for (QString &name : SourceFiles)
        name.clear();
    Materials.clear();
    MeshParamSets.clear();
    BoneNodeList.clear();
}

// Converts the kind to its slot first, as SourceFiles is laid out by slot. IsMultiSource is left
// alone, and while it is off sourcePathFor() does not use the stored name.
void ParameterList::setSourceFile(SourceKind kind, const QString &name)
{
    SourceFiles[slotIndex(sourceSlotOf(kind))] = name;
}

const QString &ParameterList::sourceFile(SourceKind kind) const
{
    return SourceFiles[slotIndex(sourceSlotOf(kind))];
}

const QString &ParameterList::sourcePathFor(SourceSlot slot) const
{
    return IsMultiSource ? SourceFiles[slotIndex(slot)] : SharedSource;
}

QString ParameterList::meshName(int i) const
{
    if (i < 0 || i >= static_cast<int>(MeshParamSets.size()))
        return QString();
    return MeshParamSets[static_cast<size_t>(i)].MeshName;
}

// Names are not compared with those of other meshes, so duplicates and empty names are accepted.
bool ParameterList::renameMesh(int i, const QString &name)
{
    if (i < 0 || i >= static_cast<int>(MeshParamSets.size()))
        return false;
    MeshParamSets[static_cast<size_t>(i)].MeshName = name;
    return true;
}

// Fills or replaces an existing slot and never grows the list, so BoneNodeList must be sized
// first. The node's NodeIndex is stored as given; the caller keeps it equal to i.
bool ParameterList::placeBoneNode(int i, const BoneNode &node)
{
    if (i < 0 || i >= static_cast<int>(BoneNodeList.size()))
        return false;
    BoneNodeList[static_cast<size_t>(i)] = node;
    return true;
}

void computeDerivedCounts(MeshParamSet &mesh)
{
    // The total comes first because the implicit branch below reads it. Without vertex sets the
    // VertexCount already in the mesh is kept.
    if (!mesh.VertexParamSets.empty()) {
        // Sums run in 64 bits and are clamped on storing, so large counts cannot overflow an int.
        qint64 total = 0;
        for (const VertexParamSet &set : mesh.VertexParamSets)
            total += set.VertexCount;
        mesh.VertexCount = static_cast<int>(qBound<qint64>(INT32_MIN, total, INT32_MAX));
    }
    if (mesh.IsImplicit) {
        const qint64 n = mesh.VertexCount;
        // A strip of n vertices makes n - 2 triangles, hence 3n - 6 corners: 5 vertices give 9
        // corners and 3 polygons.
        qint64 decoded = mesh.ImplicitStorageMethod == ImplicitStorageMethod::TriangleStrip ? 3 * n - 6 : n;
        decoded = qBound<qint64>(INT32_MIN, decoded, INT32_MAX);
        mesh.DecodedIndexCount = static_cast<int>(decoded);
        mesh.PolygonCount = static_cast<int>(decoded / 3);
        // An implicit mesh draws its counts from the vertices alone; its polygon sets are neither
        // read nor updated.
        return;
    }
    qint64 indexTotal = 0;
    qint64 polygonTotal = 0;
    for (PolygonParamSet &set : mesh.PolygonParamSets) {
        const qint64 count = set.PolygonVertexIndexCount;
        // N-gon sets are counted like triangles: 12 corners forming three quads give 4. Restart
        // markers in a strip are not taken out either, so the result is an estimate.
        const qint64 b = set.Encoding == PolygonEncoding::TriangleStrip ? 3 * count - 6 : count;
        set.DecodedPolygonCount = static_cast<int>(qBound<qint64>(INT32_MIN, b / 3, INT32_MAX));
        indexTotal += b;
        // Divided per set, so leftover corners of two sets never join into a polygon: sets of 5
        // and 4 give 1 + 1, not 9 / 3.
        polygonTotal += b / 3;
    }
    mesh.DecodedIndexCount = static_cast<int>(qBound<qint64>(INT32_MIN, indexTotal, INT32_MAX));
    mesh.PolygonCount = static_cast<int>(qBound<qint64>(INT32_MIN, polygonTotal, INT32_MAX));
}

// ---- equality --------------------------------------------------------------

bool operator==(const AttributeRecord &a, const AttributeRecord &b)
{
    // std::tie compares through references, without copying. A field missing from either side
    // would let a change go unnoticed, so new fields belong in both.
    return std::tie(a.Address, a.Stride, a.DataType, a.Mapping, a.CornerStep, a.ComponentStep, a.Count, a.IndexRec) ==
           std::tie(b.Address, b.Stride, b.DataType, b.Mapping, b.CornerStep, b.ComponentStep, b.Count, b.IndexRec);
}

bool operator==(const CornerIndexRecord &a, const CornerIndexRecord &b)
{
    return std::tie(a.Address, a.DataType, a.HasExcessBytes, a.ExcessBytes) ==
           std::tie(b.Address, b.DataType, b.HasExcessBytes, b.ExcessBytes);
}

bool operator==(const IndexStreamRecord &a, const IndexStreamRecord &b)
{
    return std::tie(a.Count, a.Address, a.DataType) == std::tie(b.Count, b.Address, b.DataType);
}

bool operator==(const VertexParamSet &a, const VertexParamSet &b)
{
    // One lambda lists the fields for both operands, so the two sides cannot drift apart. The
    // references it returns point into a and b, which outlive the comparison.
    auto fields = [](const VertexParamSet &s) {
        return std::tie(s.VertexCount, s.PerVertexBoneCount, s.HasImplicitWeight, s.HasBoneIndexMapping,
                        s.UseUserDefinedIndices, s.IsRelative, s.IsSameStride, s.IsSameType,
                        s.IsBlendInfoAddressRelative, s.RelativeAddress, s.Stride, s.DataType,
                        s.BoundingConstraint, s.BoundingBoxAddress, s.UVFactors, s.PositionRec, s.NormalRec,
                        s.TangentRec, s.BinormalRec, s.TexcoordRecs, s.ColorRec, s.BlendWeightRec,
                        s.BlendIndexRec, s.MappingBoneIndexRec, s.MappingBoneIndices);
    };
    return fields(a) == fields(b);
}

bool operator==(const PolygonParamSet &a, const PolygonParamSet &b)
{
    auto fields = [](const PolygonParamSet &s) {
        // DecodedPolygonCount is included, so a set whose count has been computed differs from one
        // where it has not.
        return std::tie(s.IsImplicit, s.PolygonVertexIndexCount, s.Encoding, s.DecodedPolygonCount, s.Address,
                        s.HasExcessBytes, s.ExcessBytes, s.DataType, s.HasRestartFlag, s.EnableZeroCalibration,
                        s.EnableZeroAccumulation, s.ReverseWinding, s.MaterialGroupInfoType, s.PolygonRange, s.MaterialIDs,
                        s.PolygonMaterialIndex);
    };
    return fields(a) == fields(b);
}

bool operator==(const MeshParamSet &a, const MeshParamSet &b)
{
    auto fields = [](const MeshParamSet &s) {
        // Expressions compare in order and with exact spelling, though lookups by path ignore
        // case. The transforms compare as exact doubles, without a tolerance.
        return std::tie(s.MeshName, s.VertexCount, s.PolygonCount, s.DecodedIndexCount, s.IsImplicit,
                        s.ImplicitStorageMethod, s.HasMaterialGroups, s.HasNormal, s.HasTangent, s.HasBinormal,
                        s.HasTexcoord, s.HasColor, s.HasAlphaChannel, s.InverseColorStorage, s.HasSkinningInfo,
                        s.InverseTBNStorage, s.FlipUV, s.UVSetCount, s.UVSetLabels, s.InvertAxis, s.Translation,
                        s.Rotation, s.Scaling, s.VertexParamSets, s.PolygonParamSets, s.Expressions, s.Repeat,
                        s.Base, s.Next);
    };
    return fields(a) == fields(b);
}

// The result points into Expressions, so adding or removing an expression can invalidate it.
const QString *MeshParamSet::expression(const QString &path) const
{
    for (const auto &entry : Expressions)
        if (entry.first.compare(path, Qt::CaseInsensitive) == 0)
            return &entry.second;
    return nullptr;
}

void MeshParamSet::setExpression(const QString &path, const QString &text)
{
    // A replaced text keeps its place in the order and the path's first spelling. Erasing
    // invalidates the iterator, so the loop has to end right after a match.
    for (auto it = Expressions.begin(); it != Expressions.end(); ++it) {
        if (it->first.compare(path, Qt::CaseInsensitive) == 0) {
            if (text.isEmpty())
                Expressions.erase(it);
            else
                it->second = text;
            return;
        }
    }
    // Removing an expression that does not exist changes nothing.
    if (!text.isEmpty())
        Expressions.emplace_back(path, text);
}

bool operator==(const TextureMapInfo &a, const TextureMapInfo &b)
{
    return std::tie(a.FileName, a.UVSet) == std::tie(b.FileName, b.UVSet);
}

bool operator==(const MaterialInfo &a, const MaterialInfo &b)
{
    return std::tie(a.MaterialName, a.Color, a.DiffuseMap, a.NormalMap) ==
           std::tie(b.MaterialName, b.Color, b.DiffuseMap, b.NormalMap);
}

bool operator==(const BoneNode &a, const BoneNode &b)
{
    return std::tie(a.NodeName, a.NodeIndex, a.ParentIndex, a.Translation, a.Rotation, a.Scaling) ==
           std::tie(b.NodeName, b.NodeIndex, b.ParentIndex, b.Translation, b.Rotation, b.Scaling);
}

bool operator==(const ParameterList &a, const ParameterList &b)
{
    return std::tie(a.IsBigEndian, a.IsMultiSource, a.UpAxis, a.Unit, a.SharedSource, a.SourceFiles, a.Materials,
                    a.MeshParamSets, a.BoneNodeList) == std::tie(b.IsBigEndian, b.IsMultiSource, b.UpAxis, b.Unit,
                                                                 b.SharedSource, b.SourceFiles, b.Materials,
                                                                 b.MeshParamSets, b.BoneNodeList);
}
