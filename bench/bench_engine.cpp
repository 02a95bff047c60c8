// Engine benchmark: the readers against a plain sequential read of the same
// bytes, on synthetic data of 1,000,000 vertices, in one run.
//
//   bench_engine [--vertices N] [--repeat R] [--keep DIR]
//
// Prints one row per reader: best time; the floor of a plain read() of the
// bytes it touches (1 MiB blocks into one reused buffer) and the ratio to it;
// the floor of allocating and filling an output of the same size and type
// (fresh memory each time, as the reader gets it) and the ratio to that.
#include "extract/corner_attributes.h"
#include "extract/mesh_extractor.h"
#include "model/parameter_list.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double bestSeconds(int repeat, const std::function<void()> &work)
{
    double best = 1e30;
    for (int i = 0; i < repeat; ++i) {
        const auto t0 = Clock::now();
        work();
        const auto t1 = Clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

// The read floor: open the file and read `length` bytes at `offset` front to
// back with plain read() calls of 1 MiB into one reused buffer.
double sequentialRead(const QString &path, qint64 offset, qint64 length, int repeat)
{
    constexpr qint64 kBlock = qint64(1) << 20;
    static std::vector<char> buffer(static_cast<std::size_t>(kBlock), 1);
    const QByteArray name = path.toLocal8Bit();
    return bestSeconds(repeat, [&] {
        const int fd = ::open(name.constData(), O_RDONLY);
        if (fd < 0 || ::lseek(fd, offset, SEEK_SET) != offset)
            std::abort();
        for (qint64 done = 0; done < length;) {
            const qint64 n = std::min(kBlock, length - done);
            if (::read(fd, buffer.data(), static_cast<std::size_t>(n)) != n)
                std::abort();
            done += n;
        }
        ::close(fd);
    });
}

// The output floor: allocate `count` values in fresh memory (with the same
// huge-page hint the polygon decoder gives its output) and write every one.
template <typename T>
double allocateAndFill(std::size_t count, int repeat, std::size_t &sink)
{
    return bestSeconds(repeat, [&] {
        std::vector<T> out;
        out.reserve(count);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
        const auto begin = reinterpret_cast<std::uintptr_t>(out.data());
        const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
        const std::uintptr_t last = (begin + count * sizeof(T)) & ~(kHuge - 1);
        if (last > first)
            madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#endif
        out.resize(count, T(1));
        sink += static_cast<std::size_t>(out[count / 2]);
    });
}

std::uint16_t floatToHalf(float f)
{
    // Values here are in [0, 1): normal halves or zero, round toward zero.
    if (f <= 0.0f)
        return 0;
    int e = 0;
    const float m = std::frexp(f, &e);  // f = m * 2^e, m in [0.5, 1)
    const int he = e - 1 + 15;
    if (he <= 0)
        return 0;
    const auto mant = static_cast<std::uint16_t>((m * 2.0f - 1.0f) * 1024.0f);
    return static_cast<std::uint16_t>((he << 10) | mant);
}

void row(const char *name, double t, double readFloor, double fillFloor)
{
    std::printf("%-40s %9.2f ms %9.2f ms %7.2fx %9.2f ms %7.2fx\n", name, t * 1e3, readFloor * 1e3, t / readFloor,
                fillFloor * 1e3, t / fillFloor);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int vertices = 1000000;
    int repeat = 7;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--vertices") == 0)
            vertices = std::max(3, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--repeat") == 0)
            repeat = std::max(1, std::atoi(argv[++i]));
    }
    const int stride = 32;
    const int stripIndices = 3 * vertices;

    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/synthetic.bin");
    // Layout: interleaved vertices (position Float x3 at 0, texcoord Half x2 at
    // 12, the rest padding), then a UINT16 strip with a restart every 32 indices.
    const qint64 vertexBytes = static_cast<qint64>(vertices) * stride;
    const qint64 indexOffset = vertexBytes;
    const qint64 indexBytes = static_cast<qint64>(stripIndices) * 2;
    {
        std::vector<unsigned char> data(static_cast<std::size_t>(vertexBytes + indexBytes));
        for (int v = 0; v < vertices; ++v) {
            unsigned char *p = data.data() + static_cast<std::size_t>(v) * stride;
            const float xyz[3] = {float(v % 1000) * 0.01f, float(v / 1000) * 0.01f, float(v % 7) * 0.5f};
            std::memcpy(p, xyz, sizeof xyz);
            const std::uint16_t uv[2] = {floatToHalf(float(v % 1024) / 1024.0f),
                                         floatToHalf(float(v % 512) / 512.0f)};
            std::memcpy(p + 12, uv, sizeof uv);
        }
        auto *indices = reinterpret_cast<std::uint16_t *>(data.data() + vertexBytes);
        for (int i = 0; i < stripIndices; ++i)
            indices[i] = (i % 32 == 31) ? 0xFFFF : static_cast<std::uint16_t>(i % 60000);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(reinterpret_cast<const char *>(data.data()), static_cast<qint64>(data.size())) !=
                static_cast<qint64>(data.size())) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 3;
        }
    }

    ParameterList list;
    list.SharedSource = path;
    MeshParamSet mesh;
    mesh.MeshName = QStringLiteral("Bench");
    mesh.HasTexcoord = true;
    mesh.UVSetCount = 1;
    mesh.UVSetLabels = QStringList{QStringLiteral("UVChannel_1")};
    VertexParamSet set;
    set.VertexCount = vertices;
    set.PositionRec = AttributeRecord{0, stride, 1};  // Float
    set.TexcoordRecs = {AttributeRecord{12, stride, 2}};  // Half-float
    mesh.VertexParamSets.push_back(set);
    PolygonParamSet polygons;
    polygons.PolygonVertexIndexCount = stripIndices;
    polygons.Encoding = PolygonEncoding::TriangleStrip;
    polygons.Address = static_cast<int>(indexOffset);
    polygons.DataType = IndexType::UINT16;
    polygons.HasRestartFlag = true;
    mesh.PolygonParamSets.push_back(polygons);
    computeDerivedCounts(mesh);
    list.MeshParamSets.push_back(mesh);

    CMeshExtractor engine;
    std::size_t sink = 0;

    // Warm the page cache and the read path once before any figure is taken.
    sequentialRead(path, 0, vertexBytes + indexBytes, 2);

    std::printf("Quarrion engine benchmark: %d vertices, stride %d, strip of %d UINT16 indices, best of %d\n",
                vertices, stride, stripIndices, repeat);
    std::printf("%-40s %12s %12s %8s %12s %8s\n", "reader", "time", "read()", "ratio", "alloc+fill", "ratio");

    const double positions = bestSeconds(repeat, [&] {
        auto r = engine.readPositions(list, 0);
        if (!r)
            std::abort();
        sink += r->size();
    });
    row("readPositions (Float, stride 32)", positions, sequentialRead(path, 0, vertexBytes - stride + 12, repeat),
        allocateAndFill<double>(std::size_t(vertices) * 3, repeat, sink));

    const double texcoords = bestSeconds(repeat, [&] {
        auto r = engine.readTexcoords(list, 0, 0);
        if (!r)
            std::abort();
        sink += r->size();
    });
    row("readTexcoords (Half-float, stride 32)", texcoords, sequentialRead(path, 12, vertexBytes - stride + 4, repeat),
        allocateAndFill<double>(std::size_t(vertices) * 2, repeat, sink));

    // The same bytes described with a component step equal to the element
    // width: the reader's gathering path instead of its side-by-side one.
    {
        ParameterList mapped = list;
        mapped.MeshParamSets[0].VertexParamSets[0].TexcoordRecs[0].ComponentStep = 2;
        const double table = bestSeconds(repeat, [&] {
            AttributeRead r = readAttribute(mapped, 0, AttributeRole::Texcoord, 0, nullptr, 0);
            if (!r.Values)
                std::abort();
            sink += r.Values->Values.size();
        });
        row("readAttribute (component step 2)", table, sequentialRead(path, 12, vertexBytes - stride + 4, repeat),
            allocateAndFill<double>(std::size_t(vertices) * 2, repeat, sink));
        std::printf("(component-step path / per-vertex path: %.2fx)\n", table / texcoords);
    }

    std::size_t decoded = 0;
    const double strip = bestSeconds(repeat, [&] {
        ParameterList copy = list;
        auto r = engine.decodePolygons(copy, 0);
        if (!r)
            std::abort();
        decoded = r->size();
        sink += r->size();
    });
    row("decodePolygons (UINT16 strip, restarts)", strip, sequentialRead(path, indexOffset, indexBytes, repeat),
        allocateAndFill<std::int32_t>(decoded, repeat, sink));
    std::printf("(decodePolygons wrote %zu int32; goal: within 2x of alloc+fill)\n", decoded);

    std::printf("(checksum %zu)\n", sink);
    return 0;
}
