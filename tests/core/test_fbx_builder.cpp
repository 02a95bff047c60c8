// The FBX builder and its text writer: identifiers, connections, counters,
// the byte-exact frame and records, the count placeholders, names the text
// form cannot hold, and what a failed write leaves behind.
#include "common/number_format.h"
#include "fbx/ascii_fbx_builder.h"
#include "fbx/fbx_names.h"

#include "fbx_test_support.h"

#include <QtTest>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <ctime>

using namespace CompactFbxBuilder;
using fbxtest::DocumentOptions;

namespace {

// Four vertices, two triangles. The last index of each polygon is stored as its bitwise
// complement, which marks the polygon's end: -3 is ~2 and -4 is ~3, so the faces are 0,1,2 and
// 0,2,3. Every per-vertex array has four entries and MaterialIndices has one entry per face; keep
// these lengths in step when changing the shape.
SceneGeometry fullGeometry()
{
    SceneGeometry g;
    // A non-zero index makes the geometry's identifier differ from the default one, and shows that
    // object counts do not follow from the highest index.
    g.Index = 2;
    g.Color = {0.25, 0.5, 1};
    g.Vertices = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0.5};
    g.PolygonVertexIndex = {0, 1, -3, 0, 2, -4};
    g.Normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    g.Binormals = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
    g.Tangents = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
    g.Colors = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 0.5, 0.5, 0.5, 0.25};
    // The sets must be added in this order: SetUVSet refuses an index beyond the current number of
    // sets, so set 1 can only follow set 0.
    g.SetUVSet({0, 0, 1, 0, 1, 1, 0, 1}, 0, "base");
    g.SetUVSet({0, 0, 2, 0, 2, 2, 0, 2}, 1, "detail");
    g.MaterialIndices = {0, 1};
    g.MaterialMapping = "ByPolygon";
    return g;
}

// The two maps differ on purpose. The first has a backslash path and a UV set name, the second a
// forward-slash path and no UV set name, so one material covers both ways of cutting the relative
// name and both the written and the omitted UVSet row.
SceneMaterial texturedMaterial()
{
    SceneMaterial m;
    m.Index = 0;
    m.Name = "Skin";
    // 128 / 255.0 is 0.50196..., which has no short decimal form, so the six-digit rounding of the
    // writer shows in the text.
    m.DiffuseColor = {1, 128 / 255.0, 0};
    m.AddDiffuseMap("C:\\tex\\wood.png", "base");
    m.AddNormalMap("maps/normal.png", "");
    return m;
}

// Two bones at (0, 10, 0) and (0, 20, 5), a mesh at (1, 0, 0), influences
// that give bone 0 vertex 0 and bone 1 vertices 0 and 1.
void skinScene(CAsciiFbxBuilder &b)
{
    // The last two arguments are the bone's index and its parent's index, with -1 for a bone that
    // has no parent.
    b.AddBonePose(composeNodeMatrix({0, 10, 0}, {0, 0, 0}, {1, 1, 1}), 0, -1);
    b.AddBonePose(composeNodeMatrix({0, 20, 5}, {0, 0, 0}, {1, 1, 1}), 1, 0);
    SceneNode mesh;
    mesh.Translation = {1, 0, 0};
    b.AddMeshPose(mesh);
    // Each record reads vertex, bone, weight. Vertex 0 is shared half and half by bones 1 and 0,
    // and vertex 1 belongs wholly to bone 1. The last record has weight 0, so it must not put
    // vertex 1 into bone 0's cluster.
    const SkinInfluenceRecord<int, int, double> influences[] = {{0, 1, 0.5}, {0, 0, 0.5}, {1, 1, 1.0}, {1, 0, 0.0}};
    CompactSkinInfoExtractor<int, int, double> extractor(2, influences, 4, 1.0);
    b.AddSkin(extractor, 0, 0, 0);
    b.WriteBindPose();
}

// The golden text with the creator line this build writes.
QByteArray golden(const QString &name)
{
    QByteArray text = fbxtest::readAll(QFINDTESTDATA(QStringLiteral("../data/fbx/") + name));
    text.replace("\"ASCII FBX Builder version 2020.10\"",
                 "\"" + QByteArray::fromStdString(creatorBanner()) + "\"");
    return text;
}

// Points at the first difference, so a failing comparison says where.
QByteArray firstDifference(const QByteArray &actual, const QByteArray &expected)
{
    // The scan ends at the first unequal byte or at the end of the shorter text, so a text that is
    // merely cut off reports its own length as the position.
    int i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i])
        ++i;
    // Shows up to 40 bytes before the difference and 40 from it on. The start is clamped to 0 near
    // the beginning: with i = 10 the window covers bytes 0 to 79.
    return "at byte " + QByteArray::number(i) + ": got [" + actual.mid(std::max(0, i - 40), 80) +
           "] expected [" + expected.mid(std::max(0, i - 40), 80) + "]";
}

}  // namespace

// Picks the body that records() builds. It stands outside the unnamed namespace because
// Q_DECLARE_METATYPE has to be used at global scope, and the declaration is what lets a test table
// have a column of this type.
enum class Scene { Geometry, BareGeometry, MeshModel, Bone, MaterialTextures, Skin };
Q_DECLARE_METATYPE(Scene)

