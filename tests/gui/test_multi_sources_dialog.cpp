/*
 * Drives the multi-source dialog through its real widgets and checks what it shows, what it asks
 * the user and what it writes back to a ParameterList. Boxes are clicked as a user would click
 * them, while file dialogs and warnings are answered by a scripted prompter that logs the calls. A
 * four-way state letter per optional box lets the tables spell out a whole form as seven
 * characters. Data flows from a list through fillFrom into the form, then through clicks and OK,
 * and back through applyTo. The start folder of the Path buttons outlives a dialog, so the test of
 * that memory has to run before other tests pick files.
 */
#include "dialogs/dlg_material.h"
#include "dialogs/dlg_multi_sources.h"
#include "fixtures/scripted_prompter.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QtTest>

namespace {

// Also records the start folder and filter of file dialogs.
class RecordingPrompter : public ScriptedPrompter {
public:
    // Start folders in call order, with entry i belonging to entry i of filters. These lists grow
    // on file dialogs alone, whereas the inherited calls also counts warnings, so their indexes
    // need not match those of calls.
    QStringList dirs;
    QStringList filters;

    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter) override
    {
        // Recorded before the call is passed on, so a cancelled dialog leaves an entry too. The
        // base class still supplies the answer and logs the call, which is why calls and fileNames
        // keep working with this subclass.
        dirs.append(dir);
        filters.append(filter);
        return ScriptedPrompter::getOpenFileName(parent, caption, dir, filter);
    }
};

// Searches the whole object tree below dlg by object name and type. A missing widget aborts the
// process through qFatal, because QVERIFY works by a plain return and can't be used in a function
// that returns a value. Callers may therefore use the result without a null check.
template <typename T> T *child(QObject &dlg, const QString &name)
{
    T *w = dlg.findChild<T *>(name);
    if (!w)
        qFatal("missing child %s", qPrintable(name));
    return w;
}

// Takes the first button box found, whatever its name. click() runs the OK handler before it
// returns, so callers can look at result(), visibility and the logged prompts on the next line.
void clickOk(QDialog &dlg) { dlg.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click(); }

// A mouse click on the check box of a group box, as the user makes it (a
// disabled box ignores it).
void userClick(QGroupBox *box)
{
    // QGroupBox::initStyleOption is protected, so the option is rebuilt by hand here. Title,
    // alignment and sub-controls must agree with what the box paints, or the computed rectangle
    // would miss the real check box and the click would toggle nothing.
    QStyleOptionGroupBox opt;
    opt.initFrom(box);
    opt.text = box->title();
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.textAlignment = box->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxCheckBox | QStyle::SC_GroupBoxLabel;
    opt.state |= box->isChecked() ? QStyle::State_On : QStyle::State_Off;
    // The rectangle is in the box's own coordinates, as mouseClick expects. It depends on the
    // box's current size, so callers show the dialog first and let the layout settle.
    const QRect r = box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxCheckBox, box);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, r.center());
}

// Going through a mouse event rather than setChecked matters: setChecked would also change a
// greyed box, and the rows about ignored clicks would then test nothing.
void userClick(QDialog &dlg, const QString &boxName) { userClick(child<QGroupBox>(dlg, boxName)); }

// The position in this table is also the column position in the stored and readBack lists of
// fill_data, so the two orders must change together. If kSourceCount grew without a new entry
// here, the language would fill the tail with value 0 and the loops would visit that kind twice.
constexpr SourceKind kAllKinds[kSourceCount] = {
    SourceKind::PolygonVertexIndex, SourceKind::VertexPosition, SourceKind::VertexNormal,
    SourceKind::VertexTexcoord,     SourceKind::VertexTangent,  SourceKind::VertexBinormal,
    SourceKind::VertexColor,        SourceKind::VertexBlendWeight, SourceKind::VertexBlendIndex,
};

// The seven optional kinds, in the order of the state strings below.
constexpr SourceKind kOptionalKinds[7] = {
    SourceKind::VertexNormal, SourceKind::VertexTexcoord,    SourceKind::VertexTangent,
    SourceKind::VertexBinormal, SourceKind::VertexColor,     SourceKind::VertexBlendWeight,
    SourceKind::VertexBlendIndex,
};
// Runs parallel to kOptionalKinds: index i names the same kind in both and is also the position of
// its letter in a state string. Reordering one of them alone would make dependencies() compare the
// wrong kinds.
const QStringList kOptionalBoxes{"groupBoxNormal",   "groupBoxTexcoord",    "groupBoxTangent",
                                 "groupBoxBinormal", "groupBoxColor",       "groupBoxBlendWeight",
                                 "groupBoxBlendIndex"};

