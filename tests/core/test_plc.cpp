// The parameter list container: reader checks and result codes, the writer's
// key conditions, round trips, golden layouts, source names, sorting and
// hostile files.
#include "model/texture_names.h"
#include "plc/json.h"
#include "plc/plc_messages.h"
#include "plc/plc_reader.h"
#include "plc/plc_writer.h"

#include <QtTest>

#include <cstdint>
#include <functional>
#include <limits>
#include <random>

using json::Value;
using namespace plc;

namespace {

// Builds a record from its fields in order: address, stride, type. The type is a number whose
// meaning depends on the attribute: 7 serves as a normal type in fullList, while the same 7 on a
// position is refused in writerRefusesListsThatWouldNotLoad. Moving a record from one attribute to
// another may therefore need another type number.
AttributeRecord rec(int address, int stride, int type) { return AttributeRecord{address, stride, type}; }

// Everything a list can hold: both byte orders' worth of records, relative
// sets with negative addresses, skinning in both mapping forms, all three
// group kinds, an implicit mesh, materials with textures and a skeleton.
ParameterList fullList()
{
    // Most tests start from this list, and the expected numbers in their rows come from it. A
    // changed count, address or flag here moves the golden files as well as the reader and writer
    // rows that edit the list by path. Sums across the parts have to hold, since the writer
    // refuses a list whose counts do not add up.
    ParameterList list;
    list.IsBigEndian = true;
    list.SharedSource = QStringLiteral("/data/model.dat");

    // The two textures cover both states of the UV set: 0 is a real set and gets its key written,
    // -1 stands for none and has the key left out even in the full form. The second name keeps its
    // backslash, because texture names come back from the reader as they were written.
    MaterialInfo skin;
    skin.MaterialName = QStringLiteral("Skin");
    skin.Color = {200, 150, 120};
    skin.DiffuseMap = TextureMapInfo{QStringLiteral("skin.png"), 0};
    skin.NormalMap = TextureMapInfo{QStringLiteral("textures\\skin_n.png"), -1};
    MaterialInfo cloth;
    // The accented letter takes two bytes in UTF-8, so the round trips and the golden files also
    // cover text outside ASCII.
    cloth.MaterialName = QStringLiteral("Cloth \u00e9");
    cloth.Color = {0, 0, 255};
    list.Materials = {skin, cloth};

    // The totals must match the sets below: 120 vertices are 100 + 20, and 46 polygons are 24 + 20
    // + 2. DecodedIndexCount is deliberately not 3 x 46 = 138: at 138 the minimum form would leave
    // the key out, while 140 forces it to be written.
    MeshParamSet body;
    body.MeshName = QStringLiteral("Body");
    body.VertexCount = 120;
    body.PolygonCount = 46;
    body.DecodedIndexCount = 140;
    body.HasMaterialGroups = true;
    body.HasNormal = true;
    body.HasTexcoord = true;
    body.HasTangent = true;
    body.HasBinormal = true;
    body.HasColor = true;
    body.HasAlphaChannel = true;
    body.HasSkinningInfo = true;
    body.InverseTBNStorage = true;
    body.FlipUV = true;
    body.UVSetCount = 2;
    body.UVSetLabels = QStringList{QStringLiteral("UV0"), QStringLiteral("Detail")};
    body.InvertAxis = InvertAxis::X;
    // 0.1 + 0.2 is 0.30000000000000004 as a double, not 0.3. Printing it with fewer than 17
    // significant digits would give another number back, which the comparison after a round trip
    // is there to notice.
    body.Translation = {0.1 + 0.2, -1, 2.5};
    // A mesh rotation is checked by the reader: 0, 90 and 180 pass and 45 is refused. Bone
    // rotations have no such rule, which is why the spine below can use 45.
    body.Rotation = {0, 90, 180};
    body.Scaling = {1, 2, 0.5};

    // The first vertex set takes the shared and relative options: one stride and one type for its
    // attributes, addresses counted from RelativeAddress, and a bone mapping given as a list of
    // numbers. The second set takes the opposite choice for each of these, so the two together
    // reach both branches of the writer and the reader.
    VertexParamSet a;
    a.VertexCount = 100;
    a.PerVertexBoneCount = 4;
    a.HasBoneIndexMapping = true;
    a.UseUserDefinedIndices = true;
    // Four entries, which the file also states as a Count; the reader refuses the list when the
    // two disagree. 70000 does not fit in 16 bits, so narrowing an index on the way would change
    // it.
    a.MappingBoneIndices = {0, 5, 70000, 1};
    a.IsRelative = true;
    a.IsBlendInfoAddressRelative = true;
    a.RelativeAddress = 0x1000;
    // With a shared stride and type the attribute records are written without their own. The
    // records below must therefore carry the same 48 and 1, or the list read back would differ
    // from this one. The blend records are outside this rule and keep their own values, 16 and 1,
    // 4 and 0.
    a.IsSameStride = true;
    a.Stride = 48;
    a.IsSameType = true;
    a.DataType = 1;
    a.BoundingConstraint = true;
    a.BoundingBoxAddress = 0x800;
    // One factor for each UV set of the mesh, so two here; a list of another length is refused by
    // the reader.
    a.UVFactors = {UVFactor::Auto, UVFactor::F4k};
    // A negative address is allowed only because the set is relative: -16 counts from 0x1000. The
    // same value in the second set, which is not relative, would be refused.
    a.PositionRec = rec(-16, 48, 1);
    a.NormalRec = rec(12, 48, 1);
    a.TexcoordRecs = {rec(24, 48, 1), rec(32, 48, 1)};
    a.TangentRec = rec(-8, 48, 1);
    a.BinormalRec = rec(-4, 48, 1);
    a.ColorRec = rec(40, 48, 1);
    a.BlendWeightRec = rec(0x2000, 16, 1);
    a.BlendIndexRec = rec(0x3000, 4, 0);

    // The second vertex set has no shared stride or type, so each record writes its own. Its
    // weights are implicit, so it has no BlendWeightRec and the writer leaves that key out, and
    // its bone mapping is a stream of 8 UINT16 entries in the source file instead of a list of
    // numbers.
    VertexParamSet b;
    b.VertexCount = 20;
    b.PerVertexBoneCount = 1;
    b.HasImplicitWeight = true;
    b.HasBoneIndexMapping = true;
    b.MappingBoneIndexRec = IndexStreamRecord{8, 0x4000, IndexType::UINT16};
    // The position and normal records interleave: both have stride 8 and the normal starts 4 bytes
    // after the position. The type numbers differ by attribute, so no single shared type could
    // describe this set.
    b.PositionRec = rec(0x9000, 8, 5);
    b.NormalRec = rec(0x9004, 8, 7);
    b.TexcoordRecs = {rec(0xA000, 4, 2), rec(0xA002, 4, 2)};
    b.TangentRec = rec(0xB000, 4, 5);
    b.BinormalRec = rec(0xB004, 4, 6);
    b.ColorRec = rec(0xC000, 4, 6);
    b.BlendIndexRec = rec(0x5000, 1, 2);
    body.VertexParamSets = {a, b};

    // A strip of 30 indices that decodes to 24 polygons. The decoded number is what the mesh total
    // adds up and what the material ranges are measured against, not the index count.
    PolygonParamSet p0;
    p0.Address = 0x6000;
    p0.PolygonVertexIndexCount = 30;
    p0.Encoding = PolygonEncoding::TriangleStrip;
    p0.DecodedPolygonCount = 24;
    p0.HasExcessBytes = true;
    // 65536 is the largest value the reader takes for an excess byte count and 0 the smallest, so
    // this one entry list holds both ends of the range; 65537 and -1 are refused in the reader
    // rows.
    p0.ExcessBytes = {2, 0, 65536};
    p0.HasRestartFlag = true;
    p0.EnableZeroCalibration = true;
    p0.MaterialGroupInfoType = MaterialGroupInfoType::ByPolygonRange;
    // Two groups, kept here as the polygon number at which each ends: the first group covers 0 to
    // 9, the second 10 to 23. The last end equals DecodedPolygonCount, and an end of 25 would be
    // refused. MaterialIDs needs one entry for each group.
    p0.PolygonRange = {10, 24};
    p0.MaterialIDs = {0, 1};
    // The second polygon set takes its materials from an index stream with one entry per polygon.
    // The stream's count must equal DecodedPolygonCount, 20 here, which is also 60 indices divided
    // by 3 for plain triangles.
    PolygonParamSet p1;
    p1.Address = 0x7000;
    p1.PolygonVertexIndexCount = 60;
    p1.DecodedPolygonCount = 20;
    p1.DataType = IndexType::INT32;
    p1.EnableZeroAccumulation = true;
    p1.MaterialGroupInfoType = MaterialGroupInfoType::ByPolygonMaterialIndex;
    p1.PolygonMaterialIndex = IndexStreamRecord{20, 0x7800, IndexType::UINT8};
    // An implicit polygon set has no index data in the source, so address, excess bytes and zero
    // calibration are not written for it: 6 vertices in a row make 2 triangles. Its group type
    // stays None although the mesh has material groups, the case groupTypeNoneInAGroupedMesh
    // follows.
    PolygonParamSet p2;
    p2.IsImplicit = true;
    p2.PolygonVertexIndexCount = 6;
    p2.DecodedPolygonCount = 2;
    body.PolygonParamSets = {p0, p1, p2};

    // This mesh has its optional flags off, so rows that check for a left out key mostly look
    // here, at MeshParamSets/1. Its 10 vertices as a strip give 10 - 2 = 8 polygons, and 24 is 3 x
    // 8, so DecodedIndexCount is left out in the minimum form. Being implicit, it needs no polygon
    // sets and its PolygonCount is not checked against any.
    MeshParamSet cloud;
    cloud.MeshName = QStringLiteral("Cloud");
    cloud.VertexCount = 10;
    cloud.PolygonCount = 8;
    cloud.DecodedIndexCount = 24;
    cloud.IsImplicit = true;
    cloud.ImplicitStorageMethod = ImplicitStorageMethod::TriangleStrip;
    // 90.5 is no multiple of 90 but passes the reader's check, and must come back with its
    // fraction.
    cloud.Rotation = {0, 90.5, 0};
    VertexParamSet c;
    c.VertexCount = 10;
    c.PositionRec = rec(0x100, 12, 1);
    cloud.VertexParamSets = {c};
    list.MeshParamSets = {body, cloud};

    // Node index and position in the list agree for each bone: root at 0, spine at 1, head at 2.
    // The chain of parents is head to spine to root. The root states neither index and relies on
    // the defaults of the type.
    BoneNode root;
    root.NodeName = QStringLiteral("Root");
    BoneNode spine;
    spine.NodeName = QStringLiteral("Spine");
    spine.NodeIndex = 1;
    spine.ParentIndex = 0;
    spine.Translation = {0, 10.5, 0};
    spine.Rotation = {0, 0, 45};
    BoneNode head;
    head.NodeName = QStringLiteral("Head");
    head.NodeIndex = 2;
    head.ParentIndex = 1;
    head.Scaling = {2, 2, 2};
    list.BoneNodeList = {root, spine, head};
    return list;
}

// One mesh, every flag off: one vertex set with positions, one polygon set.
ParameterList minimalList()
{
    // The smallest list with a mesh that loads: sums of 3 vertices and 1 polygon that hold, and a
    // DecodedIndexCount of exactly 3 x 1, so that it is left out in the minimum form. The address
    // 0x1A0 and the name Mesh are replaced as text by later tests, so they need to stay findable
    // in the output.
    ParameterList list;
    list.SharedSource = QStringLiteral("/data/m.bin");
    MeshParamSet mesh;
    mesh.MeshName = QStringLiteral("Mesh");
    mesh.VertexCount = 3;
    mesh.PolygonCount = 1;
    mesh.DecodedIndexCount = 3;
    VertexParamSet v;
    v.VertexCount = 3;
    v.PositionRec = rec(0x1A0, 12, 1);
    mesh.VertexParamSets = {v};
    PolygonParamSet p;
    p.PolygonVertexIndexCount = 3;
    p.DecodedPolygonCount = 1;
    mesh.PolygonParamSets = {p};
    list.MeshParamSets = {mesh};
    return list;
}

ParameterList multiSourceList()
{
    // SharedSource has to be cleared, because a file that holds one is read as a shared source
    // list whatever MultiSource says. The index and position files are the two that the reader
    // requires; the other kinds may stay empty, as the normals do here although the mesh has
    // normals.
    ParameterList list = fullList();
    list.IsMultiSource = true;
    list.SharedSource.clear();
    list.setSourceFile(SourceKind::PolygonVertexIndex, QStringLiteral("/src/index.bin"));
    list.setSourceFile(SourceKind::VertexPosition, QStringLiteral("/src/pos.bin"));
    list.setSourceFile(SourceKind::VertexTexcoord, QStringLiteral("/src/uv.bin"));
    list.setSourceFile(SourceKind::VertexBlendIndex, QStringLiteral("/src/blend.bin"));
    return list;
}

ParameterList skeletonOnly(bool multiSource)
{
    // Without meshes nothing is read from a source, so both source forms may be empty; the bones
    // alone make the list worth loading. With one mesh added the same empty SharedSource is an
    // error, which skeletonOnlyList shows.
    ParameterList list = fullList();
    list.Materials.clear();
    list.MeshParamSets.clear();
    list.SharedSource.clear();
    list.IsMultiSource = multiSource;
    return list;
}

PlcWriteOptions options(bool full, bool strip = false, bool sort = false)
{
    // The argument full goes straight into MinimumStorage, and true is the long form: it writes
    // false flags and default values that the other setting leaves out. Read the setting by this
    // effect when adding a row.
    PlcWriteOptions o;
    o.MinimumStorage = full;
    o.StripSourcePaths = strip;
    o.SortMeshesByNames = sort;
    return o;
}

QByteArray serialize(const ParameterList &list, const PlcWriteOptions &o)
{
    // A refused list gives an empty array and a warning with the reason, so that callers can
    // compare bytes without unpacking an optional. Where two results are compared with each other,
    // a failure of both would look equal, so check for an empty text first.
    QString error;
    const std::optional<QByteArray> bytes = serializeParameterList(list, o, &error);
    if (!bytes)
        qWarning("serialize failed: %s", qPrintable(error));
    return bytes.value_or(QByteArray());
}

// Parsing errors are swallowed here, so it is meant for text the writer has just made. The result
// can be edited with applyEdit and printed again for the reader.
Value tree(const QByteArray &text) { return json::parse(text).value_or(Value()); }

// Member or element at a path like "MeshParamSets/0/VertexCount" (keys exact).
Value *locate(Value &root, const QString &path, bool create = false)
{
    // Follows the path one part at a time. For MeshParamSets/0/VertexCount it goes to the member,
    // then to element 0 since the value is an array, then to the member of that mesh. The returned
    // pointer goes into the tree itself, so it must not be kept across an edit that adds or
    // removes members.
    Value *v = &root;
    const QStringList parts = path.split(QLatin1Char('/'));
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        bool isIndex = false;
        const int index = part.toInt(&isIndex);
        // A number counts as an index only where the current value is an array; inside an object
        // the same part is looked up as a key. An index past the end gives null, and elements are
        // not created.
        if (v->isArray() && isIndex) {
            if (index < 0 || index >= static_cast<int>(v->elements().size()))
                return nullptr;
            v = &v->elements()[static_cast<std::size_t>(index)];
            continue;
        }
        if (!v->isObject())
            return nullptr;
        Value *next = nullptr;
        // The comparison is exact, unlike the reader's, which ignores case. Asking for vertexcount
        // thus does not find VertexCount, and with create set a second key is added beside it. The
        // loop does not stop at a match, so of two equal keys the last one is returned.
        for (json::Member &m : v->members())
            if (QString::fromStdString(m.Key) == part)
                next = &m.Val;
        if (!next) {
            // Only the last part of the path may be created. A missing parent is more likely a
            // mistyped row, so it gives null and the row fails instead of growing a new branch in
            // the tree.
            if (!create || i + 1 != parts.size())
                return nullptr;
            // The new member is a placeholder that the caller overwrites. Taking the last member
            // as the new one relies on insert adding at the end.
            v->insert(part.toStdString(), Value());
            next = &v->members().back().Val;
        }
        v = next;
    }
    return v;
}

