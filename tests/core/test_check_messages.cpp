// The texts of failed checks: one per code, the composed location prefix with
// its hide flags, the whole road through checkParamList, and the polygon
// index range check of the export and preview callers.
#include "extract/check_param_list.h"
#include "extract/mesh_extractor.h"
#include "fixtures/byte_fixture.h"

#include <QTranslator>
#include <QtTest>

#include <functional>

namespace {

// Shared source: 3 vertices, two UV sets, one triangle; room for more indices.
constexpr int kPos = 0x00;
// The three attribute areas don't overlap: the positions take 3 x 12 = 36 bytes and end at 0x24,
// and each UV set takes 3 x 8 = 24 bytes, so this one ends at 0x58, before kUV1.
constexpr int kUV0 = 0x40;
constexpr int kUV1 = 0x60;
// Three UINT16 indices need 6 bytes, and 0x80 bytes are left up to the end of the file. A test can
// therefore raise the index count, to 10 for example (20 bytes), without running into the file
// size checks.
constexpr int kIndices = 0x80;
// The end of the file matters to the row that moves the position run one byte too far, so that row
// computes its address from this size.
constexpr int kFileSize = 0x100;

// A mesh that passes checkParamList as it stands when its source holds the layout above. Tests
// break one field of it at a time, so the failure they see comes from that field alone.
MeshParamSet texturedMesh(const QString &name)
{
    MeshParamSet mesh;
    mesh.MeshName = name;
    mesh.HasTexcoord = true;
    mesh.UVSetCount = 2;
    mesh.UVSetLabels = QStringList{QStringLiteral("UVMap"), QStringLiteral("Detail")};
    mesh.HasMaterialGroups = true;
    VertexParamSet set;
    set.VertexCount = 3;
    // Address first, then stride: 12 bytes for three floats here, 8 for the two floats of each UV
    // set below.
    set.PositionRec = AttributeRecord{kPos, 12, 1};
    set.TexcoordRecs = {AttributeRecord{kUV0, 8, 1}, AttributeRecord{kUV1, 8, 1}};
    mesh.VertexParamSets = {set};
    PolygonParamSet polygons;
    polygons.PolygonVertexIndexCount = 3;
    polygons.Address = kIndices;
    polygons.DataType = IndexType::UINT16;
    polygons.MaterialGroupInfoType = MaterialGroupInfoType::ByPolygonRange;
    // Three indices make one triangle, so the single group's range has to be 1 to match the
    // polygon count. Code 0x02000006 reports a last range that doesn't.
    polygons.PolygonRange = {1};
    polygons.MaterialIDs = {0};
    mesh.PolygonParamSets = {polygons};
    // Comes last because it works from the filled sets. A test that changes the vertex or index
    // count of a mesh it expects to pass calls it again, as polygonIndexRange does.
    computeDerivedCounts(mesh);
    return mesh;
}

// Sets just the three places the prefix can show; the bone, material, channel and index keep their
// defaults. Pass -1 for a set or UV set that doesn't apply.
ErrorLocation location(int mesh, int set, int uv)
{
    ErrorLocation where;
    where.Mesh = mesh;
    where.Set = set;
    where.UV = uv;
    return where;
}

// The flags are positional, in the order mesh, vertex set, set, UV. hiding(true, true, true,
// false) leaves only the UV set to show.
CheckOptions hiding(bool mesh, bool vertexSet, bool set, bool uv)
{
    CheckOptions options;
    options.hideMesh = mesh;
    options.hideVertexSet = vertexSet;
    options.hideSet = set;
    options.hideUV = uv;
    return options;
}

// Marks every text it is asked for in the window's context, so a test sees
// which pieces went through the translator.
class MarkingTranslator : public QTranslator {
public:
    // A null string tells Qt that this translator has no answer, so texts of other contexts stay
    // unmarked. The mark goes round the source text before its placeholders are filled, which is
    // why the expected strings have the finished numbers inside the brackets.
    QString translate(const char *context, const char *sourceText, const char * = nullptr, int = -1) const override
    {
        if (qstrcmp(context, "MainWindow") != 0)
            return QString();
        return QStringLiteral("<") + QString::fromUtf8(sourceText) + QStringLiteral(">");
    }
    // The base class counts as empty while no translation file is loaded, and installTranslator
    // returns false for an empty translator. Without this override the QVERIFY round the
    // installation would fail.
    bool isEmpty() const override { return false; }
};

using Edit = std::function<void(ParameterList &)>;

// The start shared by the expected messages. They are compared whole, so this has to match the
// composer's text to the letter.
const QString kPrefix = QStringLiteral("Error occured while checking params");

}  // namespace