// One letter per optional box (normal, texcoord, tangent, binormal, colour,
// blend weight, blend index): E checked and enabled, e unchecked and
// enabled, D checked and disabled, d unchecked and disabled.
QString boxStates(QDialog &dlg)
{
    QString states;
    for (const QString &name : kOptionalBoxes) {
        const QGroupBox *box = child<QGroupBox>(dlg, name);
        // isEnabled() doesn't depend on visibility, so the states can be read from a dialog that
        // was never shown, as fill() does.
        const bool enabled = box->isEnabled();
        states += box->isChecked() ? (enabled ? 'E' : 'D') : (enabled ? 'e' : 'd');
    }
    return states;
}

// Gives each kind a path of its own, built from its number: a kind with value 3 yields
// /data/src3.bin. A path that lands in the wrong row therefore shows up in a comparison.
QString pathOf(SourceKind kind) { return QStringLiteral("/data/src%1.bin").arg(static_cast<int>(kind)); }

// Every kind shows a path.
void fillAllPaths(DlgMultiSources &dlg)
{
    for (SourceKind kind : kAllKinds)
        dlg.setSourcePath(kind, pathOf(kind));
}

} // namespace

// Qt Test runs the private slots in declaration order. A slot with a _data partner runs once per
// row of that table, and a failed QVERIFY or QCOMPARE returns from the slot, leaving out the rest
// of that row.
class TestMultiSourcesDialog : public QObject {
    Q_OBJECT

private slots:
    void pathMemory(); // first: it sees the process's first use of the Path buttons
    void pathButtons_data();
    void pathButtons();
    void form();
    void formRows_data();
    void formRows();
    void dependencies_data();
    void dependencies();
    void fill_data();
    void fill();
    void reopenedThenRechecked();
    void validation_data();
    void validation();
    void applyToList();
    void cancelSkipsValidation();
    void unknownKind();
};

void TestMultiSourcesDialog::pathMemory()
{
    RecordingPrompter prompts;
    const QString chosen = QStringLiteral("meshes/body.bin");
    // The chosen name is relative on purpose. The line edit must keep it as it is, while the
    // remembered location must be the absolute form, and a relative name is what tells the two
    // apart.
    const QString absolute = QFileInfo(chosen).absoluteFilePath();
    {
        DlgMultiSources dlg;
        // Cancelled: nothing changes, the location stays.
        child<QPushButton>(dlg, "pushButtonPathPosition")->click();
        QCOMPARE(prompts.calls.size(), 1);
        QCOMPARE(prompts.last().kind, QStringLiteral("open"));
        QCOMPARE(prompts.last().title, QStringLiteral("Select Source"));
        QCOMPARE(prompts.dirs.last(), QDir::currentPath());
        QCOMPARE(prompts.filters.last(), QStringLiteral("All Files (*.*)"));
        QVERIFY(child<QLineEdit>(dlg, "lineEditPosition")->text().isEmpty());

        prompts.fileNames.enqueue(chosen);
        child<QPushButton>(dlg, "pushButtonPathPosition")->click();
        QCOMPARE(prompts.dirs.last(), QDir::currentPath());
        QCOMPARE(child<QLineEdit>(dlg, "lineEditPosition")->text(), chosen); // exactly as returned

        // Another button of the same dialog starts at that file.
        child<QPushButton>(dlg, "pushButtonPathNormal")->click();
        QCOMPARE(prompts.dirs.last(), absolute);
    }
    // The material dialog keeps a location of its own, in both directions.
    {
        DlgMaterial material;
        material.setDiffuseMap(QString(), 0);
        prompts.fileNames.enqueue(QStringLiteral("/tmp/tex/skin.png"));
        child<QPushButton>(material, "pushButtonPathDiffuse")->click();
        QCOMPARE(prompts.dirs.last(), QDir::currentPath());
    }
    // A later dialog starts where the last one left off, and moves it on.
    DlgMultiSources later;
    prompts.fileNames.enqueue(QStringLiteral("/tmp/parts/uv.bin"));
    child<QPushButton>(later, "pushButtonPathTexcoord")->click();
    QCOMPARE(prompts.dirs.last(), absolute);
    // Nothing is queued for this click; it serves to read the location that the texcoord choice
    // left behind.
    child<QPushButton>(later, "pushButtonPathColor")->click();
    QCOMPARE(prompts.dirs.last(), QStringLiteral("/tmp/parts/uv.bin"));
    // Six file dialogs were opened: three from the first dialog, one from the material dialog and
    // two from the later one. The count of 5 thus also shows that the material dialog uses a
    // different filter.
    QCOMPARE(prompts.filters.count(QStringLiteral("All Files (*.*)")), 5);
}

