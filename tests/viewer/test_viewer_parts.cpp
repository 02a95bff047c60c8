// The viewer's parts driven directly: the option parser, the FBX text
// adjustments, the scene loader (assimp) on files the project's FBX builder
// and quarrion-cli write, the drawing lists and the camera.
#include "viewer_test_support.h"

#include "viewer/fbx_text_patch.h"
#include "render/orbit_camera.h"
#include "render/scene_renderer.h"
#include "viewer/viewer_options.h"
#include "viewer/viewer_scene.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <map>

using namespace viewertest;

// Checks the viewer's parts without opening a window. Input goes in as argument lists, FBX files
// written to a temporary folder or hand-built scenes, and the returned structures are compared
// with values worked out by hand. QtTest runs initTestCase() first, and the sample it exports
// serves several later tests; a slot ending in _data fills the table whose rows the slot of the
// same name fetches one by one. The tests follow the data's path: arguments become view options,
// FBX text is adjusted and loaded into a scene, and scene and options together give the drawing
// lists. The camera tests stand apart and need only bounds and a viewport size.
class TestViewerParts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    // options
    void parsesArguments_data();
    void parsesArguments();
    void refusesBadArguments_data();
    void refusesBadArguments();

    // FBX text adjustments
    void patchGivesPointsPolygons();
    void patchMovesBinormalOnlyLayers();
    void patchLeavesOtherDataAlone_data();
    void patchLeavesOtherDataAlone();
    void patchRefusesImpossibleArrayCounts_data();
    void patchRefusesImpossibleArrayCounts();

    // scene loading
    void loadsExportedSample();
    void appliesNodeTransforms();
    void loadsPointCloudGeometry();
    void loadsLineAndPointPolygons();
    void loadsTangentAndBinormalLayers_data();
    void loadsTangentAndBinormalLayers();
    void loadsSkeletonWithoutMeshes_data();
    void loadsSkeletonWithoutMeshes();
    void refusesUnreadableFiles_data();
    void refusesUnreadableFiles();

    // drawing lists
    void drawingListsFollowOptions_data();
    void drawingListsFollowOptions();
    void takenListsEqualCopiedOnes_data();
    void takenListsEqualCopiedOnes();
    void shadingNormalsFollowOptions();
    void vertexColorsReplaceMaterialColor();
    void layoutGridCoversUnitSquare();

    // camera
    void cameraFramesBounds_data();
    void cameraFramesBounds();
    void cameraResetUndoesMoves();
    void cameraPanFollowsPointer_data();
    void cameraPanFollowsPointer();
    void frontViewLooksAlongMinusZ();

private:
    // Only builds a path in the temporary folder and creates nothing, which is why the row for a
    // missing file can use it too.
    QString temp(const QString &name) const { return m_dir.filePath(name); }

    // Shared by the whole run and deleted with the object. Tests that write files use different
    // names, so none reads what another left behind.
    QTemporaryDir m_dir;
    // Path of the sample, set once in initTestCase(). Later tests read the file and make their
    // damaged copies under other names.
    QString m_demo;  // the sample, exported
};

void TestViewerParts::initTestCase()
{
    // A failure here stops the whole run, because QtTest runs no test function once initTestCase()
    // has failed. The tests that read m_demo can therefore count on the file being there.
    QVERIFY(m_dir.isValid());
    m_demo = temp(QStringLiteral("demo.fbx"));
    const QString error = exportSample(m_demo, false);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// ---- options ----------------------------------------------------------------------------

void TestViewerParts::parsesArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("file");
    // The view options set, as letters: p points, f face normals, n file
    // normals drawn, g grid, t tangents, b binormals, c colours, l labels.
    QTest::addColumn<QString>("view");
    // The number of warnings, not their text. Warnings do not make parsing fail: these rows still
    // expect ok() and the right file.
    QTest::addColumn<int>("warnings");

    QTest::newRow("preview all in list") << QStringList{"../Preview.FBX"} << "../Preview.FBX" << "" << 0;
    QTest::newRow("texcoords layout") << QStringList{"../Preview.FBX", "-fn", "-gf"} << "../Preview.FBX" << "fg" << 0;
    QTest::newRow("point cloud") << QStringList{"/tmp/Preview.FBX", "-pc", "-fn"} << "/tmp/Preview.FBX" << "pf" << 0;
    QTest::newRow("TBN vectors with colours")
        << QStringList{"p.fbx", "-dn", "-dt", "-db", "-vc"} << "p.fbx" << "ntbc" << 0;
    QTest::newRow("skeleton names") << QStringList{"p.fbx", "-nn"} << "p.fbx" << "l" << 0;
    QTest::newRow("options before the file") << QStringList{"-pc", "p.fbx"} << "p.fbx" << "p" << 0;
    // Both options set the one field Normals, so the later -fn replaces the file normals that -dn
    // asked for and the letter n must not appear.
    QTest::newRow("last normal option wins") << QStringList{"p.fbx", "-dn", "-fn"} << "p.fbx" << "f" << 0;
    QTest::newRow("unknown option warns") << QStringList{"p.fbx", "-zz", "--fancy"} << "p.fbx" << "" << 2;
    QTest::newRow("second file warns") << QStringList{"a.fbx", "b.fbx"} << "a.fbx" << "" << 1;
    // After "--" a leading dash no longer marks an option, so "-odd.fbx" is taken as the file and
    // gives no warning.
    QTest::newRow("dash file after --") << QStringList{"--", "-odd.fbx"} << "-odd.fbx" << "" << 0;
}

void TestViewerParts::parsesArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, file);
    QFETCH(QString, view);
    QFETCH(int, warnings);

    const viewer::ParseResult result = viewer::parseViewerArguments(args);
    QVERIFY2(result.ok(), qPrintable(result.Error));
    const viewer::ViewOptions &v = result.Arguments.View;
    QCOMPARE(result.Arguments.File, file);
    // The letters are added in a fixed order, p f n g t b c l, whatever the order of the
    // arguments. The expected column has to keep that order: -dn -dt -db -vc gives "ntbc", and -fn
    // -gf gives "fg".
    QString set;
    set += v.PointCloud ? "p" : "";
    set += v.Normals == viewer::NormalSource::FaceNormals ? "f" : "";
    // Two fields have to agree before n is added: the source must be the file normals and drawing
    // must be on. Since Normals holds a single value, f and n can never both appear.
    set += v.Normals == viewer::NormalSource::FileNormals && v.DrawNormals ? "n" : "";
    set += v.FrontGrid ? "g" : "";
    set += v.DrawTangents ? "t" : "";
    set += v.DrawBinormals ? "b" : "";
    set += v.VertexColors ? "c" : "";
    set += v.BoneNames ? "l" : "";
    QCOMPARE(set, view);
    QCOMPARE(result.Arguments.Warnings.size(), warnings);
    // Screenshot is an optional and no row here passes --screenshot, so it must stay unset.
    QVERIFY(!result.Arguments.Screenshot);
}

