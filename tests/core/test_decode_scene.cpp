// The scene decoder on its own, through a sink that records what it is
// handed: the scene-wide part, the meshes in order and one at a time, face
// ranges (one face size without starts), per-face materials (none stored for
// one material), merged influences, the single-mesh option, a sink that
// refuses, and a sink that takes the arrays one at a time in its own order.
#include "extract/checked_list.h"
#include "fbx/fbx_matrix.h"
#include "scene/decode_scene.h"

#include "fbx_scene_fixture.h"

#include <QtTest>

#include <cmath>

// Runs the scene decoder on small scenes built in memory and compares what a sink received with
// values written out by hand. A test fills a SceneFixture, writes its source, passes the list
// through checkListForExport and hands the checked value to decodeScene; the sink keeps the
// meshes, so they can be examined after decoding has ended. decodeOne wraps that path for the
// tests that need a single mesh, and edits to the fixture's list have to be made before it is
// called. The source frame test goes another way: it calls Scene::SourceFrame directly and checks
// it against matrices composed in the test. The metatype declarations let the two types serve as
// columns of the data tables.
Q_DECLARE_METATYPE(std::vector<Scene::MeshPart>)
Q_DECLARE_METATYPE(Scene::Vector3)

using fbxtest::MeshData;
using fbxtest::SceneFixture;

namespace {

// Moves each accepted mesh out of the decoder's hands and logs the calls by name, so a test can
// check both the content and the order of the calls.
class RecordingSink : public SceneSink {
public:
    // Compared with the number of meshes kept so far, so the default of -1 matches no call and
    // every mesh is accepted.
    int refuseMesh = -1;  // mesh call (0-based) that returns false
    std::vector<QString> calls;
    Scene::SceneInfo info;
    std::vector<Scene::Mesh> meshes;

    bool begin(const Scene::SceneInfo &i) override
    {
        calls.push_back(QStringLiteral("begin"));
        info = i;
        return true;
    }
    bool mesh(Scene::Mesh &m) override
    {
        // Logged before the refusal is decided, so a refused mesh appears in `calls` but not in
        // `meshes`. The name also has to be read before the move below empties `m`.
        calls.push_back(QStringLiteral("mesh ") + m.Name);
        // The count of kept meshes equals the index of this call as long as the earlier ones were
        // accepted. With refuseMesh 1, the first mesh finds a size of 0 and is kept; the second
        // finds 1 and is refused.
        if (static_cast<int>(meshes.size()) == refuseMesh)
            return false;
        meshes.push_back(std::move(m));
        return true;
    }
    bool finish() override
    {
        calls.push_back(QStringLiteral("finish"));
        return true;
    }
    QString errorString() const override { return QStringLiteral("refused"); }
};

// The one mesh of `scene`, decoded whole.
Scene::Mesh decodeOne(SceneFixture &scene)
{
    scene.writeSource();
    CMeshExtractor engine;
    const CheckResult checked = checkListForExport(engine, scene.list());
    // QVERIFY2 returns without a value when it fails, so it can't be used in a function that
    // returns a mesh. The reason is printed instead, and the caller's comparisons then run against
    // a default-constructed mesh.
    if (!checked) {
        qWarning("check failed: %s", qPrintable(checked.message()));
        return Scene::Mesh();
    }
    RecordingSink sink;
    // The size test comes second and protects front(), which is undefined on an empty vector. A
    // scene with more than one mesh also ends here, with a default-constructed mesh.
    if (!decodeScene(checked.value(), SceneOptions(), sink) || sink.meshes.size() != 1)
        return Scene::Mesh();
    return std::move(sink.meshes.front());
}

// Takes the arrays through streamMesh in `order`, one part at a time, and
// keeps what each gave.
class StreamingSink : public SceneSink {
public:
    // A part may appear more than once and is then loaded again; a part left out is not asked for.
    std::vector<Scene::MeshPart> order;
    Scene::Mesh taken;

