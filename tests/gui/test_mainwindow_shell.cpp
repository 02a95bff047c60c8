// The window as a container: its form, menus and areas, the preferences and
// QRN.cfg, the shell actions, the close question, opening and saving
// parameter list files, start arguments and the translation lookup.
#include "test_mainwindow_support.h"

#include "app/app_start.h"
#include "dialogs/dlg_preference.h"
#include "model/texture_names.h"
#include "plc/plc_writer.h"

#include <QDockWidget>
#include <QAbstractButton>
#include <QCloseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

using Button = QMessageBox::StandardButton;

namespace {

// Produces the layout the tests use for QRN.cfg: one byte for each flag, then the divisor in four
// bytes, lowest byte first. Every caller passes eight flags, so the result is 12 bytes long. The
// function does not check that count, so a ninth flag would shift the divisor.
QByteArray configBytes(std::initializer_list<int> flags, qint32 divisor)
{
    QByteArray bytes;
    // The value is stored as it is given and not reduced to 0 or 1, so a caller can write an odd
    // "on" byte such as 7.
    for (int flag : flags)
        bytes.append(char(flag));
    // Worked example: 4096 is 0x00001000 and gives 00 10 00 00, while 70000 is 0x00011170 and
    // gives 70 11 01 00. The shift runs on an unsigned copy, so the result does not depend on how
    // a negative divisor would be shifted.
    for (int i = 0; i < 4; ++i)
        bytes.append(char((quint32(divisor) >> (8 * i)) & 0xFF));
    return bytes;
}

// The checks here leave this helper, not the test that called it. A failed write is still recorded
// as a failure, but the caller goes on. The file is closed when the function returns, so a window
// built afterwards sees the complete content.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// A file that cannot be opened gives the same empty array as an empty file. Tests that need to
// tell the two apart ask QFile::exists instead.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// A small valid list: one mesh, two materials, a two-bone skeleton.
ParameterList sampleList()
{
    // Every call builds the list anew, so a test may change its copy freely, and a later
    // sampleList() still serves as the expected value in a comparison.
    ParameterList list;
    list.SharedSource = QStringLiteral("/data/model.bin");
    // Big endian differs from the panel's initial "Little" choice, so openList can see that
    // opening a list moves the radio buttons.
    list.IsBigEndian = true;
    for (const char *name : {"Skin", "Cloth"}) {
        MaterialInfo material;
        material.MaterialName = QString::fromLatin1(name);
        list.Materials.push_back(material);
    }
    MeshParamSet mesh;
    mesh.MeshName = QStringLiteral("Body");
    VertexParamSet vertices;
    vertices.VertexCount = 3;
    vertices.PositionRec = AttributeRecord{0, 12, 1};
    mesh.VertexParamSets.push_back(vertices);
    PolygonParamSet polygons;
    polygons.PolygonVertexIndexCount = 3;
    mesh.PolygonParamSets.push_back(polygons);
    // Runs once both parameter sets are in the mesh and before the mesh is copied into the list.
    // Done later, it would change the local mesh only, and the copy in the list would lack the
    // result. openList compares a list read from a file with this one as a whole.
    computeDerivedCounts(mesh);
    list.MeshParamSets.push_back(mesh);
    // The order of the two nodes matters: the skeleton combo box is expected to show Hip first and
    // Knee second.
    list.BoneNodeList.push_back(BoneNode{QStringLiteral("Hip"), 0, -1, {}, {}, {1, 1, 1}});
    list.BoneNodeList.push_back(BoneNode{QStringLiteral("Knee"), 1, 0, {}, {}, {1, 1, 1}});
    return list;
}

}  // namespace

// The class has no data members, so nothing passes from one test to the next through it: each slot
// builds its own windows and scratch folders. Two orders hold throughout. Answers for prompts are
// queued before the action that raises them, and onNextModal is armed before the action that opens
// a modal dialog, because such an action returns once the dialog has closed.
class TestMainWindowShell : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void form();
    void menus();
    void areas();
    void defaultPreferences();
    void configFileRead();
    // Qt Test does not run a slot ending in "_data" as a test. It calls it to fill the table for
    // the slot of the same name, which then runs once for each row. Renaming one of the pair
    // without the other breaks the link.
    void configFileSizes_data();
    void configFileSizes();
    void startupAttributeStates_data();
    void startupAttributeStates();
    void preferencesDialog();
    void preferencesCancel();
    void sharedSource();
    void openSourceAction();
    void startArguments();
    void closeQuestion();
    void saveList();
    void saveToCurrentFile();
    void toolTips();
    void savedNamesRelativeToList();
    void textureNamesFollowSaveAs_data();
    void textureNamesFollowSaveAs();
    void saveRefusals();
    void openList();
    void failedOpenKeepsEverything_data();
    void failedOpenKeepsEverything();
    void openAsksToSaveFirst();
    void aboutBox();
    void dataReorganizer();
    void translationLookup();
    void builtInToolkitConfiguration();
};

// Runs once before the other slots. Test mode sends the writable locations of QStandardPaths to
// separate test folders, so a run stays out of the user's own settings and data. It has to be set
// before the first window is created.
void TestMainWindowShell::initTestCase() { QStandardPaths::setTestModeEnabled(true); }

