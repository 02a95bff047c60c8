/*
 * Turns a parameter list into the JSON text of a container and saves it. Both public entry points
 * go through serialize(), where a PlcWriter builds a tree of json::Value, the tree is printed, and
 * the text is parsed back before any bytes are handed out. writeParameterList() then passes those
 * bytes to a SafeOutput. Inside PlcWriter the build runs from the list down to meshes, sets and
 * records; the first value that cannot be written ends the whole build, and its reason travels up
 * through m_error.
 */
#include "plc/plc_writer.h"

#include "common/number_format.h"
#include "common/safe_output.h"
#include "model/attribute_roles.h"
#include "model/texture_names.h"

#include "plc/json.h"
#include "plc/plc_format.h"
#include "plc/plc_reader.h"
#include "resolve/resolve_list.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace plc {

// Copies just the three user settings. ListFolder and TextureFolder are not touched, so a caller
// that wants names relative to a list must set them afterwards.
PlcWriteOptions writeOptionsFrom(const Preferences &preferences)
{
    PlcWriteOptions options;
    options.StripSourcePaths = preferences.StripSourcePaths;
    options.SortMeshesByNames = preferences.SortMeshesByNames;
    options.MinimumStorage = preferences.MinimumStorage;
    return options;
}

// Gives a source name the form it has in the file. With `strip`, "C:\data\a.bin" becomes
// "C:/data/a.bin" and then "a.bin", while the relative "data\a.bin" only has its separator
// changed.
QString writtenSourceName(const QString &name, bool strip)
{
    // The separators are unified first, since the cut below looks for '/' alone. For "C:a.bin"
    // lastIndexOf gives -1, so mid(0) keeps the whole name.
    QString written = name;
    written.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (strip && isAbsoluteSourceName(written))
        written = written.mid(written.lastIndexOf(QLatin1Char('/')) + 1);
    return written;
}

// Shortens a name that lies inside `folder`: "/work/list/data/a.bin" with "/work/list" gives
// "data/a.bin". Whatever cannot be shortened comes back exactly as passed in, with its own
// separators; no "../" form is ever made.
QString nameRelativeTo(const QString &name, const QString &folder)
{
    if (folder.isEmpty() || name.isEmpty())
        return name;
    // replace() changes the string it is called on, so it works on a copy and `name` stays intact
    // for the early returns.
    const QString unified = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!QDir::isAbsolutePath(unified))
        return name;
    // The closing slash makes the prefix test stop at a folder boundary. Without it
    // "/work/list2/a.bin" would count as inside "/work/list". A root such as "/" already ends with
    // one, hence the test before adding.
    QString base = QDir::cleanPath(QDir(folder).absolutePath());
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // Cleaning resolves ".." before the comparison, so "/work/list/../a.bin" becomes "/work/a.bin"
    // and is seen to lie outside. The size test refuses a name that is the folder itself, which
    // would leave an empty string; that can happen for a root, where both sides are "/". The
    // comparison is case-sensitive.
    const QString clean = QDir::cleanPath(unified);
    if (!clean.startsWith(base) || clean.size() == base.size())
        return name;
    return clean.mid(base.size());
}

namespace {

using json::Value;

// The context is spelled out because PlcWriter is no QObject with a tr() of its own. Translations
// are looked up under this exact text, so renaming it loses them.
QString tr(const char *text) { return QCoreApplication::translate("PlcWriter", text); }

// Builds the tree for one list. Methods that return a plain Value cannot fail; those that return
// an optional have m_error set when they return nothing, and callers must pass the empty result on
// at once. m_error is not reset between builds, so use a new object for each list.
class PlcWriter {
public:
    PlcWriter(const PlcWriteOptions &options, QString textureTarget)
        : m_options(options), m_full(options.MinimumStorage), m_textureTarget(std::move(textureTarget))
    {
    }