    bool begin(const Scene::SceneInfo &) override { return true; }
    bool mesh(Scene::Mesh &) override { return false; }  // never called: the parts are streamed
    // Each load fills its part of `m` in place, so `m` is moved to `taken` only after the whole
    // order has been worked through.
    bool streamMesh(Scene::Mesh &m, Scene::MeshArrays &arrays) override
    {
        for (const Scene::MeshPart part : order) {
            if (part != Scene::MeshPart::UVSet) {
                arrays.load(m, part);
                continue;
            }
            // With two sets this asks for 0, 1 and 2, and with none it still asks for 0. The size
            // is read again on each pass, so the loop ends only because a load past the last set
            // adds no set.
            for (std::size_t s = 0; s <= m.UVSets.size(); ++s)  // one past the sets: nothing
                arrays.load(m, part, s);
        }
        taken = std::move(m);
        return true;
    }
    bool finish() override { return true; }
    QString errorString() const override { return QString(); }
};

// A unit square in the z = 0 plane, cut along the diagonal from vertex 0 to vertex 2. It has no
// normals, bones or materials; tests add what they need, and any indices they replace must stay
// within 0 to 3.
MeshData quad(const QString &name)
{
    MeshData m;
    m.name = name;
    m.positions = {{{0, 0, 0}}, {{1, 0, 0}}, {{1, 1, 0}}, {{0, 1, 0}}};
    m.triangles = {0, 1, 2, 0, 2, 3};
    return m;
}

}  // namespace

// Qt Test runs the private slots as tests, except that a slot ending in _data fills the table for
// the slot of the same name without the suffix, which then runs once per row. Renaming one of a
// pair means renaming the other.
class TestDecodeScene : public QObject {
    Q_OBJECT
private slots:
    void decodesTheWholeList();
    void faceRanges_data();
    void faceRanges();
    void faceMaterials_data();
    void faceMaterials();
    void streamedPartsMatchTheWholeMesh_data();
    void streamedPartsMatchTheWholeMesh();
    void singleMeshAndRefusingSink();
    void reversedSetsOnly_data();
    void reversedSetsOnly();
    void sourceFrameKeepsTheScene_data();
    void sourceFrameKeepsTheScene();
};

void TestDecodeScene::decodesTheWholeList()
{
    SceneFixture scene;
    // Root stands at the origin, so Tip's bind translation is 2 in y whether it is counted from
    // its parent or from the scene's origin.
    scene.addBone(QStringLiteral("Root"), 0, -1, {0, 0, 0});
    scene.addBone(QStringLiteral("Tip"), 1, 0, {0, 2, 0});
    MeshData body = quad(QStringLiteral("Body"));
    body.bonesPerVertex = 2;
    // Vertex 0 names bone 0 twice; vertex 2 names bone 1 before bone 0.
    body.blendIndices = {0, 0, 0, 1, 1, 0, 1, 1};
    // Two weights per vertex, matching the index pairs above: vertex 0 gives bone 0 twice 0.5,
    // which merges to 1.0, and vertex 3 gives bone 1 the weights 1 and 0, which leaves a single
    // influence of 1.0. Eight pairs thus become six influences.
    body.blendWeights = {0.5f, 0.5f, 0.75f, 0.25f, 0.5f, 0.5f, 1, 0};
    // The first triangle takes material 1 and the second material 0, so the expected UsedMaterials
    // {0, 1} shows ascending order rather than order of first use.
    body.triangleMaterials = {1, 0};
    scene.addMesh(body);
    scene.addMesh(quad(QStringLiteral("Plain")));
    scene.addMaterial(QStringLiteral("Skin"), {255, 0, 0}, QStringLiteral("tex/skin.png"), 0);
    scene.addMaterial(QStringLiteral("Cloth"), {0, 255, 0});
    scene.writeSource();

    CMeshExtractor engine;
    CheckResult checked = checkListForExport(engine, scene.list());
    QVERIFY2(checked, qPrintable(checked.message()));
    // Set before decoding because the relative texture name is resolved against it: "tex/skin.png"
    // becomes "/lists/tex/skin.png", while ListedName keeps the text as listed. This is why
    // `checked` is not const here.
    checked.value().setListFolder(QStringLiteral("/lists"));
    RecordingSink sink;
    QVERIFY(decodeScene(checked.value(), SceneOptions(), sink));
    QCOMPARE(sink.calls, (std::vector<QString>{"begin", "mesh Body", "mesh Plain", "finish"}));

    const Scene::SceneInfo &info = sink.info;
    QVERIFY(info.HasSkeleton && info.WritesSkin && info.HasTextures);
    QCOMPARE(info.MeshCount, 2);
    QCOMPARE(info.Bones.size(), std::size_t(2));
    QCOMPARE(info.Bones[1].Index, 1);
    QCOMPARE(info.Bones[1].Parent, 0);
    QCOMPARE(info.Bones[1].Bind[13], 2.0);  // column-major translation y
    // The two listed materials plus the default one at index 2, which the mesh without materials
    // of its own refers to further down.
    QCOMPARE(info.Materials.size(), std::size_t(3));
    QCOMPARE(info.Materials[0].DiffuseMap->AbsolutePath, QStringLiteral("/lists/tex/skin.png"));
    QCOMPARE(info.Materials[0].DiffuseMap->ListedName, QStringLiteral("tex/skin.png"));
    QVERIFY(info.Materials[2].IsDefault);

    const Scene::Mesh &b = sink.meshes[0];
    QCOMPARE(b.vertexCount(), std::size_t(4));
    // Triangles only: one face size, no starts.
    QCOMPARE(b.FaceSize, 3);
    QVERIFY(b.FaceStarts.empty());
    QCOMPARE(b.polygonCount(), std::size_t(2));
    QCOMPARE(b.faceStart(1), std::int64_t(3));
    QCOMPARE(b.faceEnd(1), std::int64_t(6));
    QCOMPARE(b.FaceVertices, (std::vector<std::int32_t>{0, 1, 2, 0, 2, 3}));
    QCOMPARE(b.FaceMaterials, (std::vector<std::int32_t>{1, 0}));
    QCOMPARE(b.faceMaterial(0), 1);
    QCOMPARE(b.UsedMaterials, (std::vector<int>{0, 1}));
    QVERIFY(!b.AllSameMaterial);
    QVERIFY(b.Skinned);
    // Flattened to tuples so that one comparison covers vertex, bone, weight and order. The vector
    // comparison is exact, which works because 0.25, 0.5, 0.75 and 1 are represented exactly in
    // both float and double.
    std::vector<std::tuple<int, int, double>> influences;
    for (const Scene::Influence &i : b.Influences)
        influences.emplace_back(i.Vertex, i.Bone, i.Weight);
    // Merged per (vertex, bone), sorted by vertex then bone, zero weights left out.
    QCOMPARE(influences, (std::vector<std::tuple<int, int, double>>{
                             {0, 0, 1.0}, {1, 0, 0.75}, {1, 1, 0.25}, {2, 0, 0.5}, {2, 1, 0.5}, {3, 1, 1.0}}));

    const Scene::Mesh &p = sink.meshes[1];
    QVERIFY(p.AllSameMaterial);
    // One material: nothing stored per face.
    QVERIFY(p.FaceMaterials.empty());
    QCOMPARE(p.UsedMaterials, (std::vector<int>{2}));
    QCOMPARE(p.faceMaterial(0), 2);
    QCOMPARE(p.faceMaterial(1), 2);
    QVERIFY(!p.Skinned);
}