// Most checks read a window that has not been shown, since texts, ranges and selections are there
// after construction. Checks on real sizes use a second window that is shown in a scope of its
// own.
void TestMainWindowShell::form()
{
    WindowFixture f;
    MainWindow &w = f.w();
    // No file yet: the product name, with the modified mark's place.
    QCOMPARE(w.windowTitle(), QStringLiteral("Quarrion - Vantor Edition[*]"));
    // Widgets are found by object name throughout these tests, so renaming one in the form makes
    // the lookup fail here even if the window still works.
    QVERIFY(w.findChild<QDockWidget *>(QStringLiteral("dockWidgetLivePreview")));
    QVERIFY(w.findChild<QDockWidget *>(QStringLiteral("dockWidgetHexView")));
    QVERIFY(!w.isWindowModified());
    // The window can be resized; it opens within the screen's available area.
    QVERIFY(w.maximumSize().width() > 1150 && w.maximumSize().height() > 684);
    // The limit comes from the primary screen of the machine that runs the test, so a small
    // virtual screen makes this check stricter.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(w.width() <= available.width() && w.height() <= available.height());
    {
        // The 3D preview is the central widget; the panel is a dock that
        // scrolls only vertically; the listing shows a whole line.
        MainWindow big(f.appDir.path());
        big.show();
        // Layouts settle once the window is on screen. Sizes read before that could be the
        // defaults of widgets that have not been laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&big));
        // The left side searches below the central widget, the right side the whole window. If the
        // preview moved into a dock, the first search would give null and the comparison would
        // fail.
        QCOMPARE(big.centralWidget()->findChild<QWidget *>(QStringLiteral("openGLWidgetLivePreview")),
                 child<QWidget>(&big, "openGLWidgetLivePreview"));
        auto *scroll = child<QScrollArea>(&big, "scrollAreaPanel");
        QCOMPARE(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // With the horizontal scroll bar switched off, anything wider than the viewport could not
        // be reached, so the viewport must be at least as wide as the panel's minimum. The message
        // prints the viewport, the needed width and the window width.
        QVERIFY2(scroll->viewport()->width() >= scroll->widget()->minimumSizeHint().width(), qPrintable(QStringLiteral("%1 < %2 (window %3)").arg(scroll->viewport()->width()).arg(scroll->widget()->minimumSizeHint().width()).arg(big.width())));
        auto *listing = child<QPlainTextEdit>(&big, "plainTextEditDataInterpretation");
        big.resize(1800, 1000);
        // Lets the pending layout events run, so that the widths read below belong to the new
        // size.
        QCoreApplication::processEvents();
        // The sample line is measured with the listing's own font, so the check adapts to whatever
        // font the platform supplies instead of relying on a pixel count.
        const int lineWidth = listing->fontMetrics().horizontalAdvance(
            QStringLiteral("1234567: -0.708661 -0.000000 -0.708661 -> 1.004402"));
        QVERIFY2(listing->viewport()->width() > lineWidth,
                 qPrintable(QStringLiteral("%1 <= %2").arg(listing->viewport()->width()).arg(lineWidth)));
        // A larger window gives its room to the preview; the panel keeps its width.
        const QSize before = big.centralWidget()->size();
        // Taken before the window grows by 300 by 200. Afterwards the preview must be larger in
        // both directions, while the panel must have exactly this width.
        const int panelWidth = scroll->width();
        big.resize(big.width() + 300, big.height() + 200);
        QCoreApplication::processEvents();
        QVERIFY(big.centralWidget()->width() > before.width());
        QVERIFY(big.centralWidget()->height() > before.height());
        QCOMPARE(scroll->width(), panelWidth);
    }
    QCOMPARE(w.iconSize(), QSize(24, 24));
    QVERIFY(w.acceptDrops());
    QVERIFY(w.statusBar());
    QVERIFY(w.statusBar()->currentMessage().isEmpty());
    // The window was given the folder without a closing slash and reports it with one, so file
    // names can be appended directly.
    QCOMPARE(w.applicationFolder(), f.appDir.path() + QLatin1Char('/'));
    QVERIFY(w.parameterList() == ParameterList());
    // A new, empty list counts as saved. closeQuestion depends on this when it expects a fresh
    // window to close without asking.
    QVERIFY(w.isListSaved());

    // Promoted widgets and the ranges of the description.
    const char *hexBoxes[] = {"spinBoxRelativeAddress", "spinBoxPositionAddress", "spinBoxNormalAddress",
                              "spinBoxTexcoordAddress", "spinBoxTangentAddress", "spinBoxBinormalAddress",
                              "spinBoxColorAddress", "spinBoxBlendIndexAddress", "spinBoxBlendWeightAddress",
                              "spinBoxMappingBoneIndexAddress", "spinBoxBoundingBox", "spinBoxVertexIndexAddress"};
    for (const char *name : hexBoxes) {
        auto *box = f.get<QSpinBox>(name);
        // inherits() compares class names through the meta-object system, so the promoted classes
        // need not be included here. It also means that renaming such a class shows up as a
        // failure here and not as a build error. The box's own name is the message, which tells
        // which entry of the loop failed.
        QVERIFY2(box->inherits("CHexSpinBox"), name);
        QCOMPARE(box->displayIntegerBase(), 16);
        QCOMPARE(box->minimum(), 0);
        // This is the largest value of a signed 32-bit int, 0x7FFFFFFF, and so the highest a
        // QSpinBox can hold. Larger addresses do not fit these boxes.
        QCOMPARE(box->maximum(), 2147483647);
    }
    for (const char *name : {"pushButtonParamDelete", "pushButtonMaterialDelete", "pushButtonVertexParamSetDelete",
                             "pushButtonPolygonParamSetDelete", "pushButtonUVSetDelete"})
        QVERIFY2(f.get<QPushButton>(name)->inherits("CRightClickablePushButton"), name);
    for (const char *name : {"spinBoxVertexCount", "spinBoxPositionStride", "spinBoxPerVertexBoneCount",
                             "spinBoxExcessBytes1", "spinBoxVertexIndexCount", "spinBoxMappingBoneIndexCount"})
        QVERIFY2(f.get<QSpinBox>(name)->inherits("CRightClickableSpinBox"), name);
    auto *bones = f.get<QSpinBox>("spinBoxPerVertexBoneCount");
    QCOMPARE(bones->minimum(), 1);
    QCOMPARE(bones->maximum(), 99);
    QCOMPARE(bones->value(), 4);
    QCOMPARE(f.get<QSpinBox>("spinBoxExcessBytes3")->maximum(), 65536);
    auto *translation = f.get<QDoubleSpinBox>("doubleSpinBoxTranslationX");
    QVERIFY(translation->inherits("CRightClickableDoubleSpinBox"));
    QCOMPARE(translation->decimals(), 6);
    QCOMPARE(translation->minimum(), -100000.0);
    QCOMPARE(translation->maximum(), 100000.0);
    auto *rotation = f.get<QDoubleSpinBox>("doubleSpinBoxRotationZ");
    QCOMPARE(rotation->decimals(), 0);
    QCOMPARE(rotation->minimum(), -180.0);
    QCOMPARE(rotation->maximum(), 180.0);
    // With steps of 90 and no decimals, stepping from one limit to the other passes -180, -90, 0,
    // 90 and 180. Other whole numbers can still be typed.
    QCOMPARE(rotation->singleStep(), 90.0);
    QCOMPARE(f.get<QDoubleSpinBox>("doubleSpinBoxScalingY")->value(), 1.0);

    // Combo lists and initial selections.
    QCOMPARE(f.items("comboBoxBlendIndexType"),
             (QStringList{QStringLiteral("INT32"), QStringLiteral("UINT16"), QStringLiteral("UINT8")}));
    // Compared with the list checked just above, so both type boxes must offer the same names in
    // the same order.
    QCOMPARE(f.items("comboBoxMappingBoneIndexType"), f.items("comboBoxBlendIndexType"));
    // This and the following type boxes are compared with the lists the name functions return, not
    // with literals. A type added to such a function must therefore appear in the box too, and at
    // the same position.
    QCOMPARE(f.items("comboBoxVertexIndexDataType"), indexTypeNames());
    QCOMPARE(f.items("comboBoxVertexIndexEncoding"),
             (QStringList{QStringLiteral("FBX N-gon"), QStringLiteral("Triangle"), QStringLiteral("Triangle Strip")}));
    QCOMPARE(f.items("comboBoxUnitFactor"), uvFactorPanelNames());
    QCOMPARE(f.items("comboBoxPositionType"), positionTypeNames());
    QCOMPARE(f.items("comboBoxNormalType"), tbnTypeNames());
    QCOMPARE(f.items("comboBoxTangentType"), tbnTypeNames());
    QCOMPARE(f.items("comboBoxColorType"), colorTypeNames());
    QCOMPARE(f.items("comboBoxBlendWeightType"), colorTypeNames());
    QCOMPARE(f.items("comboBoxTexcoordType"), texcoordTypeNames());
    QCOMPARE(f.items("comboBoxSameType"), texcoordTypeNames());
    QCOMPARE(f.get<QComboBox>("comboBoxVertexIndexEncoding")->currentText(), QStringLiteral("Triangle"));
    QCOMPARE(f.get<QComboBox>("comboBoxVertexIndexDataType")->currentText(), QStringLiteral("UINT16"));
    QCOMPARE(f.get<QComboBox>("comboBoxPreviewAttributes")->currentText(), QStringLiteral("Positions"));
    QVERIFY(f.get<QRadioButton>("radioButtonPreviewMesh")->isChecked());
    // This button is the "Little" one, as areas() checks by its text, so a new window starts with
    // little endian.
    QVERIFY(f.get<QRadioButton>("radioButtonEndian")->isChecked());
    QVERIFY(f.get<QRadioButton>("radioButtonAbsoluteAddress")->isChecked());
    QVERIFY(f.get<QRadioButton>("radioButtonInvertNone")->isChecked());
    QVERIFY(f.get<QCheckBox>("checkBoxColorAlpha")->isChecked());
    QVERIFY(!f.get<QGroupBox>("groupBoxMaterialGroups")->isChecked());
    QCOMPARE(f.get<QComboBox>("comboBoxMaterialGroupInfoType")->count(), 0);
}

// Builds a text for each menu entry and compares whole menus at once, so a missing, added or moved
// entry fails as well as a changed caption or shortcut.
void TestMainWindowShell::menus()
{
    WindowFixture f;
    const QList<QAction *> top = f.w().menuBar()->actions();
    // A failed QCOMPARE leaves the function, so the loop below can index six menus without
    // checking the size again.
    QCOMPARE(top.size(), 6);
    const QStringList titles{QStringLiteral("File"),  QStringLiteral("Options"), QStringLiteral("Print"),
                             QStringLiteral("View"),  QStringLiteral("Tools"),   QStringLiteral("Help")};
    // Each entry has the form object name|text|shortcut, and a lone "|" is a separator. Entries
    // that start with "|" and go on with a text are actions without an object name, such as the
    // submenus and the view toggles; a closing "|" with nothing after it means no shortcut.
    const QList<QStringList> entries{
        {"actionOpen|Open (&O)|Ctrl+Shift+O", "actionMultiSources|Multi Sources (&M)|Ctrl+M",
         "actionExport|Export (&E)|Ctrl+E", "actionExportFromList|Export from List (&L)|Ctrl+Shift+E", "|",
         "actionOpenParameterList|Open Parameter List (&P)|Ctrl+O", "|Recent Parameter Lists (&R)|",
         "actionSaveParameterList|Save Parameter List (&S)|Ctrl+S",
         "actionSaveParameterListAs|Save Parameter List As (&A)|Ctrl+Shift+S", "|", "actionExit|Exit (&X)|Ctrl+Q"},
        {"actionPreview|Preview (&W)|F5", "actionPreviewAll|Preview All in List (&V)|Shift+F5",
         "actionPreviewSkeleton|Preview Skeleton (&S)|Ctrl+F5", "|Source Up Axis|", "|Source Unit|",
         "actionPreferences|Preferences (&P)|Ctrl+,"},
        {"actionPrintPositions|Positions (&P)|Ctrl+1", "actionPrintNormals|Normals (&N)|Ctrl+2",
         "actionPrintTantgents|Tangents (&T)|Ctrl+3", "actionPrintBinormals|Binormals (&B)|Ctrl+4",
         "actionPrintTexcoords|Texcoords (&X)|Ctrl+5", "actionPrintColors|Colors (&C)|Ctrl+6",
         "actionPrintBlendWeights|Blend Weights (&W)|Ctrl+7", "actionPrintBlendIndices|Blend Indices (&I)|Ctrl+8",
         "actionPrintVertexIndices|Polygon Vertex Indices (&V)|Ctrl+9"},
        {"|Parameters|", "|Listing|", "|Source Bytes|", "|Digest|", "|", "actionResetLayout|Reset Layout|"},
        {"actionAutoBoneGeneration|Auto Bone Generation (&G)|", "actionDataReorganizer|Data Reorganizer (&R)|",
         "actionDumpPolygonVertexIndices|Dump Polygon Vertex Indices (&D)|Ctrl+D",
         "actionFindLayout|Find Layout (&F)|"},
        {"actionAbout|About (&A)|"}};
    for (int m = 0; m < 6; ++m) {
        QCOMPARE(top[m]->text(), titles[m]);
        QMenu *menu = top[m]->menu();
        QVERIFY(menu);
        // Collects the entries in menu order. Shortcuts are turned into text in the portable
        // format, so "Ctrl+E" reads the same on each platform and in each language.
        QStringList seen;
        for (QAction *action : menu->actions())
            seen.append(action->isSeparator() ? QStringLiteral("|")
                                              : action->objectName() + '|' + action->text() + '|' +
                                                    action->shortcut().toString(QKeySequence::PortableText));
        QCOMPARE(seen, entries[m]);
    }
    // Exit closes the window.
    f.w().show();
    // The window must really be visible first, or the check after Exit would hold without the
    // action doing anything. The list is empty, so no save question gets in the way.
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    f.get<QAction>("actionExit")->trigger();
    QVERIFY(!f.w().isVisible());
}

void TestMainWindowShell::areas()
{
    WindowFixture f;
    // Each pair holds the object name and the caption expected on screen. The captions are
    // compared as stored, so an "&" for a keyboard mnemonic would count as a difference.
    const QList<QPair<const char *, const char *>> groups{
        {"groupBoxParameterList", "Parameter List"},         {"groupBoxVertexAttributes", "Vertex Attributes"},
        {"groupBoxPreview", "Preview"},                     {"groupBoxPolygonAttributes", "Polygon Attributes"},
        {"groupBoxDataInterpretation", "Data Interpretation"}, {"groupBoxEndianness", "Endianness"},
        {"groupBoxMaterials", "Materials"},                 {"groupBoxResetPanel", "Reset Panel"},
        {"groupBoxSkeleton", "Skeleton"}};
    for (const auto &group : groups)
        QCOMPARE(f.get<QGroupBox>(group.first)->title(), QString::fromLatin1(group.second));
    const QList<QPair<const char *, const char *>> texts{
        {"pushButtonParamOpen", "Open"},          {"pushButtonParamSave", "Save"},
        {"pushButtonParamAdd", "Add"},            {"pushButtonParamDelete", "Delete"},
        {"pushButtonParamLoad", "Load"},          {"pushButtonParamEdit", "Edit"},
        {"pushButtonPanelResetAll", "All"},       {"pushButtonPanelResetPolygon", "Polygon Params"},
        {"pushButtonPanelResetVertex", "Vertex Params"}, {"pushButtonCalculatedVertexCount", "Calculated"},
        {"pushButtonSkeletonManage", "Manage List"}, {"pushButtonPreview", "Preview"}};
    for (const auto &text : texts)
        QCOMPARE(f.get<QPushButton>(text.first)->text(), QString::fromLatin1(text.second));
    QCOMPARE(f.get<QCheckBox>("checkBoxPanelResetParamSet")->text(), QStringLiteral("Clear Sets"));
    QCOMPARE(f.get<QRadioButton>("radioButtonEndian")->text(), QStringLiteral("Little"));
    QCOMPARE(f.get<QRadioButton>("radioButtonEndianBig")->text(), QStringLiteral("Big"));
    QCOMPARE(f.get<QCheckBox>("checkBoxInverseTBN")->text(), QStringLiteral("Inverse (XYZ -> ZYX)"));
    QCOMPARE(f.get<QCheckBox>("checkBoxUseUserDefinedIndices")->text(),
             QStringLiteral("Use User Defined Mapping Indices"));
    QCOMPARE(f.get<QGroupBox>("groupBoxSkinningInfo")->title(), QStringLiteral("Skinning Info"));
    QCOMPARE(f.get<QCheckBox>("checkBoxReferenceFromList")->text(), QStringLiteral("From Parameter Sets"));
    // The digest is an output area. Tests and the program write to it by code, which read-only
    // mode does not prevent.
    QVERIFY(f.get<QPlainTextEdit>("plainTextEditDigest")->isReadOnly());
}

void TestMainWindowShell::defaultPreferences()
{
    WindowFixture f;
    const Preferences &p = f.w().preferences();
    QVERIFY(p.MinimumStorage);
    // Option 2 is left out because it is MinimumStorage, the one flag that is on by default and is
    // checked above. Comparing with an optional that holds false also fails when flag() returns no
    // value at all, so each number must be a known option.
    for (int option : {0, 1, 3, 4, 5, 6, 7})
        QCOMPARE(p.flag(option), std::optional<bool>(false));
    QCOMPARE(p.UnitDivisor, 4096);
    // The divisor is an integer in the preferences and a double in the engine. The same default
    // must arrive in both.
    QCOMPARE(f.w().engine().unitDivisor(), 4096.0);
    QVERIFY(!QFile::exists(f.appDir.filePath(QStringLiteral("QRN.cfg"))));  // reading writes nothing
}

// Writes the file first and then builds the window, because the preferences are read during
// construction.
void TestMainWindowShell::configFileRead()
{
    QTemporaryDir dir;
    // The flag positions match the checks below: byte 0 is StripSourcePaths, 1 SortMeshesByNames,
    // 2 MinimumStorage, 6 HideWeightlessBoneIndices and 7 DisplayBoneNodeNames. Byte 2 is 0 here
    // although its default is 1, so the file must replace the defaults and not merely add to them.
    writeFile(dir.filePath(QStringLiteral("QRN.cfg")), configBytes({1, 0, 0, 0, 0, 0, 7, 1}, 256));
    MainWindow w(dir.path());
    const Preferences &p = w.preferences();
    QVERIFY(p.StripSourcePaths);
    QVERIFY(!p.SortMeshesByNames && !p.MinimumStorage);
    QVERIFY(p.HideWeightlessBoneIndices);  // any non-zero byte is on
    QVERIFY(p.DisplayBoneNodeNames);
    QCOMPARE(p.UnitDivisor, 256);
    QCOMPARE(w.engine().unitDivisor(), 256.0);

    // A divisor the engine refuses stays in the preferences only.
    QTemporaryDir big;
    writeFile(big.filePath(QStringLiteral("QRN.cfg")), configBytes({0, 0, 1, 0, 0, 0, 0, 0}, 70000));
    MainWindow w2(big.path());
    // The two values may differ on purpose: the preferences keep the 70000 from the file, while
    // the engine stays at its default of 4096. Code that needs the divisor in effect has to ask
    // the engine.
    QCOMPARE(w2.preferences().UnitDivisor, 70000);
    QCOMPARE(w2.engine().unitDivisor(), 4096.0);
}

// A complete file has 12 bytes. The rows try one byte less, two bytes more and nothing at all.
void TestMainWindowShell::configFileSizes_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("11 bytes") << 11;
    QTest::newRow("14 bytes") << 14;  // 13 hold a default unit
    QTest::newRow("empty") << 0;
}

