// The parameter panel in the window: enabling rules, stride minimums, the
// encoding and index type locks, compose-then-load round trips, mesh
// loading, the mapping index dialog and the panel resets.
#include "test_mainwindow_support.h"

using Button = QMessageBox::StandardButton;

#include "document/panel_compose.h"
#include "widgets/right_clickable_double_spin_box.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>

// Drives the main window's parameter panel through its named widgets and checks how they react:
// which are enabled, what minimums the strides take, and what the panel composes. Most tests build
// a fresh WindowFixture, set widgets through apply() or directly, then read widget states or the
// composed parameter sets. The round trip tests compose or store a set, reset the panel, load the
// set back and compare, so that values left over in the widgets cannot pass for loaded ones.
// Answers to dialogs and prompts have to be prepared before the click or signal that raises them.
// Tests with a matching _data slot run once for each row of their table.
class TestMainWindowPanel : public QObject {
    Q_OBJECT

private slots:
    void positionsAlwaysInUse();
    void cornerMapping();
    void enablingRules_data();
    void enablingRules();
    void strideMinimums_data();
    void strideMinimums();
    void disabledStrideKeepsItsMinimum();
    void encodingLocksIndexTypes();
    void implicitStorageLocksNgon();
    void userDefinedIndicesPage();
    void vertexSetRoundTrip_data();
    void vertexSetRoundTrip();
    void polygonSetRoundTrip_data();
    void polygonSetRoundTrip();
    void loadingMeshWithOneSetEach();
    void loadingMeshWithTwoVertexSets();
    void loadingImplicitMesh();
    void loadingSelectsByteOrder();
    void invalidMappingTextAsksAgain();
    void resets();
    void calculatedVertexCount();

private:
    // Applies "widget=value" steps: check boxes, group boxes and radio
    // buttons take 0 or 1, spin boxes a number, combo boxes a text.
    static void apply(WindowFixture &f, const QStringList &steps);
};

// The steps run strictly in the order given, and that order is part of a test, since one widget's
// change can move the range or the enabled state of another. The setters work on disabled widgets
// too, so a step can set a value that a user could not reach at that moment. A failed check here
// returns from this helper and not from the calling test, which goes on after it.
void TestMainWindowPanel::apply(WindowFixture &f, const QStringList &steps)
{
    for (const QString &step : steps) {
        // The name ends at the first equals sign and everything after it is the value, so
        // "comboBoxUnitFactor=1/1024" gives "comboBoxUnitFactor" and "1/1024".
        const QString name = step.section(QLatin1Char('='), 0, 0);
        const QString value = step.section(QLatin1Char('='), 1);
        QObject *object = f.w().findChild<QObject *>(name);
        QVERIFY2(object, qPrintable(name));
        // Check boxes and radio buttons share QAbstractButton, but a checkable QGroupBox is a
        // plain widget and needs its own branch. A value other than "1" unchecks. A spin box
        // clamps a number outside its current range without any error, and a combo box that is not
        // editable ignores a text it does not hold, so a misspelt item shows up only in the later
        // checks.
        if (auto *box = qobject_cast<QAbstractButton *>(object))
            box->setChecked(value == QLatin1String("1"));
        else if (auto *group = qobject_cast<QGroupBox *>(object))
            group->setChecked(value == QLatin1String("1"));
        else if (auto *spin = qobject_cast<QSpinBox *>(object))
            spin->setValue(value.toInt());
        else if (auto *combo = qobject_cast<QComboBox *>(object))
            combo->setCurrentText(value);
        else
            QFAIL(qPrintable(name));
    }
}

