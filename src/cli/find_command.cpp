/*
 * Turns the texts of a find command line into a layout scan and prints the result. The range, the
 * number of files and --top are checked first, so wrong usage ends with exit 2 before the source
 * is opened. The source is then opened once as a test, its size is held against the range, and the
 * scan runs on its path. The listing goes to standard output as JSON or a table, messages go to
 * stderr, and success is reported after a flush has worked.
 */
#include "cli/find_command.h"

#include "cli/cli_arguments.h"
#include "common/safe_output.h"
#include "find/layout_finder.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <optional>

#include <unistd.h>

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
    write(stderr, cli::commandUsage(*cli::findCommand(QStringLiteral("find"))));
    return kUsage;
}

}  // namespace

int runFindCommand(const FindCommandInput &input)
{
    QStringList files = input.positional;
    find::FindOptions options;
    options.bigEndian = input.bigEndian;
    if (input.rangeSet) {
        const std::optional<qint64> start = cli::parseAddress(input.rangeStartText);
        const std::optional<qint64> end = cli::parseAddress(input.rangeEndText);
        // Equal addresses pass: "0x10 16" reads as 16 and 16.
        if (!start || !end || *end < *start)
            return usage(tr("--range takes a start and an end address (decimal or 0x hexadecimal), start <= end."));
        options.start = *start;
        options.end = *end;
    }
    if (files.size() != 1)
        return usage(tr("find needs one source file."));
    options.top = 10;
    if (input.topSet) {
        const std::optional<qint64> top = cli::parseInteger(input.topText, 1, 1000000);
        if (!top)
            return usage(tr("--top takes a number from 1."));
        // The upper limit of 1000000 keeps this cast to int lossless.
        options.top = static_cast<int>(*top);
    }

    // The source must be a regular file: a FIFO, a folder or a device is
    // named for what it is ("x is a FIFO, not a regular file").
    const QString path = files.front();
    QString reason;
    // Opened as a test and closed at once; the scan below gets the path, not this descriptor.
    const int fd = safeio::openRegularForReading(path, &reason);
    if (fd < 0) {
        write(stderr, reason + QLatin1Char('\n'));
        return kFileError;
    }
    ::close(fd);
    // The end may equal the size: in a file of 100 bytes, 0 to 100 is accepted and 0 to 101 is
    // wrong usage.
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
    if (input.json)
        write(stdout, find::layoutJson(result, options.top, input.explain));
    else
        write(stdout, find::layoutTable(result, options.top) +
                          (input.explain ? find::layoutExplanation(result, options.top) : QString()));
    // A full disk or a closed pipe behind standard output is an error, not
    // a silent success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        write(stderr, tr("Cannot write the listing to standard output.") + QLatin1Char('\n'));
        return kFileError;
    }
    return kDone;
}