class TestFbxBuilder : public QObject {
    Q_OBJECT
private slots:
    // Qt Test finds the cases through the private slots. A slot ending in _data fills the table
    // for the slot of the same name and is not run as a case itself; the other slot then runs once
    // per row. A case declared elsewhere in the class would not run.
    void frame_data();
    void frame();
    void records_data();
    void records();
    void flushThresholdKeepsBytes_data();
    void flushThresholdKeepsBytes();
    void parallelArraysKeepBytes_data();
    void parallelArraysKeepBytes();
    void identifiers_data();
    void identifiers();
    void defaultCamera_data();
    void defaultCamera();
    void globalSettings_data();
    void globalSettings();
    void setUVSet();
    void texturesOfTwoMaterials();
    void definitionsWithoutOptionalTypes();
    void definitionsCountEveryObject();
    void relativeFileNames_data();
    void relativeFileNames();
    void namesTheTextCannotHold_data();
    void namesTheTextCannotHold();
    void escapedNamesInEveryPlace();
    void timeStamp();
    void openFailureWritesNothing();
    void replacesOldFile();
    void abandonedDocumentKeepsOldFile();
    void writeFailureKeepsOldFile();
};

// ---- byte-exact text -------------------------------------------------------------------

void TestFbxBuilder::frame_data()
{
    QTest::addColumn<QString>("goldenName");
    QTest::addColumn<int>("axis");
    QTest::addColumn<int>("unit");
    QTest::addColumn<bool>("everyType");
    QTest::addColumn<int>("camera");
    // Camera -1 is outside the known views, so this row keeps the builder's default camera.
    QTest::newRow("scene assembly settings, no optional types") << "frame_plain.fbx" << 4 << 1 << false << -1;
    QTest::newRow("Z up, miles, every optional type, front camera") << "frame_full.fbx" << 0 << 8 << true << 2;
}

// Compares whole documents that have no scene objects: header, settings, definitions and the
// closing parts. The null body means nothing is added between beginning and ending the document.
void TestFbxBuilder::frame()
{
    QFETCH(QString, goldenName);
    QFETCH(int, axis);
    QFETCH(int, unit);
    QFETCH(bool, everyType);
    QFETCH(int, camera);
    DocumentOptions options;
    options.axisSystem = axis;
    options.unitCode = unit;
    options.writeSkeleton = options.writeDeformers = options.writeTextures = everyType;
    options.camera = camera;
    if (everyType)
        options.stamp = TimeStamp{1999, 12, 31, 23, 59, 58, 992};
    const QByteArray actual = fbxtest::buildDocument(options, nullptr);
    const QByteArray expected = golden(goldenName);
    // Without this check a missing golden file and an empty result would compare as equal.
    QVERIFY(!expected.isEmpty());
    QVERIFY2(actual == expected, firstDifference(actual, expected).constData());
}

void TestFbxBuilder::records_data()
{
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<QString>("goldenName");
    QTest::newRow("geometry with every layer element and two UV sets") << Scene::Geometry << "geometry_full.fbxpart";
    QTest::newRow("geometry with vertices only") << Scene::BareGeometry << "geometry_bare.fbxpart";
    QTest::newRow("mesh model, numbers by the %.6g rule") << Scene::MeshModel << "model_mesh.fbxpart";
    QTest::newRow("bone: node attribute, model, two links") << Scene::Bone << "bone.fbxpart";
    QTest::newRow("material with a diffuse and a normal map") << Scene::MaterialTextures
                                                               << "material_textures.fbxpart";
    QTest::newRow("skin, two clusters, bind pose") << Scene::Skin << "skin.fbxpart";
}

// Each row compares the records of one scene with its golden part, first with default array
// settings and then with arrays cut into tiny chunks. The body runs twice, so it has to build its
// input afresh and keep no state between the runs.
void TestFbxBuilder::records()
{
    QFETCH(Scene, scene);
    QFETCH(QString, goldenName);
    const auto body = [scene](CAsciiFbxBuilder &b) {
        switch (scene) {
        case Scene::Geometry:
            b.WriteGeometry(fullGeometry());
            break;
        case Scene::BareGeometry: {
            SceneGeometry g;
            g.Vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
            b.WriteGeometry(g);
            break;
        }
        case Scene::MeshModel: {
            SceneNode node;
            node.Name = "Body";
            node.Index = 1;
            // Values picked for the edges of %.6g: 160934.4 loses its fraction and gives 160934,
            // 0.00001 switches to the exponent form 1e-05, and -0.0 keeps its sign. Below,
            // 123456789 becomes 1.23457e+08 and 1e-7 becomes 1e-07.
            node.Translation = {160934.4, 0.00001, -0.0};
            node.Rotation = {123456789, 0.3, -90};
            node.Scaling = {1, 2.5, 1e-7};
            b.WriteModel(node, false);
            break;
        }
        case Scene::Bone: {
            SceneNode node;
            node.Name = "Spine";
            node.TypeName = "LimbNode";
            node.Index = 1;
            // Bone 0 is not added to this document. The link to it needs only its identifier,
            // which follows from the index: parent 0 has identifier 1, and this bone has 2.
            node.ParentIndex = 0;
            node.Translation = {0, 10, 0};
            node.Rotation = {0, 0, 45};
            b.AddBone(node);
            break;
        }
        case Scene::MaterialTextures:
            b.AddMaterial(texturedMaterial());
            break;
        case Scene::Skin:
            skinScene(b);
            break;
        }
    };
    const QByteArray expected = golden(goldenName);
    QVERIFY(!expected.isEmpty());
    // Only the part from the objects on is compared, so a change to the header breaks frame() but
    // not each of these rows.
    const QByteArray actual = fbxtest::fromObjects(fbxtest::buildDocument(DocumentOptions(), body));
    QVERIFY2(actual == expected, firstDifference(actual, expected).constData());
    // Every array cut into chunks of two numbers, formatted on three threads.
    DocumentOptions chunked;
    // Chunks of two cut through the x, y, z triples, and arrays of odd length, such as the nine
    // values of the bare geometry, end in a chunk of one. A comma lost or doubled at a chunk
    // border would show up here.
    chunked.chunkValues = 2;
    chunked.threads = 3;
    const QByteArray parallel = fbxtest::fromObjects(fbxtest::buildDocument(chunked, body));
    QVERIFY2(parallel == expected, firstDifference(parallel, expected).constData());
}

