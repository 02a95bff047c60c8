// quarrion-viewer: shows a preview FBX file.
//
//   quarrion-viewer FILE [-pc] [-fn|-dn] [-gf] [-dt] [-db] [-vc] [-nn]
//   quarrion-viewer FILE [view options] --screenshot OUT.png [--size WxH]
//
// Exit codes: 0 done, 1 the file cannot be read, 2 wrong usage, 3 no display
// or OpenGL, or the screenshot cannot be written.
#include "render/viewer_channel.h"
#include "viewer/viewer_options.h"
#include "viewer/viewer_scene.h"
#include "viewer/viewer_widget.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSaveFile>
#include <QSurfaceFormat>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <cstdlib>

namespace {

// main returns these values as the process status, and the help text in viewer_options.cpp spells
// them out for users, so both have to change together.
enum Exit : int { kDone = 0, kUnreadable = 1, kUsage = 2, kCannotRender = 3 };

constexpr char kProgram[] = "quarrion-viewer";

QString tr(const char *text) { return QCoreApplication::translate("quarrion-viewer", text); }

// Encodes the text in the 8-bit encoding of the locale and flushes at once, so a message is out
// before the next step begins, even when the stream is a pipe.
void writeTo(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

void errLine(const QString &text) { writeTo(stderr, QStringLiteral("%1: %2\n").arg(QLatin1String(kProgram), text)); }

// Without a display the platform plugin would abort the process; say why instead.
bool displayAvailable()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Tests just that a variable is set, not that a display server answers. QT_QPA_PLATFORM counts
    // as well, because a platform such as "offscreen" needs neither X nor Wayland.
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
           qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

int saveScreenshot(int argc, char **argv, const viewer::ViewerArguments &arguments, const viewer::ViewerScene &scene)
{
    // Must exist before renderOffscreen runs, since Qt's windowing and OpenGL classes rely on an
    // application object. No widgets are used here, so QGuiApplication is enough.
    QGuiApplication app(argc, argv);
    const viewer::OffscreenFrame frame = viewer::renderOffscreen(scene, arguments.View, arguments.Size);
    for (const QString &warning : frame.Warnings)
        errLine(warning);
    // A null image is the sign of failure, and the reason is then in Error. The warnings above are
    // printed in either case.
    if (frame.Image.isNull()) {
        errLine(frame.Error);
        return kCannotRender;
    }
    const QString &path = *arguments.Screenshot;
    // QSaveFile writes to a temporary file and replaces the target on commit, so an older picture
    // at this path survives a failed run.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        errLine(tr("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return kCannotRender;
    }
    // commit() is reached only after the PNG was encoded in full. If save() fails, the file object
    // is dropped without a commit and the target stays as it was.
    if (!frame.Image.save(&file, "PNG") || !file.commit()) {
        errLine(tr("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return kCannotRender;
    }
    return kDone;
}

// A request on the reload channel (render/viewer_channel.h): the file and
// options are taken exactly as from the command line.
bool reloadFrom(const QByteArray &line, viewer::ViewerWidget &widget)
{
    // The widget is not touched until the request has been decoded, parsed and loaded, so a false
    // return leaves the present scene on show.
    const std::optional<QStringList> request = viewer::decodeReloadRequest(line);
    if (!request)
        return false;
    const viewer::ParseResult parsed = viewer::parseViewerArguments(*request);
    // A request may only put another file into the window; one that asks for a screenshot, the
    // help text or the version is refused.
    if (!parsed.ok() || parsed.Arguments.Screenshot || parsed.Arguments.Help || parsed.Arguments.Version)
        return false;
    viewer::SceneLoad load = viewer::loadViewerScene(parsed.Arguments.File);
    if (!load.Scene) {
        errLine(load.Error);
        return false;
    }
    widget.showScene(std::move(*load.Scene), parsed.Arguments.View);
    widget.setWindowTitle(tr("%1 - Quarrion Viewer").arg(QFileInfo(parsed.Arguments.File).fileName()));
    // Restores a minimised window before raising it, so the new file comes into view.
    widget.showNormal();
    widget.raise();
    widget.activateWindow();
    return true;
}

// Listens on the reload channel unless another running viewer does.
void listenForReloads(QLocalServer &server, viewer::ViewerWidget &widget)
{
    const QString path = viewer::viewerChannelPath();
    if (path.isEmpty())
        return;
    // Set before listen(), because the access option takes effect when the socket is created.
    server.setSocketOptions(QLocalServer::UserAccessOption);
    // On Unix a viewer that crashed leaves its socket file behind, and listen() then fails just as
    // it does when another viewer is running. The probe tells the two apart: if nobody answers
    // within 200 ms, the leftover is removed and listening is tried once more. If that fails too,
    // this viewer runs without the channel.
    if (!server.listen(path)) {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(200))
            return;  // a live viewer keeps the channel
        QLocalServer::removeServer(path);
        if (!server.listen(path))
            return;
    }
    QObject::connect(&server, &QLocalServer::newConnection, &server, [&server, &widget] {
        // One signal may stand for several waiting connections, so the queue is emptied here.
        while (QLocalSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // Shared with the handler below, which keeps the buffer alive as long as the
            // connection exists. Each socket has its own, so requests of two clients do not mix.
            auto pending = std::make_shared<QByteArray>();
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, pending, &widget] {
                *pending += socket->readAll();
                // A request can arrive in pieces; reading goes on until a newline is there or the
                // size limit is passed. A line split over two reads is thus joined before it is
                // decoded.
                if (!pending->contains('\n') && pending->size() <= viewer::kMaxRequestBytes)
                    return;
                // The newline has to be the last byte. Text after it, or an overlong request
                // without one, is answered with "no" and reloadFrom is not called.
                const bool ok = pending->endsWith('\n') && reloadFrom(*pending, widget);
                pending->clear();
                socket->write(ok ? "ok\n" : "no\n");
                socket->flush();
                // Closes after the waiting reply has been sent; the disconnected signal then
                // deletes the socket. A client therefore gets one answer per connection.
                socket->disconnectFromServer();
            });
        }
    });
}