// A negative entry closes a polygon and holds the complement of its last vertex: ~2 is -3, and
// complementing again gives 2. A face size of 0 stands for mixed sizes, and the starts then have
// one entry more than there are faces: a quad and a triangle give 0, 4 and the closing 7.
void TestDecodeScene::faceRanges_data()
{
    QTest::addColumn<std::vector<int>>("polygons");  // the FBX form: last index complemented
    QTest::addColumn<int>("faceSize");
    QTest::addColumn<std::vector<std::int32_t>>("faceStarts");
    QTest::addColumn<std::vector<std::int32_t>>("faceVertices");
    QTest::newRow("one triangle: one face size") << std::vector<int>{0, 1, ~2} << 3 << std::vector<std::int32_t>{}
                                                 << std::vector<std::int32_t>{0, 1, 2};
    // The second quad closes on vertex 0, stored as ~0, which is -1. Plain negation could not mark
    // that vertex, since -0 is 0.
    QTest::newRow("quads: one face size") << std::vector<int>{0, 1, 2, ~3, 3, 2, 1, ~0} << 4
                                          << std::vector<std::int32_t>{}
                                          << std::vector<std::int32_t>{0, 1, 2, 3, 3, 2, 1, 0};
    QTest::newRow("a quad and a triangle keep their starts")
        << std::vector<int>{0, 1, 2, ~3, 0, 2, ~3} << 0 << std::vector<std::int32_t>{0, 4, 7}
        << std::vector<std::int32_t>{0, 1, 2, 3, 0, 2, 3};
    // The first two faces agree in size and only the third differs, yet the starts must cover the
    // earlier faces as well: 0, 3, 6 and the closing 10.
    QTest::newRow("sizes that differ only at the end keep their starts")
        << std::vector<int>{0, 1, ~2, 1, 2, ~3, 0, 1, 2, ~3} << 0 << std::vector<std::int32_t>{0, 3, 6, 10}
        << std::vector<std::int32_t>{0, 1, 2, 1, 2, 3, 0, 1, 2, 3};
}

