// The main window's actions: the data prints and the polygon index dump, the
// exports and previews, the skeleton tools and the multi sources dialog.
//
// The prints and the dump are PrintActions (print_actions.*); their slots here
// only forward. Every other action builds a parameter list (a one-mesh list
// composed from the panel, or the current list), checks it and only then
// hands it to the core. The window only shows what comes back.
#include "app/mainwindow.h"
#include "app/print_actions.h"
#include "workspace/workspace.h"

#include "app/file_types.h"
#include "app/long_work.h"
#include "widgets/prompter.h"
#include "common/safe_output.h"
#include "dialogs/dlg_multi_sources.h"
#include "extract/memory_estimate.h"
#include "scene/winding_survey.h"
#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <climits>

namespace {

// The items of comboBoxPreviewAttributes, in form order.
enum PreviewAttribute {
    kPreviewPositions = 0,
    kPreviewNormals,
    kPreviewTexcoords,
    kPreviewPositionsTexcoords,
    kPreviewNormalsTangents,
    kPreviewNormalsBinormals,
    kPreviewTbn,
};

bool holdsBone(const std::vector<std::optional<BoneNode>> &bones)
{
    return std::any_of(bones.begin(), bones.end(), [](const std::optional<BoneNode> &b) { return b.has_value(); });
}

// Vertex colours belong to the mesh mode, and not to "Positions & Texcoords",
// which has no mode choice.
void refreshPreviewColors(Ui::MainWindow &ui)
{
    ui.checkBoxPreviewColors->setEnabled(ui.comboBoxPreviewAttributes->currentIndex() != kPreviewPositionsTexcoords &&
                                         !ui.radioButtonPreviewPointCloud->isChecked());
}

// Listings of this many characters or more (some 50000 lines) are shown
// with several lines per text block.
constexpr int kGroupedListingSize = 2 << 20;
constexpr int kLinesPerBlock = 16;

// The source files a list reads: no output may replace one of them.
QStringList listSources(const ParameterList &list)
{
    QStringList files{list.SharedSource};
    for (const QString &source : list.SourceFiles)
        files << source;
    return files;
}

// The text of a failed export: the write layer's reason when there is one.
QString exportFailedText(const QString &reason)
{
    // The reason goes under the message, on a line of its own.
    const QString failed = QCoreApplication::translate("MainWindow", "Export failed.");
    return reason.isEmpty() ? failed : failed + QLatin1Char('\n') + reason;
}

QString startFolder(QString &remembered)
{
    if (remembered.isEmpty())
        remembered = QDir::currentPath();
    return remembered;
}

}  // namespace

// ---- data prints (print_actions.cpp) ----------------------------------------------

void MainWindow::on_pushButtonPrintPositions_clicked() { m_prints->print(PrintAttribute::Positions); }
void MainWindow::on_pushButtonPrintNormals_clicked() { m_prints->print(PrintAttribute::Normals); }
void MainWindow::on_pushButtonPrintTantgents_clicked() { m_prints->print(PrintAttribute::Tangents); }
void MainWindow::on_pushButtonPrintBinormals_clicked() { m_prints->print(PrintAttribute::Binormals); }
void MainWindow::on_pushButtonPrintTexcoords_clicked() { m_prints->print(PrintAttribute::Texcoords); }
void MainWindow::on_pushButtonPrintColors_clicked() { m_prints->print(PrintAttribute::Colors); }
void MainWindow::on_pushButtonPrintBlendWeights_clicked() { m_prints->print(PrintAttribute::BlendWeights); }
void MainWindow::on_pushButtonPrintBlendIndices_clicked() { m_prints->print(PrintAttribute::BlendIndices); }
void MainWindow::on_pushButtonPrintVertexIndices_clicked() { m_prints->print(PrintAttribute::PolygonIndices); }
void MainWindow::on_actionDumpPolygonVertexIndices_triggered() { m_prints->dumpPolygonVertexIndices(); }