// The table holds refused and accepted argument lists. The message column decides which branch the
// test takes, and the size column matters only for the accepted ones.
void TestViewerParts::refusesBadArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QSize>("size");  // when accepted: the size it gives

    QTest::newRow("no file") << QStringList{"-pc"} << "No file to show." << QSize();
    QTest::newRow("screenshot without file name") << QStringList{"p.fbx", "--screenshot"} << "needs a value" << QSize();
    // The size has a lower and an upper limit: a width of 0 is refused here and a width of 9000 in
    // the next row, both with the same message as text that is no size at all.
    QTest::newRow("size zero") << QStringList{"p.fbx", "--size", "0x10"} << "is not WIDTHxHEIGHT" << QSize();
    QTest::newRow("size too large") << QStringList{"p.fbx", "--size", "9000x10"} << "is not WIDTHxHEIGHT" << QSize();
    QTest::newRow("size words") << QStringList{"p.fbx", "--size=big"} << "is not WIDTHxHEIGHT" << QSize();
    QTest::newRow("size accepted") << QStringList{"p.fbx", "--screenshot", "o.png", "--size", "320x200"} << ""
                                   << QSize(320, 200);
    // Covers the other spelling: values joined with an equals sign, and '*' in place of 'x'
    // between width and height.
    QTest::newRow("size with equals") << QStringList{"p.fbx", "--screenshot=o.png", "--size=64*48"} << ""
                                      << QSize(64, 48);
}

void TestViewerParts::refusesBadArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QFETCH(QSize, size);

    const viewer::ParseResult result = viewer::parseViewerArguments(args);
    // An empty message stands for "must be accepted". Without this branch the accepted rows would
    // run into the check for failure below.
    if (message.isEmpty()) {
        QVERIFY2(result.ok(), qPrintable(result.Error));
        QCOMPARE(result.Arguments.Size, size);
        // The accepted rows name the same output file, so it can be written here instead of in a
        // column. value_or() turns an unset option into a plain failed comparison, where reading
        // the empty optional would be undefined.
        QCOMPARE(result.Arguments.Screenshot.value_or(QString()), QStringLiteral("o.png"));
    } else {
        QVERIFY(!result.ok());
        // Only part of the message is compared, so the parser may put the option and its value
        // around it.
        QVERIFY2(result.Error.contains(message), qPrintable(result.Error));
    }
}

// ---- FBX text adjustments ------------------------------------------------------------

void TestViewerParts::patchGivesPointsPolygons()
{
    const QString path = temp(QStringLiteral("patch_points.fbx"));
    // One mesh that needs the adjustment and one that does not, in the same file, so the test also
    // shows that geometries are judged one at a time.
    QVERIFY(writeFbx(path, {FixtureMesh{"Cloud", pointCloud()}, FixtureMesh{"Quad", quad()}}));
    const QByteArray text = readAll(path);
    // Confirms the starting point: the writer gives the five points no polygon list. If it did,
    // the check for the inserted list below would prove nothing.
    QVERIFY(!text.contains("PolygonVertexIndex: *5 "));

    const viewer::FbxTextPatch patch = viewer::patchFbxTextForAssimp(text.constData(), text.size());
    QVERIFY(patch.changed());
    QVERIFY(patch.Error.isEmpty());
    QCOMPARE(patch.PointGeometries, 1);  // the quad has its polygons already
    QCOMPARE(patch.BinormalGeometries, 0);
    // FBX marks the last corner of a polygon by storing -(index + 1). A polygon of one vertex is
    // therefore a single negative number: vertex 0 becomes -1 and vertex 4 becomes -5, five
    // polygons for five points.
    QVERIFY(patch.Text.contains("PolygonVertexIndex: *5 {\n\t\t\ta: -1,-2,-3,-4,-5\n\t\t}"));
    // Only the insertion: the rest of the file is as it was.
    QCOMPARE(patch.Text.size() - text.size(), QByteArray("\n\t\tPolygonVertexIndex: *5 {\n\t\t\ta: -1,-2,-3,-4,-5\n\t\t}").size());
}

void TestViewerParts::patchMovesBinormalOnlyLayers()
{
    const QString path = temp(QStringLiteral("patch_binormals.fbx"));
    SceneGeometry g = quad();
    // Four +Y vectors, one for each corner of the quad, and no tangents beside them. That
    // combination is the one the adjustment rewrites; a mesh with both layers is left alone, as
    // patchLeavesOtherDataAlone shows.
    g.Binormals = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
    QVERIFY(writeFbx(path, {FixtureMesh{"Quad", g}}));
    const QByteArray text = readAll(path);
    QVERIFY(text.contains("LayerElementBinormal"));

    const viewer::FbxTextPatch patch = viewer::patchFbxTextForAssimp(text.constData(), text.size());
    QVERIFY(patch.changed());
    QCOMPARE(patch.BinormalGeometries, 1);
    // The marker is cut out of a copy first, so that its own wording cannot count as a leftover in
    // the search for "Binormal".
    QByteArray unmarked = patch.Text;
    unmarked.replace(viewer::kBinormalsAsTangentsMarker, "");
    QVERIFY(!unmarked.contains("Binormal"));
    // Equal counts mean that each mention of the layer was renamed, the layer itself as well as
    // references to it. A reference left under the old name would point to a layer that no longer
    // exists.
    QCOMPARE(patch.Text.count("LayerElementTangent"), text.count("LayerElementBinormal"));
    // The array keeps its length of 12 values, three for each of the four corners; only its name
    // changes.
    QVERIFY(patch.Text.contains("Tangents: *12"));
    // The marker sits at the start of the geometry's name, where it can travel through assimp with
    // the mesh. loadsTangentAndBinormalLayers checks the other end: the vectors come back as
    // binormals and the name as plain "Quad".
    QVERIFY(patch.Text.contains(QByteArray("\"Geometry::") + viewer::kBinormalsAsTangentsMarker));
}

