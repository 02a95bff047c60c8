/*
 * Checks the project's own input widgets by driving them as a user would, with typed keys, mouse
 * clicks and context menu requests, and then reading back values, texts and signals. The
 * hexadecimal spin box gets the most attention: its text conversion, its validation and its 64-bit
 * value, which runs beside the int value that QSpinBox keeps. The other tests cover resetting by
 * right-click, the button that reports right-clicks, and the dialog asking for a text and a
 * switch. Tests that click at a position size the widget first, since the helper functions work
 * out their points from its current geometry.
 */
#include "dialogs/input_and_switch_dialog.h"
#include "fixtures/scripted_prompter.h"
#include "widgets/hex_spin_box.h"
#include "widgets/right_clickable_double_spin_box.h"
#include "widgets/right_clickable_push_button.h"
#include "widgets/right_clickable_spin_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <limits>

namespace {

// Exposes the protected conversions of CHexSpinBox for direct checks.
class HexProbe : public CHexSpinBox {
public:
    using CHexSpinBox::textFromValue;
    using CHexSpinBox::validate;
    using CHexSpinBox::valueFromText;
    using CHexSpinBox::stepEnabled;
};

// QAbstractSpinBox::lineEdit() is protected, so the editor is looked up as a child object.
QLineEdit *innerEdit(QAbstractSpinBox *box) { return box->findChild<QLineEdit *>(); }

// A point on the arrow buttons: right of the inner line edit.
QPoint arrowPoint(QAbstractSpinBox *box) { return QPoint(box->width() - 3, box->height() / 2); }
// The point is in the editor's coordinates but is used as one of the box's. That works because the
// editor lies near the box's top left corner and its middle is well away from the edges.
QPoint textPoint(QAbstractSpinBox *box)
{
    const QLineEdit *edit = innerEdit(box);
    return QPoint(edit->width() / 2, edit->height() / 2);
}

// Sends a mouse context menu request and reports whether a popup menu
// opened; a menu that opens is closed again at once.
bool contextMenuOpens(QWidget *widget, const QPoint &pos)
{
    // Written by the timer's handler and read after the event has been delivered. It becomes true
    // only for a QMenu; another kind of popup is closed but not counted.
    bool menuSeen = false;
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [&menuSeen]() {
        QWidget *popup = QApplication::activePopupWidget();
        menuSeen = qobject_cast<QMenu *>(popup) != nullptr;
        if (popup)
            popup->close();
    });
    // Started before the event is sent: a menu run with exec() blocks in its own event loop, and
    // only a timer already waiting can fire there and close it. Started afterwards, it would never
    // be reached.
    closer.start(0);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
    // If no menu blocked, the timer has not fired yet. It does so here and finds no popup, so the
    // result stays false.
    QCoreApplication::processEvents();
    closer.stop();
    return menuSeen;
}

// Receives a delete button's signals through connect-by-name, as the window does.
class ButtonOwner : public QWidget {
    Q_OBJECT
public:
    ButtonOwner()
    {
        button = new CRightClickablePushButton(this);
        // The name has to equal the middle part of the on_..._clicked slot names below, since that
        // is how the connection finds its sender.
        button->setObjectName(QStringLiteral("pushButtonMaterialDelete"));
        button->resize(80, 24);
        // Must come last: it connects only children that already exist and already have their
        // names.
        QMetaObject::connectSlotsByName(this);
    }
    // Owned by this widget as its parent, so it needs no delete.
    CRightClickablePushButton *button;
    // The counters go up only through the connections made by name, so they prove those separately
    // from the signal spies.
    int rightClicks = 0;
    int clicks = 0;
public slots:
    void on_pushButtonMaterialDelete_rightClicked() { ++rightClicks; }
    void on_pushButtonMaterialDelete_clicked() { ++clicks; }
};

} // namespace

