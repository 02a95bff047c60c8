// The viewer's command line.
//
// The window starts the viewer with the preview file followed by view
// options, each a separate argument ("-pc", "-fn", "-dn", "-gf", "-dt", "-db",
// "-vc", "-nn"). Options and the file may come in any order; an unknown
// option is not an error but a warning, so a newer window can pass options an
// older viewer does not know.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace viewer {

// Where the shading normals come from.
enum class NormalSource {
    Automatic,  // the file's normals where a mesh has them, else face normals
    FaceNormals,  // "-fn"
    FileNormals,  // "-dn" (the normals are drawn as well)
};

struct ViewOptions {
    bool PointCloud = false;  // "-pc": vertices as points, no faces
    NormalSource Normals = NormalSource::Automatic;
    bool DrawNormals = false;  // "-dn"
    bool FrontGrid = false;  // "-gf": front orthographic view with the layout grid
    bool DrawTangents = false;  // "-dt"
    bool DrawBinormals = false;  // "-db"
    bool VertexColors = false;  // "-vc"
    bool BoneNames = false;  // "-nn"
};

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
