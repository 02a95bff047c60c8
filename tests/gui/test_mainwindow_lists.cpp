// The list operations: meshes, vertex sets, polygon sets, UV channels and
// materials, with their messages, confirmations, the storing checks and the
// unsaved-changes flag.
#include "test_mainwindow_support.h"

#include "fixtures/byte_fixture.h"
#include "plc/plc_writer.h"

#include <QAction>

using Button = QMessageBox::StandardButton;

// Every test builds its own WindowFixture, so no list, panel or prompt state passes from one test
// to the next. Answers are queued in f.prompts or armed for a dialog before the click that needs
// them, because the click returns only once the window is done with the prompt. Afterwards the
// tests compare what must agree: the prompt, the digest text, the combo box, the stored data and
// isListSaved(). Two stores are involved: panelSets() holds the sets and channels being put
// together, parameterList() the finished meshes, and only changes to the latter can make the list
// unsaved.
class TestMainWindowLists : public QObject {
    Q_OBJECT

private slots:
    void emptyListsRefuse_data();
    void emptyListsRefuse();
    void meshNamesFollowTheListSize();
    void meshNeedsASource();
    void meshDeleteAsksAndMayBeRefused();
    void meshDeleteAll();
    void meshDeleteAfterSave();
    void meshEdit();
    void reverseWindingAndSourceFrame();
    void invalidMaterialGroupsStoreNothing();
    void refiningDecodedCounts();
    void setDeleteKeepsLabels_data();
    void setDeleteKeepsLabels();
    void setUpdate();
    void vertexSetChecks_data();
    void vertexSetChecks();
    void multiSourceVertexChecks_data();
    void multiSourceVertexChecks();
    void polygonSetChecks();
    void polygonMaterialGroupChecks();
    void uvChannels();
    void uvChannelRefusals();
    void materialDelete();
};

// Delete buttons get two rows, since a left click deletes the current entry and a right click
// deletes all of them; both must be refused with the same text. The Load, Edit and Update buttons
// are tried with the left click only.
void TestMainWindowLists::emptyListsRefuse_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("text");
    // The row name gets " right" appended, so the two rows of one delete button can be told apart
    // in the test output. The temporary byte array lives until the end of the statement, long
    // enough for newRow to read its characters.
    auto row = [](const char *button, bool right, const char *text) {
        QTest::newRow(QByteArray(button).append(right ? " right" : "").constData())
            << QString::fromLatin1(button) << right << QString::fromLatin1(text);
    };
    for (bool right : {false, true})
        row("pushButtonParamDelete", right, "No mesh parameter in list!");
    row("pushButtonParamLoad", false, "No mesh parameter in list!");
    row("pushButtonParamEdit", false, "No mesh parameter in list!");
    for (bool right : {false, true})
        row("pushButtonVertexParamSetDelete", right, "No vertex parameter set in list!");
    row("pushButtonVertexParamSetLoad", false, "No vertex parameter set in list!");
    row("pushButtonVertexParamSetUpdate", false, "No vertex parameter set in list!");
    for (bool right : {false, true})
        row("pushButtonPolygonParamSetDelete", right, "No polygon parameter set in list!");
    row("pushButtonPolygonParamSetLoad", false, "No polygon parameter set in list!");
    row("pushButtonPolygonParamSetUpdate", false, "No polygon parameter set in list!");
    for (bool right : {false, true})
        row("pushButtonUVSetDelete", right, "No UV channel in list!");
    row("pushButtonUVSetLoad", false, "No UV channel in list!");
    row("pushButtonUVSetEdit", false, "No UV channel in list!");
    for (bool right : {false, true})
        row("pushButtonMaterialDelete", right, "No material in list!");
}

