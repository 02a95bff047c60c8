#include "plc/plc_reader.h"

#include "common/number_format.h"
#include "common/safe_output.h"
#include "model/attribute_roles.h"

#include "plc/json.h"
#include "resolve/resolve_list.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <unistd.h>

namespace plc {

// Accepts both path styles on every platform, because a list may name files by a drive path or by
// a leading slash wherever it is opened. Only the second character is tested for the colon, so
// "C:data.bin" counts as absolute too.
bool isAbsoluteSourceName(const QString &name)
{
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return true;  // drive path
    return name.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(name);
}

// Plain concatenation: the folder must be empty or end in a slash, which parseParameterList() sees
// to. With folder "/data/" the name "a.bin" becomes "/data/a.bin". An empty name stays empty, so a
// source without a file does not turn into the folder itself.
QString resolveSourceName(const QString &name, const QString &folder)
{
    if (name.isEmpty() || isAbsoluteSourceName(name))
        return name;
    return folder + name;
}

namespace {

using json::Value;

QString tr(const char *text) { return QCoreApplication::translate("PlcReader", text); }

// The position in the list is the value that matters: read() takes index 1 as big endian, so the
// order must not change.
const QStringList &byteOrderNames()
{
    static const QStringList names{QStringLiteral("Little"), QStringLiteral("Big")};
    return names;
}

// Checks the document tree and fills a list from it. Every check failure
// records the path of the member at fault and returns false.
class PlcReader {
public:
    explicit PlcReader(QString folder) : m_folder(std::move(folder)) {}

    bool read(const Value &root, ParameterList &list);
    const QString &error() const { return m_error; }

private:
    // One step into the tree, for error locations.
    class Scope {
    public:
        // The segment stays on the path for as long as the object lives, so nested scopes spell
        // out the way from the root to the current member.
        Scope(PlcReader &reader, QString segment) : m_reader(reader)
        {
            m_reader.m_path.push_back(std::move(segment));
        }
        // Runs after the return expression has been evaluated, so "return fail(...)" inside a
        // scope still sees the full path.
        ~Scope() { m_reader.m_path.pop_back(); }
        // A copy would pop a second time and remove a segment that belongs to an enclosing scope.
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        PlcReader &m_reader;
    };
    static QString indexed(const char *key, qint64 i)
    {
        return QStringLiteral("%1[%2]").arg(QLatin1String(key)).arg(i);
    }

    // Joins the open scopes and the key into one location, for example
    // "MeshParamSets[0].VertexParamSets[1].Stride: -4 must not be negative". A null key means that
    // the element named by the innermost scope is itself at fault; with no scope open either, the
    // location reads "document". It returns false so that a check can report and leave in one
    // statement.
    bool fail(const char *key, const QString &problem)
    {
        QStringList parts = m_path;
        if (key)
            parts.push_back(QLatin1String(key));
        const QString where = parts.isEmpty() ? tr("document") : parts.join(QLatin1Char('.'));
        // Both texts go into one arg() call, so a percent sign with a digit in a quoted file value
        // is not taken for another placeholder.
        m_error = QStringLiteral("%1: %2").arg(where, problem);
        return false;
    }
    bool missing(const char *key) { return fail(key, tr("required member is missing")); }

