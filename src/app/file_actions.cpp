/*
 * Opens, saves and re-opens parameter list files, and chooses the source files a list reads from.
 * Menu actions ask for a path through the prompter, then hand over to openList(path) or writeTo(),
 * which do the file work and report the outcome through the view. A list read from disk stays
 * local until the read has succeeded and unsaved changes are settled; only then does it replace
 * the document's list. Both ways end in the same bookkeeping: the document's file name, the recent
 * files and a cleared modified flag. The recent files are held in memory, mirrored to the settings
 * file and shown as menu entries that lead back into openList(path).
 */
#include "app/file_actions.h"

#include "app/action_support.h"
#include "app/file_types.h"
#include "model/preferences.h"
#include "model/texture_names.h"
#include "plc/plc_messages.h"
#include "plc/plc_reader.h"
#include "plc/plc_writer.h"
#include "widgets/prompter.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

namespace {

// QSettings splits the key at the slash, so the INI file holds ParameterLists in a RecentFiles
// section. With another key the names already saved there would no longer be found.
constexpr const char *kRecentFilesKey = "RecentFiles/ParameterLists";

QString withDetail(const QString &text, const QString &detail)
{
    return detail.isEmpty() ? text : text + QLatin1Char('\n') + detail;
}

// Both saves and the question about unsaved changes use this one test, so they agree on what
// counts as empty: a single mesh or a single bone node is enough to make a list worth writing.
bool holdsSomething(const ParameterList &list) { return !list.MeshParamSets.empty() || !list.BoneNodeList.empty(); }

}  // namespace

FileActions::FileActions(LayoutDocument &document, const Preferences &preferences, FileView view, QObject *parent)
    : QObject(parent), m_doc(document), m_preferences(preferences), m_view(std::move(view))
{
    m_open = makeWindowAction(this, "actionOpen", QT_TRANSLATE_NOOP("MainWindow", "Open (&O)"), "Ctrl+Shift+O");
    m_multiSources = makeWindowAction(this, "actionMultiSources", QT_TRANSLATE_NOOP("MainWindow", "Multi Sources (&M)"),
                                      "Ctrl+M");
    m_openList = makeWindowAction(this, "actionOpenParameterList",
                                  QT_TRANSLATE_NOOP("MainWindow", "Open Parameter List (&P)"), "Ctrl+O");
    m_save = makeWindowAction(this, "actionSaveParameterList",
                              QT_TRANSLATE_NOOP("MainWindow", "Save Parameter List (&S)"), "Ctrl+S");
    m_saveAs = makeWindowAction(this, "actionSaveParameterListAs",
                                QT_TRANSLATE_NOOP("MainWindow", "Save Parameter List As (&A)"), "Ctrl+Shift+S");
    // The menu belongs to the window, while its entries are created as children of this object in
    // refreshRecentMenu(). It starts disabled because it has no entries until the settings are
    // read or a list is opened or saved.
    m_recentMenu = new QMenu(windowText(QT_TRANSLATE_NOOP("MainWindow", "Recent Parameter Lists (&R)")), m_view.window);
    m_recentMenu->setObjectName(QStringLiteral("menuRecentParameterLists"));
    m_recentMenu->setEnabled(false);
    connect(m_open, &QAction::triggered, this, &FileActions::openSource);
    connect(m_multiSources, &QAction::triggered, this, &FileActions::chooseMultiSources);
    // openList is overloaded, so a bare member pointer would be ambiguous here; the lambda picks
    // the version that asks for a file.
    connect(m_openList, &QAction::triggered, this, [this] { openList(); });
    connect(m_save, &QAction::triggered, this, &FileActions::save);
    connect(m_saveAs, &QAction::triggered, this, &FileActions::saveAs);
}

// The submenu is represented by its menuAction(), so the caller can add it to a menu like the
// plain actions.
QList<QAction *> FileActions::listActions() const { return {m_openList, m_recentMenu->menuAction(), m_save, m_saveAs}; }

// ---- sources ---------------------------------------------------------------------

void FileActions::openSource()
{
    if (m_sourceOpenPath.isEmpty())
        m_sourceOpenPath = QDir::currentPath();
    const QString path = prompter().getOpenFileName(m_view.window, windowText("Open File"), m_sourceOpenPath,
                                                    windowText("All Files (*.*)"));
    if (path.isEmpty())
        return;
    // The whole file path is kept, not just its folder, so the next dialog starts from the file
    // chosen last.
    m_sourceOpenPath = QFileInfo(path).absoluteFilePath();
    setSharedSource(path);
}

void FileActions::setSharedSource(const QString &path)
{
    m_doc.setSharedSource(path);
    // Only the file name goes into the digest. Backslashes are tried when there is no forward
    // slash, and with neither cut stays -1, so mid(0) yields the whole text.
    int cut = path.lastIndexOf(QLatin1Char('/'));
    if (cut < 0)
        cut = path.lastIndexOf(QLatin1Char('\\'));
    m_view.showDigest(windowText("Shared source specified: %1").arg(path.mid(cut + 1)));
}

