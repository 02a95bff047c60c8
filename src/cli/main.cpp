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
#include "cli/find_command.h"
#include "cli/terminal_progress.h"
#include "common/safe_output.h"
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

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <functional>
#include <map>
#include <new>

#include <unistd.h>

namespace {

enum Exit : int { kDone = 0, kRefused = 1, kUsage = 2, kFileError = 3, kInterrupted = 130 };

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

QString tr(const char *text) { return QCoreApplication::translate("quarrion-cli", text); }

// The files an operation on `list` (read from `listPath`) reads: no output
// may be one of them.
QStringList inputFiles(const QString &listPath, const ParameterList &list)
{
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
    if (list.IsMultiSource) {
        for (const QString &source : list.SourceFiles)
            if (!source.isEmpty())
                sources << source;
    } else {
        sources << list.SharedSource;
    }
    for (const QString &source : sources) {
        QString reason;
        const int fd = safeio::openRegularForReading(source, &reason);
        if (fd < 0)
            return reason;
        ::close(fd);
    }
    return QString();
}

struct Options {
    QCommandLineOption mesh{QStringLiteral("mesh"), tr("Mesh index N (counting from 0)."), QStringLiteral("N")};
    QCommandLineOption attribute{QStringLiteral("attribute"),
                                 tr("Attribute to print: positions, normals, tangents, binormals, texcoords, "
                                    "colors, blend-weights, blend-indices, polygon-indices."),
                                 QStringLiteral("A")};
    QCommandLineOption uv{QStringLiteral("uv"), tr("UV set K of the texcoords print (default 0)."), QStringLiteral("K")};
    QCommandLineOption hideWeightless{QStringLiteral("hide-weightless"),
                                      tr("Blend indices print: leave out indices whose weight is 0.")};
    QCommandLineOption noSkin{QStringLiteral("no-skin"), tr("Export without skin deformers and bind pose.")};
    QCommandLineOption uvLayout{QStringLiteral("uv-layout"),
                                tr("Export each mesh as its flat texture layout (UV set 0).")};
    QCommandLineOption format{QStringLiteral("format"),
                              tr("Export format: fbx (FBX text), fbx-binary, glb or gltf; without it .glb and "
                                 ".gltf names choose glTF, every other name FBX text."),
                              QStringLiteral("FORMAT")};
    QCommandLineOption stripPaths{QStringLiteral("strip-source-paths"),
                                  tr("Write source names without their folders.")};
    QCommandLineOption sortMeshes{QStringLiteral("sort-meshes"), tr("Write meshes ordered by name.")};
    QCommandLineOption minimal{QStringLiteral("minimal"), tr("Leave out keys at their default value.")};
    QCommandLineOption unitDivisor{QStringLiteral("unit-divisor"),
                                   tr("Position unit divisor D, 1 to 65536 (default: QRN.cfg beside the "
                                      "executable, else 4096)."),
                                   QStringLiteral("D")};
    QCommandLineOption source{QStringLiteral("source"),
                              tr("Use FILE as the shared source in place of the list's sources."),
                              QStringLiteral("FILE")};
    QCommandLineOption sources{QStringLiteral("sources"),
                               tr("check, export: apply the list to each FILE (and the files of each folder) in "
                                  "turn, in place of its sources; the files may follow the option."),
                               QStringLiteral("FILE...")};
    QCommandLineOption outputDir{QStringLiteral("output-dir"),
                                 tr("export --sources: write DIR/<source name without extension>.<format>."),
                                 QStringLiteral("DIR")};
    // reorganize: one option per input of the data reorganizer window.
    QCommandLineOption indexFile{QStringLiteral("index-file"),
                                 tr("Reorganize: read the reference indices from FILE, not from the data file."),
                                 QStringLiteral("FILE")};
    QCommandLineOption dataCount{QStringLiteral("data-count"), tr("Reorganize: number of elements in the table."),
                                 QStringLiteral("N")};
    QCommandLineOption dataAddress{QStringLiteral("data-address"),
                                   tr("Reorganize: byte offset of the first element, hexadecimal (default 0)."),
                                   QStringLiteral("HEX")};
    QCommandLineOption elementSize{QStringLiteral("element-size"), tr("Reorganize: bytes per element."),
                                   QStringLiteral("S")};
    QCommandLineOption excessBytes{QStringLiteral("excess-bytes"),
                                   tr("Reorganize: bytes skipped after each element, 0 to 999 (default 0)."),
                                   QStringLiteral("E")};
    QCommandLineOption indexCount{QStringLiteral("index-count"), tr("Reorganize: number of reference indices."),
                                  QStringLiteral("N")};
    QCommandLineOption indexAddress{QStringLiteral("index-address"),
                                    tr("Reorganize: byte offset of the first index, hexadecimal (default 0)."),
                                    QStringLiteral("HEX")};
    QCommandLineOption indexType{QStringLiteral("index-type"),
                                 tr("Reorganize: index type UINT8, UINT16 or UINT32 (default UINT8)."),
                                 QStringLiteral("T")};
    QCommandLineOption indexExcessBytes{QStringLiteral("index-excess-bytes"),
                                        tr("Reorganize: bytes skipped after each index, 0 to 99 (default 0)."),
                                        QStringLiteral("E")};
    QCommandLineOption bigEndian{QStringLiteral("big-endian"),
                                 tr("Reorganize, find: indices (and interpreted values) are big-endian.")};
    QCommandLineOption output{QStringLiteral("output"),
                              tr("Reorganize: write the output to FILE (default: DATA.out)."),
                              QStringLiteral("FILE")};
    QCommandLineOption interpret{QStringLiteral("interpret"),
                                 tr("Reorganize: also print the output as numbers of TYPE: uchar, ushort or uint."),
                                 QStringLiteral("TYPE")};
    // find
    QCommandLineOption range{QStringLiteral("range"), tr("Find: scan only the bytes START to END."),
                             QStringLiteral("START END")};
    QCommandLineOption top{QStringLiteral("top"), tr("Find: entries per list (default 10)."), QStringLiteral("N")};
    QCommandLineOption json{QStringLiteral("json"), tr("Find: print one JSON object.")};
};

class Tool {
public:
    Tool(QCommandLineParser &parser, Options &options) : m_parser(parser), m_options(options) {}

