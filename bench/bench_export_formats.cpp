// Export format benchmark: one decoded mesh of side x side vertices (1000 by
// default: 1,000,000) with normals, one UV set and colours, and twice as many
// triangles, written as .glb (GltfSceneSink), as binary FBX and as FBX text
// (FbxSceneSink over CBinaryFbxBuilder / CAsciiFbxBuilder) and as OBJ
// (ObjSceneSink), each against the write floor: writing the same number of
// bytes durably (a new file, fdatasync, renamed into place, as every export
// commits) in the same run.
//
//   bench_export_formats [--repeat R] [--dir DIR] [--side S] [--only F,F..]
//                        (R defaults to 7; the median of R)
//   bench_export_formats --child FORMAT OUT S   (one export, in a fresh process)
//
// The rounds are interleaved: each round runs every format once, each export
// between two floors of its size (the floor of a round is their mean), so a
// swing of the machine's load meets the export and its floor alike; a
// format's ratio is the median of its rounds' ratios (its times the medians
// of its rounds' times). The goal column is
// the ratio each format is to stay within, and whether the peak memory stays
// within the decoded arrays + 64 MiB.
//
// Every export runs in its own child process, which builds the decoded arrays,
// then times the export and reads its peak resident memory (VmHWM); the
// table shows the export's time, the floor's time, their ratio, the file size,
// the size of the decoded arrays and of the largest one, and the peak memory
// above the process' size before the arrays were made, also less the decoded
// arrays and less the largest one; "cpu s" is the processor time of the
// export on all its threads (its ratio to the export's time: the cores it
// kept busy). The glb, gltf and obj rows hand the sink
// one array at a time, made when it asks (as an export of a list does); the
// others get the mesh whole (glb-whole: the glTF sink's mesh(); an export of
// a list hands the FBX sink one array at a time, bench_export). The -corner
// rows store the UV set per polygon corner (6,000,000 values, a seam every 64
// columns): FBX writes it ByPolygonVertex, glTF splits the seam vertices and
// takes such a mesh whole; a second table gives each against its format's
// per-vertex export, round by round, with its goal. The fbx-binary-zlib row
// deflates with zlib alone (the fallback of builds without ISA-L).
#include "fbx/ascii_fbx_builder.h"
#include "fbx/binary_fbx_builder.h"
#include "fbx/fbx_deflate.h"
#include "fbx/fbx_scene_sink.h"
#include "gltf/gltf_scene_sink.h"
#include "obj/obj_scene_sink.h"
#include "scene/decoded_scene.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int kSide = 1000;
std::size_t kVertices = std::size_t(kSide) * kSide;
// The UV set is stored per corner (a "-corner" format): every 64 grid columns
// form a UV island of their own, so the vertices on the islands' borders
// carry two UVs (a seam) and the rest one, as a per-vertex UV set would.
bool g_cornerUVs = false;

void setSide(int side)
{
    kSide = side;
    kVertices = std::size_t(side) * std::size_t(side);
}

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The processor time the process has used so far, on all its threads.
double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto sec = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return sec(usage.ru_utime) + sec(usage.ru_stime);
}

long residentKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').first().toLong();
    return 0;
}

