// Opening and saving parameter list container files.
#include "app/mainwindow.h"
#include "workspace/workspace.h"

#include "app/file_types.h"
#include "widgets/prompter.h"
#include "app/viewer_launcher.h"
#include "dialogs/dlg_bone_nodes.h"
#include "dialogs/dlg_material_groups.h"
#include "model/texture_names.h"
#include "plc/plc_messages.h"
#include "plc/plc_reader.h"
#include "plc/plc_writer.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

namespace {

QString withDetail(const QString &text, const QString &detail)
{
    return detail.isEmpty() ? text : text + QLatin1Char('\n') + detail;
}

}  // namespace

constexpr const char *kRecentFilesKey = "RecentFiles/ParameterLists";

void MainWindow::on_actionOpenParameterList_triggered() { on_pushButtonParamOpen_clicked(); }
void MainWindow::on_actionSaveParameterList_triggered() { saveParameterList(); }
void MainWindow::on_actionSaveParameterListAs_triggered() { saveParameterListAs(); }

void MainWindow::on_pushButtonParamOpen_clicked()
{
    if (m_plcOpenFolder.isEmpty())
        m_plcOpenFolder = QDir::currentPath();
    const QString path = prompter().getOpenFileName(this, tr("Open PLC"), m_plcOpenFolder,
                                                    parameterListFileType().filter);
    if (path.isEmpty())
        return;
    m_plcOpenFolder = QFileInfo(path).absolutePath();
    m_doc->setFallbackFolder(m_plcOpenFolder);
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
    m_doc->replaceList(std::move(read), QFileInfo(path).absoluteFilePath());
    refillListWidgets();
    // The panel reads the list's data in the list's byte order.
    setEndianness(m_doc->list().IsBigEndian);
    updateWindowTitle();
    rememberRecentFile(m_doc->fileName());
    // The first mesh goes into the panel, so that the view shows something
    // at once, framed as a new mesh.
    if (!m_doc->list().MeshParamSets.empty()) {
        ui->comboBoxParamList->setCurrentIndex(0);
        m_workspace->frameNextResult();
        loadMeshIntoPanel(0);
    }
    // The list now equals the file.
    setListSaved(true);
    ui->plainTextEditDigest->setPlainText(
        tr("Parameter list opened: %1 (meshes: %2, materials: %3, bones: %4).")
            .arg(QFileInfo(path).fileName())
            .arg(m_doc->list().MeshParamSets.size())
            .arg(m_doc->list().Materials.size())
            .arg(m_doc->list().BoneNodeList.size()));
    return true;
}

void MainWindow::refillListWidgets()
{
    ui->comboBoxParamList->clear();
    for (const MeshParamSet &mesh : m_doc->list().MeshParamSets)
        ui->comboBoxParamList->addItem(mesh.MeshName);

    ui->comboBoxMaterialList->clear();
    for (const MaterialInfo &material : m_doc->list().Materials)
        ui->comboBoxMaterialList->addItem(material.MaterialName);
    syncMaterialNames();

    showBonesInDialog();
}

void MainWindow::on_pushButtonParamSave_clicked() { saveParameterList(); }

bool MainWindow::saveParameterList()
{
    if (m_doc->fileName().isEmpty())
        return saveParameterListAs();
    if (m_doc->list().MeshParamSets.empty() && m_doc->list().BoneNodeList.empty()) {
        prompter().information(this, tr("Info"), tr("There's nothing to be saved!"));
        return false;
    }
    return writeListTo(m_doc->fileName());
}

bool MainWindow::saveParameterListAs()
{
    if (m_doc->list().MeshParamSets.empty() && m_doc->list().BoneNodeList.empty()) {
        prompter().information(this, tr("Info"), tr("There's nothing to be saved!"));
        return false;
    }
    if (m_plcSaveFolder.isEmpty())
        m_plcSaveFolder = QDir::currentPath();
    const FileType type = parameterListFileType();
    const QString chosen = prompter().getSaveFileName(this, tr("Save PLC"), m_plcSaveFolder, type.filter);
    if (chosen.isEmpty())
        return false;
    // A name without an extension gets ".plc", so the Open dialog shows it.
    const QString path = withDefaultExtension(chosen, type.extension);
    if (path != chosen && QFileInfo::exists(path) && !confirmReplace(path))
        return false;
    m_plcSaveFolder = QFileInfo(path).absolutePath();
    return writeListTo(path);
}

