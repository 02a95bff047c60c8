// The export actions on a document alone: the draft's mesh or the stored
// list goes to the file the dialog names, in the type it chose; every refusal
// is a message or a digest line, with no window and no panel widgets.
#include "app/export_actions.h"
#include "document/layout_document.h"
#include "extract/mesh_extractor.h"

#include "../fixtures/scripted_prompter.h"
#include "../fixtures/triangle_document.h"

#include <QAction>
#include <QTemporaryDir>
#include <QtTest>
#include <QWidget>

namespace {

// The document comes from TriangleDocument, and the view supplies only the window and two
// callbacks, so the tests read every outcome from syncs, digests, prompts and the files in the
// folder. The callbacks capture this, so a fixture must not be copied or moved once it is built.
struct ExportFixture : TriangleDocument {
    CMeshExtractor engine;
    QWidget window;
    ScriptedPrompter prompts;
    QStringList digests;
    int syncs = 0;
    // Declared last so that it is destroyed first, while the engine, the window and the members
    // its callbacks write to still exist.
    std::unique_ptr<ExportActions> exports;

    ExportFixture()
    {
        ExportView view;
        view.window = &window;
        view.syncDraft = [this] { ++syncs; };
        view.showDigest = [this](const QString &d) { digests << d; };
        exports = std::make_unique<ExportActions>(doc, engine, std::move(view));
    }
};

// Returns at most size bytes. A file that cannot be opened gives an empty array, so a comparison
// with a non-empty magic fails instead of passing unnoticed.
QByteArray head(const QString &path, int size)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(size) : QByteArray();
}

}  // namespace

class TestExportActions : public QObject {
    Q_OBJECT
private slots:
    void actionsCarryTheirNamesAndShortcuts();
    void writesInTheChosenType_data();
    void writesInTheChosenType();
    void refusals_data();
    void refusals();
};