void TestDecodeScene::faceRanges()
{
    QFETCH(std::vector<int>, polygons);
    QFETCH(int, faceSize);
    QFETCH(std::vector<std::int32_t>, faceStarts);
    QFETCH(std::vector<std::int32_t>, faceVertices);
    SceneFixture scene;
    MeshData m = quad(QStringLiteral("Faces"));
    // The expected faces come from these polygons and not from the two triangles that quad() put
    // in the mesh.
    m.polygons = polygons;
    scene.addMesh(m);
    const Scene::Mesh mesh = decodeOne(scene);
    QCOMPARE(mesh.FaceSize, faceSize);
    QCOMPARE(mesh.FaceStarts, faceStarts);
    QCOMPARE(mesh.FaceVertices, faceVertices);
    // The accessors give the same ranges either way.
    std::vector<std::int32_t> starts;
    for (std::size_t f = 0; f < mesh.polygonCount(); ++f) {
        starts.push_back(static_cast<std::int32_t>(mesh.faceStart(f)));
        QVERIFY(mesh.faceSize(f) >= 3);
    }
    // The closing end is added so the list has the same shape as FaceStarts. Without faces it is
    // 0, because polygonCount() - 1 would wrap around in an unsigned type.
    starts.push_back(static_cast<std::int32_t>(mesh.polygonCount() == 0 ? 0 : mesh.faceEnd(mesh.polygonCount() - 1)));
    // With a single face size the expected starts are multiples of it: two quads give 0, 4, 8, the
    // last from the `<=`. This overwrites the fetched column, so it has to come after the
    // comparison with mesh.FaceStarts.
    if (faceStarts.empty())
        for (std::size_t f = 0; f <= mesh.polygonCount(); ++f)
            faceStarts.push_back(static_cast<std::int32_t>(f) * faceSize);
    QCOMPARE(starts, faceStarts);
}

void TestDecodeScene::faceMaterials_data()
{
    QTest::addColumn<std::vector<int>>("rangeEnds");
    QTest::addColumn<std::vector<int>>("rangeMaterials");
    QTest::addColumn<std::vector<int>>("triangleMaterials");
    QTest::addColumn<bool>("allSame");
    QTest::addColumn<std::vector<std::int32_t>>("stored");  // FaceMaterials
    QTest::addColumn<std::vector<std::int32_t>>("perFace");  // faceMaterial(f)
    // A value streamed into a row must have exactly its column's type, so empty cells are written
    // as typed vectors too.
    const std::vector<int> none;
    // Materials 0 and 1 of the list; 2 is the default material.
    QTest::newRow("no groups: the default material, nothing stored")
        << none << none << none << true << std::vector<std::int32_t>{} << std::vector<std::int32_t>{2, 2, 2};
    QTest::newRow("one range of one material: nothing stored")
        << std::vector<int>{3} << std::vector<int>{1} << none << true << std::vector<std::int32_t>{}
        << std::vector<std::int32_t>{1, 1, 1};
    // AllSameMaterial is expected to be false although both ranges name material 1: it is true
    // only in the rows with no groups or a single range. Whether FaceMaterials is stored depends
    // instead on the materials that result, so it stays empty here.
    QTest::newRow("two ranges of one material: nothing stored")
        << std::vector<int>{1, 3} << std::vector<int>{1, 1} << none << false << std::vector<std::int32_t>{}
        << std::vector<std::int32_t>{1, 1, 1};
    // Range ends are exclusive face indices: ends 1 and 3 put face 0 in the first range and faces
    // 1 and 2 in the second, so materials {1, 0} spread to 1, 0, 0.
    QTest::newRow("two ranges of two materials: one per face")
        << std::vector<int>{1, 3} << std::vector<int>{1, 0} << none << false << std::vector<std::int32_t>{1, 0, 0}
        << std::vector<std::int32_t>{1, 0, 0};
    QTest::newRow("per-face ids of one material: nothing stored")
        << none << none << std::vector<int>{0, 0, 0} << false << std::vector<std::int32_t>{}
        << std::vector<std::int32_t>{0, 0, 0};
    QTest::newRow("per-face ids of two materials: one per face")
        << none << none << std::vector<int>{0, 1, 0} << false << std::vector<std::int32_t>{0, 1, 0}
        << std::vector<std::int32_t>{0, 1, 0};
}

