// Tools > Find Layout: the scan runs off the GUI thread over the whole
// source, the hex view's selection or a typed range, with a progress bar and
// Cancel; the lists are sortable and keep their entries; the second step
// finds the attributes beside the positions; applying fills the panel (only
// what was chosen) and the live preview shows and frames the mesh at once.
#include "test_mainwindow_actions_support.h"

#include "fixtures/mesh_fixture.h"
#include "render/scene_renderer.h"
#include "widgets/hex_spin_box.h"
#include "workspace/layout_finder_dialog.h"
#include "workspace/workspace.h"
#include "workspace/workspace_docks.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <random>

using namespace meshfix;

namespace {

// Text, a torus (Short positions, Float normals, Float UVs at stride 28),
// zeros and text, UINT16 triangles, zeros.
struct TorusFile {
    ByteFixture f;
    Mesh mesh = torus(10, 18, 3.0, 1.0, {1.0, 0.0, 2.0});
    // Byte addresses in the file: vertices and indices are where the streams begin, and end is the
    // first byte after the closing zeros, where a test can append data of its own.
    qint64 vertices = 0;
    qint64 indices = 0;
    qint64 indexCount = 0;
    qint64 end = 0;

    // With the defaults a vertex holds 6 bytes of positions, 12 of normal at offset 6 and 8 of UV
    // at offset 18. That makes 26 of the 28 bytes of the stride, so the tests look for the
    // attributes at 6 and 18.
    explicit TorusFile(ElementType positionType = ElementType::Short, int stride = 28,
                       std::vector<Extra> extras = {Extra::Normal, Extra::UvFloat},
                       IndexLayout indexLayout = {IndexType::UINT16, Encoding::List, 0}, bool bigEndian = false)
    {
        // Set before the first vertex or index is written, so that both streams get the same byte
        // order.
        f.bigEndian(bigEndian);
        qint64 at = writeText(f, 0, 2048);
        vertices = at;
        VertexLayout layout;
        layout.positionType = positionType;
        layout.stride = stride;
        layout.extras = std::move(extras);
        at = writeVertices(f, at, mesh, layout);
        at = writeText(f, writeZeros(f, at, 64), 500);
        // Kept before writeIndices() moves at past the stream; the call returns the number of
        // indices and hands the end address back through its last argument.
        indices = at;
        indexCount = writeIndices(f, at, mesh, indexLayout, &at);
        end = writeZeros(f, at, 300);
    }
};

// Runs one scan to its end. The spy exists before the start, so the signal cannot be missed. True
// means only that the scan started, reported its end within 120 seconds and is no longer running;
// whether it found anything is in result().ok, which is false for an unreadable file even though
// this returns true.
bool scan(DlgLayoutFinder &dialog)
{
    QSignalSpy finished(&dialog, &DlgLayoutFinder::scanFinished);
    dialog.startScan();
    return dialog.isScanning() && finished.wait(120000) && !dialog.isScanning();
}

QTableWidget *table(QWidget &dialog, const char *name) { return child<QTableWidget>(&dialog, name); }

// Opens Tools > Find Layout (or triggers `open`) and runs `script` on the
// open dialog, then closes it.
void withFinder(MainWindow &window, const std::function<void(DlgLayoutFinder &)> &script,
                const std::function<void()> &open = nullptr)
{
    // Set only when the timer has found the dialog, so a test cannot pass by skipping its whole
    // script.
    bool ran = false;
    // Queued before the action is triggered, because trigger() does not return until the dialog is
    // closed. The timer fires in the event loop that the open dialog runs.
    QTimer::singleShot(0, &window, [&] {
        auto *dialog = window.findChild<DlgLayoutFinder *>();
        if (!dialog)
            return;
        // A failing QVERIFY inside the script returns from the script only, so the reject() after
        // it still closes the dialog and lets the trigger return.
        ran = true;
        script(*dialog);
        dialog->reject();
    });
    if (open)
        open();
    else
        window.findChild<QAction *>(QStringLiteral("actionFindLayout"))->trigger();
    QVERIFY2(ran, "the dialog did not open");
}

// Builds the text of an address cell, hexadecimal and then decimal: 2048 gives "0x800 (2048)". The
// tests find rows by this text, so it must match the dialog's format exactly.
QString addressText(qint64 a) { return QStringLiteral("0x%1 (%2)").arg(QString::number(a, 16).toUpper()).arg(a); }

// The row showing `text` in `column` (and `text2` in `column2`), -1 when none.
int rowOf(QTableWidget *table, int column, const QString &text, int column2 = -1, const QString &text2 = QString())
{
    // The first match from the top wins, in the table's current sort order. With column2 left at
    // -1 the second text is not looked at.
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, column)->text() == text && (column2 < 0 || table->item(r, column2)->text() == text2))
            return r;
    return -1;
}

// Selects the mesh suggestion pairing the file's true streams; false when
// the dialog does not list it.
bool selectTrueMesh(DlgLayoutFinder &dialog, const TorusFile &t)
{
    QTableWidget *meshes = dialog.findChild<QTableWidget *>(QStringLiteral("tableWidgetFindMeshes"));
    // Both addresses have to match, column 1 for the vertices and column 5 for the indices,
    // because either stream may also appear in a pair with another one.
    const int row = meshes ? rowOf(meshes, 1, addressText(t.vertices), 5, addressText(t.indices)) : -1;
    if (row < 0)
        return false;
    meshes->selectRow(row);
    return true;
}

