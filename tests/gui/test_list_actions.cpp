// The list operations on a document alone: meshes, sets, UV channels and
// materials are added, loaded, updated and deleted in the document, with no
// window and no panel widgets; which entry is shown, the dialogs and the
// loads come through the view.
#include "app/list_actions.h"
#include "document/layout_document.h"
#include "extract/mesh_extractor.h"

#include "../fixtures/scripted_prompter.h"
#include "../fixtures/triangle_document.h"

#include <QtTest>
#include <QWidget>

#include <map>

namespace {

using Button = QMessageBox::StandardButton;

// Wires ListActions to a view made of lambdas, so a test can script the user's answers and read
// back what the operations did. Answers wait in the queues, and an empty queue acts as a cancelled
// dialog; loads, digests and the shown entry are recorded in plain members. The lambdas capture
// this, so the fixture has to stay at one address for as long as lists exists.
struct ListFixture : TriangleDocument {
    CMeshExtractor engine;
    QWidget window;
    ScriptedPrompter prompts;
    // The shown index for a kind; a kind without an entry reads as -1, meaning nothing is shown.
    std::map<ListKind, int> shown;
    QStringList digests;
    QStringList loads;  // what the panel was asked to take
    // Answers to the update dialog: the new name, and whether the draft's values replace the
    // stored ones too. With false only the name changes.
    QQueue<std::optional<std::pair<QString, bool>>> updates;
    // nullopt is a cancelled dialog, while an empty string is an accepted but blank label;
    // uvChannels() relies on the difference.
    QQueue<std::optional<QString>> labels;
    QQueue<std::optional<MaterialInfo>> materials;
    // Declared last so that it is destroyed first, while the document, the engine and the members
    // its view callbacks reach still exist.
    std::unique_ptr<ListActions> lists;

