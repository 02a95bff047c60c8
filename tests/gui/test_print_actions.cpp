// The print actions on a document alone: the draft decides what is printed
// and what is refused, with no window and no panel widgets.
#include "app/print_actions.h"
#include "document/layout_document.h"
#include "extract/mesh_extractor.h"
#include "model/preferences.h"

#include "../fixtures/scripted_prompter.h"

#include <QAction>
#include <QTemporaryDir>
#include <QtTest>
#include <QWidget>

#include <cstring>

namespace {

// A real source file, a draft that describes it, and PrintActions with recording callbacks.
// `prints` is declared last, so it is destroyed before the members its callbacks write to.
struct PrintFixture {
    QTemporaryDir folder;
    LayoutDocument doc;
    CMeshExtractor engine;
    Preferences preferences;
    QWidget window;
    ScriptedPrompter prompts;
    QString listing, digest;
    int syncs = 0;
    std::unique_ptr<PrintActions> prints;

    // Three float positions at 0, then the triangle's indices 0 2 1 (UINT16) at 36.
    PrintFixture()
    {
        const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const quint16 indices[3] = {0, 2, 1};
        // sizeof takes the whole array: 9 floats of 4 bytes make 36, which is why the indices
        // start at 36. Three 2-byte indices bring the file to 42 bytes.
        QByteArray bytes(reinterpret_cast<const char *>(positions), sizeof positions);
        bytes.append(reinterpret_cast<const char *>(indices), sizeof indices);
        QFile file(folder.filePath(QStringLiteral("mesh.bin")));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the fixture");
        // Closing flushes the data, so the file is complete before the document is given its path.
        file.close();
        doc.setSharedSource(file.fileName());

        MeshDraft draft = doc.draft();
        draft.fields.vertexCount = 3;
        // The 0 and 12 match the file: positions start at its first byte, and each takes three
        // 4-byte floats. Changing the arrays above means changing these numbers too.
        draft.fields.position = {true, true, 0, 12, QStringLiteral("Float")};
        draft.fields.vertexIndexCount = 3;
        draft.fields.vertexIndexAddress = 36;
        doc.setDraft(draft);

        PrintView view;
        view.window = &window;
        view.syncDraft = [this] { ++syncs; };
        view.byteAddresses = [] { return false; };
        // A successful print delivers listing and digest together, while showDigest below sets the
        // digest alone. An empty `listing` therefore means that no print got through.
        view.showListing = [this](QString text, const QString &d) {
            listing = std::move(text);
            digest = d;
        };
        view.showDigest = [this](const QString &d) { digest = d; };
        prints = std::make_unique<PrintActions>(doc, engine, preferences, std::move(view));
    }
    // Changes the draft's fields through a copy and stores it back; without setDraft the document
    // would keep the old values.
    void edit(const std::function<void(PanelWidgetState &)> &change)
    {
        MeshDraft draft = doc.draft();
        change(draft.fields);
        doc.setDraft(draft);
    }
};

}  // namespace

class TestPrintActions : public QObject {
    Q_OBJECT
private slots:
    void actionsAreTheGroups();
    void printsTheDraftsMesh();
    void refusesWhatTheDraftTurnedOff_data();
    void refusesWhatTheDraftTurnedOff();
};

