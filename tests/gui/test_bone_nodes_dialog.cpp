/*
 * Drives the bone nodes dialog through its real widgets and checks three things against each
 * other: the caller's bone list, the tree and fields that show it, and the skeleton combo box fed
 * by the dialog's signal. A test fills a list of slots, links it with setBoneList, selects a bone,
 * edits the form and then applies, accepts or closes. A bone is identified by its slot in the
 * list; -1 stands for no parent, and in the test data -2 stands for an empty slot. The dialog
 * edits the linked list in place, so the tests read results directly from their own list.
 */
#include "dialogs/dlg_bone_nodes.h"
#include "fixtures/scripted_prompter.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeWidget>
#include <QtTest>

#include <map>

namespace {

using BoneSlots = DlgBoneNodes::BoneSlots;

// Looks a widget up by type and object name. The result is never null: a missing widget ends the
// whole run with its name, so callers use the pointer unchecked.
template <typename T> T *child(QObject &dlg, const char *name)
{
    T *w = dlg.findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("missing child %s", name);
    return w;
}

// The defaults are a bone that changes nothing: no translation, no rotation and a scaling of 1.
// They equal what the cleared form shows.
BoneNode bone(const QString &name, int index, int parent, Vec3 t = {0, 0, 0}, Vec3 r = {0, 0, 0},
              Vec3 s = {1, 1, 1})
{
    BoneNode b;
    b.NodeName = name;
    b.NodeIndex = index;
    b.ParentIndex = parent;
    b.Translation = t;
    b.Rotation = r;
    b.Scaling = s;
    return b;
}

// Bones given by their parent slots; -2 leaves the slot empty.
BoneSlots bonesWithParents(const QVector<int> &parents)
{
    BoneSlots nodes;
    // Name and NodeIndex both come from the position, so {-1, -2, 1} gives B0, an empty slot and
    // B2, whose parent index points at the empty slot.
    for (int i = 0; i < parents.size(); ++i) {
        if (parents[i] == -2)
            nodes.emplace_back();
        else
            nodes.emplace_back(bone(QStringLiteral("B%1").arg(i), i, parents[i]));
    }
    return nodes;
}

// The dialog keeps the slot in the item's user data. A null item gives -1, so the parent of a
// top-level item reads as no parent without a special case.
int slotOf(const QTreeWidgetItem *item) { return item ? item->data(0, Qt::UserRole).toInt() : -1; }

// The tree as slot -> parent slot (-1 top level). Fails on an item seen twice.
std::map<int, int> shownTree(QTreeWidget *tree, bool &duplicate)
{
    std::map<int, int> parents;
    duplicate = false;
    // An explicit stack walks the tree depth first; the order does not matter because the result
    // is keyed by slot.
    std::vector<const QTreeWidgetItem *> stack;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        stack.push_back(tree->topLevelItem(i));
    while (!stack.empty()) {
        const QTreeWidgetItem *item = stack.back();
        stack.pop_back();
        // Must be tested before the slot is entered in the map below, or each item would count as
        // its own duplicate.
        if (parents.count(slotOf(item)))
            duplicate = true;
        parents[slotOf(item)] = slotOf(item->parent());
        for (int c = 0; c < item->childCount() && !duplicate; ++c)
            stack.push_back(item->child(c));
        // A second stop beside the duplicate check: a tree that keeps yielding new slots cannot
        // hold the test forever.
        if (parents.size() > 1000)
            break;
    }
    return parents;
}

// Turns a parent list into the form shownTree returns. An empty slot has no tree item and so gets
// no entry: {-1, -2, -1} becomes 0 to -1 and 2 to -1.
std::map<int, int> asMap(const QVector<int> &shownParents)
{
    std::map<int, int> m;
    for (int i = 0; i < shownParents.size(); ++i)
        if (shownParents[i] != -2)
            m[i] = shownParents[i];
    return m;
}

// Searches nested items too and returns null when no item carries the slot, as for an empty slot.
QTreeWidgetItem *itemOf(QTreeWidget *tree, int slot)
{
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it)
        if (slotOf(*it) == slot)
            return *it;
    return nullptr;
}

// Row 0 of the parent choices is None, so slot 0 is row 1 and slot 2 is row 3. The enabled flag
// belongs to the model item, since a combo box has no call of its own for it.
bool parentEntryEnabled(DlgBoneNodes &dlg, int slot)
{
    auto *model = qobject_cast<QStandardItemModel *>(child<QComboBox>(dlg, "comboBoxParentNode")->model());
    return model->item(slot + 1)->flags() & Qt::ItemIsEnabled;
}