// No source is set and nothing is added, so each button meets an empty list. The refusal has to
// name the empty list and leave the window as it was.
void TestMainWindowLists::emptyListsRefuse()
{
    QFETCH(QString, button);
    QFETCH(bool, right);
    QFETCH(QString, text);
    WindowFixture f;
    // The digest is filled first so that the last check can tell an untouched digest from one that
    // was cleared or rewritten.
    f.get<QPlainTextEdit>("plainTextEditDigest")->setPlainText(QStringLiteral("before"));
    // The button name comes from the data row as a QString, and the click may be a right one, so
    // the button is looked up here and not through f.click. The null check turns a wrong name into
    // a test failure instead of a crash.
    auto *target = f.w().findChild<QPushButton *>(button);
    QVERIFY(target);
    if (right)
        QTest::mouseClick(target, Qt::RightButton);
    else
        target->click();
    // Exactly one prompt means that the delete buttons do not ask for confirmation before they
    // report that there is nothing to delete.
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().kind, QStringLiteral("information"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Notification"));
    QCOMPARE(f.prompts.last().text, text);
    QCOMPARE(f.digest(), QStringLiteral("before"));
    QVERIFY(f.w().isListSaved());
}

// A new mesh is named after the size of the list at that moment, not after the highest number in
// use. With three meshes, deleting Mesh_0 leaves two, so the next one is called Mesh_2 although a
// Mesh_2 already exists. Names are therefore not unique, and code must find a mesh by its index.
void TestMainWindowLists::meshNamesFollowTheListSize()
{
    WindowFixture f;
    f.setShared();
    QVERIFY(f.w().isListSaved());
    for (int i = 0; i < 3; ++i)
        f.click("pushButtonParamAdd");
    QCOMPARE(f.items("comboBoxParamList"),
             (QStringList{QStringLiteral("Mesh_0"), QStringLiteral("Mesh_1"), QStringLiteral("Mesh_2")}));
    // Adding selects the new entry. Later steps rely on this: a delete without a change of
    // selection hits the mesh added last.
    QCOMPARE(f.get<QComboBox>("comboBoxParamList")->currentIndex(), 2);
    QCOMPARE(f.digest(), QStringLiteral("Added mesh parameter set 2."));
    QVERIFY(!f.w().isListSaved());
    QVERIFY(f.prompts.calls.isEmpty());

    // The selection is at index 2 after the three adds, so index 0 has to be chosen for the delete
    // to leave a gap at the start of the numbering.
    f.get<QComboBox>("comboBoxParamList")->setCurrentIndex(0);
    f.prompts.buttons.enqueue(Button::Yes);
    f.click("pushButtonParamDelete");
    QCOMPARE(f.digest(), QStringLiteral("Deleted mesh parameter set 0."));
    f.click("pushButtonParamAdd");
    QCOMPARE(f.items("comboBoxParamList"),
             (QStringList{QStringLiteral("Mesh_1"), QStringLiteral("Mesh_2"), QStringLiteral("Mesh_2")}));
    const ParameterList &list = f.w().parameterList();
    QCOMPARE(list.MeshParamSets.size(), size_t(3));
    // The combo box and MeshParamSets must stay in step index by index. With Mesh_2 present twice,
    // position is the only link between an entry and its mesh.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(list.MeshParamSets[size_t(i)].MeshName, f.items("comboBoxParamList").at(i));
}

// The source is checked before anything is stored: a refused Add leaves the list and the combo box
// empty and does not mark the list as changed.
void TestMainWindowLists::meshNeedsASource()
{
    WindowFixture f;
    f.click("pushButtonParamAdd");
    QCOMPARE(f.prompts.last().kind, QStringLiteral("information"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Error"));
    QCOMPARE(f.prompts.last().text, QStringLiteral("Source file is missing!"));
    QVERIFY(f.w().parameterList().MeshParamSets.empty());
    QCOMPARE(f.get<QComboBox>("comboBoxParamList")->count(), 0);
    QVERIFY(f.w().isListSaved());
}

void TestMainWindowLists::meshDeleteAsksAndMayBeRefused()
{
    WindowFixture f;
    f.setShared();
    f.click("pushButtonParamAdd");
    f.click("pushButtonParamAdd");
    // Dropping the earlier prompts lets the count below stand for the delete question alone.
    f.prompts.clear();
    f.click("pushButtonParamDelete");  // the default answer is No
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().kind, QStringLiteral("question"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Delete Mesh"));
    // The question names the mesh that would go.
    QCOMPARE(f.prompts.last().text, QStringLiteral("\u201CMesh_1\u201D will be deleted.\n"
                                                   "This operation cannot be undone. Would you like to proceed?"));
    // After a No, the mesh, its combo box entry and the digest all stay; the digest still shows
    // the message of the second Add because a refused delete writes none.
    QCOMPARE(f.w().parameterList().MeshParamSets.size(), size_t(2));
    QCOMPARE(f.get<QComboBox>("comboBoxParamList")->count(), 2);
    QCOMPARE(f.digest(), QStringLiteral("Added mesh parameter set 1."));
}

void TestMainWindowLists::meshDeleteAll()
{
    WindowFixture f;
    f.setShared();
    for (int i = 0; i < 3; ++i)
        f.click("pushButtonParamAdd");
    // The middle mesh is made current on purpose: if the right click deleted only the current
    // entry, Mesh_0 and Mesh_2 would be left and the checks below would fail.
    f.get<QComboBox>("comboBoxParamList")->setCurrentIndex(1);
    f.prompts.clear();
    f.prompts.buttons.enqueue(Button::Yes);
    QTest::mouseClick(f.get<QPushButton>("pushButtonParamDelete"), Qt::RightButton);
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().title, QStringLiteral("Delete All Meshes"));
    QVERIFY(f.w().parameterList().MeshParamSets.empty());
    QCOMPARE(f.get<QComboBox>("comboBoxParamList")->count(), 0);
    QCOMPARE(f.digest(), QStringLiteral("Deleted all mesh parameter sets."));
    // The list was never written to a file, yet it counts as saved: once it holds no mesh there is
    // nothing to lose, and the unsaved flag is cleared.
    QVERIFY(f.w().isListSaved());
}

// The flag after a delete depends on what is left. Starting from a saved list of two meshes, the
// first delete leaves one and makes the list unsaved; the second leaves none and makes it saved
// again, even though the file on disk still holds both.
void TestMainWindowLists::meshDeleteAfterSave()
{
    WindowFixture f;
    f.setShared();
    f.click("pushButtonParamAdd");
    f.click("pushButtonParamAdd");
    f.prompts.fileNames.enqueue(f.appDir.filePath(QStringLiteral("list.plc")));
    QVERIFY(f.w().saveParameterList());
    QVERIFY(f.w().isListSaved());
    // Each delete asks its own question and uses up one queued answer, so a Yes is queued again
    // before the second click.
    f.prompts.buttons.enqueue(Button::Yes);
    f.click("pushButtonParamDelete");
    QCOMPARE(f.digest(), QStringLiteral("Deleted mesh parameter set 1."));
    QVERIFY(!f.w().isListSaved());  // one mesh left
    f.prompts.buttons.enqueue(Button::Yes);
    f.click("pushButtonParamDelete");
    QVERIFY(f.w().isListSaved());  // none left
}

// The edit dialog has a name field and a switch. With the switch off only the name changes; with
// it on the mesh is also composed again from the panel. The steps build on each other, so the name
// left by one step is what the next one starts from.
void TestMainWindowLists::meshEdit()
{
    WindowFixture f;
    f.setShared();
    f.click("pushButtonParamAdd");
    // Saving first clears the unsaved flag that the Add has set. Without this, the later check
    // that a plain rename leaves the list saved could not pass.
    f.prompts.fileNames.enqueue(f.appDir.filePath(QStringLiteral("list.plc")));
    QVERIFY(f.w().saveParameterList());
    const QString savedDigest = f.digest();

    // Cancel changes nothing.
    QString title;
    QString shown;
    // The dialog is modal, so its answer must be armed before the click that opens it. The second
    // false cancels the dialog; the two pointers take its title and the name it showed.
    answerInputAndSwitch(QString(), false, false, &title, &shown);
    f.click("pushButtonParamEdit");
    QCOMPARE(title, QStringLiteral("Update Mesh Parameter Set"));
    QCOMPARE(shown, QStringLiteral("Mesh_0"));
    QCOMPARE(f.w().parameterList().MeshParamSets.front().MeshName, QStringLiteral("Mesh_0"));

    // Switch off: only the name.
    f.get<QSpinBox>("spinBoxVertexCount")->setValue(99);
    answerInputAndSwitch(QStringLiteral("Body"), false);
    f.click("pushButtonParamEdit");
    QCOMPARE(f.w().parameterList().MeshParamSets.front().MeshName, QStringLiteral("Body"));
    QCOMPARE(f.w().parameterList().MeshParamSets.front().VertexCount, 0);
    QCOMPARE(f.items("comboBoxParamList"), QStringList{QStringLiteral("Body")});
    QCOMPARE(f.digest(), savedDigest);
    QVERIFY(f.w().isListSaved());
    // ... so closing does not ask.
    f.prompts.clear();
    // Closing would ask about unsaved changes, so an empty prompt list proves that the flag is
    // really clear. The window object outlives close(), and the steps below go on using it.
    f.w().close();
    QVERIFY(f.prompts.calls.isEmpty());

    // Switch on: composed again from the panel, under the new name.
    answerInputAndSwitch(QStringLiteral("Head"), true);
    f.click("pushButtonParamEdit");
    const MeshParamSet &mesh = f.w().parameterList().MeshParamSets.front();
    QCOMPARE(mesh.MeshName, QStringLiteral("Head"));
    QCOMPARE(mesh.VertexCount, 99);
    QCOMPARE(f.items("comboBoxParamList"), QStringList{QStringLiteral("Head")});
    QCOMPARE(f.digest(), QStringLiteral("Updated mesh parameter set 0."));
    QVERIFY(!f.w().isListSaved());

    // An empty name is refused by the dialog itself, which stays open.
    bool stayedOpen = false;
    // This runs inside the click on the edit button further down, while that click waits in the
    // dialog's event loop, so capturing the local flag by reference works. It has to end with
    // reject(): after the refused Ok the dialog is still open, and the click would never return.
    onNextModal([&](QWidget *w) {
        child<QLineEdit>(w, "lineEdit")->clear();
        child<QDialogButtonBox>(w, "buttonBox")->button(QDialogButtonBox::Ok)->click();
        // The visibility must be read before reject(), which hides the dialog in any case.
        stayedOpen = w->isVisible();
        qobject_cast<QDialog *>(w)->reject();
    });
    f.prompts.clear();
    f.click("pushButtonParamEdit");
    QVERIFY(stayedOpen);
    QCOMPARE(f.prompts.last().title, QStringLiteral("Warning"));
    QCOMPARE(f.prompts.last().text, QStringLiteral("Invalid input!"));
    QCOMPARE(f.w().parameterList().MeshParamSets.front().MeshName, QStringLiteral("Head"));
}

void TestMainWindowLists::reverseWindingAndSourceFrame()
{
    // The polygon set's Reverse Winding goes into the mesh and comes back
    // with it; the Options menu states the list's up axis and unit.
    WindowFixture f;
    f.setShared();
    f.get<QCheckBox>("checkBoxReverseWinding")->setChecked(true);
    // composeMeshFromPanel() builds a mesh from the widgets without storing it. No polygon set has
    // been added here, yet the mesh has one, taken from the widgets, and it carries the check box
    // state.
    QVERIFY(f.w().composeMeshFromPanel()->PolygonParamSets.front().ReverseWinding);
    f.click("pushButtonParamAdd");
    QVERIFY(f.w().parameterList().MeshParamSets.front().PolygonParamSets.front().ReverseWinding);
    // The box is switched off after the mesh was stored, so when it is found checked after the
    // Load, the value can only have come from the mesh.
    f.get<QCheckBox>("checkBoxReverseWinding")->setChecked(false);
    QVERIFY(!f.w().composeMeshFromPanel()->PolygonParamSets.front().ReverseWinding);
    f.click("pushButtonParamLoad");
    QVERIFY(f.get<QCheckBox>("checkBoxReverseWinding")->isChecked());

    // The save gives a clean flag, so that the unsaved state checked after the two menu actions is
    // the work of those actions and not of the Add.
    f.prompts.fileNames.enqueue(f.appDir.filePath(QStringLiteral("list.plc")));
    QVERIFY(f.w().saveParameterList());
    QCOMPARE(f.w().parameterList().UpAxis, SourceUpAxis::Y);
    // Unit is optional: an empty value means that no unit is stated, and the menu shows this as an
    // entry of its own.
    QVERIFY(!f.w().parameterList().Unit);
    QVERIFY(f.get<QAction>("actionSourceUpY")->isChecked());
    QVERIFY(f.get<QAction>("actionSourceUnitNone")->isChecked());
    f.get<QAction>("actionSourceUpZ")->trigger();
    f.get<QAction>("actionSourceUnit_cm")->trigger();
    QCOMPARE(f.w().parameterList().UpAxis, SourceUpAxis::Z);
    QCOMPARE(f.w().parameterList().Unit, std::optional<SourceUnit>(SourceUnit::Centimetre));
    QVERIFY(!f.w().isListSaved());
    // A list opened shows its own settings.
    ParameterList plain = f.w().parameterList();
    plain.UpAxis = SourceUpAxis::Y;
    plain.Unit.reset();
    const QString path = f.appDir.filePath(QStringLiteral("plain.plc"));
    QVERIFY(plc::writeParameterList(path, plain, plc::PlcWriteOptions()));
    f.prompts.clear();
    f.prompts.buttons.enqueue(Button::No);  // do not save the changed list
    // Answering No to the question about the changed list drops the changes and goes on: the call
    // still succeeds and the file's settings replace those of the window.
    QVERIFY(f.w().openParameterList(path));
    QVERIFY(f.get<QAction>("actionSourceUpY")->isChecked());
    QVERIFY(f.get<QAction>("actionSourceUnitNone")->isChecked());
}

// Material groups without a group type are refused by both ways of storing a polygon set: inside a
// mesh and as a set of the panel. In both cases the refusal comes before anything is added to the
// data or the combo box.
void TestMainWindowLists::invalidMaterialGroupsStoreNothing()
{
    WindowFixture f;
    f.setShared();
    f.get<QGroupBox>("groupBoxMaterialGroups")->setChecked(true);  // no group type chosen
    f.click("pushButtonParamAdd");
    QCOMPARE(f.prompts.last().kind, QStringLiteral("warning"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Error"));
    QCOMPARE(f.prompts.last().text, QStringLiteral("Invalid Material Group Parameters!"));
    QVERIFY(f.w().parameterList().MeshParamSets.empty());
    QCOMPARE(f.get<QComboBox>("comboBoxParamList")->count(), 0);
    QVERIFY(f.w().isListSaved());

    f.prompts.clear();
    f.click("pushButtonPolygonParamSetAdd");
    QCOMPARE(f.prompts.last().text, QStringLiteral("Invalid Material Group Parameters!"));
    QVERIFY(f.w().panelSets().polygonSets.empty());
    QCOMPARE(f.get<QComboBox>("comboBoxPolygonParamSets")->count(), 0);
}

void TestMainWindowLists::refiningDecodedCounts()
{
    // A strip of 8 UINT16 indices with a restart: 0 1 2 3 | 4 5 6 7 decodes to
    // 2 + 2 triangles, while the estimate is (3 * 8 - 6) / 3 = 6.
    ByteFixture source;
    // Eight positions of three floats take 96 bytes, 0x60, so they end before the indices at
    // 0x100.
    source.at(0).f32({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1});
    source.at(0x100).u16({0, 1, 2, 3, 0xFFFF, 4, 5, 6, 7});
    WindowFixture f;
    f.setShared(source.path());
    // The source holds only positions and indices, so the other attributes are switched off.
    // Tangents and binormals go with the normals, which is why they have no line here.
    f.get<QCheckBox>("checkBoxNormals")->setChecked(false);
    f.get<QCheckBox>("checkBoxTexcoords")->setChecked(false);
    f.get<QCheckBox>("checkBoxColors")->setChecked(false);
    f.get<QGroupBox>("groupBoxSkinningInfo")->setChecked(false);
    f.get<QSpinBox>("spinBoxVertexCount")->setValue(8);
    f.get<QSpinBox>("spinBoxVertexIndexAddress")->setValue(0x100);
    // The count covers every stored index entry, the restart marker included: eight vertex indices
    // and one 0xFFFF.
    f.get<QSpinBox>("spinBoxVertexIndexCount")->setValue(9);
    f.get<QComboBox>("comboBoxVertexIndexEncoding")->setCurrentText(QStringLiteral("Triangle Strip"));
    f.get<QCheckBox>("checkBoxRestartFlag")->setChecked(true);
    // Composing alone does not read the source; it applies the strip formula to the index count.
    // For 9 entries this gives (27 - 6) / 3 = 7 triangles, more than the strips really hold.
    const std::optional<MeshParamSet> estimate = f.w().composeMeshFromPanel();
    QCOMPARE(estimate->PolygonCount, (3 * 9 - 6) / 3);

    f.click("pushButtonParamAdd");
    const MeshParamSet &mesh = f.w().parameterList().MeshParamSets.front();
    // Adding the mesh reads the indices and replaces the estimate. Each run of four indices gives
    // 4 - 2 = 2 triangles, 4 in all, and as separate triangles they need 4 * 3 = 12 indices.
    QCOMPARE(mesh.PolygonCount, 4);
    QCOMPARE(mesh.DecodedIndexCount, 12);
    QCOMPARE(mesh.PolygonParamSets.front().DecodedPolygonCount, 4);

    // A source that cannot be read leaves the estimate, silently.
    f.setShared(f.appDir.filePath(QStringLiteral("missing.bin")));
    f.prompts.clear();
    f.click("pushButtonParamAdd");
    QVERIFY(f.prompts.calls.isEmpty());
    QCOMPARE(f.w().parameterList().MeshParamSets.back().PolygonCount, estimate->PolygonCount);
}

// The kind is written with a capital because it becomes part of the widget names and dialog
// titles; the digest messages use it in lower case.
void TestMainWindowLists::setDeleteKeepsLabels_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("vertex") << "Vertex";
    QTest::newRow("polygon") << "Polygon";
}

// Runs the same steps for vertex and polygon sets. Deleting a set does not renumber the labels of
// the others, so a label may differ from the index of its set, and Load, Update and Delete have to
// go by the index.
void TestMainWindowLists::setDeleteKeepsLabels()
{
    QFETCH(QString, kind);
    const QString lower = kind.toLower();
    const QByteArray add = "pushButton" + kind.toLatin1() + "ParamSetAdd";
    const QByteArray del = "pushButton" + kind.toLatin1() + "ParamSetDelete";
    const QByteArray combo = "comboBox" + kind.toLatin1() + "ParamSets";
    // The two kinds live in separate vectors, so the size is taken from the one that matches the
    // row.
    auto count = [&](WindowFixture &f) {
        return kind == QLatin1String("Vertex") ? f.w().panelSets().vertexSets.size()
                                               : f.w().panelSets().polygonSets.size();
    };
    WindowFixture f;
    f.setShared();
    for (int i = 0; i < 3; ++i) {
        f.click(add.constData());
        QCOMPARE(f.digest(), QStringLiteral("Added %1 parameter set %2.").arg(lower).arg(i));
    }
    // Deleting in the middle is the telling case: the labels left are 0 and 2, where renumbering
    // would give 0 and 1.
    f.get<QComboBox>(combo.constData())->setCurrentIndex(1);
    f.prompts.buttons.enqueue(Button::Yes);
    f.click(del.constData());
    QCOMPARE(f.prompts.last().title, QStringLiteral("Delete %1 Parameter Set").arg(kind));
    QCOMPARE(f.digest(), QStringLiteral("Deleted %1 parameter set 1.").arg(lower));
    QCOMPARE(f.items(combo.constData()),
             (QStringList{QStringLiteral("Parameter Set 0"), QStringLiteral("Parameter Set 2")}));
    QCOMPARE(count(f), size_t(2));
    // The new label comes from the number of sets left, which is 2, so "Parameter Set 2" now
    // appears twice. It is the same rule as for mesh names.
    f.click(add.constData());
    QCOMPARE(f.items(combo.constData()).last(), QStringLiteral("Parameter Set 2"));
    QCOMPARE(count(f), size_t(3));

    f.prompts.buttons.enqueue(Button::Yes);
    QTest::mouseClick(f.get<QPushButton>(del.constData()), Qt::RightButton);
    QCOMPARE(f.prompts.last().title, QStringLiteral("Delete All %1 Parameter Sets").arg(kind));
    QCOMPARE(f.digest(), QStringLiteral("Deleted all %1 parameter sets.").arg(lower));
    QCOMPARE(count(f), size_t(0));
    QCOMPARE(f.get<QComboBox>(combo.constData())->count(), 0);
    QVERIFY(f.w().isListSaved());  // panel sets are not the list
}

void TestMainWindowLists::setUpdate()
{
    WindowFixture f;
    f.setShared();
    f.get<QSpinBox>("spinBoxVertexCount")->setValue(3);
    f.click("pushButtonVertexParamSetAdd");
    f.get<QSpinBox>("spinBoxVertexCount")->setValue(4);
    f.click("pushButtonVertexParamSetAdd");
    f.get<QComboBox>("comboBoxVertexParamSets")->setCurrentIndex(0);
    // Three different counts tell the outcomes apart: 3 means set 0 is untouched, 4 belongs to set
    // 1, and 9 is the value waiting in the widgets.
    f.get<QSpinBox>("spinBoxVertexCount")->setValue(9);

    f.prompts.clear();
    // No answer is queued, so the question gets the default No and set 0 keeps its 3 vertices.
    f.click("pushButtonVertexParamSetUpdate");  // No
    QCOMPARE(f.prompts.last().title, QStringLiteral("Update Vertex Parameter Set"));
    QCOMPARE(f.prompts.last().text, QStringLiteral("This operation cannot be undone. Would you like to proceed?"));
    QCOMPARE(f.w().panelSets().vertexSets[0].VertexCount, 3);

    f.prompts.buttons.enqueue(Button::Yes);
    f.click("pushButtonVertexParamSetUpdate");
    QCOMPARE(f.w().panelSets().vertexSets[0].VertexCount, 9);
    QCOMPARE(f.w().panelSets().vertexSets[1].VertexCount, 4);
    QCOMPARE(f.digest(), QStringLiteral("Updated vertex parameter set 0."));

    // An update must still fit the other sets.
    f.get<QCheckBox>("checkBoxColors")->setChecked(false);
    f.prompts.buttons.enqueue(Button::Yes);
    f.click("pushButtonVertexParamSetUpdate");
    QCOMPARE(f.prompts.last().text, QStringLiteral("Vertex colors are required for existing parameter sets!"));
    QVERIFY(f.w().panelSets().vertexSets[0].ColorRec);

    // A polygon set is stored with 6 indices and then updated to 12. It is the only one, so there
    // is no other set it has to match.
    f.get<QSpinBox>("spinBoxVertexIndexCount")->setValue(6);
    f.click("pushButtonPolygonParamSetAdd");
    f.get<QSpinBox>("spinBoxVertexIndexCount")->setValue(12);
    f.prompts.buttons.enqueue(Button::Yes);
    f.click("pushButtonPolygonParamSetUpdate");
    QCOMPARE(f.prompts.last().title, QStringLiteral("Update Polygon Parameter Set"));
    QCOMPARE(f.w().panelSets().polygonSets[0].PolygonVertexIndexCount, 12);
    QCOMPARE(f.digest(), QStringLiteral("Updated polygon parameter set 0."));
}

void TestMainWindowLists::vertexSetChecks_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("widget");
    // Each row pairs the word used in the error message with the widget that switches the
    // attribute. Only the first element spells out the pair type; the others are converted to it.
    for (const auto &row : {std::pair<const char *, const char *>{"normals", "checkBoxNormals"},
                            {"texcoords", "checkBoxTexcoords"},
                            {"tangents", "checkBoxTangents"},
                            {"binormals", "checkBoxBinormals"},
                            {"colors", "checkBoxColors"},
                            {"skinning info", "groupBoxSkinningInfo"}})
        QTest::newRow(row.first) << QString::fromLatin1(row.first) << QString::fromLatin1(row.second);
}

// The first stored set fixes which attributes the later ones must have. The two blocks check both
// directions: an attribute that is missing from the second set, and one that is there but absent
// from the first. All the listed attributes are on in a new window, so switching one off is enough
// to make a difference.
void TestMainWindowLists::vertexSetChecks()
{
    QFETCH(QString, attribute);
    QFETCH(QString, widget);
    // Skinning is switched by a checkable group box, which is not a QAbstractButton. The first
    // cast then gives null and the group box branch is taken.
    auto setOn = [&](WindowFixture &f, bool on) {
        QObject *object = f.w().findChild<QObject *>(widget);
        if (auto *box = qobject_cast<QAbstractButton *>(object))
            box->setChecked(on);
        else
            qobject_cast<QGroupBox *>(object)->setChecked(on);
    };
    {
        WindowFixture f;
        f.setShared();
        f.click("pushButtonVertexParamSetAdd");
        setOn(f, false);
        f.click("pushButtonVertexParamSetAdd");
        QCOMPARE(f.prompts.last().title, QStringLiteral("Error"));
        QCOMPARE(f.prompts.last().text,
                 QStringLiteral("Vertex %1 are required for existing parameter sets!").arg(attribute));
        // The refused set must reach neither the data nor the combo box, or their indices would no
        // longer match.
        QCOMPARE(f.w().panelSets().vertexSets.size(), size_t(1));
        QCOMPARE(f.get<QComboBox>("comboBoxVertexParamSets")->count(), 1);
    }
    {
        WindowFixture f;
        f.setShared();
        setOn(f, false);
        f.click("pushButtonVertexParamSetAdd");
        QVERIFY(f.prompts.calls.isEmpty());
        setOn(f, true);
        f.click("pushButtonVertexParamSetAdd");
        QCOMPARE(f.prompts.last().text,
                 QStringLiteral("Vertex %1 are NOT allowed for existing parameter sets!").arg(attribute));
        QCOMPARE(f.w().panelSets().vertexSets.size(), size_t(1));
        // Once the list is empty again, the next set fixes the attributes anew.
        f.prompts.buttons.enqueue(Button::Yes);
        f.click("pushButtonVertexParamSetDelete");
        f.prompts.clear();
        f.click("pushButtonVertexParamSetAdd");
        QVERIFY(f.prompts.calls.isEmpty());
        QCOMPARE(f.w().panelSets().vertexSets.size(), size_t(1));
    }
}

void TestMainWindowLists::multiSourceVertexChecks_data()
{
    QTest::addColumn<QList<int>>("unnamed");  // SourceKind values without a file
    QTest::addColumn<QStringList>("off");      // attributes switched off first
    QTest::addColumn<QString>("missing");
    // The test data column holds plain integers, so the source kinds are converted here; the test
    // compares them with its loop index.
    auto kinds = [](std::initializer_list<SourceKind> list) {
        QList<int> values;
        for (SourceKind kind : list)
            values.append(int(kind));
        return values;
    };
    // Rows with two unnamed files pin the order of the checks: positions are reported before
    // normals, and normals before colors. Only the first missing file is named.
    QTest::newRow("positions first")
        << kinds({SourceKind::VertexPosition, SourceKind::VertexNormal}) << QStringList() << "positions";
    QTest::newRow("normals before colors")
        << kinds({SourceKind::VertexNormal, SourceKind::VertexColor}) << QStringList() << "normals";
    QTest::newRow("texcoords") << kinds({SourceKind::VertexTexcoord}) << QStringList() << "texcoords";
    QTest::newRow("tangents") << kinds({SourceKind::VertexTangent}) << QStringList() << "tangents";
    QTest::newRow("binormals") << kinds({SourceKind::VertexBinormal}) << QStringList() << "binormals";
    QTest::newRow("colors") << kinds({SourceKind::VertexColor}) << QStringList() << "colors";
    // Skinning needs two files, and the lack of either one gives the same message.
    QTest::newRow("blend weights") << kinds({SourceKind::VertexBlendWeight}) << QStringList() << "skinning info";
    QTest::newRow("blend indices") << kinds({SourceKind::VertexBlendIndex}) << QStringList() << "skinning info";
    // An empty text in the last column means that the set must be accepted.
    QTest::newRow("all named") << QList<int>() << QStringList() << "";
    // Indices belong to polygon sets, so adding a vertex set must not ask for their file;
    // polygonSetChecks covers the refusal on that side.
    QTest::newRow("no polygon file needed") << kinds({SourceKind::PolygonVertexIndex}) << QStringList() << "";
    // Tangents and binormals depend on normals: with normals off none of the three needs a file,
    // although only one box was switched.
    QTest::newRow("normals off: no normal, tangent or binormal file")
        << kinds({SourceKind::VertexNormal, SourceKind::VertexTangent, SourceKind::VertexBinormal})
        << QStringList{"checkBoxNormals"} << "";
    QTest::newRow("colors off") << kinds({SourceKind::VertexColor}) << QStringList{"checkBoxColors"} << "";
    QTest::newRow("skinning off") << kinds({SourceKind::VertexBlendWeight, SourceKind::VertexBlendIndex})
                                  << QStringList{"groupBoxSkinningInfo"} << "";
}

void TestMainWindowLists::multiSourceVertexChecks()
{
    QFETCH(QList<int>, unnamed);
    QFETCH(QStringList, off);
    QFETCH(QString, missing);
    WindowFixture f;
    // The strings start empty, and an empty one stands for a source without a file. The array is
    // indexed by SourceKind.
    std::array<QString, kSourceCount> files;
    for (int kind = 0; kind < kSourceCount; ++kind)
        if (!unnamed.contains(kind))
            files[size_t(kind)] = QStringLiteral("/src/%1.bin").arg(kind);
    f.w().setMultiSources(files);
    for (const QString &name : off) {
        // findChild returns null when the name belongs to a widget of another type, so this tells
        // the skinning group box from the ordinary check boxes.
        if (auto *group = f.w().findChild<QGroupBox *>(name))
            group->setChecked(false);
        else
            f.w().findChild<QCheckBox *>(name)->setChecked(false);
    }
    f.click("pushButtonVertexParamSetAdd");
    if (missing.isEmpty()) {
        QVERIFY(f.prompts.calls.isEmpty());
        QCOMPARE(f.w().panelSets().vertexSets.size(), size_t(1));
        return;
    }
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().kind, QStringLiteral("information"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Error"));
    QCOMPARE(f.prompts.last().text, QStringLiteral("Source file for %1 is NOT specified!").arg(missing));
    QVERIFY(f.w().panelSets().vertexSets.empty());
    QCOMPARE(f.get<QComboBox>("comboBoxVertexParamSets")->count(), 0);
}

// A polygon set needs a source for its indices. The first block has no source at all, the second
// has separate sources with only the positions named, and each case has its own message.
void TestMainWindowLists::polygonSetChecks()
{
    {
        WindowFixture f;
        f.click("pushButtonPolygonParamSetAdd");
        QCOMPARE(f.prompts.last().text, QStringLiteral("Source file is missing!"));
        f.click("pushButtonVertexParamSetAdd");
        QCOMPARE(f.prompts.last().text, QStringLiteral("Source file is missing!"));
        QVERIFY(f.w().panelSets().polygonSets.empty() && f.w().panelSets().vertexSets.empty());
    }
    {
        WindowFixture f;
        std::array<QString, kSourceCount> files;
        files[size_t(SourceKind::VertexPosition)] = QStringLiteral("/src/p.bin");
        f.w().setMultiSources(files);
        f.click("pushButtonPolygonParamSetAdd");
        QCOMPARE(f.prompts.last().title, QStringLiteral("Error"));
        QCOMPARE(f.prompts.last().text, QStringLiteral("Source file for polygon vertex indices is NOT specified!"));
        QVERIFY(f.w().panelSets().polygonSets.empty());
        // Implicit storage reads no index file.
        f.get<QCheckBox>("checkBoxImplicitStorage")->setChecked(true);
        f.prompts.clear();
        f.click("pushButtonPolygonParamSetAdd");
        QVERIFY(f.prompts.calls.isEmpty());
        QCOMPARE(f.w().panelSets().polygonSets.size(), size_t(1));
        QVERIFY(f.w().panelSets().polygonSets.front().IsImplicit);
    }
}

void TestMainWindowLists::polygonMaterialGroupChecks()
{
    // A stored mesh with two polygon sets that use range groups.
    ParameterList list;
    list.SharedSource = QStringLiteral("/data/a.bin");
    MaterialInfo material;
    material.MaterialName = QStringLiteral("Skin");
    list.Materials.push_back(material);
    MeshParamSet mesh;
    mesh.MeshName = QStringLiteral("Body");
    mesh.HasMaterialGroups = true;
    VertexParamSet vertices;
    vertices.VertexCount = 6;
    vertices.PositionRec = AttributeRecord{0, 12, 1};
    mesh.VertexParamSets.push_back(vertices);
    // The range is the number of triangles in the set: 6 indices give {2} and 3 give {1}, so each
    // set's single group covers all of it. Material ID 0 is the position of the only material in
    // the list.
    for (int count : {6, 3}) {
        PolygonParamSet polygons;
        polygons.PolygonVertexIndexCount = count;
        polygons.Address = 0x100;
        polygons.MaterialGroupInfoType = MaterialGroupInfoType::ByPolygonRange;
        polygons.PolygonRange = {count / 3};
        polygons.MaterialIDs = {0};
        mesh.PolygonParamSets.push_back(polygons);
    }
    // The counts are computed from the polygon sets, so this comes after both are in place and
    // before the mesh is copied into the list.
    computeDerivedCounts(mesh);
    list.MeshParamSets.push_back(mesh);

    WindowFixture f;
    const QString path = f.appDir.filePath(QStringLiteral("groups.plc"));
    QString error;
    QVERIFY2(plc::writeParameterList(path, list, plc::PlcWriteOptions(), &error), qPrintable(error));
    QVERIFY(f.w().openParameterList(path));
    f.click("pushButtonParamLoad");
    // Loading a mesh also fills the panel's sets, so the adds below are checked against two sets
    // that already use material groups.
    QCOMPARE(f.w().panelSets().polygonSets.size(), size_t(2));
    QVERIFY(f.get<QGroupBox>("groupBoxMaterialGroups")->isChecked());
    QCOMPARE(f.items("comboBoxMaterialGroupInfoType"), QStringList{QStringLiteral("ByRange")});

    // The first set is in the widgets, groups included.
    f.click("pushButtonPolygonParamSetAdd");
    QVERIFY(f.prompts.calls.isEmpty());
    // The sets are compared as a whole, so the expected one is copied from the mesh and its
    // derived count is put back to the value a panel set has.
    PolygonParamSet expected = mesh.PolygonParamSets.front();
    expected.DecodedPolygonCount = 0;  // counted when a mesh is composed
    QCOMPARE(f.w().panelSets().polygonSets.back(), expected);

    f.get<QGroupBox>("groupBoxMaterialGroups")->setChecked(false);
    f.click("pushButtonPolygonParamSetAdd");
    QCOMPARE(f.prompts.last().title, QStringLiteral("Error"));
    QCOMPARE(f.prompts.last().text, QStringLiteral("Material groups are required for existing parameter sets!"));
    // The count is 3, not 2: the two loaded sets and the copy accepted above. The refused set adds
    // nothing.
    QCOMPARE(f.w().panelSets().polygonSets.size(), size_t(3));

    // Emptying the list lifts the rule set by the loaded mesh. The next set, stored without
    // groups, then fixes the opposite rule, and a set with groups is refused.
    f.prompts.buttons.enqueue(Button::Yes);
    QTest::mouseClick(f.get<QPushButton>("pushButtonPolygonParamSetDelete"), Qt::RightButton);
    f.prompts.clear();
    f.click("pushButtonPolygonParamSetAdd");  // the first set again: no groups
    QVERIFY(f.prompts.calls.isEmpty());
    f.get<QGroupBox>("groupBoxMaterialGroups")->setChecked(true);
    f.click("pushButtonPolygonParamSetAdd");
    QCOMPARE(f.prompts.last().text, QStringLiteral("Material groups are NOT allowed for existing parameter sets!"));
    QCOMPARE(f.w().panelSets().polygonSets.size(), size_t(1));
}

void TestMainWindowLists::uvChannels()
{
    WindowFixture f;
    f.setShared();
    auto *combo = f.get<QComboBox>("comboBoxUVSets");
    auto *factor = f.get<QComboBox>("comboBoxUnitFactor");

    TextInputSeen seen;
    // An empty answer accepts the name that the dialog proposes, which is built from the number of
    // channels so far.
    answerTextInputSeeing(&seen, QString());
    f.get<QSpinBox>("spinBoxTexcoordAddress")->setValue(0x20);
    f.click("pushButtonUVSetAdd");
    QCOMPARE(seen.title, QStringLiteral("UV Set"));
    QCOMPARE(seen.label, QStringLiteral("Set channel label:"));
    QCOMPARE(seen.text, QStringLiteral("UVChannel_0"));
    QCOMPARE(f.items("comboBoxUVSets"), QStringList{QStringLiteral("UVChannel_0")});
    QCOMPARE(f.digest(), QStringLiteral("Added UV channel 0."));

    answerTextInput(QStringLiteral("Light"));
    f.get<QSpinBox>("spinBoxTexcoordAddress")->setValue(0x40);
    f.get<QComboBox>("comboBoxTexcoordType")->setCurrentText(QStringLiteral("Short"));
    factor->setCurrentText(QStringLiteral("1/4096"));
    f.click("pushButtonUVSetAdd");
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(f.w().panelSets().uvLabels, (QStringList{QStringLiteral("UVChannel_0"), QStringLiteral("Light")}));
    // Records, factors and labels are separate lists that share one index. Each channel takes the
    // texcoord row and unit factor as they stood when it was added: the last number in the record
    // goes from 1 for Float to 3 for Short, and the factor from Auto to 1/4096.
    QCOMPARE(f.w().panelSets().uvRecords, (std::vector<AttributeRecord>{{0x20, 8, 1}, {0x40, 8, 3}}));
    QCOMPARE(f.w().panelSets().uvFactors, (std::vector<UVFactor>{UVFactor::Auto, UVFactor::F4k}));

    // The true cancels the dialog, so the channel is dropped and the count stays at 2.
    answerTextInput(QStringLiteral("ignored"), true);
    f.click("pushButtonUVSetAdd");
    QCOMPARE(f.w().panelSets().uvRecords.size(), size_t(2));

    // Load puts the channel into the texcoord row and the unit factor.
    combo->setCurrentIndex(0);
    f.click("pushButtonUVSetLoad");
    QCOMPARE(f.get<QSpinBox>("spinBoxTexcoordAddress")->value(), 0x20);
    QCOMPARE(f.get<QComboBox>("comboBoxTexcoordType")->currentText(), QStringLiteral("Float"));
    QCOMPARE(factor->currentText(), QStringLiteral("Auto"));
    QCOMPARE(f.digest(), QStringLiteral("Loaded UV channel 0."));

    // Edit with the switch off renames only; on, it takes the row too.
    QString title;
    QString shown;
    // The row now holds 0x60 while the stored channel has 0x20. The rename with the switch off
    // must leave that 0x20 alone, and it writes no message, so the digest still shows the one from
    // Load.
    f.get<QSpinBox>("spinBoxTexcoordAddress")->setValue(0x60);
    answerInputAndSwitch(QStringLiteral("Base"), false, true, &title, &shown);
    f.click("pushButtonUVSetEdit");
    QCOMPARE(title, QStringLiteral("Update UV Set"));
    QCOMPARE(shown, QStringLiteral("UVChannel_0"));
    QCOMPARE(combo->itemText(0), QStringLiteral("Base"));
    QCOMPARE(f.w().panelSets().uvRecords[0].Address, 0x20);
    QCOMPARE(f.digest(), QStringLiteral("Loaded UV channel 0."));
    factor->setCurrentText(QStringLiteral("1/1024"));
    // With the switch on, the 0x60 left in the row and the newly chosen 1/1024 are stored together
    // with the name.
    answerInputAndSwitch(QStringLiteral("Base2"), true);
    f.click("pushButtonUVSetEdit");
    QCOMPARE(f.w().panelSets().uvLabels.at(0), QStringLiteral("Base2"));
    QCOMPARE(f.w().panelSets().uvRecords[0].Address, 0x60);
    QCOMPARE(f.w().panelSets().uvFactors[0], UVFactor::F1k);
    QCOMPARE(f.digest(), QStringLiteral("Updated UV channel 0."));

    // Delete removes record, factor and label together.
    f.prompts.buttons.enqueue(Button::Yes);
    f.click("pushButtonUVSetDelete");
    QCOMPARE(f.prompts.last().title, QStringLiteral("Delete UV Parameter Set"));
    QCOMPARE(f.digest(), QStringLiteral("Deleted UV parameter set 0."));
    // Channel 0 was still the current one, so "Light" moves from index 1 to index 0 in all three
    // lists. If one of them were missed, the label would go with another channel's record or
    // factor.
    QCOMPARE(f.w().panelSets().uvLabels, QStringList{QStringLiteral("Light")});
    QCOMPARE(f.w().panelSets().uvRecords, (std::vector<AttributeRecord>{{0x40, 8, 3}}));
    QCOMPARE(f.w().panelSets().uvFactors, std::vector<UVFactor>{UVFactor::F4k});
    f.prompts.buttons.enqueue(Button::Yes);
    QTest::mouseClick(f.get<QPushButton>("pushButtonUVSetDelete"), Qt::RightButton);
    QCOMPARE(f.prompts.last().title, QStringLiteral("Delete All UV Parameter Sets"));
    QCOMPARE(f.digest(), QStringLiteral("Deleted all UV parameter sets."));
    QVERIFY(f.w().panelSets().uvRecords.empty() && f.w().panelSets().uvFactors.empty());
    QCOMPARE(combo->count(), 0);
}

void TestMainWindowLists::uvChannelRefusals()
{
    WindowFixture f;
    // No dialog answer is armed here: the source is checked before the name is asked for.
    f.click("pushButtonUVSetAdd");
    QCOMPARE(f.prompts.last().title, QStringLiteral("Error"));
    QCOMPARE(f.prompts.last().text, QStringLiteral("Texcoord source is missing!"));

    std::array<QString, kSourceCount> files;
    // With separate sources a file for the positions is not enough; a UV channel needs the
    // texcoord source itself. Once that one is named the Add goes through.
    files[size_t(SourceKind::VertexPosition)] = QStringLiteral("/src/p.bin");
    f.w().setMultiSources(files);
    f.click("pushButtonUVSetAdd");
    QCOMPARE(f.prompts.last().text, QStringLiteral("Texcoord source is missing!"));
    files[size_t(SourceKind::VertexTexcoord)] = QStringLiteral("/src/t.bin");
    f.w().setMultiSources(files);
    answerTextInput(QStringLiteral("A"));
    f.click("pushButtonUVSetAdd");
    QCOMPARE(f.w().panelSets().uvLabels, QStringList{QStringLiteral("A")});

    f.get<QCheckBox>("checkBoxTexcoords")->setChecked(false);
    // One channel exists by now, so these refusals come from the disabled attribute and not from
    // an empty list. Again no answer is armed, as Add and Edit must refuse before they open their
    // dialog.
    for (const char *button : {"pushButtonUVSetAdd", "pushButtonUVSetLoad", "pushButtonUVSetEdit"}) {
        f.prompts.clear();
        f.click(button);
        QCOMPARE(f.prompts.calls.size(), 1);
        QCOMPARE(f.prompts.last().title, QStringLiteral("Error"));
        QCOMPARE(f.prompts.last().text, QStringLiteral("Texcoord attribute is disabled!"));
    }
    QCOMPARE(f.w().panelSets().uvLabels, QStringList{QStringLiteral("A")});
}

// Covers materials read from a file, first with no mesh in the list and then with one, because the
// unsaved flag after a delete depends on whether a mesh is left.
void TestMainWindowLists::materialDelete()
{
    ParameterList list;
    list.SharedSource = QStringLiteral("/data/a.bin");
    for (const char *name : {"Skin", "Cloth", "Metal"}) {
        MaterialInfo material;
        material.MaterialName = QString::fromLatin1(name);
        list.Materials.push_back(material);
    }
    WindowFixture f;
    const QString path = f.appDir.filePath(QStringLiteral("materials.plc"));
    list.BoneNodeList.push_back(BoneNode{QStringLiteral("root"), 0, -1, {}, {}, {1, 1, 1}});
    QVERIFY(plc::writeParameterList(path, list, plc::PlcWriteOptions()));
    QVERIFY(f.w().openParameterList(path));
    QCOMPARE(f.items("comboBoxMaterialList"),
             (QStringList{QStringLiteral("Skin"), QStringLiteral("Cloth"), QStringLiteral("Metal")}));

    // Deleting the middle entry makes "Metal" move from index 2 to index 1, in the combo box and
    // in the list alike.
    f.get<QComboBox>("comboBoxMaterialList")->setCurrentIndex(1);
    f.prompts.buttons.enqueue(Button::Yes);
    f.click("pushButtonMaterialDelete");
    QCOMPARE(f.prompts.last().title, QStringLiteral("Delete Material"));
    QCOMPARE(f.digest(), QStringLiteral("Deleted material 1."));
    QCOMPARE(f.items("comboBoxMaterialList"), (QStringList{QStringLiteral("Skin"), QStringLiteral("Metal")}));
    QCOMPARE(f.w().parameterList().Materials.size(), size_t(2));
    QCOMPARE(f.w().parameterList().Materials[1].MaterialName, QStringLiteral("Metal"));
    QVERIFY(f.w().isListSaved());  // no mesh in the list

    f.setShared();
    // A mesh is added and the list saved, so it is clean but not empty. Only then can the delete
    // below be seen to set the unsaved flag.
    f.click("pushButtonParamAdd");
    f.prompts.fileNames.enqueue(f.appDir.filePath(QStringLiteral("saved.plc")));
    QVERIFY(f.w().saveParameterList());
    f.prompts.buttons.enqueue(Button::Yes);
    QTest::mouseClick(f.get<QPushButton>("pushButtonMaterialDelete"), Qt::RightButton);
    QCOMPARE(f.prompts.last().title, QStringLiteral("Delete All Materials"));
    QCOMPARE(f.digest(), QStringLiteral("Deleted all materials."));
    QVERIFY(f.w().parameterList().Materials.empty());
    QCOMPARE(f.get<QComboBox>("comboBoxMaterialList")->count(), 0);
    QVERIFY(!f.w().isListSaved());  // a mesh is left
}

// Makes the main function with the application object that widgets need. The moc output is
// included after it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TestMainWindowLists)
#include "test_mainwindow_lists.moc"