void TestDecodeScene::faceMaterials()
{
    QFETCH(std::vector<int>, rangeEnds);
    QFETCH(std::vector<int>, rangeMaterials);
    QFETCH(std::vector<int>, triangleMaterials);
    QFETCH(bool, allSame);
    QFETCH(std::vector<std::int32_t>, stored);
    QFETCH(std::vector<std::int32_t>, perFace);
    SceneFixture scene;
    MeshData m = quad(QStringLiteral("Materials"));
    // Three faces allow ranges of unequal length, so a range end taken for a length or an
    // inclusive index would show.
    m.triangles = {0, 1, 2, 0, 2, 3, 0, 1, 3};
    m.rangeEnds = rangeEnds;
    m.rangeMaterials = rangeMaterials;
    m.triangleMaterials = triangleMaterials;
    scene.addMesh(m);
    scene.addMaterial(QStringLiteral("Stone"), {100, 100, 100});
    scene.addMaterial(QStringLiteral("Moss"), {0, 200, 0});
    const Scene::Mesh mesh = decodeOne(scene);
    QCOMPARE(mesh.polygonCount(), std::size_t(3));
    QCOMPARE(mesh.AllSameMaterial, allSame);
    QCOMPARE(mesh.FaceMaterials, stored);
    // Read through the accessor, which must give each face its material even where FaceMaterials
    // is empty.
    std::vector<std::int32_t> materials;
    for (std::size_t f = 0; f < mesh.polygonCount(); ++f)
        materials.push_back(mesh.faceMaterial(f));
    QCOMPARE(materials, perFace);
}

void TestDecodeScene::streamedPartsMatchTheWholeMesh_data()
{
    using P = Scene::MeshPart;
    QTest::addColumn<std::vector<Scene::MeshPart>>("order");
    QTest::newRow("the order of an FBX geometry")
        << std::vector<P>{P::Positions, P::Faces, P::Normals, P::Binormals, P::Tangents, P::Colors, P::UVSet,
                          P::Materials, P::Influences};
    // The material groups need the polygons decoded: the decoder does that itself.
    QTest::newRow("materials before faces")
        << std::vector<P>{P::Materials, P::Influences, P::UVSet, P::Colors, P::Normals, P::Faces, P::Positions};
    // Loading again must not append: the mesh has 6 face indices and 4 influences, and a second
    // load that added to the first would leave 12 and 8.
    QTest::newRow("a part taken twice replaces what it gave")
        << std::vector<P>{P::Faces, P::Materials, P::Faces, P::Materials, P::Positions, P::Positions, P::Normals,
                          P::Colors, P::UVSet, P::UVSet, P::Influences, P::Influences};
}

void TestDecodeScene::streamedPartsMatchTheWholeMesh()
{
    QFETCH(std::vector<Scene::MeshPart>, order);
    SceneFixture scene;
    scene.addBone(QStringLiteral("Root"), 0, -1, {0, 0, 0});
    MeshData body = quad(QStringLiteral("Body"));
    body.normals = {{{0, 0, 1}}, {{0, 0, 1}}, {{0, 0, 1}}, {{0, 0, 1}}};
    body.colors = {{{255, 0, 0, 255}}, {{0, 255, 0, 255}}, {{0, 0, 255, 255}}, {{9, 9, 9, 9}}};
    // The two sets differ in both values and labels, so a load that mixed up the set index would
    // not match.
    body.uvSets = {{{{0, 0}}, {{1, 0}}, {{1, 1}}, {{0, 1}}}, {{{0.5f, 0}}, {{1, 0.5f}}, {{0.5f, 1}}, {{0, 0.5f}}}};
    body.uvLabels = QStringList{QStringLiteral("base"), QStringLiteral("detail")};
    body.bonesPerVertex = 1;
    body.blendIndices = {0, 0, 0, 0};
    body.blendWeights = {1, 1, 1, 1};
    body.triangleMaterials = {1, 0};
    scene.addMesh(body);
    scene.addMaterial(QStringLiteral("Stone"), {100, 100, 100});
    scene.addMaterial(QStringLiteral("Moss"), {0, 200, 0});
    scene.writeSource();
    CMeshExtractor engine;
    const CheckResult checked = checkListForExport(engine, scene.list());
    QVERIFY2(checked, qPrintable(checked.message()));
    // The same checked list is decoded twice; this run, which takes each mesh whole, is the
    // reference for the streamed one.
    RecordingSink whole;
    QVERIFY(decodeScene(checked.value(), SceneOptions(), whole));
    StreamingSink streamed;
    streamed.order = order;
    QVERIFY(decodeScene(checked.value(), SceneOptions(), streamed));

    const Scene::Mesh &a = whole.meshes.at(0);
    const Scene::Mesh &b = streamed.taken;
    QCOMPARE(b.Name, a.Name);
    QCOMPARE(b.Positions, a.Positions);
    QCOMPARE(b.Normals, a.Normals);
    QCOMPARE(b.Colors, a.Colors);
    // A failed comparison leaves the test at once, so the loop below can't index past the end of
    // the streamed sets.
    QCOMPARE(b.UVSets.size(), a.UVSets.size());
    for (std::size_t s = 0; s < a.UVSets.size(); ++s) {
        QCOMPARE(b.UVSets[s].Label, a.UVSets[s].Label);
        QCOMPARE(b.UVSets[s].Values, a.UVSets[s].Values);
    }
    QCOMPARE(b.FaceSize, a.FaceSize);
    QCOMPARE(b.FaceStarts, a.FaceStarts);
    QCOMPARE(b.FaceVertices, a.FaceVertices);
    QCOMPARE(b.FaceMaterials, a.FaceMaterials);
    // Checked against fixed values as well, because two decodes that both lost the materials would
    // still equal each other.
    QCOMPARE(b.FaceMaterials, (std::vector<std::int32_t>{1, 0}));
    QCOMPARE(b.UsedMaterials, a.UsedMaterials);
    QCOMPARE(b.AllSameMaterial, a.AllSameMaterial);
    QCOMPARE(b.Skinned, a.Skinned);
    QVERIFY(b.Skinned);
    QCOMPARE(b.Influences.size(), a.Influences.size());
}