    // Returns the root object, or nothing with the reason in error().
    std::optional<Value> build(const ParameterList &list);
    // Has a meaning only after build() has returned nothing; it is empty otherwise.
    const QString &error() const { return m_error; }

private:
    // The name of `index` in `names`; records an error when there is none.
    std::optional<Value> name(const QStringList &names, int index, const QString &what)
    {
        // The index often is an enum cast to int or a number stored in a record, so nothing here
        // guarantees that it lies within the table. A value outside it becomes an error instead of
        // an access past the end.
        if (index < 0 || index >= names.size()) {
            // The first reason is kept, as it is the one that stopped the build.
            if (m_error.isEmpty())
                m_error = tr("%1: the value %2 has no name").arg(what).arg(index);
            return std::nullopt;
        }
        return Value::string(names.at(index));
    }
    // Writes a switch. One that is off is left out unless m_full is set, so an absent key stands
    // for false.
    void flag(Value &o, const char *key, bool on)
    {
        if (m_full || on)
            o.insert(key, Value::boolean(on));
    }
    static Value vec3(const Vec3 &v)
    {
        Value a = Value::array();
        for (const double d : v)
            a.append(Value::number(d));
        return a;
    }
    // The comparison with the default is exact on purpose: a tiny value such as 1e-12 is still
    // data and gets written. A NaN equals nothing, so it is not taken for a default either.
    static bool isZero(const Vec3 &v) { return v[0] == 0 && v[1] == 0 && v[2] == 0; }
    static bool isOne(const Vec3 &v) { return v[0] == 1 && v[1] == 1 && v[2] == 1; }
    static Value integer(int v) { return Value::number(v); }
    // A 64-bit field: within the 32-bit range the number of today's form
    // ("0x%X" of the 32-bit pattern for an address, a decimal integer else),
    // beyond it a string holding the hexadecimal integer it is
    // ("0x100000000", "-0x80000001"), so a list of 32-bit values stays byte for
    // byte what it was and a reader of 32-bit fields refuses, not misreads,
    // the rest.
    static bool fits32(std::int64_t v)
    {
        return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
    }
    // numfmt::hexInteger is expected to put the minus sign first, which is why one character is
    // dropped for a negative value: -2147483649 gives "-80000001", then "80000001", then
    // "-0x80000001".
    static Value wideText(std::int64_t v)
    {
        const QString digits = numfmt::hexInteger(v);
        return Value::string(v < 0 ? QStringLiteral("-0x") + digits.mid(1) : QStringLiteral("0x") + digits);
    }
    // A negative address that fits is written as its bit pattern: -1 becomes 0xFFFFFFFF. The range
    // test must come first, because the narrowing cast would silently drop the upper half of a
    // larger value.
    static Value address(std::int64_t v)
    {
        return fits32(v) ? Value::hex(static_cast<std::uint32_t>(static_cast<std::int32_t>(v))) : wideText(v);
    }
    static Value wideInteger(std::int64_t v) { return fits32(v) ? integer(static_cast<int>(v)) : wideText(v); }

    // The name is made relative before stripping, and stripping touches absolute names alone. With
    // the list folder "/work", "/work/data/a.bin" is written as "data/a.bin" even when paths are
    // stripped, while "/other/b.bin" becomes "b.bin". In the reverse order the subfolder "data"
    // would be lost.
    Value source(const QString &name) const
    {
        return Value::string(
            writtenSourceName(nameRelativeTo(name, m_options.ListFolder), m_options.StripSourcePaths));
    }
    Value material(const MaterialInfo &m) const;
    std::optional<Value> mesh(const MeshParamSet &mesh, const QString &where);
    std::optional<Value> vertexSet(const VertexParamSet &set, const MeshParamSet &mesh, const QString &where);
    std::optional<Value> attribute(const AttributeRecord &rec, const VertexParamSet &set, const QStringList &names,
                                   const QString &where);
    // Used for roles marked BlendRecord in the role table. It takes no vertex set, since its
    // result does not depend on the shared stride or type.
    std::optional<Value> blend(const AttributeRecord &rec, const QStringList &names, const QString &where);
    std::optional<Value> polygonSet(const PolygonParamSet &set, const MeshParamSet &mesh, const QString &where);
    Value bone(const BoneNode &node) const;