QStringList comboTexts(QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

// The order is fixed: 0 to 2 translation, 3 to 5 rotation, 6 to 8 scaling. The loops below pick
// ranges, steps and default values by these indexes.
const char *const kSpinNames[9] = {"doubleSpinBoxTranslationX", "doubleSpinBoxTranslationY",
                                   "doubleSpinBoxTranslationZ", "doubleSpinBoxRotationX",
                                   "doubleSpinBoxRotationY",    "doubleSpinBoxRotationZ",
                                   "doubleSpinBoxScalingX",     "doubleSpinBoxScalingY",
                                   "doubleSpinBoxScalingZ"};

// The window's skeleton list, following the dialog's names.
void follow(DlgBoneNodes &dlg, QComboBox &skeleton)
{
    // The signal carries the complete list of names, so the old entries are cleared first. Passing
    // the combo box as context ends the connection when it is destroyed.
    QObject::connect(&dlg, &DlgBoneNodes::skeletonNamesChanged, &skeleton, [&skeleton](const QStringList &names) {
        skeleton.clear();
        skeleton.addItems(names);
    });
}

// The dialog works on bones by pointer, so the member order matters: dlg is declared last and
// therefore destroyed first, while the list and the combo box still exist. The list is linked only
// once a test calls setBoneList.
struct Fixture {
    BoneSlots bones;
    QComboBox skeleton;
    DlgBoneNodes dlg;
    // Connected before any list is linked, so the names sent by the first setBoneList are
    // received.
    Fixture() { follow(dlg, skeleton); }
    QTreeWidget *tree() { return child<QTreeWidget>(dlg, "treeWidget"); }
    // Makes the item current, as a click would, which loads the bone into the form.
    void select(int slot) { tree()->setCurrentItem(itemOf(tree(), slot)); }
    // Shifts by one for the None row: -1 selects row 0. This only edits the form; the list changes
    // with Apply or OK.
    void setParent(int parent) { child<QComboBox>(dlg, "comboBoxParentNode")->setCurrentIndex(parent + 1); }
    void apply() { child<QPushButton>(dlg, "pushButtonApplyChange")->click(); }
    QString text(const char *name) { return child<QLineEdit>(dlg, name)->text(); }
};

// Passed through the test data as int, which spares registering the enum as a meta type.
enum CloseBy { ByCancel, ByEscape, ByCloseButton };

} // namespace

// Each test builds its own dialog and list, so the tests do not depend on their order.
class TestBoneNodesDialog : public QObject {
    Q_OBJECT

private slots:
    void form();
    void fill();
    void linksOnlyASkeleton();
    void shownTreeNeverCyclic_data();
    void shownTreeNeverCyclic();
    void loadingANode();
    void ownEntryDisabled();
    void parentNoneMakesTopLevel();
    void parentInsideOwnSubtree_data();
    void parentInsideOwnSubtree();
    void renameEverywhere();
    void onlyTouchedComponentsWritten();
    void applyTwiceAppliesOnce();
    void browsingChangesNothing();
    void okAppliesPendingEdits();
    void closingDropsUnappliedEdits_data();
    void closingDropsUnappliedEdits();
    void deleteAllNodes();
    void clearBonesWithoutDeletion();
};

