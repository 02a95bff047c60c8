#include "scene/live_decode.h"

#include "extract/element_types.h"

#include <QtGlobal>

namespace {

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
    mesh.IsImplicit = true;
    mesh.ImplicitStorageMethod = ImplicitStorageMethod::Triangle;
    mesh.PolygonParamSets.clear();
    mesh.HasMaterialGroups = false;
    mesh.HasNormal = mesh.HasTangent = mesh.HasBinormal = mesh.HasColor = mesh.HasTexcoord = false;
    mesh.HasSkinningInfo = false;
    mesh.UVSetCount = 0;
    mesh.UVSetLabels.clear();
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
    computeDerivedCounts(mesh);
    return work;
}

}  // namespace

const char *spanKindName(SpanKind kind)
{
    switch (kind) {
    case SpanKind::Positions: return QT_TRANSLATE_NOOP("SpanKind", "Positions");
    case SpanKind::Normals: return QT_TRANSLATE_NOOP("SpanKind", "Normals");
    case SpanKind::Texcoords: return QT_TRANSLATE_NOOP("SpanKind", "Texcoords");
    case SpanKind::Tangents: return QT_TRANSLATE_NOOP("SpanKind", "Tangents");
    case SpanKind::Binormals: return QT_TRANSLATE_NOOP("SpanKind", "Binormals");
    case SpanKind::Colors: return QT_TRANSLATE_NOOP("SpanKind", "Colors");
    case SpanKind::BlendWeights: return QT_TRANSLATE_NOOP("SpanKind", "Blend Weights");
    case SpanKind::BlendIndices: return QT_TRANSLATE_NOOP("SpanKind", "Blend Indices");
    case SpanKind::PolygonIndices: return QT_TRANSLATE_NOOP("SpanKind", "Polygon Vertex Indices");
    case SpanKind::MaterialIndices: return QT_TRANSLATE_NOOP("SpanKind", "Material Indices");
    }
    return "";
}

void facesFromEndMarked(const std::vector<std::int32_t> &indices, std::size_t count,
                        std::vector<std::int32_t> &faceStarts, std::vector<std::int32_t> &faceVertices)
{
    faceStarts.clear();
    faceVertices.clear();
    const std::size_t n = std::min(count, indices.size());
    faceVertices.reserve(n);
    faceStarts.reserve(n / 3 + 2);
    faceStarts.push_back(0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t e = indices[i];
        faceVertices.push_back(e < 0 ? ~e : e);
        if (e < 0)
            faceStarts.push_back(static_cast<std::int32_t>(faceVertices.size()));
    }
    // An unterminated tail is a face of its own.
    if (faceStarts.back() != static_cast<std::int32_t>(faceVertices.size()))
        faceStarts.push_back(static_cast<std::int32_t>(faceVertices.size()));
    if (faceStarts.size() == 1)
        faceStarts.clear();
}