// "set PATH=JSON", "del PATH", "ren PATH=NEWKEY".
bool applyEdit(Value &root, const QString &edit)
{
    // The text is split at the first space and then at the first equals sign, so the JSON part may
    // hold both. In `set MeshParamSets/0/VertexCount=121` the operation is set, the path ends at
    // the equals sign, the argument is 121, the parent path is MeshParamSets/0 and the key is
    // VertexCount.
    const QString op = edit.section(QLatin1Char(' '), 0, 0);
    const QString rest = edit.section(QLatin1Char(' '), 1);
    const QString path = rest.section(QLatin1Char('='), 0, 0);
    const QString arg = rest.section(QLatin1Char('='), 1);
    const QString parentPath = path.section(QLatin1Char('/'), 0, -2);
    const QString key = path.section(QLatin1Char('/'), -1);
    if (op == QLatin1String("set")) {
        // A missing last key is added, which lets the rows insert keys such as MultiSource or
        // UpAxis that the text did not have. Since the lookup is exact, `set endianness="Big"`
        // leaves the existing Endianness alone and gives a file with both spellings, as the
        // duplicate key rows need.
        Value *target = locate(root, path, true);
        const std::optional<Value> v = json::parse(arg.toUtf8());
        if (!target || !v)
            return false;
        *target = *v;
        return true;
    }
    // Deleting and renaming work on the member list of the parent, so the last part must be a key
    // and not an array index. A key at the top has an empty parent path and uses the root
    // directly.
    Value *parent = parentPath.isEmpty() ? &root : locate(root, parentPath);
    if (!parent || !parent->isObject())
        return false;
    std::vector<json::Member> &members = parent->members();
    // Unlike a set, these operations fail when the key is not there, so a misspelled path cannot
    // leave the file unchanged and let the row pass for the wrong reason. The function returns
    // right after the erase, because the iterator is no longer valid then.
    for (auto it = members.begin(); it != members.end(); ++it) {
        if (QString::fromStdString(it->Key) != key)
            continue;
        if (op == QLatin1String("del"))
            members.erase(it);
        else if (op == QLatin1String("ren"))
            it->Key = arg.toStdString();
        else
            return false;
        return true;
    }
    return false;
}

QStringList keysOf(const Value &object)
{
    // The keys come in the order of the file, so comparing the result with a list checks the order
    // the writer uses as well as which keys are there.
    QStringList keys;
    for (const json::Member &m : object.members())
        keys << QString::fromStdString(m.Key);
    return keys;
}

// The folder that parsed text is said to come from. Relative source names come back joined to it,
// so shared.dat becomes /plc/folder/shared.dat; the join needs the slash at the end.
const QString kFolder = QStringLiteral("/plc/folder/");

// The mesh without material groups, as the panel would leave it.
void dropGroups(MeshParamSet &mesh)
{
    // Clearing the flag alone is not enough: group data left in the sets is not written without
    // it, and the list read back would then differ from the edited one. Everything the flag
    // governs is therefore reset along with it.
    mesh.HasMaterialGroups = false;
    for (PolygonParamSet &set : mesh.PolygonParamSets) {
        set.MaterialGroupInfoType = MaterialGroupInfoType::None;
        set.PolygonRange.clear();
        set.MaterialIDs.clear();
        set.PolygonMaterialIndex.reset();
    }
}

}  // namespace

using ListEdit = std::function<void(ParameterList &)>;
// Needed for storing these types in a test data column and fetching them again. The macro has to
// stand at global scope, after the type is complete, so the alias ListEdit is declared outside the
// unnamed namespace.
Q_DECLARE_METATYPE(ListEdit)
Q_DECLARE_METATYPE(ParameterList)

class TestPlc : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the slots in the order they are declared here, and before each one fills its
    // table from the slot of the same name with _data. A new test has to be declared in this
    // section to run at all.
    void largeListSavesInEveryForm();
    void roundTrips_data();
    void roundTrips();
    void goldenLayouts_data();
    void goldenLayouts();
    void writerKeyConditions_data();
    void writerKeyConditions();
    void minimumFormOfAPlainMesh();
    void readerChecks_data();
    void readerChecks();
    void notJsonIsNotAPlcFile_data();
    void notJsonIsNotAPlcFile();
    void fileResults();
    void failedReadKeepsTheList();
    void sharedSourceWinsOverMultiSource();
    void addressesInEitherForm();
    void negativeRelativeAddressesComeBack();
    void valuesBeyond32BitsComeBack();
    void sourceNames_data();
    void sourceNames();
    void namesInsideTheListFolder_data();
    void namesInsideTheListFolder();
    void textureNamesFollowTheList_data();
    void textureNamesFollowTheList();
    void sortKeepsEqualNamesInOrder();
    void skeletonOnlyList();
    void groupTypeNoneInAGroupedMesh();
    void emptyBoneSlotsKeepTheirPlace();
    void writerRefusesListsThatWouldNotLoad_data();
    void writerRefusesListsThatWouldNotLoad();
    void failedWriteKeepsTheOldFile();
    void hostileFiles();
};

void TestPlc::roundTrips_data()
{
    QTest::addColumn<ParameterList>("list");
    QTest::addColumn<bool>("full");
    QTest::newRow("full list, full form") << fullList() << true;
    QTest::newRow("full list, minimum form") << fullList() << false;
    QTest::newRow("minimal list, full form") << minimalList() << true;
    QTest::newRow("minimal list, minimum form") << minimalList() << false;
    QTest::newRow("multi-source list") << multiSourceList() << false;
    QTest::newRow("skeleton only, shared source") << skeletonOnly(false) << true;
    QTest::newRow("skeleton only, multi-source") << skeletonOnly(true) << false;
    // The source frame and the winding have their defaults in fullList, so they get rows of their
    // own. The same variable is changed in steps, and each row keeps a copy of the list as it was
    // at that point.
    ParameterList framed = fullList();
    framed.UpAxis = SourceUpAxis::Z;
    framed.Unit = SourceUnit::Inch;
    framed.MeshParamSets[0].PolygonParamSets[1].ReverseWinding = true;
    QTest::newRow("Z up, inches, a reversed set, full form") << framed << true;
    QTest::newRow("Z up, inches, a reversed set, minimum form") << framed << false;
    // Y is the default axis and leaves no key, while the centimetres are still written. One can be
    // stated without the other, and the list must come back equal in both respects. The reversed
    // set from above stays in this row too.
    framed.UpAxis = SourceUpAxis::Y;
    framed.Unit = SourceUnit::Centimetre;
    QTest::newRow("Y up, centimetres, minimum form") << framed << false;
}

void TestPlc::roundTrips()
{
    QFETCH(ParameterList, list);
    QFETCH(bool, full);
    // The test goes list to text to list to text. The first comparison shows that no value is
    // lost; the second shows that what the reader builds is written in the same bytes, so loading
    // and saving again does not change a file.
    const QByteArray text = serialize(list, options(full));
    QVERIFY(!text.isEmpty());
    // The writer ends the text at the closing brace. The truncation tests depend on this: cutting
    // one byte must cut the brace and not a line break.
    QVERIFY(!text.endsWith('\n'));
    ParameterList back;
    QString detail;
    QCOMPARE(parseParameterList(text, kFolder, back, &detail), int(ReadOk));
    QVERIFY2(back == list, qPrintable(detail));
    QCOMPARE(serialize(back, options(full)), text);
}

void TestPlc::goldenLayouts_data()
{
    QTest::addColumn<ParameterList>("list");
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("golden");
    // The golden files hold the exact bytes the writer should give for the two lists, so a
    // deliberate change of layout, key order or number format has to be made in these files as
    // well.
    QTest::newRow("full form") << fullList() << true << QStringLiteral("full.plc");
    QTest::newRow("minimum form") << fullList() << false << QStringLiteral("minimum.plc");
    QTest::newRow("plain mesh, full form") << minimalList() << true << QStringLiteral("plain.plc");
}

void TestPlc::goldenLayouts()
{
    QFETCH(ParameterList, list);
    QFETCH(bool, full);
    QFETCH(QString, golden);
    const QString path = QFINDTESTDATA(QStringLiteral("../data/plc/") + golden);
    QVERIFY2(!path.isEmpty(), qPrintable(golden));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray expected = file.readAll();
    const QByteArray actual = serialize(list, options(full));
    // The text is written to the temporary folder before the comparison, because QCOMPARE leaves
    // the function on a mismatch and nothing after it would run.
    if (actual != expected) {
        // Left for a look with diff.
        QFile out(QDir::temp().filePath(golden + QStringLiteral(".actual")));
        if (out.open(QIODevice::WriteOnly))
            out.write(actual);
    }
    QCOMPARE(actual, expected);
    // The golden file itself is read too, not the text just written, so files on disk are known to
    // load with the present reader. Their source names are absolute, so the folder they lie in
    // does not change the result.
    ParameterList back;
    QCOMPARE(readParameterList(path, back), int(ReadOk));
    QVERIFY(back == list);
}

