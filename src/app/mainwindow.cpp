/*
 * Builds the main window around one document and hands that document, with the extraction engine
 * and the preferences where needed, to separate action groups. Each group gets a struct of
 * callbacks and reaches the window through them, to sync the draft, show a digest or reset a
 * dialog. Construction order matters: the form comes first, then the groups, then the preferences
 * file, and last the docks and computed fields that read the finished state. The preferences
 * dialog later repeats the same path for the unit divisor, from the preference through the engine
 * to the document. Closing first offers to save the list and then stores the layout.
 */
#include "app/mainwindow.h"

#include "app/computed_fields.h"

#include "app/panel_binder.h"
#include "app/print_actions.h"
#include "app/export_actions.h"
#include "app/preview_actions.h"
#include "app/file_actions.h"
#include "dialogs/dlg_multi_sources.h"
#include "app/skeleton_actions.h"
#include "app/source_frame_actions.h"
#include "widgets/prompter.h"
#include "dialogs/dlg_about.h"
#include "dialogs/dlg_bone_nodes.h"
#include "dialogs/dlg_material_groups.h"
#include "dialogs/dlg_preference.h"
#include "tools/dlg_data_reorganizer.h"
#include "ui_mainwindow.h"
#include "workspace/layout_finder_dialog.h"
#include "workspace/workspace.h"
#include "workspace/workspace_docks.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QScreen>
#include <QScrollArea>

#include <algorithm>

namespace {

// The widest line of the prints of normals, tangents and binormals: index,
// three components and the length.
constexpr const char *kWidestCommonLine = "1234567: -0.000000 -0.000000 -0.000000 -> 1.000000";

// Callers can join a file name directly to the result: "/opt/q" becomes "/opt/q/", and "/opt/q/"
// stays as it is. An empty string would become "/", the root, so the constructor replaces an empty
// folder with the executable's folder before calling this.
QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

}  // namespace

