// The running viewer's reload channel: a local socket in the user's own
// runtime folder (QStandardPaths::RuntimeLocation, which Qt keeps private to
// the user), accepting one request per connection:
//
//   "reload" TAB <absolute file> [TAB <option>]... LF
//
// The viewer reads the file with its own loader and options parser (exactly
// as from its command line) and answers "ok" LF when it now shows it, "no" LF
// otherwise. Nothing but a file to show can be asked for; a request longer
// than kMaxRequestBytes is refused.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace viewer {

constexpr int kMaxRequestBytes = 64 * 1024;

// The socket's full path; empty when the user has no runtime folder.
QString viewerChannelPath();

QByteArray encodeReloadRequest(const QString &file, const QStringList &options);
// The file and options of a complete request line; nothing when malformed.
std::optional<QStringList> decodeReloadRequest(const QByteArray &line);

// The window's side: asks a running viewer to show `file`; true only when it
// answered "ok" within `timeoutMs`.
bool requestViewerReload(const QString &file, const QStringList &options, int timeoutMs = 1500);

}  // namespace viewer
