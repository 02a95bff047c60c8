// The data reorganizer window on the offscreen platform: its form, the
// switch, the Path buttons and their shared remembered folder, every message
// in the order of the checks, the output file and the Interpret text.
#include "fixtures/byte_fixture.h"
#include "fixtures/scripted_prompter.h"
#include "tools/dlg_data_reorganizer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Finds a widget by object name at any depth. A missing one ends the whole run through qFatal(),
// so callers use the result without a null check. Asking for a base class also finds derived
// widgets, as with the hex spin boxes fetched as QSpinBox.
template <typename T>
T *child(QObject &window, const QString &name)
{
    T *w = window.findChild<T *>(name);
    if (!w)
        qFatal("missing child %s", qPrintable(name));
    return w;
}

// Also records where and with which filter each open dialog would start.
class RecordingPrompter : public ScriptedPrompter {
public:
    // Both lists get one entry per open dialog, in the order of the dialogs, so last() belongs to
    // the latest one. The prompter is not handed to the window: tests that expect dialogs create
    // it before the window and keep it alive until the end.
    QStringList dirs;
    QStringList filters;

    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter) override
    {
        // Recorded before the base class answers, so that a dialog that ends up cancelled leaves
        // its start folder and filter here too.
        dirs << dir;
        filters << filter;
        return ScriptedPrompter::getOpenFileName(parent, caption, dir, filter);
    }
};

// The marker text keeps a file that cannot be opened apart from an empty one, so a comparison that
// fails shows which of the two it was.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The inputs of one run, as the user types them.
struct Form {
    // The defaults equal the state of a fresh window as form() checks it: counts of 0, UINT8,
    // little-endian and Unsigned Char. A test therefore sets only what matters to it.
    QString data;
    bool separate = false;
    QString index;
    int dataCount = 0, dataAddress = 0, elementSize = 0, excess = 0;
    int indexCount = 0, indexAddress = 0;
    QString indexType = QStringLiteral("UINT8");
    int indexExcess = 0;
    bool big = false;
    QString interpretAs = QStringLiteral("radioButtonUInt8");
};

// Sets every input, including those left at their defaults, so nothing from an earlier fill
// survives. Empty paths are written as well: a test that picks its files with the Path buttons
// must call this first, or the chosen paths are wiped.
void fill(DlgDataReorganizer &w, const Form &f)
{
    // Read-only stops the user's typing but not setText(), so the path can be set without a
    // dialog. The second edit takes its text even while it is disabled.
    child<QLineEdit>(w, QStringLiteral("lineEditInput"))->setText(f.data);
    child<QCheckBox>(w, QStringLiteral("checkBox"))->setChecked(f.separate);
    child<QLineEdit>(w, QStringLiteral("lineEditInput2"))->setText(f.index);
    child<QSpinBox>(w, QStringLiteral("spinBoxDataCount"))->setValue(f.dataCount);
    child<QSpinBox>(w, QStringLiteral("spinBoxDataAddress"))->setValue(f.dataAddress);
    child<QSpinBox>(w, QStringLiteral("spinBoxElementSize"))->setValue(f.elementSize);
    child<QSpinBox>(w, QStringLiteral("spinBoxExcessBytes"))->setValue(f.excess);
    child<QSpinBox>(w, QStringLiteral("spinBoxIndexCount"))->setValue(f.indexCount);
    child<QSpinBox>(w, QStringLiteral("spinBoxIndexAddress"))->setValue(f.indexAddress);
    child<QComboBox>(w, QStringLiteral("comboBoxIndexType"))->setCurrentText(f.indexType);
    child<QSpinBox>(w, QStringLiteral("spinBoxIndexExcessBytes"))->setValue(f.indexExcess);
    // Radio buttons in one group exclude each other, so checking the wanted one clears the other.
    child<QRadioButton>(w, f.big ? QStringLiteral("radioButtonEndianBig") : QStringLiteral("radioButtonEndianLittle"))
        ->setChecked(true);
    child<QRadioButton>(w, f.interpretAs)->setChecked(true);
}

}  // namespace