    ListFixture()
    {
        ListView view;
        view.window = &window;
        view.syncDraft = [] {};
        // count() comes first because operator[] alone would insert 0 for a missing kind, and an
        // unset list would then seem to show its first entry.
        view.current = [this](ListKind kind) { return shown.count(kind) ? shown[kind] : -1; };
        view.select = [this](ListKind kind, int index) { shown[kind] = index; };
        view.loadMesh = [this](int mesh) { loads << QStringLiteral("mesh %1").arg(mesh); };
        view.loadVertexSet = [this](const VertexParamSet &set) {
            loads << QStringLiteral("vertex set of %1").arg(set.VertexCount);
        };
        view.loadPolygonSet = [this](const PolygonParamSet &set) {
            loads << QStringLiteral("polygon set at %1").arg(set.Address);
        };
        view.loadUVChannel = [this](const AttributeRecord &record, UVFactor factor) {
            loads << QStringLiteral("uv at %1, factor %2").arg(record.Address).arg(int(factor));
        };
        view.askText = [this](const QString &, const QString &, const QString &) {
            return labels.isEmpty() ? std::optional<QString>() : labels.dequeue();
        };
        // The prompt texts are ignored here; the answers depend only on the order in which a test
        // queued them.
        view.askUpdate = [this](const QString &, const QString &, const QString &) {
            return updates.isEmpty() ? std::optional<std::pair<QString, bool>>() : updates.dequeue();
        };
        // The material passed in is ignored: the queued value stands for the whole result of the
        // edit, not for a change to one field.
        view.editMaterial = [this](const MaterialInfo *) {
            return materials.isEmpty() ? std::optional<MaterialInfo>() : materials.dequeue();
        };
        view.showDigest = [this](const QString &d) { digests << d; };
        // The local view may be moved away and go out of scope, since its callbacks hold the
        // fixture's address and not that of the view.
        lists = std::make_unique<ListActions>(doc, engine, std::move(view));
    }
    // With no digests the index is -1, and value() then gives an empty string where at() or last()
    // would assert.
    QString lastDigest() const { return digests.value(digests.size() - 1); }
    QStringList meshNames() const
    {
        QStringList names;
        for (const MeshParamSet &mesh : doc.list().MeshParamSets)
            names << mesh.MeshName;
        return names;
    }
};

// Sets the name and leaves the other fields at their defaults, so two calls with the same name
// give materials that differ in nothing. The no-change edit in materials() depends on that.
MaterialInfo material(const char *name)
{
    MaterialInfo m;
    m.MaterialName = QLatin1String(name);
    return m;
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Each test builds its own ListFixture, so no document state passes from
// one test or row to the next.
class TestListActions : public QObject {
    Q_OBJECT
private slots:
    void meshesAddLoadUpdateDelete();
    void deleteAskFirstAndNamesTheEntry_data();
    void deleteAskFirstAndNamesTheEntry();
    void deleteAllFromTheShownEntry();
    void emptyListsRefuse_data();
    void emptyListsRefuse();
    void setsKeepTheirRules();
    void uvChannels();
    void materials();
};

void TestListActions::meshesAddLoadUpdateDelete()
{
    ListFixture f;
    // The spy has to exist before the first addMesh(), because it counts only signals sent after
    // its construction.
    QSignalSpy modified(&f.doc, &LayoutDocument::modifiedChanged);
    f.lists->addMesh();
    f.lists->addMesh();
    QCOMPARE(f.meshNames(), (QStringList{"Mesh_0", "Mesh_1"}));
    // Adding shows the new entry: after two adds the index is 1.
    QCOMPARE(f.shown[ListKind::Meshes], 1);
    QCOMPARE(f.lastDigest(), QStringLiteral("Added mesh parameter set 1."));
    QVERIFY(f.doc.isModified());
    QCOMPARE(f.doc.list().MeshParamSets.front().VertexCount, 3);

    // Load takes the shown mesh (the first when none is shown).
    f.shown[ListKind::Meshes] = -1;
    f.lists->loadMesh();
    QCOMPARE(f.loads, QStringList{"mesh 0"});
    QCOMPARE(f.lastDigest(), QStringLiteral("Loaded mesh parameter set 0."));

    // Update: a new name alone, then the draft's mesh under another name.
    f.shown[ListKind::Meshes] = 1;
    // Cleared so that the checks below show which update marks the document: the rename leaves it
    // unmodified, the replacement marks it.
    f.doc.setModified(false);
    f.updates.enqueue(std::make_pair(QStringLiteral("Body"), false));
    f.lists->updateMesh();
    QCOMPARE(f.meshNames(), (QStringList{"Mesh_0", "Body"}));
    QVERIFY(!f.doc.isModified());
    // Makes the draft differ from the stored mesh, 2 vertices against 3, so that a replaced mesh
    // can be told from a renamed one.
    f.edit([](PanelWidgetState &s) { s.vertexCount = 2; });
    f.updates.enqueue(std::make_pair(QStringLiteral("Head"), true));
    f.lists->updateMesh();
    QCOMPARE(f.meshNames(), (QStringList{"Mesh_0", "Head"}));
    QCOMPARE(f.doc.list().MeshParamSets[1].VertexCount, 2);
    QCOMPARE(f.lastDigest(), QStringLiteral("Updated mesh parameter set 1."));
    QVERIFY(f.doc.isModified());
    // A cancelled update changes nothing.
    f.lists->updateMesh();
    QCOMPARE(f.meshNames(), (QStringList{"Mesh_0", "Head"}));

    // Delete, answered Yes: the shown one goes; a list left without meshes
    // has nothing to save.
    f.prompts.buttons << Button::Yes << Button::Yes;
    f.lists->deleteMeshes(false);
    QCOMPARE(f.meshNames(), QStringList{"Mesh_0"});
    QCOMPARE(f.lastDigest(), QStringLiteral("Deleted mesh parameter set 1."));
    // Index 1 was the last entry, so the shown index falls back to 0. The next deletion acts on
    // that entry and empties the list.
    QCOMPARE(f.shown[ListKind::Meshes], 0);
    QVERIFY(f.doc.isModified());
    f.lists->deleteMeshes(false);
    QVERIFY(f.doc.list().MeshParamSets.empty());
    QVERIFY(!f.doc.isModified());
    QVERIFY(modified.count() > 0);
}

// One row per list kind. The name expected in the question is that of the second entry added, at
// index 1, because that one is shown when the deletion is asked for. The kind travels as an int,
// which needs no meta-type declaration of its own.
void TestListActions::deleteAskFirstAndNamesTheEntry_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("named");
    QTest::newRow("mesh") << int(ListKind::Meshes) << "Delete Mesh" << "\u201CMesh_1\u201D";
    QTest::newRow("vertex set") << int(ListKind::VertexSets) << "Delete Vertex Parameter Set"
                                << "\u201CParameter Set 1\u201D";
    QTest::newRow("polygon set") << int(ListKind::PolygonSets) << "Delete Polygon Parameter Set"
                                 << "\u201CParameter Set 1\u201D";
    QTest::newRow("uv channel") << int(ListKind::UVChannels) << "Delete UV Parameter Set" << "\u201Csecond\u201D";
    QTest::newRow("material") << int(ListKind::Materials) << "Delete Material" << "\u201CSkin\u201D";
}

// Runs the same steps for any list kind: add two entries, refuse the deletion, then accept it. The
// two local lambdas hide which container and which operation belong to the kind.
void TestListActions::deleteAskFirstAndNamesTheEntry()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, named);
    ListFixture f;
    const auto listKind = static_cast<ListKind>(kind);
    // Meshes and materials are kept in the document's list, while vertex sets, polygon sets and UV
    // channels belong to the draft, so the size is read from different places.
    const auto count = [&] {
        const PanelSets &sets = f.doc.draft().sets;
        switch (listKind) {
        case ListKind::Meshes: return f.doc.list().MeshParamSets.size();
        case ListKind::VertexSets: return sets.vertexSets.size();
        case ListKind::PolygonSets: return sets.polygonSets.size();
        case ListKind::UVChannels: return sets.uvRecords.size();
        case ListKind::Materials: return f.doc.list().Materials.size();
        }
        return size_t(0);
    };
    // addUVChannel() refuses while texcoords are off. Switching them on before the loop also gives
    // both vertex sets the same attributes, so the second is accepted.
    f.edit([](PanelWidgetState &s) { s.texcoord.checked = true; });
    for (int i = 0; i < 2; ++i) {
        switch (listKind) {
        case ListKind::Meshes: f.lists->addMesh(); break;
        case ListKind::VertexSets: f.lists->addVertexSet(); break;
        case ListKind::PolygonSets: f.lists->addPolygonSet(); break;
        case ListKind::UVChannels:
            // The label must be queued before the call that asks for it; i = 0 gives "first" and i
            // = 1 gives "second".
            f.labels.enqueue(QString::fromLatin1(i ? "second" : "first"));
            f.lists->addUVChannel();
            break;
        case ListKind::Materials:
            f.materials.enqueue(material(i ? "Skin" : "Hair"));
            f.lists->addMaterial();
            break;
        }
    }
    // Any prompt here means that an add was refused, and its text becomes the failure message.
    // value(0) also works on an empty list, which is the passing case.
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    QCOMPARE(count(), size_t(2));
    QCOMPARE(f.shown[listKind], 1);
    // The adds have already written digests, so a refused deletion is checked against this copy
    // and not against an empty list.
    const QStringList digestsBefore = f.digests;
    // The false argument asks for the shown entry alone, not for the whole list.
    const auto remove = [&] {
        switch (listKind) {
        case ListKind::Meshes: f.lists->deleteMeshes(false); break;
        case ListKind::VertexSets: f.lists->deleteVertexSets(false); break;
        case ListKind::PolygonSets: f.lists->deletePolygonSets(false); break;
        case ListKind::UVChannels: f.lists->deleteUVChannels(false); break;
        case ListKind::Materials: f.lists->deleteMaterials(false); break;
        }
    };

    // No is the default answer: nothing goes.
    remove();
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().kind, QStringLiteral("question"));
    QCOMPARE(f.prompts.last().title, title);
    QCOMPARE(f.prompts.last().defaultButton, Button::No);
    QCOMPARE(f.prompts.last().text,
             named + QStringLiteral(" will be deleted.\nThis operation cannot be undone. Would you like to proceed?"));
    QCOMPARE(count(), size_t(2));
    QCOMPARE(f.digests, digestsBefore);

    // Queued only now, since the first remove() had to find no scripted answer and fall to the
    // default.
    f.prompts.buttons.enqueue(Button::Yes);
    remove();
    QCOMPARE(count(), size_t(1));
    QCOMPARE(f.shown[listKind], 0);
    // The digest gives the index the entry had before it went, 1, although the shown index is
    // already 0.
    QVERIFY(f.lastDigest().endsWith(QLatin1String(" 1.")));
    // The size alone can't tell which entry went; for the kinds with names chosen above, the
    // survivor must be the first one.
    if (listKind == ListKind::UVChannels)
        QCOMPARE(f.doc.draft().sets.uvLabels, QStringList{"first"});
    if (listKind == ListKind::Materials)
        QCOMPARE(f.doc.list().Materials.front().MaterialName, QStringLiteral("Hair"));
}

