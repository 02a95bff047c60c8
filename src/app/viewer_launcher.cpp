/*
 * Works out which viewer program shows the preview file, with which arguments and working folder,
 * and starts it detached. composeViewerCommand turns folder, file and settings into a command and
 * starts nothing, so it can be run for either platform on any host. ViewerLauncher reads the
 * settings anew on each call, so an edited INI file counts at the next preview. launch then offers
 * the command to the starter, to a running default viewer and to a new process, in that order, and
 * stops at the first that takes it.
 */
#include "app/viewer_launcher.h"

#include "model/preferences.h"
#include "render/viewer_channel.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

namespace {

// An empty folder stays empty: a slash added to it would turn "here" into the root folder.
QString withSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Both separators count on each platform, so "tools\view.exe" is not mistaken for a bare name.
bool hasFolderPart(const QString &path)
{
    return path.contains(QLatin1Char('/')) || path.contains(QLatin1Char('\\'));
}

// A relative path is taken from the application folder.
QString fromApplicationFolder(const QString &path, const QString &applicationFolder)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    // cleanPath folds the dots: "../tools/view" with the application folder "/opt/app" becomes
    // "/opt/tools/view".
    return QDir::cleanPath(withSlash(applicationFolder) + path);
}

bool folderWritable(const QString &folder)
{
    // An empty folder means the current one. It is tested as ".", because a QFileInfo with an
    // empty name is not a folder.
    const QFileInfo info(folder.isEmpty() ? QStringLiteral(".") : folder);
    return info.isDir() && info.isWritable();
}

}  // namespace

ViewerCommand composeViewerCommand(ViewerPlatform platform, const QString &applicationFolder,
                                   const QString &previewFile, const ViewerSettings &settings,
                                   const QStringList &extra)
{
    const QString app = withSlash(applicationFolder);
    // Resolved here against the caller's current folder, since the viewer may run in another one,
    // where a relative name would point elsewhere.
    const QString absolutePreview = QFileInfo(previewFile).absoluteFilePath();
    ViewerCommand command;

    if (!settings.program.isEmpty()) {
        // A bare name stays as it is, so the process start looks it up on PATH.
        command.program = hasFolderPart(settings.program) ? fromApplicationFolder(settings.program, app)
                                                           : settings.program;
        command.arguments << absolutePreview << extra;
        // The working folder in order of choice: the one set by the user, the folder of the
        // program, and for a bare name, whose place is not known here, the folder of the preview
        // file.
        if (!settings.folder.isEmpty())
            command.folder = fromApplicationFolder(settings.folder, app);
        else if (hasFolderPart(command.program))
            command.folder = QFileInfo(command.program).absolutePath();
        else
            command.folder = QFileInfo(absolutePreview).absolutePath();
        return command;
    }

    if (platform == ViewerPlatform::Windows) {
        const QString folder = app + QStringLiteral("ViewScene/");
        command.program = folder + QStringLiteral("ViewScene.exe");
        // The relative name reaches the file only while it lies in the
        // application folder, the parent of the working folder.
        const bool besideApplication =
            QFileInfo(previewFile).absoluteFilePath() == QFileInfo(app + QLatin1String(kPreviewFileName)).absoluteFilePath();
        command.arguments << (besideApplication ? QStringLiteral("../") + QLatin1String(kPreviewFileName)
                                                : absolutePreview)
                          << extra;
        command.folder = settings.folder.isEmpty() ? folder : fromApplicationFolder(settings.folder, app);
        return command;
    }

    command.program = app + QStringLiteral("quarrion-viewer");
    command.arguments << absolutePreview << extra;
    command.folder = settings.folder.isEmpty() ? app : fromApplicationFolder(settings.folder, app);
    return command;
}

QString viewerSettingsWritePath(const QString &applicationFolder)
{
    // preferencesWritePath names a file, and only its folder is kept.
    return QFileInfo(preferencesWritePath(applicationFolder)).absolutePath() + QLatin1Char('/') +
           QLatin1String(kViewerSettingsFileName);
}

QString viewerSettingsReadPath(const QString &applicationFolder)
{
    const QString written = viewerSettingsWritePath(applicationFolder);
    if (QFileInfo::exists(written))
        return written;
    return withSlash(applicationFolder.isEmpty() ? QStringLiteral(".") : applicationFolder) +
           QLatin1String(kViewerSettingsFileName);
}

ViewerSettings readViewerSettings(const QString &applicationFolder)
{
    ViewerSettings settings;
    const QString path = viewerSettingsReadPath(applicationFolder);
    if (!QFileInfo::exists(path))
        return settings;
    const QSettings ini(path, QSettings::IniFormat);
    // After trimmed() a value made of blanks counts as empty, which selects the default viewer or
    // the default folder.
    settings.program = ini.value(QStringLiteral("Viewer/Program")).toString().trimmed();
    settings.folder = ini.value(QStringLiteral("Viewer/Folder")).toString().trimmed();
    return settings;
}

QString previewFilePath(const QString &applicationFolder)
{
    if (folderWritable(applicationFolder))
        return withSlash(applicationFolder.isEmpty() ? QStringLiteral(".") : applicationFolder) +
               QLatin1String(kPreviewFileName);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // The cache folder may not exist yet; mkpath also succeeds when it does.
    QDir().mkpath(cache);
    return withSlash(cache) + QLatin1String(kPreviewFileName);
}

ViewerCommand ViewerLauncher::command(const QString &applicationFolder, const QString &previewFile,
                                      const QStringList &extra) const
{
    return composeViewerCommand(kHostViewerPlatform, applicationFolder, previewFile,
                                readViewerSettings(applicationFolder), extra);
}

void ViewerLauncher::launch(const QString &applicationFolder, const QString &previewFile,
                            const QStringList &extra) const
{
    const ViewerCommand c = command(applicationFolder, previewFile, extra);
    // A starter replaces the reload request as well as the process start, so a recorded launch
    // does not reach a viewer that happens to be running.
    if (m_starter) {
        m_starter(c.program, c.arguments, c.folder);
        return;
    }
    // A running default viewer shows the new file itself, so every Preview
    // does not open one more window.
    if (kHostViewerPlatform == ViewerPlatform::Other && readViewerSettings(applicationFolder).program.isEmpty() &&
        viewer::requestViewerReload(c.arguments.value(0), c.arguments.mid(1)))
        return;
    // The result is not examined: a viewer that does not start leaves the
    // written preview file and nothing else.
    QProcess::startDetached(c.program, c.arguments, c.folder);
}