// QTest::addColumn and QFETCH carry these types through Qt's meta-type system. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace and ahead of the
// first use of the type in a column.
Q_DECLARE_METATYPE(ErrorLocation)
Q_DECLARE_METATYPE(CheckOptions)
Q_DECLARE_METATYPE(Edit)

class TestCheckMessages : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test, and runs each function that has a _data
    // partner once per row of that partner.
    void initTestCase();
    void codeTexts_data();
    void codeTexts();
    void composed_data();
    void composed();
    void workedExample();
    void endToEnd_data();
    void endToEnd();
    void everyPieceIsTranslated();
    void polygonIndexRange_data();
    void polygonIndexRange();
    void codesAndErrorValues();

private:
    // Returns a fresh list by value, so an edit made by one test or row never reaches the next.
    ParameterList twoMeshes();

    // One file for the tests that go through twoMeshes. Whoever changes its bytes has to put them
    // back, as everyPieceIsTranslated does.
    ByteFixture m_file;
    QString m_path;
};

// The bytes are written before path() is called, and the same order is kept wherever they change
// later: write, then path(), then check.
void TestCheckMessages::initTestCase()
{
    m_file.resize(kFileSize);
    m_file.at(kPos).f32({0, 0, 0, 1, 0, 0, 0, 1, 0});
    m_file.at(kIndices).u16({0, 1, 2});
    m_path = m_file.path();
}

// A list that passes: Body is mesh 0 and Head mesh 1, both reading the same file with the same
// layout. Two meshes are needed to see that a message names the right one and that labels are
// compared between meshes.
ParameterList TestCheckMessages::twoMeshes()
{
    ParameterList list;
    list.SharedSource = m_path;
    MaterialInfo skin;
    skin.MaterialName = QStringLiteral("Skin");
    // The 1 binds the diffuse map to UV set 1, labelled "Detail" in both meshes. That binding is
    // what makes a differing label in one of them a conflict.
    skin.DiffuseMap = TextureMapInfo{QStringLiteral("skin.png"), 1};
    list.Materials = {skin};
    list.MeshParamSets = {texturedMesh(QStringLiteral("Body")), texturedMesh(QStringLiteral("Head"))};
    return list;
}