    int run(const QString &command, const QStringList &args);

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

    QCommandLineParser &m_parser;
    Options &m_options;
    CMeshExtractor m_engine;
    std::uint64_t m_generation = 0;
};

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

bool Tool::setUp()
{
    double divisor = 4096.0;
    Preferences preferences;
    const QString folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    if (readPreferencesFile(preferencesReadPath(folder), preferences))
        divisor = preferences.UnitDivisor;
    if (m_parser.isSet(m_options.unitDivisor)) {
        bool ok = false;
        divisor = m_parser.value(m_options.unitDivisor).toDouble(&ok);
        if (!ok || !m_engine.setUnitDivisor(divisor)) {
            usage(tr("The unit divisor must be a number from 1 to 65536."));
            return false;
        }
        return true;
    }
    if (!m_engine.setUnitDivisor(divisor))
        m_engine.setUnitDivisor(4096.0);
    return true;
}

int Tool::readList(const QString &path, ParameterList &list)
{
    QString detail;
    const int result = plc::readParameterList(path, list, &detail);
    if (result == plc::ReadOk) {
        if (m_parser.isSet(m_options.source))
            useSharedSource(list, QFileInfo(m_parser.value(m_options.source)).absoluteFilePath());
        return kDone;
    }
    QString message = plc::readResultMessage(result);
    if (!detail.isEmpty())
        message += QStringLiteral("\n") + detail;
    errLine(QStringLiteral("%1: %2").arg(path, message));
    return result == plc::ReadCannotOpen ? kFileError : kRefused;
}

std::optional<int> Tool::meshIndex(const ParameterList &list, bool required, int &exitCode)
{
    if (!m_parser.isSet(m_options.mesh)) {
        if (required)
            exitCode = usage(tr("This command needs --mesh N."));
        return std::nullopt;
    }
    bool ok = false;
    const int index = m_parser.value(m_options.mesh).toInt(&ok);
    if (!ok || index < 0) {
        exitCode = usage(tr("--mesh takes a mesh index from 0."));
        return std::nullopt;
    }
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
    if (const int r = readList(path, list); r != kDone)
        return r;
    int exitCode = kDone;
    const std::optional<int> mesh = meshIndex(list, false, exitCode);
    if (exitCode != kDone)
        return exitCode;
    CheckOptions options;
    options.hideMesh = mesh.has_value();
    ParameterList subject = mesh ? *singleMeshList(list, *mesh) : std::move(list);
    // Before the check: checking decodes the polygons.
    if (const QString shortfall = listMemoryShortfall(subject); !shortfall.isEmpty()) {
        errLine(shortfall);
        return kRefused;
    }
    CheckResult checked = checkListForExport(m_engine, subject, options);
    if (!checked)
        return refused(subject, checked.message());
    if (sourceChanged())
        return reportSourceChanged();
    checked.value().setListFolder(QFileInfo(path).absolutePath());
    target = std::move(checked.value());
    return kDone;
}

int Tool::runOnSources(const QStringList &args, bool exporting)
{
    if (args.isEmpty())
        return usage(exporting ? tr("usage: export LIST.plc --sources FILE... --output-dir DIR [--format FORMAT]")
                               : tr("usage: check LIST.plc --sources FILE..."));
    if (exporting != m_parser.isSet(m_options.outputDir))
        return usage(exporting ? tr("export --sources needs --output-dir DIR.")
                               : tr("--output-dir is for export --sources."));
    if (m_parser.isSet(m_options.source) || m_parser.isSet(m_options.mesh))
        return usage(tr("--sources takes neither --source nor --mesh."));
    SceneFormat format = SceneFormat::FbxText;
    if (m_parser.isSet(m_options.format)) {
        const std::optional<SceneFormat> named = sceneFormatByName(m_parser.value(m_options.format));
        if (!named)
            return usage(tr("unknown export format \"%1\" (%2)")
                             .arg(m_parser.value(m_options.format), sceneFormatNames().join(QStringLiteral(", "))));
        format = *named;
    }
    const QStringList names = m_parser.values(m_options.sources) + args.mid(1);
    const QStringList sources = batch::expandSources(names);
    if (sources.isEmpty()) {
        errLine(tr("No source files given."));
        return kUsage;
    }
    QString outputDir;
    if (exporting) {
        outputDir = m_parser.value(m_options.outputDir);
        if (!QFileInfo(outputDir).isDir()) {
            errLine(tr("%1 is not a folder.").arg(outputDir));
            return kFileError;
        }
    }
    QString error;
    const std::optional<std::vector<batch::BatchJob>> jobs = batch::planOutputs(sources, outputDir, format, &error);
    if (!jobs) {
        errLine(error);
        return kUsage;
    }
    ParameterList list;
    if (const int r = readList(args[0], list); r != kDone)
        return r;

    batch::BatchOptions options;
    options.Format = format;
    options.Scene.UVLayout = m_parser.isSet(m_options.uvLayout);
    options.Scene.WithSkin = !m_parser.isSet(m_options.noSkin);
    options.UnitDivisor = m_engine.unitDivisor();
    options.ListPath = QFileInfo(args[0]).absoluteFilePath();
    int ok = 0;
    int failed = 0;
    bool anyFileError = false;
    bool cancelled = false;
    {
        TerminalProgress line(exporting ? tr("Exporting") : tr("Checking"));
        options.Cancel = &line.progress();
        batch::runBatch(list, *jobs, options, [&](std::size_t i, const batch::FileResult &result) {
            const QString name = QFileInfo((*jobs)[i].Source).fileName();
            if (result.Result == batch::Outcome::Ok) {
                ++ok;
                outLine(QStringLiteral("%1: ok").arg(name));
            } else {
                ++failed;
                anyFileError = anyFileError || result.Result == batch::Outcome::FileError;
                cancelled = cancelled || result.Result == batch::Outcome::Cancelled;
                QString message = result.Message;
                message.replace(QLatin1Char('\n'), QLatin1Char(' '));
                outLine(QStringLiteral("%1: %2").arg(name, message));
            }
            line.progress().update(static_cast<std::int64_t>(i) + 1, static_cast<std::int64_t>(jobs->size()));
        });
        options.Cancel = nullptr;
    }
    outLine((ok + failed == 1 ? tr("1 file: %1 ok, %2 failed.") : tr("%3 files: %1 ok, %2 failed."))
                .arg(ok)
                .arg(failed)
                .arg(ok + failed));
    if (cancelled)
        return kInterrupted;
    if (failed == 0)
        return kDone;
    return anyFileError ? kFileError : kRefused;
}

int Tool::check(const QStringList &args)
{
    if (m_parser.isSet(m_options.sources))
        return runOnSources(args, false);
    if (args.size() != 1)
        return usage(tr("usage: check LIST.plc [--mesh N]"));
    std::optional<CheckedList> target;
    if (const int r = readExportTarget(args[0], target); r != kDone)
        return r;
    outLine(QStringLiteral("OK"));
    return kDone;
}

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
    if (args.size() != 1 || !m_parser.isSet(m_options.attribute))
        return usage(tr("usage: print LIST.plc --mesh N --attribute A [--uv K] [--hide-weightless]"));
    const auto found = attributes.find(m_parser.value(m_options.attribute));
    if (found == attributes.end())
        return usage(tr("Unknown attribute '%1'.").arg(m_parser.value(m_options.attribute)));
    PrintOptions options;
    if (m_parser.isSet(m_options.uv)) {
        bool ok = false;
        options.uvSet = m_parser.value(m_options.uv).toInt(&ok);
        if (!ok || options.uvSet < 0)
            return usage(tr("--uv takes a UV set index from 0."));
    }
    options.hideWeightlessIndices = m_parser.isSet(m_options.hideWeightless);