QString MainWindow::listFolder() const
{
    return m_doc->fileName().isEmpty() ? m_plcOpenFolder : QFileInfo(m_doc->fileName()).absolutePath();
}

bool MainWindow::writeListTo(const QString &path)
{
    plc::PlcWriteOptions options = plc::writeOptionsFrom(m_preferences);
    // Names beside the list are written relative to it.
    options.ListFolder = QFileInfo(path).absolutePath();
    // Texture names are relative to the list's file; in another folder they
    // are rebased so that they name the same files. A list that has no file
    // yet keeps its names as they are.
    const QString textureFolder = m_doc->fileName().isEmpty() ? QString() : listFolder();
    options.TextureFolder = textureFolder;
    QString detail;
    // A list saved over one of its own sources would destroy the data.
    QStringList sources{m_doc->list().SharedSource};
    for (const QString &source : m_doc->list().SourceFiles)
        sources << source;
    if (!plc::writeParameterList(path, m_doc->list(), options, &detail, sources)) {
        prompter().warning(this, tr("Error"), withDetail(tr("Failed to save file!"), detail));
        return false;
    }
    ui->plainTextEditDigest->setPlainText(tr("Parameter list saved."));
    // The list's texture names now follow its new file, as the file holds them.
    m_doc->editList([&](ParameterList &list) { rebaseTextureNames(list, textureFolder, options.ListFolder); });
    m_doc->setFileName(QFileInfo(path).absoluteFilePath());
    updateWindowTitle();
    rememberRecentFile(m_doc->fileName());
    setListSaved(true);
    return true;
}

// ---- recent parameter lists ------------------------------------------------------

void MainWindow::readRecentFiles()
{
    const QString path = viewerSettingsReadPath(m_appFolder);
    m_recentFiles.clear();
    if (QFileInfo::exists(path)) {
        const QSettings ini(path, QSettings::IniFormat);
        for (const QString &name : ini.value(QLatin1String(kRecentFilesKey)).toStringList())
            if (!name.isEmpty() && !m_recentFiles.contains(name) && m_recentFiles.size() < kMaxRecentFiles)
                m_recentFiles.append(name);
    }
    refreshRecentFilesMenu();
}

void MainWindow::writeRecentFiles() const
{
    // The other keys of the file (the viewer's) stay as they are.
    QSettings ini(viewerSettingsWritePath(m_appFolder), QSettings::IniFormat);
    ini.setValue(QLatin1String(kRecentFilesKey), m_recentFiles);
    ini.sync();
}

void MainWindow::rememberRecentFile(const QString &path)
{
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
    while (m_recentFiles.size() > kMaxRecentFiles)
        m_recentFiles.removeLast();
    writeRecentFiles();
    refreshRecentFilesMenu();
}

void MainWindow::refreshRecentFilesMenu()
{
    QMenu *menu = ui->menuRecentParameterLists;
    // The entry being triggered may be among the old ones: they go later.
    for (QAction *old : menu->actions()) {
        menu->removeAction(old);
        old->deleteLater();
    }
    for (int i = 0; i < m_recentFiles.size(); ++i) {
        const QString path = m_recentFiles.at(i);
        QAction *action = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()));
        action->setToolTip(QDir::toNativeSeparators(path));
        action->setStatusTip(QString());
        QAction::connect(action, &QAction::triggered, this, [this, path] {
            if (!QFileInfo::exists(path)) {
                prompter().warning(this, tr("Error"), tr("Cannot open file!") + QLatin1Char('\n') +
                                                          QDir::toNativeSeparators(path));
                m_recentFiles.removeAll(path);
                writeRecentFiles();
                refreshRecentFilesMenu();
                return;
            }
            openParameterList(path);
        });
    }
    menu->setEnabled(!m_recentFiles.isEmpty());
}
