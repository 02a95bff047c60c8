// Bone generation: one flat bone per bone index of the skinned meshes, placed
// at the centre of the vertices it weights, in the place the exported mesh
// shows them; unused indices, refused lists and hostile blend indices.
#include "extract/check_param_list.h"
#include "extract/mesh_extractor.h"
#include "fixtures/byte_fixture.h"

#include <QtTest>

#include <cmath>

// Feeds small hand-written meshes to generateBones and compares the skeleton it returns, slot by
// slot, with positions worked out by hand. writeBytes lays out the vertex data, meshA() and
// meshB() describe it, and the tests combine, transform or damage them before the engine runs.
// Refusals are judged by the code handed back through the second argument and by the engine's
// error location. Vec3 is registered as a metatype because the transform rows carry it in test
// data columns.
Q_DECLARE_METATYPE(Vec3)

namespace {

// Mesh A: three vertices, two influences each.
//   0x00 positions Float, stride 12: (0, 0, 0) (2, 4, 6) (10, 10, 10)
//   0x40 weights   Float x 2:        (1, 0)    (0.5, 0.5) (0.5, 0.5)
//   0x60 indices   UINT8 x 2:        (1, 2)    (1, 0)     (0, 2)
// so bone 0 weights vertices 1 and 2, bone 1 vertices 0 and 1, bone 2 vertex 2.
// Mesh B: three vertices, one influence each, implicit weights.
//   0x80 indices   UINT8:            5 3 3
//   0x90 positions Float, stride 12: (1, 1, 1) (3, 3, 3) (5, 5, 5)
void writeBytes(ByteFixture &f)
{
    f.at(0x00).f32({0, 0, 0, 2, 4, 6, 10, 10, 10});
    // Vertex 0 names bone 2 with weight 0. That influence must not count, or bone 2 would sit
    // halfway between (0, 0, 0) and (10, 10, 10) instead of at (10, 10, 10).
    f.at(0x40).f32({1, 0, 0.5f, 0.5f, 0.5f, 0.5f});
    f.at(0x60).u8({1, 2, 1, 0, 0, 2});
    f.at(0x80).u8({5, 3, 3});
    f.at(0x90).f32({1, 1, 1, 3, 3, 3, 5, 5, 5});
    // The last run, three positions from 0x90, ends at 0xB4, so all the data fits in 0xC0 bytes.
    f.resize(0xC0);
}

MeshParamSet meshA()
{
    MeshParamSet mesh;
    mesh.MeshName = QStringLiteral("A");
    mesh.IsImplicit = true;
    mesh.HasSkinningInfo = true;
    VertexParamSet set;
    set.VertexCount = 3;
    set.PerVertexBoneCount = 2;
    set.PositionRec = AttributeRecord{0x00, 12, 1};
    // Two floats per vertex make a weight stride of 8, and two bytes per vertex an index stride of
    // 2.
    set.BlendWeightRec = AttributeRecord{0x40, 8, 1};
    set.BlendIndexRec = AttributeRecord{0x60, 2, 0};
    mesh.VertexParamSets.push_back(set);
    computeDerivedCounts(mesh);
    return mesh;
}

// Uses bones 3 and 5 only, so index 4 is a gap, and alone in a list the mesh leaves 0 to 2 unused
// as well.
MeshParamSet meshB()
{
    MeshParamSet mesh;
    mesh.MeshName = QStringLiteral("B");
    mesh.IsImplicit = true;
    mesh.HasSkinningInfo = true;
    VertexParamSet set;
    set.VertexCount = 3;
    set.PerVertexBoneCount = 1;
    set.HasImplicitWeight = true;
    set.PositionRec = AttributeRecord{0x90, 12, 1};
    set.BlendIndexRec = AttributeRecord{0x80, 1, 0};
    mesh.VertexParamSets.push_back(set);
    computeDerivedCounts(mesh);
    return mesh;
}

// Has no skinning, so it contributes no bones. Placed first in a list it moves meshes A and B to
// indices 1 and 2, which the expected error locations count on.
MeshParamSet unskinnedMesh()
{
    MeshParamSet mesh;
    mesh.MeshName = QStringLiteral("Static");
    mesh.IsImplicit = true;
    VertexParamSet set;
    set.VertexCount = 3;
    set.PositionRec = AttributeRecord{0x00, 12, 1};
    mesh.VertexParamSets.push_back(set);
    computeDerivedCounts(mesh);
    return mesh;
}

struct BoneExpectation {
    const char *name;
    Vec3 translation;
};

// A failed QCOMPARE or QVERIFY returns from this helper only. The calling test runs on, but is
// still recorded as failed.
void compareBones(const std::vector<std::optional<BoneNode>> &bones, std::initializer_list<BoneExpectation> expected)
{
    // Comparing the sizes first keeps bones[i] in range in the loop below.
    QCOMPARE(bones.size(), expected.size());
    int i = 0;
    for (const BoneExpectation &e : expected) {
        // A slot is an optional, so it must hold a bone before it is dereferenced.
        QVERIFY(bones[i]);
        const BoneNode &b = *bones[i];
        QCOMPARE(b.NodeName, QString::fromLatin1(e.name));
        QCOMPARE(b.NodeIndex, i);
        QCOMPARE(b.ParentIndex, -1);
        for (int a = 0; a < 3; ++a)
            QVERIFY2(std::abs(b.Translation[a] - e.translation[a]) < 1e-9,
                     qPrintable(QStringLiteral("%1 axis %2: %3").arg(b.NodeName).arg(a).arg(b.Translation[a])));
        // The mesh transform goes into the bone's position alone; rotation and scaling stay
        // neutral even for a rotated or scaled mesh.
        QCOMPARE(b.Rotation, (Vec3{0, 0, 0}));
        QCOMPARE(b.Scaling, (Vec3{1, 1, 1}));
        ++i;
    }
}

}  // namespace