void FileActions::chooseMultiSources()
{
    // An empty optional means the dialog was cancelled, and the document's sources stay untouched.
    if (const std::optional<std::array<QString, kSourceCount>> files = m_view.askMultiSources(m_doc.list()))
        m_doc.setMultiSources(*files);
}

// ---- list files ------------------------------------------------------------------

void FileActions::setOpenFolder(const QString &folder)
{
    m_listOpenFolder = folder;
    // A list without a file resolves its texture names against it.
    m_doc.setFallbackFolder(folder);
}

void FileActions::openList()
{
    if (m_listOpenFolder.isEmpty())
        setOpenFolder(QDir::currentPath());
    const QString path = prompter().getOpenFileName(m_view.window, windowText("Open PLC"), m_listOpenFolder,
                                                    parameterListFileType().filter);
    if (path.isEmpty())
        return;
    // The folder is remembered before the read, so the dialog returns there even when the file
    // turns out to be unreadable.
    setOpenFolder(QFileInfo(path).absolutePath());
    openList(path);
}

bool FileActions::openList(const QString &path)
{
    // The file is read into a list of its own: a file that fails leaves the
    // current list and every widget as they were.
    ParameterList read;
    QString detail;
    const int result = plc::readParameterList(path, read, &detail);
    if (result != plc::ReadOk) {
        prompter().warning(m_view.window, windowText("Error"), withDetail(plc::readResultMessage(result), detail));
        return false;
    }
    // Unsaved changes are offered for saving before they are replaced; a
    // save that was wanted but did not happen keeps the current list.
    const QString saved = m_doc.fileName();
    // This question comes after the first read, so a file that cannot be read does not make the
    // user decide about unsaved changes.
    if (!offerToSave())
        return false;
    // Saving may have written the very file being opened: what it holds now
    // is what is opened.
    if (!saved.isEmpty() && !m_doc.isModified() && QFileInfo(saved) == QFileInfo(path)) {
        // The second read begins with an empty list, so nothing of the first read can remain
        // beside it. When the user answered No the modified flag is still set, and this step is
        // skipped.
        read = ParameterList();
        const int again = plc::readParameterList(path, read, &detail);
        if (again != plc::ReadOk) {
            prompter().warning(m_view.window, windowText("Error"), withDetail(plc::readResultMessage(again), detail));
            return false;
        }
    }

    // The order matters: listReplacing runs while the old list still exists, so the window can let
    // go of it, and listReplaced runs once the new one is in place. The modified flag is cleared
    // after both, so nothing done while the window refills leaves a freshly opened list marked as
    // changed.
    m_view.listReplacing();
    m_doc.replaceList(std::move(read), QFileInfo(path).absoluteFilePath());
    m_view.listReplaced();
    rememberRecentFile(m_doc.fileName());
    // The list now equals the file.
    m_doc.setModified(false);
    m_view.showDigest(windowText("Parameter list opened: %1 (meshes: %2, materials: %3, bones: %4).")
                          .arg(QFileInfo(path).fileName())
                          .arg(m_doc.list().MeshParamSets.size())
                          .arg(m_doc.list().Materials.size())
                          .arg(m_doc.list().BoneNodeList.size()));
    return true;
}

bool FileActions::save()
{
    // Without a file name saveAs() takes over, including the check for an empty list.
    if (m_doc.fileName().isEmpty())
        return saveAs();
    if (!holdsSomething(m_doc.list())) {
        prompter().information(m_view.window, windowText("Info"), windowText("There's nothing to be saved!"));
        return false;
    }
    return writeTo(m_doc.fileName());
}

bool FileActions::saveAs()
{
    if (!holdsSomething(m_doc.list())) {
        prompter().information(m_view.window, windowText("Info"), windowText("There's nothing to be saved!"));
        return false;
    }
    if (m_listSaveFolder.isEmpty())
        m_listSaveFolder = QDir::currentPath();
    const FileType type = parameterListFileType();
    const QString chosen = prompter().getSaveFileName(m_view.window, windowText("Save PLC"), m_listSaveFolder, type.filter);
    if (chosen.isEmpty())
        return false;
    // A name without an extension gets ".plc", so the Open dialog shows it.
    const QString path = withDefaultExtension(chosen, type.extension);
    // The dialog could ask only about the name it returned. If the user types "parts" and
    // "parts.plc" exists, that file has not been asked about yet, so the question is put here.
    if (path != chosen && QFileInfo::exists(path) && !confirmReplaceFile(m_view.window, path))
        return false;
    m_listSaveFolder = QFileInfo(path).absolutePath();
    return writeTo(path);
}