void TestDecodeScene::singleMeshAndRefusingSink()
{
    SceneFixture scene;
    scene.addMesh(quad(QStringLiteral("A")));
    scene.addMesh(quad(QStringLiteral("B")));
    scene.addMesh(quad(QStringLiteral("C")));
    scene.writeSource();
    CMeshExtractor engine;
    const CheckResult checked = checkListForExport(engine, scene.list());
    QVERIFY2(checked, qPrintable(checked.message()));

    SceneOptions one;
    // Mesh is a 0-based position in the list, so 1 selects B.
    one.Mesh = 1;
    RecordingSink single;
    QVERIFY(decodeScene(checked.value(), one, single));
    QCOMPARE(single.calls, (std::vector<QString>{"begin", "mesh B", "finish"}));
    QCOMPARE(single.info.MeshCount, 1);
    // Index stays the mesh's position in the whole list, even though MeshCount above tells the
    // sink to expect only one mesh.
    QCOMPARE(single.meshes[0].Index, 1);

    RecordingSink refusing;
    refusing.refuseMesh = 1;
    QVERIFY(!decodeScene(checked.value(), SceneOptions(), refusing));
    // The refusal ends the decode: C is not offered and finish is not called.
    QCOMPARE(refusing.calls, (std::vector<QString>{"begin", "mesh A", "mesh B"}));

    // The engine that ran the check can be reused for another list: the
    // checked value keeps its own statistics.
    SceneFixture other;
    // The other list differs in both respects tested below: it has a skeleton and only one mesh.
    // Had the first checked value picked up the later check's statistics, HasSkeleton would turn
    // true.
    other.addBone(QStringLiteral("Root"), 0, -1, {0, 0, 0});
    other.addMesh(quad(QStringLiteral("D")));
    other.writeSource();
    QVERIFY(checkListForExport(engine, other.list()));
    RecordingSink again;
    QVERIFY(decodeScene(checked.value(), SceneOptions(), again));
    QVERIFY(!again.info.HasSkeleton);
    QCOMPARE(again.meshes.size(), std::size_t(3));
}