// Checks the nine print actions and the separate dump action by name, shortcut and order, then
// triggers two of them.
void TestPrintActions::actionsAreTheGroups()
{
    PrintFixture f;
    QStringList seen;
    for (QAction *action : f.prints->printActions() + QList<QAction *>{f.prints->dumpAction()}) {
        QCOMPARE(action->parent(), f.prints.get());
        // Joining name and shortcut in one string makes a swapped pair fail. PortableText keeps
        // the shortcut spelling the same on every platform.
        seen << action->objectName() + '|' + action->shortcut().toString(QKeySequence::PortableText);
    }
    QCOMPARE(seen, (QStringList{"actionPrintPositions|Ctrl+1", "actionPrintNormals|Ctrl+2",
                                "actionPrintTantgents|Ctrl+3", "actionPrintBinormals|Ctrl+4",
                                "actionPrintTexcoords|Ctrl+5", "actionPrintColors|Ctrl+6",
                                "actionPrintBlendWeights|Ctrl+7", "actionPrintBlendIndices|Ctrl+8",
                                "actionPrintVertexIndices|Ctrl+9", "actionDumpPolygonVertexIndices|Ctrl+D"}));
    // Triggering an action is its print: the draft is synced, the listing shown.
    f.prints->printActions().front()->trigger();
    QCOMPARE(f.syncs, 1);
    QVERIFY2(f.listing.contains(QLatin1String("1.000000")), qPrintable(f.listing));
    // The last print action is the vertex index print, which also sets the count checked below:
    // the indices are 0, 2 and 1, so the highest is 2 and the count 3.
    f.prints->printActions().last()->trigger();
    QCOMPARE(f.syncs, 2);
    QCOMPARE(f.prints->theoreticalVertexCount(), 3);
}

void TestPrintActions::printsTheDraftsMesh()
{
    PrintFixture f;
    f.prints->print(PrintAttribute::Positions);
    // value(0) gives an empty entry when there were no prompts, so building the failure message
    // works on an empty list too.
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    QCOMPARE(f.syncs, 1);
    // Skipping empty parts ignores a final line break, leaving one line per vertex.
    const QStringList lines = f.listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    // The second line is the second vertex, (1, 0, 0), the first one with a non-zero coordinate.
    QVERIFY2(lines[1].contains(QStringLiteral("1.000000  0.000000  0.000000")), qPrintable(lines[1]));
    QVERIFY2(f.digest.startsWith(QStringLiteral("3 vertices read.")), qPrintable(f.digest));

    // The polygon print reads the draft's polygon part and keeps the
    // highest index + 1 for "Calculated".
    f.prints->print(PrintAttribute::PolygonIndices);
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    QCOMPARE(f.prints->theoreticalVertexCount(), 3);
}

void TestPrintActions::refusesWhatTheDraftTurnedOff_data()
{
    QTest::addColumn<int>("attribute");
    // `attribute` is what gets printed and `row` which draft field is turned off first. Both blend
    // prints share row 3 because one skinning flag governs them.
    QTest::addColumn<int>("row");  // 0 normals unticked, 1 tangents disabled, 2 colours unticked, 3 no skinning
    QTest::newRow("normals") << int(PrintAttribute::Normals) << 0;
    QTest::newRow("tangents disabled") << int(PrintAttribute::Tangents) << 1;
    QTest::newRow("colours") << int(PrintAttribute::Colors) << 2;
    QTest::newRow("blend weights") << int(PrintAttribute::BlendWeights) << 3;
    QTest::newRow("blend indices") << int(PrintAttribute::BlendIndices) << 3;
}

// Every way of turning an attribute off must end in the same single notice and no listing.
void TestPrintActions::refusesWhatTheDraftTurnedOff()
{
    QFETCH(int, attribute);
    QFETCH(int, row);
    PrintFixture f;
    f.edit([row](PanelWidgetState &s) {
        switch (row) {
        case 0: s.normal.checked = false; break;
        // Only `enabled` changes, so this row shows that a ticked box does not count while its
        // group is disabled.
        case 1: s.tangent.enabled = false; break;  // still ticked
        case 2: s.color.checked = false; break;
        default: s.skinning = false; break;
        }
    });
    f.prints->print(PrintAttribute(attribute));
    // Exactly one prompt: the refusal ends the print and is not followed by a second message.
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().kind, QStringLiteral("information"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Notification"));
    QCOMPARE(f.prompts.last().text, QStringLiteral("Attribute is disabled!"));
    QVERIFY(f.listing.isEmpty());
}

// The fixture owns a QWidget, so the QApplication created here must exist before a test builds
// one.
QTEST_MAIN(TestPrintActions)
#include "test_print_actions.moc"
