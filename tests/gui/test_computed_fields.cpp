// Computed fields in the window: a field's "Expression...", its evaluated
// value and computed mark, the hex view's "Use as ... Read", the mesh table
// fields, and a new source evaluating everything again.
#include "test_mainwindow_actions_support.h"

#include "app/computed_fields.h"
#include "document/layout_document.h"
#include "fixtures/table_format.h"
#include "plc/plc_writer.h"
#include "widgets/hex_spin_box.h"
#include "workspace/workspace.h"
#include "workspace/workspace_docks.h"

#include <QMenu>
#include <QTemporaryDir>

namespace {

// Adds direct access to the docks, the document and the computed-field editor of the window. ws
// comes from a lookup by object name, so it is null if no child is called "workspace".
struct ComputedFixture : ActionsFixture {
    CWorkspace *ws = nullptr;
    ComputedFixture() { ws = window->findChild<CWorkspace *>(QStringLiteral("workspace")); }
    LayoutDocument &doc() { return w().document(); }
    ComputedFieldEditor &editor() { return w().computedFields(); }
    QSpinBox *box(const char *name) { return get<QSpinBox>(name); }
    // A model file of the test format with `meshes` grids of `seed`.
    QString model(ByteFixture &f, int meshes, int seed)
    {
        tablefmt::writeModel(f, tablefmt::someMeshes(meshes, seed));
        return f.path();
    }
};

// Looks through the menu's own actions for an exact text, ellipsis included; submenus are not
// searched and the first match wins. Null means that the menu does not offer the entry, which some
// tests check for.
QAction *actionNamed(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

}  // namespace

class TestComputedFields : public QObject {
    Q_OBJECT
private slots:
    // Runs before the first test. Qt's test mode sends the standard paths to separate test
    // folders, so a run keeps away from the user's own files there.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void expressionShowsItsValueAndFollowsTheSource();
    void badExpressionIsRefusedAndChangesNothing();
    void hexViewReadBecomesTheFieldsExpression();
    void tableFieldsAndStoredMesh();
    void addressesBeyond32BitsInThePanel();
};

void TestComputedFields::expressionShowsItsValueAndFollowsTheSource()
{
    ComputedFixture f;
    ByteFixture first;
    const std::vector<meshfix::Mesh> meshes = tablefmt::someMeshes(1, 3);
    tablefmt::writeModel(first, meshes);
    f.w().setSharedSource(first.path());
    QSpinBox *count = f.box("spinBoxVertexCount");

    // The context menu over the text: the editing actions, then Expression...
    std::unique_ptr<QMenu> menu(f.editor().createMenu(count));
    QVERIFY(menu->findChild<QAction *>(QStringLiteral("actionFieldExpression")) ||
            actionNamed(menu.get(), QStringLiteral("Expression...")));
    QVERIFY(!actionNamed(menu.get(), QStringLiteral("Remove Expression")));

    // The answer is queued before the call that asks for it. The expression reads from right to
    // left: u32@8 yields the address of the first mesh header, 0x18 in the hex view test, and the
    // outer u32@ reads the vertex count stored there.
    f.prompts.texts.enqueue(QStringLiteral("u32@u32@8"));
    f.editor().editExpression(count);
    QCOMPARE(f.prompts.last().kind, QStringLiteral("text"));
    QCOMPARE(count->value(), meshes[0].vertexCount());
    QVERIFY(count->isReadOnly());
    QVERIFY(count->property("computed").toBool());
    QVERIFY(count->toolTip().startsWith(QStringLiteral("Computed: u32@u32@8 = %1").arg(meshes[0].vertexCount())));
    // The composed mesh carries it: the previews, prints and exports resolve it.
    const OneMeshList composed = f.doc().compose(ComposeUse::WholeMesh);
    QVERIFY(composed.meshComposed);
    QCOMPARE(*composed.list.MeshParamSets.front().expression(QStringLiteral("VertexCount")),
             QStringLiteral("u32@u32@8"));

    // Another source of the format: evaluated again.
    ByteFixture second;
    const std::vector<meshfix::Mesh> other = tablefmt::someMeshes(1, 4);
    // The two seeds must give different counts. With equal ones the comparison after the switch
    // would pass even if nothing had been evaluated again.
    QVERIFY(other[0].vertexCount() != meshes[0].vertexCount());
    tablefmt::writeModel(second, other);
    f.w().setSharedSource(second.path());
    QCOMPARE(count->value(), other[0].vertexCount());

    // Removed: a plain field again.
    menu.reset(f.editor().createMenu(count));
    // The menu is built anew because its entries depend on the field's state at that moment; the
    // one made before the expression lacks this action.
    QAction *remove = actionNamed(menu.get(), QStringLiteral("Remove Expression"));
    QVERIFY(remove);
    remove->trigger();
    QVERIFY(!count->isReadOnly());
    QVERIFY(!count->property("computed").toBool());
    QVERIFY(!f.doc().draftComputed().isComputed());
}

void TestComputedFields::badExpressionIsRefusedAndChangesNothing()
{
    ComputedFixture f;
    QSpinBox *address = f.box("spinBoxPositionAddress");
    f.prompts.texts.enqueue(QStringLiteral("base + (4"));
    f.editor().editExpression(address);
    QCOMPARE(f.prompts.last().kind, QStringLiteral("warning"));
    // The text has nine characters, so the missing parenthesis is noticed just past its end:
    // columns count from 1 and the message names column 10.
    QVERIFY2(f.prompts.last().text.contains(QStringLiteral("at column 10: expected ')'")),
             qPrintable(f.prompts.last().text));
    QVERIFY(!f.doc().draftComputed().isComputed());
    QVERIFY(!address->isReadOnly());
    // A cancelled dialog changes nothing either.
    f.editor().editExpression(address);
    QVERIFY(!f.doc().draftComputed().isComputed());
}

void TestComputedFields::hexViewReadBecomesTheFieldsExpression()
{
    ComputedFixture f;
    ByteFixture bytes;
    const std::vector<meshfix::Mesh> meshes = tablefmt::someMeshes(1, 2);
    tablefmt::writeModel(bytes, meshes);
    f.w().setSharedSource(bytes.path());
    CHexView *hex = f.ws->hexDock()->view();
    // The selection must be made before the menu is built, as the offered widths and the address
    // both come from it: start 0x18 and length 4 lead to u32@0x18.
    hex->setFile(bytes.path());
    // The first mesh header lies at 0x18: its vertex count, four bytes.
    hex->setSelection(0x18, 4);
    const std::unique_ptr<QMenu> menu = hex->createContextMenu();
    QMenu *u32 = menu->findChild<QMenu *>(QStringLiteral("menuHexUseAs_u32"));
    QVERIFY(u32);
    QVERIFY(!menu->findChild<QMenu *>(QStringLiteral("menuHexUseAs_u16")));  // four bytes: 32-bit reads only
    QVERIFY(menu->findChild<QMenu *>(QStringLiteral("menuHexUseAs_i32")));
    QAction *vertexCount = actionNamed(u32, QStringLiteral("Vertex Count"));
    QVERIFY(vertexCount);
    vertexCount->trigger();
    QCOMPARE(*f.doc().draftComputed().expression(QStringLiteral("VertexCount")), QStringLiteral("u32@0x18"));
    QCOMPARE(f.box("spinBoxVertexCount")->value(), meshes[0].vertexCount());

    // Without a selection every width is offered, at the cursor.
    hex->clearSelection();
    hex->goTo(0x1C);
    const std::unique_ptr<QMenu> all = hex->createContextMenu();
    for (const char *name : {"menuHexUseAs_u8", "menuHexUseAs_u16", "menuHexUseAs_u32", "menuHexUseAs_i8",
                             "menuHexUseAs_i16", "menuHexUseAs_i32"})
        QVERIFY2(all->findChild<QMenu *>(QLatin1String(name)), name);
    QMenu *u16 = all->findChild<QMenu *>(QStringLiteral("menuHexUseAs_u16"));
    actionNamed(u16, QStringLiteral("Polygon Vertex Index Count"))->trigger();
    // Each triangle has three indices. The u16 read takes only two bytes, so the mesh must stay
    // small enough for the count to fit 16 bits.
    QCOMPARE(f.box("spinBoxVertexIndexCount")->value(), int(3 * meshes[0].triangles.size()));
}

void TestComputedFields::tableFieldsAndStoredMesh()
{
    ComputedFixture f;
    ByteFixture bytes;
    tablefmt::writeModel(bytes, tablefmt::someMeshes(3, 5));
    f.w().setSharedSource(bytes.path());
    QLineEdit *repeat = f.editor().repeatEdit();
    QVERIFY(repeat);
    QCOMPARE(repeat->objectName(), QStringLiteral("lineEditMeshTableRepeat"));
    repeat->setText(QStringLiteral("u32@4"));
    // The next base is the current one plus a distance stored 0x10 bytes after it. With a base of
    // 0x18 the read goes to 0x28 and its value is added to 0x18.
    f.editor().nextEdit()->setText(QStringLiteral("base + u32@(base + 0x10)"));
    f.editor().baseEdit()->setText(QStringLiteral("u32@8"));
    // setText() does not emit editingFinished, so the signal is sent by hand. One signal from the
    // base edit is enough: the checks below find the Repeat and Next texts in the draft as well.
    emit f.editor().baseEdit()->editingFinished();
    QCOMPARE(f.doc().draftComputed().Repeat, QStringLiteral("u32@4"));
    QCOMPARE(f.doc().draftComputed().Next, QStringLiteral("base + u32@(base + 0x10)"));
    // A table key that does not parse is said and not taken.
    repeat->setText(QStringLiteral("u32@"));
    emit repeat->editingFinished();
    QCOMPARE(f.prompts.last().kind, QStringLiteral("warning"));
    QCOMPARE(f.doc().draftComputed().Repeat, QStringLiteral("u32@4"));

    // A stored mesh keeps the draft's computed fields; loading it brings them back.
    f.doc().setDraftExpression(QStringLiteral("VertexCount"), QStringLiteral("u32@base"));
    MeshParamSet stored;
    stored.MeshName = QStringLiteral("Part{index}");
    f.doc().storeMesh(stored, -1);
    // A reference into the document's list that is read again further down, so the steps in
    // between must not add or remove meshes.
    const MeshParamSet &kept = f.doc().list().MeshParamSets.back();
    QCOMPARE(kept.Repeat, QStringLiteral("u32@4"));
    QVERIFY(kept.expression(QStringLiteral("VertexCount")));
    f.doc().setDraftComputed(MeshParamSet());
    QVERIFY(!f.doc().draftComputed().isComputed());
    QCOMPARE(repeat->text(), QString());
    f.doc().setDraftComputed(kept);
    QCOMPARE(repeat->text(), QStringLiteral("u32@4"));
    // Reset Panel -> All drops them with the fields.
    f.prompts.buttons.enqueue(QMessageBox::Yes);
    f.click("pushButtonPanelResetAll");
    QVERIFY(!f.doc().draftComputed().isComputed());
    QCOMPARE(repeat->text(), QString());
}

// QTEST_MAIN needs only the class declaration, so a test body may still follow it. The moc file
// must come after the class, whose meta-object it defines.
QTEST_MAIN(TestComputedFields)
// The panel's address fields hold 64-bit values: a stored mesh past 4 GiB
// loads into them whole, a typed one reaches the draft, and an expression's
// value past 32 bits shows as it is.
void TestComputedFields::addressesBeyond32BitsInThePanel()
{
    ComputedFixture f;
    ByteFixture source;
    source.at(0).u32({0x10, 0x3});
    ParameterList list;
    list.SharedSource = source.path();
    MeshParamSet mesh;
    mesh.MeshName = QStringLiteral("Far");
    mesh.VertexCount = 3;
    VertexParamSet set;
    set.VertexCount = 3;
    // The low 32 bits alone would be 0x10, so a cut to 32 bits on the way through the file, the
    // panel or the draft shows as a wrong address. The index address below would likewise shrink
    // to 0xC0.
    set.PositionRec = AttributeRecord{0x100000010, 12, 1};
    mesh.VertexParamSets.push_back(set);
    PolygonParamSet polygons;
    polygons.PolygonVertexIndexCount = 3;
    polygons.Address = 0x2000000C0;
    mesh.PolygonParamSets.push_back(polygons);
    computeDerivedCounts(mesh);
    list.MeshParamSets.push_back(mesh);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("far.plc"));
    QString error;
    QVERIFY2(plc::writeParameterList(path, list, plc::PlcWriteOptions(), &error), qPrintable(error));
    QVERIFY(f.w().openParameterList(path));
    f.w().loadMeshIntoPanel(0);

