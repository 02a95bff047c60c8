// Tools > Find Layout: the scan runs off the GUI thread with a progress bar,
// Cancel stops it, and choosing a suggestion fills the panel.
#include "app/mainwindow.h"
#include "fixtures/mesh_fixture.h"
#include "workspace/layout_finder_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <random>

using namespace meshfix;

class TestLayoutFinderDialog : public QObject {
    Q_OBJECT
private slots:
    void actionInToolsMenu();
    void choosingASuggestionFillsThePanel();
    void cancelStopsTheScan();
};

void TestLayoutFinderDialog::actionInToolsMenu()
{
    QTemporaryDir folder;
    MainWindow window(folder.path());
    auto *tools = window.findChild<QMenu *>(QStringLiteral("menuTools"));
    QVERIFY(tools);
    auto *action = window.findChild<QAction *>(QStringLiteral("actionFindLayout"));
    QVERIFY(action);
    QVERIFY(tools->actions().contains(action));
    QCOMPARE(action->text(), QStringLiteral("Find Layout (&F)"));
}

void TestLayoutFinderDialog::choosingASuggestionFillsThePanel()
{
    // Text, a Short torus at stride 6, zeros and text, INT32 triangles, zeros.
    ByteFixture f;
    const Mesh mesh = torus(10, 18, 3.0, 1.0, {1.0, 0.0, 2.0});
    qint64 at = writeText(f, 0, 2048);
    const qint64 vertices = at;
    VertexLayout layout;
    layout.positionType = ElementType::Short;
    layout.stride = 6;
    at = writeVertices(f, at, mesh, layout);
    at = writeText(f, writeZeros(f, at, 64), 500);
    const qint64 indices = at;
    const qint64 indexCount = writeIndices(f, at, mesh, {IndexType::INT32, Encoding::List, 0}, &at);
    writeZeros(f, at, 300);
    const QString path = f.path();

    QTemporaryDir folder;
    MainWindow window(folder.path());
    window.setSharedSource(path);
    // Settings the fill must override.
    window.findChild<QCheckBox *>(QStringLiteral("checkBoxSameStride"))->setChecked(true);
    window.findChild<QGroupBox *>(QStringLiteral("groupBoxExcessBytes"))->setChecked(true);

    DlgLayoutFinder dialog(path, false, &window);
    auto *progress = dialog.findChild<QProgressBar *>(QStringLiteral("progressBarFind"));
    auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("pushButtonFindCancel"));
    QVERIFY(progress && cancel);
    QSignalSpy finished(&dialog, &DlgLayoutFinder::scanFinished);
    dialog.startScan();
    QVERIFY(dialog.isScanning());
    QVERIFY(cancel->isEnabled());
    QVERIFY(finished.wait(120000));
    QVERIFY(!dialog.isScanning());
    QVERIFY(dialog.result().ok);
    QCOMPARE(progress->value(), progress->maximum());
    QVERIFY(!cancel->isEnabled());
    auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("tableWidgetFindMeshes"));
    QVERIFY(table->rowCount() >= 1);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("0x%1").arg(vertices, 0, 16).toUpper().replace("0X", "0x"));

    const std::optional<DlgLayoutFinder::Choice> choice = dialog.chosen();
    QVERIFY(choice);
    applyLayoutToPanel(&window, *choice, false);
    const auto spin = [&](const char *name) { return window.findChild<QSpinBox *>(QLatin1String(name))->value(); };
    const auto combo = [&](const char *name) {
        return window.findChild<QComboBox *>(QLatin1String(name))->currentText();
    };
    QCOMPARE(spin("spinBoxVertexCount"), mesh.vertexCount());
    QCOMPARE(spin("spinBoxPositionAddress"), int(vertices));
    QCOMPARE(spin("spinBoxPositionStride"), 6);
    QCOMPARE(combo("comboBoxPositionType"), QStringLiteral("Short"));
    QVERIFY(!window.findChild<QCheckBox *>(QStringLiteral("checkBoxSameStride"))->isChecked());
    QCOMPARE(spin("spinBoxVertexIndexCount"), int(indexCount));
    QCOMPARE(spin("spinBoxVertexIndexAddress"), int(indices));
    QCOMPARE(combo("comboBoxVertexIndexDataType"), QStringLiteral("INT32"));
    QCOMPARE(combo("comboBoxVertexIndexEncoding"), QStringLiteral("Triangle"));
    QVERIFY(!window.findChild<QGroupBox *>(QStringLiteral("groupBoxExcessBytes"))->isChecked());
    QVERIFY(window.findChild<QRadioButton *>(QStringLiteral("radioButtonEndian"))->isChecked());

    // The panel composes the mesh the suggestion describes.
    const std::optional<MeshParamSet> composed = window.composeMeshFromPanel();
    QVERIFY(composed);
    QCOMPARE(composed->VertexCount, mesh.vertexCount());
    QCOMPARE(composed->PolygonCount, int(mesh.triangles.size()));
}

void TestLayoutFinderDialog::cancelStopsTheScan()
{
    ByteFixture f;
    std::mt19937 random(9);
    writeNoise(f, 0, 3 << 20, random);
    const QString path = f.path();
    DlgLayoutFinder dialog(path, false);
    QSignalSpy finished(&dialog, &DlgLayoutFinder::scanFinished);
    dialog.startScan();
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonFindCancel"))->click();
    QVERIFY(finished.wait(120000));
    QVERIFY(!dialog.result().ok);
    QVERIFY(dialog.result().cancelled);
    QCOMPARE(dialog.findChild<QTableWidget *>(QStringLiteral("tableWidgetFindMeshes"))->rowCount(), 0);
    // A new scan can start after a cancelled one.
    QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonFindScan"))->isEnabled());
}

QTEST_MAIN(TestLayoutFinderDialog)
#include "test_layout_finder_dialog.moc"