void TestBoneNodesDialog::form()
{
    DlgBoneNodes dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Bone Nodes"));
    // Resizable, and never smaller than the designed size.
    QVERIFY(dlg.maximumSize().width() > 534 && dlg.maximumSize().height() > 330);
    // The first size must not be below the minimum the layout was made for.
    QVERIFY(dlg.width() >= 534 && dlg.height() >= 330);
    auto *tree = child<QTreeWidget>(dlg, "treeWidget");
    // The tree is on the left and takes the room the dialog gains.
    dlg.show();
    // Geometry is compared only after the window is exposed, when the layout has placed the
    // widgets.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(tree->geometry().right() < child<QLineEdit>(dlg, "lineEditNodeName")->geometry().left());
    const QSize treeSize = tree->size();
    dlg.resize(dlg.width() + 200, dlg.height() + 100);
    // Lets the layout handle the resize before the tree is measured again.
    QCoreApplication::processEvents();
    // The full 200 pixels of width must go to the tree, so the fields beside it keep theirs. For
    // the height it is enough that the tree grows.
    QCOMPARE(tree->width(), treeSize.width() + 200);
    QVERIFY(tree->height() > treeSize.height());
    dlg.hide();
    QCOMPARE(tree->columnCount(), 1);
    QVERIFY(tree->isHeaderHidden());
    QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Root"));
    QCOMPARE(tree->verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
    QCOMPARE(tree->autoScrollMargin(), 16);
    // With no bone shown nothing is chosen, which differs from row 0, where None is chosen.
    QCOMPARE(child<QComboBox>(dlg, "comboBoxParentNode")->currentIndex(), -1);
    QVERIFY(child<QLineEdit>(dlg, "lineEditNodeID")->isReadOnly());
    QVERIFY(child<QLineEdit>(dlg, "lineEditParentID")->isReadOnly());
    QVERIFY(!dlg.hasBoneList());
    QVERIFY(!dlg.isModified());
    for (int c = 0; c < 9; ++c) {
        auto *spin = child<QDoubleSpinBox>(dlg, kSpinNames[c]);
        // child() also accepts subclasses, so the exact class is checked by name; the right-click
        // reset depends on it.
        QCOMPARE(QString::fromLatin1(spin->metaObject()->className()),
                 QStringLiteral("CRightClickableDoubleSpinBox"));
        // Indexes 3 to 5 are angles, with two decimals and a range of 180 degrees either way; the
        // other six take six decimals.
        const bool rotation = c >= 3 && c < 6;
        QCOMPARE(spin->decimals(), rotation ? 2 : 6);
        QCOMPARE(spin->minimum(), rotation ? -180.0 : -100000.0);
        QCOMPARE(spin->maximum(), rotation ? 180.0 : 100000.0);
        QCOMPARE(spin->singleStep(), rotation ? 1.0 : 0.000001);
        QVERIFY(spin->alignment() & Qt::AlignRight);
        QCOMPARE(spin->value(), c < 6 ? 0.0 : 1.0);
    }
    for (const auto &[name, text] : std::vector<std::pair<const char *, QString>>{
             {"pushButtonDeleteAllNodes", "Delete All Nodes"},
             {"pushButtonOK", "OK"},
             {"pushButtonCancel", "Cancel"},
             {"pushButtonApplyChange", "Apply"}})
        QCOMPARE(child<QPushButton>(dlg, name)->text(), text);
}

void TestBoneNodesDialog::fill()
{
    Fixture f;
    f.bones = {bone("Hip", 0, -1, {1, 2, 3}, {10, 20, 30}, {1, 2, 3}), bone("Spine", 1, 0),
               bone("Head", 2, 1), bone("Prop", 3, -1)};
    // Planted so that the check below shows old names being replaced, not added to.
    f.skeleton.addItem(QStringLiteral("stale"));
    f.dlg.setBoneList(&f.bones);
    QVERIFY(f.dlg.hasBoneList());
    QVERIFY(!f.dlg.isModified());

    bool duplicate = false;
    // Hip and Prop have no parent, hence the two top-level items counted next.
    QCOMPARE(shownTree(f.tree(), duplicate), asMap({-1, 0, 1, -1}));
    QVERIFY(!duplicate);
    QCOMPARE(f.tree()->topLevelItemCount(), 2);
    QCOMPARE(f.tree()->topLevelItem(0)->text(0), QStringLiteral("Hip"));
    QCOMPARE(comboTexts(&f.skeleton), (QStringList{"Hip", "Spine", "Head", "Prop"}));
    QCOMPARE(comboTexts(child<QComboBox>(f.dlg, "comboBoxParentNode")),
             (QStringList{"None", "Hip", "Spine", "Head", "Prop"}));

    // The first top-level bone is shown.
    QCOMPARE(slotOf(f.tree()->currentItem()), 0);
    QCOMPARE(f.text("lineEditNodeName"), QStringLiteral("Hip"));
    QCOMPARE(f.text("lineEditNodeID"), QStringLiteral("0"));
    QCOMPARE(f.text("lineEditParentID"), QStringLiteral("-1"));
    // Hip is top level, so row 0, None, is chosen.
    QCOMPARE(child<QComboBox>(f.dlg, "comboBoxParentNode")->currentIndex(), 0);
    const double expected[9] = {1, 2, 3, 10, 20, 30, 1, 2, 3};
    for (int c = 0; c < 9; ++c)
        QCOMPARE(child<QDoubleSpinBox>(f.dlg, kSpinNames[c])->value(), expected[c]);

    // A second fill (a newly loaded list) replaces everything.
    BoneSlots other{bone("Root", 0, -1)};
    f.dlg.setBoneList(&other);
    QCOMPARE(comboTexts(&f.skeleton), QStringList{"Root"});
    QCOMPARE(comboTexts(child<QComboBox>(f.dlg, "comboBoxParentNode")), (QStringList{"None", "Root"}));
    QCOMPARE(f.tree()->topLevelItemCount(), 1);
}

// A null list, a list without slots and a list of empty slots are all refused: the dialog stays
// unlinked and the skeleton combo box gets no names.
void TestBoneNodesDialog::linksOnlyASkeleton()
{
    DlgBoneNodes dlg;
    QComboBox skeleton;
    follow(dlg, skeleton);
    dlg.setBoneList(nullptr);
    QVERIFY(!dlg.hasBoneList());
    BoneSlots empty;
    dlg.setBoneList(&empty);
    QVERIFY(!dlg.hasBoneList());
    // Three slots, none holding a bone.
    BoneSlots holes(3);
    dlg.setBoneList(&holes);
    QVERIFY(!dlg.hasBoneList());
    QCOMPARE(skeleton.count(), 0);
}

// A cycle is broken at its lowest slot, which is shown at top level while the other bones keep
// their parents. A parent that is not a bone in the list also puts its child at top level.
void TestBoneNodesDialog::shownTreeNeverCyclic_data()
{
    QTest::addColumn<QVector<int>>("stored"); // parent per slot, -2 an empty slot
    QTest::addColumn<QVector<int>>("shown");  // parent per slot as the tree shows it
    QTest::newRow("two-bone cycle: first slot goes top") << QVector<int>{1, 0} << QVector<int>{-1, 0};
    QTest::newRow("three-bone cycle") << QVector<int>{2, 0, 1} << QVector<int>{-1, 0, 1};
    QTest::newRow("cycle among later slots") << QVector<int>{-1, 2, 1} << QVector<int>{-1, -1, 1};
    // Slots 1 and 2 point at each other, so slot 1 goes top. Slot 0 only hangs off the cycle and
    // keeps its parent, although it has the lowest number.
    QTest::newRow("bone hanging off a cycle") << QVector<int>{1, 2, 1} << QVector<int>{1, -1, 1};
    QTest::newRow("own parent") << QVector<int>{-1, 1} << QVector<int>{-1, -1};
    // With three slots, 7 lies past the end and -5 is negative; both count as no parent.
    QTest::newRow("parent out of range") << QVector<int>{7, -5, 0} << QVector<int>{-1, -1, 0};
    // The parent index 1 is within range, but no bone is there to hang under.
    QTest::newRow("parent is an empty slot") << QVector<int>{-1, -2, 1} << QVector<int>{-1, -2, -1};
    QTest::newRow("two separate cycles") << QVector<int>{1, 0, 3, 2} << QVector<int>{-1, 0, -1, 2};
}

void TestBoneNodesDialog::shownTreeNeverCyclic()
{
    QFETCH(QVector<int>, stored);
    QFETCH(QVector<int>, shown);
    Fixture f;
    f.bones = bonesWithParents(stored);
    // Taken before linking, so that a repair of the parents made while filling the tree would be
    // noticed.
    const BoneSlots before = f.bones;
    f.dlg.setBoneList(&f.bones);

    bool duplicate = false;
    QCOMPARE(shownTree(f.tree(), duplicate), asMap(shown));
    QVERIFY(!duplicate);
    QVERIFY(f.bones == before); // showing is no edit
    for (int i = 0; i < shown.size(); ++i) {
        if (shown[i] == -2)
            continue;
        // The field must agree with the tree, not with the stored index: for {1, 0}, slot 0 stores
        // parent 1 but the field reads -1.
        f.select(i);
        QCOMPARE(f.text("lineEditParentID"), QString::number(shown[i]));
    }
    // Empty slots keep their place in the parent choices but cannot be chosen.
    for (int i = 0; i < stored.size(); ++i)
        if (stored[i] == -2)
            QVERIFY(!parentEntryEnabled(f.dlg, i));
}

void TestBoneNodesDialog::loadingANode()
{
    Fixture f;
    f.bones = {bone("Hip", 0, -1), bone("Knee", 1, 0, {0.5, -2.25, 7}, {-90, 45.5, 180}, {2, 2, 0.5})};
    f.dlg.setBoneList(&f.bones);
    f.select(1);
    QCOMPARE(f.text("lineEditNodeName"), QStringLiteral("Knee"));
    QCOMPARE(f.text("lineEditNodeID"), QStringLiteral("1"));
    QCOMPARE(f.text("lineEditParentID"), QStringLiteral("0"));
    QCOMPARE(child<QComboBox>(f.dlg, "comboBoxParentNode")->currentIndex(), 1);
    // These values fit the ranges and decimals of the fields, including the limit of 180, so they
    // can be compared exactly.
    const double expected[9] = {0.5, -2.25, 7, -90, 45.5, 180, 2, 2, 0.5};
    for (int c = 0; c < 9; ++c)
        QCOMPARE(child<QDoubleSpinBox>(f.dlg, kSpinNames[c])->value(), expected[c]);

    // Choosing a parent writes its slot into the parent id field.
    f.setParent(-1);
    // The field follows the combo box at once, without Apply.
    QCOMPARE(f.text("lineEditParentID"), QStringLiteral("-1"));

    // A double click shows a node as well.
    f.select(0);
    // Emits the signal by name, which needs no mouse position or visible window. Slot 0 was
    // selected just before, so showing Knee must come from this signal.
    QMetaObject::invokeMethod(f.tree(), "itemDoubleClicked", Q_ARG(QTreeWidgetItem *, itemOf(f.tree(), 1)),
                              Q_ARG(int, 0));
    QCOMPARE(f.text("lineEditNodeName"), QStringLiteral("Knee"));
}

// A bone cannot be chosen as its own parent. Its entry is disabled while it is shown and must be
// enabled again when another bone is loaded.
void TestBoneNodesDialog::ownEntryDisabled()
{
    Fixture f;
    f.bones = bonesWithParents({-1, 0, 0});
    f.dlg.setBoneList(&f.bones);
    // Linking the list already shows slot 0, so its entry is disabled without a selection.
    QVERIFY(!parentEntryEnabled(f.dlg, 0));
    QVERIFY(parentEntryEnabled(f.dlg, 1));
    f.select(2);
    QVERIFY(parentEntryEnabled(f.dlg, 0));
    QVERIFY(parentEntryEnabled(f.dlg, 1));
    QVERIFY(!parentEntryEnabled(f.dlg, 2));
    f.select(1);
    QVERIFY(parentEntryEnabled(f.dlg, 2));
    QVERIFY(!parentEntryEnabled(f.dlg, 1));
}

void TestBoneNodesDialog::parentNoneMakesTopLevel()
{
    Fixture f;
    // A chain: B0 holds B1, and B1 holds B2.
    f.bones = bonesWithParents({-1, 0, 1});
    f.dlg.setBoneList(&f.bones);
    f.select(1);
    f.setParent(-1);
    f.apply();
    QCOMPARE(f.bones[1]->ParentIndex, -1);
    bool duplicate = false;
    // B2 stays under B1, so a bone moves together with its subtree.
    QCOMPARE(shownTree(f.tree(), duplicate), asMap({-1, -1, 1}));
    QVERIFY(f.dlg.isModified());
    // Apply must leave the moved bone selected, or the next edit would go to another one.
    QCOMPARE(slotOf(f.tree()->currentItem()), 1);
    QCOMPARE(f.text("lineEditParentID"), QStringLiteral("-1"));

    // And back under its old parent.
    f.setParent(0);
    f.apply();
    QCOMPARE(f.bones[1]->ParentIndex, 0);
    QCOMPARE(shownTree(f.tree(), duplicate), asMap({-1, 0, 1}));
}

// When a bone moves below one of its own descendants, the child that leads to the new parent
// becomes top level, which keeps the result free of cycles.
void TestBoneNodesDialog::parentInsideOwnSubtree_data()
{
    QTest::addColumn<QVector<int>>("stored");
    QTest::addColumn<int>("bone");
    QTest::addColumn<int>("newParent");
    QTest::addColumn<QVector<int>>("after"); // ParentIndex per slot, equal to the tree

    QTest::newRow("A under its child B") << QVector<int>{-1, 0} << 0 << 1 << QVector<int>{1, -1};
    // Slot 0 goes under 3. Its child 1 leads down to 3, so 1 becomes the root and the chain runs
    // 1, 2, 3, 0.
    QTest::newRow("root under its grandchild") << QVector<int>{-1, 0, 1, 2} << 0 << 3
                                               << QVector<int>{3, -1, 1, 2};
    // Slot 2 leads from 1 to 3 and is cut loose; slot 0 lies above the moved bone and stays as it
    // is.
    QTest::newRow("middle bone under its grandchild") << QVector<int>{-1, 0, 1, 2} << 1 << 3
                                                      << QVector<int>{-1, 3, -1, 2};
    // The new parent is outside the moved subtree, so only the moved bone's index changes.
    QTest::newRow("under a sibling, no cycle") << QVector<int>{-1, 0, 0} << 1 << 2 << QVector<int>{-1, 2, 0};
    QTest::newRow("under a bone of another tree") << QVector<int>{-1, 0, -1} << 0 << 2
                                                  << QVector<int>{2, 0, -1};
}

void TestBoneNodesDialog::parentInsideOwnSubtree()
{
    QFETCH(QVector<int>, stored);
    QFETCH(int, bone);
    QFETCH(int, newParent);
    QFETCH(QVector<int>, after);

    Fixture f;
    f.bones = bonesWithParents(stored);
    f.dlg.setBoneList(&f.bones);
    f.select(bone);
    f.setParent(newParent);
    f.apply();

    // Unlike showing a cyclic list, applying a move writes the cut into the list, so the stored
    // indexes and the tree must match.
    for (int i = 0; i < after.size(); ++i)
        QCOMPARE(f.bones[size_t(i)]->ParentIndex, after[i]);
    bool duplicate = false;
    QCOMPARE(shownTree(f.tree(), duplicate), asMap(after));
    QVERIFY(!duplicate);
    QCOMPARE(slotOf(f.tree()->currentItem()), bone);
    QCOMPARE(f.text("lineEditParentID"), QString::number(newParent));
}

void TestBoneNodesDialog::renameEverywhere()
{
    Fixture f;
    f.bones = bonesWithParents({-1, 0});
    f.dlg.setBoneList(&f.bones);
    f.select(1);
    child<QLineEdit>(f.dlg, "lineEditNodeName")->setText(QStringLiteral("Neck"));
    f.apply();
    QCOMPARE(f.bones[1]->NodeName, QStringLiteral("Neck"));
    QCOMPARE(itemOf(f.tree(), 1)->text(0), QStringLiteral("Neck"));
    // Row 2 is slot 1, because of the None row. The skeleton combo box has no such row, so the
    // same bone is row 1 there.
    QCOMPARE(child<QComboBox>(f.dlg, "comboBoxParentNode")->itemText(2), QStringLiteral("Neck"));
    QCOMPARE(f.skeleton.itemText(1), QStringLiteral("Neck"));
    // Renaming must not write the parent again with another value.
    QCOMPARE(f.bones[1]->ParentIndex, 0);
    // An empty name is taken as it is.
    child<QLineEdit>(f.dlg, "lineEditNodeName")->clear();
    f.apply();
    QVERIFY(f.bones[1]->NodeName.isEmpty());
}

void TestBoneNodesDialog::onlyTouchedComponentsWritten()
{
    // Values the form cannot hold exactly: more decimals, out of range.
    const Vec3 t{250000.0, 0.0000001, -3.5};
    // The angle fields hold two decimals up to 180, so 12.3456 would come back rounded and 270 as
    // 180 if Apply wrote whole vectors.
    const Vec3 r{12.3456, 10.0, 270.0};
    const Vec3 s{1e-7, 2.0, 123456.7};
    Fixture f;
    f.bones = {bone("Hip", 0, -1), bone("Arm", 1, 0, t, r, s)};
    f.dlg.setBoneList(&f.bones);
    f.select(1);
    // The one edit before Apply; the X and Z beside it must keep their stored values.
    child<QDoubleSpinBox>(f.dlg, "doubleSpinBoxRotationY")->setValue(-33.25);
    f.apply();
    QCOMPARE(f.bones[1]->Rotation, (Vec3{12.3456, -33.25, 270.0}));
    QCOMPARE(f.bones[1]->Translation, t);
    QCOMPARE(f.bones[1]->Scaling, s);
    QCOMPARE(f.bones[1]->NodeName, QStringLiteral("Arm"));
    QCOMPARE(f.bones[1]->ParentIndex, 0);
    QVERIFY(f.dlg.isModified());

    // A right-click reset counts as a change of that component only.
    auto *sx = child<QDoubleSpinBox>(f.dlg, "doubleSpinBoxScalingX");
    f.dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.dlg));
    // The click lands at the right edge of the field, 3 pixels in and at half height. The field
    // shows 0 for the stored 1e-7, and the reset sets it to 1.
    QTest::mouseClick(sx, Qt::RightButton, {}, QPoint(sx->width() - 3, sx->height() / 2));
    f.apply();
    // Only X takes the reset value; Z keeps 123456.7, which is above the field's maximum of
    // 100000.
    QCOMPARE(f.bones[1]->Scaling, (Vec3{1.0, 2.0, 123456.7}));
    QCOMPARE(f.bones[1]->Rotation, (Vec3{12.3456, -33.25, 270.0}));
}

