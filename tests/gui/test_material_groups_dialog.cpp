/*
 * Tests the dialog that assigns materials to polygons, either by a list of ranges or by an index
 * stream, along with the small dialog that edits one range. Edits change what is shown at once, OK
 * commits them, and Cancel, Escape or closing the window returns to the last committed state;
 * loading a record counts as a commit. The kind is 0 for neither way, 1 for ranges and 2 for the
 * index stream. Ranges are stored as end values, so a range begins where the one before it ends.
 * Because the range dialog blocks inside its own event loop, a timer started before the click has
 * to answer it.
 */
#include "dialogs/dlg_material_groups.h"
#include "dialogs/dlg_polygon_ranges.h"
#include "fixtures/scripted_prompter.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <limits>

namespace {

// Aborts on a missing widget, so callers can use the result without a null check. The search
// covers nested children such as fields inside the group boxes.
template <typename T> T *child(QObject &dlg, const char *name)
{
    T *w = dlg.findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("missing child %s", name);
    return w;
}

// Looks up the box by name, so the same helper serves both dialogs. The result is null when the
// box has no such button.
QPushButton *button(QDialog &dlg, QDialogButtonBox::StandardButton which)
{
    return dlg.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(which);
}

// What a polygon range dialog showed when it opened.
struct RangeDialogView {
    // Stays false when the pressed button opened no range dialog. The other fields then keep their
    // start values and mean nothing.
    bool opened = false;
    int begin = -1;
    int end = -1;
    // Starts at -2 because -1 is a real reading: a combo box with nothing selected.
    int material = -2;
    QStringList materials;
    bool stayedOpen = false; // OK was refused
};

// Answers the next polygon range dialog that opens modally: sets the end and
// the material and presses OK (accept) or Cancel. A dialog that refuses OK is
// cancelled so the test cannot hang. The caller deletes the returned timer
// when no dialog opened.
QTimer *answerNextRangeDialog(RangeDialogView &view, int end, int material, bool accept)
{
    // An interval of 0 fires whenever the event loop has nothing else to do, which includes the
    // loop run by the modal dialog itself.
    auto *timer = new QTimer(qApp);
    timer->setInterval(0);
    // The view is captured by reference and filled in later, so it has to outlive the timer.
    // pressWithAnswer() takes care of that.
    QObject::connect(timer, &QTimer::timeout, [timer, &view, end, material, accept]() {
        auto *dlg = qobject_cast<DlgPolygonRanges *>(QApplication::activeModalWidget());
        // The range dialog is not up yet, so the timer keeps running and tries again.
        if (!dlg)
            return;
        // Stopped before the dialog is touched, so a nested event loop cannot answer twice.
        // Deletion is deferred because this code runs from the timer's own signal.
        timer->stop();
        timer->deleteLater();
        auto *endBox = child<QSpinBox>(*dlg, "spinBoxEnd");
        auto *combo = child<QComboBox>(*dlg, "comboBoxMaterial");
        view.opened = true;
        // What the dialog offers is read before it is changed. After the setValue() and
        // setCurrentIndex() calls below, the opening values would be gone.
        view.begin = child<QSpinBox>(*dlg, "spinBoxBegin")->value();
        view.end = endBox->value();
        view.material = combo->currentIndex();
        for (int i = 0; i < combo->count(); ++i)
            view.materials.append(combo->itemText(i));
        endBox->setValue(end);
        combo->setCurrentIndex(material);
        if (accept) {
            button(*dlg, QDialogButtonBox::Ok)->click();
            // A dialog still visible after OK has refused the input. Rejecting it ends its event
            // loop and lets the click that opened it return.
            if (dlg->isVisible()) {
                view.stayedOpen = true;
                dlg->reject();
            }
        } else {
            button(*dlg, QDialogButtonBox::Cancel)->click();
        }
    });
    timer->start();
    return timer;
}

// Presses `trigger` with an answer for the range dialog it should open.
RangeDialogView pressWithAnswer(QPushButton *trigger, int end, int material, bool accept)
{
    RangeDialogView view;
    // Started before the click, because the click does not return until the range dialog has
    // closed. QPointer turns null by itself once the timer has been deleted.
    QPointer<QTimer> timer = answerNextRangeDialog(view, end, material, accept);
    trigger->click();
    // With no dialog opened the timer is still running and refers to a local variable that is
    // about to go out of scope, so it must be deleted here.
    if (!view.opened)
        delete timer.data();
    return view;
}

// Gives just the end and the material, since the begin is fixed by the ranges already in the list.
RangeDialogView addRange(DlgMaterialGroups &dlg, int end, int material, bool accept = true)
{
    return pressWithAnswer(child<QPushButton>(dlg, "pushButtonRangeAdd"), end, material, accept);
}

// The Edit button works on the current entry of the list, so the entry is selected before the
// button is pressed.
RangeDialogView editEntry(DlgMaterialGroups &dlg, int entry, int end, int material)
{
    child<QComboBox>(dlg, "comboBoxRangeList")->setCurrentIndex(entry);
    return pressWithAnswer(child<QPushButton>(dlg, "pushButtonRangeEdit"), end, material, true);
}

// Reads the list as displayed. An entry such as "MG1|120-300|Hair" contains number, begin, end and
// material name, so comparing the texts checks all four.
QStringList entries(DlgMaterialGroups &dlg)
{
    auto *combo = child<QComboBox>(dlg, "comboBoxRangeList");
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

// A click on a checkable group box's check mark, as the user makes it.
void toggle(QGroupBox *box)
{
    // The space key toggles a focused group box and emits clicked() as a user action does, whereas
    // setChecked() would not emit that signal.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
}

// Material ids in these tests are positions in this list: 0 is Body, 1 is Cloth and 2 is Hair.
const QStringList kMaterials{QStringLiteral("Body"), QStringLiteral("Cloth"), QStringLiteral("Hair")};

// The values also index the array of row names in rollBack_data(), so the two must keep the same
// order.
enum CloseBy { ByCancel, ByEscape, ByCloseButton };

// Takes an int because the choice arrives through a test data column. All three ways must count as
// a rejection.
void closeWithoutOk(DlgMaterialGroups &dlg, int how)
{
    if (how == ByCancel)
        button(dlg, QDialogButtonBox::Cancel)->click();
    else if (how == ByEscape)
        QTest::keyClick(&dlg, Qt::Key_Escape);
    else
        dlg.close();
}

} // namespace

// Every test builds its own dialog, so none depends on what another one left behind.
class TestMaterialGroupsDialog : public QObject {
    Q_OBJECT

private slots:
    void form();
    void hexFields();
    void dataTypeByText_data();
    void dataTypeByText();
    void rangeDialog_data();
    void rangeDialog();