// The position box stays in its third state, which cannot be switched off with the mouse, and the
// composed set carries a position record. The second half clicks a normal box in the same way, as
// proof that such clicks arrive at all.
void TestMainWindowPanel::positionsAlwaysInUse()
{
    WindowFixture f;
    auto *positions = f.get<QCheckBox>("checkBoxPositions");
    QCOMPARE(positions->checkState(), Qt::PartiallyChecked);
    QVERIFY(positions->testAttribute(Qt::WA_TransparentForMouseEvents));
    // A click through the window system does not reach it.
    f.w().show();
    // The click below goes to the native window, whose handle exists only once the window has been
    // created, so the test waits until it is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    // A click on the QWindow needs window coordinates, hence mapTo. Sending the click straight to
    // the check box would skip Qt's search for the widget under the mouse, and that search is what
    // honours WA_TransparentForMouseEvents.
    const QPoint centre = positions->mapTo(&f.w(), positions->rect().center());
    QTest::mouseClick(f.w().windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
    QCOMPARE(positions->checkState(), Qt::PartiallyChecked);
    // The same click reaches an ordinary check box.
    auto *normals = f.get<QCheckBox>("checkBoxNormals");
    // On a small screen the panel scrolls: bring the box into view first.
    if (auto *scroll = f.w().findChild<QScrollArea *>(QStringLiteral("scrollAreaPanel")))
        scroll->ensureWidgetVisible(normals);
    // The point lies 8 pixels from the left edge, on the box itself, because the centre of a wide
    // check box can fall beside its text, where a click does nothing. It is mapped after the
    // scrolling, which moves the widget within the window.
    QTest::mouseClick(f.w().windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      normals->mapTo(&f.w(), QPoint(8, normals->height() / 2)));
    // The normals start checked, so one click that arrives leaves them unchecked.
    QVERIFY(!normals->isChecked());
    QVERIFY(f.w().composeVertexSetFromPanel().PositionRec);
}

// Each row names the steps from a fresh panel, one widget to look at and whether it should be
// enabled. Rows with no steps pin down the starting state, and many rules appear as a pair, once
// on and once off, so that a widget stuck in one state fails one of the two.
void TestMainWindowPanel::enablingRules_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<bool>("enabled");
    auto row = [](const char *name, QStringList steps, const char *widget, bool enabled) {
        QTest::newRow(name) << steps << QString::fromLatin1(widget) << enabled;
    };
    // With no steps this passes only if normals and texcoords are both in use from the start. The
    // next two rows take away one of them at a time.
    row("tangents with normals and texcoords", {}, "checkBoxTangents", true);
    row("tangents need normals", {"checkBoxNormals=0"}, "checkBoxTangents", false);
    row("tangents need texcoords", {"checkBoxTexcoords=0"}, "checkBoxTangents", false);
    row("binormals need tangents", {"checkBoxTangents=0"}, "checkBoxBinormals", false);
    // The tangent box is not touched here; losing the normals disables it. The binormals must
    // therefore follow whether tangents are enabled, and not just whether their box is checked.
    row("binormals need enabled tangents", {"checkBoxNormals=0"}, "checkBoxBinormals", false);
    row("tangents off disable binormal row", {"checkBoxTangents=0"}, "spinBoxBinormalAddress", false);
    row("disabled tangents disable their row", {"checkBoxTexcoords=0"}, "comboBoxTangentType", false);
    row("unchecked row address", {"checkBoxColors=0"}, "spinBoxColorAddress", false);
    row("unchecked row stride", {"checkBoxNormals=0"}, "spinBoxNormalStride", false);
    row("checked row type", {}, "comboBoxTexcoordType", true);
    // The shared stride and shared type take over the position row's own stride and type, as later
    // rows show, but its address has no shared counterpart and has to stay editable.
    row("position address always", {"checkBoxSameStride=1", "checkBoxSameType=1"}, "spinBoxPositionAddress", true);
    row("same stride locks row strides", {"checkBoxSameStride=1"}, "spinBoxPositionStride", false);
    row("same stride locks other rows", {"checkBoxSameStride=1"}, "spinBoxColorStride", false);
    row("same stride enables its field", {"checkBoxSameStride=1"}, "spinBoxSameStride", true);
    row("same stride field off", {}, "spinBoxSameStride", false);
    row("same type locks row types", {"checkBoxSameType=1"}, "comboBoxNormalType", false);
    row("same type locks position type", {"checkBoxSameType=1"}, "comboBoxPositionType", false);
    row("same type enables its combo", {"checkBoxSameType=1"}, "comboBoxSameType", true);
    row("same type keeps strides", {"checkBoxSameType=1"}, "spinBoxNormalStride", true);
    row("normals enable TBN storage", {}, "groupBoxTBNStorage", true);
    row("no normals no TBN storage", {"checkBoxNormals=0"}, "groupBoxTBNStorage", false);
    row("no colors no color options", {"checkBoxColors=0"}, "groupBoxColorOptions", false);
    row("absolute address", {}, "spinBoxRelativeAddress", false);
    row("relative address", {"radioButtonRelativeAddress=1"}, "spinBoxRelativeAddress", true);
    row("blend relative needs relative", {}, "checkBoxIsBlendInfoAddressRelative", false);
    row("blend relative with relative", {"radioButtonRelativeAddress=1"}, "checkBoxIsBlendInfoAddressRelative",
        true);
    // Relative addressing alone is not enough: the blend option also goes off with the skinning
    // group, even though the radio button still asks for relative addresses.
    row("blend relative needs skinning", {"radioButtonRelativeAddress=1", "groupBoxSkinningInfo=0"},
        "checkBoxIsBlendInfoAddressRelative", false);
    row("skinning options", {"groupBoxSkinningInfo=0"}, "groupBoxSkinningInfoOptions", false);
    // The panel starts with four bones per vertex, as the stride table shows with 4 * 4 = 16 bytes
    // of weights, so the implicit weight is not on offer until the count is set to 1.
    row("implicit weight needs one bone", {}, "checkBoxImplicitWeight", false);
    row("implicit weight with one bone", {"spinBoxPerVertexBoneCount=1"}, "checkBoxImplicitWeight", true);
    row("implicit weight locks weight address", {"spinBoxPerVertexBoneCount=1", "checkBoxImplicitWeight=1"},
        "spinBoxBlendWeightAddress", false);
    row("implicit weight locks weight label", {"spinBoxPerVertexBoneCount=1", "checkBoxImplicitWeight=1"},
        "labelBlendWeight", false);
    row("implicit weight locks weight type", {"spinBoxPerVertexBoneCount=1", "checkBoxImplicitWeight=1"},
        "comboBoxBlendWeightType", false);
    // The bone count goes from 1 to 2 after the implicit weight was checked. Raising it must
    // unlock the weight fields again without the user clearing that box first.
    row("more bones free the weights",
        {"spinBoxPerVertexBoneCount=1", "checkBoxImplicitWeight=1", "spinBoxPerVertexBoneCount=2"},
        "spinBoxBlendWeightStride", true);
    row("implicit weight leaves indices", {"spinBoxPerVertexBoneCount=1", "checkBoxImplicitWeight=1"},
        "spinBoxBlendIndexStride", true);
    row("mapping group enables user indices", {}, "checkBoxUseUserDefinedIndices", true);
    row("no mapping no user indices", {"groupBoxMappingBoneIndices=0"}, "checkBoxUseUserDefinedIndices", false);
    row("implicit storage locks index address", {"checkBoxImplicitStorage=1"}, "spinBoxVertexIndexAddress", false);
    row("implicit storage locks excess bytes", {"checkBoxImplicitStorage=1"}, "groupBoxExcessBytes", false);
    row("implicit storage locks index type", {"checkBoxImplicitStorage=1"}, "groupBoxIndexType", false);
    // The strip is chosen first because it is the encoding that allows a restart flag. Without
    // that step the flag would be off anyway and the row would say nothing about implicit storage.
    row("implicit storage locks restart", {"comboBoxVertexIndexEncoding=Triangle Strip", "checkBoxImplicitStorage=1"},
        "checkBoxRestartFlag", false);
    row("implicit storage locks zero calibration", {"checkBoxImplicitStorage=1"}, "checkBoxZeroCalibration", false);
    row("implicit storage keeps zero accumulation", {"checkBoxImplicitStorage=1"}, "checkBoxZeroAccumulation", true);
    row("triangle: excess bytes", {"comboBoxVertexIndexEncoding=Triangle"}, "groupBoxExcessBytes", true);
    row("triangle: no restart", {"comboBoxVertexIndexEncoding=Triangle"}, "checkBoxRestartFlag", false);
    row("strip: excess bytes", {"comboBoxVertexIndexEncoding=Triangle Strip"}, "groupBoxExcessBytes", true);
    row("strip: restart", {"comboBoxVertexIndexEncoding=Triangle Strip"}, "checkBoxRestartFlag", true);
    row("n-gon: no excess bytes", {"comboBoxVertexIndexEncoding=FBX N-gon"}, "groupBoxExcessBytes", false);
    row("n-gon: no restart", {"comboBoxVertexIndexEncoding=FBX N-gon"}, "checkBoxRestartFlag", false);
    row("excess unchecked", {}, "spinBoxExcessBytes1", false);
    row("excess first count", {"groupBoxExcessBytes=1", "comboBoxVertexIndexEncoding=Triangle Strip"},
        "spinBoxExcessBytes1", true);
    row("excess third count for triangles", {"groupBoxExcessBytes=1"}, "spinBoxExcessBytes3", true);
    // A strip uses just the first excess count, while triangles use separate counts for their
    // corners, so the second one is locked here although the group is checked.
    row("excess second count not for strips", {"groupBoxExcessBytes=1", "comboBoxVertexIndexEncoding=Triangle Strip"},
        "spinBoxExcessBytes2", false);
    // Going to strips and back must give the second count back; a rule that only ever disables
    // would fail here.
    row("excess counts back for triangles",
        {"groupBoxExcessBytes=1", "comboBoxVertexIndexEncoding=Triangle Strip", "comboBoxVertexIndexEncoding=Triangle"},
        "spinBoxExcessBytes2", true);
    // The same change of encoding, but with the group unchecked before it. Returning to triangles
    // must look at the group's state as well, or it would enable counts that are not in use.
    row("excess counts stay off when unchecked again",
        {"groupBoxExcessBytes=1", "groupBoxExcessBytes=0", "comboBoxVertexIndexEncoding=Triangle Strip",
         "comboBoxVertexIndexEncoding=Triangle"},
        "spinBoxExcessBytes2", false);
}