void TestBoneNodesDialog::applyTwiceAppliesOnce()
{
    Fixture f;
    f.bones = bonesWithParents({-1, 0});
    f.dlg.setBoneList(&f.bones);
    f.select(1);
    child<QLineEdit>(f.dlg, "lineEditNodeName")->setText(QStringLiteral("Once"));
    // Writes the name and ends the pending edit, which the second Apply depends on.
    f.apply();
    QCOMPARE(f.bones[1]->NodeName, QStringLiteral("Once"));
    // Changed behind the dialog's back: a second Apply without an edit must not write.
    f.bones[1]->NodeName = QStringLiteral("Elsewhere");
    f.apply();
    QCOMPARE(f.bones[1]->NodeName, QStringLiteral("Elsewhere"));
}

void TestBoneNodesDialog::browsingChangesNothing()
{
    Fixture f;
    // 5.555 has too many decimals and 300 is too large for the angle fields, so any writing back
    // of shown values would change the list.
    f.bones = {bone("Hip", 0, -1, {1, 1, 1}, {5.555, 0, 0}), bone("Leg", 1, 0, {2, 2, 2}, {0, 300, 0})};
    const BoneSlots before = f.bones;
    f.dlg.setBoneList(&f.bones);
    f.dlg.show();
    f.select(1);
    f.select(0);
    // Apply and OK are both pressed, since each can write to the list.
    f.apply();
    child<QPushButton>(f.dlg, "pushButtonOK")->click();
    QCOMPARE(f.dlg.result(), int(QDialog::Accepted));
    QVERIFY(f.bones == before);
    QVERIFY(!f.dlg.isModified());
}

