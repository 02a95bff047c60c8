// quarrion-cli: the engine from the command line, for batch work and tests.
//
// Every list command reads a parameter list, runs the same check the window
// runs for that action and then one core operation; `reorganize` drives the
// data reorganizer. Exit codes:
//   0 done, 1 the list or its data was refused, 2 wrong usage,
//   3 a file could not be opened, read or written, 130 interrupted (Ctrl+C:
//   the file being written is dropped and an old one stays as it was).
// Long work shows a progress line on stderr when stderr is a terminal.
#include "batch/batch_run.h"
#include "cli/cli_arguments.h"
#include "cli/find_command.h"
#include "cli/terminal_progress.h"
#include "common/safe_output.h"
#include "common/source_snapshot.h"
#include "extract/check_param_list.h"
#include "extract/checked_list.h"
#include "extract/memory_estimate.h"
#include "extract/mesh_extractor.h"
#include "extract/scene_export.h"
#include "inspect/data_print.h"
#include "model/list_views.h"
#include "model/preferences.h"
#include "plc/plc_messages.h"
#include "plc/plc_reader.h"
#include "plc/plc_writer.h"
#include "reorganize/data_reorganizer.h"
#include "scene/winding_survey.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <new>

#include <unistd.h>

namespace {

// Unscoped with int beneath, so the command methods return these values as int and main() hands
// them on as the process's exit code without a cast.
enum Exit : int { kDone = 0, kRefused = 1, kUsage = 2, kFileError = 3, kInterrupted = 130 };

// The count given to fwrite is taken from the UTF-8 bytes, because a QString counts UTF-16 units:
// "é" is one unit but two bytes, and the text's own length would cut the output short. The text
// goes through stdio's buffer, the same one print flushes and tests at its end.
void out(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

void err(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
}

void outLine(const QString &text) { out(text + QLatin1Char('\n')); }
void errLine(const QString &text) { err(text + QLatin1Char('\n')); }

// The command's arguments that name standard output (/dev/stdout), found
// before anything is written: a regular file behind it is replaced, and
// standard output then no longer leads to the path.
QStringList g_standardOutputArguments;

// Where an output argument's file goes: a regular file behind links
// (/dev/stdout redirected to a file) at its real place, so names written
// relative to the output's folder (textures) are relative to that folder.
QString outputPathFor(const QString &argument)
{
    // The result is for the writer alone. status() must still be given the argument as it was
    // typed, since that is the form g_standardOutputArguments holds.
    return safeio::isDirectOutput(argument) ? argument : safeio::resolvedOutputPath(argument);
}

// A command's closing line about the file it wrote: on standard output,
// unless that file is standard output, which then holds the file's bytes
// and nothing else.
void status(const QString &outputPath, const QString &text)
{
    // The match is by text against what run() collected from the command line. A path that
    // outputPathFor() has resolved need not match, and the closing line would then land among the
    // file's own bytes.
    if (g_standardOutputArguments.contains(outputPath))
        errLine(text);
    else
        outLine(text);
}

// Looks texts up under the context "quarrion-cli". Calls that spell out translate("MainWindow",
// ...) use that other context; a translation is found by context and source text together, so
// changing either one loses it.
QString tr(const char *text) { return QCoreApplication::translate("quarrion-cli", text); }

// The files an operation on `list` (read from `listPath`) reads: no output
// may be one of them.
QStringList inputFiles(const QString &listPath, const ParameterList &list)
{
    // The list file itself counts as an input. The shared source and the SourceFiles entries are
    // both added whichever mode the list is in, so the result may hold empty or repeated names.
    QStringList files{listPath, list.SharedSource};
    for (const QString &source : list.SourceFiles)
        files << source;
    return files;
}

// The reason the first source the list reads cannot be opened as a regular
// file, or empty.
QString unreadableSource(const ParameterList &list)
{
    QStringList sources;
    // Only the sources of the list's mode are tried. A shared source left over in a multi-source
    // list is not opened here and cannot become the reason for a failure.
    if (list.IsMultiSource) {
        for (const QString &source : list.SourceFiles)
            if (!source.isEmpty())
                sources << source;
    } else {
        sources << list.SharedSource;
    }
    for (const QString &source : sources) {
        QString reason;
        // Opening is the whole test: a descriptor that comes back is closed at once, and the first
        // failure ends the search.
        const int fd = safeio::openRegularForReading(source, &reason);
        if (fd < 0)
            return reason;
        ::close(fd);
    }
    return QString();
}

// Runs one command. run() picks the method, setUp() turns the shared options into members, and the
// command methods return exit codes after printing their own messages. The parsed arguments are
// held by reference and must outlive the object. One engine serves all steps of a command, so the
// unit divisor set at the start holds for its checks and its decoding alike.
class Tool {
public:
    explicit Tool(const cli::ParsedArguments &args) : m_args(args) {}

    int run();

private:
    int check(const QStringList &args);
    int print(const QStringList &args);
    int exportFbx(const QStringList &args);
    // check and export with --sources: one list, many files.
    int runOnSources(const QStringList &args, bool exporting);
    int dump(const QStringList &args);
    int bones(const QStringList &args);
    int convert(const QStringList &args);
    int reorganize(const QStringList &args);
    int findLayout(const QStringList &args);

    // The short form of wrong usage: a message and a pointer to --help, where commandUsage()
    // prints the command's whole usage. Returning the code lets a caller write "return
    // usage(...)"; setUp() drops it and returns false instead, which run() turns into the same
    // code.
    int usage(const QString &message)
    {
        errLine(message);
        errLine(tr("Try '%1 --help'.").arg(QCoreApplication::applicationName()));
        return kUsage;
    }
    bool setUp();
    int readList(const QString &path, ParameterList &list);
    int readExportTarget(const QString &path, std::optional<CheckedList> &target);
    std::optional<int> meshIndex(const ParameterList &list, bool required, int &exitCode);
    int writeList(const QString &path, const ParameterList &list, const plc::PlcWriteOptions &options,
                  const QStringList &inputs);
    // A refused check: a file error (3) with the system's reason when a source
    // cannot be read, else the refusal (1).
    int refused(const ParameterList &list, const QString &message);
    // A source changed while the command read it (3).
    bool sourceChanged() const { return safeio::sourceChangeGeneration() != m_generation; }
    int reportSourceChanged();

    // The command's usage, after a message: wrong usage (2).
    int commandUsage(const QString &message)
    {
        errLine(message);
        err(cli::commandUsage(*cli::findCommand(m_args.command)));
        return kUsage;
    }

    int wrongArguments() { return commandUsage(tr("Wrong arguments for %1.").arg(m_args.command)); }

    const cli::ParsedArguments &m_args;
    CMeshExtractor m_engine;
    // The source change counter as run() read it before the command started. sourceChanged()
    // compares it with the current value, so it must be set before the first source is read.
    std::uint64_t m_generation = 0;
    // --up and --unit: in place of the list's.
    std::optional<SourceUpAxis> m_up;
    std::optional<SourceUnit> m_unit;
    // The unit exports take for a list that states none (QRN.cfg).
    std::optional<SourceUnit> m_defaultUnit;
};

// The sources are tried only now, after a check has failed. Pass the list the check ran on, such
// as the single-mesh list or the print context, with --source already applied; with another list
// the files tried would not be those the check read, and the exit code could be the wrong one of 1
// and 3.
int Tool::refused(const ParameterList &list, const QString &message)
{
    const QString reason = unreadableSource(list);
    if (!reason.isEmpty()) {
        errLine(message + QLatin1Char('\n') + reason);
        return kFileError;
    }
    errLine(message);
    return kRefused;
}

int Tool::reportSourceChanged()
{
    errLine(safeio::sourceChangedText());
    return kFileError;
}

// Settles the unit divisor from three places, the later one winning: 4096, the preferences file,
// --unit-divisor. The default unit is kept apart from --unit because it may fill a gap in a list
// but must not replace what the list states. On false the message has already been printed.
bool Tool::setUp()
{
    double divisor = 4096.0;
    Preferences preferences;
    const QString folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    if (readPreferencesFile(preferencesReadPath(folder), preferences)) {
        divisor = preferences.UnitDivisor;
        m_defaultUnit = preferences.DefaultUnit;
    }
    if (m_args.has("up")) {
        // The position in the name list becomes the enum value through the cast below, so the
        // names must stand in the order of the enum. Upper-casing the text makes "z" and "Z" the
        // same.
        const int up = sourceUpAxisNames().indexOf(m_args.value("up").toUpper());
        if (up < 0) {
            usage(tr("--up takes y or z."));
            return false;
        }
        m_up = static_cast<SourceUpAxis>(up);
    }
    if (m_args.has("unit")) {
        // Position and enum value go together here as well, but the text is compared as typed, so
        // letter case counts.
        const int unit = sourceUnitNames().indexOf(m_args.value("unit"));
        if (unit < 0) {
            usage(tr("--unit takes m, cm, mm or in."));
            return false;
        }
        m_unit = static_cast<SourceUnit>(unit);
    }
    if (m_args.has("unit-divisor")) {
        bool ok = false;
        divisor = m_args.value("unit-divisor").toDouble(&ok);
        // The engine decides the range. A refused value is wrong usage here because the user typed
        // it for this run; a refused value from the preferences falls back to 4096 further down.
        if (!ok || !m_engine.setUnitDivisor(divisor)) {
            usage(tr("The unit divisor must be a number from 1 to 65536."));
            return false;
        }
        return true;
    }
    // Reached without --unit-divisor. A preferences value the engine refuses is replaced without a
    // message, so the settings file alone does not stop a command.
    if (!m_engine.setUnitDivisor(divisor))
        m_engine.setUnitDivisor(4096.0);
    return true;
}

// The options are laid over the list in memory right after reading, so whatever a command later
// checks, decodes or writes is the list with --source, --up and --unit applied. Use `list` only
// when the result is kDone; on any other code the message has been printed and the caller just
// returns it.
int Tool::readList(const QString &path, ParameterList &list)
{
    QString detail;
    const int result = plc::readParameterList(path, list, &detail);
    if (result == plc::ReadOk) {
        // Made absolute against the working directory, where the user typed it, so that no later
        // step can take it as relative to the list's folder.
        if (m_args.has("source"))
            useSharedSource(list, QFileInfo(m_args.value("source")).absoluteFilePath());
        if (m_up)
            list.UpAxis = *m_up;
        if (m_unit)
            list.Unit = *m_unit;
        return kDone;
    }
    QString message = plc::readResultMessage(result);
    if (!detail.isEmpty())
        message += QStringLiteral("\n") + detail;
    errLine(QStringLiteral("%1: %2").arg(path, message));
    // Only a list that cannot be opened is a file error (3); every other read failure concerns the
    // contents and is a refusal (1).
    return result == plc::ReadCannotOpen ? kFileError : kRefused;
}

// Answers through two channels. With an index, exitCode is left alone. Without --mesh and with
// `required` false, the result is nullopt and exitCode is left alone too. On an error the result
// is nullopt and exitCode is set. Callers therefore start exitCode at kDone, and one for whom the
// mesh is optional must test exitCode, since nullopt alone may just mean the whole list.
std::optional<int> Tool::meshIndex(const ParameterList &list, bool required, int &exitCode)
{
    if (!m_args.has("mesh")) {
        if (required)
            exitCode = usage(tr("This command needs --mesh N."));
        return std::nullopt;
    }
    bool ok = false;
    const int index = m_args.value("mesh").toInt(&ok);
    if (!ok || index < 0) {
        exitCode = usage(tr("--mesh takes a mesh index from 0."));
        return std::nullopt;
    }
    // The list, not the command line, decides this case, so it is a refusal (1) and not wrong
    // usage (2). With 3 meshes, index 2 is the last one accepted and 3 ends here, while -1 was
    // turned away above.
    if (index >= static_cast<int>(list.MeshParamSets.size())) {
        errLine(tr("The list has no mesh %1 (it holds %2).").arg(index).arg(list.MeshParamSets.size()));
        exitCode = kRefused;
        return std::nullopt;
    }
    return index;
}

int Tool::writeList(const QString &path, const ParameterList &list, const plc::PlcWriteOptions &options,
                    const QStringList &inputs)
{
    QString error;
    // Whatever makes the write fail, the result is a file error (3); the writer's own explanation
    // follows on a second line when it gives one.
    if (plc::writeParameterList(path, list, options, &error, inputs))
        return kDone;
    errLine(QCoreApplication::translate("MainWindow", "Failed to save file!") +
            (error.isEmpty() ? QString() : QStringLiteral("\n") + error));
    return kFileError;
}

// Reads the list and runs the check "Export from List" runs, or, with
// --mesh N, the check of exporting that mesh alone with the list's sources,
// materials and skeleton. On success `target` is the list to export.
int Tool::readExportTarget(const QString &path, std::optional<CheckedList> &target)
{
    ParameterList list;
    // `target` is assigned only at the very end, so on every early return it stays as the caller
    // passed it, and callers need to look at the exit code alone.
    if (const int r = readList(path, list); r != kDone)
        return r;
    int exitCode = kDone;
    const std::optional<int> mesh = meshIndex(list, false, exitCode);
    if (exitCode != kDone)
        return exitCode;
    CheckOptions options;
    options.hideMesh = mesh.has_value();
    // Third in line: readList() has already put --unit over the list's own unit, so the default
    // fills only what both left open. It has to happen before `subject` is made, which takes the
    // unit along.
    if (!list.Unit)
        list.Unit = m_defaultUnit;
    // Without --mesh the list is moved away, so only `subject` may be used from here on. With
    // --mesh the index has passed meshIndex(), so it lies within the list when the single-mesh
    // result is dereferenced.
    ParameterList subject = mesh ? *singleMeshList(list, *mesh) : std::move(list);
    // Before the check: checking decodes the polygons.
    if (const QString shortfall = listMemoryShortfall(subject); !shortfall.isEmpty()) {
        errLine(shortfall);
        return kRefused;
    }
    CheckResult checked = checkListForExport(m_engine, subject, options);
    // Asked before the check's own verdict is looked at. A source that changes while it is being
    // read can make a good list fail or a bad one pass, so neither answer would count.
    if (sourceChanged())
        return reportSourceChanged();
    if (!checked)
        return refused(subject, checked.message());
    checked.value().setListFolder(QFileInfo(path).absolutePath());
    target = std::move(checked.value());
    return kDone;
}

// Settles what can be refused without the list first: options, source names, output folder and
// planned outputs. The list is then read once and the batch applies it to each planned file.
// `exporting` chooses the texts and whether an output folder is needed; otherwise check and export
// share the same path.
int Tool::runOnSources(const QStringList &args, bool exporting)
{
    if (args.isEmpty())
        return usage(exporting ? tr("usage: export LIST.plc --sources FILE... --output-dir DIR [--format FORMAT]")
                               : tr("usage: check LIST.plc --sources FILE..."));
    if (exporting && !m_args.has("output-dir"))
        return usage(tr("export --sources needs --output-dir DIR."));
    if (m_args.has("source") || m_args.has("mesh"))
        return usage(tr("--sources takes neither --source nor --mesh."));
    SceneFormat format = SceneFormat::FbxText;
    if (m_args.has("format")) {
        const std::optional<SceneFormat> named = sceneFormatByName(m_args.value("format"));
        if (!named)
            return usage(tr("unknown export format \"%1\" (%2)")
                             .arg(m_args.value("format"), sceneFormatNames().join(QStringLiteral(", "))));
        format = *named;
    }
    // The option itself takes a single value, and the remaining names arrive as positional
    // arguments behind the list. In "check L.plc --sources a b c" the option holds a, args is
    // L.plc b c, and the two parts joined give a b c.
    const QStringList names = QStringList{m_args.value("sources")} + args.mid(1);
    const QStringList sources = batch::expandSources(names);
    if (sources.isEmpty()) {
        errLine(tr("No source files given."));
        return kUsage;
    }
    QString outputDir;
    if (exporting) {
        outputDir = m_args.value("output-dir");
        if (!QFileInfo(outputDir).isDir()) {
            errLine(tr("%1 is not a folder.").arg(outputDir));
            return kFileError;
        }
    }
    QString error;
    // Planned for all sources before the batch starts, so a plan that is refused ends as wrong
    // usage with nothing exported. For a check the folder is empty.
    const std::optional<std::vector<batch::BatchJob>> jobs = batch::planOutputs(sources, outputDir, format, &error);
    if (!jobs) {
        errLine(error);
        return kUsage;
    }
    ParameterList list;
    if (const int r = readList(args[0], list); r != kDone)
        return r;
    if (!list.Unit)
        list.Unit = m_defaultUnit;

    batch::BatchOptions options;
    options.Format = format;
    options.Scene.UVLayout = m_args.has("uv-layout");
    options.Scene.WithSkin = !m_args.has("no-skin");
    // The batch is not given m_engine, so the divisor settled in setUp() has to travel in the
    // options; otherwise --unit-divisor would have no effect with --sources.
    options.UnitDivisor = m_engine.unitDivisor();
    options.ListPath = QFileInfo(args[0]).absoluteFilePath();
    int ok = 0;
    int failed = 0;
    bool anyFileError = false;
    bool cancelled = false;
    {
        TerminalProgress line(exporting ? tr("Exporting") : tr("Checking"));
        // Points into `line`, which ends with this block while `options` lives on; that is why the
        // pointer is cleared after the batch. Ending the block also finishes the progress display
        // before the summary is printed.
        options.Cancel = &line.progress();
        batch::runBatch(list, *jobs, options, [&](std::size_t i, const batch::FileResult &result) {
            const QString name = QFileInfo((*jobs)[i].Source).fileName();
            if (result.Result == batch::Outcome::Ok) {
                ++ok;
                outLine(QStringLiteral("%1: ok").arg(name));
                // Warnings, not refusals, as the check of one list gives them.
                for (const QString &warning : result.Warnings)
                    errLine(tr("%1: warning: %2").arg(name, warning));
            } else {
                ++failed;
                // Both flags stay set once raised, whatever the later files bring. A cancelled
                // file counts among the failed ones in the summary.
                anyFileError = anyFileError || result.Result == batch::Outcome::FileError;
                cancelled = cancelled || result.Result == batch::Outcome::Cancelled;
                QString message = result.Message;
                // Keeps each file to one line of the listing, as messages may carry line breaks of
                // their own.
                message.replace(QLatin1Char('\n'), QLatin1Char(' '));
                outLine(QStringLiteral("%1: %2").arg(name, message));
            }
            // The index counts from 0 and the display counts finished files: with 3 jobs, index 2
            // reports 3 of 3.
            line.progress().update(static_cast<std::int64_t>(i) + 1, static_cast<std::int64_t>(jobs->size()));
        });
        options.Cancel = nullptr;
    }
    outLine((ok + failed == 1 ? tr("1 file: %1 ok, %2 failed.") : tr("%3 files: %1 ok, %2 failed."))
                .arg(ok)
                .arg(failed)
                .arg(ok + failed));
    // The codes have an order of weight: an interrupt comes before all failures, and one file
    // error comes before any number of refusals. With 5 files ok, 2 refused and 1 unreadable the
    // command ends with 3.
    if (cancelled)
        return kInterrupted;
    if (failed == 0)
        return kDone;
    return anyFileError ? kFileError : kRefused;
}

int Tool::check(const QStringList &args)
{
    if (m_args.has("sources"))
        return runOnSources(args, false);
    if (args.size() != 1)
        return wrongArguments();
    std::optional<CheckedList> target;
    if (const int r = readExportTarget(args[0], target); r != kDone)
        return r;
    outLine(QStringLiteral("OK"));
    // Warnings, not refusals: the list exports as it is.
    for (const QString &warning : windingWarnings(surveyWinding(*target)))
        errLine(tr("warning: %1").arg(warning));
    // Asked again because the winding survey ran after readExportTarget() had looked. A change
    // found here gives exit 3 although OK is already on standard output, so the exit code is the
    // final word.
    if (sourceChanged())
        return reportSourceChanged();
    return kDone;
}

// Works from cheap to costly: the command line, the list, the stored vertex set, the memory
// estimate and last the decoding. Wrong input thus ends before any vertex data is decoded. The
// listing goes to standard output through a sink, while the progress line, the digest and messages
// go to stderr.
int Tool::print(const QStringList &args)
{
    static const std::map<QString, PrintAttribute> attributes = {
        {QStringLiteral("positions"), PrintAttribute::Positions},
        {QStringLiteral("normals"), PrintAttribute::Normals},
        {QStringLiteral("tangents"), PrintAttribute::Tangents},
        {QStringLiteral("binormals"), PrintAttribute::Binormals},
        {QStringLiteral("texcoords"), PrintAttribute::Texcoords},
        {QStringLiteral("colors"), PrintAttribute::Colors},
        {QStringLiteral("blend-weights"), PrintAttribute::BlendWeights},
        {QStringLiteral("blend-indices"), PrintAttribute::BlendIndices},
        {QStringLiteral("polygon-indices"), PrintAttribute::PolygonIndices},
    };
    if (args.size() != 1 || !m_args.has("attribute"))
        return wrongArguments();
    const auto found = attributes.find(m_args.value("attribute"));
    if (found == attributes.end())
        return usage(tr("Unknown attribute '%1'.").arg(m_args.value("attribute")));
    PrintOptions options;
    if (m_args.has("uv")) {
        bool ok = false;
        options.uvSet = m_args.value("uv").toInt(&ok);
        if (!ok || options.uvSet < 0)
            return usage(tr("--uv takes a UV set index from 0."));
    }
    options.hideWeightlessIndices = m_args.has("hide-weightless");

    ParameterList list;
    if (const int r = readList(args[0], list); r != kDone)
        return r;
    int exitCode = kDone;
    const std::optional<int> mesh = meshIndex(list, true, exitCode);
    // One test covers both ways of having no index: with `required` true, meshIndex() sets
    // exitCode each time it returns nullopt.
    if (!mesh)
        return exitCode;
    const MeshParamSet &stored = list.MeshParamSets[static_cast<std::size_t>(*mesh)];
    // Positions and polygon indices can be printed from a mesh without a stored vertex set. The
    // other attributes are tested against the first set, so the empty case must be turned away
    // before front() is called.
    if (found->second != PrintAttribute::Positions && found->second != PrintAttribute::PolygonIndices) {
        if (stored.VertexParamSets.empty()) {
            errLine(QCoreApplication::translate("MainWindow", "Attribute is disabled!"));
            return kRefused;
        }
        const QString precondition =
            storedVertexSetPrecondition(stored.VertexParamSets.front(), found->second, options);
        if (!precondition.isEmpty()) {
            errLine(precondition);
            return kRefused;
        }
    }
    // The stored sets name the UV set in the check message, as the window does.
    options.showUVPart = true;
    // The test for an empty vector has to stay in front: a mesh without vertex sets gets this far
    // when positions or polygon indices are asked for.
    options.showScalingDivisor =
        !stored.VertexParamSets.empty() && stored.VertexParamSets.front().BoundingConstraint;
    std::optional<ParameterList> context = printContextFromStoredMesh(list, *mesh, found->second, options);
    if (!context)
        return kRefused;
    // Only the decoded values are held: the listing goes to standard output
    // as it is built, a chunk at a time.
    if (const QString shortfall = listMemoryShortfall(*context); !shortfall.isEmpty()) {
        errLine(shortfall);
        return kRefused;
    }
    const ListingSink toStdout = fileListingSink(stdout);
    PrintResult result;
    {
        TerminalProgress line(tr("Printing"));
        options.progress = &line.progress();
        result = runPrint(m_engine, *context, found->second, options, &toStdout);
        // The options outlive the progress line, so the pointer into it must not stay behind.
        options.progress = nullptr;
    }
    // Tested before the source change and the result, so an interrupted print ends with 130 even
    // if a source changed meanwhile. The flush sends out the part of the listing already built
    // before the message appears.
    if (result.cancelled) {
        std::fflush(stdout);
        errLine(result.message);
        return kInterrupted;
    }
    if (sourceChanged())
        return reportSourceChanged();
    if (!result.ok)
        return refused(*context, result.message);
    err(result.digest);
    // stdio buffers its output, so a write may fail as late as this flush, while ferror()
    // remembers a failure from earlier in the listing. Without both tests a full disk could end as
    // exit 0.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        errLine(tr("Cannot write the listing to standard output."));
        return kFileError;
    }
    return kDone;
}

// Exports to any of the scene formats, not to FBX alone: the output's name chooses the format and
// --format overrides it. With --sources the work goes to runOnSources(), where --output-dir takes
// the place of the single output name.
int Tool::exportFbx(const QStringList &args)
{
    if (m_args.has("sources"))
        return runOnSources(args, true);
    if (m_args.has("output-dir"))
        return usage(tr("--output-dir is for export --sources."));
    if (args.size() != 2)
        return wrongArguments();
    SceneFormat format = sceneFormatForPath(args[1]);
    if (m_args.has("format")) {
        const std::optional<SceneFormat> named = sceneFormatByName(m_args.value("format"));
        if (!named)
            return usage(tr("unknown export format \"%1\" (fbx, fbx-binary, glb, gltf or obj)")
                             .arg(m_args.value("format")));
        format = *named;
    }
    std::optional<CheckedList> target;
    if (const int r = readExportTarget(args[0], target); r != kDone)
        return r;
    SceneOptions sceneOptions;
    sceneOptions.UVLayout = m_args.has("uv-layout");
    sceneOptions.WithSkin = !m_args.has("no-skin");
    QString reason;
    bool written = false;
    bool interrupted = false;
    {
        TerminalProgress line(tr("Exporting"));
        sceneOptions.ProgressReport = &line.progress();
        written = exportSceneFile(*target, outputPathFor(args[1]), format, sceneOptions, &reason, {args[0]});
        sceneOptions.ProgressReport = nullptr;
        // Has to be read while `line` still exists. `written` and `interrupted` carry the outcome
        // out of the block, which ends the progress line before any message is printed.
        interrupted = line.interrupted();
    }
    // An interrupt that came after the commit changed nothing: the new file
    // is in place, and that is what the exit code says.
    if (interrupted && !written) {
        errLine(QCoreApplication::translate("MainWindow", "Cancelled."));
        return kInterrupted;
    }
    if (!written) {
        errLine(reason.isEmpty() ? QCoreApplication::translate("MainWindow", "Export failed.")
                                 : QCoreApplication::translate("MainWindow", "Export failed: %1").arg(reason));
        // The exit code is 3 either way; a changed source adds its own message behind the failure,
        // as it may be the real cause.
        if (sourceChanged())
            return reportSourceChanged();
        return kFileError;
    }
    status(args[1], QCoreApplication::translate("MainWindow", "Export done."));
    return kDone;
}

int Tool::dump(const QStringList &args)
{
    if (args.size() != 2)
        return wrongArguments();
    ParameterList list;
    if (const int r = readList(args[0], list); r != kDone)
        return r;
    int exitCode = kDone;
    const std::optional<int> mesh = meshIndex(list, true, exitCode);
    if (!mesh)
        return exitCode;
    std::optional<ParameterList> context = printContextFromStoredMesh(list, *mesh, PrintAttribute::PolygonIndices);
    if (!context)
        return kRefused;
    if (const QString shortfall = listMemoryShortfall(*context); !shortfall.isEmpty()) {
        errLine(shortfall);
        return kRefused;
    }
    QString message;
    // The inputs are taken from the whole list and not from the one-mesh context, so the sources
    // of the other meshes count as well.
    const DumpOutcome outcome = dumpPolygonIndices(m_engine, *context, args[1], message, inputFiles(args[0], list));
    switch (outcome) {
    case DumpOutcome::Saved:
        status(args[1], message);
        return kDone;
    case DumpOutcome::WriteFailed:
        errLine(message);
        return kFileError;
    // Either outcome may be the effect of a source that changed in mid-read, so that is asked
    // first. A failed check then goes through refused(), which can still end in 3 for a source
    // that cannot be opened; corrupt data leaves the switch and ends with its message and 1.
    case DumpOutcome::CheckFailed:
    case DumpOutcome::Corrupt:
        if (sourceChanged())
            return reportSourceChanged();
        if (outcome == DumpOutcome::CheckFailed)
            return refused(*context, message);
        break;
    }
    errLine(message);
    return kRefused;
}

int Tool::bones(const QStringList &args)
{
    if (args.size() != 2)
        return wrongArguments();
    ParameterList list;
    if (const int r = readList(args[0], list); r != kDone)
        return r;
    if (const QString shortfall = listMemoryShortfall(list); !shortfall.isEmpty()) {
        errLine(shortfall);
        return kRefused;
    }
    // Runs on the list with its options applied and takes the divisor from the engine, so
    // --unit-divisor counts here as it does for the checks.
    BoneGeneration generated = generateBoneNodes(list, m_engine.unitDivisor());
    if (!generated.Bones) {
        QString message = QCoreApplication::translate("MainWindow", "Failed to generate bone list!");
        if (!generated.Error.ok())
            message += QStringLiteral("\n") + generated.Error.Message;
        return refused(list, message);
    }
    // Asked before the bones are stored, so bones built from a mixture of old and new data do not
    // reach the output file.
    if (sourceChanged())
        return reportSourceChanged();
    // Takes the place of whatever bones the list held. The result is moved out, which is why the
    // closing line counts the bones in the list.
    list.BoneNodeList = std::move(*generated.Bones);
    Preferences preferences;
    // Read a second time because setUp() keeps only the divisor and the default unit. A failed
    // read is no error here.
    readPreferencesFile(preferencesReadPath(QCoreApplication::applicationDirPath() + QLatin1Char('/')), preferences);
    plc::PlcWriteOptions options = plc::writeOptionsFrom(preferences);
    // Set after writeOptionsFrom(), which returns a whole options value and would overwrite an
    // earlier setting.
    options.TextureFolder = QFileInfo(args[0]).absolutePath();
    if (const int r = writeList(outputPathFor(args[1]), list, options, inputFiles(args[0], list)); r != kDone)
        return r;
    status(args[1], QCoreApplication::translate("MainWindow", "Auto generated %1 bones.").arg(list.BoneNodeList.size()));
    return kDone;
}

int Tool::convert(const QStringList &args)
{
    if (args.size() != 2)
        return wrongArguments();
    ParameterList list;
    if (const int r = readList(args[0], list); r != kDone)
        return r;
    plc::PlcWriteOptions options;
    options.StripSourcePaths = m_args.has("strip-source-paths");
    options.SortMeshesByNames = m_args.has("sort-meshes");
    options.MinimumStorage = !m_args.has("minimal");
    // Texture names follow the list into the other folder.
    options.TextureFolder = QFileInfo(args[0]).absolutePath();
    if (const int r = writeList(outputPathFor(args[1]), list, options, inputFiles(args[0], list)); r != kDone)
        return r;
    status(args[1], QCoreApplication::translate("MainWindow", "Parameter list saved."));
    return kDone;
}

// Works on a raw data file and reads no parameter list. An option that is not given leaves its
// field of `params` at the default, and all options are checked before reorganizeData() is called.
int Tool::reorganize(const QStringList &args)
{
    if (args.size() != 1)
        return wrongArguments();
    ReorganizeParams params;
    params.DataPath = args[0];
    if (m_args.has("index-file")) {
        params.SeparateIndexFile = true;
        params.IndexPath = m_args.value("index-file");
    }
    // The window's fields and their ranges; addresses are hexadecimal there too.
    const struct {
        const char *option;
        // A reference into `params`, so the loop below stores straight into the fields and one
        // table row is all a further numeric option needs here. `maximum` must fit the field's
        // type for the cast in the loop to hold.
        qint32 &value;
        bool hex;
        qint32 maximum;
    } fields[] = {
        {"data-count", params.DataCount, false, kReorganizeMaxValue},
        {"data-address", params.DataAddress, true, kReorganizeMaxValue},
        {"element-size", params.ElementSize, false, kReorganizeMaxValue},
        {"excess-bytes", params.ExcessBytes, false, kReorganizeMaxDataExcess},
        {"index-count", params.IndexCount, false, kReorganizeMaxValue},
        {"index-address", params.IndexAddress, true, kReorganizeMaxValue},
        {"index-excess-bytes", params.IndexExcessBytes, false, kReorganizeMaxIndexExcess},
    };
    for (const auto &field : fields) {
        if (!m_args.has(field.option))
            continue;
        QString text = m_args.value(field.option);
        // Addresses may carry the prefix: "0x1F" and "1F" both give 31. Decimal fields keep their
        // text as it is, so "0x10" fails to parse there and is wrong usage.
        if (field.hex && text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            text = text.mid(2);
        bool ok = false;
        // Parsed in 64 bits and compared before it is narrowed. 4294967297 is therefore refused as
        // too large, where a direct cast to 32 bits would turn it into 1.
        const qulonglong value = text.toULongLong(&ok, field.hex ? 16 : 10);
        // The message shows the limit in the base the option is typed in: a maximum of 255 would
        // appear as FF for an address and as 255 for a count.
        if (!ok || value > static_cast<qulonglong>(field.maximum))
            return usage((field.hex ? tr("--%1 takes a hexadecimal number from 0 to %2.")
                                    : tr("--%1 takes a number from 0 to %2."))
                             .arg(QLatin1String(field.option),
                                  field.hex ? QString::number(field.maximum, 16).toUpper()
                                            : QString::number(field.maximum)));
        field.value = static_cast<qint32>(value);
    }
    if (m_args.has("index-type")) {
        const std::optional<ReorganizeIndexType> type =
            reorganizeIndexTypeFromName(m_args.value("index-type").toUpper());
        if (!type)
            return usage(tr("--index-type takes UINT8, UINT16 or UINT32."));
        params.IndexType = *type;
    }
    params.BigEndian = m_args.has("big-endian");
    if (m_args.has("output")) {
        params.OutputPath = m_args.value("output");
        // An empty name would look like no --output at all, so it is refused here instead of
        // passing for a missing option.
        if (params.OutputPath.isEmpty())
            return usage(tr("--output takes a file name."));
    }
    ReorganizeInterpretation interpretation = ReorganizeInterpretation::None;
    if (m_args.has("interpret")) {
        static const std::map<QString, ReorganizeInterpretation> types = {
            {QStringLiteral("uchar"), ReorganizeInterpretation::UnsignedChar},
            {QStringLiteral("ushort"), ReorganizeInterpretation::UnsignedShort},
            {QStringLiteral("uint"), ReorganizeInterpretation::UnsignedInt},
        };
        const auto found = types.find(m_args.value("interpret"));
        if (found == types.end())
            return usage(tr("--interpret takes uchar, ushort or uint."));
        interpretation = found->second;
    }

    ReorganizeResult result;
    {
        TerminalProgress line(tr("Reorganizing"));
        result = reorganizeData(params, interpretation, ReorganizeLimits(), &line.progress());
    }
    // Picked out before the ok() test, so that an interrupt ends with 130 and not with one of the
    // failure codes.
    if (result.status == ReorganizeStatus::Cancelled) {
        errLine(result.message);
        return kInterrupted;
    }
    if (!result.ok()) {
        // The system's reason on the next line, as the other commands give it.
        errLine(result.reason.isEmpty() ? result.message : result.message + QLatin1Char('\n') + result.reason);
        return reorganizeIsFileError(result.status) ? kFileError : kRefused;
    }
    // The path serves twice: as the line to print and as the key that sends the line to stderr
    // when the output is standard output itself.
    status(result.outputPath, result.outputPath);
    if (interpretation != ReorganizeInterpretation::None)
        status(result.outputPath, result.text);
    return kDone;
}

// Passes the option texts on unparsed, since runFindCommand() checks them and words the errors.
// The texts of --range and --top mean something only when the matching "set" flag is true, so the
// flags have to be filled along with them.
int Tool::findLayout(const QStringList &args)
{
    FindCommandInput input;
    input.positional = args;
    input.bigEndian = m_args.has("big-endian");
    input.json = m_args.has("json");
    input.explain = m_args.has("explain");
    input.rangeSet = m_args.has("range");
    input.rangeStartText = m_args.value("range", 0);
    input.rangeEndText = m_args.value("range", 1);
    input.topSet = m_args.has("top");
    input.topText = m_args.value("top");
    return runFindCommand(input);
}

// The order of steps counts. An unknown name is refused before the preferences are read; the
// change counter and the arguments naming standard output are taken before the command can read or
// write; the snapshot is in place before the command method runs and lasts until it has returned.
int Tool::run()
{
    static const std::map<QString, int (Tool::*)(const QStringList &)> commands = {
        {QStringLiteral("check"), &Tool::check},   {QStringLiteral("print"), &Tool::print},
        {QStringLiteral("export"), &Tool::exportFbx}, {QStringLiteral("dump"), &Tool::dump},
        {QStringLiteral("bones"), &Tool::bones},   {QStringLiteral("convert"), &Tool::convert},
        {QStringLiteral("reorganize"), &Tool::reorganize}, {QStringLiteral("find"), &Tool::findLayout},
    };
    const auto found = commands.find(m_args.command);
    if (found == commands.end())
        return usage(tr("Unknown command '%1'.").arg(m_args.command));
    // setUp() has printed its message already, so only the code is left to return.
    if (!setUp())
        return kUsage;
    m_generation = safeio::sourceChangeGeneration();
    for (const QString &arg : m_args.positional)
        if (safeio::isStandardOutput(arg))
            g_standardOutputArguments << arg;
    // An output named by an option is not among the positional arguments and needs its own look,
    // or its closing line would be mixed into the data.
    if (safeio::isStandardOutput(m_args.value("output")))
        g_standardOutputArguments << m_args.value("output");
    // One snapshot of every source for the whole command: the check, the
    // decode and the commit all read the same files, or the command fails.
    safeio::SourceSnapshot snapshot;
    // Declared after the snapshot it refers to, so it is destroyed first and does not outlast it.
    safeio::SourceSnapshotScope snapshotScope(snapshot);
    // The estimates refuse what cannot fit before it starts; an allocation
    // that fails all the same ends the command, not the program.
    try {
        return (this->*(found->second))(m_args.positional);
    } catch (const std::bad_alloc &) {
        errLine(tr("Not enough memory for this operation."));
        return kRefused;
    }
}

}  // namespace

int main(int argc, char **argv)
{
    // A file size limit (ulimit -f) makes a write fail with EFBIG, reported
    // as any write error, instead of killing the process without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    // Set before the arguments are parsed, because the wrong-usage messages below print this name.
    QCoreApplication::setApplicationName(QStringLiteral("quarrion-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUARRION_VERSION));

    QString error;
    // The first entry of arguments() is the program's name, which the parser does not expect.
    // `parsed` lives until main() returns, as Tool keeps a reference to it.
    const std::optional<cli::ParsedArguments> parsed = cli::parseArguments(QCoreApplication::arguments().mid(1), &error);
    if (!parsed) {
        errLine(error);
        errLine(tr("Try '%1 --help'.").arg(QCoreApplication::applicationName()));
        return kUsage;
    }
    // Comes before both kinds of help, so --version wins when both flags are set.
    if (parsed->version) {
        outLine(QStringLiteral("quarrion-cli ") + QCoreApplication::applicationVersion());
        return kDone;
    }
    if (parsed->command.isEmpty() && parsed->help) {
        out(cli::programHelp());
        return kDone;
    }
    if (parsed->command.isEmpty()) {
        errLine(tr("No command given. Try '%1 --help'.").arg(QCoreApplication::applicationName()));
        return kUsage;
    }
    if (parsed->help) {
        // Relies on the parser having refused unknown commands, as the pointer from findCommand()
        // is dereferenced without a test.
        out(cli::commandUsage(*cli::findCommand(parsed->command)));
        return kDone;
    }
    // Made after the application object, whose folder setUp() asks for, and after the help and
    // version exits, which need neither preferences nor an engine.
    Tool tool(*parsed);
    return tool.run();
}
