// The main window's exports and previews, the skeleton tools, the multi
// sources dialog, and the viewer start: the programs, arguments and folders
// of the starts are recorded, never run.
#include "test_mainwindow_actions_support.h"

#include "app/viewer_launcher.h"
#include "plc/plc_writer.h"

#include <QDoubleSpinBox>
#include <QSettings>

using Button = QMessageBox::StandardButton;

namespace {

// Four vertices (positions at 0x00, normals at 0x40, tangents at 0x80,
// binormals at 0xC0, texcoords at 0x100, colours at 0x120) and two
// triangles (UINT16 at 0x160).
QString quadSource(ByteFixture &b, std::initializer_list<int> indices = {0, 1, 2, 2, 1, 3})
{
    // The corners are (0,0,0), (1,0,0), (0,1,0) and (1,1,0). Both default triangles, 0 1 2 and 2 1
    // 3, run counter-clockwise seen from +Z, so their faces agree with the stored normals.
    // exportWarnsOfOpposedWinding depends on this.
    b.at(0x00).f32({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0});
    // The blocks must not overlap: 12-byte elements fill 0x30 bytes of each 0x40 step, while the
    // four 16-byte colours run from 0x120 right up to the indices at 0x160.
    for (int i = 0; i < 4; ++i) {
        b.at(0x40 + 12 * i).f32({0, 0, 1});
        b.at(0x80 + 12 * i).f32({1, 0, 0});
        b.at(0xC0 + 12 * i).f32({0, 1, 0});
        b.at(0x120 + 16 * i).f32({1, 0, 0, 1});
    }
    b.at(0x100).f32({0, 0, 1, 0, 0, 1, 1, 1});
    // Six UINT16 values end at 0x16C. Callers pass their own list to plant a bad index without
    // moving anything else.
    b.at(0x160).u16(indices);
    return b.path();
}

// Fills the panel with the layout quadSource writes; addresses and element sizes here must change
// together with that function. It does not add the mesh to the list, so tests of list actions
// click pushButtonParamAdd afterwards.
void describeQuad(ActionsFixture &f)
{
    // The quad carries no bone data, so the skinning group has to be off.
    f.check("groupBoxSkinningInfo", false);
    f.setValue("spinBoxVertexCount", 4);
    // The last number is the size of one element: three floats take 12 bytes, the two of a
    // texcoord 8, the four of a colour 16.
    f.row("Position", 0x00, 12);
    f.row("Normal", 0x40, 12);
    f.row("Tangent", 0x80, 12);
    f.row("Binormal", 0xC0, 12);
    f.row("Texcoord", 0x100, 8);
    f.row("Color", 0x120, 16);
    f.triangles(6, 0x160);
}

// A file that cannot be opened gives an empty array, the same as an empty file, so compare the
// result with known content or check that it is not empty.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held before. QVERIFY returns from this helper only: a failure is
// recorded, but the calling test goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Looks at the first line alone, which tells text FBX from the binary form. A missing file gives
// false, so callers need no separate check for existence.
bool fbxFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readLine().startsWith("; FBX 7.1.0 project file");
}

// A skinned mesh of three vertices with one implicit weight each.
void describeSkinnedMesh(ActionsFixture &f, int positions, int indices)
{
    // Only positions and bone indices are described, because the source of twoSkinnedMeshes holds
    // no other data.
    f.positionsOnly(3, positions);
    f.check("groupBoxSkinningInfo", true);
    f.check("groupBoxMappingBoneIndices", false);
    f.setValue("spinBoxPerVertexBoneCount", 1);
    f.check("checkBoxImplicitWeight", true);
    f.setText("comboBoxBlendIndexType", QStringLiteral("INT32"));
    f.setValue("spinBoxBlendIndexAddress", indices);
    // One INT32 per vertex, matching the bone count of 1 set above.
    f.setValue("spinBoxBlendIndexStride", 4);
    f.check("checkBoxImplicitStorage", true);
    f.setValue("spinBoxVertexIndexCount", 3);
}

// Mesh 0 weights bones 1, 1, 2 at (0, 0, 0), (2, 4, 6), (4, 4, 4); mesh 1,
// moved by 10 along X, weights bone 5 at (0, 0, 0), (2, 0, 0), (0, 0, 0).
QString twoSkinnedMeshes(ActionsFixture &f, ByteFixture &b)
{
    // Each mesh takes 36 bytes of positions and 12 bytes of indices, so the blocks at 0x00, 0x40,
    // 0x80 and 0xC0 stay apart.
    b.at(0x00).f32({0, 0, 0, 2, 4, 6, 4, 4, 4}).at(0x40).i32({1, 1, 2});
    b.at(0x80).f32({0, 0, 0, 2, 0, 0, 0, 0, 0}).at(0xC0).i32({5, 5, 5});
    const QString path = b.path();
    f.w().setSharedSource(path);
    describeSkinnedMesh(f, 0x00, 0x40);
    // Adding stores the panel as it stands now, so the second description below leaves mesh 0 as
    // it is.
    f.click("pushButtonParamAdd");
    describeSkinnedMesh(f, 0x80, 0xC0);
    // Set before the second add so that the move belongs to mesh 1 alone.
    f.get<QDoubleSpinBox>("doubleSpinBoxTranslationX")->setValue(10);
    f.click("pushButtonParamAdd");
    // Clears the move again, so that meshes a test adds later from this panel are not shifted.
    f.get<QDoubleSpinBox>("doubleSpinBoxTranslationX")->setValue(0);
    return path;
}

// An empty slot still yields an entry, so a name's position in the result equals the bone's
// position in the list.
QStringList boneNames(const ParameterList &list)
{
    QStringList names;
    for (const std::optional<BoneNode> &bone : list.BoneNodeList)
        names.append(bone ? bone->NodeName : QStringLiteral("(empty)"));
    return names;
}

// Returns the path so that the call can stand inside openParameterList. A failure ends the whole
// run through qFatal, since QVERIFY returns without a value and cannot be used in a function that
// returns one.
QString writeList(const QString &path, const ParameterList &list)
{
    QString error;
    if (!plc::writeParameterList(path, list, plc::PlcWriteOptions(), &error))
        qFatal("cannot write %s: %s", qPrintable(path), qPrintable(error));
    return path;
}

// A parent of -1 marks a root; other values are the index of the parent bone.
BoneNode bone(int index, int parent, const QString &name)
{
    BoneNode node;
    node.NodeName = name;
    node.NodeIndex = index;
    node.ParentIndex = parent;
    return node;
}

}  // namespace

// The class has no fields: a test that needs a window builds its own ActionsFixture, so queued
// answers, recorded prompts and recorded starts stay within one test. Qt Test calls the slots in
// the order declared and runs a slot once for each row of the slot with the same name plus _data.
class TestMainWindowExport : public QObject {
    Q_OBJECT

private slots:
    void exportPanelMesh();
    void exportFolders();
    void exportFormatFromTheChosenFilter_data();
    void exportFormatFromTheChosenFilter();
    void exportFileNames_data();
    void exportFileNames();
    void exportCheckMessages_data();
    void exportCheckMessages();
    void exportRefusesIndicesPastTheVertices();
    void exportFailed();
    void exportStopsOnInvalidMaterialGroups();
    void exportFromList();
    void exportFindsTexturesAfterSaveAs();
    void previewAll();
    void panelPreviewArguments_data();
    void panelPreviewArguments();
    void pointCloudLeavesPolygonsOut();
    void previewAvailability_data();
    void previewAvailability();
    void panelPreviewCheckFailures();
    void previewGroupRules();
    void autoBoneGeneration();
    void exportWarnsOfOpposedWinding();
    void autoBoneGenerationOverwrite();
    void autoBoneGenerationFails();
    void previewSkeleton();
    void previewSkeletonRefusals();
    void multiSources();
    void viewerCommands_data();
    void viewerCommands();
    void viewerSettingsFile();
    void previewFileFallsBackToTheCache();
};

