// The file actions on a document alone: a list is saved and read back, a
// file that cannot be read changes nothing, unsaved changes are offered for
// saving, and the recent lists are kept in the settings file.
#include "app/file_actions.h"
#include "model/preferences.h"

#include "../fixtures/scripted_prompter.h"
#include "../fixtures/triangle_document.h"

#include <QAction>
#include <QMenu>
#include <QtTest>
#include <QWidget>

namespace {

using Button = QMessageBox::StandardButton;

// One fixture can serve several documents: each group that make() builds shares the preferences,
// the prompts, the event list and settings.ini, which lets a test save with one document and read
// back with another.
struct FileFixture : TriangleDocument {
    Preferences preferences;
    QWidget window;
    ScriptedPrompter prompts;
    QStringList events;  // the view's calls, in order
    // Declared last so that it goes first, before the window and the lists its callbacks use.
    std::unique_ptr<FileActions> files;

    FileFixture() : files(make(doc)) {}
    // The callbacks capture this, so a group made here must not outlive the fixture, nor the
    // document passed in. The initializer list calls it for the fixture's own document, which
    // works because the members declared above files are already constructed by then.
    std::unique_ptr<FileActions> make(LayoutDocument &document)
    {
        FileView view;
        view.window = &window;
        view.listReplacing = [this] { events << "replacing"; };
        view.listReplaced = [this] { events << "replaced"; };
        view.askMultiSources = [](const ParameterList &) { return std::nullopt; };
        view.showDigest = [this](const QString &d) { events << d; };
        // Reading and writing share one path, so the recent lists one group writes can be read by
        // the next.
        view.settingsReadPath = [this] { return path("settings.ini"); };
        view.settingsWritePath = [this] { return path("settings.ini"); };
        return std::make_unique<FileActions>(document, preferences, std::move(view));
    }
    QString prompted() const { return prompts.calls.isEmpty() ? QString() : prompts.last().text; }
};

}  // namespace

class TestFileActions : public QObject {
    Q_OBJECT
private slots:
    void actionsInMenuOrder();
    void savedListReadsBack();
    void unreadableFileChangesNothing_data();
    void unreadableFileChangesNothing();
    void unsavedChangesAreOffered_data();
    void unsavedChangesAreOffered();
    void recentListsAreKept();
};

void TestFileActions::actionsInMenuOrder()
{
    FileFixture f;
    QStringList names;
    // A submenu stands in the list through its menu action, so the name of the menu is taken for
    // it; that is how "menuRecentParameterLists" comes to stand among the action names.
    for (QAction *action : f.files->sourceActions() + f.files->listActions())
        names << (action->menu() ? action->menu()->objectName() : action->objectName());
    QCOMPARE(names, (QStringList{"actionOpen", "actionMultiSources", "actionOpenParameterList",
                                 "menuRecentParameterLists", "actionSaveParameterList", "actionSaveParameterListAs"}));
    // Nothing has been opened or saved yet, so the recent menu has no entry to offer.
    QVERIFY(!f.files->recentMenu()->isEnabled());

    f.files->setSharedSource(QStringLiteral("/data/level 1/mesh.bin"));
    // The list keeps the full path, while the digest names only the file.
    QCOMPARE(f.doc.list().SharedSource, QStringLiteral("/data/level 1/mesh.bin"));
    QCOMPARE(f.events, QStringList{"Shared source specified: mesh.bin"});
}

void TestFileActions::savedListReadsBack()
{
    FileFixture f;
    // An empty list is refused, and the last prompt is the message rather than a save dialog.
    QVERIFY(!f.files->save());
    QCOMPARE(f.prompted(), QStringLiteral("There's nothing to be saved!"));

    QVERIFY(f.storeDraft());
    QVERIFY(f.doc.isModified());
    // Save without a file is Save As; a name without an extension gets ".plc".
    f.prompts.fileNames << f.path("saved");
    QVERIFY(f.files->save());
    const QString saved = QFileInfo(f.path("saved.plc")).absoluteFilePath();
    QVERIFY(QFileInfo::exists(saved));
    QCOMPARE(f.doc.fileName(), saved);
    QVERIFY(!f.doc.isModified());
    QCOMPARE(f.events, QStringList{"Parameter list saved."});

    // Another document reads it back as it was saved.
    LayoutDocument other;
    // This group writes to the same event list, so the list is cleared before the opening. The
    // document is declared before the group and therefore outlives it.
    std::unique_ptr<FileActions> files = f.make(other);
    f.events.clear();
    QVERIFY(files->openList(saved));
    // The order matters here: "replacing" comes while the old list is still to be replaced,
    // "replaced" after it, and the digest last.
    QCOMPARE(f.events, (QStringList{"replacing", "replaced",
                                    "Parameter list opened: saved.plc (meshes: 1, materials: 0, bones: 0)."}));
    QCOMPARE(other.fileName(), saved);
    QVERIFY(!other.isModified());
    QCOMPARE(other.list().MeshParamSets.size(), size_t(1));
    QCOMPARE(other.list().MeshParamSets.front().VertexCount, 3);
    QCOMPARE(files->recentFiles(), QStringList{saved});
}