    ParameterList list;
    if (const int r = readList(args[0], list); r != kDone)
        return r;
    int exitCode = kDone;
    const std::optional<int> mesh = meshIndex(list, true, exitCode);
    if (!mesh)
        return exitCode;
    const MeshParamSet &stored = list.MeshParamSets[static_cast<std::size_t>(*mesh)];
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
        options.progress = nullptr;
    }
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
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        errLine(tr("Cannot write the listing to standard output."));
        return kFileError;
    }
    return kDone;
}

int Tool::exportFbx(const QStringList &args)
{
    if (m_parser.isSet(m_options.sources))
        return runOnSources(args, true);
    if (args.size() != 2)
        return usage(tr("usage: export LIST.plc OUT [--format fbx|fbx-binary|glb|gltf] [--mesh N] [--no-skin] "
                        "[--uv-layout]"));
    SceneFormat format = sceneFormatForPath(args[1]);
    if (m_parser.isSet(m_options.format)) {
        const std::optional<SceneFormat> named = sceneFormatByName(m_parser.value(m_options.format));
        if (!named)
            return usage(tr("unknown export format \"%1\" (fbx, fbx-binary, glb or gltf)")
                             .arg(m_parser.value(m_options.format)));
        format = *named;
    }
    std::optional<CheckedList> target;
    if (const int r = readExportTarget(args[0], target); r != kDone)
        return r;
    const QString overInput = safeio::outputOverInputReason(args[1], inputFiles(args[0], target->list()));
    if (!overInput.isEmpty()) {
        errLine(QCoreApplication::translate("MainWindow", "Export failed: %1").arg(overInput));
        return kFileError;
    }
    SceneOptions sceneOptions;
    sceneOptions.UVLayout = m_parser.isSet(m_options.uvLayout);
    sceneOptions.WithSkin = !m_parser.isSet(m_options.noSkin);
    QString reason;
    bool written = false;
    bool interrupted = false;
    {
        TerminalProgress line(tr("Exporting"));
        sceneOptions.ProgressReport = &line.progress();
        written = exportSceneFile(*target, args[1], format, sceneOptions, &reason);
        sceneOptions.ProgressReport = nullptr;
        interrupted = line.interrupted();
    }
    if (interrupted) {
        errLine(QCoreApplication::translate("MainWindow", "Cancelled."));
        return kInterrupted;
    }
    if (!written) {
        errLine(reason.isEmpty() ? QCoreApplication::translate("MainWindow", "Export failed.")
                                 : QCoreApplication::translate("MainWindow", "Export failed: %1").arg(reason));
        if (sourceChanged())
            return reportSourceChanged();
        return kFileError;
    }
    outLine(QCoreApplication::translate("MainWindow", "Export done."));
    return kDone;
}