// The document is created in the initializer list because the binder and the action groups below
// take a reference to it. Their callbacks capture the window and read its members when called, so
// members such as m_workspace and m_appFolder may be filled in further down, but no callback that
// uses them may run before that.
MainWindow::MainWindow(const QString &applicationFolder, QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::MainWindow>()), m_doc(new LayoutDocument(this))
{
    // 1. The form: widgets, menus, initial selections, slots by name; the
    //    binder between the panel's fields and the document's draft.
    ui->setupUi(this);
    // Exit takes the same route as the window's close button, so closeEvent asks about unsaved
    // changes here too.
    connect(ui->actionExit, &QAction::triggered, this, &QWidget::close);
    m_binder = new PanelBinder(
        *ui, *m_doc,
        [this] {
            MaterialGroupDescription d;
            // The dialog is created on demand and can be missing; the description then keeps its
            // default values.
            if (m_materialGroupsDialog) {
                d.kind = m_materialGroupsDialog->materialGroupKind();
                // Each kind fills its own fields: ranges give the range ends and material ids, an
                // index stream gives one record. Without a record from the dialog, a zero INT32
                // record stands in, so indexRecord is set whenever the kind is kByIndex.
                if (d.kind == DlgMaterialGroups::kByRanges)
                    m_materialGroupsDialog->rangeGroups(d.rangeEnds, d.materialIds);
                else if (d.kind == DlgMaterialGroups::kByIndex)
                    d.indexRecord =
                        m_materialGroupsDialog->indexGroup().value_or(IndexStreamRecord{0, 0, IndexType::INT32});
            }
            return d;
        },
        this);
    // The list buttons: the records are the document's, the combo boxes follow.
    makeListActions();
    // The prints and the dump: the draft picks what they read, the listing
    // and the digest show what comes back.
    PrintView printView;
    printView.window = this;
    printView.syncDraft = [this] { m_binder->sync(); };
    // m_workspace is still null at this point; it is looked up when a print asks, which has to be
    // after step 7.
    printView.byteAddresses = [this] { return m_workspace->listingByteAddresses(); };
    printView.showListing = [this](QString listing, const QString &digest) {
        showListing(std::move(listing), digest);
    };
    printView.showDigest = [this](const QString &text) { ui->plainTextEditDigest->setPlainText(text); };
    m_prints = new PrintActions(*m_doc, m_engine, m_preferences, std::move(printView), this);
    // Export and Export from List: the group owns the actions; they sit in
    // the File menu after Multi Sources.
    ExportView exportView;
    exportView.window = this;
    exportView.syncDraft = [this] { m_binder->sync(); };
    exportView.showDigest = [this](const QString &text) { ui->plainTextEditDigest->setPlainText(text); };
    m_exports = new ExportActions(*m_doc, m_engine, std::move(exportView), this);
    // The sources, the list files and the recent lists.
    FileView fileView;
    fileView.window = this;
    // Passing false unlinks the skeleton from the bone dialog without deleting the list's bones.
    fileView.listReplacing = [this] { resetBoneDialog(false); };
    fileView.listReplaced = [this] { takeOpenedList(); };
    // An empty optional means the dialog was cancelled, which differs from an accepted dialog
    // whose paths are all empty.
    fileView.askMultiSources = [this](const ParameterList &list) -> std::optional<std::array<QString, kSourceCount>> {
        DlgMultiSources dialog(this);
        dialog.fillFrom(list);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        std::array<QString, kSourceCount> files;
        // The array is indexed by the numeric value of SourceKind, the same order setMultiSources
        // expects, so the enum has to run from 0 to kSourceCount - 1 without gaps.
        for (int kind = 0; kind < kSourceCount; ++kind)
            files[size_t(kind)] = dialog.sourcePath(static_cast<SourceKind>(kind));
        return files;
    };
    fileView.showDigest = [this](const QString &text) { ui->plainTextEditDigest->setPlainText(text); };
    // The path is worked out at call time because m_appFolder is not set until step 3.
    fileView.settingsReadPath = [this] { return viewerSettingsReadPath(m_appFolder); };
    fileView.settingsWritePath = [this] { return viewerSettingsWritePath(m_appFolder); };
    m_files = new FileActions(*m_doc, m_preferences, std::move(fileView), this);
    connect(m_doc, &LayoutDocument::fileNameChanged, this, [this] { updateWindowTitle(); });
    // File: the sources and the exports, then the list files, then Exit.
    const QList<QAction *> fileMenu = ui->menuFile->actions();
    // The positions refer to fileMenu, a copy taken before anything is inserted, so the second
    // insertion still finds its place after the first has grown the menu. With a menu of
    // separator, Exit the index is 0: sources and exports go before the separator, the list files
    // before Exit. Without a separator the index equals the size, value() gives null, and
    // insertActions then appends.
    const int firstSeparator = int(std::find_if(fileMenu.begin(), fileMenu.end(),
                                                [](const QAction *a) { return a->isSeparator(); }) -
                                   fileMenu.begin());
    ui->menuFile->insertActions(fileMenu.value(firstSeparator), m_files->sourceActions() + m_exports->actions());
    ui->menuFile->insertActions(fileMenu.value(firstSeparator + 1), m_files->listActions());
    // The previews start the Options menu.
    PreviewView previewView;
    previewView.window = this;
    previewView.syncDraft = [this] { m_binder->sync(); };
    previewView.choice = [this] { return m_binder->previewChoice(); };
    previewView.previewFile = [this] { return previewFile(); };
    previewView.launchViewer = [this](const QStringList &arguments) { launchViewer(arguments); };
    previewView.showDigest = [this](const QString &text) { ui->plainTextEditDigest->setPlainText(text); };
    m_previews = new PreviewActions(*m_doc, m_engine, m_preferences, std::move(previewView), this);
    // In an empty menu value(0) is null, which makes insertActions append instead.
    ui->menuOptions->insertActions(ui->menuOptions->actions().value(0), m_previews->actions());
    // Auto Bone Generation starts the Tools menu.
    SkeletonView skeletonView;
    skeletonView.window = this;
    skeletonView.dialogHoldsSkeleton = [this] { return boneDialogHoldsSkeleton(); };
    skeletonView.resetDialog = [this](bool deleteBones) { resetBoneDialog(deleteBones); };
    skeletonView.showBones = [this] { showBonesInDialog(); };
    skeletonView.showDigest = [this](const QString &text) { ui->plainTextEditDigest->setPlainText(text); };
    m_skeleton = new SkeletonActions(*m_doc, m_engine, std::move(skeletonView), this);
    ui->menuTools->insertActions(ui->menuTools->actions().value(0), m_skeleton->actions());
    // The prints are the Print menu; the dump follows the Data Reorganizer.
    ui->menuPrint->addActions(m_prints->printActions());
    ui->menuTools->addAction(m_prints->dumpAction());
    // The list's up axis and unit, after the previews.
    new SourceFrameActions(*m_doc, ui->menuOptions, ui->actionPreferences, this);
    connect(m_doc, &LayoutDocument::modifiedChanged, this, [this](bool modified) { setWindowModified(modified); });

    // 2. Positions are always part of a vertex set: shown partially checked,
    //    not clickable.
    ui->checkBoxPositions->setTristate(true);
    // A partially checked box still answers true to isChecked(), so code that asks whether
    // positions are on gets the right answer.
    ui->checkBoxPositions->setCheckState(Qt::PartiallyChecked);
    // This stops the mouse and the focus policy stops the keyboard, while the box keeps its
    // enabled look.
    ui->checkBoxPositions->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui->checkBoxPositions->setFocusPolicy(Qt::NoFocus);

    // 3. The application folder.
    m_appFolder = withSlash(applicationFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                        : applicationFolder);

    // 4. Preferences: defaults, then QRN.cfg.
    m_preferences = Preferences();
    // Needs m_appFolder from step 3, and has to come before the attribute states and the divisor,
    // which are taken from the values read here.
    readPreferences();

    // 5. Startup attribute states, then the rules they imply.
    applyStartupAttributeStates();
    // The rules are run explicitly because setChecked sends toggled only when the state really
    // changes; a box already in its startup state would trigger nothing.
    refreshVertexRules();
    refreshPolygonRules();

    // 6. The unit divisor; the engine keeps its own when the value is out of range.
    m_engine.setUnitDivisor(m_preferences.UnitDivisor);
    // The divisor is read back from the engine, not copied from the preference. When the
    // preference is out of range the engine keeps its own value, and the document has to work with
    // that same number.
    m_doc->setUnitDivisor(m_engine.unitDivisor());
    m_doc->setDefaultUnit(m_preferences.DefaultUnit);

    // 7. The workspace docks: live preview and hex view of the source.
    m_workspace = new CWorkspace(*m_doc, this);
    m_computedFields = new ComputedFieldEditor(*m_doc, this, computedFieldTable(), ui->comboBoxParamList);
    installFindLayout();
    connectListing();
    m_binder->sync();
    // The menus list the recent parameter lists; the fields explain themselves.
    m_files->readRecentFiles();
    applyToolTips();
    updateWindowTitle();
    // The listing shows a whole line of a vertex of three components and
    // its length, the widest common line, in the font it is shown in.
    QPlainTextEdit *listing = ui->plainTextEditDataInterpretation;
    // The width adds the text, the vertical scroll bar, the frame and the document margin on both
    // sides, and 2 spare pixels. For a text of 400, a bar of 17, a frame of 1 and a margin of 4
    // that is 400 + 17 + 2 + 8 + 2 = 429.
    const int line = listing->fontMetrics().horizontalAdvance(QLatin1String(kWidestCommonLine));
    listing->setMinimumWidth(line + listing->verticalScrollBar()->sizeHint().width() + 2 * listing->frameWidth() +
                             2 * int(listing->document()->documentMargin()) + 2);
    arrangeWindow();
}