void TestMainWindowShell::configFileSizes()
{
    QFETCH(int, size);
    QTemporaryDir dir;
    // Each flag is the opposite of its default and the divisor is 8 instead of 4096, so even a
    // single value taken over from a file of the wrong size would show in the comparison.
    QByteArray bytes = configBytes({1, 1, 0, 1, 1, 1, 1, 1}, 8);
    // For 11 the last divisor byte is cut off, and for 0 everything goes. For 14 the other branch
    // adds two bytes of value 1 behind a complete file.
    if (size < bytes.size())
        bytes.truncate(size);
    else
        bytes.append(QByteArray(size - bytes.size(), '\1'));
    writeFile(dir.filePath(QStringLiteral("QRN.cfg")), bytes);
    MainWindow w(dir.path());
    QVERIFY(w.preferences() == Preferences());
    // Byte 3 is set in the file and would switch tangents off at startup. The box being checked
    // shows that the rejected file has no effect on the panel either.
    QVERIFY(child<QCheckBox>(&w, "checkBoxTangents")->isChecked());
}

// One flag can govern two controls: byte 3 covers tangents and binormals, byte 5 the skinning
// group and the bone mapping group. Each row sets at most one byte, so a flag acting on the wrong
// control is noticed.
void TestMainWindowShell::startupAttributeStates_data()
{
    QTest::addColumn<QList<int>>("flags");  // bytes 3, 4, 5
    QTest::addColumn<bool>("tangents");
    QTest::addColumn<bool>("colors");
    QTest::addColumn<bool>("skinning");
    QTest::newRow("nothing disabled") << QList<int>{0, 0, 0} << true << true << true;
    QTest::newRow("tangent and binormal") << QList<int>{1, 0, 0} << false << true << true;
    QTest::newRow("vertex color") << QList<int>{0, 1, 0} << true << false << true;
    QTest::newRow("skinning info") << QList<int>{0, 0, 1} << true << true << false;
}

