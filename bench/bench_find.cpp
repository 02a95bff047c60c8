// Layout finder benchmark: one scan of a synthetic file of 100 MB (meshes in
// several layouts between noise, text, float tables and zeros), in one run.
//
//   bench_find [--megabytes M] [--threads N] [--keep PATH] [--file PATH] [--repeat N] [--top N]
//
// Prints the scan time (wall and CPU), the threads used, the peak resident
// memory beyond the mapped file, and what the scan found. --keep writes the
// file to PATH and leaves it there (to compare the finder's answers on it);
// --file scans PATH instead of a synthetic file; --repeat scans N times and
// reports the fastest (a small file's time is short against the noise of a
// busy machine).
#include "find/layout_finder.h"
#include "fixtures/mesh_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <sys/resource.h>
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

// CPU seconds this process used so far (all threads).
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qint64 megabytes = 100;
    int threads = 0;
    QString keep, given;
    int repeat = 1, top = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--megabytes") == 0)
            megabytes = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--threads") == 0)
            threads = std::max(0, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--keep") == 0)
            keep = QString::fromLocal8Bit(argv[i + 1]);
        else if (std::strcmp(argv[i], "--file") == 0)
            given = QString::fromLocal8Bit(argv[i + 1]);
        else if (std::strcmp(argv[i], "--top") == 0)
            top = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--repeat") == 0)
            repeat = std::clamp(std::atoi(argv[i + 1]), 1, 1000);
    }
    const qint64 target = megabytes * 1024 * 1024;

    QTemporaryDir dir;
    const QString path = !given.isEmpty() ? given : keep.isEmpty() ? dir.path() + QStringLiteral("/scan.bin") : keep;
    int meshes = 0;
    if (given.isEmpty()) {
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
    options.top = top;
    find::FindResult result;
    double seconds = 0, cpu = 0;
    for (int r = 0; r < repeat; ++r) {
        const double c0 = cpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        result = find::findLayout(path, options);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double c = cpuSeconds() - c0;
        if (r == 0 || s < seconds)
            seconds = s;
        if (r == 0 || c < cpu)
            cpu = c;
    }
    const qint64 peak = statusBytes("VmHWM:");
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(result.error));
        return 1;
    }
    const double beyond = double(peak - before - result.fileSize) / (1024.0 * 1024.0);
    if (given.isEmpty())
        std::printf("file            %.1f MB (%d meshes)\n", double(result.fileSize) / 1e6, meshes);
    else
        std::printf("file            %.3f MB (%s)\n", double(result.fileSize) / 1e6, qPrintable(given));
    std::printf("scan            %.3f s (fastest of %d)\n", seconds, repeat);
    std::printf("cpu             %.3f s\n", cpu);
    std::printf("threads         %d\n", result.threads);
    std::printf("throughput      %.1f MB/s\n", double(result.fileSize) / 1e6 / seconds);
    std::printf("peak RSS beyond the mapped file  %.1f MiB (peak %.1f MiB, before %.1f MiB)\n", beyond,
                double(peak) / 1048576.0, double(before) / 1048576.0);
    std::printf("found           %zu vertex streams, %zu index streams, %zu mesh suggestions\n",
                result.vertexStreams.size(), result.indexStreams.size(), result.meshes.size());
    return 0;
}
