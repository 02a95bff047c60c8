// Auto Bone Generation on a document alone: the stored meshes' blend indices
// become the list's bones; an existing skeleton goes only when the user
// agrees, and a failure leaves the list as it was.
#include "app/skeleton_actions.h"
#include "extract/mesh_extractor.h"

#include "../fixtures/scripted_prompter.h"
#include "../fixtures/triangle_document.h"

#include <QAction>
#include <QtTest>
#include <QWidget>

namespace {

using Button = QMessageBox::StandardButton;

// The base class comes first and skeleton last, because members are destroyed in reverse order:
// the actions object goes before the document, the engine and the window it was built on. The view
// callbacks capture this, so a fixture must stay where it was built.
struct SkeletonFixture : TriangleDocument {
    CMeshExtractor engine;
    QWidget window;
    ScriptedPrompter prompts;
    QStringList digests;
    QStringList dialog;  // what the view was asked to do with the bone nodes dialog
    std::unique_ptr<SkeletonActions> skeleton;

    // The triangle's vertices weighted fully (implicit weight) to bones 1, 1
    // and 2: INT32 indices at 44.
    SkeletonFixture()
    {
        QFile file(source);
        const qint32 bones[3] = {1, 1, 2};
        // Two padding bytes move the end of the source from 42 to 44, where the three indices then
        // start. The same 44 is given to blendIndex below; a change to the triangle's data has to
        // keep the two in step.
        if (!file.open(QIODevice::Append) || file.write(QByteArray(2, '\0')) != 2 ||
            file.write(reinterpret_cast<const char *>(bones), sizeof bones) != qint64(sizeof bones))
            qFatal("cannot write the fixture");
        // Closing flushes the appended bytes, so that later reads of the source find them.
        file.close();
        edit([](PanelWidgetState &s) {
            s.skinning = true;
            s.perVertexBoneCount = 1;
            s.implicitWeight = true;
            s.boneIndexMapping = false;
            s.blendIndex = {true, true, 44, 4, QStringLiteral("INT32")};
        });

        SkeletonView view;
        view.window = &window;
        view.dialogHoldsSkeleton = [] { return false; };
        view.resetDialog = [this](bool deleteBones) {
            dialog << (deleteBones ? "reset, bones deleted" : "reset");
            if (deleteBones)
                doc.setBones({});
        };
        view.showBones = [this] { dialog << "shown"; };
        view.showDigest = [this](const QString &d) { digests << d; };
        skeleton = std::make_unique<SkeletonActions>(doc, engine, std::move(view));
    }
    QStringList boneNames() const
    {
        QStringList names;
        // An entry of the list may be empty; it gets a name of its own, so a gap shows up in a
        // comparison instead of being dereferenced.
        for (const std::optional<BoneNode> &bone : doc.list().BoneNodeList)
            names << (bone ? bone->NodeName : QStringLiteral("(none)"));
        return names;
    }
};

}  // namespace

class TestSkeletonActions : public QObject {
    Q_OBJECT
private slots:
    void generatesTheListsBones();
    void keepsAnExistingSkeletonUnlessAsked();
    void refusals();
};

// The highest index used is 2, so bones 0 to 2 are made. Index 1 occurs twice but gives one bone,
// and no vertex refers to 0, hence its "Unused" name.
void TestSkeletonActions::generatesTheListsBones()
{
    SkeletonFixture f;
    QCOMPARE(f.skeleton->actions().front()->objectName(), QStringLiteral("actionAutoBoneGeneration"));
    QVERIFY(f.storeDraft());
    // Cleared after storing, so that the isModified() check at the end can only be met by the
    // generation.
    f.doc.setModified(false);
    f.skeleton->actions().front()->trigger();
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    QCOMPARE(f.boneNames(), (QStringList{"Bone-0-Unused", "Bone-1", "Bone-2"}));
    QCOMPARE(f.digests, QStringList{"Auto generated 3 bones."});
    QCOMPARE(f.dialog, (QStringList{"reset", "shown"}));
    QVERIFY(f.doc.isModified());
}

void TestSkeletonActions::keepsAnExistingSkeletonUnlessAsked()
{
    SkeletonFixture f;
    QVERIFY(f.storeDraft());
    f.skeleton->generateBones();
    f.dialog.clear();
    f.digests.clear();

    // The answer is queued first, because the question is asked inside generateBones().
    f.prompts.buttons << Button::No;
    f.skeleton->generateBones();
    QCOMPARE(f.prompts.last().text, QStringLiteral("A bone list already exists. Would you like to overwrite it?"));
    QCOMPARE(f.prompts.last().defaultButton, Button::No);
    QCOMPARE(f.boneNames().size(), 3);
    QVERIFY(f.dialog.isEmpty() && f.digests.isEmpty());

    f.prompts.buttons << Button::Yes;
    f.skeleton->generateBones();
    QCOMPARE(f.dialog, (QStringList{"reset, bones deleted", "shown"}));
    QCOMPARE(f.boneNames().size(), 3);
}

void TestSkeletonActions::refusals()
{
    // The fixture has edited the panel but stored nothing, and generation looks at the stored
    // list: hence the first refusal.
    SkeletonFixture f;
    f.skeleton->generateBones();
    QCOMPARE(f.prompts.last().text, QStringLiteral("No mesh param in list!"));

    // A stored mesh without skinning has no bones to give.
    f.edit([](PanelWidgetState &s) { s.skinning = false; });
    // The changed draft has to be stored to count; otherwise the first refusal would simply come
    // again.
    QVERIFY(f.storeDraft());
    f.prompts.clear();
    f.skeleton->generateBones();
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().title, QStringLiteral("Error"));
    QCOMPARE(f.prompts.last().text, QStringLiteral("Failed to generate bone list!"));
    QVERIFY(f.doc.list().BoneNodeList.empty());
    QVERIFY(f.digests.isEmpty());
}

QTEST_MAIN(TestSkeletonActions)
#include "test_skeleton_actions.moc"