void MainWindow::showListing(QString listing, const QString &digest)
{
    // A text block per line costs the text document a few microseconds
    // each, seconds for a million lines. A long listing therefore puts
    // kLinesPerBlock lines into one block, breaking the lines inside it with
    // line separators: they show and copy as the same lines (toPlainText
    // gives the line breaks back), at a tenth of the cost.
    if (listing.size() >= kGroupedListingSize) {
        int line = 0;
        QChar *const end = listing.data() + listing.size();
        for (QChar *c = listing.data(); c != end; ++c)
            if (*c == QLatin1Char('\n') && ++line % kLinesPerBlock != 0)
                *c = QChar::LineSeparator;
    }
    // The whole text in one step, without repaints or undo steps in between.
    QPlainTextEdit *view = ui->plainTextEditDataInterpretation;
    view->setUpdatesEnabled(false);
    view->setUndoRedoEnabled(false);
    view->setPlainText(listing);
    view->setUpdatesEnabled(true);
    ui->plainTextEditDigest->setPlainText(digest);
}

// The menu entries of the prints and the preview: the same as their buttons.
void MainWindow::on_actionPrintPositions_triggered() { m_prints->print(PrintAttribute::Positions); }
void MainWindow::on_actionPrintNormals_triggered() { m_prints->print(PrintAttribute::Normals); }
void MainWindow::on_actionPrintTantgents_triggered() { m_prints->print(PrintAttribute::Tangents); }
void MainWindow::on_actionPrintBinormals_triggered() { m_prints->print(PrintAttribute::Binormals); }
void MainWindow::on_actionPrintTexcoords_triggered() { m_prints->print(PrintAttribute::Texcoords); }
void MainWindow::on_actionPrintColors_triggered() { m_prints->print(PrintAttribute::Colors); }
void MainWindow::on_actionPrintBlendWeights_triggered() { m_prints->print(PrintAttribute::BlendWeights); }
void MainWindow::on_actionPrintBlendIndices_triggered() { m_prints->print(PrintAttribute::BlendIndices); }
void MainWindow::on_actionPrintVertexIndices_triggered() { m_prints->print(PrintAttribute::PolygonIndices); }
void MainWindow::on_actionPreview_triggered() { ui->pushButtonPreview->click(); }

// ---- exports and previews ----------------------------------------------------------

QString MainWindow::previewFile() const { return previewFilePath(m_appFolder); }

void MainWindow::launchViewer(const QStringList &extraArguments)
{
    m_viewerLauncher.launch(m_appFolder, previewFile(), extraArguments);
}

CheckOptions MainWindow::panelCheckOptions(bool hideAll) const
{
    CheckOptions options;
    options.hideMesh = true;
    // A set number means something only while a set list is in use; the
    // number of a failing polygon set is shown as well as that of a vertex set.
    const bool noSetLists =
        ui->comboBoxPolygonParamSets->count() == 0 && ui->comboBoxVertexParamSets->count() == 0;
    options.hideVertexSet = hideAll || noSetLists;
    options.hideSet = hideAll || noSetLists;
    options.hideUV = hideAll || ui->comboBoxUVSets->count() == 0;
    return options;
}

CheckResult MainWindow::checkForExport(ParameterList list, const CheckOptions &options)
{
    // Memory first: the check decodes the polygons.
    if (QString shortfall = listMemoryShortfall(list); !shortfall.isEmpty()) {
        CheckFailure failure;
        failure.Message = std::move(shortfall);
        return CheckResult::failure(std::move(failure));
    }
    applyDefaultUnit(list, m_preferences);
    CheckResult checked = checkListForExport(m_engine, std::move(list), options);
    if (checked)
        checked.value().setListFolder(listFolder());
    return checked;
}

QString MainWindow::exportToFile(const CheckedList &checked, const ExportTarget &file)
{
    const QString overInput = safeio::outputOverInputReason(file.path, listSources(checked.list()));
    if (!overInput.isEmpty())
        return exportFailedText(overInput);
    QString reason;
    switch (exportInWindow(this, checked, file.path, file.format, SceneOptions(), &reason)) {
    case ExportRun::Written: {
        QString done = tr("Export done.") + QLatin1Char('\n') + QDir::toNativeSeparators(file.path);
        // Written as asked; what would show inside out is said beside it.
        for (const QString &warning : windingWarnings(surveyWinding(checked)))
            done += QLatin1Char('\n') + warning;
        return done;
    }
    case ExportRun::Cancelled: return tr("Cancelled.");
    case ExportRun::Failed: break;
    }
    return exportFailedText(reason);
}