// Only finds the row; ticking it is left to the caller. The offset is the one inside the stride,
// not an address in the file, and a role other than Normal is looked up as "Texcoord".
int checkRow(QTableWidget *attributes, find::AttributeRole role, int offset)
{
    for (int r = 0; r < attributes->rowCount(); ++r)
        if (attributes->item(r, 0)->text() == (role == find::AttributeRole::Normal ? "Normal" : "Texcoord") &&
            attributes->item(r, 1)->text().toInt() == offset)
            return r;
    return -1;
}

}  // namespace

class TestLayoutFinderDialog : public QObject {
    Q_OBJECT
private slots:
    // Test mode sends the standard locations to test folders, so the user's own settings and
    // caches are left alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void actionInToolsMenu();
    void appliedSuggestionShowsInPreview();
    void listsAreSortableAndKeepTheirEntries();
    void attributesBesideThePositions_data();
    void attributesBesideThePositions();
    void streamAloneFillsItsPart();
    void valueBeyondAFieldChangesNothing();
    void partsMustComeFromTheScannedFile();
    void ranges_data();
    void ranges();
    void cancelStopsTheScan();
    void closingDuringAScanCancelsIt();
};

void TestLayoutFinderDialog::actionInToolsMenu()
{
    QTemporaryDir folder;
    MainWindow window(folder.path());
    auto *tools = window.findChild<QMenu *>(QStringLiteral("menuTools"));
    QVERIFY(tools);
    auto *action = window.findChild<QAction *>(QStringLiteral("actionFindLayout"));
    QVERIFY(action);
    // Finding the action in the window would not show that the menu offers it.
    QVERIFY(tools->actions().contains(action));
    QCOMPARE(action->text(), QStringLiteral("Find Layout (&F)"));
}

