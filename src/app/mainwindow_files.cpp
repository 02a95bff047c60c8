// Opening and saving parameter list container files.
#include "app/mainwindow.h"

#include "app/prompter.h"
#include "dialogs/dlg_bone_nodes.h"
#include "dialogs/dlg_material_groups.h"
#include "plc/plc_messages.h"
#include "plc/plc_reader.h"
#include "plc/plc_writer.h"
#include "ui_mainwindow.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString withDetail(const QString &text, const QString &detail)
{
    return detail.isEmpty() ? text : text + QLatin1Char('\n') + detail;
}

}  // namespace

void MainWindow::on_pushButtonParamOpen_clicked()
{
    if (m_plcOpenFolder.isEmpty())
        m_plcOpenFolder = QDir::currentPath();
    const QString path = prompter().getOpenFileName(this, tr("Open PLC"), m_plcOpenFolder,
                                                    tr("Parameter List Container (*.plc)"));
    if (path.isEmpty())
        return;
    m_plcOpenFolder = QFileInfo(path).absolutePath();
    openParameterList(path);
}

bool MainWindow::openParameterList(const QString &path)
{
    // The file is read into a list of its own: a file that fails leaves the
    // current list and every widget as they were.
    ParameterList read;
    QString detail;
    const int result = plc::readParameterList(path, read, &detail);
    if (result != plc::ReadOk) {
        prompter().warning(this, tr("Error"), withDetail(plc::readResultMessage(result), detail));
        return false;
    }
    // Unsaved changes are offered for saving before they are replaced; a
    // save that was wanted but did not happen keeps the current list.
    if (!askToSaveChanges())
        return false;

    // The dialog lets go of the old skeleton before the list is replaced.
    resetBoneDialog(false);
    m_list = std::move(read);
    refillListWidgets();
    // The list now equals the file.
    m_isListSaved = true;
    return true;
}

void MainWindow::refillListWidgets()
{
    ui->comboBoxParamList->clear();
    for (const MeshParamSet &mesh : m_list.MeshParamSets)
        ui->comboBoxParamList->addItem(mesh.MeshName);

    ui->comboBoxMaterialList->clear();
    for (const MaterialInfo &material : m_list.Materials)
        ui->comboBoxMaterialList->addItem(material.MaterialName);
    syncMaterialNames();

    showBonesInDialog();
}

void MainWindow::on_pushButtonParamSave_clicked() { saveParameterList(); }

bool MainWindow::saveParameterList()
{
    if (m_list.MeshParamSets.empty() && m_list.BoneNodeList.empty()) {
        prompter().information(this, tr("Info"), tr("There's nothing to be saved!"));
        return false;
    }
    if (m_plcSaveFolder.isEmpty())
        m_plcSaveFolder = QDir::currentPath();
    const QString path = prompter().getSaveFileName(this, tr("Save PLC"), m_plcSaveFolder,
                                                    tr("Parameter List Container (*.plc)"));
    if (path.isEmpty())
        return false;
    m_plcSaveFolder = QFileInfo(path).absolutePath();

    QString detail;
    // A list saved over one of its own sources would destroy the data.
    QStringList sources{m_list.SharedSource};
    for (const QString &source : m_list.SourceFiles)
        sources << source;
    if (!plc::writeParameterList(path, m_list, plc::writeOptionsFrom(m_preferences), &detail, sources)) {
        prompter().warning(this, tr("Error"), withDetail(tr("Failed to save file!"), detail));
        return false;
    }
    ui->plainTextEditDigest->setPlainText(tr("Parameter list saved."));
    m_isListSaved = true;
    return true;
}