// Qt Test runs the private slots in the order declared and feeds each test from the _data slot of
// the same name, once per row. The class holds no fields: each test builds its own widgets and
// depends on no other test.
class TestWidgets : public QObject {
    Q_OBJECT

private slots:
    void rightClickHints();

    void hexText_data();
    void hexText();
    void hexParsing_data();
    void hexParsing();
    void hexValidation_data();
    void hexValidation();
    void hexTypedWithBlanks();
    void lowerCaseOnlyInPlainSpinBox();

    void spinBoxRightClickResets_data();
    void spinBoxRightClickResets();
    void spinBoxContextMenuOnlyOverText();
    void doubleSpinBoxContextMenuOnlyOverText();

    void doubleSpinBoxResetValue_data();
    void doubleSpinBoxResetValue();
    void doubleSpinBoxSetValueThroughMetaObject();

    void pushButtonRightClick();
    void pushButtonRightReleaseOffButton();

    void wideValues_data();
    void wideValues();
    void wideValidation_data();
    void wideValidation();
    void wideTypedAndStepped();
    void inputDialogForm();
    void inputDialogRefusesEmptyText();
    void inputDialogAccepts_data();
    void inputDialogAccepts();
    void inputDialogCancel();
};

void TestWidgets::hexText_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << "0";
    QTest::newRow("255 is FF") << 255 << "FF";
    QTest::newRow("4096 keeps inner zeros") << 4096 << "1000";
    QTest::newRow("BEEF upper case, no prefix") << 48879 << "BEEF";
    QTest::newRow("maximum") << 2147483647 << "7FFFFFFF";
    // 26 is 1 * 16 + 10, so the digits are 1A. The sign is written in front rather than as a two's
    // complement pattern, FFFFFFE6.
    QTest::newRow("negative keeps its sign") << -26 << "-1A";
    // Written as a subtraction because 2147483648 does not fit an int. For the same reason the
    // value cannot be negated as an int to get its digits, which makes this row the edge case of
    // the conversion.
    QTest::newRow("int minimum") << int(-2147483647 - 1) << "-80000000";
}

void TestWidgets::hexText()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    HexProbe box;
    box.setDisplayIntegerBase(16);
    // A spin box starts with the range 0 to 99, which would clamp most rows in setValue().
    box.setRange(-2147483647 - 1, 2147483647);
    QCOMPARE(box.textFromValue(value), text);
    box.setValue(value);
    QCOMPARE(box.text(), text);
    QCOMPARE(innerEdit(&box)->text(), text);
}

void TestWidgets::hexParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    // 1FF is 1 * 256 + 15 * 16 + 15 = 511; the next row must give the same number with blanks in
    // it.
    QTest::newRow("plain") << "1FF" << 511;
    QTest::newRow("blanks between digits") << "1 F F" << 511;
    QTest::newRow("leading and trailing blanks") << "  BEEF " << 48879;
    QTest::newRow("lower case typed") << "beef" << 48879;
    QTest::newRow("maximum with blanks") << "7FFF FFFF" << 2147483647;
}

void TestWidgets::hexParsing()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    HexProbe box;
    box.setDisplayIntegerBase(16);
    box.setRange(0, 2147483647);
    QCOMPARE(box.valueFromText(text), value);
}

void TestWidgets::hexValidation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    QTest::newRow("hex digits") << "1FF" << int(QValidator::Acceptable);
    QTest::newRow("blanks between digits") << "1 F F" << int(QValidator::Acceptable);
    QTest::newRow("not a hex digit") << "1G" << int(QValidator::Invalid);
    // 80000000 is 2147483648, one more than the maximum set in the test. More digits could only
    // make it larger, so it is refused outright.
    QTest::newRow("above the maximum") << "80000000" << int(QValidator::Invalid);
    // Intermediate rather than Invalid, since a refusal would keep the user from clearing the
    // field to type a new number.
    QTest::newRow("empty") << "" << int(QValidator::Intermediate);
    QTest::newRow("blanks only") << "   " << int(QValidator::Intermediate);
}