void TestMultiSourcesDialog::pathButtons_data()
{
    // Narrow string literals streamed into a row are stored as QString, so text columns are
    // declared with that type. The kind travels as an int and is cast back in the test.
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("polygon vertex index") << "pushButtonPathPolygonVertexIndex"
                                          << int(SourceKind::PolygonVertexIndex) << "/d/index.bin";
    QTest::newRow("position") << "pushButtonPathPosition" << int(SourceKind::VertexPosition) << "/d/pos.bin";
    QTest::newRow("normal") << "pushButtonPathNormal" << int(SourceKind::VertexNormal) << "/d/nrm.bin";
    QTest::newRow("texcoord") << "pushButtonPathTexcoord" << int(SourceKind::VertexTexcoord) << "/d/uv.bin";
    QTest::newRow("tangent") << "pushButtonPathTangent" << int(SourceKind::VertexTangent) << "/d/tan.bin";
    QTest::newRow("binormal") << "pushButtonPathBinormal" << int(SourceKind::VertexBinormal) << "/d/bin.bin";
    QTest::newRow("color") << "pushButtonPathColor" << int(SourceKind::VertexColor) << "/d/col.bin";
    QTest::newRow("blend weight") << "pushButtonPathBlendWeight" << int(SourceKind::VertexBlendWeight)
                                  << "/d/bw.bin";
    QTest::newRow("blend index") << "pushButtonPathBlendIndex" << int(SourceKind::VertexBlendIndex)
                                 << "/d/bi.bin";
    // Backslashes, Cyrillic letters and a space must come back unchanged, so a conversion of
    // separators or a trip through an 8-bit encoding would fail this row. The literal is UTF-8 and
    // needs fromUtf8 to say so.
    QTest::newRow("wide characters kept") << "pushButtonPathNormal" << int(SourceKind::VertexNormal)
                                          << QString::fromUtf8("C:\\Модели\\网格 1.bin");
}

void TestMultiSourcesDialog::pathButtons()
{
    QFETCH(QString, button);
    QFETCH(int, kind);
    QFETCH(QString, chosen);

    ScriptedPrompter prompts;
    DlgMultiSources dlg;
    prompts.fileNames.enqueue(chosen);
    // One queued name and one click must give exactly one prompt; the loop below then looks at the
    // other kinds as well, so a button wired to two rows would fail.
    child<QPushButton>(dlg, button)->click();
    QCOMPARE(prompts.calls.size(), 1);
    // Only the button's own kind receives the path.
    for (SourceKind k : kAllKinds)
        QCOMPARE(dlg.sourcePath(k), k == SourceKind(kind) ? chosen : QString());
}

void TestMultiSourcesDialog::form()
{
    DlgMultiSources dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Multi Sources"));
    // Equal minimum and maximum sizes make the window fixed, and the size check after show()
    // confirms that the layout fits without forcing it larger.
    QCOMPARE(dlg.minimumSize(), QSize(624, 280));
    QCOMPARE(dlg.maximumSize(), QSize(624, 280));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.size(), QSize(624, 280));

    // Nine boxes of one size, all inside the window.
    const QList<QGroupBox *> boxes = dlg.findChildren<QGroupBox *>();
    QCOMPARE(boxes.size(), 9);
    for (const QGroupBox *box : boxes) {
        QCOMPARE(box->size(), boxes.first()->size());
        QVERIFY(dlg.rect().contains(box->geometry()));
    }

    // OK and Cancel, in the free cell at the bottom right, below the
    // right-hand column.
    auto *buttons = child<QDialogButtonBox>(dlg, "buttonBox");
    QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto *grid = child<QGridLayout>(dlg, "gridLayout");
    // getItemPosition leaves its outputs alone when the index is invalid, and indexOf gives -1 for
    // a widget outside the layout. Starting from -1 and 0 makes that case fail the comparison
    // instead of passing on leftover values.
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(buttons), &row, &column, &rowSpan, &columnSpan);
    // Nine boxes in two columns take rows 0 to 3 in full and the left cell of row 4, which leaves
    // row 4, column 1 for the buttons.
    QCOMPARE(QVector<int>({row, column, rowSpan, columnSpan}), QVector<int>({4, 1, 1, 1}));
    const QWidget *blendIndex = child<QGroupBox>(dlg, "groupBoxBlendIndex");
    QVERIFY(buttons->geometry().top() > blendIndex->geometry().bottom());
    // QRect::right() is the last pixel, left + width - 1, for both widgets, so the edges compare
    // directly. The - 1 grants one pixel of slack.
    QVERIFY(buttons->geometry().right() >= blendIndex->geometry().right() - 1);
    QVERIFY(buttons->geometry().right() <= dlg.width());
    QVERIFY(buttons->geometry().bottom() <= dlg.height());
}