// The threshold is the buffer size at which text goes to disk. It decides whether a count
// placeholder is filled in while it is still in memory, after it has reached the file, or when it
// is split between the two. A chunkValues of 0 keeps the default chunk size.
void TestFbxBuilder::flushThresholdKeepsBytes_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<int>("chunkValues");
    QTest::newRow("one byte: every count patched in the file") << 1 << 0;
    QTest::newRow("seven bytes: placeholders cross buffer ends") << 7 << 0;
    QTest::newRow("1000 bytes: header gone, tail in the buffer") << 1000 << 0;
    QTest::newRow("64 KiB: everything in the buffer") << 65536 << 0;
    QTest::newRow("seven bytes, arrays in chunks of 3 on 4 threads") << 7 << 3;
    QTest::newRow("1000 bytes, arrays in chunks of 1 on 4 threads") << 1000 << 1;
}

// The same scene is written once with default settings and once with the row's settings, and the
// bytes must match. No golden file is needed, since the first document serves as the reference.
void TestFbxBuilder::flushThresholdKeepsBytes()
{
    QFETCH(int, threshold);
    QFETCH(int, chunkValues);
    const auto scene = [](CAsciiFbxBuilder &b) {
        SceneNode bone;
        bone.Name = "Hip";
        bone.TypeName = "LimbNode";
        b.AddBone(bone);
        SceneNode mesh;
        mesh.Name = "Body";
        b.AddMesh(mesh, fullGeometry());
        skinScene(b);
        SceneMaterial m = texturedMaterial();
        // The link may be made before the material is added, because both ends are named by
        // identifiers computed from their indices.
        b.LinkMaterial(m, mesh);
        b.AddMaterial(m);
    };
    DocumentOptions options;
    options.writeSkeleton = options.writeDeformers = options.writeTextures = true;
    const QByteArray reference = fbxtest::buildDocument(options, scene);
    options.flushThreshold = static_cast<std::size_t>(threshold);
    options.chunkValues = static_cast<std::size_t>(chunkValues);
    options.threads = 4;
    const QByteArray actual = fbxtest::buildDocument(options, scene);
    QVERIFY(!reference.isEmpty());
    QVERIFY2(actual == reference, firstDifference(actual, reference).constData());
    const std::map<std::string, int> counts = fbxtest::definitionCounts(actual);
    // The empty key holds the total. In order, the terms are global settings, models (bone and
    // mesh), geometry, material, textures, videos, node attribute, deformers (one skin and two
    // clusters) and pose, 14 in all. The two bone poses of skinScene add no models.
    QCOMPARE(counts.at(""), 1 + 2 + 1 + 1 + 2 + 2 + 1 + 3 + 1);
    QCOMPARE(counts.at("Model"), 2);
    QCOMPARE(counts.at("Deformer"), 3);
}

void TestFbxBuilder::parallelArraysKeepBytes_data()
{
    QTest::addColumn<int>("vertexValues");
    QTest::addColumn<int>("chunkValues");
    QTest::addColumn<int>("threads");
    // A 0 for chunkValues or threads means the default: the builder's own chunk size and all
    // cores.
    QTest::newRow("1.2M values, default chunks, every core") << 1200000 << 0 << 0;
    QTest::newRow("1.2M values, chunks of 65536 on 2 threads") << 1200000 << 65536 << 2;
    // Gives two chunks, the second holding a single value. The index array is half as long, 32768
    // values, so it stays in one chunk.
    QTest::newRow("one value more than a chunk") << 65537 << 65536 << 4;
    QTest::newRow("exactly one chunk stays on this thread") << 65536 << 65536 << 4;
    // The 5000 vertex values make five chunks and the 2500 indices make three, so most of the 15
    // threads have nothing to do.
    QTest::newRow("chunks of 1000 on more threads than chunks") << 5000 << 1000 << 15;
}