void TestViewerParts::patchLeavesOtherDataAlone_data()
{
    QTest::addColumn<QByteArray>("data");

    const QString path = temp(QStringLiteral("patch_plain.fbx"));
    // With both layers and a polygon list present there is nothing to add or rename, which makes
    // this the base for the rows below.
    SceneGeometry both = quad();
    both.Tangents = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
    both.Binormals = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
    writeFbx(path, {FixtureMesh{"Quad", both}});
    const QByteArray plain = readAll(path);
    // The result of writeFbx() is not looked at above; a file that could not be written shows up
    // here as empty data.
    QVERIFY(!plain.isEmpty());

    QTest::newRow("polygons, tangents and binormals") << plain;
    QByteArray binary("Kaydara FBX Binary  ");
    // The constructor above stops at the first zero byte of a literal, so the zero that belongs to
    // the magic has to be appended by itself.
    binary.append('\0');
    binary += plain;  // whatever follows the magic is not text
    QTest::newRow("binary file") << binary;
    // Takes the polygon list away and turns the class from Mesh to Shape. A Mesh with vertices and
    // no polygons would be given points, as patchGivesPointsPolygons shows, so this row depends on
    // the class being looked at.
    QByteArray shape = plain;
    shape.replace("PolygonVertexIndex", "Indexes");
    shape.replace("\"Mesh\" {\r\n\t\tProperties70", "\"Shape\" {\r\n\t\tProperties70");
    QTest::newRow("shape geometry") << shape;
    // Three braces open and one closes. The geometry has vertices and no polygons, yet its end
    // cannot be found, so nothing may be inserted.
    QTest::newRow("unbalanced braces") << QByteArray("Objects: {\n Geometry: 1, \"Geometry::\", \"Mesh\" {\n Vertices: *3 {\n a: 0,0,0\n }\n");
    // The missing quote after "Geometry::" shifts the pairing: the quote before Mesh closes the
    // string and the one after it opens another that never ends and swallows the braces.
    QTest::newRow("unclosed string") << QByteArray("Objects: {\n Geometry: 1, \"Geometry::, \"Mesh\" {\n}}\n");
    QTest::newRow("not FBX") << QByteArray("v 0 0 0\nv 1 0 0\nf 1 2 1\n");
}

void TestViewerParts::patchLeavesOtherDataAlone()
{
    QFETCH(QByteArray, data);
    const viewer::FbxTextPatch patch = viewer::patchFbxTextForAssimp(data.constData(), data.size());
    // Broken text is not reported by this step either. It comes back unchanged with an empty
    // Error.
    QVERIFY(!patch.changed());
    QVERIFY2(patch.Error.isEmpty(), qPrintable(patch.Error));
}

void TestViewerParts::patchRefusesImpossibleArrayCounts_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("error");

    // Starts from the real export, so the damage sits deep inside an otherwise good file. The
    // check that follows makes the test fail clearly if the sample's normals are ever written with
    // another count.
    QByteArray sample = readAll(m_demo);
    QVERIFY(sample.contains("\t\t\tNormals: *135 {"));
    QByteArray grown = sample;
    grown.replace("\t\t\tNormals: *135 {", "\t\t\tNormals: *9999999135 {");
    // Counts the line ends before the array and adds one, because line numbers in the message
    // start at 1. Taking it from the text keeps the test independent of how long the sample's
    // header is.
    const int line = sample.left(sample.indexOf("\t\t\tNormals: *135 {")).count('\n') + 1;
    QTest::newRow("damaged count in the sample")
        << grown << QStringLiteral("line %1: the array Normals declares 9999999135 values, more than its text holds").arg(line);
    // The array opens on the third line of this small text. Like the count in the row above,
    // 99999999999 does not fit in 32 bits, so a count cut to that size would show up in the
    // message.
    QTest::newRow("count beyond the file")
        << QByteArray("Objects: {\n Geometry: 1, \"Geometry::\", \"Mesh\" {\n Vertices: *99999999999 {\n a: 0\n }\n}\n}\n")
        << QStringLiteral("line 3: the array Vertices declares 99999999999 values, more than its text holds");
}

void TestViewerParts::patchRefusesImpossibleArrayCounts()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, error);
    const viewer::FbxTextPatch patch = viewer::patchFbxTextForAssimp(data.constData(), data.size());
    QCOMPARE(patch.Error, error);
    // An error and a changed text exclude each other: data that is refused is not rewritten as
    // well.
    QVERIFY(!patch.changed());

    // The loader says so before assimp reserves anything.
    const QString path = temp(QStringLiteral("damaged_count.fbx"));
    // The rows share one file name and each run overwrites it, so the loader reads the data of the
    // current row.
    QVERIFY(writeBytes(path, data));
    const viewer::SceneLoad load = viewer::loadViewerScene(path);
    // The loader puts its own prefix with the path before the parser's message. Passing both
    // values to one arg() call fills the places in a single pass, so a percent sign in the path is
    // not taken for a place marker.
    QCOMPARE(load.Error, QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), error));
}

// ---- scene loading ----------------------------------------------------------------------

void TestViewerParts::loadsExportedSample()
{
    const viewer::SceneLoad load = viewer::loadViewerScene(m_demo);
    QVERIFY2(load.Scene, qPrintable(load.Error));
    const viewer::ViewerScene &scene = *load.Scene;

    // Body, Head and Plate; assimp splits a mesh by material. The mesh Head
    // shares its name with a bone and is written as "Head_2".
    QStringList names;
    // Parts split from one mesh keep its name, so a name can turn up more than once. Duplicates
    // are removed and the rest sorted, which leaves the test independent of the number and order
    // of parts.
    for (const viewer::MeshDraw &mesh : scene.Meshes)
        names << mesh.Name;
    names.removeDuplicates();
    names.sort();
    QCOMPARE(names, (QStringList{"Body", "Head_2", "Plate"}));
    // These totals are summed over the split parts. Vertices can exceed the points in the file,
    // since corners that differ in normal or material cannot share one.
    QCOMPARE(scene.vertexCount(), std::size_t(82));
    QCOMPARE(scene.triangleCount(), std::size_t(78));

    // Each part carries its material's colour: Skin, Cloth, Paint, and the default.
    QSet<QString> colors;
    for (const viewer::MeshDraw &mesh : scene.Meshes) {
        // Colours are kept as floats from 0 to 1. Scaling by 255 and rounding below gives whole
        // numbers that can be compared as text without worrying about float error.
        const QVector4D c = mesh.DiffuseColor * 255.0f;
        colors << QStringLiteral("%1 %2 %3").arg(qRound(c.x())).arg(qRound(c.y())).arg(qRound(c.z()));
    }
    QVERIFY2(colors.contains("230 190 160"), qPrintable(QStringList(colors.values()).join(", ")));
    QVERIFY(colors.contains("60 80 160"));
    QVERIFY(colors.contains("200 30 30"));

    // The skeleton: Root, Spine, Head in a chain, one unit apart; the mesh
    // node also called Head is no joint.
    QCOMPARE(scene.Joints.size(), std::size_t(3));
    // The map holds pointers into scene.Joints. They stay valid because the scene is const here
    // and its list does not change.
    std::map<QString, const viewer::Joint *> joints;
    for (const viewer::Joint &joint : scene.Joints)
        joints[joint.Name] = &joint;
    // Has to come before the lookups below: operator[] on a missing name would insert a null
    // pointer, and the next line would follow it.
    QVERIFY(joints.count("Root") && joints.count("Spine") && joints.count("Head"));
    // Parent is an index into scene.Joints, and -1 marks a joint with no parent.
    QCOMPARE(joints["Root"]->Parent, -1);
    QCOMPARE(scene.Joints[std::size_t(joints["Spine"]->Parent)].Name, QStringLiteral("Root"));
    QCOMPARE(scene.Joints[std::size_t(joints["Head"]->Parent)].Name, QStringLiteral("Spine"));
    // Positions are in world space, not relative to the parent. Head is two links of one unit
    // above Root, hence y = 2 and not 1.
    QVERIFY(fuzzyEqual(joints["Head"]->Position, QVector3D(0, 2, 0)));

    QVERIFY(fuzzyEqual(scene.Extent.Min, QVector3D(-1, 0, -1)));
    QVERIFY(fuzzyEqual(scene.Extent.Max, QVector3D(1, 2.9f, 1)));
    QVERIFY(scene.Warnings.isEmpty());
}