    void freshOkNeedsARange();
    void addRanges();
    void addCancelled();
    void deleteRange();
    void editRange();
    void noEntryToEditOrDelete();
    void invalidMaterialReferences();
    void materialNamesRefreshEntries();

    void groupBoxesExclusive();
    void okWithoutRangesDropsThem();
    void okWithIndexStream();

    void loadRangeGroups();
    void loadIndexGroup();
    void recordRoundTrip_data();
    void recordRoundTrip();

    void rollBack_data();
    void rollBack();
    void okCommitsWhatIsShown();
};

// Checks an untouched dialog. It shows the ranges choice ticked, although nothing has been
// committed yet.
void TestMaterialGroupsDialog::form()
{
    DlgMaterialGroups dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Material Groups"));
    // Resizable, and never smaller than the designed size.
    QVERIFY(dlg.maximumSize().width() > 434 && dlg.maximumSize().height() > 159);
    QVERIFY(dlg.width() >= 434 && dlg.height() >= 159);
    // The form follows the platform's font.
    QCOMPARE(dlg.font().pointSizeF(), QApplication::font().pointSizeF());
    auto *ranges = child<QGroupBox>(dlg, "groupBoxByRanges");
    auto *index = child<QGroupBox>(dlg, "groupBoxByIndex");
    QCOMPARE(ranges->title(), QStringLiteral("By Polygon Ranges"));
    QCOMPARE(index->title(), QStringLiteral("By Polygon Material Index"));
    QVERIFY(ranges->isCheckable() && ranges->isChecked());
    QVERIFY(index->isCheckable() && !index->isChecked());
    QCOMPARE(dlg.materialGroupKind(), 1);
    auto *type = child<QComboBox>(dlg, "comboBoxIndexType");
    QCOMPARE(type->count(), 3);
    // The combo box order is not the order of the enum: INT32 is entry 0 here but has the enum
    // value 2. Converting between them by position would swap INT32 and UINT8.
    QCOMPARE(type->itemText(0), QStringLiteral("INT32"));
    QCOMPARE(type->itemText(1), QStringLiteral("UINT16"));
    QCOMPARE(type->itemText(2), QStringLiteral("UINT8"));
    QCOMPARE(type->currentIndex(), 0);
    QCOMPARE(dlg.getDataType(), IndexType::INT32);
    QCOMPARE(child<QComboBox>(dlg, "comboBoxRangeList")->count(), 0);
    QVERIFY(dlg.hasUncommittedChanges()); // the ranges choice is not committed yet
}

// Both fields show hexadecimal, but the count uses lower case and the address upper case. The
// second half types into them as a user would.
void TestMaterialGroupsDialog::hexFields()
{
    DlgMaterialGroups dlg;
    auto *count = child<QSpinBox>(dlg, "spinBoxIndexCount");
    auto *address = child<QSpinBox>(dlg, "spinBoxIndexAddress");
    QCOMPARE(QString::fromLatin1(count->metaObject()->className()), QStringLiteral("CRightClickableSpinBox"));
    QCOMPARE(QString::fromLatin1(address->metaObject()->className()), QStringLiteral("CHexSpinBox"));
    for (QSpinBox *box : {count, address}) {
        QCOMPARE(box->minimum(), 0);
        // The largest int, which is also the upper limit of what a QSpinBox can hold.
        QCOMPARE(box->maximum(), 2147483647);
        QCOMPARE(box->displayIntegerBase(), 16);
        QCOMPARE(box->value(), 0);
    }
    count->setValue(0xBEEF);
    address->setValue(0xBEEF);
    QCOMPARE(count->text(), QStringLiteral("beef"));
    QCOMPARE(address->text(), QStringLiteral("BEEF"));

    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The fields sit in the index box, which starts unticked and so disables them. It has to be
    // ticked before they can take focus and keys.
    toggle(child<QGroupBox>(dlg, "groupBoxByIndex"));
    for (QSpinBox *box : {count, address}) {
        box->setFocus();
        // Selecting the text makes the typed digits replace beef instead of adding to it. The
        // input 1a0 is then read in base 16, giving 416.
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("1a0"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->value(), 0x1A0);
    }
}

// The numbers are the enum values themselves, so the rows also fix how each value is numbered.
void TestMaterialGroupsDialog::dataTypeByText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("UINT8") << 0 << "UINT8";
    QTest::newRow("UINT16") << 1 << "UINT16";
    QTest::newRow("INT32") << 2 << "INT32";
}

