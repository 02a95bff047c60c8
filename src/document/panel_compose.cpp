/*
 * Turns the panel's field values and working set lists into a parameter list holding a single
 * mesh. composeOneMeshList copies the list-wide data, settles which UV channel is wanted and calls
 * composeMesh, which takes the stored polygon and vertex sets when there are some and otherwise
 * builds one set of each from the fields. ComposeOptions decides at every stage what is left out.
 * Attributes are handled in loops over the role table, with kRoleFields giving the panel row, omit
 * option, stride minimum and flag of each role. The remaining functions turn texts into type
 * indices, bit sizes, bone index lists and texture paths. The only state shared between calls is
 * the two constant tables.
 */
#include "document/panel_compose.h"

#include <algorithm>

namespace {

// A type name as the panel shows it, with its index among the types of its family and the bits of
// one component. The index alone does not identify a name: Double and UINT8 both have 0.
struct TypeName {
    const char *text;
    int index;
    int bits;
};

// Vertex types first, then index types: a lookup tries them in this order.
constexpr TypeName kTypeNames[] = {
    {"Double", 0, 64}, {"Float", 1, 32}, {"Half-float", 2, 16}, {"Short", 3, 16}, {"Word", 4, 16},
    {"Int21", 5, 21},  {"UInt21", 6, 21}, {"Char", 5, 8},       {"Byte", 6, 8},   {"Int10", 7, 10},
    {"UInt10", 8, 10}, {"UINT8", 0, 8},  {"UINT16", 1, 16},    {"INT32", 2, 32},
};

// Exact, case-sensitive match; nullptr for an unknown name, which the two public lookups turn into
// -1 and 0.
const TypeName *findType(const QString &text)
{
    for (const TypeName &t : kTypeNames)
        if (text == QLatin1String(t.text))
            return &t;
    return nullptr;
}

// Composing never fails on an unknown type text: the callers here pass 1 as the fallback, the
// index of Float.
int typeIndexOr(const QString &text, int fallback)
{
    const int index = typeIndexOfName(text);
    return index < 0 ? fallback : index;
}

// The position in indexTypeNames() is cast straight to the enum, so that list must keep the order
// of IndexType. A text not in the list becomes INT32.
IndexType indexTypeOf(const QString &text)
{
    const int index = indexTypeNames().indexOf(text);
    return index < 0 ? IndexType::INT32 : static_cast<IndexType>(index);
}

// Relies on polygonEncodingNames() having the order of PolygonEncoding, as the position is cast to
// the enum. An unknown text counts as Triangle.
PolygonEncoding encodingOf(const QString &text)
{
    const int index = polygonEncodingNames().indexOf(text);
    return index < 0 ? PolygonEncoding::Triangle : static_cast<PolygonEncoding>(index);
}

// minimumLength must be at least 2, because the size test is what keeps at(1) inside the string.
bool isDrivePath(const QString &name, int minimumLength)
{
    return name.size() >= minimumLength && name.at(1) == QLatin1Char(':');
}

bool isRootedName(const QString &name) { return name.startsWith(QLatin1Char('/')); }

// A row per attribute role, in the order of the role table.
struct RoleFields {
    // Pointers to members, so one loop over the roles can reach the matching field in four
    // different structs. Flag is nullptr for positions and the two blend roles, which have no flag
    // in VertexSetAttributes.
    PanelRow PanelWidgetState::*Row;
    bool ComposeOptions::*Omit;
    int StrideMinimums::*Minimum;
    bool VertexSetAttributes::*Flag;
};
using VA = VertexSetAttributes;
// Indexed by the numeric value of AttributeRole: a new role needs its entry at the same position
// here, or the accessors at the end return the fields of another role.
const RoleFields kRoleFields[kAttributeRoleCount] = {
    {&PanelWidgetState::position, &ComposeOptions::omitPositions, &StrideMinimums::position, nullptr},
    {&PanelWidgetState::normal, &ComposeOptions::omitNormals, &StrideMinimums::normal, &VA::normals},
    {&PanelWidgetState::texcoord, &ComposeOptions::omitTexcoords, &StrideMinimums::texcoord, &VA::texcoords},
    {&PanelWidgetState::tangent, &ComposeOptions::omitTangents, &StrideMinimums::tangent, &VA::tangents},
    {&PanelWidgetState::binormal, &ComposeOptions::omitBinormals, &StrideMinimums::binormal, &VA::binormals},
    {&PanelWidgetState::color, &ComposeOptions::omitColors, &StrideMinimums::color, &VA::colors},
    {&PanelWidgetState::blendWeight, &ComposeOptions::omitBlendWeights, &StrideMinimums::blendWeight, nullptr},
    {&PanelWidgetState::blendIndex, &ComposeOptions::omitBlendIndices, &StrideMinimums::blendIndex, nullptr},
};

// The roles of the vertex rows with a check box of their own and one record
// (normal, tangent, binormal, colour).
bool isCheckedSingleRow(const AttributeRoleInfo &role) { return role.PerCorner && !role.Multiple; }

// Copy of a stored panel vertex set with the omitted parts taken out.
VertexParamSet strippedCopy(const VertexParamSet &source, const ComposeOptions &o)
{
    // Works on a copy, so the panel's stored set keeps the parts that are omitted here.
    VertexParamSet set = source;
    // The bounding box settings go with the positions, just as composeVertexSet fills them only
    // when positions are wanted.
    if (o.omitPositions) {
        set.PositionRec.reset();
        set.BoundingConstraint = false;
        set.BoundingBoxAddress = 0;
    }
    for (const AttributeRoleInfo &role : attributeRoles())
        if (isCheckedSingleRow(role) && o.*omitOptionOf(role.Role))
            (set.*(role.Record)).reset();
    if (o.omitTexcoords) {
        set.TexcoordRecs.clear();
        set.UVFactors.clear();
    } else if (o.uvChannel >= 0) {
        // Narrows the lists to one channel: with uvChannel 1 and three records, record 1 is left
        // as the only one, at position 0. A channel past the end leaves the list empty, and the
        // mesh then counts as having no texture coordinates. Records and factors are tested
        // separately because their lists may differ in length.
        const auto channel = static_cast<size_t>(o.uvChannel);
        std::vector<AttributeRecord> records;
        std::vector<UVFactor> factors;
        if (channel < set.TexcoordRecs.size())
            records.push_back(set.TexcoordRecs[channel]);
        if (channel < set.UVFactors.size())
            factors.push_back(set.UVFactors[channel]);
        set.TexcoordRecs = std::move(records);
        set.UVFactors = std::move(factors);
    }
    // The bone count serves both weights and indices, so it is cleared only when both are left
    // out.
    if (o.omitBlendWeights && o.omitBlendIndices)
        set.PerVertexBoneCount = 0;
    if (o.omitBlendWeights) {
        set.HasImplicitWeight = false;
        set.BlendWeightRec.reset();
    }
    if (o.omitBlendIndices) {
        // The bone index mapping has no meaning without the indices it maps, so its flags, stream
        // record and typed list are cleared as well.
        set.BlendIndexRec.reset();
        set.HasBoneIndexMapping = false;
        set.UseUserDefinedIndices = false;
        set.MappingBoneIndexRec.reset();
        set.MappingBoneIndices.clear();
    }
    return set;
}

// Clears the type together with all three places where group data can be held, so no range or
// index record outlives the type that explains it.
void dropMaterialGroups(PolygonParamSet &set)
{
    set.MaterialGroupInfoType = MaterialGroupInfoType::None;
    set.PolygonRange.clear();
    set.MaterialIDs.clear();
    set.PolygonMaterialIndex.reset();
}

// The texture map as the one-UV-channel list keeps it, or nothing when it
// belongs to another channel. A map without a UV set uses the first one.
std::optional<TextureMapInfo> mapForChannel(const std::optional<TextureMapInfo> &map, int channel,
                                            const QString &sourceName)
{
    if (!map)
        return std::nullopt;
    // A negative UVSet counts as set 0. With channel 2, a map of UVSet 2 is kept and one of UVSet
    // -1 is dropped; with channel 0 it is the other way round.
    const int uvSet = std::max(map->UVSet, 0);
    if (uvSet != channel)
        return std::nullopt;
    TextureMapInfo kept = *map;
    // The composed mesh holds the chosen channel as its only UV set, so the map has to refer to
    // set 0 whatever the channel's number was.
    kept.UVSet = 0;
    kept.FileName = resolveTextureName(kept.FileName, sourceName);
    return kept;
}

}  // namespace