void TestMainWindowPanel::enablingRules()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, widget);
    QFETCH(bool, enabled);
    WindowFixture f;
    apply(f, steps);
    QWidget *target = f.w().findChild<QWidget *>(widget);
    QVERIFY2(target, qPrintable(widget));
    // isEnabled is false as well when a parent widget is disabled, so a row can test a field whose
    // whole group is locked. The window need not be shown for this.
    QCOMPARE(target->isEnabled(), enabled);
}

// The minimum is the size of one element: the number of components times the bytes of the type,
// except for packed types, which have one size for the whole element. Three float components for a
// position give 3 * 4 = 12, and two for a texcoord give 2 * 4 = 8.
void TestMainWindowPanel::strideMinimums_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("spinBox");
    QTest::addColumn<int>("minimum");
    auto row = [](const char *name, QStringList steps, const char *box, int minimum) {
        QTest::newRow(name) << steps << QString::fromLatin1(box) << minimum;
    };
    row("position float", {}, "spinBoxPositionStride", 12);
    row("position double", {"comboBoxPositionType=Double"}, "spinBoxPositionStride", 24);
    // Int21 packs the three components into 8 bytes, so the size is not a multiple of three. Int10
    // for normals below does the same in 4 bytes.
    row("position int21", {"comboBoxPositionType=Int21"}, "spinBoxPositionStride", 8);
    row("position half", {"comboBoxPositionType=Half-float"}, "spinBoxPositionStride", 6);
    row("normal int10", {"comboBoxNormalType=Int10"}, "spinBoxNormalStride", 4);
    row("normal char", {"comboBoxNormalType=Char"}, "spinBoxNormalStride", 3);
    row("texcoord float", {}, "spinBoxTexcoordStride", 8);
    row("texcoord half", {"comboBoxTexcoordType=Half-float"}, "spinBoxTexcoordStride", 4);
    row("tangent short", {"comboBoxTangentType=Short"}, "spinBoxTangentStride", 6);
    row("binormal byte", {"comboBoxBinormalType=Byte"}, "spinBoxBinormalStride", 3);
    // Alpha is on from the start and counts as a fourth component: 4 * 4 = 16. The next row
    // switches it off and gets 3 * 4 = 12.
    row("color with alpha", {}, "spinBoxColorStride", 16);
    row("color without alpha", {"checkBoxColorAlpha=0"}, "spinBoxColorStride", 12);
    row("color byte with alpha", {"comboBoxColorType=Byte"}, "spinBoxColorStride", 4);
    // The texcoord row's own type is left alone, yet its minimum follows the shared one: 2 * 8 =
    // 16.
    row("rows use the shared type", {"checkBoxSameType=1", "comboBoxSameType=Double"}, "spinBoxTexcoordStride", 16);
    // Three bytes would need a stride of 3. The shared type, still at its starting value of 4
    // bytes per component, overrides that and gives 12.
    row("shared type leaves row type aside", {"comboBoxNormalType=Byte", "checkBoxSameType=1"}, "spinBoxNormalStride",
        12);
    // With both a shared type and a shared stride the expected minimum is that of three
    // components, 3 * 8 = 24 here and 3 * 2 = 6 in the next row.
    row("same stride shared double", {"checkBoxSameType=1", "comboBoxSameType=Double", "checkBoxSameStride=1"},
        "spinBoxSameStride", 24);
    row("same stride shared half", {"checkBoxSameType=1", "comboBoxSameType=Half-float", "checkBoxSameStride=1"},
        "spinBoxSameStride", 6);
    // Without a shared type, the shared stride has to hold the largest row. That is the colour
    // with alpha at 16 bytes, and without alpha the three-float rows at 12.
    row("same stride largest row", {"checkBoxSameStride=1"}, "spinBoxSameStride", 16);
    row("same stride without alpha", {"checkBoxColorAlpha=0", "checkBoxSameStride=1"}, "spinBoxSameStride", 12);
    // An unchecked row still counts: the normals are off, but their 3 * 8 = 24 bytes set the
    // minimum.
    row("same stride counts unchecked rows", {"comboBoxNormalType=Double", "checkBoxNormals=0", "checkBoxSameStride=1"},
        "spinBoxSameStride", 24);
    // Weights have one component per bone, so the minimum follows the bone count: four floats give
    // 16, and two bytes in the next row give 2.
    row("weights four floats", {}, "spinBoxBlendWeightStride", 16);
    row("weights two bytes", {"comboBoxBlendWeightType=Byte", "spinBoxPerVertexBoneCount=2"},
        "spinBoxBlendWeightStride", 2);
    // The shared type covers the attribute rows and not the skinning data, so the weights keep
    // their own float type and 16 bytes.
    row("weights ignore the shared type", {"checkBoxSameType=1", "comboBoxSameType=Double"},
        "spinBoxBlendWeightStride", 16);
    row("indices four int32", {}, "spinBoxBlendIndexStride", 16);
    // Three bones with 2-byte indices give 3 * 2 = 6. The bone count drives the index stride in
    // the same way as the weight stride.
    row("indices three uint16", {"comboBoxBlendIndexType=UINT16", "spinBoxPerVertexBoneCount=3"},
        "spinBoxBlendIndexStride", 6);
    row("indices one uint8", {"comboBoxBlendIndexType=UINT8", "spinBoxPerVertexBoneCount=1"},
        "spinBoxBlendIndexStride", 1);
}

