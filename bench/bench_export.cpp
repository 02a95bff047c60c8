// Export benchmark: one mesh of 1,000,000 vertices with normals, one UV set
// and colours, and 2,000,000 triangles, written as an FBX text file.
//
//   bench_export [--repeat R] [--keep DIR] [--side S] [--no-peer]
//       R defaults to 3 (best of R is shown); S x S vertices, 1000 by default
//       (S = 2000: 4,000,000 vertices); --no-peer leaves assimp out
//   bench_export --export SOURCE OUT S    (the child: check and export once)
//   bench_export --build SOURCE PLY S     (the child that writes the source files)
//
// The parent builds the source file (and the same mesh as a binary PLY), then
// reports in one table:
//   (a) the whole export process (this program in --export mode) against the
//       whole `assimp export <mesh>.ply <out>.fbx -ffbxa` process (ASCII FBX;
//       note: "-f fbxa" with a space is not understood and gives binary) and
//       against `-ffbx` (binary FBX), each named in its row;
//   (b) the text writer alone, fed the decoded arrays, against the floor of
//       writing the same bytes (the file the writer produced, already in
//       memory) to a file, and against the older floor of formatting the
//       numbers single-threaded with std::to_chars and writing them;
//   (c) the export process' peak memory (its own VmHWM, read as it ends;
//       ru_maxrss of a child started with posix_spawn also counts this
//       process' peak, so the mesh is built in a child too) against the size
//       of all decoded arrays and of the largest one (the goal's measure:
//       each attribute is decoded, written and freed in turn).
#include "extract/check_param_list.h"
#include "extract/mesh_extractor.h"
#include "fbx/fbx_export.h"
#include "common/ordered_chunks.h"
#include "fbx/ascii_fbx_builder.h"
#include "model/parameter_list.h"

#include "process_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// The grid: side x side vertices, 2 x side^2 triangles (--side, 1000 by
// default: 1,000,000 vertices and 2,000,000 triangles).
int g_side = 1000;
int g_vertices = 0;
int g_triangles = 0;

// Source layout.
qint64 g_positions = 0;
qint64 g_normals = 0;
qint64 g_texcoords = 0;
qint64 g_colors = 0;
qint64 g_indices = 0;
qint64 g_sourceSize = 0;

void setSide(int side)
{
    g_side = side;
    g_vertices = side * side;
    g_triangles = 2 * side * side;
    g_positions = 0;
    g_normals = g_positions + qint64(g_vertices) * 12;
    g_texcoords = g_normals + qint64(g_vertices) * 12;
    g_colors = g_texcoords + qint64(g_vertices) * 8;
    g_indices = g_colors + qint64(g_vertices) * 4;
    g_sourceSize = g_indices + qint64(g_triangles) * 3 * 4;
}

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// ---- the mesh ----------------------------------------------------------------------------

struct Mesh {
    std::vector<float> positions, normals, texcoords;
    std::vector<std::uint8_t> colors;
    std::vector<std::int32_t> indices;
};

