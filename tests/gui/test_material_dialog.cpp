/*
 * Drives a material form through its child widgets and setters, then checks what the form shows
 * and what it hands back. Widgets are looked up by object name, and a prompter object stands in
 * for file, colour and message dialogs: answers are queued before a click, and the calls it
 * received are inspected afterwards. The prompter is not passed to the form, so each test that
 * expects prompts creates one before clicking. The texture location is shared by all forms in the
 * process, which makes the slot order matter, as the test of that memory must run before another
 * test presses a Path button.
 */
#include "dialogs/dlg_material.h"
#include "fixtures/scripted_prompter.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

namespace {

// Also records the start folder and filter of file dialogs and the start
// colour of colour dialogs.
class RecordingPrompter : public ScriptedPrompter {
public:
    // Grows together with filters, one entry for each request, so last() on both describes the
    // same file dialog.
    QStringList dirs;
    QStringList filters;
    QList<QColor> startColors;

    // Records the arguments before passing the call on, so a request that ends in a cancel leaves
    // an entry too. The answer itself still comes from the base class.
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter) override
    {
        dirs.append(dir);
        filters.append(filter);
        return ScriptedPrompter::getOpenFileName(parent, caption, dir, filter);
    }
    // Keeps the start colour with its alpha, so a test can check that the form opens the dialog
    // with an opaque colour.
    QColor getColor(const QColor &initial, QWidget *parent, const QString &title) override
    {
        startColors.append(initial);
        return ScriptedPrompter::getColor(initial, parent, title);
    }
};

// Looks through the whole widget tree for a match on both type and name. A miss aborts the run
// with the name in the message, because going on would dereference a null pointer.
template <typename T> T *child(QObject &dlg, const char *name)
{
    T *w = dlg.findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("missing child %s", name);
    return w;
}

// Presses the real OK button instead of calling accept(), so the validation behind the button
// runs. The search gives no name and therefore relies on the form having a single button box.
void clickOk(QDialog &dlg) { dlg.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click(); }

// Compared as one whole string, so the order of the entries, the spacing and the ";;" separators
// all count.
const QString kFilter = QStringLiteral(
    "Portable Network Graphics (*.png);;JPEG Files (*.jpg *.jpeg);;Bitmap Files (*.bmp);;Targa Files (*.tga);;"
    "Direct Draw Surfaces (*.dds);;PowerVR Textures (*.pvr);;Khronos Textures (*.ktx);;All Files (*.*)");

// Passing std::nullopt means the material has no such map. That differs from a map whose file name
// is empty, and the tests need both cases.
MaterialInfo makeMaterial(const QString &name, std::array<int, 3> color, std::optional<TextureMapInfo> diffuse,
                          std::optional<TextureMapInfo> normal)
{
    MaterialInfo m;
    m.MaterialName = name;
    m.Color = color;
    m.DiffuseMap = std::move(diffuse);
    m.NormalMap = std::move(normal);
    return m;
}

} // namespace

// Lets a MaterialInfo travel through QVariant, which addColumn and QFETCH need. The macro
// specialises a Qt template, so it has to stand outside the anonymous namespace and before the
// first use of the type as a column.
Q_DECLARE_METATYPE(MaterialInfo)

class TestMaterialDialog : public QObject {
    Q_OBJECT

private slots:
    void texturePathMemory(); // first: it sees the process's first use of the Path buttons
    void form();
    void validation_data();
    void validation();
    void mapReadsFollowCheckMarks();
    void fillAndReadBack_data();
    void fillAndReadBack();
    void newMaterialFromForm();
    void palette();
    void rejectLeavesNothingToRead();
};