// Lets a Form travel through a test data column and QFETCH. The macro specialises a Qt template,
// so it stands outside the unnamed namespace and ahead of the first use of the type as a column.
Q_DECLARE_METATYPE(Form)

class TestDataReorganizer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void form();
    // Qt Test runs the slots in the order of their declaration. This one must stay ahead of the
    // other tests that open a file dialog, because it checks where the first dialog of the process
    // starts; form() before it opens none.
    void pathButtonsShareRememberedFolder();
    void switchEnablesSecondPath();
    void refusalsInOrder_data();
    void refusalsInOrder();
    void writeFailureSaysWhy();
    void convertWritesOutput();
    void interpretShowsText();
    void secondPathIgnoredWhenUnchecked();
    void hiddenWindowKeepsInputs();

private:
    // Shared by all tests and deleted with the test object. Output files stay in it from one test
    // to the next, so a test that expects no output removes the old one first.
    QTemporaryDir m_dir;
    QString m_table;   // three 12-byte elements A, B, C
    QString m_refs;    // UINT16 2, 0, 0, 1
    QString temp(const QString &name) const { return m_dir.filePath(name); }
};

void TestDataReorganizer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_table = temp(QStringLiteral("mesh.bin"));
    m_refs = temp(QStringLiteral("refs.bin"));
    QFile table(m_table);
    QVERIFY(table.open(QIODevice::WriteOnly));
    // Each element repeats a single byte of its own, so the output shows at a glance which element
    // went where. The file is exactly 36 bytes long, which the rows about the end of the file
    // depend on.
    table.write(QByteArray(12, '\xA0') + QByteArray(12, '\xB0') + QByteArray(12, '\xC0'));
    QFile refs(m_refs);
    QVERIFY(refs.open(QIODevice::WriteOnly));
    // Eight bytes, read in little-endian pairs: 02 00 is 2, 00 00 is 0 twice, and 01 00 is 1. Both
    // files are flushed and closed when their QFile objects go out of scope.
    refs.write(QByteArray::fromHex("0200000000000100"));
}

