// The preview actions on a document alone: the choice and the draft decide
// what is written to the preview file and how the viewer is started; every
// refusal is a message or a digest line, with no window and no panel widgets.
#include "app/preview_actions.h"
#include "extract/mesh_extractor.h"
#include "model/preferences.h"

#include "../fixtures/scripted_prompter.h"
#include "../fixtures/triangle_document.h"

#include <QAction>
#include <QtTest>
#include <QWidget>

namespace {

// Puts PreviewActions on top of the triangle document with callbacks that record instead of act.
// `previews` is declared last and so destroyed first, while the members its callbacks use still
// exist.
struct PreviewFixture : TriangleDocument {
    CMeshExtractor engine;
    Preferences preferences;
    QWidget window;
    ScriptedPrompter prompts;
    PreviewChoice choice;
    QList<QStringList> launches;
    QStringList digests;
    std::unique_ptr<PreviewActions> previews;

    // The callbacks capture `this`, so a fixture must stay where it was built.
    PreviewFixture()
    {
        PreviewView view;
        view.window = &window;
        view.syncDraft = [] {};
        // Reads the member at call time, so a test can change `choice` after construction and the
        // next preview sees it.
        view.choice = [this] { return choice; };
        view.previewFile = [this] { return path("preview.fbx"); };
        // No viewer process starts; each launch becomes one entry holding its argument list.
        view.launchViewer = [this](const QStringList &arguments) { launches << arguments; };
        view.showDigest = [this](const QString &d) { digests << d; };
        previews = std::make_unique<PreviewActions>(doc, engine, preferences, std::move(view));
    }
    // Returns an empty string when nothing was prompted, so it also works inside failure messages.
    QString prompted() const { return prompts.calls.isEmpty() ? QString() : prompts.last().text; }
};

}  // namespace

class TestPreviewActions : public QObject {
    Q_OBJECT
private slots:
    void actionsCarryTheirNames();
    void previewsTheDraftAsChosen_data();
    void previewsTheDraftAsChosen();
    void refusesWhatIsMissing_data();
    void refusesWhatIsMissing();
    void previewsTheList();
};

void TestPreviewActions::actionsCarryTheirNames()
{
    PreviewFixture f;
    QStringList names, shortcuts;
    for (QAction *action : f.previews->actions()) {
        names << action->objectName();
        shortcuts << action->shortcut().toString();
        QCOMPARE(action->parent(), f.previews.get());
    }
    // The order matters as well as the names: the trigger below takes the first action and expects
    // the draft preview's single launch.
    QCOMPARE(names, (QStringList{"actionPreview", "actionPreviewAll", "actionPreviewSkeleton"}));
    QCOMPARE(shortcuts, (QStringList{"F5", "Shift+F5", "Ctrl+F5"}));
    f.previews->actions().front()->trigger();
    QCOMPARE(f.launches.size(), 1);
}

// The point cloud puts "-pc" in front of the "-fn" that the mesh row has alone.
void TestPreviewActions::previewsTheDraftAsChosen_data()
{
    QTest::addColumn<bool>("pointCloud");
    QTest::addColumn<bool>("colors");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("mesh") << false << false << QStringList{"-fn"};
    QTest::newRow("point cloud") << true << false << QStringList{"-pc", "-fn"};
    // Colours belong to the mesh mode: the point cloud asks for none.
    QTest::newRow("point cloud ignores colours") << true << true << QStringList{"-pc", "-fn"};
}

void TestPreviewActions::previewsTheDraftAsChosen()
{
    QFETCH(bool, pointCloud);
    QFETCH(bool, colors);
    QFETCH(QStringList, arguments);
    PreviewFixture f;
    f.choice.pointCloud = pointCloud;
    f.choice.colors = colors;
    f.previews->previewDraft();
    // Checked first, so an unexpected refusal fails with its own text rather than as a missing
    // launch.
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompted()));
    // Compares the whole record: exactly one launch, with exactly these arguments.
    QCOMPARE(f.launches, QList<QStringList>{arguments});
    QFile written(f.path("preview.fbx"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    // A text FBX file opens with a comment line, so these five bytes show that a real export was
    // written.
    QVERIFY(written.read(5) == "; FBX");
}

// The same Normals choice appears twice with different messages, because the panel's fields decide
// in one row and the stored sets in the other.
void TestPreviewActions::refusesWhatIsMissing_data()
{
    QTest::addColumn<int>("attributes");
    QTest::addColumn<bool>("fromStoredSets");
    QTest::addColumn<QString>("message");
    QTest::newRow("normals unticked") << int(PreviewChoice::Normals) << false << "Normal is disabled!";
    QTest::newRow("texcoords unticked") << int(PreviewChoice::PositionsTexcoords) << false << "Texcoord is disabled!";
    // Tangents need normals first; the first missing attribute is named.
    QTest::newRow("tangents") << int(PreviewChoice::NormalsTangents) << false << "Normal is disabled!";
    QTest::newRow("stored sets without normals") << int(PreviewChoice::Normals) << true
                                                 << "No normal attribute in parameter set!";
}

void TestPreviewActions::refusesWhatIsMissing()
{
    QFETCH(int, attributes);
    QFETCH(bool, fromStoredSets);
    QFETCH(QString, message);
    PreviewFixture f;
    // storeDraft must come first, since front() needs a mesh in the list. The draft is a copy, so
    // the changes count only after setDraft.
    if (fromStoredSets) {
        QVERIFY(f.storeDraft());
        MeshDraft draft = f.doc.draft();
        draft.sets.vertexSets = f.doc.list().MeshParamSets.front().VertexParamSets;
        draft.fields.referenceFromList = true;
        // The panel's own box is ticked: the stored sets decide.
        draft.fields.normal.checked = true;
        f.doc.setDraft(draft);
    }
    f.choice.attributes = attributes;
    f.previews->previewDraft();
    QCOMPARE(f.prompted(), message);
    QVERIFY(f.launches.isEmpty());
    // The refusal must come before any output: no launch and no preview file left behind.
    QVERIFY(!QFileInfo::exists(f.path("preview.fbx")));
}

// Goes through three states of the list: empty, holding a good mesh, and holding a mesh whose
// source file was cut short.
void TestPreviewActions::previewsTheList()
{
    PreviewFixture f;
    f.previews->previewList();
    QCOMPARE(f.prompted(), QStringLiteral("No mesh param in list!"));
    f.previews->previewSkeleton();
    QCOMPARE(f.prompted(), QStringLiteral("No bones in list!"));
    QVERIFY(f.launches.isEmpty());

    QVERIFY(f.storeDraft());
    // Drops the two refusals above; otherwise the check for no prompts would fail on them.
    f.prompts.clear();
    f.previews->previewList();
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompted()));
    // One launch with an empty argument list, which is not the same as no launch.
    QCOMPARE(f.launches, QList<QStringList>{QStringList()});

    // A list whose mesh no longer fits its file says why in the digest.
    QFile::resize(f.source, 20);
    f.previews->previewList();
    // Still the one launch from before. The single digest also shows that the successful preview
    // wrote none.
    QCOMPARE(f.launches.size(), 1);
    QCOMPARE(f.digests.size(), 1);
    QVERIFY(!f.digests.front().isEmpty());
}

QTEST_MAIN(TestPreviewActions)
#include "test_preview_actions.moc"