class TestBones : public QObject {
    Q_OBJECT
private slots:
    void bonesOfTwoMeshes();
    void meshTransformMovesBones_data();
    void meshTransformMovesBones();
    void onlyPositionsAndSkinAreChecked();
    void refusedLists_data();
    void refusedLists();
    void hostileBlendIndices();
};

void TestBones::bonesOfTwoMeshes()
{
    ByteFixture f;
    writeBytes(f);
    ParameterList list;
    list.setSharedSource(f.path());
    list.MeshParamSets = {unskinnedMesh(), meshA(), meshB()};
    list.BoneNodeList.emplace_back(BoneNode{});  // an old skeleton plays no part
    const ParameterList before = list;

    CMeshExtractor engine;
    // Starts at a nonzero value, so the 0 seen afterwards must have been written by the call.
    std::uint32_t failed = 99;
    const auto bones = engine.generateBones(list, &failed);
    QVERIFY(bones);
    QCOMPARE(failed, 0u);
    // Weights select vertices but do not pull the centre. Bone 1 has (0, 0, 0) at weight 1 and (2,
    // 4, 6) at weight 0.5 and lands on (1, 2, 3); a weighted mean would give x = 2/3.
    compareBones(*bones, {{"Bone-0", {6, 7, 8}},
                          {"Bone-1", {1, 2, 3}},
                          {"Bone-2", {10, 10, 10}},
                          {"Bone-3", {4, 4, 4}},
                          {"Bone-4-Unused", {0, 0, 0}},
                          {"Bone-5", {1, 1, 1}}});
    QVERIFY(list == before);  // the caller's list is not touched
}

