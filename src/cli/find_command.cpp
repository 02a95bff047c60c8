/*
 * Checks the words of a find request, runs the layout scan on one file and prints the result as a
 * table or as JSON. The checks go from the text of the options to those that need the file, so a
 * malformed option is reported before the file is looked at. Errors go to stderr and the result to
 * stdout, and the return value is the exit code of the program.
 */
#include "cli/find_command.h"

#include "find/layout_finder.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <optional>

namespace {

enum Exit : int { kDone = 0, kUsage = 2, kFileError = 3 };

QString tr(const char *text) { return QCoreApplication::translate("quarrion-cli", text); }

void write(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

int usage(const QString &message)
{
    write(stderr, message + QLatin1Char('\n'));
    write(stderr, tr("usage: find SOURCE [--big-endian] [--range START END] [--top N] [--json]\n"));
    return kUsage;
}

// A byte address: decimal, or hexadecimal with 0x.
std::optional<qint64> parseAddress(const QString &text)
{
    bool ok = false;
    qint64 value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toLongLong(&ok, 16);
    else
        value = text.toLongLong(&ok, 10);
    // Text that is no number or overflows clears ok, while "0x-5" parses well and gives -5, so
    // both tests are needed.
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

}  // namespace

int runFindCommand(const FindCommandInput &input)
{
    QStringList files = input.positional;
    find::FindOptions options;
    options.bigEndian = input.bigEndian;
    if (input.rangeSet) {
        // --range takes two values: the one the parser took and the next word.
        const int at = input.rawArguments.indexOf(QStringLiteral("--range"));
        // Both words after the option must exist. With "--range 0 64" at the end of the line, at +
        // 2 is the last index and still passes; with "--range 0" it is past the end.
        if (at < 0 || at + 2 >= input.rawArguments.size())
            return usage(tr("--range takes a start and an end address."));
        const QString startText = input.rawArguments.at(at + 1);
        const QString endText = input.rawArguments.at(at + 2);
        const std::optional<qint64> start = parseAddress(startText);
        const std::optional<qint64> end = parseAddress(endText);
        if (!start || !end || *end < *start)
            return usage(tr("--range takes a start and an end address (decimal or 0x hexadecimal), start <= end."));
        // The parser took END for a file name. It leaves the list before the files are counted, or
        // a correct call would seem to name two sources.
        const int endIndex = files.indexOf(endText);
        if (endIndex >= 0)
            files.removeAt(endIndex);
        options.start = *start;
        options.end = *end;
    }
    if (files.size() != 1)
        return usage(tr("find needs one source file."));
    options.top = 10;
    if (input.topSet) {
        bool ok = false;
        options.top = input.topText.toInt(&ok);
        if (!ok || options.top < 1)
            return usage(tr("--top takes a number from 1."));
    }

    const QString path = files.front();
    if (!QFileInfo(path).isFile()) {
        write(stderr, tr("Cannot open %1: No such file").arg(path) + QLatin1Char('\n'));
        return kFileError;
    }
    // END may equal the size: for a file of 100 bytes, 0 to 100 passes and 0 to 101 is refused.
    if (input.rangeSet && QFileInfo(path).size() < options.end)
        return usage(tr("The range %1 to %2 does not lie in the file (%3 bytes).")
                         .arg(options.start)
                         .arg(options.end)
                         .arg(QFileInfo(path).size()));
    const find::FindResult result = find::findLayout(path, options);
    if (!result.ok) {
        write(stderr, result.error + QLatin1Char('\n'));
        return kFileError;
    }
    write(stdout, input.json ? find::layoutJson(result, options.top) : find::layoutTable(result, options.top));
    return kDone;
}
