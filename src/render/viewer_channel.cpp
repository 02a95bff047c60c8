/*
 * Frames a reload request as one tab-separated line, parses such a line back, and sends one over a
 * local socket. requestViewerReload builds on the path and the encoder and then waits for the
 * answer; the decoder shares nothing with them but the line format, so both directions must change
 * together.
 */
#include "render/viewer_channel.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace viewer {

QString viewerChannelPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(QStringLiteral("quarrion-viewer.socket"));
}

QByteArray encodeReloadRequest(const QString &file, const QStringList &options)
{
    QByteArray line = "reload";
    for (const QString &part : QStringList(file) + options) {
        line += '\t';
        line += part.toUtf8();
    }
    line += '\n';
    return line;
}

std::optional<QStringList> decodeReloadRequest(const QByteArray &line)
{
    // The size limit counts the closing LF as well.
    if (line.size() > kMaxRequestBytes || !line.endsWith('\n'))
        return std::nullopt;
    // "reload", "/a/b.x" and "-pc" joined by tabs come back as the list "/a/b.x", "-pc".
    const QList<QByteArray> parts = line.left(line.size() - 1).split('\t');
    if (parts.size() < 2 || parts.front() != "reload")
        return std::nullopt;
    QStringList out;
    for (int i = 1; i < parts.size(); ++i) {
        if (parts[i].contains('\n') || parts[i].contains('\0'))
            return std::nullopt;
        out << QString::fromUtf8(parts[i]);
    }
    if (out.front().isEmpty() || !QDir::isAbsolutePath(out.front()))
        return std::nullopt;
    return out;
}

bool requestViewerReload(const QString &file, const QStringList &options, int timeoutMs)
{
    const QString path = viewerChannelPath();
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs / 3))
        return false;
    socket.write(encodeReloadRequest(file, options));
    if (!socket.waitForBytesWritten(timeoutMs / 3))
        return false;
    QByteArray answer;
    // The answer may arrive in pieces, so reading goes on until an LF or 16 bytes.
    while (!answer.contains('\n') && answer.size() < 16) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
        answer += socket.readAll();
    }
    return answer.startsWith("ok\n");
}

}  // namespace viewer