// Ties together the widgets of one kind: box, title, line edit, button and grid cell. Object names
// don't follow one pattern, as the position row pairs groupBoxVertexPosition with
// lineEditPosition, so they are spelled out rather than built from the kind.
void TestMultiSourcesDialog::formRows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("lineEdit");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");

    QTest::newRow("polygon vertex index")
        << int(SourceKind::PolygonVertexIndex) << "groupBoxPolygonVertexIndex" << "Polygon Vertex Index"
        << "lineEditPolygonVertexIndex" << "pushButtonPathPolygonVertexIndex" << false << 0 << 0;
    QTest::newRow("position") << int(SourceKind::VertexPosition) << "groupBoxVertexPosition" << "Vertex Position"
                              << "lineEditPosition" << "pushButtonPathPosition" << false << 0 << 1;
    QTest::newRow("normal") << int(SourceKind::VertexNormal) << "groupBoxNormal" << "Vertex Normal"
                            << "lineEditNormal" << "pushButtonPathNormal" << true << 1 << 0;
    QTest::newRow("texcoord") << int(SourceKind::VertexTexcoord) << "groupBoxTexcoord" << "Vertex Texcoord"
                              << "lineEditTexcoord" << "pushButtonPathTexcoord" << true << 1 << 1;
    QTest::newRow("tangent") << int(SourceKind::VertexTangent) << "groupBoxTangent" << "Vertex Tangent"
                             << "lineEditTangent" << "pushButtonPathTangent" << true << 2 << 0;
    QTest::newRow("binormal") << int(SourceKind::VertexBinormal) << "groupBoxBinormal" << "Vertex Binormal"
                              << "lineEditBinormal" << "pushButtonPathBinormal" << true << 2 << 1;
    // Here the grid departs from kind order: colour comes before the blend pair in kAllKinds but
    // sits below it in row 4. The cell can't be computed from the kind's index.
    QTest::newRow("blend weight") << int(SourceKind::VertexBlendWeight) << "groupBoxBlendWeight"
                                  << "Vertex Blend Weight" << "lineEditBlendWeight" << "pushButtonPathBlendWeight"
                                  << true << 3 << 0;
    QTest::newRow("blend index") << int(SourceKind::VertexBlendIndex) << "groupBoxBlendIndex"
                                 << "Vertex Blend Index" << "lineEditBlendIndex" << "pushButtonPathBlendIndex"
                                 << true << 3 << 1;
    QTest::newRow("color") << int(SourceKind::VertexColor) << "groupBoxColor" << "Vertex Color" << "lineEditColor"
                           << "pushButtonPathColor" << true << 4 << 0;
}

void TestMultiSourcesDialog::formRows()
{
    QFETCH(int, kind);
    QFETCH(QString, box);
    QFETCH(QString, title);
    QFETCH(QString, lineEdit);
    QFETCH(QString, button);
    QFETCH(bool, checkable);
    QFETCH(int, row);
    QFETCH(int, column);

    DlgMultiSources dlg;
    auto *group = child<QGroupBox>(dlg, box);
    auto *edit = child<QLineEdit>(dlg, lineEdit);
    auto *path = child<QPushButton>(dlg, button);
    QCOMPARE(group->title(), title);
    QCOMPARE(group->isCheckable(), checkable);
    // QGroupBox::isChecked() is false for a box that isn't checkable, so a single comparison
    // covers both sorts: false for the two required kinds, true for the seven optional ones.
    QCOMPARE(group->isChecked(), checkable); // checkable boxes start checked
    QVERIFY(group->isEnabled());
    QCOMPARE(edit->parentWidget(), group);
    QCOMPARE(path->parentWidget(), group);
    QVERIFY(edit->isReadOnly());
    QVERIFY(edit->text().isEmpty());
    QCOMPARE(path->text(), QStringLiteral("Path"));
    QVERIFY(!path->autoDefault()); // Enter does not open a file dialog

    auto *grid = child<QGridLayout>(dlg, "gridLayout");
    int r = -1, c = -1, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(group), &r, &c, &rowSpan, &columnSpan);
    QCOMPARE(QVector<int>({r, c, rowSpan, columnSpan}), QVector<int>({row, column, 1, 1}));

    // The button sits to the right of the line edit.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Both widgets have the group box as parent, checked above, so their geometries share one
    // coordinate system and can be compared.
    QVERIFY(path->geometry().left() >= edit->geometry().right());

    // The row edits this kind.
    edit->setText(QStringLiteral("x.bin"));
    QVERIFY(dlg.isSourceInUse(SourceKind(kind)));
    QCOMPARE(dlg.sourcePath(SourceKind(kind)), QStringLiteral("x.bin"));
}