// One row per code, holding the bare text without the location prefix. The texts are spelled out
// rather than put together from field names, so a wrong field or a wrong code shows as a plain
// difference.
void TestCheckMessages::codeTexts_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("text");
    // Names for 20 (bone of slot 1), 23-25 (material 1, UV set 2).
    const struct {
        std::uint32_t code;
        const char *text;
    } table[] = {
        {1, "Source data file is not found!"},
        {2, "Index data file is not found!"},
        {3, "Position data file is not found!"},
        {4, "Normal data file is not found!"},
        {5, "Tangent data file is not found!"},
        {6, "Binormal data file is not found!"},
        {7, "Texcoord data file is not found!"},
        {8, "Color data file is not found!"},
        {9, "Blend weight data file is not found!"},
        {10, "Blend index data file is not found!"},
        {11, "Invalid index source!"},
        {12, "Invalid position source!"},
        {13, "Invalid normal source!"},
        {14, "Invalid tangent source!"},
        {15, "Invalid binormal source!"},
        {16, "Invalid texcoord source!"},
        {17, "Invalid color source!"},
        {18, "Invalid blend weight source!"},
        {19, "Invalid blend index source!"},
        {20, "Invalid parent bone index of bone [Spine]!"},
        {21, "Invalid bone index!"},
        {22, "Duplicate bone index!"},
        {23, "Invalid polygon material index(1) in data!"},
        {24, "Out of range UV set(2) bound to material[Cloth] at normal channel!"},
        {25, "Conflicting label of UV set(2) bound to material[Cloth] at normal channel!"},
        {27, "Invalid vertex count!"},
        {28, "Invalid vertex count for implicit storage!"},
        {0x01000000, "Invalid relative address!"},
        {0x01000001, "Missing position record!"},
        {0x01000002, "Invalid relative address for position!"},
        {0x01000003, "Invalid position address!"},
        {0x01000004, "Invalid position stride!"},
        {0x01000005, "Invalid vertex count for position!"},
        {0x01000006, "Invalid position BBox address!"},
        {0x01000007, "Missing normal record!"},
        {0x01000008, "Invalid relative address for normal!"},
        {0x01000009, "Invalid normal address!"},
        {0x0100000A, "Invalid normal stride!"},
        {0x0100000B, "Invalid vertex count for normal!"},
        {0x0100000C, "Missing tangent record!"},
        {0x0100000D, "Invalid relative address for tangent!"},
        {0x0100000E, "Invalid tangent address!"},
        {0x0100000F, "Invalid tangent stride!"},
        {0x01000010, "Invalid vertex count for tangent!"},
        {0x01000011, "Missing binormal record!"},
        {0x01000012, "Invalid relative address for binormal!"},
        {0x01000013, "Invalid binormal address!"},
        {0x01000014, "Invalid binormal stride!"},
        {0x01000015, "Invalid vertex count for binormal!"},
        {0x01000016, "Missing color record!"},
        {0x01000017, "Invalid relative address for color!"},
        {0x01000018, "Invalid color address!"},
        {0x01000019, "Invalid color stride!"},
        {0x0100001A, "Invalid vertex count for color!"},
        {0x0100001B, "Missing blend weight record!"},
        {0x0100001C, "Invalid blend weight address!"},
        {0x0100001D, "Invalid blend weight stride!"},
        {0x0100001E, "Invalid vertex count for blend weight!"},
        {0x0100001F, "Missing blend index record!"},
        {0x01000020, "Invalid blend index address!"},
        {0x01000021, "Invalid blend index stride!"},
        {0x01000022, "Invalid vertex count for blend index!"},
        {0x01000023, "Invalid mapping bone index!"},
        {0x01000024, "Invalid mapping bone index address!"},
        {0x01000025, "Invalid mapping bone index count!"},
        {0x01040000, "Missing texcoord record!"},
        {0x01040001, "Invalid relative address for texcoord!"},
        {0x01040002, "Invalid texcoord address!"},
        {0x01040003, "Invalid texcoord stride!"},
        {0x01040004, "Invalid vertex count for texcoord!"},
        {0x02000000, "Invalid polygon vertex index count!"},
        {0x02000001, "Polygon vertex index count not evenly divisible by 3!"},
        {0x02000002, "Invalid polygon vertex index address!"},
        {0x02000003, "File too small for required size of polygon vertex index data!"},
        {0x02000004, "The polygon data is corrupted!"},
        {0x02000005, "Inconsistent material group info!"},
        {0x02000006, "The last material group range does not match with actual polygon count!"},
        {0x02000007, "Polygon material index count does not match with actual polygon count!"},
        {0x02000008, "Invalid polygon material index address!"},
        {0x02000009, "File too small for required size of polygon material index data!"},
    };
    // Channel 1 stands for the normal channel, which shows in the texts of 24 and 25 only. Rows
    // are named by the padded code, so code 24 is the row "0x00000018".
    for (const auto &row : table)
        QTest::addRow("0x%08x", row.code) << uint(row.code) << 1 << QString::fromUtf8(row.text);
    // Codes 24 and 25 run a second time with channel 0, since the table covers just the normal
    // channel.
    QTest::newRow("24 at the diffuse channel")
        << 24u << 0 << QStringLiteral("Out of range UV set(2) bound to material[Cloth] at diffuse channel!");
    QTest::newRow("25 at the diffuse channel")
        << 25u << 0 << QStringLiteral("Conflicting label of UV set(2) bound to material[Cloth] at diffuse channel!");
}

// Each row gets the same list and the same location. Most texts ignore both; code 20 looks up the
// bone name, 23 prints the material index, and 24 and 25 look up the material name and print the
// UV set.
void TestCheckMessages::codeTexts()
{
    QFETCH(uint, code);
    QFETCH(int, channel);
    QFETCH(QString, text);
    ParameterList list;
    // Each list has a first entry that must not be picked. With index 1 the texts have to say
    // Spine and Cloth; Hip or Skin would mean that the index was ignored or shifted.
    BoneNode hip;
    hip.NodeName = QStringLiteral("Hip");
    BoneNode spine;
    spine.NodeName = QStringLiteral("Spine");
    spine.NodeIndex = 1;
    list.BoneNodeList = {hip, spine};
    MaterialInfo skin;
    skin.MaterialName = QStringLiteral("Skin");
    MaterialInfo cloth;
    cloth.MaterialName = QStringLiteral("Cloth");
    list.Materials = {skin, cloth};
    ErrorLocation where;
    where.Bone = 1;
    where.Material = 1;
    where.UV = 2;
    where.Channel = channel;
    QCOMPARE(checkCodeMessage(code, where, list), text);
}

