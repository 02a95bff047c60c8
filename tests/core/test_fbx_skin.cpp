// Skin and skeleton output: the node matrix operations, the regrouping of
// influences per bone, and the skin deformer with its clusters.
#include "fbx/ascii_fbx_builder.h"
#include "fbx/fbx_matrix.h"
#include "fbx/skin_info_extractor.h"

#include "fbx_test_support.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <random>

using namespace CompactFbxBuilder;

namespace {

using Influence = SkinInfluenceRecord<int, int, double>;

// Compares component by component against an absolute tolerance. The test is written as a negated
// <= so that a NaN on either side, for which every comparison is false, counts as a mismatch; a
// plain "> tolerance" would let NaN through as equal.
bool near(const Vector3 &a, const Vector3 &b, double tolerance)
{
    for (std::size_t i = 0; i < 3; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return false;
    return true;
}

// The fourth component takes part too, so a point whose w drifted away from 1 does not match.
bool near(const Vector4 &a, const Vector4 &b, double tolerance)
{
    for (std::size_t i = 0; i < 4; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return false;
    return true;
}

// Bounds each of the 16 elements on its own, so the translation elements get the same absolute
// tolerance as the rotation and scale elements although they can be far larger.
bool near(const Matrix4 &a, const Matrix4 &b, double tolerance)
{
    for (std::size_t i = 0; i < 16; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return false;
    return true;
}

// Text for failure messages. QByteArray::number gives six significant digits by default, so a
// value that misses a 1e-9 tolerance can still print the same as the expected one.
QByteArray text(const Vector3 &v)
{
    return QByteArray::number(v[0]) + ", " + QByteArray::number(v[1]) + ", " + QByteArray::number(v[2]);
}

// The values line of the array `name` of the first object of `cls` whose header line contains `header`.
QByteArray arrayValues(const QByteArray &file, const QByteArray &header, const QByteArray &name)
{
    // The search runs forward from the header, so the array found is the first one of that name
    // after it. The header text therefore has to be specific enough to select one object, such as
    // an id together with its class name.
    const int object = file.indexOf(header);
    if (object < 0)
        return QByteArray();
    // The leading tab and the ": *" after the name make the match exact: asking for "Transform"
    // does not stop at "TransformLink".
    const int array = file.indexOf("\t" + name + ": *", object);
    const int values = file.indexOf("a: ", array);
    // Skips the three characters of "a: " and stops before the carriage return, so "a: 0,1\r\n"
    // yields "0,1". The whole list has to be on one line for this to return all of it.
    return file.mid(values + 3, file.indexOf('\r', values) - values - 3);
}

}  // namespace

// QFETCH and addColumn pass values through QVariant, which needs the element types declared as
// metatypes. The declarations have to be at global scope and ahead of the first use in a data
// table.
Q_DECLARE_METATYPE(CompactFbxBuilder::Vector3)
Q_DECLARE_METATYPE(Influence)

class TestFbxSkin : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs slots by name: a slot ending in _data fills a table, and the slot without the
    // suffix then runs once per row. Renaming one of a pair without the other breaks the link.
    void composeNodeMatrix_data();
    void composeNodeMatrix();
    void inverseUndoesTheMatrix();
    void inverseOfZeroScaleStaysFinite();
    void productAppliesLeftFirst();
    void decompose_data();
    void decompose();
    void decomposeRandomRoundTrips();
    void extract_data();
    void extract();
    void skinWithBonesZeroAndThree();
    void clusterNeedsABonePose();
    void clusterMatrices();
    void skinWithoutMeshPoseWritesNothing();
};

// ---- matrices -------------------------------------------------------------------------------

void TestFbxSkin::composeNodeMatrix_data()
{
    // Each row gives a transform, a point and where the point must land. The single-axis rows fix
    // the sense of rotation for each axis; the later rows fix the order in which the parts are
    // applied.
    QTest::addColumn<Vector3>("translation");
    QTest::addColumn<Vector3>("rotation");
    QTest::addColumn<Vector3>("scaling");
    QTest::addColumn<Vector3>("point");
    QTest::addColumn<Vector3>("moved");
    QTest::newRow("identity") << Vector3{0, 0, 0} << Vector3{0, 0, 0} << Vector3{1, 1, 1} << Vector3{1, 2, 3}
                              << Vector3{1, 2, 3};
    // Scaling gives (2, 3, 4), then the translation gives (12, 23, 34). Translating first would
    // scale the offset as well and give (22, 63, 124).
    QTest::newRow("scale, then translate") << Vector3{10, 20, 30} << Vector3{0, 0, 0} << Vector3{2, 3, 4}
                                           << Vector3{1, 1, 1} << Vector3{12, 23, 34};
    QTest::newRow("Z 90 turns x into y") << Vector3{0, 0, 0} << Vector3{0, 0, 90} << Vector3{1, 1, 1}
                                         << Vector3{1, 0, 0} << Vector3{0, 1, 0};
    QTest::newRow("X 90 turns y into z") << Vector3{0, 0, 0} << Vector3{90, 0, 0} << Vector3{1, 1, 1}
                                         << Vector3{0, 1, 0} << Vector3{0, 0, 1};
    QTest::newRow("Y 90 turns z into x") << Vector3{0, 0, 0} << Vector3{0, 90, 0} << Vector3{1, 1, 1}
                                         << Vector3{0, 0, 1} << Vector3{1, 0, 0};
    // X first: y -> z; then Z leaves z alone. Z first would give y -> -x -> -x.
    QTest::newRow("X before Z") << Vector3{0, 0, 0} << Vector3{90, 0, 90} << Vector3{1, 1, 1} << Vector3{0, 1, 0}
                                << Vector3{0, 0, 1};
    // The point is doubled to (2, 0, 0), turned to (0, 2, 0) and moved to (5, 2, 0). Rotating
    // first would put it on y, where the scale is 1, and end at (5, 1, 0).
    QTest::newRow("scale before rotation") << Vector3{5, 0, 0} << Vector3{0, 0, 90} << Vector3{2, 1, 1}
                                           << Vector3{1, 0, 0} << Vector3{5, 2, 0};
}

void TestFbxSkin::composeNodeMatrix()
{
    QFETCH(Vector3, translation);
    QFETCH(Vector3, rotation);
    QFETCH(Vector3, scaling);
    QFETCH(Vector3, point);
    QFETCH(Vector3, moved);
    // The namespace is spelled out because this test slot has the same name and would hide the
    // free function inside the class.
    const Matrix4 m = CompactFbxBuilder::composeNodeMatrix(translation, rotation, scaling);
    // The layout is for row vectors: the translation sits in elements 12 to 14 and the fourth
    // column is 0, 0, 0, 1. These values are compared exactly, since rounding in the angles has no
    // business reaching them.
    QCOMPARE(m[3], 0.0);
    QCOMPARE(m[7], 0.0);
    QCOMPARE(m[11], 0.0);
    QCOMPARE(m[15], 1.0);
    const Vector4 p = transformPoint({point[0], point[1], point[2], 1}, m);
    // A tolerance is needed even for right angles, because the cosine of 90 degrees converted to
    // radians is a tiny nonzero double.
    QVERIFY2(near(Vector3{p[0], p[1], p[2]}, moved, 1e-12), text({p[0], p[1], p[2]}).constData());
    QCOMPARE(p[3], 1.0);
    // A direction (w = 0) ignores the translation.
    const Vector4 d = transformPoint({point[0], point[1], point[2], 0}, m);
    // Adding the translation back by hand must give the same target. In the "scale, then
    // translate" row the direction becomes (2, 3, 4), and adding (10, 20, 30) gives (12, 23, 34).
    QVERIFY(near(Vector3{d[0] + translation[0], d[1] + translation[1], d[2] + translation[2]}, moved, 1e-12));
}

void TestFbxSkin::inverseUndoesTheMatrix()
{
    std::mt19937 random(5);
    // Scales start at 0.1 so that every matrix is invertible and well enough conditioned for the
    // 1e-9 bound. The three axes draw separate scales, so an inverse that merely transposed the
    // rotation part would fail.
    std::uniform_real_distribution<double> angle(-180, 180), offset(-100, 100), scale(0.1, 10);
    for (int i = 0; i < 200; ++i) {
        const Matrix4 m = CompactFbxBuilder::composeNodeMatrix({offset(random), offset(random), offset(random)},
                                                               {angle(random), angle(random), angle(random)},
                                                               {scale(random), scale(random), scale(random)});
        const Matrix4 inverse = invertNodeMatrix(m);
        // Both orders are checked, with the inverse on the right and on the left, so a mistake in
        // the translation part cannot hide behind one order of multiplication.
        QVERIFY(near(multiplyMatrices(m, inverse), identityMatrix(), 1e-9));
        QVERIFY(near(multiplyMatrices(inverse, m), identityMatrix(), 1e-9));
    }
}

void TestFbxSkin::inverseOfZeroScaleStaysFinite()
{
    // A zero x scale makes the matrix singular, so there is no true inverse to compare with. The
    // rule kept here is only that no element becomes infinite or NaN.
    const Matrix4 m = CompactFbxBuilder::composeNodeMatrix({1, 2, 3}, {10, 20, 30}, {0, 1, 1});
    const Matrix4 inverse = invertNodeMatrix(m);
    for (const double v : inverse)
        QVERIFY(std::isfinite(v));
    // With all scales zero the axes have no length, and normalising them would divide by zero.
    // Rotation and scaling must still come out finite, whatever angles are chosen.
    const NodeTransform t = decomposeNodeMatrix(CompactFbxBuilder::composeNodeMatrix({0, 0, 0}, {0, 0, 0}, {0, 0, 0}));
    for (const Vector3 &v : {t.Translation, t.Rotation, t.Scaling})
        for (const double x : v)
            QVERIFY(std::isfinite(x));
}

void TestFbxSkin::productAppliesLeftFirst()
{
    // Traced for p: a turns (0.5, -1, 2) to (1, 0.5, 2) and moves it to (2, 0.5, 2); b scales that
    // to (4, 1, 4), turns it to (4, -4, 1) and moves it to (4, -4, 6). With b first the result is
    // (5, 1, 3).
    const Matrix4 a = CompactFbxBuilder::composeNodeMatrix({1, 0, 0}, {0, 0, 90}, {1, 1, 1});
    const Matrix4 b = CompactFbxBuilder::composeNodeMatrix({0, 0, 5}, {90, 0, 0}, {2, 2, 2});
    const Vector4 p{0.5, -1, 2, 1};
    QVERIFY(near(transformPoint(p, multiplyMatrices(a, b)), transformPoint(transformPoint(p, a), b), 1e-12));
    // Guards the example itself: if the two orders gave the same point, the check above would pass
    // for either convention.
    QVERIFY(!near(transformPoint(p, multiplyMatrices(b, a)), transformPoint(transformPoint(p, a), b), 1e-6));
    QVERIFY(multiplyMatrices(a, identityMatrix()) == a);
}

void TestFbxSkin::decompose_data()
{
    QTest::addColumn<Vector3>("translation");
    QTest::addColumn<Vector3>("rotation");
    QTest::addColumn<Vector3>("scaling");
    // The rows keep Y strictly between -90 and 90 and X and Z within half a turn. Outside that
    // range another set of angles describes the same rotation, and comparing angles would fail on
    // a correct result.
    QTest::newRow("all three angles") << Vector3{1, 2, 3} << Vector3{30, 45, 60} << Vector3{1, 1, 1};
    QTest::newRow("uniform scale 2, Z 30") << Vector3{0, 0, 0} << Vector3{0, 0, 30} << Vector3{2, 2, 2};
    QTest::newRow("negative angles") << Vector3{-5, 0, 7} << Vector3{-120, -30, -170} << Vector3{0.5, 0.5, 0.5};
    // Stops just short of 90, where the X and Z turns act about the same axis and can no longer be
    // told apart.
    QTest::newRow("Y at the range end") << Vector3{0, 0, 0} << Vector3{0, 89.9, 0} << Vector3{1, 1, 1};
    QTest::newRow("scale without rotation") << Vector3{0, 0, 0} << Vector3{0, 0, 0} << Vector3{1, 2, 3};
}

void TestFbxSkin::decompose()
{
    QFETCH(Vector3, translation);
    QFETCH(Vector3, rotation);
    QFETCH(Vector3, scaling);
    const NodeTransform t =
        decomposeNodeMatrix(CompactFbxBuilder::composeNodeMatrix(translation, rotation, scaling));
    QVERIFY2(near(t.Translation, translation, 1e-9), text(t.Translation).constData());
    QVERIFY2(near(t.Rotation, rotation, 1e-9), text(t.Rotation).constData());
    QVERIFY2(near(t.Scaling, scaling, 1e-9), text(t.Scaling).constData());
}

void TestFbxSkin::decomposeRandomRoundTrips()
{
    std::mt19937 random(11);
    // X and Z stay off 180 because an angle there may come back as -180, the same rotation but 360
    // apart. Y stays off 90 for the reason given by the table above.
    std::uniform_real_distribution<double> full(-179.9, 179.9), half(-89.9, 89.9), scale(0.1, 5), offset(-50, 50);
    for (int i = 0; i < 500; ++i) {
        const Vector3 t{offset(random), offset(random), offset(random)};
        const Vector3 r{full(random), half(random), full(random)};
        const double s = scale(random);
        const Matrix4 m = CompactFbxBuilder::composeNodeMatrix(t, r, {s, s, s});
        const NodeTransform back = decomposeNodeMatrix(m);
        QVERIFY(near(back.Translation, t, 1e-9));
        // Looser than the other bounds: near Y = 89.9 the X and Z angles come from elements scaled
        // by a cosine of about 0.0017, which magnifies rounding errors.
        QVERIFY2(near(back.Rotation, r, 1e-7), (text(back.Rotation) + " for " + text(r)).constData());
        QVERIFY(near(back.Scaling, {s, s, s}, 1e-9));
        // Whatever the angles, the matrix made again from them is the same.
        QVERIFY(near(CompactFbxBuilder::composeNodeMatrix(back.Translation, back.Rotation, back.Scaling), m, 1e-9));
    }
}

// ---- skin ----------------------------------------------------------------------------------

void TestFbxSkin::extract_data()
{
    // An influence is written as vertex, bone, weight. The expected columns hold one inner list
    // per bone, and within a bone the vertices keep the order of the input records.
    QTest::addColumn<QVector<Influence>>("influences");
    QTest::addColumn<int>("boneCount");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QVector<QVector<int>>>("vertices");
    QTest::addColumn<QVector<QVector<double>>>("weights");
    QTest::newRow("two bones, a zero weight dropped")
        << QVector<Influence>{{0, 1, 0.5}, {0, 0, 0.5}, {1, 1, 1.0}, {1, 0, 0.0}} << 2 << 1.0
        << QVector<QVector<int>>{{0}, {0, 1}} << QVector<QVector<double>>{{0.5}, {0.5, 1}};
    // The scale multiplies each weight: 0.25 and 0.5 become 0.5 and 1.
    QTest::newRow("weight scale") << QVector<Influence>{{3, 0, 0.25}, {4, 0, 0.5}} << 1 << 2.0
                                  << QVector<QVector<int>>{{3, 4}} << QVector<QVector<double>>{{0.5, 1}};
    QTest::newRow("bone without weights has an empty list")
        << QVector<Influence>{{0, 2, 1.0}} << 3 << 1.0 << QVector<QVector<int>>{{}, {}, {0}}
        << QVector<QVector<double>>{{}, {}, {1}};
    // A NaN fails every comparison, so a filter that rejected only "weight <= 0" would keep it;
    // the record has to pass a test for being above zero.
    QTest::newRow("negative and NaN weights dropped")
        << QVector<Influence>{{0, 0, -0.5}, {1, 0, std::numeric_limits<double>::quiet_NaN()}, {2, 0, 0.1}} << 1
        << 1.0 << QVector<QVector<int>>{{2}} << QVector<QVector<double>>{{0.1}};
    // With two bones, index 2 is the first one past the end, and 2147483647 is the largest int,
    // where adding one would overflow. Only the record for bone 1 survives.
    QTest::newRow("bone indices outside the count dropped")
        << QVector<Influence>{{0, -1, 1.0}, {1, 2, 1.0}, {2, 1, 1.0}, {3, 2147483647, 1.0}} << 2 << 1.0
        << QVector<QVector<int>>{{}, {2}} << QVector<QVector<double>>{{}, {1}};
    QTest::newRow("no bones") << QVector<Influence>{{0, 0, 1.0}} << 0 << 1.0 << QVector<QVector<int>>{}
                              << QVector<QVector<double>>{};
    // A negative count must give no lists; converted straight to an unsigned size it would become
    // an enormous one.
    QTest::newRow("negative bone count") << QVector<Influence>{{0, 0, 1.0}} << -4 << 1.0 << QVector<QVector<int>>{}
                                         << QVector<QVector<double>>{};
}

void TestFbxSkin::extract()
{
    QFETCH(QVector<Influence>, influences);
    QFETCH(int, boneCount);
    QFETCH(double, scale);
    QFETCH(QVector<QVector<int>>, vertices);
    QFETCH(QVector<QVector<double>>, weights);
    CompactSkinInfoExtractor<int, int, double> extractor(boneCount, influences.constData(), influences.size(), scale);
    const std::vector<BoneInfluences> lists = extractor.Extract();
    // Checked ahead of the loop, which indexes the lists by the expected count and would otherwise
    // read past the end of a short result.
    QCOMPARE(static_cast<int>(lists.size()), vertices.size());
    for (int k = 0; k < vertices.size(); ++k) {
        const BoneInfluences &list = lists[static_cast<std::size_t>(k)];
        QCOMPARE(list.Count(), vertices[k].size());
        QCOMPARE(QVector<int>(list.VertexIndices.begin(), list.VertexIndices.end()), vertices[k]);
        // Exact comparison works because the scales are 1 and 2, which multiply these weights
        // without rounding.
        QCOMPARE(QVector<double>(list.Weights.begin(), list.Weights.end()), weights[k]);
    }

    // A null record pointer with a count of 10 must not be read; the result still has one list for
    // each of the three bones.
    CompactSkinInfoExtractor<int, int, double> empty(3, nullptr, 10, 1.0);
    QCOMPARE(empty.Extract().size(), std::size_t(3));
}

void TestFbxSkin::skinWithBonesZeroAndThree()
{
    fbxtest::DocumentOptions options;
    options.writeDeformers = true;
    const QByteArray file = fbxtest::buildDocument(options, [](CAsciiFbxBuilder &b) {
        // Builds a chain in which each bone's parent is the one before it; bone 0 gets -1 for no
        // parent.
        for (int k = 0; k < 4; ++k)
            b.AddBonePose(CompactFbxBuilder::composeNodeMatrix({0, double(k), 0}, {0, 0, 0}, {1, 1, 1}), k, k - 1);
        b.AddMeshPose(SceneNode());
        // Bones 1 and 2 have no influences and so get no cluster, which leaves a gap between the
        // two bones that do.
        const Influence influences[] = {{0, 0, 1.0}, {1, 3, 0.75}, {1, 0, 0.25}, {2, 3, 1.0}};
        CompactSkinInfoExtractor<int, int, double> extractor(4, influences, 4, 1.0);
        b.AddSkin(extractor, 0, 0, 0);
        // A failing QCOMPARE returns only from this lambda, so the test function carries on with
        // the file built so far.
        QCOMPARE(b.SkinCount(), 1);
        QCOMPARE(b.ClusterCount(), 2);
    });
    const QList<QPair<QByteArray, quint64>> objects = {
        {"Deformer", 134217729}, {"Deformer", 150994945}, {"Deformer", 150994946}};
    QCOMPARE(fbxtest::objectHeaders(file), objects);
    // Each line connects a child id to its parent id. Clusters are numbered consecutively, but the
    // bones keep their own ids: bone 0 is 1 and bone 3 is 4. Using the cluster's position for the
    // bone would link 2 instead of 4.
    const QList<QByteArray> links = {"C: \"OO\",134217729,50331649", "C: \"OO\",150994945,134217729",
                                     "C: \"OO\",1,150994945",        "C: \"OO\",150994946,134217729",
                                     "C: \"OO\",4,150994946"};
    QCOMPARE(fbxtest::connectionLines(file), links);
    QCOMPARE(arrayValues(file, "150994945, \"SubDeformer::\"", "Indexes"), QByteArray("0,1"));
    QCOMPARE(arrayValues(file, "150994945, \"SubDeformer::\"", "Weights"), QByteArray("1,0.25"));
    QCOMPARE(arrayValues(file, "150994946, \"SubDeformer::\"", "Indexes"), QByteArray("1,2"));
    QCOMPARE(arrayValues(file, "150994946, \"SubDeformer::\"", "Weights"), QByteArray("0.75,1"));
    // The definitions count the skin and its two clusters together under one object type.
    QCOMPARE(fbxtest::definitionCounts(file).at("Deformer"), 3);
}

void TestFbxSkin::clusterNeedsABonePose()
{
    // Influences name bone 4 (weight above zero) but the skeleton has two
    // bones: no cluster for it, and nothing is read past the pose nodes.
    fbxtest::DocumentOptions options;
    options.writeDeformers = true;
    const QByteArray file = fbxtest::buildDocument(options, [](CAsciiFbxBuilder &b) {
        b.AddBonePose(identityMatrix(), 0, -1);
        b.AddBonePose(identityMatrix(), 1, 0);
        b.AddMeshPose(SceneNode());
        // The extractor is told of five bones, so it keeps all three records. Bone 2 is the first
        // index without a pose and bone 4 lies further out; only bone 1 becomes a cluster.
        const Influence influences[] = {{0, 4, 1.0}, {1, 1, 1.0}, {2, 2, 0.5}};
        CompactSkinInfoExtractor<int, int, double> extractor(5, influences, 3, 1.0);
        b.AddSkin(extractor, 0, 0, 0);
        QCOMPARE(b.ClusterCount(), 1);
    });
    const QList<QPair<QByteArray, quint64>> objects = {{"Deformer", 134217729}, {"Deformer", 150994945}};
    QCOMPARE(fbxtest::objectHeaders(file), objects);
    // One connection each for skin to mesh, cluster to skin and bone to cluster; a skipped bone
    // leaves none behind.
    QCOMPARE(fbxtest::connectionLines(file).size(), 3);
}

void TestFbxSkin::clusterMatrices()
{
    // A mesh at the origin and a bone at (0, 10, 0).
    fbxtest::DocumentOptions options;
    options.writeDeformers = true;
    const QByteArray file = fbxtest::buildDocument(options, [](CAsciiFbxBuilder &b) {
        b.AddBonePose(CompactFbxBuilder::composeNodeMatrix({0, 10, 0}, {0, 0, 0}, {1, 1, 1}), 0, -1);
        b.AddMeshPose(SceneNode());
        const Influence influences[] = {{0, 0, 1.0}};
        CompactSkinInfoExtractor<int, int, double> extractor(1, influences, 1, 1.0);
        b.AddSkin(extractor, 0, 0, 0);
    });
    const QList<QByteArray> link = arrayValues(file, "\"Cluster\"", "TransformLink").split(',');
    const QList<QByteArray> transform = arrayValues(file, "\"Cluster\"", "Transform").split(',');
    QCOMPARE(link.size(), 16);
    QCOMPARE(transform.size(), 16);
    // Elements 12 to 15 are the translation row. The link matrix holds the bone's own position,
    // while Transform holds the mesh as seen from the bone: the mesh at y = 0 minus the bone at y
    // = 10 gives -10.
    QCOMPARE(link.mid(12), (QList<QByteArray>{"0", "10", "0", "1"}));
    QCOMPARE(transform.mid(12), (QList<QByteArray>{"0", "-10", "0", "1"}));
}

void TestFbxSkin::skinWithoutMeshPoseWritesNothing()
{
    fbxtest::DocumentOptions options;
    options.writeDeformers = true;
    const QByteArray file = fbxtest::buildDocument(options, [](CAsciiFbxBuilder &b) {
        // Only the bone pose is added, so the influence is valid and the missing mesh pose is
        // enough to stop the skin.
        b.AddBonePose(identityMatrix(), 0, -1);
        const Influence influences[] = {{0, 0, 1.0}};
        CompactSkinInfoExtractor<int, int, double> extractor(1, influences, 1, 1.0);
        b.AddSkin(extractor, 0, 0, 0);   // no mesh pose node yet
        b.AddSkin(extractor, 0, -1, 0);
        QCOMPARE(b.SkinCount(), 0);
    });
    // The refusal must be complete: a connection written without its object would refer to an id
    // that the file does not define.
    QVERIFY(fbxtest::objectHeaders(file).isEmpty());
    QVERIFY(fbxtest::connectionLines(file).isEmpty());
}

QTEST_GUILESS_MAIN(TestFbxSkin)
#include "test_fbx_skin.moc"