void TestPlc::writerKeyConditions_data()
{
    QTest::addColumn<ListEdit>("edit");
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("present");
    // The rows without an edit look at fullList as it is, where mesh 0 has nearly every option on
    // and mesh 1 nearly every option off. An edit is needed only when neither mesh shows the
    // wanted case.
    const ListEdit none = [](ParameterList &) {};
    // The inner function is captured by value: the returned edit is stored in the data table and
    // called long after this call has ended, so a reference would dangle.
    auto mesh0 = [](std::function<void(MeshParamSet &)> f) {
        return ListEdit([f](ParameterList &l) { f(l.MeshParamSets[0]); });
    };
    // 138 is 3 x 46, the value the reader works out by itself when the key is missing. Any other
    // number has to be written, whether it is above, as 140 in the next row, or below, as 100 in
    // the one after.
    QTest::newRow("DecodedIndexCount left out at 3 x PolygonCount")
        << mesh0([](MeshParamSet &m) { m.DecodedIndexCount = 138; }) << false
        << "MeshParamSets/0/DecodedIndexCount" << false;
    QTest::newRow("DecodedIndexCount written above 3 x PolygonCount")
        << none << false << "MeshParamSets/0/DecodedIndexCount" << true;
    QTest::newRow("DecodedIndexCount written below 3 x PolygonCount")
        << mesh0([](MeshParamSet &m) { m.DecodedIndexCount = 100; }) << false
        << "MeshParamSets/0/DecodedIndexCount" << true;
    QTest::newRow("DecodedIndexCount in the full form")
        << mesh0([](MeshParamSet &m) { m.DecodedIndexCount = 138; }) << true
        << "MeshParamSets/0/DecodedIndexCount" << true;
    QTest::newRow("false flag left out") << none << false << "MeshParamSets/1/HasNormal" << false;
    QTest::newRow("false flag in the full form") << none << true << "MeshParamSets/1/HasNormal" << true;
    QTest::newRow("true flag written") << none << false << "MeshParamSets/0/HasNormal" << true;
    QTest::newRow("ImplicitStorageMethod with IsImplicit")
        << none << false << "MeshParamSets/1/ImplicitStorageMethod" << true;
    QTest::newRow("no ImplicitStorageMethod without IsImplicit")
        << none << true << "MeshParamSets/0/ImplicitStorageMethod" << false;
    QTest::newRow("HasAlphaChannel not in the full form without colour")
        << none << true << "MeshParamSets/1/HasAlphaChannel" << false;
    QTest::newRow("false InverseColorStorage in the full form with colour")
        << none << true << "MeshParamSets/0/InverseColorStorage" << true;
    QTest::newRow("false InverseColorStorage left out")
        << none << false << "MeshParamSets/0/InverseColorStorage" << false;
    // The writer does not drop a flag that is on, even where the full form would leave out a false
    // one. The reader ignores it without colour, so this row does not come back equal by itself
    // and gets its own branch in writerKeyConditions.
    QTest::newRow("true HasAlphaChannel without colour")
        << ListEdit([](ParameterList &l) { l.MeshParamSets[1].HasAlphaChannel = true; }) << false
        << "MeshParamSets/1/HasAlphaChannel" << true;
    QTest::newRow("InverseTBNStorage not in the full form without normals")
        << none << true << "MeshParamSets/1/InverseTBNStorage" << false;
    QTest::newRow("FlipUV not in the full form without texcoords")
        << none << true << "MeshParamSets/1/FlipUV" << false;
    QTest::newRow("UVSetCount with texcoords") << none << false << "MeshParamSets/0/UVSetCount" << true;
    QTest::newRow("no UVSetLabels without texcoords") << none << true << "MeshParamSets/1/UVSetLabels" << false;
    QTest::newRow("InvertAxis None left out") << none << false << "MeshParamSets/1/InvertAxis" << false;
    QTest::newRow("InvertAxis None in the full form") << none << true << "MeshParamSets/1/InvertAxis" << true;
    QTest::newRow("zero Translation left out") << none << false << "MeshParamSets/1/Translation" << false;
    QTest::newRow("non-zero Rotation written") << none << false << "MeshParamSets/1/Rotation" << true;
    QTest::newRow("unit Scaling left out") << none << false << "MeshParamSets/1/Scaling" << false;
    QTest::newRow("UVFactors kept without texcoords")
        << ListEdit([](ParameterList &l) { l.MeshParamSets[1].VertexParamSets[0].UVFactors = {UVFactor::F1k}; })
        << false << "MeshParamSets/1/VertexParamSets/0/UVFactors" << true;
    // An implicit mesh needs no polygon sets, but sets it does have are saved and not dropped. The
    // counts of the set fit the mesh: a strip over 10 vertices gives 8 polygons.
    QTest::newRow("polygon sets of an implicit mesh kept")
        << ListEdit([](ParameterList &l) {
               PolygonParamSet set;
               set.IsImplicit = true;
               set.PolygonVertexIndexCount = 10;
               set.Encoding = PolygonEncoding::TriangleStrip;
               set.DecodedPolygonCount = 8;
               l.MeshParamSets[1].PolygonParamSets = {set};
           })
        << false << "MeshParamSets/1/PolygonParamSets/0/Encoding" << true;
    QTest::newRow("no PolygonParamSetCount without polygon sets")
        << none << true << "MeshParamSets/1/PolygonParamSetCount" << false;
    QTest::newRow("PerVertexBoneCount with skinning")
        << none << false << "MeshParamSets/0/VertexParamSets/0/PerVertexBoneCount" << true;
    QTest::newRow("no skinning keys without skinning")
        << none << true << "MeshParamSets/1/VertexParamSets/0/HasImplicitWeight" << false;
    QTest::newRow("UseUserDefinedIndices with mapping, full form")
        << none << true << "MeshParamSets/0/VertexParamSets/1/UseUserDefinedIndices" << true;
    // The stream record goes together with the flag: it would not be written without the mapping,
    // and leaving it in the list would make the comparison after reading fail.
    QTest::newRow("no UseUserDefinedIndices without mapping")
        << ListEdit([](ParameterList &l) {
               l.MeshParamSets[0].VertexParamSets[1].HasBoneIndexMapping = false;
               l.MeshParamSets[0].VertexParamSets[1].MappingBoneIndexRec.reset();
           })
        << true << "MeshParamSets/0/VertexParamSets/1/UseUserDefinedIndices" << false;
    QTest::newRow("IsBlendInfoAddressRelative only with IsRelative")
        << none << true << "MeshParamSets/0/VertexParamSets/1/IsBlendInfoAddressRelative" << false;
    QTest::newRow("RelativeAddress with IsRelative")
        << none << false << "MeshParamSets/0/VertexParamSets/0/RelativeAddress" << true;
    QTest::newRow("no RelativeAddress without IsRelative")
        << none << true << "MeshParamSets/0/VertexParamSets/1/RelativeAddress" << false;
    // Left out even in the full form: the stride of the set already gives the value, and the
    // reader fills it into the record. Blend records do not share it, so their Stride stays, as
    // the row for BlendWeightRec checks.
    QTest::newRow("record Stride left out with IsSameStride")
        << none << true << "MeshParamSets/0/VertexParamSets/0/PositionRec/Stride" << false;
    QTest::newRow("record DataType left out with IsSameType")
        << none << true << "MeshParamSets/0/VertexParamSets/0/NormalRec/DataType" << false;
    QTest::newRow("blend Stride kept with IsSameStride")
        << none << false << "MeshParamSets/0/VertexParamSets/0/BlendWeightRec/Stride" << true;
    QTest::newRow("blend DataType kept with IsSameType")
        << none << false << "MeshParamSets/0/VertexParamSets/0/BlendIndexRec/DataType" << true;
    QTest::newRow("no BoundingBoxAddress without the constraint")
        << none << true << "MeshParamSets/0/VertexParamSets/1/BoundingBoxAddress" << false;
    QTest::newRow("no UVFactors when the set has none")
        << none << true << "MeshParamSets/0/VertexParamSets/1/UVFactors" << false;
    // Set 1 has implicit weights, so there is no weight data to point at and the key is missing in
    // the full form too. Set 0, with explicit weights, must have the record or it does not load.
    QTest::newRow("no BlendWeightRec with implicit weight")
        << none << true << "MeshParamSets/0/VertexParamSets/1/BlendWeightRec" << false;
    QTest::newRow("MappingBoneIndexRec without user indices")
        << none << false << "MeshParamSets/0/VertexParamSets/1/MappingBoneIndexRec" << true;
    QTest::newRow("no MappingBoneIndices without user indices")
        << none << true << "MeshParamSets/0/VertexParamSets/1/MappingBoneIndices" << false;
    QTest::newRow("no polygon Address when implicit")
        << none << true << "MeshParamSets/0/PolygonParamSets/2/Address" << false;
    QTest::newRow("no HasExcessBytes when implicit")
        << none << true << "MeshParamSets/0/PolygonParamSets/2/HasExcessBytes" << false;
    QTest::newRow("IsImplicit of a polygon set in the full form")
        << none << true << "MeshParamSets/0/PolygonParamSets/1/IsImplicit" << true;
    QTest::newRow("no ExcessBytes without HasExcessBytes")
        << none << true << "MeshParamSets/0/PolygonParamSets/1/ExcessBytes" << false;
    // Restart flags have a meaning only for strips, so the key depends on the encoding: set 0 is a
    // strip and has it, set 1 holds triangles and lacks it even in the full form.
    QTest::newRow("HasRestartFlag with a strip")
        << none << false << "MeshParamSets/0/PolygonParamSets/0/HasRestartFlag" << true;
    QTest::newRow("no HasRestartFlag with triangles")
        << none << true << "MeshParamSets/0/PolygonParamSets/1/HasRestartFlag" << false;
    QTest::newRow("no EnableZeroCalibration when implicit")
        << none << true << "MeshParamSets/0/PolygonParamSets/2/EnableZeroCalibration" << false;
    QTest::newRow("EnableZeroAccumulation when implicit, full form")
        << none << true << "MeshParamSets/0/PolygonParamSets/2/EnableZeroAccumulation" << true;
    QTest::newRow("no group keys without HasMaterialGroups")
        << mesh0(dropGroups) << true << "MeshParamSets/0/PolygonParamSets/0/MaterialGroupInfoType" << false;
    QTest::newRow("no PolygonRange for a material index set")
        << none << true << "MeshParamSets/0/PolygonParamSets/1/PolygonRange" << false;
    // 0 and -1 are different statements: 0 names the first UV set and is written even in the
    // minimum form, -1 names none and is left out even in the full form. Treating 0 as a default
    // to skip would turn the first into the second.
    QTest::newRow("texture UVSet 0 written") << none << false << "Materials/0/DiffuseMap/UVSet" << true;
    QTest::newRow("texture UVSet -1 left out") << none << true << "Materials/0/NormalMap/UVSet" << false;
    QTest::newRow("no DiffuseMap when the material has none") << none << true << "Materials/1/DiffuseMap" << false;
    QTest::newRow("no MaterialCount without materials")
        << ListEdit([](ParameterList &l) {
               l.Materials.clear();
               dropGroups(l.MeshParamSets[0]);
           })
        << true << "MaterialCount" << false;
    QTest::newRow("no BoneCount without bones")
        << ListEdit([](ParameterList &l) { l.BoneNodeList.clear(); }) << true << "BoneCount" << false;
    // The list still holds its three bones, so it remains one the writer accepts. Removing both
    // meshes and bones is refused, as the row with nothing to hold shows.
    QTest::newRow("no MeshCount without meshes")
        << ListEdit([](ParameterList &l) { l.MeshParamSets.clear(); }) << true << "MeshParamSets" << false;
    QTest::newRow("SharedSource in shared mode") << none << false << "SharedSource" << true;
    QTest::newRow("no MultiSource in shared mode") << none << true << "MultiSource" << false;
    QTest::newRow("bone zero Rotation left out") << none << false << "BoneNodeList/0/Rotation" << false;
    QTest::newRow("bone Scaling written when not 1") << none << false << "BoneNodeList/2/Scaling" << true;
    QTest::newRow("bone unit Scaling in the full form") << none << true << "BoneNodeList/0/Scaling" << true;
    // The source frame and the winding: only when they say something, in
    // either form, so lists without them keep their bytes.
    QTest::newRow("no UpAxis for Y up") << none << true << "UpAxis" << false;
    QTest::newRow("UpAxis for Z up")
        << ListEdit([](ParameterList &l) { l.UpAxis = SourceUpAxis::Z; }) << false << "UpAxis" << true;
    QTest::newRow("no Unit when not stated") << none << true << "Unit" << false;
    QTest::newRow("Unit when stated")
        << ListEdit([](ParameterList &l) { l.Unit = SourceUnit::Millimetre; }) << false << "Unit" << true;
    QTest::newRow("no ReverseWinding when off")
        << none << true << "MeshParamSets/0/PolygonParamSets/0/ReverseWinding" << false;
    QTest::newRow("ReverseWinding when on")
        << mesh0([](MeshParamSet &m) { m.PolygonParamSets[0].ReverseWinding = true; }) << false
        << "MeshParamSets/0/PolygonParamSets/0/ReverseWinding" << true;
}

void TestPlc::writerKeyConditions()
{
    QFETCH(ListEdit, edit);
    QFETCH(bool, full);
    QFETCH(QString, path);
    QFETCH(bool, present);
    // Each row starts from a fresh fullList, applies its edit and checks one path in the output.
    // Afterwards the text must also load and give the edited list back, so a row proves both that
    // the key follows its condition and that leaving it out loses nothing.
    ParameterList list = fullList();
    edit(list);
    const QByteArray text = serialize(list, options(full));
    QVERIFY(!text.isEmpty());
    Value root = tree(text);
    QCOMPARE(locate(root, path) != nullptr, present);
    ParameterList back;
    QCOMPARE(parseParameterList(text, kFolder, back), int(ReadOk));
    // The branch is chosen by the row's name, so renaming that row means renaming it here too;
    // otherwise its comparison fails. The flag is checked to be off in the list read back and then
    // set by hand, so that the last comparison still covers all the rest.
    if (QByteArray(QTest::currentDataTag()) == "true HasAlphaChannel without colour") {
        // Written, but the reader takes the colour options only with colour.
        QVERIFY(!back.MeshParamSets[1].HasAlphaChannel);
        back.MeshParamSets[1].HasAlphaChannel = true;
    }
    QVERIFY(back == list);
}

void TestPlc::minimumFormOfAPlainMesh()
{
    const ParameterList list = minimalList();
    Value compact = tree(serialize(list, options(false)));
    // DecodedIndexCount, materials, bones and false flags are all missing, since the reader can
    // supply each of them. What remains is checked with its order, so a key added to the minimum
    // form shows up here.
    QCOMPARE(keysOf(compact),
             (QStringList{"Document", "Version", "Endianness", "SharedSource", "MeshCount", "MeshParamSets"}));
    QCOMPARE(keysOf(*locate(compact, "MeshParamSets/0")),
             (QStringList{"MeshName", "VertexCount", "PolygonCount", "VertexParamSetCount", "PolygonParamSetCount",
                          "VertexParamSets", "PolygonParamSets"}));
    QCOMPARE(keysOf(*locate(compact, "MeshParamSets/0/VertexParamSets/0")),
             (QStringList{"VertexCount", "PositionRec"}));
    QCOMPARE(keysOf(*locate(compact, "MeshParamSets/0/PolygonParamSets/0")),
             (QStringList{"DecodedPolygonCount", "PolygonVertexIndexCount", "Address", "DataType", "Encoding"}));

    ParameterList fromCompact;
    ParameterList fromFull;
    // The tree is printed again and parsed, and must give the same list as the full form. Keys
    // that were left out thus mean exactly the values that the full form spells out.
    QCOMPARE(parseParameterList(json::print(compact), kFolder, fromCompact), int(ReadOk));
    QCOMPARE(parseParameterList(serialize(list, options(true)), kFolder, fromFull), int(ReadOk));
    QVERIFY(fromCompact == fromFull);
    // The file has no DecodedIndexCount, so the 3 is worked out by the reader as 3 x PolygonCount
    // with one polygon.
    QCOMPARE(fromCompact.MeshParamSets[0].DecodedIndexCount, 3);
}