// Reversing a set reverses the vertex order inside each of its polygons, so 0, 1, 2 becomes 2, 1,
// 0, while the polygons keep their order. A mirror flips each set's own flag: a set that is
// reversed and mirrored comes out as stored. The first set's share has to end on a polygon
// boundary, 3 for a leading triangle and 4 for a leading quad.
void TestDecodeScene::reversedSetsOnly_data()
{
    QTest::addColumn<std::vector<int>>("polygons");  // the FBX form, both sets' indices
    QTest::addColumn<int>("firstSetIndices");        // the first set's share of them
    QTest::addColumn<bool>("reverseFirst");
    QTest::addColumn<bool>("reverseSecond");
    QTest::addColumn<int>("invertAxis");  // InvertAxis as an int
    QTest::addColumn<std::vector<std::int32_t>>("faceVertices");
    const std::vector<int> triangles{0, 1, ~2, 0, 2, ~3};
    QTest::newRow("as stored") << triangles << 3 << false << false << 0
                               << std::vector<std::int32_t>{0, 1, 2, 0, 2, 3};
    QTest::newRow("the first set reversed") << triangles << 3 << true << false << 0
                                            << std::vector<std::int32_t>{2, 1, 0, 0, 2, 3};
    QTest::newRow("the second set reversed") << triangles << 3 << false << true << 0
                                             << std::vector<std::int32_t>{0, 1, 2, 3, 2, 0};
    QTest::newRow("mirrored: every set reversed") << triangles << 3 << false << false << 1
                                                  << std::vector<std::int32_t>{2, 1, 0, 3, 2, 0};
    QTest::newRow("mirrored and reversed cancel") << triangles << 3 << true << false << 1
                                                  << std::vector<std::int32_t>{0, 1, 2, 3, 2, 0};
    QTest::newRow("a quad reversed, its triangle not")
        << std::vector<int>{0, 1, 2, ~3, 0, 2, ~3} << 4 << true << false << 0
        << std::vector<std::int32_t>{3, 2, 1, 0, 0, 2, 3};
}

void TestDecodeScene::reversedSetsOnly()
{
    // A mesh of two polygon sets over one index run: each set's winding is
    // its own, a mirror reverses both.
    QFETCH(std::vector<int>, polygons);
    QFETCH(int, firstSetIndices);
    QFETCH(bool, reverseFirst);
    QFETCH(bool, reverseSecond);
    QFETCH(int, invertAxis);
    QFETCH(std::vector<std::int32_t>, faceVertices);
    SceneFixture scene;
    MeshData m = quad(QStringLiteral("Sets"));
    m.polygons = polygons;
    scene.addMesh(m);
    MeshParamSet &mesh = scene.list().MeshParamSets.front();
    // A copy, taken before `first` is narrowed, so it still has the full index count and the start
    // address to work from.
    PolygonParamSet second = mesh.PolygonParamSets.front();
    PolygonParamSet &first = mesh.PolygonParamSets.front();
    first.PolygonVertexIndexCount = firstSetIndices;
    first.ReverseWinding = reverseFirst;
    // The second set takes what the first leaves: of 7 indices with 4 in the first set, 3 remain.
    // An index takes 4 bytes, so its address moves on by 16.
    second.PolygonVertexIndexCount -= firstSetIndices;
    second.Address += 4 * firstSetIndices;
    second.ReverseWinding = reverseSecond;
    // Adding an element may move the existing ones, so `first` must not be used after this.
    mesh.PolygonParamSets.push_back(second);
    mesh.InvertAxis = static_cast<InvertAxis>(invertAxis);
    // Runs once the sets and the mirror are final, and before decodeOne checks the list.
    computeDerivedCounts(mesh);
    const Scene::Mesh decoded = decodeOne(scene);
    QCOMPARE(decoded.FaceVertices, faceVertices);
}

void TestDecodeScene::sourceFrameKeepsTheScene_data()
{
    QTest::addColumn<int>("upAxis");  // SourceUpAxis as an int
    QTest::addColumn<double>("lengthScale");
    QTest::addColumn<Scene::Vector3>("translation");
    QTest::addColumn<Scene::Vector3>("rotation");
    QTest::addColumn<Scene::Vector3>("scaling");
    QTest::newRow("Z up, unplaced") << 1 << 1.0 << Scene::Vector3{0, 0, 0} << Scene::Vector3{0, 0, 0}
                                    << Scene::Vector3{1, 1, 1};
    QTest::newRow("Z up, placed and turned") << 1 << 1.0 << Scene::Vector3{1, 2, 3} << Scene::Vector3{90, 0, 180}
                                             << Scene::Vector3{1, 1, 1};
    QTest::newRow("Z up, scaled unevenly") << 1 << 1.0 << Scene::Vector3{-4, 0.5, 2}
                                           << Scene::Vector3{0, 90, -90} << Scene::Vector3{1, 2, 3};
    QTest::newRow("Z up, odd angles, in metres") << 1 << 0.0254 << Scene::Vector3{3, -1, 7}
                                                 << Scene::Vector3{12.5, -33, 71} << Scene::Vector3{2, 2, 2};
    QTest::newRow("Y up, centimetres in metres") << 0 << 0.01 << Scene::Vector3{10, 20, 30}
                                                 << Scene::Vector3{0, 45, 0} << Scene::Vector3{1, 3, 1};
}