Mesh makeMesh()
{
    Mesh m;
    m.positions.resize(std::size_t(g_vertices) * 3);
    m.normals.resize(std::size_t(g_vertices) * 3);
    m.texcoords.resize(std::size_t(g_vertices) * 2);
    m.colors.resize(std::size_t(g_vertices) * 4);
    for (int y = 0; y < g_side; ++y)
        for (int x = 0; x < g_side; ++x) {
            const auto v = std::size_t(y) * g_side + std::size_t(x);
            const float h = 3.0f * std::sin(x * 0.013f) * std::cos(y * 0.021f);
            m.positions[3 * v] = x * 0.1f - 50.0f;
            m.positions[3 * v + 1] = h;
            m.positions[3 * v + 2] = y * 0.1f - 50.0f;
            const float nx = -0.039f * std::cos(x * 0.013f) * std::cos(y * 0.021f);
            const float nz = 0.063f * std::sin(x * 0.013f) * std::sin(y * 0.021f);
            const float len = std::sqrt(nx * nx + 1.0f + nz * nz);
            m.normals[3 * v] = nx / len;
            m.normals[3 * v + 1] = 1.0f / len;
            m.normals[3 * v + 2] = nz / len;
            m.texcoords[2 * v] = x / float(g_side - 1);
            m.texcoords[2 * v + 1] = y / float(g_side - 1);
            m.colors[4 * v] = std::uint8_t(x & 0xFF);
            m.colors[4 * v + 1] = std::uint8_t(y & 0xFF);
            m.colors[4 * v + 2] = std::uint8_t((x + y) & 0xFF);
            m.colors[4 * v + 3] = 255;
        }
    // Two triangles per grid cell; the 2,000,000 triangles wrap round the
    // 998,001 cells a second time for the last few thousand.
    m.indices.resize(std::size_t(g_triangles) * 3);
    const int kCells = (g_side - 1) * (g_side - 1);
    for (int t = 0; t < g_triangles; ++t) {
        const int cell = (t / 2) % kCells;
        const int x = cell % (g_side - 1), y = cell / (g_side - 1);
        const int a = y * g_side + x, b = a + 1, c = a + g_side, d = c + 1;
        std::int32_t *tri = &m.indices[std::size_t(t) * 3];
        if (t % 2 == 0) {
            tri[0] = a; tri[1] = c; tri[2] = d;
        } else {
            tri[0] = a; tri[1] = d; tri[2] = b;
        }
    }
    return m;
}

bool writeSource(const Mesh &m, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const auto put = [&f](const void *data, std::size_t bytes) {
        return f.write(static_cast<const char *>(data), qint64(bytes)) == qint64(bytes);
    };
    return put(m.positions.data(), m.positions.size() * 4) && put(m.normals.data(), m.normals.size() * 4) &&
           put(m.texcoords.data(), m.texcoords.size() * 4) && put(m.colors.data(), m.colors.size()) &&
           put(m.indices.data(), m.indices.size() * 4) && f.size() == g_sourceSize;
}

// The same mesh as a binary little-endian PLY, for the reference exporter.
bool writePly(const Mesh &m, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const std::string header = "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(g_vertices) +
                               "\nproperty float x\nproperty float y\nproperty float z\n"
                               "property float nx\nproperty float ny\nproperty float nz\n"
                               "property float s\nproperty float t\n"
                               "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n"
                               "element face " + std::to_string(g_triangles) +
                               "\nproperty list uchar int vertex_indices\nend_header\n";
    std::vector<char> block;
    block.reserve(std::size_t(g_vertices) * 36 + header.size());
    block.insert(block.end(), header.begin(), header.end());
    for (std::size_t v = 0; v < std::size_t(g_vertices); ++v) {
        const char *p = reinterpret_cast<const char *>(&m.positions[3 * v]);
        block.insert(block.end(), p, p + 12);
        const char *n = reinterpret_cast<const char *>(&m.normals[3 * v]);
        block.insert(block.end(), n, n + 12);
        const char *t = reinterpret_cast<const char *>(&m.texcoords[2 * v]);
        block.insert(block.end(), t, t + 8);
        const char *c = reinterpret_cast<const char *>(&m.colors[4 * v]);
        block.insert(block.end(), c, c + 4);
    }
    if (f.write(block.data(), qint64(block.size())) != qint64(block.size()))
        return false;
    block.clear();
    for (int t = 0; t < g_triangles; ++t) {
        block.push_back(3);
        const char *i = reinterpret_cast<const char *>(&m.indices[std::size_t(t) * 3]);
        block.insert(block.end(), i, i + 12);
    }
    return f.write(block.data(), qint64(block.size())) == qint64(block.size());
}