void TestListActions::deleteAllFromTheShownEntry()
{
    ListFixture f;
    for (int i = 0; i < 3; ++i)
        f.lists->addVertexSet();
    // A middle entry is shown, so a deletion that began at the shown entry, or took only that one,
    // would leave sets behind.
    f.shown[ListKind::VertexSets] = 1;
    f.prompts.buttons.enqueue(Button::Yes);
    f.lists->deleteVertexSets(true);
    QCOMPARE(f.prompts.last().title, QStringLiteral("Delete All Vertex Parameter Sets"));
    // The question for all names none.
    QVERIFY(f.prompts.last().text.startsWith(QLatin1String("This operation")));
    QVERIFY(f.doc.draft().sets.vertexSets.empty());
    QCOMPARE(f.lastDigest(), QStringLiteral("Deleted all vertex parameter sets."));

    // A set keeps its name when an earlier one goes; a new one is named by its number.
    for (int i = 0; i < 3; ++i)
        f.lists->addPolygonSet();
    // Taking the middle one of sets 0, 1 and 2 leaves the names 0 and 2, which shows that names
    // are stored and not worked out from the position.
    f.shown[ListKind::PolygonSets] = 1;
    f.prompts.buttons.enqueue(Button::Yes);
    f.lists->deletePolygonSets(false);
    QCOMPARE(setListNames(f.doc.draft().sets.polygonSetNames, 2), (QStringList{"Parameter Set 0", "Parameter Set 2"}));
    // Two sets remain, so the new one gets number 2 and the list holds "Parameter Set 2" twice.
    // Names are therefore no key to a set; the index is.
    f.lists->addPolygonSet();
    QCOMPARE(setListNames(f.doc.draft().sets.polygonSetNames, 3).last(), QStringLiteral("Parameter Set 2"));
}