void TestDataReorganizer::form()
{
    DlgDataReorganizer w;
    w.show();
    // The geometry checks below need the layout to have placed the widgets, which is certain only
    // once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Data Reorganizer"));
    QVERIFY(w.width() >= 580 && w.height() >= 326);
    // Resizable, and never smaller than the designed size.
    QVERIFY(w.maximumSize().width() > 580 && w.maximumSize().height() > 400);
    QVERIFY(w.width() >= 440 && w.height() >= 307);
    QVERIFY(w.parent() == nullptr);
    QVERIFY(w.menuBar()->actions().isEmpty());
    QVERIFY(w.statusBar()->currentMessage().isEmpty());

    const struct {
        const char *name;
        const char *group;
        const char *title;
    } groups[] = {{"groupInput", "centralwidget", "Input Files"},
                  {"groupBoxData", "centralwidget", "Data"},
                  {"groupBoxReferenceIndices", "centralwidget", "Reference Indices"},
                  {"groupBoxInterpreter", "centralwidget", "Interpret Output"},
                  {"groupBoxEndianness", "centralwidget", "Endianness"}};
    // Starts below zero so that a first box at the very top, at 0, still passes the comparison.
    int lastTop = -1;
    for (const auto &g : groups) {
        auto *box = child<QGroupBox>(w, QLatin1String(g.name));
        QCOMPARE(box->title(), QLatin1String(g.title));
        QCOMPARE(box->parentWidget()->objectName(), QLatin1String(g.group));
        // The endianness box stands beside the interpreter and not under it, so it takes no part
        // in the top-to-bottom check. The positions can be compared directly because the boxes
        // have the same parent.
        if (QLatin1String(g.name) != QLatin1String("groupBoxEndianness")) {
            QVERIFY2(box->geometry().top() > lastTop, g.name);  // top to bottom
            lastTop = box->geometry().top();
        }
    }
    // Interpreter on the left, endianness on the right.
    QVERIFY(child<QGroupBox>(w, QStringLiteral("groupBoxInterpreter"))->geometry().right() <
            child<QGroupBox>(w, QStringLiteral("groupBoxEndianness"))->geometry().left());

    const struct {
        const char *name;
        const char *group;
        const char *text;
    } labels[] = {{"labelDefaultSource", "groupInput", "Default Data Source:"},
                  {"labelDataCount", "groupBoxData", "Count:"},
                  {"labelDataAddress", "groupBoxData", "Address:"},
                  {"labelElementSize", "groupBoxData", "Element Size:"},
                  {"labelExcessBytes", "groupBoxData", "Excess Bytes:"},
                  {"labelIndexCount", "groupBoxReferenceIndices", "Count:"},
                  {"labelIndexAddress", "groupBoxReferenceIndices", "Address:"},
                  {"labelIndexType", "groupBoxReferenceIndices", "Data Type:"},
                  {"labelIndexExcessBytes", "groupBoxReferenceIndices", "Excess Bytes:"}};
    for (const auto &l : labels) {
        auto *label = child<QLabel>(w, QLatin1String(l.name));
        QCOMPARE(label->text(), QLatin1String(l.text));
        QCOMPARE(label->parentWidget()->objectName(), QLatin1String(l.group));
    }

    const struct {
        const char *name;
        const char *className;
        int maximum;
        int base;
    } spins[] = {{"spinBoxDataCount", "CRightClickableSpinBox", 2147483647, 10},
                 {"spinBoxDataAddress", "CHexSpinBox", 2147483647, 16},
                 {"spinBoxElementSize", "CRightClickableSpinBox", 2147483647, 10},
                 {"spinBoxExcessBytes", "CRightClickableSpinBox", 999, 10},
                 {"spinBoxIndexCount", "CRightClickableSpinBox", 2147483647, 10},
                 {"spinBoxIndexAddress", "CHexSpinBox", 2147483647, 16},
                 {"spinBoxIndexExcessBytes", "CRightClickableSpinBox", 99, 10}};
    for (const auto &s : spins) {
        auto *spin = child<QSpinBox>(w, QLatin1String(s.name));
        // The widgets are fetched as plain QSpinBox, so the meta-object is asked for the real
        // class. QCOMPARE compares C strings by content and not by address.
        QCOMPARE(spin->metaObject()->className(), s.className);
        QCOMPARE(spin->minimum(), 0);
        QCOMPARE(spin->maximum(), s.maximum);
        QCOMPARE(spin->displayIntegerBase(), s.base);
        QCOMPARE(spin->value(), 0);
    }

    auto *input = child<QLineEdit>(w, QStringLiteral("lineEditInput"));
    auto *input2 = child<QLineEdit>(w, QStringLiteral("lineEditInput2"));
    auto *result = child<QLineEdit>(w, QStringLiteral("lineEdit"));
    QVERIFY(input->isReadOnly() && input2->isReadOnly() && result->isReadOnly());
    QVERIFY(input->text().isEmpty() && input2->text().isEmpty() && result->text().isEmpty());
    QVERIFY(input->isEnabled());
    // The second path stays disabled until the check box is on; switchEnablesSecondPath() covers
    // the change.
    QVERIFY(!input2->isEnabled());
    QCOMPARE(result->parentWidget()->objectName(), QStringLiteral("groupBoxInterpreter"));

    auto *check = child<QCheckBox>(w, QStringLiteral("checkBox"));
    QCOMPARE(check->text(), QStringLiteral("Reference Indices:"));
    QVERIFY(!check->isChecked());
    QCOMPARE(child<QPushButton>(w, QStringLiteral("pushButtonPath"))->text(), QStringLiteral("Path"));
    QVERIFY(child<QPushButton>(w, QStringLiteral("pushButtonPath"))->isEnabled());
    QCOMPARE(child<QPushButton>(w, QStringLiteral("pushButtonPath2"))->text(), QStringLiteral("Path"));
    QVERIFY(!child<QPushButton>(w, QStringLiteral("pushButtonPath2"))->isEnabled());
    QCOMPARE(child<QPushButton>(w, QStringLiteral("pushButtonInterpret"))->text(), QStringLiteral("Interpret"));
    // "&&" shows a single ampersand.
    QCOMPARE(child<QPushButton>(w, QStringLiteral("pushButtonConvert"))->text(),
             QStringLiteral("Reorganize && Save"));

    auto *type = child<QComboBox>(w, QStringLiteral("comboBoxIndexType"));
    QCOMPARE(type->count(), 3);
    QCOMPARE(type->itemText(0), QStringLiteral("UINT8"));
    QCOMPARE(type->itemText(1), QStringLiteral("UINT16"));
    QCOMPARE(type->itemText(2), QStringLiteral("UINT32"));
    QCOMPARE(type->currentText(), QStringLiteral("UINT8"));

    const struct {
        const char *name;
        const char *group;
        const char *text;
        bool checked;
    } radios[] = {{"radioButtonEndianLittle", "groupBoxEndianness", "Little", true},
                  {"radioButtonEndianBig", "groupBoxEndianness", "Big", false},
                  {"radioButtonUInt8", "groupBoxInterpreter", "Unsigned Char", true},
                  {"radioButtonUInt16", "groupBoxInterpreter", "Unsigned Short", false},
                  {"radioButtonUInt32", "groupBoxInterpreter", "Unsigned Int", false}};
    for (const auto &r : radios) {
        auto *radio = child<QRadioButton>(w, QLatin1String(r.name));
        QCOMPARE(radio->text(), QLatin1String(r.text));
        QCOMPARE(radio->isChecked(), r.checked);
        QCOMPARE(radio->parentWidget()->objectName(), QLatin1String(r.group));
    }
    // The two groups are independent choices.
    child<QRadioButton>(w, QStringLiteral("radioButtonEndianBig"))->setChecked(true);
    // Radio buttons exclude each other only among those with the same parent. If both sets shared
    // one box, choosing Big would clear Unsigned Char.
    QVERIFY(child<QRadioButton>(w, QStringLiteral("radioButtonUInt8"))->isChecked());
}

