// Reads a parameter list container (*.plc).
//
// The whole file is parsed and checked before anything is taken: on success
// `out` is replaced by the list read; on any failure `out` is left exactly as
// it was. Results (plc::ReadResult):
//   0  success
//   1  the file cannot be opened
//   2  not a container file: not JSON (including invalid UTF-8, nesting
//      deeper than json::kMaxDepth, a truncated text), larger than
//      plc::kMaxFileSize, no "Document" member or another "Document" text
//   5  the content breaks a rule; `errorDetail` names the member and the rule
#pragma once

#include "model/parameter_list.h"
#include "plc/plc_format.h"

#include <QByteArray>
#include <QString>

namespace plc {

int readParameterList(const QString &path, ParameterList &out, QString *errorDetail = nullptr);

// The same on text in memory; source names that are not absolute are
// resolved against `folder` (a "/" is added when it lacks one).
int parseParameterList(const QByteArray &text, const QString &folder, ParameterList &out,
                       QString *errorDetail = nullptr);

// True for a name with a drive ("C:...") or one that is absolute on this
// system ("/..."): such a name is used as it is.
bool isAbsoluteSourceName(const QString &name);
// A source name as read: unchanged when empty or absolute, otherwise
// appended to `folder`.
QString resolveSourceName(const QString &name, const QString &folder);

}  // namespace plc