void TestMainWindowPanel::strideMinimums()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, spinBox);
    QFETCH(int, minimum);
    WindowFixture f;
    apply(f, steps);
    auto *box = f.w().findChild<QSpinBox *>(spinBox);
    QVERIFY(box);
    QCOMPARE(box->minimum(), minimum);
    // A spin box lifts its value when the minimum passes it, so the value may not be left under a
    // new minimum.
    QVERIFY(box->value() >= minimum);
}

// A change of type while the row is off must not move the stride's range; the new minimum arrives
// when the row is switched on again. The value follows the minimum upwards but not downwards: the
// minimum goes 12, 12, 24, 6, and the value ends at 24.
void TestMainWindowPanel::disabledStrideKeepsItsMinimum()
{
    WindowFixture f;
    auto *stride = f.get<QSpinBox>("spinBoxNormalStride");
    f.get<QCheckBox>("checkBoxNormals")->setChecked(false);
    f.get<QComboBox>("comboBoxNormalType")->setCurrentText(QStringLiteral("Double"));
    QCOMPARE(stride->minimum(), 12);  // disabled: left unchanged
    f.get<QCheckBox>("checkBoxNormals")->setChecked(true);
    // Checking the row again applies the type chosen in the meantime: 3 * 8 = 24 for doubles. The
    // value, which was below that, is raised with it.
    QCOMPARE(stride->minimum(), 24);
    QCOMPARE(stride->value(), 24);
    f.get<QComboBox>("comboBoxNormalType")->setCurrentText(QStringLiteral("Half-float"));
    QCOMPARE(stride->minimum(), 6);
    // Half-floats need just 6 bytes, but a lower minimum leaves the value where it is, so a stride
    // once raised does not shrink by itself.
    QCOMPARE(stride->value(), 24);
}

// An N-gon encoding forces 32-bit indices: the type switches and the narrower entries are locked.
// Leaving the encoding unlocks them but keeps the type that was forced.
void TestMainWindowPanel::encodingLocksIndexTypes()
{
    WindowFixture f;
    auto *encoding = f.get<QComboBox>("comboBoxVertexIndexEncoding");
    auto *type = f.get<QComboBox>("comboBoxVertexIndexDataType");
    // Single entries of a combo box are locked through the items of its QStandardItemModel. With
    // another kind of model the cast gives null and the item checks below could not work.
    auto *model = qobject_cast<QStandardItemModel *>(type->model());
    QVERIFY(model);
    QCOMPARE(type->currentText(), QStringLiteral("UINT16"));
    encoding->setCurrentText(QStringLiteral("FBX N-gon"));
    QCOMPARE(type->currentText(), QStringLiteral("INT32"));
    // The rows are looked up by text, so the order of the entries may change without breaking the
    // test.
    QVERIFY(!model->item(type->findText(QStringLiteral("UINT8")))->isEnabled());
    QVERIFY(!model->item(type->findText(QStringLiteral("UINT16")))->isEnabled());
    QVERIFY(model->item(type->findText(QStringLiteral("INT32")))->isEnabled());
    encoding->setCurrentText(QStringLiteral("Triangle"));
    QVERIFY(model->item(type->findText(QStringLiteral("UINT8")))->isEnabled());
    QVERIFY(model->item(type->findText(QStringLiteral("UINT16")))->isEnabled());
    QCOMPARE(type->currentText(), QStringLiteral("INT32"));  // freed, not switched back
    type->setCurrentText(QStringLiteral("UINT8"));
    // Composing reads the type from the combo box, so the entry just unlocked has to arrive in the
    // set as the matching enum value.
    const std::optional<PolygonParamSet> set = f.w().composePolygonSetFromPanel();
    QCOMPARE(set->DataType, IndexType::UINT8);
}

// Implicit storage does not go together with N-gons. Starting from the N-gon entry checks both
// effects at once: the selection moves to triangles and the entry is locked until implicit storage
// is switched off.
void TestMainWindowPanel::implicitStorageLocksNgon()
{
    WindowFixture f;
    auto *encoding = f.get<QComboBox>("comboBoxVertexIndexEncoding");
    auto *model = qobject_cast<QStandardItemModel *>(encoding->model());
    encoding->setCurrentText(QStringLiteral("FBX N-gon"));
    f.get<QCheckBox>("checkBoxImplicitStorage")->setChecked(true);
    // Locking the entry alone would leave it selected, so the current encoding has to change too.
    QCOMPARE(encoding->currentText(), QStringLiteral("Triangle"));
    QVERIFY(!model->item(encoding->findText(QStringLiteral("FBX N-gon")))->isEnabled());
    // The index types are free again, the index type group is locked.
    QVERIFY(!f.get<QGroupBox>("groupBoxIndexType")->isEnabled());
    f.get<QCheckBox>("checkBoxImplicitStorage")->setChecked(false);
    // Only the lock is checked after switching back, not which encoding is then selected.
    QVERIFY(model->item(encoding->findText(QStringLiteral("FBX N-gon")))->isEnabled());
    QVERIFY(f.get<QGroupBox>("groupBoxIndexType")->isEnabled());
}

// The check box switches between two pages for the bone mapping: a count read from the file data,
// or a list typed by the user. The pages are told apart by the fields they hold, so the typed
// page's index is left open.
void TestMainWindowPanel::userDefinedIndicesPage()
{
    WindowFixture f;
    auto *stack = f.get<QStackedWidget>("stackedWidgetDataSource");
    QCOMPARE(stack->currentIndex(), 0);
    QVERIFY(stack->currentWidget()->findChild<QSpinBox *>(QStringLiteral("spinBoxMappingBoneIndexCount")));
    f.get<QCheckBox>("checkBoxUseUserDefinedIndices")->setChecked(true);
    QVERIFY(stack->currentWidget()->findChild<QLineEdit *>(QStringLiteral("lineEditMappingBoneIndices")));
    f.get<QCheckBox>("checkBoxUseUserDefinedIndices")->setChecked(false);
    QCOMPARE(stack->currentIndex(), 0);
}