// Gives -1 for an unknown name. The index is relative to the name's own family, so the caller must
// know whether it expects a vertex type or an index type.
int typeIndexOfName(const QString &text)
{
    const TypeName *t = findType(text);
    return t ? t->index : -1;
}

// Gives 0 for an unknown name, which strideMinimum turns into a stride of 1.
int typeBitsOfName(const QString &text)
{
    const TypeName *t = findType(text);
    return t ? t->bits : 0;
}

// Bytes needed for the components packed without gaps, rounded up: 3 components of 10 bits are 30
// bits, and (30 - 1) / 8 + 1 = 4 bytes. The product is taken in 64 bits so that a large bone count
// cannot overflow it. Zero components or an unknown type give 1, so the minimum is never 0.
int strideMinimum(int components, int bits)
{
    const qint64 total = qint64(components) * bits;
    if (total <= 0)
        return 1;
    return static_cast<int>((total - 1) / 8 + 1);
}

StrideMinimums computeStrideMinimums(const PanelWidgetState &w)
{
    // While the shared type is on, it replaces the type of each row except the blend rows, which
    // are measured below without this helper.
    auto rowBits = [&](const PanelRow &row) { return typeBitsOfName(w.sameType ? w.sameTypeText : row.type); };
    StrideMinimums m;
    m.same = 1;
    for (const AttributeRoleInfo &role : attributeRoles()) {
        int &minimum = m.*strideMinimumOf(role.Role);
        if (role.BlendRecord) {
            // Blend rows take their own type and a value per bone.
            minimum = strideMinimum(w.perVertexBoneCount, typeBitsOfName((w.*panelRowOf(role.Role)).type));
            // Skips the update of m.same, so blend rows do not raise the minimum of the shared
            // stride.
            continue;
        }
        // Colours store their alpha only when the panel says so.
        const int components = role.Role == AttributeRole::Color && !w.colorAlpha ? 3 : role.Components;
        minimum = strideMinimum(components, rowBits(w.*panelRowOf(role.Role)));
        m.same = std::max(m.same, minimum);
    }
    // With a shared type, the maximum gathered in the loop is replaced by the size of three
    // components of that type: Float gives 96 bits, so 12 bytes.
    if (w.sameType)
        m.same = strideMinimum(3, typeBitsOfName(w.sameTypeText));
    return m;
}