void TestPlc::readerChecks_data()
{
    // Each row applies its edits, in order, to the full form of fullList and states the result
    // code and, for an invalid parameter, the start of the detail. The detail names the place in
    // the file with indices in brackets, so a row fails if the file is refused for another reason
    // than the one meant.
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("where");  // start of the detail for code 5

    auto row = [](const char *name, QStringList edits, int code, const char *where = "") {
        QTest::newRow(name) << edits << code << QString::fromLatin1(where);
    };
    // The prefixes end in a slash so that a key can be added directly. v0 is the set with relative
    // addresses and shared stride and type, v1 the plain one; p0 is the strip with ranges, p1 the
    // triangles with a material stream. Several checks can be reached in only one of the two.
    const QString m0 = QStringLiteral("MeshParamSets/0/");
    const QString v0 = m0 + QStringLiteral("VertexParamSets/0/");
    const QString v1 = m0 + QStringLiteral("VertexParamSets/1/");
    const QString p0 = m0 + QStringLiteral("PolygonParamSets/0/");
    const QString p1 = m0 + QStringLiteral("PolygonParamSets/1/");

    // The base case: the text loads without any edit, so a refusal in a later row comes from that
    // row's edits.
    row("unchanged file", {}, ReadOk);
    // Document
    row("no Document", {"del Document"}, ReadNotPlc);
    row("another Document text", {"set Document=\"Quarrion Parameter List\""}, ReadNotPlc);
    row("Document text in other case", {"set Document=\"quarrion parameter list container\""}, ReadNotPlc);
    row("Document not a string", {"set Document=1"}, ReadNotPlc);
    // Keys are matched without regard to case, but values are not: DOCUMENT as a key is fine,
    // while the text of Document in lower case makes the file no list at all. The same holds for
    // names of types and axes further down.
    row("Document key in other case", {"ren Document=DOCUMENT"}, ReadOk);
    row("Version is not read", {"set Version=\"any\""}, ReadOk);
    // 1. Byte order
    row("Endianness missing", {"del Endianness"}, ReadInvalidParameter, "Endianness:");
    row("Endianness in lower case", {"set Endianness=\"little\""}, ReadInvalidParameter, "Endianness:");
    row("Endianness Little", {"set Endianness=\"Little\""}, ReadOk);
    // 2. Sources
    row("SharedSource empty with meshes", {"set SharedSource=\"\""}, ReadInvalidParameter, "SharedSource:");
    row("SharedSource not a string", {"set SharedSource=5"}, ReadInvalidParameter, "SharedSource:");
    // A missing SharedSource is no error in itself; the reader then looks for MultiSource, and the
    // detail names that key. An empty SharedSource, by contrast, counts as stated and is refused
    // under its own name while there are meshes.
    row("no source at all", {"del SharedSource"}, ReadInvalidParameter, "MultiSource:");
    row("MultiSource not an object", {"del SharedSource", "set MultiSource=[]"}, ReadInvalidParameter,
        "MultiSource:");
    row("MultiSource without the polygon index file",
        {"del SharedSource", "set MultiSource={\"VertexPosition\": \"/p\"}"}, ReadInvalidParameter,
        "MultiSource.PolygonVertexIndex:");
    row("MultiSource with an empty position file",
        {"del SharedSource", "set MultiSource={\"PolygonVertexIndex\": \"/i\", \"VertexPosition\": \"\"}"},
        ReadInvalidParameter, "MultiSource.VertexPosition:");
    row("MultiSource name not a string",
        {"del SharedSource",
         "set MultiSource={\"PolygonVertexIndex\": \"/i\", \"VertexPosition\": \"/p\", \"VertexColor\": 1}"},
        ReadInvalidParameter, "MultiSource.VertexColor:");
    row("MultiSource with the two required files",
        {"del SharedSource", "set MultiSource={\"polygonvertexindex\": \"/i\", \"VertexPosition\": \"/p\"}"},
        ReadOk);
    // 3. Materials
    row("MaterialCount not a number", {"set MaterialCount=\"2\""}, ReadInvalidParameter, "MaterialCount:");
    // The count is what rules: the array must hold at least that many entries, and the error is
    // reported on the array. With a count of 0 the array is not looked at, so even a string in its
    // place is accepted, as the last row of this group shows.
    row("MaterialCount above the entries", {"set MaterialCount=3"}, ReadInvalidParameter, "Materials:");
    row("Materials missing", {"del Materials"}, ReadInvalidParameter, "Materials:");
    row("material not an object", {"set Materials/1=[]"}, ReadInvalidParameter, "Materials[1]:");
    row("MaterialName empty", {"set Materials/0/MaterialName=\"\""}, ReadInvalidParameter,
        "Materials[0].MaterialName:");
    row("Color of two entries", {"set Materials/0/Color=[1, 2]"}, ReadInvalidParameter, "Materials[0].Color:");
    row("Color above 255", {"set Materials/0/Color=[1, 2, 256]"}, ReadInvalidParameter, "Materials[0].Color:");
    row("Color negative", {"set Materials/0/Color=[-1, 2, 3]"}, ReadInvalidParameter, "Materials[0].Color:");
    row("Color entry not a number", {"set Materials/0/Color=[1, \"2\", 3]"}, ReadInvalidParameter,
        "Materials[0].Color:");
    row("DiffuseMap not an object", {"set Materials/0/DiffuseMap=\"skin.png\""}, ReadInvalidParameter,
        "Materials[0].DiffuseMap:");
    row("texture FileName empty", {"set Materials/0/DiffuseMap/FileName=\"\""}, ReadInvalidParameter,
        "Materials[0].DiffuseMap.FileName:");
    row("texture UVSet negative", {"set Materials/0/DiffuseMap/UVSet=-1"}, ReadInvalidParameter,
        "Materials[0].DiffuseMap.UVSet:");
    row("MaterialCount 0 leaves Materials unread", {"set MaterialCount=0", "set Materials=\"junk\""}, ReadOk);
    // 4. Meshes
    row("MeshCount 0 and no BoneCount", {"set MeshCount=0", "del BoneCount"}, ReadInvalidParameter, "document:");
    row("MeshCount above the entries", {"set MeshCount=3"}, ReadInvalidParameter, "MeshParamSets:");
    row("mesh not an object", {"set MeshParamSets/1=1"}, ReadInvalidParameter, "MeshParamSets[1]:");
    row("MeshName missing", {"del " + m0 + "MeshName"}, ReadInvalidParameter, "MeshParamSets[0].MeshName:");
    row("MeshName key in lower case", {"ren " + m0 + "MeshName=meshname"}, ReadOk);
    // The vertex sets hold 100 + 20 = 120 vertices and the mesh must say the same; 121 is refused
    // on the mesh and not on a set.
    row("VertexCount not the sum", {"set " + m0 + "VertexCount=121"}, ReadInvalidParameter,
        "MeshParamSets[0].VertexCount:");
    // Numbers past what a 32-bit field holds are invalid, not clamped into
    // a count that needs hundreds of GiB.
    row("VertexCount past 32 bits", {"set " + m0 + "VertexCount=4294967296"}, ReadInvalidParameter,
        "MeshParamSets[0].VertexCount:");
    row("VertexCount 1e300", {"set " + m0 + "VertexCount=1e300"}, ReadInvalidParameter,
        "MeshParamSets[0].VertexCount:");
    row("Stride below the 32-bit range", {"set " + v0 + "Stride=-1e20"}, ReadInvalidParameter,
        "MeshParamSets[0].VertexParamSets[0].Stride:");
    // Addresses are 64-bit: beyond the 32-bit form a hexadecimal number or
    // a string holds the value as it is; past 64 bits or not an integer, it
    // is refused.
    const char *pos1 = "MeshParamSets[0].VertexParamSets[1].PositionRec.Address:";
    // Set 1 is used because it is not relative: its addresses may be large but not negative.
    // 0x100000000 is one more than the largest unsigned 32-bit number and has to come through
    // whole.
    row("an address past 32 bits", {"set " + v1 + "PositionRec/Address=0x100000000"}, ReadOk);
    row("an address as a hexadecimal string", {"set " + v1 + "PositionRec/Address=\"0x1234567890\""}, ReadOk);
    row("an address as a decimal past 32 bits", {"set " + v1 + "PositionRec/Address=5000000000"}, ReadOk);
    row("an address past 64 bits", {"set " + v1 + "PositionRec/Address=0x10000000000000000"},
        ReadInvalidParameter, pos1);
    // Addresses are signed 64-bit numbers, so 0x8000000000000000 is one past the largest,
    // 0x7FFFFFFFFFFFFFFF. It must be refused; wrapped around it would become the most negative
    // address.
    row("an address string past 64 bits", {"set " + v1 + "PositionRec/Address=\"0x8000000000000000\""},
        ReadInvalidParameter, pos1);
    row("an address string of 2^64", {"set " + v1 + "PositionRec/Address=\"0x10000000000000000\""},
        ReadInvalidParameter, pos1);
    row("an address string that is no hexadecimal integer", {"set " + v1 + "PositionRec/Address=\"0x12G\""},
        ReadInvalidParameter, pos1);
    row("an address string with a sign after its prefix", {"set " + v1 + "PositionRec/Address=\"0x-5\""},
        ReadInvalidParameter, pos1);
    row("an address string without digits", {"set " + v1 + "PositionRec/Address=\"0x\""}, ReadInvalidParameter,
        pos1);
    // A string is read only as hexadecimal with its prefix. Taking 4096 as decimal or as
    // hexadecimal would be a guess between two different addresses, so it is refused. A minus sign
    // belongs before the prefix, as the next row has it, and that row fails only because its set
    // is not relative.
    row("an address string in decimal", {"set " + v1 + "PositionRec/Address=\"4096\""}, ReadInvalidParameter,
        pos1);
    row("a negative address string in a set that is not relative",
        {"set " + v1 + "PositionRec/Address=\"-0x100000000\""}, ReadInvalidParameter, pos1);
    // Above 2^53 a double no longer holds every whole number, so a decimal of this size might
    // already be off. Larger addresses have to come in hexadecimal.
    row("a decimal address past 2^53", {"set " + v1 + "PositionRec/Address=1e20"}, ReadInvalidParameter, pos1);
    row("an address neither number nor string", {"set " + v1 + "PositionRec/Address=true"}, ReadInvalidParameter,
        pos1);
    row("a count past 32 bits", {"set " + v1 + "VertexCount=\"0x100000000\""}, ReadInvalidParameter,
        "MeshParamSets[0].VertexParamSets[1].VertexCount:");
    // Keys are matched without regard to case: two that differ only in it
    // (or not at all) are refused, whichever would have been read.
    row("a key twice in other case", {"set " + m0 + "vertexcount=5"}, ReadInvalidParameter, "the key");
    row("a key twice at the top", {"set endianness=\"Big\""}, ReadInvalidParameter, "the key \"Endianness\"");
    row("PolygonCount not the sum", {"set " + m0 + "PolygonCount=45"}, ReadInvalidParameter,
        "MeshParamSets[0].PolygonCount:");
    // The cloud mesh has no polygon sets to add up, so its PolygonCount is taken as stated. The
    // row above shows the check for a mesh that has sets, where 24 + 20 + 2 must give 46.
    row("implicit mesh has no polygon sum", {"set MeshParamSets/1/PolygonCount=99"}, ReadOk);
    row("IsImplicit not a flag", {"set " + m0 + "IsImplicit=0"}, ReadInvalidParameter,
        "MeshParamSets[0].IsImplicit:");
    row("ImplicitStorageMethod missing", {"del MeshParamSets/1/ImplicitStorageMethod"}, ReadInvalidParameter,
        "MeshParamSets[1].ImplicitStorageMethod:");
    row("ImplicitStorageMethod FBX N-gon", {"set MeshParamSets/1/ImplicitStorageMethod=\"FBX N-gon\""},
        ReadInvalidParameter, "MeshParamSets[1].ImplicitStorageMethod:");
    row("HasNormal as a string", {"set " + m0 + "HasNormal=\"true\""}, ReadInvalidParameter,
        "MeshParamSets[0].HasNormal:");
    // Tangents are read only for a mesh with normals. The flag is set here on a mesh that has
    // neither, and no TangentRec is there; if the flag were honoured the file would fail for the
    // missing record.
    row("HasTangent unread without normals", {"set MeshParamSets/1/HasTangent=true"}, ReadOk);
    row("UVSetCount 0", {"set " + m0 + "UVSetCount=0"}, ReadInvalidParameter, "MeshParamSets[0].UVSetCount:");
    row("UVSetLabels too short", {"set " + m0 + "UVSetLabels=[\"UV0\"]"}, ReadInvalidParameter,
        "MeshParamSets[0].UVSetLabels:");
    row("UV label empty", {"set " + m0 + "UVSetLabels=[\"UV0\", \"\"]"}, ReadInvalidParameter,
        "MeshParamSets[0].UVSetLabels:");
    row("UV label not a string", {"set " + m0 + "UVSetLabels=[\"UV0\", 1]"}, ReadInvalidParameter,
        "MeshParamSets[0].UVSetLabels:");
    row("InvertAxis in lower case", {"set " + m0 + "InvertAxis=\"x\""}, ReadInvalidParameter,
        "MeshParamSets[0].InvertAxis:");
    // 45 is refused, 90.5 passes and so do -270 and 360, so the check neither limits the range to
    // one turn nor demands an exact multiple. Only meshes are checked this way.
    row("Rotation of 45 degrees", {"set " + m0 + "Rotation=[0, 45, 0]"}, ReadInvalidParameter,
        "MeshParamSets[0].Rotation:");
    row("Rotation of 90.5 degrees", {"set " + m0 + "Rotation=[0, 90.5, 0]"}, ReadOk);
    row("Rotation of -270 and 360", {"set " + m0 + "Rotation=[-270, 0, 360]"}, ReadOk);
    row("Translation of two entries", {"set " + m0 + "Translation=[0, 1]"}, ReadInvalidParameter,
        "MeshParamSets[0].Translation:");
    row("Translation with null", {"set " + m0 + "Translation=[0, null, 1]"}, ReadInvalidParameter,
        "MeshParamSets[0].Translation:");
    // 1e999 is well formed JSON but too large for a double and becomes infinite, so the vector
    // check has to look for finite values and not just for numbers.
    row("Scaling infinite", {"set " + m0 + "Scaling=[1, 1e999, 1]"}, ReadInvalidParameter,
        "MeshParamSets[0].Scaling:");
    row("VertexParamSetCount missing", {"del " + m0 + "VertexParamSetCount"}, ReadInvalidParameter,
        "MeshParamSets[0].VertexParamSetCount:");
    row("VertexParamSets shorter than the count", {"set " + m0 + "VertexParamSetCount=3"}, ReadInvalidParameter,
        "MeshParamSets[0].VertexParamSets:");
    row("PolygonParamSetCount missing", {"del " + m0 + "PolygonParamSetCount"}, ReadInvalidParameter,
        "MeshParamSets[0].PolygonParamSetCount:");
    row("PolygonParamSets missing", {"del " + m0 + "PolygonParamSets"}, ReadInvalidParameter,
        "MeshParamSets[0].PolygonParamSets:");
    // Vertex sets
    row("PerVertexBoneCount missing with skinning", {"del " + v0 + "PerVertexBoneCount"}, ReadInvalidParameter,
        "MeshParamSets[0].VertexParamSets[0].PerVertexBoneCount:");
    row("PerVertexBoneCount negative", {"set " + v0 + "PerVertexBoneCount=-1"}, ReadInvalidParameter,
        "MeshParamSets[0].VertexParamSets[0].PerVertexBoneCount:");
    row("RelativeAddress missing", {"del " + v0 + "RelativeAddress"}, ReadInvalidParameter,
        "MeshParamSets[0].VertexParamSets[0].RelativeAddress:");
    row("RelativeAddress negative", {"set " + v0 + "RelativeAddress=-1"}, ReadInvalidParameter,
        "MeshParamSets[0].VertexParamSets[0].RelativeAddress:");
    row("shared Stride missing", {"del " + v0 + "Stride"}, ReadInvalidParameter,
        "MeshParamSets[0].VertexParamSets[0].Stride:");
    // The shared type applies to the texcoords as well, so it must be one that they allow. Int21
    // is a type from the position list and not from theirs, and is refused even though positions
    // could use it.
    row("shared DataType not a texcoord type", {"set " + v0 + "DataType=\"Int21\""}, ReadInvalidParameter,
        "MeshParamSets[0].VertexParamSets[0].DataType:");
    row("BoundingBoxAddress missing", {"del " + v0 + "BoundingBoxAddress"}, ReadInvalidParameter,
        "MeshParamSets[0].VertexParamSets[0].BoundingBoxAddress:");
    row("UVFactors of the wrong count", {"set " + v0 + "UVFactors=[\"Auto\"]"}, ReadInvalidParameter,
        "MeshParamSets[0].VertexParamSets[0].UVFactors:");
    row("UVFactors with an unknown name", {"set " + v0 + "UVFactors=[\"Auto\", \"1/3k\"]"}, ReadInvalidParameter,
        "MeshParamSets[0].VertexParamSets[0].UVFactors:");
    // Records are tested on set 1, since set 0 leaves stride and type out of its records and an
    // edit of those would check another rule.
    row("PositionRec missing", {"del " + v1 + "PositionRec"}, ReadInvalidParameter,
        "MeshParamSets[0].VertexParamSets[1].PositionRec:");
    row("negative Address in a set that is not relative", {"set " + v1 + "PositionRec/Address=-4"},
        ReadInvalidParameter, "MeshParamSets[0].VertexParamSets[1].PositionRec.Address:");
    row("record Stride negative", {"set " + v1 + "PositionRec/Stride=-8"}, ReadInvalidParameter,
        "MeshParamSets[0].VertexParamSets[1].PositionRec.Stride:");
    row("record DataType in lower case", {"set " + v1 + "PositionRec/DataType=\"float\""}, ReadInvalidParameter,
        "MeshParamSets[0].VertexParamSets[1].PositionRec.DataType:");
    row("record Stride missing", {"del " + v1 + "NormalRec/Stride"}, ReadInvalidParameter,
        "MeshParamSets[0].VertexParamSets[1].NormalRec.Stride:");
    row("NormalRec missing", {"del " + v1 + "NormalRec"}, ReadInvalidParameter,
        "MeshParamSets[0].VertexParamSets[1].NormalRec:");
    row("TexcoordRecs too short",
        {"set " + v1 + "TexcoordRecs=[{\"Address\": 0, \"Stride\": 4, \"DataType\": \"Float\"}]"},
        ReadInvalidParameter, "MeshParamSets[0].VertexParamSets[1].TexcoordRecs:");
    row("texcoord DataType from the position list", {"set " + v1 + "TexcoordRecs/1/DataType=\"Int21\""},
        ReadInvalidParameter, "MeshParamSets[0].VertexParamSets[1].TexcoordRecs[1].DataType:");
    row("ColorRec missing", {"del " + v1 + "ColorRec"}, ReadInvalidParameter,
        "MeshParamSets[0].VertexParamSets[1].ColorRec:");
    row("BlendWeightRec missing", {"del " + v0 + "BlendWeightRec"}, ReadInvalidParameter,
        "MeshParamSets[0].VertexParamSets[0].BlendWeightRec:");
    row("blend Stride missing", {"del " + v0 + "BlendIndexRec/Stride"}, ReadInvalidParameter,
        "MeshParamSets[0].VertexParamSets[0].BlendIndexRec.Stride:");
    row("BlendIndexRec type unknown", {"set " + v0 + "BlendIndexRec/DataType=\"UINT32\""}, ReadInvalidParameter,
        "MeshParamSets[0].VertexParamSets[0].BlendIndexRec.DataType:");
    row("mapping Count unlike its entries", {"set " + v0 + "MappingBoneIndices/Count=5"}, ReadInvalidParameter,
        "MeshParamSets[0].VertexParamSets[0].MappingBoneIndices.UserDefinedIndices:");
    // -1 is refused and 2147483647, the largest 32-bit integer, is accepted in the next row: the
    // index is checked for its sign but not against the three bones of the list.
    row("mapping index negative", {"set " + v0 + "MappingBoneIndices/UserDefinedIndices=[0, 5, -1, 1]"},
        ReadInvalidParameter, "MeshParamSets[0].VertexParamSets[0].MappingBoneIndices.UserDefinedIndices:");
    row("mapping index of 2147483647", {"set " + v0 + "MappingBoneIndices/UserDefinedIndices=[0, 5, 2147483647, 1]"},
        ReadOk);
    row("MappingBoneIndices missing", {"del " + v0 + "MappingBoneIndices"}, ReadInvalidParameter,
        "MeshParamSets[0].VertexParamSets[0].MappingBoneIndices:");
    row("MappingBoneIndexRec Count negative", {"set " + v1 + "MappingBoneIndexRec/Count=-1"}, ReadInvalidParameter,
        "MeshParamSets[0].VertexParamSets[1].MappingBoneIndexRec.Count:");
    row("MappingBoneIndexRec Address missing", {"del " + v1 + "MappingBoneIndexRec/Address"}, ReadInvalidParameter,
        "MeshParamSets[0].VertexParamSets[1].MappingBoneIndexRec.Address:");
    // Polygon sets
    row("PolygonVertexIndexCount negative", {"set " + p0 + "PolygonVertexIndexCount=-3"}, ReadInvalidParameter,
        "MeshParamSets[0].PolygonParamSets[0].PolygonVertexIndexCount:");
    row("DecodedPolygonCount missing", {"del " + p0 + "DecodedPolygonCount"}, ReadInvalidParameter,
        "MeshParamSets[0].PolygonParamSets[0].DecodedPolygonCount:");
    row("polygon Address missing", {"del " + p0 + "Address"}, ReadInvalidParameter,
        "MeshParamSets[0].PolygonParamSets[0].Address:");
    row("polygon Address negative", {"set " + p0 + "Address=-1"}, ReadInvalidParameter,
        "MeshParamSets[0].PolygonParamSets[0].Address:");
    row("ExcessBytes above 65536", {"set " + p0 + "ExcessBytes=[2, 0, 65537]"}, ReadInvalidParameter,
        "MeshParamSets[0].PolygonParamSets[0].ExcessBytes:");
    row("ExcessBytes negative", {"set " + p0 + "ExcessBytes=[-1, 0, 0]"}, ReadInvalidParameter,
        "MeshParamSets[0].PolygonParamSets[0].ExcessBytes:");
    row("ExcessBytes of two entries", {"set " + p0 + "ExcessBytes=[2, 0]"}, ReadInvalidParameter,
        "MeshParamSets[0].PolygonParamSets[0].ExcessBytes:");
    row("ExcessBytes above 99 up to 65536", {"set " + p0 + "ExcessBytes=[100, 1000, 65536]"}, ReadOk);
    row("polygon DataType missing", {"del " + p0 + "DataType"}, ReadInvalidParameter,
        "MeshParamSets[0].PolygonParamSets[0].DataType:");
    row("Encoding in lower case", {"set " + p0 + "Encoding=\"triangle strip\""}, ReadInvalidParameter,
        "MeshParamSets[0].PolygonParamSets[0].Encoding:");
    row("MaterialGroupInfoType unknown", {"set " + p0 + "MaterialGroupInfoType=\"ByRange\""}, ReadInvalidParameter,
        "MeshParamSets[0].PolygonParamSets[0].MaterialGroupInfoType:");
    // Only the type key is removed; count, ranges and material IDs stay in place. The set is then
    // read as one with ranges. A set without any group keys is another case and comes back as
    // None.
    row("MaterialGroupInfoType left out means ByPolygonRange", {"del " + p0 + "MaterialGroupInfoType"}, ReadOk);
    row("MaterialGroupCount missing", {"del " + p0 + "MaterialGroupCount"}, ReadInvalidParameter,
        "MeshParamSets[0].PolygonParamSets[0].MaterialGroupCount:");
    // There are two groups, but [0, 10] is still the wrong length. In the next row the list is
    // refused for its last value instead: 25 lies past the 24 polygons of the set.
    row("PolygonRange of the wrong length", {"set " + p0 + "PolygonRange=[0, 10]"}, ReadInvalidParameter,
        "MeshParamSets[0].PolygonParamSets[0].PolygonRange:");
    row("PolygonRange end above the decoded count", {"set " + p0 + "PolygonRange=[0, 10, 25]"},
        ReadInvalidParameter, "MeshParamSets[0].PolygonParamSets[0].PolygonRange:");
    // With two materials the IDs 0, 1 and 2 are accepted and 3 is refused. The upper limit is thus
    // the material count itself and not the last index, so code that looks a material up by ID has
    // to allow for the value 2 here.
    row("MaterialIDs above MaterialCount", {"set " + p0 + "MaterialIDs=[0, 3]"}, ReadInvalidParameter,
        "MeshParamSets[0].PolygonParamSets[0].MaterialIDs:");
    row("MaterialIDs equal to MaterialCount", {"set " + p0 + "MaterialIDs=[0, 2]"}, ReadOk);
    row("PolygonMaterialIndex Count unlike the decoded count", {"set " + p1 + "PolygonMaterialIndex/Count=19"},
        ReadInvalidParameter, "MeshParamSets[0].PolygonParamSets[1].PolygonMaterialIndex.Count:");
    row("PolygonMaterialIndex Address negative", {"set " + p1 + "PolygonMaterialIndex/Address=-1"},
        ReadInvalidParameter, "MeshParamSets[0].PolygonParamSets[1].PolygonMaterialIndex.Address:");
    // Without materials there is nothing to measure the IDs against, so 7 and 9 pass, and so does
    // a stream count that does not fit the 20 polygons. The shape is still checked: in the row
    // after this a range list of the wrong length is refused all the same.
    row("group ranges unchecked without materials",
        {"set MaterialCount=0", "set " + p0 + "MaterialIDs=[7, 9]", "set " + p1 + "PolygonMaterialIndex/Count=1"},
        ReadOk);
    row("group keys keep their shape without materials", {"set MaterialCount=0", "set " + p0 + "PolygonRange=[0]"},
        ReadInvalidParameter, "MeshParamSets[0].PolygonParamSets[0].PolygonRange:");
    // 5. Bones
    row("BoneCount not a number", {"set BoneCount=true"}, ReadInvalidParameter, "BoneCount:");
    row("BoneCount above the entries", {"set BoneCount=4"}, ReadInvalidParameter, "BoneNodeList:");
    row("bone not an object", {"set BoneNodeList/0=1"}, ReadInvalidParameter, "BoneNodeList[0]:");
    row("NodeName empty", {"set BoneNodeList/1/NodeName=\"\""}, ReadInvalidParameter, "BoneNodeList[1].NodeName:");
    row("NodeIndex missing", {"del BoneNodeList/1/NodeIndex"}, ReadInvalidParameter, "BoneNodeList[1].NodeIndex:");
    // Node indices run from 0 to BoneCount - 1, so with three bones 3 is the first one refused.
    // For parents the range starts one lower, at -1.
    row("NodeIndex equal to BoneCount", {"set BoneNodeList/2/NodeIndex=3"}, ReadInvalidParameter,
        "BoneNodeList[2].NodeIndex:");
    row("ParentIndex below -1", {"set BoneNodeList/0/ParentIndex=-2"}, ReadInvalidParameter,
        "BoneNodeList[0].ParentIndex:");
    row("ParentIndex equal to BoneCount", {"set BoneNodeList/0/ParentIndex=3"}, ReadInvalidParameter,
        "BoneNodeList[0].ParentIndex:");
    row("bone Scaling of four entries", {"set BoneNodeList/0/Scaling=[1, 1, 1, 1]"}, ReadInvalidParameter,
        "BoneNodeList[0].Scaling:");
    row("bone Rotation need not be a multiple of 90", {"set BoneNodeList/0/Rotation=[1, 2, 3]"}, ReadOk);
    // The second bone now claims slot 0, which the root has too, and nothing is left in slot 1.
    // That is accepted: slots are filled by NodeIndex and not by position in the array, and an
    // empty one is allowed.
    row("node slot left empty", {"set BoneNodeList/1/NodeIndex=0"}, ReadOk);
    // 6. Something to hold
    row("skeleton without meshes", {"del MeshCount", "del MeshParamSets"}, ReadOk);
    // The source frame and the winding
    row("UpAxis Z", {"set UpAxis=\"Z\""}, ReadOk);
    row("UpAxis X", {"set UpAxis=\"X\""}, ReadInvalidParameter, "UpAxis:");
    row("UpAxis in lower case", {"set UpAxis=\"z\""}, ReadInvalidParameter, "UpAxis:");
    row("Unit in", {"set Unit=\"in\""}, ReadOk);
    row("Unit km", {"set Unit=\"km\""}, ReadInvalidParameter, "Unit:");
    row("Unit a number", {"set Unit=100"}, ReadInvalidParameter, "Unit:");
    row("ReverseWinding true", {"set " + p0 + "ReverseWinding=true"}, ReadOk);
    row("ReverseWinding not a bool", {"set " + p1 + "ReverseWinding=1"}, ReadInvalidParameter,
        "MeshParamSets[0].PolygonParamSets[1].ReverseWinding:");
    row("BoneCount 0 with meshes", {"set BoneCount=0"}, ReadOk);
}