int showWindow(int argc, char **argv, const viewer::ViewerArguments &arguments, const viewer::ViewerScene &scene)
{
    QApplication app(argc, argv);
    viewer::ViewerWidget widget(scene, arguments.View);
    widget.setWindowTitle(tr("%1 - Quarrion Viewer").arg(QFileInfo(arguments.File).fileName()));
    widget.resize(arguments.Size);
    for (const QString &warning : widget.warnings())
        errLine(warning);
    // Declared after the widget, so it is destroyed first: its handlers hold a reference to the
    // widget.
    QLocalServer server;
    listenForReloads(server, widget);
    widget.show();
    return app.exec();
}

}  // namespace

int main(int argc, char **argv)
{
    // A file size limit (ulimit -f) makes a write fail with EFBIG, reported
    // as any write error, instead of killing the process without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    QStringList list;
    for (int i = 1; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    const viewer::ParseResult parsed = viewer::parseViewerArguments(list);
    const viewer::ViewerArguments &arguments = parsed.Arguments;
    if (!parsed.ok()) {
        errLine(parsed.Error);
        writeTo(stderr, tr("Try '%1 --help'.\n").arg(QLatin1String(kProgram)));
        return kUsage;
    }
    if (arguments.Help) {
        writeTo(stdout, viewer::usageText(QLatin1String(kProgram)));
        return kDone;
    }
    if (arguments.Version) {
        writeTo(stdout, QStringLiteral("%1 %2\n").arg(QLatin1String(kProgram), QLatin1String(QUARRION_VERSION)));
        return kDone;
    }
    for (const QString &warning : arguments.Warnings)
        errLine(warning);

    // The file is read before any window system is touched, so an unreadable
    // file gives its message even where nothing can be shown.
    const viewer::SceneLoad load = viewer::loadViewerScene(arguments.File);
    if (!load.Scene) {
        errLine(load.Error);
        return kUnreadable;
    }
    for (const QString &warning : load.Scene->Warnings)
        errLine(warning);

    if (!displayAvailable()) {
        errLine(tr("No display to show or render on (DISPLAY is not set); run it under an X server, for "
                   "example: xvfb-run -a %1 ...")
                    .arg(QLatin1String(kProgram)));
        return kCannotRender;
    }
    QCoreApplication::setApplicationName(QLatin1String(kProgram));
    QCoreApplication::setApplicationVersion(QLatin1String(QUARRION_VERSION));
    QSurfaceFormat format;
    format.setDepthBufferSize(24);
    format.setSamples(arguments.Screenshot ? 0 : 4);
    QSurfaceFormat::setDefaultFormat(format);

    if (arguments.Screenshot)
        return saveScreenshot(argc, argv, arguments, *load.Scene);
    return showWindow(argc, argv, arguments, *load.Scene);
}
