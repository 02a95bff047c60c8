// The list files and the sources: the actions are FileActions
// (file_actions.*); the window's entry points forward to it, and the window
// follows a list that was opened (its lists, the byte order, the title, the
// first mesh in the panel).
#include "app/mainwindow.h"
#include "app/file_actions.h"
#include "workspace/workspace.h"

#include "ui_mainwindow.h"

void MainWindow::on_actionOpen_triggered() { m_files->openSource(); }
void MainWindow::on_actionMultiSources_triggered() { m_files->chooseMultiSources(); }
void MainWindow::on_actionOpenParameterList_triggered() { m_files->openList(); }
void MainWindow::on_actionSaveParameterList_triggered() { m_files->save(); }
void MainWindow::on_actionSaveParameterListAs_triggered() { m_files->saveAs(); }
void MainWindow::on_pushButtonParamOpen_clicked() { m_files->openList(); }
void MainWindow::on_pushButtonParamSave_clicked() { m_files->save(); }

bool MainWindow::openParameterList(const QString &path) { return m_files->openList(path); }
bool MainWindow::saveParameterList() { return m_files->save(); }
bool MainWindow::saveParameterListAs() { return m_files->saveAs(); }
const QStringList &MainWindow::recentParameterLists() const { return m_files->recentFiles(); }
QString MainWindow::listFolder() const { return m_doc->listFolder(); }

void MainWindow::takeOpenedList()
{
    refillListWidgets();
    // The panel reads the list's data in the list's byte order.
    setEndianness(m_doc->list().IsBigEndian);
    updateWindowTitle();
    // The first mesh goes into the panel, so that the view shows something
    // at once, framed as a new mesh.
    if (!m_doc->list().MeshParamSets.empty()) {
        ui->comboBoxParamList->setCurrentIndex(0);
        m_workspace->frameNextResult();
        loadMeshIntoPanel(0);
    }
}

void MainWindow::refillListWidgets()
{
    showListNames();
    showBonesInDialog();
}
