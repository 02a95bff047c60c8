#include "resolve/field_paths.h"

namespace resolve {

namespace {

using Visit = std::function<void(const QString &, int &)>;

QString element(const QString &prefix, const char *key, std::size_t k)
{
    return prefix + QLatin1String(key) + QLatin1Char('[') + QString::number(k) + QLatin1Char(']');
}

void attribute(const QString &path, AttributeRecord &r, const Visit &visit)
{
    visit(path + QLatin1String(".Address"), r.Address);
    visit(path + QLatin1String(".Stride"), r.Stride);
    if (r.Mapping == AttributeMapping::Indexed)
        visit(path + QLatin1String(".Count"), r.Count);
    if (r.Mapping == AttributeMapping::PerCorner)
        visit(path + QLatin1String(".CornerStep"), r.CornerStep);
    visit(path + QLatin1String(".ComponentStep"), r.ComponentStep);
    if (r.IndexRec)
        visit(path + QLatin1String(".IndexRec.Address"), r.IndexRec->Address);
}

void optionalAttribute(const QString &prefix, const char *key, std::optional<AttributeRecord> &r,
                       const Visit &visit)
{
    if (r)
        attribute(prefix + QLatin1String(key), *r, visit);
}

void indexStream(const QString &path, std::optional<IndexStreamRecord> &r, const Visit &visit)
{
    if (!r)
        return;
    visit(path + QLatin1String(".Count"), r->Count);
    visit(path + QLatin1String(".Address"), r->Address);
}

}  // namespace

void forEachIntegerField(MeshParamSet &mesh, const Visit &visit)
{
    visit(QStringLiteral("VertexCount"), mesh.VertexCount);
    for (std::size_t i = 0; i < mesh.VertexParamSets.size(); ++i) {
        VertexParamSet &set = mesh.VertexParamSets[i];
        const QString p = element(QString(), "VertexParamSets", i) + QLatin1Char('.');
        visit(p + QLatin1String("VertexCount"), set.VertexCount);
        visit(p + QLatin1String("PerVertexBoneCount"), set.PerVertexBoneCount);
        visit(p + QLatin1String("RelativeAddress"), set.RelativeAddress);
        visit(p + QLatin1String("Stride"), set.Stride);
        visit(p + QLatin1String("BoundingBoxAddress"), set.BoundingBoxAddress);
        optionalAttribute(p, "PositionRec", set.PositionRec, visit);
        optionalAttribute(p, "NormalRec", set.NormalRec, visit);
        for (std::size_t k = 0; k < set.TexcoordRecs.size(); ++k)
            attribute(element(p, "TexcoordRecs", k), set.TexcoordRecs[k], visit);
        optionalAttribute(p, "TangentRec", set.TangentRec, visit);
        optionalAttribute(p, "BinormalRec", set.BinormalRec, visit);
        optionalAttribute(p, "ColorRec", set.ColorRec, visit);
        optionalAttribute(p, "BlendWeightRec", set.BlendWeightRec, visit);
        optionalAttribute(p, "BlendIndexRec", set.BlendIndexRec, visit);
        indexStream(p + QLatin1String("MappingBoneIndexRec"), set.MappingBoneIndexRec, visit);
    }
    for (std::size_t j = 0; j < mesh.PolygonParamSets.size(); ++j) {
        PolygonParamSet &set = mesh.PolygonParamSets[j];
        const QString p = element(QString(), "PolygonParamSets", j) + QLatin1Char('.');
        visit(p + QLatin1String("PolygonVertexIndexCount"), set.PolygonVertexIndexCount);
        visit(p + QLatin1String("Address"), set.Address);
        for (std::size_t k = 0; k < set.PolygonRange.size(); ++k)
            visit(element(p, "PolygonRange", k + 1), set.PolygonRange[k]);
        for (std::size_t k = 0; k < set.MaterialIDs.size(); ++k)
            visit(element(p, "MaterialIDs", k), set.MaterialIDs[k]);
        indexStream(p + QLatin1String("PolygonMaterialIndex"), set.PolygonMaterialIndex, visit);
    }
}

int *integerField(MeshParamSet &mesh, const QString &path)
{
    int *found = nullptr;
    forEachIntegerField(mesh, [&](const QString &p, int &field) {
        if (!found && p == path)
            found = &field;
    });
    return found;
}

}  // namespace resolve