void TestMaterialGroupsDialog::dataTypeByText()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    DlgMaterialGroups dlg;
    dlg.setDataType(static_cast<IndexType>(type));
    QCOMPARE(child<QComboBox>(dlg, "comboBoxIndexType")->currentText(), text);
    QCOMPARE(int(dlg.getDataType()), type);
}

// The columns hold what the range dialog is given, followed by what it should show and say.
void TestMaterialGroupsDialog::rangeDialog_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("material");
    QTest::addColumn<int>("shownEnd");
    QTest::addColumn<QString>("message"); // empty: accepted

    QTest::newRow("valid") << 10 << 25 << 1 << 25 << "";
    // The end must lie above the first polygon, so with a first of 10 the lowest end is 11 and the
    // given 4 is raised to that.
    QTest::newRow("end below first + 1 shows first + 1") << 10 << 4 << 0 << 11 << "";
    QTest::newRow("no material selected") << 0 << 1 << -1 << 1 << "Please specify the using material!";
    // With three names the valid ids are 0 to 2. Id 7 leaves the combo box without a selection,
    // and OK then reports the missing material.
    QTest::newRow("material id past the names selects nothing")
        << 0 << 5 << 7 << 5 << "Please specify the using material!";
    // The usual minimum of first + 1 does not fit into an int here. The end stays equal to the
    // begin, and that empty range is refused. Material 0 is valid, so the message can come from
    // the range alone.
    QTest::newRow("first polygon at the top cannot end above it")
        << std::numeric_limits<int>::max() << std::numeric_limits<int>::max() << 0
        << std::numeric_limits<int>::max() << "Invalid Range Parameter!";
}

// Tests the range dialog on its own, without the group dialog that normally opens it, so no timer
// is needed.
void TestMaterialGroupsDialog::rangeDialog()
{
    QFETCH(int, first);
    QFETCH(int, end);
    QFETCH(int, material);
    QFETCH(int, shownEnd);
    QFETCH(QString, message);

    ScriptedPrompter prompts;
    DlgPolygonRanges dlg(nullptr, first, end, kMaterials, material);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Polygon Range"));
    // Resizable, and never smaller than the designed size.
    QVERIFY(dlg.maximumSize().width() > 219 && dlg.maximumSize().height() > 138);
    QVERIFY(dlg.width() >= 219 && dlg.height() >= 138);
    auto *begin = child<QSpinBox>(dlg, "spinBoxBegin");
    QVERIFY(begin->isReadOnly());
    QCOMPARE(begin->value(), first);
    QCOMPARE(dlg.rangeEnd(), shownEnd);
    QCOMPARE(child<QComboBox>(dlg, "comboBoxMaterial")->count(), kMaterials.size());
    // An id that is too large is expected as -1 and others as given: 1 stays 1, 7 becomes -1, and
    // -1 stays -1.
    QCOMPARE(dlg.usingMaterialIndex(), material < kMaterials.size() ? material : -1);

    dlg.show();
    button(dlg, QDialogButtonBox::Ok)->click();
    if (message.isEmpty()) {
        QVERIFY(prompts.calls.isEmpty());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    } else {
        QCOMPARE(prompts.calls.size(), 1);
        QCOMPARE(prompts.last().kind, QStringLiteral("warning"));
        QCOMPARE(prompts.last().title, QStringLiteral("Warning"));
        QCOMPARE(prompts.last().text, message);
        QVERIFY(dlg.isVisible());
    }
}

// The ranges choice is ticked by default, so OK without a single range is an error and not a way
// to say that there are no groups.
void TestMaterialGroupsDialog::freshOkNeedsARange()
{
    ScriptedPrompter prompts;
    DlgMaterialGroups dlg;
    dlg.setMaterialNames(kMaterials);
    dlg.show();
    button(dlg, QDialogButtonBox::Ok)->click();
    QCOMPARE(prompts.calls.size(), 1);
    // The prompt is of the information kind although its title reads Warning, and both are
    // checked.
    QCOMPARE(prompts.last().kind, QStringLiteral("information"));
    QCOMPARE(prompts.last().title, QStringLiteral("Warning"));
    QCOMPARE(prompts.last().text, QStringLiteral("Invalid Parameter!"));
    QVERIFY(dlg.isVisible());
}