void TestBoneNodesDialog::okAppliesPendingEdits()
{
    Fixture f;
    f.bones = bonesWithParents({-1, 0, -1});
    f.dlg.setBoneList(&f.bones);
    f.dlg.show();
    // Name, parent and one translation component are edited with no Apply, so OK alone has to
    // write them.
    f.select(2);
    child<QLineEdit>(f.dlg, "lineEditNodeName")->setText(QStringLiteral("Tail"));
    f.setParent(1);
    child<QDoubleSpinBox>(f.dlg, "doubleSpinBoxTranslationZ")->setValue(4.125);
    child<QPushButton>(f.dlg, "pushButtonOK")->click();
    QCOMPARE(f.dlg.result(), int(QDialog::Accepted));
    QCOMPARE(f.bones[2]->NodeName, QStringLiteral("Tail"));
    QCOMPARE(f.bones[2]->ParentIndex, 1);
    QCOMPARE(f.bones[2]->Translation, (Vec3{0, 0, 4.125}));
    QVERIFY(f.dlg.isModified());
}

void TestBoneNodesDialog::closingDropsUnappliedEdits_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("Cancel") << int(ByCancel);
    QTest::newRow("Escape") << int(ByEscape);
    QTest::newRow("close button") << int(ByCloseButton);
}