void TestFbxBuilder::parallelArraysKeepBytes()
{
    // Large double and int arrays, the doubles of every form (fixed, exponent,
    // special values, subnormals, ties), written once on this thread alone and
    // once in parallel chunks: the files must be identical.
    QFETCH(int, vertexValues);
    QFETCH(int, chunkValues);
    QFETCH(int, threads);
    SceneGeometry g;
    // A fixed seed gives the same numbers on every run, so a failure can be repeated.
    std::mt19937_64 random(99);
    // 5e-324 is the smallest subnormal and 1.7976931348623157e308 the largest finite double. At
    // six digits 999999.5 rounds up into the exponent form 1e+06, 123456.5 lies exactly between
    // two results, and 1e-5 and 0.0001 sit on either side of the switch between exponent and fixed
    // form.
    const double specials[] = {0.0, -0.0, std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                               5e-324, 1.7976931348623157e308, 999999.5, 123456.5, 1e-5, 0.0001};
    g.Vertices.resize(static_cast<std::size_t>(vertexValues));
    for (std::size_t i = 0; i < g.Vertices.size(); ++i) {
        // Drawn on every pass, even when a special value is used, so the random sequence depends
        // only on the position.
        const std::uint64_t bits = random();
        // Every 97th value walks through the eleven specials in turn: i = 0 takes the first, i =
        // 97 the second, and i = 1067 starts over. Of the rest, every third takes raw random bits
        // as a double, copied with memcpy because a pointer cast would break the aliasing rules.
        // The others are ordinary coordinates between -2000 and 2000, such as 1234567 turned into
        // 1234.567 in float precision.
        if (i % 97 == 0)
            g.Vertices[i] = specials[i / 97 % (sizeof specials / sizeof specials[0])];
        else if (i % 3 == 0)
            std::memcpy(&g.Vertices[i], &bits, sizeof(double));
        else
            g.Vertices[i] = static_cast<float>(static_cast<std::int64_t>(bits) % 2000000) / 1000.0f;
    }
    g.PolygonVertexIndex.resize(static_cast<std::size_t>(vertexValues) / 2);
    // The smallest 32-bit integer has no positive counterpart, so an integer formatter that simply
    // negates its input would fail on it. The other entries use the low 32 bits of the random
    // number.
    for (std::size_t i = 0; i < g.PolygonVertexIndex.size(); ++i)
        g.PolygonVertexIndex[i] = i % 1001 == 0 ? std::numeric_limits<std::int32_t>::min()
                                                : static_cast<std::int32_t>(random());
    g.Normals = g.Vertices;
    const auto scene = [&g](CAsciiFbxBuilder &b) { b.WriteGeometry(g); };
    DocumentOptions serial;
    serial.chunkValues = 65536;
    serial.threads = 1;
    const QByteArray reference = fbxtest::buildDocument(serial, scene);
    DocumentOptions parallel;
    parallel.chunkValues = static_cast<std::size_t>(chunkValues);
    parallel.threads = static_cast<unsigned>(threads);
    const QByteArray actual = fbxtest::buildDocument(parallel, scene);
    // Each value takes at least one character and a separator, so a shorter text cannot hold the
    // arrays. This stops two equally truncated documents from passing as equal.
    QVERIFY(reference.size() > vertexValues * 2);
    QVERIFY2(actual == reference, firstDifference(actual, reference).constData());
    // The serial form itself is the plain join of the formatted numbers.
    const int at = reference.indexOf("Vertices: *");
    QVERIFY(at > 0);
    // Skips the count after the asterisk and the three characters of "a: ", which leaves the
    // position of the first number.
    const int values = reference.indexOf("a: ", at) + 3;
    std::string joined;
    // A thousand values are enough to meet all eleven specials, the last of them at i = 970. The
    // text has no comma at its end, so it is compared as a prefix of the longer array.
    for (std::size_t i = 0; i < 1000; ++i) {
        if (i)
            joined += ',';
        joined += numfmt::toG(g.Vertices[i], 6);
    }
    QCOMPARE(reference.mid(values, static_cast<int>(joined.size())), QByteArray::fromStdString(joined));
}

// ---- identifiers and state ------------------------------------------------------------

void TestFbxBuilder::identifiers_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    QTest::addColumn<quint64>("id");
    QTest::newRow("bone model 0") << 0 << 0 << quint64(1);
    QTest::newRow("bone attribute 1") << 1 << 1 << quint64(16777218);
    QTest::newRow("mesh model 0") << 2 << 0 << quint64(33554433);
    QTest::newRow("geometry 0") << 3 << 0 << quint64(50331649);
    QTest::newRow("material 0") << 4 << 0 << quint64(67108865);
    QTest::newRow("texture 1") << 5 << 1 << quint64(83886082);
    QTest::newRow("video 0") << 6 << 0 << quint64(100663297);
    QTest::newRow("bind pose") << 7 << 0 << quint64(117440513);
    QTest::newRow("skin 0") << 8 << 0 << quint64(134217729);
    QTest::newRow("cluster 1") << 9 << 1 << quint64(150994946);
    QTest::newRow("index -1 sign-extends to the kind base") << 2 << -1 << quint64(33554432);
    // 16777214 + 1 is the last value below 2^24. Larger indices would run into the range of the
    // next kind and could give two objects the same identifier.
    QTest::newRow("largest index below the next kind") << 0 << 16777214 << quint64(16777215);
}

void TestFbxBuilder::identifiers()
{
    QFETCH(int, kind);
    QFETCH(int, index);
    QFETCH(quint64, id);
    // The path is only a constructor argument: identifiers are pure arithmetic, so no document has
    // to be begun.
    const CAsciiFbxBuilder builder(QStringLiteral("unused.fbx"), 4, 1, false, false, false);
    QCOMPARE(builder.ObjectId(static_cast<ObjectKind>(kind), index), id);
    // Parent index -1 means no parent and gives the root, 0. Other parents are bone models, kind
    // 0, so index 3 gives 4.
    QCOMPARE(builder.ParentId(-1), quint64(0));
    QCOMPARE(builder.ParentId(3), quint64(4));
}

void TestFbxBuilder::defaultCamera_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("camera");
    // The position in this array is the view code, so the order of the names is part of the test.
    const char *const names[] = {"Producer Perspective", "Producer Top",   "Producer Front", "Producer Back",
                                 "Producer Right",       "Producer Left", "Producer Bottom"};
    for (int code = 0; code < 7; ++code)
        QTest::newRow(qPrintable(QStringLiteral("view %1").arg(code))) << code << QString::fromLatin1(names[code]);
    QTest::newRow("view 7 changes nothing") << 7 << "Producer Perspective";
    QTest::newRow("view -1 changes nothing") << -1 << "Producer Perspective";
}

