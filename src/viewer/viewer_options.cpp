/*
 * Turns a list of argument strings into a file path, view switches and output settings, and
 * supplies the help text. A single pass over the list handles the program's own options itself and
 * hands what remains to a helper for the view switches; a word the helper does not know becomes a
 * warning. An error ends the pass at once, while warnings pile up in the result. No result carries
 * over from one call to the next, so main.cpp uses the same parser for its command line and for
 * reload requests.
 */
#include "viewer/viewer_options.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace viewer {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("ViewerOptions", text); }

// Applies one view option; false when `name` is not one.
bool applyViewOption(const QString &name, ViewOptions &view)
{
    if (name == QLatin1String("-pc")) {
        view.PointCloud = true;
    } else if (name == QLatin1String("-fn")) {
        // "-fn" and "-dn" each set both fields, so the later one wins: "-dn -fn" ends with face
        // normals and no normals drawn. The other switches just turn something on, and their order
        // does not matter.
        view.Normals = NormalSource::FaceNormals;
        view.DrawNormals = false;
    } else if (name == QLatin1String("-dn")) {
        view.Normals = NormalSource::FileNormals;
        view.DrawNormals = true;
    } else if (name == QLatin1String("-gf")) {
        view.FrontGrid = true;
    } else if (name == QLatin1String("-dt")) {
        view.DrawTangents = true;
    } else if (name == QLatin1String("-db")) {
        view.DrawBinormals = true;
    } else if (name == QLatin1String("-vc")) {
        view.VertexColors = true;
    } else if (name == QLatin1String("-nn")) {
        view.BoneNames = true;
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::optional<QSize> parseSize(const QString &text)
{
    // At most five digits per side, so toInt() cannot overflow. The anchors refuse trailing text:
    // " 640 x 480 " is accepted, "800x600px" is not.
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,5})\\s*[xX*]\\s*(\\d{1,5})\\s*$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int width = match.captured(1).toInt();
    const int height = match.captured(2).toInt();
    // Five digits still allow 0 and values up to 99999, so the range is checked here: "0x600" and
    // "8193x10" match the pattern but give no size.
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide)
        return std::nullopt;
    return QSize(width, height);
}

ParseResult parseViewerArguments(const QStringList &arguments)
{
    ParseResult result;
    ViewerArguments &out = result.Arguments;
    bool optionsEnded = false;

    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // A lone "-" is too short to be an option and counts as a file name. After "--" everything
        // does, which lets a file name begin with a dash.
        const bool isOption = !optionsEnded && argument.size() > 1 && argument.startsWith(QLatin1Char('-'));
        if (!isOption) {
            // The first file name is kept and later ones are reported. An empty argument leaves
            // the place open for the next.
            if (out.File.isEmpty())
                out.File = argument;
            else
                out.Warnings << tr("Ignoring the extra argument '%1'; the viewer shows one file.").arg(argument);
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h") ||
            argument == QLatin1String("-?")) {
            out.Help = true;
            continue;
        }
        if (argument == QLatin1String("--version")) {
            out.Version = true;
            continue;
        }

        // "--screenshot FILE", "--screenshot=FILE", "--size WxH", "--size=WxH".
        QString name = argument;
        std::optional<QString> inlineValue;
        if (argument.startsWith(QLatin1String("--"))) {
            const int equals = argument.indexOf(QLatin1Char('='));
            // Split at the first equals sign, so "--screenshot=a=b.png" has the value "a=b.png".
            // Options with a single dash are not split.
            if (equals > 0) {
                name = argument.left(equals);
                inlineValue = argument.mid(equals + 1);
            }
        }
        if (name == QLatin1String("--screenshot") || name == QLatin1String("--size")) {
            QString value;
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < arguments.size()) {
                // The next argument is the value whatever it looks like, and the increment keeps
                // the loop from reading it a second time.
                value = arguments[++i];
            } else {
                // Returns with what was parsed so far; callers have to test ok() before they use
                // the arguments.
                result.Error = tr("The option '%1' needs a value.").arg(name);
                return result;
            }
            if (name == QLatin1String("--screenshot")) {
                if (value.isEmpty()) {
                    result.Error = tr("The option '--screenshot' needs a file name.");
                    return result;
                }
                out.Screenshot = value;
            } else {
                const std::optional<QSize> size = parseSize(value);
                if (!size) {
                    result.Error = tr("The size '%1' is not WIDTHxHEIGHT with sides from 1 to %2.")
                                       .arg(value)
                                       .arg(kMaxImageSide);
                    return result;
                }
                // A repeated option replaces the earlier value, as it does for the screenshot
                // name.
                out.Size = *size;
            }
            continue;
        }

        // Passes the whole argument rather than the split name, so a warning about "--foo=1" shows
        // it as it was typed.
        if (!applyViewOption(argument, out.View))
            out.Warnings << tr("Ignoring the unknown option '%1'.").arg(argument);
    }

    // Neither request needs a file, so this comes before the check for a missing one.
    if (out.Help || out.Version)
        return result;
    if (out.File.isEmpty()) {
        result.Error = tr("No file to show.");
        return result;
    }
    return result;
}

QString usageText(const QString &programName)
{
    // The size named below repeats the default of ViewerArguments::Size, and the option list
    // mirrors applyViewOption; a change there has to be made here too.
    return tr("Usage: %1 FILE [OPTIONS]\n"
              "Shows a preview FBX file (any path; options may follow the file).\n"
              "\n"
              "View options:\n"
              "  -pc   points only (a point cloud)\n"
              "  -fn   shading from face normals; the file's normals are not shown\n"
              "  -dn   shading from the file's normals, drawn as short lines (blue)\n"
              "  -gf   front orthographic view with the texture layout grid\n"
              "  -dt   tangents drawn as short lines (red)\n"
              "  -db   binormals drawn as short lines (green)\n"
              "  -vc   vertex colours\n"
              "  -nn   bone names next to the joints\n"
              "Unknown options are ignored with a warning.\n"
              "\n"
              "Other options:\n"
              "  --screenshot FILE   render one frame to the PNG file FILE and exit\n"
              "  --size WxH          window or screenshot size (default 800x600)\n"
              "  --help              this text\n"
              "  --version           the program version\n"
              "\n"
              "Mouse: left drag orbits (pans in the -gf view), right or middle drag\n"
              "or Shift+left drag pans, the wheel zooms.\n"
              "Keys: F frames everything, R resets the view, W switches the wireframe,\n"
              "Esc closes.\n"
              "\n"
              "Exit status: 0 done, 1 the file cannot be read, 2 wrong usage,\n"
              "3 the screenshot cannot be rendered or written.\n")
        .arg(programName);
}

}  // namespace viewer