    PlcWriteOptions m_options;
    // Copy of MinimumStorage. When set, many keys are written even where the value equals the
    // default; when clear, those keys are left out.
    bool m_full;
    QString m_textureTarget;  // the folder the file is written to, for texture names
    // Reason of the first failure, empty as long as nothing went wrong.
    QString m_error;
};

std::optional<Value> PlcWriter::build(const ParameterList &list)
{
    Value root = Value::object();
    root.insert("Document", Value::string(std::string(kDocumentMagic)));
    root.insert("Version", integer(kVersion));
    root.insert("Endianness", Value::string(std::string(list.IsBigEndian ? "Big" : "Little")));
    if (list.IsMultiSource) {
        // A source kind without a name gets no key, so the object may hold fewer than kSourceCount
        // entries, or none. kSourceKindKeys is indexed by the number of the kind and must follow
        // the order of SourceKind.
        Value sources = Value::object();
        for (int k = 0; k < kSourceCount; ++k) {
            const QString &name = list.sourceFile(static_cast<SourceKind>(k));
            if (!name.isEmpty())
                sources.insert(kSourceKindKeys[k], source(name));
        }
        root.insert("MultiSource", std::move(sources));
    } else {
        root.insert("SharedSource", source(list.SharedSource));
    }
    // Written only when they say something, so lists without them keep
    // their bytes.
    if (list.UpAxis != SourceUpAxis::Y) {
        // The enum value serves as the index into the name table, here and for the other named
        // values. Reordering an enum without its table would write wrong names.
        std::optional<Value> up = name(sourceUpAxisNames(), static_cast<int>(list.UpAxis), QStringLiteral("UpAxis"));
        if (!up)
            return std::nullopt;
        root.insert("UpAxis", std::move(*up));
    }
    // An unset unit writes no key, whereas a set one is written whatever its value.
    if (list.Unit) {
        std::optional<Value> unit = name(sourceUnitNames(), static_cast<int>(*list.Unit), QStringLiteral("Unit"));
        if (!unit)
            return std::nullopt;
        root.insert("Unit", std::move(*unit));
    }

    if (!list.Materials.empty()) {
        Value materials = Value::array();
        for (const MaterialInfo &m : list.Materials)
            materials.append(material(m));
        root.insert("MaterialCount", integer(static_cast<int>(list.Materials.size())));
        root.insert("Materials", std::move(materials));
    }

    if (!list.MeshParamSets.empty()) {
        // Pointers are sorted, not the sets, so the caller's list keeps its order and no set is
        // copied. They stay valid because the list does not change during the build.
        std::vector<const MeshParamSet *> order;
        order.reserve(list.MeshParamSets.size());
        for (const MeshParamSet &m : list.MeshParamSets)
            order.push_back(&m);
        // A stable sort keeps meshes of the same name in their list order, so the output is
        // repeatable. The names are compared by character code: "B" comes before "a", and "part10"
        // before "part2".
        if (m_options.SortMeshesByNames)
            std::stable_sort(order.begin(), order.end(), [](const MeshParamSet *a, const MeshParamSet *b) {
                return a->MeshName < b->MeshName;
            });
        Value meshes = Value::array();
        for (const MeshParamSet *m : order) {
            // The quoted mesh name starts each error text from this mesh and grows on the way
            // down, for example: "Body" vertex set 0 DataType.
            std::optional<Value> v = mesh(*m, QStringLiteral("\"%1\"").arg(m->MeshName));
            if (!v)
                return std::nullopt;
            meshes.append(std::move(*v));
        }
        root.insert("MeshCount", integer(static_cast<int>(list.MeshParamSets.size())));
        root.insert("MeshParamSets", std::move(meshes));
    }

    if (!list.BoneNodeList.empty()) {
        // An empty slot is written as null, so the slots keep their places.
        Value bones = Value::array();
        for (const std::optional<BoneNode> &node : list.BoneNodeList)
            bones.append(node ? bone(*node) : Value());
        // Counts slots, not bones: three slots of which one is empty give 3, matching the length
        // of the array with its null.
        root.insert("BoneCount", integer(static_cast<int>(list.BoneNodeList.size())));
        root.insert("BoneNodeList", std::move(bones));
    }
    return root;
}

// Needs no name table, so it cannot fail and returns a plain Value.
Value PlcWriter::material(const MaterialInfo &m) const
{
    Value o = Value::object();
    o.insert("MaterialName", Value::string(m.MaterialName));
    Value color = Value::array();
    for (const int c : m.Color)
        color.append(integer(c));
    o.insert("Color", std::move(color));
    // The reader keeps texture names as written (it resolves only the
    // sources); the export resolves them against the list's folder. An
    // absolute name is written as it is; a relative one is rebased when the
    // list goes to another folder, so that it names the same file.
    auto texture = [this](const TextureMapInfo &t) {
        Value v = Value::object();
        v.insert("FileName",
                 Value::string(rebasedTextureName(t.FileName, m_options.TextureFolder, m_textureTarget)));
        // A negative set number means that none was chosen, and the key is left out. Set 0 is a
        // real choice and is written.
        if (t.UVSet >= 0)
            v.insert("UVSet", integer(t.UVSet));
        return v;
    };
    if (m.DiffuseMap)
        o.insert("DiffuseMap", texture(*m.DiffuseMap));
    if (m.NormalMap)
        o.insert("NormalMap", texture(*m.NormalMap));
    return o;
}

// Writes one mesh with its sets. `where` is the prefix for error texts. The expression keys come
// last and are reached by computed meshes alone.
std::optional<Value> PlcWriter::mesh(const MeshParamSet &mesh, const QString &where)
{
    Value o = Value::object();
    o.insert("MeshName", Value::string(mesh.MeshName));
    o.insert("VertexCount", integer(mesh.VertexCount));
    o.insert("PolygonCount", integer(mesh.PolygonCount));
    // The reader's default is three indices per polygon.
    const qint64 defaultDecoded = qBound<qint64>(INT32_MIN, qint64(3) * mesh.PolygonCount, INT32_MAX);
    // 100 polygons with 300 decoded indices need no key, with 250 they do. The product is taken in
    // 64 bits and clamped: 800,000,000 polygons would give 2,400,000,000, which an int cannot
    // hold, so the default then is 2,147,483,647.
    if (m_full || mesh.DecodedIndexCount != defaultDecoded)
        o.insert("DecodedIndexCount", integer(mesh.DecodedIndexCount));
    flag(o, "IsImplicit", mesh.IsImplicit);
    // The storage method is written just for an implicit mesh; for others a value held in the
    // field is dropped.
    if (mesh.IsImplicit) {
        std::optional<Value> method = name(implicitStorageNames(), static_cast<int>(mesh.ImplicitStorageMethod),
                                           where + QLatin1String(" ImplicitStorageMethod"));
        if (!method)
            return std::nullopt;
        o.insert("ImplicitStorageMethod", std::move(*method));
    }
    flag(o, "HasMaterialGroups", mesh.HasMaterialGroups);
    // The switches of the vertex attributes come from the role table through a pointer to member.
    // A role without a switch has a null Flag and is skipped; reading through it would be
    // undefined.
    for (const AttributeRoleInfo &role : attributeRoles())
        if (role.Flag)
            flag(o, role.FlagKey, mesh.*(role.Flag));
    // In the full form the key depends on the mesh having colours, but a value of true is written
    // even without them, so a set switch is not lost. The three similar tests below follow the
    // same rule for their own attribute.
    if ((m_full && mesh.HasColor) || mesh.HasAlphaChannel)
        o.insert("HasAlphaChannel", Value::boolean(mesh.HasAlphaChannel));
    if ((m_full && mesh.HasColor) || mesh.InverseColorStorage)
        o.insert("InverseColorStorage", Value::boolean(mesh.InverseColorStorage));
    flag(o, "HasSkinningInfo", mesh.HasSkinningInfo);
    if ((m_full && mesh.HasNormal) || mesh.InverseTBNStorage)
        o.insert("InverseTBNStorage", Value::boolean(mesh.InverseTBNStorage));
    if ((m_full && mesh.HasTexcoord) || mesh.FlipUV)
        o.insert("FlipUV", Value::boolean(mesh.FlipUV));
    if (mesh.HasTexcoord) {
        // The count is the mesh's own field, not the number of labels, so the two are written
        // independently.
        o.insert("UVSetCount", integer(mesh.UVSetCount));
        Value labels = Value::array();
        for (const QString &label : mesh.UVSetLabels)
            labels.append(Value::string(label));
        o.insert("UVSetLabels", std::move(labels));
    }
    // None is the default and is omitted in the short form. A value outside the table still ends
    // the build.
    if (m_full || mesh.InvertAxis != InvertAxis::None) {
        std::optional<Value> axis =
            name(invertAxisNames(), static_cast<int>(mesh.InvertAxis), where + QLatin1String(" InvertAxis"));
        if (!axis)
            return std::nullopt;
        o.insert("InvertAxis", std::move(*axis));
    }
    if (m_full || !isZero(mesh.Translation))
        o.insert("Translation", vec3(mesh.Translation));
    if (m_full || !isZero(mesh.Rotation))
        o.insert("Rotation", vec3(mesh.Rotation));
    if (m_full || !isOne(mesh.Scaling))
        o.insert("Scaling", vec3(mesh.Scaling));
    // The counts are taken from the vectors themselves, so they agree with the arrays written
    // further down. An empty vector writes neither count nor array.
    if (!mesh.VertexParamSets.empty())
        o.insert("VertexParamSetCount", integer(static_cast<int>(mesh.VertexParamSets.size())));
    if (!mesh.PolygonParamSets.empty())
        o.insert("PolygonParamSetCount", integer(static_cast<int>(mesh.PolygonParamSets.size())));
    if (!mesh.VertexParamSets.empty()) {
        Value sets = Value::array();
        for (std::size_t i = 0; i < mesh.VertexParamSets.size(); ++i) {
            std::optional<Value> v =
                vertexSet(mesh.VertexParamSets[i], mesh, where + QStringLiteral(" vertex set %1").arg(i));
            if (!v)
                return std::nullopt;
            sets.append(std::move(*v));
        }
        o.insert("VertexParamSets", std::move(sets));
    }
    if (!mesh.PolygonParamSets.empty()) {
        Value sets = Value::array();
        for (std::size_t i = 0; i < mesh.PolygonParamSets.size(); ++i) {
            std::optional<Value> v =
                polygonSet(mesh.PolygonParamSets[i], mesh, where + QStringLiteral(" polygon set %1").arg(i));
            if (!v)
                return std::nullopt;
            sets.append(std::move(*v));
        }
        o.insert("PolygonParamSets", std::move(sets));
    }
    // A mesh without expressions is complete at this point.
    if (!mesh.isComputed())
        return o;
    // The reader refuses what does not parse or names no field: so does the writer.
    if (const QString problem = resolve::checkMeshExpressions(mesh); !problem.isEmpty()) {
        m_error = tr("%1: %2").arg(where, problem);
        return std::nullopt;
    }
    // Base and Next go into the file only together with Repeat, and each only when it has text.
    if (!mesh.Repeat.isEmpty()) {
        o.insert(kRepeatKey, Value::string(mesh.Repeat));
        if (!mesh.Base.isEmpty())
            o.insert(kBaseKey, Value::string(mesh.Base));
        if (!mesh.Next.isEmpty())
            o.insert(kNextKey, Value::string(mesh.Next));
    }
    if (!mesh.Expressions.empty()) {
        Value expressions = Value::object();
        for (const auto &entry : mesh.Expressions)
            expressions.insert(entry.first.toStdString(), Value::string(entry.second));
        o.insert(kExpressionsKey, std::move(expressions));
    }
    return o;
}

// Writes one vertex set. The switches IsSameStride and IsSameType decide where stride and type go:
// here once for the set, or in each record by attribute(). Both places test the same switches and
// must be changed together.
std::optional<Value> PlcWriter::vertexSet(const VertexParamSet &set, const MeshParamSet &mesh, const QString &where)
{
    const bool skin = mesh.HasSkinningInfo;
    Value o = Value::object();
    o.insert("VertexCount", integer(set.VertexCount));
    // The skinning keys depend on the mesh, not on the set: without HasSkinningInfo the set's own
    // bone fields are ignored.
    if (skin) {
        o.insert("PerVertexBoneCount", integer(set.PerVertexBoneCount));
        flag(o, "HasImplicitWeight", set.HasImplicitWeight);
        flag(o, "HasBoneIndexMapping", set.HasBoneIndexMapping);
        if (set.HasBoneIndexMapping)
            flag(o, "UseUserDefinedIndices", set.UseUserDefinedIndices);
    }
    flag(o, "IsRelative", set.IsRelative);
    flag(o, "IsSameStride", set.IsSameStride);
    flag(o, "IsSameType", set.IsSameType);
    if (set.IsRelative) {
        flag(o, "IsBlendInfoAddressRelative", set.IsBlendInfoAddressRelative);
        o.insert("RelativeAddress", address(set.RelativeAddress));
    }
    if (set.IsSameStride)
        o.insert("Stride", integer(set.Stride));
    if (set.IsSameType) {
        // The shared type is one number for records of different roles, so it is named from the
        // texture coordinate table. A record with its own type uses the table of its role instead.
        std::optional<Value> type = name(texcoordTypeNames(), set.DataType, where + QLatin1String(" DataType"));
        if (!type)
            return std::nullopt;
        o.insert("DataType", std::move(*type));
    }
    flag(o, "BoundingConstraint", set.BoundingConstraint);
    // The address is written just with the constraint on; otherwise the stored value is dropped.
    if (set.BoundingConstraint)
        o.insert("BoundingBoxAddress", address(set.BoundingBoxAddress));
    if (!set.UVFactors.empty()) {
        Value factors = Value::array();
        for (const UVFactor f : set.UVFactors) {
            std::optional<Value> v = name(uvFactorNames(), static_cast<int>(f), where + QLatin1String(" UVFactors"));
            if (!v)
                return std::nullopt;
            factors.append(std::move(*v));
        }
        o.insert("UVFactors", std::move(factors));
    }

    // The records in the order of the role table (the file's order); a
    // missing record is left out (the reader names what is missing).
    for (const AttributeRoleInfo &role : attributeRoles()) {
        // A record whose role is switched off in the mesh is not written, even if the set still
        // holds one.
        if (!meshHasRole(mesh, role.Role))
            continue;
        const QString at = where + QLatin1Char(' ') + QLatin1String(role.RecordKey);
        // A role that allows several records is written as an array from TexcoordRecs, even when
        // that is empty. The other roles have one optional record, reached through the pointer to
        // member below.
        if (role.Multiple) {
            Value recs = Value::array();
            for (const AttributeRecord &rec : set.TexcoordRecs) {
                std::optional<Value> v = attribute(rec, set, roleTypeNames(role.Role), at);
                if (!v)
                    return std::nullopt;
                recs.append(std::move(*v));
            }
            o.insert(role.RecordKey, std::move(recs));
            continue;
        }
        const std::optional<AttributeRecord> &rec = set.*(role.Record);
        // With implicit weights a weight record left in the set is skipped, so the file does not
        // carry both the switch and a record.
        if (!rec || (role.Role == AttributeRole::BlendWeight && set.HasImplicitWeight))
            continue;
        // Blend records take their own path because they keep stride and type in the record even
        // when the set shares them.
        std::optional<Value> v = role.BlendRecord ? blend(*rec, roleTypeNames(role.Role), at)
                                                  : attribute(*rec, set, roleTypeNames(role.Role), at);
        if (!v)
            return std::nullopt;
        o.insert(role.RecordKey, std::move(*v));
    }
    if (!skin)
        return o;
    // The bone mapping has two forms that exclude each other: the indices themselves, or a record
    // telling where to read them. UseUserDefinedIndices decides; if it is off and there is no
    // record, neither key is written.
    if (set.HasBoneIndexMapping && set.UseUserDefinedIndices) {
        Value m = Value::object();
        m.insert("Count", integer(static_cast<int>(set.MappingBoneIndices.size())));
        Value indices = Value::array();
        for (const int i : set.MappingBoneIndices)
            indices.append(integer(i));
        m.insert("UserDefinedIndices", std::move(indices));
        o.insert("MappingBoneIndices", std::move(m));
    } else if (set.HasBoneIndexMapping && set.MappingBoneIndexRec) {
        const IndexStreamRecord &r = *set.MappingBoneIndexRec;
        std::optional<Value> type =
            name(indexTypeNames(), static_cast<int>(r.DataType), where + QLatin1String(" MappingBoneIndexRec"));
        if (!type)
            return std::nullopt;
        Value m = Value::object();
        m.insert("Count", integer(r.Count));
        m.insert("Address", address(r.Address));
        m.insert("DataType", std::move(*type));
        o.insert("MappingBoneIndexRec", std::move(m));
    }
    return o;
}

// Writes one attribute record. Stride and type appear here only when the set does not share them,
// since vertexSet() has then written them already.
std::optional<Value> PlcWriter::attribute(const AttributeRecord &rec, const VertexParamSet &set,
                                          const QStringList &names, const QString &where)
{
    Value o = Value::object();
    o.insert("Address", address(rec.Address));
    if (!set.IsSameStride)
        o.insert("Stride", integer(rec.Stride));
    if (!set.IsSameType) {
        std::optional<Value> type = name(names, rec.DataType, where);
        if (!type)
            return std::nullopt;
        o.insert("DataType", std::move(*type));
    }
    // The mapping keys only where the record is not today's per-vertex layout.
    if (rec.Mapping != AttributeMapping::PerVertex) {
        std::optional<Value> mapping =
            name(attributeMappingNames(), static_cast<int>(rec.Mapping), where + QLatin1String(" Mapping"));
        if (!mapping)
            return std::nullopt;
        o.insert(kMappingKey, std::move(*mapping));
    }
    // The corner step is written for the per-corner mapping alone and when it is not 0; a value
    // held under another mapping is dropped.
    if (rec.Mapping == AttributeMapping::PerCorner && rec.CornerStep != 0)
        o.insert(kCornerStepKey, integer(rec.CornerStep));
    if (rec.ComponentStep != 0)
        o.insert(kComponentStepKey, integer(rec.ComponentStep));
    // An indexed record needs a second stream, the index of each corner, and the number of
    // elements that those indices select from.
    if (rec.Mapping == AttributeMapping::Indexed) {
        o.insert(kCountKey, integer(rec.Count));
        // If the index record is absent, the default values of CornerIndexRecord are written, so
        // the key is present for each indexed attribute.
        const CornerIndexRecord index = rec.IndexRec.value_or(CornerIndexRecord());
        Value m = Value::object();
        m.insert(kAddressKey, address(index.Address));
        std::optional<Value> type =
            name(indexTypeNames(), static_cast<int>(index.DataType), where + QLatin1String(" IndexRec DataType"));
        if (!type)
            return std::nullopt;
        m.insert(kDataTypeKey, std::move(*type));
        flag(m, kHasExcessBytesKey, index.HasExcessBytes);
        if (index.HasExcessBytes) {
            Value excess = Value::array();
            for (const int b : index.ExcessBytes)
                excess.append(integer(b));
            m.insert(kExcessBytesKey, std::move(excess));
        }
        o.insert(kIndexRecKey, std::move(m));
    }
    return o;
}

// Address, stride and type are written unconditionally. The type is looked up first, so an unnamed
// one fails before anything is built.
std::optional<Value> PlcWriter::blend(const AttributeRecord &rec, const QStringList &names, const QString &where)
{
    std::optional<Value> type = name(names, rec.DataType, where);
    if (!type)
        return std::nullopt;
    Value o = Value::object();
    o.insert("Address", address(rec.Address));
    o.insert("Stride", integer(rec.Stride));
    o.insert("DataType", std::move(*type));
    return o;
}

// Writes one polygon set. An implicit set has no index stream, so its address, excess bytes, index
// type, restart flag and zero calibration are left out.
std::optional<Value> PlcWriter::polygonSet(const PolygonParamSet &set, const MeshParamSet &mesh, const QString &where)
{
    Value o = Value::object();
    flag(o, "IsImplicit", set.IsImplicit);
    o.insert("DecodedPolygonCount", integer(set.DecodedPolygonCount));
    o.insert("PolygonVertexIndexCount", integer(set.PolygonVertexIndexCount));
    if (!set.IsImplicit) {
        o.insert("Address", address(set.Address));
        flag(o, "HasExcessBytes", set.HasExcessBytes);
        if (set.HasExcessBytes) {
            Value excess = Value::array();
            for (const int b : set.ExcessBytes)
                excess.append(integer(b));
            o.insert("ExcessBytes", std::move(excess));
        }
        std::optional<Value> type =
            name(indexTypeNames(), static_cast<int>(set.DataType), where + QLatin1String(" DataType"));
        if (!type)
            return std::nullopt;
        o.insert("DataType", std::move(*type));
    }
    std::optional<Value> encoding =
        name(polygonEncodingNames(), static_cast<int>(set.Encoding), where + QLatin1String(" Encoding"));
    if (!encoding)
        return std::nullopt;
    o.insert("Encoding", std::move(*encoding));
    // A restart flag has a meaning only for strips that are read from indices. For those it is
    // written even when false, without the short form that flag() would apply.
    if (!set.IsImplicit && set.Encoding == PolygonEncoding::TriangleStrip)
        o.insert("HasRestartFlag", Value::boolean(set.HasRestartFlag));
    if (!set.IsImplicit)
        flag(o, "EnableZeroCalibration", set.EnableZeroCalibration);
    flag(o, "EnableZeroAccumulation", set.EnableZeroAccumulation);
    // Written only when true, in the full form as well, unlike the switches that go through
    // flag().
    if (set.ReverseWinding)
        o.insert("ReverseWinding", Value::boolean(true));

    // A set without a group type is written without any group key; the
    // reader takes that as "no group description".
    if (!mesh.HasMaterialGroups || set.MaterialGroupInfoType == MaterialGroupInfoType::None)
        return o;
    std::optional<Value> type = name(materialGroupTypeNames(), static_cast<int>(set.MaterialGroupInfoType),
                                     where + QLatin1String(" MaterialGroupInfoType"));
    if (!type)
        return std::nullopt;
    o.insert("MaterialGroupInfoType", std::move(*type));
    if (set.MaterialGroupInfoType == MaterialGroupInfoType::ByPolygonRange) {
        // The count is that of the groups, one less than the entries of PolygonRange as written.
        o.insert("MaterialGroupCount", integer(static_cast<int>(set.PolygonRange.size())));
        Value range = Value::array();
        // The list stores just the end of each group, while the file starts with 0 so that
        // neighbouring entries bound a group. Ends of 10 and 25 give a count of 2 and the range 0,
        // 10, 25.
        range.append(integer(0));
        // The ends are 64-bit values, so one beyond the 32-bit range is written as hexadecimal
        // text instead of being cut.
        for (const std::int64_t end : set.PolygonRange)
            range.append(wideInteger(end));
        o.insert("PolygonRange", std::move(range));
        Value ids = Value::array();
        for (const int id : set.MaterialIDs)
            ids.append(integer(id));
        o.insert("MaterialIDs", std::move(ids));
    } else if (set.PolygonMaterialIndex) {
        // For the other group types the material of a polygon comes from a stream. Without this
        // record the set carries the type key alone.
        const IndexStreamRecord &r = *set.PolygonMaterialIndex;
        std::optional<Value> indexType =
            name(indexTypeNames(), static_cast<int>(r.DataType), where + QLatin1String(" PolygonMaterialIndex"));
        if (!indexType)
            return std::nullopt;
        Value m = Value::object();
        m.insert("Count", integer(r.Count));
        m.insert("Address", address(r.Address));
        m.insert("DataType", std::move(*indexType));
        o.insert("PolygonMaterialIndex", std::move(m));
    }
    return o;
}

// Cannot fail, as a bone has no named values. The indices are written as they are, without a check
// against the number of slots.
Value PlcWriter::bone(const BoneNode &node) const
{
    Value o = Value::object();
    o.insert("NodeName", Value::string(node.NodeName));
    o.insert("NodeIndex", integer(node.NodeIndex));
    o.insert("ParentIndex", integer(node.ParentIndex));
    if (m_full || !isZero(node.Translation))
        o.insert("Translation", vec3(node.Translation));
    if (m_full || !isZero(node.Rotation))
        o.insert("Rotation", vec3(node.Rotation));
    if (m_full || !isOne(node.Scaling))
        o.insert("Scaling", vec3(node.Scaling));
    return o;
}

}  // namespace