// The name is checked twice: as the builder's state after the call, and in the settings row of a
// written document, so a setter that works but is not used by the writer still fails.
void TestFbxBuilder::defaultCamera()
{
    QFETCH(int, code);
    QFETCH(QString, camera);
    CAsciiFbxBuilder builder(QStringLiteral("unused.fbx"), 4, 1, false, false, false);
    builder.SetDefaultCamera(code);
    QCOMPARE(QString::fromStdString(builder.DefaultCamera()), camera);

    DocumentOptions options;
    options.camera = code;
    const QByteArray written = fbxtest::buildDocument(options, nullptr);
    QVERIFY(written.contains("P: \"DefaultCamera\", \"KString\", \"\", \"\", \"" + camera.toLatin1() + "\"\r\n"));
}

// In the six axis numbers, 2 as the first means Z up and 1 means Y up. Codes 0 and 3 are Z up, and
// codes 5 and 6 differ from 4 only in the sign of the coordinate axis. The factor is the unit's
// length in centimetres, so 2.54, 30.48 and 91.44 are inch, foot and yard.
void TestFbxBuilder::globalSettings_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QByteArray>("axes");  // up, sign, front, sign, coord, sign
    QTest::addColumn<QByteArray>("factor");
    QTest::newRow("axis 0, unit 0") << 0 << 0 << QByteArray("2 1 1 -1 0 1") << QByteArray("0.1");
    QTest::newRow("axis 1, unit 2") << 1 << 2 << QByteArray("1 1 2 1 0 1") << QByteArray("10");
    QTest::newRow("axis 2, unit 3") << 2 << 3 << QByteArray("1 1 2 1 0 1") << QByteArray("100");
    QTest::newRow("axis 3, unit 4") << 3 << 4 << QByteArray("2 1 1 -1 0 1") << QByteArray("1000");
    QTest::newRow("axis 4, unit 5") << 4 << 5 << QByteArray("1 1 2 1 0 1") << QByteArray("2.54");
    QTest::newRow("axis 5, unit 6") << 5 << 6 << QByteArray("1 1 2 1 0 -1") << QByteArray("30.48");
    QTest::newRow("axis 6, unit 7") << 6 << 7 << QByteArray("1 1 2 1 0 -1") << QByteArray("91.44");
    // A mile is 160934.4 centimetres, and the six significant digits of the writer drop the
    // fraction.
    QTest::newRow("unit 8 prints 160934") << 4 << 8 << QByteArray("1 1 2 1 0 1") << QByteArray("160934");
    QTest::newRow("unknown unit gives 100") << 4 << 9 << QByteArray("1 1 2 1 0 1") << QByteArray("100");
    // Unknown codes fall back instead of failing: the axes match those of code 4, and the factor
    // is 100.
    QTest::newRow("unknown axis code") << 7 << -1 << QByteArray("1 1 2 1 0 1") << QByteArray("100");
}

void TestFbxBuilder::globalSettings()
{
    QFETCH(int, axis);
    QFETCH(int, unit);
    QFETCH(QByteArray, axes);
    QFETCH(QByteArray, factor);
    DocumentOptions options;
    options.axisSystem = axis;
    options.unitCode = unit;
    const QByteArray file = fbxtest::buildDocument(options, nullptr);
    const QList<QByteArray> values = axes.split(' ');
    const char *const names[] = {"UpAxis", "UpAxisSign", "FrontAxis", "FrontAxisSign", "CoordAxis", "CoordAxisSign"};
    for (int i = 0; i < 6; ++i)
        QVERIFY2(file.contains("\t\tP: \"" + QByteArray(names[i]) + "\", \"int\", \"Integer\", \"\", " + values[i] +
                               "\r\n"),
                 names[i]);
    QVERIFY(file.contains("\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\", " + factor + "\r\n"));
}

// An index equal to the number of sets appends, a smaller one replaces, and anything else is
// refused without changing the list. An empty name is replaced by UVChannel_ and the index plus
// one.
void TestFbxBuilder::setUVSet()
{
    SceneGeometry g;
    QVERIFY(!g.SetUVSet({1, 2}, 1, "skip"));  // past the end
    QVERIFY(!g.SetUVSet({1, 2}, -1, "negative"));
    QVERIFY(g.UVSets.empty());
    QVERIFY(g.SetUVSet({1, 2}, 0, ""));
    QVERIFY(g.SetUVSet({3, 4}, 1, "second"));
    QVERIFY(g.SetUVSet({5, 6}, 2, ""));
    QCOMPARE(g.UVSets.size(), std::size_t(3));
    QCOMPARE(g.UVSets[0].Name, std::string("UVChannel_1"));
    QCOMPARE(g.UVSets[2].Name, std::string("UVChannel_3"));
    // The old name "second" must not survive the replacement: the empty name gives UVChannel_2,
    // just as it would for a new set.
    QVERIFY(g.SetUVSet({7, 8}, 1, ""));  // replaces and renames
    QCOMPARE(g.UVSets.size(), std::size_t(3));
    QCOMPARE(g.UVSets[1].Name, std::string("UVChannel_2"));
    QCOMPARE(g.UVSets[1].Values, (std::vector<double>{7, 8}));
    QCOMPARE(g.MaterialMapping, std::string("AllSame"));

    SceneMaterial m;
    QCOMPARE(m.DiffuseColor, (Vector3{0.6, 0.6, 0.6}));
    // The normal map goes in first, so the checks below show that Textures and TextureProperties
    // keep the order of the calls and stay matched position by position.
    m.AddNormalMap("n.png", "uv");
    m.AddDiffuseMap("d.png", "");
    QCOMPARE(m.Textures.size(), std::size_t(2));
    QCOMPARE(m.Textures[0].TypeName, std::string("Normal"));
    QCOMPARE(m.TextureProperties[0], std::string("NormalMap"));
    QCOMPARE(m.Textures[1].TypeName, std::string("Diffuse"));
    QCOMPARE(m.TextureProperties[1], std::string("DiffuseColor"));
    QCOMPARE(m.Textures[1].AlphaSource, std::string("None"));
}