void TestWidgets::hexValidation()
{
    QFETCH(QString, text);
    QFETCH(int, state);
    HexProbe box;
    box.setDisplayIntegerBase(16);
    box.setRange(0, 2147483647);
    // validate() takes its text by reference and may change it, so it gets a copy and the row's
    // text stays for the comparison.
    QString typed = text;
    int pos = typed.size();
    QCOMPARE(int(box.validate(typed, pos)), state);
    QCOMPARE(typed, text); // the typed text itself is never rewritten
}

void TestWidgets::hexTypedWithBlanks()
{
    CHexSpinBox box;
    box.setDisplayIntegerBase(16);
    box.setRange(0, 2147483647);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy changed(&box, QOverload<int>::of(&QSpinBox::valueChanged));
    // With the old text selected, the first key replaces the 0 instead of being added to it.
    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("1 F F"));
    QCOMPARE(innerEdit(&box)->text(), QStringLiteral("1 F F"));
    // Return commits the entry. Up to here the blanks stay as typed; afterwards the box shows its
    // own form of the value, without them.
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(box.value(), 511);
    QCOMPARE(box.text(), QStringLiteral("1FF"));
    QVERIFY(!changed.isEmpty());
    // Only the last signal is compared, because a spin box can also report the values passed
    // through while typing, such as 1 and 1F.
    QCOMPARE(changed.last().at(0).toInt(), 511);
}

void TestWidgets::wideValues_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("narrow");  // value(): clamped to the int range
    QTest::newRow("zero") << qint64(0) << "0" << 0;
    QTest::newRow("int maximum") << qint64(0x7FFFFFFF) << "7FFFFFFF" << 0x7FFFFFFF;
    // 0x80000000 is 2147483648, the first value for which value() and value64() differ: the int
    // side stays at 0x7FFFFFFF.
    QTest::newRow("just past the int range") << qint64(0x80000000) << "80000000" << 0x7FFFFFFF;
    QTest::newRow("4 GiB") << (qint64(1) << 32) << "100000000" << 0x7FFFFFFF;
    QTest::newRow("64-bit maximum") << std::numeric_limits<qint64>::max() << "7FFFFFFFFFFFFFFF" << 0x7FFFFFFF;
    QTest::newRow("below the minimum clamps") << qint64(-5) << "0" << 0;
}

void TestWidgets::wideValues()
{
    QFETCH(qint64, value);
    QFETCH(QString, text);
    QFETCH(int, narrow);
    CHexSpinBox box;
    box.setDisplayIntegerBase(16);
    box.setRange(0, 2147483647);
    box.setWideRange(0, std::numeric_limits<qint64>::max());
    // Starts from a value that no row ends on, so setting the row's value is a real change even
    // for zero and for -5, which becomes 0. The exact count of one signal below relies on this.
    box.setValue64(0x10);
    QSignalSpy changed(&box, &CHexSpinBox::value64Changed);
    box.setValue64(value);
    // The wide minimum is 0, so qMax gives the value expected after clamping: -5 turns into 0 and
    // the other rows stay as they are.
    QCOMPARE(box.value64(), qMax<qint64>(value, 0));
    QCOMPARE(box.text(), text);
    QCOMPARE(innerEdit(&box)->text(), text);
    QCOMPARE(box.value(), narrow);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.last().at(0).toLongLong(), box.value64());
    // Code that knows only ints still moves the field.
    box.setValue(0x20);
    // Setting the int value has to replace the whole value. If only the int side moved, the box
    // would go on showing the large number from the row.
    QCOMPARE(box.value64(), qint64(0x20));
    QCOMPARE(box.text(), QStringLiteral("20"));
}