    auto *position = f.get<CHexSpinBox>("spinBoxPositionAddress");
    auto *indices = f.get<CHexSpinBox>("spinBoxVertexIndexAddress");
    QCOMPARE(position->value64(), qint64(0x100000010));
    QCOMPARE(position->text(), QStringLiteral("100000010"));
    QCOMPARE(indices->value64(), qint64(0x2000000C0));
    OneMeshList composed = f.doc().compose(ComposeUse::WholeMesh);
    QVERIFY(composed.meshComposed);
    QCOMPARE(composed.list.MeshParamSets.front().VertexParamSets.front().PositionRec->Address,
             std::int64_t(0x100000010));
    QCOMPARE(composed.list.MeshParamSets.front().PolygonParamSets.front().Address, std::int64_t(0x2000000C0));

    // Typed: past the int range and back.
    position->show();
    position->setFocus();
    // Everything is selected so that the typed digits replace the old address instead of joining
    // it. The spaces only group the digits, and Return commits the value.
    position->selectAll();
    QTest::keyClicks(position, QStringLiteral("3 0000 0000"));
    QTest::keyClick(position, Qt::Key_Return);
    QCOMPARE(f.doc().draft().fields.position.address, std::int64_t(0x300000000));

    // An expression's value past 32 bits.
    f.prompts.texts.enqueue(QStringLiteral("u32@0 * 0x100000000"));
    f.editor().editExpression(indices);
    QCOMPARE(indices->value64(), qint64(0x1000000000));
    QVERIFY(indices->property("computed").toBool());
    composed = f.doc().compose(ComposeUse::WholeMesh);
    QCOMPARE(*composed.list.MeshParamSets.front().expression(QStringLiteral("PolygonParamSets[0].Address")),
             QStringLiteral("u32@0 * 0x100000000"));
}

#include "test_computed_fields.moc"