void TestPlc::readerChecks()
{
    QFETCH(QStringList, edits);
    QFETCH(int, code);
    QFETCH(QString, where);
    // The full form is used because more keys are written in it, so that the rows find the ones
    // they want to change or delete.
    Value root = tree(serialize(fullList(), options(true)));
    for (const QString &edit : edits)
        QVERIFY2(applyEdit(root, edit), qPrintable(edit));
    // The target starts with a recognisable list instead of an empty one. If the reader filled it
    // as it went and then failed, the marker name would be gone and the comparison below would
    // show it.
    ParameterList out;
    out.MeshParamSets.resize(1);
    out.MeshParamSets[0].MeshName = QStringLiteral("kept");
    const ParameterList before = out;
    QString detail;
    QCOMPARE(parseParameterList(json::print(root), kFolder, out, &detail), code);
    // Success must leave the detail empty and replace the list; any failure must leave the list as
    // it was and give a reason. For a file that is no list at all the rows state no place, so only
    // the presence of a reason is checked.
    if (code == ReadOk) {
        QVERIFY(detail.isEmpty());
        QVERIFY(out != before);
    } else {
        QVERIFY(out == before);
        QVERIFY(!detail.isEmpty());
        if (!where.isEmpty())
            QVERIFY2(detail.startsWith(where), qPrintable(detail));
    }
}

void TestPlc::notJsonIsNotAPlcFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("code");
    const QByteArray good = serialize(minimalList(), options(false));
    QTest::newRow("empty file") << QByteArray() << int(ReadNotPlc);
    QTest::newRow("text") << QByteArray("hello") << int(ReadNotPlc);
    QTest::newRow("array at top") << QByteArray("[1, 2]") << int(ReadNotPlc);
    QTest::newRow("string at top") << QByteArray("\"Quarrion Parameter List Container\"") << int(ReadNotPlc);
    // One byte less removes the closing brace, since the text has no line break at its end.
    QTest::newRow("truncated") << good.left(good.size() - 1) << int(ReadNotPlc);
    // 0xC3 opens a two-byte character, but 0x28 cannot continue one. The whole file is refused as
    // no list; the name is not repaired.
    QTest::newRow("invalid UTF-8 in a name") << QByteArray(good).replace("Mesh\"", "Me\xC3\x28\"")
                                             << int(ReadNotPlc);
    // The hundred nested arrays are put into Version, whose value the reader does not look at. The
    // refusal therefore comes from the depth limit of the parser and not from a check of that key.
    QTest::newRow("deep nesting") << QByteArray(good).replace("\"Version\": 101",
                                                              "\"Version\": " + QByteArray(100, '[') +
                                                                  QByteArray(100, ']'))
                                  << int(ReadNotPlc);
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF") + good << int(ReadOk);
    // Parsing stops at the end of the first value. What follows may be anything, here a control
    // byte and a byte that is not valid UTF-8, or a zero byte in the next row.
    QTest::newRow("trailing data ignored") << good + "\n\x01\xFF trailing" << int(ReadOk);
    QTest::newRow("zero byte after the value") << good + QByteArray(1, '\0') + "x" << int(ReadOk);
}

void TestPlc::notJsonIsNotAPlcFile()
{
    QFETCH(QByteArray, text);
    QFETCH(int, code);
    ParameterList out;
    QString detail;
    QCOMPARE(parseParameterList(text, kFolder, out, &detail), code);
    QCOMPARE(detail.isEmpty(), code == ReadOk);
}

void TestPlc::fileResults()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ParameterList out;
    QString detail;
    QCOMPARE(readParameterList(dir.filePath("missing.plc"), out, &detail), int(ReadCannotOpen));
    QVERIFY(!detail.isEmpty());
    // A folder exists but cannot be read as a file, and gets the same code as a missing file.
    QCOMPARE(readParameterList(dir.path(), out), int(ReadCannotOpen));

    QFile big(dir.filePath("big.plc"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // The file is one byte longer than the limit. resize sets the length without the test having
    // to write that much data.
    QVERIFY(big.resize(kMaxFileSize + 1));
    big.close();
    QCOMPARE(readParameterList(big.fileName(), out, &detail), int(ReadNotPlc));

    const QString path = dir.filePath("list.plc");
    QString error;
    QVERIFY2(writeParameterList(path, fullList(), options(true), &error), qPrintable(error));
    QCOMPARE(readParameterList(path, out), int(ReadOk));
    QVERIFY(out == fullList());

    QVERIFY(readResultMessage(ReadOk).isEmpty());
    // These texts are fixed word for word, so a change to one in the program has to be repeated
    // here.
    QCOMPARE(readResultMessage(ReadCannotOpen), QStringLiteral("Cannot open file!"));
    QCOMPARE(readResultMessage(ReadNotPlc), QStringLiteral("This is NOT a PLC file!"));
    QCOMPARE(readResultMessage(ReadInvalidParameter), QStringLiteral("File contains invalid parameter!"));
}

void TestPlc::failedReadKeepsTheList()
{
    ParameterList out = minimalList();
    QByteArray text = serialize(fullList(), options(true));
    // Both names of the byte order are replaced, so the test does not depend on which one fullList
    // uses. The rest of the file stays valid, so the read fails on a value and not on its syntax.
    text.replace("\"Little\"", "\"Middle\"").replace("\"Big\"", "\"Middle\"");
    QCOMPARE(parseParameterList(text, kFolder, out), int(ReadInvalidParameter));
    QVERIFY(out == minimalList());
    QCOMPARE(parseParameterList(serialize(fullList(), options(false)), kFolder, out), int(ReadOk));
    QVERIFY(out == fullList());  // replaced, not appended to
}

void TestPlc::sharedSourceWinsOverMultiSource()
{
    Value root = tree(serialize(multiSourceList(), options(true)));
    // The multi-source file has no SharedSource, so the edit adds one and the file then holds
    // both. The shared name wins, joined to the folder of the list, and none of the separate names
    // is kept.
    QVERIFY(applyEdit(root, "set SharedSource=\"shared.dat\""));
    ParameterList out;
    QCOMPARE(parseParameterList(json::print(root), kFolder, out), int(ReadOk));
    QVERIFY(!out.IsMultiSource);
    QCOMPARE(out.SharedSource, kFolder + "shared.dat");
    for (const QString &name : out.SourceFiles)
        QVERIFY(name.isEmpty());

    // The same target is read into again: it holds a shared source list from above, and the second
    // read must switch it back to separate files instead of mixing the two.
    QCOMPARE(parseParameterList(serialize(multiSourceList(), options(true)), kFolder, out), int(ReadOk));
    QVERIFY(out.IsMultiSource);
    QCOMPARE(out.sourceFile(SourceKind::VertexTexcoord), QStringLiteral("/src/uv.bin"));
    QVERIFY(out.sourceFile(SourceKind::VertexNormal).isEmpty());
}

void TestPlc::addressesInEitherForm()
{
    const QByteArray text = serialize(minimalList(), options(false));
    QVERIFY(text.contains("\"Address\": 0x1A0,"));
    ParameterList out;
    // replace changes an array in place, so each case works on its own copy of the text. 416 is
    // 0x1A0 in decimal: 256 + 160.
    QCOMPARE(parseParameterList(QByteArray(text).replace("0x1A0", "416"), kFolder, out), int(ReadOk));
    QCOMPARE(out.MeshParamSets[0].VertexParamSets[0].PositionRec->Address, 416);
    // A bare number with hexadecimal digits is also read as hexadecimal, in either case of
    // letters: 1a0 gives 416 as well.
    QCOMPARE(parseParameterList(QByteArray(text).replace("0x1A0", "1a0"), kFolder, out), int(ReadOk));
    QCOMPARE(out.MeshParamSets[0].VertexParamSets[0].PositionRec->Address, 416);
    // A count given in hex and an address as a decimal fraction.
    QCOMPARE(parseParameterList(QByteArray(text).replace("\"Stride\": 12", "\"Stride\": 0xC")
                                    .replace("0x1A0", "416.75"),
                                kFolder, out),
             int(ReadOk));
    QCOMPARE(out.MeshParamSets[0].VertexParamSets[0].PositionRec->Stride, 12);
    // The fraction is cut off, not rounded: 416.75 would round to 417.
    QCOMPARE(out.MeshParamSets[0].VertexParamSets[0].PositionRec->Address, 416);
}

void TestPlc::negativeRelativeAddressesComeBack()
{
    ParameterList list = fullList();
    // Negative addresses that fit in 32 bits are written as their two's complement bit pattern:
    // the smallest one becomes 0x80000000 and -8 becomes 0xFFFFFFF8. The reader has to turn the
    // pattern back into a negative number, which is why a positive address from 0x80000000 on
    // needs another form.
    list.MeshParamSets[0].VertexParamSets[0].PositionRec->Address = INT32_MIN;
    const QByteArray text = serialize(list, options(false));
    QVERIFY(text.contains("\"Address\": 0x80000000"));
    QVERIFY(text.contains("\"Address\": 0xFFFFFFF8"));  // tangent at -8
    ParameterList back;
    QCOMPARE(parseParameterList(text, kFolder, back), int(ReadOk));
    QCOMPARE(back.MeshParamSets[0].VertexParamSets[0].PositionRec->Address, INT32_MIN);
    QCOMPARE(back.MeshParamSets[0].VertexParamSets[0].TangentRec->Address, -8);
    QVERIFY(back == list);
}

void TestPlc::valuesBeyond32BitsComeBack()
{
    ParameterList list = fullList();
    MeshParamSet &mesh = list.MeshParamSets[0];
    VertexParamSet &a = mesh.VertexParamSets[0];
    VertexParamSet &b = mesh.VertexParamSets[1];
    // The list mixes values on both sides of the 32-bit limit. A number that fits a signed 32-bit
    // integer is written bare, any other as a quoted string with its sign, so that each written
    // form has one reading.
    a.RelativeAddress = 0x100001000;
    // 16 below the smallest 32-bit integer, so it can no longer be written as a 32-bit pattern and
    // becomes the string -0x80000010. It is allowed because set a is relative.
    a.PositionRec->Address = -0x80000010LL;  // relative, below the 32-bit range
    a.BoundingBoxAddress = 0xC0000000;       // the 32-bit form would read it back negative
    b.MappingBoneIndexRec->Address = 0x123456789A;
    b.PositionRec->Address = 0x7FFFFFFF;  // still 32-bit: today's form
    // The cast comes before the shift because a plain int cannot be shifted by 40. The result is
    // 0x10000000000, far past 32 bits.
    mesh.PolygonParamSets[0].Address = std::int64_t(1) << 40;
    // The largest address there is; one more is refused by the reader, so this is the upper end of
    // what can make the round trip.
    mesh.PolygonParamSets[1].PolygonMaterialIndex->Address = std::numeric_limits<std::int64_t>::max();
    for (const bool full : {false, true}) {
        const QByteArray text = serialize(list, options(full));
        QVERIFY(text.contains("\"RelativeAddress\": \"0x100001000\""));
        QVERIFY(text.contains("\"Address\": \"-0x80000010\""));
        QVERIFY(text.contains("\"BoundingBoxAddress\": \"0xC0000000\""));
        QVERIFY(text.contains("\"Address\": \"0x123456789A\""));
        QVERIFY(text.contains("\"Address\": 0x7FFFFFFF"));
        QVERIFY(text.contains("\"Address\": \"0x10000000000\""));
        QVERIFY(text.contains("\"Address\": \"0x7FFFFFFFFFFFFFFF\""));
        ParameterList back;
        QString detail;
        QCOMPARE(parseParameterList(text, kFolder, back, &detail), int(ReadOk));
        QVERIFY2(back == list, qPrintable(detail));
        QCOMPARE(serialize(back, options(full)), text);
    }
}

void TestPlc::namesInsideTheListFolder_data()
{
    // "@" stands for the folder the list is written to.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::newRow("beside the list") << "@model.bin" << "model.bin";
    QTest::newRow("below the list") << "@data/sub/model.bin" << "data/sub/model.bin";
    QTest::newRow("backslashes below the list") << "@data\\model.bin" << "data/model.bin";
    QTest::newRow("dot segments cleaned") << "@data/../model.bin" << "model.bin";
    // A name outside the folder is not written with leading dots but kept absolute, so it does not
    // depend on where the list lies.
    QTest::newRow("above the list stays absolute") << "@../model.bin" << "@../model.bin";
    // The folder is called lists, and this name lies in lists-other. A comparison of the plain
    // beginnings would take it for a name inside the list's folder, so the match has to end at a
    // slash.
    QTest::newRow("a folder whose name only starts alike") << "@-other/model.bin" << "@-other/model.bin";
    QTest::newRow("elsewhere stays absolute") << "/elsewhere/model.bin" << "/elsewhere/model.bin";
    QTest::newRow("relative stays as it is") << "data/model.bin" << "data/model.bin";
    QTest::newRow("empty stays empty") << "" << "";
}

void TestPlc::namesInsideTheListFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    QTemporaryDir dir;
    // The list's folder is one level below the scratch folder, so the names that lead above it
    // still point into the scratch folder.
    const QString folder = dir.path() + QStringLiteral("/lists");
    QVERIFY(QDir().mkpath(folder));
    // Puts the folder in place of the marker and adds the slash, except before a hyphen:
    // @model.bin becomes .../lists/model.bin, while @-other/model.bin becomes
    // .../lists-other/model.bin, a neighbour of the folder.
    const auto at = [&](QString text) {
        if (text.startsWith(QLatin1Char('@')))
            text = folder + (text.mid(1).startsWith(QLatin1Char('-')) ? QString() : QStringLiteral("/")) + text.mid(1);
        return text;
    };
    name = at(name);
    written = at(written);
    QCOMPARE(nameRelativeTo(name, folder), written);
    QCOMPARE(nameRelativeTo(name, QString()), name);  // no folder: unchanged

    // The writer applies it to the sources, only when it is told the list's
    // folder; texture names, which the reader keeps as written, stay as they
    // are while their own folder is not given.
    ParameterList list = minimalList();
    // The empty name is checked on the function above only. A list with a mesh and no source would
    // be refused, so the ordinary name stands in for it here.
    list.SharedSource = name.isEmpty() ? QStringLiteral("/data/m.bin") : name;
    MaterialInfo material;
    material.MaterialName = QStringLiteral("Skin");
    material.DiffuseMap = TextureMapInfo{list.SharedSource, -1};
    list.Materials = {material};
    PlcWriteOptions options;
    options.ListFolder = folder;
    const std::optional<QByteArray> text = serializeParameterList(list, options);
    QVERIFY(text);
    // Source names are written with forward slashes, also when they are not made relative, so the
    // expected text is converted the same way.
    const QString shown = nameRelativeTo(list.SharedSource, folder).replace(QLatin1Char('\\'), QLatin1Char('/'));
    QVERIFY2(text->contains(QByteArray("\"SharedSource\": \"") + shown.toUtf8() + '"'), text->constData());
    // The texture has the same name as the source but must not change: not relative, and with its
    // backslashes kept, which JSON writes doubled. That tells the two kinds of name apart in one
    // file.
    QVERIFY(text->contains(QByteArray("\"FileName\": \"") +
                           QString(list.SharedSource).replace(QLatin1Char('\\'), QStringLiteral("\\\\")).toUtf8() + '"'));
    const std::optional<QByteArray> plain = serializeParameterList(list, PlcWriteOptions());
    QVERIFY(plain && plain->contains(QByteArray("\"SharedSource\": \"") +
                                     QString(list.SharedSource).replace(QLatin1Char('\\'), QLatin1Char('/')).toUtf8() + '"'));

    // Read back against the list's folder, an absolute source names the same file.
    if (!QDir::isAbsolutePath(list.SharedSource))
        return;
    ParameterList back;
    QCOMPARE(parseParameterList(*text, folder + QLatin1Char('/'), back), int(ReadOk));
    // Both sides are cleaned first, since the written name has lost segments such as data/.. that
    // the original still has, and the two would differ as text while naming one file.
    QCOMPARE(QDir::cleanPath(back.SharedSource),
             QDir::cleanPath(QString(list.SharedSource).replace(QLatin1Char('\\'), QLatin1Char('/'))));
}