// The reverse of applyPanelMapping, for showing a record in the panel. Without an index record,
// the index address and type keep the defaults of PanelMapping.
PanelMapping panelMappingOf(const AttributeRecord &rec)
{
    PanelMapping m;
    m.mapping = rec.Mapping;
    m.cornerStep = rec.CornerStep;
    m.componentStep = rec.ComponentStep;
    m.count = rec.Count;
    if (rec.IndexRec) {
        m.indexAddress = rec.IndexRec->Address;
        const int type = static_cast<int>(rec.IndexRec->DataType);
        // A stored type outside the known names is shown as UINT16 instead of indexing past the
        // list.
        m.indexType = type >= 0 && type < indexTypeNames().size() ? indexTypeNames().at(type) : QStringLiteral("UINT16");
    }
    return m;
}

// Writes the mapping part of a record and leaves its address, stride and data type alone. Values
// that do not belong to the chosen mapping are set to 0, so a corner step survives only for
// PerCorner and a count only for Indexed; the component step is stored for every mapping.
void applyPanelMapping(const PanelMapping &m, AttributeRecord &rec)
{
    // Copied before the reset below, so that members of the index record which the panel does not
    // edit are carried over when the mapping stays Indexed.
    const std::optional<CornerIndexRecord> kept = rec.IndexRec;
    rec.Mapping = m.mapping;
    rec.CornerStep = m.mapping == AttributeMapping::PerCorner ? m.cornerStep : 0;
    rec.ComponentStep = m.componentStep;
    rec.Count = m.mapping == AttributeMapping::Indexed ? m.count : 0;
    rec.IndexRec.reset();
    if (m.mapping == AttributeMapping::Indexed) {
        CornerIndexRecord index = kept.value_or(CornerIndexRecord());
        index.Address = m.indexAddress;
        const int type = indexTypeNames().indexOf(m.indexType);
        // An unknown name becomes index type 1, which is UINT16, in line with the fallback of
        // panelMappingOf.
        index.DataType = static_cast<IndexType>(type < 0 ? 1 : type);
        rec.IndexRec = index;
    }
}