void TestViewerParts::appliesNodeTransforms()
{
    // Scaled by 2, turned 90 degrees about X, moved by 10 along X.
    FixtureMesh mesh{"Moved", quad()};
    // The three values apply in the order scale, turn, move. The corner (-1, -1, 0) becomes (-2,
    // -2, 0), then (-2, 0, -2), then (8, 0, -2). Moving before scaling would put it at x = 18
    // instead.
    mesh.Translation = {10, 0, 0};
    mesh.Rotation = {90, 0, 0};
    mesh.Scaling = {2, 2, 2};
    const QString path = temp(QStringLiteral("moved.fbx"));
    QVERIFY(writeFbx(path, {mesh}));

    const viewer::SceneLoad load = viewer::loadViewerScene(path);
    QVERIFY2(load.Scene, qPrintable(load.Error));
    // The loader bakes the node's transform into the positions, so the lists can be drawn without
    // a matrix for each mesh.
    QCOMPARE(load.Scene->Meshes.size(), std::size_t(1));
    const viewer::MeshDraw &draw = load.Scene->Meshes.front();
    QCOMPARE(draw.Positions.size(), std::size_t(4));
    // (x, y, 0) becomes (10 + 2x, 0, 2y); the normal +Z turns to -Y.
    std::vector<QVector3D> expected = {{8, 0, -2}, {12, 0, -2}, {12, 0, 2}, {8, 0, 2}};
    // The loader may order vertices as it likes, so each expected corner is searched for. With
    // exactly four positions and four different corners found, nothing else can be in the list.
    for (const QVector3D &want : expected) {
        const bool found = std::any_of(draw.Positions.begin(), draw.Positions.end(),
                                       [&](const QVector3D &p) { return fuzzyEqual(p, want); });
        QVERIFY2(found, qPrintable(describe(want)));
    }
    QCOMPARE(draw.Normals.size(), std::size_t(4));
    // Normals take the turn but not the move, and must have length 1 again after the scaling by 2.
    for (const QVector3D &n : draw.Normals)
        QVERIFY2(fuzzyEqual(n, QVector3D(0, -1, 0)), qPrintable(describe(n)));
    // The quad is cut into two triangles of three indices each.
    QCOMPARE(draw.Triangles.size(), std::size_t(6));
    QVERIFY(fuzzyEqual(load.Scene->Extent.Min, QVector3D(8, 0, -2)));
    QVERIFY(fuzzyEqual(load.Scene->Extent.Max, QVector3D(12, 0, 2)));
}

void TestViewerParts::loadsPointCloudGeometry()
{
    const QString path = temp(QStringLiteral("cloud.fbx"));
    // Runs the whole path that patchGivesPointsPolygons checks in part: a geometry without
    // polygons must still arrive as a mesh with five points.
    QVERIFY(writeFbx(path, {FixtureMesh{"Cloud", pointCloud()}}));
    const viewer::SceneLoad load = viewer::loadViewerScene(path);
    QVERIFY2(load.Scene, qPrintable(load.Error));
    QCOMPARE(load.Scene->Meshes.size(), std::size_t(1));
    const viewer::MeshDraw &draw = load.Scene->Meshes.front();
    QCOMPARE(draw.Name, QStringLiteral("Cloud"));
    QCOMPARE(draw.Positions.size(), std::size_t(5));
    // Points holds indices into Positions, one for each point, and the mesh has no faces to go
    // with them.
    QCOMPARE(draw.Points.size(), std::size_t(5));
    QVERIFY(draw.Triangles.empty());
    QVERIFY(fuzzyEqual(load.Scene->Extent.Max, QVector3D(1, 1, 1)));
}

void TestViewerParts::loadsLineAndPointPolygons()
{
    // A two-vertex polygon is a line, a one-vertex polygon a point.
    SceneGeometry g;
    g.Vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // A negative entry closes a polygon and stands for -(value) - 1. So 0, -2 is the line from
    // vertex 0 to vertex 1, and -3 alone is the point at vertex 2.
    g.PolygonVertexIndex = {0, -2, -3};
    const QString path = temp(QStringLiteral("primitives.fbx"));
    QVERIFY(writeFbx(path, {FixtureMesh{"Primitives", g}}));
    const viewer::SceneLoad load = viewer::loadViewerScene(path);
    QVERIFY2(load.Scene, qPrintable(load.Error));
    // Lines and points of one geometry end up in a single entry. The line counts as two indices,
    // one for each end.
    QCOMPARE(load.Scene->Meshes.size(), std::size_t(1));
    const viewer::MeshDraw &draw = load.Scene->Meshes.front();
    QCOMPARE(draw.Lines.size(), std::size_t(2));
    QCOMPARE(draw.Points.size(), std::size_t(1));
    QVERIFY(draw.Triangles.empty());
    // Looks the point up through its index, because the loader may have renumbered the vertices;
    // only the place (0, 1, 0) is fixed.
    QVERIFY(fuzzyEqual(draw.Positions[draw.Points.front()], QVector3D(0, 1, 0)));

    // With default options, lines and lone points are drawn as they are; points from the file do
    // not wait for the point cloud option.
    const viewer::RenderGeometry geometry = viewer::buildRenderGeometry(*load.Scene, viewer::ViewOptions());
    QCOMPARE(geometry.Lines.size(), std::size_t(2));
    QCOMPARE(geometry.Points.size(), std::size_t(1));
    QVERIFY(geometry.Triangles.empty());
}

void TestViewerParts::loadsTangentAndBinormalLayers_data()
{
    QTest::addColumn<bool>("tangents");
    QTest::addColumn<bool>("binormals");
    QTest::newRow("tangents only") << true << false;
    QTest::newRow("binormals only") << false << true;
    QTest::newRow("both") << true << true;
}