// The rows pin down these rules: tangent is enabled while normal and texcoord are both in use,
// binormal is enabled while tangent is in use as well, the blend pair toggles together, and colour
// stands alone. Greying leaves the check mark as it was. A box named twice is toggled twice.
void TestMultiSourcesDialog::dependencies_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("states"); // see boxStates

    QTest::newRow("fresh: all checked and enabled") << QStringList() << "EEEEEEE";
    QTest::newRow("normal off greys tangent and binormal") << QStringList{"groupBoxNormal"} << "eEDDEEE";
    QTest::newRow("texcoord off greys tangent and binormal") << QStringList{"groupBoxTexcoord"} << "EeDDEEE";
    QTest::newRow("normal back on with tangent checked enables both")
        << QStringList{"groupBoxNormal", "groupBoxNormal"} << "EEEEEEE";
    // Traced: the first click gives eEDDEEE, the second eeDDEEE, the third EeDDEEE. One of the two
    // prerequisites coming back isn't enough.
    QTest::newRow("normal back on while texcoord off keeps them grey")
        << QStringList{"groupBoxNormal", "groupBoxTexcoord", "groupBoxNormal"} << "EeDDEEE";
    QTest::newRow("texcoord back on while normal off keeps them grey")
        << QStringList{"groupBoxNormal", "groupBoxTexcoord", "groupBoxTexcoord"} << "eEDDEEE";
    QTest::newRow("tangent off greys binormal") << QStringList{"groupBoxTangent"} << "EEeDEEE";
    QTest::newRow("tangent back on enables binormal") << QStringList{"groupBoxTangent", "groupBoxTangent"}
                                                      << "EEEEEEE";
    // Traced: EEeDEEE, then eEdDEEE, then EEeDEEE. Tangent is enabled again but still unchecked,
    // so binormal stays grey although its own mark is set.
    QTest::newRow("normal back on with tangent unchecked enables only tangent")
        << QStringList{"groupBoxTangent", "groupBoxNormal", "groupBoxNormal"} << "EEeDEEE";
    QTest::newRow("binormal off alone") << QStringList{"groupBoxBinormal"} << "EEEeEEE";
    QTest::newRow("unchecked binormal keeps its mark through grey")
        << QStringList{"groupBoxBinormal", "groupBoxNormal", "groupBoxNormal"} << "EEEeEEE";
    QTest::newRow("greyed tangent ignores clicks") << QStringList{"groupBoxNormal", "groupBoxTangent"}
                                                   << "eEDDEEE";
    QTest::newRow("greyed binormal ignores clicks") << QStringList{"groupBoxTangent", "groupBoxBinormal"}
                                                    << "EEeDEEE";
    QTest::newRow("color is independent") << QStringList{"groupBoxColor"} << "EEEEeEE";
    QTest::newRow("blend weight off takes blend index along") << QStringList{"groupBoxBlendWeight"} << "EEEEEee";
    QTest::newRow("blend index off takes blend weight along") << QStringList{"groupBoxBlendIndex"} << "EEEEEee";
    QTest::newRow("blend index back on takes blend weight along")
        << QStringList{"groupBoxBlendIndex", "groupBoxBlendIndex"} << "EEEEEEE";
    // The first click unchecks both boxes, so the second one, on the other box of the pair, finds
    // it unchecked and turns both on.
    QTest::newRow("blend weight back on takes blend index along")
        << QStringList{"groupBoxBlendIndex", "groupBoxBlendWeight"} << "EEEEEEE";
    // The order counts: binormal and tangent are unchecked before their prerequisites go. Clicked
    // after normal they would be greyed, ignore the click and end as D instead of d. One click on
    // blend weight is enough for the pair.
    QTest::newRow("everything optional off")
        << QStringList{"groupBoxBinormal", "groupBoxTangent", "groupBoxNormal", "groupBoxTexcoord",
                       "groupBoxColor", "groupBoxBlendWeight"}
        << "eeddeee";
}

void TestMultiSourcesDialog::dependencies()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, states);

    DlgMultiSources dlg;
    fillAllPaths(dlg);
    // The dialog must be on screen before the clicks, since userClick works out its target from
    // the size the layout gives each box.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    for (const QString &box : clicks)
        userClick(dlg, box);
    QCOMPARE(boxStates(dlg), states);

    // In use exactly when checked and enabled; a kind not in use gives no
    // path even though it shows one.
    for (int i = 0; i < 7; ++i) {
        // Index i selects the kind and the state letter alike. D counts as not in use, the same as
        // e and d, so the check mark alone doesn't decide.
        const SourceKind kind = kOptionalKinds[i];
        const bool inUse = states[i] == 'E';
        QCOMPARE(dlg.isSourceInUse(kind), inUse);
        QCOMPARE(dlg.sourcePath(kind), inUse ? pathOf(kind) : QString());
    }
    QCOMPARE(dlg.sourcePath(SourceKind::PolygonVertexIndex), pathOf(SourceKind::PolygonVertexIndex));
    // The two required kinds have no letter in the state string, so they are checked apart: no
    // click in the table may take their paths away.
    QCOMPARE(dlg.sourcePath(SourceKind::VertexPosition), pathOf(SourceKind::VertexPosition));
}

