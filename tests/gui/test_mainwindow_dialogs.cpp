// The dialogs the main window runs: Add and Edit of a material, "Manage
// Parameters" (the material groups dialog, kept across openings, replaced by
// a loaded polygon set, discarded by a polygon reset) and "Manage List" (the
// bone nodes dialog, linked to the list's bones and comboBoxSkeleton), each
// judged by what the window holds afterwards.
#include "test_mainwindow_support.h"

#include "dialogs/dlg_bone_nodes.h"
#include "dialogs/dlg_material.h"
#include "dialogs/dlg_material_groups.h"
#include "dialogs/dlg_polygon_ranges.h"
#include "plc/plc_writer.h"

#include <QDoubleSpinBox>
#include <QPointer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using Button = QMessageBox::StandardButton;

namespace {

// How a modal run ended.
enum class Modal {
    NotOpened,   // no dialog of that class came up
    Closed,      // the answer ended it
    StayedOpen,  // the answer left it open (a refused OK); the test rejected it
};

// Presses `trigger` and runs `answer` on the dialog of class T once it runs
// modally. A dialog the answer leaves open is rejected so no test can hang.
template <typename T>
Modal whileModal(const std::function<void()> &trigger, const std::function<void(T *)> &answer)
{
    // The result is shared between this function and the timer's handler. The handler can outlive
    // the call, because its timer is only destroyed when a later event loop handles deleteLater,
    // so it must not refer to a local variable of this frame.
    auto result = std::make_shared<Modal>(Modal::NotOpened);
    QPointer<QTimer> timer = new QTimer;
    // With an interval of 0 the timer fires whenever an event loop is idle, so it polls inside the
    // nested loop that the modal dialog runs while `trigger` is still blocked.
    timer->setInterval(0);
    QTimer *raw = timer.data();
    QObject::connect(raw, &QTimer::timeout, [raw, answer, result] {
        // Only the topmost modal widget counts. While there is none, or one of another class, the
        // handler returns and the timer keeps polling; a dialog that is active but not yet shown
        // is also left for a later tick.
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // The timer stops before `answer` runs, since `answer` may itself spin an event loop, as
        // addRange does with a second dialog. A timer still running could call `answer` again from
        // inside itself.
        raw->stop();
        // This code runs inside the timer's own timeout signal, so the timer cannot be deleted
        // directly: that would destroy the sender and the running handler with its captures.
        raw->deleteLater();
        // The guard turns null if the answer causes the dialog to be deleted, which keeps the
        // visibility check below from touching a dead object.
        QPointer<T> guard(dialog);
        // A QVERIFY or QCOMPARE that fails in `answer` returns from `answer` alone. The dialog is
        // then usually still open, gets rejected below and yields StayedOpen, so a caller that
        // expects Closed fails too instead of hanging.
        answer(dialog);
        *result = Modal::Closed;
        // Visibility decides how the run ended, not deletion, because some dialogs are kept and
        // merely hidden when they finish. The reject() also ends the dialog's event loop, which
        // lets `trigger` return.
        if (guard && guard->isVisible()) {
            *result = Modal::StayedOpen;
            guard->reject();
        }
    });
    // The timer has to run before `trigger`, which does not return until the modal dialog has
    // finished.
    timer->start();
    trigger();
    // If no dialog came up, the timer is still active and would answer the next dialog of this
    // class in the same test, so it is deleted here. In the other cases deleteLater has already
    // been requested for it.
    if (*result == Modal::NotOpened)
        delete timer.data();
    return *result;
}

// Works only for dialogs whose buttons sit in a box named "buttonBox". The bone nodes dialog is
// confirmed through its own "pushButtonOK" instead.
QPushButton *okButton(QDialog *dialog)
{
    return child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok);
}

// Same condition as okButton; rejectBy is the helper that also copes with a dialog without such a
// box.
QPushButton *cancelButton(QDialog *dialog)
{
    return child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel);
}

// ---- materials ----------------------------------------------------------------------

struct MaterialForm {
    QString name;
    std::array<int, 3> color{0, 0, 0};
    // The check state of the group box, held apart from the texture name and UV set, so a form can
    // carry a name for a map that is switched off. Only the check state should decide whether the
    // material gets the map.
    bool diffuse = false;
    QString diffuseName;
    int diffuseUV = 0;
    bool normal = false;
    QString normalName;
    int normalUV = 0;
};

// Reads the live widgets by object name, so it has to run inside the answer of a modal run, while
// the dialog exists.
MaterialForm readForm(DlgMaterial *d)
{
    MaterialForm f;
    f.name = child<QLineEdit>(d, "lineEditMaterialName")->text();
    f.color = {child<QSpinBox>(d, "spinBoxRed")->value(), child<QSpinBox>(d, "spinBoxGreen")->value(),
               child<QSpinBox>(d, "spinBoxBlue")->value()};
    f.diffuse = child<QGroupBox>(d, "groupBoxDiffuse")->isChecked();
    f.diffuseName = child<QLineEdit>(d, "lineEditDiffuseName")->text();
    f.diffuseUV = child<QSpinBox>(d, "spinUVSetDiffuse")->value();
    f.normal = child<QGroupBox>(d, "groupBoxNormal")->isChecked();
    f.normalName = child<QLineEdit>(d, "lineEditNormalName")->text();
    f.normalUV = child<QSpinBox>(d, "spinUVSetNormal")->value();
    return f;
}

// Sets every field whatever the check states are. The setters also work on the disabled children
// of an unchecked group box, so a test can leave text behind in a map that is off.
void writeForm(DlgMaterial *d, const MaterialForm &f)
{
    child<QLineEdit>(d, "lineEditMaterialName")->setText(f.name);
    child<QSpinBox>(d, "spinBoxRed")->setValue(f.color[0]);
    child<QSpinBox>(d, "spinBoxGreen")->setValue(f.color[1]);
    child<QSpinBox>(d, "spinBoxBlue")->setValue(f.color[2]);
    child<QGroupBox>(d, "groupBoxDiffuse")->setChecked(f.diffuse);
    child<QLineEdit>(d, "lineEditDiffuseName")->setText(f.diffuseName);
    child<QSpinBox>(d, "spinUVSetDiffuse")->setValue(f.diffuseUV);
    child<QGroupBox>(d, "groupBoxNormal")->setChecked(f.normal);
    child<QLineEdit>(d, "lineEditNormalName")->setText(f.normalName);
    child<QSpinBox>(d, "spinUVSetNormal")->setValue(f.normalUV);
}

// Presses Add or Edit, fills the material dialog with `form` and presses OK
// (or Cancel). `seen` receives what the dialog showed when it opened.
Modal runMaterialDialog(WindowFixture &f, const char *button, const MaterialForm &form, bool ok = true,
                        MaterialForm *seen = nullptr)
{
    // The click blocks until the dialog ends, so everything the test wants from the dialog has to
    // happen in the answer passed with it.
    return whileModal<DlgMaterial>([&] { f.click(button); },
                                   [&](DlgMaterial *d) {
                                       // The snapshot must come before writeForm, which overwrites
                                       // all the fields it reads.
                                       if (seen)
                                           *seen = readForm(d);
                                       writeForm(d, form);
                                       (ok ? okButton(d) : cancelButton(d))->click();
                                   });
}

// No maps and always the color {1, 2, 3}. Two calls with the same name therefore give equal forms,
// which is how a test confirms an edit without changing anything.
MaterialForm plainMaterial(const QString &name) { return MaterialForm{name, {1, 2, 3}, false, {}, 0, false, {}, 0}; }

