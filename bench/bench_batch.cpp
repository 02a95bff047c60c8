// One list over many files, and what its expressions cost.
//
//   bench_batch [--files N] [--threads T] [--side S]
//
// 1. Writes N small model files of the computed-field tests' format (1 to 4
//    meshes each, a chain of mesh headers) and exports all of them with one
//    list, once on one thread and once on T threads (0: one per core), in
//    the same process and run: the ratio is the batch's speed-up.
// 2. Writes one file holding a single S x S grid (1,000,000 vertices at the
//    default S 1000) and exports it to FBX text with the list whose fields
//    are expressions and with the same list in plain numbers; it prints the
//    resolve stage's own time against the export's, and both exports.
#include "batch/batch_run.h"
#include "common/worker_pool.h"
#include "extract/checked_list.h"
#include "extract/scene_export.h"
#include "fixtures/table_format.h"
#include "resolve/resolve_list.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

double runBatchOnce(const ParameterList &list, const std::vector<batch::BatchJob> &jobs, unsigned threads)
{
    batch::BatchOptions options;
    options.Threads = threads;
    std::atomic<int> failed{0};
    const auto start = std::chrono::steady_clock::now();
    batch::runBatch(list, jobs, options, [&](std::size_t, const batch::FileResult &r) {
        if (r.Result != batch::Outcome::Ok) {
            if (failed++ == 0)
                std::fprintf(stderr, "%s\n", qPrintable(r.Message));
        }
    });
    const double t = seconds(start);
    if (failed > 0) {
        std::fprintf(stderr, "%d files failed\n", failed.load());
        std::exit(1);
    }
    return t;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int files = 1000;
    unsigned threads = 0;
    int side = 1000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--files") == 0)
            files = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--threads") == 0)
            threads = unsigned(std::max(0, std::atoi(argv[i + 1])));
        else if (std::strcmp(argv[i], "--side") == 0)
            side = std::max(2, std::atoi(argv[i + 1]));
    }
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("out"));

    // ---- 1. the batch -------------------------------------------------------
    QStringList sources;
    for (int i = 0; i < files; ++i) {
        ByteFixture f;
        tablefmt::writeModel(f, tablefmt::someMeshes(1 + i % 4, i));
        const QString path = dir.filePath(QStringLiteral("model%1.qmd").arg(i));
        writeFile(path, f.data());
        sources << path;
    }
    const ParameterList list = tablefmt::chainList(sources.front());
    QString error;
    const std::optional<std::vector<batch::BatchJob>> jobs =
        batch::planOutputs(sources, dir.filePath(QStringLiteral("out")), SceneFormat::FbxText, &error);
    if (!jobs) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const unsigned used = workers::effectiveThreads(threads);
    runBatchOnce(list, *jobs, 1);  // warm the page cache
    const double sequential = runBatchOnce(list, *jobs, 1);
    const double parallel = runBatchOnce(list, *jobs, threads);
    std::printf("batch of %d files: one thread %.3f s, %u threads %.3f s: %.2fx faster (%.2f x threads)\n", files,
                sequential, used, parallel, sequential / parallel, sequential / parallel / used);

    // ---- 2. evaluation against a large export --------------------------------
    ByteFixture big;
    tablefmt::writeModel(big, {meshfix::wavyGrid(side - 1, side - 1, 1.0, {0, 0, 0})});
    const QString bigPath = dir.filePath(QStringLiteral("big.qmd"));
    writeFile(bigPath, big.data());
    ParameterList computed = tablefmt::chainList(bigPath);
    ParameterList plain = computed;
    if (std::optional<resolve::ResolveFailure> f = resolve::resolveList(plain)) {
        std::fprintf(stderr, "%s\n", qPrintable(f->Message));
        return 1;
    }
    const int rounds = 200;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        ParameterList copy = computed;
        resolve::resolveList(copy);
    }
    const double resolveTime = seconds(start) / rounds;
    auto exportOnce = [&](const ParameterList &l) {
        const auto t0 = std::chrono::steady_clock::now();
        CMeshExtractor engine;
        CheckResult checked = checkListForExport(engine, l);
        if (!checked) {
            std::fprintf(stderr, "%s\n", qPrintable(checked.message()));
            std::exit(1);
        }
        QString why;
        if (!exportSceneFile(checked.value(), dir.filePath(QStringLiteral("big.fbx")), SceneFormat::FbxText,
                             SceneOptions(), &why)) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            std::exit(1);
        }
        return seconds(t0);
    };
    exportOnce(plain);
    const double plainTime = exportOnce(plain);
    const double computedTime = exportOnce(computed);
    std::printf("%d-vertex export: plain list %.3f s, computed list %.3f s; the resolve stage %.1f us (%.4f%% of "
                "the export)\n",
                side * side, plainTime, computedTime, resolveTime * 1e6, 100.0 * resolveTime / plainTime);
    return 0;
}
