// Layout finder benchmark: one scan of a synthetic file of 100 MB (meshes in
// several layouts between noise, text, float tables and zeros), in one run.
//
//   bench_find [--megabytes M] [--threads N] [--keep PATH]
//
// Prints the scan time, the threads used, the peak resident memory beyond
// the mapped file, and what the scan found. --keep writes the file to PATH
// and leaves it there (to compare the finder's answers on it).
#include "find/layout_finder.h"
#include "fixtures/mesh_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

// Resident set size now and its peak, in bytes (from /proc/self/status).
qint64 statusBytes(const char *key)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(key)) {
            const QByteArray digits = line.mid(int(std::strlen(key))).trimmed().split(' ').value(0);
            return digits.toLongLong() * 1024;
        }
    }
    return -1;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qint64 megabytes = 100;
    int threads = 0;
    QString keep;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--megabytes") == 0)
            megabytes = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--threads") == 0)
            threads = std::max(0, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--keep") == 0)
            keep = QString::fromLocal8Bit(argv[i + 1]);
    }
    const qint64 target = megabytes * 1024 * 1024;

    QTemporaryDir dir;
    const QString path = keep.isEmpty() ? dir.path() + QStringLiteral("/scan.bin") : keep;
    int meshes = 0;
    {
        // Built in pieces of about 4 MiB, appended to the file.
        using namespace meshfix;
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 3;
        }
        std::mt19937 random(42);
        qint64 written = 0;
        int round = 0;
        while (written < target) {
            ByteFixture f((round & 1) != 0);
            qint64 at = writeNoise(f, 0, 500000, random);
            at = writeText(f, at, 200000);
            at = writeFloatTable(f, at, 100000, random);
            at = writeZeros(f, at, 300000);
            for (int k = 0; k < 8; ++k) {
                const Mesh mesh = k % 2 ? torus(40, 60, 3.0, 1.0, {1, 0, 2}) : sphere(40, 60, 2.5, {0.5, 1, -0.75});
                VertexLayout layout;
                layout.positionType = k % 3 == 2 ? ElementType::Short : ElementType::Float;
                layout.stride = layout.positionType == ElementType::Short ? 16 : 32;
                layout.extras = layout.positionType == ElementType::Short
                                    ? std::vector<Extra>{Extra::UvHalf, Extra::ColorBytes}
                                    : std::vector<Extra>{Extra::Normal, Extra::UvFloat};
                at = writeVertices(f, at, mesh, layout);
                at = writeNoise(f, at, 4096, random);
                const IndexLayout indices{k % 2 ? IndexType::INT32 : IndexType::UINT16,
                                          k % 4 == 3 ? Encoding::StripRestart : Encoding::List, 0};
                writeIndices(f, at, mesh, indices, &at);
                at = writeRamp(f, at, 20000);
                ++meshes;
            }
            const qint64 size = std::min<qint64>(f.size(), target - written);
            out.write(f.data().constData(), size);
            written += size;
            ++round;
        }
    }

    const qint64 before = statusBytes("VmRSS:");
    find::FindOptions options;
    options.threads = threads;
    const auto t0 = std::chrono::steady_clock::now();
    const find::FindResult result = find::findLayout(path, options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const qint64 peak = statusBytes("VmHWM:");
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(result.error));
        return 1;
    }
    const double beyond = double(peak - before - result.fileSize) / (1024.0 * 1024.0);
    std::printf("file            %.1f MB (%d meshes)\n", double(result.fileSize) / 1e6, meshes);
    std::printf("scan            %.3f s\n", seconds);
    std::printf("threads         %d\n", result.threads);
    std::printf("throughput      %.1f MB/s\n", double(result.fileSize) / 1e6 / seconds);
    std::printf("peak RSS beyond the mapped file  %.1f MiB (peak %.1f MiB, before %.1f MiB)\n", beyond,
                double(peak) / 1048576.0, double(before) / 1048576.0);
    std::printf("found           %zu vertex streams, %zu index streams, %zu mesh suggestions\n",
                result.vertexStreams.size(), result.indexStreams.size(), result.meshes.size());
    return 0;
}