// Builds a vertex set from the fields, but takes the texture coordinates from the stored UV
// channels when there are any. Relative address, shared stride and shared type are copied only
// while their switch is on; otherwise the set keeps its defaults.
VertexParamSet composeVertexSet(const PanelWidgetState &w, const PanelSets &sets, const ComposeOptions &o)
{
    VertexParamSet s;
    s.VertexCount = w.vertexCount;
    s.IsRelative = w.isRelative;
    if (s.IsRelative)
        s.RelativeAddress = w.relativeAddress;
    s.IsSameStride = w.sameStride;
    if (s.IsSameStride)
        s.Stride = w.sameStrideValue;
    s.IsSameType = w.sameType;
    if (s.IsSameType)
        s.DataType = typeIndexOr(w.sameTypeText, 1);

    // Records of the attribute rows carry the shared stride and type when those are on.
    auto shared = [&](AttributeRecord rec) {
        if (s.IsSameStride)
            rec.Stride = s.Stride;
        if (s.IsSameType)
            rec.DataType = s.DataType;
        return rec;
    };
    auto rowRecord = [&](const PanelRow &row) {
        AttributeRecord rec{row.address, row.stride, typeIndexOr(row.type, 1)};
        applyPanelMapping(row.mapping, rec);
        return shared(rec);
    };

    if (!o.omitPositions) {
        s.PositionRec = rowRecord(w.position);
        s.BoundingConstraint = w.boundingBox;
        s.BoundingBoxAddress = w.boundingBoxAddress;
    }
    // The Texcoords box decides for the channel list too: unticked, the set
    // carries no texture coordinates at all.
    if (!o.omitTexcoords && w.texcoord.checked) {
        // Once UV channels are stored, they win over the single texcoord row, unless widgetsOnly
        // asks for exactly what the fields show.
        if (!sets.uvRecords.empty() && !o.widgetsOnly) {
            if (o.uvChannel < 0) {
                s.TexcoordRecs = sets.uvRecords;
                s.UVFactors = sets.uvFactors;
            } else {
                const auto channel = static_cast<size_t>(o.uvChannel);
                if (channel < sets.uvRecords.size())
                    s.TexcoordRecs.push_back(sets.uvRecords[channel]);
                if (channel < sets.uvFactors.size())
                    s.UVFactors.push_back(sets.uvFactors[channel]);
            }
            // Stored channels carry the stride and type they were saved with, so the shared values
            // have to be applied to them here too; rowRecord does this for the rows.
            for (AttributeRecord &rec : s.TexcoordRecs)
                rec = shared(rec);
        } else {
            s.TexcoordRecs.push_back(rowRecord(w.texcoord));
            s.UVFactors.push_back(static_cast<UVFactor>(w.unitFactor));
        }
    }
    // The rows of one record each; a row whose role needs others (tangents,
    // binormals) counts only while its check box is enabled.
    for (const AttributeRoleInfo &role : attributeRoles()) {
        const PanelRow &row = w.*panelRowOf(role.Role);
        if (isCheckedSingleRow(role) && !(o.*omitOptionOf(role.Role)) && row.checked &&
            (role.FlagNeeds == 0 || row.enabled))
            s.*(role.Record) = rowRecord(row);
    }

    // The blend records are built without `shared` because they have a stride and type of their
    // own even when the other rows share theirs. Weights look their type up among the vertex
    // types, indices among the index types.
    if (w.skinning) {
        s.PerVertexBoneCount = w.perVertexBoneCount;
        s.IsBlendInfoAddressRelative = w.blendRelativeEnabled && w.blendRelative;
        if (!o.omitBlendWeights) {
            // A weight can be implicit only with one bone per vertex; the set then has no weight
            // record, and attributesOf still counts it as skinned.
            if (s.PerVertexBoneCount == 1)
                s.HasImplicitWeight = w.implicitWeight;
            if (!s.HasImplicitWeight)
                s.BlendWeightRec = AttributeRecord{w.blendWeight.address, w.blendWeight.stride,
                                                   typeIndexOr(w.blendWeight.type, 1)};
        }
        if (!o.omitBlendIndices) {
            s.BlendIndexRec = AttributeRecord{w.blendIndex.address, w.blendIndex.stride,
                                              static_cast<int>(indexTypeOf(w.blendIndex.type))};
            s.HasBoneIndexMapping = w.boneIndexMapping;
            if (s.HasBoneIndexMapping) {
                // The mapping comes either from the typed list or from an index stream, never
                // both. A typed text that does not parse gives an empty list here, so a caller
                // that wants to report it has to call parseMappingBoneIndices itself.
                s.UseUserDefinedIndices = w.userDefinedIndices;
                if (s.UseUserDefinedIndices)
                    s.MappingBoneIndices = parseMappingBoneIndices(w.mappingText).value_or(std::vector<int>{});
                else
                    s.MappingBoneIndexRec =
                        IndexStreamRecord{w.mappingCount, w.mappingAddress, indexTypeOf(w.mappingType)};
            }
        }
    }
    return s;
}