// side x side vertices: (side - 1)^2 * 2 grid triangles, padded with
// degenerate ones to 2 x side^2 (1000: 1,996,002 and 2,000,000). Each part
// is made on its own, as a decoder gives it.
void makePart(Scene::Mesh &m, Scene::MeshPart part)
{
    using Scene::MeshPart;
    switch (part) {
    case MeshPart::Positions:
        m.Positions.resize(kVertices * 3);
        for (std::size_t v = 0; v < kVertices; ++v) {
            const double x = double(v % kSide), y = double(v / kSide);
            m.Positions[3 * v] = x;
            m.Positions[3 * v + 1] = y;
            m.Positions[3 * v + 2] = std::sin(x * 0.01) * std::cos(y * 0.013) * 20.0;
        }
        break;
    case MeshPart::Normals:
        m.Normals.resize(kVertices * 3);
        for (std::size_t v = 0; v < kVertices; ++v) {
            const double x = double(v % kSide), y = double(v / kSide);
            const double nx = -0.2 * std::cos(x * 0.01), ny = 0.26 * std::sin(y * 0.013),
                         len = std::sqrt(nx * nx + ny * ny + 1);
            m.Normals[3 * v] = nx / len;
            m.Normals[3 * v + 1] = ny / len;
            m.Normals[3 * v + 2] = 1 / len;
        }
        break;
    case MeshPart::UVSet: {
        std::vector<double> &uv = m.UVSets.at(0).Values;
        if (g_cornerUVs) {
            // The corners in the faces' order (see Faces), each with the UV
            // of its vertex inside its triangle's island.
            m.UVSets.at(0).Map.Kind = Scene::Mapping::PerCorner;
            uv.clear();
            uv.reserve(2 * 3 * 2 * kVertices);
            const auto corner = [&](int v, int island) {
                const int x = v % kSide, y = v / kSide;
                uv.push_back(double(x - 64 * island) / 64.0 + island);
                uv.push_back(double(y) / (kSide - 1));
            };
            std::size_t triangles = 0;
            for (int y = 0; y + 1 < kSide; ++y)
                for (int x = 0; x + 1 < kSide; ++x) {
                    const int a = y * kSide + x, island = x / 64;
                    for (const int v : {a, a + 1, a + kSide + 1, a, a + kSide + 1, a + kSide})
                        corner(v, island);
                    triangles += 2;
                }
            for (; triangles < 2 * kVertices; ++triangles)
                for (const int v : {0, 1, 1})
                    corner(v, 0);
            break;
        }
        uv.resize(kVertices * 2);
        for (std::size_t v = 0; v < kVertices; ++v) {
            uv[2 * v] = double(v % kSide) / (kSide - 1);
            uv[2 * v + 1] = double(v / kSide) / (kSide - 1);
        }
        break;
    }
    case MeshPart::Colors:
        m.Colors.resize(kVertices * 4);
        for (std::size_t v = 0; v < kVertices; ++v) {
            m.Colors[4 * v] = double(v % kSide) / kSide;
            m.Colors[4 * v + 1] = double(v / kSide) / kSide;
            m.Colors[4 * v + 2] = 0.5;
            m.Colors[4 * v + 3] = 1.0;
        }
        break;
    case MeshPart::Faces: {
        const std::size_t kTriangles = 2 * kVertices;
        m.FaceSize = 3;
        m.FaceVertices.reserve(kTriangles * 3);
        auto triangle = [&](int a, int b, int c) { m.FaceVertices.insert(m.FaceVertices.end(), {a, b, c}); };
        for (int y = 0; y + 1 < kSide; ++y)
            for (int x = 0; x + 1 < kSide; ++x) {
                const int a = y * kSide + x;
                triangle(a, a + 1, a + kSide + 1);
                triangle(a, a + kSide + 1, a + kSide);
            }
        while (m.polygonCount() < kTriangles)
            triangle(0, 1, 1);
        break;
    }
    case MeshPart::Materials:
        // One material: nothing per face.
        m.UsedMaterials = {0};
        m.AllSameMaterial = true;
        break;
    case MeshPart::Tangents:
    case MeshPart::Binormals:
    case MeshPart::Influences:
        break;
    }
}

Scene::Mesh meshHead()
{
    Scene::Mesh m;
    m.Name = QStringLiteral("Grid");
    m.CornerAttributes = g_cornerUVs;
    Scene::UVSet uv;
    uv.Label = QStringLiteral("UVMap");
    m.UVSets.push_back(std::move(uv));
    return m;
}

constexpr Scene::MeshPart kParts[] = {Scene::MeshPart::Positions, Scene::MeshPart::Normals, Scene::MeshPart::UVSet,
                                      Scene::MeshPart::Colors,    Scene::MeshPart::Faces,   Scene::MeshPart::Materials};

Scene::Mesh decodedMesh()
{
    Scene::Mesh m = meshHead();
    for (const Scene::MeshPart part : kParts)
        makePart(m, part);
    return m;
}

// The arrays made when a sink asks, as the scene decoder hands them; the
// time spent making them is not the export's.
class MadeArrays final : public Scene::MeshArrays {
public:
    double making = 0;
    void load(Scene::Mesh &mesh, Scene::MeshPart part, std::size_t) override
    {
        const Clock::time_point start = Clock::now();
        makePart(mesh, part);
        making += seconds(start, Clock::now());
    }
    void loadAll(Scene::Mesh &mesh) override
    {
        const Clock::time_point start = Clock::now();
        for (const Scene::MeshPart part : kParts)
            makePart(mesh, part);
        making += seconds(start, Clock::now());
    }
};

std::size_t decodedBytes(const Scene::Mesh &m)
{
    std::size_t bytes = (m.Positions.size() + m.Normals.size() + m.Colors.size()) * 8;
    for (const Scene::UVSet &s : m.UVSets)
        bytes += s.Values.size() * 8;
    return bytes + (m.FaceStarts.size() + m.FaceVertices.size() + m.FaceMaterials.size()) * 4;
}