LiveDecodeResult decodeLive(const ParameterList &list, const LiveDecodeOptions &options,
                            const std::function<bool()> &cancelled)
{
    LiveDecodeResult result;
    const auto stop = [&]() {
        if (cancelled && cancelled()) {
            result.Cancelled = true;
            return true;
        }
        return false;
    };
    if (list.MeshParamSets.empty())
        return result;

    CMeshExtractor engine;
    engine.setUnitDivisor(options.unitDivisor);
    ParameterList work = list;
    QString message;
    result.FullCheckPassed = checkParamList(engine, work, message, options.check);
    if (!result.FullCheckPassed) {
        result.Message = message;
        if (stop())
            return result;
        work = positionsOnly(list);
        CheckOptions relaxed = options.check;
        relaxed.allowFewVertices = true;
        relaxed.allowPartialTriangles = true;
        QString ignored;
        if (work.MeshParamSets.empty() || !checkParamList(engine, work, ignored, relaxed))
            return result;
    }
    if (stop())
        return result;

    const MeshParamSet &m = work.MeshParamSets.front();
    const VertexParamSet *first = m.VertexParamSets.empty() ? nullptr : &m.VertexParamSets.front();
    Scene::Mesh &mesh = result.Mesh;
    mesh.Index = 0;
    mesh.Name = m.MeshName;
    mesh.Translation = {m.Translation[0], m.Translation[1], m.Translation[2]};
    mesh.Rotation = {m.Rotation[0], m.Rotation[1], m.Rotation[2]};
    mesh.Scaling = {m.Scaling[0], m.Scaling[1], m.Scaling[2]};

    const auto spans = [&](SpanKind kind, int type, int uvSet = -1) {
        AttributeSpans s;
        s.Kind = kind;
        s.UVSet = uvSet;
        s.ElementType = type;
        s.Runs = engine.readSpans();
        result.Spans.push_back(std::move(s));
    };

    std::optional<std::vector<double>> positions = engine.readPositions(work, 0);
    if (!positions)
        return result;
    mesh.Positions = std::move(*positions);
    spans(SpanKind::Positions, first ? typeOf(first->PositionRec, AttributeKind::Position) : -1);
    result.Decoded = true;

    struct Vector {
        bool present;
        int which;
        SpanKind kind;
        std::vector<double> *target;
        std::optional<AttributeRecord> VertexParamSet::*record;
    };
    const Vector vectors[] = {
        {m.HasNormal, 0, SpanKind::Normals, &mesh.Normals, &VertexParamSet::NormalRec},
        {m.HasTangent, 1, SpanKind::Tangents, &mesh.Tangents, &VertexParamSet::TangentRec},
        {m.HasBinormal, 2, SpanKind::Binormals, &mesh.Binormals, &VertexParamSet::BinormalRec},
    };
    for (const Vector &v : vectors) {
        if (!v.present)
            continue;
        if (stop())
            return result;
        if (auto values = engine.readTbnVectors(work, 0, v.which)) {
            *v.target = std::move(*values);
            spans(v.kind, first ? typeOf(first->*v.record, AttributeKind::Tbn) : -1);
        }
    }
    if (m.HasColor && !stop()) {
        if (auto values = engine.readColors(work, 0)) {
            mesh.Colors = std::move(*values);
            spans(SpanKind::Colors, first ? typeOf(first->ColorRec, AttributeKind::Color) : -1);
        }
    }
    if (m.HasTexcoord) {
        for (int uv = 0; uv < m.UVSetCount; ++uv) {
            if (stop())
                return result;
            if (auto values = engine.readTexcoords(work, 0, uv)) {
                Scene::UVSet set;
                set.Label = uv < m.UVSetLabels.size() ? m.UVSetLabels.at(uv) : QString();
                set.Values = std::move(*values);
                mesh.UVSets.push_back(std::move(set));
                const auto u = static_cast<std::size_t>(uv);
                const int type = first && u < first->TexcoordRecs.size()
                                     ? typeOf(first->TexcoordRecs[u], AttributeKind::Texcoord)
                                     : -1;
                spans(SpanKind::Texcoords, type, uv);
            }
        }
    }
    if (m.HasSkinningInfo && first) {
        if (stop())
            return result;
        if (engine.readBlendWeights(work, 0))
            spans(SpanKind::BlendWeights, typeOf(first->BlendWeightRec, AttributeKind::BlendWeight));
        if (stop())
            return result;
        if (engine.readBlendIndices(work, 0))
            spans(SpanKind::BlendIndices, first->BlendIndexRec ? first->BlendIndexRec->DataType : -1);
    }
    if (!result.FullCheckPassed || stop())
        return result;

    MeshParamSet &decodedMesh = work.MeshParamSets.front();
    int indexCount = 0;
    if (auto indices = engine.decodePolygons(work, 0, &indexCount)) {
        if (!decodedMesh.IsImplicit) {
            const int type = decodedMesh.PolygonParamSets.empty()
                                 ? -1
                                 : static_cast<int>(decodedMesh.PolygonParamSets.front().DataType);
            spans(SpanKind::PolygonIndices, type);
        }
        facesFromEndMarked(*indices, static_cast<std::size_t>(std::max(indexCount, 0)), mesh.FaceStarts,
                           mesh.FaceVertices);
    }
    if (decodedMesh.HasMaterialGroups && !stop()) {
        std::vector<int> used;
        if (auto slots = engine.resolveMaterialGroups(work, 0, nullptr, &used)) {
            mesh.FaceMaterials = std::move(*slots);
            mesh.UsedMaterials = std::move(used);
            int type = -1;
            for (const PolygonParamSet &set : decodedMesh.PolygonParamSets)
                if (set.PolygonMaterialIndex) {
                    type = static_cast<int>(set.PolygonMaterialIndex->DataType);
                    break;
                }
            if (!engine.readSpans().empty())
                spans(SpanKind::MaterialIndices, type);
        }
    }
    return result;
}
