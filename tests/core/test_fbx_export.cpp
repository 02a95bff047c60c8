// The export driver end to end: parameter list and source file in, FBX text
// out, with the checks every caller runs first.
#include "extract/check_param_list.h"
#include "extract/mesh_extractor.h"

#include "common/safe_output.h"
#include "common/source_snapshot.h"
#include "extract/scene_export.h"

#include "fbx_scene_fixture.h"
#include "fbx_test_support.h"

#include <QtTest>

#include <cstdio>

using fbxtest::MeshData;
using fbxtest::SceneFixture;

namespace {

// A quad of two triangles in the XY plane.
MeshData quad(const QString &name)
{
    // Only the name, positions and triangles are set here; tests add UV sets, normals, weights or
    // material ranges on top. The corners run round the unit square and the two triangles share
    // the diagonal 0-2. The tests spell out the resulting arrays, such as "0,1,-3,0,2,-4", so a
    // change to these numbers breaks them.
    MeshData m;
    m.name = name;
    m.positions = {{{0, 0, 0}}, {{1, 0, 0}}, {{1, 1, 0}}, {{0, 1, 0}}};
    m.triangles = {0, 1, 2, 0, 2, 3};
    return m;
}

// The values line of the array `name` inside the object whose header contains `header`.
QByteArray arrayValues(const QByteArray &file, const QByteArray &header, const QByteArray &name)
{
    // The header is matched as plain text and its first occurrence wins, so pass enough of it,
    // kind and id, to be unique. An empty result can mean no such object, no such array or an
    // array without values; a test that expects emptiness has to prove separately that the object
    // exists.
    const int object = file.indexOf(header);
    if (object < 0)
        return QByteArray();
    // The leading tab and the ": *" pin the whole key, so "UV" cannot match the tail of a longer
    // name or the start of "UVIndex".
    const int array = file.indexOf("\t" + name + ": *", object);
    if (array < 0)
        return QByteArray();
    // The values run from just after "a: " to the carriage return, which relies on the CRLF line
    // ends of the file. With "a: " at 100 and the '\r' at 108, the length is 108 - 100 - 3 = 5,
    // enough for "0,1,3".
    const int values = file.indexOf("a: ", array);
    return file.mid(values + 3, file.indexOf('\r', values) - values - 3);
}

// The text of the object whose header contains `header`, up to its closing line.
QByteArray objectText(const QByteArray &file, const QByteArray &header)
{
    // The end is a closing brace indented by exactly one tab. Blocks nested in the object close
    // with deeper indentation, so they do not cut the text short. The closing line itself is left
    // out.
    const int begin = file.indexOf(header);
    if (begin < 0)
        return QByteArray();
    return file.mid(begin, file.indexOf("\r\n\t}\r\n", begin) - begin);
}

// Writes the source first, because the check decodes polygons from it, then runs check and export
// into a temporary folder and returns the bytes of the result. A failure comes back as an empty
// array with its reason in the test log, so callers test for emptiness before looking at the
// content.
QByteArray exportScene(SceneFixture &scene, bool uvLayout = false, bool withSkin = true)
{
    scene.writeSource();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.fbx"));
    CMeshExtractor engine;
    const QString error = fbxtest::checkAndExport(engine, scene.list(), path, uvLayout, withSkin);
    if (!error.isEmpty()) {
        qWarning("%s", qPrintable(error));
        return QByteArray();
    }
    // The file is read while `dir` is still alive; its destructor removes the folder on return.
    return fbxtest::readAll(path);
}

using Objects = QList<QPair<QByteArray, quint64>>;

}  // namespace