// Follows one remembered location through two dialogs: current folder, then skin.png, then n.dds.
// Each step depends on the one before it, so the clicks cannot be reordered.
void TestMaterialDialog::texturePathMemory()
{
    RecordingPrompter prompts;
    const QString chosen = QStringLiteral("textures/skin.png");
    // Resolved against the current folder: with /work as that folder, the result is
    // /work/textures/skin.png. The file need not exist.
    const QString absolute = QFileInfo(chosen).absoluteFilePath();
    {
        DlgMaterial dlg;
        // Setting a map ticks its group box even when the name is empty. Without that the Path
        // button would stay disabled and click() would do nothing.
        dlg.setDiffuseMap(QString(), 0);
        // Cancelled: nothing changes, the location stays.
        child<QPushButton>(dlg, "pushButtonPathDiffuse")->click();
        QCOMPARE(prompts.calls.size(), 1);
        QCOMPARE(prompts.last().kind, QStringLiteral("open"));
        QCOMPARE(prompts.last().title, QStringLiteral("Select Texture"));
        QCOMPARE(prompts.dirs.last(), QDir::currentPath());
        QCOMPARE(prompts.filters.last(), kFilter);
        QVERIFY(child<QLineEdit>(dlg, "lineEditDiffuseName")->text().isEmpty());

        prompts.fileNames.enqueue(chosen);
        child<QPushButton>(dlg, "pushButtonPathDiffuse")->click();
        // Still the current folder, which shows that the cancelled request before it did not move
        // the location.
        QCOMPARE(prompts.dirs.last(), QDir::currentPath());
        QCOMPARE(child<QLineEdit>(dlg, "lineEditDiffuseName")->text(), chosen); // exactly as returned

        // The normal map button of the same dialog starts at that file.
        dlg.setNormalMap(QString(), 0);
        child<QPushButton>(dlg, "pushButtonPathNormal")->click();
        // The location is remembered as an absolute path, although the line edit keeps the
        // relative text that was chosen.
        QCOMPARE(prompts.dirs.last(), absolute);
        QVERIFY(child<QLineEdit>(dlg, "lineEditNormalName")->text().isEmpty());
    }
    // A later dialog starts there too, and its choice moves the location on.
    DlgMaterial later;
    // The first dialog is destroyed by now, so whatever start folder this one offers cannot come
    // from that object.
    later.setNormalMap(QString(), 0);
    prompts.fileNames.enqueue(QStringLiteral("/tmp/maps/n.dds"));
    child<QPushButton>(later, "pushButtonPathNormal")->click();
    QCOMPARE(prompts.dirs.last(), absolute);
    QCOMPARE(child<QLineEdit>(later, "lineEditNormalName")->text(), QStringLiteral("/tmp/maps/n.dds"));
    later.setDiffuseMap(QString(), 0);
    child<QPushButton>(later, "pushButtonPathDiffuse")->click();
    // The location is shared in the other direction as well: a choice made for the normal map sets
    // the start for the diffuse map.
    QCOMPARE(prompts.dirs.last(), QStringLiteral("/tmp/maps/n.dds"));
}

// Checks a form that nobody has filled in yet. The checks on the unticked boxes must come before
// setDiffuseMap(), which ticks one of them.
void TestMaterialDialog::form()
{
    DlgMaterial dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Material"));
    // Resizable, and never smaller than the designed size.
    QVERIFY(dlg.maximumSize().width() > 440 && dlg.maximumSize().height() > 240);
    QVERIFY(dlg.width() >= 440 && dlg.height() >= 240);
    // The form follows the platform's font.
    QCOMPARE(dlg.font().pointSizeF(), QApplication::font().pointSizeF());
    for (const char *name : {"spinBoxRed", "spinBoxGreen", "spinBoxBlue"}) {
        auto *spin = child<QSpinBox>(dlg, name);
        // The class name is compared as text because findChild<QSpinBox> would accept a plain spin
        // box just as well.
        QCOMPARE(QString::fromLatin1(spin->metaObject()->className()), QStringLiteral("CRightClickableSpinBox"));
        QCOMPARE(spin->minimum(), 0);
        QCOMPARE(spin->maximum(), 255);
        QCOMPARE(spin->displayIntegerBase(), 10);
        QCOMPARE(spin->value(), 0);
    }
    for (const char *name : {"spinUVSetDiffuse", "spinUVSetNormal"}) {
        auto *spin = child<QSpinBox>(dlg, name);
        QCOMPARE(QString::fromLatin1(spin->metaObject()->className()), QStringLiteral("CRightClickableSpinBox"));
        QCOMPARE(spin->minimum(), 0);
        QCOMPARE(spin->maximum(), 9);
        QCOMPARE(spin->displayIntegerBase(), 16);
        // QSpinBox clamps a value outside its range, so 12 becomes 9. With 9 as the maximum, a
        // value reads the same in base 16 as in base 10.
        spin->setValue(12);
        QCOMPARE(spin->value(), 9); // 0 to 9 only
    }
    for (const char *name : {"groupBoxDiffuse", "groupBoxNormal"}) {
        auto *box = child<QGroupBox>(dlg, name);
        QVERIFY(box->isCheckable());
        QVERIFY(!box->isChecked());
    }
    // An unchecked map box greys out its fields.
    QVERIFY(!child<QLineEdit>(dlg, "lineEditDiffuseName")->isEnabled());
    QVERIFY(!child<QPushButton>(dlg, "pushButtonPathNormal")->isEnabled());
    dlg.setDiffuseMap(QStringLiteral("a.png"), 1);
    QVERIFY(child<QLineEdit>(dlg, "lineEditDiffuseName")->isEnabled());
    QCOMPARE(child<QGroupBox>(dlg, "groupBoxDiffuse")->title(), QStringLiteral("Diffuse Map"));
    QCOMPARE(child<QGroupBox>(dlg, "groupBoxNormal")->title(), QStringLiteral("Normal Map"));
    QCOMPARE(child<QPushButton>(dlg, "pushButtonPalette")->text(), QStringLiteral("Palette"));
    QCOMPARE(child<QPushButton>(dlg, "pushButtonPathDiffuse")->text(), QStringLiteral("Path"));
}