// The operation number selects the case in emptyListsRefuse(), so the two have to be kept in step.
// Rows 0 to 7 act on an empty list; rows 8 and 9 are adds that lack something they need.
void TestListActions::emptyListsRefuse_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("load mesh") << 0 << "Notification" << "No mesh parameter in list!";
    QTest::newRow("update mesh") << 1 << "Notification" << "No mesh parameter in list!";
    QTest::newRow("delete mesh") << 2 << "Notification" << "No mesh parameter in list!";
    QTest::newRow("load vertex set") << 3 << "Notification" << "No vertex parameter set in list!";
    QTest::newRow("update polygon set") << 4 << "Notification" << "No polygon parameter set in list!";
    QTest::newRow("load uv channel") << 5 << "Notification" << "No UV channel in list!";
    QTest::newRow("edit material") << 6 << "Info" << "No material in list!";
    QTest::newRow("delete materials") << 7 << "Notification" << "No material in list!";
    QTest::newRow("add mesh without a source") << 8 << "Error" << "Source file is missing!";
    QTest::newRow("add uv channel, texcoords off") << 9 << "Error" << "Texcoord attribute is disabled!";
}

// A refused operation must show exactly one prompt and leave the digests, the loads, the draft and
// the document as they were.
void TestListActions::emptyListsRefuse()
{
    QFETCH(int, operation);
    QFETCH(QString, title);
    QFETCH(QString, text);
    ListFixture f;
    // Done before the draft is copied, so that clearing the source doesn't count as a change made
    // by the operation.
    if (operation == 8)
        f.doc.setSharedSource(QString());
    // A copy by value, so it keeps the earlier state whatever the operation does to the document's
    // draft.
    const MeshDraft before = f.doc.draft();
    switch (operation) {
    case 0: f.lists->loadMesh(); break;
    case 1: f.lists->updateMesh(); break;
    // Deleting all is refused just like deleting the shown entry in case 7. The single prompt
    // checked below shows that the refusal comes in place of the question.
    case 2: f.lists->deleteMeshes(true); break;
    case 3: f.lists->loadVertexSet(); break;
    case 4: f.lists->updatePolygonSet(); break;
    case 5: f.lists->loadUVChannel(); break;
    case 6: f.lists->updateMaterial(); break;
    case 7: f.lists->deleteMaterials(false); break;
    case 8: f.lists->addMesh(); break;
    case 9: f.lists->addUVChannel(); break;
    }
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().title, title);
    QCOMPARE(f.prompts.last().text, text);
    QVERIFY(f.digests.isEmpty());
    QVERIFY(f.loads.isEmpty());
    QVERIFY(f.doc.list().MeshParamSets.empty());
    QVERIFY(!draftDifference(before, f.doc.draft()));
    QVERIFY(!f.doc.isModified());
}