// The rows cover two questions: which parts of the location a code has at all, and which flag
// hides each part. Places that a code doesn't use are filled in on purpose in several rows, to
// show that they stay out of the message.
void TestCheckMessages::composed_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<ErrorLocation>("where");
    QTest::addColumn<CheckOptions>("options");
    QTest::addColumn<QString>("expected");
    const QString stride = QStringLiteral(":\nInvalid texcoord stride!");
    const ErrorLocation uvAt = location(1, 0, 1);
    QTest::newRow("texcoord code shows mesh, set and uv")
        << 0x01040003u << uvAt << CheckOptions() << kPrefix + QStringLiteral(", mesh 1, set 0, uv 1") + stride;
    QTest::newRow("hideMesh") << 0x01040003u << uvAt << hiding(true, false, false, false)
                              << kPrefix + QStringLiteral(", set 0, uv 1") + stride;
    QTest::newRow("hideSet") << 0x01040003u << uvAt << hiding(false, false, true, false)
                             << kPrefix + QStringLiteral(", mesh 1, uv 1") + stride;
    // Two flags deal with the set. For vertex set codes, from 0x01000000 up, it is hideSet that
    // drops it; hideVertexSet has no effect there, so "set 0" stays.
    QTest::newRow("hideVertexSet does not hide a vertex set code's set")
        << 0x01040003u << uvAt << hiding(false, true, false, false)
        << kPrefix + QStringLiteral(", mesh 1, set 0, uv 1") + stride;
    QTest::newRow("hideUV") << 0x01040003u << uvAt << hiding(false, false, false, true)
                            << kPrefix + QStringLiteral(", mesh 1, set 0") + stride;
    // The same flags as the second check in workedExample, here without a list or a file behind
    // them.
    QTest::newRow("texcoord print hides all but uv")
        << 0x01040003u << uvAt << hiding(true, true, true, false) << kPrefix + QStringLiteral(", uv 1") + stride;
    QTest::newRow("everything hidden") << 0x01040003u << uvAt << hiding(true, true, true, true) << kPrefix + stride;
    // Set 5 and UV set 1 are given but must not appear: a vertex count of the whole mesh is
    // reported by mesh alone.
    QTest::newRow("mesh code has no set or uv")
        << 27u << location(2, 5, 1) << CheckOptions()
        << kPrefix + QStringLiteral(", mesh 2:\nInvalid vertex count!");
    QTest::newRow("source code") << 13u << location(0, -1, -1) << CheckOptions()
                                 << kPrefix + QStringLiteral(", mesh 0:\nInvalid normal source!");
    // This code shares its leading 0x01 with the texcoord codes, but the UV set is shown for the
    // texcoord ones only, so UV set 1 is dropped here while set 3 stays.
    QTest::newRow("vertex set code has no uv") << 0x01000004u << location(0, 3, 1) << CheckOptions()
                                               << kPrefix + QStringLiteral(", mesh 0, set 3:\nInvalid position stride!");
    QTest::newRow("polygon set code has no uv")
        << 0x02000001u << location(4, 2, 1) << CheckOptions()
        << kPrefix + QStringLiteral(", mesh 4, set 2:\nPolygon vertex index count not evenly divisible by 3!");
    QTest::newRow("polygon set code hideSet")
        << 0x02000004u << location(4, 2, 1) << hiding(false, false, true, false)
        << kPrefix + QStringLiteral(", mesh 4:\nThe polygon data is corrupted!");
    // 0x00020000 belongs to no known failure, so the text falls back to printing the code with
    // eight hex digits. It still has a set, and below 0x01000000 the roles of the two flags are
    // swapped: hideVertexSet removes "set 7", while hideSet in the next row leaves it.
    QTest::newRow("below vertex set codes hideVertexSet governs")
        << 0x00020000u << location(0, 7, 1) << hiding(false, true, false, false)
        << kPrefix + QStringLiteral(", mesh 0:\nUnknown check failure (code 0x00020000)!");
    QTest::newRow("below vertex set codes hideSet does not")
        << 0x00020000u << location(0, 7, 1) << hiding(false, false, true, false)
        << kPrefix + QStringLiteral(", mesh 0, set 7:\nUnknown check failure (code 0x00020000)!");
}

