/*
 * Checks the preference and about dialogs from outside, through their child widgets' object names
 * and the numbered get and set calls of the preference dialog. Options 0 to 7 are check boxes, 8
 * is the divisor spin box, and the default unit sits behind kUnitOption; a call must name both the
 * number and the matching kind. Tests with a `_data` slot run once per row of that table. Each run
 * builds its own dialog, so nothing carries over and the defaults hold at the start of it.
 */
#include "dialogs/dlg_about.h"
#include "dialogs/dlg_preference.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTextDocument>
#include <QtTest>

class TestPreferenceDialogs : public QObject {
    Q_OBJECT

private slots:
    void preferenceForm();
    void flagOptions_data();
    void flagOptions();
    void divisorRoundTrip_data();
    void divisorRoundTrip();
    void refusedNumbersAndKinds_data();
    void refusedNumbersAndKinds();
    void allNineRoundTrip();
    void okAndCancel();
    void aboutBox();
};

// Pins the state of a freshly built form. The dialog is not shown here, so the sizes compared are
// those it has straight after construction.
void TestPreferenceDialogs::preferenceForm()
{
    DlgPreference dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Preference"));
    QVERIFY(dlg.width() >= 440 && dlg.height() >= 243);
    // Resizable, and never smaller than the designed size.
    QVERIFY(dlg.maximumSize().width() > 442 && dlg.maximumSize().height() > 500);
    QVERIFY(dlg.width() >= 440 && dlg.height() >= 236);
    // findChildren searches the whole widget tree, so a box added in any group changes the count
    // and needs a row in flagOptions_data as well.
    const QList<QCheckBox *> boxes = dlg.findChildren<QCheckBox *>();
    QCOMPARE(boxes.size(), 8);
    for (const QCheckBox *box : boxes)
        QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
    const QList<QGroupBox *> groups = dlg.findChildren<QGroupBox *>();
    QCOMPARE(groups.size(), 5);
    for (const QGroupBox *group : groups)
        QVERIFY(!group->isCheckable());

    auto *divisor = dlg.findChild<QSpinBox *>(QStringLiteral("spinBoxUnitDivisor"));
    QVERIFY(divisor);
    // findChild also accepts a subclass of QSpinBox; comparing the class name rules out one with
    // its own meta object.
    QCOMPARE(QString::fromLatin1(divisor->metaObject()->className()), QStringLiteral("QSpinBox"));
    QCOMPARE(divisor->minimum(), 1);
    // The largest qint32, so whatever the spin box holds fits the qint32 that preferenceValue
    // fills in.
    QCOMPARE(divisor->maximum(), 2147483647);
    QCOMPARE(divisor->singleStep(), 1);
    QCOMPARE(divisor->value(), 4096);
    QVERIFY(divisor->alignment() & Qt::AlignRight);
    QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("labelDivisor"))->text(), QStringLiteral("Divisor:"));
    QCOMPARE(divisor->parentWidget()->objectName(), QStringLiteral("groupBoxUnitFactor"));
    QCOMPARE(qobject_cast<QGroupBox *>(divisor->parentWidget())->title(), QStringLiteral("Position Unit Factor"));
}

// Ties each option number to its box, label and group. Renumbering an option or renaming a widget
// has to be matched here.
void TestPreferenceDialogs::flagOptions_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("groupTitle");
    const QString pl = QStringLiteral("groupBoxPL"), plTitle = QStringLiteral("Save Parameter List");
    const QString at = QStringLiteral("groupBoxAttrStates"), atTitle = QStringLiteral("Attribute States on Startup");
    QTest::newRow("0 strip paths") << 0 << "checkBoxStripPath" << "Strip Source Paths" << pl << plTitle;
    QTest::newRow("1 sort") << 1 << "checkBoxSort" << "Sort Meshes by Names" << pl << plTitle;
    QTest::newRow("2 minimum storage") << 2 << "checkBoxMinStorage" << "Minimum Storage" << pl << plTitle;
    // text() returns the raw label. A single ampersand would mark a shortcut key, so it is doubled
    // here and shows as one on screen.
    QTest::newRow("3 tangent binormal")
        << 3 << "checkBoxDisableTB" << "Disable Tangent && Binormal" << at << atTitle;
    QTest::newRow("4 vertex colour") << 4 << "checkBoxDisableVC" << "Disable Vertex Color" << at << atTitle;
    QTest::newRow("5 skinning") << 5 << "checkBoxDisableSkinning" << "Disable Skinning Info" << at << atTitle;
    QTest::newRow("6 weightless indices") << 6 << "checkBoxHideWeightlessBoneIndex"
                                          << "Hide Weightless Bone Indices" << "groupBoxDataInterpretation"
                                          << "Data Interpretation";
    QTest::newRow("7 bone names") << 7 << "checkBoxShowBoneNames" << "Display Bone Node Names"
                                  << "groupBoxDataPreviewSkel" << "Preview Skeleton";
}