// Texture and video numbering runs on across materials. If it restarted for each one, both
// textures would get 83886081 and the links could not tell them apart.
void TestFbxBuilder::texturesOfTwoMaterials()
{
    DocumentOptions options;
    options.writeTextures = true;
    const QByteArray file = fbxtest::buildDocument(options, [](CAsciiFbxBuilder &b) {
        for (int i = 0; i < 2; ++i) {
            SceneMaterial m;
            m.Index = i;
            m.Name = "M" + std::to_string(i);
            m.AddDiffuseMap("t" + std::to_string(i) + ".png", "");
            b.AddMaterial(m);
        }
    });
    const QList<QPair<QByteArray, quint64>> headers = fbxtest::objectHeaders(file);
    const QList<QPair<QByteArray, quint64>> expected = {
        {"Material", 67108865}, {"Video", 100663297}, {"Texture", 83886081},
        {"Material", 67108866}, {"Video", 100663298}, {"Texture", 83886082}};
    QCOMPARE(headers, expected);
    // Object links (OO) come before property links (OP), whatever order the materials were added
    // in. Each video feeds its texture, and each texture feeds the DiffuseColor property of its
    // own material.
    const QList<QByteArray> links = {"C: \"OO\",100663297,83886081", "C: \"OO\",100663298,83886082",
                                     "C: \"OP\",83886081,67108865, \"DiffuseColor\"",
                                     "C: \"OP\",83886082,67108866, \"DiffuseColor\""};
    QCOMPARE(fbxtest::connectionLines(file), links);
    const std::map<std::string, int> counts = fbxtest::definitionCounts(file);
    // One for the global settings plus two each of material, texture and video.
    QCOMPARE(counts.at(""), 7);
    QCOMPARE(counts.at("Texture"), 2);
    QCOMPARE(counts.at("Video"), 2);
    QCOMPARE(counts.at("Material"), 2);
}

void TestFbxBuilder::definitionsWithoutOptionalTypes()
{
    const QByteArray file = fbxtest::buildDocument(DocumentOptions(), [](CAsciiFbxBuilder &b) {
        SceneNode mesh;
        SceneGeometry g;
        g.Vertices = {0, 0, 0};
        b.AddMesh(mesh, g);
        SceneMaterial m;
        b.LinkMaterial(m, mesh);
        b.AddMaterial(m);
    });
    const std::map<std::string, int> counts = fbxtest::definitionCounts(file);
    const std::map<std::string, int> expected = {{"", 4}, {"GlobalSettings", 1}, {"Model", 1}, {"Geometry", 1},
                                                 {"Material", 1}};
    QCOMPARE(counts, expected);
    // A count takes eight characters, padded with spaces. The room is reserved before the number
    // is known and filled in later, so a fixed width keeps the bytes after it in place.
    QVERIFY(file.contains("\r\n\tCount: 4       \r\n"));
    QVERIFY(file.contains("\r\n\t\tCount: 1       \r\n"));
    QVERIFY(!file.contains("NodeAttribute") && !file.contains("\"Deformer\"") && !file.contains("\"Texture\""));
    // The mesh hangs on the root, identifier 0, while the geometry and the material both hang on
    // the mesh.
    const QList<QByteArray> links = {"C: \"OO\",33554433,0", "C: \"OO\",50331649,33554433",
                                     "C: \"OO\",67108865,33554433"};
    QCOMPARE(fbxtest::connectionLines(file), links);
}

void TestFbxBuilder::definitionsCountEveryObject()
{
    DocumentOptions options;
    options.writeSkeleton = options.writeDeformers = options.writeTextures = true;
    const QByteArray file = fbxtest::buildDocument(options, [](CAsciiFbxBuilder &b) {
        for (int k = 0; k < 2; ++k) {
            SceneNode bone;
            bone.TypeName = "LimbNode";
            bone.Index = k;
            // Gives a chain: bone 0 has parent -1, the root, and bone 1 has parent 0.
            bone.ParentIndex = k - 1;
            b.AddBone(bone);
        }
        SceneNode mesh;
        b.AddMesh(mesh, fullGeometry());
        skinScene(b);
        b.AddMaterial(texturedMaterial());
    });
    const std::map<std::string, int> counts = fbxtest::definitionCounts(file);
    const std::map<std::string, int> expected = {
        {"", 1 + 3 + 1 + 1 + 2 + 2 + 2 + 3 + 1}, {"GlobalSettings", 1}, {"Model", 3}, {"Geometry", 1},
        {"Material", 1}, {"Texture", 2}, {"Video", 2}, {"NodeAttribute", 2}, {"Deformer", 3}, {"Pose", 1}};
    QCOMPARE(counts, expected);
    // Two digits leave six spaces, so the field is still eight characters wide.
    QVERIFY(file.contains("\r\n\tCount: 16      \r\n"));
}