    // Field access. A failed check records the error and returns false.
    bool intValue(const Value &v, const char *key, int &out)
    {
        if (!v.isNumber())
            return fail(key, tr("must be a number"));
        if (!v.fitsInt32())
            return fail(key, tr("must be a whole number from -2147483648 to 2147483647"));
        out = v.toInt32();
        return true;
    }
    // A 64-bit field (addresses, polygon range ends). A number is read as a
    // 32-bit field is (a hexadecimal number up to 0xFFFFFFFF is the 32-bit
    // two's complement pattern, so 0xFFFFFFF0 is -16), except that a value no
    // 32-bit field holds is taken as it is: a hexadecimal number above
    // 0xFFFFFFFF, a whole decimal number (up to 2^53, where doubles stay
    // exact). A string holds the value as the hexadecimal integer it is
    // ("0x100000000", "-0x80000001"): the form the writer gives every value
    // beyond the 32-bit range, which a reader of 32-bit fields refuses rather
    // than misreads.
    bool wideValue(const Value &v, const char *key, std::int64_t &out)
    {
        if (v.isString())
            return wideText(v.toStdString(), key, out);
        if (!v.isNumber())
            return fail(key, tr("must be a number or a hexadecimal string"));
        if (v.fitsInt32()) {
            out = v.toInt32();
            return true;
        }
        constexpr double kExact = 9007199254740992.0;  // 2^53
        if (v.isHex()) {
            const json::HexNumber h = v.toHexNumber();
            const std::uint64_t limit = std::uint64_t(std::numeric_limits<std::int64_t>::max()) + (h.Negative ? 1 : 0);
            if (h.Magnitude > limit)
                return fail(key, tr("must be a whole number that fits in 64 bits"));
            out = h.Negative ? static_cast<std::int64_t>(0 - h.Magnitude) : static_cast<std::int64_t>(h.Magnitude);
            return true;
        }
        const double t = std::trunc(v.toDouble());
        if (!std::isfinite(t) || t < -kExact || t > kExact)
            return fail(key, tr("must be a whole number from -2^53 to 2^53 (larger values are written as "
                                "hexadecimal strings, \"0x100000000\")"));
        out = static_cast<std::int64_t>(t);
        return true;
    }
    bool wideText(const std::string &text, const char *key, std::int64_t &out)
    {
        // "0x" after the sign, then the digits.
        const QString written = QString::fromStdString(text);
        const bool negative = written.startsWith(QLatin1Char('-'));
        const QStringView rest = QStringView(written).mid(negative ? 1 : 0);
        const QString digits = (negative ? QStringLiteral("-") : QString()) + rest.mid(2).toString();
        if (!rest.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || rest.mid(2).startsWith(QLatin1Char('-')) ||
            numfmt::parseHexInteger(digits, out) != numfmt::HexParse::Value)
            return fail(key, tr("\"%1\" is not a hexadecimal integer of at most 64 bits (\"0x100000000\")")
                                 .arg(written.left(40)));
        return true;
    }
    bool reqInt(const Value &o, const char *key, std::int64_t &out)
    {
        const Value *v = o.find(key);
        return v ? wideValue(*v, key, out) : missing(key);
    }
    bool reqInt(const Value &o, const char *key, int &out)
    {
        const Value *v = o.find(key);
        return v ? intValue(*v, key, out) : missing(key);
    }
    bool optInt(const Value &o, const char *key, int &out)
    {
        const Value *v = o.find(key);
        return v ? intValue(*v, key, out) : true;
    }
    bool inRange(const char *key, qint64 value, qint64 lo, qint64 hi)
    {
        if (value < lo || value > hi)
            return fail(key, tr("%1 is out of range (%2 to %3)").arg(value).arg(lo).arg(hi));
        return true;
    }
    bool nonNegative(const char *key, std::int64_t value)
    {
        if (value < 0)
            return fail(key, tr("%1 must not be negative").arg(value));
        return true;
    }
    template <typename T>
    bool reqNonNegative(const Value &o, const char *key, T &out)
    {
        return reqInt(o, key, out) && nonNegative(key, out);
    }
    bool optBool(const Value &o, const char *key, bool &out)
    {
        const Value *v = o.find(key);
        if (!v)
            return true;
        if (!v->isBool())
            return fail(key, tr("must be true or false"));
        out = v->toBool();
        return true;
    }
    bool stringValue(const Value &v, const char *key, bool nonEmpty, QString &out)
    {
        if (!v.isString())
            return fail(key, tr("must be a string"));
        if (nonEmpty && v.toStdString().empty())
            return fail(key, tr("must not be empty"));
        out = v.toQString();
        return true;
    }
    bool reqString(const Value &o, const char *key, bool nonEmpty, QString &out)
    {
        const Value *v = o.find(key);
        return v ? stringValue(*v, key, nonEmpty, out) : missing(key);
    }
    bool nameValue(const Value &v, const char *key, const QStringList &names, int &out)
    {
        if (!v.isString())
            return fail(key, tr("must be a string"));
        const int i = names.indexOf(v.toQString());
        if (i < 0)
            return fail(key, tr("\"%1\" is not one of: %2").arg(v.toQString(), names.join(QStringLiteral(", "))));
        out = i;
        return true;
    }
    bool reqName(const Value &o, const char *key, const QStringList &names, int &out)
    {
        const Value *v = o.find(key);
        return v ? nameValue(*v, key, names, out) : missing(key);
    }
    bool optName(const Value &o, const char *key, const QStringList &names, int &out)
    {
        const Value *v = o.find(key);
        return v ? nameValue(*v, key, names, out) : true;
    }
    const Value *reqObject(const Value &o, const char *key)
    {
        const Value *v = o.find(key);
        if (!v) {
            missing(key);
            return nullptr;
        }
        if (!v->isObject()) {
            fail(key, tr("must be an object"));
            return nullptr;
        }
        return v;
    }
    // An array of exactly `length` elements.
    const Value *reqArray(const Value &o, const char *key, qint64 length)
    {
        const Value *v = o.find(key);
        if (!v) {
            missing(key);
            return nullptr;
        }
        if (!v->isArray()) {
            fail(key, tr("must be an array"));
            return nullptr;
        }
        const qint64 n = static_cast<qint64>(v->elements().size());
        if (n != length) {
            fail(key, tr("must hold exactly %1 entries, holds %2").arg(length).arg(n));
            return nullptr;
        }
        return v;
    }
    // An array of exactly `length` integers, each taken by `take(element,
    // value, entry)` (false: refused, the error recorded).
    template <typename T, typename Take>
    bool reqIntegers(const Value &o, const char *key, qint64 length, std::vector<T> &out, Take take)
    {
        const Value *a = reqArray(o, key, length);
        if (!a)
            return false;
        out.clear();
        out.reserve(a->elements().size());
        for (const Value &e : a->elements()) {
            T value{};
            if (!take(e, value, out.size()))
                return false;
            out.push_back(value);
        }
        return true;
    }
    // An array of exactly `length` numbers taken as 32-bit integers.
    bool reqIntArray(const Value &o, const char *key, qint64 length, std::vector<int> &out)
    {
        return reqIntegers(o, key, length, out, [&](const Value &e, int &value, std::size_t entry) {
            if (!e.isNumber())
                return fail(key, tr("entry %1 must be a number").arg(entry));
            value = e.toInt32();
            return true;
        });
    }
    // An array of exactly `length` 64-bit fields.
    bool reqWideArray(const Value &o, const char *key, qint64 length, std::vector<std::int64_t> &out)
    {
        return reqIntegers(o, key, length, out, [&](const Value &e, std::int64_t &value, std::size_t entry) {
            if (!e.isNumber() && !e.isString())
                return fail(key, tr("entry %1 must be a number").arg(entry));
            return wideValue(e, key, value);
        });
    }
    bool optVec3(const Value &o, const char *key, bool rotation, Vec3 &out)
    {
        if (!o.find(key))
            return true;
        const Value *a = reqArray(o, key, 3);
        if (!a)
            return false;
        Vec3 v{};
        for (int i = 0; i < 3; ++i) {
            const Value &e = a->elements()[static_cast<std::size_t>(i)];
            if (!e.isNumber())
                return fail(key, tr("entry %1 must be a number").arg(i));
            v[static_cast<std::size_t>(i)] = e.toDouble();
            if (!std::isfinite(v[static_cast<std::size_t>(i)]))
                return fail(key, tr("entry %1 must be a finite number").arg(i));
            if (rotation && std::fmod(std::trunc(v[static_cast<std::size_t>(i)]), 90.0) != 0)
                return fail(key, tr("entry %1 must be a multiple of 90 degrees").arg(i));
        }
        out = v;
        return true;
    }
    QString resolve(const QString &name) const { return resolveSourceName(name, m_folder); }