// An empty list is enough, because no code among the rows needs the name of a bone or material.
void TestCheckMessages::composed()
{
    QFETCH(uint, code);
    QFETCH(ErrorLocation, where);
    QFETCH(CheckOptions, options);
    QFETCH(QString, expected);
    QCOMPARE(composeCheckMessage(code, where, ParameterList(), options), expected);
}

void TestCheckMessages::workedExample()
{
    // An export of a list whose second mesh has a too small texcoord stride
    // in its first vertex set, UV set 1.
    ParameterList list = twoMeshes();
    // A UV pair takes 8 bytes, so a stride of 4 is too short. The change sits at mesh 1, set 0, UV
    // set 1, and the message has to give back those three numbers.
    list.MeshParamSets[1].VertexParamSets[0].TexcoordRecs[1].Stride = 4;
    CMeshExtractor engine;
    QString message;
    QVERIFY(!checkParamList(engine, list, message));
    QCOMPARE(message, QStringLiteral("Error occured while checking params, mesh 1, set 0, uv 1:\n"
                                     "Invalid texcoord stride!"));
    // The print of texcoords hides all but the UV set.
    QVERIFY(!checkParamList(engine, list, message, hiding(true, true, true, false)));
    QCOMPARE(message, QStringLiteral("Error occured while checking params, uv 1:\nInvalid texcoord stride!"));
    // Mended, the list passes and leaves the message alone.
    list.MeshParamSets[1].VertexParamSets[0].TexcoordRecs[1].Stride = 8;
    // A known text goes in first, so that any write to the message on success would be seen.
    message = QStringLiteral("kept");
    QVERIFY(checkParamList(engine, list, message));
    QCOMPARE(message, QStringLiteral("kept"));
}

