// Window benchmark (offscreen): start to first shown window, opening a
// parameter list of 1,000 meshes, and a print of 1,000,000 positions from the
// click to the shown text.
//
//   QT_QPA_PLATFORM=offscreen bench_window
#include "app/mainwindow.h"
#include "model/parameter_list.h"
#include "plc/plc_writer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

namespace {

// Looks the widget up by object name anywhere below `w`, and it must also be a T. A wrong name or
// a wrong type ends the run in qFatal, so callers use the result without a null check. The widget
// still belongs to its parent.
template <typename T>
T *child(QWidget &w, const char *name)
{
    T *found = w.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no widget %s", name);
    return found;
}

// The meshes overlap in one source: each starts 16 bytes after the one before and steps 32 bytes
// per vertex. Mesh 999 starts at 15984 and its 100 vertices end by 19184, far inside the
// 12,000,000 bytes main() writes.
ParameterList thousandMeshes(const QString &source)
{
    ParameterList list;
    list.SharedSource = source;
    for (int m = 0; m < 1000; ++m) {
        MeshParamSet mesh;
        mesh.MeshName = QStringLiteral("Mesh%1").arg(m, 4, 10, QLatin1Char('0'));
        mesh.HasNormal = mesh.HasTexcoord = true;
        mesh.UVSetCount = 1;
        mesh.UVSetLabels = QStringList{QStringLiteral("UV0")};
        VertexParamSet set;
        set.VertexCount = 100;
        set.PositionRec = AttributeRecord{m * 16, 32, 1};
        set.NormalRec = AttributeRecord{m * 16 + 12, 32, 5};
        set.TexcoordRecs = {AttributeRecord{m * 16 + 16, 32, 2}};
        set.UVFactors = {UVFactor::Auto};
        mesh.VertexParamSets.push_back(set);
        PolygonParamSet polygons;
        polygons.PolygonVertexIndexCount = 300;
        polygons.Address = 0x100000 + m * 600;
        mesh.PolygonParamSets.push_back(polygons);
        // Runs once the vertex and polygon sets are in place, and before the mesh is copied into
        // the list, so the copy carries the derived counts.
        computeDerivedCounts(mesh);
        list.MeshParamSets.push_back(mesh);
    }
    return list;
}

}  // namespace

int main(int argc, char **argv)
{
    QElapsedTimer sinceStart;
    // Started ahead of QApplication so that its construction counts towards the start time.
    sinceStart.start();
    // The platform is chosen while QApplication is constructed, so this has to come first. A value
    // already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
    QApplication app(argc, argv);
    // Declared before the window, so it is destroyed after it and the files outlive their reader.
    QTemporaryDir dir;

    MainWindow window(dir.path() + QLatin1Char('/'));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qFatal("the window was not shown");
    const qint64 startMs = sinceStart.elapsed();

    // A source of 1,000,000 Float positions.
    constexpr int kCount = 1000000;
    // Left uninitialised because the loop below fills all 12 bytes of every vertex.
    QByteArray bytes(kCount * 12, Qt::Uninitialized);
    for (int i = 0; i < kCount; ++i) {
        // Vertex 1001, for example, becomes (1.001, 1, -500.5).
        const float v[3] = {float(i) * 0.001f, float(i % 1000), -0.5f * float(i % 4096)};
        std::memcpy(bytes.data() + 12 * i, v, 12);
    }
    const QString source = dir.path() + QStringLiteral("/positions.bin");
    QFile out(source);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        qFatal("cannot write the source");
    // Flushes what QFile still buffers, so the window reads the whole file.
    out.close();

    const QString listPath = dir.path() + QStringLiteral("/thousand.plc");
    QString error;
    if (!plc::writeParameterList(listPath, thousandMeshes(source), plc::PlcWriteOptions(), &error))
        qFatal("cannot write the list: %s", qPrintable(error));
    // Started after the list is written, so only the opening is timed.
    QElapsedTimer timer;
    timer.start();
    if (!window.openParameterList(listPath))
        qFatal("the list did not open");
    const qint64 openMs = timer.elapsed();

    window.setSharedSource(source);
    for (const char *box : {"checkBoxNormals", "checkBoxTexcoords", "checkBoxColors"})
        child<QCheckBox>(window, box)->setChecked(false);
    child<QGroupBox>(window, "groupBoxSkinningInfo")->setChecked(false);
    child<QSpinBox>(window, "spinBoxVertexCount")->setValue(kCount);
    auto *type = child<QComboBox>(window, "comboBoxPositionType");
    type->setCurrentIndex(type->findText(QStringLiteral("Float")));
    child<QSpinBox>(window, "spinBoxPositionAddress")->setValue(0);
    // Matches the packed float triples: 1,000,000 steps of 12 bytes cover the file exactly.
    child<QSpinBox>(window, "spinBoxPositionStride")->setValue(12);
    auto *listing = child<QPlainTextEdit>(window, "plainTextEditDataInterpretation");

    qint64 printMs[2] = {0, 0};
    // The first pass fills the listing and the second replaces it. click() runs directly connected
    // slots before it returns.
    for (qint64 &ms : printMs) {
        timer.restart();
        child<QPushButton>(window, "pushButtonPrintPositions")->click();
        QCoreApplication::processEvents();  // the text is shown once the event loop paints it
        ms = timer.elapsed();
    }
    // Counted after both timings, since toPlainText() copies the whole listing. Newlines are
    // counted, so a last line without one is left out.
    const int lines = listing->document()->characterCount() > 0 ? listing->toPlainText().count(QLatin1Char('\n')) : 0;

    std::printf("Quarrion window benchmark (offscreen)\n");
    std::printf("%-52s %8lld ms\n", "process start to first shown window", static_cast<long long>(startMs));
    std::printf("%-52s %8lld ms\n", "open a parameter list of 1,000 meshes", static_cast<long long>(openMs));
    std::printf("%-52s %8lld ms  (%d lines)\n", "print 1,000,000 positions, click to shown text",
                static_cast<long long>(printMs[0]), lines);
    std::printf("%-52s %8lld ms\n", "the same print again, replacing the listing", static_cast<long long>(printMs[1]));
    return 0;
}
