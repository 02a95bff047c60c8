// Long work in the window: the progress dialog appears for slow work only,
// follows the work, and its Cancel stops it while the event loop keeps
// running; a cancelled export, print or reorganizer run changes no file and
// shows no error.
#include "app/long_work.h"
#include "fixtures/scripted_prompter.h"
#include "test_mainwindow_support.h"
#include "tools/dlg_data_reorganizer.h"
#include "widgets/progress_runner.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // The marker keeps a file that can't be opened apart from an empty one, so a comparison with
    // expected bytes fails visibly.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // write() returns the number of bytes taken or -1, so the size comparison also catches a short
    // write.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Every run goes through the progress dialog; each run's dialog and Progress
// are seen (and the Progress cancelled when `cancel` is set).
struct AlwaysLong {
    int runs = 0;
    bool cancel = false;
    AlwaysLong()
    {
        longWorkThresholds() = LongWorkThresholds{0, 0, 0};
        // The observer captures this object, so it must be removed before the object goes away;
        // the destructor does that.
        ProgressRunner::setObserver([this](QProgressDialog &dialog, Progress &progress) {
            // Counted before the checks, because a failing check returns from the lambda at once.
            // The cancel flag is read anew on each run, so a test can switch it between two runs.
            ++runs;
            QCOMPARE(dialog.objectName(), QStringLiteral("progressDialogLongWork"));
            QVERIFY(dialog.windowModality() == Qt::WindowModal);
            if (cancel)
                progress.cancel();
        });
    }
    // Both settings outlive this object, so they are put back for the test functions that run
    // later in the same process.
    ~AlwaysLong()
    {
        longWorkThresholds() = LongWorkThresholds();
        ProgressRunner::setObserver({});
    }
};

}  // namespace

// The first two tests call ProgressRunner::run with work of their own, one slow and one quick. The
// last three start real commands under AlwaysLong, once cancelled and once not, and compare files,
// listing and messages around the two runs.
class TestLongWork : public QObject {
    Q_OBJECT
private slots:
    void cancelButtonStopsTheWork();
    void quickWorkShowsNoDialog();
    void thresholds();
    void exportFromList();
    void printPositions();
    void reorganizer();
};

void TestLongWork::cancelButtonStopsTheWork()
{
    QWidget window;
    window.show();
    std::atomic<std::int64_t> steps{0};
    int ticks = 0;
    QTimer ticker;  // the window's event loop keeps running
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    bool sawDialog = false;
    int valueSeen = -1;
    // By 700 ms the work has made at most about 700 rounds of 10 steps, some 7000 of 100000, so
    // the dialog is found with the work clearly unfinished.
    QTimer::singleShot(700, &window, [&] {
        auto *dialog = window.findChild<QProgressDialog *>(QStringLiteral("progressDialogLongWork"));
        QVERIFY(dialog);
        sawDialog = dialog->isVisible();
        valueSeen = dialog->value();
        auto *cancel = dialog->findChild<QPushButton *>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        cancel->click();
    });
    // run() comes back only when the work has ended, and its result tells whether it was
    // cancelled. update() returning false is how the cancellation reaches the work;
    // quickWorkShowsNoDialog sees it return true even at 10 of 10, so here the click ends the
    // loop, not the total.
    const bool cancelled = ProgressRunner::run(&window, QStringLiteral("Working"), [&](Progress &progress) {
        // 1 % per 10 ms: far from done when Cancel comes.
        while (progress.update(steps, 100000)) {
            steps += 10;
            QThread::usleep(1000);
        }
    });
    QVERIFY(cancelled);
    QVERIFY(sawDialog);
    QVERIFY2(valueSeen > 0 && valueSeen < 1000, qPrintable(QString::number(valueSeen)));
    QVERIFY(steps < 100000);
    // A 10 ms timer could fire about 70 times before the click; asking for more than 20 leaves
    // room for a slow machine, yet fails if events waited until the work was over.
    QVERIFY2(ticks > 20, qPrintable(QString::number(ticks)));
    QVERIFY(!window.findChild<QProgressDialog *>());  // gone with the run
}

void TestLongWork::quickWorkShowsNoDialog()
{
    QWidget window;
    window.show();
    bool done = false;
    const bool cancelled = ProgressRunner::run(&window, QStringLiteral("Working"), [&](Progress &progress) {
        for (int i = 0; i <= 10; ++i)
            QVERIFY(progress.update(i, 10));
        // A failed QVERIFY above returns from the lambda early, so this flag also proves that all
        // eleven updates were accepted.
        done = true;
    });
    QVERIFY(!cancelled);
    QVERIFY(done);
    for (QProgressDialog *dialog : window.findChildren<QProgressDialog *>())
        QVERIFY(!dialog->isVisible());
}