// Only a backslash separates folders here: the relative name is whatever follows the last one. It
// is therefore empty for "dir\", and the full text for a path with forward slashes.
void TestFbxBuilder::relativeFileNames_data()
{
    QTest::addColumn<QByteArray>("fileName");
    QTest::addColumn<QByteArray>("relative");
    QTest::newRow("backslashes") << QByteArray("C:\\tex\\wood.png") << QByteArray("wood.png");
    QTest::newRow("forward slashes keep the whole name") << QByteArray("tex/wood.png") << QByteArray("tex/wood.png");
    QTest::newRow("no folder") << QByteArray("wood.png") << QByteArray("wood.png");
    QTest::newRow("trailing backslash") << QByteArray("dir\\") << QByteArray("");
}

void TestFbxBuilder::relativeFileNames()
{
    QFETCH(QByteArray, fileName);
    QFETCH(QByteArray, relative);
    const QByteArray file = fbxtest::buildDocument(DocumentOptions(), [&fileName](CAsciiFbxBuilder &b) {
        SceneMaterial m;
        m.AddDiffuseMap(fileName.toStdString(), "");
        b.AddMaterial(m);
    });
    // One map yields a video and a texture record, and they spell this key differently.
    // QByteArray::contains respects case, so the two checks cannot stand in for each other. Both
    // records carry the relative name, hence the count of 2 below.
    QVERIFY(file.contains("\t\tFilename: \"" + fileName + "\"\r\n"));
    QVERIFY(file.contains("\t\tFileName: \"" + fileName + "\"\r\n"));
    QCOMPARE(file.count("\t\tRelativeFilename: \"" + relative + "\"\r\n"), 2);
    QVERIFY(!file.contains("\"UVSet\""));  // an empty UV set name has no row
}

// ---- names ---------------------------------------------------------------------------------

void TestFbxBuilder::namesTheTextCannotHold_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("plain") << QByteArray("Body_01 (left)") << QByteArray("Body_01 (left)");
    QTest::newRow("UTF-8 unchanged") << QByteArray("K\xC3\xB6rper \xE8\xBA\xAB") << QByteArray("K\xC3\xB6rper \xE8\xBA\xAB");
    QTest::newRow("backslash and colons unchanged") << QByteArray("a\\b::c") << QByteArray("a\\b::c");
    QTest::newRow("double quote") << QByteArray("say \"hi\"") << QByteArray("say FBXASC034hiFBXASC034");
    QTest::newRow("CR LF") << QByteArray("two\r\nlines") << QByteArray("twoFBXASC013FBXASC010lines");
    // The literal is split because a hex escape takes in every hex digit that follows. Joined up,
    // "\x01c" would be read as one escape instead of the byte 1 and the letter c.
    QTest::newRow("tab, NUL-free controls, DEL") << QByteArray("a\tb\x01" "c\x1F" "d\x7F")
                                                 << QByteArray("aFBXASC009bFBXASC001cFBXASC031dFBXASC127");
    QTest::newRow("only a quote") << QByteArray("\"") << QByteArray("FBXASC034");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestFbxBuilder::namesTheTextCannotHold()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, written);
    QCOMPARE(QByteArray::fromStdString(escapeFbxName(name.toStdString())), written);
    // The two functions have to agree: a name is plain exactly when escaping leaves it unchanged,
    // which includes the empty name.
    QCOMPARE(isPlainFbxName(name.toStdString()), name == written);
    const QByteArray file = fbxtest::buildDocument(DocumentOptions(), [&name](CAsciiFbxBuilder &b) {
        SceneNode node;
        node.Name = name.toStdString();
        b.WriteModel(node, false);
    });
    QVERIFY(file.contains("\tModel: 33554433, \"Model::" + written + "\", \"Mesh\" {\r\n"));
}

// Puts one bad name wherever the builder takes text from the scene: bone, UV set, material,
// texture file and the texture's UV set reference. A new place that writes a name belongs here
// too.
void TestFbxBuilder::escapedNamesInEveryPlace()
{
    const std::string bad = "x\"y\nz";
    const QByteArray escaped = "xFBXASC034yFBXASC010z";
    DocumentOptions options;
    options.writeSkeleton = options.writeTextures = true;
    const QByteArray file = fbxtest::buildDocument(options, [&bad](CAsciiFbxBuilder &b) {
        SceneNode bone;
        bone.Name = bad;
        bone.TypeName = "LimbNode";
        b.AddBone(bone);
        SceneGeometry g;
        g.Vertices = {0, 0, 0};
        // Tangents are present because their layer element also carries the UV set's name, which
        // gives the second of the two Name rows counted below.
        g.Tangents = {1, 0, 0};
        g.SetUVSet({0, 0}, 0, bad);
        b.WriteGeometry(g);
        SceneMaterial m;
        m.Name = bad;
        m.AddDiffuseMap(bad + ".png", bad);
        b.AddMaterial(m);
    });
    QVERIFY(file.contains("\"Model::" + escaped + "\", \"LimbNode\""));
    QVERIFY(file.contains("\"Material::" + escaped + "\", \"\""));
    QCOMPARE(file.count("\t\t\tName: \"" + escaped + "\"\r\n"), 2);  // tangent and UV elements
    QVERIFY(file.contains("\"UVSet\", \"KString\", \"\", \"\", \"" + escaped + "\"\r\n"));
    QVERIFY(file.contains("\t\tFilename: \"" + escaped + ".png\"\r\n"));
    QVERIFY(file.contains("\"XRefUrl\", \"\", \"" + escaped + ".png\"\r\n"));
    // Every line is whole: an even number of quotes on each.
    for (const QByteArray &line : file.split('\n'))
        QVERIFY2(line.count('"') % 2 == 0, line.constData());
    QVERIFY(!file.contains(QByteArray(bad.data(), static_cast<int>(bad.size()))));
}