namespace {

// True only if the file opened and all bytes were accepted, so a short write counts as a failure.
// Existing content is replaced.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace

// Qt Test calls each private slot as a test of its own, and a slot ending in _data supplies the
// rows for the slot it is named after. Each test builds its own scene, so none depends on the
// order they run in. The expected ids and lines are written out as literals, which makes a change
// in numbering or in the order of objects show up here.
class TestFbxExport : public QObject {
    Q_OBJECT
private slots:
    void workedExample();
    void defaultMaterialOnlyWhereNeeded();
    void noDefaultMaterialWhenAllHaveGroups();
    void materialGroupsByIndex();
    void materialColour();
    void uvLayout();
    void uvLayoutOfAMeshWithoutTexcoords();
    void skeletonWithoutSkin_data();
    void skeletonWithoutSkin();
    void boneTransformsRelativeToParent();
    void influencesPastTheSkeleton();
    void attributesAndNames();
    void unreadableSourceFailsTheExport();
    void sourceChangedBetweenReads_data();
    void sourceChangedBetweenReads();
    void outputNotCreatable();
    void indexOutOfRangeIsRefused();
    void duplicateBoneInfluencesAreMerged();
    void twoMeshesSkinnedByOneBone();
    void texturePathsFollowTheWrittenFile();
};

void TestFbxExport::workedExample()
{
    SceneFixture scene;
    scene.addBone(QStringLiteral("Hip"), 0, -1, {0, 0, 0});
    // Bones are given in model space with the index of their parent, and -1 marks a root. Spine
    // hangs on Hip, which sits at the origin, so its local translation is also 0,10,0.
    scene.addBone(QStringLiteral("Spine"), 1, 0, {0, 10, 0});
    MeshData body = quad(QStringLiteral("Body"));
    body.uvSets = {{{{0, 0}}, {{1, 0}}, {{1, 1}}, {{0, 1}}}, {{{0, 0}}, {{1, 0}}, {{1, 1}}, {{0, 1}}}};
    body.uvLabels = QStringList{QStringLiteral("UVMap"), QStringLiteral("Detail")};
    body.bonesPerVertex = 2;
    // Two influences per vertex, stored flat: vertex 0 takes entries 0 and 1, vertex 1 entries 2
    // and 3, and so on. Weights use the same layout. Vertex 0 gives bone 1 a weight of 0 and
    // vertex 2 gives bone 0 a weight of 0, to show that such pairs stay out of the clusters.
    body.blendIndices = {0, 1, 0, 1, 0, 1, 0, 1};
    body.blendWeights = {1, 0, 0.5f, 0.5f, 0, 1, 0.25f, 0.75f};
    // The single range ends at 2, the triangle count of the quad, so material 0 covers the whole
    // mesh.
    body.rangeEnds = {2};
    body.rangeMaterials = {0};
    scene.addMesh(body);
    // The last argument selects the second UV set, which is why the texture is expected to name
    // "Detail" and not "UVMap".
    scene.addMaterial(QStringLiteral("Skin"), {255, 255, 255}, QStringLiteral("C:\\tex\\skin.png"), 1);
    const ParameterList before = scene.list();

    const QByteArray file = exportScene(scene);
    QVERIFY(!file.isEmpty());

    // Ids other than those of the bone models are a multiple of 2^24 for the kind plus a number
    // counted from 1: the first geometry is 3 * 16777216 + 1 = 50331649. Bone models use the bare
    // number, so bone 0 is model 1. The list also fixes the order: each bone's attribute before
    // its model, geometry before its mesh model, the skin before its clusters.
    const Objects objects = {{"NodeAttribute", 16777217}, {"Model", 1},         {"NodeAttribute", 16777218},
                             {"Model", 2},                {"Geometry", 50331649}, {"Model", 33554433},
                             {"Deformer", 134217729},     {"Deformer", 150994945}, {"Deformer", 150994946},
                             {"Pose", 117440513},         {"Material", 67108865}, {"Video", 100663297},
                             {"Texture", 83886081}};
    QCOMPARE(fbxtest::objectHeaders(file), objects);

    // An "OO" line links the first object to the second as its parent, and 0 is the scene root.
    // "OP" links to a property, here the texture to the material's DiffuseColor. Bone models
    // appear twice, once under their parent and once under their cluster.
    const QList<QByteArray> connections = {
        "C: \"OO\",16777217,1",         "C: \"OO\",1,0",
        "C: \"OO\",16777218,2",         "C: \"OO\",2,1",
        "C: \"OO\",33554433,0",         "C: \"OO\",50331649,33554433",
        "C: \"OO\",134217729,50331649", "C: \"OO\",150994945,134217729",
        "C: \"OO\",1,150994945",        "C: \"OO\",150994946,134217729",
        "C: \"OO\",2,150994946",        "C: \"OO\",67108865,33554433",
        "C: \"OO\",100663297,83886081", "C: \"OP\",83886081,67108865, \"DiffuseColor\""};
    QCOMPARE(fbxtest::connectionLines(file), connections);
    // Inside their section, connection lines are indented like every other line.
    for (const QByteArray &line : fbxtest::rawConnectionLines(file))
        QVERIFY2(line.startsWith("\tC: \""), line.constData());

    // The entry with the empty key is the overall total. It includes GlobalSettings, so it is one
    // more than the 13 objects listed above.
    const std::map<std::string, int> counts = {{"", 14},           {"GlobalSettings", 1}, {"Model", 3},
                                               {"Geometry", 1},    {"Material", 1},       {"Texture", 1},
                                               {"Video", 1},       {"NodeAttribute", 2},  {"Deformer", 3},
                                               {"Pose", 1}};
    QCOMPARE(fbxtest::definitionCounts(file), counts);

    // The pose nodes, the clusters' vertices and the texture's UV set.
    const QByteArray pose = objectText(file, "Pose: 117440513");
    // Two bones and one mesh model make three pose nodes, and the bones come before the mesh.
    QVERIFY(pose.contains("\t\tNbPoseNodes: 3\r\n"));
    QCOMPARE(pose.count("\t\t\tNode: "), 3);
    QVERIFY(pose.indexOf("Node: 1\r\n") < pose.indexOf("Node: 2\r\n"));
    QVERIFY(pose.indexOf("Node: 2\r\n") < pose.indexOf("Node: 33554433\r\n"));
    // Traced from the weights above: bone 0 has 1, 0.5, 0 and 0.25 on vertices 0 to 3. The zero on
    // vertex 2 is dropped, which leaves vertices 0, 1 and 3.
    QCOMPARE(arrayValues(file, "Deformer: 150994945", "Indexes"), QByteArray("0,1,3"));
    QCOMPARE(arrayValues(file, "Deformer: 150994945", "Weights"), QByteArray("1,0.5,0.25"));
    QCOMPARE(arrayValues(file, "Deformer: 150994946", "Indexes"), QByteArray("1,2,3"));
    QCOMPARE(arrayValues(file, "Deformer: 150994946", "Weights"), QByteArray("0.5,1,0.75"));
    // The bone's model-space matrix, with the translation 0,10,0 in its last four values. The
    // comparison is on text, so even the "-0" has to match.
    QCOMPARE(arrayValues(file, "Deformer: 150994946", "TransformLink"), QByteArray("1,0,-0,0,0,1,0,0,0,0,1,0,0,10,0,1"));
    QVERIFY(file.contains("P: \"UVSet\", \"KString\", \"\", \"\", \"Detail\"\r\n"));
    // For this absolute path with a drive letter, the relative name comes down to the bare file
    // name.
    QVERIFY(file.contains("\t\tRelativeFilename: \"skin.png\"\r\n"));
    QVERIFY(objectText(file, "Model: 2, \"Model::Spine\", \"LimbNode\"")
                .contains("\"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",0,10,0\r\n"));
    // FBX marks the last corner of a polygon by storing -(index + 1): the triangles 0,1,2 and
    // 0,2,3 become 0,1,-3 and 0,2,-4.
    QCOMPARE(arrayValues(file, "Geometry: 50331649", "PolygonVertexIndex"), QByteArray("0,1,-3,0,2,-4"));
    // With one material on the whole mesh, a single slot number stands for all polygons instead of
    // one per polygon.
    QVERIFY(objectText(file, "Geometry: 50331649").contains("MappingInformationType: \"AllSame\""));
    QCOMPARE(arrayValues(file, "Geometry: 50331649", "Materials"), QByteArray("0"));

    // The export decodes on a copy: the caller's list is as the check left it.
    QVERIFY(scene.list().MeshParamSets[0].PolygonCount == 2);
    QCOMPARE(scene.list().Materials.size(), before.Materials.size());
}

void TestFbxExport::defaultMaterialOnlyWhereNeeded()
{
    SceneFixture scene;
    MeshData grouped = quad(QStringLiteral("Grouped"));
    grouped.rangeEnds = {2};
    // Grouped uses the second material, so the first is written to the file but linked to no mesh.
    // Plain has no ranges and is the one mesh that needs the default.
    grouped.rangeMaterials = {1};
    scene.addMesh(grouped);
    scene.addMesh(quad(QStringLiteral("Plain")));
    scene.addMaterial(QStringLiteral("A"), {255, 0, 0});
    scene.addMaterial(QStringLiteral("B"), {0, 255, 0});
    const QByteArray file = exportScene(scene);
    QVERIFY(!file.isEmpty());

    // The default material takes the number after the listed ones: two materials in the list, so
    // it becomes 67108867.
    const Objects objects = {{"Geometry", 50331649}, {"Model", 33554433}, {"Geometry", 50331650},
                             {"Model", 33554434},    {"Material", 67108865}, {"Material", 67108866},
                             {"Material", 67108867}};
    QCOMPARE(fbxtest::objectHeaders(file), objects);
    QVERIFY(file.contains("\tMaterial: 67108867, \"Material::DefaultMaterial\", \"\" {\r\n"));
    QVERIFY(objectText(file, "Material: 67108867").contains("\"DiffuseColor\", \"Color\", \"\", \"A\",0.6,0.6,0.6"));
    const QList<QByteArray> connections = {"C: \"OO\",33554433,0", "C: \"OO\",33554434,0",
                                           "C: \"OO\",50331649,33554433", "C: \"OO\",50331650,33554434",
                                           "C: \"OO\",67108866,33554433", "C: \"OO\",67108867,33554434"};
    QCOMPARE(fbxtest::connectionLines(file), connections);
    QVERIFY(objectText(file, "Geometry: 50331650").contains("MappingInformationType: \"AllSame\""));
    // The slot counts the materials linked to this mesh, not those in the file. The default is the
    // third material overall but the only one on Plain, hence 0.
    QCOMPARE(arrayValues(file, "Geometry: 50331650", "Materials"), QByteArray("0"));
    QCOMPARE(fbxtest::definitionCounts(file).at("Material"), 3);
}

void TestFbxExport::noDefaultMaterialWhenAllHaveGroups()
{
    SceneFixture scene;
    MeshData grouped = quad(QStringLiteral("Grouped"));
    grouped.rangeEnds = {2};
    grouped.rangeMaterials = {0};
    scene.addMesh(grouped);
    scene.addMaterial(QStringLiteral("Only"), {10, 20, 30});
    const QByteArray file = exportScene(scene);
    QVERIFY(!file.isEmpty());
    // The search covers the whole file, so neither an object nor a link may mention the default
    // once the only mesh has its groups.
    QVERIFY(!file.contains("DefaultMaterial"));
    QCOMPARE(fbxtest::definitionCounts(file).at("Material"), 1);
}

void TestFbxExport::materialGroupsByIndex()
{
    SceneFixture scene;
    MeshData m;
    m.name = QStringLiteral("Strip");
    m.positions = {{{0, 0, 0}}, {{1, 0, 0}}, {{1, 1, 0}}, {{0, 1, 0}}, {{2, 0, 0}}};
    m.triangles = {0, 1, 2, 0, 2, 3, 1, 4, 2};
    // One material index per triangle, in place of ranges. Index 1 is skipped on purpose of the
    // check below: without the gap, slot numbers and material indices would be equal and mixing
    // them up would go unnoticed.
    m.triangleMaterials = {2, 0, 2};
    scene.addMesh(m);
    for (const char *name : {"M0", "M1", "M2"})
        scene.addMaterial(QString::fromLatin1(name), {255, 255, 255});
    const QByteArray file = exportScene(scene);
    QVERIFY(!file.isEmpty());
    QVERIFY(objectText(file, "Geometry: 50331649").contains("MappingInformationType: \"ByPolygon\""));
    // Slots index the linked materials in ascending id order: 0 -> slot 0, 2 -> slot 1.
    QCOMPARE(arrayValues(file, "Geometry: 50331649", "Materials"), QByteArray("1,0,1"));
    const QList<QByteArray> connections = {"C: \"OO\",33554433,0", "C: \"OO\",50331649,33554433",
                                           "C: \"OO\",67108865,33554433", "C: \"OO\",67108867,33554433"};
    QCOMPARE(fbxtest::connectionLines(file), connections);
    QCOMPARE(fbxtest::definitionCounts(file).at("Material"), 3);  // the unused M1 is written all the same
}

void TestFbxExport::materialColour()
{
    SceneFixture scene;
    MeshData m = quad(QStringLiteral("Body"));
    m.rangeEnds = {2};
    m.rangeMaterials = {0};
    scene.addMesh(m);
    scene.addMaterial(QStringLiteral("Orange"), {255, 128, 0});
    const QByteArray file = exportScene(scene);
    // Channels are divided by 255 and written with six significant digits: 128 / 255 = 0.50196078
    // becomes 0.501961.
    QVERIFY(file.contains("\t\t\tP: \"DiffuseColor\", \"Color\", \"\", \"A\",1,0.501961,0\r\n"));
}

void TestFbxExport::uvLayout()
{
    SceneFixture scene;
    MeshData m = quad(QStringLiteral("Body"));
    m.uvSets = {{{{0.25f, 0.75f}}, {{0.5f, 0.75f}}, {{0.5f, 1}}, {{0.25f, 1}}}};
    m.uvLabels = QStringList{QStringLiteral("UVMap")};
    // The layout must not inherit the mesh's placement. These values differ from the ones expected
    // below, so a transform carried over from the mesh would show.
    m.translation = {5, 6, 7};
    m.rotation = {90, 0, 0};
    scene.addMesh(m);
    const QByteArray file = exportScene(scene, true, true);
    QVERIFY(!file.isEmpty());
    // Each vertex is its texture coordinate with z = 0, unscaled; the size comes from the model's
    // transform.
    QCOMPARE(arrayValues(file, "Geometry: 50331649", "Vertices"), QByteArray("0.25,0.75,0,0.5,0.75,0,0.5,1,0,0.25,1,0"));
    const QByteArray model = objectText(file, "Model: 33554433");
    // Together with the scaling of 200 this centres the unit UV square on the origin, from -100 to
    // 100. A u of 0.25 lands at 0.25 * 200 - 100 = -50 and a v of 0.75 at 50.
    QVERIFY(model.contains("\"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",-100,-100,0\r\n"));
    QVERIFY(model.contains("\"Lcl Rotation\", \"Lcl Rotation\", \"\", \"A\",0,0,0\r\n"));
    QVERIFY(model.contains("\"Lcl Scaling\", \"Lcl Scaling\", \"\", \"A\",200,200,200\r\n"));
    QVERIFY(file.contains("P: \"DefaultCamera\", \"KString\", \"\", \"\", \"Producer Front\"\r\n"));
    // The texture coordinates are still the UV set.
    QCOMPARE(arrayValues(file, "LayerElementUV: 0", "UV"), QByteArray("0.25,0.75,0.5,0.75,0.5,1,0.25,1"));
}

void TestFbxExport::uvLayoutOfAMeshWithoutTexcoords()
{
    // It has no layout: it comes out without vertices and without faces,
    // not with faces that point at no vertices; the other mesh is whole.
    SceneFixture scene;
    MeshData body = quad(QStringLiteral("Body"));
    body.uvSets = {{{{0.25f, 0.75f}}, {{0.5f, 0.75f}}, {{0.5f, 1}}, {{0.25f, 1}}}};
    body.uvLabels = QStringList{QStringLiteral("UVMap")};
    scene.addMesh(body);
    scene.addMesh(quad(QStringLiteral("Plate")));
    const QByteArray file = exportScene(scene, true, true);
    QVERIFY(!file.isEmpty());
    QCOMPARE(arrayValues(file, "Geometry: 50331649", "Vertices"), QByteArray("0.25,0.75,0,0.5,0.75,0,0.5,1,0,0.25,1,0"));
    QVERIFY(!arrayValues(file, "Geometry: 50331649", "PolygonVertexIndex").isEmpty());
    const QByteArray plate = objectText(file, "Geometry: 50331650");
    // The two checks after this one expect empty arrays, which a missing geometry would also give,
    // so its presence is established first.
    QVERIFY(!plate.isEmpty());
    QVERIFY2(arrayValues(file, "Geometry: 50331650", "PolygonVertexIndex").isEmpty(), plate.constData());
    QVERIFY(arrayValues(file, "Geometry: 50331650", "Vertices").isEmpty());
}

void TestFbxExport::skeletonWithoutSkin_data()
{
    QTest::addColumn<bool>("skinnedMesh");
    QTest::addColumn<bool>("withSkin");
    // Two ways to the same result: a mesh that carries no weights although skinning is asked for,
    // and a weighted mesh with skinning turned off.
    QTest::newRow("no mesh has skinning info") << false << true;
    QTest::newRow("skeleton preview: WithSkin off") << true << false;
}

void TestFbxExport::skeletonWithoutSkin()
{
    QFETCH(bool, skinnedMesh);
    QFETCH(bool, withSkin);
    SceneFixture scene;
    scene.addBone(QStringLiteral("Root"), 0, -1, {0, 0, 0});
    scene.addBone(QStringLiteral("Arm"), 1, 0, {1, 0, 0});
    MeshData m = quad(QStringLiteral("Body"));
    if (skinnedMesh) {
        m.bonesPerVertex = 1;
        m.blendIndices = {0, 1, 1, 0};
        m.blendWeights = {1, 1, 1, 1};
    }
    scene.addMesh(m);
    const QByteArray file = exportScene(scene, false, withSkin);
    QVERIFY(!file.isEmpty());
    // The bones are written in both cases, without skin, clusters or pose. The scene lists no
    // materials, so the default takes the first material id.
    const Objects objects = {{"NodeAttribute", 16777217}, {"Model", 1},         {"NodeAttribute", 16777218},
                             {"Model", 2},                {"Geometry", 50331649}, {"Model", 33554433},
                             {"Material", 67108865}};
    QCOMPARE(fbxtest::objectHeaders(file), objects);
    const std::map<std::string, int> counts = fbxtest::definitionCounts(file);
    // A kind with no objects must be absent from the definitions, not present with a count of 0.
    QCOMPARE(counts.count("Deformer"), std::size_t(0));
    QCOMPARE(counts.count("Pose"), std::size_t(0));
    QCOMPARE(counts.at("NodeAttribute"), 2);
    // GlobalSettings, three models (two bones and the mesh), one geometry, one material and two
    // bone attributes: 8.
    QCOMPARE(counts.at(""), 1 + 3 + 1 + 1 + 2);
}

void TestFbxExport::boneTransformsRelativeToParent()
{
    SceneFixture scene;
    // Same placement as the parent: nothing relative to it.
    scene.addBone(QStringLiteral("Root"), 0, -1, {3, 4, 5}, {10, 20, 30});
    scene.addBone(QStringLiteral("Twin"), 1, 0, {3, 4, 5}, {10, 20, 30});
    // A parent turned 90 degrees about Z: the child at model-space (10, 0, 0)
    // lies at (0, -10, 0) in the parent's frame, turned back by -90.
    scene.addBone(QStringLiteral("Turned"), 2, -1, {0, 0, 0}, {0, 0, 90});
    scene.addBone(QStringLiteral("Child"), 3, 2, {10, 0, 0}, {0, 0, 0}, {2, 2, 2});
    scene.addMesh(quad(QStringLiteral("Body")));
    const QByteArray file = exportScene(scene);
    QVERIFY(!file.isEmpty());

    const QByteArray root = objectText(file, "\"Model::Root\"");
    QVERIFY(root.contains("\"A\",3,4,5\r\n"));
    QVERIFY(root.contains("\"Lcl Rotation\", \"Lcl Rotation\", \"\", \"A\",10,20,30\r\n"));
    const QByteArray twin = objectText(file, "\"Model::Twin\"");
    // Exact text again: a rounding remainder or a "-0" from multiplying by the parent's inverse
    // would fail here.
    QVERIFY2(twin.contains("\"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",0,0,0\r\n"), twin.constData());
    QVERIFY2(twin.contains("\"Lcl Rotation\", \"Lcl Rotation\", \"\", \"A\",0,0,0\r\n"), twin.constData());
    QVERIFY(twin.contains("\"Lcl Scaling\", \"Lcl Scaling\", \"\", \"A\",1,1,1\r\n"));
    const QByteArray child = objectText(file, "\"Model::Child\"");
    QVERIFY2(child.contains("\"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",0,-10,0\r\n"), child.constData());
    QVERIFY2(child.contains("\"Lcl Rotation\", \"Lcl Rotation\", \"\", \"A\",0,0,-90\r\n"), child.constData());
    // The parent has a scale of 1, so the child's factor of 2 stays as it is.
    QVERIFY(child.contains("\"Lcl Scaling\", \"Lcl Scaling\", \"\", \"A\",2,2,2\r\n"));
}

void TestFbxExport::influencesPastTheSkeleton()
{
    // Blend index 7 with a weight, in a skeleton of two bones: the reader
    // says eight bones, the export writes clusters for the two that exist.
    SceneFixture scene;
    scene.addBone(QStringLiteral("A"), 0, -1, {0, 0, 0});
    scene.addBone(QStringLiteral("B"), 1, 0, {0, 1, 0});
    MeshData m = quad(QStringLiteral("Body"));
    m.bonesPerVertex = 1;
    // One influence per vertex: vertex 0 follows bone 0 and vertex 2 bone 1, while vertices 1 and
    // 3 name the bone that does not exist. They end up in neither cluster, and the export still
    // succeeds.
    m.blendIndices = {0, 7, 1, 7};
    m.blendWeights = {1, 1, 1, 1};
    scene.addMesh(m);
    const QByteArray file = exportScene(scene);
    QVERIFY(!file.isEmpty());
    const Objects objects = {{"NodeAttribute", 16777217}, {"Model", 1},           {"NodeAttribute", 16777218},
                             {"Model", 2},                {"Geometry", 50331649},  {"Model", 33554433},
                             {"Deformer", 134217729},     {"Deformer", 150994945}, {"Deformer", 150994946},
                             {"Pose", 117440513},         {"Material", 67108865}};
    QCOMPARE(fbxtest::objectHeaders(file), objects);
    QCOMPARE(arrayValues(file, "Deformer: 150994945", "Indexes"), QByteArray("0"));
    QCOMPARE(arrayValues(file, "Deformer: 150994946", "Indexes"), QByteArray("2"));
}

void TestFbxExport::attributesAndNames()
{
    SceneFixture scene;
    // The name holds a two-byte UTF-8 letter, quotes and a line break. The letter and the space
    // pass through unchanged, while a quote becomes FBXASC034 and a line feed FBXASC010, the
    // numbers being their decimal ASCII codes. Left as they are, they would break the quoted name
    // in the header.
    MeshData m = quad(QString::fromUtf8("K\xC3\xB6rper \"front\"\nline"));
    m.normals = {{{0, 0, 1}}, {{0, 0, 1}}, {{0, 0, 1}}, {{0, 0, 1}}};
    m.uvSets = {{{{0, 0}}, {{1, 0}}, {{1, 1}}, {{0, 1}}}, {{{0, 0}}, {{2, 0}}, {{2, 2}}, {{0, 2}}}};
    m.uvLabels = QStringList{QStringLiteral("base"), QStringLiteral("detail")};
    // The last colour is white with alpha 0, so its group 1,1,1,0 shows that alpha is written as
    // the fourth value and not forced to 1.
    m.colors = {{{255, 0, 0, 255}}, {{0, 255, 0, 255}}, {{0, 0, 255, 255}}, {{255, 255, 255, 0}}};
    m.translation = {1, 2, 3};
    m.rotation = {0, 90, 0};
    m.scaling = {2, 2, 2};
    scene.addMesh(m);
    const QByteArray file = exportScene(scene);
    QVERIFY(!file.isEmpty());
    QVERIFY(file.contains("\tModel: 33554433, \"Model::K\xC3\xB6rper FBXASC034frontFBXASC034FBXASC010line\", \"Mesh\" {\r\n"));
    const QByteArray model = objectText(file, "Model: 33554433");
    QVERIFY(model.contains("\"A\",1,2,3\r\n"));
    QVERIFY(model.contains("\"Lcl Rotation\", \"Lcl Rotation\", \"\", \"A\",0,90,0\r\n"));
    QVERIFY(model.contains("\"Lcl Scaling\", \"Lcl Scaling\", \"\", \"A\",2,2,2\r\n"));
    // The positions stay as given. The placement is stored on the model only; applying it here as
    // well would move the mesh twice.
    QCOMPARE(arrayValues(file, "Geometry: 50331649", "Vertices"), QByteArray("0,0,0,1,0,0,1,1,0,0,1,0"));
    QCOMPARE(arrayValues(file, "Geometry: 50331649", "Normals"), QByteArray("0,0,1,0,0,1,0,0,1,0,0,1"));
    QCOMPARE(arrayValues(file, "Geometry: 50331649", "Colors"), QByteArray("1,0,0,1,0,1,0,1,0,0,1,1,1,1,1,0"));
    QCOMPARE(arrayValues(file, "LayerElementUV: 1", "UV"), QByteArray("0,0,2,0,2,2,0,2"));
    QVERIFY(file.contains("\t\tLayerElementUV: 1 {\r\n\t\t\tVersion: 101\r\n\t\t\tName: \"detail\"\r\n"));
    // The second UV set needs a layer of its own, since a layer refers to one UV element.
    QVERIFY(file.contains("\t\tLayer: 1 {\r\n"));
}

namespace {

// A quad with normals in `scene`; its source written, its path returned.
QString addCheckedQuad(SceneFixture &scene, const QString &name)
{
    // This only prepares the scene and the file; the caller runs the check itself and then uses
    // the returned path to remove or replace the source.
    MeshData m = quad(name);
    m.normals = {{{0, 0, 1}}, {{0, 0, 1}}, {{0, 0, 1}}, {{0, 0, 1}}};
    scene.addMesh(m);
    return scene.writeSource();
}

}  // namespace

void TestFbxExport::unreadableSourceFailsTheExport()
{
    // The source disappears between the check and the export: the polygons
    // the check decoded cannot be decoded again, and a file without them
    // would be a wrong file reported as done. The export fails; an old file
    // stays.
    SceneFixture scene;
    const QString source = addCheckedQuad(scene, QStringLiteral("Gone"));
    CMeshExtractor engine;
    // The check has to run while the source still exists. Its result is what the export is given
    // further down.
    const CheckResult checked = checkListForExport(engine, scene.list());
    QVERIFY2(checked, qPrintable(checked.message()));
    QVERIFY(QFile::remove(source));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.fbx"));
    // An older file at the target makes it visible whether a failed export touches it.
    QVERIFY(writeBytes(path, "old"));
    QString error;
    QVERIFY(!exportSceneFile(checked.value(), path, SceneFormat::FbxText, SceneOptions(), &error));
    QVERIFY2(error.contains(QStringLiteral("could not be decoded")), qPrintable(error));
    QCOMPARE(fbxtest::readAll(path), QByteArray("old"));
}

void TestFbxExport::sourceChangedBetweenReads_data()
{
    // The format travels as an int, which test tables handle without registration, and is cast
    // back in the test. The four formats share one test body because the rule is the same for
    // each.
    QTest::addColumn<int>("format");
    QTest::newRow("fbx") << int(SceneFormat::FbxText);
    QTest::newRow("fbx-binary") << int(SceneFormat::FbxBinary);
    QTest::newRow("glb") << int(SceneFormat::Glb);
    QTest::newRow("gltf") << int(SceneFormat::Gltf);
}

void TestFbxExport::sourceChangedBetweenReads()
{
    // Another program replaces the source with a file of the same size
    // between two of the export's reads: each read on its own is whole, but
    // the output would mix two files. One snapshot of the source for the
    // whole job catches it; nothing is written.
    QFETCH(int, format);
    SceneFixture scene;
    const QString source = addCheckedQuad(scene, QStringLiteral("Swapped"));
    CMeshExtractor engine;
    const CheckResult checked = checkListForExport(engine, scene.list());
    QVERIFY2(checked, qPrintable(checked.message()));
    const QByteArray original = fbxtest::readAll(source);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.") + sceneFormatName(SceneFormat(format)));
    QVERIFY(writeBytes(path, "old"));
    int opens = 0;
    // Set after the check, so only the export's reads are counted. The `||` skips the increment
    // for other files, and from the third open on the count is no longer 2, so the swap happens
    // once, at the second open of the source.
    safeio::setSourceOpenHookForTesting([&](const QString &opened) {
        if (opened != source || ++opens != 2)
            return;
        // A new file of the same size renamed over the source.
        QByteArray other = original;
        // XOR with a non-zero value changes each byte and keeps the length, so the size alone
        // cannot give the swap away.
        for (char &c : other)
            c = static_cast<char>(c ^ 0x5A);
        // Written beside the source and then renamed over it, so the path leads to a new file
        // while a handle already open keeps reading the old one. QFile::rename would refuse to
        // replace an existing file, hence the C function.
        const QString replacement = source + QStringLiteral(".new");
        writeBytes(replacement, other);
        ::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(source).constData());
    });
    QString error;
    const bool written = exportSceneFile(checked.value(), path, SceneFormat(format), SceneOptions(), &error);
    // Taken out before the first QVERIFY: a failing one returns at once, and the hook would be
    // left holding references to locals that are gone.
    safeio::setSourceOpenHookForTesting(nullptr);
    // Without a second open the swap never took place and the checks below would say nothing about
    // it.
    QVERIFY(opens >= 2);
    QVERIFY(!written);
    QVERIFY2(error.contains(safeio::sourceChangedText()), qPrintable(error));
    QCOMPARE(fbxtest::readAll(path), QByteArray("old"));
    // Hidden files are listed too, so a temporary file left behind by the failed export would be
    // noticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
}

void TestFbxExport::outputNotCreatable()
{
    SceneFixture scene;
    scene.addMesh(quad(QStringLiteral("Body")));
    scene.writeSource();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("no/such/folder/out.fbx"));
    CMeshExtractor engine;
    // The prefix names the stage that failed: "export failed:" here, "check:" when the list is
    // refused beforehand. The export does not create missing folders.
    QCOMPARE(fbxtest::checkAndExport(engine, scene.list(), path),
             QStringLiteral("export failed: cannot create %1: No such file or directory").arg(path));
    QVERIFY(!QFile::exists(path));
}

void TestFbxExport::indexOutOfRangeIsRefused()
{
    SceneFixture scene;
    MeshData m = quad(QStringLiteral("Body"));
    m.triangles = {0, 1, 2, 0, 2, 4};  // vertex 4 of a mesh of 4
    scene.addMesh(m);
    scene.writeSource();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.fbx"));
    CMeshExtractor engine;
    const QString error = fbxtest::checkAndExport(engine, scene.list(), path);
    // Valid indices for four vertices are 0 to 3, so 4 is the first one past the end. The refusal
    // comes from the check, so no output file is started.
    QCOMPARE(error, QStringLiteral("check: Mesh \"Body\": polygon vertex index 4 is out of range (vertex count 4)!"));
    QVERIFY(!QFile::exists(path));
}

void TestFbxExport::duplicateBoneInfluencesAreMerged()
{
    // Vertex 0 names bone 0 twice: one entry in the cluster, the weights summed.
    SceneFixture scene;
    scene.addBone(QStringLiteral("Root"), 0, -1, {0, 0, 0});
    scene.addBone(QStringLiteral("Tip"), 1, 0, {0, 1, 0});
    MeshData m = quad(QStringLiteral("Body"));
    m.bonesPerVertex = 2;
    // Vertex 2 does the same with bone 1, 0.5 + 0.5 = 1, and vertex 3 names its bones in reverse
    // order. Bone 0 therefore gets 1, 0.25 and 0.25 on vertices 0, 1 and 3, and bone 1 gets 0.75,
    // 1 and 0.75 on vertices 1, 2 and 3.
    m.blendIndices = {0, 0, 0, 1, 1, 1, 1, 0};
    m.blendWeights = {0.5f, 0.5f, 0.25f, 0.75f, 0.5f, 0.5f, 0.75f, 0.25f};
    scene.addMesh(m);
    const QByteArray file = exportScene(scene);
    QVERIFY(!file.isEmpty());
    QCOMPARE(arrayValues(file, "Deformer: 150994945", "Indexes"), QByteArray("0,1,3"));
    QCOMPARE(arrayValues(file, "Deformer: 150994945", "Weights"), QByteArray("1,0.25,0.25"));
    QCOMPARE(arrayValues(file, "Deformer: 150994946", "Indexes"), QByteArray("1,2,3"));
    QCOMPARE(arrayValues(file, "Deformer: 150994946", "Weights"), QByteArray("0.75,1,0.75"));
}

void TestFbxExport::twoMeshesSkinnedByOneBone()
{
    // Both meshes are skinned by bone 0: each gets its own cluster, numbered
    // in the order they are written, each linked to its own skin.
    SceneFixture scene;
    scene.addBone(QStringLiteral("Root"), 0, -1, {0, 0, 0});
    for (const char *name : {"Body", "Head"}) {
        MeshData m = quad(QString::fromLatin1(name));
        m.bonesPerVertex = 1;
        m.blendIndices = {0, 0, 0, 0};
        m.blendWeights = {1, 1, 1, 1};
        scene.addMesh(m);
    }
    const QByteArray file = exportScene(scene);
    QVERIFY(!file.isEmpty());
    const QList<QByteArray> links = fbxtest::connectionLines(file);
    // The one bone, model 1, is linked to both clusters, and each cluster to a different skin.
    // Only the presence of these lines is tested, not their order.
    for (const QByteArray &link :
         {QByteArray("C: \"OO\",150994945,134217729"), QByteArray("C: \"OO\",1,150994945"),
          QByteArray("C: \"OO\",150994946,134217730"), QByteArray("C: \"OO\",1,150994946")})
        QVERIFY2(links.contains(link), link.constData());
    // Skins and clusters share the Deformer kind: two of each.
    QCOMPARE(fbxtest::definitionCounts(file).at("Deformer"), 4);
}

void TestFbxExport::texturePathsFollowTheWrittenFile()
{
    // The list names its textures relative to its folder; the file is
    // written two folders away from it.
    SceneFixture scene;
    scene.addMesh(quad(QStringLiteral("Body")));
    scene.addMaterial(QStringLiteral("Skin"), {255, 255, 255}, QStringLiteral("textures\\skin.png"));
    scene.list().MeshParamSets[0].HasMaterialGroups = false;
    scene.writeSource();
    QTemporaryDir dir;
    // The folder is only named, not created, and neither is the texture: the paths are worked out
    // without the image being there.
    const QString listFolder = dir.filePath(QStringLiteral("lists"));
    const QString path = dir.filePath(QStringLiteral("out/fbx/body.fbx"));
    // The target folder has to exist before the export, which does not make it.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    CMeshExtractor engine;
    QCOMPARE(fbxtest::checkAndExport(engine, scene.list(), path, false, true, listFolder), QString());
    const QByteArray file = fbxtest::readAll(path);
    const QByteArray absolute = QDir(listFolder).filePath(QStringLiteral("textures/skin.png")).toUtf8();
    // The key is spelled "Filename" in one object and "FileName" in the other, and the search is
    // case-sensitive, so both are tested. The backslash from the list comes out as a forward
    // slash.
    QVERIFY(file.contains("\t\tFilename: \"" + absolute + "\"\r\n"));
    QVERIFY(file.contains("\t\tFileName: \"" + absolute + "\"\r\n"));
    // From out/fbx two steps up lead to the common folder, then down through lists to the texture.
    // The video and the texture object each carry the line, hence 2.
    QCOMPARE(file.count("\t\tRelativeFilename: \"../../lists/textures/skin.png\"\r\n"), 2);
    // The list keeps its own name for the texture.
    QCOMPARE(scene.list().Materials[0].DiffuseMap->FileName, QStringLiteral("textures\\skin.png"));
}

// Runs on QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestFbxExport)
#include "test_fbx_export.moc"