void TestBoneNodesDialog::closingDropsUnappliedEdits()
{
    QFETCH(int, how);
    Fixture f;
    f.bones = bonesWithParents({-1, 0, 1});
    f.dlg.setBoneList(&f.bones);
    f.dlg.show();
    // The window must be up before Escape is sent to it or it is closed.
    QVERIFY(QTest::qWaitForWindowExposed(&f.dlg));

    // Applied: stays.
    f.select(1);
    child<QLineEdit>(f.dlg, "lineEditNodeName")->setText(QStringLiteral("Applied"));
    f.apply();
    // Not applied: dropped.
    f.select(2);
    child<QLineEdit>(f.dlg, "lineEditNodeName")->setText(QStringLiteral("Dropped"));
    f.setParent(-1);
    child<QDoubleSpinBox>(f.dlg, "doubleSpinBoxRotationX")->setValue(45);

    if (how == ByCancel)
        child<QPushButton>(f.dlg, "pushButtonCancel")->click();
    else if (how == ByEscape)
        QTest::keyClick(&f.dlg, Qt::Key_Escape);
    else
        f.dlg.close();
    // The three ways of closing must end with the same result.
    QCOMPARE(f.dlg.result(), int(QDialog::Rejected));
    QVERIFY(!f.dlg.isVisible());

    // Apply writes straight into the list, so closing does not take it back.
    QCOMPARE(f.bones[1]->NodeName, QStringLiteral("Applied"));
    QCOMPARE(f.bones[2]->NodeName, QStringLiteral("B2"));
    QCOMPARE(f.bones[2]->ParentIndex, 1);
    QCOMPARE(f.bones[2]->Rotation, (Vec3{0, 0, 0}));
    // The flag stays set because of the applied rename, although the later edits were dropped.
    QVERIFY(f.dlg.isModified());

    // Reopened, the form shows the stored bone and OK writes nothing stale.
    f.dlg.show();
    QCOMPARE(f.text("lineEditNodeName"), QStringLiteral("B2"));
    QCOMPARE(f.text("lineEditParentID"), QStringLiteral("1"));
    QCOMPARE(child<QDoubleSpinBox>(f.dlg, "doubleSpinBoxRotationX")->value(), 0.0);
    // If a dropped edit were still pending, OK would write it to slot 2 here.
    child<QPushButton>(f.dlg, "pushButtonOK")->click();
    QCOMPARE(f.bones[2]->NodeName, QStringLiteral("B2"));
    QCOMPARE(f.bones[2]->ParentIndex, 1);
}