void addMaterial(WindowFixture &f, const QString &name)
{
    // On a failure QCOMPARE returns from this helper only; the calling test is marked as failed
    // but goes on with its next line.
    QCOMPARE(runMaterialDialog(f, "pushButtonMaterialAdd", plainMaterial(name)), Modal::Closed);
}

// Builds the expected value for comparisons with the stored materials. An empty optional (`{}` at
// the call) stands for a map that is absent, which differs from a map with an empty name.
MaterialInfo materialInfo(const QString &name, std::array<int, 3> color, std::optional<TextureMapInfo> diffuse,
                          std::optional<TextureMapInfo> normal)
{
    MaterialInfo m;
    m.MaterialName = name;
    m.Color = color;
    m.DiffuseMap = std::move(diffuse);
    m.NormalMap = std::move(normal);
    return m;
}

// A mesh in the list and a save, so that isListSaved is true and the list
// has content the close question cares about.
void addMeshAndSave(WindowFixture &f, const char *file = "saved.plc")
{
    f.setShared();
    f.click("pushButtonParamAdd");
    // The file name is queued before the save, so that an answer is waiting when the save asks for
    // one.
    f.prompts.fileNames.enqueue(f.appDir.filePath(QString::fromLatin1(file)));
    QVERIFY(f.w().saveParameterList());
    QVERIFY(f.w().isListSaved());
}

// ---- material groups ------------------------------------------------------------------

DlgMaterialGroups *groupsDialog(WindowFixture &f) { return f.window->findChild<DlgMaterialGroups *>(); }

// Inside an open material groups dialog: Add with the given end and material.
void addRange(DlgMaterialGroups *d, int end, int material, QStringList *materialsSeen = nullptr)
{
    // A modal run nested in another one: this is called from the answer of a groups dialog, whose
    // own timer has already stopped, so only the inner timer is polling now.
    const Modal m = whileModal<DlgPolygonRanges>(
        [d] { child<QPushButton>(d, "pushButtonRangeAdd")->click(); },
        [&](DlgPolygonRanges *r) {
            // The names offered are collected before anything is chosen. The list is cleared
            // first, so one variable can serve several calls.
            auto *combo = child<QComboBox>(r, "comboBoxMaterial");
            if (materialsSeen) {
                materialsSeen->clear();
                for (int i = 0; i < combo->count(); ++i)
                    materialsSeen->append(combo->itemText(i));
            }
            // Only the end is entered; the start follows from the ranges already there. Ends of 10
            // and then 25 are listed as 0-10 and 10-25.
            child<QSpinBox>(r, "spinBoxEnd")->setValue(end);
            combo->setCurrentIndex(material);
            okButton(r)->click();
        });
    QCOMPARE(m, Modal::Closed);
}

// A click on a checkable group box's check mark, as the user makes it.
void toggle(QGroupBox *box) { QTest::keyClick(box, Qt::Key_Space); }

