/*
 * Decodes mesh 0 of a parameter list for the preview and collects the byte runs its readers
 * touched. decodeLive checks the list, falls back to a positions-only copy when that check fails,
 * and passes the accepted list through decodeScene into a PreviewSceneSink. It then splits corner
 * attributes, picks a diffuse texture and calls the readers again, this time for their runs. Every
 * early return hands back what was gathered so far, so callers read Decoded, Cancelled and
 * FullCheckPassed to see how far it got.
 */
#include "scene/live_decode.h"

#include "extract/corner_attributes.h"
#include "scene/corner_split.h"

#include "extract/checked_list.h"
#include "extract/element_types.h"
#include "scene/decode_scene.h"

#include <QtGlobal>

namespace {

// Gives -1 both for an absent record and for a DataType that has no element type for this kind.
int typeOf(const std::optional<AttributeRecord> &rec, AttributeKind kind)
{
    if (!rec)
        return -1;
    const std::optional<ElementType> type = elementTypeOf(kind, rec->DataType);
    return type ? static_cast<int>(*type) : -1;
}

// The positions alone of mesh 0, as consecutive vertices without polygons.
ParameterList positionsOnly(const ParameterList &list)
{
    ParameterList work = list;
    work.Materials.clear();
    work.BoneNodeList.clear();
    if (work.MeshParamSets.empty())
        return work;
    work.MeshParamSets.resize(1);
    MeshParamSet &mesh = work.MeshParamSets.front();
    // Implicit triangles need no polygon sets, so broken index data cannot fail the second check.
    // decodeLive removes the resulting faces afterwards.
    mesh.IsImplicit = true;
    mesh.ImplicitStorageMethod = ImplicitStorageMethod::Triangle;
    mesh.PolygonParamSets.clear();
    mesh.HasMaterialGroups = false;
    for (const AttributeRoleInfo &role : attributeRoles())
        if (role.Flag)
            mesh.*(role.Flag) = false;
    mesh.HasSkinningInfo = false;
    mesh.UVSetCount = 0;
    mesh.UVSetLabels.clear();
    // Each set is rebuilt from a default one, so that only the fields locating and typing the
    // positions survive and every other attribute record is dropped.
    for (VertexParamSet &set : mesh.VertexParamSets) {
        VertexParamSet kept;
        kept.VertexCount = set.VertexCount;
        kept.IsRelative = set.IsRelative;
        kept.RelativeAddress = set.RelativeAddress;
        kept.IsSameStride = set.IsSameStride;
        kept.Stride = set.Stride;
        kept.IsSameType = set.IsSameType;
        kept.DataType = set.DataType;
        kept.PositionRec = set.PositionRec;
        kept.BoundingConstraint = set.BoundingConstraint;
        kept.BoundingBoxAddress = set.BoundingBoxAddress;
        set = std::move(kept);
    }
    // Must follow the edits above, so that the derived counts describe the reduced mesh.
    computeDerivedCounts(mesh);
    return work;
}

}  // namespace

const char *spanKindName(SpanKind kind)
{
    // Kinds below kAttributeRoleCount are cast straight to AttributeRole, so both enums must keep
    // the same order over that range.
    if (static_cast<int>(kind) >= 0 && static_cast<int>(kind) < kAttributeRoleCount)
        return roleInfo(static_cast<AttributeRole>(kind)).SpanName;
    switch (kind) {
    case SpanKind::PolygonIndices: return QT_TRANSLATE_NOOP("SpanKind", "Polygon Vertex Indices");
    case SpanKind::MaterialIndices: return QT_TRANSLATE_NOOP("SpanKind", "Material Indices");
    default: break;
    }
    return "";
}

bool PreviewSceneSink::begin(const Scene::SceneInfo &info)
{
    Info = info;
    return true;
}

bool PreviewSceneSink::mesh(Scene::Mesh &mesh)
{
    // The first mesh is moved in and later ones are ignored, still returning true so that the
    // decode goes on to its finish.
    if (!Mesh)
        Mesh = std::move(mesh);
    return true;
}

