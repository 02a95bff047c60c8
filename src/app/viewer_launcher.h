// Starting the preview viewer on the preview file.
//
// The previews write one fixed file, "Preview.FBX", in the application folder
// (in the per-user cache folder when the application folder is not writable)
// and start a viewer program on it, detached: nothing waits for it and a
// viewer that does not start is not reported.
//
// Which viewer starts is a setting of the INI file "quarrion.ini", kept in
// the folder of QRN.cfg:
//
//   [Viewer]
//   Program=/usr/bin/other-viewer   ; a bare name is looked up on PATH, a
//                                   ; relative path is taken from the
//                                   ; application folder
//   Folder=/tmp                     ; optional working folder
//
// Without a program setting the default viewer starts: on Windows
// "ViewScene/ViewScene.exe" of the application folder, run in that folder on
// "../Preview.FBX"; elsewhere "quarrion-viewer" beside the executable, run in
// the application folder on the absolute path of the preview file. A viewer
// set by the user always gets the absolute path. The options follow the file
// as separate arguments; no shell is involved. When the default viewer is
// already running it is asked to show the file instead (its reload channel,
// render/viewer_channel.h), and no second window opens.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

struct ViewerCommand {
    QString program;
    QStringList arguments;
    QString folder;  // working folder
};

struct ViewerSettings {
    QString program;  // empty: the default viewer
    QString folder;   // empty: the default working folder
};

enum class ViewerPlatform { Windows, Other };

#ifdef Q_OS_WIN
constexpr ViewerPlatform kHostViewerPlatform = ViewerPlatform::Windows;
#else
constexpr ViewerPlatform kHostViewerPlatform = ViewerPlatform::Other;
#endif

constexpr const char *kViewerSettingsFileName = "quarrion.ini";
constexpr const char *kPreviewFileName = "Preview.FBX";

// The command that shows `previewFile` with the options `extra`, as described
// above. `applicationFolder` may end with "/" or not.
ViewerCommand composeViewerCommand(ViewerPlatform platform, const QString &applicationFolder,
                                   const QString &previewFile, const ViewerSettings &settings,
                                   const QStringList &extra);

// Where quarrion.ini is written: the folder of QRN.cfg.
QString viewerSettingsWritePath(const QString &applicationFolder);
// Where it is read: the write path when that file exists, else the file
// beside the executable.
QString viewerSettingsReadPath(const QString &applicationFolder);
// Keys Viewer/Program and Viewer/Folder of the read path; empty when absent.
ViewerSettings readViewerSettings(const QString &applicationFolder);

// The preview file: the application folder followed by "Preview.FBX" when
// that folder is writable, else the per-user cache folder (created when
// missing) followed by "Preview.FBX".
QString previewFilePath(const QString &applicationFolder);

class ViewerLauncher {
public:
    // Receives every start instead of the process start (tests record it).
    using Starter = std::function<void(const QString &program, const QStringList &arguments, const QString &folder)>;

    // The command showing `previewFile` for the current settings of `applicationFolder`.
    ViewerCommand command(const QString &applicationFolder, const QString &previewFile,
                          const QStringList &extra) const;
    // Starts the viewer detached (or hands the command to the starter).
    void launch(const QString &applicationFolder, const QString &previewFile, const QStringList &extra) const;

    // An empty starter restores the process start.
    void setStarter(Starter starter) { m_starter = std::move(starter); }

private:
    Starter m_starter;
};