void TestBoneNodesDialog::deleteAllNodes()
{
    // Stands in for the message boxes, so it has to exist before the button is clicked. It records
    // each prompt and answers from its queue; with nothing queued, the default button counts.
    ScriptedPrompter prompts;
    Fixture f;
    f.bones = bonesWithParents({-1, 0});
    f.dlg.setBoneList(&f.bones);
    f.dlg.show();

    // No is the default: nothing happens.
    child<QPushButton>(f.dlg, "pushButtonDeleteAllNodes")->click();
    QCOMPARE(prompts.last().kind, QStringLiteral("question"));
    QCOMPARE(prompts.last().title, QStringLiteral("Delete Skeleton"));
    QCOMPARE(prompts.last().text, QStringLiteral("This operation cannot be undone. Would you like to proceed?"));
    QCOMPARE(f.bones.size(), size_t(2));
    QVERIFY(f.dlg.isVisible());
    QVERIFY(f.dlg.hasBoneList());

    // Queued before the click, because the question is asked and answered during it.
    prompts.buttons.enqueue(QMessageBox::Yes);
    child<QPushButton>(f.dlg, "pushButtonDeleteAllNodes")->click();
    // The caller's own list is emptied, not just the view of it.
    QVERIFY(f.bones.empty());
    QCOMPARE(f.skeleton.count(), 0);
    QCOMPARE(f.dlg.result(), int(QDialog::Accepted));
    QVERIFY(!f.dlg.isVisible());
    QVERIFY(f.dlg.isModified());
    // An empty list is no skeleton, so the link goes too, while the dialog still reports a change.
    QVERIFY(!f.dlg.hasBoneList());
    QCOMPARE(f.tree()->topLevelItemCount(), 0);
}