std::size_t largestBytes(const Scene::Mesh &m)
{
    std::size_t bytes = std::max({m.Positions.size(), m.Normals.size(), m.Colors.size()}) * 8;
    for (const Scene::UVSet &s : m.UVSets)
        bytes = std::max(bytes, s.Values.size() * 8);
    return std::max({bytes, m.FaceVertices.size() * 4, m.FaceStarts.size() * 4, m.FaceMaterials.size() * 4});
}

Scene::SceneInfo sceneInfo()
{
    Scene::SceneInfo info;
    Scene::Material material;
    material.Name = QStringLiteral("Ground");
    info.Materials = {material};
    info.MeshCount = 1;
    return info;
}

// An FBX export through the scene sink, over the builder `factory` makes.
bool exportFbx(const QString &out, CompactFbxBuilder::FbxBuilderFactory factory, Scene::Mesh mesh)
{
    CompactFbxBuilder::FbxSceneSink sink(out, std::move(factory));
    const bool ok = sink.begin(sceneInfo()) && sink.mesh(mesh) && sink.finish();
    if (!ok)
        std::fprintf(stderr, "%s\n", qPrintable(sink.errorString()));
    return ok;
}

int child(QString format, const QString &out)
{
    // The binary FBX deflated with zlib alone, against the fast deflate in the same run.
    if (format == QLatin1String("fbx-binary-zlib")) {
        CompactFbxBuilder::setDeflateEngine(CompactFbxBuilder::DeflateEngine::Zlib);
        format = QStringLiteral("fbx-binary");
    }
    if (format.endsWith(QLatin1String("-corner"))) {
        g_cornerUVs = true;
        format.chop(7);
    }
    const long base = residentKiB("VmRSS:");
    // The streamed rows measure the arrays one at a time, each made and
    // freed before the export (so no more than the largest is ever held).
    const bool streamed = format == QLatin1String("glb") || format == QLatin1String("gltf") ||
                          format == QLatin1String("obj");
    Scene::Mesh mesh;
    std::size_t decoded = 0, largest = 0;
    if (streamed) {
        for (const Scene::MeshPart part : kParts) {
            Scene::Mesh one = meshHead();
            makePart(one, part);
            decoded += decodedBytes(one);
            largest = std::max(largest, largestBytes(one));
        }
        mesh = meshHead();
    } else {
        mesh = decodedMesh();
        decoded = decodedBytes(mesh);
        largest = largestBytes(mesh);
    }
    const Clock::time_point start = Clock::now();
    const double cpuStart = cpuSeconds();
    double making = 0;
    bool ok = false;
    if (format == QLatin1String("obj")) {
        Obj::ObjSceneSink sink(out);
        MadeArrays arrays;
        ok = sink.begin(sceneInfo()) && sink.streamMesh(mesh, arrays) && sink.finish();
        if (!ok)
            std::fprintf(stderr, "%s\n", qPrintable(sink.errorString()));
        making = arrays.making;
    } else if (streamed) {
        Gltf::GltfSceneSink sink(out, format == QLatin1String("glb") ? Gltf::Container::Binary : Gltf::Container::Text);
        MadeArrays arrays;
        ok = sink.begin(sceneInfo()) && sink.streamMesh(mesh, arrays) && sink.finish();
        if (!ok)
            std::fprintf(stderr, "%s\n", qPrintable(sink.errorString()));
        making = arrays.making;
    } else if (format == QLatin1String("glb-whole")) {
        Gltf::GltfSceneSink sink(out, Gltf::Container::Binary);
        ok = sink.begin(sceneInfo()) && sink.mesh(mesh) && sink.finish();
        if (!ok)
            std::fprintf(stderr, "%s\n", qPrintable(sink.errorString()));
    } else if (format == QLatin1String("fbx-binary")) {
        ok = exportFbx(out,
                       [](const QString &path, int axisSystem, int unitCode, bool writeSkeleton, bool writeDeformers,
                          bool writeTextures) -> std::unique_ptr<CompactFbxBuilder::CFbxBuilderBase> {
                           return std::make_unique<CompactFbxBuilder::CBinaryFbxBuilder>(
                               path, axisSystem, unitCode, writeSkeleton, writeDeformers, writeTextures);
                       },
                       std::move(mesh));
    } else {
        ok = exportFbx(out, CompactFbxBuilder::asciiFbxBuilderFactory(), std::move(mesh));
    }
    const double t = seconds(start, Clock::now()) - making;
    // Making the arrays runs on this thread alone: its time is its processor time.
    const double cpu = cpuSeconds() - cpuStart - making;
    const long peak = residentKiB("VmHWM:");
    if (!ok)
        return 1;
    std::printf("%.6f %zu %ld %zu %.6f\n", t, decoded, (peak - base) * 1024, largest, cpu);
    return 0;
}