// The mapping text has its own column because it goes into a line edit, which apply() does not
// handle. It is empty in the rows that do not use a typed list.
void TestMainWindowPanel::vertexSetRoundTrip_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("mapping");
    QTest::newRow("reset values") << QStringList() << QString();
    // The type and the bone count come before the stride they limit. With three 1-byte weights the
    // minimum is 3, so a stride of 5 is accepted; set earlier, under the starting minimum of 16
    // for four floats, it would be clamped to 16 and the row would no longer test 5.
    QTest::newRow("every field")
        << QStringList{"spinBoxVertexCount=321",          "spinBoxPositionAddress=4096",
                       "comboBoxPositionType=Int21",      "spinBoxPositionStride=20",
                       "spinBoxNormalAddress=12",         "comboBoxNormalType=Int10",
                       "spinBoxNormalStride=20",          "spinBoxTexcoordAddress=16",
                       "comboBoxTexcoordType=Half-float", "spinBoxTexcoordStride=20",
                       "comboBoxUnitFactor=1/1024",       "spinBoxTangentAddress=7",
                       "comboBoxTangentType=Byte",        "spinBoxBinormalAddress=9",
                       "comboBoxBinormalType=Char",       "spinBoxColorAddress=3",
                       "comboBoxColorType=Word",          "spinBoxColorStride=40",
                       "groupBoxBoundingBox=1",           "spinBoxBoundingBox=255",
                       "spinBoxPerVertexBoneCount=3",     "spinBoxBlendWeightAddress=100",
                       "comboBoxBlendWeightType=Byte",    "spinBoxBlendWeightStride=5",
                       "spinBoxBlendIndexAddress=200",    "comboBoxBlendIndexType=UINT8",
                       "spinBoxBlendIndexStride=6",       "spinBoxMappingBoneIndexCount=77",
                       "spinBoxMappingBoneIndexAddress=4660", "comboBoxMappingBoneIndexType=UINT16"}
        << QString();
    // The shared type is set before the shared stride, whose range depends on it. The blend option
    // follows the radio button that makes it available.
    QTest::newRow("relative, shared stride and type")
        << QStringList{"radioButtonRelativeAddress=1", "spinBoxRelativeAddress=65536",
                       "checkBoxIsBlendInfoAddressRelative=1", "checkBoxSameStride=1", "checkBoxSameType=1",
                       "comboBoxSameType=Short", "spinBoxSameStride=52", "spinBoxNormalAddress=6"}
        << QString();
    // The text has a blank and an empty entry on purpose; the panel accepts both as valid, so they
    // must survive composing and loading.
    QTest::newRow("user defined mapping")
        << QStringList{"checkBoxUseUserDefinedIndices=1"} << QStringLiteral("4, 8,,15");
    // The bone count has to be 1 first, since the implicit weight is available for a single bone
    // only. The mapping group is off too, to cover a skinned set without a mapping.
    QTest::newRow("implicit weight")
        << QStringList{"spinBoxPerVertexBoneCount=1", "checkBoxImplicitWeight=1", "groupBoxMappingBoneIndices=0"}
        << QString();
    // Unchecking normals or texcoords also takes tangents and binormals out of use, which leaves
    // positions as the one attribute in the set.
    QTest::newRow("positions only")
        << QStringList{"checkBoxNormals=0", "checkBoxTexcoords=0", "checkBoxColors=0", "groupBoxSkinningInfo=0"}
        << QString();
    QTest::newRow("tangents without binormals") << QStringList{"checkBoxBinormals=0"} << QString();
}

// Whatever the panel composes has to come back equal after storing, resetting and loading.
// Comparing whole sets also covers fields that a row does not mention.
void TestMainWindowPanel::vertexSetRoundTrip()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, mapping);
    WindowFixture f;
    f.setShared();
    apply(f, steps);
    f.get<QLineEdit>("lineEditMappingBoneIndices")->setText(mapping);
    // Taken before the set is added, so it reflects the widgets alone and also shows whether
    // adding changes anything.
    const VertexParamSet composed = f.w().composeVertexSetFromPanel();

    // Store it (this fixes the panel's attribute flags), reset, load it back.
    f.click("pushButtonVertexParamSetAdd");
    QCOMPARE(f.digest(), QStringLiteral("Added vertex parameter set 0."));
    // Without this reset the widgets would still hold the old values and a load that did nothing
    // would pass.
    f.click("pushButtonPanelResetVertex");
    f.click("pushButtonVertexParamSetLoad");
    // The message confirms that the load took place and that it used set 0, so a refused load is
    // told apart from a wrong value.
    QCOMPARE(f.digest(), QStringLiteral("Loaded vertex parameter set 0."));
    const VertexParamSet reloaded = f.w().composeVertexSetFromPanel();
    QCOMPARE(reloaded, composed);
}

void TestMainWindowPanel::polygonSetRoundTrip_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("reset values") << QStringList();
    // The excess counts differ from each other, so a mix-up between the corners would show in the
    // comparison.
    QTest::newRow("triangles with excess bytes")
        << QStringList{"spinBoxVertexIndexCount=99", "spinBoxVertexIndexAddress=3054", "groupBoxExcessBytes=1",
                       "spinBoxExcessBytes1=1", "spinBoxExcessBytes2=2", "spinBoxExcessBytes3=3",
                       "comboBoxVertexIndexDataType=UINT8", "checkBoxZeroCalibration=1", "checkBoxZeroAccumulation=1"};
    // The encoding comes first because it decides which fields apply: the restart flag belongs to
    // strips, and of the excess counts only the first is in use.
    QTest::newRow("strip with restart")
        << QStringList{"comboBoxVertexIndexEncoding=Triangle Strip", "checkBoxRestartFlag=1",
                       "spinBoxVertexIndexCount=40", "groupBoxExcessBytes=1", "spinBoxExcessBytes1=4"};
    QTest::newRow("n-gon") << QStringList{"comboBoxVertexIndexEncoding=FBX N-gon", "spinBoxVertexIndexCount=17"};
    // Strips stay available with implicit storage, unlike N-gons. The row leaves out the fields
    // that implicit storage locks, such as the address, the index type and the restart flag.
    QTest::newRow("implicit strip")
        << QStringList{"checkBoxImplicitStorage=1", "comboBoxVertexIndexEncoding=Triangle Strip",
                       "spinBoxVertexIndexCount=12", "checkBoxZeroAccumulation=1"};
}

// The same path as for vertex sets: compose, add, reset, load, compose again.
void TestMainWindowPanel::polygonSetRoundTrip()
{
    QFETCH(QStringList, steps);
    WindowFixture f;
    f.setShared();
    apply(f, steps);
    const std::optional<PolygonParamSet> composed = f.w().composePolygonSetFromPanel();
    // Checked here because two empty results would also compare equal at the end.
    QVERIFY(composed);
    f.click("pushButtonPolygonParamSetAdd");
    QCOMPARE(f.digest(), QStringLiteral("Added polygon parameter set 0."));
    f.click("pushButtonPanelResetPolygon");
    f.click("pushButtonPolygonParamSetLoad");
    QCOMPARE(f.digest(), QStringLiteral("Loaded polygon parameter set 0."));
    QCOMPARE(f.w().composePolygonSetFromPanel(), composed);
    // No message box may appear on the way, neither for adding nor for resetting one part of the
    // panel or loading.
    QVERIFY(f.prompts.calls.isEmpty());
}

