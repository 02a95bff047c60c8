// The main window's actions: the data prints and the polygon index dump, the
// exports and previews and the skeleton tools; the groups own their actions.
//
// The prints and the dump are PrintActions (print_actions.*), the exports
// ExportActions (export_actions.*), the previews PreviewActions
// (preview_actions.*), the bone generation SkeletonActions
// (skeleton_actions.*); their slots here only forward. Every other action builds a parameter list (a one-mesh list
// composed from the panel, or the current list), checks it and only then
// hands it to the core. The window only shows what comes back.
#include "app/mainwindow.h"
#include "app/print_actions.h"
#include "app/export_actions.h"
#include "app/preview_actions.h"
#include "app/skeleton_actions.h"
#include "workspace/workspace.h"

#include "app/file_types.h"
#include "app/long_work.h"
#include "widgets/prompter.h"
#include "common/safe_output.h"
#include "extract/memory_estimate.h"
#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <climits>

namespace {

// Vertex colours belong to the mesh mode, and not to "Positions & Texcoords",
// which has no mode choice.
void refreshPreviewColors(Ui::MainWindow &ui)
{
    ui.checkBoxPreviewColors->setEnabled(ui.comboBoxPreviewAttributes->currentIndex() != PreviewChoice::PositionsTexcoords &&
                                         !ui.radioButtonPreviewPointCloud->isChecked());
}

// Listings of this many characters or more (some 50000 lines) are shown
// with several lines per text block.
constexpr int kGroupedListingSize = 2 << 20;
constexpr int kLinesPerBlock = 16;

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
    // What each line names is taken now, so that a click only looks it up.
    m_workspace->setListing(listing);
    m_listingLinesPerBlock = listing.size() >= kGroupedListingSize ? kLinesPerBlock : 1;
    if (m_listingLinesPerBlock > 1) {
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
void MainWindow::on_actionPreview_triggered() { m_previews->previewDraft(); }

// ---- exports and previews ----------------------------------------------------------

QString MainWindow::previewFile() const { return previewFilePath(m_appFolder); }

void MainWindow::launchViewer(const QStringList &extraArguments)
{
    m_viewerLauncher.launch(m_appFolder, previewFile(), extraArguments);
}

// Export and Export from List are ExportActions (export_actions.*).
void MainWindow::on_actionExport_triggered() { m_exports->exportDraft(); }
void MainWindow::on_actionExportFromList_triggered() { m_exports->exportList(); }

// The previews are PreviewActions (preview_actions.*).
void MainWindow::on_actionPreviewAll_triggered() { m_previews->previewList(); }
void MainWindow::on_pushButtonPreview_clicked() { m_previews->previewDraft(); }

void MainWindow::on_radioButtonPreviewMesh_toggled(bool) { refreshPreviewColors(*ui); }
void MainWindow::on_radioButtonPreviewPointCloud_toggled(bool) { refreshPreviewColors(*ui); }

void MainWindow::on_comboBoxPreviewAttributes_currentIndexChanged(int index)
{
    const bool modes = index != PreviewChoice::PositionsTexcoords;
    ui->radioButtonPreviewPointCloud->setEnabled(modes);
    ui->radioButtonPreviewMesh->setEnabled(modes);
    refreshPreviewColors(*ui);
}

// ---- skeleton tools -------------------------------------------------------------------

// Auto Bone Generation is SkeletonActions (skeleton_actions.*).
void MainWindow::on_actionAutoBoneGeneration_triggered() { m_skeleton->generateBones(); }

void MainWindow::on_actionPreviewSkeleton_triggered() { m_previews->previewSkeleton(); }