// The Export dialogs: the export file types; the chosen filter decides the
// format, and a name without extension gets the filter's.
std::optional<MainWindow::ExportTarget> MainWindow::askExportTarget(QString &folder)
{
    // The dialog opens on the type chosen last.
    QString filter = m_exportFilter;
    QString path = prompter().getSaveFileName(this, tr("Export"), startFolder(folder), joinedExportFilters(), &filter);
    if (path.isEmpty())
        return std::nullopt;
    const ExportFileType &type = exportFileTypeForFilter(filter);
    const QString named = withDefaultExtension(path, type.type.extension);
    // The dialog asked about replacing the name it returned, not about the
    // one with the extension added.
    if (named != path && QFileInfo::exists(named) && !confirmReplace(named))
        return std::nullopt;
    folder = QFileInfo(named).absolutePath();
    m_exportFilter = filter;
    return ExportTarget{named, type.format};
}

bool MainWindow::confirmReplace(const QString &path)
{
    return prompter().question(this, tr("Notification"),
                               tr("%1 already exists. Would you like to replace it?")
                                   .arg(QDir::toNativeSeparators(path)),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void MainWindow::on_actionExport_triggered()
{
    const std::optional<ExportTarget> target = askExportTarget(m_exportFolder);
    if (!target)
        return;

    // The whole panel: all channels, the set lists, the list's sources,
    // skeleton and materials. A polygon part that cannot be composed has
    // been reported; the export then stops rather than write a file without
    // the mesh.
    OneMeshList composed = composeOneMeshListFromPanel();
    if (!composed.meshComposed)
        return;
    const CheckResult checked = checkForExport(std::move(composed.list), panelCheckOptions(false));
    ui->plainTextEditDigest->setPlainText(checked ? exportToFile(checked.value(), *target) : checked.message());
}

void MainWindow::on_actionExportFromList_triggered()
{
    if (!listNotEmpty(ui->comboBoxParamList->count(), tr("No mesh param in list!")))
        return;
    const std::optional<ExportTarget> target = askExportTarget(m_exportFromListFolder);
    if (!target)
        return;

    // The checks and the decoding write derived counts into the list they
    // run on; the list the user edits stays as it is.
    const CheckResult checked = checkForExport(m_doc->list(), CheckOptions());
    ui->plainTextEditDigest->setPlainText(checked ? exportToFile(checked.value(), *target) : checked.message());
}

void MainWindow::on_actionPreviewAll_triggered()
{
    if (!listNotEmpty(ui->comboBoxParamList->count(), tr("No mesh param in list!")))
        return;
    const CheckResult checked = checkForExport(m_doc->list(), CheckOptions());
    if (!checked) {
        ui->plainTextEditDigest->setPlainText(checked.message());
        return;
    }
    if (exportInWindow(this, checked.value(), previewFile(), SceneFormat::FbxText, SceneOptions()) == ExportRun::Written)
        launchViewer(QStringList());
}

bool MainWindow::previewAvailable(bool fromList, bool needNormal, bool needTex, bool needTangent,
                                  bool needBinormal, bool needColor)
{
    struct Need {
        bool needed;
        bool available;
        const char *setWord;    // "No %1 attribute in parameter set!"
        const char *panelWord;  // "%1 is disabled!"
    };
    QString missing;
    if (fromList && ui->comboBoxVertexParamSets->count() > 0) {
        const VertexSetAttributes &has = m_panelFlags.attributes;
        const Need needs[] = {
            {needNormal, has.normals, QT_TR_NOOP("normal"), nullptr},
            {needTex, has.texcoords, QT_TR_NOOP("texcoord"), nullptr},
            {needTangent, has.tangents, QT_TR_NOOP("tangent"), nullptr},
            {needBinormal, has.binormals, QT_TR_NOOP("binormal"), nullptr},
            {needColor, has.colors, QT_TR_NOOP("color"), nullptr},
        };
        for (const Need &n : needs)
            if (missing.isEmpty() && n.needed && !n.available)
                missing = tr("No %1 attribute in parameter set!").arg(tr(n.setWord));
    } else {
        const Need needs[] = {
            {needNormal, ui->checkBoxNormals->isChecked(), nullptr, QT_TR_NOOP("Normal")},
            {needTex, ui->checkBoxTexcoords->isChecked(), nullptr, QT_TR_NOOP("Texcoord")},
            {needTangent, ui->checkBoxTangents->isEnabled() && ui->checkBoxTangents->isChecked(), nullptr,
             QT_TR_NOOP("Tangent")},
            {needBinormal, ui->checkBoxBinormals->isEnabled() && ui->checkBoxBinormals->isChecked(), nullptr,
             QT_TR_NOOP("Binormal")},
            {needColor, ui->checkBoxColors->isChecked(), nullptr, QT_TR_NOOP("Color")},
        };
        for (const Need &n : needs)
            if (missing.isEmpty() && n.needed && !n.available)
                missing = tr("%1 is disabled!").arg(tr(n.panelWord));
    }
    if (missing.isEmpty())
        return true;
    prompter().information(this, tr("Notification"), missing);
    return false;
}

void MainWindow::on_pushButtonPreview_clicked()
{
    // 1. The choice. A disabled colour box asks for nothing.
    const bool pc = ui->radioButtonPreviewPointCloud->isEnabled() && ui->radioButtonPreviewPointCloud->isChecked();
    const bool colorsChosen = ui->checkBoxPreviewColors->isEnabled() && ui->checkBoxPreviewColors->isChecked();
    const bool dropMaterials = pc || colorsChosen;
    const int attr = ui->comboBoxPreviewAttributes->currentIndex();
    const bool fromList = ui->checkBoxReferenceFromList->isChecked();

    // 2. What the preview needs. Tangent and binormal layers are named after
    //    the first UV set, so they need texture coordinates too.
    const bool layout = attr == kPreviewTexcoords;
    const bool needNormal = attr != kPreviewPositions && attr != kPreviewTexcoords && attr != kPreviewPositionsTexcoords;
    const bool needTangent = attr == kPreviewNormalsTangents || attr == kPreviewTbn;
    const bool needBinormal = attr == kPreviewNormalsBinormals || attr == kPreviewTbn;
    const bool needTex =
        attr == kPreviewTexcoords || attr == kPreviewPositionsTexcoords || needTangent || needBinormal;
    const bool needColor = !pc && colorsChosen;

    // 3. Availability.
    if (!previewAvailable(fromList, needNormal, needTex, needTangent, needBinormal, needColor))
        return;

    // 4. The one-mesh list.
    ComposeOptions compose;
    compose.omitSkeleton = true;
    compose.omitPolygons = pc;
    compose.omitMaterialGroups = dropMaterials;
    compose.omitPositions = layout;
    compose.omitNormals = !needNormal;
    compose.omitTexcoords = !needTex;
    compose.omitTangents = !needTangent;
    compose.omitBinormals = !needBinormal;
    compose.omitColors = !needColor;
    compose.omitBlendWeights = true;
    compose.omitBlendIndices = true;
    compose.oneUVChannel = true;
    compose.widgetsOnly = !fromList;
    OneMeshList composed = composeOneMeshListFromPanel(compose);
    if (!composed.meshComposed)
        return;

    // 5. The checks.
    CheckOptions check = panelCheckOptions(!fromList);
    check.allowMissingRecords = layout;
    check.allowPartialTriangles = pc;
    const CheckResult checked = checkForExport(std::move(composed.list), check);
    if (!checked) {
        prompter().warning(this, tr("Error"), checked.message());
        return;
    }

    // 6. The file and the viewer.
    SceneOptions scene;
    scene.UVLayout = layout;
    scene.WithSkin = false;
    if (exportInWindow(this, checked.value(), previewFile(), SceneFormat::FbxText, scene) != ExportRun::Written)
        return;
    QStringList arguments;
    if (pc)
        arguments << QStringLiteral("-pc");
    arguments << (needNormal ? QStringLiteral("-dn") : QStringLiteral("-fn"));
    if (layout && needTex)
        arguments << QStringLiteral("-gf");
    if (needTangent)
        arguments << QStringLiteral("-dt");
    if (needBinormal)
        arguments << QStringLiteral("-db");
    if (needColor)
        arguments << QStringLiteral("-vc");
    launchViewer(arguments);
}

void MainWindow::on_radioButtonPreviewMesh_toggled(bool) { refreshPreviewColors(*ui); }
void MainWindow::on_radioButtonPreviewPointCloud_toggled(bool) { refreshPreviewColors(*ui); }

void MainWindow::on_comboBoxPreviewAttributes_currentIndexChanged(int index)
{
    const bool modes = index != kPreviewPositionsTexcoords;
    ui->radioButtonPreviewPointCloud->setEnabled(modes);
    ui->radioButtonPreviewMesh->setEnabled(modes);
    refreshPreviewColors(*ui);
}

// ---- skeleton tools -------------------------------------------------------------------

void MainWindow::on_actionAutoBoneGeneration_triggered()
{
    if (!listNotEmpty(ui->comboBoxParamList->count(), tr("No mesh param in list!")))
        return;
    if (boneDialogHoldsSkeleton() || holdsBone(m_doc->list().BoneNodeList)) {
        const QMessageBox::StandardButton answer =
            prompter().question(this, tr("Warning"), tr("A bone list already exists. Would you like to overwrite it?"),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
        resetBoneDialog(true);
    } else {
        resetBoneDialog(false);
    }

    if (const QString shortfall = listMemoryShortfall(m_doc->list()); !shortfall.isEmpty()) {
        prompter().information(this, tr("Error"), shortfall);
        return;
    }
    m_engine.reset();
    // The engine writes derived counts into the list it reads: a copy.
    ParameterList work = m_doc->list();
    m_engine.buildStatistics(work);
    const std::uint64_t generation = safeio::sourceChangeGeneration();
    std::uint32_t failedCheck = 0;
    std::optional<std::vector<std::optional<BoneNode>>> bones = m_engine.generateBones(work, &failedCheck);
    if (!bones) {
        QString text = tr("Failed to generate bone list!");
        // A skinned mesh that does not fit its files says where.
        if (failedCheck != 0)
            text += QLatin1Char('\n') +
                    composeCheckMessage(failedCheck, m_engine.errorLocation(), m_doc->list(), CheckOptions());
        prompter().information(this, tr("Error"), text);
        return;
    }
    if (safeio::sourceChangeGeneration() != generation) {
        prompter().information(this, tr("Error"), safeio::sourceChangedText());
        return;
    }
    m_doc->setBones(std::move(*bones));
    showBonesInDialog();
    ui->plainTextEditDigest->setPlainText(tr("Auto generated %1 bones.").arg(ui->comboBoxSkeleton->count()));
    setListSaved(false);
}

void MainWindow::on_actionPreviewSkeleton_triggered()
{
    if (ui->comboBoxSkeleton->count() == 0) {
        prompter().information(this, tr("Notification"), tr("No bones in list!"));
        return;
    }
    ParameterList skeleton;
    skeleton.BoneNodeList = m_doc->list().BoneNodeList;
    const CheckResult checked = checkSkeletonList(m_engine, std::move(skeleton));
    QString message;
    if (!checked)
        message = tr("Invalid skeleton parameters!");
    else if (m_engine.exportFbx(checked.value(), previewFile(), false, false))
        launchViewer(m_preferences.DisplayBoneNodeNames ? QStringList{QStringLiteral("-nn")} : QStringList());
    else
        message = tr("Failed to export FBX!");
    if (!message.isEmpty())
        ui->plainTextEditDigest->setPlainText(message);
}

// ---- multi sources -------------------------------------------------------------------------

void MainWindow::on_actionMultiSources_triggered()
{
    DlgMultiSources dialog(this);
    dialog.fillFrom(m_doc->list());
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::array<QString, kSourceCount> files;
    for (int kind = 0; kind < kSourceCount; ++kind)
        files[size_t(kind)] = dialog.sourcePath(static_cast<SourceKind>(kind));
    setMultiSources(files);
}