void TestMainWindowShell::startupAttributeStates()
{
    QFETCH(QList<int>, flags);
    QFETCH(bool, tangents);
    QFETCH(bool, colors);
    QFETCH(bool, skinning);
    QTemporaryDir dir;
    // Everything but bytes 3 to 5 has its default value, so differences in the panel come from the
    // row's flags alone.
    writeFile(dir.filePath(QStringLiteral("QRN.cfg")), configBytes({0, 0, 1, flags[0], flags[1], flags[2], 0, 0}, 4096));
    // Declared before the window and therefore destroyed after it, so it is still there for a
    // prompt raised while the window goes away.
    ScriptedPrompter prompts;
    MainWindow w(dir.path());
    auto check = [&](const char *name) { return child<QCheckBox>(&w, name)->isChecked(); };
    auto group = [&](const char *name) { return child<QGroupBox>(&w, name)->isChecked(); };
    QCOMPARE(check("checkBoxTangents"), tangents);
    QCOMPARE(check("checkBoxBinormals"), tangents);
    QCOMPARE(check("checkBoxColors"), colors);
    QCOMPARE(group("groupBoxSkinningInfo"), skinning);
    QCOMPARE(group("groupBoxMappingBoneIndices"), skinning);

    // "Vertex Params" applies them again after the reset.
    child<QCheckBox>(&w, "checkBoxColors")->setChecked(!colors);
    // Both controls are set to the opposite of the expected state. Without that, a reset button
    // that did nothing would pass.
    child<QGroupBox>(&w, "groupBoxSkinningInfo")->setChecked(!skinning);
    child<QPushButton>(&w, "pushButtonPanelResetVertex")->click();
    QCOMPARE(check("checkBoxTangents"), tangents);
    QCOMPARE(check("checkBoxColors"), colors);
    QCOMPARE(group("groupBoxSkinningInfo"), skinning);
    // Without normals the tangent state is left alone.
    child<QCheckBox>(&w, "checkBoxNormals")->setChecked(false);
    // With normals switched off, the tangent box is disabled whatever the preferences say.
    QVERIFY(!child<QCheckBox>(&w, "checkBoxTangents")->isEnabled());
}