void TestLongWork::thresholds()
{
    // A fresh object carries the defaults whatever longWorkThresholds() currently holds.
    const LongWorkThresholds defaults;
    QCOMPARE(defaults.printLines, std::int64_t(1000000));
    QCOMPARE(defaults.reorganizeBytes, std::int64_t(100) << 20);
    ParameterList list;
    MeshParamSet mesh;
    mesh.VertexCount = 300;
    PolygonParamSet set;
    set.PolygonVertexIndexCount = 900;
    mesh.PolygonParamSets = {set, set};
    list.MeshParamSets = {mesh, mesh};
    // One mesh counts 300 vertices plus 2 * 900 indices, 2100 items; two meshes make 4200.
    QCOMPARE(exportWorkItems(list), std::int64_t(2 * (300 + 1800)));
}

void TestLongWork::exportFromList()
{
    WindowFixture f;
    QVERIFY(f.w().openParameterList(QFINDTESTDATA("../../samples/demo/demo.plc")));
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("demo.fbx"));
    // Known old content shows whether a cancelled export truncates or replaces the target.
    QVERIFY(writeFile(path, "the old export"));
    QAction *exportFromList = f.get<QAction>("actionExportFromList");

    // Created after the list is open, so that the run count covers the exports alone.
    AlwaysLong always;
    always.cancel = true;
    f.prompts.fileNames.enqueue(path);
    exportFromList->trigger();
    QCOMPARE(always.runs, 1);
    QCOMPARE(f.digest(), QStringLiteral("Cancelled."));
    QCOMPARE(readAll(path), QByteArray("the old export"));
    // Hidden files are listed too, so a partly written file left beside the target would show up.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("demo.fbx")});

    always.cancel = false;
    // The command asks for a file name each time, so a reply is queued again before the second
    // trigger.
    f.prompts.fileNames.enqueue(path);
    exportFromList->trigger();
    QCOMPARE(always.runs, 2);
    QVERIFY2(f.digest().startsWith(QStringLiteral("Export done.\n")), qPrintable(f.digest()));
    QVERIFY(readAll(path).startsWith("; FBX 7"));
}

void TestLongWork::printPositions()
{
    WindowFixture f;
    QVERIFY(f.w().openParameterList(QFINDTESTDATA("../../samples/demo/demo.plc")));
    f.w().loadMeshIntoPanel(0);
    auto *listing = f.get<QPlainTextEdit>("plainTextEditDataInterpretation");

    AlwaysLong always;
    f.click("pushButtonPrintPositions");
    QCOMPARE(always.runs, 1);
    const QString printed = listing->toPlainText();
    QVERIFY2(f.digest().contains(QStringLiteral("vertices read.")), qPrintable(f.digest()));
    QVERIFY(!printed.isEmpty());

    // The marker text replaces the first print, so a cancelled run that cleared the listing or
    // wrote a part of it would be noticed.
    listing->setPlainText(QStringLiteral("kept"));
    always.cancel = true;
    f.click("pushButtonPrintPositions");
    QCOMPARE(always.runs, 2);
    QCOMPARE(f.digest(), QStringLiteral("Cancelled."));
    QCOMPARE(listing->toPlainText(), QStringLiteral("kept"));
    QVERIFY(f.prompts.calls.isEmpty());
}

void TestLongWork::reorganizer()
{
    ScriptedPrompter prompts;
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("table.bin"));
    // Two one-byte indices, 1 and 0, come first; the elements aaaa and bbbb follow from offset 2,
    // which is why the data address, element size and both counts below are 2.
    QVERIFY(writeFile(data, QByteArray::fromHex("0100") + QByteArray::fromHex("aaaabbbb")));
    QVERIFY(writeFile(data + QStringLiteral(".out"), "old output"));
    DlgDataReorganizer w;
    w.findChild<QLineEdit *>(QStringLiteral("lineEditInput"))->setText(data);
    w.findChild<QSpinBox *>(QStringLiteral("spinBoxDataCount"))->setValue(2);
    w.findChild<QSpinBox *>(QStringLiteral("spinBoxDataAddress"))->setValue(2);
    w.findChild<QSpinBox *>(QStringLiteral("spinBoxElementSize"))->setValue(2);
    w.findChild<QSpinBox *>(QStringLiteral("spinBoxIndexCount"))->setValue(2);
    auto *convert = w.findChild<QPushButton *>(QStringLiteral("pushButtonConvert"));

    AlwaysLong always;
    always.cancel = true;
    convert->click();
    QCOMPARE(always.runs, 1);
    QCOMPARE(readAll(data + QStringLiteral(".out")), QByteArray("old output"));
    QVERIFY(prompts.calls.isEmpty());

    always.cancel = false;
    convert->click();
    QCOMPARE(always.runs, 2);
    // Index 1 picks bbbb and index 0 picks aaaa, so the two elements come out swapped.
    QCOMPARE(readAll(data + QStringLiteral(".out")).toHex(), QByteArray("bbbbaaaa"));
    QVERIFY(prompts.calls.isEmpty());
}

QTEST_MAIN(TestLongWork)
#include "test_long_work.moc"