// Adds two ranges in a row and commits them, following the begin of each new range from the end of
// the last.
void TestMaterialGroupsDialog::addRanges()
{
    ScriptedPrompter prompts;
    DlgMaterialGroups dlg;
    dlg.setMaterialNames(kMaterials);
    dlg.show();

    const RangeDialogView first = addRange(dlg, 120, 0);
    QVERIFY(first.opened);
    QCOMPARE(first.begin, 0);
    // An empty list offers 0 to 1, the smallest range possible, with no material chosen.
    QCOMPARE(first.end, 1);
    QCOMPARE(first.material, -1);
    QCOMPARE(first.materials, kMaterials);
    QCOMPARE(entries(dlg), QStringList{QStringLiteral("MG0|0-120|Body")});

    const RangeDialogView second = addRange(dlg, 300, 2);
    // The second range begins at 120, where the first ended, and again offers an end one higher.
    QCOMPARE(second.begin, 120);
    QCOMPARE(second.end, 121);
    QCOMPARE(entries(dlg), (QStringList{QStringLiteral("MG0|0-120|Body"), QStringLiteral("MG1|120-300|Hair")}));
    // A newly added range becomes the current entry, so Edit and Delete would act on it next.
    QCOMPARE(child<QComboBox>(dlg, "comboBoxRangeList")->currentIndex(), 1);
    QVERIFY(dlg.hasUncommittedChanges());

    button(dlg, QDialogButtonBox::Ok)->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(prompts.calls.isEmpty());
    QCOMPARE(dlg.materialGroupKind(), 1);
    std::vector<int> ends, ids;
    QVERIFY(dlg.rangeGroups(ends, ids));
    // Just the ends are handed out. The begins follow from them: 0 for the first range and 120 for
    // the second.
    QCOMPARE(ends, (std::vector<int>{120, 300}));
    QCOMPARE(ids, (std::vector<int>{0, 2}));
    QVERIFY(!dlg.indexGroup().has_value());
    QVERIFY(!dlg.hasUncommittedChanges());
}

// Loading counts as committed, so a cancelled range dialog must leave the list as it was and the
// dialog without pending changes.
void TestMaterialGroupsDialog::addCancelled()
{
    DlgMaterialGroups dlg;
    dlg.setMaterialNames(kMaterials);
    dlg.loadRangeGroups({10}, {1});
    dlg.show();
    const RangeDialogView view = addRange(dlg, 50, 0, false);
    QVERIFY(view.opened);
    QCOMPARE(entries(dlg), QStringList{QStringLiteral("MG0|0-10|Cloth")});
    QVERIFY(!dlg.hasUncommittedChanges());
}

// Tests a refused deletion, one in the middle and one at the front. The remaining ranges close up
// each time, since no begin is stored.
void TestMaterialGroupsDialog::deleteRange()
{
    ScriptedPrompter prompts;
    DlgMaterialGroups dlg;
    dlg.setMaterialNames(kMaterials);
    dlg.loadRangeGroups({10, 20, 30}, {0, 1, 2});
    dlg.show();
    child<QComboBox>(dlg, "comboBoxRangeList")->setCurrentIndex(1);

    // No is the default answer: nothing goes.
    child<QPushButton>(dlg, "pushButtonRangeDelete")->click();
    QCOMPARE(prompts.last().kind, QStringLiteral("question"));
    QCOMPARE(prompts.last().title, QStringLiteral("Delete Range"));
    QCOMPARE(prompts.last().text, QStringLiteral("This operation cannot be undone. Would you like to proceed?"));
    QCOMPARE(entries(dlg).size(), 3);

    // Queued for the next question. The first click had nothing queued and was therefore answered
    // with the default.
    prompts.buttons.enqueue(QMessageBox::Yes);
    child<QPushButton>(dlg, "pushButtonRangeDelete")->click();
    // Removing the end 20 leaves 10 and 30, so the Hair range now begins at 10 and takes over the
    // polygons of the deleted one.
    QCOMPARE(entries(dlg), (QStringList{QStringLiteral("MG0|0-10|Body"), QStringLiteral("MG1|10-30|Hair")}));
    button(dlg, QDialogButtonBox::Ok)->click();
    std::vector<int> ends, ids;
    QVERIFY(dlg.rangeGroups(ends, ids));
    QCOMPARE(ends, (std::vector<int>{10, 30}));
    QCOMPARE(ids, (std::vector<int>{0, 2}));

    // Deleting the first range renumbers the rest and moves their start.
    dlg.show();
    child<QComboBox>(dlg, "comboBoxRangeList")->setCurrentIndex(0);
    prompts.buttons.enqueue(QMessageBox::Yes);
    child<QPushButton>(dlg, "pushButtonRangeDelete")->click();
    QCOMPARE(entries(dlg), QStringList{QStringLiteral("MG0|0-30|Hair")});
}

// Changing the end of a range also moves the begin of its successor, while the successor's own end
// stays put.
void TestMaterialGroupsDialog::editRange()
{
    ScriptedPrompter prompts;
    DlgMaterialGroups dlg;
    dlg.setMaterialNames(kMaterials);
    dlg.loadRangeGroups({10, 20, 30}, {0, 1, 2});
    dlg.show();

    const RangeDialogView view = editEntry(dlg, 0, 15, 2);
    QVERIFY(view.opened);
    QCOMPARE(view.begin, 0);
    QCOMPARE(view.end, 10);
    QCOMPARE(view.material, 0);
    // The first end goes from 10 to 15, so the second entry shows 15-20 without having been
    // edited.
    QCOMPARE(entries(dlg), (QStringList{QStringLiteral("MG0|0-15|Hair"), QStringLiteral("MG1|15-20|Cloth"),
                                        QStringLiteral("MG2|20-30|Hair")}));
    QVERIFY(dlg.hasUncommittedChanges());

    const RangeDialogView middle = editEntry(dlg, 1, 25, 1);
    // The begin offered is the shifted 15 and not the 10 that was loaded, so it is worked out from
    // the current list.
    QCOMPARE(middle.begin, 15);
    QCOMPARE(middle.end, 20);
    QCOMPARE(entries(dlg).at(2), QStringLiteral("MG2|25-30|Hair"));
    QVERIFY(prompts.calls.isEmpty());
}