// Builds a polygon set from the fields. Gives nothing when material groups are ticked but no group
// type is available, and composeMesh then gives nothing either.
std::optional<PolygonParamSet> composePolygonSet(const PanelWidgetState &w, const ComposeOptions &o)
{
    const bool groups = !o.omitMaterialGroups && w.materialGroups;
    if (groups && w.materialGroupTypeCount == 0)
        return std::nullopt;

    PolygonParamSet p;
    p.IsImplicit = w.implicitStorageEnabled && w.implicitStorage;
    p.PolygonVertexIndexCount = w.vertexIndexCount;
    p.Encoding = encodingOf(w.encoding);
    if (p.IsImplicit && p.Encoding == PolygonEncoding::FbxNgon)
        p.Encoding = PolygonEncoding::Triangle;  // implicit storage knows only triangles and strips
    // Implicit storage reads no index stream, so address, excess bytes, index type, restart flag
    // and zero calibration stay at their defaults.
    if (!p.IsImplicit) {
        p.Address = w.vertexIndexAddress;
        if (w.excessBytesEnabled && w.excessBytes) {
            p.HasExcessBytes = true;
            p.ExcessBytes = w.excess;
        }
        p.DataType = indexTypeOf(w.indexType);
        if (p.Encoding == PolygonEncoding::TriangleStrip)
            p.HasRestartFlag = w.restartFlag;
        p.EnableZeroCalibration = w.zeroCalibration;
    }
    p.EnableZeroAccumulation = w.zeroAccumulation;
    p.ReverseWinding = w.reverseWinding;

    if (groups) {
        const MaterialGroupDescription &d = w.materialGroupDescription;
        // The kind selects which part of the description is copied; a value other than 1 or 2
        // leaves the set without group data.
        if (d.kind == 1) {
            p.MaterialGroupInfoType = MaterialGroupInfoType::ByPolygonRange;
            p.PolygonRange.assign(d.rangeEnds.begin(), d.rangeEnds.end());
            p.MaterialIDs = d.materialIds;
        } else if (d.kind == 2) {
            p.MaterialGroupInfoType = MaterialGroupInfoType::ByPolygonMaterialIndex;
            p.PolygonMaterialIndex = d.indexRecord;
        }
    }
    return p;
}