void TestDataReorganizer::pathButtonsShareRememberedFolder()
{
    // The first use in the process takes the working directory of that moment.
    const QString oldCwd = QDir::currentPath();
    QTemporaryDir startDir;
    // Changed before the window exists, so the start folder is the same whether the window reads
    // it on creation or at the first click. The working directory belongs to the whole process,
    // which is why the old one is kept and set again below.
    QVERIFY(QDir::setCurrent(startDir.path()));
    RecordingPrompter prompter;
    DlgDataReorganizer w;
    auto *input = child<QLineEdit>(w, QStringLiteral("lineEditInput"));
    auto *input2 = child<QLineEdit>(w, QStringLiteral("lineEditInput2"));

    prompter.fileNames.enqueue(m_table);
    child<QPushButton>(w, QStringLiteral("pushButtonPath"))->click();
    QCOMPARE(prompter.calls.size(), 1);
    QCOMPARE(prompter.last().kind, QStringLiteral("open"));
    QCOMPARE(prompter.last().title, QStringLiteral("Select Source"));
    QCOMPARE(prompter.filters.last(), QStringLiteral("All Files (*.*)"));
    // Both sides are made canonical, because the temporary folder may be reached through a
    // symbolic link and then has two spellings.
    QCOMPARE(QDir(prompter.dirs.last()).canonicalPath(), QDir(startDir.path()).canonicalPath());
    QCOMPARE(input->text(), m_table);

    // Later uses start at the last chosen file, whatever the working directory.
    QVERIFY(QDir::setCurrent(oldCwd));
    // The second Path button is disabled until this is checked, and click() on a disabled button
    // does nothing.
    child<QCheckBox>(w, QStringLiteral("checkBox"))->setChecked(true);
    prompter.fileNames.enqueue(m_refs);
    child<QPushButton>(w, QStringLiteral("pushButtonPath2"))->click();
    // The dialog starts at the file chosen with the other button, by its full path and not just
    // its folder.
    QCOMPARE(prompter.dirs.last(), QFileInfo(m_table).absoluteFilePath());
    QCOMPARE(input2->text(), m_refs);
    QCOMPARE(input->text(), m_table);

    // A cancelled dialog changes nothing.
    child<QPushButton>(w, QStringLiteral("pushButtonPath"))->click();
    // No name is queued, so the dialog is cancelled. It still started at the file that the second
    // button chose last, and the cancel must not replace that location.
    QCOMPARE(prompter.dirs.last(), QFileInfo(m_refs).absoluteFilePath());
    QCOMPARE(input->text(), m_table);
    QCOMPARE(DlgDataReorganizer::rememberedLocation(), QFileInfo(m_refs).absoluteFilePath());

    // Another reorganizer window shares the location.
    DlgDataReorganizer other;
    // Cancelled as well, since only the start location matters here. The new window has chosen
    // nothing itself, so the location must be kept outside any single window.
    child<QPushButton>(other, QStringLiteral("pushButtonPath"))->click();
    QCOMPARE(prompter.dirs.last(), QFileInfo(m_refs).absoluteFilePath());
    // No message boxes along the way.
    for (const ScriptedPrompter::Call &call : prompter.calls)
        QCOMPARE(call.kind, QStringLiteral("open"));
}