void TestMainWindowPanel::cornerMapping()
{
    // The corner mapping lines: their fields follow the row and the mapping,
    // the records carry them, and a stored mesh loads back into them.
    WindowFixture f;
    f.setShared();
    apply(f, {"spinBoxVertexCount=8", "spinBoxVertexIndexCount=36", "comboBoxVertexIndexDataType=INT32",
              "checkBoxNormals=1", "checkBoxColors=0"});
    // Normals are in use but still mapped per vertex, so neither the corner fields nor the index
    // fields apply. The colour mapping is locked for another reason: its row is off.
    QVERIFY(!f.get<QSpinBox>("spinBoxNormalCornerStep")->isEnabled());
    QVERIFY(!f.get<QSpinBox>("spinBoxNormalMappingCount")->isEnabled());
    QVERIFY(!f.get<QComboBox>("comboBoxColorMapping")->isEnabled());
    // Two mappings are set up side by side. Per-corner texcoords use a corner step and a component
    // step, while indexed normals use a count of values and an index with its own address and
    // type.
    apply(f, {"comboBoxTexcoordMapping=PerCorner", "spinBoxTexcoordAddress=268", "spinBoxTexcoordStride=36",
              "spinBoxTexcoordCornerStep=4", "spinBoxTexcoordComponentStep=12", "comboBoxNormalMapping=Indexed",
              "spinBoxNormalMappingCount=6", "spinBoxNormalIndexAddress=2816", "comboBoxNormalIndexType=UINT8"});
    QVERIFY(f.get<QSpinBox>("spinBoxTexcoordCornerStep")->isEnabled());
    // Each mapping unlocks its own fields and no others: per-corner has no count of its own, and
    // indexed below has no corner step.
    QVERIFY(!f.get<QSpinBox>("spinBoxTexcoordMappingCount")->isEnabled());
    QVERIFY(f.get<QSpinBox>("spinBoxNormalIndexAddress")->isEnabled());
    QVERIFY(!f.get<QSpinBox>("spinBoxNormalCornerStep")->isEnabled());

    std::optional<MeshParamSet> mesh = f.w().composeMeshFromPanel();
    QVERIFY(mesh);
    const VertexParamSet &set = mesh->VertexParamSets.front();
    QCOMPARE(set.TexcoordRecs.front().Mapping, AttributeMapping::PerCorner);
    QCOMPARE(set.TexcoordRecs.front().CornerStep, 4);
    QCOMPARE(set.TexcoordRecs.front().ComponentStep, 12);
    QVERIFY(set.NormalRec);
    QCOMPARE(set.NormalRec->Mapping, AttributeMapping::Indexed);
    QCOMPARE(set.NormalRec->Count, 6);
    // The index record is optional, so it is checked before its fields are read.
    QVERIFY(set.NormalRec->IndexRec);
    QCOMPARE(set.NormalRec->IndexRec->Address, 2816);
    QCOMPARE(set.NormalRec->IndexRec->DataType, IndexType::UINT8);

    f.click("pushButtonParamAdd");
    // A copy, so later work on the panel or the list cannot change what the loaded values are
    // compared with.
    const MeshParamSet stored = f.w().parameterList().MeshParamSets.front();
    QCOMPARE(stored.VertexParamSets.front().NormalRec->Mapping, AttributeMapping::Indexed);
    // Reset All asks for confirmation, so the answer has to be queued before the click.
    f.prompts.buttons.enqueue(Button::Yes);
    f.click("pushButtonPanelResetAll");
    // Shows that the reset really cleared the mapping, which makes the checks after loading
    // meaningful.
    QCOMPARE(f.get<QComboBox>("comboBoxTexcoordMapping")->currentText(), QStringLiteral("PerVertex"));
    f.click("pushButtonParamLoad");
    QCOMPARE(f.get<QComboBox>("comboBoxTexcoordMapping")->currentText(), QStringLiteral("PerCorner"));
    QCOMPARE(f.get<QComboBox>("comboBoxNormalMapping")->currentText(), QStringLiteral("Indexed"));
    QCOMPARE(f.get<QSpinBox>("spinBoxNormalIndexAddress")->value(), 2816);
    std::optional<MeshParamSet> again = f.w().composeMeshFromPanel();
    QVERIFY(again);
    // The name is taken over from the stored mesh so that the comparison judges the other fields.
    again->MeshName = stored.MeshName;
    QCOMPARE(*again, stored);
}

// A mesh with one vertex set and one polygon set loads straight into the widgets and leaves the
// set lists empty. The transform and the conversion options have to come back as well.
void TestMainWindowPanel::loadingMeshWithOneSetEach()
{
    WindowFixture f;
    f.setShared();
    apply(f, {"spinBoxVertexCount=30", "spinBoxVertexIndexCount=30", "checkBoxFlipUV=1", "radioButtonInvertZ=1",
              "checkBoxInverseTBN=1", "checkBoxColorAlpha=0", "checkBoxBinormals=0"});
    // Values such as 2.5 and 0.125 are exact in binary, so the comparison by equality at the end
    // is not disturbed by rounding.
    f.get<CRightClickableDoubleSpinBox>("doubleSpinBoxTranslationY")->setValue(2.5);
    f.get<CRightClickableDoubleSpinBox>("doubleSpinBoxRotationZ")->setValue(-90);
    f.get<CRightClickableDoubleSpinBox>("doubleSpinBoxScalingX")->setValue(0.125);
    f.click("pushButtonParamAdd");
    const MeshParamSet stored = f.w().parameterList().MeshParamSets.front();

    f.prompts.buttons.enqueue(Button::Yes);
    f.click("pushButtonPanelResetAll");
    f.click("pushButtonParamLoad");
    QCOMPARE(f.digest(), QStringLiteral("Loaded mesh parameter set 0."));
    QVERIFY(f.w().panelSets().vertexSets.empty());
    QVERIFY(f.w().panelSets().polygonSets.empty());
    QCOMPARE(f.get<QComboBox>("comboBoxVertexParamSets")->count(), 0);
    // The set list stays empty, but the loaded texcoord channel still gets an entry, under the
    // name UV0.
    QCOMPARE(f.get<QComboBox>("comboBoxUVSets")->count(), 1);
    QCOMPARE(f.get<QComboBox>("comboBoxUVSets")->itemText(0), QStringLiteral("UV0"));
    QVERIFY(!f.get<QCheckBox>("checkBoxBinormals")->isChecked());
    std::optional<MeshParamSet> again = f.w().composeMeshFromPanel();
    QVERIFY(again);
    again->MeshName = stored.MeshName;
    QCOMPARE(*again, stored);
}