void TestPlc::textureNamesFollowTheList_data()
{
    // "@" stands for a scratch folder: the list was read from `from` and is
    // written to `to`.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("written");
    QTest::newRow("into a subfolder of the new folder") << "tex/skin.png" << "@/lists" << "@" << "lists/tex/skin.png";
    QTest::newRow("backslashes into a subfolder") << "tex\\skin.png" << "@/lists" << "@" << "lists/tex/skin.png";
    QTest::newRow("dot segments cleaned") << "./tex/../skin.png" << "@/lists" << "@" << "lists/skin.png";
    // The name is resolved in its old folder and then seen from the new one: ../new/tex/skin.png
    // from old is new/tex/skin.png, which lies inside new and so becomes tex/skin.png.
    QTest::newRow("through a sibling folder into the new one") << "../new/tex/skin.png" << "@/old" << "@/new"
                                                               << "tex/skin.png";
    QTest::newRow("backslashes through a sibling folder") << "..\\new\\skin.png" << "@/old" << "@/new" << "skin.png";
    // The file stays where it was and lies outside the new folder, so the name becomes absolute
    // instead of climbing out with dots.
    QTest::newRow("a sibling folder becomes absolute") << "../tex/skin.png" << "@/old" << "@/new" << "@/tex/skin.png";
    QTest::newRow("beside the old list becomes absolute") << "skin.png" << "@/old" << "@/new" << "@/old/skin.png";
    QTest::newRow("a folder whose name only starts alike") << "skin.png" << "@/new-old" << "@/new"
                                                           << "@/new-old/skin.png";
    QTest::newRow("new folder with dot segments and a slash") << "tex/skin.png" << "@/old" << "@/old/../"
                                                             << "old/tex/skin.png";
    QTest::newRow("absolute name unchanged") << "/elsewhere/skin.png" << "@/old" << "@/new" << "/elsewhere/skin.png";
    QTest::newRow("absolute name inside the new folder unchanged") << "@/new/skin.png" << "@/old" << "@/new"
                                                                   << "@/new/skin.png";
    // Drive paths, network shares and names that start with a backslash count as absolute on any
    // platform the test runs on, so they are neither joined to the old folder nor changed in their
    // slashes.
    QTest::newRow("drive path unchanged") << "C:\\tex\\skin.png" << "@/old" << "@/new" << "C:\\tex\\skin.png";
    QTest::newRow("network share unchanged") << "\\\\host\\tex\\skin.png" << "@/old" << "@/new"
                                             << "\\\\host\\tex\\skin.png";
    QTest::newRow("rooted backslash name unchanged") << "\\tex\\skin.png" << "@/old" << "@/new" << "\\tex\\skin.png";
    QTest::newRow("empty name stays empty") << "" << "@/old" << "@/new" << "";
    QTest::newRow("same folder, byte for byte") << ".\\tex\\skin.png" << "@/old" << "@/old" << ".\\tex\\skin.png";
    // The two folders are compared after cleaning, so x/../old/ is the same folder as old. Nothing
    // moves then, and the name keeps even its backslashes, since a plain save should not touch it.
    QTest::newRow("same folder spelled otherwise") << "tex\\skin.png" << "@/old" << "@/x/../old/" << "tex\\skin.png";
    QTest::newRow("list folder not known") << "tex\\skin.png" << "" << "@/new" << "tex\\skin.png";
    // A relative folder has no fixed place, so there is nothing to resolve the name against and it
    // is left alone, the same as with no folder at all.
    QTest::newRow("relative list folder is not guessed") << "tex\\skin.png" << "old" << "@/new" << "tex\\skin.png";
}

void TestPlc::textureNamesFollowTheList()
{
    QFETCH(QString, name);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, written);
    QTemporaryDir dir;
    const auto at = [&dir](QString text) {
        if (text.startsWith(QLatin1Char('@')))
            text = dir.path() + text.mid(1);
        return text;
    };
    name = at(name);
    from = at(from);
    to = at(to);
    written = at(written);
    QCOMPARE(rebasedTextureName(name, from, to), written);

    ParameterList list = minimalList();
    MaterialInfo material;
    material.MaterialName = QStringLiteral("Skin");
    material.DiffuseMap = TextureMapInfo{name, 0};
    material.NormalMap = TextureMapInfo{name, -1};
    // The second material has no textures; it must pass through the rebasing without gaining any.
    list.Materials = {material, MaterialInfo{QStringLiteral("Plain"), {1, 2, 3}, {}, {}}};
    ParameterList moved = list;
    rebaseTextureNames(moved, from, to);
    QCOMPARE(moved.Materials[0].DiffuseMap->FileName, written);
    QCOMPARE(moved.Materials[0].NormalMap->FileName, written);
    QVERIFY(!moved.Materials[1].DiffuseMap && !moved.Materials[1].NormalMap);

    PlcWriteOptions options;
    options.ListFolder = to;
    options.TextureFolder = from;
    const std::optional<QByteArray> text = serializeParameterList(list, options);
    // The same list and options without the old folder, which gives the text with the names as
    // they are. Comparing the two shows that a name that did not move leaves the file the same
    // byte for byte.
    PlcWriteOptions unmoved = options;
    unmoved.TextureFolder.clear();
    const std::optional<QByteArray> plain = serializeParameterList(list, unmoved);
    if (name.isEmpty()) {
        // A texture without a name does not load; it is refused either way.
        QVERIFY(!text && !plain);
        return;
    }
    QVERIFY(text && plain);
    // The file differs from today's only in the names that moved.
    if (written == name)
        QCOMPARE(*text, *plain);
    const QByteArray entry =
        "\"FileName\": \"" + QString(written).replace(QLatin1Char('\\'), QStringLiteral("\\\\")).toUtf8() + '"';
    // Once for the diffuse and once for the normal map, so both are rebased when the list is
    // written and not only by the call above.
    QCOMPARE(text->count(entry), 2);

    // Writing to a path in `to` rebases the same way, whatever ListFolder says.
    if (QDir::isAbsolutePath(to)) {
        const QString folder = QDir::cleanPath(to);
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/moved.plc");
        // With ListFolder empty the folder can only come from the path of the file, so the names
        // must match the ones that were worked out with it.
        options.ListFolder.clear();
        QString error;
        QVERIFY2(writeParameterList(path, list, options, &error), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().count(entry), 2);

        // Read back beside its new file, the name names the file it named
        // beside the old one.
        ParameterList back;
        QCOMPARE(readParameterList(path, back), int(ReadOk));
        QVERIFY(back.Materials == moved.Materials);
        // Both sides are turned into full paths, each from its own folder, and must name the same
        // file. For a folder that is empty or relative the old place is not known and there is
        // nothing to compare.
        if (QDir::isAbsolutePath(from))
            QCOMPARE(resolvedTexturePath(back.Materials[0].DiffuseMap->FileName, QFileInfo(path).absolutePath()),
                     resolvedTexturePath(name, from));
    }

    // Saved in its own folder, a whole list is written byte for byte as before.
    if (QDir::cleanPath(from) == QDir::cleanPath(to)) {
        // A list saved where it was read must not change because the old folder is now given:
        // fullList, with its backslash texture name, is written with and without it and the bytes
        // must be equal.
        PlcWriteOptions same = options;
        same.ListFolder = to;
        PlcWriteOptions before = same;
        before.TextureFolder.clear();
        QCOMPARE(serialize(fullList(), same), serialize(fullList(), before));
    }
}

void TestPlc::sourceNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("strip");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("readBack");  // "@" stands for the folder of the file
    QTest::newRow("drive path stripped") << "C:\\data\\model.dat" << true << "model.dat" << "@model.dat";
    QTest::newRow("drive path kept") << "C:\\data\\model.dat" << false << "C:/data/model.dat"
                                     << "C:/data/model.dat";
    QTest::newRow("absolute path stripped") << "/data/model.dat" << true << "model.dat" << "@model.dat";
    QTest::newRow("absolute path kept") << "/data/model.dat" << false << "/data/model.dat" << "/data/model.dat";
    // Only absolute names are cut down to the file name. A relative one already depends on the
    // list's folder and keeps its subfolder, or the file would no longer be found there.
    QTest::newRow("relative path unchanged by strip") << "data/model.dat" << true << "data/model.dat"
                                                      << "@data/model.dat";
    QTest::newRow("backslashes become slashes") << "data\\sub\\m.dat" << false << "data/sub/m.dat"
                                                << "@data/sub/m.dat";
    QTest::newRow("short name resolved too") << "a.b" << false << "a.b" << "@a.b";
    // A drive letter without a slash names a file in the current folder of that drive. It is not
    // cut when stripping and not joined to the list's folder when reading, so it comes back
    // unchanged.
    QTest::newRow("drive without a folder") << "C:m.dat" << true << "C:m.dat" << "C:m.dat";
    QTest::newRow("UTF-8 name") << "/d/\u00e9t\u00e9.bin" << true << "\u00e9t\u00e9.bin" << "@\u00e9t\u00e9.bin";
}

void TestPlc::sourceNames()
{
    QFETCH(QString, name);
    QFETCH(bool, strip);
    QFETCH(QString, written);
    QFETCH(QString, readBack);
    QCOMPARE(writtenSourceName(name, strip), written);

    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QString path = folder + "names.plc";
    // Shared and separate sources go through the same naming rules, so each row is run for both.
    // The second pass overwrites the file of the first.
    for (const bool multi : {false, true}) {
        ParameterList list = minimalList();
        list.IsMultiSource = multi;
        if (multi) {
            list.SharedSource.clear();
            // The same name serves both kinds that must be present in a multi-source list; the
            // rest may stay empty.
            list.setSourceFile(SourceKind::PolygonVertexIndex, name);
            list.setSourceFile(SourceKind::VertexPosition, name);
        } else {
            list.SharedSource = name;
        }
        QVERIFY(writeParameterList(path, list, options(false, strip), nullptr));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("\"" + written.toUtf8() + "\""));
        ParameterList back;
        QCOMPARE(readParameterList(path, back), int(ReadOk));
        const QString expected = QString(readBack).replace(QLatin1Char('@'), folder);
        QCOMPARE(multi ? back.sourceFile(SourceKind::VertexPosition) : back.SharedSource, expected);
    }
}