// The parameter list that describes the source file.
ParameterList makeList(const QString &source)
{
    ParameterList list;
    list.SharedSource = source;
    MeshParamSet mesh;
    mesh.MeshName = QStringLiteral("Terrain");
    mesh.HasNormal = true;
    mesh.HasTexcoord = true;
    mesh.UVSetCount = 1;
    mesh.UVSetLabels = QStringList{QStringLiteral("UVMap")};
    mesh.HasColor = true;
    mesh.HasAlphaChannel = true;
    VertexParamSet set;
    set.VertexCount = g_vertices;
    set.PositionRec = AttributeRecord{int(g_positions), 12, 1};
    set.NormalRec = AttributeRecord{int(g_normals), 12, 1};
    set.TexcoordRecs = {AttributeRecord{int(g_texcoords), 8, 1}};
    set.ColorRec = AttributeRecord{int(g_colors), 4, 6};
    mesh.VertexParamSets = {set};
    PolygonParamSet polygons;
    polygons.PolygonVertexIndexCount = g_triangles * 3;
    polygons.Encoding = PolygonEncoding::Triangle;
    polygons.DataType = IndexType::INT32;
    polygons.Address = int(g_indices);
    mesh.PolygonParamSets = {polygons};
    computeDerivedCounts(mesh);
    list.MeshParamSets = {mesh};
    return list;
}

// ---- child processes ---------------------------------------------------------------------------

using bench::ProcessResult;

// Quiet: the child's output and errors go to /dev/null.
ProcessResult runProcess(const std::vector<std::string> &args, bool quiet)
{
    return bench::runProcess(args, quiet ? "/dev/null" : nullptr, quiet);
}

// This process' peak resident memory so far, in KiB (0 when unknown).
long peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

int childExport(const QString &source, const QString &out)
{
    ParameterList list = makeList(source);
    CMeshExtractor engine;
    SceneOptions options;
    options.WithSkin = false;
    const ExportOutcome outcome = checkAndExport(engine, std::move(list), CheckOptions(), out, options);
    if (outcome.Result == ExportOutcome::Stage::CheckFailed) {
        std::fprintf(stderr, "check failed: %s\n", qPrintable(outcome.Message));
        return 2;
    }
    if (!outcome.ok())
        return 3;
    std::printf("%ld\n", peakResidentKiB());
    return 0;
}

// ---- the floor ---------------------------------------------------------------------------------

// Formats every number of the geometry with std::to_chars (doubles in the
// six-digit general form, indices in decimal), comma separated, into a 4 MiB
// buffer and writes it out. No frame, no line structure: only the numbers.
bool formatFloor(const QString &path, const std::vector<const std::vector<double> *> &doubles,
                 const std::vector<std::int32_t> &ints)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    constexpr std::size_t kBuffer = std::size_t(4) << 20;
    std::vector<char> buffer(kBuffer + 64);
    char *p = buffer.data();
    char *const limit = buffer.data() + kBuffer;
    bool ok = true;
    const auto flush = [&] {
        const auto n = std::size_t(p - buffer.data());
        ok = ok && ::write(fd, buffer.data(), n) == ssize_t(n);
        p = buffer.data();
    };
    for (const std::vector<double> *array : doubles) {
        for (const double v : *array) {
            if (p >= limit)
                flush();
            p = std::to_chars(p, p + 40, v, std::chars_format::general, 6).ptr;
            *p++ = ',';
        }
    }
    for (const std::int32_t v : ints) {
        if (p >= limit)
            flush();
        p = std::to_chars(p, p + 16, v).ptr;
        *p++ = ',';
    }
    flush();
    return ::close(fd) == 0 && ok;
}

// Writes `bytes` to a new file with plain write() calls of 4 MiB, as the
// fastest way to put the same bytes on disk: the floor of any text writer.
bool writeBytesFloor(const QString &path, const std::vector<char> &bytes)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    constexpr std::size_t kBlock = std::size_t(4) << 20;
    bool ok = true;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const std::size_t n = std::min(kBlock, bytes.size() - done);
        ok = ::write(fd, bytes.data() + done, n) == ssize_t(n);
        done += n;
    }
    return ::close(fd) == 0 && ok;
}