// Each row describes one form and the single warning it should produce. Rows with several faults
// fix the order of the checks: material name, then diffuse map, then normal map.
void TestMaterialDialog::validation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("diffuseOn");
    QTest::addColumn<QString>("diffuseName");
    QTest::addColumn<bool>("normalOn");
    QTest::addColumn<QString>("normalName");
    QTest::addColumn<QString>("message"); // empty: accepted

    QTest::newRow("empty name reported before empty diffuse")
        << "" << true << "" << true << "" << "Please specify the material name!";
    QTest::newRow("empty checked diffuse") << "Skin" << true << "" << false << ""
                                           << "Please specify the diffuse map name!";
    QTest::newRow("diffuse before normal") << "Skin" << true << "" << true << ""
                                           << "Please specify the diffuse map name!";
    QTest::newRow("empty checked normal") << "Skin" << true << "d.png" << true << ""
                                          << "Please specify the normal map name!";
    QTest::newRow("unchecked maps need no name") << "Skin" << false << "" << false << "" << "";
    // A single space counts as a name, so the check is for an empty string and does not trim.
    QTest::newRow("blank name passes") << " " << false << "" << false << "" << "";
    QTest::newRow("both maps named") << "Skin" << true << "d.png" << true << "n.png" << "";
}

// Presses OK on the form described by the row and tells acceptance from refusal by the result
// code, the prompts and whether the window is still open.
void TestMaterialDialog::validation()
{
    QFETCH(QString, name);
    QFETCH(bool, diffuseOn);
    QFETCH(QString, diffuseName);
    QFETCH(bool, normalOn);
    QFETCH(QString, normalName);
    QFETCH(QString, message);

    ScriptedPrompter prompts;
    DlgMaterial dlg;
    dlg.setMaterialName(name);
    // The setter also ticks the box, so a row with the map switched off must skip the call
    // altogether.
    if (diffuseOn)
        dlg.setDiffuseMap(diffuseName, 0);
    if (normalOn)
        dlg.setNormalMap(normalName, 0);
    // The form has to be visible first, or isVisible() at the end could not tell a closed form
    // from one that refused OK.
    dlg.show();
    clickOk(dlg);
    if (message.isEmpty()) {
        QVERIFY(prompts.calls.isEmpty());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.isVisible());
    } else {
        QCOMPARE(prompts.calls.size(), 1);
        QCOMPARE(prompts.last().kind, QStringLiteral("warning"));
        QCOMPARE(prompts.last().title, QStringLiteral("Warning"));
        QCOMPARE(prompts.last().text, message);
        QVERIFY(dlg.isVisible());
    }
}

