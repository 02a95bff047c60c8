#include "app/mainwindow.h"

#include "app/prompter.h"
#include "dialogs/dlg_about.h"
#include "dialogs/dlg_bone_nodes.h"
#include "dialogs/dlg_material_groups.h"
#include "dialogs/dlg_preference.h"
#include "tools/dlg_data_reorganizer.h"
#include "ui_mainwindow.h"
#include "workspace/layout_finder_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>

namespace {

QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

}  // namespace

MainWindow::MainWindow(const QString &applicationFolder, QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::MainWindow>())
{
    // 1. The form: widgets, menus, initial selections, slots by name.
    ui->setupUi(this);
    connect(ui->actionExit, &QAction::triggered, this, &QWidget::close);
    installLayoutFinder(*this);

    // 2. Positions are always part of a vertex set: shown partially checked,
    //    not clickable.
    ui->checkBoxPositions->setTristate(true);
    ui->checkBoxPositions->setCheckState(Qt::PartiallyChecked);
    ui->checkBoxPositions->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui->checkBoxPositions->setFocusPolicy(Qt::NoFocus);

    // 3. The application folder.
    m_appFolder = withSlash(applicationFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                        : applicationFolder);

    // 4. Preferences: defaults, then QRN.cfg.
    m_preferences = Preferences();
    readPreferences();

    // 5. Startup attribute states, then the rules they imply.
    applyStartupAttributeStates();
    refreshVertexRules();
    refreshPolygonRules();

    // 6. The unit divisor; the engine keeps its own when the value is out of range.
    m_engine.setUnitDivisor(m_preferences.UnitDivisor);
}

MainWindow::~MainWindow() = default;

void MainWindow::readPreferences()
{
    readPreferencesFile(preferencesReadPath(m_appFolder), m_preferences);
}

void MainWindow::applyStartupAttributeStates()
{
    if (ui->checkBoxNormals->isChecked() && ui->checkBoxTexcoords->isChecked()) {
        ui->checkBoxTangents->setChecked(!m_preferences.DisableTangentBinormal);
        ui->checkBoxBinormals->setChecked(!m_preferences.DisableTangentBinormal);
    }
    ui->checkBoxColors->setChecked(!m_preferences.DisableVertexColor);
    ui->groupBoxSkinningInfo->setChecked(!m_preferences.DisableSkinningInfo);
    ui->groupBoxMappingBoneIndices->setChecked(!m_preferences.DisableSkinningInfo);
}

std::optional<QString> MainWindow::askText(const QString &title, const QString &label, const QString &text)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(this, title, label, QLineEdit::Normal, text, &ok);
    if (!ok)
        return std::nullopt;
    return answer;
}

// ---- shell actions ------------------------------------------------------------

void MainWindow::setSharedSource(const QString &path)
{
    m_list.setIsMultiSource(false);
    for (QString &name : m_list.SourceFiles)
        name.clear();
    m_list.setSharedSource(path);
    int cut = path.lastIndexOf(QLatin1Char('/'));
    if (cut < 0)
        cut = path.lastIndexOf(QLatin1Char('\\'));
    ui->plainTextEditDigest->setPlainText(tr("Shared source specified: %1").arg(path.mid(cut + 1)));
}

void MainWindow::setMultiSources(const std::array<QString, kSourceCount> &files)
{
    m_list.setIsMultiSource(true);
    m_list.setSharedSource(QString());
    for (int kind = 0; kind < kSourceCount; ++kind)
        m_list.setSourceFile(static_cast<SourceKind>(kind), files[size_t(kind)]);
}

void MainWindow::takeStartArgument(const QString &argument)
{
    if (argument.endsWith(QLatin1String(".plc"), Qt::CaseInsensitive))
        openParameterList(argument);
    else
        setSharedSource(argument);
}

void MainWindow::on_actionOpen_triggered()
{
    if (m_sourceOpenPath.isEmpty())
        m_sourceOpenPath = QDir::currentPath();
    const QString path =
        prompter().getOpenFileName(this, tr("Open File"), m_sourceOpenPath, tr("All Files (*.*)"));
    if (path.isEmpty())
        return;
    m_sourceOpenPath = QFileInfo(path).absoluteFilePath();
    setSharedSource(path);
}

void MainWindow::on_actionPreferences_triggered()
{
    DlgPreference dialog(this);
    for (int option = 0; option < Preferences::kFlagCount; ++option)
        dialog.setPreferenceValue(option, m_preferences.flag(option).value_or(false) ? 1 : 0,
                                  DlgPreference::kFlagValue);
    dialog.setPreferenceValue(DlgPreference::kDivisorOption, m_preferences.UnitDivisor, DlgPreference::kInt32Value);
    if (dialog.exec() != QDialog::Accepted)
        return;

    for (int option = 0; option < Preferences::kFlagCount; ++option) {
        qint32 value = 0;
        if (dialog.preferenceValue(option, value, DlgPreference::kFlagValue))
            m_preferences.setFlag(option, value != 0);
    }
    qint32 divisor = m_preferences.UnitDivisor;
    if (dialog.preferenceValue(DlgPreference::kDivisorOption, divisor, DlgPreference::kInt32Value))
        m_preferences.UnitDivisor = divisor;
    m_engine.setUnitDivisor(m_preferences.UnitDivisor);
    // A file that cannot be written is skipped without a message.
    writePreferencesFile(preferencesWritePath(m_appFolder), m_preferences);
}

void MainWindow::on_actionAbout_triggered()
{
    if (!m_aboutDialog)
        m_aboutDialog = std::make_unique<DlgAbout>();
    m_aboutDialog->exec();
}

void MainWindow::on_actionDataReorganizer_triggered()
{
    // A top-level window of its own, kept until the main window goes.
    if (!m_reorganizer)
        m_reorganizer = std::make_unique<DlgDataReorganizer>();
    m_reorganizer->show();
    m_reorganizer->raise();
    m_reorganizer->activateWindow();
}

// ---- closing --------------------------------------------------------------------

bool MainWindow::askToSaveChanges()
{
    const bool hasContent = !m_list.MeshParamSets.empty() || !m_list.BoneNodeList.empty();
    if (!hasContent || m_isListSaved)
        return true;
    const QMessageBox::StandardButton answer =
        prompter().question(this, tr("Notification"),
                            tr("The parameter list has been modified. Would you like to save it?"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes)
        return saveParameterList();
    return true;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The window cannot refuse to close: a cancelled save closes it too.
    askToSaveChanges();
    if (m_reorganizer && m_reorganizer->isVisible())
        m_reorganizer->close();
    event->accept();
}