bool FileActions::offerToSave()
{
    // True tells the caller to go on: with nothing to lose the user is not asked.
    if (!holdsSomething(m_doc.list()) || !m_doc.isModified())
        return true;
    const QMessageBox::StandardButton answer = prompter().question(
        m_view.window, windowText("Notification"),
        windowText("The parameter list has been modified. Would you like to save it?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    // The result of save() becomes the answer, so a cancelled Save As or a failed write stops the
    // caller just as Cancel does.
    if (answer == QMessageBox::Yes)
        return save();
    // No lets the caller go on and drop the changes; Cancel gives false.
    return answer == QMessageBox::No;
}

// Writes the document's list to path and, on success, makes path its file. A failed write returns
// before the document is touched, so its names, file name and modified flag stay as they were.
bool FileActions::writeTo(const QString &path)
{
    plc::PlcWriteOptions options = plc::writeOptionsFrom(m_preferences);
    // Names beside the list are written relative to it.
    options.ListFolder = QFileInfo(path).absolutePath();
    // Texture names are relative to the list's file; in another folder they
    // are rebased so that they name the same files. A list that has no file
    // yet keeps its names as they are.
    const QString textureFolder = m_doc.fileName().isEmpty() ? QString() : m_doc.listFolder();
    // The old folder was read into textureFolder before the write because setFileName() below
    // changes the file the list belongs to, and the rebasing after the write still needs the old
    // folder.
    options.TextureFolder = textureFolder;
    QString detail;
    // A list saved over one of its own sources would destroy the data.
    if (!plc::writeParameterList(path, m_doc.list(), options, &detail, listSourceFiles(m_doc.list()))) {
        prompter().warning(m_view.window, windowText("Error"), withDetail(windowText("Failed to save file!"), detail));
        return false;
    }
    m_view.showDigest(windowText("Parameter list saved."));
    // The list's texture names now follow its new file, as the file holds them.
    m_doc.editList([&](ParameterList &list) { rebaseTextureNames(list, textureFolder, options.ListFolder); });
    // The file name follows the rebasing, and the modified flag is cleared last, because editing
    // the names would otherwise leave a list that was just saved marked as changed.
    m_doc.setFileName(QFileInfo(path).absoluteFilePath());
    rememberRecentFile(m_doc.fileName());
    m_doc.setModified(false);
    return true;
}

// ---- recent lists ----------------------------------------------------------------

void FileActions::readRecentFiles()
{
    const QString path = m_view.settingsReadPath();
    m_recentFiles.clear();
    if (QFileInfo::exists(path)) {
        const QSettings ini(path, QSettings::IniFormat);
        // Empty names and repeats are dropped and the first kMaxRecentFiles are taken, so a
        // settings file edited by hand cannot overfill the menu. The stored order is kept, latest
        // first.
        for (const QString &name : ini.value(QLatin1String(kRecentFilesKey)).toStringList())
            if (!name.isEmpty() && !m_recentFiles.contains(name) && m_recentFiles.size() < kMaxRecentFiles)
                m_recentFiles.append(name);
    }
    refreshRecentMenu();
}

void FileActions::writeRecentFiles() const
{
    // The other keys of the file (the viewer's) stay as they are.
    QSettings ini(m_view.settingsWritePath(), QSettings::IniFormat);
    ini.setValue(QLatin1String(kRecentFilesKey), m_recentFiles);
    // Written out at once, so the names do not depend on an orderly exit.
    ini.sync();
}

void FileActions::rememberRecentFile(const QString &path)
{
    // Removing before prepending moves a known name to the front instead of listing it twice. With
    // eight names stored, a ninth new one pushes out the oldest. Names are compared as text, and
    // the callers pass the document's file name, which is set from an absolute path.
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
    while (m_recentFiles.size() > kMaxRecentFiles)
        m_recentFiles.removeLast();
    writeRecentFiles();
    refreshRecentMenu();
}

void FileActions::refreshRecentMenu()
{
    // The entry being triggered may be among the old ones: they go later.
    for (QAction *old : m_recentMenu->actions()) {
        m_recentMenu->removeAction(old);
        // openList(path) may be running on a reference to the path held by this entry's handler,
        // and it still reads it after the menu is rebuilt. Deleting the action at once would take
        // that text away.
        old->deleteLater();
    }
    for (int i = 0; i < m_recentFiles.size(); ++i) {
        const QString path = m_recentFiles.at(i);
        // The entries are numbered from 1 and the ampersand makes the digit the shortcut key; with
        // at most eight entries one digit is enough. The tool tip holds the full path, since two
        // lists may share a file name.
        auto *action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()), this);
        action->setToolTip(QDir::toNativeSeparators(path));
        m_recentMenu->addAction(action);
        connect(action, &QAction::triggered, this, [this, path] {
            // A file that has gone is reported and taken off the list when it is chosen, not when
            // the menu is built.
            if (!QFileInfo::exists(path)) {
                prompter().warning(m_view.window, windowText("Error"),
                                   windowText("Cannot open file!") + QLatin1Char('\n') + QDir::toNativeSeparators(path));
                m_recentFiles.removeAll(path);
                writeRecentFiles();
                refreshRecentMenu();
                return;
            }
            openList(path);
        });
    }
    m_recentMenu->setEnabled(!m_recentFiles.isEmpty());
}