// Reading a map depends on its check box and not on what the fields contain. Unticking hides the
// values from the reader but leaves them in the fields.
void TestMaterialDialog::mapReadsFollowCheckMarks()
{
    DlgMaterial dlg;
    // Typed into unchecked boxes: ignored.
    child<QLineEdit>(dlg, "lineEditDiffuseName")->setText(QStringLiteral("typed.png"));
    child<QSpinBox>(dlg, "spinUVSetDiffuse")->setValue(3);
    // Start values that the form would not produce here, so the checks below prove that both
    // outputs are overwritten even for an unticked map.
    QString file = QStringLiteral("x");
    int uv = -7;
    QVERIFY(!dlg.isDiffuseMapEnabled());
    dlg.diffuseMap(file, uv);
    QVERIFY(file.isEmpty());
    QCOMPARE(uv, 0);

    child<QGroupBox>(dlg, "groupBoxDiffuse")->setChecked(true);
    QVERIFY(dlg.isDiffuseMapEnabled());
    dlg.diffuseMap(file, uv);
    // The text and the number typed while the box was unticked come through once it is ticked:
    // typed.png and 3.
    QCOMPARE(file, QStringLiteral("typed.png"));
    QCOMPARE(uv, 3);

    dlg.setNormalMap(QStringLiteral("n.png"), 2);
    QVERIFY(dlg.isNormalMapEnabled());
    dlg.normalMap(file, uv);
    QCOMPARE(file, QStringLiteral("n.png"));
    QCOMPARE(uv, 2);
    child<QGroupBox>(dlg, "groupBoxNormal")->setChecked(false);
    dlg.normalMap(file, uv);
    // The outputs held n.png and 2 from the previous read, so they must be reset and not just left
    // alone.
    QVERIFY(file.isEmpty());
    QCOMPARE(uv, 0);

    dlg.setMaterialColor(1, 2, 3);
    int r = 0, g = 0, b = 0;
    dlg.materialColor(r, g, b);
    QCOMPARE(QVector<int>({r, g, b}), QVector<int>({1, 2, 3}));
}

// The stored material and the expected result are separate columns because two of the rows change
// on a plain OK.
void TestMaterialDialog::fillAndReadBack_data()
{
    QTest::addColumn<MaterialInfo>("stored");
    QTest::addColumn<bool>("diffuseShown");
    QTest::addColumn<bool>("normalShown");
    QTest::addColumn<MaterialInfo>("afterOk"); // edit confirmed without touching the form

    const MaterialInfo both = makeMaterial(QStringLiteral("Skin"), {10, 20, 30}, TextureMapInfo{"skin.png", 1},
                                           TextureMapInfo{"skin_n.png", 2});
    QTest::newRow("both maps kept") << both << true << true << both;

    // The map exists and has UV set 4 but no file name. The form shows it as unticked, and so the
    // map is dropped on the way back.
    const MaterialInfo emptyDiffuse =
        makeMaterial(QStringLiteral("Cloth"), {1, 2, 3}, TextureMapInfo{QString(), 4}, std::nullopt);
    QTest::newRow("diffuse without file name opens unchecked and is removed")
        << emptyDiffuse << false << false
        << makeMaterial(QStringLiteral("Cloth"), {1, 2, 3}, std::nullopt, std::nullopt);

    const MaterialInfo normalOnly =
        makeMaterial(QStringLiteral("Metal"), {255, 0, 128}, std::nullopt, TextureMapInfo{"m_n.tga", 0});
    QTest::newRow("normal only") << normalOnly << false << true << normalOnly;

    // The spin box starts at 0, so a stored -1 cannot be shown and comes back as 0.
    const MaterialInfo unsetUv = makeMaterial(QStringLiteral("Glass"), {0, 0, 0}, TextureMapInfo{"g.png", -1},
                                              std::nullopt);
    QTest::newRow("unset UV set reads back as 0")
        << unsetUv << true << false
        << makeMaterial(QStringLiteral("Glass"), {0, 0, 0}, TextureMapInfo{"g.png", 0}, std::nullopt);
}

