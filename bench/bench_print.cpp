// Print benchmark: the command-line print of 1,000,000 positions, its time
// and peak memory, and the listing the window builds, collected in memory,
// against the same listing streamed.
//
//   bench_print [--vertices N] [--keep DIR]
//
// (a) `quarrion-cli print LIST --mesh 0 --attribute positions` with its
//     standard output going to a file: wall time and peak RSS (ru_maxrss);
//     the goal is a peak within 64 MiB at 1,000,000 positions.
// (b) formatPositionListing collected into one text (the window's form)
//     against the streamed form writing chunks to a file, in this process.
#include "inspect/print_listing.h"
#include "model/parameter_list.h"
#include "plc/plc_writer.h"

#include "process_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

using Run = bench::ProcessResult;

// Standard output to `stdoutPath`, standard error to /dev/null.
Run spawn(const std::vector<std::string> &args, const std::string &stdoutPath)
{
    return bench::runProcess(args, stdoutPath.c_str(), true);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int vertices = 1000000;
    QString keep;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--vertices"))
            vertices = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--keep"))
            keep = args[++i];
    }
    QTemporaryDir temporary;
    const QString dir = keep.isEmpty() ? temporary.path() : keep;
    QDir().mkpath(dir);
    const QString source = dir + QStringLiteral("/positions.bin");
    const QString listPath = dir + QStringLiteral("/positions.plc");
    const std::string listing = (dir + QStringLiteral("/listing.txt")).toStdString();

    std::vector<float> values(std::size_t(vertices) * 3);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = float(i % 1000) * 0.001f - float(i % 4096) * 0.5f;
    {
        QFile out(source);
        const auto bytes = qint64(values.size() * sizeof(float));
        if (!out.open(QIODevice::WriteOnly) || out.write(reinterpret_cast<const char *>(values.data()), bytes) != bytes)
            return 1;
    }
    ParameterList list;
    list.SharedSource = source;
    MeshParamSet mesh;
    mesh.MeshName = QStringLiteral("Points");
    mesh.IsImplicit = true;  // polygons from the vertex order; the print reads positions only
    VertexParamSet set;
    set.VertexCount = vertices;
    set.PositionRec = AttributeRecord{0, 12, 1};
    mesh.VertexParamSets.push_back(set);
    computeDerivedCounts(mesh);
    list.MeshParamSets.push_back(mesh);
    QString error;
    if (!plc::writeParameterList(listPath, list, plc::PlcWriteOptions(), &error)) {
        std::fprintf(stderr, "cannot write the list: %s\n", qPrintable(error));
        return 1;
    }

    // (a) the command-line print, best time of 3, highest peak.
    Run cli;
    for (int r = 0; r < 3; ++r) {
        const Run run = spawn({QUARRION_CLI_PATH, "print", listPath.toStdString(), "--mesh", "0", "--attribute",
                               "positions"},
                              listing);
        if (!run.ok) {
            std::fprintf(stderr, "the print failed\n");
            return 1;
        }
        cli.seconds = r == 0 ? run.seconds : std::min(cli.seconds, run.seconds);
        cli.maxRssKiB = std::max(cli.maxRssKiB, run.maxRssKiB);
    }
    const double listingMiB = double(QFile(QString::fromStdString(listing)).size()) / 1048576.0;

    // (b) collected against streamed, in this process.
    std::vector<double> xyz(values.begin(), values.end());
    double collected = 1e30, streamed = 1e30;
    for (int r = 0; r < 3; ++r) {
        auto t0 = Clock::now();
        const Listing whole = formatPositionListing(xyz, vertices, AddressSpan{0, 12LL * vertices}, nullptr);
        collected = std::min(collected, seconds(t0, Clock::now()));
        if (whole.text.isEmpty())
            return 1;
        std::FILE *file = std::fopen((listing + ".streamed").c_str(), "wb");
        if (!file)
            return 1;
        const ListingSink sink = fileListingSink(file);
        t0 = Clock::now();
        formatPositionListing(xyz, vertices, AddressSpan{0, 12LL * vertices}, nullptr, nullptr, &sink);
        std::fclose(file);
        streamed = std::min(streamed, seconds(t0, Clock::now()));
    }

    std::printf("Print of %d positions (listing %.1f MiB)\n\n", vertices, listingMiB);
    std::printf("%-56s %9.2fs  peak RSS %7.1f MiB   goal: peak <= 64 MiB\n",
                "(a) quarrion-cli print, stdout to a file", cli.seconds, cli.maxRssKiB / 1024.0);
    std::printf("%-56s %9.3fs\n", "(b) listing collected in memory (the window's form)", collected);
    std::printf("%-56s %9.3fs  (%.2fx of collected)\n", "(b) listing streamed to a file in chunks", streamed,
                streamed / collected);
    return 0;
}