// Each row makes one change to the passing list of twoMeshes and gives the complete message.
// Unlike composed, the code and the location come from the check itself here, so the rows also
// show that a failure is found at the right mesh and set.
void TestCheckMessages::endToEnd_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("expected");
    // The parameter type turns each lambda into an Edit. The column holds that exact type, so a
    // bare lambda could not be streamed into the row.
    const auto add = [](const char *name, Edit edit, const QString &text) { QTest::newRow(name) << edit << text; };
    add("bone naming itself as parent", [](ParameterList &l) {
        for (int i = 0; i < 3; ++i) {
            BoneNode b;
            b.NodeName = QStringLiteral("Bone%1").arg(i);
            b.NodeIndex = i;
            // Bones 0 and 1 are roots with parent -1, which leaves Bone2 as the only one the
            // message can name. The expected place is mesh 1, the last of the list, although the
            // bones belong to the list as a whole.
            b.ParentIndex = i == 2 ? 2 : -1;
            l.BoneNodeList.push_back(b);
        }
    }, kPrefix + QStringLiteral(", mesh 1:\nInvalid parent bone index of bone [Bone2]!"));
    add("two bones with node index 0", [](ParameterList &l) {
        l.BoneNodeList = {BoneNode{}, BoneNode{}};
    }, kPrefix + QStringLiteral(", mesh 1:\nDuplicate bone index!"));
    // UV set 1 becomes "Detail" in the first mesh and "Other" in the second. The first has nothing
    // to differ from, so the failure is reported at mesh 1.
    add("diffuse UV set labelled differently by the second mesh", [](ParameterList &l) {
        l.MeshParamSets[1].UVSetLabels[1] = QStringLiteral("Other");
    }, kPrefix + QStringLiteral(", mesh 1:\nConflicting label of UV set(1) bound to material[Skin] at diffuse channel!"));
    add("normal source without a file", [](ParameterList &l) {
        l.IsMultiSource = true;
        for (QString &name : l.SourceFiles)
            name = l.SharedSource;
        // Has to follow the loop, which gives every slot the shared file. With just this slot
        // empty, no other source can be the one that fails.
        l.SourceFiles[slotIndex(SourceSlot::Normal)].clear();
        l.MeshParamSets[0].HasNormal = true;
        // Only the first mesh gets normals, so the expected place is mesh 0. The record reuses the
        // position bytes and is sound in itself; what is missing is the file.
        l.MeshParamSets[0].VertexParamSets[0].NormalRec = AttributeRecord{kPos, 12, 1};
    }, kPrefix + QStringLiteral(", mesh 0:\nInvalid normal source!"));
    add("position run one byte past the end", [](ParameterList &l) {
        // 256 - 36 + 1 = 221, and 221 + 36 = 257, one byte more than the file has. The address
        // itself lies inside the file, so the complaint is about the vertex count and not the
        // address.
        l.MeshParamSets[0].VertexParamSets[0].PositionRec->Address = kFileSize - 36 + 1;
    }, kPrefix + QStringLiteral(", mesh 0, set 0:\nInvalid vertex count for position!"));
    add("triangle set of 10 indices", [](ParameterList &l) {
        // 10 leaves a remainder of 1 when divided by 3. The 20 bytes still fit behind kIndices, so
        // the size check can't answer first.
        l.MeshParamSets[0].PolygonParamSets[0].PolygonVertexIndexCount = 10;
    }, kPrefix + QStringLiteral(", mesh 0, set 0:\nPolygon vertex index count not evenly divisible by 3!"));
    add("material index stream one short of the polygons", [](ParameterList &l) {
        PolygonParamSet &set = l.MeshParamSets[0].PolygonParamSets[0];
        set.MaterialGroupInfoType = MaterialGroupInfoType::ByPolygonMaterialIndex;
        // The stream holds 0 entries for one triangle. Setting the group type alone would not do,
        // since the stream's count is what gets compared with the polygon count.
        set.PolygonMaterialIndex = IndexStreamRecord{0, kIndices, IndexType::UINT8};
    }, kPrefix + QStringLiteral(", mesh 0, set 0:\nPolygon material index count does not match with actual polygon count!"));
    add("mapping bone index 65536", [](ParameterList &l) {
        MeshParamSet &mesh = l.MeshParamSets[0];
        mesh.HasSkinningInfo = true;
        VertexParamSet &set = mesh.VertexParamSets[0];
        // One bone per vertex with an implicit weight needs no blend weight record, so the check
        // gets past the weights. The blend indices borrow the six bytes of the triangle's indices,
        // two per vertex.
        set.PerVertexBoneCount = 1;
        set.HasImplicitWeight = true;
        set.BlendIndexRec = AttributeRecord{kIndices, 2, 1};
        set.HasBoneIndexMapping = set.UseUserDefinedIndices = true;
        // 65535 is the largest value 16 bits can hold and 65536 the first beyond it.
        set.MappingBoneIndices = {65535, 65536};
    }, kPrefix + QStringLiteral(", mesh 0, set 0:\nInvalid mapping bone index!"));
    add("no group type in a mesh with material groups", [](ParameterList &l) {
        // The mesh keeps HasMaterialGroups, so a polygon set without a group type contradicts it.
        l.MeshParamSets[0].PolygonParamSets[0].MaterialGroupInfoType = MaterialGroupInfoType::None;
    }, kPrefix + QStringLiteral(", mesh 0, set 0:\nInconsistent material group info!"));
}

// The edit is applied to a new list, which then goes through a new extractor, so the rows don't
// depend on their order.
void TestCheckMessages::endToEnd()
{
    QFETCH(Edit, edit);
    QFETCH(QString, expected);
    ParameterList list = twoMeshes();
    edit(list);
    CMeshExtractor engine;
    QString message;
    QVERIFY(!checkParamList(engine, list, message));
    QCOMPARE(message, expected);
}

// Runs one failure of each kind under the marking translator: first a parameter check, then a
// range check. A failing QVERIFY or QCOMPARE leaves the function at once, so the results are
// collected first and judged after the file and the translator have been put back.
void TestCheckMessages::everyPieceIsTranslated()
{
    MarkingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    ParameterList list = twoMeshes();
    list.MeshParamSets[1].VertexParamSets[0].TexcoordRecs[1].Stride = 4;
    CMeshExtractor engine;
    QString message;
    const bool passed = checkParamList(engine, list, message);
    QString rangeMessage;
    // The stride has to be mended before the second half, otherwise checkParamList would fail
    // again and the range check behind the && would never run.
    list.MeshParamSets[1].VertexParamSets[0].TexcoordRecs[1].Stride = 8;
    // Index 7 with 3 vertices: the parameters are still valid, and only the range check, which
    // reads the indices, can object.
    m_file.at(kIndices).u16({0, 1, 7});
    m_file.path();
    const bool rangeOk = checkParamList(engine, list, message) && checkPolygonIndexRange(engine, list, rangeMessage);
    m_file.at(kIndices).u16({0, 1, 2});
    m_file.path();
    QCoreApplication::removeTranslator(&translator);

    QVERIFY(!passed);
    // Each part of the location is a text of its own, down to the ":\n". The field name is
    // translated separately and then put into the translated sentence, hence the nested brackets.
    QCOMPARE(message, QStringLiteral("<Error occured while checking params><, mesh 1><, set 0><, uv 1><:\n>"
                                     "<Invalid <texcoord> stride!>"));
    QVERIFY(!rangeOk);
    QCOMPARE(rangeMessage, QStringLiteral("<Mesh \"Body\": polygon vertex index 7 is out of range (vertex count 3)!>"));
}