// Defined here and not in the header because the unique_ptr members point to types the header only
// declares; deleting them needs the full definitions included above. Child objects such as m_doc
// go later, in the base class destructor.
MainWindow::~MainWindow() = default;

// Rows take three forms. A fixed row has kind 0 and the path of the field it edits, an address row
// has its SpanKind and an empty path, and the two counts at the top use -1 and -2 with an empty
// path. The paths name the first vertex set, VertexParamSets[0]. The widget pointers exist only
// after setupUi, so the table cannot be built earlier.
std::vector<ComputedField> MainWindow::computedFieldTable() const
{
    const auto fixed = [](QSpinBox *box, const char *path) { return ComputedField{box, 0, QLatin1String(path)}; };
    const auto address = [](QSpinBox *box, SpanKind kind) { return ComputedField{box, int(kind), QString()}; };
    return {
        {ui->spinBoxVertexCount, -1, QString()},
        {ui->spinBoxVertexIndexCount, -2, QString()},
        address(ui->spinBoxVertexIndexAddress, SpanKind::PolygonIndices),
        address(ui->spinBoxPositionAddress, SpanKind::Positions),
        address(ui->spinBoxNormalAddress, SpanKind::Normals),
        address(ui->spinBoxTexcoordAddress, SpanKind::Texcoords),
        address(ui->spinBoxTangentAddress, SpanKind::Tangents),
        address(ui->spinBoxBinormalAddress, SpanKind::Binormals),
        address(ui->spinBoxColorAddress, SpanKind::Colors),
        address(ui->spinBoxBlendWeightAddress, SpanKind::BlendWeights),
        address(ui->spinBoxBlendIndexAddress, SpanKind::BlendIndices),
        fixed(ui->spinBoxPositionStride, "VertexParamSets[0].PositionRec.Stride"),
        fixed(ui->spinBoxNormalStride, "VertexParamSets[0].NormalRec.Stride"),
        fixed(ui->spinBoxTangentStride, "VertexParamSets[0].TangentRec.Stride"),
        fixed(ui->spinBoxBinormalStride, "VertexParamSets[0].BinormalRec.Stride"),
        fixed(ui->spinBoxColorStride, "VertexParamSets[0].ColorRec.Stride"),
        fixed(ui->spinBoxBlendWeightStride, "VertexParamSets[0].BlendWeightRec.Stride"),
        fixed(ui->spinBoxBlendIndexStride, "VertexParamSets[0].BlendIndexRec.Stride"),
        fixed(ui->spinBoxRelativeAddress, "VertexParamSets[0].RelativeAddress"),
        fixed(ui->spinBoxBoundingBox, "VertexParamSets[0].BoundingBoxAddress"),
        fixed(ui->spinBoxSameStride, "VertexParamSets[0].Stride"),
        fixed(ui->spinBoxPerVertexBoneCount, "VertexParamSets[0].PerVertexBoneCount"),
        fixed(ui->spinBoxMappingBoneIndexAddress, "VertexParamSets[0].MappingBoneIndexRec.Address"),
        fixed(ui->spinBoxMappingBoneIndexCount, "VertexParamSets[0].MappingBoneIndexRec.Count"),
    };
}