void TestListActions::setsKeepTheirRules()
{
    ListFixture f;
    // The first vertex set fixes the attributes: one with normals is refused after it.
    f.lists->addVertexSet();
    // This stays on for the rest of the test: the update below stores normals because of it, and
    // the multi-source check at the end needs it too.
    f.edit([](PanelWidgetState &s) { s.normal.checked = true; });
    f.lists->addVertexSet();
    QCOMPARE(f.prompts.last().text, QStringLiteral("Vertex normals are NOT allowed for existing parameter sets!"));
    QCOMPARE(f.doc.draft().sets.vertexSets.size(), size_t(1));
    // ... but replacing the only set may change them (Update asks first).
    f.prompts.buttons.enqueue(Button::Yes);
    f.lists->updateVertexSet();
    QCOMPARE(f.lastDigest(), QStringLiteral("Updated vertex parameter set 0."));
    QVERIFY(f.doc.draft().sets.vertexSets.front().NormalRec.has_value());
    // The fixed attributes follow the replaced set, so later sets are measured against normals
    // being present.
    QVERIFY(f.doc.draft().sets.fixedAttributes.normals);
    f.lists->loadVertexSet();
    QCOMPARE(f.loads.last(), QStringLiteral("vertex set of 3"));

    // A stored set goes into every composed mesh: Add stores the sets.
    f.lists->addPolygonSet();
    f.lists->loadPolygonSet();
    QCOMPARE(f.loads.last(), QStringLiteral("polygon set at 36"));
    f.lists->addMesh();
    QCOMPARE(f.doc.list().MeshParamSets.size(), size_t(1));
    QCOMPARE(f.doc.list().MeshParamSets.front().VertexParamSets.size(), size_t(1));
    QCOMPARE(f.doc.list().MeshParamSets.front().PolygonParamSets.size(), size_t(1));

    // Multi sources: a set whose attribute has no file is refused.
    std::array<QString, kSourceCount> files;
    // Only the position file is named. The other entries stay empty strings, and since the draft
    // still has normals on, the next add has no file to read them from.
    files[size_t(SourceKind::VertexPosition)] = f.source;
    f.doc.setMultiSources(files);
    f.lists->addVertexSet();
    QCOMPARE(f.prompts.last().text, QStringLiteral("Source file for normals is NOT specified!"));
    QCOMPARE(f.doc.draft().sets.vertexSets.size(), size_t(1));
}