// Edit and Delete on an empty list must each give a notice, without opening the range dialog or
// asking for confirmation.
void TestMaterialGroupsDialog::noEntryToEditOrDelete()
{
    ScriptedPrompter prompts;
    DlgMaterialGroups dlg;
    dlg.setMaterialNames(kMaterials);
    for (const char *name : {"pushButtonRangeEdit", "pushButtonRangeDelete"}) {
        // Clears the prompt of the previous button, so the count of one applies to each button
        // separately.
        prompts.clear();
        child<QPushButton>(dlg, name)->click();
        QCOMPARE(prompts.calls.size(), 1);
        QCOMPARE(prompts.last().kind, QStringLiteral("information"));
        QCOMPARE(prompts.last().title, QStringLiteral("Notification"));
        QCOMPARE(prompts.last().text, QStringLiteral("No polygon range in list!"));
    }
}

// Ids can stop matching a material when the names change or when a loaded record is incomplete.
// Such ranges stay in the list with an empty name, and OK refuses them.
void TestMaterialGroupsDialog::invalidMaterialReferences()
{
    ScriptedPrompter prompts;
    DlgMaterialGroups dlg;
    dlg.setMaterialNames(kMaterials);
    dlg.loadRangeGroups({10, 20, 30}, {0, 2, 1});
    // Materials were deleted since: "Hair" is gone.
    dlg.setMaterialNames({QStringLiteral("Body"), QStringLiteral("Cloth")});
    // Id 2 is past the end of the two remaining names, so the name part is empty while the range
    // itself is kept.
    QCOMPARE(entries(dlg).at(1), QStringLiteral("MG1|10-20|"));
    dlg.show();

    button(dlg, QDialogButtonBox::Ok)->click();
    QCOMPARE(prompts.last().kind, QStringLiteral("information"));
    QCOMPARE(prompts.last().title, QStringLiteral("Warning"));
    QCOMPARE(prompts.last().text,
             QStringLiteral("Polygon set \"MG1|10-20|\" contains invalid reference to a non-existent material!"));
    QVERIFY(dlg.isVisible());

    prompts.clear();
    child<QComboBox>(dlg, "comboBoxRangeList")->setCurrentIndex(1);
    // The edit stops at the error message before a range dialog opens, which is why no answering
    // timer is set up here.
    child<QPushButton>(dlg, "pushButtonRangeEdit")->click();
    QCOMPARE(prompts.calls.size(), 1);
    QCOMPARE(prompts.last().title, QStringLiteral("Error"));
    QCOMPARE(prompts.last().text,
             QStringLiteral("This polygon set contains invalid reference to a non-existent material!"));

    // A negative id is no material either; a loaded set with fewer ids than
    // ranges leaves the rest visibly without one.
    prompts.clear();
    // Two ends but a single id, and that id is negative. Both entries must appear without a name,
    // and the message below names the first of them.
    dlg.loadRangeGroups({5, 9}, {-1});
    QCOMPARE(entries(dlg), (QStringList{QStringLiteral("MG0|0-5|"), QStringLiteral("MG1|5-9|")}));
    button(dlg, QDialogButtonBox::Ok)->click();
    QCOMPARE(prompts.last().text,
             QStringLiteral("Polygon set \"MG0|0-5|\" contains invalid reference to a non-existent material!"));
    QVERIFY(dlg.isVisible());
}

// The ranges hold ids and not names, so new names show up in the entries at once: id 1 turns from
// Cloth into Coat and id 0 from Body into Skin.
void TestMaterialGroupsDialog::materialNamesRefreshEntries()
{
    DlgMaterialGroups dlg;
    dlg.setMaterialNames(kMaterials);
    dlg.loadRangeGroups({4, 8}, {1, 0});
    dlg.setMaterialNames({QStringLiteral("Skin"), QStringLiteral("Coat"), QStringLiteral("Hair")});
    QCOMPARE(entries(dlg), (QStringList{QStringLiteral("MG0|0-4|Coat"), QStringLiteral("MG1|4-8|Skin")}));
    QCOMPARE(DlgMaterialGroups::entryText(0, 0, 120, QStringLiteral("Body")), QStringLiteral("MG0|0-120|Body"));
}

// Ticking one box unticks the other, but unticking the ticked one leaves neither. The kind follows
// along as 2, 1 and then 0.
void TestMaterialGroupsDialog::groupBoxesExclusive()
{
    DlgMaterialGroups dlg;
    dlg.setMaterialNames(kMaterials);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto *ranges = child<QGroupBox>(dlg, "groupBoxByRanges");
    auto *index = child<QGroupBox>(dlg, "groupBoxByIndex");

    toggle(index);
    QVERIFY(index->isChecked());
    QVERIFY(!ranges->isChecked());
    QCOMPARE(dlg.materialGroupKind(), 2);

    toggle(ranges);
    QVERIFY(ranges->isChecked());
    QVERIFY(!index->isChecked());
    QCOMPARE(dlg.materialGroupKind(), 1);

    toggle(ranges);
    QVERIFY(!ranges->isChecked() && !index->isChecked());
    QCOMPARE(dlg.materialGroupKind(), 0);

    ScriptedPrompter prompts;
    // With neither box ticked OK is accepted silently, unlike the ranges choice with an empty
    // list.
    button(dlg, QDialogButtonBox::Ok)->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(prompts.calls.isEmpty());
    QCOMPARE(dlg.materialGroupKind(), 0);
    // Filled in advance so that a write by rangeGroups() would show. For a kind other than ranges
    // it returns false and must leave the vectors alone.
    std::vector<int> ends{7}, ids{7};
    QVERIFY(!dlg.rangeGroups(ends, ids));
    QCOMPARE(ends, std::vector<int>{7}); // untouched
    QVERIFY(!dlg.indexGroup().has_value());
}