// The stamp is in local time, so the zone is set to UTC to get a known hour.
void TestFbxBuilder::timeStamp()
{
    QByteArray oldTz = qgetenv("TZ");
    // Kept apart from the value because an unset variable and an empty one both read as empty, yet
    // they must be restored differently.
    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "UTC");
    // Makes the C library read the changed TZ; localtime_r, for one, need not do so by itself. The
    // same holds after the old value is put back.
    tzset();
    const TimeStamp stamp = timeStampOf(1000000000);  // 2001-09-09 01:46:40 UTC
    // Restored before the first QCOMPARE, since a failed comparison returns at once and would
    // leave the changed zone to the cases that follow.
    if (hadTz)
        qputenv("TZ", oldTz);
    else
        qunsetenv("TZ");
    tzset();
    QCOMPARE(stamp.Year, std::uint16_t(2001));
    QCOMPARE(stamp.Month, std::uint16_t(9));
    QCOMPARE(stamp.Day, std::uint16_t(9));
    QCOMPARE(stamp.Hour, std::uint16_t(1));
    QCOMPARE(stamp.Minute, std::uint16_t(46));
    QCOMPARE(stamp.Second, std::uint16_t(40));
    QCOMPARE(stamp.Millisecond, std::uint16_t(512));  // (1000000000 & 1000) % 1000
    // The zone is already back to the old one here, which does not matter because the millisecond
    // field does not depend on it.
    QCOMPARE(timeStampOf(1000).Millisecond, std::uint16_t(0));  // 1000 & 1000 = 1000

    CAsciiFbxBuilder builder(QStringLiteral("unused.fbx"), 4, 1, false, false, false);
    // Without an override the builder takes the time from the system clock, so only a lower bound
    // can be tested. Once set, the override replaces it.
    QVERIFY(builder.GetTimeStamp().Year >= 2024);
    builder.SetTimeStampOverride(fbxtest::fixedStamp());
    QCOMPARE(builder.GetTimeStamp().Millisecond, std::uint16_t(10));
}

// ---- failures ----------------------------------------------------------------------------------

void TestFbxBuilder::openFailureWritesNothing()
{
    QTemporaryDir dir;
    // The folder "missing" does not exist, and the builder must not create it.
    const QString path = dir.filePath(QStringLiteral("missing/scene.fbx"));
    CAsciiFbxBuilder builder(path, 4, 1, false, false, false);
    QVERIFY(!builder.BeginDocument());
    // Ending a document that never began has to report failure as well, so a caller that looks
    // only at the last result still notices.
    QVERIFY(!builder.EndDocument());
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestFbxBuilder::replacesOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scene.fbx"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x'));
    }
    CAsciiFbxBuilder builder(path, 4, 1, false, false, false);
    builder.SetTimeStampOverride(fbxtest::fixedStamp());
    QVERIFY(builder.BeginDocument());
    QVERIFY(builder.EndDocument());
    QCOMPARE(fbxtest::readAll(path), golden(QStringLiteral("frame_plain.fbx")));
}

// Leaving the block destroys the builder without EndDocument. The target must then keep its old
// text, and the folder must list no half-written file beside it: the new document takes the old
// one's place only when it is ended.
void TestFbxBuilder::abandonedDocumentKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scene.fbx"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    {
        CAsciiFbxBuilder builder(path, 4, 1, false, false, false);
        builder.SetFlushThreshold(16);  // the half-written text reaches the disk
        QVERIFY(builder.BeginDocument());
        builder.WriteGeometry(fullGeometry());
    }
    QCOMPARE(fbxtest::readAll(path), QByteArray("old content"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("scene.fbx")});
}

// Simulates a full disk by limiting the file size. The error has to show in failed() while
// writing, then in the result of EndDocument, and must leave the old file as it was.
void TestFbxBuilder::writeFailureKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scene.fbx"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    // Files of this process may not grow past 64 KiB for the rest of the case;
    // the writes beyond fail with EFBIG instead of raising SIGXFSZ.
    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays, so an ordinary process may raise the
    // soft one again afterwards.
    limited.rlim_cur = 64 * 1024;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);

    // Both start with the values that fail the test, so a BeginDocument that does not succeed
    // cannot pass unnoticed.
    bool ended = true;
    bool failedBeforeEnd = false;
    {
        CAsciiFbxBuilder builder(path, 4, 1, false, false, false);
        // A small threshold sends text to disk during WriteGeometry, so the limit is hit there and
        // failed() can report it before EndDocument.
        builder.SetFlushThreshold(4096);
        if (builder.BeginDocument()) {
            SceneGeometry g;
            g.Vertices.assign(3 * 20000, 0.123456);  // about 180 KB of text
            builder.WriteGeometry(g);
            failedBeforeEnd = builder.failed();
            ended = builder.EndDocument();
        }
    }
    // The limit and the handler are restored before any check, since a failing QVERIFY returns and
    // would leave both in force for the rest of the process. By now the builder is destroyed, so
    // its cleanup ran under the limit too.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(failedBeforeEnd);
    QVERIFY(!ended);
    QCOMPARE(fbxtest::readAll(path), QByteArray("old content"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("scene.fbx")});
}

// Runs the cases with a core application, so no display is needed. The moc include after it is
// required because a class with Q_OBJECT is defined in a source file rather than a header.
QTEST_GUILESS_MAIN(TestFbxBuilder)
#include "test_fbx_builder.moc"