void TestBoneNodesDialog::clearBonesWithoutDeletion()
{
    Fixture f;
    f.bones = {bone("Hip", 0, -1, {1, 2, 3}, {4, 5, 6}, {7, 8, 9})};
    const BoneSlots before = f.bones;
    f.dlg.setBoneList(&f.bones);
    // With false, the dialog forgets the list and clears its form but leaves the bones as they
    // are.
    f.dlg.clearBones(false);
    QVERIFY(f.bones == before);
    QVERIFY(!f.dlg.hasBoneList());
    QCOMPARE(f.skeleton.count(), 0);
    QCOMPARE(f.tree()->topLevelItemCount(), 0);
    QVERIFY(f.text("lineEditNodeName").isEmpty());
    QVERIFY(f.text("lineEditNodeID").isEmpty());
    QVERIFY(f.text("lineEditParentID").isEmpty());
    // Even None is gone, unlike after a list is loaded.
    QCOMPARE(child<QComboBox>(f.dlg, "comboBoxParentNode")->count(), 0);
    for (int c = 0; c < 9; ++c)
        QCOMPARE(child<QDoubleSpinBox>(f.dlg, kSpinNames[c])->value(), c < 6 ? 0.0 : 1.0);

    // Without a link, clearing again, Apply and OK touch nothing.
    f.dlg.clearBones(true);
    // The call above asks for deletion, but the link was already dropped, so there is no list left
    // for it to empty.
    QVERIFY(f.bones == before);
    f.apply();
    child<QPushButton>(f.dlg, "pushButtonOK")->click();
    QVERIFY(f.bones == before);
}

// The dialog needs widgets and therefore a full QApplication, unlike a test of plain code.
QTEST_MAIN(TestBoneNodesDialog)
#include "test_bone_nodes_dialog.moc"