// Confirming with the ranges box unticked discards the ranges for good, because the committed
// state becomes kind 0 with an empty list.
void TestMaterialGroupsDialog::okWithoutRangesDropsThem()
{
    DlgMaterialGroups dlg;
    dlg.setMaterialNames(kMaterials);
    dlg.loadRangeGroups({10, 20}, {0, 1});
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    toggle(child<QGroupBox>(dlg, "groupBoxByRanges"));
    button(dlg, QDialogButtonBox::Ok)->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(entries(dlg).isEmpty());

    // Nothing comes back, not even through a later cancel or a re-check.
    dlg.show();
    toggle(child<QGroupBox>(dlg, "groupBoxByRanges"));
    std::vector<int> ends, ids;
    // Returns true because the ranges box is ticked again, even though there are no ranges to hand
    // out.
    QVERIFY(dlg.rangeGroups(ends, ids));
    QVERIFY(ends.empty() && ids.empty());
    // Goes back to the state committed by the earlier OK, which has neither box ticked, and not to
    // the two ranges loaded at the start.
    button(dlg, QDialogButtonBox::Cancel)->click();
    QVERIFY(entries(dlg).isEmpty());
    QCOMPARE(dlg.materialGroupKind(), 0);
}

// Commits an index stream, then replaces it by a range, checking that the choice not taken is
// cleared on OK.
void TestMaterialGroupsDialog::okWithIndexStream()
{
    DlgMaterialGroups dlg;
    dlg.setMaterialNames(kMaterials);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    toggle(child<QGroupBox>(dlg, "groupBoxByIndex"));
    child<QSpinBox>(dlg, "spinBoxIndexCount")->setValue(0x40);
    child<QSpinBox>(dlg, "spinBoxIndexAddress")->setValue(0x1F00);
    dlg.setDataType(IndexType::UINT8);
    // Not committed before OK.
    QCOMPARE(dlg.indexGroup()->Count, 0);
    button(dlg, QDialogButtonBox::Ok)->click();
    QCOMPARE(dlg.materialGroupKind(), 2);
    const std::optional<IndexStreamRecord> record = dlg.indexGroup();
    QVERIFY(record.has_value());
    QCOMPARE(record->Count, 0x40);
    QCOMPARE(record->Address, 0x1F00);
    QCOMPARE(record->DataType, IndexType::UINT8);

    // Switching to ranges and confirming clears the index fields.
    dlg.show();
    toggle(child<QGroupBox>(dlg, "groupBoxByRanges"));
    QVERIFY(addRange(dlg, 5, 0).opened);
    button(dlg, QDialogButtonBox::Ok)->click();
    QCOMPARE(dlg.materialGroupKind(), 1);
    // The old values 0x40, 0x1F00 and UINT8 must go back to 0, 0 and INT32 once the ranges have
    // been confirmed.
    QCOMPARE(child<QSpinBox>(dlg, "spinBoxIndexCount")->value(), 0);
    QCOMPARE(child<QSpinBox>(dlg, "spinBoxIndexAddress")->value(), 0);
    QCOMPARE(dlg.getDataType(), IndexType::INT32);
}

// The index group is loaded first so that loading the ranges has something to clear. Without it
// the zero checks would pass on a fresh dialog anyway.
void TestMaterialGroupsDialog::loadRangeGroups()
{
    DlgMaterialGroups dlg;
    dlg.setMaterialNames(kMaterials);
    dlg.loadIndexGroup({5, 0x100, IndexType::UINT16});
    dlg.loadRangeGroups({120, 200}, {0, 1});
    QCOMPARE(dlg.materialGroupKind(), 1);
    QVERIFY(child<QGroupBox>(dlg, "groupBoxByRanges")->isChecked());
    QVERIFY(!child<QGroupBox>(dlg, "groupBoxByIndex")->isChecked());
    QCOMPARE(entries(dlg), (QStringList{QStringLiteral("MG0|0-120|Body"), QStringLiteral("MG1|120-200|Cloth")}));
    // Loading leaves the last range selected, as if the ranges had been added one after another.
    QCOMPARE(child<QComboBox>(dlg, "comboBoxRangeList")->currentIndex(), 1);
    QCOMPARE(child<QSpinBox>(dlg, "spinBoxIndexCount")->value(), 0);
    QCOMPARE(child<QSpinBox>(dlg, "spinBoxIndexAddress")->value(), 0);
    QCOMPARE(dlg.getDataType(), IndexType::INT32);
    QVERIFY(!dlg.hasUncommittedChanges());
}