// The last row traced for bone 3: (4, 4, 4) scales to (8, 4, 4), turns to (-4, 8, 4) and moves to
// (-4, 8, 9). Another order of the three steps gives a different point.
void TestBones::meshTransformMovesBones_data()
{
    QTest::addColumn<Vec3>("translation");
    QTest::addColumn<Vec3>("rotation");
    QTest::addColumn<Vec3>("scaling");
    QTest::addColumn<Vec3>("bone3");  // centre of (3, 3, 3) and (5, 5, 5)
    QTest::addColumn<Vec3>("bone5");  // (1, 1, 1)
    QTest::newRow("identity") << Vec3{0, 0, 0} << Vec3{0, 0, 0} << Vec3{1, 1, 1} << Vec3{4, 4, 4} << Vec3{1, 1, 1};
    QTest::newRow("translation 10 along x") << Vec3{10, 0, 0} << Vec3{0, 0, 0} << Vec3{1, 1, 1} << Vec3{14, 4, 4}
                                            << Vec3{11, 1, 1};
    QTest::newRow("scaling 2") << Vec3{0, 0, 0} << Vec3{0, 0, 0} << Vec3{2, 2, 2} << Vec3{8, 8, 8} << Vec3{2, 2, 2};
    // (x, y, z) turns into (-y, x, z) about Z.
    QTest::newRow("rotation 90 about z") << Vec3{0, 0, 0} << Vec3{0, 0, 90} << Vec3{1, 1, 1} << Vec3{-4, 4, 4}
                                         << Vec3{-1, 1, 1};
    // Scale first, then rotate, then translate.
    QTest::newRow("all three") << Vec3{0, 0, 5} << Vec3{0, 0, 90} << Vec3{2, 1, 1} << Vec3{-4, 8, 9}
                               << Vec3{-1, 2, 6};
}

void TestBones::meshTransformMovesBones()
{
    QFETCH(Vec3, translation);
    QFETCH(Vec3, rotation);
    QFETCH(Vec3, scaling);
    QFETCH(Vec3, bone3);
    QFETCH(Vec3, bone5);
    ByteFixture f;
    writeBytes(f);
    ParameterList list;
    list.setSharedSource(f.path());
    MeshParamSet b = meshB();
    b.Translation = translation;
    b.Rotation = rotation;
    b.Scaling = scaling;
    list.MeshParamSets = {b};
    CMeshExtractor engine;
    const auto bones = engine.generateBones(list);
    QVERIFY(bones);
    // Mesh B is alone here, yet the result has six slots, because a bone's slot is its index and
    // the highest index used is 5. Unused bones stay at the origin whatever the transform.
    compareBones(*bones, {{"Bone-0-Unused", {0, 0, 0}},
                          {"Bone-1-Unused", {0, 0, 0}},
                          {"Bone-2-Unused", {0, 0, 0}},
                          {"Bone-3", bone3},
                          {"Bone-4-Unused", {0, 0, 0}},
                          {"Bone-5", bone5}});
}

void TestBones::onlyPositionsAndSkinAreChecked()
{
    // Broken polygon data and a normal record in a missing file: neither is
    // read to place bones, so neither stops the generation.
    ByteFixture f;
    writeBytes(f);
    ByteFixture normals;
    ParameterList list;
    list.setIsMultiSource(true);
    list.setSourceFile(SourceKind::VertexPosition, f.path());
    list.setSourceFile(SourceKind::VertexBlendWeight, f.path());
    list.setSourceFile(SourceKind::VertexBlendIndex, f.path());
    list.setSourceFile(SourceKind::VertexNormal, normals.folder() + QStringLiteral("/missing.bin"));
    MeshParamSet a = meshA();
    a.IsImplicit = false;
    PolygonParamSet polygons;
    polygons.PolygonVertexIndexCount = 9;
    polygons.Address = 0x7FFFFFF0;
    a.PolygonParamSets.push_back(polygons);
    a.HasNormal = true;
    a.VertexParamSets[0].NormalRec = AttributeRecord{0x1000, 12, 1};
    // Derived again, because the polygon set was added after meshA() had done so.
    computeDerivedCounts(a);
    list.MeshParamSets = {a};
    CMeshExtractor engine;
    const auto bones = engine.generateBones(list);
    QVERIFY(bones);
    compareBones(*bones, {{"Bone-0", {6, 7, 8}}, {"Bone-1", {1, 2, 3}}, {"Bone-2", {10, 10, 10}}});
}