// Each entry has the form group, range and material name, for example "MG1|10-25|Cloth". Comparing
// these texts checks the numbering, the bounds and the material in one go.
QStringList rangeEntries(DlgMaterialGroups *d)
{
    auto *combo = child<QComboBox>(d, "comboBoxRangeList");
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

// The tool button reacts only while "groupBoxMaterialGroups" is checked, and the window refuses to
// open the dialog without a material. A test has to arrange both, or it gets NotOpened.
Modal manageParameters(WindowFixture &f, const std::function<void(DlgMaterialGroups *)> &answer)
{
    return whileModal<DlgMaterialGroups>([&] { f.get<QToolButton>("toolButtonMaterialGroupInfo")->click(); },
                                         answer);
}

// The ways a run of a dialog can be rejected.
enum class Reject { CancelButton, Escape, CloseButton };

void rejectBy(QDialog *d, Reject how)
{
    // The three ways reach the dialog by different routes: a button's click handler, the key
    // handling of QDialog, and a close event. A rollback tied to only one of them would pass one
    // case and fail the others.
    switch (how) {
    case Reject::CancelButton:
        // findChild is used here because a null result is expected: it selects the branch for
        // dialogs that have a separate cancel button.
        if (auto *box = d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")))
            box->button(QDialogButtonBox::Cancel)->click();
        else
            child<QPushButton>(d, "pushButtonCancel")->click();
        break;
    case Reject::Escape: QTest::keyClick(d, Qt::Key_Escape); break;
    case Reject::CloseButton: d->close(); break;
    }
}

// ---- bones ------------------------------------------------------------------------------

BoneNode bone(const QString &name, int index, int parent, Vec3 t = {0, 0, 0}, Vec3 r = {0, 0, 0},
              Vec3 s = {1, 1, 1})
{
    // The arguments follow the member order: name, index, parent, translation, rotation, scale. A
    // parent of -1 makes the bone a root, and the default scale is 1 on each axis.
    return BoneNode{name, index, parent, t, r, s};
}

// The order of the vector becomes the slot order in BoneNodeList. Parents are given as slots, so a
// bone's index should equal its position here.
ParameterList listWithBones(const std::vector<BoneNode> &bones)
{
    ParameterList list;
    list.SharedSource = QStringLiteral("/data/a.bin");
    for (const BoneNode &b : bones)
        list.BoneNodeList.emplace_back(b);
    return list;
}

// Takes the list through a real file: the writer stores it in the fixture's directory and the
// window reads it back. What the tests see afterwards has therefore passed through both the writer
// and the reader.
bool openList(WindowFixture &f, const ParameterList &list, const QString &name)
{
    const QString path = f.appDir.filePath(name);
    QString error;
    // A write error is printed and turned into false, so the QVERIFY around the call fails with
    // the reason in the log and the window never tries to open the file.
    if (!plc::writeParameterList(path, list, plc::PlcWriteOptions(), &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    return f.w().openParameterList(path);
}

// Root A (slot 0) with child B (slot 1).
ParameterList twoBones()
{
    // A has a different number in each part of its translation and rotation, so a mixed-up axis
    // would show. B starts with rotation {0, 0, 0}, which makes a change to a single axis easy to
    // check.
    return listWithBones({bone(QStringLiteral("A"), 0, -1, {1, 2, 3}, {10, 20, 30}, {1, 1, 1}),
                          bone(QStringLiteral("B"), 1, 0, {4, 5, 6}, {0, 0, 0}, {2, 2, 2})});
}

const BoneNode &storedBone(WindowFixture &f, int slot)
{
    // A slot is a position in BoneNodeList. Renaming or reparenting a bone in the dialog does not
    // move it, so a test can use the same slot before and after an edit.
    return *f.w().parameterList().BoneNodeList.at(size_t(slot));
}

// Selects the tree item by the slot stored in its user data and not by its text, because tests
// rename bones and move them in the tree. If no item has the slot, the selection stays as it was.
void showSlot(DlgBoneNodes *d, int slot)
{
    auto *tree = child<QTreeWidget>(d, "treeWidget");
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == slot)
            tree->setCurrentItem(*it);
}

// The iterator walks depth first, each parent before its children, so the order reflects the tree
// and not the slots. With A (slot 0) below Spine (slot 1), the result would be Spine, A.
QStringList treeNames(DlgBoneNodes *d)
{
    QStringList names;
    for (QTreeWidgetItemIterator it(child<QTreeWidget>(d, "treeWidget")); *it; ++it)
        names.append((*it)->text(0));
    return names;
}

// Needs a skeleton linked to the dialog. Otherwise the window shows a message and the run ends as
// NotOpened without calling `answer`.
Modal manageList(WindowFixture &f, const std::function<void(DlgBoneNodes *)> &answer)
{
    return whileModal<DlgBoneNodes>([&] { f.click("pushButtonSkeletonManage"); }, answer);
}

}  // namespace

// Each test builds its own WindowFixture, so no window, list or recorded prompt carries over from
// one test to the next. Most steps have the same shape: run a dialog through one of the helpers,
// then compare the parameter list, the combo boxes and the saved state of the window with what
// that ending should leave.
class TestMainWindowDialogs : public QObject {
    Q_OBJECT

private slots:
    void materialAdd();
    void materialAddRefusedOrCancelled();
    void materialEdit();
    void materialEditRefusals();
    void materialNamesFollowTheCombo();
    void materialChangesMarkTheListUnsaved();

    void manageParametersNeedsAMaterial();
    void manageParametersCommits();
    // Qt Test finds this by the "_data" suffix and uses it as the table for the test of the same
    // name, which then runs once per row. Renaming one of the two means renaming the other.
    void manageParametersRollsBack_data();
    void manageParametersRollsBack();
    void loadedPolygonSetReplacesTheDialog();
    void polygonResetDiscardsTheDialog();

    void manageListWithoutSkeleton();
    void boneEditsReachListAndCombo();
    void manageListEndings_data();
    void manageListEndings();
    void deleteAllNodes();
    void openingAnotherListRelinks();
    void boneDialogHelpers();
};

// ---- materials ----------------------------------------------------------------------

void TestMainWindowDialogs::materialAdd()
{
    WindowFixture f;
    MaterialForm seen;
    // The diffuse map is on and the normal map off; the next material has it the other way round,
    // so each map is seen both present and absent.
    MaterialForm skin{QStringLiteral("Skin"), {10, 20, 30}, true, QStringLiteral("skin.png"), 1, false, {}, 0};
    QCOMPARE(runMaterialDialog(f, "pushButtonMaterialAdd", skin, true, &seen), Modal::Closed);
    QVERIFY(seen.name.isEmpty());  // a fresh dialog for every Add
    QVERIFY(!seen.diffuse && !seen.normal);

    // The diffuse box is off although a name and UV set 4 are filled in. The expected material
    // below has no diffuse map, so leftover text in an unchecked box must not create one.
    MaterialForm cloth{QStringLiteral("Cloth"), {0, 0, 255}, false, QStringLiteral("ignored.png"), 4, true,
                       QStringLiteral("cloth_n.png"), 2};
    QCOMPARE(runMaterialDialog(f, "pushButtonMaterialAdd", cloth, true, &seen), Modal::Closed);
    QVERIFY(seen.name.isEmpty());

    const std::vector<MaterialInfo> expected{
        materialInfo(QStringLiteral("Skin"), {10, 20, 30}, TextureMapInfo{QStringLiteral("skin.png"), 1}, {}),
        materialInfo(QStringLiteral("Cloth"), {0, 0, 255}, {}, TextureMapInfo{QStringLiteral("cloth_n.png"), 2})};
    // Compares whole materials in order, so a swapped color channel or UV set fails here as well
    // as a missing map.
    QCOMPARE(f.w().parameterList().Materials, expected);
    QCOMPARE(f.items("comboBoxMaterialList"), (QStringList{QStringLiteral("Skin"), QStringLiteral("Cloth")}));
    QCOMPARE(f.get<QComboBox>("comboBoxMaterialList")->currentIndex(), 1);  // the new one is selected
    QVERIFY(f.prompts.calls.isEmpty());
    QVERIFY(f.digest().isEmpty());
}

void TestMainWindowDialogs::materialAddRefusedOrCancelled()
{
    WindowFixture f;
    // An empty name is refused by the dialog: it stays open and nothing is added.
    MaterialForm unnamed = plainMaterial(QString());
    unnamed.diffuse = true;  // and an empty diffuse name: only the name is reported
    QCOMPARE(runMaterialDialog(f, "pushButtonMaterialAdd", unnamed), Modal::StayedOpen);
    // Exactly one warning, although two names are empty: the check stops at the material name and
    // does not go on to the diffuse name.
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().kind, QStringLiteral("warning"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Warning"));
    QCOMPARE(f.prompts.last().text, QStringLiteral("Please specify the material name!"));
    QVERIFY(f.w().parameterList().Materials.empty());
    QCOMPARE(f.get<QComboBox>("comboBoxMaterialList")->count(), 0);

    // The form is valid this time, so nothing but the Cancel can be the reason that no material is
    // added.
    QCOMPARE(runMaterialDialog(f, "pushButtonMaterialAdd", plainMaterial(QStringLiteral("Skin")), false),
             Modal::Closed);
    QVERIFY(f.w().parameterList().Materials.empty());
    QCOMPARE(f.get<QComboBox>("comboBoxMaterialList")->count(), 0);
    // Neither a refused OK nor a cancel may mark the list as changed.
    QVERIFY(f.w().isListSaved());
}

void TestMainWindowDialogs::materialEdit()
{
    WindowFixture f;
    addMaterial(f, QStringLiteral("Skin"));
    MaterialForm cloth{QStringLiteral("Cloth"), {7, 8, 9}, false, {}, 0, true, QStringLiteral("n.png"), 2};
    QCOMPARE(runMaterialDialog(f, "pushButtonMaterialAdd", cloth), Modal::Closed);
    // A copy taken before the edit, used below to show that editing the second material leaves the
    // first one alone.
    const MaterialInfo skin = f.w().parameterList().Materials[0];

    // Edit works on the selected material and opens showing it.
    f.get<QComboBox>("comboBoxMaterialList")->setCurrentIndex(1);
    MaterialForm seen;
    // Switches the maps over: diffuse goes on, normal goes off but keeps its old name and UV set
    // 2. The stored normal map must still disappear, since the check state decides and not the
    // text.
    MaterialForm leather{QStringLiteral("Leather"), {70, 80, 90}, true, QStringLiteral("d.png"), 3, false,
                         QStringLiteral("n.png"), 2};
    QCOMPARE(runMaterialDialog(f, "pushButtonMaterialEdit", leather, true, &seen), Modal::Closed);
    // The values seen at opening are those of Cloth at index 1, which shows that the dialog was
    // filled from the combo box's current item and not from the first material.
    QCOMPARE(seen.name, QStringLiteral("Cloth"));
    QCOMPARE(seen.color, (std::array<int, 3>{7, 8, 9}));
    QVERIFY(!seen.diffuse);
    QVERIFY(seen.normal);
    QCOMPARE(seen.normalName, QStringLiteral("n.png"));
    QCOMPARE(seen.normalUV, 2);

    // The checked map is created, the unchecked one removed.
    QCOMPARE(f.w().parameterList().Materials[1],
             materialInfo(QStringLiteral("Leather"), {70, 80, 90}, TextureMapInfo{QStringLiteral("d.png"), 3}, {}));
    QCOMPARE(f.w().parameterList().Materials[0], skin);
    QCOMPARE(f.items("comboBoxMaterialList"), (QStringList{QStringLiteral("Skin"), QStringLiteral("Leather")}));
    // Renaming the entry must not move the selection, or the next Edit would open another
    // material.
    QCOMPARE(f.get<QComboBox>("comboBoxMaterialList")->currentIndex(), 1);

    // Cancel changes nothing.
    const std::vector<MaterialInfo> before = f.w().parameterList().Materials;
    QCOMPARE(runMaterialDialog(f, "pushButtonMaterialEdit", plainMaterial(QStringLiteral("Other")), false, &seen),
             Modal::Closed);
    // The dialog opens with the values of the previous OK, so that edit reached the material and
    // not just the combo box text. The name "Other" typed in this run must not appear anywhere.
    QCOMPARE(seen.name, QStringLiteral("Leather"));
    QVERIFY(seen.diffuse);
    QCOMPARE(f.w().parameterList().Materials, before);
    QCOMPARE(f.items("comboBoxMaterialList"), (QStringList{QStringLiteral("Skin"), QStringLiteral("Leather")}));
    QVERIFY(f.prompts.calls.isEmpty());
}

void TestMainWindowDialogs::materialEditRefusals()
{
    WindowFixture f;
    // With no material the window answers with a message instead of the dialog, so the form with
    // the name "X" is never written anywhere.
    QCOMPARE(runMaterialDialog(f, "pushButtonMaterialEdit", plainMaterial(QStringLiteral("X"))), Modal::NotOpened);
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().kind, QStringLiteral("information"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Info"));
    QCOMPARE(f.prompts.last().text, QStringLiteral("No material in list!"));

    // An edit that clears the name is refused; the material keeps its name.
    addMaterial(f, QStringLiteral("Skin"));
    // Drops the earlier information prompt and whatever the Add recorded, so that last() below can
    // only be the refusal of this edit.
    f.prompts.clear();
    QCOMPARE(runMaterialDialog(f, "pushButtonMaterialEdit", plainMaterial(QString())), Modal::StayedOpen);
    QCOMPARE(f.prompts.last().text, QStringLiteral("Please specify the material name!"));
    QCOMPARE(f.w().parameterList().Materials[0].MaterialName, QStringLiteral("Skin"));
    QCOMPARE(f.items("comboBoxMaterialList"), QStringList{QStringLiteral("Skin")});
}

void TestMainWindowDialogs::materialNamesFollowTheCombo()
{
    WindowFixture f;
    addMaterial(f, QStringLiteral("Skin"));
    f.get<QGroupBox>("groupBoxMaterialGroups")->setChecked(true);  // enables "Manage Parameters"
    // The first opening creates the dialog, and even a cancelled run leaves it behind as a hidden
    // child of the window. The rest of the test depends on that instance.
    QCOMPARE(manageParameters(f, [](DlgMaterialGroups *d) { rejectBy(d, Reject::CancelButton); }), Modal::Closed);
    // A plain pointer is enough here, because adding, editing and deleting materials keeps the
    // dialog. Loading a polygon set or resetting the polygon panel would delete it.
    DlgMaterialGroups *groups = groupsDialog(f);
    QVERIFY(groups);
    QCOMPARE(groups->materialNames(), f.items("comboBoxMaterialList"));

    // Add, edit and delete keep the names handed to the kept dialog equal to
    // the combo box items, and the next opening offers them to a new range.
    addMaterial(f, QStringLiteral("Cloth"));
    // The dialog is hidden at this point, so the window must hand over the new names at once and
    // not only at the next opening.
    QCOMPARE(groups->materialNames(), (QStringList{QStringLiteral("Skin"), QStringLiteral("Cloth")}));
    f.get<QComboBox>("comboBoxMaterialList")->setCurrentIndex(0);
    QCOMPARE(runMaterialDialog(f, "pushButtonMaterialEdit", plainMaterial(QStringLiteral("Hide"))), Modal::Closed);
    QCOMPARE(groups->materialNames(), (QStringList{QStringLiteral("Hide"), QStringLiteral("Cloth")}));

    QStringList offered;
    QCOMPARE(manageParameters(f,
                              [&](DlgMaterialGroups *d) {
                                  // The cancelled first run committed no groups.
                                  QVERIFY(!child<QGroupBox>(d, "groupBoxByRanges")->isChecked());
                                  // Switches the ranges on, since the cancelled first run went
                                  // back to no groups at all.
                                  toggle(child<QGroupBox>(d, "groupBoxByRanges"));
                                  // End 4 with material index 1 gives the entry "MG0|0-4|Cloth":
                                  // index 1 is Cloth, because Hide took over the place of Skin at
                                  // index 0.
                                  addRange(d, 4, 1, &offered);
                                  QCOMPARE(rangeEntries(d), QStringList{QStringLiteral("MG0|0-4|Cloth")});
                                  rejectBy(d, Reject::CancelButton);
                              }),
             Modal::Closed);
    QCOMPARE(offered, (QStringList{QStringLiteral("Hide"), QStringLiteral("Cloth")}));

    f.get<QComboBox>("comboBoxMaterialList")->setCurrentIndex(0);
    // Deleting a material asks first, so the Yes has to be queued before the click.
    f.prompts.buttons.enqueue(Button::Yes);
    f.click("pushButtonMaterialDelete");
    QCOMPARE(f.items("comboBoxMaterialList"), QStringList{QStringLiteral("Cloth")});
    QCOMPARE(groups->materialNames(), QStringList{QStringLiteral("Cloth")});
}

void TestMainWindowDialogs::materialChangesMarkTheListUnsaved()
{
    WindowFixture f;
    addMeshAndSave(f);

    addMaterial(f, QStringLiteral("Skin"));
    QVERIFY(!f.w().isListSaved());
    // The Add left the list unsaved; this second save brings it back to a saved state, so that the
    // next checks start from true.
    f.prompts.fileNames.enqueue(f.appDir.filePath(QStringLiteral("saved.plc")));
    QVERIFY(f.w().saveParameterList());

    // An edit confirmed without a change, and a cancelled one, leave it saved.
    QCOMPARE(runMaterialDialog(f, "pushButtonMaterialEdit", plainMaterial(QStringLiteral("Skin"))), Modal::Closed);
    QVERIFY(f.w().isListSaved());
    // The form holds a new name, so if a cancel let anything through, the list would no longer
    // count as saved.
    QCOMPARE(runMaterialDialog(f, "pushButtonMaterialEdit", plainMaterial(QStringLiteral("Hide")), false),
             Modal::Closed);
    QVERIFY(f.w().isListSaved());

    // Differs from the stored material in its color alone, which shows that a change outside the
    // name is noticed too.
    MaterialForm red = plainMaterial(QStringLiteral("Skin"));
    red.color = {255, 0, 0};
    QCOMPARE(runMaterialDialog(f, "pushButtonMaterialEdit", red), Modal::Closed);
    QVERIFY(!f.w().isListSaved());

    // So closing now asks to save.
    f.prompts.clear();
    f.w().close();
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().text, QStringLiteral("The parameter list has been modified. Would you like to save it?"));
}

// ---- material groups ------------------------------------------------------------------

void TestMainWindowDialogs::manageParametersNeedsAMaterial()
{
    WindowFixture f;
    // With the box checked the button is enabled, so the missing material is the only thing left
    // that can keep the dialog from opening.
    f.get<QGroupBox>("groupBoxMaterialGroups")->setChecked(true);
    QCOMPARE(manageParameters(f, [](DlgMaterialGroups *d) { d->reject(); }), Modal::NotOpened);
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().kind, QStringLiteral("information"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Warning"));
    QCOMPARE(f.prompts.last().text, QStringLiteral("No material in list!"));
    // The refusal comes before the dialog is created, so nothing is left behind in the window.
    QVERIFY(!groupsDialog(f));
    QCOMPARE(f.get<QComboBox>("comboBoxMaterialGroupInfoType")->count(), 0);
}

void TestMainWindowDialogs::manageParametersCommits()
{
    WindowFixture f;
    f.setShared();
    addMaterial(f, QStringLiteral("Skin"));
    addMaterial(f, QStringLiteral("Cloth"));
    f.get<QGroupBox>("groupBoxMaterialGroups")->setChecked(true);
    auto *type = f.get<QComboBox>("comboBoxMaterialGroupInfoType");

    // Ranges: OK gives "ByRange" and the polygon set carries exactly the ranges shown.
    QPointer<DlgMaterialGroups> first;
    QCOMPARE(manageParameters(f,
                              [&](DlgMaterialGroups *d) {
                                  // Remembers the instance, so the next opening can show that it
                                  // is the same object and not a new one with equal content.
                                  first = d;
                                  // The window must be the parent: groupsDialog and the checks on
                                  // the number of dialogs search among its children.
                                  QCOMPARE(d->parentWidget(), static_cast<QWidget *>(f.window.get()));
                                  addRange(d, 10, 0);
                                  addRange(d, 25, 1);
                                  okButton(d)->click();
                              }),
             Modal::Closed);
    QCOMPARE(f.items("comboBoxMaterialGroupInfoType"), QStringList{QStringLiteral("ByRange")});
    QCOMPARE(type->currentIndex(), 0);
    std::optional<PolygonParamSet> set = f.w().composePolygonSetFromPanel();
    QVERIFY(set);
    QCOMPARE(set->MaterialGroupInfoType, MaterialGroupInfoType::ByPolygonRange);
    // The stored numbers are the ends of the ranges and not their lengths: 0-10 and 10-25 give
    // {10, 25}, not {10, 15}. MaterialIDs runs parallel to it, with one material for each range.
    QCOMPARE(set->PolygonRange, (std::vector<std::int64_t>{10, 25}));
    QCOMPARE(set->MaterialIDs, (std::vector<int>{0, 1}));
    QVERIFY(!set->PolygonMaterialIndex);

    // The same dialog comes back with its committed state; an index stream
    // replaces the ranges.
    QCOMPARE(manageParameters(f,
                              [&](DlgMaterialGroups *d) {
                                  QCOMPARE(d, first.data());
                                  QCOMPARE(rangeEntries(d), (QStringList{QStringLiteral("MG0|0-10|Skin"),
                                                                         QStringLiteral("MG1|10-25|Cloth")}));
                                  // The two group boxes exclude each other: checking this one
                                  // clears the ranges box, as the next line confirms.
                                  toggle(child<QGroupBox>(d, "groupBoxByIndex"));
                                  QVERIFY(!child<QGroupBox>(d, "groupBoxByRanges")->isChecked());
                                  child<QSpinBox>(d, "spinBoxIndexCount")->setValue(0x30);
                                  child<QSpinBox>(d, "spinBoxIndexAddress")->setValue(0x1000);
                                  child<QComboBox>(d, "comboBoxIndexType")->setCurrentText(QStringLiteral("UINT16"));
                                  okButton(d)->click();
                              }),
             Modal::Closed);
    QCOMPARE(f.items("comboBoxMaterialGroupInfoType"), QStringList{QStringLiteral("ByIndex")});
    set = f.w().composePolygonSetFromPanel();
    QVERIFY(set);
    QCOMPARE(set->MaterialGroupInfoType, MaterialGroupInfoType::ByPolygonMaterialIndex);
    QVERIFY(set->PolygonMaterialIndex);
    QCOMPARE(*set->PolygonMaterialIndex, (IndexStreamRecord{0x30, 0x1000, IndexType::UINT16}));
    // Committing an index stream also drops the ranges of the first commit, so a polygon set never
    // carries both kinds at once here.
    QVERIFY(set->PolygonRange.empty());
    QVERIFY(set->MaterialIDs.empty());

    // Neither box checked: OK leaves no group type, and the polygon part with
    // material groups switched on then cannot be composed.
    QCOMPARE(manageParameters(f,
                              [&](DlgMaterialGroups *d) {
                                  QVERIFY(rangeEntries(d).isEmpty());
                                  // The index box is still on from the last commit, so this toggle
                                  // switches it off and leaves neither box checked.
                                  toggle(child<QGroupBox>(d, "groupBoxByIndex"));
                                  okButton(d)->click();
                              }),
             Modal::Closed);
    QCOMPARE(type->count(), 0);
    f.prompts.clear();
    // An empty optional means that the panel's values do not form a valid set. Material groups are
    // still switched on in the panel, but there is no type to go with them.
    QVERIFY(!f.w().composePolygonSetFromPanel());
    QCOMPARE(f.prompts.last().text, QStringLiteral("Invalid Material Group Parameters!"));

    // A refused OK (ranges chosen, none entered) keeps the dialog open; the
    // test then cancels it and the panel stays as it was.
    f.prompts.clear();
    QCOMPARE(manageParameters(f,
                              [&](DlgMaterialGroups *d) {
                                  // Choosing ranges without entering one is not a valid state, so
                                  // OK reports it and the dialog stays open. whileModal then
                                  // rejects it, which undoes this toggle as well.
                                  toggle(child<QGroupBox>(d, "groupBoxByRanges"));
                                  okButton(d)->click();
                              }),
             Modal::StayedOpen);
    QCOMPARE(f.prompts.last().text, QStringLiteral("Invalid Parameter!"));
    QCOMPARE(type->count(), 0);
    // The rejection returns the dialog to its last committed state, which is no groups, and not to
    // the ranges choice made in this run.
    QCOMPARE(groupsDialog(f)->materialGroupKind(), DlgMaterialGroups::kNoGroups);
    // Four openings, one dialog: it is reused each time.
    QCOMPARE(f.window->findChildren<DlgMaterialGroups *>().size(), 1);
}

void TestMainWindowDialogs::manageParametersRollsBack_data()
{
    // The enum travels through the table as an int, which needs no metatype of its own; the test
    // casts it back with Reject(how).
    QTest::addColumn<int>("how");
    QTest::newRow("Cancel button") << int(Reject::CancelButton);
    QTest::newRow("Escape") << int(Reject::Escape);
    QTest::newRow("close button") << int(Reject::CloseButton);
}

void TestMainWindowDialogs::manageParametersRollsBack()
{
    QFETCH(int, how);
    WindowFixture f;
    f.setShared();
    addMaterial(f, QStringLiteral("Skin"));
    addMaterial(f, QStringLiteral("Cloth"));
    f.get<QGroupBox>("groupBoxMaterialGroups")->setChecked(true);
    QCOMPARE(manageParameters(f,
                              [&](DlgMaterialGroups *d) {
                                  // The state that every rejection below has to return to: a
                                  // single range 0-10 with material 0.
                                  addRange(d, 10, 0);
                                  okButton(d)->click();
                              }),
             Modal::Closed);

    // Ranges added, an index stream chosen and filled in, then rejected.
    QCOMPARE(manageParameters(f,
                              [&](DlgMaterialGroups *d) {
                                  // The run changes three things that have to be undone
                                  // separately: the list of ranges, the choice between the two
                                  // boxes and a value of the index stream.
                                  addRange(d, 20, 1);
                                  toggle(child<QGroupBox>(d, "groupBoxByIndex"));
                                  child<QSpinBox>(d, "spinBoxIndexCount")->setValue(5);
                                  rejectBy(d, Reject(how));
                              }),
             Modal::Closed);
    QCOMPARE(f.items("comboBoxMaterialGroupInfoType"), QStringList{QStringLiteral("ByRange")});
    std::optional<PolygonParamSet> set = f.w().composePolygonSetFromPanel();
    QVERIFY(set);
    QCOMPARE(set->MaterialGroupInfoType, MaterialGroupInfoType::ByPolygonRange);
    // Still the one committed range. A 20 in here would mean that the rejected range had been
    // written through before OK.
    QCOMPARE(set->PolygonRange, std::vector<std::int64_t>{10});
    QCOMPARE(set->MaterialIDs, std::vector<int>{0});

    // The next opening shows exactly what was committed.
    QCOMPARE(manageParameters(f,
                              [&](DlgMaterialGroups *d) {
                                  QCOMPARE(rangeEntries(d), QStringList{QStringLiteral("MG0|0-10|Skin")});
                                  QVERIFY(child<QGroupBox>(d, "groupBoxByRanges")->isChecked());
                                  QVERIFY(!child<QGroupBox>(d, "groupBoxByIndex")->isChecked());
                                  // The count was 0 at the commit, so the 5 typed in the rejected
                                  // run must be gone, even though its box is unchecked and the
                                  // value would not be used.
                                  QCOMPARE(child<QSpinBox>(d, "spinBoxIndexCount")->value(), 0);
                                  // Rejects once more, this time without any edit, to check that a
                                  // second rollback in a row does not disturb the committed range.
                                  rejectBy(d, Reject(how));
                              }),
             Modal::Closed);
    QCOMPARE(f.w().composePolygonSetFromPanel()->PolygonRange, std::vector<std::int64_t>{10});
}

namespace {

// A mesh of 6 vertices and two polygon sets: 2 triangles with range groups
// (both polygons use material 0) and 1 triangle with an index stream.
ParameterList meshWithGroups()
{
    ParameterList list;
    list.SharedSource = QStringLiteral("/data/a.bin");
    list.Materials.push_back(materialInfo(QStringLiteral("Skin"), {1, 1, 1}, {}, {}));
    MeshParamSet mesh;
    mesh.MeshName = QStringLiteral("Body");
    mesh.HasMaterialGroups = true;
    VertexParamSet vertices;
    vertices.VertexCount = 6;
    vertices.PositionRec = AttributeRecord{0, 12, 1};
    mesh.VertexParamSets.push_back(vertices);
    PolygonParamSet ranges;
    // Six vertex indices make two triangles. The single range ending at 2 therefore covers
    // polygons 0 and 1, both with material 0.
    ranges.PolygonVertexIndexCount = 6;
    ranges.Address = 0x100;
    ranges.MaterialGroupInfoType = MaterialGroupInfoType::ByPolygonRange;
    ranges.PolygonRange = {2};
    ranges.MaterialIDs = {0};
    mesh.PolygonParamSets.push_back(ranges);
    PolygonParamSet index;
    // Three vertex indices make one triangle, so the index stream below has a count of 1, one
    // entry for the one polygon.
    index.PolygonVertexIndexCount = 3;
    index.Address = 0x200;
    index.MaterialGroupInfoType = MaterialGroupInfoType::ByPolygonMaterialIndex;
    index.PolygonMaterialIndex = IndexStreamRecord{1, 0x300, IndexType::UINT8};
    mesh.PolygonParamSets.push_back(index);
    // Has to come after both polygon sets are in the mesh and before the mesh is copied into the
    // list, because push_back stores a copy that later changes to `mesh` would not reach.
    computeDerivedCounts(mesh);
    list.MeshParamSets.push_back(mesh);
    return list;
}

}  // namespace

void TestMainWindowDialogs::loadedPolygonSetReplacesTheDialog()
{
    WindowFixture f;
    QVERIFY(openList(f, meshWithGroups(), QStringLiteral("groups.plc")));
    // A dialog made before the load, with groups of its own.
    f.get<QGroupBox>("groupBoxMaterialGroups")->setChecked(true);
    QCOMPARE(manageParameters(f,
                              [&](DlgMaterialGroups *d) {
                                  // The end 9 differs from the 2 in the file, so the checks after
                                  // the load can tell the two states apart.
                                  addRange(d, 9, 0);
                                  okButton(d)->click();
                              }),
             Modal::Closed);
    // A QPointer becomes null when its dialog is deleted, so it can show that the old one is gone.
    // Comparing plain addresses could mislead, since a new object may be placed at the same
    // address.
    QPointer<DlgMaterialGroups> before = groupsDialog(f);

    f.click("pushButtonParamLoad");
    QVERIFY(!before);  // deleted, not reused
    // The load itself creates the replacement; nobody has pressed "Manage Parameters" since.
    QCOMPARE(f.window->findChildren<DlgMaterialGroups *>().size(), 1);
    QVERIFY(f.get<QGroupBox>("groupBoxMaterialGroups")->isChecked());
    QCOMPARE(f.items("comboBoxMaterialGroupInfoType"), QStringList{QStringLiteral("ByRange")});
    std::optional<PolygonParamSet> set = f.w().composePolygonSetFromPanel();
    QVERIFY(set);
    QCOMPARE(set->PolygonRange, std::vector<std::int64_t>{2});
    QCOMPARE(set->MaterialIDs, std::vector<int>{0});

    // Opening it shows the loaded ranges; a cancel keeps them.
    QCOMPARE(manageParameters(f,
                              [&](DlgMaterialGroups *d) {
                                  QCOMPARE(rangeEntries(d), QStringList{QStringLiteral("MG0|0-2|Skin")});
                                  // The loaded ranges have to count as committed, so that
                                  // cancelling an extra range returns to {2} and not to an empty
                                  // dialog or to the 9 from before the load.
                                  addRange(d, 4, 0);
                                  rejectBy(d, Reject::CancelButton);
                              }),
             Modal::Closed);
    QCOMPARE(f.w().composePolygonSetFromPanel()->PolygonRange, std::vector<std::int64_t>{2});

    // The set with an index stream: a new dialog again, holding the stream.
    before = groupsDialog(f);
    // Chooses the second polygon set of the mesh, the one with the index stream. The click that
    // follows loads only that set into the panel.
    f.get<QComboBox>("comboBoxPolygonParamSets")->setCurrentIndex(1);
    f.click("pushButtonPolygonParamSetLoad");
    QVERIFY(!before);
    QCOMPARE(f.items("comboBoxMaterialGroupInfoType"), QStringList{QStringLiteral("ByIndex")});
    set = f.w().composePolygonSetFromPanel();
    QVERIFY(set);
    QCOMPARE(set->MaterialGroupInfoType, MaterialGroupInfoType::ByPolygonMaterialIndex);
    QCOMPARE(*set->PolygonMaterialIndex, (IndexStreamRecord{1, 0x300, IndexType::UINT8}));
    QCOMPARE(manageParameters(f,
                              [&](DlgMaterialGroups *d) {
                                  QVERIFY(child<QGroupBox>(d, "groupBoxByIndex")->isChecked());
                                  QCOMPARE(child<QSpinBox>(d, "spinBoxIndexAddress")->value(), 0x300);
                                  // An edit to the stream itself, rejected on the next line. The
                                  // composed set must keep the loaded address 0x300.
                                  child<QSpinBox>(d, "spinBoxIndexAddress")->setValue(0x400);
                                  rejectBy(d, Reject::Escape);
                              }),
             Modal::Closed);
    QCOMPARE(f.w().composePolygonSetFromPanel()->PolygonMaterialIndex->Address, 0x300);
}

void TestMainWindowDialogs::polygonResetDiscardsTheDialog()
{
    WindowFixture f;
    f.setShared();
    addMaterial(f, QStringLiteral("Skin"));
    f.get<QGroupBox>("groupBoxMaterialGroups")->setChecked(true);
    QCOMPARE(manageParameters(f,
                              [&](DlgMaterialGroups *d) {
                                  addRange(d, 9, 0);
                                  okButton(d)->click();
                              }),
             Modal::Closed);
    // Makes sure there is a dialog to discard; without it the check after the reset would prove
    // nothing.
    QVERIFY(groupsDialog(f));

    f.click("pushButtonPanelResetPolygon");
    QVERIFY(!groupsDialog(f));
    QCOMPARE(f.get<QComboBox>("comboBoxMaterialGroupInfoType")->count(), 0);
    QVERIFY(!f.get<QGroupBox>("groupBoxMaterialGroups")->isChecked());
    std::optional<PolygonParamSet> set = f.w().composePolygonSetFromPanel();
    QVERIFY(set);
    // With the group box off, a set without groups is valid. manageParametersCommits shows the
    // opposite case, where the box is on with no type and nothing can be composed.
    QCOMPARE(set->MaterialGroupInfoType, MaterialGroupInfoType::None);

    // The next "Manage Parameters" starts from a fresh dialog.
    f.get<QGroupBox>("groupBoxMaterialGroups")->setChecked(true);
    QCOMPARE(manageParameters(f,
                              [&](DlgMaterialGroups *d) {
                                  QVERIFY(rangeEntries(d).isEmpty());
                                  // A new dialog starts with the ranges box checked, while a kept
                                  // one that was cancelled before any commit has it off. This
                                  // tells a fresh dialog from a reused one.
                                  QVERIFY(child<QGroupBox>(d, "groupBoxByRanges")->isChecked());
                                  rejectBy(d, Reject::CancelButton);
                              }),
             Modal::Closed);
    // The ranges box was checked when the dialog was cancelled, but only OK may fill in a group
    // type.
    QCOMPARE(f.get<QComboBox>("comboBoxMaterialGroupInfoType")->count(), 0);
}

// ---- bones ------------------------------------------------------------------------------

void TestMainWindowDialogs::manageListWithoutSkeleton()
{
    WindowFixture f;
    QCOMPARE(manageList(f, [](DlgBoneNodes *d) { d->reject(); }), Modal::NotOpened);
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().kind, QStringLiteral("information"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Info"));
    QCOMPARE(f.prompts.last().text, QStringLiteral("No skeleton in list!"));

    // A list opened without bones leaves the dialog without a skeleton.
    ParameterList list = meshWithGroups();
    QVERIFY(openList(f, list, QStringLiteral("mesh.plc")));
    // The dialog exists now, yet "Manage List" must still refuse: what counts is whether it holds
    // a skeleton, not whether it has been created.
    QVERIFY(f.window->findChild<DlgBoneNodes *>());
    QCOMPARE(f.get<QComboBox>("comboBoxSkeleton")->count(), 0);
    f.prompts.clear();
    QCOMPARE(manageList(f, [](DlgBoneNodes *d) { d->reject(); }), Modal::NotOpened);
    QCOMPARE(f.prompts.last().text, QStringLiteral("No skeleton in list!"));
}

void TestMainWindowDialogs::boneEditsReachListAndCombo()
{
    WindowFixture f;
    QVERIFY(openList(f, twoBones(), QStringLiteral("bones.plc")));
    QCOMPARE(f.items("comboBoxSkeleton"), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    QVERIFY(f.w().isListSaved());

    QCOMPARE(manageList(f,
                        [&](DlgBoneNodes *d) {
                            QCOMPARE(treeNames(d), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
                            // B: a new name and only its rotation Y.
                            showSlot(d, 1);
                            child<QLineEdit>(d, "lineEditNodeName")->setText(QStringLiteral("Spine"));
                            // Only Y is touched. The stored rotation must become {0, 45, 0}, with
                            // translation and scale unchanged.
                            child<QDoubleSpinBox>(d, "doubleSpinBoxRotationY")->setValue(45);
                            // Stores the edits of B before the selection moves on to A.
                            child<QPushButton>(d, "pushButtonApplyChange")->click();
                            // A under B: B first goes to the top level.
                            showSlot(d, 0);
                            // Entry 2 picks B as the parent. B is a child of A at this moment, so
                            // without moving B to the top level first the two would be each
                            // other's parent.
                            child<QComboBox>(d, "comboBoxParentNode")->setCurrentIndex(2);
                            // The new parent was not applied with the Apply button, so OK has to
                            // apply the pending change itself.
                            child<QPushButton>(d, "pushButtonOK")->click();
                        }),
             Modal::Closed);

    // The parent went from 0 to -1 although the test never edited it for this bone; that is the
    // effect of putting A below it.
    QCOMPARE(storedBone(f, 1), bone(QStringLiteral("Spine"), 1, -1, {4, 5, 6}, {0, 45, 0}, {2, 2, 2}));
    QCOMPARE(storedBone(f, 0), bone(QStringLiteral("A"), 0, 1, {1, 2, 3}, {10, 20, 30}, {1, 1, 1}));
    // The combo box follows the slots, so A stays first although it is now the child of Spine in
    // the tree.
    QCOMPARE(f.items("comboBoxSkeleton"), (QStringList{QStringLiteral("A"), QStringLiteral("Spine")}));
    QVERIFY(!f.w().isListSaved());

    // The same dialog again, showing the edited tree.
    QCOMPARE(f.window->findChildren<DlgBoneNodes *>().size(), 1);
    QCOMPARE(manageList(f,
                        [&](DlgBoneNodes *d) {
                            auto *tree = child<QTreeWidget>(d, "treeWidget");
                            // One top-level item with one child: the tree was rebuilt around
                            // Spine, where A used to be the root.
                            QCOMPARE(tree->topLevelItemCount(), 1);
                            QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Spine"));
                            QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("A"));
                            rejectBy(d, Reject::CancelButton);
                        }),
             Modal::Closed);
}

void TestMainWindowDialogs::manageListEndings_data()
{
    QTest::addColumn<QString>("name");   // typed into the name of A
    QTest::addColumn<bool>("apply");     // Apply pressed before the ending
    QTest::addColumn<bool>("revert");    // then "A" typed again and applied
    QTest::addColumn<int>("ending");     // -1 OK, else a Reject
    QTest::addColumn<QString>("stored"); // the name A has afterwards
    QTest::addColumn<bool>("saved");     // isListSaved afterwards

    // Lies outside the values of Reject, which start at 0, so one int column can hold both kinds
    // of ending.
    const int ok = -1;
    // No Apply before the OK, so OK alone must carry the typed name into the list.
    QTest::newRow("OK applies") << "Root" << false << false << ok << "Root" << false;
    QTest::newRow("Cancel drops") << "Root" << false << false << int(Reject::CancelButton) << "A" << true;
    QTest::newRow("Escape drops") << "Root" << false << false << int(Reject::Escape) << "A" << true;
    QTest::newRow("close button drops") << "Root" << false << false << int(Reject::CloseButton) << "A" << true;
    // Apply writes to the list at once and a later Cancel does not take it back. This differs from
    // the material groups dialog, where each rejection returns to the last OK.
    QTest::newRow("Apply then Cancel keeps") << "Root" << true << false << int(Reject::CancelButton) << "Root"
                                             << false;
    // The name changes and changes back, and the list still counts as saved: the state at the end
    // matters, not the fact that edits were applied.
    QTest::newRow("renamed and back") << "Root" << true << true << ok << "A" << true;
}

void TestMainWindowDialogs::manageListEndings()
{
    QFETCH(QString, name);
    QFETCH(bool, apply);
    QFETCH(bool, revert);
    QFETCH(int, ending);
    QFETCH(QString, stored);
    QFETCH(bool, saved);

    WindowFixture f;
    QVERIFY(openList(f, twoBones(), QStringLiteral("bones.plc")));
    QCOMPARE(manageList(f,
                        [&](DlgBoneNodes *d) {
                            showSlot(d, 0);
                            child<QLineEdit>(d, "lineEditNodeName")->setText(name);
                            if (apply)
                                child<QPushButton>(d, "pushButtonApplyChange")->click();
                            // Applies a second rename back to "A" in the same run, so two changes
                            // have gone through the dialog before it ends.
                            if (revert) {
                                child<QLineEdit>(d, "lineEditNodeName")->setText(QStringLiteral("A"));
                                child<QPushButton>(d, "pushButtonApplyChange")->click();
                            }
                            // The negative value has to be handled first, since it has no
                            // counterpart in Reject and must not be cast to it.
                            if (ending < 0)
                                child<QPushButton>(d, "pushButtonOK")->click();
                            else
                                rejectBy(d, Reject(ending));
                        }),
             Modal::Closed);
    QCOMPARE(storedBone(f, 0).NodeName, stored);
    // The combo box has to agree with the list in every ending, including the dropped ones, where
    // the typed name must not show up.
    QCOMPARE(f.items("comboBoxSkeleton"), (QStringList{stored, QStringLiteral("B")}));
    QCOMPARE(f.w().isListSaved(), saved);
}

void TestMainWindowDialogs::deleteAllNodes()
{
    WindowFixture f;
    QVERIFY(openList(f, twoBones(), QStringLiteral("bones.plc")));

    // Answered No: the dialog stays, nothing is deleted.
    f.prompts.buttons.enqueue(Button::No);
    // Nothing in the answer closes the dialog, so StayedOpen shows that a No leaves it running;
    // whileModal then rejects it.
    QCOMPARE(manageList(f, [](DlgBoneNodes *d) { child<QPushButton>(d, "pushButtonDeleteAllNodes")->click(); }),
             Modal::StayedOpen);
    QCOMPARE(f.prompts.last().kind, QStringLiteral("question"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Delete Skeleton"));
    QCOMPARE(f.prompts.last().text, QStringLiteral("This operation cannot be undone. Would you like to proceed?"));
    QCOMPARE(f.w().parameterList().BoneNodeList.size(), size_t(2));
    QVERIFY(f.w().isListSaved());

    f.prompts.buttons.enqueue(Button::Yes);
    // Closed without any OK or Cancel in the answer: after a Yes the dialog ends by itself, since
    // it has no skeleton left to show.
    QCOMPARE(manageList(f, [](DlgBoneNodes *d) { child<QPushButton>(d, "pushButtonDeleteAllNodes")->click(); }),
             Modal::Closed);
    QVERIFY(f.w().parameterList().BoneNodeList.empty());
    QCOMPARE(f.get<QComboBox>("comboBoxSkeleton")->count(), 0);
    QVERIFY(!f.w().isListSaved());
    // The dialog must let go of the bones together with the list, or it would still refer to nodes
    // that no longer exist.
    QVERIFY(!f.w().boneDialogHoldsSkeleton());

    f.prompts.clear();
    QCOMPARE(manageList(f, [](DlgBoneNodes *d) { d->reject(); }), Modal::NotOpened);
    QCOMPARE(f.prompts.last().text, QStringLiteral("No skeleton in list!"));
}

void TestMainWindowDialogs::openingAnotherListRelinks()
{
    WindowFixture f;
    QVERIFY(openList(f, twoBones(), QStringLiteral("first.plc")));
    QPointer<DlgBoneNodes> dialog = f.window->findChild<DlgBoneNodes *>();
    QVERIFY(dialog);

    // Three bones instead of two, with X and Y as roots and Z (slot 2) below Y, so that both the
    // size and the shape of the tree differ from the first list.
    ParameterList second = listWithBones({bone(QStringLiteral("X"), 0, -1), bone(QStringLiteral("Y"), 1, -1),
                                          bone(QStringLiteral("Z"), 2, 1)});
    QVERIFY(openList(f, second, QStringLiteral("second.plc")));
    QCOMPARE(f.window->findChildren<DlgBoneNodes *>().size(), 1);
    QCOMPARE(f.window->findChild<DlgBoneNodes *>(), dialog.data());  // kept, relinked
    QCOMPARE(f.items("comboBoxSkeleton"), (QStringList{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")}));

    QCOMPARE(manageList(f,
                        [&](DlgBoneNodes *d) {
                            QCOMPARE(treeNames(d), (QStringList{QStringLiteral("X"), QStringLiteral("Y"),
                                                                QStringLiteral("Z")}));
                            // Slot 2 exists only in the second list. An edit that arrives there
                            // shows that the dialog works on the new bones and not on those of the
                            // list opened before.
                            showSlot(d, 2);
                            child<QLineEdit>(d, "lineEditNodeName")->setText(QStringLiteral("Tail"));
                            child<QPushButton>(d, "pushButtonOK")->click();
                        }),
             Modal::Closed);
    QCOMPARE(storedBone(f, 2).NodeName, QStringLiteral("Tail"));
    QCOMPARE(f.items("comboBoxSkeleton"),
             (QStringList{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Tail")}));

    // A list without bones: the old skeleton is gone from the combo box and the dialog.
    QVERIFY(openList(f, meshWithGroups(), QStringLiteral("mesh.plc")));
    QCOMPARE(f.get<QComboBox>("comboBoxSkeleton")->count(), 0);
    QVERIFY(!f.w().boneDialogHoldsSkeleton());
}

void TestMainWindowDialogs::boneDialogHelpers()
{
    WindowFixture f;
    // A new window has no bone nodes dialog; it comes into being with the first reset or the first
    // opened list.
    QVERIFY(!f.window->findChild<DlgBoneNodes *>());
    f.w().resetBoneDialog(false);  // creates the dialog, holding nothing
    QVERIFY(f.window->findChild<DlgBoneNodes *>());
    QVERIFY(!f.w().boneDialogHoldsSkeleton());

    QVERIFY(openList(f, twoBones(), QStringLiteral("bones.plc")));
    QVERIFY(f.w().boneDialogHoldsSkeleton());

    // Unlinking keeps the bones in the list; showing links them again.
    f.w().resetBoneDialog(false);
    // Passing false takes the skeleton out of the dialog and the combo box only. The two bones
    // stay in the parameter list, as the size check below shows.
    QVERIFY(!f.w().boneDialogHoldsSkeleton());
    QCOMPARE(f.get<QComboBox>("comboBoxSkeleton")->count(), 0);
    QCOMPARE(f.w().parameterList().BoneNodeList.size(), size_t(2));
    f.w().showBonesInDialog();
    QVERIFY(f.w().boneDialogHoldsSkeleton());
    QCOMPARE(f.items("comboBoxSkeleton"), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // A repeated call has to start from an empty combo box, otherwise it would now hold A, B, A,
    // B.
    f.w().showBonesInDialog();  // again: no doubled combo box items
    QCOMPARE(f.items("comboBoxSkeleton"), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));

    // Deleting empties the list, the combo box and the dialog.
    f.w().resetBoneDialog(true);
    // Passing true is the difference from the earlier resets: the bones are removed from the
    // parameter list as well.
    QVERIFY(f.w().parameterList().BoneNodeList.empty());
    QCOMPARE(f.get<QComboBox>("comboBoxSkeleton")->count(), 0);
    QVERIFY(!f.w().boneDialogHoldsSkeleton());
    // All the resets and the opened list worked on one dialog, which is emptied and linked again
    // but not replaced.
    QCOMPARE(f.window->findChildren<DlgBoneNodes *>().size(), 1);
}

// Supplies main() with the application object that the widgets need. The .moc include that follows
// is required because the Q_OBJECT class is defined in a .cpp file, so its meta-object code has to
// be compiled in here.
QTEST_MAIN(TestMainWindowDialogs)
#include "test_mainwindow_dialogs.moc"