// The reverse of loadRangeGroups(): the ranges loaded beforehand must be gone from the list once
// the index group is in.
void TestMaterialGroupsDialog::loadIndexGroup()
{
    DlgMaterialGroups dlg;
    dlg.setMaterialNames(kMaterials);
    dlg.loadRangeGroups({120, 200}, {0, 1});
    dlg.loadIndexGroup({77, 0xABC0, IndexType::UINT16});
    QCOMPARE(dlg.materialGroupKind(), 2);
    QVERIFY(!child<QGroupBox>(dlg, "groupBoxByRanges")->isChecked());
    QVERIFY(child<QGroupBox>(dlg, "groupBoxByIndex")->isChecked());
    QVERIFY(entries(dlg).isEmpty());
    QCOMPARE(child<QSpinBox>(dlg, "spinBoxIndexCount")->value(), 77);
    QCOMPARE(child<QSpinBox>(dlg, "spinBoxIndexAddress")->text(), QStringLiteral("ABC0"));
    QCOMPARE(dlg.getDataType(), IndexType::UINT16);
    const std::optional<IndexStreamRecord> record = dlg.indexGroup();
    QVERIFY(record.has_value());
    QVERIFY(*record == (IndexStreamRecord{77, 0xABC0, IndexType::UINT16}));
    QVERIFY(!dlg.hasUncommittedChanges());
}

void TestMaterialGroupsDialog::recordRoundTrip_data()
{
    QTest::addColumn<int>("type"); // MaterialGroupInfoType
    QTest::addColumn<int>("kind");
    QTest::newRow("by polygon ranges") << int(MaterialGroupInfoType::ByPolygonRange) << 1;
    QTest::newRow("by material index") << int(MaterialGroupInfoType::ByPolygonMaterialIndex) << 2;
}

// Loads a parameter set into the dialog and stores it into another one that holds leftovers. The
// second half checks a set without groups and a dialog without a choice.
void TestMaterialGroupsDialog::recordRoundTrip()
{
    QFETCH(int, type);
    QFETCH(int, kind);
    PolygonParamSet set;
    set.MaterialGroupInfoType = static_cast<MaterialGroupInfoType>(type);
    if (kind == 1) {
        set.PolygonRange = {3, 10};
        set.MaterialIDs = {2, 0};
    } else {
        set.PolygonMaterialIndex = IndexStreamRecord{10, 0x44, IndexType::UINT8};
    }
    DlgMaterialGroups dlg;
    dlg.setMaterialNames(kMaterials);
    QVERIFY(dlg.loadFrom(set));
    QCOMPARE(dlg.materialGroupKind(), kind);

    PolygonParamSet out;
    // Both sides of the target get stale values, so storeTo() must overwrite its own kind and
    // clear the other. For kind 1 that means the ranges replace 99 and the index record
    // disappears.
    out.PolygonRange = {99};
    out.PolygonMaterialIndex = IndexStreamRecord{};
    if (kind == 1)
        out.PolygonMaterialIndex = IndexStreamRecord{1, 2, IndexType::UINT16};
    else
        out.MaterialIDs = {5};
    dlg.storeTo(out);
    QCOMPARE(int(out.MaterialGroupInfoType), type);
    QCOMPARE(out.PolygonRange, set.PolygonRange);
    QCOMPARE(out.MaterialIDs, set.MaterialIDs);
    QCOMPARE(out.PolygonMaterialIndex.has_value(), set.PolygonMaterialIndex.has_value());
    // The record exists for kind 2 alone, and dereferencing an empty optional is undefined.
    if (set.PolygonMaterialIndex)
        QVERIFY(*out.PolygonMaterialIndex == *set.PolygonMaterialIndex);

    // A set without groups changes nothing; kind 0 leaves the description unset.
    PolygonParamSet none;
    QVERIFY(!dlg.loadFrom(none));
    QCOMPARE(dlg.materialGroupKind(), kind);
    dlg.show();
    // Unticks whichever box the record had ticked, which brings the kind to 0.
    toggle(child<QGroupBox>(dlg, kind == 1 ? "groupBoxByRanges" : "groupBoxByIndex"));
    QCOMPARE(dlg.materialGroupKind(), 0);
    // No OK is pressed before this, so storeTo() goes by the kind that is currently chosen.
    dlg.storeTo(out);
    QCOMPARE(out.MaterialGroupInfoType, MaterialGroupInfoType::None);
    QVERIFY(out.PolygonRange.empty() && out.MaterialIDs.empty() && !out.PolygonMaterialIndex.has_value());
}

// Combines three committed kinds with three ways to close, giving nine rows.
void TestMaterialGroupsDialog::rollBack_data()
{
    QTest::addColumn<int>("committedKind");
    QTest::addColumn<int>("how");
    // In the order of the CloseBy values, since the loop variable serves as the index.
    const char *hows[] = {"Cancel", "Escape", "close button"};
    for (int kind = 0; kind < 3; ++kind)
        for (int how = ByCancel; how <= ByCloseButton; ++how)
            QTest::newRow(qPrintable(QStringLiteral("committed kind %1, %2").arg(kind).arg(hows[how])))
                << kind << how;
}