void TestWidgets::wideValidation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    QTest::newRow("past 32 bits") << "1 0000 0000" << int(QValidator::Acceptable);
    QTest::newRow("the maximum") << "FF FFFF FFFF" << int(QValidator::Acceptable);
    // This is one more than FF FFFF FFFF, the wide maximum the test sets.
    QTest::newRow("above the maximum") << "100 0000 0000" << int(QValidator::Invalid);
    // A 1 with sixteen zeros is 2 to the power 64. If it wrapped to 0 it would look like a number
    // below the minimum and come out as Intermediate, so the row shows that overflow is noticed.
    QTest::newRow("past 64 bits") << "1 0000 0000 0000 0000" << int(QValidator::Invalid);
    QTest::newRow("not a hex digit") << "1G" << int(QValidator::Invalid);
    // F is 15 and the minimum is 16, but another digit can still bring the number into range, as
    // in F0.
    QTest::newRow("below the minimum") << "F" << int(QValidator::Intermediate);
    QTest::newRow("a sign alone") << "-" << int(QValidator::Intermediate);
    QTest::newRow("empty") << "" << int(QValidator::Intermediate);
}

void TestWidgets::wideValidation()
{
    QFETCH(QString, text);
    QFETCH(int, state);
    HexProbe box;
    box.setDisplayIntegerBase(16);
    box.setRange(0, 2147483647);
    // The wide maximum lies far above the int range set just before, so the Acceptable rows pass
    // only if validation goes by the wide range.
    box.setWideRange(0x10, 0xFFFFFFFFFFLL);
    QString typed = text;
    int pos = typed.size();
    QCOMPARE(int(box.validate(typed, pos)), state);
    QCOMPARE(typed, text);
}

void TestWidgets::wideTypedAndStepped()
{
    HexProbe box;
    box.setDisplayIntegerBase(16);
    box.setRange(0, 2147483647);
    box.setWideRange(0, std::numeric_limits<qint64>::max());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy changed(&box, &CHexSpinBox::value64Changed);
    // Past the int range, and then again past it: value() stays at its
    // maximum, the whole value follows the text.
    for (const auto &typed : {std::make_pair(QStringLiteral("1 0000 0010"), qint64(0x100000010)),
                              std::make_pair(QStringLiteral("2 0000 0000"), qint64(0x200000000)),
                              std::make_pair(QStringLiteral("1FF"), qint64(0x1FF))}) {
        box.selectAll();
        QTest::keyClicks(&box, typed.first);
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(box.value64(), typed.second);
        // Compared with the box's own formatting: "1 0000 0010" comes back as "100000010".
        QCOMPARE(box.text(), CHexSpinBox::hexText(typed.second));
        QVERIFY(!changed.isEmpty());
        QCOMPARE(changed.last().at(0).toLongLong(), typed.second);
    }
    // Steps cross the int range's end.
    box.setValue64(0x7FFFFFFF);
    // 0x7FFFFFFF + 1 = 0x80000000. The step has to be taken on the 64-bit value, since the int
    // value is already at its maximum.
    box.stepBy(1);
    QCOMPARE(box.value64(), qint64(0x80000000));
    // A plain QSpinBox turns its up arrow off at the int maximum; here the wide maximum is still
    // far away.
    QVERIFY(box.stepEnabled() & QAbstractSpinBox::StepUpEnabled);
    // 0x80000000 - 2 = 0x7FFFFFFE, which is back inside the int range, so both values must agree
    // again.
    box.stepBy(-2);
    QCOMPARE(box.value64(), qint64(0x7FFFFFFE));
    QCOMPARE(box.value(), 0x7FFFFFFE);
    // The right-click reset reaches the whole value too.
    box.setValue64(qint64(1) << 40);
    // A fixed size puts the arrow buttons where arrowPoint() expects them.
    box.resize(120, 28);
    QTest::mouseClick(&box, Qt::RightButton, Qt::NoModifier, arrowPoint(&box));
    QCOMPARE(box.value64(), qint64(0));
}