// Six indices make two triangles in each row. The rows put the bad index at different positions,
// so a check that stops early or skips the last index would be noticed.
void TestCheckMessages::polygonIndexRange_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVector<int>>("indices");  // UINT16 triangle indices
    QTest::addColumn<int>("vertices");
    QTest::addColumn<QString>("expected");  // empty: passes
    const QString body = QStringLiteral("Body");
    // With 10 vertices the valid indices are 0 to 9, so the 9 at the end is the highest that may
    // pass.
    QTest::newRow("all below the vertex count") << body << QVector<int>{0, 1, 2, 2, 1, 9} << 10 << QString();
    QTest::newRow("index 12 of 10 vertices, in the middle")
        << body << QVector<int>{0, 12, 2, 2, 1, 3} << 10
        << QStringLiteral("Mesh \"Body\": polygon vertex index 12 is out of range (vertex count 10)!");
    // 10 is the smallest index that is out of range for 10 vertices, and it stands in the last
    // position of the run.
    QTest::newRow("end-marked last index counts as its index")
        << body << QVector<int>{0, 1, 2, 2, 1, 10} << 10
        << QStringLiteral("Mesh \"Body\": polygon vertex index 10 is out of range (vertex count 10)!");
    // If the name were filled in by chained QString::arg calls, the %2 inside it would be replaced
    // by the next value. The expected text keeps it.
    QTest::newRow("mesh name with a placeholder stays as it is")
        << QStringLiteral("Body %2") << QVector<int>{0, 1, 11, 2, 1, 3} << 10
        << QStringLiteral("Mesh \"Body %2\": polygon vertex index 11 is out of range (vertex count 10)!");
}

// Uses a file of its own, since the indices differ per row. They start at 0x200, well behind the
// positions, which need at most 10 x 12 = 120 bytes.
void TestCheckMessages::polygonIndexRange()
{
    QFETCH(QString, name);
    QFETCH(QVector<int>, indices);
    QFETCH(int, vertices);
    QFETCH(QString, expected);
    ByteFixture file;
    file.resize(0x400);
    file.at(0x200);
    for (int index : indices)
        file.u16({index});
    ParameterList list;
    list.SharedSource = file.path();
    MeshParamSet mesh = texturedMesh(name);
    mesh.HasTexcoord = false;
    // The group range of texturedMesh covers one triangle and there are two here, so the groups
    // go; otherwise checkParamList would fail before the range check is reached.
    mesh.HasMaterialGroups = false;
    mesh.VertexParamSets[0].TexcoordRecs.clear();
    mesh.VertexParamSets[0].VertexCount = vertices;
    mesh.PolygonParamSets[0].Address = 0x200;
    mesh.PolygonParamSets[0].PolygonVertexIndexCount = indices.size();
    // The vertex and index counts were changed after texturedMesh had derived its values, so they
    // are derived again.
    computeDerivedCounts(mesh);
    // An implicit mesh first: its generated indices are always in range.
    MeshParamSet strip;
    strip.MeshName = QStringLiteral("Strip");
    strip.IsImplicit = true;
    strip.ImplicitStorageMethod = ImplicitStorageMethod::TriangleStrip;
    strip.VertexParamSets = {mesh.VertexParamSets[0]};
    computeDerivedCounts(strip);
    // The mesh under test is second on purpose: its reported index has to be 1, which shows that
    // the implicit mesh passes and is still counted.
    list.MeshParamSets = {strip, mesh};

    CMeshExtractor engine;
    QString message;
    // An index out of range is not a parameter error, so the list has to pass here in every row.
    // Only then is the range check asked, in the order used above as well.
    QVERIFY2(checkParamList(engine, list, message), qPrintable(message));
    message = QStringLiteral("untouched");
    const bool ok = checkPolygonIndexRange(engine, list, message);
    if (expected.isEmpty()) {
        QVERIFY(ok);
        QCOMPARE(message, QStringLiteral("untouched"));
    } else {
        QVERIFY(!ok);
        QCOMPARE(message, expected);
    }
    // The value behind the message names the mesh and the index.
    const ExtractError error = checkPolygonIndexRange(list);
    QCOMPARE(error.ok(), expected.isEmpty());
    if (!error.ok()) {
        QCOMPARE(error.Kind, ErrorKind::PolygonIndexOutOfRange);
        QCOMPARE(error.Where.Mesh, 1);
        QCOMPARE(error.Message, expected);
        // Detail carries the offending index, 12 for the row with 12 of 10 vertices, so it can
        // never be below the vertex count.
        QVERIFY(error.Detail >= vertices);
    }
}