// Takes one box through both routes: writing by number must show in the widget, and a click in the
// widget must show when read by number.
void TestPreferenceDialogs::flagOptions()
{
    QFETCH(int, option);
    QFETCH(QString, objectName);
    QFETCH(QString, text);
    QFETCH(QString, group);
    QFETCH(QString, groupTitle);

    DlgPreference dlg;
    auto *box = dlg.findChild<QCheckBox *>(objectName);
    QVERIFY(box);
    QCOMPARE(box->text(), text);
    QCOMPARE(box->parentWidget()->objectName(), group);
    QCOMPARE(qobject_cast<QGroupBox *>(box->parentWidget())->title(), groupTitle);

    // Starts at -1, which is not a flag value, so the 0 below proves that the call wrote its
    // result.
    qint32 value = -1;
    QVERIFY(dlg.preferenceValue(option, value, DlgPreference::kFlagValue));
    QCOMPARE(value, 0);

    // Setting by number checks exactly this box; any non-zero byte is on.
    for (qint32 on : {1, 2, 255}) {
        QVERIFY(dlg.setPreferenceValue(option, on, DlgPreference::kFlagValue));
        QVERIFY(box->isChecked());
        // Catches a number that is wired to more than one box. Only option 2's box may be on after
        // writing option 2, for example.
        for (QCheckBox *other : dlg.findChildren<QCheckBox *>())
            if (other != box)
                QVERIFY2(!other->isChecked(), qPrintable(other->objectName()));
        QVERIFY(dlg.preferenceValue(option, value, DlgPreference::kFlagValue));
        // The check box keeps on or off, not the number written: 255 goes in and 1 comes out.
        QCOMPARE(value, 1);
    }

    // A click in the form reads back by number, too.
    box->click();
    // The loop left the box checked, so the click turned it off and 0 is expected.
    QVERIFY(dlg.preferenceValue(option, value, DlgPreference::kFlagValue));
    QCOMPARE(value, 0);
}

// Written and read values differ only below the spin box minimum of 1: 0 and -5 both come back as
// 1, while 65537 passes through unchanged.
void TestPreferenceDialogs::divisorRoundTrip_data()
{
    QTest::addColumn<qint32>("written");
    QTest::addColumn<qint32>("read");
    QTest::newRow("default size") << 4096 << 4096;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("above the engine's 65536") << 65537 << 65537;
    QTest::newRow("maximum") << 2147483647 << 2147483647;
    QTest::newRow("zero cannot be entered") << 0 << 1;
    QTest::newRow("negative cannot be entered") << -5 << 1;
}

void TestPreferenceDialogs::divisorRoundTrip()
{
    QFETCH(qint32, written);
    QFETCH(qint32, read);
    DlgPreference dlg;
    // An out-of-range divisor is still accepted and adjusted, so this must return true for 0 and
    // -5 too. The default unit behaves differently: 5 is refused there.
    QVERIFY(dlg.setPreferenceValue(DlgPreference::kDivisorOption, written, DlgPreference::kInt32Value));
    qint32 value = 0;
    QVERIFY(dlg.preferenceValue(DlgPreference::kDivisorOption, value, DlgPreference::kInt32Value));
    QCOMPARE(value, read);
    QCOMPARE(dlg.findChild<QSpinBox *>(QStringLiteral("spinBoxUnitDivisor"))->value(), read);
}

// Kind 0 is the flag kind and 1 the integer kind. Each row has a wrong pairing, such as 8 with 0,
// or a number or kind that does not exist.
void TestPreferenceDialogs::refusedNumbersAndKinds_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("kind");
    QTest::newRow("divisor as a flag") << 8 << 0;
    QTest::newRow("flag as an integer") << 3 << 1;
    QTest::newRow("first flag as an integer") << 0 << 1;
    QTest::newRow("number below 0") << -1 << 0;
    QTest::newRow("number 9 (the unit), flag kind") << 9 << 0;
    QTest::newRow("number 10, integer kind") << 10 << 1;
    QTest::newRow("unknown kind") << 2 << 2;
    QTest::newRow("negative kind") << 8 << -1;
}

