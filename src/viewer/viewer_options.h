// The viewer's command line.
//
// The window starts the viewer with the preview file followed by view
// options, each a separate argument ("-pc", "-fn", "-dn", "-gf", "-dt", "-db",
// "-vc", "-nn"). Options and the file may come in any order; an unknown
// option is not an error but a warning, so a newer window can pass options an
// older viewer does not know.
#pragma once

#include "render/view_options.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace viewer {

struct ViewerArguments {
    QString File;
    ViewOptions View;
    std::optional<QString> Screenshot;  // "--screenshot FILE"
    QSize Size{800, 600};  // "--size WxH", the window or screenshot size
    bool Help = false;
    bool Version = false;
    QStringList Warnings;  // one line each, for stderr
};

struct ParseResult {
    ViewerArguments Arguments;
    QString Error;  // empty: parsed
    bool ok() const { return Error.isEmpty(); }
};

// The largest width and height "--size" accepts.
constexpr int kMaxImageSide = 8192;

// `arguments` without the program name.
ParseResult parseViewerArguments(const QStringList &arguments);

// "--size" text "WxH" (or "W*H"), each side 1 .. kMaxImageSide.
std::optional<QSize> parseSize(const QString &text);

// The text "--help" prints.
QString usageText(const QString &programName);

}  // namespace viewer