void TestExportActions::actionsCarryTheirNamesAndShortcuts()
{
    ExportFixture f;
    QCOMPARE(f.exports->actions().size(), 2);
    QCOMPARE(f.exports->exportAction()->objectName(), QStringLiteral("actionExport"));
    QCOMPARE(f.exports->exportAction()->text(), QStringLiteral("Export (&E)"));
    QCOMPARE(f.exports->exportAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
    QCOMPARE(f.exports->exportFromListAction()->objectName(), QStringLiteral("actionExportFromList"));
    QCOMPARE(f.exports->exportFromListAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+E")));
    // As a QObject child of the group, the action is deleted together with it.
    QCOMPARE(f.exports->exportAction()->parent(), f.exports.get());

    // Triggering the action is the export: the draft is synced first.
    f.prompts.fileNames << f.path("triggered.fbx");
    // The export runs inside trigger(): the sync count and the file are checked right after it,
    // without a turn of the event loop.
    f.exports->exportAction()->trigger();
    QCOMPARE(f.syncs, 1);
    QVERIFY(QFileInfo::exists(f.path("triggered.fbx")));
}

void TestExportActions::writesInTheChosenType_data()
{
    QTest::addColumn<bool>("fromList");
    QTest::addColumn<QString>("filter");  // empty: the first one
    QTest::addColumn<QString>("expectedFile");
    QTest::addColumn<QByteArray>("magic");
    // Two rows expect the same out.fbx, so only the first bytes tell the text form from the binary
    // one.
    QTest::newRow("draft, FBX text") << false << QString() << "out.fbx" << QByteArray("; FBX");
    QTest::newRow("draft, glb") << false << "glTF Binary Files (*.glb *.GLB)" << "out.glb" << QByteArray("glTF");
    QTest::newRow("list, FBX binary") << true << "FBX Binary Files (*.fbx *.FBX)" << "out.fbx"
                                      << QByteArray("Kaydara FBX Binary");
}

void TestExportActions::writesInTheChosenType()
{
    QFETCH(bool, fromList);
    QFETCH(QString, filter);
    QFETCH(QString, expectedFile);
    QFETCH(QByteArray, magic);
    // Only the list rows store the draft first, because exportList() refuses an empty list.
    ExportFixture f;
    if (fromList)
        QVERIFY(f.storeDraft());
    // A name without an extension gets the chosen type's.
    f.prompts.fileNames << f.path("out");
    if (!filter.isEmpty())
        f.prompts.selectedFilters << filter;
    fromList ? f.exports->exportList() : f.exports->exportDraft();

    // The save dialog must be the only prompt, since a message box would make it two. value(0)
    // gives a default entry when there was no call, so the failure text can be built in that case
    // too.
    QVERIFY2(f.prompts.calls.size() == 1, qPrintable(f.prompts.calls.value(0).text));
    QCOMPARE(f.prompts.last().kind, QStringLiteral("save"));
    const QString written = f.folder.filePath(expectedFile);
    QCOMPARE(f.digests, QStringList{QStringLiteral("Export done.\n") + QDir::toNativeSeparators(written)});
    // Reads just as many bytes as the magic has, four for "glTF"; the failure text shows the first
    // 24.
    QVERIFY2(head(written, magic.size()) == magic, qPrintable(QString::fromLatin1(head(written, 24))));

}

void TestExportActions::refusals_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("prompt");  // the message box, empty for none
    QTest::addColumn<QString>("digest");  // the start of the digest line, empty for none
    QTest::newRow("empty list") << 0 << "No mesh param in list!" << QString();
    QTest::newRow("dialog cancelled") << 1 << QString() << QString();
    QTest::newRow("over its own source") << 2 << QString() << "Export failed.\n";
    // The digest column does not count for kind 3, which has a branch of its own in refusals().
    QTest::newRow("draft beyond the file") << 3 << QString() << "";
}

void TestExportActions::refusals()
{
    QFETCH(int, kind);
    QFETCH(QString, prompt);
    QFETCH(QString, digest);
    ExportFixture f;
    // Taken before any export, so that the last check can show that no refusal wrote over the
    // start of the source.
    const QByteArray sourceBytes = head(f.source, 1000);
    switch (kind) {
    case 0: f.exports->exportList(); break;
    // No file name is queued here, which plays the cancelled dialog.
    case 1: f.exports->exportDraft(); break;
    case 2:
        f.prompts.selectedFilters << QStringLiteral("Wavefront OBJ Files (*.obj *.OBJ)");
        f.prompts.fileNames << f.source;
        f.exports->exportDraft();
        break;
    default: {
        f.edit([](PanelWidgetState &s) { s.vertexCount = 1000; });
        f.prompts.fileNames << f.path("beyond.fbx");
        f.exports->exportDraft();
        break;
    }
    }
    if (prompt.isEmpty()) {
        // This also holds when nothing was called at all: the save dialog may have been shown, a
        // message box may not.
        QVERIFY(std::none_of(f.prompts.calls.begin(), f.prompts.calls.end(),
                             [](const ScriptedPrompter::Call &c) { return c.kind != QLatin1String("save"); }));
    } else {
        QCOMPARE(f.prompts.calls.size(), 1);
        QCOMPARE(f.prompts.last().text, prompt);
    }
    // Tested before the empty digest, because this row's digest is empty too and yet one line is
    // expected.
    if (kind == 3) {
        // The check's own message, and no file.
        QCOMPARE(f.digests.size(), 1);
        QVERIFY2(!f.digests.front().startsWith(QStringLiteral("Export")), qPrintable(f.digests.front()));
        QVERIFY(!QFileInfo::exists(f.path("beyond.fbx")));
    } else if (digest.isEmpty()) {
        QVERIFY(f.digests.isEmpty());
    } else {
        QCOMPARE(f.digests.size(), 1);
        // The prefix alone is not enough: after "Export failed." and the line break a reason has
        // to follow.
        QVERIFY2(f.digests.front().startsWith(digest) && f.digests.front().size() > digest.size(),
                 qPrintable(f.digests.front()));
    }
    QCOMPARE(head(f.source, 1000), sourceBytes);
}

QTEST_MAIN(TestExportActions)
#include "test_export_actions.moc"