// Changes nearly everything in the dialog, closes it without OK and expects the committed state
// back in the widgets as well as in the values handed out.
void TestMaterialGroupsDialog::rollBack()
{
    QFETCH(int, committedKind);
    QFETCH(int, how);

    ScriptedPrompter prompts;
    DlgMaterialGroups dlg;
    dlg.setMaterialNames(kMaterials);
    // Kind 0 loads nothing: the new dialog displays the ranges choice, but that choice is
    // uncommitted and should be gone after the close.
    if (committedKind == 1)
        dlg.loadRangeGroups({10, 20}, {0, 1});
    else if (committedKind == 2)
        dlg.loadIndexGroup({8, 0x200, IndexType::UINT16});
    const QStringList committedEntries = entries(dlg);

    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Range edits first, then index field edits that end on a committed
    // value (so no index change is left to see), then another box choice.
    if (!child<QGroupBox>(dlg, "groupBoxByRanges")->isChecked())
        toggle(child<QGroupBox>(dlg, "groupBoxByRanges"));
    // The new end must lie above the begin. With ranges loaded the begin is 20, hence 40;
    // otherwise the list is empty, the begin is 0, and 5 will do.
    QVERIFY(addRange(dlg, committedKind == 1 ? 40 : 5, 2).opened);
    QCOMPARE(entries(dlg).size(), committedEntries.size() + 1);
    // Also removes a committed range, so that undoing the edits has to restore an entry and not
    // just drop the added one.
    if (committedKind == 1) {
        child<QComboBox>(dlg, "comboBoxRangeList")->setCurrentIndex(0);
        prompts.buttons.enqueue(QMessageBox::Yes);
        child<QPushButton>(dlg, "pushButtonRangeDelete")->click();
    }
    auto *count = child<QSpinBox>(dlg, "spinBoxIndexCount");
    const int committedCount = committedKind == 2 ? 8 : 0;
    // For kind 2 the count goes from 8 to 11 and back to 8. The address and the type stay changed,
    // so they must be restored although the count looks untouched.
    count->setValue(committedCount + 3);
    child<QSpinBox>(dlg, "spinBoxIndexAddress")->setValue(0x999);
    dlg.setDataType(IndexType::UINT8);
    count->setValue(committedCount);
    toggle(child<QGroupBox>(dlg, "groupBoxByIndex"));
    QVERIFY(dlg.hasUncommittedChanges());

    closeWithoutOk(dlg, how);
    // Closing the window gives the same result, because QDialog treats a close as a rejection.
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!dlg.isVisible());

    QCOMPARE(entries(dlg), committedEntries);
    QCOMPARE(dlg.materialGroupKind(), committedKind);
    // For kind 0 both boxes must end up unticked, even though the dialog first opened with the
    // ranges box ticked.
    QCOMPARE(child<QGroupBox>(dlg, "groupBoxByRanges")->isChecked(), committedKind == 1);
    QCOMPARE(child<QGroupBox>(dlg, "groupBoxByIndex")->isChecked(), committedKind == 2);
    QCOMPARE(count->value(), committedCount);
    QCOMPARE(child<QSpinBox>(dlg, "spinBoxIndexAddress")->value(), committedKind == 2 ? 0x200 : 0);
    QCOMPARE(dlg.getDataType(), committedKind == 2 ? IndexType::UINT16 : IndexType::INT32);
    QVERIFY(!dlg.hasUncommittedChanges());

    std::vector<int> ends, ids;
    // The return value is true for the ranges kind alone, and the vectors are worth checking just
    // in that case.
    QCOMPARE(dlg.rangeGroups(ends, ids), committedKind == 1);
    if (committedKind == 1) {
        QCOMPARE(ends, (std::vector<int>{10, 20}));
        QCOMPARE(ids, (std::vector<int>{0, 1}));
    }
    const std::optional<IndexStreamRecord> record = dlg.indexGroup();
    QCOMPARE(record.has_value(), committedKind == 2);
    if (record)
        QVERIFY(*record == (IndexStreamRecord{8, 0x200, IndexType::UINT16}));
}

// OK must commit the state of all the fields together. A field that returns to its old value must
// not make the dialog forget a change made elsewhere.
void TestMaterialGroupsDialog::okCommitsWhatIsShown()
{
    ScriptedPrompter prompts;
    DlgMaterialGroups dlg;
    dlg.setMaterialNames(kMaterials);
    dlg.loadRangeGroups({10}, {0});
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    // A range edit followed by an index field returning to its committed
    // value: the range edit must still be committed.
    QVERIFY(addRange(dlg, 30, 1).opened);
    auto *count = child<QSpinBox>(dlg, "spinBoxIndexCount");
    // The count was committed as 0, so it leaves that value and comes back to it while the added
    // range is still pending.
    count->setValue(5);
    count->setValue(0);
    button(dlg, QDialogButtonBox::Ok)->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));

    dlg.show();
    // Cancelling after the commit shows what was really stored. Had the range been missed, this
    // would bring back the single entry 0-10.
    button(dlg, QDialogButtonBox::Cancel)->click();
    QCOMPARE(entries(dlg), (QStringList{QStringLiteral("MG0|0-10|Body"), QStringLiteral("MG1|10-30|Cloth")}));

    // Two index fields: one changed, the other changed back. Both as shown.
    dlg.loadIndexGroup({8, 0x200, IndexType::UINT16});
    dlg.show();
    // This change is meant to stick, while the address below goes to 0x300 and back to the
    // committed 0x200.
    count->setValue(9);
    auto *address = child<QSpinBox>(dlg, "spinBoxIndexAddress");
    address->setValue(0x300);
    address->setValue(0x200);
    button(dlg, QDialogButtonBox::Ok)->click();
    QVERIFY(*dlg.indexGroup() == (IndexStreamRecord{9, 0x200, IndexType::UINT16}));
    dlg.show();
    count->setValue(1);
    button(dlg, QDialogButtonBox::Cancel)->click();
    // A cancel returns to 9, the value of the last OK, and not to the 8 that was loaded before it.
    QCOMPARE(count->value(), 9);
}

// Runs the slots in the order of their declaration under a QApplication. The .moc include after it
// is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestMaterialGroupsDialog)
#include "test_material_groups_dialog.moc"