void TestViewerParts::loadsTangentAndBinormalLayers()
{
    QFETCH(bool, tangents);
    QFETCH(bool, binormals);
    SceneGeometry g = quad();
    if (tangents)
        g.Tangents = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
    if (binormals)
        g.Binormals = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
    // A bool is printed as 0 or 1 here, so the three rows write tbn_10, tbn_01 and tbn_11 and do
    // not overwrite one another.
    const QString path = temp(QStringLiteral("tbn_%1%2.fbx").arg(tangents).arg(binormals));
    QVERIFY(writeFbx(path, {FixtureMesh{"Quad", g}}));

    const viewer::SceneLoad load = viewer::loadViewerScene(path);
    QVERIFY2(load.Scene, qPrintable(load.Error));
    QCOMPARE(load.Scene->Meshes.size(), std::size_t(1));
    const viewer::MeshDraw &draw = load.Scene->Meshes.front();
    // The marker put into the geometry's name for binormals without tangents must be gone once the
    // scene is loaded.
    QCOMPARE(draw.Name, QStringLiteral("Quad"));
    // With binormals only, the vectors pass through assimp under the name of tangents. An empty
    // list here shows that they were moved back and not left in both places.
    QCOMPARE(draw.Tangents.size(), tangents ? std::size_t(4) : std::size_t(0));
    for (const QVector3D &t : draw.Tangents)
        QVERIFY2(fuzzyEqual(t, QVector3D(1, 0, 0)), qPrintable(describe(t)));
    // With tangents alone assimp derives binormals (normal x tangent = +Y).
    QCOMPARE(draw.Binormals.size(), std::size_t(4));
    for (const QVector3D &b : draw.Binormals)
        QVERIFY2(fuzzyEqual(b, QVector3D(0, 1, 0)), qPrintable(describe(b)));
}

void TestViewerParts::loadsSkeletonWithoutMeshes_data()
{
    QTest::addColumn<bool>("chain");
    QTest::newRow("chain") << true;
    QTest::newRow("flat list, as generated") << false;
}

void TestViewerParts::loadsSkeletonWithoutMeshes()
{
    QFETCH(bool, chain);
    // Both lists describe the same three places in world space. In the chain a position is an
    // offset from the parent, so Tip is (0, 1, 0) + (0, 1, 0) + (1, 0, 0) = (1, 2, 0); in the flat
    // list the values are the places themselves.
    const std::vector<FixtureBone> bones = chain ? std::vector<FixtureBone>{{"Root", -1, {0, 1, 0}},
                                                                             {"Spine", 0, {0, 1, 0}},
                                                                             {"Tip", 1, {1, 0, 0}}}
                                                 : std::vector<FixtureBone>{{"Bone-0", -1, {0, 1, 0}},
                                                                             {"Bone-1", -1, {0, 2, 0}},
                                                                             {"Bone-2", -1, {1, 2, 0}}};
    const QString path = temp(chain ? QStringLiteral("chain.fbx") : QStringLiteral("flat.fbx"));
    QVERIFY(writeFbx(path, {}, bones));

    const viewer::SceneLoad load = viewer::loadViewerScene(path);
    QVERIFY2(load.Scene, qPrintable(load.Error));
    // A file without meshes is still a good scene as long as it has joints.
    QVERIFY(load.Scene->Meshes.empty());
    QCOMPARE(load.Scene->Joints.size(), std::size_t(3));
    const std::vector<QVector3D> world = {{0, 1, 0}, {0, 2, 0}, {1, 2, 0}};
    for (std::size_t i = 0; i < 3; ++i) {
        const viewer::Joint &joint = load.Scene->Joints[i];
        QCOMPARE(joint.Name, QString::fromStdString(bones[i].Name));
        // Joints keep the order of the file, so in the chain the parent of joint i is i - 1, and
        // the first one gets -1 from the same formula.
        QCOMPARE(joint.Parent, chain ? int(i) - 1 : -1);
        QVERIFY2(fuzzyEqual(joint.Position, world[i]), qPrintable(describe(joint.Position)));
    }
    const viewer::RenderGeometry geometry = viewer::buildRenderGeometry(*load.Scene, viewer::ViewOptions());
    QCOMPARE(geometry.Joints.size(), std::size_t(3));
    // A bone is drawn as a line of two vertices from a joint to its parent. The chain has two such
    // links, hence 4; the flat list has no parents and so no lines, only the joints.
    QCOMPARE(geometry.Bones.size(), chain ? std::size_t(4) : std::size_t(0));
}

void TestViewerParts::refusesUnreadableFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");

    const QString garbage = temp(QStringLiteral("garbage.fbx"));
    QByteArray noise;
    // A fixed start value makes the noise the same on every run, so a failure can be repeated. The
    // unsigned arithmetic wraps around by definition, and the top byte is used because the low
    // bits of such a sequence repeat quickly.
    quint32 state = 12345;
    for (int i = 0; i < 4096; ++i) {
        state = state * 1103515245u + 12345u;
        noise.append(char(state >> 24));
    }
    writeBytes(garbage, noise);
    const QString empty = temp(QStringLiteral("empty.fbx"));
    writeBytes(empty, QByteArray());
    const QString text = temp(QStringLiteral("notes.txt"));
    writeBytes(text, "just some words\n");
    const QString truncated = temp(QStringLiteral("truncated.fbx"));
    // Cuts the sample off after 3000 bytes, so the start looks like good FBX and the fault only
    // shows while parsing.
    writeBytes(truncated, readAll(m_demo).left(3000));
    const QString folder = temp(QStringLiteral("folder.fbx"));
    // The folder's name ends in .fbx on purpose: the loader has to look at what the path is, not
    // at its ending.
    QDir().mkpath(folder);

    QTest::newRow("missing") << temp(QStringLiteral("missing.fbx")) << "No such file or directory";
    QTest::newRow("folder") << folder << "it is a folder";
    QTest::newRow("empty") << empty << "the file is empty";
    QTest::newRow("garbage") << garbage << "";
    QTest::newRow("text of another kind") << text << "notes.txt";
    QTest::newRow("truncated FBX") << truncated << "";
}

void TestViewerParts::refusesUnreadableFiles()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    const viewer::SceneLoad load = viewer::loadViewerScene(path);
    // Failure is told by the missing scene, and Error then has to explain it; the checks below
    // look at that text.
    QVERIFY(!load.Scene);
    const QString prefix = QStringLiteral("Cannot read %1: ").arg(QDir::toNativeSeparators(path));
    QVERIFY2(load.Error.startsWith(prefix), qPrintable(load.Error));
    // The prefix alone is not enough: some reason must follow it.
    QVERIFY2(load.Error.size() > prefix.size(), qPrintable(load.Error));
    // An empty reason is contained in any text, so for such a row the two checks above are the
    // ones that count. It suits cases where the wording comes from the library.
    QVERIFY2(load.Error.contains(reason), qPrintable(load.Error));
    // assimp gives data read from memory a made-up file name with $$$ in it. A message that shows
    // it would tell the user nothing about the real file.
    QVERIFY2(!load.Error.contains(QStringLiteral("$$$")), qPrintable(load.Error));
}