// The counterpart of hexText: the same 48879 appears in lower case in the plain box, so the upper
// case belongs to CHexSpinBox alone.
void TestWidgets::lowerCaseOnlyInPlainSpinBox()
{
    CRightClickableSpinBox plain;
    plain.setDisplayIntegerBase(16);
    plain.setRange(0, 2147483647);
    plain.setValue(48879);
    QCOMPARE(plain.text(), QStringLiteral("beef"));
}

void TestWidgets::spinBoxRightClickResets_data()
{
    QTest::addColumn<bool>("hex");
    QTest::newRow("integer spin box") << false;
    QTest::newRow("hexadecimal spin box") << true;
}

void TestWidgets::spinBoxRightClickResets()
{
    QFETCH(bool, hex);
    // Held by the base type, so the same steps run on both classes.
    std::unique_ptr<CRightClickableSpinBox> box =
        hex ? std::make_unique<CHexSpinBox>() : std::make_unique<CRightClickableSpinBox>();
    // The minimum is 5 and not 0, which tells a reset to the minimum from a reset to zero.
    box->setRange(5, 1000);
    box->setValue(300);
    box->resize(120, 28);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    // Attached after the starting value is set, so that the reset is the only change it can count.
    QSignalSpy changed(box.get(), QOverload<int>::of(&QSpinBox::valueChanged));

    // A left click on the frame changes nothing.
    QTest::mouseClick(box.get(), Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(box->value(), 300);

    QTest::mouseClick(box.get(), Qt::RightButton, {}, arrowPoint(box.get()));
    QCOMPARE(box->value(), 5);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toInt(), 5);
}

// A right-click on the arrows resets the value, so no menu may open there as well, while over the
// text the usual edit menu stays available.
void TestWidgets::spinBoxContextMenuOnlyOverText()
{
    CHexSpinBox box;
    box.setDisplayIntegerBase(16);
    box.setRange(5, 1000);
    box.setValue(300);
    box.resize(120, 28);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // Checks the helper itself: if the point lay over the editor, the next check would be testing
    // the wrong area.
    QVERIFY(arrowPoint(&box).x() > innerEdit(&box)->width());

    QVERIFY(!contextMenuOpens(&box, arrowPoint(&box)));
    QVERIFY(contextMenuOpens(&box, textPoint(&box)));
    QCOMPARE(box.value(), 300); // the menu itself resets nothing
}

void TestWidgets::doubleSpinBoxContextMenuOnlyOverText()
{
    CRightClickableDoubleSpinBox box;
    box.resize(120, 28);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(!contextMenuOpens(&box, arrowPoint(&box)));
    QVERIFY(contextMenuOpens(&box, textPoint(&box)));
}

// The value to return to is the first one set before the first right-click. A right-click that
// comes before any value fixes it at 0, and values set later do not move it.
void TestWidgets::doubleSpinBoxResetValue_data()
{
    QTest::addColumn<QList<double>>("before"); // values set before the first right-click
    QTest::addColumn<double>("firstReset");
    QTest::addColumn<QList<double>>("after"); // values set between the two right-clicks
    QTest::addColumn<double>("secondReset");
    // Traced: 1 is set and remembered, 3.5 is shown, the click returns to 1; then 2 is shown, and
    // the second click returns to 1 again.
    QTest::newRow("form value 1, later 3.5") << QList<double>{1.0, 3.5} << 1.0 << QList<double>{2.0} << 1.0;
    QTest::newRow("never given a value") << QList<double>{} << 0.0 << QList<double>{} << 0.0;
    QTest::newRow("right-click before any value keeps 0")
        << QList<double>{} << 0.0 << QList<double>{7.25, -2.0} << 0.0;
    // 0.5 and 9 are both larger than -4.5, so this also shows that the reset goes to a remembered
    // value and not to the range's minimum of -100.
    QTest::newRow("negative first value") << QList<double>{-4.5, 0.5} << -4.5 << QList<double>{9.0} << -4.5;
}