void TestListActions::uvChannels()
{
    ListFixture f;
    f.edit([](PanelWidgetState &s) {
        s.texcoord.checked = true;
        s.texcoord.address = 24;
        // The draft's unit factor is stored along with the record, as UVFactor(2), and comes back
        // as "factor 2" on loading.
        s.unitFactor = 2;
    });
    // A cancelled label stores nothing; an empty one takes the fallback.
    f.lists->addUVChannel();
    QVERIFY(f.doc.draft().sets.uvRecords.empty());
    // A null QString inside the optional still counts as accepted, so the channel is stored, under
    // a fallback name that ends in its index, 0.
    f.labels.enqueue(QString());
    f.lists->addUVChannel();
    QCOMPARE(f.doc.draft().sets.uvLabels, QStringList{"UVChannel_0"});
    QCOMPARE(f.doc.draft().sets.uvRecords.front().Address, 24);
    QCOMPARE(f.doc.draft().sets.uvFactors.front(), UVFactor(2));
    QCOMPARE(f.shown[ListKind::UVChannels], 0);
    f.lists->loadUVChannel();
    QCOMPARE(f.loads.last(), QStringLiteral("uv at 24, factor 2"));

    // Update: the label alone, then the row as well.
    f.edit([](PanelWidgetState &s) { s.texcoord.address = 28; });
    f.updates.enqueue(std::make_pair(QStringLiteral("Detail"), false));
    f.lists->updateUVChannel();
    QCOMPARE(f.doc.draft().sets.uvLabels, QStringList{"Detail"});
    QCOMPARE(f.doc.draft().sets.uvRecords.front().Address, 24);
    f.updates.enqueue(std::make_pair(QStringLiteral("Detail"), true));
    f.lists->updateUVChannel();
    QCOMPARE(f.doc.draft().sets.uvRecords.front().Address, 28);
    QCOMPARE(f.lastDigest(), QStringLiteral("Updated UV channel 0."));
}

void TestListActions::materials()
{
    ListFixture f;
    // Cancelled: nothing.
    f.lists->addMaterial();
    QVERIFY(f.doc.list().Materials.empty());
    QVERIFY(!f.doc.isModified());
    f.materials.enqueue(material("Skin"));
    f.lists->addMaterial();
    QCOMPARE(f.doc.list().Materials.size(), size_t(1));
    QCOMPARE(f.shown[ListKind::Materials], 0);
    QVERIFY(f.doc.isModified());

    // An edit that changes nothing is no change.
    f.doc.setModified(false);
    // Equal to the stored material, so accepting the dialog must leave the document unmodified;
    // "Cloth" below differs and marks it.
    f.materials.enqueue(material("Skin"));
    f.lists->updateMaterial();
    QVERIFY(!f.doc.isModified());
    f.materials.enqueue(material("Cloth"));
    f.lists->updateMaterial();
    QCOMPARE(f.doc.list().Materials.front().MaterialName, QStringLiteral("Cloth"));
    QVERIFY(f.doc.isModified());
}

// Supplies main() with the application object that the fixture's QWidget needs. The moc output is
// included below it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TestListActions)
#include "test_list_actions.moc"