// ---- drawing lists ------------------------------------------------------------------------

namespace {

// One triangle with file normals along +X (its face normal is +Z), vertex
// colours, tangents and binormals; two joints in a chain.
viewer::ViewerScene triangleScene()
{
    viewer::ViewerScene scene;
    viewer::MeshDraw mesh;
    mesh.Name = QStringLiteral("Tri");
    mesh.Positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // The file normals stand at a right angle to the face normal, so a test can tell from one
    // value which of the two was used.
    mesh.Normals = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    mesh.Tangents = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    mesh.Binormals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh.Colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    mesh.Triangles = {0, 1, 2};
    mesh.DiffuseColor = QVector4D(0.5f, 0.5f, 0.5f, 1.0f);
    // The loader normally works out the extent; a scene built by hand has to fill it in itself.
    for (const QVector3D &p : mesh.Positions)
        scene.Extent.include(p);
    scene.Meshes.push_back(mesh);
    // The fields are name, position and parent index. B names joint 0 as its parent, so A has to
    // be added first.
    scene.Joints.push_back({QStringLiteral("A"), {0, 0, 0}, -1});
    scene.Joints.push_back({QStringLiteral("B"), {0, 1, 0}, 0});
    return scene;
}

}  // namespace

void TestViewerParts::drawingListsFollowOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("faces");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("vectors");
    QTest::addColumn<bool>("grid");

    QTest::newRow("plain") << QStringList() << 3 << 0 << 0 << false;
    QTest::newRow("-pc: points, no faces") << QStringList{"-pc", "-fn"} << 0 << 3 << 0 << false;
    QTest::newRow("-dn: normal lines") << QStringList{"-dn"} << 3 << 0 << 6 << false;
    // Three vertices with a tangent and a binormal each give 6 lines, and so 12 entries. The row
    // for -dn has half of that.
    QTest::newRow("-dt -db: two lines a vertex") << QStringList{"-dt", "-db"} << 3 << 0 << 12 << false;
    QTest::newRow("-pc -dn: normals on points") << QStringList{"-pc", "-dn"} << 0 << 3 << 6 << false;
    QTest::newRow("-gf: grid") << QStringList{"-fn", "-gf"} << 3 << 0 << 0 << true;
}

void TestViewerParts::drawingListsFollowOptions()
{
    QFETCH(QStringList, options);
    QFETCH(int, faces);
    QFETCH(int, points);
    QFETCH(int, vectors);
    QFETCH(bool, grid);

    // The options go through the real parser, so the test covers the way from an argument to a
    // list. The file name is there because the parser refuses arguments without one; the file is
    // never opened.
    const viewer::ParseResult parsed = viewer::parseViewerArguments(QStringList{"f.fbx"} + options);
    QVERIFY(parsed.ok());
    const viewer::RenderGeometry g = viewer::buildRenderGeometry(triangleScene(), parsed.Arguments.View);
    QCOMPARE(int(g.Triangles.size()), faces);
    // A triangle has three edges of two indices each, so its 3 indices give 6 for the wireframe.
    // In a point cloud both are 0.
    QCOMPARE(int(g.Edges.size()), 2 * faces);
    QCOMPARE(int(g.Points.size()), points);
    QCOMPARE(int(g.Vectors.size()), vectors);
    QCOMPARE(!g.Grid.empty() && !g.GridMajor.empty(), grid);
    // The skeleton is always there: one bone from A to B.
    QCOMPARE(g.Bones.size(), std::size_t(2));
    QCOMPARE(g.Joints.size(), std::size_t(2));
    QVERIFY2(g.Warnings.isEmpty(), qPrintable(g.Warnings.join('\n')));
}

void TestViewerParts::takenListsEqualCopiedOnes_data()
{
    QTest::addColumn<bool>("pointCloud");
    QTest::newRow("faces and wireframe") << false;
    QTest::newRow("point cloud: nothing taken") << true;
}

void TestViewerParts::takenListsEqualCopiedOnes()
{
    QFETCH(bool, pointCloud);
    // Two meshes; the first names a vertex it does not have and has a line,
    // the second is the triangle scene's.
    viewer::ViewerScene scene = triangleScene();
    viewer::MeshDraw first;
    first.Positions = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    // The middle triangle names vertex 9, but the mesh has vertices 0 to 3. Placing it between two
    // good ones shows that only this triangle is dropped and the next one moves up.
    first.Triangles = {0, 1, 2, 1, 9, 3, 2, 1, 3};
    first.Lines = {0, 3};
    // Goes in at the front, so the triangle scene's mesh becomes the second and its indices have
    // to be shifted.
    scene.Meshes.insert(scene.Meshes.begin(), first);
    viewer::ViewOptions options;
    options.PointCloud = pointCloud;

    // The copy has to be built first: takeRenderGeometry() may empty lists of the scene it is
    // given, and a copy made afterwards would lack those triangles.
    const viewer::RenderGeometry copied = viewer::buildRenderGeometry(scene, options);
    const viewer::RenderGeometry taken = viewer::takeRenderGeometry(scene, options);
    QCOMPARE(taken.Triangles, copied.Triangles);
    QCOMPARE(taken.Edges, copied.Edges);
    QCOMPARE(taken.Points, copied.Points);
    QCOMPARE(taken.Lines, copied.Lines);
    QCOMPARE(taken.Vertices.size(), copied.Vertices.size());
    QCOMPARE(taken.FaceRanges.size(), copied.FaceRanges.size());
    // The ranges cut the triangle list into parts with their own shading, so equal lists with
    // different ranges would still draw differently.
    for (std::size_t r = 0; r < taken.FaceRanges.size(); ++r) {
        QCOMPARE(taken.FaceRanges[r].First, copied.FaceRanges[r].First);
        QCOMPARE(taken.FaceRanges[r].Count, copied.FaceRanges[r].Count);
    }
    if (!pointCloud) {
        // The out-of-range triangle is left out; the second mesh follows the
        // first's four vertices.
        QCOMPARE(copied.Triangles, (std::vector<quint32>{0, 1, 2, 2, 1, 3, 4, 5, 6}));
        // Three triangles remain, with three edges of two indices each: 3 x 3 x 2 = 18.
        QCOMPARE(copied.Edges.size(), std::size_t(18));
        QCOMPARE(copied.Lines, (std::vector<quint32>{0, 3}));
    }
    // The first mesh's indices start at vertex 0 and need no shift, so its list can be handed over
    // whole. A point cloud has no use for it and leaves it in place.
    QCOMPARE(scene.Meshes[0].Triangles.empty(), !pointCloud);
    // The second mesh keeps its list in both cases, because its shifted indices have to be written
    // anew.
    QCOMPARE(scene.Meshes[1].Triangles.size(), std::size_t(3));
}

