// The scene decoder on its own, through a sink that records what it is
// handed: the scene-wide part, the meshes in order and one at a time, face
// ranges, per-face materials, merged influences, the single-mesh option, and a
// sink that refuses.
#include "extract/checked_list.h"
#include "scene/decode_scene.h"

#include "fbx_scene_fixture.h"

#include <QtTest>

using fbxtest::MeshData;
using fbxtest::SceneFixture;

namespace {

class RecordingSink : public SceneSink {
public:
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
        calls.push_back(QStringLiteral("mesh ") + m.Name);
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

MeshData quad(const QString &name)
{
    MeshData m;
    m.name = name;
    m.positions = {{{0, 0, 0}}, {{1, 0, 0}}, {{1, 1, 0}}, {{0, 1, 0}}};
    m.triangles = {0, 1, 2, 0, 2, 3};
    return m;
}

}  // namespace

class TestDecodeScene : public QObject {
    Q_OBJECT
private slots:
    void decodesTheWholeList();
    void singleMeshAndRefusingSink();
};

void TestDecodeScene::decodesTheWholeList()
{
    SceneFixture scene;
    scene.addBone(QStringLiteral("Root"), 0, -1, {0, 0, 0});
    scene.addBone(QStringLiteral("Tip"), 1, 0, {0, 2, 0});
    MeshData body = quad(QStringLiteral("Body"));
    body.bonesPerVertex = 2;
    // Vertex 0 names bone 0 twice; vertex 2 names bone 1 before bone 0.
    body.blendIndices = {0, 0, 0, 1, 1, 0, 1, 1};
    body.blendWeights = {0.5f, 0.5f, 0.75f, 0.25f, 0.5f, 0.5f, 1, 0};
    body.triangleMaterials = {1, 0};
    scene.addMesh(body);
    scene.addMesh(quad(QStringLiteral("Plain")));
    scene.addMaterial(QStringLiteral("Skin"), {255, 0, 0}, QStringLiteral("tex/skin.png"), 0);
    scene.addMaterial(QStringLiteral("Cloth"), {0, 255, 0});
    scene.writeSource();

    CMeshExtractor engine;
    CheckResult checked = checkListForExport(engine, scene.list());
    QVERIFY2(checked, qPrintable(checked.message()));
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
    QCOMPARE(info.Materials.size(), std::size_t(3));
    QCOMPARE(info.Materials[0].DiffuseMap->AbsolutePath, QStringLiteral("/lists/tex/skin.png"));
    QCOMPARE(info.Materials[0].DiffuseMap->ListedName, QStringLiteral("tex/skin.png"));
    QVERIFY(info.Materials[2].IsDefault);

    const Scene::Mesh &b = sink.meshes[0];
    QCOMPARE(b.vertexCount(), std::size_t(4));
    QCOMPARE(b.FaceStarts, (std::vector<std::int32_t>{0, 3, 6}));
    QCOMPARE(b.FaceVertices, (std::vector<std::int32_t>{0, 1, 2, 0, 2, 3}));
    QCOMPARE(b.FaceMaterials, (std::vector<std::int32_t>{1, 0}));
    QCOMPARE(b.UsedMaterials, (std::vector<int>{0, 1}));
    QVERIFY(!b.AllSameMaterial);
    QVERIFY(b.Skinned);
    std::vector<std::tuple<int, int, double>> influences;
    for (const Scene::Influence &i : b.Influences)
        influences.emplace_back(i.Vertex, i.Bone, i.Weight);
    // Merged per (vertex, bone), sorted by vertex then bone, zero weights left out.
    QCOMPARE(influences, (std::vector<std::tuple<int, int, double>>{
                             {0, 0, 1.0}, {1, 0, 0.75}, {1, 1, 0.25}, {2, 0, 0.5}, {2, 1, 0.5}, {3, 1, 1.0}}));

    const Scene::Mesh &p = sink.meshes[1];
    QVERIFY(p.AllSameMaterial);
    QCOMPARE(p.FaceMaterials, (std::vector<std::int32_t>{2, 2}));
    QCOMPARE(p.UsedMaterials, (std::vector<int>{2}));
    QVERIFY(!p.Skinned);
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
    one.Mesh = 1;
    RecordingSink single;
    QVERIFY(decodeScene(checked.value(), one, single));
    QCOMPARE(single.calls, (std::vector<QString>{"begin", "mesh B", "finish"}));
    QCOMPARE(single.info.MeshCount, 1);
    QCOMPARE(single.meshes[0].Index, 1);

    RecordingSink refusing;
    refusing.refuseMesh = 1;
    QVERIFY(!decodeScene(checked.value(), SceneOptions(), refusing));
    QCOMPARE(refusing.calls, (std::vector<QString>{"begin", "mesh A", "mesh B"}));

    // The engine that ran the check can be reused for another list: the
    // checked value keeps its own statistics.
    SceneFixture other;
    other.addBone(QStringLiteral("Root"), 0, -1, {0, 0, 0});
    other.addMesh(quad(QStringLiteral("D")));
    other.writeSource();
    QVERIFY(checkListForExport(engine, other.list()));
    RecordingSink again;
    QVERIFY(decodeScene(checked.value(), SceneOptions(), again));
    QVERIFY(!again.info.HasSkeleton);
    QCOMPARE(again.meshes.size(), std::size_t(3));
}

QTEST_GUILESS_MAIN(TestDecodeScene)
#include "test_decode_scene.moc"
