/*
 * Gives integer fields of a mesh parameter set a textual path and a reference to write them
 * through. One walk over the mesh hands each field present at that moment to a callback, along
 * with the source slot it belongs to. The lookup of a single path runs the same walk, so listing
 * and lookup agree on names. The paths have the form that the expression parser accepts as field
 * names.
 */
#include "resolve/field_paths.h"

#include "model/attribute_roles.h"

#include <limits>

namespace resolve {

// Checks the range only: without a wide target the value must fit an int, so 2147483648 is
// refused. A null reference gets that same test.
bool FieldRef::holds(std::int64_t v) const
{
    return m_wide || (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max());
}

// Returns false and writes nothing when the reference is null or the value doesn't fit, so a
// narrow field is never truncated.
bool FieldRef::assign(std::int64_t v)
{
    if (m_wide) {
        *m_wide = v;
        return true;
    }
    if (!m_narrow || !holds(v))
        return false;
    *m_narrow = static_cast<int>(v);
    return true;
}

namespace {

using Visit = std::function<void(const IntegerField &)>;

QString element(const QString &prefix, const char *key, std::size_t k)
{
    return prefix + QLatin1String(key) + QLatin1Char('[') + QString::number(k) + QLatin1Char(']');
}

// A template so that fields of either width go through one call.
template <typename T>
void field(const Visit &visit, const QString &path, T &value, SourceSlot source)
{
    visit(IntegerField{path, FieldRef(value), source});
}

// The record's Mapping decides which paths exist: Count shows up for Indexed and CornerStep for
// PerCorner. Changing Mapping therefore changes what a later lookup finds.
void attribute(const QString &path, AttributeRecord &r, SourceSlot source, const Visit &visit)
{
    field(visit, path + QLatin1String(".Address"), r.Address, source);
    field(visit, path + QLatin1String(".Stride"), r.Stride, source);
    if (r.Mapping == AttributeMapping::Indexed)
        field(visit, path + QLatin1String(".Count"), r.Count, source);
    if (r.Mapping == AttributeMapping::PerCorner)
        field(visit, path + QLatin1String(".CornerStep"), r.CornerStep, source);
    field(visit, path + QLatin1String(".ComponentStep"), r.ComponentStep, source);
    // The corners' index stream lies in the attribute's own file.
    if (r.IndexRec)
        field(visit, path + QLatin1String(".IndexRec.Address"), r.IndexRec->Address, source);
}

// An absent record contributes no paths at all, so its fields can't be looked up.
void optionalAttribute(const QString &prefix, const char *key, std::optional<AttributeRecord> &r, SourceSlot source,
                       const Visit &visit)
{
    if (r)
        attribute(prefix + QLatin1String(key), *r, source, visit);
}

void indexStream(const QString &path, std::optional<IndexStreamRecord> &r, SourceSlot source, const Visit &visit)
{
    if (!r)
        return;
    field(visit, path + QLatin1String(".Count"), r->Count, source);
    field(visit, path + QLatin1String(".Address"), r->Address, source);
}

}  // namespace

// The mesh is not const because the references handed out write into it. A visitor must not add or
// remove sets or records, since the loops hold references to the current ones.
void forEachIntegerField(MeshParamSet &mesh, const Visit &visit)
{
    field(visit, QStringLiteral("VertexCount"), mesh.VertexCount, SourceSlot::Position);
    for (std::size_t i = 0; i < mesh.VertexParamSets.size(); ++i) {
        VertexParamSet &set = mesh.VertexParamSets[i];
        const QString p = element(QString(), "VertexParamSets", i) + QLatin1Char('.');
        field(visit, p + QLatin1String("VertexCount"), set.VertexCount, SourceSlot::Position);
        field(visit, p + QLatin1String("PerVertexBoneCount"), set.PerVertexBoneCount, SourceSlot::Position);
        field(visit, p + QLatin1String("RelativeAddress"), set.RelativeAddress, SourceSlot::Position);
        field(visit, p + QLatin1String("Stride"), set.Stride, SourceSlot::Position);
        field(visit, p + QLatin1String("BoundingBoxAddress"), set.BoundingBoxAddress, SourceSlot::Position);
        // Every role's records, each against its role's source.
        for (const AttributeRoleInfo &role : attributeRoles()) {
            // A role with several records takes them from TexcoordRecs, each path numbered from 0.
            if (role.Multiple) {
                for (std::size_t k = 0; k < set.TexcoordRecs.size(); ++k)
                    attribute(element(p, role.RecordKey, k), set.TexcoordRecs[k], role.Slot, visit);
            } else {
                // `role.Record` is a pointer to member that picks the role's optional record out
                // of this set.
                optionalAttribute(p, role.RecordKey, set.*(role.Record), role.Slot, visit);
            }
        }
        // The bone index mapping table is read from the blend index source.
        indexStream(p + QLatin1String("MappingBoneIndexRec"), set.MappingBoneIndexRec, SourceSlot::BlendIndex,
                    visit);
    }
    for (std::size_t j = 0; j < mesh.PolygonParamSets.size(); ++j) {
        PolygonParamSet &set = mesh.PolygonParamSets[j];
        const QString p = element(QString(), "PolygonParamSets", j) + QLatin1Char('.');
        constexpr SourceSlot source = SourceSlot::PolygonVertexIndex;
        field(visit, p + QLatin1String("PolygonVertexIndexCount"), set.PolygonVertexIndexCount, source);
        field(visit, p + QLatin1String("Address"), set.Address, source);
        // These paths count from 1, unlike the other lists: element 0 is `PolygonRange[1]`, and
        // `PolygonRange[0]` finds nothing.
        for (std::size_t k = 0; k < set.PolygonRange.size(); ++k)
            field(visit, element(p, "PolygonRange", k + 1), set.PolygonRange[k], source);
        for (std::size_t k = 0; k < set.MaterialIDs.size(); ++k)
            field(visit, element(p, "MaterialIDs", k), set.MaterialIDs[k], source);
        indexStream(p + QLatin1String("PolygonMaterialIndex"), set.PolygonMaterialIndex, source, visit);
    }
}

// Returns a null reference when no field has exactly this path; the comparison is case-sensitive,
// and `[00]` doesn't match `[0]`.
FieldRef integerField(MeshParamSet &mesh, const QString &path)
{
    FieldRef found;
    forEachIntegerField(mesh, [&](const IntegerField &f) {
        // The walk can't be stopped early, so once a match is found the null test skips the
        // remaining comparisons and keeps the first one.
        if (found.isNull() && f.Path == path)
            found = f.Ref;
    });
    return found;
}

}  // namespace resolve