std::optional<MeshParamSet> composeMesh(const PanelWidgetState &w, const PanelSets &sets, const ComposeOptions &o)
{
    MeshParamSet m;
    m.MeshName = QStringLiteral("Mesh");

    // polygon part
    if (o.omitPolygons) {
        // A mesh composed without polygons is declared as implicit triangles, so it needs no
        // polygon set.
        m.IsImplicit = true;
        m.ImplicitStorageMethod = ImplicitStorageMethod::Triangle;
    } else if (sets.polygonSets.empty() || o.widgetsOnly) {
        const bool groups = !o.omitMaterialGroups && w.materialGroups && w.materialGroupTypeCurrent >= 0 &&
                            w.materialGroupTypeCurrent < w.materialGroupTypeCount;
        const bool implicit = w.implicitStorageEnabled && w.implicitStorage;
        // Implicit storage normally needs no polygon set, just the method. Material groups are
        // held in a polygon set, however, so with groups an implicit mesh gets one too.
        if (!implicit || groups) {
            m.HasMaterialGroups = groups;
            std::optional<PolygonParamSet> set = composePolygonSet(w, o);
            if (!set)
                return std::nullopt;
            m.PolygonParamSets.push_back(std::move(*set));
        } else {
            m.IsImplicit = true;
            m.ImplicitStorageMethod = encodingOf(w.encoding) == PolygonEncoding::TriangleStrip
                                          ? ImplicitStorageMethod::TriangleStrip
                                          : ImplicitStorageMethod::Triangle;
            // Without vertex data there is no vertex set to state a count, so the panel's index
            // count is used.
            if (o.omitVertexData)
                m.VertexCount = w.vertexIndexCount;
        }
    } else {
        m.PolygonParamSets = sets.polygonSets;
        // The first stored set answers for the whole mesh; the list is not empty in this branch,
        // so front() is valid.
        m.HasMaterialGroups = m.PolygonParamSets.front().MaterialGroupInfoType != MaterialGroupInfoType::None;
        if (o.omitMaterialGroups && m.HasMaterialGroups) {
            for (PolygonParamSet &set : m.PolygonParamSets)
                dropMaterialGroups(set);
            m.HasMaterialGroups = false;
        }
    }

    // vertex part
    if (!o.omitVertexData) {
        if (sets.vertexSets.empty() || o.widgetsOnly) {
            m.VertexParamSets.push_back(composeVertexSet(w, sets, o));
        } else {
            for (const VertexParamSet &set : sets.vertexSets)
                m.VertexParamSets.push_back(strippedCopy(set, o));
        }
        // Both branches above add at least one set, so front() is valid. The mesh flags are taken
        // from this first set alone.
        const VertexParamSet &first = m.VertexParamSets.front();
        const VertexSetAttributes has = attributesOf(first);
        for (const AttributeRoleInfo &role : attributeRoles())
            if (role.Flag)
                m.*(role.Flag) = roleRecord(first, role.Role) != nullptr;
        m.HasSkinningInfo = has.skinning;
        // The options below are copied only when the attribute they apply to is present, so they
        // must come after the loop that sets the flags.
        if (m.HasNormal)
            m.InverseTBNStorage = w.inverseTBN;
        if (m.HasColor) {
            m.HasAlphaChannel = w.colorAlpha;
            m.InverseColorStorage = w.inverseColorStorage;
        }
        if (m.HasTexcoord) {
            m.FlipUV = w.flipUV;
            m.UVSetCount = static_cast<int>(first.TexcoordRecs.size());
            for (int i = 0; i < m.UVSetCount; ++i) {
                // Channels whose label is gone (the channel list was edited after
                // the sets were stored) get a generic one, so every UV set has a label.
                const int channel = o.uvChannel >= 0 ? o.uvChannel : i;
                // The label is looked up by the channel's number in the panel, not by its position
                // in the mesh: with uvChannel 2 the only UV set (i = 0) gets label 2, or "UV0"
                // when that label is gone.
                m.UVSetLabels.append(channel < sets.uvLabels.size() ? sets.uvLabels.at(channel)
                                                                    : QStringLiteral("UV%1").arg(i));
            }
        }
        m.InvertAxis = w.invertAxis;
        m.Translation = w.translation;
        m.Rotation = w.rotation;
        m.Scaling = w.scaling;
    }

    // Runs last because it works from the mesh as a whole, after both the polygon and the vertex
    // part are in place.
    computeDerivedCounts(m);
    return m;
}