void TestMultiSourcesDialog::fill_data()
{
    // Stored names in SourceKind order; "-" stands for an empty name.
    QTest::addColumn<bool>("multiSource");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("states");
    QTest::addColumn<QStringList>("readBack"); // sourcePath per kind after filling

    const QStringList all{"i", "p", "n", "t", "tg", "bn", "c", "w", "x"};
    QTest::newRow("all kinds named") << true << all << "EEEEEEE" << all;
    // Tangent and binormal have names stored and keep their check marks, hence D, but being greyed
    // they read back as empty.
    QTest::newRow("empty normal greys tangent and binormal")
        << true << QStringList{"i", "p", "-", "t", "tg", "bn", "c", "w", "x"} << "eEDDEEE"
        << QStringList{"i", "p", "-", "t", "-", "-", "c", "w", "x"};
    QTest::newRow("empty texcoord greys tangent and binormal")
        << true << QStringList{"i", "p", "n", "-", "tg", "bn", "c", "w", "x"} << "EeDDEEE"
        << QStringList{"i", "p", "n", "-", "-", "-", "c", "w", "x"};
    QTest::newRow("empty tangent greys binormal")
        << true << QStringList{"i", "p", "n", "t", "-", "bn", "c", "w", "x"} << "EEeDEEE"
        << QStringList{"i", "p", "n", "t", "-", "-", "c", "w", "x"};
    QTest::newRow("empty binormal unchecks only binormal")
        << true << QStringList{"i", "p", "n", "t", "tg", "-", "c", "w", "x"} << "EEEeEEE"
        << QStringList{"i", "p", "n", "t", "tg", "-", "c", "w", "x"};
    QTest::newRow("empty color unchecks only color")
        << true << QStringList{"i", "p", "n", "t", "tg", "bn", "-", "w", "x"} << "EEEEeEE"
        << QStringList{"i", "p", "n", "t", "tg", "bn", "-", "w", "x"};
    // Filling treats the blend pair separately, unlike a click, which moves both boxes together. A
    // list that names just one of the two must come up as it was stored.
    QTest::newRow("empty blend weight leaves blend index")
        << true << QStringList{"i", "p", "n", "t", "tg", "bn", "c", "-", "x"} << "EEEEEeE"
        << QStringList{"i", "p", "n", "t", "tg", "bn", "c", "-", "x"};
    QTest::newRow("empty blend index leaves blend weight")
        << true << QStringList{"i", "p", "n", "t", "tg", "bn", "c", "w", "-"} << "EEEEEEe"
        << QStringList{"i", "p", "n", "t", "tg", "bn", "c", "w", "-"};
    // Tangent and binormal end as d rather than D: their own names are empty, which unchecks them,
    // and the missing normal and texcoord grey them.
    QTest::newRow("only the two required kinds")
        << true << QStringList{"i", "p", "-", "-", "-", "-", "-", "-", "-"} << "eeddeee"
        << QStringList{"i", "p", "-", "-", "-", "-", "-", "-", "-"};
    QTest::newRow("empty required kinds stay in use")
        << true << QStringList{"-", "-", "n", "t", "tg", "bn", "c", "w", "x"} << "EEEEEEE"
        << QStringList{"-", "-", "n", "t", "tg", "bn", "c", "w", "x"};
    // With IsMultiSource false the names in the list are ignored, so the boxes keep their fresh
    // checked state and no path appears.
    QTest::newRow("shared-source list leaves the fresh form")
        << false << all << "EEEEEEE" << QStringList{"-", "-", "-", "-", "-", "-", "-", "-", "-"};
}

void TestMultiSourcesDialog::fill()
{
    QFETCH(bool, multiSource);
    QFETCH(QStringList, stored);
    QFETCH(QString, states);
    QFETCH(QStringList, readBack);

    // Used for the stored names and the expected ones alike, so that a gap stays visible in the
    // table while the dialog sees a truly empty string.
    auto name = [](const QString &s) { return s == QLatin1String("-") ? QString() : s; };
    ParameterList list;
    list.IsMultiSource = multiSource;
    for (int k = 0; k < kSourceCount; ++k)
        list.setSourceFile(kAllKinds[k], name(stored[k]));

    DlgMultiSources dlg;
    dlg.fillFrom(list);
    QCOMPARE(boxStates(dlg), states);
    // A null QString equals an empty one, so the dialog may return either for a kind without a
    // path.
    for (int k = 0; k < kSourceCount; ++k)
        QCOMPARE(dlg.sourcePath(kAllKinds[k]), name(readBack[k]));
}

void TestMultiSourcesDialog::reopenedThenRechecked()
{
    // A list whose normals have no file: normals unchecked, tangents and
    // binormals greyed with their stored names. Checking normals again
    // brings both back into use with those names.
    ParameterList list;
    list.IsMultiSource = true;
    for (SourceKind kind : kAllKinds)
        list.setSourceFile(kind, pathOf(kind));
    // Has to come after the loop, which would otherwise give the normals a path again.
    list.setSourceFile(SourceKind::VertexNormal, QString());

    ScriptedPrompter prompts;
    DlgMultiSources dlg;
    dlg.fillFrom(list);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(boxStates(dlg), QStringLiteral("eEDDEEE"));
    userClick(dlg, QStringLiteral("groupBoxNormal"));
    // This works because tangent and binormal were named in the list and so kept their marks while
    // greyed. Had their names been empty, they would come back enabled but unchecked.
    QCOMPARE(boxStates(dlg), QStringLiteral("EEEEEEE"));
    QCOMPARE(dlg.sourcePath(SourceKind::VertexTangent), pathOf(SourceKind::VertexTangent));
    QCOMPARE(dlg.sourcePath(SourceKind::VertexBinormal), pathOf(SourceKind::VertexBinormal));
    // ... and now the normals need a path.
    clickOk(dlg);
    // The log keeps growing through this test: the refused OK adds the first entry, the Path
    // button the second, and the accepted OK must add none.
    QCOMPARE(prompts.calls.size(), 1);
    QVERIFY(dlg.isVisible());
    prompts.fileNames.enqueue(QStringLiteral("/data/normals.bin"));
    child<QPushButton>(dlg, "pushButtonPathNormal")->click();
    clickOk(dlg);
    QCOMPARE(prompts.calls.size(), 2); // the file dialog, no second warning
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.sourcePath(SourceKind::VertexNormal), QStringLiteral("/data/normals.bin"));
}