// ---- exports ----------------------------------------------------------------------------------

void TestMainWindowExport::exportPanelMesh()
{
    ByteFixture b;
    ActionsFixture f;
    f.w().setSharedSource(quadSource(b));
    describeQuad(f);
    // A marker text: if it is still there after the cancelled dialog, the export did not touch the
    // digest.
    f.get<QPlainTextEdit>("plainTextEditDigest")->setPlainText(QStringLiteral("digest"));

    // No file name is queued, which stands for a dialog closed without a choice.
    f.trigger("actionExport");  // cancelled
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().kind, QStringLiteral("save"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Export"));
    // The first filter is the one a dialog starts with, so this fixes text FBX as the default
    // format.
    QCOMPARE(f.prompts.dialogFilters.last().section(QStringLiteral(";;"), 0, 0), QStringLiteral("FBX Text Files (*.fbx *.FBX)"));
    QCOMPARE(f.digest(), QStringLiteral("digest"));

    const QString path = f.folder() + QStringLiteral("quad.FBX");
    f.prompts.fileNames.enqueue(path);
    f.trigger("actionExport");
    // Just one more prompt than before, the save dialog itself: a name that already has its
    // extension leads to no further question.
    QCOMPARE(f.prompts.calls.size(), 2);
    QCOMPARE(f.digest(), QStringLiteral("Export done.\n") + QDir::toNativeSeparators(path));
    QVERIFY(fbxFile(path));
    // Exporting writes a file and must not open the viewer, unlike the previews.
    QVERIFY(f.starts.isEmpty());
}

void TestMainWindowExport::exportWarnsOfOpposedWinding()
{
    // The quad faces its normals; with its polygon set reversed it does not,
    // and the export says so beside "Export done." (and still writes).
    ByteFixture b;
    ActionsFixture f;
    f.w().setSharedSource(quadSource(b));
    describeQuad(f);
    // Reversed, both triangles face -Z while the normals stay at +Z, so all 2 of 2 faces oppose,
    // which is the count in the message below.
    f.check("checkBoxReverseWinding", true);
    const QString path = f.folder() + QStringLiteral("quad.glb");
    f.prompts.fileNames.enqueue(path);
    f.trigger("actionExport");
    QCOMPARE(f.digest(), QStringLiteral("Export done.\n") + QDir::toNativeSeparators(path) +
                             QStringLiteral("\nMesh \"Mesh\": most stored normals oppose the winding (2 of 2 faces). "
                                            "Tick Reverse Winding for its polygon sets (\"ReverseWinding\" in the "
                                            "list)."));
    // The warning does not stop the export, so the file must have content.
    QVERIFY(QFileInfo(path).size() > 0);
    // With the winding restored, the exact comparison below proves that the digest holds no
    // warning line left from the first export.
    f.check("checkBoxReverseWinding", false);
    f.prompts.fileNames.enqueue(path);
    f.trigger("actionExport");
    QCOMPARE(f.digest(), QStringLiteral("Export done.\n") + QDir::toNativeSeparators(path));
}

// Each row gives the filter picked in the dialog, the name typed, the name expected on disk and
// the first bytes that prove the format.
void TestMainWindowExport::exportFormatFromTheChosenFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("fbx text, extension added") << QStringLiteral("FBX Text Files (*.fbx *.FBX)")
                                               << QStringLiteral("quad") << QStringLiteral("quad.fbx")
                                               << QByteArray("; FBX 7.1.0 project file");
    // The length 21 is passed because the signature ends in a zero byte: 20 characters of text
    // plus that zero. Without it QByteArray would stop before the zero.
    QTest::newRow("fbx binary") << QStringLiteral("FBX Binary Files (*.fbx *.FBX)") << QStringLiteral("quad")
                                << QStringLiteral("quad.fbx") << QByteArray("Kaydara FBX Binary  \0", 21);
    QTest::newRow("glb") << QStringLiteral("glTF Binary Files (*.glb *.GLB)") << QStringLiteral("quad")
                         << QStringLiteral("quad.glb") << QByteArray("glTF");
    // The name already has the extension, so it must not become quad.gltf.gltf. A JSON file begins
    // with a brace, which is enough to tell it from the binary form.
    QTest::newRow("gltf, name with its extension") << QStringLiteral("glTF Files (*.gltf *.GLTF)")
                                                   << QStringLiteral("quad.gltf") << QStringLiteral("quad.gltf")
                                                   << QByteArray("{");
    // The expected text stops after "quad.", so the row also checks that the material library is
    // named after the output file, without fixing its extension.
    QTest::newRow("obj, extension added") << QStringLiteral("Wavefront OBJ Files (*.obj *.OBJ)")
                                          << QStringLiteral("quad") << QStringLiteral("quad.obj")
                                          << QByteArray("# Quarrion OBJ\nmtllib quad.");
    // The extension .dat is kept, yet the content is glTF binary: the format comes from the filter
    // and the name is left alone.
    QTest::newRow("the filter decides over the name") << QStringLiteral("glTF Binary Files (*.glb *.GLB)")
                                                      << QStringLiteral("quad.dat") << QStringLiteral("quad.dat")
                                                      << QByteArray("glTF");
}

void TestMainWindowExport::exportFormatFromTheChosenFilter()
{
    QFETCH(QString, filter);
    QFETCH(QString, name);
    QFETCH(QString, written);
    QFETCH(QByteArray, magic);
    ByteFixture b;
    ActionsFixture f;
    f.w().setSharedSource(quadSource(b));
    describeQuad(f);
    // The mesh is put in the list as well, so that one loop can run both the panel export and the
    // list export.
    f.click("pushButtonParamAdd");
    for (const char *action : {"actionExport", "actionExportFromList"}) {
        // Without this the second action could pass on the file left by the first. It would also
        // meet the question about replacing a file, which exportFileNames covers.
        QFile::remove(f.folder() + written);
        f.prompts.fileNames.enqueue(f.folder() + name);
        f.prompts.selectedFilters.enqueue(filter);
        f.trigger(action);
        // Compares the whole list with its order, for both actions, so a filter added to one
        // dialog alone is noticed.
        QCOMPARE(f.prompts.dialogFilters.last().split(QStringLiteral(";;")),
                 QStringList({"FBX Text Files (*.fbx *.FBX)", "FBX Binary Files (*.fbx *.FBX)",
                              "glTF Binary Files (*.glb *.GLB)", "glTF Files (*.gltf *.GLTF)",
                              "Wavefront OBJ Files (*.obj *.OBJ)"}));
        QVERIFY2(f.digest().startsWith(QStringLiteral("Export done.\n")), qPrintable(f.digest()));
        QFile file(f.folder() + written);
        // The action's name is the failure message, because a row covers two actions and would not
        // show otherwise which one failed.
        QVERIFY2(file.open(QIODevice::ReadOnly), action);
        // Reads just as many bytes as the row expects, so the rest of the file may change freely.
        QCOMPARE(file.read(magic.size()), magic);
    }
}

void TestMainWindowExport::exportFileNames_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    // Each case is made once per action, since the panel export and the list export must treat
    // names alike.
    for (const char *action : {"actionExport", "actionExportFromList"}) {
        QTest::addRow("%s: a bare name gets .fbx", action) << action << "quad" << "quad.fbx";
        QTest::addRow("%s: upper case kept", action) << action << "quad.FBX" << "quad.FBX";
        // Whatever follows the last dot counts as an extension, so "v2" stays and no .fbx is
        // added, though the content is still text FBX.
        QTest::addRow("%s: another extension kept", action) << action << "quad.v2" << "quad.v2";
        // Nothing follows the dot, so this counts as a name without an extension; the result is
        // quad.fbx and not quad..fbx.
        QTest::addRow("%s: a final dot", action) << action << "quad." << "quad.fbx";
    }
}