// Fills the form from a material and writes it straight back, which must change nothing beyond
// what the row states.
void TestMaterialDialog::fillAndReadBack()
{
    QFETCH(MaterialInfo, stored);
    QFETCH(bool, diffuseShown);
    QFETCH(bool, normalShown);
    QFETCH(MaterialInfo, afterOk);

    DlgMaterial dlg;
    dlg.setMaterial(stored);
    QCOMPARE(dlg.materialName(), stored.MaterialName);
    QCOMPARE(dlg.isDiffuseMapEnabled(), diffuseShown);
    QCOMPARE(dlg.isNormalMapEnabled(), normalShown);

    // Starts as a copy of the stored material so that a map the form no longer has must be removed
    // actively. An empty target would hide a missing removal.
    MaterialInfo edited = stored;
    dlg.applyTo(edited);
    QVERIFY(edited == afterOk);
}

// Covers both ways out of the form: material() builds a new value, while applyTo() updates an
// existing one.
void TestMaterialDialog::newMaterialFromForm()
{
    DlgMaterial dlg;
    dlg.setMaterialName(QStringLiteral("Body"));
    dlg.setMaterialColor(200, 100, 50);
    dlg.setDiffuseMap(QStringLiteral("body.png"), 1);
    const MaterialInfo m = dlg.material();
    QCOMPARE(m.MaterialName, QStringLiteral("Body"));
    // The extra parentheses keep the commas inside the braces from being read as separators of
    // macro arguments.
    QCOMPARE(m.Color, (std::array<int, 3>{200, 100, 50}));
    QVERIFY(m.DiffuseMap.has_value());
    QCOMPARE(m.DiffuseMap->FileName, QStringLiteral("body.png"));
    QCOMPARE(m.DiffuseMap->UVSet, 1);
    QVERIFY(!m.NormalMap.has_value());

    // Editing a material whose map gets unchecked removes the map.
    MaterialInfo stored = m;
    child<QGroupBox>(dlg, "groupBoxDiffuse")->setChecked(false);
    dlg.setNormalMap(QStringLiteral("body_n.png"), 0);
    // The target holds a diffuse map and no normal map, the form has the reverse, so one call must
    // both remove and add.
    dlg.applyTo(stored);
    QVERIFY(!stored.DiffuseMap.has_value());
    QVERIFY(stored.NormalMap.has_value());
    QCOMPARE(stored.NormalMap->FileName, QStringLiteral("body_n.png"));
}

// Goes through three colour requests: one cancelled, one answered, and one whose start colour
// shows what the second left behind.
void TestMaterialDialog::palette()
{
    RecordingPrompter prompts;
    DlgMaterial dlg;
    dlg.setMaterialColor(10, 20, 30);

    // Cancelled colour dialog: nothing changes.
    child<QPushButton>(dlg, "pushButtonPalette")->click();
    QCOMPARE(prompts.last().kind, QStringLiteral("color"));
    QCOMPARE(prompts.last().title, QStringLiteral("Choose Color"));
    QCOMPARE(prompts.startColors.last(), QColor(10, 20, 30, 255));
    int r = 0, g = 0, b = 0;
    dlg.materialColor(r, g, b);
    QCOMPARE(QVector<int>({r, g, b}), QVector<int>({10, 20, 30}));

    // The alpha of 40 is there to be dropped: the form keeps red, green and blue, and the next
    // request starts at alpha 255.
    prompts.colors.enqueue(QColor(250, 128, 7, 40));
    child<QPushButton>(dlg, "pushButtonPalette")->click();
    dlg.materialColor(r, g, b);
    QCOMPARE(QVector<int>({r, g, b}), QVector<int>({250, 128, 7}));

    // The next dialog starts from the new colour.
    child<QPushButton>(dlg, "pushButtonPalette")->click();
    QCOMPARE(prompts.startColors.last(), QColor(250, 128, 7, 255));
}

// The material name is not set here, so a validation on closing would be likely to raise a
// warning. Escape must end the form as rejected without one.
void TestMaterialDialog::rejectLeavesNothingToRead()
{
    ScriptedPrompter prompts;
    DlgMaterial dlg;
    dlg.show();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(prompts.calls.isEmpty()); // no validation on the way out
}

// Supplies main() with a QApplication, which the widgets need. The .moc include belongs to it,
// because a Q_OBJECT class defined in a .cpp file needs its generated code included there.
QTEST_MAIN(TestMaterialDialog)
#include "test_material_dialog.moc"