void TestMultiSourcesDialog::validation_data()
{
    QTest::addColumn<QList<int>>("missing"); // kinds without a path; all others have one
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<bool>("accepted");

    const auto k = [](SourceKind kind) { return int(kind); };
    QTest::newRow("all paths") << QList<int>() << QStringList() << true;
    // Optional boxes start checked, so a user who fills in just the two required rows is refused
    // until the others are unchecked or given paths.
    QTest::newRow("fresh dialog with only the required paths")
        << QList<int>{k(SourceKind::VertexNormal), k(SourceKind::VertexTexcoord), k(SourceKind::VertexTangent),
                      k(SourceKind::VertexBinormal), k(SourceKind::VertexColor), k(SourceKind::VertexBlendWeight),
                      k(SourceKind::VertexBlendIndex)}
        << QStringList() << false;
    // The four clicks lead to eeDDeee. Tangent and binormal are still checked and have no path,
    // but being greyed they don't block OK.
    QTest::newRow("only the required paths, optional boxes unchecked")
        << QList<int>{k(SourceKind::VertexNormal), k(SourceKind::VertexTexcoord), k(SourceKind::VertexTangent),
                      k(SourceKind::VertexBinormal), k(SourceKind::VertexColor), k(SourceKind::VertexBlendWeight),
                      k(SourceKind::VertexBlendIndex)}
        << QStringList{"groupBoxNormal", "groupBoxTexcoord", "groupBoxColor", "groupBoxBlendIndex"} << true;
    QTest::newRow("missing polygon vertex index") << QList<int>{k(SourceKind::PolygonVertexIndex)}
                                                  << QStringList() << false;
    QTest::newRow("missing position") << QList<int>{k(SourceKind::VertexPosition)} << QStringList() << false;
    // Blend index is the last entry of kAllKinds, so a check that stops one kind short would let
    // this row through.
    QTest::newRow("missing last kind") << QList<int>{k(SourceKind::VertexBlendIndex)} << QStringList() << false;
    QTest::newRow("checked binormal without path") << QList<int>{k(SourceKind::VertexBinormal)}
                                                   << QStringList() << false;
    QTest::newRow("greyed tangent and binormal need no path")
        << QList<int>{k(SourceKind::VertexTangent), k(SourceKind::VertexBinormal)}
        << QStringList{"groupBoxTexcoord"} << true;
    QTest::newRow("unchecked tangent frees binormal")
        << QList<int>{k(SourceKind::VertexTangent), k(SourceKind::VertexBinormal)}
        << QStringList{"groupBoxTangent"} << true;
    // Unchecking normal excuses normal and greys tangent and binormal, but texcoord stays checked
    // and enabled, so its missing path still refuses OK.
    QTest::newRow("unchecked normal still needs texcoord")
        << QList<int>{k(SourceKind::VertexNormal), k(SourceKind::VertexTexcoord)}
        << QStringList{"groupBoxNormal"} << false;
    QTest::newRow("unchecked blend pair frees both")
        << QList<int>{k(SourceKind::VertexBlendWeight), k(SourceKind::VertexBlendIndex)}
        << QStringList{"groupBoxBlendWeight"} << true;
}

void TestMultiSourcesDialog::validation()
{
    QFETCH(QList<int>, missing);
    QFETCH(QStringList, clicks);
    QFETCH(bool, accepted);

    ScriptedPrompter prompts;
    DlgMultiSources dlg;
    // Missing kinds are left untouched rather than set to an empty path, so their boxes keep the
    // checked state of a fresh dialog.
    for (SourceKind kind : kAllKinds)
        if (!missing.contains(int(kind)))
            dlg.setSourcePath(kind, pathOf(kind));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    for (const QString &box : clicks)
        userClick(dlg, box);
    clickOk(dlg);
    if (accepted) {
        QVERIFY(prompts.calls.isEmpty());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.isVisible());
    } else {
        // One warning is expected however many paths are missing; the row with seven gaps must not
        // produce seven.
        QCOMPARE(prompts.calls.size(), 1);
        QCOMPARE(prompts.last().kind, QStringLiteral("warning"));
        QCOMPARE(prompts.last().title, QStringLiteral("Warning"));
        QCOMPARE(prompts.last().text, QStringLiteral("Empty path is not allowed!"));
        // Rejected is also the result of a dialog that hasn't finished, so it is the visible
        // window that tells a refused OK from a cancel.
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected)); // not accepted (yet)
    }
}