int Tool::dump(const QStringList &args)
{
    if (args.size() != 2)
        return usage(tr("usage: dump LIST.plc OUT.bin --mesh N"));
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
    const DumpOutcome outcome = dumpPolygonIndices(m_engine, *context, args[1], message, inputFiles(args[0], list));
    switch (outcome) {
    case DumpOutcome::Saved:
        outLine(message);
        return kDone;
    case DumpOutcome::WriteFailed:
        errLine(message);
        return kFileError;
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
        return usage(tr("usage: bones LIST.plc OUT.plc"));
    ParameterList list;
    if (const int r = readList(args[0], list); r != kDone)
        return r;
    if (const QString shortfall = listMemoryShortfall(list); !shortfall.isEmpty()) {
        errLine(shortfall);
        return kRefused;
    }
    m_engine.reset();
    m_engine.buildStatistics(list);
    std::uint32_t failed = 0;
    std::optional<std::vector<std::optional<BoneNode>>> generated = m_engine.generateBones(list, &failed);
    if (!generated) {
        QString message = QCoreApplication::translate("MainWindow", "Failed to generate bone list!");
        if (failed != 0)
            message += QStringLiteral("\n") + composeCheckMessage(failed, m_engine.errorLocation(), list, {});
        return refused(list, message);
    }
    if (sourceChanged())
        return reportSourceChanged();
    list.BoneNodeList = std::move(*generated);
    Preferences preferences;
    readPreferencesFile(preferencesReadPath(QCoreApplication::applicationDirPath() + QLatin1Char('/')), preferences);
    plc::PlcWriteOptions options = plc::writeOptionsFrom(preferences);
    options.TextureFolder = QFileInfo(args[0]).absolutePath();
    if (const int r = writeList(args[1], list, options, inputFiles(args[0], list)); r != kDone)
        return r;
    outLine(QCoreApplication::translate("MainWindow", "Auto generated %1 bones.").arg(list.BoneNodeList.size()));
    return kDone;
}

int Tool::convert(const QStringList &args)
{
    if (args.size() != 2)
        return usage(tr("usage: convert IN.plc OUT.plc [--strip-source-paths] [--sort-meshes] [--minimal]"));
    ParameterList list;
    if (const int r = readList(args[0], list); r != kDone)
        return r;
    plc::PlcWriteOptions options;
    options.StripSourcePaths = m_parser.isSet(m_options.stripPaths);
    options.SortMeshesByNames = m_parser.isSet(m_options.sortMeshes);
    options.MinimumStorage = !m_parser.isSet(m_options.minimal);
    // Texture names follow the list into the other folder.
    options.TextureFolder = QFileInfo(args[0]).absolutePath();
    if (const int r = writeList(args[1], list, options, inputFiles(args[0], list)); r != kDone)
        return r;
    outLine(QCoreApplication::translate("MainWindow", "Parameter list saved."));
    return kDone;
}

int Tool::reorganize(const QStringList &args)
{
    if (args.size() != 1)
        return usage(tr("usage: reorganize DATA --data-count N --element-size S --index-count N [--index-file FILE] "
                        "[--data-address HEX] [--excess-bytes E] [--index-address HEX] [--index-type T] "
                        "[--index-excess-bytes E] [--big-endian] [--interpret TYPE] [--output FILE]"));
    ReorganizeParams params;
    params.DataPath = args[0];
    if (m_parser.isSet(m_options.indexFile)) {
        params.SeparateIndexFile = true;
        params.IndexPath = m_parser.value(m_options.indexFile);
    }
    // The window's fields and their ranges; addresses are hexadecimal there too.
    const struct {
        const QCommandLineOption &option;
        qint32 &value;
        bool hex;
        qint32 maximum;
    } fields[] = {
        {m_options.dataCount, params.DataCount, false, kReorganizeMaxValue},
        {m_options.dataAddress, params.DataAddress, true, kReorganizeMaxValue},
        {m_options.elementSize, params.ElementSize, false, kReorganizeMaxValue},
        {m_options.excessBytes, params.ExcessBytes, false, kReorganizeMaxDataExcess},
        {m_options.indexCount, params.IndexCount, false, kReorganizeMaxValue},
        {m_options.indexAddress, params.IndexAddress, true, kReorganizeMaxValue},
        {m_options.indexExcessBytes, params.IndexExcessBytes, false, kReorganizeMaxIndexExcess},
    };
    for (const auto &field : fields) {
        if (!m_parser.isSet(field.option))
            continue;
        QString text = m_parser.value(field.option);
        if (field.hex && text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            text = text.mid(2);
        bool ok = false;
        const qulonglong value = text.toULongLong(&ok, field.hex ? 16 : 10);
        if (!ok || value > static_cast<qulonglong>(field.maximum))
            return usage((field.hex ? tr("--%1 takes a hexadecimal number from 0 to %2.")
                                    : tr("--%1 takes a number from 0 to %2."))
                             .arg(field.option.names().constFirst(),
                                  field.hex ? QString::number(field.maximum, 16).toUpper()
                                            : QString::number(field.maximum)));
        field.value = static_cast<qint32>(value);
    }
    if (m_parser.isSet(m_options.indexType)) {
        const std::optional<ReorganizeIndexType> type =
            reorganizeIndexTypeFromName(m_parser.value(m_options.indexType).toUpper());
        if (!type)
            return usage(tr("--index-type takes UINT8, UINT16 or UINT32."));
        params.IndexType = *type;
    }
    params.BigEndian = m_parser.isSet(m_options.bigEndian);
    if (m_parser.isSet(m_options.output)) {
        params.OutputPath = m_parser.value(m_options.output);
        if (params.OutputPath.isEmpty())
            return usage(tr("--output takes a file name."));
    }
    ReorganizeInterpretation interpretation = ReorganizeInterpretation::None;
    if (m_parser.isSet(m_options.interpret)) {
        static const std::map<QString, ReorganizeInterpretation> types = {
            {QStringLiteral("uchar"), ReorganizeInterpretation::UnsignedChar},
            {QStringLiteral("ushort"), ReorganizeInterpretation::UnsignedShort},
            {QStringLiteral("uint"), ReorganizeInterpretation::UnsignedInt},
        };
        const auto found = types.find(m_parser.value(m_options.interpret));
        if (found == types.end())
            return usage(tr("--interpret takes uchar, ushort or uint."));
        interpretation = found->second;
    }

    ReorganizeResult result;
    {
        TerminalProgress line(tr("Reorganizing"));
        result = reorganizeData(params, interpretation, ReorganizeLimits(), &line.progress());
    }
    if (result.status == ReorganizeStatus::Cancelled) {
        errLine(result.message);
        return kInterrupted;
    }
    if (!result.ok()) {
        errLine(result.message);
        return reorganizeIsFileError(result.status) ? kFileError : kRefused;
    }
    outLine(result.outputPath);
    if (interpretation != ReorganizeInterpretation::None)
        outLine(result.text);
    return kDone;
}

int Tool::findLayout(const QStringList &args)
{
    FindCommandInput input;
    input.positional = args;
    input.rawArguments = QCoreApplication::arguments();
    input.bigEndian = m_parser.isSet(m_options.bigEndian);
    input.json = m_parser.isSet(m_options.json);
    input.rangeSet = m_parser.isSet(m_options.range);
    input.topSet = m_parser.isSet(m_options.top);
    input.topText = m_parser.value(m_options.top);
    return runFindCommand(input);
}

int Tool::run(const QString &command, const QStringList &args)
{
    static const std::map<QString, int (Tool::*)(const QStringList &)> commands = {
        {QStringLiteral("check"), &Tool::check},   {QStringLiteral("print"), &Tool::print},
        {QStringLiteral("export"), &Tool::exportFbx}, {QStringLiteral("dump"), &Tool::dump},
        {QStringLiteral("bones"), &Tool::bones},   {QStringLiteral("convert"), &Tool::convert},
        {QStringLiteral("reorganize"), &Tool::reorganize}, {QStringLiteral("find"), &Tool::findLayout},
    };
    const auto found = commands.find(command);
    if (found == commands.end())
        return usage(tr("Unknown command '%1'.").arg(command));
    if (!setUp())
        return kUsage;
    m_generation = safeio::sourceChangeGeneration();
    // The estimates refuse what cannot fit before it starts; an allocation
    // that fails all the same ends the command, not the program.
    try {
        return (this->*(found->second))(args);
    } catch (const std::bad_alloc &) {
        errLine(tr("Not enough memory for this operation."));
        return kRefused;
    }
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quarrion-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUARRION_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(tr(
        "Checks, prints, exports and converts Quarrion parameter lists.\n\n"
        "Commands:\n"
        "  check LIST.plc [--mesh N]                  run the export check; prints OK or the message\n"
        "  print LIST.plc --mesh N --attribute A      print one attribute of a stored mesh\n"
        "        [--uv K] [--hide-weightless]         (listing on stdout, digest on stderr)\n"
        "  export LIST.plc OUT [--mesh N]             export the list (or one mesh) as FBX or glTF\n"
        "        [--format fbx|fbx-binary|glb|gltf] [--no-skin] [--uv-layout]\n"
        "  export LIST.plc --sources FILE... --output-dir DIR [--format ...]\n"
        "                                             apply the list to each file, one output each\n"
        "  check LIST.plc --sources FILE...           check the list against each file\n"
        "  dump LIST.plc OUT.bin --mesh N             write the decoded polygon vertex indices\n"
        "  bones LIST.plc OUT.plc                     generate a skeleton from the skin data\n"
        "  convert IN.plc OUT.plc [--strip-source-paths] [--sort-meshes] [--minimal]\n"
        "  reorganize DATA --data-count N --element-size S --index-count N [...]\n"
        "        [--output FILE]                      write DATA.out (or FILE)\n"
        "  find SOURCE [--big-endian] [--range START END] [--top N] [--json]\n"
        "                                             suggest vertex and index streams\n\n"
        "Exit codes: 0 done, 1 refused, 2 wrong usage, 3 file error, 130 interrupted."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 tr("check, print, export, dump, bones, convert, reorganize or find."));
    parser.addPositionalArgument(QStringLiteral("files"), tr("The command's files."), QStringLiteral("[files...]"));
    Options options;
    parser.addOptions({options.mesh, options.attribute, options.uv, options.hideWeightless, options.noSkin,
                       options.uvLayout, options.format, options.stripPaths, options.sortMeshes, options.minimal,
                       options.unitDivisor, options.source, options.sources, options.outputDir, options.indexFile,
                       options.dataCount,
                       options.dataAddress, options.elementSize, options.excessBytes, options.indexCount,
                       options.indexAddress, options.indexType, options.indexExcessBytes, options.bigEndian,
                       options.interpret, options.output, options.range, options.top, options.json});
    if (!parser.parse(QCoreApplication::arguments())) {
        errLine(parser.errorText());
        return kUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out(parser.helpText());
        return kDone;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        outLine(QStringLiteral("quarrion-cli ") + QCoreApplication::applicationVersion());
        return kDone;
    }
    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        errLine(tr("No command given. Try '%1 --help'.").arg(QCoreApplication::applicationName()));
        return kUsage;
    }
    const QString command = positional.takeFirst();
    Tool tool(parser, options);
    return tool.run(command, positional);
}