void MainWindow::readPreferences()
{
    readPreferencesFile(preferencesReadPath(m_appFolder), m_preferences);
}

// The preferences are worded as "Disable", so each is negated: DisableVertexColor true leaves the
// colour box unchecked. Only the constructor runs this; accepting the preferences dialog does not
// call it, so the boxes of a running window keep what the user chose.
void MainWindow::applyStartupAttributeStates()
{
    // With normals or texture coordinates off, the tangent and binormal boxes are left as the form
    // set them, whatever the preference says.
    if (ui->checkBoxNormals->isChecked() && ui->checkBoxTexcoords->isChecked()) {
        ui->checkBoxTangents->setChecked(!m_preferences.DisableTangentBinormal);
        ui->checkBoxBinormals->setChecked(!m_preferences.DisableTangentBinormal);
    }
    ui->checkBoxColors->setChecked(!m_preferences.DisableVertexColor);
    ui->groupBoxSkinningInfo->setChecked(!m_preferences.DisableSkinningInfo);
    ui->groupBoxMappingBoneIndices->setChecked(!m_preferences.DisableSkinningInfo);
}

// Cancel gives an empty optional, while OK on an empty field gives an empty string, so callers can
// tell "no answer" from "no text".
std::optional<QString> MainWindow::askText(const QString &title, const QString &label, const QString &text)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(this, title, label, QLineEdit::Normal, text, &ok);
    if (!ok)
        return std::nullopt;
    return answer;
}

// ---- shell actions ------------------------------------------------------------

void MainWindow::setSharedSource(const QString &path) { m_files->setSharedSource(path); }

void MainWindow::setMultiSources(const std::array<QString, kSourceCount> &files)
{
    m_doc->setMultiSources(files);
}

int MainWindow::theoreticalVertexCount() const { return m_prints->theoreticalVertexCount(); }
void MainWindow::setTheoreticalVertexCount(int count) { m_prints->setTheoreticalVertexCount(count); }

// The ending is compared without regard to case, so "Car.PLC" opens as a list while "car.bin"
// becomes the source. The result of openParameterList is dropped because it reports a failure
// itself.
void MainWindow::takeStartArgument(const QString &argument)
{
    if (argument.endsWith(QLatin1String(".plc"), Qt::CaseInsensitive))
        openParameterList(argument);
    else
        setSharedSource(argument);
}