void TestFileActions::unreadableFileChangesNothing_data()
{
    QTest::addColumn<QByteArray>("content");  // empty: no file at all
    QTest::newRow("missing") << QByteArray();
    // The length is given because it takes in the literal's closing zero: 8 bytes up to the second
    // line feed, 21 of text and 1 zero make 30.
    QTest::newRow("not a list") << QByteArray("\x89PNG\r\n\x1a\n not a parameter list", 30);
    QTest::newRow("cut short") << QByteArray("PLC", 3);
}

void TestFileActions::unreadableFileChangesNothing()
{
    QFETCH(QByteArray, content);
    FileFixture f;
    QVERIFY(f.storeDraft());
    const QString path = f.path("broken.plc");
    if (!content.isEmpty()) {
        // The file is closed at the end of this block, so its bytes are written out before
        // openList() reads them.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // A copy, so that a change made by openList() would show in the comparison.
    const ParameterList before = f.doc.list();
    QVERIFY(!f.files->openList(path));
    // The document is modified, yet the only prompt is the warning: a file that cannot be read
    // does not lead to the question about unsaved changes.
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().kind, QStringLiteral("warning"));
    QVERIFY(f.doc.list() == before);
    QVERIFY(f.doc.isModified());
    QVERIFY(f.doc.fileName().isEmpty());
    QVERIFY(f.events.isEmpty());
    QVERIFY(f.files->recentFiles().isEmpty());
}

void TestFileActions::unsavedChangesAreOffered_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("cancel keeps the list") << int(Button::Cancel) << false;
    QTest::newRow("no discards it") << int(Button::No) << true;
    // The file opened is the one saved: what the save wrote is opened.
    QTest::newRow("yes saves it first") << int(Button::Yes) << true;
}

void TestFileActions::unsavedChangesAreOffered()
{
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    FileFixture f;
    // A list file to open, then an unsaved edit of the document.
    QVERIFY(f.storeDraft());
    f.prompts.fileNames << f.path("other.plc");
    QVERIFY(f.files->saveAs());
    // The file now holds one mesh and the document two, so the count after opening tells which of
    // them is in place.
    QVERIFY(f.storeDraft());
    QVERIFY(f.doc.isModified());
    f.events.clear();
    f.prompts.clear();

    f.prompts.buttons << Button(answer);
    QCOMPARE(f.files->openList(f.path("other.plc")), replaced);
    QCOMPARE(f.prompts.calls.front().text,
             QStringLiteral("The parameter list has been modified. Would you like to save it?"));
    QCOMPARE(f.prompts.calls.front().defaultButton, Button::Yes);
    // Cancel keeps the two meshes in memory. No drops them for the file's one. Yes first writes
    // both to other.plc, the very file opened next, so two come back.
    QCOMPARE(f.doc.list().MeshParamSets.size(), size_t(replaced && answer == int(Button::No) ? 1 : 2));
    QCOMPARE(f.events.contains(QStringLiteral("replaced")), replaced);
    QCOMPARE(f.doc.isModified(), !replaced);
}

void TestFileActions::recentListsAreKept()
{
    FileFixture f;
    QVERIFY(f.storeDraft());
    QStringList saved;
    // Two more saves than the list can hold, so the two oldest entries have to drop out.
    for (int i = 0; i < FileActions::kMaxRecentFiles + 2; ++i) {
        f.prompts.fileNames << f.path(qPrintable(QStringLiteral("list%1.plc").arg(i)));
        QVERIFY(f.files->saveAs());
        // Newest first, the order the recent list is expected to keep.
        saved.prepend(f.doc.fileName());
    }
    saved = saved.mid(0, FileActions::kMaxRecentFiles);
    QCOMPARE(f.files->recentFiles(), saved);
    QCOMPARE(f.files->recentMenu()->actions().size(), FileActions::kMaxRecentFiles);

    // A new group reads them from the settings file; an entry whose file is
    // gone says so and leaves the menu.
    LayoutDocument other;
    std::unique_ptr<FileActions> files = f.make(other);
    files->readRecentFiles();
    QCOMPARE(files->recentFiles(), saved);
    QVERIFY(QFile::remove(saved[1]));
    f.prompts.clear();
    // The menu follows the order of the list, so entry 1 is the file just removed.
    files->recentMenu()->actions().at(1)->trigger();
    QCOMPARE(f.prompts.last().kind, QStringLiteral("warning"));
    QVERIFY(f.prompted().startsWith(QStringLiteral("Cannot open file!\n")));
    QCOMPARE(files->recentFiles().size(), FileActions::kMaxRecentFiles - 1);
    QVERIFY(!files->recentFiles().contains(saved[1]));
    QVERIFY(other.list().MeshParamSets.empty());

    // The actions are fetched anew because the failed entry has left the menu; entry 0 is still
    // the newest list.
    files->recentMenu()->actions().at(0)->trigger();
    QCOMPARE(other.fileName(), saved[0]);
}

QTEST_MAIN(TestFileActions)
#include "test_file_actions.moc"