void TestMainWindowExport::exportFileNames()
{
    QFETCH(QString, action);
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    ByteFixture b;
    ActionsFixture f;
    f.w().setSharedSource(quadSource(b));
    describeQuad(f);
    f.click("pushButtonParamAdd");
    f.prompts.fileNames.enqueue(f.folder() + chosen);
    f.trigger(action.toLatin1().constData());
    QVERIFY2(f.digest().startsWith(QStringLiteral("Export done.\n")), qPrintable(f.digest()));
    QVERIFY(fbxFile(f.folder() + written));
    // When an extension was added, no second file may appear under the name as typed: for "quad"
    // only quad.fbx exists.
    QCOMPARE(QFile::exists(f.folder() + chosen), chosen == written);

    // The rest concerns names that were changed after the dialog, here "quad" and "quad.". The
    // others were used as typed.
    if (chosen == written)
        return;
    // The dialog did not ask about the name with the extension: replacing
    // that file is asked here; No writes nothing.
    QFile::remove(f.folder() + written);
    // Known content that is not FBX, so the test can tell a file left alone from a replaced one.
    writeBytes(f.folder() + written, "old");
    f.prompts.clear();
    f.prompts.fileNames.enqueue(f.folder() + chosen);
    f.prompts.buttons.enqueue(QMessageBox::No);
    f.trigger(action.toLatin1().constData());
    QCOMPARE(f.prompts.last().kind, QStringLiteral("question"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Notification"));
    QCOMPARE(fileBytes(f.folder() + written), QByteArray("old"));
    // The same choice answered with Yes. The file held "old" until now, so a valid FBX header
    // proves that it was replaced.
    f.prompts.fileNames.enqueue(f.folder() + chosen);
    f.prompts.buttons.enqueue(QMessageBox::Yes);
    f.trigger(action.toLatin1().constData());
    QVERIFY(fbxFile(f.folder() + written));
}

void TestMainWindowExport::exportFolders()
{
    // Export and Export from List remember their folders separately, each
    // starting in the current folder.
    ByteFixture b;
    ActionsFixture f;
    f.w().setSharedSource(quadSource(b));
    describeQuad(f);
    f.click("pushButtonParamAdd");
    // The folder has to exist beforehand, because an export into a missing folder fails, as
    // exportFailed shows.
    QDir().mkpath(f.folder() + QStringLiteral("out"));

    f.prompts.fileNames.enqueue(f.folder() + QStringLiteral("out/a.FBX"));
    f.trigger("actionExport");
    QCOMPARE(f.prompts.dialogFolders.last(), QDir::currentPath());
    // No name is queued, so this dialog is cancelled. It is opened only to record the folder it
    // starts in.
    f.trigger("actionExport");
    QCOMPARE(f.prompts.dialogFolders.last(), f.folder() + QStringLiteral("out"));
    // The panel export has moved on to out/, yet the list export still starts in the current
    // folder, which shows that the two folders are kept apart.
    f.trigger("actionExportFromList");
    QCOMPARE(f.prompts.dialogFolders.last(), QDir::currentPath());
    // A cancelled dialog keeps the folder.
    f.trigger("actionExport");
    QCOMPARE(f.prompts.dialogFolders.last(), f.folder() + QStringLiteral("out"));
}

void TestMainWindowExport::exportCheckMessages_data()
{
    QTest::addColumn<bool>("storeVertexSet");
    QTest::addColumn<QString>("message");
    QTest::newRow("no set list: no set number")
        << false << QStringLiteral("Error occured while checking params:\nInvalid vertex count for position!");
    QTest::newRow("a set list in use: the set number")
        << true << QStringLiteral("Error occured while checking params, set 0:\nInvalid vertex count for position!");
}

void TestMainWindowExport::exportCheckMessages()
{
    QFETCH(bool, storeVertexSet);
    QFETCH(QString, message);
    ByteFixture b;
    ActionsFixture f;
    f.w().setSharedSource(quadSource(b));
    describeQuad(f);
    // 4000 positions of 12 bytes need 48000 bytes, while the data described end at 0x16C, so the
    // position check fails first.
    f.setValue("spinBoxVertexCount", 4000);
    // Storing one set is enough for the export to number its message. The panel preview differs:
    // it names the set only when checkBoxReferenceFromList is ticked, see
    // panelPreviewCheckFailures.
    if (storeVertexSet)
        f.click("pushButtonVertexParamSetAdd");
    const QString path = f.folder() + QStringLiteral("quad.FBX");
    f.prompts.fileNames.enqueue(path);
    f.trigger("actionExport");
    QCOMPARE(f.digest(), message);
    // The check runs before the output is created, so a refused export leaves no empty file
    // behind.
    QVERIFY(!QFileInfo::exists(path));
}

void TestMainWindowExport::exportRefusesIndicesPastTheVertices()
{
    // Index 4 of a mesh of four vertices.
    ByteFixture b;
    ActionsFixture f;
    // Four vertices allow the indices 0 to 3, so 4 is the first bad one. The index data itself
    // lies inside the file; it is the value that is refused, not the read.
    f.w().setSharedSource(quadSource(b, {0, 1, 2, 2, 1, 4}));
    describeQuad(f);
    const QString path = f.folder() + QStringLiteral("quad.FBX");
    f.prompts.fileNames.enqueue(path);
    f.trigger("actionExport");
    QCOMPARE(f.digest(), QStringLiteral("Mesh \"Mesh\": polygon vertex index 4 is out of range (vertex count 4)!"));
    QVERIFY(!QFileInfo::exists(path));
}

void TestMainWindowExport::exportFailed()
{
    ByteFixture b;
    ActionsFixture f;
    f.w().setSharedSource(quadSource(b));
    describeQuad(f);
    // Missing folders are not created by the export, so creating the file fails and the reason of
    // the system is shown.
    const QString path = f.folder() + QStringLiteral("no/such/folder/quad.FBX");
    f.prompts.fileNames.enqueue(path);
    f.trigger("actionExport");
    // The window's message, and under it why.
    QCOMPARE(f.digest(), QStringLiteral("Export failed.\ncannot create %1: No such file or directory")
                             .arg(QDir::toNativeSeparators(path)));

    // The output names the source itself: refused before anything is written.
    const QString source = f.w().parameterList().SharedSource;
    const QByteArray before = [&] {
        QFile file(source);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // Two failed reads would both be empty and compare equal at the end, so the content must be
    // known to be there first.
    QVERIFY(!before.isEmpty());
    f.prompts.fileNames.enqueue(source);
    f.trigger("actionExport");
    // Only the start of the message is compared; its wording after "it is the input file" is left
    // open.
    QVERIFY2(f.digest().startsWith(QStringLiteral("Export failed.\ncannot write %1: it is the input file").arg(source)),
             qPrintable(f.digest()));
    QFile file(source);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Byte for byte as before: the refusal has to come before the file is opened for writing,
    // since opening alone could empty it.
    QCOMPARE(file.readAll(), before);
}

void TestMainWindowExport::exportStopsOnInvalidMaterialGroups()
{
    // Material groups switched on without a description: reported, and no
    // file without the mesh is written.
    ByteFixture b;
    ActionsFixture f;
    f.w().setSharedSource(quadSource(b));
    describeQuad(f);
    // Ticking the group without adding a group to it makes the parameters invalid while the mesh
    // itself stays correct.
    f.check("groupBoxMaterialGroups", true);
    f.get<QPlainTextEdit>("plainTextEditDigest")->setPlainText(QStringLiteral("digest"));
    const QString path = f.folder() + QStringLiteral("quad.FBX");
    f.prompts.fileNames.enqueue(path);
    f.trigger("actionExport");
    // This failure is told in a warning box, whereas the failed checks of the other export tests
    // go to the digest. Hence the marker text must survive.
    QVERIFY(f.prompted(QStringLiteral("warning"), QStringLiteral("Error"),
                       QStringLiteral("Invalid Material Group Parameters!")));
    QCOMPARE(f.digest(), QStringLiteral("digest"));
    QVERIFY(!QFileInfo::exists(path));
}

void TestMainWindowExport::exportFromList()
{
    ByteFixture b;
    ActionsFixture f;
    // With an empty list the action stops at the notice: a single prompt means that no save dialog
    // was opened.
    f.trigger("actionExportFromList");
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().kind, QStringLiteral("information"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Notification"));
    QCOMPARE(f.prompts.last().text, QStringLiteral("No mesh param in list!"));

    f.w().setSharedSource(quadSource(b));
    describeQuad(f);
    f.click("pushButtonParamAdd");
    // A copy taken before the export, to prove below that exporting leaves the list unchanged,
    // materials and paths included.
    const ParameterList before = f.w().parameterList();
    const QString path = f.folder() + QStringLiteral("list.FBX");
    f.prompts.fileNames.enqueue(path);
    f.trigger("actionExportFromList");
    QCOMPARE(f.prompts.last().title, QStringLiteral("Export"));
    QCOMPARE(f.prompts.dialogFilters.last().section(QStringLiteral(";;"), 0, 0), QStringLiteral("FBX Text Files (*.fbx *.FBX)"));
    QVERIFY2(f.digest().startsWith(QStringLiteral("Export done.\n")), qPrintable(f.digest()));
    QVERIFY(fbxFile(path));
    QVERIFY(f.w().parameterList() == before);

    // A second mesh past its file: the message names the mesh.
    f.setValue("spinBoxVertexCount", 4000);
    // Mesh 0 is still valid; only this second one, counted from zero as mesh 1, reaches past the
    // file.
    f.click("pushButtonParamAdd");
    f.prompts.fileNames.enqueue(f.folder() + QStringLiteral("list2.FBX"));
    f.trigger("actionExportFromList");
    QCOMPARE(f.digest(),
             QStringLiteral("Error occured while checking params, mesh 1, set 0:\nInvalid vertex count for position!"));
    // One bad mesh stops the whole export; the valid mesh 0 is not written on its own.
    QVERIFY(!QFileInfo::exists(f.folder() + QStringLiteral("list2.FBX")));
}

void TestMainWindowExport::exportFindsTexturesAfterSaveAs()
{
    // A list opened from old/ names its texture beside it; saved into the
    // folder above, the name becomes old/skin.png, and the export resolves it
    // against the list's new folder, not the folder an Open dialog last showed.
    ByteFixture b;
    ActionsFixture f;
    f.w().setSharedSource(quadSource(b));
    describeQuad(f);
    f.click("pushButtonParamAdd");
    // A copy that is edited and written to disk; the window sees the material only when it opens
    // that file below.
    ParameterList list = f.w().parameterList();
    MaterialInfo skin;
    skin.MaterialName = QStringLiteral("Skin");
    skin.DiffuseMap = TextureMapInfo{QStringLiteral("skin.png"), -1};
    list.Materials = {skin};
    const QString old = f.folder() + QStringLiteral("old/");
    QVERIFY(QDir().mkpath(old));
    // Just the eight signature bytes of a PNG. The test follows the path of the texture and does
    // not need a picture in it.
    writeBytes(old + QStringLiteral("skin.png"), QByteArray("\x89PNG\r\n\x1a\n", 8));
    f.prompts.buttons.enqueue(Button::No);  // the panel's unsaved mesh is not kept
    QVERIFY(f.w().openParameterList(writeList(old + QStringLiteral("list.plc"), list)));

    f.prompts.fileNames.enqueue(f.folder() + QStringLiteral("list.plc"));
    f.trigger("actionSaveParameterListAs");
    // The name is relative to the folder of the list. When that folder moves up by one, the name
    // has to gain "old/" to reach the same file.
    QCOMPARE(f.w().parameterList().Materials[0].DiffuseMap->FileName, QStringLiteral("old/skin.png"));

    // The output goes to a third folder, so its relative texture path differs from the one in the
    // list: from out/ the texture is at ../old/skin.png.
    const QString path = f.folder() + QStringLiteral("out/list.FBX");
    QVERIFY(QDir().mkpath(f.folder() + QStringLiteral("out")));
    f.prompts.fileNames.enqueue(path);
    f.trigger("actionExportFromList");
    QVERIFY2(f.digest().startsWith(QStringLiteral("Export done.\n")), qPrintable(f.digest()));
    const QByteArray fbx = fileBytes(path);
    // Resolving the new name against the old folder would give old/old/skin.png, so this exact
    // path shows that the folder of the saved list was used.
    const QByteArray absolute = QDir::cleanPath(old + QStringLiteral("skin.png")).toUtf8();
    // The tabs, the quotes and the CRLF line end are part of the comparison, so a change in the
    // layout of the text writer shows up here as well.
    QVERIFY2(fbx.contains("\t\tFilename: \"" + absolute + "\"\r\n"), fbx.constData());
    QVERIFY(fbx.contains("\t\tRelativeFilename: \"../old/skin.png\"\r\n"));
}

// ---- previews -------------------------------------------------------------------------------------

void TestMainWindowExport::previewAll()
{
    ByteFixture b;
    ActionsFixture f;
    // The empty list gives a notice and must not start a viewer with a preview file from earlier.
    f.trigger("actionPreviewAll");
    QCOMPARE(f.prompts.last().text, QStringLiteral("No mesh param in list!"));
    QVERIFY(f.starts.isEmpty());

    f.w().setSharedSource(quadSource(b));
    describeQuad(f);
    f.click("pushButtonParamAdd");
    // Drops the notice about the empty list, so the next check can demand that a preview of a good
    // list asks nothing.
    f.prompts.clear();
    f.trigger("actionPreviewAll");
    QVERIFY(f.prompts.calls.isEmpty());
    QCOMPARE(f.starts.size(), 1);
    QCOMPARE(f.starts.last().program, f.folder() + QStringLiteral("quarrion-viewer"));
    // The list preview passes the file alone; the drawing options of the preview group belong to
    // the panel preview.
    QCOMPARE(f.starts.last().arguments, QStringList{f.preview()});
    QCOMPARE(f.starts.last().folder, f.folder());
    QVERIFY(fbxFile(f.preview()));

    // A list that fails its check: the message, no viewer.
    f.setValue("spinBoxVertexCount", 4000);
    f.click("pushButtonParamAdd");
    f.trigger("actionPreviewAll");
    // Still the one start from before: the failed check ends the action ahead of the viewer.
    QCOMPARE(f.starts.size(), 1);
    QCOMPARE(f.digest(),
             QStringLiteral("Error occured while checking params, mesh 1, set 0:\nInvalid vertex count for position!"));
}

// In these rows exactly one of -fn and -dn appears, -dn when the attribute includes normals and
// -fn otherwise. When present, -pc comes first and -vc last. The order counts, because the lists
// are compared as a whole.
void TestMainWindowExport::panelPreviewArguments_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<bool>("pointCloud");
    QTest::addColumn<bool>("colors");
    QTest::addColumn<QStringList>("options");
    auto row = [](const char *name, const char *attribute, bool pc, bool colors, QStringList options) {
        QTest::newRow(name) << QString::fromUtf8(attribute) << pc << colors << options;
    };
    row("positions", "Positions", false, false, {"-fn"});
    row("positions with colours", "Positions", false, true, {"-fn", "-vc"});
    // The colour box is ticked, yet -vc is missing: in point cloud mode the box is greyed out, and
    // its tick must then be ignored.
    row("point cloud never asks for colours", "Positions", true, true, {"-pc", "-fn"});
    row("normals", "Normals", false, false, {"-dn"});
    row("normals as a point cloud", "Normals", true, false, {"-pc", "-dn"});
    row("texcoord layout", "Texcoords", false, false, {"-fn", "-gf"});
    // Point cloud and colours are both requested, but this attribute greys out all three controls,
    // so neither -pc nor -vc may be passed.
    row("positions and texcoords have no mode", "Positions & Texcoords", true, true, {"-fn"});
    row("normals and tangents", "Normals & Tangents", false, false, {"-dn", "-dt"});
    row("normals and binormals", "Normals & Binormals", false, false, {"-dn", "-db"});
    row("TBN vectors with colours", "TBN Vectors", false, true, {"-dn", "-dt", "-db", "-vc"});
}

void TestMainWindowExport::panelPreviewArguments()
{
    QFETCH(QString, attribute);
    QFETCH(bool, pointCloud);
    QFETCH(bool, colors);
    QFETCH(QStringList, options);
    ByteFixture b;
    ActionsFixture f;
    f.w().setSharedSource(quadSource(b));
    describeQuad(f);
    // Mesh mode is the state a new window starts in, so only the point cloud has to be chosen.
    if (pointCloud)
        f.get<QRadioButton>("radioButtonPreviewPointCloud")->setChecked(true);
    f.check("checkBoxPreviewColors", colors);
    f.setText("comboBoxPreviewAttributes", attribute);
    f.click("pushButtonPreview");
    // Shows the text of an unexpected prompt; value(0) yields an empty entry instead of failing
    // when there was none.
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    QCOMPARE(f.starts.size(), 1);
    QCOMPARE(f.starts.last().program, f.folder() + QStringLiteral("quarrion-viewer"));
    QCOMPARE(f.starts.last().arguments, QStringList{f.preview()} + options);
    QCOMPARE(f.starts.last().folder, f.folder());
    // The viewer is only recorded as started, so this checks that the file it would open has
    // really been written.
    QVERIFY(fbxFile(f.preview()));
}

void TestMainWindowExport::pointCloudLeavesPolygonsOut()
{
    // Polygon indices past the file and material groups without a
    // description stop the mesh preview; the point cloud has neither.
    ByteFixture b;
    ActionsFixture f;
    f.w().setSharedSource(quadSource(b));
    describeQuad(f);
    // 0x10000 is 65536, far beyond the indices at 0x160 and the end of the data at 0x16C.
    f.setValue("spinBoxVertexIndexAddress", 0x10000);
    f.check("groupBoxMaterialGroups", true);

    // Both faults are present, but one prompt comes: the material groups are checked before the
    // polygon indices.
    f.click("pushButtonPreview");
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().text, QStringLiteral("Invalid Material Group Parameters!"));
    // Removing the first fault lets the second click get as far as the index address.
    f.check("groupBoxMaterialGroups", false);
    f.click("pushButtonPreview");
    QCOMPARE(f.prompts.calls.size(), 2);
    QCOMPARE(f.prompts.last().kind, QStringLiteral("warning"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Error"));
    QVERIFY(f.starts.isEmpty());

    // Both faults are back in place, so the successful start below is due to the point cloud mode
    // alone.
    f.check("groupBoxMaterialGroups", true);
    f.get<QRadioButton>("radioButtonPreviewPointCloud")->setChecked(true);
    f.click("pushButtonPreview");
    // The count stays at 2, the two warnings from mesh mode.
    QCOMPARE(f.prompts.calls.size(), 2);
    QCOMPARE(f.starts.size(), 1);
    QCOMPARE(f.starts.last().arguments, (QStringList{f.preview(), QStringLiteral("-pc"), QStringLiteral("-fn")}));
}

void TestMainWindowExport::previewAvailability_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<bool>("colors");
    QTest::addColumn<QString>("off");
    QTest::addColumn<bool>("fromSets");
    QTest::addColumn<QString>("message");
    // The argument off names the box that is unticked. With fromSets it is unticked only while the
    // set is stored, and the message then speaks of the set instead of the panel.
    auto row = [](const char *name, const char *attribute, bool colors, const char *off, bool fromSets,
                  const char *message) {
        QTest::newRow(name) << QString::fromUtf8(attribute) << colors << QString::fromLatin1(off) << fromSets
                            << QString::fromLatin1(message);
    };
    row("normals off", "Normals", false, "checkBoxNormals", false, "Normal is disabled!");
    // The TBN view needs several attributes, and the first one found missing is the one reported:
    // texcoords are looked at before tangents.
    row("TBN: texcoords before tangents", "TBN Vectors", false, "checkBoxTexcoords", false, "Texcoord is disabled!");
    row("texcoords off", "Texcoords", false, "checkBoxTexcoords", false, "Texcoord is disabled!");
    row("tangents off", "Normals & Tangents", false, "checkBoxTangents", false, "Tangent is disabled!");
    row("binormals off", "Normals & Binormals", false, "checkBoxBinormals", false, "Binormal is disabled!");
    // Only the tangents are unticked, yet the message names the binormals: they are not available
    // without tangents, even if their own box was not touched.
    row("binormals disabled", "Normals & Binormals", false, "checkBoxTangents", false, "Binormal is disabled!");
    row("colours off", "Positions", true, "checkBoxColors", false, "Color is disabled!");
    row("set without normals", "Normals", false, "checkBoxNormals", true, "No normal attribute in parameter set!");
    row("set without texcoords", "Positions & Texcoords", false, "checkBoxTexcoords", true,
        "No texcoord attribute in parameter set!");
    row("set without tangents", "Normals & Tangents", false, "checkBoxTangents", true,
        "No tangent attribute in parameter set!");
    // Normals, texcoords and tangents are present in the set, so the check runs through to the
    // binormals.
    row("set without binormals", "TBN Vectors", false, "checkBoxBinormals", true,
        "No binormal attribute in parameter set!");
    row("set without colours", "Normals", true, "checkBoxColors", true, "No color attribute in parameter set!");
}

void TestMainWindowExport::previewAvailability()
{
    QFETCH(QString, attribute);
    QFETCH(bool, colors);
    QFETCH(QString, off);
    QFETCH(bool, fromSets);
    QFETCH(QString, message);
    ByteFixture b;
    ActionsFixture f;
    f.w().setSharedSource(quadSource(b));
    describeQuad(f);
    f.check(off.toLatin1().constData(), false);
    if (fromSets) {
        // The stored set decides, whatever the panel shows now.
        f.click("pushButtonVertexParamSetAdd");
        // Ticked again, the panel alone would pass. The message can therefore come only from the
        // set stored a moment ago without the attribute.
        f.check(off.toLatin1().constData(), true);
        f.check("checkBoxReferenceFromList", true);
    }
    f.check("checkBoxPreviewColors", colors);
    f.setText("comboBoxPreviewAttributes", attribute);
    // Prompts from the preparation must not count; from here on the click may produce exactly one.
    f.prompts.clear();
    f.click("pushButtonPreview");
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().kind, QStringLiteral("information"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Notification"));
    QCOMPARE(f.prompts.last().text, message);
    QVERIFY(f.starts.isEmpty());
}

void TestMainWindowExport::panelPreviewCheckFailures()
{
    ByteFixture b;
    ActionsFixture f;
    // The same bad index as in exportRefusesIndicesPastTheVertices. The text is the same too, but
    // the panel preview shows it in a warning box and not in the digest.
    f.w().setSharedSource(quadSource(b, {0, 1, 2, 2, 1, 4}));
    describeQuad(f);
    f.click("pushButtonPreview");
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().kind, QStringLiteral("warning"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Error"));
    QCOMPARE(f.prompts.last().text,
             QStringLiteral("Mesh \"Mesh\": polygon vertex index 4 is out of range (vertex count 4)!"));

    // The set number stays hidden unless "From Parameter Sets" is checked.
    f.setValue("spinBoxVertexCount", 4000);
    f.click("pushButtonVertexParamSetAdd");
    f.click("pushButtonPreview");
    QCOMPARE(f.prompts.last().text,
             QStringLiteral("Error occured while checking params:\nInvalid vertex count for position!"));
    // Now the stored set is what gets checked, so its number belongs in the message.
    f.check("checkBoxReferenceFromList", true);
    f.click("pushButtonPreview");
    QCOMPARE(f.prompts.last().text,
             QStringLiteral("Error occured while checking params, set 0:\nInvalid vertex count for position!"));
    QVERIFY(f.starts.isEmpty());
}

void TestMainWindowExport::previewGroupRules()
{
    // No source is set: these rules concern only which controls are enabled.
    ActionsFixture f;
    auto *attributes = f.get<QComboBox>("comboBoxPreviewAttributes");
    auto *colors = f.get<QCheckBox>("checkBoxPreviewColors");
    auto *mesh = f.get<QRadioButton>("radioButtonPreviewMesh");
    auto *cloud = f.get<QRadioButton>("radioButtonPreviewPointCloud");
    QCOMPARE(attributes->currentText(), QStringLiteral("Positions"));
    QVERIFY(mesh->isChecked() && colors->isEnabled());

    cloud->setChecked(true);
    // Colours exist for the mesh preview only; switching back to mesh mode must enable them again.
    QVERIFY(!colors->isEnabled());
    mesh->setChecked(true);
    QVERIFY(colors->isEnabled());

    f.setText("comboBoxPreviewAttributes", QStringLiteral("Positions & Texcoords"));
    // This attribute has no choice between mesh and point cloud, so all three controls are greyed
    // out together.
    QVERIFY(!mesh->isEnabled() && !cloud->isEnabled() && !colors->isEnabled());
    f.setText("comboBoxPreviewAttributes", QStringLiteral("Normals"));
    QVERIFY(mesh->isEnabled() && cloud->isEnabled() && colors->isEnabled());

    // Back from "Positions & Texcoords" in point cloud mode: colours stay off.
    cloud->setChecked(true);
    f.setText("comboBoxPreviewAttributes", QStringLiteral("Positions & Texcoords"));
    f.setText("comboBoxPreviewAttributes", QStringLiteral("TBN Vectors"));
    QVERIFY(mesh->isEnabled() && cloud->isEnabled() && !colors->isEnabled());
}

// ---- skeleton tools -------------------------------------------------------------------------------

void TestMainWindowExport::autoBoneGeneration()
{
    ByteFixture b;
    ActionsFixture f;
    f.trigger("actionAutoBoneGeneration");
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().title, QStringLiteral("Notification"));
    QCOMPARE(f.prompts.last().text, QStringLiteral("No mesh param in list!"));

    twoSkinnedMeshes(f, b);
    f.prompts.clear();
    f.trigger("actionAutoBoneGeneration");
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    // The highest bone index used by either mesh is 5, so the list needs the slots 0 to 5, which
    // makes 6 bones.
    QCOMPARE(f.digest(), QStringLiteral("Auto generated 6 bones."));
    const QStringList names{QStringLiteral("Bone-0-Unused"), QStringLiteral("Bone-1"),
                            QStringLiteral("Bone-2"),        QStringLiteral("Bone-3-Unused"),
                            QStringLiteral("Bone-4-Unused"), QStringLiteral("Bone-5")};
    // Indices 0, 3 and 4 are used by no vertex. They still get a bone, since otherwise the
    // position in the list would no longer match the index stored in the mesh.
    QCOMPARE(boneNames(f.w().parameterList()), names);
    QCOMPARE(f.items("comboBoxSkeleton"), names);
    const auto &bones = f.w().parameterList().BoneNodeList;
    // Halfway between the two vertices of bone 1, (0, 0, 0) and (2, 4, 6).
    QCOMPARE(bones[1]->Translation, (Vec3{1, 2, 3}));
    QCOMPARE(bones[2]->Translation, (Vec3{4, 4, 4}));
    // The vertices lie at X = 10, 12 and 10 after the move of mesh 1. The result is the middle,
    // 11, and not the plain average of about 10.67, so a repeated position does not pull the bone
    // towards it.
    QCOMPARE(bones[5]->Translation, (Vec3{11, 0, 0}));
    // A bone without vertices stays at the origin.
    QCOMPARE(bones[0]->Translation, (Vec3{0, 0, 0}));
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(bones[size_t(i)]->NodeIndex, i);
        // The generator builds no hierarchy: each of the six bones is a root.
        QCOMPARE(bones[size_t(i)]->ParentIndex, -1);
    }
    // New bones change the list, so it must count as unsaved.
    QVERIFY(!f.w().isListSaved());
    QVERIFY(f.w().boneDialogHoldsSkeleton());
}

void TestMainWindowExport::autoBoneGenerationOverwrite()
{
    ByteFixture b;
    ActionsFixture f;
    twoSkinnedMeshes(f, b);
    f.trigger("actionAutoBoneGeneration");
    QCOMPARE(f.items("comboBoxSkeleton").size(), 6);
    // No keeps bones, dialog and combo box.
    f.prompts.clear();
    f.prompts.buttons.enqueue(Button::No);
    // A copy, so that the comparison after No covers the complete list and not only its bones.
    const ParameterList before = f.w().parameterList();
    f.get<QPlainTextEdit>("plainTextEditDigest")->setPlainText(QStringLiteral("digest"));
    f.trigger("actionAutoBoneGeneration");
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().kind, QStringLiteral("question"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Warning"));
    QCOMPARE(f.prompts.last().text, QStringLiteral("A bone list already exists. Would you like to overwrite it?"));
    QVERIFY(f.w().parameterList() == before);
    QCOMPARE(f.items("comboBoxSkeleton").size(), 6);
    QCOMPARE(f.digest(), QStringLiteral("digest"));
    QVERIFY(f.w().boneDialogHoldsSkeleton());

    // Yes: the old bones go, new ones come.
    f.prompts.buttons.enqueue(Button::Yes);
    f.trigger("actionAutoBoneGeneration");
    QCOMPARE(f.digest(), QStringLiteral("Auto generated 6 bones."));
    // Six and not twelve: the new bones replace the old ones instead of being added to them.
    QCOMPARE(f.items("comboBoxSkeleton").size(), 6);
    QCOMPARE(f.w().parameterList().BoneNodeList.size(), size_t(6));
}

void TestMainWindowExport::autoBoneGenerationFails()
{
    // Bones, then only a mesh without skinning info: the confirmed deletion stays.
    ByteFixture b;
    ActionsFixture f;
    const QString path = twoSkinnedMeshes(f, b);
    f.trigger("actionAutoBoneGeneration");
    // Queued for the question that the deletion of all meshes asks.
    f.prompts.buttons.enqueue(Button::Yes);
    // The signal is raised by name through the meta-object, without a real mouse event. A right
    // click on this button clears the whole mesh list, as the next line checks.
    QMetaObject::invokeMethod(f.get<QPushButton>("pushButtonParamDelete"), "rightClicked");
    QVERIFY(f.w().parameterList().MeshParamSets.empty());
    f.check("groupBoxSkinningInfo", false);
    f.click("pushButtonParamAdd");
    QVERIFY(!f.w().parameterList().MeshParamSets.front().HasSkinningInfo);
    // Deleting the meshes leaves the bones alone, which is needed for the overwrite question below
    // to appear at all.
    QCOMPARE(f.items("comboBoxSkeleton").size(), 6);

    f.prompts.clear();
    f.prompts.buttons.enqueue(Button::Yes);
    f.trigger("actionAutoBoneGeneration");
    // First the question about overwriting, then the failure. The old bones are removed between
    // the two, so Yes followed by a failure ends with no bones at all.
    QCOMPARE(f.prompts.calls.size(), 2);
    QCOMPARE(f.prompts.calls.first().kind, QStringLiteral("question"));
    QCOMPARE(f.prompts.last().kind, QStringLiteral("information"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Error"));
    QCOMPARE(f.prompts.last().text, QStringLiteral("Failed to generate bone list!"));
    QVERIFY(f.w().parameterList().BoneNodeList.empty());
    QVERIFY(f.items("comboBoxSkeleton").isEmpty());
    QVERIFY(!f.w().boneDialogHoldsSkeleton());

    // A skinned mesh that does not fit its file says where, after the text.
    ActionsFixture g;
    g.w().setSharedSource(path);
    describeSkinnedMesh(g, 0x00, 0x40);
    // 3000 positions of 12 bytes need 36000 bytes, far more than the source holds.
    g.setValue("spinBoxVertexCount", 3000);
    g.click("pushButtonParamAdd");
    g.prompts.clear();
    g.trigger("actionAutoBoneGeneration");
    QCOMPARE(g.prompts.calls.size(), 1);
    // The first line is the same text as for a list without skinning; the line of the failed check
    // is added only when there is such a detail.
    QCOMPARE(g.prompts.last().text,
             QStringLiteral("Failed to generate bone list!\n"
                            "Error occured while checking params, mesh 0, set 0:\nInvalid vertex count for position!"));
    QVERIFY(g.items("comboBoxSkeleton").isEmpty());
}

void TestMainWindowExport::previewSkeleton()
{
    ByteFixture b;
    ActionsFixture f;
    twoSkinnedMeshes(f, b);
    f.trigger("actionAutoBoneGeneration");
    f.trigger("actionPreviewSkeleton");
    QCOMPARE(f.starts.size(), 1);
    // The names of the bones are not requested here, so the file is the only argument.
    QCOMPARE(f.starts.last().arguments, QStringList{f.preview()});
    QVERIFY(fbxFile(f.preview()));

    Preferences names;
    // This preference is what adds -nn to the arguments; the list itself plays no part in it.
    names.DisplayBoneNodeNames = true;
    ActionsFixture g(&names);
    ParameterList list;
    list.BoneNodeList = {bone(0, -1, QStringLiteral("Root")), bone(1, 0, QStringLiteral("Arm"))};
    QVERIFY(g.w().openParameterList(writeList(g.folder() + QStringLiteral("bones.plc"), list)));
    QCOMPARE(g.items("comboBoxSkeleton"), (QStringList{QStringLiteral("Root"), QStringLiteral("Arm")}));
    g.trigger("actionPreviewSkeleton");
    QCOMPARE(g.starts.size(), 1);
    QCOMPARE(g.starts.last().arguments, (QStringList{g.preview(), QStringLiteral("-nn")}));
    QCOMPARE(g.starts.last().folder, g.folder());
}

void TestMainWindowExport::previewSkeletonRefusals()
{
    ActionsFixture f;
    f.trigger("actionPreviewSkeleton");
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().title, QStringLiteral("Notification"));
    QCOMPARE(f.prompts.last().text, QStringLiteral("No bones in list!"));

    // A bone naming itself as parent.
    ParameterList list;
    // The list can be written and opened with the loop in it; the skeleton is refused only when
    // the preview is about to be made.
    list.BoneNodeList = {bone(0, -1, QStringLiteral("Root")), bone(1, 1, QStringLiteral("Loop"))};
    QVERIFY(f.w().openParameterList(writeList(f.folder() + QStringLiteral("bones.plc"), list)));
    f.trigger("actionPreviewSkeleton");
    QCOMPARE(f.digest(), QStringLiteral("Invalid skeleton parameters!"));
    QVERIFY(f.starts.isEmpty());

    // A preview file that cannot be written.
    ActionsFixture g;
    list.BoneNodeList = {bone(0, -1, QStringLiteral("Root"))};
    QVERIFY(g.w().openParameterList(writeList(g.folder() + QStringLiteral("bones.plc"), list)));
    // A folder of that name blocks the file for any user, which read-only permissions would not do
    // for an administrator.
    QVERIFY(QDir().mkpath(g.preview()));  // a folder where the file should go
    g.trigger("actionPreviewSkeleton");
    QCOMPARE(g.digest(), QStringLiteral("Failed to export FBX!"));
    QVERIFY(g.starts.isEmpty());
}

// ---- multi sources ----------------------------------------------------------------------------------

void TestMainWindowExport::multiSources()
{
    ActionsFixture f;
    // Given a value first, so that the check for an empty shared source below means something.
    f.w().setSharedSource(QStringLiteral("/data/shared.bin"));

    // OK with the two required paths, normals and colours, tangents greyed out.
    onNextModal([](QWidget *w) {
        // qFatal is used because QVERIFY would only leave this function and the dialog would stay
        // open, with the action waiting for it.
        if (!w->inherits("DlgMultiSources"))
            qFatal("expected the multi sources dialog, got %s", w->metaObject()->className());
        child<QLineEdit>(w, "lineEditPolygonVertexIndex")->setText(QStringLiteral("/data/index.bin"));
        child<QLineEdit>(w, "lineEditPosition")->setText(QStringLiteral("/data/position.bin"));
        child<QLineEdit>(w, "lineEditNormal")->setText(QStringLiteral("/data/normal.bin"));
        child<QLineEdit>(w, "lineEditColor")->setText(QStringLiteral("/data/color.bin"));
        // Filled in on purpose although its group is about to be greyed out: text in a disabled
        // group must not reach the list.
        child<QLineEdit>(w, "lineEditTangent")->setText(QStringLiteral("/data/tangent.bin"));
        // setChecked does not emit clicked, so the signal is raised by hand to let the dialog
        // react as it would to a user. This is what greys out the tangents.
        QMetaObject::invokeMethod(child<QGroupBox>(w, "groupBoxTexcoord"), "clicked", Q_ARG(bool, false));
        child<QGroupBox>(w, "groupBoxTexcoord")->setChecked(false);
        child<QGroupBox>(w, "groupBoxBlendWeight")->setChecked(false);
        child<QGroupBox>(w, "groupBoxBlendIndex")->setChecked(false);
        // Closing the dialog lets the trigger below return.
        child<QDialogButtonBox>(w, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    f.trigger("actionMultiSources");
    const ParameterList &list = f.w().parameterList();
    QVERIFY(list.IsMultiSource);
    QVERIFY(list.SharedSource.isEmpty());
    QCOMPARE(list.sourceFile(SourceKind::PolygonVertexIndex), QStringLiteral("/data/index.bin"));
    QCOMPARE(list.sourceFile(SourceKind::VertexPosition), QStringLiteral("/data/position.bin"));
    QCOMPARE(list.sourceFile(SourceKind::VertexNormal), QStringLiteral("/data/normal.bin"));
    QCOMPARE(list.sourceFile(SourceKind::VertexColor), QStringLiteral("/data/color.bin"));
    // The tangent path was typed in but its group was disabled, so it has to be empty like the
    // sources never filled in.
    for (SourceKind kind : {SourceKind::VertexTexcoord, SourceKind::VertexTangent, SourceKind::VertexBinormal,
                            SourceKind::VertexBlendWeight, SourceKind::VertexBlendIndex})
        QVERIFY(list.sourceFile(kind).isEmpty());

    // Reopened: filled from the list; Cancel changes nothing.
    QString seenNormal;
    // Both flags start with the opposite of the expected value, so the test fails if the function
    // for the dialog never runs.
    bool texcoordChecked = true;
    bool tangentEnabled = true;
    onNextModal([&](QWidget *w) {
        seenNormal = child<QLineEdit>(w, "lineEditNormal")->text();
        texcoordChecked = child<QGroupBox>(w, "groupBoxTexcoord")->isChecked();
        tangentEnabled = child<QGroupBox>(w, "groupBoxTangent")->isEnabled();
        child<QDialogButtonBox>(w, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    // A real copy, since the variable it is taken from is only a reference and could change along
    // with the window.
    const ParameterList before = list;
    f.trigger("actionMultiSources");
    QCOMPARE(seenNormal, QStringLiteral("/data/normal.bin"));
    QVERIFY(!texcoordChecked);
    QVERIFY(!tangentEnabled);
    QVERIFY(f.w().parameterList() == before);
}

// ---- the viewer start ------------------------------------------------------------------------------

void TestMainWindowExport::viewerCommands_data()
{
    QTest::addColumn<bool>("windows");
    QTest::addColumn<QString>("preview");
    // An empty program or folder means that the setting is absent and the default applies.
    QTest::addColumn<QString>("program");  // setting
    QTest::addColumn<QString>("folder");    // setting
    QTest::addColumn<QString>("wantProgram");
    QTest::addColumn<QStringList>("wantArguments");
    QTest::addColumn<QString>("wantFolder");
    const QString app = QStringLiteral("/opt/q/");
    const QStringList options{QStringLiteral("-pc"), QStringLiteral("-fn")};
    // The default viewer runs in its own subfolder, so a preview file beside the program is passed
    // relative to it, as ../Preview.FBX.
    QTest::newRow("windows default") << true << app + "Preview.FBX" << QString() << QString()
                                     << app + "ViewScene/ViewScene.exe"
                                     << QStringList{QStringLiteral("../Preview.FBX")} + options
                                     << app + "ViewScene/";
    // Outside the program's folder there is no short relative path, so the full path is passed.
    QTest::newRow("windows, preview in the cache")
        << true << QStringLiteral("/home/u/.cache/q/Preview.FBX") << QString() << QString()
        << app + "ViewScene/ViewScene.exe" << QStringList{QStringLiteral("/home/u/.cache/q/Preview.FBX")} + options
        << app + "ViewScene/";
    QTest::newRow("own viewer") << false << app + "Preview.FBX" << QString() << QString()
                                << app + "quarrion-viewer" << QStringList{app + "Preview.FBX"} + options << app;
    // The folder setting replaces the working folder only; the program and its arguments stay as
    // in the row above.
    QTest::newRow("own viewer in another folder")
        << false << app + "Preview.FBX" << QString() << QStringLiteral("/tmp") << app + "quarrion-viewer"
        << QStringList{app + "Preview.FBX"} + options << QStringLiteral("/tmp");
    // A name without a slash is left as it is, so that the system searches PATH for it. The
    // working folder is then the program's own.
    QTest::newRow("a viewer on PATH") << false << app + "Preview.FBX" << QStringLiteral("f3d") << QString()
                                      << QStringLiteral("f3d") << QStringList{app + "Preview.FBX"} + options
                                      << QStringLiteral("/opt/q");
    // Though the platform is Windows, a configured viewer gets the full preview path: the relative
    // form fits only the default viewer's folder. Without a folder setting it runs in the folder
    // that holds it.
    QTest::newRow("a viewer by absolute path")
        << true << app + "Preview.FBX" << QStringLiteral("/usr/bin/view") << QString()
        << QStringLiteral("/usr/bin/view") << QStringList{app + "Preview.FBX"} + options << QStringLiteral("/usr/bin");
    // A relative path with a slash in it is taken from the program's folder, and so is a relative
    // working folder: "work" becomes /opt/q/work.
    QTest::newRow("a viewer beside the program")
        << false << app + "Preview.FBX" << QStringLiteral("tools/view") << QStringLiteral("work")
        << app + "tools/view" << QStringList{app + "Preview.FBX"} + options << app + "work";
}

void TestMainWindowExport::viewerCommands()
{
    QFETCH(bool, windows);
    QFETCH(QString, preview);
    QFETCH(QString, program);
    QFETCH(QString, folder);
    QFETCH(QString, wantProgram);
    QFETCH(QStringList, wantArguments);
    QFETCH(QString, wantFolder);
    // The platform is an argument and not read from the system, so the Windows rows can be checked
    // on any machine.
    const ViewerCommand c =
        composeViewerCommand(windows ? ViewerPlatform::Windows : ViewerPlatform::Other, QStringLiteral("/opt/q"),
                             preview, ViewerSettings{program, folder},
                             {QStringLiteral("-pc"), QStringLiteral("-fn")});
    QCOMPARE(c.program, wantProgram);
    QCOMPARE(c.arguments, wantArguments);
    QCOMPARE(c.folder, wantFolder);
}

void TestMainWindowExport::viewerSettingsFile()
{
    ByteFixture b;
    ActionsFixture f;
    QCOMPARE(viewerSettingsWritePath(f.appDir.path()), f.folder() + QStringLiteral("quarrion.ini"));
    // No settings file exists yet, which must read as empty settings and not as an error.
    QCOMPARE(readViewerSettings(f.appDir.path()).program, QString());
    {
        // The inner block matters: QSettings writes its changes to the file at the latest when it
        // is destroyed, so the reader below finds them.
        QSettings ini(f.folder() + QStringLiteral("quarrion.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Viewer/Program"), QStringLiteral("/usr/local/bin/other-viewer"));
        ini.setValue(QStringLiteral("Viewer/Folder"), QStringLiteral("/tmp"));
    }
    const ViewerSettings settings = readViewerSettings(f.appDir.path());
    QCOMPARE(settings.program, QStringLiteral("/usr/local/bin/other-viewer"));
    QCOMPARE(settings.folder, QStringLiteral("/tmp"));

    f.w().setSharedSource(quadSource(b));
    describeQuad(f);
    f.click("pushButtonPreview");
    QCOMPARE(f.starts.size(), 1);
    // The configured program and folder replace the defaults in a real preview, while the
    // arguments stay those of the plain positions view.
    QCOMPARE(f.starts.last().program, QStringLiteral("/usr/local/bin/other-viewer"));
    QCOMPARE(f.starts.last().arguments, (QStringList{f.preview(), QStringLiteral("-fn")}));
    QCOMPARE(f.starts.last().folder, QStringLiteral("/tmp"));
}

void TestMainWindowExport::previewFileFallsBackToTheCache()
{
    // Moves the standard locations to separate test folders, so the cache of the user running the
    // tests is not touched.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    QCOMPARE(previewFilePath(dir.path()), dir.path() + QStringLiteral("/Preview.FBX"));
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // The folder does not exist, so no file could be written there, and the preview goes to the
    // cache under the same file name.
    QCOMPARE(previewFilePath(dir.path() + QStringLiteral("/missing")), cache + QStringLiteral("/Preview.FBX"));
    // writableLocation only names a folder and does not create it, so its existence has to be
    // checked separately: a preview could not be written without it.
    QVERIFY(QFileInfo(cache).isDir());
}

// The macro supplies main and the application object that widgets need. The moc file has to be
// included below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestMainWindowExport)
#include "test_mainwindow_export.moc"