void TestWidgets::doubleSpinBoxResetValue()
{
    QFETCH(QList<double>, before);
    QFETCH(double, firstReset);
    QFETCH(QList<double>, after);
    QFETCH(double, secondReset);

    CRightClickableDoubleSpinBox box;
    // Set before any value: the default range starts at 0 and would clamp the negative rows.
    box.setRange(-100.0, 100.0);
    box.setDecimals(4);
    box.resize(120, 28);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    for (double v : before)
        box.setValue(v);
    // Makes sure the values really arrived, so the click has something to undo. The row without
    // values has nothing to compare.
    if (!before.isEmpty())
        QCOMPARE(box.value(), before.last());

    QTest::mouseClick(&box, Qt::RightButton, {}, arrowPoint(&box));
    QCOMPARE(box.value(), firstReset);
    QCOMPARE(box.resetValue(), firstReset);

    for (double v : after)
        box.setValue(v);
    if (!after.isEmpty())
        QCOMPARE(box.value(), after.last());
    QTest::mouseClick(&box, Qt::RightButton, {}, arrowPoint(&box));
    QCOMPARE(box.value(), secondReset);
}

void TestWidgets::doubleSpinBoxSetValueThroughMetaObject()
{
    // Connections and invocations by name reach the recording slot, not the
    // toolkit's setValue.
    CRightClickableDoubleSpinBox box;
    box.resize(120, 28);
    // This call has to be the one that is remembered. Had it reached QDoubleSpinBox's own slot,
    // 8.0 would be the first value recorded and the reset at the end would give 8.0 instead of
    // 1.5.
    QVERIFY(QMetaObject::invokeMethod(&box, "setValue", Q_ARG(double, 1.5)));
    box.setValue(8.0);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::mouseClick(&box, Qt::RightButton, {}, arrowPoint(&box));
    QCOMPARE(box.value(), 1.5);
}

void TestWidgets::pushButtonRightClick()
{
    ButtonOwner owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QSignalSpy right(owner.button, &CRightClickablePushButton::rightClicked);
    QSignalSpy clicked(owner.button, &QPushButton::clicked);

    // A right-click must reach only rightClicked. If clicked came too, the slot for an ordinary
    // click would run on every right-click.
    QTest::mouseClick(owner.button, Qt::RightButton);
    QCOMPARE(right.count(), 1);
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(owner.rightClicks, 1);
    QCOMPARE(owner.clicks, 0);

    QTest::mouseClick(owner.button, Qt::LeftButton);
    QCOMPARE(right.count(), 1);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(owner.clicks, 1);
}

void TestWidgets::pushButtonRightReleaseOffButton()
{
    ButtonOwner owner;
    // Larger than the button, so that the release point below is still inside the window but off
    // the button.
    owner.resize(200, 100);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QSignalSpy right(owner.button, &CRightClickablePushButton::rightClicked);
    QTest::mousePress(owner.button, Qt::RightButton, {}, QPoint(10, 10));
    // The button is 80 by 24, so (150, 80) is outside it. Dragging off before letting go cancels a
    // right-click, just as it does a left one.
    QTest::mouseRelease(owner.button, Qt::RightButton, {}, QPoint(150, 80));
    QCOMPARE(right.count(), 0);
}