void TestPlc::sortKeepsEqualNamesInOrder()
{
    ParameterList list;
    list.SharedSource = QStringLiteral("/m.bin");
    // b, a, b as in the panel, then enough equal names that an unstable sort
    // would show.
    QStringList names{"b", "a", "b", "B"};
    // Since 7 leaves 1 when divided by 3, the index runs 0, 1, 2 in turn and the names come as c,
    // a, b, twenty of each.
    for (int i = 0; i < 60; ++i)
        names << QString(QChar(u"cab"[(i * 7) % 3]));
    for (int i = 0; i < names.size(); ++i) {
        MeshParamSet mesh = minimalList().MeshParamSets[0];
        mesh.MeshName = names[i];
        // The address is the mesh's original position, so after sorting it tells which of several
        // equal names came first.
        mesh.VertexParamSets[0].PositionRec->Address = i;  // tells the copies apart
        list.MeshParamSets.push_back(mesh);
    }
    ParameterList back;
    QCOMPARE(parseParameterList(serialize(list, options(false, false, true)), kFolder, back), int(ReadOk));
    QCOMPARE(back.MeshParamSets.size(), std::size_t(names.size()));
    // The comparison goes by character code and not by language, so B at 0x42 comes before a at
    // 0x61.
    QCOMPARE(back.MeshParamSets[0].MeshName, QStringLiteral("B"));  // ordinal: upper case first
    for (std::size_t i = 1; i < back.MeshParamSets.size(); ++i) {
        const MeshParamSet &a = back.MeshParamSets[i - 1];
        const MeshParamSet &b = back.MeshParamSets[i];
        QVERIFY(a.MeshName <= b.MeshName);
        if (a.MeshName == b.MeshName)
            QVERIFY(a.VertexParamSets[0].PositionRec->Address < b.VertexParamSets[0].PositionRec->Address);
    }
    // The first a stands at position 1 of the names, and after the single B it is again at
    // position 1 of the sorted list.
    QCOMPARE(back.MeshParamSets[1].VertexParamSets[0].PositionRec->Address, 1);  // the first "a"

    QCOMPARE(parseParameterList(serialize(list, options(false)), kFolder, back), int(ReadOk));
    QVERIFY(back == list);  // unsorted: list order
}

void TestPlc::skeletonOnlyList()
{
    const ParameterList list = skeletonOnly(false);
    const QByteArray text = serialize(list, options(false));
    // The key is written even when empty; it is what marks the list as one with a shared source,
    // and the reader accepts the empty name as long as there are no meshes.
    QVERIFY(text.contains("\"SharedSource\": \"\","));
    ParameterList back;
    QCOMPARE(parseParameterList(text, kFolder, back), int(ReadOk));
    QVERIFY(back == list);

    // With a mesh the empty name is still an error.
    Value root = tree(text);
    QVERIFY(applyEdit(root, "set MeshCount=1"));
    Value mesh = tree(serialize(minimalList(), options(false)));
    // The mesh is taken from the text of a valid list, so the only thing wrong with the result is
    // the empty source name, and the detail must say so.
    root.insert("MeshParamSets", Value::array().append(*locate(mesh, "MeshParamSets/0")));
    QString detail;
    QCOMPARE(parseParameterList(json::print(root), kFolder, back, &detail), int(ReadInvalidParameter));
    QVERIFY(detail.startsWith("SharedSource:"));
}

void TestPlc::groupTypeNoneInAGroupedMesh()
{
    // Ranges and IDs are checked only when there are materials, so the reader takes a different
    // way through the group keys in each pass. The set must come back as None in both.
    for (const bool withMaterials : {true, false}) {
        ParameterList list = fullList();
        if (!withMaterials)
            list.Materials.clear();
        PolygonParamSet &set = list.MeshParamSets[0].PolygonParamSets[2];
        QCOMPARE(set.MaterialGroupInfoType, MaterialGroupInfoType::None);
        const QByteArray text = serialize(list, options(true));
        QVERIFY(!text.isEmpty());
        Value root = tree(text);
        const Value *written = locate(root, "MeshParamSets/0/PolygonParamSets/2");
        QVERIFY(written);
        // A set without groups in a mesh that has them writes no group keys, not even in the full
        // form. None has no spelling of its own in the file; it is recognised by the keys being
        // absent.
        QVERIFY(!written->find("MaterialGroupInfoType"));
        QVERIFY(!written->find("PolygonRange"));
        ParameterList back;
        QCOMPARE(parseParameterList(text, kFolder, back), int(ReadOk));
        QVERIFY(back.MeshParamSets[0].HasMaterialGroups);
        QCOMPARE(back.MeshParamSets[0].PolygonParamSets[2].MaterialGroupInfoType, MaterialGroupInfoType::None);
        QVERIFY(back == list);
    }
}

void TestPlc::emptyBoneSlotsKeepTheirPlace()
{
    ParameterList list = fullList();
    // The middle slot is emptied while the head still names it as its parent. The list must keep
    // three slots: closing the gap would move the head to index 1 and break the links between the
    // bones.
    list.BoneNodeList[1].reset();
    const QByteArray text = serialize(list, options(false));
    QVERIFY(text.contains("\"BoneCount\": 3,"));
    ParameterList back;
    QCOMPARE(parseParameterList(text, kFolder, back), int(ReadOk));
    QCOMPARE(back.BoneNodeList.size(), std::size_t(3));
    QVERIFY(!back.BoneNodeList[1]);
    QVERIFY(back == list);

    // A file of null slots only holds no bone.
    Value root = tree(text);
    // Three slots are counted but none holds a bone, and the meshes are removed too, so nothing is
    // left to load. The count alone must not pass as content.
    QVERIFY(applyEdit(root, "set BoneNodeList=[null, null, null]"));
    QVERIFY(applyEdit(root, "del MeshCount"));
    QCOMPARE(parseParameterList(json::print(root), kFolder, back), int(ReadInvalidParameter));
}

void TestPlc::writerRefusesListsThatWouldNotLoad_data()
{
    QTest::addColumn<ListEdit>("edit");
    QTest::addColumn<QString>("reason");
    QTest::newRow("normal flag without a normal record") << ListEdit([](ParameterList &l) {
        l.MeshParamSets[1].HasNormal = true;
    }) << "NormalRec";
    QTest::newRow("axis without a name") << ListEdit([](ParameterList &l) {
        // No axis has the number 9, so there is no name to write for it. The writer has to refuse
        // instead of writing a value the reader would reject.
        l.MeshParamSets[0].InvertAxis = static_cast<InvertAxis>(9);
    }) << "InvertAxis";
    QTest::newRow("data type outside its list") << ListEdit([](ParameterList &l) {
        // 7 is a valid type for the normals of the same set but not for positions, so the check
        // must use the list that belongs to the attribute.
        l.MeshParamSets[0].VertexParamSets[1].PositionRec->DataType = 7;
    }) << "PositionRec";
    QTest::newRow("UV factor without a name") << ListEdit([](ParameterList &l) {
        l.MeshParamSets[0].VertexParamSets[0].UVFactors[1] = static_cast<UVFactor>(12);
    }) << "UVFactors";
    QTest::newRow("vertex counts that do not add up") << ListEdit([](ParameterList &l) {
        l.MeshParamSets[0].VertexCount = 1;
    }) << "VertexCount";
    QTest::newRow("non-finite translation") << ListEdit([](ParameterList &l) {
        // JSON has no way to write infinity, so a file with it could not be read back.
        l.MeshParamSets[0].Translation[0] = std::numeric_limits<double>::infinity();
    }) << "Translation";
    QTest::newRow("nothing to hold") << ListEdit([](ParameterList &l) {
        l.MeshParamSets.clear();
        l.BoneNodeList.clear();
    }) << "neither";
}

void TestPlc::writerRefusesListsThatWouldNotLoad()
{
    QFETCH(ListEdit, edit);
    QFETCH(QString, reason);
    ParameterList list = fullList();
    edit(list);
    QString error;
    // The reason must name the field at fault, so that the list can be corrected; any refusal
    // alone would not be enough for the row to pass.
    QVERIFY(!serializeParameterList(list, options(true), &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void TestPlc::failedWriteKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.plc");
    QVERIFY(writeParameterList(path, minimalList(), options(true)));
    QFile before(path);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    // Closed before the next write to the same path, since some platforms do not let an open file
    // be replaced.
    before.close();

    ParameterList broken = fullList();
    // The vertex sets still add up to 120, so the list is refused before there is any text to
    // write. The old file must then be there with the same bytes, not emptied or half written.
    broken.MeshParamSets[0].VertexCount = 1;
    QString error;
    QVERIFY(!writeParameterList(path, broken, options(true), &error));
    QVERIFY(!error.isEmpty());
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), old);

    // Here the list is good and the place is not: the folder does not exist, so the failure comes
    // from opening the file and must be reported through the same error text.
    QVERIFY(!writeParameterList(dir.filePath("no/such/folder/x.plc"), minimalList(), options(true), &error));
    QVERIFY(!error.isEmpty());
}

void TestPlc::hostileFiles()
{
    const QByteArray good = serialize(fullList(), options(false));
    ParameterList out;
    // Every truncation.
    for (int n = 0; n < good.size(); ++n) {
        // Each shortened text lacks at least the closing brace, so success is never right here.
        // The same target is used throughout, and each call has to return with a code.
        const int code = parseParameterList(good.left(n), kFolder, out);
        QVERIFY2(code == ReadNotPlc || code == ReadInvalidParameter, qPrintable(QString::number(n)));
    }
    // Random damage: any result but success on a damaged text must still be a
    // list that writes back in a form that reads again.
    std::mt19937 random(77);
    // The generator has a fixed seed and its numbers are used through a plain remainder, so a
    // failing round comes again on the next run and on other platforms.
    int accepted = 0;
    for (int round = 0; round < 1500; ++round) {
        QByteArray text = good;
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits; ++e) {
            const int at = static_cast<int>(random() % static_cast<unsigned>(text.size()));
            // The bytes are chosen to do harm in useful places: digits and signs change numbers,
            // brackets and quotes break the structure, a backslash starts an escape, and 0xFF and
            // 0x80 are not valid UTF-8 on their own.
            static const char kBytes[] = "0123456789-.,:[]{}\"xFe \\\xFF\x80";
            // One is taken off the size so that the zero byte that ends the string literal is not
            // among the choices.
            text[at] = kBytes[random() % (sizeof kBytes - 1)];
        }
        ParameterList list;
        const int code = parseParameterList(text, kFolder, list);
        QVERIFY(code == ReadOk || code == ReadNotPlc || code == ReadInvalidParameter);
        if (code == ReadOk) {
            ++accepted;
            QString error;
            // Whatever the reader accepts, the writer must accept too. If this fails, the two
            // disagree on a rule, and a user could open a file that cannot be saved again.
            const std::optional<QByteArray> again = serializeParameterList(list, options(true), &error);
            QVERIFY2(again, qPrintable(error));
        }
    }
    // Some damage has to leave the text readable, for instance a changed digit in a colour;
    // without any accepted round the check above would never have run.
    QVERIFY(accepted > 0);
}

// A list as large as users build (50,000 meshes, each with a vertex and a
// polygon set) loads in the short form and saves, and loads again, in the
// full form: the reader's limits hold the full form of what it accepts.
void TestPlc::largeListSavesInEveryForm()
{
    // One mesh is built once and then copied, so every entry has the same keys and only its name
    // differs. It has normals and texcoords so that the full form writes their option keys as well
    // and the text grows to a realistic size.
    ParameterList list;
    list.SharedSource = QStringLiteral("/data/model.bin");
    MeshParamSet mesh;
    mesh.VertexCount = 3;
    mesh.HasNormal = true;
    mesh.HasTexcoord = true;
    mesh.UVSetCount = 1;
    mesh.UVSetLabels = QStringList{QStringLiteral("UV0")};
    VertexParamSet set;
    set.VertexCount = 3;
    set.Stride = 32;
    set.PositionRec = AttributeRecord{0, 32, 1};
    set.NormalRec = AttributeRecord{12, 32, 1};
    set.TexcoordRecs = {AttributeRecord{24, 32, 1}};
    set.UVFactors = {UVFactor::Auto};
    mesh.VertexParamSets.push_back(set);
    PolygonParamSet polygons;
    polygons.PolygonVertexIndexCount = 3;
    polygons.DecodedPolygonCount = 1;
    polygons.Address = 0x100;
    mesh.PolygonParamSets.push_back(polygons);
    mesh.PolygonCount = 1;
    mesh.DecodedIndexCount = 3;
    for (int i = 0; i < 50000; ++i) {
        mesh.MeshName = QStringLiteral("Mesh_%1").arg(i);
        list.MeshParamSets.push_back(mesh);
    }
    // The full form of the same list is much the longer text. A limit on file size or on the
    // number of values that the short form just met could refuse it, so both have to load.
    for (const bool full : {false, true}) {
        PlcWriteOptions options;
        options.MinimumStorage = full;
        QString error;
        const std::optional<QByteArray> text = serializeParameterList(list, options, &error);
        QVERIFY2(text, qPrintable(error));
        ParameterList back;
        QString detail;
        // An empty folder will do, because the source name is absolute and needs nothing to be
        // joined to.
        QCOMPARE(parseParameterList(*text, QString(), back, &detail), int(ReadOk));
        QCOMPARE(back.MeshParamSets.size(), list.MeshParamSets.size());
    }
}

// Runs the tests with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestPlc)
#include "test_plc.moc"