// Converts codes to error values and back. Callers that still work with codes and those that use
// ErrorKind must agree, so the round trip has to return exactly the code it started from.
void TestCheckMessages::codesAndErrorValues()
{
    // Every code the checks give stands for one error value, which gives the
    // same code back; a code of no kind stays what it was.
    const std::pair<std::uint32_t, std::uint32_t> ranges[] = {
        {1, 25},           {27, 28},          {0x01000000, 0x01000025}, {0x01000100, 0x0100011E},
        {0x01040000, 0x01040004}, {0x01040100, 0x01040106}, {0x02000000, 0x02000009},
    };
    // Codes of no kind are skipped in the loop, so a code that lost its kind would go unnoticed.
    // The total of 115 compared afterwards catches that.
    int known = 0;
    for (const auto &[first, last] : ranges) {
        for (std::uint32_t code = first; code <= last; ++code) {
            const ExtractError error = errorFromCheckCode(code, ErrorLocation());
            if (error.Kind == ErrorKind::UnknownCode)
                continue;
            ++known;
            QCOMPARE(checkCode(error), code);
        }
    }
    // 1-25 (26 is unused), 27-28, the 38 vertex set codes, 4 x 7 mapped
    // ones (the code after each role's seven is unused), the 5 + 7 UV set
    // ones and the 10 polygon set ones.
    QCOMPARE(known, 25 + 2 + 38 + 28 + 12 + 10);
    // An unknown code survives the round trip, which lets the message still print it, and code 0
    // stands for success.
    QCOMPARE(errorFromCheckCode(0x00020000, ErrorLocation()).Kind, ErrorKind::UnknownCode);
    QCOMPARE(checkCode(errorFromCheckCode(0x00020000, ErrorLocation())), 0x00020000u);
    QVERIFY(errorFromCheckCode(0, ErrorLocation()).ok());

    // The place and the field: a UV set stride, a per-corner normal index
    // past its array, a blend index run.
    ErrorLocation where;
    where.Mesh = 2;
    where.Set = 1;
    where.UV = 3;
    where.Index = 77;
    // The code supplies the kind, the field and whether the data is mapped; the location passes
    // through unchanged.
    ExtractError e = errorFromCheckCode(0x01040003, where);
    QCOMPARE(e.Kind, ErrorKind::StrideTooShort);
    QCOMPARE(e.Field, SourceSlot::Texcoord);
    QVERIFY(!e.Mapped);
    QCOMPARE(e.Where.UV, 3);
    // The codes from 0x01000100 are the mapped ones, seven per role at a distance of eight, and
    // 0x105 falls in the first role, the normals. Here Detail takes over the Index of the
    // location, 77.
    e = errorFromCheckCode(0x01000105, where);
    QCOMPARE(e.Kind, ErrorKind::IndexPastArray);
    QCOMPARE(e.Field, SourceSlot::Normal);
    QVERIFY(e.Mapped);
    QCOMPARE(e.Detail, qint64(77));
    e = errorFromCheckCode(0x01000022, where);
    QCOMPARE(e.Kind, ErrorKind::RunTooLong);
    QCOMPARE(e.Field, SourceSlot::BlendIndex);
    // Kinds without a code of their own never give 0, which is success.
    QVERIFY(checkCode(ExtractError::text(ErrorKind::Unresolved, QStringLiteral("x"))) != 0);
}

// Gives the tests a QCoreApplication without a GUI, which is enough for installing translators.
QTEST_GUILESS_MAIN(TestCheckMessages)
#include "test_check_messages.moc"