void TestViewerParts::shadingNormalsFollowOptions()
{
    const viewer::ViewerScene scene = triangleScene();
    viewer::ViewOptions options;
    // Face normals: the triangles' range is shaded flat and the vertices
    // carry no normal of their own.
    options.Normals = viewer::NormalSource::FaceNormals;
    const viewer::RenderGeometry flat = viewer::buildRenderGeometry(scene, options);
    QCOMPARE(flat.FaceRanges.size(), std::size_t(1));
    QVERIFY(flat.FaceRanges.front().FaceNormals);
    QCOMPARE(flat.FaceRanges.front().Count, std::size_t(3));
    QCOMPARE(flat.Vertices.size(), std::size_t(3));
    // The zero vector stands for "no normal here"; the range's flag tells the drawing code to work
    // from the face instead.
    for (const viewer::LitVertex &v : flat.Vertices)
        QCOMPARE(QVector3D(v.Normal[0], v.Normal[1], v.Normal[2]), QVector3D());
    options.Normals = viewer::NormalSource::FileNormals;
    const viewer::RenderGeometry smooth = viewer::buildRenderGeometry(scene, options);
    QCOMPARE(smooth.FaceRanges.size(), std::size_t(1));
    QVERIFY(!smooth.FaceRanges.front().FaceNormals);
    QCOMPARE(smooth.Vertices.size(), std::size_t(3));
    for (const viewer::LitVertex &v : smooth.Vertices)
        QVERIFY(fuzzyEqual(QVector3D(v.Normal[0], v.Normal[1], v.Normal[2]), QVector3D(1, 0, 0)));

    // Asked for file normals where there are none: face normals and a warning.
    viewer::ViewerScene bare = scene;
    bare.Meshes.front().Normals.clear();
    const viewer::RenderGeometry g = viewer::buildRenderGeometry(bare, options);
    QCOMPARE(g.FaceRanges.size(), std::size_t(1));
    QVERIFY(g.FaceRanges.front().FaceNormals);
    // The whole list is compared, so the warning must name the mesh and must come only once.
    QCOMPARE(g.Warnings, QStringList{"Mesh 'Tri' has no normals; it is shaded from its face normals."});
}

void TestViewerParts::vertexColorsReplaceMaterialColor()
{
    const viewer::ViewerScene scene = triangleScene();
    viewer::ViewOptions options;
    const viewer::RenderGeometry material = viewer::buildRenderGeometry(scene, options);
    QCOMPARE(material.Vertices.size(), std::size_t(3));
    // VertexColors is off by default, so the colours stored in the mesh are ignored and its
    // material colour goes to all three vertices.
    for (const viewer::LitVertex &v : material.Vertices)
        QCOMPARE(QVector4D(v.Color[0], v.Color[1], v.Color[2], v.Color[3]), QVector4D(0.5f, 0.5f, 0.5f, 1.0f));
    options.VertexColors = true;
    const viewer::RenderGeometry colored = viewer::buildRenderGeometry(scene, options);
    QCOMPARE(colored.Triangles.size(), std::size_t(3));
    // Reaches the colour through the triangle's index, because the test does not rely on the order
    // of vertices. Alpha is set to 1 here, so only red, green and blue are compared.
    const auto cornerColor = [&](std::size_t k) {
        const viewer::LitVertex &v = colored.Vertices.at(colored.Triangles.at(k));
        return QVector4D(v.Color[0], v.Color[1], v.Color[2], 1);
    };
    QCOMPARE(cornerColor(0), QVector4D(1, 0, 0, 1));
    QCOMPARE(cornerColor(2), QVector4D(0, 0, 1, 1));
}

void TestViewerParts::layoutGridCoversUnitSquare()
{
    // A layout inside the unit square: the grid reaches one unit beyond it,
    // tenths under the faces and whole units over them.
    viewer::ViewerScene scene;
    // The layout's corners are given in scene coordinates, offset by kLayoutOrigin; kLayoutScale
    // is the length of one unit there.
    scene.Extent.include(QVector3D(viewer::kLayoutOrigin + 20, viewer::kLayoutOrigin + 20, 0));
    scene.Extent.include(QVector3D(viewer::kLayoutOrigin + 180, viewer::kLayoutOrigin + 180, 0));
    viewer::ViewOptions options;
    options.FrontGrid = true;
    const viewer::RenderGeometry g = viewer::buildRenderGeometry(scene, options);
    // Units -1 .. 2 on both axes: 4 whole lines and 31 tenths per direction.
    QCOMPARE(g.GridMajor.size(), std::size_t(2 * 2 * 4));
    // Three units hold 30 tenths and so 31 lines, but four of them fall on whole units and belong
    // to the other list. That leaves 27 in each direction, or 108 vertices.
    QCOMPARE(g.Grid.size(), std::size_t(2 * 2 * (31 - 4)));
    // The start values lie far outside the grid, so the first vertex replaces both.
    float xMin = 1e9f, xMax = -1e9f;
    for (const viewer::ColorVertex &v : g.GridMajor) {
        xMin = std::min(xMin, v.Position[0]);
        xMax = std::max(xMax, v.Position[0]);
        QCOMPARE(v.Position[2], 0.0f);
    }
    // Unit -1 is one scale below the origin, and unit 2 on the next line is two scales above it.
    QCOMPARE(xMin, viewer::kLayoutOrigin - viewer::kLayoutScale);
    QCOMPARE(xMax, viewer::kLayoutOrigin + 2 * viewer::kLayoutScale);

    // Wild coordinates do not make the grid unbounded.
    scene.Extent.include(QVector3D(1e30f, -1e30f, 0));
    const viewer::RenderGeometry wide = viewer::buildRenderGeometry(scene, options);
    // At this width the tenths are left out altogether, and the whole lines are held to a number
    // that depends on kGridReach alone.
    QVERIFY(wide.Grid.empty());
    QVERIFY(wide.GridMajor.size() <= std::size_t(2 * 2 * (2 * viewer::kGridReach + 2)));
}

// ---- camera -------------------------------------------------------------------------------

void TestViewerParts::cameraFramesBounds_data()
{
    QTest::addColumn<QSize>("viewport");
    QTest::addColumn<bool>("front");
    QTest::newRow("wide perspective") << QSize(800, 600) << false;
    QTest::newRow("tall perspective") << QSize(300, 900) << false;
    QTest::newRow("wide front") << QSize(800, 600) << true;
    QTest::newRow("tall front") << QSize(300, 900) << true;
}