OneMeshList composeOneMeshList(const PanelWidgetState &w, const PanelSets &sets, const ParameterList &current,
                               const ComposeOptions &o)
{
    OneMeshList result;
    ParameterList &list = result.list;
    // The byte order comes from the panel, while up axis and unit come from the current list.
    list.IsBigEndian = w.bigEndian;
    list.UpAxis = current.UpAxis;
    list.Unit = current.Unit;

    if (current.IsMultiSource) {
        list.IsMultiSource = true;
        const bool vertex = !o.omitVertexData;
        const struct {
            SourceKind kind;
            bool keep;
        } kinds[] = {
            {SourceKind::PolygonVertexIndex, !o.omitPolygons},
        };
        // Only the files of the parts being composed are copied, so a list made without normals,
        // for example, does not name a normal source.
        for (const auto &k : kinds)
            if (k.keep)
                list.setSourceFile(k.kind, current.sourceFile(k.kind));
        for (const AttributeRoleInfo &role : attributeRoles())
            if (vertex && !(o.*omitOptionOf(role.Role)))
                list.setSourceFile(role.Kind, current.sourceFile(role.Kind));
    } else {
        list.SharedSource = current.SharedSource;
    }

    if (!o.omitSkeleton)
        list.BoneNodeList = current.BoneNodeList;

    ComposeOptions meshOptions = o;
    // Replaces any uvChannel the caller set: oneUVChannel alone decides. The panel's current
    // channel is used, with -1 (none) taken as 0; otherwise -1 stands for all channels.
    meshOptions.uvChannel = o.oneUVChannel ? std::max(w.currentUVChannel, 0) : -1;
    std::optional<MeshParamSet> mesh = composeMesh(w, sets, meshOptions);

    if (!o.omitMaterialGroups) {
        list.Materials = current.Materials;
        // Texture maps are filtered with the same channel as the mesh, so that materials and the
        // remaining UV set agree. Relative names are resolved against the position file when there
        // are several sources.
        if (o.oneUVChannel) {
            const QString &sourceName = current.IsMultiSource ? current.sourceFile(SourceKind::VertexPosition)
                                                              : current.SharedSource;
            for (MaterialInfo &material : list.Materials) {
                material.DiffuseMap = mapForChannel(material.DiffuseMap, meshOptions.uvChannel, sourceName);
                material.NormalMap = mapForChannel(material.NormalMap, meshOptions.uvChannel, sourceName);
            }
        }
    }

    // When composeMesh gives nothing, the list still carries its sources, bones and materials but
    // no mesh, so callers must check meshComposed before they use the first mesh.
    if (mesh) {
        list.MeshParamSets.push_back(std::move(*mesh));
        result.meshComposed = true;
    }
    return result;
}