// The dialog works on copies of the values. Nothing in m_preferences, the engine or the document
// changes until it is accepted, and a cancel returns before the first write.
void MainWindow::on_actionPreferences_triggered()
{
    DlgPreference dialog(this);
    for (int option = 0; option < Preferences::kFlagCount; ++option)
        dialog.setPreferenceValue(option, m_preferences.flag(option).value_or(false) ? 1 : 0,
                                  DlgPreference::kFlagValue);
    dialog.setPreferenceValue(DlgPreference::kDivisorOption, m_preferences.UnitDivisor, DlgPreference::kInt32Value);
    // The dialog's number is the unit's enum value plus one, because 0 is taken for "no default
    // unit". A unit with enum value 2 is passed as 3 and comes back as 3 - 1 = 2; a returned 0
    // clears the optional.
    dialog.setPreferenceValue(DlgPreference::kUnitOption,
                              m_preferences.DefaultUnit ? static_cast<int>(*m_preferences.DefaultUnit) + 1 : 0,
                              DlgPreference::kInt32Value);
    if (dialog.exec() != QDialog::Accepted)
        return;

    for (int option = 0; option < Preferences::kFlagCount; ++option) {
        qint32 value = 0;
        // A flag is stored only when the dialog delivers a value for it; otherwise the earlier
        // setting stays. The divisor and the unit below follow the same rule.
        if (dialog.preferenceValue(option, value, DlgPreference::kFlagValue))
            m_preferences.setFlag(option, value != 0);
    }
    qint32 divisor = m_preferences.UnitDivisor;
    if (dialog.preferenceValue(DlgPreference::kDivisorOption, divisor, DlgPreference::kInt32Value))
        m_preferences.UnitDivisor = divisor;
    qint32 unit = 0;
    if (dialog.preferenceValue(DlgPreference::kUnitOption, unit, DlgPreference::kInt32Value))
        m_preferences.DefaultUnit =
            unit > 0 ? std::optional<SourceUnit>(static_cast<SourceUnit>(unit - 1)) : std::nullopt;
    // Same order as at startup: the engine decides first, then the document takes the divisor the
    // engine actually uses. m_preferences keeps the number as entered, even one the engine did not
    // accept.
    m_engine.setUnitDivisor(m_preferences.UnitDivisor);
    m_doc->setUnitDivisor(m_engine.unitDivisor());
    m_doc->setDefaultUnit(m_preferences.DefaultUnit);
    // A file that cannot be written is skipped without a message.
    writePreferencesFile(preferencesWritePath(m_appFolder), m_preferences);
}

void MainWindow::on_actionAbout_triggered()
{
    // Created on first use and kept for later calls; exec() blocks until the dialog is closed.
    if (!m_aboutDialog)
        m_aboutDialog = std::make_unique<DlgAbout>();
    m_aboutDialog->exec();
}

void MainWindow::on_actionDataReorganizer_triggered()
{
    // A top-level window of its own, kept until the main window goes.
    if (!m_reorganizer) {
        m_reorganizer = std::make_unique<DlgDataReorganizer>();
        // Set once, when the dialog is created. The listener captures the window, which owns the
        // dialog through m_reorganizer.
        m_reorganizer->setResultListener(
            [this](const QString &message) { ui->plainTextEditDigest->setPlainText(message); });
    }
    m_reorganizer->show();
    // show() does nothing for a window that is already visible, so raising and activating bring an
    // open one back to the front.
    m_reorganizer->raise();
    m_reorganizer->activateWindow();
}

// ---- closing --------------------------------------------------------------------

void MainWindow::setListSaved(bool saved)
{
    m_doc->setModified(!saved);
    // The modifiedChanged connection also sets this mark; the direct call makes it right even when
    // the document sends no signal.
    setWindowModified(!saved);
}

// The title shows the file name without its folder: "/data/car.plc" gives "car.plc[*] — Quarrion".
// The title is set before the modified state, since the mark can appear only where the title holds
// the placeholder.
void MainWindow::updateWindowTitle()
{
    // "[*]" shows as "*" while the window is marked modified.
    if (m_doc->fileName().isEmpty())
        setWindowTitle(tr("Quarrion - Vantor Edition") + QLatin1String("[*]"));
    else
        setWindowTitle(tr("%1[*] \u2014 Quarrion").arg(QFileInfo(m_doc->fileName()).fileName()));
    setWindowModified(!!m_doc->isModified());
}

bool MainWindow::askToSaveChanges() { return m_files->offerToSave(); }

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Cancel, or a save that was wanted and did not happen, keeps the window
    // and its list.
    if (!askToSaveChanges()) {
        event->ignore();
        return;
    }
    // The reorganizer has no parent, so it does not close along with this window; left open, it
    // would keep the application running after the main window is gone.
    if (m_reorganizer && m_reorganizer->isVisible())
        m_reorganizer->close();
    // Saved only once the close is certain, so a cancelled close leaves the stored layout
    // untouched.
    saveLayout();
    event->accept();
}