void TestLayoutFinderDialog::appliedSuggestionShowsInPreview()
{
    TorusFile t;
    // A quad far away first, so that the preview has something else framed.
    t.f.at(t.end).f32({1000, 1000, 1000, 1001, 1000, 1000, 1000, 1001, 1000, 1001, 1001, 1000});
    // The four corners take 4 * 3 * 4 = 48 bytes as floats, so the indices, written straight after
    // them, begin at quad + 48.
    const qint64 quad = t.end;
    t.f.u16({0, 1, 2, 2, 1, 3});
    const qint64 quadIndices = quad + 48;
    ActionsFixture f;
    auto *ws = f.w().findChild<CWorkspace *>(QStringLiteral("workspace"));
    QVERIFY(ws);
    f.positionsOnly(4, int(quad));
    f.triangles(6, int(quadIndices));
    f.w().setSharedSource(t.f.path());
    ws->decodeNow();
    // The decoding ends later than decodeNow() returns, so the model is read only when nothing is
    // pending.
    QTRY_VERIFY_WITH_TIMEOUT(!ws->decodePending(), 10000);
    const CPreviewWidget *preview = ws->previewDock()->view();
    QVERIFY(preview->model());
    QCOMPARE(preview->model()->DrawnTriangles, qint64(2));
    // Where the camera looks with the quad in view; applying the torus has to move it away from
    // here.
    const QVector3D before = preview->camera().target();
    // Settings the fill must override.
    f.check("checkBoxSameStride", true);
    f.check("groupBoxExcessBytes", true);

    // The hex view's selection holds the mesh and is offered as the range;
    // its context menu opens the dialog.
    CHexView *hex = ws->hexDock()->view();
    // The file is set before the selection, which refers to its bytes.
    hex->setFile(t.f.path());
    // The second argument is a length: from vertices - 16 it reaches exactly quad. The selection
    // thus holds the whole torus and its indices but not a byte of the quad.
    hex->setSelection(t.vertices - 16, quad - t.vertices + 16);
    // The menu owns the action triggered further down, so it has to live until the dialog has been
    // opened through it.
    const std::unique_ptr<QMenu> menu = hex->createContextMenu(t.vertices);
    QAction *findInSelection = menu->findChild<QAction *>(QStringLiteral("actionHexFindLayout"));
    QVERIFY(findInSelection);
    QCOMPARE(findInSelection->text(), QStringLiteral("Find Layout in the Selection..."));
    withFinder(f.w(), [&](DlgLayoutFinder &dialog) {
        auto *selection = child<QRadioButton>(&dialog, "radioButtonFindSelection");
        QVERIFY(selection->isVisible());
        QVERIFY(selection->isChecked());
        // The field shows bare upper-case hexadecimal digits, without the 0x of the tables.
        QCOMPARE(child<QLineEdit>(&dialog, "lineEditFindRangeStart")->text(),
                 QString::number(t.vertices - 16, 16).toUpper());
        auto *progress = child<QProgressBar>(&dialog, "progressBarFind");
        auto *cancel = child<QPushButton>(&dialog, "pushButtonFindCancel");
        // The scan is started by hand instead of through scan(), because the Cancel button must be
        // looked at while it is running.
        QSignalSpy finished(&dialog, &DlgLayoutFinder::scanFinished);
        dialog.startScan();
        QVERIFY(cancel->isEnabled());
        QVERIFY(finished.wait(120000));
        QVERIFY2(dialog.result().ok, qPrintable(dialog.statusText()));
        QCOMPARE(dialog.result().start, t.vertices - 16);
        QCOMPARE(dialog.result().end, quad);
        QCOMPARE(progress->value(), progress->maximum());
        QVERIFY(!cancel->isEnabled());

        QTableWidget *meshes = table(dialog, "tableWidgetFindMeshes");
        const int row = rowOf(meshes, 1, addressText(t.vertices), 5, addressText(t.indices));
        QVERIFY(row >= 0);
        meshes->selectRow(row);
        // The second step lists the normals and texcoords inside the stride.
        QTableWidget *attributes = table(dialog, "tableWidgetFindAttributes");
        // Short positions end at byte 6, and three floats later, at 6 + 12 = 18, the UVs begin.
        const int normal = checkRow(attributes, find::AttributeRole::Normal, 6);
        const int texcoord = checkRow(attributes, find::AttributeRole::Texcoord, 18);
        QVERIFY(normal >= 0 && texcoord >= 0);
        attributes->item(normal, 0)->setCheckState(Qt::Checked);
        attributes->item(texcoord, 0)->setCheckState(Qt::Checked);

        // A double-click applies; the dialog stays open and the preview,
        // behind it, shows the torus framed.
        const QPoint at = meshes->visualItemRect(meshes->item(row, 1)).center();
        // An item view takes a double-click on a cell that was not pressed before as a mere press,
        // so a click on the same cell comes first. The events go to the viewport, whose
        // coordinates visualItemRect() uses.
        QTest::mouseClick(meshes->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(meshes->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.statusText(), QStringLiteral("Applied to the panel."));
        QTRY_VERIFY_WITH_TIMEOUT(!ws->decodePending(), 10000);
        // Fetched again, since the model read before the apply belonged to the quad.
        const PreviewModel *model = preview->model();
        QVERIFY2(model->Message.isEmpty(), qPrintable(model->Message));
        QCOMPARE(model->DrawnVertices, qint64(t.mesh.vertexCount()));
        QCOMPARE(model->DrawnTriangles, qint64(t.mesh.triangles.size()));
        const QVector3D centre = viewer::frameBounds(model->Scene, model->View).center();
        // Being near the torus's centre is the real check; the comparison with the old target
        // shows that the camera was moved by this apply.
        QVERIFY(preview->camera().target() != before);
        QVERIFY((preview->camera().target() - centre).length() < 1e-3f);
    }, [&] { findInSelection->trigger(); });

    // Checked once the dialog is closed: what was applied has to stay in the panel.
    QCOMPARE(f.get<QSpinBox>("spinBoxVertexCount")->value(), t.mesh.vertexCount());
    QCOMPARE(f.get<QSpinBox>("spinBoxPositionAddress")->value(), int(t.vertices));
    QCOMPARE(f.get<QSpinBox>("spinBoxPositionStride")->value(), 28);
    QCOMPARE(f.get<QComboBox>("comboBoxPositionType")->currentText(), QStringLiteral("Short"));
    QVERIFY(!f.get<QCheckBox>("checkBoxSameStride")->isChecked());
    QVERIFY(f.get<QCheckBox>("checkBoxNormals")->isChecked());
    // The finder lists offsets in the stride and the panel holds addresses in the file, so the
    // stream's address is added: vertices + 6 here, vertices + 18 for the UVs.
    QCOMPARE(f.get<QSpinBox>("spinBoxNormalAddress")->value(), int(t.vertices + 6));
    QCOMPARE(f.get<QSpinBox>("spinBoxNormalStride")->value(), 28);
    QCOMPARE(f.get<QComboBox>("comboBoxNormalType")->currentText(), QStringLiteral("Float"));
    QVERIFY(f.get<QCheckBox>("checkBoxTexcoords")->isChecked());
    QCOMPARE(f.get<QSpinBox>("spinBoxTexcoordAddress")->value(), int(t.vertices + 18));
    QCOMPARE(f.get<QSpinBox>("spinBoxTexcoordStride")->value(), 28);
    QCOMPARE(f.get<QSpinBox>("spinBoxVertexIndexCount")->value(), int(t.indexCount));
    QCOMPARE(f.get<QSpinBox>("spinBoxVertexIndexAddress")->value(), int(t.indices));
    QCOMPARE(f.get<QComboBox>("comboBoxVertexIndexDataType")->currentText(), QStringLiteral("UINT16"));
    QCOMPARE(f.get<QComboBox>("comboBoxVertexIndexEncoding")->currentText(), QStringLiteral("Triangle"));
    QVERIFY(!f.get<QGroupBox>("groupBoxExcessBytes")->isChecked());
    QVERIFY(f.get<QRadioButton>("radioButtonEndian")->isChecked());
    const std::optional<MeshParamSet> composed = f.w().composeMeshFromPanel();
    QVERIFY(composed);
    QCOMPARE(composed->VertexCount, t.mesh.vertexCount());
    // The panel counts indices but the composed set counts triangles, a third as many for a plain
    // triangle list.
    QCOMPARE(composed->PolygonCount, int(t.mesh.triangles.size()));
    QVERIFY(composed->HasNormal && composed->HasTexcoord);
    // No colours or skinning were chosen, so these parts must be off in the composed mesh.
    QVERIFY(!composed->HasColor && !composed->HasSkinningInfo);
}

void TestLayoutFinderDialog::listsAreSortableAndKeepTheirEntries()
{
    // Positions alone, packed at 6 bytes, so nothing lies beside them in the stride.
    TorusFile t(ElementType::Short, 6, {});
    DlgLayoutFinder dialog(t.f.path(), false);
    QVERIFY(scan(dialog));
    QVERIFY2(dialog.result().ok, qPrintable(dialog.statusText()));
    QTableWidget *vertices = table(dialog, "tableWidgetFindVertexStreams");
    QCOMPARE(vertices->rowCount(), int(dialog.result().vertexStreams.size()));
    // With a single row the order checks below would compare nothing.
    QVERIFY(vertices->rowCount() >= 2);
    // Best first.
    for (int r = 1; r < vertices->rowCount(); ++r)
        QVERIFY(vertices->item(r - 1, 0)->text().toDouble() >= vertices->item(r, 0)->text().toDouble());
    // Sorted by another column, the selected row is still the entry it shows.
    vertices->sortByColumn(4, Qt::AscendingOrder);
    // Compared as numbers, because as text "1000" would sort before "180".
    for (int r = 1; r < vertices->rowCount(); ++r)
        QVERIFY(vertices->item(r - 1, 4)->text().toLongLong() <= vertices->item(r, 4)->text().toLongLong());
    // chosen() answers for the tab in front, so the vertex list must be shown before its row
    // counts as the choice.
    child<QTabWidget>(&dialog, "tabWidgetFind")->setCurrentWidget(vertices);
    const int last = vertices->rowCount() - 1;
    vertices->selectRow(last);
    const std::optional<DlgLayoutFinder::Choice> choice = dialog.chosen();
    // A row of the vertex list is a stream alone, so the choice must carry no indices.
    QVERIFY(choice && choice->vertices && !choice->indices);
    QCOMPARE(QString::number(choice->vertices->count), vertices->item(last, 4)->text());
    QCOMPARE(QString::number(choice->vertices->stride), vertices->item(last, 2)->text());
    // The space after the digits belongs to the comparison: without it 0x80 would also match the
    // cell of 0x800.
    QVERIFY(vertices->item(last, 1)->text().startsWith(
        QStringLiteral("0x%1 ").arg(QString::number(choice->vertices->address, 16).toUpper())));

    QTableWidget *indices = table(dialog, "tableWidgetFindIndexStreams");
    QCOMPARE(indices->horizontalHeaderItem(4)->text(), QStringLiteral("Excess Bytes"));
    QVERIFY(indices->rowCount() >= 1);
    const int row = rowOf(indices, 1, addressText(t.indices), 3, QStringLiteral("Triangle"));
    QVERIFY(row >= 0);
    QCOMPARE(indices->item(row, 2)->text(), QStringLiteral("UINT16"));
    QCOMPARE(indices->item(row, 4)->text(), QStringLiteral("0, 0, 0"));
    QCOMPARE(indices->item(row, 5)->text(), QString::number(t.indexCount));
    // The last column is the highest index used. The torus uses each of its vertices, so that is
    // the vertex count less one.
    QCOMPARE(indices->item(row, 6)->text(), QString::number(t.mesh.vertexCount() - 1));
}

void TestLayoutFinderDialog::attributesBesideThePositions_data()
{
    QTest::addColumn<int>("positionType");
    QTest::addColumn<int>("stride");
    QTest::addColumn<QVector<int>>("extras");
    QTest::addColumn<int>("normalOffset");    // -1: none there
    QTest::addColumn<int>("texcoordOffset");  // -1: none there
    QTest::addColumn<QString>("texcoordType");
    // The offsets follow from the sizes: 6 bytes of positions put the normal at 6, and its 12
    // bytes put the UVs at 18.
    QTest::newRow("short, normal and uv") << int(ElementType::Short) << 28
                                          << QVector<int>{int(Extra::Normal), int(Extra::UvFloat)} << 6 << 18
                                          << "Float";
    // The four bytes of padding move both on: the normal to 6 + 4 = 10, the UVs to 10 + 12 = 22.
    // With their 8 bytes 30 of the 32 are in use.
    QTest::newRow("short, padding, normal and uv")
        << int(ElementType::Short) << 32 << QVector<int>{int(Extra::Pad4), int(Extra::Normal), int(Extra::UvFloat)}
        << 10 << 22 << "Float";
    // Two half-floats take 4 bytes, so 6 + 4 fills the stride of 10 completely.
    QTest::newRow("short, half uv") << int(ElementType::Short) << 10 << QVector<int>{int(Extra::UvHalf)} << -1 << 6
                                    << "Half-float";
    QTest::newRow("positions alone") << int(ElementType::Short) << 6 << QVector<int>{} << -1 << -1 << "";
}

void TestLayoutFinderDialog::attributesBesideThePositions()
{
    QFETCH(int, positionType);
    QFETCH(int, stride);
    QFETCH(QVector<int>, extras);
    QFETCH(int, normalOffset);
    QFETCH(int, texcoordOffset);
    QFETCH(QString, texcoordType);
    // The enumerators travel through the test table as ints and are turned back here.
    std::vector<Extra> layout;
    for (int e : extras)
        layout.push_back(Extra(e));
    TorusFile t(ElementType(positionType), stride, layout);
    ActionsFixture f;
    f.w().setSharedSource(t.f.path());
    DlgLayoutFinder dialog(t.f.path(), false, f.window.get());
    QVERIFY(scan(dialog));
    QVERIFY2(dialog.result().ok, qPrintable(dialog.statusText()));
    // Selecting the row also runs the second step: the attribute table is read right after it,
    // without waiting for a signal.
    QVERIFY(selectTrueMesh(dialog, t));
    std::optional<DlgLayoutFinder::Choice> choice = dialog.chosen();
    QVERIFY(choice && choice->vertices);
    QCOMPARE(choice->vertices->address, t.vertices);
    QTableWidget *attributes = table(dialog, "tableWidgetFindAttributes");
    QCOMPARE(attributes->rowCount(), int(dialog.attributes().size()));
    // -1 here means that the row has no such attribute; where one is expected, a failed lookup
    // gives -1 too and the checks below catch it.
    const int normal = normalOffset >= 0 ? checkRow(attributes, find::AttributeRole::Normal, normalOffset) : -1;
    const int texcoord = texcoordOffset >= 0 ? checkRow(attributes, find::AttributeRole::Texcoord, texcoordOffset) : -1;
    if (normalOffset >= 0)
        QVERIFY(normal >= 0);
    if (texcoordOffset >= 0)
        QVERIFY(texcoord >= 0);
    // With nothing beside the positions the table stays empty and the label has to say so.
    if (normalOffset < 0 && texcoordOffset < 0) {
        QCOMPARE(attributes->rowCount(), 0);
        QVERIFY(!child<QLabel>(&dialog, "labelFindAttributes")->text().isEmpty());
    }
    // Nothing checked: nothing but the streams is applied.
    QVERIFY(choice->attributes.empty());

    // Only the texcoord checked: its row is filled, the normals switched off,
    // a colour row kept when switching off is not wanted.
    if (texcoord < 0)
        return;
    // From here on the dialog is used only as the source of a choice, and applyLayoutChoice() is
    // called directly, so its effect can be checked without the Apply button.
    attributes->item(texcoord, 0)->setCheckState(Qt::Checked);
    child<QCheckBox>(&dialog, "checkBoxFindSwitchOff")->setChecked(false);
    f.check("checkBoxColors", true);
    f.check("checkBoxNormals", true);
    // An address no fill would write: if it is still 4 afterwards, the normals were left alone.
    f.setValue("spinBoxNormalAddress", 4);
    // A choice is a snapshot. The one taken above knows neither the ticked texcoord nor the
    // changed switch-off box, so it is taken again.
    choice = dialog.chosen();
    QVERIFY(choice);
    QCOMPARE(int(choice->attributes.size()), 1);
    QString error;
    QVERIFY2(applyLayoutChoice(f.w().document(), *choice, false, &error), qPrintable(error));
    QVERIFY(f.get<QCheckBox>("checkBoxTexcoords")->isChecked());
    // Offset and stream address are added up, as for the normals; the stride is the one shared
    // with the positions.
    QCOMPARE(f.get<QSpinBox>("spinBoxTexcoordAddress")->value(), int(t.vertices + texcoordOffset));
    QCOMPARE(f.get<QSpinBox>("spinBoxTexcoordStride")->value(), stride);
    QCOMPARE(f.get<QComboBox>("comboBoxTexcoordType")->currentText(), texcoordType);
    QVERIFY(f.get<QCheckBox>("checkBoxColors")->isChecked());
    QVERIFY(f.get<QCheckBox>("checkBoxNormals")->isChecked());
    QCOMPARE(f.get<QSpinBox>("spinBoxNormalAddress")->value(), 4);

    child<QCheckBox>(&dialog, "checkBoxFindSwitchOff")->setChecked(true);
    // Taken anew once more, now with switching off wanted: the parts that were not chosen go off,
    // although the same call kept them a moment ago.
    QVERIFY(applyLayoutChoice(f.w().document(), *dialog.chosen(), false));
    QVERIFY(f.get<QCheckBox>("checkBoxTexcoords")->isChecked());
    QVERIFY(!f.get<QCheckBox>("checkBoxNormals")->isChecked());
    QVERIFY(!f.get<QCheckBox>("checkBoxColors")->isChecked());
    QVERIFY(!f.get<QGroupBox>("groupBoxSkinningInfo")->isChecked());
}

void TestLayoutFinderDialog::streamAloneFillsItsPart()
{
    // A strip with restarts; the panel's vertex part is left alone when only
    // the index stream is applied.
    TorusFile t(ElementType::Float, 12, {}, {IndexType::UINT16, Encoding::StripRestart, 0}, true);
    ActionsFixture f;
    // Marks in the vertex part that must still be there after an index stream alone is applied.
    f.setValue("spinBoxPositionAddress", 0x44);
    f.setValue("spinBoxVertexCount", 7);
    // The second argument is the byte order, big-endian here to match the file.
    DlgLayoutFinder dialog(t.f.path(), true, f.window.get());
    QVERIFY(scan(dialog));
    QVERIFY2(dialog.result().ok, qPrintable(dialog.statusText()));
    QTableWidget *indices = table(dialog, "tableWidgetFindIndexStreams");
    child<QTabWidget>(&dialog, "tabWidgetFind")->setCurrentWidget(indices);
    // The best entry is taken whatever it is, so the expected values below come from the choice
    // and not from the torus.
    indices->selectRow(0);
    // Attributes belong to a vertex stream, so an index stream alone offers none.
    QCOMPARE(table(dialog, "tableWidgetFindAttributes")->rowCount(), 0);
    const std::optional<DlgLayoutFinder::Choice> choice = dialog.chosen();
    QVERIFY(choice && choice->indices && !choice->vertices);
    QVERIFY(applyLayoutChoice(f.w().document(), *choice, true));
    QCOMPARE(f.get<QSpinBox>("spinBoxVertexIndexAddress")->value(), int(choice->indices->address));
    QCOMPARE(f.get<QSpinBox>("spinBoxVertexIndexCount")->value(), int(choice->indices->indexCount));
    // The encoding's enumerator is the position of its name in the list, which ties the enum's
    // order to the combo box.
    QCOMPARE(f.get<QComboBox>("comboBoxVertexIndexEncoding")->currentText(),
             polygonEncodingNames().value(int(choice->indices->encoding)));
    QCOMPARE(f.get<QCheckBox>("checkBoxRestartFlag")->isChecked(), choice->indices->restart);
    // The last argument of the apply was true, so the byte order goes into the panel along with
    // the stream.
    QVERIFY(f.get<QRadioButton>("radioButtonEndianBig")->isChecked());
    QCOMPARE(f.get<QSpinBox>("spinBoxPositionAddress")->value(), 0x44);
    QCOMPARE(f.get<QSpinBox>("spinBoxVertexCount")->value(), 7);
}

void TestLayoutFinderDialog::valueBeyondAFieldChangesNothing()
{
    ActionsFixture f;
    f.setValue("spinBoxPositionAddress", 0x10);
    DlgLayoutFinder::Choice choice;
    // The choice is filled by hand, because no test file could be large enough to yield such
    // values from a scan.
    find::VertexStream &v = choice.vertices.emplace();
    v.address = qint64(1) << 32;  // in a 4 GiB file: the address fields are 64-bit
    v.stride = 12;
    // 1 << 32 is 4294967296, while an int field ends at 2147483647.
    v.count = qint64(1) << 32;  // past what the count field holds
    // These indices would fit. They are here to show that one value too large keeps the others out
    // as well.
    choice.indices.emplace().indexCount = 300;
    QString error;
    QVERIFY(!applyLayoutChoice(f.w().document(), choice, true, &error));
    QCOMPARE(error, QStringLiteral("The vertex count 4294967296 does not fit the panel (at most 2147483647)."));
    // Neither the address, nor the index count, nor the byte order has moved, although big-endian
    // was asked for: the values are checked before the first one is written.
    QCOMPARE(f.get<QSpinBox>("spinBoxPositionAddress")->value(), 0x10);
    QCOMPARE(f.get<QSpinBox>("spinBoxVertexIndexCount")->value(), 0);
    QVERIFY(f.get<QRadioButton>("radioButtonEndian")->isChecked());
    // With a count that fits, the address past 4 GiB goes in whole.
    choice.vertices->count = 100;
    QVERIFY2(applyLayoutChoice(f.w().document(), choice, true, &error), qPrintable(error));
    // Read through value64(), since the int of value() cannot hold 1 << 32.
    QCOMPARE(f.get<CHexSpinBox>("spinBoxPositionAddress")->value64(), qint64(1) << 32);
    // The document's draft must carry the same 64-bit address as the field.
    QCOMPARE(f.w().document().draft().fields.position.address, std::int64_t(1) << 32);
}

void TestLayoutFinderDialog::partsMustComeFromTheScannedFile()
{
    // Several sources: the positions and normals come from the scanned file,
    // the polygon indices from another one.
    TorusFile t;
    ByteFixture other;
    other.resize(64);
    ActionsFixture f;
    // The kinds not assigned below keep an empty path. The texcoords are one of them, which the
    // last part of this test relies on.
    std::array<QString, kSourceCount> files;
    files[size_t(SourceKind::VertexPosition)] = t.f.path();
    files[size_t(SourceKind::VertexNormal)] = t.f.path();
    files[size_t(SourceKind::PolygonVertexIndex)] = other.path();
    f.w().setMultiSources(files);
    // A mark that shows whether a refused apply touched the panel.
    f.setValue("spinBoxVertexCount", 7);
    withFinder(f.w(), [&](DlgLayoutFinder &dialog) {
        QVERIFY(scan(dialog));
        QVERIFY2(dialog.result().ok, qPrintable(dialog.statusText()));
        QVERIFY(selectTrueMesh(dialog, t));
        // The mesh pairs both streams, but the panel would read its indices from the other file,
        // where the address found means nothing.
        child<QPushButton>(&dialog, "pushButtonFindApply")->click();
        QCOMPARE(dialog.statusText(),
                 QStringLiteral("The polygon vertex indices lie in %1, but the panel reads them from %2.")
                     .arg(QFileInfo(t.f.path()).fileName(), QFileInfo(other.path()).fileName()));
        // The vertex part comes from the right file and is held back all the same: a choice is
        // applied as a whole or not at all.
        QCOMPARE(f.get<QSpinBox>("spinBoxVertexCount")->value(), 7);

        // The vertex stream alone, with its normals, is read from the scanned file.
        QTableWidget *vertices = table(dialog, "tableWidgetFindVertexStreams");
        child<QTabWidget>(&dialog, "tabWidgetFind")->setCurrentWidget(vertices);
        // The stride is compared too, as one address may be listed with several strides.
        const int v = rowOf(vertices, 1, addressText(t.vertices), 2, QStringLiteral("28"));
        QVERIFY(v >= 0);
        vertices->selectRow(v);
        QTableWidget *attributes = table(dialog, "tableWidgetFindAttributes");
        const int normal = checkRow(attributes, find::AttributeRole::Normal, 6);
        QVERIFY(normal >= 0);
        // Stays ticked for the next apply as well, which is what the check at the end makes use
        // of.
        attributes->item(normal, 0)->setCheckState(Qt::Checked);
        child<QPushButton>(&dialog, "pushButtonFindApply")->click();
        QCOMPARE(dialog.statusText(), QStringLiteral("Applied to the panel."));
        QCOMPARE(f.get<QSpinBox>("spinBoxVertexCount")->value(), t.mesh.vertexCount());
        QCOMPARE(f.get<QSpinBox>("spinBoxNormalAddress")->value(), int(t.vertices + 6));

        // Texcoords would be read from no file: refused, nothing changed.
        f.check("checkBoxNormals", false);
        // The normals box was cleared just before, with the normals still ticked in the dialog, so
        // an apply that got through would switch it on again.
        const int texcoord = checkRow(attributes, find::AttributeRole::Texcoord, 18);
        QVERIFY(texcoord >= 0);
        attributes->item(texcoord, 0)->setCheckState(Qt::Checked);
        child<QPushButton>(&dialog, "pushButtonFindApply")->click();
        QCOMPARE(dialog.statusText(), QStringLiteral("The texcoords lie in %1, but the panel has no source for them.")
                                          .arg(QFileInfo(t.f.path()).fileName()));
        // Still off, so the refusal over the texcoords kept the normals out as well.
        QVERIFY(!f.get<QCheckBox>("checkBoxNormals")->isChecked());
    });
}

void TestLayoutFinderDialog::ranges_data()
{
    QTest::addColumn<QString>("start");  // typed; null: the whole source
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("missingFile");
    QTest::addColumn<QString>("error");  // how the status line starts; empty: the scan runs
    QTest::addColumn<qint64>("from");    // the range scanned; -1 for the file's end
    QTest::addColumn<qint64>("to");
    // A null start leaves the dialog's own range choice alone. The -1 is replaced by the file's
    // size in the check, since the size is known only once the file is built.
    QTest::newRow("whole source") << QString() << QString() << false << "" << qint64(0) << qint64(-1);
    // The prefix counts in either case: 0x400 is 1024 and 0X1800 is 6144.
    QTest::newRow("typed, 0x prefix") << "0x400" << "0X1800" << false << "" << qint64(0x400) << qint64(0x1800);
    // Blanks around the digits are dropped, and lower-case digits do as well: " a00" is 2560.
    QTest::newRow("typed, bare hex") << " a00" << "1000 " << false << "" << qint64(0xA00) << qint64(0x1000);
    QTest::newRow("not hexadecimal") << "12G" << "1000" << false
                                     << "The range needs two hexadecimal addresses: \"12G\" is not one." << qint64(0)
                                     << qint64(0);
    // The end is empty but the start is not null, so the range is still typed in and the missing
    // end gets reported.
    QTest::newRow("empty end") << "10" << "" << false
                               << "The range needs two hexadecimal addresses: \"\" is not one." << qint64(0) << qint64(0);
    QTest::newRow("negative start") << "-10" << "100" << false
                                    << "The range needs two hexadecimal addresses: \"-10\" is not one." << qint64(0)
                                    << qint64(0);
    QTest::newRow("end before start") << "800" << "400" << false
                                      << "The range is empty: its end 0x400 must lie after its start 0x800."
                                      << qint64(0) << qint64(0);
    // FFFFFF is 16777215, which the message gives in decimal. Both addresses are valid by
    // themselves, so only the scan, which knows the file's size, can refuse them.
    QTest::newRow("past the file") << "0" << "FFFFFF" << false
                                   << "The range 0 to 16777215 does not lie in the file" << qint64(0) << qint64(0);
    QTest::newRow("unreadable file") << QString() << QString() << true << "Cannot open " << qint64(0) << qint64(0);
}

void TestLayoutFinderDialog::ranges()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(bool, missingFile);
    QFETCH(QString, error);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    TorusFile t(ElementType::Float, 12, {});
    // The missing name lies in the fixture's folder, so the folder exists and only the file does
    // not.
    const QString path = missingFile ? t.f.folder() + QStringLiteral("/missing.bin") : t.f.path();
    DlgLayoutFinder dialog(path, false);
    // isNull() and not isEmpty(): an empty text is something typed, a null one is not.
    if (!start.isNull()) {
        child<QRadioButton>(&dialog, "radioButtonFindRange")->setChecked(true);
        child<QLineEdit>(&dialog, "lineEditFindRangeStart")->setText(start);
        child<QLineEdit>(&dialog, "lineEditFindRangeEnd")->setText(end);
    }
    // Without a selection, "Selection" is not offered.
    QVERIFY(!child<QRadioButton>(&dialog, "radioButtonFindSelection")->isVisibleTo(&dialog));
    // These two errors can be told from the typed text alone, so no scan runs and scanFinished is
    // not waited for. The other errors come out of a scan that does run.
    if (error.startsWith(QLatin1String("The range needs")) || error.startsWith(QLatin1String("The range is empty"))) {
        // Refused before a scan starts.
        dialog.startScan();
        QVERIFY(!dialog.isScanning());
        QCOMPARE(dialog.statusText(), error);
        return;
    }
    QVERIFY(scan(dialog));
    // The scan has ended normally here and carries its error in the result; there must be no row
    // to apply and no button to apply it with.
    if (!error.isEmpty()) {
        QVERIFY(!dialog.result().ok);
        QVERIFY2(dialog.statusText().startsWith(error), qPrintable(dialog.statusText()));
        QCOMPARE(table(dialog, "tableWidgetFindMeshes")->rowCount(), 0);
        QVERIFY(!child<QPushButton>(&dialog, "pushButtonFindApply")->isEnabled());
        return;
    }
    QVERIFY2(dialog.result().ok, qPrintable(dialog.statusText()));
    QCOMPARE(dialog.result().start, from);
    // -1 stands for the end of the file, otherwise the typed end must come back unchanged.
    QCOMPARE(dialog.result().end, to < 0 ? t.f.size() : to);
}