void TestDecodeScene::sourceFrameKeepsTheScene()
{
    // Points turned and scaled inside a mesh whose placement is changed to
    // match land where the stored mesh's points land, turned and scaled;
    // a bone's bind matrix moves the same way, so a skin stays on its bones.
    QFETCH(int, upAxis);
    QFETCH(double, lengthScale);
    QFETCH(Scene::Vector3, translation);
    QFETCH(Scene::Vector3, rotation);
    QFETCH(Scene::Vector3, scaling);
    using namespace CompactFbxBuilder;
    const Scene::SourceFrame frame(static_cast<SourceUpAxis>(upAxis), lengthScale);
    // Builds the expected point from the fetched columns and not from `mesh`, whose placement the
    // frame changes. With a translation of (1, 2, 3), Z up and scale 1, the local origin lands on
    // (1, 3, -2).
    const auto world = [&](const Vector3 &p) {
        // The stored world point, turned (x, y, z) -> (x, z, -y) and scaled.
        const Vector4 w = transformPoint({p[0], p[1], p[2], 1}, composeNodeMatrix(translation, rotation, scaling));
        const Vector3 turned = upAxis == 1 ? Vector3{w[0], w[2], -w[1]} : Vector3{w[0], w[1], w[2]};
        return Vector3{turned[0] * lengthScale, turned[1] * lengthScale, turned[2] * lengthScale};
    };
    Scene::Mesh mesh;
    mesh.Translation = translation;
    mesh.Rotation = rotation;
    mesh.Scaling = scaling;
    // Changes the placement in place; frame.points below does the same to the points. Only both
    // together give the expected world position, so neither can be applied alone.
    frame.placement(mesh);
    // The origin and the three unit points determine an affine transform completely; the last
    // point is an extra check with mixed signs.
    const std::vector<Vector3> points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-2, 3, 5}};
    for (const Vector3 &p : points) {
        std::vector<double> local{p[0], p[1], p[2]};
        frame.points(local);
        const Vector4 w = transformPoint({local[0], local[1], local[2], 1},
                                         composeNodeMatrix(mesh.Translation, mesh.Rotation, mesh.Scaling));
        const Vector3 want = world(p);
        // The tolerance is relative for values above 1 and a flat 1e-9 below, so a wanted value of
        // 0 still leaves room for rounding.
        for (std::size_t k = 0; k < 3; ++k)
            QVERIFY2(std::fabs(w[k] - want[k]) < 1e-9 * std::max(1.0, std::fabs(want[k])),
                     qPrintable(QStringLiteral("point %1 %2 %3, axis %4: %5, want %6")
                                    .arg(p[0]).arg(p[1]).arg(p[2]).arg(k).arg(w[k]).arg(want[k])));
    }

    // A bone placed as the mesh (uniform scaling keeps its angles exact).
    Scene::Bone bone;
    bone.Translation = translation;
    bone.Rotation = rotation;
    // Uses the bone's own default scaling and not the row's, so the uneven rows test only
    // translation and rotation here.
    bone.Bind = composeNodeMatrix(translation, rotation, bone.Scaling);
    // Copied first because frame.bone changes the bone in place.
    const Scene::Bone stored = bone;
    frame.bone(bone);
    // The bind matrix is the stored one followed by the turn, its
    // translation scaled.
    const Matrix4 turn = upAxis == 1 ? Matrix4{1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1} : identityMatrix();
    // The first argument is the transform applied first, so the stored translation is turned too:
    // (1, 2, 3) becomes (1, 3, -2).
    Matrix4 want = multiplyMatrices(stored.Bind, turn);
    // Elements 12 to 14 hold the translation. The axes in the earlier elements are left unscaled,
    // so the bone keeps its own scale while its position follows the change of unit.
    for (std::size_t k = 12; k < 15; ++k)
        want[k] *= lengthScale;
    for (std::size_t k = 0; k < 16; ++k)
        QVERIFY2(std::fabs(bone.Bind[k] - want[k]) < 1e-9 * std::max(1.0, std::fabs(want[k])),
                 qPrintable(QStringLiteral("bind[%1] %2, want %3").arg(k).arg(bone.Bind[k]).arg(want[k])));
}

// Supplies a main() that needs no GUI. The .moc include has to follow because the Q_OBJECT class
// is declared in this .cpp rather than in a header.
QTEST_GUILESS_MAIN(TestDecodeScene)
#include "test_decode_scene.moc"