std::vector<char> readAll(const QString &path)
{
    QFile f(path);
    std::vector<char> bytes;
    if (!f.open(QIODevice::ReadOnly))
        return bytes;
    bytes.resize(std::size_t(f.size()));
    if (f.read(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        bytes.clear();
    return bytes;
}

double fileMiB(const QString &path) { return QFileInfo(path).size() / 1048576.0; }

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--export")) {
        setSide(args[4].toInt());
        return childExport(args[2], args[3]);
    }
    if (args.size() == 5 && args[1] == QLatin1String("--build")) {
        setSide(args[4].toInt());
        const Mesh mesh = makeMesh();
        return writeSource(mesh, args[2]) && writePly(mesh, args[3]) ? 0 : 1;
    }

    int repeat = 3;
    QString keep;
    int side = 1000;
    bool withPeer = true;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--repeat") && i + 1 < args.size())
            repeat = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--keep") && i + 1 < args.size())
            keep = args[++i];
        else if (args[i] == QLatin1String("--side") && i + 1 < args.size())
            side = std::max(2, args[++i].toInt());
        else if (args[i] == QLatin1String("--no-peer"))
            withPeer = false;
    }
    setSide(side);
    QTemporaryDir temporary;
    const QString dir = keep.isEmpty() ? temporary.path() : keep;
    QDir().mkpath(dir);
    const QString source = dir + QStringLiteral("/terrain.bin");
    const QString ply = dir + QStringLiteral("/terrain.ply");
    const QString ours = dir + QStringLiteral("/terrain.fbx");
    const QString theirs = dir + QStringLiteral("/terrain_assimp.fbx");
    const QString theirsBinary = dir + QStringLiteral("/terrain_assimp_binary.fbx");
    const QString bytesFile = dir + QStringLiteral("/bytes.fbx");
    const QString floorFile = dir + QStringLiteral("/floor.txt");
    const QString writerFile = dir + QStringLiteral("/writer.fbx");

    std::printf("Building the mesh: %d vertices, %d triangles...\n", g_vertices, g_triangles);
    // In a child of its own, so that the peak memory of this process (which
    // ru_maxrss of every child it starts includes) stays small.
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    if (!runProcess({self, "--build", source.toStdString(), ply.toStdString(), std::to_string(g_side)}, false).ok) {
        std::fprintf(stderr, "cannot write the source files in %s\n", qPrintable(dir));
        return 1;
    }

    // (a) whole processes.
    ProcessResult export_;
    const QString peakFile = dir + QStringLiteral("/peak.txt");
    for (int r = 0; r < repeat; ++r) {
        const ProcessResult run =
            bench::runProcess({self, "--export", source.toStdString(), ours.toStdString(), std::to_string(g_side)},
                              peakFile.toLocal8Bit().constData(), false);
        if (!run.ok) {
            std::fprintf(stderr, "the export process failed\n");
            return 1;
        }
        if (r == 0 || run.seconds < export_.seconds)
            export_.seconds = run.seconds;
        QFile peak(peakFile);
        const long peakKiB = peak.open(QIODevice::ReadOnly) ? peak.readAll().trimmed().toLong() : 0;
        export_.maxRssKiB = std::max(export_.maxRssKiB, peakKiB);
        export_.ok = true;
    }
    const bool haveAssimp = withPeer && !QStandardPaths::findExecutable(QStringLiteral("assimp")).isEmpty();
    // "-ffbxa" is assimp's ASCII FBX, "-ffbx" its binary FBX. The format id
    // must follow -f without a space.
    const auto runAssimp = [&](const char *format, const QString &out) {
        ProcessResult best;
        for (int r = 0; r < repeat; ++r) {
            QFile::remove(out);
            const ProcessResult run =
                runProcess({"assimp", "export", ply.toStdString(), out.toStdString(), format}, true);
            if (!run.ok || !QFileInfo::exists(out)) {
                std::fprintf(stderr, "assimp export %s failed\n", format);
                return ProcessResult();
            }
            if (r == 0 || run.seconds < best.seconds)
                best.seconds = run.seconds;
            best.maxRssKiB = std::max(best.maxRssKiB, run.maxRssKiB);
            best.ok = true;
        }
        return best;
    };
    ProcessResult assimp, assimpBinary;
    bool assimpIsText = false;
    if (haveAssimp) {
        assimp = runAssimp("-ffbxa", theirs);
        assimpBinary = runAssimp("-ffbx", theirsBinary);
        // What the run really wrote: ASCII FBX begins with "; FBX", binary
        // with "Kaydara FBX Binary".
        QFile check(theirs);
        assimpIsText = check.open(QIODevice::ReadOnly) && check.read(5) == "; FBX";
    }

    // (b) the writer alone against the to_chars floor, on decoded arrays.
    ParameterList list = makeList(source);
    CMeshExtractor engine;
    QString message;
    if (!checkParamList(engine, list, message)) {
        std::fprintf(stderr, "check failed: %s\n", qPrintable(message));
        return 1;
    }
    CompactFbxBuilder::SceneGeometry geometry;
    geometry.Vertices = engine.readPositions(list, 0).value_or(std::vector<double>());
    geometry.Normals = engine.readNormals(list, 0).value_or(std::vector<double>());
    geometry.SetUVSet(engine.readTexcoords(list, 0, 0).value_or(std::vector<double>()), 0, "UVMap");
    geometry.Colors = engine.readColors(list, 0).value_or(std::vector<double>());
    geometry.PolygonVertexIndex = engine.decodePolygons(list, 0).value_or(std::vector<std::int32_t>());
    geometry.MaterialIndices = {0};
    const double decodedMiB =
        double(geometry.Vertices.size() + geometry.Normals.size() + geometry.UVSets[0].Values.size() +
               geometry.Colors.size()) * 8 / 1048576.0 +
        double(geometry.PolygonVertexIndex.size()) * 4 / 1048576.0;
    const double largestMiB =
        std::max({double(geometry.Vertices.size()) * 8, double(geometry.Normals.size()) * 8,
                  double(geometry.UVSets[0].Values.size()) * 8, double(geometry.Colors.size()) * 8,
                  double(geometry.PolygonVertexIndex.size()) * 4}) / 1048576.0;

    double writerSeconds = 1e30, serialSeconds = 1e30, floorSeconds = 1e30, bytesSeconds = 1e30;
    std::vector<char> writtenBytes;
    // The writer as exported (arrays formatted in parallel chunks on every
    // core) or with everything on this thread (threads 1).
    const auto writeScene = [&](unsigned threads) {
        CompactFbxBuilder::CAsciiFbxBuilder builder(writerFile, 4, 1, false, false, false);
        builder.SetArrayChunking(CompactFbxBuilder::FbxOutputStream::kDefaultChunkValues, threads);
        if (!builder.BeginDocument())
            return false;
        CompactFbxBuilder::SceneNode node;
        node.Name = "Terrain";
        builder.AddMesh(node, geometry);
        CompactFbxBuilder::SceneMaterial material;
        material.Name = "DefaultMaterial";
        builder.LinkMaterial(material, node);
        builder.AddMaterial(material);
        return builder.EndDocument();
    };
    for (int r = 0; r < repeat; ++r) {
        auto t0 = Clock::now();
        if (!writeScene(1))
            return 1;
        serialSeconds = std::min(serialSeconds, seconds(t0, Clock::now()));
        t0 = Clock::now();
        if (!writeScene(0))
            return 1;
        writerSeconds = std::min(writerSeconds, seconds(t0, Clock::now()));
        t0 = Clock::now();
        if (!formatFloor(floorFile,
                         {&geometry.Vertices, &geometry.Normals, &geometry.UVSets[0].Values, &geometry.Colors},
                         geometry.PolygonVertexIndex))
            return 1;
        floorSeconds = std::min(floorSeconds, seconds(t0, Clock::now()));
        if (writtenBytes.empty())
            writtenBytes = readAll(writerFile);
        t0 = Clock::now();
        if (writtenBytes.empty() || !writeBytesFloor(bytesFile, writtenBytes))
            return 1;
        bytesSeconds = std::min(bytesSeconds, seconds(t0, Clock::now()));
    }

    // The report.
    const double peakMiB = export_.maxRssKiB / 1024.0;
    std::printf("\nExport of %d vertices (normals, 1 UV set, colours) and %d triangles, best of %d\n\n", g_vertices,
                g_triangles, repeat);
    std::printf("%-52s %10s %10s %10s\n", "measure", "ours", "reference", "ratio");
    std::printf("%-52s %10s %10s %10s\n", "----------------------------------------------------", "----------",
                "----------", "----------");
    if (haveAssimp && assimp.ok)
        std::printf("%-52s %9.2fs %9.2fs %9.1fx   (reference / ours)\n",
                    assimpIsText ? "(a) whole process vs assimp -ffbxa (ASCII FBX)"
                                 : "(a) whole process vs assimp -ffbxa (NOT text!)",
                    export_.seconds, assimp.seconds, assimp.seconds / export_.seconds);
    else
        std::printf("%-52s %9.2fs %10s %10s\n", "(a) whole process (assimp not available)", export_.seconds, "n/a",
                    "n/a");
    if (haveAssimp && assimpBinary.ok)
        std::printf("%-52s %9.2fs %9.2fs %9.1fx   (reference / ours)\n",
                    "(a) whole process vs assimp -ffbx (binary FBX)", export_.seconds, assimpBinary.seconds,
                    assimpBinary.seconds / export_.seconds);
    std::printf("%-52s %9.2fs %9.2fs %9.2fx   goal <= 4x\n", "(a) whole process vs write() of the same bytes",
                export_.seconds, bytesSeconds, export_.seconds / bytesSeconds);
    std::printf("%-52s %9.2fs %9.2fs %9.2fx   goal <= 4x\n", "(b) text writer vs write() of the same bytes",
                writerSeconds, bytesSeconds, writerSeconds / bytesSeconds);
    std::printf("%-52s %9.2fs %9.2fs %9.2fx   (%u threads)\n", "(b) text writer on one thread vs write() of the bytes",
                serialSeconds, bytesSeconds, serialSeconds / bytesSeconds, ordered::effectiveThreads(0));
    std::printf("%-52s %9.2fs %9.2fs %9.2fx   (for reference)\n", "(b) text writer vs 1-thread to_chars + write",
                writerSeconds, floorSeconds, writerSeconds / floorSeconds);
    std::printf("%-52s %8.1fMiB %8.1fMiB %8.1fMiB   (all arrays at once)\n",
                "(c) peak RSS vs all decoded arrays (difference)", peakMiB, decodedMiB, peakMiB - decodedMiB);
    std::printf("%-52s %8.1fMiB %8.1fMiB %8.1fMiB   goal <= +64 MiB\n",
                "(c) peak RSS vs the largest decoded attribute", peakMiB, largestMiB, peakMiB - largestMiB);
    std::printf("\nfiles: ours %.1f MiB, assimp ASCII %.1f MiB, assimp binary %.1f MiB, floor %.1f MiB (numbers "
                "only)\n",
                fileMiB(ours), haveAssimp ? fileMiB(theirs) : 0.0, haveAssimp ? fileMiB(theirsBinary) : 0.0,
                fileMiB(floorFile));
    if (haveAssimp && assimp.ok)
        std::printf("assimp export peak RSS: ASCII %.1f MiB, binary %.1f MiB\n", assimp.maxRssKiB / 1024.0,
                    assimpBinary.maxRssKiB / 1024.0);
    return 0;
}