void TestMultiSourcesDialog::applyToList()
{
    // A list in shared-source mode with stale per-kind names and other
    // content the dialog must not touch.
    ParameterList list;
    list.IsBigEndian = true;
    list.SharedSource = QStringLiteral("/data/all.bin");
    // The old names differ from what the dialog will write, so a kind that applyTo skips is left
    // as "stale" and fails the comparison.
    for (SourceKind kind : kAllKinds)
        list.setSourceFile(kind, QStringLiteral("stale"));
    list.Materials.push_back(MaterialInfo{QStringLiteral("Skin"), {1, 2, 3}, std::nullopt, std::nullopt});
    list.MeshParamSets.push_back(MeshParamSet{});
    list.BoneNodeList.push_back(BoneNode{});

    ScriptedPrompter prompts;
    DlgMultiSources dlg;
    dlg.fillFrom(list); // shared-source mode: nothing taken over
    fillAllPaths(dlg);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    userClick(dlg, QStringLiteral("groupBoxNormal")); // tangent and binormal out of use
    userClick(dlg, QStringLiteral("groupBoxColor"));
    clickOk(dlg);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));

    // Starts as a copy of the list, so whatever isn't changed below, such as byte order,
    // materials, mesh parameter sets and bone nodes, must survive applyTo unaltered.
    ParameterList expected = list;
    expected.IsMultiSource = true;
    expected.SharedSource.clear();
    for (SourceKind kind : kAllKinds)
        expected.setSourceFile(kind, pathOf(kind));
    // Two clicks take four kinds out of use: normal and colour directly, tangent and binormal
    // because normal is off. They are stored with empty names even though their edits still show a
    // path.
    for (SourceKind kind : {SourceKind::VertexNormal, SourceKind::VertexTangent, SourceKind::VertexBinormal,
                            SourceKind::VertexColor})
        expected.setSourceFile(kind, QString());

    // Accepting merely hides the dialog, so its choices can still be read. Writing them to the
    // list is a separate step for the caller.
    dlg.applyTo(list);
    QVERIFY(list == expected);
    QVERIFY(list.SharedSource.isEmpty());
    // Stored in memory order: the texcoord name in its own slot.
    QCOMPARE(list.sourceFile(SourceSlot::Texcoord), pathOf(SourceKind::VertexTexcoord));
    QVERIFY(list.sourceFile(SourceSlot::Tangent).isEmpty());

    // Reopening from the stored list shows the same choice.
    DlgMultiSources again;
    again.fillFrom(list);
    // The first dialog ended as eEDDeEE. The marks of tangent and binormal aren't stored in the
    // list, so their empty names now read as unchecked and the letters turn from D to d.
    QCOMPARE(boxStates(again), QStringLiteral("eEddeEE")); // stored tangent name is empty now
    ParameterList roundTrip = list;
    again.applyTo(roundTrip);
    // Filling a dialog and applying it with no edits in between must give the same list, so
    // reopening and confirming loses nothing.
    QVERIFY(roundTrip == list);
}

void TestMultiSourcesDialog::cancelSkipsValidation()
{
    // Outlives both dialogs, so the single check at the end covers the Cancel button and the
    // Escape key.
    ScriptedPrompter prompts;
    {
        DlgMultiSources dlg; // nothing chosen: OK would refuse
        dlg.show();
        // click() needs no pointer position, so there is no wait for the window here, unlike in
        // the tests that use userClick.
        dlg.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        // The result alone proves little, since it reads Rejected before the dialog is closed as
        // well; the hidden window shows that the cancel took effect.
        QVERIFY(!dlg.isVisible());
    }
    {
        DlgMultiSources dlg;
        dlg.show();
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(!dlg.isVisible());
    }
    QVERIFY(prompts.calls.isEmpty());
}

void TestMultiSourcesDialog::unknownKind()
{
    DlgMultiSources dlg;
    fillAllPaths(dlg);
    // The count itself serves as a value outside the known kinds. Setters must ignore it and
    // getters must answer with "not in use" and an empty path rather than index past their rows.
    const auto bogus = static_cast<SourceKind>(kSourceCount);
    dlg.setSourcePath(bogus, QString()); // ignored, unchecks nothing
    QVERIFY(!dlg.isSourceInUse(bogus));
    QVERIFY(dlg.sourcePath(bogus).isEmpty());
    QCOMPARE(boxStates(dlg), QStringLiteral("EEEEEEE"));
}

// Creates the application object and runs the slots on one instance in one process, which is why
// the remembered folder carries over from test to test. The moc include below is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMultiSourcesDialog)
#include "test_multi_sources_dialog.moc"