// A refusal with code 0 means that no check failed but there was no bone to make. Mesh -1 leaves
// the error location uncompared.
void TestBones::refusedLists_data()
{
    QTest::addColumn<int>("breakage");
    QTest::addColumn<uint>("code");
    QTest::addColumn<int>("mesh");  // where the failed check stopped
    QTest::newRow("no skinned mesh") << 0 << 0u << -1;
    QTest::newRow("every weight 0") << 1 << 0u << -1;
    QTest::newRow("blend indices past the file") << 2 << uint(CheckCode::BlendIndexBase + 1) << 2;
    QTest::newRow("positions past the file") << 3 << uint(CheckCode::PositionBase + 4) << 1;
    QTest::newRow("source missing") << 4 << uint(CheckCode::SharedSourceNotFound) << -1;
}

void TestBones::refusedLists()
{
    QFETCH(int, breakage);
    QFETCH(uint, code);
    QFETCH(int, mesh);
    ByteFixture f;
    writeBytes(f);
    ParameterList list;
    list.setSharedSource(f.path());
    list.MeshParamSets = {unskinnedMesh(), meshA(), meshB()};
    switch (breakage) {
    case 0: list.MeshParamSets = {unskinnedMesh()}; break;
    case 1:
        // Mesh B is left out of this case, since its implicit weights would still produce bones.
        f.at(0x40).f32({0, 0, 0, 0, 0, 0});
        // Called for its effect after the edit, not for its result: the list already holds the
        // path.
        f.path();
        list.MeshParamSets = {meshA()};
        break;
    case 2: list.MeshParamSets[2].VertexParamSets[0].BlendIndexRec->Address = 0x200; break;
    // The first vertex still fits, but a stride of 0x100 puts the third at 0x200, past the end at
    // 0xC0.
    case 3: list.MeshParamSets[1].VertexParamSets[0].PositionRec->Stride = 0x100; break;
    case 4: list.setSharedSource(f.folder() + QStringLiteral("/missing.bin")); break;
    }
    CMeshExtractor engine;
    std::uint32_t failed = 99;
    QVERIFY(!engine.generateBones(list, &failed));
    QCOMPARE(uint(failed), code);
    if (mesh >= 0)
        QCOMPARE(engine.errorLocation().Mesh, mesh);
}

void TestBones::hostileBlendIndices()
{
    // INT32 blend indices: a negative index with a positive weight is no
    // bone, and an index far beyond any skeleton refuses the generation
    // rather than making a hundred thousand bones.
    ByteFixture f;
    f.at(0x00).f32({0, 0, 0, 2, 2, 2, 4, 4, 4});
    f.at(0x40).f32({0.5f, 0.5f, 1, 0, 1, 0});
    // Bone 2 has a positive weight in all three vertices, so its centre is (2, 2, 2). Index 0
    // occurs only with weight 0 and stays unused.
    f.at(0x60).i32({-1, 2, 2, 0, 2, 0});
    ParameterList list;
    list.setSharedSource(f.path());
    MeshParamSet m = meshA();
    m.VertexParamSets[0].BlendIndexRec = AttributeRecord{0x60, 8, 2};
    list.MeshParamSets = {m};
    CMeshExtractor engine;
    const auto bones = engine.generateBones(list);
    QVERIFY(bones);
    compareBones(*bones, {{"Bone-0-Unused", {0, 0, 0}}, {"Bone-1-Unused", {0, 0, 0}}, {"Bone-2", {2, 2, 2}}});

    // 0x64 is the second influence of vertex 0, which has weight 0.5, so the huge index cannot be
    // passed over as weightless.
    f.at(0x64).i32({100000});
    f.path();
    QVERIFY(!engine.generateBones(list));
}

QTEST_GUILESS_MAIN(TestBones)
#include "test_bones.moc"