// Goes through the dialog three times: accepted unchanged, with a divisor the engine refuses, and
// with one it takes. After that a second window must read the same preferences from the file.
void TestMainWindowShell::preferencesDialog()
{
    WindowFixture f;
    const QString cfg = f.appDir.filePath(QStringLiteral("QRN.cfg"));
    // OK without changes still writes the file.
    onNextModal([](QWidget *w) {
        QVERIFY(qobject_cast<DlgPreference *>(w));
        // Starts at 0, so the 1 found below must have come from the dialog.
        qint32 value = 0;
        QVERIFY(qobject_cast<DlgPreference *>(w)->preferenceValue(2, value, DlgPreference::kFlagValue));
        QCOMPARE(value, 1);
        qobject_cast<QDialog *>(w)->accept();
    });
    // The trigger blocks in the dialog's own event loop until the handler armed above closes it,
    // so the file can be checked right after this line.
    f.get<QAction>("actionPreferences")->trigger();
    // These are the defaults written out in full: only flag 2 is on and the divisor is 4096.
    QCOMPARE(readFile(cfg), configBytes({0, 0, 1, 0, 0, 0, 0, 0}, 4096));

    onNextModal([](QWidget *w) {
        auto *dialog = qobject_cast<DlgPreference *>(w);
        dialog->setPreferenceValue(1, 1, DlgPreference::kFlagValue);
        dialog->setPreferenceValue(2, 0, DlgPreference::kFlagValue);
        dialog->setPreferenceValue(7, 1, DlgPreference::kFlagValue);
        // Index 8 is the divisor and is passed as a 32-bit value. Indices 0 to 7 are flags and
        // have the same order as the bytes in the file.
        dialog->setPreferenceValue(8, 100000, DlgPreference::kInt32Value);
        // Presses the real Ok button, so its connection is covered too. The other runs call
        // accept() directly.
        child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    f.get<QAction>("actionPreferences")->trigger();
    QVERIFY(f.w().preferences().SortMeshesByNames);
    QVERIFY(!f.w().preferences().MinimumStorage);
    QVERIFY(f.w().preferences().DisplayBoneNodeNames);
    QCOMPARE(f.w().preferences().UnitDivisor, 100000);
    QCOMPARE(f.w().engine().unitDivisor(), 4096.0);
    // The refused divisor is written all the same. 100000 is 0x000186A0, stored as A0 86 01 00.
    QCOMPARE(readFile(cfg), configBytes({0, 1, 0, 0, 0, 0, 0, 1}, 100000));

    onNextModal([](QWidget *w) {
        qobject_cast<DlgPreference *>(w)->setPreferenceValue(8, 512, DlgPreference::kInt32Value);
        qobject_cast<QDialog *>(w)->accept();
    });
    f.get<QAction>("actionPreferences")->trigger();
    // A refused value does not block later ones: the engine goes from 4096 straight to 512.
    QCOMPARE(f.w().engine().unitDivisor(), 512.0);

    // A new window reads what was written.
    MainWindow again(f.appDir.path());
    QVERIFY(again.preferences() == f.w().preferences());
}

// The counterpart of preferencesDialog: values changed in the dialog and then rejected must reach
// neither the preferences, nor the engine, nor the disk.
void TestMainWindowShell::preferencesCancel()
{
    WindowFixture f;
    const QString cfg = f.appDir.filePath(QStringLiteral("QRN.cfg"));
    onNextModal([](QWidget *w) {
        auto *dialog = qobject_cast<DlgPreference *>(w);
        dialog->setPreferenceValue(0, 1, DlgPreference::kFlagValue);
        dialog->setPreferenceValue(8, 8, DlgPreference::kInt32Value);
        dialog->reject();
    });
    f.get<QAction>("actionPreferences")->trigger();
    QVERIFY(f.w().preferences() == Preferences());
    // Unlike OK, which writes the file even without changes, Cancel must not create it.
    QVERIFY(!QFile::exists(cfg));
    QCOMPARE(f.w().engine().unitDivisor(), 4096.0);
}

void TestMainWindowShell::sharedSource()
{
    WindowFixture f;
    std::array<QString, kSourceCount> files;
    // Fills every source slot, so the loop below can tell whether choosing a shared source empties
    // all of them and not just the first.
    files.fill(QStringLiteral("/src/x.bin"));
    f.w().setMultiSources(files);
    QVERIFY(f.w().parameterList().IsMultiSource);

    f.w().setSharedSource(QStringLiteral("/home/user/data/model.bin"));
    QCOMPARE(f.digest(), QStringLiteral("Shared source specified: model.bin"));
    const ParameterList &list = f.w().parameterList();
    // The two source modes exclude each other: setting a shared source ends multi-source mode and
    // clears the names that belonged to it.
    QVERIFY(!list.IsMultiSource);
    QCOMPARE(list.SharedSource, QStringLiteral("/home/user/data/model.bin"));
    for (const QString &name : list.SourceFiles)
        QVERIFY(name.isEmpty());

    // A backslash counts as a separator on each platform, so the digest shows mesh.dat and not the
    // whole path. A name without any separator, as in the next case, is shown as it is.
    f.w().setSharedSource(QStringLiteral("C:\\game\\mesh.dat"));
    QCOMPARE(f.digest(), QStringLiteral("Shared source specified: mesh.dat"));
    f.w().setSharedSource(QStringLiteral("plain.bin"));
    QCOMPARE(f.digest(), QStringLiteral("Shared source specified: plain.bin"));
}

void TestMainWindowShell::openSourceAction()
{
    WindowFixture f;
    // No file name is queued, and the prompter then answers as if the user had cancelled. Other
    // tests here cancel file dialogs the same way.
    f.get<QAction>("actionOpen")->trigger();  // cancelled
    QCOMPARE(f.prompts.last().kind, QStringLiteral("open"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Open File"));
    QVERIFY(f.w().parameterList().SharedSource.isEmpty());
    QVERIFY(f.digest().isEmpty());

    const QString path = f.appDir.filePath(QStringLiteral("source.bin"));
    // The next file dialog takes this name from the queue. It has to be queued before the trigger,
    // which asks at once.
    f.prompts.fileNames.enqueue(path);
    f.get<QAction>("actionOpen")->trigger();
    QCOMPARE(f.w().parameterList().SharedSource, path);
    QCOMPARE(f.digest(), QStringLiteral("Shared source specified: source.bin"));
}

// The same entry point takes both kinds of argument: a plain file becomes the shared source, and a
// parameter list is opened.
void TestMainWindowShell::startArguments()
{
    WindowFixture f;
    f.w().takeStartArgument(QStringLiteral("/data/file.bin"));
    QCOMPARE(f.w().parameterList().SharedSource, QStringLiteral("/data/file.bin"));
    QVERIFY(!f.w().parameterList().IsMultiSource);
    QCOMPARE(f.digest(), QStringLiteral("Shared source specified: file.bin"));

    // The upper-case extension shows that ".PLC" is recognised as well as ".plc".
    const QString path = f.appDir.filePath(QStringLiteral("start.PLC"));
    QVERIFY(plc::writeParameterList(path, sampleList(), plc::PlcWriteOptions()));
    WindowFixture g;
    g.w().takeStartArgument(path);
    QCOMPARE(g.w().parameterList().MeshParamSets.size(), size_t(1));
    QCOMPARE(g.items("comboBoxParamList"), QStringList{QStringLiteral("Body")});
    // The shared source is the one stored in the list. Had the argument been taken as a data file,
    // the path of start.PLC would stand here.
    QCOMPARE(g.w().parameterList().SharedSource, QStringLiteral("/data/model.bin"));
}

// Uses a fresh window for each outcome: nothing to save, No, Yes with a successful save, and the
// cases in which closing must be given up.
void TestMainWindowShell::closeQuestion()
{
    {
        WindowFixture f;
        f.w().close();
        QVERIFY(f.prompts.calls.isEmpty());  // empty list
    }
    {
        WindowFixture f;
        f.setShared();
        // Setting a source and adding a mesh set is the usual way in these tests to get a list
        // with unsaved changes.
        f.click("pushButtonParamAdd");
        f.w().show();
        f.prompts.buttons.enqueue(QMessageBox::No);
        f.w().close();
        QCOMPARE(f.prompts.calls.size(), 1);
        QCOMPARE(f.prompts.last().kind, QStringLiteral("question"));
        // Return saves: Save (Yes) is the default button.
        QCOMPARE(f.prompts.last().defaultButton, QMessageBox::Yes);
        QCOMPARE(f.prompts.last().title, QStringLiteral("Notification"));
        QCOMPARE(f.prompts.last().text, QStringLiteral("The parameter list has been modified. Would you like to save it?"));
        QVERIFY(!f.w().isVisible());
    }
    {
        WindowFixture f;
        f.setShared();
        f.click("pushButtonParamAdd");
        const QString path = f.appDir.filePath(QStringLiteral("closing.plc"));
        f.prompts.buttons.enqueue(Button::Yes);
        // Yes leads to a save dialog because this list has no file yet, so a name is queued along
        // with the answer.
        f.prompts.fileNames.enqueue(path);
        f.w().show();
        f.w().close();
        // The save dialog is the last prompt, so a successful save closes the window without a
        // further message.
        QCOMPARE(f.prompts.last().kind, QStringLiteral("save"));
        QVERIFY(QFile::exists(path));
        QVERIFY(!f.w().isVisible());
        QVERIFY(f.w().isListSaved());
    }
    {
        // Yes / No / Cancel. Cancel, Yes with the save dialog cancelled, and
        // Yes with a failed save keep the window and its list; so does the
        // title-bar button (a close event).
        WindowFixture f;
        f.setShared();
        f.click("pushButtonParamAdd");
        // A copy for the comparison further down: three attempts to close that are given up must
        // leave the list exactly as it was.
        const ParameterList unsaved = f.w().parameterList();
        f.w().show();
        f.prompts.clear();
        f.prompts.buttons.enqueue(Button::Cancel);
        // close() returns false when the window ignores its close event, which is how each refusal
        // shows in this part.
        QVERIFY(!f.w().close());
        QCOMPARE(f.prompts.calls.size(), 1);
        QVERIFY(f.w().isVisible());

        f.prompts.buttons.enqueue(Button::Yes);
        // No file name is queued this time, so the save dialog counts as cancelled, and the window
        // must not close with its changes lost.
        QVERIFY(!f.w().close());
        QCOMPARE(f.prompts.last().kind, QStringLiteral("save"));
        QVERIFY(f.w().isVisible());

        f.prompts.buttons.enqueue(Button::Yes);
        // The folder does not exist, so the save fails after a name was chosen. The prompts then
        // run question, save, warning.
        f.prompts.fileNames.enqueue(f.appDir.filePath(QStringLiteral("no/such/folder/list.plc")));
        QVERIFY(!f.w().close());
        QCOMPARE(f.prompts.last().kind, QStringLiteral("warning"));
        QVERIFY(f.w().isVisible());

        f.prompts.clear();
        f.prompts.buttons.enqueue(Button::Cancel);
        // A new event counts as accepted, so finding it not accepted proves that the window
        // refused it.
        QCloseEvent event;
        QApplication::sendEvent(&f.w(), &event);
        QVERIFY(!event.isAccepted());
        QCOMPARE(f.prompts.calls.size(), 1);
        QCOMPARE(f.prompts.last().kind, QStringLiteral("question"));
        QVERIFY(f.w().parameterList() == unsaved);
        QVERIFY(!f.w().isListSaved());
        // The panel must still show the mesh too, not just the list in memory.
        QCOMPARE(f.items("comboBoxParamList"), QStringList{QStringLiteral("Mesh_0")});

        f.prompts.buttons.enqueue(Button::No);
        QVERIFY(f.w().close());
        QVERIFY(!f.w().isVisible());
    }
}

void TestMainWindowShell::saveList()
{
    WindowFixture f;
    f.setShared(QStringLiteral("/data/model.bin"));
    f.click("pushButtonParamAdd");
    const QString path = f.appDir.filePath(QStringLiteral("saved.plc"));
    f.prompts.fileNames.enqueue(path);
    f.click("pushButtonParamSave");
    QCOMPARE(f.prompts.last().kind, QStringLiteral("save"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Save PLC"));
    QCOMPARE(f.digest(), QStringLiteral("Parameter list saved."));
    QVERIFY(f.w().isListSaved());
    // Kept for the later comparison of size with the short form.
    const QByteArray text = readFile(path);
    QVERIFY(text.startsWith("{\n\t\"Document\": \"Quarrion Parameter List Container\""));
    QVERIFY(text.contains("\"MeshName\": \"Mesh_0\""));

    // With minimum storage off, the short form is written.
    onNextModal([](QWidget *w) {
        qobject_cast<DlgPreference *>(w)->setPreferenceValue(2, 0, DlgPreference::kFlagValue);
        qobject_cast<QDialog *>(w)->accept();
    });
    // Changes flag 2, which is MinimumStorage, through the dialog as a user would. The next save
    // then uses the new setting.
    f.get<QAction>("actionPreferences")->trigger();
    const QString shortPath = f.appDir.filePath(QStringLiteral("short.plc"));
    f.prompts.fileNames.enqueue(shortPath);
    // Save As is needed here. The list already has a current file, so a plain Save would overwrite
    // saved.plc without asking for a name.
    f.get<QAction>("actionSaveParameterListAs")->trigger();
    // Both files hold the same list, so the difference in size comes from the form in which it is
    // written.
    QVERIFY(readFile(shortPath).size() < text.size());

    // Reading it back gives the same list.
    WindowFixture g;
    QVERIFY(g.w().openParameterList(path));
    QVERIFY(g.w().parameterList() == f.w().parameterList());
}

// Follows one list through its life as a file: first save, silent saves, Save As, and the list of
// recent files shared with a second window. The steps build on each other, so their order matters.
void TestMainWindowShell::saveToCurrentFile()
{
    WindowFixture f;
    f.setShared(QStringLiteral("/data/model.bin"));
    f.click("pushButtonParamAdd");
    QVERIFY(f.w().isWindowModified());
    // Without a file the title keeps the product name even when the list is modified. The raw
    // title contains the "[*]" placeholder, which Qt replaces on screen with the modified mark.
    QCOMPARE(f.w().windowTitle(), QStringLiteral("Quarrion - Vantor Edition[*]"));

    // The first Save asks; a bare name gets ".plc".
    f.prompts.clear();
    f.prompts.fileNames.enqueue(f.appDir.filePath(QStringLiteral("named")));
    f.get<QAction>("actionSaveParameterList")->trigger();
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.lastFilter, QStringLiteral("Parameter List Container (*.plc *.PLC)"));
    const QString named = f.appDir.filePath(QStringLiteral("named.plc"));
    QVERIFY(QFile::exists(named));
    // The name without the extension must not be left behind as a second file.
    QVERIFY(!QFile::exists(f.appDir.filePath(QStringLiteral("named"))));
    QCOMPARE(f.w().currentFile(), named);
    QCOMPARE(f.w().windowTitle(), QString::fromUtf8("named.plc[*] \u2014 Quarrion"));
    QVERIFY(!f.w().isWindowModified());

    // Later saves write to it without asking; a change marks the title again.
    f.click("pushButtonParamAdd");
    QVERIFY(f.w().isWindowModified());
    f.prompts.clear();
    f.click("pushButtonParamSave");
    // An empty record of prompts proves that Save went straight to the current file.
    QVERIFY(f.prompts.calls.isEmpty());
    QCOMPARE(f.digest(), QStringLiteral("Parameter list saved."));
    QVERIFY(readFile(named).contains("\"MeshName\": \"Mesh_1\""));
    QVERIFY(!f.w().isWindowModified());

    // Save As with a bare name whose ".plc" file exists asks before replacing it.
    f.prompts.fileNames.enqueue(f.appDir.filePath(QStringLiteral("named")));
    // The file dialog was given "named", which does not exist. The clash appears once the name has
    // become named.plc, so the window has to ask by itself. The answer is No, and the list stays
    // with its file.
    f.prompts.buttons.enqueue(Button::No);
    f.get<QAction>("actionSaveParameterListAs")->trigger();
    QCOMPARE(f.prompts.last().kind, QStringLiteral("question"));
    QCOMPARE(f.prompts.last().text,
             QStringLiteral("%1 already exists. Would you like to replace it?").arg(QDir::toNativeSeparators(named)));

    // A name with an extension of its own keeps it.
    const QString other = f.appDir.filePath(QStringLiteral("other.list"));
    f.prompts.fileNames.enqueue(other);
    f.get<QAction>("actionSaveParameterListAs")->trigger();
    QVERIFY(QFile::exists(other));
    QCOMPARE(f.w().currentFile(), other);

    // The recent lists: latest first, kept across windows in quarrion.ini,
    // and an entry opens its list.
    QCOMPARE(f.w().recentParameterLists(), (QStringList{other, named}));
    QMenu *recent = f.get<QMenu>("menuRecentParameterLists");
    QCOMPARE(recent->actions().size(), 2);
    // The number gives the entry a keyboard mnemonic, and the text shows the file name without its
    // folder.
    QCOMPARE(recent->actions().first()->text(), QStringLiteral("&1 other.list"));
    // Built on the same application folder while the first window still exists, so the recent
    // lists must already be on disk and not written when a window closes.
    MainWindow second(f.appDir.path());
    QCOMPARE(second.recentParameterLists(), (QStringList{other, named}));
    child<QMenu>(&second, "menuRecentParameterLists")->actions().at(1)->trigger();
    QCOMPARE(second.currentFile(), named);
    QCOMPARE(child<QComboBox>(&second, "comboBoxParamList")->count(), 2);
    // Opening an entry moves it to the front instead of adding it twice: {other, named} becomes
    // {named, other}.
    QCOMPARE(second.recentParameterLists(), (QStringList{named, other}));

    // An entry whose file is gone says so and leaves the list; nothing else changes.
    QVERIFY(QFile::remove(other));
    f.prompts.clear();
    // Index 1 is now other.list, because the previous step changed the order. The second window
    // has no prompter of its own, so its warning arrives in f.prompts.
    child<QMenu>(&second, "menuRecentParameterLists")->actions().at(1)->trigger();
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().kind, QStringLiteral("warning"));
    QVERIFY(f.prompts.last().text.startsWith(QStringLiteral("Cannot open file!")));
    QCOMPARE(second.recentParameterLists(), QStringList{named});
    QCOMPARE(child<QMenu>(&second, "menuRecentParameterLists")->actions().size(), 1);
    // The failed entry must not disturb the list that is open in this window.
    QCOMPARE(second.currentFile(), named);
}

// Walks over all widgets of the window instead of a fixed list, so a field added to the form
// without a tool tip fails here by its object name.
void TestMainWindowShell::toolTips()
{
    WindowFixture f;
    // Every field says what it means; spin boxes and delete buttons also
    // name their right-click action.
    for (QWidget *w : f.w().findChildren<QWidget *>()) {
        // These four kinds count as fields. Labels, group boxes and containers are not checked.
        const bool field = qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w) ||
                           qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w);
        // Skips parts that Qt creates by itself, such as the line edit inside a spin box, the
        // inner widgets of a combo box, the buttons of a tab bar, and anything without a name or
        // with a "qt_" name. They have no tool tip of their own to check.
        if (!field || !w->parentWidget() || qobject_cast<QAbstractSpinBox *>(w->parentWidget()) ||
            qobject_cast<QComboBox *>(w->parentWidget()) || w->objectName().isEmpty() ||
            w->objectName().startsWith(QLatin1String("qt_")) || qobject_cast<QTabBar *>(w->parentWidget()))
            continue;
        QVERIFY2(!w->toolTip().isEmpty(), qPrintable(w->objectName()));
        // The right-click hint must stand at the very end for spin boxes. For the delete buttons
        // it may stand anywhere in the text.
        if (qobject_cast<QAbstractSpinBox *>(w))
            QVERIFY2(w->toolTip().endsWith(QStringLiteral("Right-click: reset.")), qPrintable(w->objectName()));
        if (w->inherits("CRightClickablePushButton"))
            QVERIFY2(w->toolTip().contains(QStringLiteral("Right-click: delete all")), qPrintable(w->objectName()));
    }
    // The three boxes differ only in the index they refer to, so their texts are checked one by
    // one against being swapped.
    QVERIFY(f.get<QSpinBox>("spinBoxExcessBytes1")->toolTip().contains(QStringLiteral("after the first index")));
    QVERIFY(f.get<QSpinBox>("spinBoxExcessBytes2")->toolTip().contains(QStringLiteral("after the second index")));
    QVERIFY(f.get<QSpinBox>("spinBoxExcessBytes3")->toolTip().contains(QStringLiteral("after the third index")));
}

void TestMainWindowShell::savedNamesRelativeToList()
{
    // Sources beside the list (or below it) are written relative to the
    // list's folder and read back as the same files; others stay absolute.
    WindowFixture f;
    const QString data = f.appDir.filePath(QStringLiteral("data/model.bin"));
    f.setShared(data);
    f.click("pushButtonParamAdd");
    const QString path = f.appDir.filePath(QStringLiteral("list.plc"));
    f.prompts.fileNames.enqueue(path);
    f.click("pushButtonParamSave");
    QVERIFY(readFile(path).contains("\"SharedSource\": \"data/model.bin\""));
    WindowFixture g;
    QVERIFY(g.w().openParameterList(path));
    // In memory the name is absolute again. The relative form exists in the file alone, so the
    // other code need not know where the list lies.
    QCOMPARE(g.w().parameterList().SharedSource, data);

    f.setShared(QStringLiteral("/elsewhere/model.bin"));
    f.click("pushButtonParamAdd");
    // No name is queued: the list already has a file, so this save rewrites list.plc and the next
    // check reads the new content.
    f.click("pushButtonParamSave");
    QVERIFY(readFile(path).contains("\"SharedSource\": \"/elsewhere/model.bin\""));
}

void TestMainWindowShell::textureNamesFollowSaveAs_data()
{
    // "@" stands for the scratch folder; the list was opened from @/old,
    // where its diffuse map lies beside it and its normal map below it.
    QTest::addColumn<QString>("saveAs");
    // The expected names follow one rule. A file in or below the new list's folder gets a relative
    // name, and one outside gets an absolute name instead of "../". From @/old/maps, for example,
    // skin_n.png lies beside the list, but skin.png lies above it.
    QTest::addColumn<QString>("diffuse");
    QTest::addColumn<QString>("normal");
    // In the same folder the names are not rebased, so even the backslash is kept. The row below
    // shows that a rebased name gets forward slashes.
    QTest::newRow("the same folder") << "@/old/copy.plc" << "skin.png" << "maps\\skin_n.png";
    QTest::newRow("the folder above") << "@/copy.plc" << "old/skin.png" << "old/maps/skin_n.png";
    QTest::newRow("a subfolder") << "@/old/maps/copy.plc" << "@/old/skin.png" << "skin_n.png";
    QTest::newRow("a sibling folder") << "@/new/copy.plc" << "@/old/skin.png" << "@/old/maps/skin_n.png";
}

void TestMainWindowShell::textureNamesFollowSaveAs()
{
    QFETCH(QString, saveAs);
    QFETCH(QString, diffuse);
    QFETCH(QString, normal);
    WindowFixture f;
    const QString root = f.appDir.path();
    // Puts the scratch folder in place of a leading "@": "@/old/skin.png" becomes root +
    // "/old/skin.png". Names without "@", such as "skin.png", come back unchanged.
    const auto at = [&root](QString text) { return text.startsWith(QLatin1Char('@')) ? root + text.mid(1) : text; };
    saveAs = at(saveAs);
    diffuse = at(diffuse);
    normal = at(normal);
    // All folders are made beforehand, because saving into a missing folder fails, as saveRefusals
    // shows.
    QVERIFY(QDir().mkpath(root + QStringLiteral("/old/maps")) && QDir().mkpath(root + QStringLiteral("/new")));
    const QString diffuseFile = root + QStringLiteral("/old/skin.png");
    const QString normalFile = root + QStringLiteral("/old/maps/skin_n.png");
    // Just the opening bytes of a PNG file. The test checks names and whether the files exist, not
    // their pixels. The length is given so that the count is plain despite the escapes.
    writeFile(diffuseFile, QByteArray("\x89PNG\r\n\x1a\n", 8));
    writeFile(normalFile, QByteArray("\x89PNG\r\n\x1a\n", 8));

    // A list as a Windows machine writes it: a backslash in a relative name.
    ParameterList original = sampleList();
    original.Materials[0].DiffuseMap = TextureMapInfo{QStringLiteral("skin.png"), 0};
    original.Materials[0].NormalMap = TextureMapInfo{QStringLiteral("maps\\skin_n.png"), -1};
    original.Materials[1].DiffuseMap = TextureMapInfo{QStringLiteral("/elsewhere/cloth.png"), -1};
    const QString opened = root + QStringLiteral("/old/list.plc");
    // Written directly by the writer and not through a window, so the names reach the file as they
    // are set here and the list looks like one from elsewhere.
    QVERIFY(plc::writeParameterList(opened, original, plc::PlcWriteOptions()));
    QVERIFY(f.w().openParameterList(opened));
    QCOMPARE(f.w().listFolder(), root + QStringLiteral("/old"));

    f.prompts.fileNames.enqueue(saveAs);
    f.get<QAction>("actionSaveParameterListAs")->trigger();
    QCOMPARE(f.digest(), QStringLiteral("Parameter list saved."));
    QCOMPARE(f.w().currentFile(), saveAs);
    QCOMPARE(f.w().listFolder(), QFileInfo(saveAs).absolutePath());
    const QByteArray text = readFile(saveAs);
    // Without a change of folder, Save As must act as a plain copy. Any tidying of the names would
    // show as a difference.
    if (QFileInfo(saveAs).absolutePath() == QFileInfo(opened).absolutePath())
        QCOMPARE(text, readFile(opened));  // byte for byte
    // Builds the text expected in the JSON file, where a backslash is written doubled:
    // maps\\skin_n.png stands for the name with a single backslash.
    const auto entry = [](const QString &name) {
        return "\"FileName\": \"" + QString(name).replace(QLatin1Char('\\'), QStringLiteral("\\\\")).toUtf8() + '"';
    };
    QVERIFY2(text.contains(entry(diffuse)), text.constData());
    QVERIFY2(text.contains(entry(normal)), text.constData());
    QVERIFY(text.contains(entry(QStringLiteral("/elsewhere/cloth.png"))));

    // The list in the first window after the save. The loop below compares it with what a new
    // window reads from that file.
    const ParameterList afterSave = f.w().parameterList();

    // Saving again to the same file changes nothing; saved once more into a
    // third folder, the names are rebased from the new file's folder.
    f.click("pushButtonParamSave");
    // Rebasing is stable: names already written for this folder must not be changed a second time.
    QCOMPARE(readFile(saveAs), text);
    // A folder that none of the rows saved into. Names such as "skin.png" merely copied from the
    // previous file would point to the wrong place from here.
    const QString third = root + QStringLiteral("/new/third/again.plc");
    QVERIFY(QDir().mkpath(QFileInfo(third).absolutePath()));
    f.prompts.fileNames.enqueue(third);
    f.get<QAction>("actionSaveParameterListAs")->trigger();
    QCOMPARE(f.w().currentFile(), third);

    // Opened again (a window of its own takes over the prompts), each name
    // names the file it named beside the old list, and the first window's
    // list already held what its file holds.
    for (const QString &path : {saveAs, third}) {
        WindowFixture g;
        QVERIFY(g.w().openParameterList(path));
        const std::vector<MaterialInfo> &materials = g.w().parameterList().Materials;
        // The written names may differ between the two files, so the test compares the full path
        // each one leads to from its own list's folder.
        QCOMPARE(resolvedTexturePath(materials[0].DiffuseMap->FileName, g.w().listFolder()), diffuseFile);
        QCOMPARE(resolvedTexturePath(materials[0].NormalMap->FileName, g.w().listFolder()), normalFile);
        QCOMPARE(materials[1].DiffuseMap->FileName, QStringLiteral("/elsewhere/cloth.png"));
        // Checked for the first file alone, since afterSave was taken before the list was saved to
        // the third folder.
        if (path == saveAs)
            QVERIFY(g.w().parameterList() == afterSave);
    }
    // The list refers to its textures, and saving it elsewhere must not move or remove them.
    QVERIFY(QFileInfo::exists(diffuseFile) && QFileInfo::exists(normalFile));
}

void TestMainWindowShell::saveRefusals()
{
    WindowFixture f;
    // With an empty list the information box is the one prompt, so the save dialog is not opened
    // at all.
    f.click("pushButtonParamSave");
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().kind, QStringLiteral("information"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Info"));
    QCOMPARE(f.prompts.last().text, QStringLiteral("There's nothing to be saved!"));

    f.setShared();
    f.click("pushButtonParamAdd");
    f.prompts.clear();
    f.click("pushButtonParamSave");  // dialog cancelled
    QCOMPARE(f.prompts.calls.size(), 1);
    // Cancelling the dialog leaves the list marked as unsaved, so a later close still asks.
    QVERIFY(!f.w().isListSaved());

    f.prompts.fileNames.enqueue(f.appDir.filePath(QStringLiteral("no/such/folder/list.plc")));
    f.click("pushButtonParamSave");
    QCOMPARE(f.prompts.last().kind, QStringLiteral("warning"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Error"));
    QVERIFY(f.prompts.last().text.startsWith(QStringLiteral("Failed to save file!")));
    QVERIFY(!f.w().isListSaved());
    // The last digest entry is still the one from adding the mesh, so neither the cancelled nor
    // the failed save reports anything there.
    QCOMPARE(f.digest(), QStringLiteral("Added mesh parameter set 0."));
}

void TestMainWindowShell::openList()
{
    WindowFixture f;
    const QString path = f.appDir.filePath(QStringLiteral("sample.plc"));
    QVERIFY(plc::writeParameterList(path, sampleList(), plc::PlcWriteOptions()));
    f.get<QPlainTextEdit>("plainTextEditDigest")->setPlainText(QStringLiteral("kept"));
    f.prompts.fileNames.enqueue(path);
    f.click("pushButtonParamOpen");
    QCOMPARE(f.prompts.last().kind, QStringLiteral("open"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Open PLC"));
    const ParameterList &list = f.w().parameterList();
    // Compares the whole list after writing and reading, including what computeDerivedCounts set,
    // not just the fields shown in the panel.
    QVERIFY(list == sampleList());
    QCOMPARE(f.items("comboBoxParamList"), QStringList{QStringLiteral("Body")});
    QCOMPARE(f.items("comboBoxMaterialList"), (QStringList{QStringLiteral("Skin"), QStringLiteral("Cloth")}));
    QCOMPARE(f.items("comboBoxSkeleton"), (QStringList{QStringLiteral("Hip"), QStringLiteral("Knee")}));
    QVERIFY(f.w().isListSaved());
    // The counts come from sampleList(): one mesh, two materials and two bones. The name is shown
    // without its folder.
    QCOMPARE(f.digest(), QStringLiteral("Parameter list opened: sample.plc (meshes: 1, materials: 2, bones: 2)."));
    // The panel takes the list's byte order at once.
    QVERIFY(f.get<QRadioButton>("radioButtonEndianBig")->isChecked());
    QCOMPARE(f.w().currentFile(), QFileInfo(path).absoluteFilePath());
    QCOMPARE(f.w().windowTitle(), QString::fromUtf8("sample.plc[*] \u2014 Quarrion"));
    QVERIFY(!f.w().isWindowModified());
    f.get<QRadioButton>("radioButtonEndian")->setChecked(true);

    // Opening again replaces the widgets' entries instead of adding to them.
    f.prompts.fileNames.enqueue(path);
    f.click("pushButtonParamOpen");
    QCOMPARE(f.items("comboBoxParamList"), QStringList{QStringLiteral("Body")});
    QCOMPARE(f.items("comboBoxSkeleton"), (QStringList{QStringLiteral("Hip"), QStringLiteral("Knee")}));

    // The loaded mesh goes into the panel with the list's byte order.
    f.click("pushButtonParamLoad");
    QVERIFY(f.get<QRadioButton>("radioButtonEndianBig")->isChecked());
    QCOMPARE(f.get<QSpinBox>("spinBoxVertexCount")->value(), 3);

    f.click("pushButtonParamOpen");  // cancelled
    QVERIFY(f.w().parameterList() == sampleList());
}

// The rows get further into the reading one after another: no file, no JSON, a JSON file of
// another kind, and then two files with the right "Document" whose content is refused with a
// different message.
void TestMainWindowShell::failedOpenKeepsEverything_data()
{
    QTest::addColumn<QByteArray>("content");  // empty: no such file
    QTest::addColumn<QString>("message");
    QTest::newRow("cannot open") << QByteArray() << "Cannot open file!";
    QTest::newRow("not json") << QByteArray("garbage") << "This is NOT a PLC file!";
    QTest::newRow("other document")
        << QByteArray("{\"Document\": \"Something else\"}") << "This is NOT a PLC file!";
    QTest::newRow("invalid parameter")
        << QByteArray("{\"Document\": \"Quarrion Parameter List Container\", \"Endianness\": \"little\"}")
        << "File contains invalid parameter!";
    // The first entries are well formed, but a list without a mesh and without a bone has nothing
    // to open and is refused.
    QTest::newRow("no mesh and no bone")
        << QByteArray("{\"Document\": \"Quarrion Parameter List Container\", \"Endianness\": \"Little\", "
                      "\"SharedSource\": \"a.bin\", \"MeshCount\": 0}")
        << "File contains invalid parameter!";
}

// Sets up a window with an opened list and an unsaved change on top, so that a partial replacement
// would be visible in the list, the three combo boxes, the digest or the saved state.
void TestMainWindowShell::failedOpenKeepsEverything()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    WindowFixture f;
    const QString good = f.appDir.filePath(QStringLiteral("good.plc"));
    QVERIFY(plc::writeParameterList(good, sampleList(), plc::PlcWriteOptions()));
    QVERIFY(f.w().openParameterList(good));
    f.setShared(QStringLiteral("/data/other.bin"));
    f.click("pushButtonParamAdd");  // unsaved change
    const ParameterList before = f.w().parameterList();
    const QStringList meshes = f.items("comboBoxParamList");
    const QStringList materials = f.items("comboBoxMaterialList");
    const QStringList bones = f.items("comboBoxSkeleton");
    const QString digest = f.digest();

    const QString bad = f.appDir.filePath(QStringLiteral("bad.plc"));
    // For the row without content no file is created, which gives the "cannot open" case.
    if (!content.isEmpty())
        writeFile(bad, content);
    f.prompts.clear();
    f.prompts.fileNames.enqueue(bad);
    f.click("pushButtonParamOpen");
    // The file is read and checked before the question about unsaved changes, so a bad file does
    // not make the user decide about saving. A good file brings the question as well, as
    // openAsksToSaveFirst shows.
    QCOMPARE(f.prompts.calls.size(), 2);  // the file dialog, then the error; no save question
    QCOMPARE(f.prompts.last().kind, QStringLiteral("warning"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Error"));
    // The first line is the fixed message. Whatever follows it is left unchecked.
    QCOMPARE(f.prompts.last().text.section(QLatin1Char('\n'), 0, 0), message);
    QVERIFY(f.w().parameterList() == before);
    QCOMPARE(f.items("comboBoxParamList"), meshes);
    QCOMPARE(f.items("comboBoxMaterialList"), materials);
    QCOMPARE(f.items("comboBoxSkeleton"), bones);
    QCOMPARE(f.digest(), digest);
    QVERIFY(!f.w().isListSaved());

    // Load, Edit and Delete still reach exactly the records shown.
    f.get<QComboBox>("comboBoxParamList")->setCurrentIndex(1);
    // Index 1 is the mesh added after the good list was opened. Combo index and list index must
    // still match after the failed attempt, or Load would fetch the wrong set.
    f.click("pushButtonParamLoad");
    QCOMPARE(f.digest(), QStringLiteral("Loaded mesh parameter set 1."));
    f.prompts.buttons.enqueue(Button::Yes);
    f.click("pushButtonMaterialDelete");
    // The sample list has two materials and one was deleted. The combo box must shrink along with
    // the list.
    QCOMPARE(f.w().parameterList().Materials.size(), size_t(1));
    QCOMPARE(f.items("comboBoxMaterialList").size(), 1);
}

void TestMainWindowShell::openAsksToSaveFirst()
{
    WindowFixture f;
    const QString path = f.appDir.filePath(QStringLiteral("other.plc"));
    QVERIFY(plc::writeParameterList(path, sampleList(), plc::PlcWriteOptions()));
    f.setShared();
    f.click("pushButtonParamAdd");
    const ParameterList unsaved = f.w().parameterList();

    // Yes, then the save dialog cancelled: nothing is replaced.
    f.prompts.clear();
    // The open dialog comes first and takes this name. The save dialog after the Yes then finds
    // the queue empty and counts as cancelled.
    f.prompts.fileNames.enqueue(path);
    f.prompts.buttons.enqueue(Button::Yes);
    f.click("pushButtonParamOpen");
    // The order is open, question, save. The file to open is chosen before the user is asked about
    // the unsaved changes.
    QCOMPARE(f.prompts.calls.size(), 3);
    QCOMPARE(f.prompts.calls[1].title, QStringLiteral("Notification"));
    QCOMPARE(f.prompts.calls[1].text, QStringLiteral("The parameter list has been modified. Would you like to save it?"));
    QCOMPARE(f.prompts.calls[2].kind, QStringLiteral("save"));
    QVERIFY(f.w().parameterList() == unsaved);
    QCOMPARE(f.items("comboBoxParamList"), QStringList{QStringLiteral("Mesh_0")});

    // Yes and saved: then opened.
    const QString saved = f.appDir.filePath(QStringLiteral("first.plc"));
    f.prompts.fileNames.enqueue(path);
    f.prompts.buttons.enqueue(Button::Yes);
    // Names are handed out in the order they were queued: the first goes to the open dialog and
    // this one to the save dialog. Swapped, the test would save over the file it wants to open.
    f.prompts.fileNames.enqueue(saved);
    f.click("pushButtonParamOpen");
    QVERIFY(QFile::exists(saved));
    QVERIFY(f.w().parameterList() == sampleList());

    // No: opened without saving; the opened list counts as saved.
    f.setShared();
    f.click("pushButtonParamAdd");
    f.prompts.clear();
    f.prompts.fileNames.enqueue(path);
    f.prompts.buttons.enqueue(Button::No);
    f.click("pushButtonParamOpen");
    // Two prompts, the open dialog and the question: No goes on without a save dialog.
    QCOMPARE(f.prompts.calls.size(), 2);
    QVERIFY(f.w().parameterList() == sampleList());
    QVERIFY(f.w().isListSaved());
}

void TestMainWindowShell::aboutBox()
{
    WindowFixture f;
    QWidget *first = nullptr;
    onNextModal([&first](QWidget *w) {
        first = w;
        QCOMPARE(w->windowTitle(), QStringLiteral("About"));
        // The dialog has no parent, so closing or destroying a main window does not take it along.
        QVERIFY(!w->parentWidget());
        qobject_cast<QDialog *>(w)->accept();
    });
    f.get<QAction>("actionAbout")->trigger();
    // Shows that the dialog appeared. Otherwise both pointers could stay null and the comparison
    // at the end would pass.
    QVERIFY(first);
    QWidget *second = nullptr;
    onNextModal([&second](QWidget *w) {
        second = w;
        qobject_cast<QDialog *>(w)->reject();
    });
    f.get<QAction>("actionAbout")->trigger();
    QCOMPARE(second, first);  // one dialog for the whole run
}

void TestMainWindowShell::dataReorganizer()
{
    // Looks for the tool among all top-level widgets of the application by class name. It has no
    // parent, so a search below the main window would not find it.
    auto reorganizers = [] {
        QList<QWidget *> found;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("DlgDataReorganizer"))
                found.append(w);
        return found;
    };
    WindowFixture f;
    // The tool is created on first use and not together with the main window.
    QVERIFY(reorganizers().isEmpty());
    f.w().show();
    f.get<QAction>("actionDataReorganizer")->trigger();
    QCOMPARE(reorganizers().size(), 1);
    QWidget *tool = reorganizers().front();
    QVERIFY(tool->isVisible());
    QVERIFY(!tool->parentWidget());
    QVERIFY(!tool->isModal());
    // A run reports what it wrote in the main window's digest panel.
    const QString data = f.appDir.filePath(QStringLiteral("table.bin"));
    // Two elements of two bytes, 01 02 and 03 04, are followed at address 4 by the indices 0 and
    // 1, one byte each. The length is given because the data contains a zero byte, at which a
    // plain string would end.
    writeFile(data, QByteArray("\x01\x02\x03\x04\x00\x01", 6));
    child<QLineEdit>(tool, "lineEditInput")->setText(data);
    child<QSpinBox>(tool, "spinBoxDataCount")->setValue(2);
    child<QSpinBox>(tool, "spinBoxElementSize")->setValue(2);
    child<QSpinBox>(tool, "spinBoxIndexCount")->setValue(2);
    child<QSpinBox>(tool, "spinBoxIndexAddress")->setValue(4);
    child<QPushButton>(tool, "pushButtonConvert")->click();
    // Guards the message as well: last() is asked for when there is a prompt, since the message
    // may be evaluated even if the check passes.
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.isEmpty() ? QString() : f.prompts.last().text));
    // Two indices times two bytes per element give the 4 bytes. The output goes beside the input,
    // with ".out" added to its full name.
    QCOMPARE(f.digest(), QStringLiteral("Reorganized 4 bytes into %1.").arg(QDir::toNativeSeparators(data + ".out")));
    tool->close();
    f.get<QAction>("actionDataReorganizer")->trigger();
    // Closing only hides the tool, so the second trigger must bring back the same object and not a
    // second window.
    QCOMPARE(reorganizers(), QList<QWidget *>{tool});  // the same window again
    QVERIFY(tool->isVisible());
    // The main window closes the tool explicitly, as there is no parent link to do it. A tool left
    // visible would stay behind after the program's window is gone.
    f.w().close();
    QVERIFY(!tool->isVisible());
    // Destroys the main window. The tool must go with it, although Qt's parent ownership does not
    // cover it here.
    f.window.reset();
    QVERIFY(reorganizers().isEmpty());
}

// Adds the files one at a time, so each step of the search is seen alone: nothing found gives an
// empty name, then the application folder is used, and finally the current folder wins over it.
void TestMainWindowShell::translationLookup()
{
    QTemporaryDir current;
    QTemporaryDir app;
    QVERIFY(findTranslationFile(current.path(), app.path()).isEmpty());
    QVERIFY(QDir(app.path()).mkpath(QStringLiteral("translations")));
    writeFile(app.filePath(QStringLiteral("translations/lang.qm")), "x");
    QCOMPARE(findTranslationFile(current.path(), app.path()), app.filePath(QStringLiteral("translations/lang.qm")));
    QVERIFY(QDir(current.path()).mkpath(QStringLiteral("translations")));
    // Both folders now have a file, so the result depends on the order of the search alone. The
    // content does not matter, as the lookup returns a path.
    writeFile(current.filePath(QStringLiteral("translations/lang.qm")), "y");
    QCOMPARE(findTranslationFile(current.path(), app.path()),
             current.filePath(QStringLiteral("translations/lang.qm")));
}

void TestMainWindowShell::builtInToolkitConfiguration()
{
    // Registers the resource file named "app" by hand. Resources linked in from a static library
    // are not registered by themselves, and the file below would then not be found.
    Q_INIT_RESOURCE(app);
    QFile conf(QStringLiteral(":/qt/etc/qt.conf"));
    QVERIFY(conf.open(QIODevice::ReadOnly | QIODevice::Text));
    // Text mode turns Windows line ends into plain ones, and trimming removes the final line
    // break, which would otherwise give an empty third entry.
    const QList<QByteArray> lines = conf.readAll().trimmed().split('\n');
    // The exact comparison also fails on added lines. The argument is meant for Qt's Windows
    // platform plugin, so on other platforms this test checks the content but not its effect.
    QCOMPARE(lines, (QList<QByteArray>{"[Platforms]", "WindowsArguments = dpiawareness=0"}));
}

// Provides main() with an application object and runs the private slots in the order of their
// declaration. The class is declared in a .cpp file, so its generated meta-object code has to be
// included below it.
QTEST_MAIN(TestMainWindowShell)
#include "test_mainwindow_shell.moc"