// With more than one vertex set the lists are filled on loading, and the widgets show the first
// set.
void TestMainWindowPanel::loadingMeshWithTwoVertexSets()
{
    WindowFixture f;
    f.setShared();
    // The colours go off before the first Add, because adding the first set fixes the attribute
    // flags for those that follow.
    apply(f, {"spinBoxVertexCount=10", "spinBoxPositionAddress=256", "checkBoxColors=0"});
    f.click("pushButtonVertexParamSetAdd");
    apply(f, {"spinBoxVertexCount=20", "spinBoxPositionAddress=512"});
    f.click("pushButtonVertexParamSetAdd");
    // No polygon set is added to the list, so the mesh takes its single one from the widgets.
    apply(f, {"spinBoxVertexIndexCount=60"});
    f.click("pushButtonParamAdd");
    const MeshParamSet stored = f.w().parameterList().MeshParamSets.front();
    // The mesh holds the sum over its sets: 10 + 20 = 30.
    QCOMPARE(stored.VertexCount, 30);
    QCOMPARE(stored.VertexParamSets.size(), size_t(2));

    // Makes Reset All clear the lists too. Otherwise the sets added above would still be there and
    // the load could not be shown to restore them.
    f.get<QCheckBox>("checkBoxPanelResetParamSet")->setChecked(true);
    f.prompts.buttons.enqueue(Button::Yes);
    f.click("pushButtonPanelResetAll");
    QVERIFY(f.w().panelSets().vertexSets.empty());
    f.click("pushButtonParamLoad");
    QCOMPARE(f.w().panelSets().vertexSets, stored.VertexParamSets);
    // The polygon set goes into its list even though there is just one, in contrast to a mesh with
    // one set of each kind.
    QCOMPARE(f.w().panelSets().polygonSets, stored.PolygonParamSets);
    QCOMPARE(f.items("comboBoxVertexParamSets"),
             (QStringList{QStringLiteral("Parameter Set 0"), QStringLiteral("Parameter Set 1")}));
    QCOMPARE(f.items("comboBoxPolygonParamSets"), QStringList{QStringLiteral("Parameter Set 0")});
    QCOMPARE(f.get<QSpinBox>("spinBoxVertexCount")->value(), 10);  // the first set
    QVERIFY(!f.get<QCheckBox>("checkBoxColors")->isChecked());
    std::optional<MeshParamSet> again = f.w().composeMeshFromPanel();
    again->MeshName = stored.MeshName;
    QCOMPARE(*again, stored);
}

// With implicit storage no index count is entered. After loading, the index count field shows the
// vertex count, 14.
void TestMainWindowPanel::loadingImplicitMesh()
{
    WindowFixture f;
    f.setShared();
    apply(f, {"checkBoxImplicitStorage=1", "comboBoxVertexIndexEncoding=Triangle Strip", "spinBoxVertexCount=14"});
    f.click("pushButtonParamAdd");
    const MeshParamSet stored = f.w().parameterList().MeshParamSets.front();
    QVERIFY(stored.IsImplicit);
    f.prompts.buttons.enqueue(Button::Yes);
    f.click("pushButtonPanelResetAll");
    f.click("pushButtonParamLoad");
    QVERIFY(f.get<QCheckBox>("checkBoxImplicitStorage")->isChecked());
    QCOMPARE(f.get<QComboBox>("comboBoxVertexIndexEncoding")->currentText(), QStringLiteral("Triangle Strip"));
    QCOMPARE(f.get<QSpinBox>("spinBoxVertexIndexCount")->value(), 14);
    std::optional<MeshParamSet> again = f.w().composeMeshFromPanel();
    again->MeshName = stored.MeshName;
    QCOMPARE(*again, stored);
}

// The byte order belongs to the whole list and not to one mesh: loading selects the list's order
// in the panel, and adding writes the panel's order to the list.
void TestMainWindowPanel::loadingSelectsByteOrder()
{
    WindowFixture f;
    f.setShared();
    f.click("pushButtonParamAdd");
    QVERIFY(!f.w().parameterList().IsBigEndian);
    // The panel is set against the list on purpose, so the load has something to correct.
    f.get<QRadioButton>("radioButtonEndianBig")->setChecked(true);
    f.click("pushButtonParamLoad");
    QVERIFY(f.get<QRadioButton>("radioButtonEndian")->isChecked());
    QVERIFY(!f.get<QRadioButton>("radioButtonEndianBig")->isChecked());
    // Adding takes the panel's byte order for the list.
    f.get<QRadioButton>("radioButtonEndianBig")->setChecked(true);
    f.click("pushButtonParamAdd");
    QVERIFY(f.w().parameterList().IsBigEndian);
}

void TestMainWindowPanel::invalidMappingTextAsksAgain()
{
    WindowFixture f;
    auto *edit = f.get<QLineEdit>("lineEditMappingBoneIndices");
    f.get<QCheckBox>("checkBoxUseUserDefinedIndices")->setChecked(true);

    edit->setText(QStringLiteral("1, 2,,3"));
    // Setting the text in code does not emit editingFinished, the signal that starts the check of
    // the list, so it is raised by hand.
    QMetaObject::invokeMethod(edit, "editingFinished");
    QCOMPARE(edit->text(), QStringLiteral("1, 2,,3"));  // valid: no dialog

    // The first answer is still invalid; the dialog comes again with it.
    TextInputSeen first;
    TextInputSeen second;
    // The handler is set up before the signal, because the call that raises the signal comes back
    // only after the dialogs are closed.
    onNextModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QInputDialog *>(w);
        QVERIFY(dialog);
        first = {dialog->windowTitle(), dialog->labelText(), dialog->textValue()};
        // The second answer must be ready before this dialog is accepted, since the next one opens
        // as soon as "1,x" has been refused.
        answerTextInputSeeing(&second, QStringLiteral("5,6"));
        dialog->setTextValue(QStringLiteral("1,x"));
        dialog->accept();
    });
    edit->setText(QStringLiteral("1,-2"));
    // Runs through both dialogs: "1,-2" is refused for the negative number, "1,x" for the letter,
    // and "5,6" is taken.
    QMetaObject::invokeMethod(edit, "editingFinished");
    QCOMPARE(first.title, QStringLiteral("Invalid Mapping Bone Index List"));
    QCOMPARE(first.label, QStringLiteral("The values must be non-negative integers and separated by commas:"));
    QCOMPARE(first.text, QStringLiteral("1,-2"));
    // The second dialog starts from the answer just refused, not from the text first typed, so the
    // user can correct it.
    QCOMPARE(second.text, QStringLiteral("1,x"));
    QCOMPARE(edit->text(), QStringLiteral("5,6"));
    QCOMPARE(f.w().composeVertexSetFromPanel().MappingBoneIndices, (std::vector<int>{5, 6}));

    answerTextInput(QString(), true);
    edit->setText(QStringLiteral("abc"));
    QMetaObject::invokeMethod(edit, "editingFinished");
    QVERIFY(edit->text().isEmpty());  // Cancel gives an empty list
}