void TestViewerParts::cameraFramesBounds()
{
    QFETCH(QSize, viewport);
    QFETCH(bool, front);
    viewer::Bounds bounds;
    bounds.include(QVector3D(-1, 0, -1));
    bounds.include(QVector3D(3, 5, 2));
    viewer::OrbitCamera camera;
    camera.setBounds(bounds);
    camera.setOrthographicFront(front);
    camera.setViewportSize(viewport);
    // Comes last because framing depends on what was set before: the bounds, the kind of
    // projection and the shape of the viewport.
    camera.reset();

    const QMatrix4x4 mvp = camera.viewProjection();
    float reach = 0;
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of the counter choose the low or high value for x, y and z. Corner 5 is
        // binary 101 and gives (3, 0, 2); 0 to 7 covers the whole box.
        const QVector3D p(corner & 1 ? 3 : -1, corner & 2 ? 5 : 0, corner & 4 ? 2 : -1);
        const QVector4D clip = mvp * QVector4D(p, 1);
        // A point behind the eye has w below zero, and dividing by it could still give values
        // inside the limits. So this is checked before the division.
        QVERIFY(clip.w() > 0);
        const QVector3D ndc = clip.toVector3DAffine();
        QVERIFY2(std::abs(ndc.x()) <= 1 && std::abs(ndc.y()) <= 1 && std::abs(ndc.z()) <= 1,
                 qPrintable(describe(ndc)));
        // Keeps the largest distance from the middle over the eight corners, in x or y; 1 is the
        // edge of the view.
        reach = std::max({reach, std::abs(ndc.x()), std::abs(ndc.y())});
    }
    // Framed, not lost in the middle.
    QVERIFY2(reach > 0.5f, qPrintable(QString::number(reach)));
    // The centre of the bounds is the centre of the view.
    const QVector3D centre = (mvp * QVector4D(bounds.center(), 1)).toVector3DAffine();
    // The box's centre, (1, 2.5, 0.5), must land in the middle whatever the viewport's shape or
    // projection.
    QVERIFY(std::abs(centre.x()) < 1e-4f && std::abs(centre.y()) < 1e-4f);
}

void TestViewerParts::cameraResetUndoesMoves()
{
    viewer::Bounds bounds;
    bounds.include(QVector3D(0, 0, 0));
    bounds.include(QVector3D(2, 2, 2));
    viewer::OrbitCamera camera;
    camera.setBounds(bounds);
    camera.reset();
    // Remembered as the framed distance; frame() and reset() must both come back to it after the
    // moves.
    const float distance = camera.distance();
    QCOMPARE(camera.target(), QVector3D(1, 1, 1));
    QCOMPARE(camera.yaw(), viewer::OrbitCamera::kDefaultYaw);
    QCOMPARE(camera.pitch(), viewer::OrbitCamera::kDefaultPitch);

    // One move of each kind, so direction, target and distance have all left their start values
    // before anything is restored.
    camera.orbit(100, -30);
    camera.pan(40, 25);
    camera.zoom(3);
    QVERIFY(camera.yaw() != viewer::OrbitCamera::kDefaultYaw);
    // A positive zoom step moves the camera closer.
    QVERIFY(camera.distance() < distance);
    QVERIFY(camera.target() != QVector3D(1, 1, 1));

    // F frames again but keeps the direction.
    const float yaw = camera.yaw(), pitch = camera.pitch();
    camera.frame();
    QCOMPARE(camera.target(), QVector3D(1, 1, 1));
    QCOMPARE(camera.distance(), distance);
    QCOMPARE(camera.yaw(), yaw);
    QCOMPARE(camera.pitch(), pitch);

    // R also turns back to the start direction.
    camera.orbit(10, 500);  // the pitch stops short of the pole
    QVERIFY(camera.pitch() < 90.0f);
    camera.reset();
    QCOMPARE(camera.yaw(), viewer::OrbitCamera::kDefaultYaw);
    QCOMPARE(camera.pitch(), viewer::OrbitCamera::kDefaultPitch);
    QCOMPARE(camera.distance(), distance);
}

void TestViewerParts::cameraPanFollowsPointer_data()
{
    QTest::addColumn<bool>("front");
    QTest::newRow("perspective") << false;
    QTest::newRow("front") << true;
}

void TestViewerParts::cameraPanFollowsPointer()
{
    QFETCH(bool, front);
    viewer::Bounds bounds;
    bounds.include(QVector3D(-1, -1, -1));
    bounds.include(QVector3D(1, 1, 1));
    viewer::OrbitCamera camera;
    camera.setBounds(bounds);
    camera.setOrthographicFront(front);
    camera.setViewportSize(QSize(800, 600));
    camera.reset();

    // The point under the pointer moves with it: 30 pixels right, 20 down.
    const QVector3D grabbed = camera.target();
    camera.pan(30, 20);
    const QVector3D ndc = (camera.viewProjection() * QVector4D(grabbed, 1)).toVector3DAffine();
    // Turns clip coordinates from -1..1 into pixels. The y axis is flipped because pixel rows
    // count downward: x = 0.075 gives 430, and y = -0.0667 gives 320.
    const float x = (ndc.x() + 1) * 0.5f * 800, y = (1 - ndc.y()) * 0.5f * 600;
    // Half a pixel of tolerance allows for float error and still catches a wrong scale or sign.
    QVERIFY2(std::abs(x - 430) < 0.5f && std::abs(y - 320) < 0.5f, qPrintable(QStringLiteral("%1 %2").arg(x).arg(y)));
}

void TestViewerParts::frontViewLooksAlongMinusZ()
{
    // No bounds and no viewport are set, so this also shows that a camera with its defaults gives
    // a usable view.
    viewer::OrbitCamera camera;
    camera.setOrthographicFront(true);
    camera.reset();
    QVERIFY(fuzzyEqual(camera.forward(), QVector3D(0, 0, -1)));
    camera.orbit(200, 100);  // the layout view does not turn
    QVERIFY(fuzzyEqual(camera.forward(), QVector3D(0, 0, -1)));
    // Orthographic: the same point at another depth lands on the same pixel.
    const QMatrix4x4 mvp = camera.viewProjection();
    // The two points differ only in depth, by one unit along the view direction. In a perspective
    // view the nearer one would land farther from the middle.
    const QVector3D nearer = (mvp * QVector4D(0.5f, 0.5f, 0.5f, 1)).toVector3DAffine();
    const QVector3D farther = (mvp * QVector4D(0.5f, 0.5f, -0.5f, 1)).toVector3DAffine();
    QVERIFY(std::abs(nearer.x() - farther.x()) < 1e-5f && std::abs(nearer.y() - farther.y()) < 1e-5f);
}

// Creates a main() with a core application only, so the tests run without a display. The include
// after it brings in the code moc generates for the class, which is needed because the class is
// declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestViewerParts)
#include "test_viewer_parts.moc"