// Writing `bytes` durably: a new file beside `path` written in 4 MiB blocks,
// fdatasync, renamed onto `path`.
double writeFloor(const QString &path, qint64 bytes)
{
    static std::vector<char> block(std::size_t(4) << 20, '\x5a');
    const QByteArray temporary = QFile::encodeName(path + QStringLiteral(".floor-part"));
    const QByteArray target = QFile::encodeName(path);
    const Clock::time_point start = Clock::now();
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    bool ok = true;
    for (qint64 left = bytes; ok && left > 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<qint64>(left, qint64(block.size())));
        ok = ::write(fd, block.data(), n) == static_cast<ssize_t>(n);
        left -= static_cast<qint64>(n);
    }
    ok = ::fdatasync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.constData(), target.constData()) == 0;
    if (!ok)
        return -1;
    return seconds(start, Clock::now());
}

// What an export wrote: a .gltf's size is its JSON and its buffer file
// together, an .obj's its library's too.
qint64 outputSize(const QString &format, const QString &out)
{
    qint64 size = QFileInfo(out).size();
    if (format == QLatin1String("gltf"))
        size += QFileInfo(Gltf::GltfSceneSink::bufferPathOf(out)).size();
    if (format == QLatin1String("obj"))
        size += QFileInfo(Obj::ObjSceneSink::libraryPathOf(out)).size();
    return size;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The ratio a per-corner row's export is to stay within against the same
// format's per-vertex export (0: none).
double cornerGoalOf(const QString &format)
{
    if (format == QLatin1String("glb-corner"))
        return 2.0;
    if (format == QLatin1String("fbx-binary-corner") || format == QLatin1String("fbx-text-corner"))
        return 1.3;
    return 0;
}

// The ratio each format is to stay within (0: none).
double goalOf(const QString &format)
{
    if (format == QLatin1String("glb") || format == QLatin1String("gltf") || format == QLatin1String("fbx-text"))
        return 1.5;
    if (format == QLatin1String("fbx-binary") || format == QLatin1String("obj"))
        return 2.0;
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--child")) {
        setSide(std::max(2, args[4].toInt()));
        return child(args[2], args[3]);
    }

    int repeat = 7;
    QString dirPath;
    QStringList only;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--repeat"))
            repeat = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--dir"))
            dirPath = args[i + 1];
        else if (args[i] == QLatin1String("--side"))
            setSide(std::max(2, args[i + 1].toInt()));
        else if (args[i] == QLatin1String("--only"))
            only = args[i + 1].split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    QTemporaryDir temp;
    const QDir dir(dirPath.isEmpty() ? temp.path() : dirPath);

    QStringList formats;
    for (const char *format : {"glb", "glb-corner", "gltf", "glb-whole", "fbx-binary", "fbx-binary-zlib",
                               "fbx-binary-corner", "fbx-text", "fbx-text-corner", "obj"})
        if (only.isEmpty() || only.contains(QLatin1String(format)))
            formats << QLatin1String(format);

    std::printf("%zu vertices, %zu triangles, normals, one UV set, colours; median of %d interleaved rounds; "
                "binary FBX deflated with %s\n",
                kVertices, 2 * kVertices, repeat, CompactFbxBuilder::hasFastDeflate() ? "igzip" : "zlib");

    struct Row {
        std::vector<double> exports, floors, ratios, cpus;
        double decoded = 0, peak = 0, largest = 0, size = 0;
    };
    std::vector<Row> rows(static_cast<std::size_t>(formats.size()));
    const QString floorPath = dir.filePath(QStringLiteral("floor.bin"));
    for (int r = 0; r < repeat; ++r) {
        for (int f = 0; f < formats.size(); ++f) {
            const QString &format = formats[f];
            Row &row = rows[static_cast<std::size_t>(f)];
            const QString out = dir.filePath(QStringLiteral("bench.") + format);
            // The floor before the export: of the size of the round before
            // (the first round writes one more, for the size).
            if (row.size == 0 && r == 0) {
                QProcess first;
                first.start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--child"), format, out, QString::number(kSide)});
                first.waitForFinished(-1);
                row.size = double(outputSize(format, out));
            }
            const double before = writeFloor(floorPath, qint64(row.size));
            QFile::remove(floorPath);
            // The export writes a new file, as the floor does (replacing an
            // old one would add the time its removal takes).
            if (format == QLatin1String("gltf"))
                QFile::remove(Gltf::GltfSceneSink::bufferPathOf(out));
            if (format == QLatin1String("obj"))
                QFile::remove(Obj::ObjSceneSink::libraryPathOf(out));
            QFile::remove(out);
            QProcess process;
            process.start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--child"), format, out, QString::number(kSide)});
            if (!process.waitForFinished(-1) || process.exitCode() != 0) {
                std::fprintf(stderr, "%s: export failed: %s\n", qPrintable(format),
                             process.readAllStandardError().constData());
                return 1;
            }
            const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
            const qint64 size = outputSize(format, out);
            const double t = fields.value(0).toDouble();
            const double after = writeFloor(floorPath, size);
            const double w = (before + after) / 2;
            if (before <= 0 || after <= 0) {
                std::fprintf(stderr, "cannot write the floor file %s\n", qPrintable(floorPath));
                return 1;
            }
            QFile::remove(floorPath);
            row.exports.push_back(t);
            row.floors.push_back(w);
            row.ratios.push_back(t / w);
            row.cpus.push_back(fields.value(4).toDouble());
            row.decoded = fields.value(1).toDouble();
            row.peak = std::max(row.peak, fields.value(2).toDouble());
            row.largest = fields.value(3).toDouble();
            row.size = double(size);
        }
    }

    std::printf("%-17s %9s %9s %7s %7s %7s %8s %7s %10s %12s %12s %10s %9s %11s\n", "format", "export s", "floor s",
                "ratio", "min", "max", "goal", "cpu s", "file MiB", "decoded MiB", "largest MiB", "peak+ MiB",
                "peak-dec", "peak-large");
    const double mib = 1024.0 * 1024.0;
    for (int f = 0; f < formats.size(); ++f) {
        const Row &row = rows[static_cast<std::size_t>(f)];
        const double ratio = median(row.ratios);
        const double goal = goalOf(formats[f]);
        const bool memoryOk = row.peak - row.decoded <= 64 * mib;
        char goalText[32] = "-";
        if (goal > 0)
            std::snprintf(goalText, sizeof goalText, "%.1f %s", goal, ratio <= goal && memoryOk ? "ok" : "MISS");
        std::printf("%-17s %9.3f %9.3f %7.2f %7.2f %7.2f %8s %7.3f %10.1f %12.1f %12.1f %10.1f %9.1f %11.1f\n",
                    qPrintable(formats[f]), median(row.exports), median(row.floors), ratio,
                    *std::min_element(row.ratios.begin(), row.ratios.end()),
                    *std::max_element(row.ratios.begin(), row.ratios.end()), goalText, median(row.cpus), row.size / mib,
                    row.decoded / mib, row.largest / mib, row.peak / mib, (row.peak - row.decoded) / mib,
                    (row.peak - row.largest) / mib);
    }

    // Each per-corner row against its format's per-vertex row, round by
    // round (the two ran in the same round, one after the other).
    bool cornerHeader = false;
    for (int f = 0; f < formats.size(); ++f) {
        const QString &format = formats[f];
        if (!format.endsWith(QLatin1String("-corner")))
            continue;
        const int base = formats.indexOf(format.left(format.size() - 7));
        if (base < 0)
            continue;
        const Row &corner = rows[static_cast<std::size_t>(f)];
        const Row &vertex = rows[static_cast<std::size_t>(base)];
        std::vector<double> ratios;
        for (std::size_t r = 0; r < corner.exports.size() && r < vertex.exports.size(); ++r)
            ratios.push_back(corner.exports[r] / vertex.exports[r]);
        if (ratios.empty())
            continue;
        if (!cornerHeader) {
            std::printf("\nper-corner UVs against per-vertex UVs (export time)\n%-17s %7s %7s %7s %8s\n", "format",
                        "ratio", "min", "max", "goal");
            cornerHeader = true;
        }
        const double ratio = median(ratios);
        const double goal = cornerGoalOf(format);
        char goalText[32] = "-";
        if (goal > 0)
            std::snprintf(goalText, sizeof goalText, "%.1f %s", goal, ratio <= goal ? "ok" : "MISS");
        std::printf("%-17s %7.2f %7.2f %7.2f %8s\n", qPrintable(format), ratio,
                    *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
                    goalText);
    }
    return 0;
}