void TestDataReorganizer::switchEnablesSecondPath()
{
    DlgDataReorganizer w;
    auto *check = child<QCheckBox>(w, QStringLiteral("checkBox"));
    auto *input2 = child<QLineEdit>(w, QStringLiteral("lineEditInput2"));
    auto *path2 = child<QPushButton>(w, QStringLiteral("pushButtonPath2"));
    check->setChecked(true);
    QVERIFY(input2->isEnabled() && path2->isEnabled());
    check->setChecked(false);
    QVERIFY(!input2->isEnabled() && !path2->isEnabled());
    // setChecked() covers a change made by code and click() one made by the user; the second path
    // must follow both.
    check->click();
    QVERIFY(input2->isEnabled() && path2->isEnabled());
}

void TestDataReorganizer::refusalsInOrder_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<bool>("interpret");
    QTest::addColumn<QString>("message");
    // A valid form that fills both files to the last byte: 3 elements of 12 bytes are the 36 bytes
    // of the table, and 4 indices of 2 bytes are the 8 bytes of the references. A shift by one
    // byte is thus enough to pass the end. Each row starts from a fresh copy, so faults do not add
    // up.
    Form good;
    good.data = m_table;
    good.separate = true;
    good.index = m_refs;
    good.dataCount = 3;
    good.elementSize = 12;
    good.indexCount = 4;
    good.indexType = QStringLiteral("UINT16");

    Form f = good;
    f.data.clear();
    QTest::newRow("no data file") << f << false << "Invalid Input File!";
    f = good;
    f.index.clear();
    QTest::newRow("switch on, no index file") << f << false << "Invalid Input File!";
    f = good;
    // Two faults at once: the one message that appears tells which check comes first. The next row
    // does the same with the two counts.
    f.data.clear();
    f.dataCount = 0;
    QTest::newRow("paths before counts") << f << false << "Invalid Input File!";
    f = good;
    f.dataCount = 0;
    f.indexCount = 0;
    QTest::newRow("data count before index count") << f << false << "Invalid Data Count!";
    f = good;
    f.indexCount = 0;
    QTest::newRow("index count 0") << f << true << "Invalid Index Count!";
    f = good;
    // An element of 4 bytes is no Unsigned Short. The data file is missing too, so the message
    // would be "Cannot open file!" if the files were opened before this check.
    f.elementSize = 4;
    f.data = temp(QStringLiteral("missing.bin"));
    f.interpretAs = QStringLiteral("radioButtonUInt16");
    QTest::newRow("Unsigned Short, size 4, before opening files")
        << f << true << "Not possible to interpret output with current data type!";
    f = good;
    // Unsigned Char is the default choice and takes elements of one byte, so size 2 is refused.
    f.elementSize = 2;
    QTest::newRow("Unsigned Char, size 2") << f << true
                                           << "Not possible to interpret output with current data type!";
    f = good;
    f.data = temp(QStringLiteral("missing.bin"));
    QTest::newRow("data file missing") << f << false << "Cannot open file!";
    f = good;
    f.index = temp(QStringLiteral("missing.bin"));
    QTest::newRow("index file missing") << f << false << "Cannot open file!";
    f = good;
    // From address 1 the 36 bytes end at 37, one past the end of the file.
    f.dataAddress = 1;
    QTest::newRow("table past the end") << f << false << "File too small for data of current params!";
    f = good;
    // One excess byte per element stretches the table beyond 36 bytes, and the indices would end
    // at 9 of 8 bytes. Both files are too small, and the message about the data must win.
    f.excess = 1;
    f.indexAddress = 1;
    QTest::newRow("data checked before indices") << f << false << "File too small for data of current params!";
    f = good;
    f.indexAddress = 1;
    QTest::newRow("indices past the end") << f << false << "File too small for indices of current params!";
    f = good;
    // The same eight bytes now make two indices: 02 00 00 00 is 2, which is valid, and 00 00 01 00
    // is 65536, far beyond the three elements. The size still fits, so only the range check can
    // refuse.
    f.indexType = QStringLiteral("UINT32");
    f.indexCount = 2;
    QTest::newRow("UINT32 index 65536") << f << false << "Out of range index!";
    f = good;
    f.big = true;
    QTest::newRow("big-endian 02 00 is 512") << f << false << "Out of range index!";
}