void TestWidgets::inputDialogForm()
{
    CInputAndSwitchDialog dlg(nullptr, QStringLiteral("Update UV Set"), QStringLiteral("Channel label:"),
                              QStringLiteral("UVChannel_1"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Update UV Set"));
    QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("Channel label:"));
    QCOMPARE(dlg.findChild<QLineEdit *>(QStringLiteral("lineEdit"))->text(), QStringLiteral("UVChannel_1"));
    auto *check = dlg.findChild<QCheckBox *>(QStringLiteral("checkBox"));
    QCOMPARE(check->text(), QStringLiteral("Update from panel"));
    QVERIFY(!check->isChecked());
    // isHidden() is asked because the dialog has not been shown: isVisible() would be false for
    // every child and prove nothing.
    QVERIFY(dlg.findChild<QGroupBox *>(QStringLiteral("groupBox"))->isHidden());
    // Resizable, and never smaller than the designed size.
    QVERIFY(dlg.maximumSize().width() > 300 && dlg.maximumSize().height() > 166);
    // The size is checked as a lower bound, since a larger platform font may need more room.
    QVERIFY(dlg.width() >= 300 && dlg.height() >= 166);
    // The form follows the platform's font.
    QCOMPARE(dlg.font().pointSizeF(), QApplication::font().pointSizeF());
}

void TestWidgets::inputDialogRefusesEmptyText()
{
    ScriptedPrompter prompts;
    CInputAndSwitchDialog dlg(nullptr, QStringLiteral("Update Mesh Parameter Set"), QStringLiteral("Mesh name:"),
                              QString());
    QSignalSpy accepted(&dlg, &QDialog::accepted);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // OK with an empty field must warn once and leave the dialog open, without sending accepted,
    // so the user can correct the entry in place.
    dlg.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(prompts.calls.size(), 1);
    QCOMPARE(prompts.last().kind, QStringLiteral("warning"));
    QCOMPARE(prompts.last().title, QStringLiteral("Warning"));
    QCOMPARE(prompts.last().text, QStringLiteral("Invalid input!"));
    QVERIFY(dlg.isVisible());
    QCOMPARE(accepted.count(), 0);

    // Typing a name afterwards lets OK through.
    QTest::keyClicks(dlg.findChild<QLineEdit *>(QStringLiteral("lineEdit")), QStringLiteral("Body"));
    dlg.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(accepted.count(), 1);
    // Still the one call from the first attempt: the accepted name caused no further warning.
    QCOMPARE(prompts.calls.size(), 1);
}

void TestWidgets::inputDialogAccepts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("switchOn");
    QTest::newRow("name, switch off") << "Mesh_03" << false;
    QTest::newRow("name, switch on") << "Mesh_03" << true;
    // Only a text of no characters is refused; blanks are neither trimmed nor turned down, and
    // they come back unchanged.
    QTest::newRow("blanks only are a name") << "   " << false;
}

void TestWidgets::inputDialogAccepts()
{
    QFETCH(QString, text);
    QFETCH(bool, switchOn);
    ScriptedPrompter prompts;
    CInputAndSwitchDialog dlg(nullptr, QStringLiteral("Update Mesh Parameter Set"), QStringLiteral("Mesh name:"),
                              QStringLiteral("old"));
    dlg.findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(text);
    dlg.findChild<QCheckBox *>(QStringLiteral("checkBox"))->setChecked(switchOn);
    dlg.show();
    dlg.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(prompts.calls.isEmpty());
    QString outText;
    // Starts as the opposite of the expected answer, so the check passes only if inputResult()
    // really writes it.
    bool outSwitch = !switchOn;
    dlg.inputResult(outText, outSwitch);
    QCOMPARE(outText, text);
    QCOMPARE(outSwitch, switchOn);
}

void TestWidgets::inputDialogCancel()
{
    ScriptedPrompter prompts;
    CInputAndSwitchDialog dlg(nullptr, QStringLiteral("T"), QStringLiteral("L"), QString());
    dlg.show();
    dlg.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!dlg.isVisible());
    QVERIFY(prompts.calls.isEmpty()); // an empty text is no reason to warn on Cancel
}

QTEST_MAIN(TestWidgets)
void TestWidgets::rightClickHints()
{
    // A right-click reset cannot be seen: every form's spin box says so.
    CRightClickableSpinBox plain(nullptr);
    CHexSpinBox hex(nullptr);
    CRightClickableDoubleSpinBox real(nullptr);
    // The list's type is spelled out because the three pointers have different types, from which a
    // braced list cannot deduce a common one.
    for (QWidget *box : std::initializer_list<QWidget *>{&plain, &hex, &real})
        QCOMPARE(box->toolTip(), QStringLiteral("Right-click: reset."));
}

#include "test_widgets.moc"