namespace {

// Shared core of both public functions. `textureTarget` is the folder to which relative texture
// names are rebased. `error` may be null; if given, it receives the reason on failure and is
// cleared on success.
std::optional<QByteArray> serialize(const ParameterList &list, const PlcWriteOptions &options,
                                    const QString &textureTarget, QString *error)
{
    auto failed = [error](const QString &reason) -> std::optional<QByteArray> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    PlcWriter writer(options, textureTarget);
    const std::optional<Value> root = writer.build(list);
    if (!root)
        return failed(writer.error());

    std::string text;
    // A rough guess to avoid repeated growth, not a limit: 50 bones, 2 meshes and 3 materials give
    // (50 + 32 + 12) * 256 = 24064 bytes. It is computed in 64 bits and kept between 256 and
    // kMaxFileSize.
    const qint64 estimate = (qint64(list.BoneNodeList.size()) + 16 * qint64(list.MeshParamSets.size()) +
                             4 * qint64(list.Materials.size())) *
                            256;
    text.reserve(static_cast<std::size_t>(qBound<qint64>(256, estimate, kMaxFileSize)));
    json::print(*root, text);
    QByteArray bytes(text.data(), static_cast<int>(text.size()));

    // Only a text that reads back is written.
    ParameterList check;
    QString detail;
    // The list read back is thrown away; only success counts. This catches rules that the builder
    // does not test itself, such as a missing record. The folder is empty because the resolved
    // source names are not used.
    if (parseParameterList(bytes, QString(), check, &detail) != ReadOk)
        return failed(tr("The parameter list would not load again: %1").arg(detail));
    if (error)
        error->clear();
    return bytes;
}

}  // namespace

// There is no target path here, so ListFolder also serves as the folder for texture names.
std::optional<QByteArray> serializeParameterList(const ParameterList &list, const PlcWriteOptions &options,
                                                 QString *error)
{
    return serialize(list, options, options.ListFolder, error);
}

// Texture names are rebased to the folder of `path`, but source names are made relative to
// options.ListFolder. For both to fit the saved file, the caller must set ListFolder to that same
// folder.
bool writeParameterList(const QString &path, const ParameterList &list, const PlcWriteOptions &options,
                        QString *error, const QStringList &inputs)
{
    // The text is complete and checked before the output is opened, so a list that cannot be
    // written never gets as far as the file.
    const std::optional<QByteArray> bytes = serialize(list, options, QFileInfo(path).absolutePath(), error);
    if (!bytes)
        return false;
    safeio::SafeOutput file;
    // The three steps run in this order and stop at the first that fails, so commit() is reached
    // only after a full write. errorString() then covers whichever step it was.
    if (!file.open(path, inputs) || !file.write(*bytes) || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace plc