void TestDataReorganizer::refusalsInOrder()
{
    QFETCH(Form, form);
    QFETCH(bool, interpret);
    QFETCH(QString, message);
    // An output left over from another test would make the last check fail for the wrong reason.
    QFile::remove(m_table + QStringLiteral(".out"));
    RecordingPrompter prompter;
    DlgDataReorganizer w;
    fill(w, form);
    auto *result = child<QLineEdit>(w, QStringLiteral("lineEdit"));
    // A marker that the window would not produce itself. It must survive, since a refused run may
    // not touch the shown result.
    result->setText(QStringLiteral("earlier"));
    child<QPushButton>(w, interpret ? QStringLiteral("pushButtonInterpret") : QStringLiteral("pushButtonConvert"))
        ->click();
    // Exactly one message: the run stops at the first failed check and does not go on to report
    // the others.
    QCOMPARE(prompter.calls.size(), 1);
    QCOMPARE(prompter.last().kind, QStringLiteral("warning"));
    QCOMPARE(prompter.last().title, QStringLiteral("Error"));
    QCOMPARE(prompter.last().text, message);
    QCOMPARE(result->text(), QStringLiteral("earlier"));
    QVERIFY(!QFile::exists(m_table + QStringLiteral(".out")));
}

void TestDataReorganizer::writeFailureSaysWhy()
{
    // A folder where the output goes: the message says that the output
    // cannot be opened, and the system's reason follows.
    const QString out = m_table + QStringLiteral(".out");
    // An earlier test may have left a file of this name, and a folder cannot be made in its place.
    QFile::remove(out);
    QVERIFY(QDir().mkpath(out));
    RecordingPrompter prompter;
    DlgDataReorganizer w;
    Form form;
    // The inputs are all valid, so the run passes every earlier check and fails only when it opens
    // the output.
    form.data = m_table;
    form.dataCount = 3;
    form.elementSize = 12;
    form.separate = true;
    form.index = m_refs;
    form.indexCount = 4;
    form.indexType = QStringLiteral("UINT16");
    fill(w, form);
    child<QPushButton>(w, QStringLiteral("pushButtonConvert"))->click();
    // Removed before the checks, because a failed one returns at once. The folder would then stay
    // and block the output of convertWritesOutput(), which goes to the same path.
    QVERIFY(QDir(out).removeRecursively());
    QCOMPARE(prompter.calls.size(), 1);
    const QStringList lines = prompter.last().text.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("Cannot open file!"));
    // Only the file name is looked for, as the wording of the reason depends on the system.
    QVERIFY2(lines[1].contains(QFileInfo(out).fileName()), qPrintable(lines[1]));
}