// A refused call must return false and change nothing, neither the caller's variable nor the form.
void TestPreferenceDialogs::refusedNumbersAndKinds()
{
    QFETCH(int, option);
    QFETCH(int, kind);
    DlgPreference dlg;
    qint32 value = 12345;
    QVERIFY(!dlg.preferenceValue(option, value, kind));
    QCOMPARE(value, 12345);

    // 777 is non-zero and also a valid divisor, so if it got through it would tick a box or
    // replace 4096.
    QVERIFY(!dlg.setPreferenceValue(option, 777, kind));
    for (const QCheckBox *box : dlg.findChildren<QCheckBox *>())
        QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
    QCOMPARE(dlg.findChild<QSpinBox *>(QStringLiteral("spinBoxUnitDivisor"))->value(), 4096);
}

void TestPreferenceDialogs::allNineRoundTrip()
{
    // The window's use: fill all nine, read all nine back.
    const qint32 flags[8] = {1, 0, 1, 1, 0, 0, 1, 0};
    DlgPreference dlg;
    // All writes come before the first read, so an option that overwrites another one shows up as
    // a mismatch below.
    for (int i = 0; i < 8; ++i)
        QVERIFY(dlg.setPreferenceValue(i, flags[i], DlgPreference::kFlagValue));
    QVERIFY(dlg.setPreferenceValue(8, 100, DlgPreference::kInt32Value));
    for (int i = 0; i < 8; ++i) {
        qint32 v = -1;
        QVERIFY(dlg.preferenceValue(i, v, DlgPreference::kFlagValue));
        QCOMPARE(v, flags[i]);
    }
    qint32 divisor = 0;
    QVERIFY(dlg.preferenceValue(8, divisor, DlgPreference::kInt32Value));
    QCOMPARE(divisor, 100);
    // The default unit by its number: 0 not stated, 1 m ... 4 in.
    qint32 unit = -1;
    QVERIFY(dlg.preferenceValue(DlgPreference::kUnitOption, unit, DlgPreference::kInt32Value));
    QCOMPARE(unit, 0);
    QVERIFY(dlg.setPreferenceValue(DlgPreference::kUnitOption, 4, DlgPreference::kInt32Value));
    // The refused 5 follows an accepted 4, so reading 4 afterwards shows that a refusal keeps the
    // earlier choice.
    QVERIFY(!dlg.setPreferenceValue(DlgPreference::kUnitOption, 5, DlgPreference::kInt32Value));
    QVERIFY(dlg.preferenceValue(DlgPreference::kUnitOption, unit, DlgPreference::kInt32Value));
    QCOMPARE(unit, 4);
    QCOMPARE(dlg.findChild<QComboBox *>(QStringLiteral("comboBoxDefaultUnit"))->currentText(), QStringLiteral("in"));
}

// Ok has to come first. A new QDialog already has the result Rejected, so Cancel proves something
// only after the result was Accepted.
void TestPreferenceDialogs::okAndCancel()
{
    DlgPreference dlg;
    auto *buttons = dlg.findChild<QDialogButtonBox *>();
    QVERIFY(buttons->centerButtons());
    QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    dlg.show();
    buttons->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // Accepting hid the dialog, so it is shown again for the second button. show() returns at
    // once, and click() runs the handlers directly without an event loop.
    dlg.show();
    buttons->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

void TestPreferenceDialogs::aboutBox()
{
    DlgAbout dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("About"));
    // Resizable, and never smaller than the designed size.
    QVERIFY(dlg.maximumSize().width() > 420 && dlg.maximumSize().height() > 176);
    QVERIFY(dlg.width() >= 420 && dlg.height() >= 176);
    const QList<QLabel *> labels = dlg.findChildren<QLabel *>();
    QCOMPARE(labels.size(), 1);
    const QLabel *label = labels.first();
    QCOMPARE(label->font().pointSize(), 12);
    QCOMPARE(label->alignment() & (Qt::AlignHCenter | Qt::AlignVCenter), Qt::AlignHCenter | Qt::AlignVCenter);
    QVERIFY(Qt::mightBeRichText(label->text()));
    // The label holds markup. Loading it into a document and taking the plain text compares only
    // the words a reader sees.
    QTextDocument doc;
    doc.setHtml(label->text());
    QCOMPARE(doc.toPlainText(), QStringLiteral("Quarrion - Vantor Edition, v1.1.1"));

    auto *buttons = dlg.findChild<QDialogButtonBox *>();
    // QCOMPARE needs the same type on both sides, so the single enum value is wrapped in the flags
    // type.
    QCOMPARE(buttons->standardButtons(), QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok));
    QVERIFY(buttons->centerButtons());
    dlg.show();
    buttons->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    dlg.show();
    // Closing a visible QDialog rejects it, which must replace the Accepted left by the Ok click.
    dlg.close();
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPreferenceDialogs)
#include "test_preference_dialogs.moc"