    bool readSources(const Value &root, bool holdsMesh, ParameterList &list);
    bool readMaterial(const Value &o, MaterialInfo &m);
    bool readTexture(const Value &o, const char *key, std::optional<TextureMapInfo> &out);
    bool readMesh(const Value &o, int materialCount, MeshParamSet &mesh);
    bool readComputedFields(const Value &o, MeshParamSet &mesh);
    bool readVertexSet(const Value &o, const MeshParamSet &mesh, VertexParamSet &set);
    bool readAttribute(const Value &o, const char *key, const QStringList &names, const VertexParamSet &set,
                       AttributeRecord &out);
    bool readAttributeObject(const Value &r, const QStringList &names, const VertexParamSet &set,
                             AttributeRecord &out);
    bool readBlend(const Value &o, const char *key, const QStringList &names, const VertexParamSet &set,
                   AttributeRecord &out);
    bool readMapping(const Value &r, bool mappable, AttributeRecord &rec);
    bool readPolygonSet(const Value &o, const MeshParamSet &mesh, int materialCount, PolygonParamSet &set);
    bool readMaterialGroups(const Value &o, int materialCount, PolygonParamSet &set);
    bool readBone(const Value &o, int boneCount, BoneNode &node);

    QString m_folder;
    QStringList m_path;
    QString m_error;
};

bool PlcReader::read(const Value &root, ParameterList &list)
{
    // 1. Byte order.
    int byteOrder = 0;
    if (!reqName(root, "Endianness", byteOrderNames(), byteOrder))
        return false;
    list.IsBigEndian = byteOrder == 1;

    // A list without meshes (a skeleton) needs no source names.
    int meshCount = 0;
    const Value *meshCountValue = root.find("MeshCount");
    const bool holdsMesh = meshCountValue && (!meshCountValue->isNumber() || meshCountValue->toInt32() > 0);

    // 2. Sources.
    if (!readSources(root, holdsMesh, list))
        return false;

    // The source's up axis and unit: optional, absent meaning Y up and no
    // stated unit.
    int upAxis = 0;
    if (!optName(root, "UpAxis", sourceUpAxisNames(), upAxis))
        return false;
    list.UpAxis = static_cast<SourceUpAxis>(upAxis);
    if (root.find("Unit")) {
        int unit = 0;
        if (!optName(root, "Unit", sourceUnitNames(), unit))
            return false;
        list.Unit = static_cast<SourceUnit>(unit);
    }

    // 3. Materials.
    int materialCount = 0;
    if (!optInt(root, "MaterialCount", materialCount))
        return false;
    if (materialCount > 0) {
        const Value *materials = reqArray(root, "Materials", materialCount);
        if (!materials)
            return false;
        list.Materials.reserve(materials->elements().size());
        for (const Value &e : materials->elements()) {
            Scope scope(*this, indexed("Materials", static_cast<qint64>(list.Materials.size())));
            if (!e.isObject())
                return fail(nullptr, tr("must be an object"));
            MaterialInfo m;
            if (!readMaterial(e, m))
                return false;
            list.Materials.push_back(std::move(m));
        }
    }

    // 4. Meshes.
    if (!optInt(root, "MeshCount", meshCount))
        return false;
    if (meshCount > 0) {
        const Value *meshes = reqArray(root, "MeshParamSets", meshCount);
        if (!meshes)
            return false;
        list.MeshParamSets.reserve(meshes->elements().size());
        for (const Value &e : meshes->elements()) {
            Scope scope(*this, indexed("MeshParamSets", static_cast<qint64>(list.MeshParamSets.size())));
            if (!e.isObject())
                return fail(nullptr, tr("must be an object"));
            MeshParamSet mesh;
            if (!readMesh(e, materialCount, mesh))
                return false;
            list.MeshParamSets.push_back(std::move(mesh));
        }
    }

    // 5. Bones. Empty slots are written as null.
    int boneCount = 0;
    if (!optInt(root, "BoneCount", boneCount))
        return false;
    bool holdsBone = false;
    if (boneCount > 0) {
        const Value *bones = reqArray(root, "BoneNodeList", boneCount);
        if (!bones)
            return false;
        list.BoneNodeList.assign(bones->elements().size(), std::nullopt);
        qint64 i = 0;
        for (const Value &e : bones->elements()) {
            Scope scope(*this, indexed("BoneNodeList", i++));
            if (e.isNull())
                continue;
            if (!e.isObject())
                return fail(nullptr, tr("must be an object"));
            BoneNode node;
            if (!readBone(e, boneCount, node))
                return false;
            list.BoneNodeList[static_cast<std::size_t>(node.NodeIndex)] = std::move(node);
            holdsBone = true;
        }
    }

    // 6. Something to hold.
    if (list.MeshParamSets.empty() && !holdsBone)
        return fail(nullptr, tr("the file holds neither a mesh nor a bone node"));
    return true;
}

// A "SharedSource" member decides the matter: when it is there, "MultiSource" is not looked at. A
// list with meshes needs a non-empty shared name, or at least the polygon index and position
// sources. Without meshes an empty name is accepted.
bool PlcReader::readSources(const Value &root, bool holdsMesh, ParameterList &list)
{
    if (const Value *shared = root.find("SharedSource")) {
        QString name;
        if (!stringValue(*shared, "SharedSource", holdsMesh, name))
            return false;
        list.IsMultiSource = false;
        list.SharedSource = resolve(name);
        return true;
    }
    const Value *multi = reqObject(root, "MultiSource");
    if (!multi)
        return false;
    Scope scope(*this, QStringLiteral("MultiSource"));
    for (int k = 0; k < kSourceCount; ++k) {
        const SourceKind kind = static_cast<SourceKind>(k);
        // The same flag demands that the key is present and that its name is not empty. The other
        // kinds may be left out, or given with an empty name.
        const bool required =
            holdsMesh && (kind == SourceKind::PolygonVertexIndex || kind == SourceKind::VertexPosition);
        const Value *v = multi->find(kSourceKindKeys[k]);
        if (!v) {
            if (required)
                return missing(kSourceKindKeys[k]);
            continue;
        }
        QString name;
        if (!stringValue(*v, kSourceKindKeys[k], required, name))
            return false;
        list.setSourceFile(kind, resolve(name));
    }
    list.IsMultiSource = true;
    return true;
}

bool PlcReader::readMaterial(const Value &o, MaterialInfo &m)
{
    if (!reqString(o, "MaterialName", true, m.MaterialName))
        return false;
    std::vector<int> color;
    if (!reqIntArray(o, "Color", 3, color))
        return false;
    // The entries are already whole numbers here, so 254.9 in the file is checked and stored as
    // 254.
    for (std::size_t i = 0; i < 3; ++i) {
        if (!inRange("Color", color[i], 0, 255))
            return false;
        m.Color[i] = color[i];
    }
    return readTexture(o, "DiffuseMap", m.DiffuseMap) && readTexture(o, "NormalMap", m.NormalMap);
}

// No member means no map, which is a success and leaves the optional as it was. Once the member
// exists, it must be an object with a non-empty file name.
bool PlcReader::readTexture(const Value &o, const char *key, std::optional<TextureMapInfo> &out)
{
    if (!o.find(key))
        return true;
    const Value *t = reqObject(o, key);
    if (!t)
        return false;
    Scope scope(*this, QLatin1String(key));
    TextureMapInfo info;
    if (!reqString(*t, "FileName", true, info.FileName))
        return false;
    // The lookup in front makes the key optional: without it the default UV set stays and is not
    // checked.
    if (t->find("UVSet") && !(reqInt(*t, "UVSet", info.UVSet) && nonNegative("UVSet", info.UVSet)))
        return false;
    out = std::move(info);
    return true;
}

bool PlcReader::readMesh(const Value &o, int materialCount, MeshParamSet &mesh)
{
    if (!reqString(o, "MeshName", true, mesh.MeshName) || !reqInt(o, "VertexCount", mesh.VertexCount) ||
        !reqInt(o, "PolygonCount", mesh.PolygonCount))
        return false;
    mesh.DecodedIndexCount =
        static_cast<int>(qBound<qint64>(INT32_MIN, qint64(3) * mesh.PolygonCount, INT32_MAX));
    if (!optInt(o, "DecodedIndexCount", mesh.DecodedIndexCount) || !optBool(o, "IsImplicit", mesh.IsImplicit))
        return false;
    if (mesh.IsImplicit) {
        int method = 0;
        if (!reqName(o, "ImplicitStorageMethod", implicitStorageNames(), method))
            return false;
        mesh.ImplicitStorageMethod = static_cast<ImplicitStorageMethod>(method);
    }
    if (!optBool(o, "HasMaterialGroups", mesh.HasMaterialGroups))
        return false;
    // The roles' flags, each read only when the flags it needs are on.
    unsigned on = 0;
    for (const AttributeRoleInfo &role : attributeRoles()) {
        if (!role.Flag)
            continue;
        if ((on & role.FlagNeeds) == role.FlagNeeds && !optBool(o, role.FlagKey, mesh.*(role.Flag)))
            return false;
        if (mesh.*(role.Flag))
            on |= roleBit(role.Role);
    }
    if (mesh.HasColor &&
        (!optBool(o, "HasAlphaChannel", mesh.HasAlphaChannel) ||
         !optBool(o, "InverseColorStorage", mesh.InverseColorStorage)))
        return false;
    if (!optBool(o, "HasSkinningInfo", mesh.HasSkinningInfo))
        return false;
    if (mesh.HasNormal && !optBool(o, "InverseTBNStorage", mesh.InverseTBNStorage))
        return false;
    if (!optBool(o, "FlipUV", mesh.FlipUV))
        return false;
    if (mesh.HasTexcoord) {
        if (!reqInt(o, "UVSetCount", mesh.UVSetCount))
            return false;
        if (mesh.UVSetCount < 1)
            return fail("UVSetCount", tr("must be at least 1"));
        const Value *labels = reqArray(o, "UVSetLabels", mesh.UVSetCount);
        if (!labels)
            return false;
        for (const Value &e : labels->elements()) {
            if (!e.isString() || e.toStdString().empty())
                return fail("UVSetLabels", tr("entry %1 must be a non-empty string").arg(mesh.UVSetLabels.size()));
            mesh.UVSetLabels.push_back(e.toQString());
        }
    }
    int axis = 0;
    if (!optName(o, "InvertAxis", invertAxisNames(), axis))
        return false;
    mesh.InvertAxis = static_cast<InvertAxis>(axis);
    if (!optVec3(o, "Translation", false, mesh.Translation) || !optVec3(o, "Rotation", true, mesh.Rotation) ||
        !optVec3(o, "Scaling", false, mesh.Scaling))
        return false;

    int vertexSetCount = 0;
    if (!reqInt(o, "VertexParamSetCount", vertexSetCount))
        return false;
    const Value *vertexSets = reqArray(o, "VertexParamSets", vertexSetCount);
    if (!vertexSets)
        return false;
    mesh.VertexParamSets.reserve(vertexSets->elements().size());
    qint64 vertexTotal = 0;
    for (const Value &e : vertexSets->elements()) {
        Scope scope(*this, indexed("VertexParamSets", static_cast<qint64>(mesh.VertexParamSets.size())));
        if (!e.isObject())
            return fail(nullptr, tr("must be an object"));
        VertexParamSet set;
        if (!readVertexSet(e, mesh, set))
            return false;
        vertexTotal += set.VertexCount;
        mesh.VertexParamSets.push_back(std::move(set));
    }
    if (vertexTotal != mesh.VertexCount)
        return fail("VertexCount",
                    tr("%1 is not the sum of the vertex sets' counts (%2)").arg(mesh.VertexCount).arg(vertexTotal));

    // An implicit mesh needs no polygon sets; when it has some they are read.
    if (!mesh.IsImplicit || o.find("PolygonParamSetCount") || o.find("PolygonParamSets")) {
        int polygonSetCount = 0;
        if (!reqInt(o, "PolygonParamSetCount", polygonSetCount))
            return false;
        const Value *polygonSets = reqArray(o, "PolygonParamSets", polygonSetCount);
        if (!polygonSets)
            return false;
        mesh.PolygonParamSets.reserve(polygonSets->elements().size());
        qint64 polygonTotal = 0;
        for (const Value &e : polygonSets->elements()) {
            Scope scope(*this, indexed("PolygonParamSets", static_cast<qint64>(mesh.PolygonParamSets.size())));
            if (!e.isObject())
                return fail(nullptr, tr("must be an object"));
            PolygonParamSet set;
            if (!readPolygonSet(e, mesh, materialCount, set))
                return false;
            polygonTotal += set.DecodedPolygonCount;
            mesh.PolygonParamSets.push_back(std::move(set));
        }
        if (!mesh.IsImplicit && polygonTotal != mesh.PolygonCount)
            return fail("PolygonCount", tr("%1 is not the sum of the polygon sets' decoded counts (%2)")
                                            .arg(mesh.PolygonCount)
                                            .arg(polygonTotal));
    }
    return readComputedFields(o, mesh);
}

bool PlcReader::readComputedFields(const Value &o, MeshParamSet &mesh)
{
    if (o.find(kRepeatKey) && !reqString(o, kRepeatKey, true, mesh.Repeat))
        return false;
    for (const char *key : {kBaseKey, kNextKey}) {
        if (!o.find(key))
            continue;
        if (mesh.Repeat.isEmpty())
            return fail(key, tr("is taken only with \"%1\"").arg(QLatin1String(kRepeatKey)));
        if (!reqString(o, key, true, key == kBaseKey ? mesh.Base : mesh.Next))
            return false;
    }
    if (o.find(kExpressionsKey)) {
        const Value *expressions = reqObject(o, kExpressionsKey);
        if (!expressions)
            return false;
        Scope scope(*this, QLatin1String(kExpressionsKey));
        for (const json::Member &m : expressions->members()) {
            QString text;
            if (!stringValue(m.Val, m.Key.c_str(), true, text))
                return false;
            const QString path = QString::fromStdString(m.Key);
            if (mesh.expression(path))
                return fail(m.Key.c_str(), tr("is given twice"));
            mesh.Expressions.emplace_back(path, text);
        }
    }
    if (const QString problem = resolve::checkMeshExpressions(mesh); !problem.isEmpty())
        return fail(kExpressionsKey, problem);
    return true;
}

bool PlcReader::readVertexSet(const Value &o, const MeshParamSet &mesh, VertexParamSet &set)
{
    const bool skin = mesh.HasSkinningInfo;
    if (!reqInt(o, "VertexCount", set.VertexCount))
        return false;
    if (skin && !reqNonNegative(o, "PerVertexBoneCount", set.PerVertexBoneCount))
        return false;
    if (!optBool(o, "HasImplicitWeight", set.HasImplicitWeight) ||
        !optBool(o, "HasBoneIndexMapping", set.HasBoneIndexMapping))
        return false;
    if (set.HasBoneIndexMapping && !optBool(o, "UseUserDefinedIndices", set.UseUserDefinedIndices))
        return false;
    if (!optBool(o, "IsRelative", set.IsRelative) || !optBool(o, "IsSameStride", set.IsSameStride) ||
        !optBool(o, "IsSameType", set.IsSameType))
        return false;
    if (set.IsRelative && (!optBool(o, "IsBlendInfoAddressRelative", set.IsBlendInfoAddressRelative) ||
                           !reqNonNegative(o, "RelativeAddress", set.RelativeAddress)))
        return false;
    if (set.IsSameStride && !reqNonNegative(o, "Stride", set.Stride))
        return false;
    if (set.IsSameType && !reqName(o, "DataType", texcoordTypeNames(), set.DataType))
        return false;
    if (!optBool(o, "BoundingConstraint", set.BoundingConstraint))
        return false;
    if (set.BoundingConstraint && !reqNonNegative(o, "BoundingBoxAddress", set.BoundingBoxAddress))
        return false;
    if (const Value *factors = o.find("UVFactors")) {
        // With texture coordinates there is one factor per UV set; without
        // them the factors are kept as they are.
        if (!factors->isArray())
            return fail("UVFactors", tr("must be an array"));
        if (mesh.HasTexcoord && !reqArray(o, "UVFactors", mesh.UVSetCount))
            return false;
        for (const Value &e : factors->elements()) {
            int f = 0;
            if (!nameValue(e, "UVFactors", uvFactorNames(), f))
                return false;
            set.UVFactors.push_back(static_cast<UVFactor>(f));
        }
    }

    // The records in the order of the role table (the file's order).
    AttributeRecord rec;
    for (const AttributeRoleInfo &role : attributeRoles()) {
        if (!meshHasRole(mesh, role.Role))
            continue;
        if (role.BlendRecord) {
            if (role.Role == AttributeRole::BlendWeight && set.HasImplicitWeight)
                continue;
            if (!readBlend(o, role.RecordKey, roleTypeNames(role.Role), set, rec))
                return false;
            set.*(role.Record) = rec;
        } else if (role.Multiple) {
            const Value *recs = reqArray(o, role.RecordKey, mesh.UVSetCount);
            if (!recs)
                return false;
            for (const Value &e : recs->elements()) {
                Scope scope(*this, indexed(role.RecordKey, static_cast<qint64>(set.TexcoordRecs.size())));
                if (!e.isObject())
                    return fail(nullptr, tr("must be an object"));
                if (!readAttributeObject(e, roleTypeNames(role.Role), set, rec))
                    return false;
                set.TexcoordRecs.push_back(rec);
            }
        } else {
            if (!readAttribute(o, role.RecordKey, roleTypeNames(role.Role), set, rec))
                return false;
            set.*(role.Record) = rec;
        }
    }
    if (!skin)
        return true;
    if (!set.HasBoneIndexMapping)
        return true;
    if (set.UseUserDefinedIndices) {
        const Value *m = reqObject(o, "MappingBoneIndices");
        if (!m)
            return false;
        Scope scope(*this, QStringLiteral("MappingBoneIndices"));
        int count = 0;
        if (!reqNonNegative(*m, "Count", count) || !reqIntArray(*m, "UserDefinedIndices", count, set.MappingBoneIndices))
            return false;
        for (const int index : set.MappingBoneIndices)
            if (!nonNegative("UserDefinedIndices", index))
                return false;
        return true;
    }
    const Value *m = reqObject(o, "MappingBoneIndexRec");
    if (!m)
        return false;
    Scope scope(*this, QStringLiteral("MappingBoneIndexRec"));
    IndexStreamRecord r;
    int type = 0;
    if (!reqNonNegative(*m, "Count", r.Count) || !reqNonNegative(*m, "Address", r.Address) ||
        !reqName(*m, "DataType", indexTypeNames(), type))
        return false;
    r.DataType = static_cast<IndexType>(type);
    set.MappingBoneIndexRec = r;
    return true;
}

// Adds the key lookup and the error scope around readAttributeObject(), for records that are named
// members.
bool PlcReader::readAttribute(const Value &o, const char *key, const QStringList &names, const VertexParamSet &set,
                              AttributeRecord &out)
{
    const Value *r = reqObject(o, key);
    if (!r)
        return false;
    Scope scope(*this, QLatin1String(key));
    return readAttributeObject(*r, names, set, out);
}

bool PlcReader::readAttributeObject(const Value &r, const QStringList &names, const VertexParamSet &set,
                                    AttributeRecord &out)
{
    // Positions are one per vertex: only the other attributes take a mapping.
    const bool mappable = &names != &positionTypeNames();
    AttributeRecord rec;
    if (!reqInt(r, "Address", rec.Address) || (!set.IsRelative && !nonNegative("Address", rec.Address)))
        return false;
    rec.Stride = set.Stride;
    if (!set.IsSameStride && !reqNonNegative(r, "Stride", rec.Stride))
        return false;
    rec.DataType = set.DataType;
    if (!set.IsSameType && !reqName(r, "DataType", names, rec.DataType))
        return false;
    if (!readMapping(r, mappable, rec))
        return false;
    out = rec;
    return true;
}

bool PlcReader::readMapping(const Value &r, bool mappable, AttributeRecord &rec)
{
    int mapping = 0;
    if (r.find(kMappingKey) && !reqName(r, kMappingKey, attributeMappingNames(), mapping))
        return false;
    rec.Mapping = static_cast<AttributeMapping>(mapping);
    if (!mappable) {
        if (rec.Mapping != AttributeMapping::PerVertex)
            return fail(kMappingKey, tr("must be \"PerVertex\" for positions"));
        if (r.find(kComponentStepKey))
            return fail(kComponentStepKey, tr("is not taken for positions"));
        return true;
    }
    if (!optInt(r, kComponentStepKey, rec.ComponentStep) || !inRange(kComponentStepKey, rec.ComponentStep, 0, 65535))
        return false;
    if (rec.Mapping == AttributeMapping::PerCorner &&
        (!optInt(r, kCornerStepKey, rec.CornerStep) || !inRange(kCornerStepKey, rec.CornerStep, 0, 65535)))
        return false;
    if (rec.Mapping != AttributeMapping::Indexed)
        return true;
    if (!reqNonNegative(r, kCountKey, rec.Count))
        return false;
    const Value *m = reqObject(r, kIndexRecKey);
    if (!m)
        return false;
    Scope scope(*this, QLatin1String(kIndexRecKey));
    CornerIndexRecord index;
    int type = 0;
    if (!reqNonNegative(*m, kAddressKey, index.Address) || !reqName(*m, kDataTypeKey, indexTypeNames(), type) ||
        !optBool(*m, kHasExcessBytesKey, index.HasExcessBytes))
        return false;
    index.DataType = static_cast<IndexType>(type);
    if (index.HasExcessBytes) {
        std::vector<int> excess;
        if (!reqIntArray(*m, kExcessBytesKey, 3, excess))
            return false;
        for (std::size_t i = 0; i < 3; ++i) {
            if (!inRange(kExcessBytesKey, excess[i], 0, kMaxExcessBytes))
                return false;
            index.ExcessBytes[i] = excess[i];
        }
    }
    rec.IndexRec = index;
    return true;
}

// Blend records always carry their own stride and data type, even when the set shares these among
// the other attributes. Only the rule for negative addresses is the same as in
// readAttributeObject().
bool PlcReader::readBlend(const Value &o, const char *key, const QStringList &names, const VertexParamSet &set,
                          AttributeRecord &out)
{
    const Value *r = reqObject(o, key);
    if (!r)
        return false;
    Scope scope(*this, QLatin1String(key));
    AttributeRecord rec;
    if (!reqInt(*r, "Address", rec.Address) || (!set.IsRelative && !nonNegative("Address", rec.Address)) ||
        !reqNonNegative(*r, "Stride", rec.Stride) || !reqName(*r, "DataType", names, rec.DataType))
        return false;
    out = rec;
    return true;
}

bool PlcReader::readPolygonSet(const Value &o, const MeshParamSet &mesh, int materialCount, PolygonParamSet &set)
{
    if (!optBool(o, "IsImplicit", set.IsImplicit) || !reqInt(o, "DecodedPolygonCount", set.DecodedPolygonCount) ||
        !reqNonNegative(o, "PolygonVertexIndexCount", set.PolygonVertexIndexCount))
        return false;
    if (!set.IsImplicit && !reqNonNegative(o, "Address", set.Address))
        return false;
    if (!optBool(o, "HasExcessBytes", set.HasExcessBytes))
        return false;
    if (set.HasExcessBytes) {
        std::vector<int> excess;
        if (!reqIntArray(o, "ExcessBytes", 3, excess))
            return false;
        for (std::size_t i = 0; i < 3; ++i) {
            if (!inRange("ExcessBytes", excess[i], 0, kMaxExcessBytes))
                return false;
            set.ExcessBytes[i] = excess[i];
        }
    }
    int type = 0;
    if (!set.IsImplicit) {
        if (!reqName(o, "DataType", indexTypeNames(), type))
            return false;
        set.DataType = static_cast<IndexType>(type);
    }
    int encoding = 0;
    if (!reqName(o, "Encoding", polygonEncodingNames(), encoding))
        return false;
    set.Encoding = static_cast<PolygonEncoding>(encoding);
    if (!optBool(o, "HasRestartFlag", set.HasRestartFlag) ||
        !optBool(o, "EnableZeroCalibration", set.EnableZeroCalibration) ||
        !optBool(o, "EnableZeroAccumulation", set.EnableZeroAccumulation) ||
        !optBool(o, "ReverseWinding", set.ReverseWinding))
        return false;
    if (mesh.HasMaterialGroups)
        return readMaterialGroups(o, materialCount, set);
    return true;
}

// The group keys are read whenever the mesh has material groups; their
// values are checked against the polygon and material counts only when the
// file has materials. A set that has neither a group type nor any group key
// has no group description.
bool PlcReader::readMaterialGroups(const Value &o, int materialCount, PolygonParamSet &set)
{
    const Value *typeValue = o.find("MaterialGroupInfoType");
    if (!typeValue && !o.find("MaterialGroupCount") && !o.find("PolygonRange") && !o.find("MaterialIDs") &&
        !o.find("PolygonMaterialIndex")) {
        set.MaterialGroupInfoType = MaterialGroupInfoType::None;
        return true;
    }
    int type = 0;
    if (typeValue && !nameValue(*typeValue, "MaterialGroupInfoType", materialGroupTypeNames(), type))
        return false;
    const bool check = materialCount > 0;
    if (type == 0) {
        set.MaterialGroupInfoType = MaterialGroupInfoType::ByPolygonRange;
        int groups = 0;
        std::vector<std::int64_t> range;
        if (!reqInt(o, "MaterialGroupCount", groups) || !reqWideArray(o, "PolygonRange", qint64(groups) + 1, range) ||
            !reqIntArray(o, "MaterialIDs", groups, set.MaterialIDs))
            return false;
        if (check) {
            for (const std::int64_t end : range)
                if (!inRange("PolygonRange", end, 0, set.DecodedPolygonCount))
                    return false;
            for (const int id : set.MaterialIDs)
                if (!inRange("MaterialIDs", id, 0, materialCount))
                    return false;
        }
        set.PolygonRange.assign(range.begin() + 1, range.end());
        return true;
    }
    set.MaterialGroupInfoType = MaterialGroupInfoType::ByPolygonMaterialIndex;
    const Value *m = reqObject(o, "PolygonMaterialIndex");
    if (!m)
        return false;
    Scope scope(*this, QStringLiteral("PolygonMaterialIndex"));
    IndexStreamRecord r;
    int indexType = 0;
    if (!reqInt(*m, "Count", r.Count) || !reqInt(*m, "Address", r.Address) ||
        !reqName(*m, "DataType", indexTypeNames(), indexType))
        return false;
    if (check) {
        if (r.Count != set.DecodedPolygonCount)
            return fail("Count", tr("%1 is not the polygon set's decoded count (%2)")
                                     .arg(r.Count)
                                     .arg(set.DecodedPolygonCount));
        if (!nonNegative("Address", r.Address))
            return false;
    }
    r.DataType = static_cast<IndexType>(indexType);
    set.PolygonMaterialIndex = r;
    return true;
}

// The chain stops at the first failure, and each range check relies on the read just before it.
// With 10 bones the node index runs from 0 to 9. The parent index may also be -1, which refers to
// no slot.
bool PlcReader::readBone(const Value &o, int boneCount, BoneNode &node)
{
    return reqString(o, "NodeName", true, node.NodeName) && reqInt(o, "NodeIndex", node.NodeIndex) &&
           inRange("NodeIndex", node.NodeIndex, 0, boneCount - 1) && reqInt(o, "ParentIndex", node.ParentIndex) &&
           inRange("ParentIndex", node.ParentIndex, -1, boneCount - 1) &&
           optVec3(o, "Translation", false, node.Translation) && optVec3(o, "Rotation", false, node.Rotation) &&
           optVec3(o, "Scaling", false, node.Scaling);
}

}  // namespace

int parseParameterList(const QByteArray &text, const QString &folder, ParameterList &out, QString *errorDetail)
{
    auto report = [errorDetail](int code, const QString &detail) {
        if (errorDetail)
            *errorDetail = detail;
        return code;
    };
    if (text.size() > kMaxFileSize)
        return report(ReadNotPlc, tr("the file is larger than %1 bytes").arg(kMaxFileSize));
    json::ParseOptions options;
    options.IgnoreTrailingData = true;
    json::ParseError parseError;
    const std::optional<Value> root = json::parse(text, options, &parseError);
    if (!root)
        return report(ReadNotPlc, tr("not JSON text: %1").arg(parseError.toString()));
    const Value *document = root->find("Document");
    if (!document)
        return report(ReadNotPlc, tr("no \"Document\" member"));
    if (!document->isString() || document->toStdString() != kDocumentMagic)
        return report(ReadNotPlc, tr("\"Document\" is not \"%1\"").arg(QLatin1String(kDocumentMagic)));
    // Keys are matched without regard to case: two that differ only in case
    // would leave one of them unread, whichever the reader took.
    if (const std::optional<json::DuplicateKey> twice = json::firstDuplicateKey(*root))
        return report(ReadInvalidParameter, tr("the key \"%1\" appears twice in one object (also as \"%2\")")
                                                .arg(QString::fromStdString(twice->First),
                                                     QString::fromStdString(twice->Second)));

    QString base = folder;
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    PlcReader reader(base);
    ParameterList list;
    if (!reader.read(*root, list))
        return report(ReadInvalidParameter, reader.error());
    out = std::move(list);
    if (errorDetail)
        errorDetail->clear();
    return ReadOk;
}

// Loads the file and leaves the rest to parseParameterList(). Failures to open or read give
// ReadCannotOpen, while a file over the size limit gives ReadNotPlc, the same code the parser uses
// for it.
int readParameterList(const QString &path, ParameterList &out, QString *errorDetail)
{
    // Only a regular file: a FIFO would block the open, a device never ends.
    QString reason;
    const int fd = safeio::openRegularForReading(path, &reason);
    QFile file;
    // After a successful open the QFile owns the descriptor and closes it on every return below.
    // If the open fails, the descriptor still has to be closed here.
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        if (errorDetail)
            *errorDetail = fd < 0 ? reason : tr("cannot open %1: %2").arg(path, file.errorString());
        return ReadCannotOpen;
    }
    const QString tooLarge = tr("the file is larger than %1 bytes").arg(kMaxFileSize);
    // Refuses a large file before any of it is read, where the size is known.
    if (!file.isSequential() && file.size() > kMaxFileSize) {
        if (errorDetail)
            *errorDetail = tooLarge;
        return ReadNotPlc;
    }
    // In blocks, so that a file that grows or a device without a size never
    // gets past the limit.
    QByteArray text;
    for (;;) {
        const QByteArray block = file.read(qint64(1) << 20);
        // An empty block means either the end of the file or a read error; the error check after
        // the loop tells them apart.
        if (block.isEmpty())
            break;
        text += block;
        // Tested after each block, so the buffer exceeds the limit by at most one block of 1 MiB.
        if (text.size() > kMaxFileSize) {
            if (errorDetail)
                *errorDetail = tooLarge;
            return ReadNotPlc;
        }
    }
    // Without this check, a read that broke off would go on as a shorter file and be reported as
    // bad JSON.
    if (file.error() != QFileDevice::NoError) {
        if (errorDetail)
            *errorDetail = tr("cannot read %1: %2").arg(path, file.errorString());
        return ReadCannotOpen;
    }
    file.close();
    // Relative source names are resolved against the folder of the list file, not against the
    // working directory.
    return parseParameterList(text, QFileInfo(path).absolutePath(), out, errorDetail);
}

}  // namespace plc