void TestDataReorganizer::convertWritesOutput()
{
    RecordingPrompter prompter;
    DlgDataReorganizer w;
    Form f;
    f.separate = true;
    f.dataCount = 3;
    f.elementSize = 12;
    f.indexCount = 4;
    f.indexType = QStringLiteral("UINT16");
    // Filled before the Path buttons are clicked: this clears both paths, and it checks the box
    // that enables the second button.
    fill(w, f);
    prompter.fileNames << m_table << m_refs;
    child<QPushButton>(w, QStringLiteral("pushButtonPath"))->click();
    child<QPushButton>(w, QStringLiteral("pushButtonPath2"))->click();
    // Drops the two recorded open dialogs, so that the list shows only what Convert itself brings
    // up.
    prompter.clear();

    child<QPushButton>(w, QStringLiteral("pushButtonConvert"))->click();
    QVERIFY2(prompter.calls.isEmpty(), "success shows no message");
    // The indices 2, 0, 0, 1 pick C, A, A, B. An element may be used more than once, so 36 bytes
    // of input become 48 bytes of output. Hex keeps a failed comparison readable.
    QCOMPARE(readAll(m_table + QStringLiteral(".out")).toHex(),
             (QByteArray(12, '\xC0') + QByteArray(12, '\xA0') + QByteArray(12, '\xA0') + QByteArray(12, '\xB0'))
                 .toHex());
    QVERIFY(child<QLineEdit>(w, QStringLiteral("lineEdit"))->text().isEmpty());
    // The output goes next to the data file, even when the indices come from a file of their own.
    QVERIFY(!QFile::exists(m_refs + QStringLiteral(".out")));
}