// Places a relative texture name in the folder of the source file: "tex/a.png" with
// "C:/models/m.bin" gives "C:/models/tex/a.png". An empty or absolute name comes back unchanged,
// and so does any name when the source path is not absolute.
QString resolveTextureName(const QString &texture, const QString &sourceName)
{
    if (texture.isEmpty() || isDrivePath(texture, 3) || isRootedName(texture))
        return texture;
    if (!isDrivePath(sourceName, 2) && !isRootedName(sourceName))
        return texture;
    // A backslash is looked for only when the path has no forward slash. For a source directly
    // under the root, `end` is 0 and the result is still rooted: "/m.bin" gives "/a.png".
    int end = sourceName.lastIndexOf(QLatin1Char('/'));
    if (end < 0)
        end = sourceName.lastIndexOf(QLatin1Char('\\'));
    if (end < 0)
        return texture;
    QString name = texture;
    if (name.startsWith(QLatin1String("./")))
        name.remove(0, 2);
    return sourceName.left(end) + QLatin1Char('/') + name;
}

// Reads a comma-separated list of bone indices. An empty text is a valid empty list, while a text
// of only spaces or commas is an error. Empty items between commas are skipped: "1, 2,,3" gives 1,
// 2, 3.
std::optional<std::vector<int>> parseMappingBoneIndices(const QString &text)
{
    if (text.isEmpty())
        return std::vector<int>{};
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    const QStringList parts = compact.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    std::vector<int> values;
    values.reserve(static_cast<size_t>(parts.size()));
    for (const QString &part : parts) {
        // Only plain digits pass, which rejects signs that toInt would accept; toInt is then left
        // to catch numbers too large for an int.
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        bool ok = false;
        const int value = part.toInt(&ok, 10);
        if (!ok)
            return std::nullopt;
        values.push_back(value);
    }
    return values;
}

// Writes the form parseMappingBoneIndices reads: 3 and 5 give "3,5", and an empty list gives an
// empty text, which parses back to an empty list.
QString joinMappingBoneIndices(const std::vector<int> &indices)
{
    QStringList parts;
    parts.reserve(static_cast<int>(indices.size()));
    for (int value : indices)
        parts.append(QString::number(value));
    return parts.join(QLatin1Char(','));
}

VertexSetAttributes attributesOf(const VertexParamSet &set)
{
    VertexSetAttributes a;
    // Roles without a flag give a null member pointer and must be skipped, since it cannot be
    // dereferenced.
    for (const AttributeRoleInfo &role : attributeRoles())
        if (bool VertexSetAttributes::*flag = attributeFlagOf(role.Role))
            a.*flag = roleRecord(set, role.Role) != nullptr;
    // Any one of explicit weights, implicit weights or indices makes the set skinned, so it stays
    // skinned when just one of the two parts is omitted.
    a.skinning = set.BlendWeightRec.has_value() || set.HasImplicitWeight || set.BlendIndexRec.has_value();
    return a;
}

// This and the three accessors below index the table without a range check, so `role` must be a
// real attribute role.
PanelRow PanelWidgetState::*panelRowOf(AttributeRole role) { return kRoleFields[static_cast<int>(role)].Row; }

bool ComposeOptions::*omitOptionOf(AttributeRole role) { return kRoleFields[static_cast<int>(role)].Omit; }

int StrideMinimums::*strideMinimumOf(AttributeRole role) { return kRoleFields[static_cast<int>(role)].Minimum; }

// May return nullptr, unlike the three accessors above, so test the result before using it.
bool VertexSetAttributes::*attributeFlagOf(AttributeRole role) { return kRoleFields[static_cast<int>(role)].Flag; }