void TestLayoutFinderDialog::cancelStopsTheScan()
{
    ByteFixture f;
    std::mt19937 random(9);
    // 3 << 20 is 3 MiB of noise, which gives the scan enough to do for the Cancel below to reach
    // it while it runs. The fixed seed makes the bytes the same in each run.
    writeNoise(f, 0, 3 << 20, random);
    const QString path = f.path();
    DlgLayoutFinder dialog(path, false);
    QSignalSpy finished(&dialog, &DlgLayoutFinder::scanFinished);
    dialog.startScan();
    // There is nothing to apply until a scan has ended with a result.
    QVERIFY(!child<QPushButton>(&dialog, "pushButtonFindApply")->isEnabled());
    child<QPushButton>(&dialog, "pushButtonFindCancel")->click();
    // The click only asks the scan to stop; it still reports its end through the same signal, and
    // the result is valid only then.
    QVERIFY(finished.wait(120000));
    QVERIFY(!dialog.result().ok);
    QVERIFY(dialog.result().cancelled);
    QCOMPARE(dialog.statusText(), QStringLiteral("The scan was cancelled."));
    // No partial finds are listed after a cancel.
    QCOMPARE(table(dialog, "tableWidgetFindMeshes")->rowCount(), 0);
    // A new scan can start after a cancelled one.
    QVERIFY(child<QPushButton>(&dialog, "pushButtonFindScan")->isEnabled());
}

void TestLayoutFinderDialog::closingDuringAScanCancelsIt()
{
    ByteFixture f;
    std::mt19937 random(11);
    // 8 MiB this time, because the dialog is closed and later destroyed while a scan is under way.
    writeNoise(f, 0, 8 << 20, random);
    const QString path = f.path();
    // Held by pointer so that the test can choose the moment of destruction.
    auto dialog = std::make_unique<DlgLayoutFinder>(path, false);
    dialog->show();
    dialog->startScan();
    QVERIFY(dialog->isScanning());
    // Close (Escape, the title bar's button and Close all reject): the scan
    // is told to stop; the dialog joins its worker when it goes.
    dialog->reject();
    QVERIFY(!dialog->isVisible());
    // The dialog is hidden at once, but the worker ends only when it notices the request, so this
    // waits for it.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isScanning(), 120000);
    QVERIFY(dialog->result().cancelled);
    // The dialog can scan again after a cancelled scan, even while hidden, which gives the
    // destructor a running worker to join.
    dialog->startScan();
    dialog.reset();  // destroyed mid-scan: joins without a crash or a leak
}

QTEST_MAIN(TestLayoutFinderDialog)
#include "test_layout_finder_dialog.moc"