void TestDataReorganizer::interpretShowsText()
{
    ByteFixture bytes;
    bytes.bytes({0x00, 0x01, 0x01, 0xFF});  // indices 0, 1 and the table 01 FF at address 2
    const QString path = bytes.path();
    RecordingPrompter prompter;
    DlgDataReorganizer w;
    Form f;
    // The check box stays off, so the indices are read from this file too, from address 0. The
    // table follows them at address 2.
    f.data = path;
    f.dataCount = 2;
    f.dataAddress = 2;
    f.elementSize = 1;
    f.indexCount = 2;
    fill(w, f);
    auto *result = child<QLineEdit>(w, QStringLiteral("lineEdit"));
    auto *interpret = child<QPushButton>(w, QStringLiteral("pushButtonInterpret"));
    interpret->click();
    QVERIFY(prompter.calls.isEmpty());
    // Index 0 picks 01 and index 1 picks FF, shown as unsigned decimals with a comma between them.
    // Interpret also writes the output file, as the next check shows.
    QCOMPARE(result->text(), QStringLiteral("1,255"));
    QCOMPARE(readAll(path + QStringLiteral(".out")), QByteArray::fromHex("01ff"));

    // A failing Interpret leaves the text as it was.
    child<QRadioButton>(w, QStringLiteral("radioButtonUInt16"))->setChecked(true);
    // The elements still have one byte, which does not suit Unsigned Short.
    interpret->click();
    QCOMPARE(prompter.calls.size(), 1);
    QCOMPARE(prompter.last().text, QStringLiteral("Not possible to interpret output with current data type!"));
    QCOMPARE(result->text(), QStringLiteral("1,255"));

    // Two-byte elements, shown in the chosen byte order; the indices 00 01
    // are read big-endian as well.
    bytes.at(0).bytes({0x00, 0x00, 0x01, 0x02});
    // The lambda changes a copy, so the path and the data address 2 carry over from f.
    fill(w, [&] {
        Form g = f;
        g.dataCount = 1;
        g.elementSize = 2;
        g.indexType = QStringLiteral("UINT16");
        g.indexCount = 1;
        g.big = true;
        g.interpretAs = QStringLiteral("radioButtonUInt16");
        return g;
    }());
    // The returned path is the one already known. The call is made so that the file holds the new
    // bytes before Interpret reads it.
    bytes.path();
    interpret->click();
    // Still the one warning from the refused run above; this run adds none.
    QCOMPARE(prompter.calls.size(), 1);
    QCOMPARE(result->text(), QStringLiteral("258"));
    QCOMPARE(readAll(path + QStringLiteral(".out")), QByteArray::fromHex("0102"));

    // Convert leaves the text alone.
    child<QPushButton>(w, QStringLiteral("pushButtonConvert"))->click();
    QCOMPARE(result->text(), QStringLiteral("258"));
}

void TestDataReorganizer::secondPathIgnoredWhenUnchecked()
{
    ByteFixture bytes;
    bytes.u8({1, 0}).raw(QByteArray::fromHex("aabb"));
    RecordingPrompter prompter;
    DlgDataReorganizer w;
    Form f;
    f.data = bytes.path();
    // This file does not exist, so the first Convert can succeed only if the path is ignored while
    // the box is off.
    f.index = temp(QStringLiteral("missing.bin"));
    f.dataCount = 2;
    f.dataAddress = 2;
    f.elementSize = 1;
    f.indexCount = 2;
    fill(w, f);
    child<QPushButton>(w, QStringLiteral("pushButtonConvert"))->click();
    QVERIFY(prompter.calls.isEmpty());
    // The bytes 01 00 are the indices 1 and 0, so BB comes before AA.
    QCOMPARE(readAll(f.data + QStringLiteral(".out")), QByteArray::fromHex("bbaa"));
    // The path was kept while it was ignored: once the box is on, Convert tries to open it and
    // fails.
    child<QCheckBox>(w, QStringLiteral("checkBox"))->setChecked(true);
    child<QPushButton>(w, QStringLiteral("pushButtonConvert"))->click();
    QCOMPARE(prompter.calls.size(), 1);
    QCOMPARE(prompter.last().text, QStringLiteral("Cannot open file!"));
}

void TestDataReorganizer::hiddenWindowKeepsInputs()
{
    DlgDataReorganizer w;
    w.show();
    child<QSpinBox>(w, QStringLiteral("spinBoxDataCount"))->setValue(7);
    child<QLineEdit>(w, QStringLiteral("lineEditInput"))->setText(m_table);
    // Closing only hides the window. It lives on the stack, so it must not delete itself on close,
    // and its inputs are still there when it is shown again.
    QVERIFY(w.close());
    QVERIFY(!w.isVisible());
    w.show();
    QCOMPARE(child<QSpinBox>(w, QStringLiteral("spinBoxDataCount"))->value(), 7);
    QCOMPARE(child<QLineEdit>(w, QStringLiteral("lineEditInput"))->text(), m_table);
}

QTEST_MAIN(TestDataReorganizer)
#include "test_data_reorganizer.moc"