// Goes through the resets one after another on the same panel: refused, confirmed with the lists
// kept, then for each part with the lists cleared. The setup moves many fields off their defaults
// first, so that a field the reset leaves out can be noticed.
void TestMainWindowPanel::resets()
{
    WindowFixture f;
    f.setShared();
    apply(f, {"spinBoxVertexIndexCount=30", "comboBoxVertexIndexEncoding=FBX N-gon", "checkBoxZeroAccumulation=1"});
    f.click("pushButtonPolygonParamSetAdd");
    apply(f, {"spinBoxVertexCount=12", "comboBoxPositionType=Double", "checkBoxSameStride=1", "checkBoxFlipUV=1",
              "groupBoxSkinningInfo=0", "radioButtonInvertX=1"});
    f.click("pushButtonVertexParamSetAdd");
    // Adding a channel asks for its name, so the answer is prepared before the click.
    answerTextInput(QStringLiteral("Main"));
    f.click("pushButtonUVSetAdd");
    f.get<QRadioButton>("radioButtonEndianBig")->setChecked(true);
    f.get<QCheckBox>("checkBoxReferenceFromList")->setChecked(true);
    f.w().setTheoreticalVertexCount(50);

    // Reset All asks first; No changes nothing.
    f.prompts.clear();
    // No button is queued, so the question is not answered with Yes and the byte order, the
    // reference option and the count of 50 have to stay.
    f.click("pushButtonPanelResetAll");
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().kind, QStringLiteral("question"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Reset All"));
    QCOMPARE(f.prompts.last().text, QStringLiteral("This operation cannot be undone. Would you like to proceed?"));
    QVERIFY(f.get<QRadioButton>("radioButtonEndianBig")->isChecked());
    QVERIFY(f.get<QCheckBox>("checkBoxReferenceFromList")->isChecked());
    QCOMPARE(f.w().theoreticalVertexCount(), 50);

    // Without "Clear Sets" the lists stay.
    f.prompts.buttons.enqueue(Button::Yes);
    f.click("pushButtonPanelResetAll");
    QCOMPARE(f.w().panelSets().polygonSets.size(), size_t(1));
    QCOMPARE(f.w().panelSets().vertexSets.size(), size_t(1));
    QCOMPARE(f.w().panelSets().uvRecords.size(), size_t(1));
    // The stored vertex set is still in the list at this point. Composing from the widgets alone
    // leaves it out, so the result can be compared with that of a default panel state.
    ComposeOptions widgetsOnly;
    widgetsOnly.widgetsOnly = true;
    QCOMPARE(f.w().composeVertexSetFromPanel(widgetsOnly), composeVertexSet(PanelWidgetState(), PanelSets()));
    QCOMPARE(f.w().composePolygonSetFromPanel(), composePolygonSet(PanelWidgetState()));
    // Double positions had raised this to 3 * 8 = 24. The reset has to bring the range back as
    // well as the value.
    QCOMPARE(f.get<QSpinBox>("spinBoxPositionStride")->minimum(), 12);
    QVERIFY(f.get<QRadioButton>("radioButtonEndian")->isChecked());
    QVERIFY(!f.get<QCheckBox>("checkBoxReferenceFromList")->isChecked());
    QVERIFY(f.digest().isEmpty());
    QCOMPARE(f.w().theoreticalVertexCount(), 0);

    // With it, the sets and channels go too; a new UV channel is number 0
    // with the current unit factor.
    f.get<QCheckBox>("checkBoxPanelResetParamSet")->setChecked(true);
    // This reset covers the vertex half. The channel records, factors and labels belong together
    // and have to be emptied together, while the polygon set stays until its own reset further
    // down.
    f.click("pushButtonPanelResetVertex");
    QVERIFY(f.w().panelSets().vertexSets.empty());
    QVERIFY(f.w().panelSets().uvRecords.empty());
    QVERIFY(f.w().panelSets().uvFactors.empty());
    QVERIFY(f.w().panelSets().uvLabels.isEmpty());
    QCOMPARE(f.get<QComboBox>("comboBoxUVSets")->count(), 0);
    QCOMPARE(f.w().panelSets().polygonSets.size(), size_t(1));
    f.get<QComboBox>("comboBoxUnitFactor")->setCurrentText(QStringLiteral("1/2048"));
    // An empty answer makes the panel build the name itself. Number 0 shows that the count starts
    // again once the channels are cleared.
    answerTextInput(QString());
    f.click("pushButtonUVSetAdd");
    QCOMPARE(f.w().panelSets().uvLabels, QStringList{QStringLiteral("UVChannel_0")});
    QCOMPARE(f.w().panelSets().uvFactors, std::vector<UVFactor>{UVFactor::F2k});
    f.click("pushButtonPanelResetPolygon");
    QVERIFY(f.w().panelSets().polygonSets.empty());
    QCOMPARE(f.get<QComboBox>("comboBoxPolygonParamSets")->count(), 0);
}

// The button copies the calculated count into the vertex count field. A negative count, here -5,
// ends up as 0 there.
void TestMainWindowPanel::calculatedVertexCount()
{
    WindowFixture f;
    f.w().setTheoreticalVertexCount(100);
    f.click("pushButtonCalculatedVertexCount");
    QCOMPARE(f.get<QSpinBox>("spinBoxVertexCount")->value(), 100);
    f.w().setTheoreticalVertexCount(-5);
    f.click("pushButtonCalculatedVertexCount");
    QCOMPARE(f.get<QSpinBox>("spinBoxVertexCount")->value(), 0);
}

// Supplies a main() with a QApplication, which widgets need, and runs the private slots in the
// order of their declaration. The moc output is included below because the Q_OBJECT class is
// defined in a source file and not in a header.
QTEST_MAIN(TestMainWindowPanel)
#include "test_mainwindow_panel.moc"