LiveDecodeResult decodeLive(const ParameterList &list, const LiveDecodeOptions &options,
                            const std::function<bool()> &cancelled)
{
    LiveDecodeResult result;
    // Records the cancellation in the result as well as reporting it, so callers just return. An
    // empty function never cancels.
    const auto stop = [&]() {
        if (cancelled && cancelled()) {
            result.Cancelled = true;
            return true;
        }
        return false;
    };
    if (list.MeshParamSets.empty())
        return result;

    // The export's checks without the polygon index range test: indices past
    // the vertices are the preview's to mark.
    // A divisor the engine refuses leaves its default.
    const double divisor = isUnitDivisor(options.unitDivisor) ? options.unitDivisor : CheckStatistics().UnitDivisor;
    CheckResult checked = checkList(list, divisor, options.check);
    result.FullCheckPassed = checked.ok();
    if (!checked.ok()) {
        // The message stays that of the full check, even when the reduced list passes below.
        result.Message = checked.message();
        if (stop())
            return result;
        CheckOptions relaxed = options.check;
        relaxed.allowFewVertices = true;
        relaxed.allowPartialTriangles = true;
        checked = checkList(positionsOnly(list), divisor, relaxed);
        if (!checked.ok())
            return result;
    }
    if (stop())
        return result;
    // Has to precede decodeScene, which resolves texture paths against this folder.
    checked.value().setListFolder(options.listFolder);

    // The mesh, through the scene decoder.
    PreviewSceneSink sink;
    SceneOptions sceneOptions;
    sceneOptions.WithSkin = false;
    sceneOptions.Mesh = 0;
    if (!decodeScene(checked.value(), sceneOptions, sink) || !sink.Mesh || sink.Mesh->Positions.empty())
        return result;
    result.Mesh = std::move(*sink.Mesh);
    // The preview draws one value per vertex: a vertex whose corners carry
    // different values (a UV seam) becomes one vertex per value.
    Scene::splitCornerAttributes(result.Mesh);
    // The first used material with a diffuse map decides the texture. Without a matching UV set
    // label DiffuseUVSet keeps its default; with duplicate labels the last match wins.
    for (int used : result.Mesh.UsedMaterials) {
        if (used < 0 || static_cast<std::size_t>(used) >= sink.Info.Materials.size())
            continue;
        const Scene::Material &material = sink.Info.Materials[static_cast<std::size_t>(used)];
        if (!material.DiffuseMap)
            continue;
        result.DiffuseTexture = material.DiffuseMap->AbsolutePath;
        for (std::size_t uv = 0; uv < result.Mesh.UVSets.size(); ++uv)
            if (result.Mesh.UVSets[uv].Label == material.DiffuseMap->UVSetLabel)
                result.DiffuseUVSet = static_cast<int>(uv);
        break;
    }
    if (!result.FullCheckPassed) {
        // Positions alone: no faces of the implicit stand-in.
        result.Mesh.FaceStarts.clear();
        result.Mesh.FaceVertices.clear();
        result.Mesh.FaceSize = 0;
        result.Mesh.FaceMaterials.clear();
        result.Mesh.UsedMaterials.clear();
    }
    // Set before the cancel test, so a result cancelled from here on still offers its mesh.
    result.Decoded = true;
    if (stop())
        return result;

    // The byte runs, as each reader reports them. The readers keep no state:
    // each result carries its own runs.
    const CheckedList &checkedList = checked.value();
    // After a failed full check this is the reduced list, whose attribute flags and skinning are
    // switched off.
    const ParameterList &work = checkedList.list();
    const MeshParamSet &m = work.MeshParamSets.front();
    const VertexParamSet *first = m.VertexParamSets.empty() ? nullptr : &m.VertexParamSets.front();
    const auto spans = [&](SpanKind kind, int type, std::vector<ReadSpan> runs, int uvSet = -1) {
        AttributeSpans s;
        s.Kind = kind;
        s.UVSet = uvSet;
        s.ElementType = type;
        s.Runs = std::move(runs);
        result.Spans.push_back(std::move(s));
    };
    if (PositionRead positions = readMeshPositions(work, 0, checkedList.statistics().UnitDivisor); positions.ok())
        spans(SpanKind::Positions, first ? typeOf(first->PositionRec, AttributeKind::Position) : -1,
              std::move(positions.Runs.Spans));
    // Attributes per corner or indexed report their runs (values, then their
    // own index stream) against the decoded corners; the others need none.
    std::optional<PolygonDecode> corners;
    // Polygons are decoded at most once, on the first mapped attribute, and reused for the index
    // runs below. The corner count is clamped to the stored indices: 10 indices with an IndexCount
    // of 8 give 8, and a negative IndexCount gives 0. If the polygons fail, the reader gets a null
    // pointer and a count of 0.
    const auto attributeSpans = [&](AttributeRole role, SpanKind kind, int uvSet) {
        const int set = std::max(uvSet, 0);
        const std::int32_t *cornerData = nullptr;
        std::size_t cornerCount = 0;
        if (roleIsMapped(m, role, set)) {
            if (!corners)
                corners = decodeMeshPolygons(work, 0);
            if (corners->ok()) {
                cornerData = corners->Indices.data();
                cornerCount = std::min(corners->Indices.size(),
                                       static_cast<std::size_t>(std::max(corners->IndexCount, 0)));
            }
        }
        AttributeRead read = readAttribute(work, 0, role, set, cornerData, cornerCount, false);
        if (!read.Values)
            return;
        const AttributeRecord *rec = first ? attributeRecord(*first, role, set) : nullptr;
        const std::optional<ElementType> type =
            rec ? elementTypeOf(attributeRoleTraits(role).Kind, rec->DataType) : std::nullopt;
        spans(kind, type ? static_cast<int>(*type) : -1, std::move(read.Values->Spans), uvSet);
    };
    for (const AttributeRoleInfo &role : attributeRoles()) {
        if (!role.PerCorner)
            continue;  // positions and the skin have readers of their own
        const int records = roleRecordCount(m, role.Role);
        for (int r = 0; r < records; ++r) {
            if (stop())
                return result;
            // Roles with a single record pass -1, which attributeSpans reads as record 0 but
            // reports unchanged as the UV set.
            attributeSpans(role.Role, spanKindOf(role.Role), role.Multiple ? r : -1);
        }
    }
    // The scene decode above ran without skin, so these reads serve only to report the runs.
    if (m.HasSkinningInfo && first) {
        if (stop())
            return result;
        if (BlendWeightRead weights = readMeshBlendWeights(work, 0); weights.ok())
            spans(SpanKind::BlendWeights, typeOf(first->BlendWeightRec, AttributeKind::BlendWeight),
                  std::move(weights.Runs.Spans));
        if (stop())
            return result;
        if (BlendIndexRead indices = readMeshBlendIndices(work, 0); indices.ok())
            spans(SpanKind::BlendIndices, first->BlendIndexRec ? first->BlendIndexRec->DataType : -1,
                  std::move(indices.Runs.Spans));
    }
    if (!result.FullCheckPassed || stop())
        return result;
    // An implicit mesh has no index stream, hence no runs.
    if (!m.IsImplicit) {
        if (!corners)
            corners = decodeMeshPolygons(work, 0);
        if (corners->ok()) {
            const int type =
                m.PolygonParamSets.empty() ? -1 : static_cast<int>(m.PolygonParamSets.front().DataType);
            spans(SpanKind::PolygonIndices, type, corners->Runs.Spans);
        }
    }
    if (m.HasMaterialGroups && !stop()) {
        MaterialGroupRead groups = resolveMeshMaterialGroups(work, 0);
        if (groups.ok() && !groups.Runs.Spans.empty()) {
            int type = -1;
            // The first polygon set that has a material index record supplies the type shown for
            // all the runs.
            for (const PolygonParamSet &set : m.PolygonParamSets)
                if (set.PolygonMaterialIndex) {
                    type = static_cast<int>(set.PolygonMaterialIndex->DataType);
                    break;
                }
            spans(SpanKind::MaterialIndices, type, std::move(groups.Runs.Spans));
        }
    }
    return result;
}
