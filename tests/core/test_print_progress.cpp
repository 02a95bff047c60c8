// Progress and cancel of the print listings: reports rise to the line count,
// a cancel stops the listing (empty text, marked cancelled), and a cancelled
// print is refused with its flag while the same print without progress is
// unchanged.
#include "extract/mesh_extractor.h"
#include "inspect/data_print.h"
#include "inspect/print_listing.h"
#include "plc/plc_reader.h"

#include <QtTest>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Checks that a Progress object can watch and stop the listing formatters and runPrint without
// altering their output. Recorder stores the reports it receives and may cancel from inside the
// callback. The data rows wrap different formatters in one function type, so listings() can run
// each of them plain, watched, cancelled, streamed, and streamed then cancelled, with the plain
// run as the reference. The last test does the same through the full print path on a sample
// parameter list, with a cancel set before the print starts.
struct Recorder {
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    Progress progress;
    // Cancels once `cancelAt` of the total is done (never when above 1).
    explicit Recorder(double cancelAt = 2.0)
    {
        // The callback holds this, so a Recorder must stay where it was built and not be copied or
        // moved while its progress is in use.
        progress.setCallback([this, cancelAt](std::int64_t done, std::int64_t total) {
            reports.emplace_back(done, total);
            // With cancelAt 0.5 and 200000 lines, the first report at or above 100000 cancels. A
            // total of 0 is skipped, as 0 >= 0 would cancel at once.
            if (total > 0 && double(done) >= cancelAt * double(total))
                progress.cancel();
        });
    }
};

// Large enough for the formatters to report more than ten times and to leave plenty of work after
// a cancel half-way.
constexpr int kVertices = 200000;

// Repeats the 97 values 0 to 12 in steps of 0.125, which binary doubles hold exactly.
std::vector<double> values(int perVertex)
{
    std::vector<double> v(std::size_t(kVertices) * std::size_t(perVertex));
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = double(i % 97) / 8.0;
    return v;
}

}  // namespace

// A listing of one attribute, watched by `progress`, streamed to `sink` when given.
using ListingRun = std::function<Listing(Progress *, const ListingSink *)>;
// Lets Qt Test carry the function through a data column and QFETCH.
Q_DECLARE_METATYPE(ListingRun)

class TestPrintProgress : public QObject {
    Q_OBJECT
private slots:
    void listings_data();
    void listings();
    void cancelledPrintIsRefused();
};

void TestPrintProgress::listings_data()
{
    QTest::addColumn<ListingRun>("run");
    QTest::addColumn<qint64>("lines");
    // Far fewer bytes than the values would fill, yet each row still expects its 200000 lines: the
    // arrays and counts decide the length, not this span.
    const AddressSpan range{0, 100};
    QTest::newRow("positions") << ListingRun([=](Progress *p, const ListingSink *sink) {
        return formatPositionListing(values(3), kVertices, range, nullptr, p, sink);
    }) << qint64(kVertices);
    QTest::newRow("normals") << ListingRun([=](Progress *p, const ListingSink *sink) {
        return formatVectorListing(VectorKind::Normal, values(3), kVertices, range, p, sink);
    }) << qint64(kVertices);
    QTest::newRow("texcoords") << ListingRun([=](Progress *p, const ListingSink *sink) {
        return formatTexcoordListing(values(2), kVertices, range, p, sink);
    }) << qint64(kVertices);
    QTest::newRow("colors") << ListingRun([=](Progress *p, const ListingSink *sink) {
        return formatColorListing(values(4), kVertices, range, true, p, sink);
    }) << qint64(kVertices);
    QTest::newRow("blend weights") << ListingRun([=](Progress *p, const ListingSink *sink) {
        return formatBlendWeightListing(values(2), {{kVertices, 2}}, kVertices, range, p, sink);
    }) << qint64(kVertices);
    // The declared return type reduces the blend index result to a plain Listing, the part that
    // the shared test compares.
    QTest::newRow("blend indices") << ListingRun([=](Progress *p, const ListingSink *sink) -> Listing {
        std::vector<std::int32_t> indices(std::size_t(kVertices) * 2, 3);
        return formatBlendIndexListing(indices, {{kVertices, 2}}, kVertices, range, nullptr, nullptr, p, sink);
    }) << qint64(kVertices);
    QTest::newRow("polygons") << ListingRun([=](Progress *p, const ListingSink *sink) -> Listing {
        // Triangles 0 1 ~2 over and over.
        std::vector<std::int32_t> indices;
        // A complemented index ends a polygon: ~2 is -3 and stands for vertex 2. The 600000
        // indices therefore give 200000 lines.
        for (int t = 0; t < kVertices; ++t)
            indices.insert(indices.end(), {0, 1, ~2});
        PolygonIndexCounts counts;
        counts.read = std::int64_t(indices.size());
        return formatPolygonListing(indices, int(indices.size()), kVertices, counts, range, p, sink);
    }) << qint64(kVertices);
}

void TestPrintProgress::listings()
{
    QFETCH(ListingRun, run);
    QFETCH(qint64, lines);

    const Listing plain = run(nullptr, nullptr);
    QVERIFY(!plain.cancelled);
    QCOMPARE(plain.text.count(QLatin1Char('\n')), int(lines));

    // Watched: the same listing, reports rising to every line.
    Recorder watched;
    const Listing same = run(&watched.progress, nullptr);
    QVERIFY(!same.cancelled);
    QCOMPARE(same.text, plain.text);
    QCOMPARE(same.digest, plain.digest);
    QVERIFY(watched.reports.size() > 10);
    // Reports must rise strictly, so a repeated count fails as well as a falling one.
    for (std::size_t i = 1; i < watched.reports.size(); ++i)
        QVERIFY(watched.reports[i].first > watched.reports[i - 1].first);
    QCOMPARE(watched.reports.back(), std::make_pair(std::int64_t(lines), std::int64_t(lines)));

    // Cancelled half-way: stops there, with no text.
    Recorder cancelled(0.5);
    const Listing stopped = run(&cancelled.progress, nullptr);
    QVERIFY(stopped.cancelled);
    QVERIFY(stopped.text.isEmpty());
    // The cancel comes at the first report from 100000 on, and the last report must still be below
    // 120000.
    QVERIFY(cancelled.reports.back().first < lines * 6 / 10);

    // Streamed and watched: the sink gets the whole listing, the digest is the same.
    std::string streamed;
    const ListingSink sink = [&](std::string_view chunk) { streamed.append(chunk.data(), chunk.size()); };
    Recorder streamWatched;
    const Listing sent = run(&streamWatched.progress, &sink);
    QVERIFY(!sent.cancelled);
    QVERIFY(sent.text.isEmpty());
    QCOMPARE(QString::fromStdString(streamed), plain.text);
    QCOMPARE(sent.digest, plain.digest);
    QCOMPARE(streamWatched.reports.back(), std::make_pair(std::int64_t(lines), std::int64_t(lines)));

    // Streamed and cancelled half-way: marked cancelled, and the sink never
    // gets the rest of the listing.
    streamed.clear();
    Recorder streamCancelled(0.5);
    const Listing cut = run(&streamCancelled.progress, &sink);
    QVERIFY(cut.cancelled);
    // Sizes are compared in UTF-8 bytes, the unit of the chunks. Up to 60 percent leaves room for
    // the chunk in work at the cancel.
    QVERIFY(streamed.size() < std::size_t(plain.text.toUtf8().size()) * 6 / 10);
}

void TestPrintProgress::cancelledPrintIsRefused()
{
    const QString plc = QFINDTESTDATA("../../samples/demo/demo.plc");
    QVERIFY(!plc.isEmpty());
    ParameterList list;
    QCOMPARE(plc::readParameterList(plc, list), int(plc::ReadOk));
    CMeshExtractor engine;
    for (PrintAttribute attribute : {PrintAttribute::Positions, PrintAttribute::PolygonIndices}) {
        std::optional<ParameterList> context = printContextFromStoredMesh(list, 0, attribute);
        QVERIFY(context);
        QVERIFY(printLineCount(*context, attribute) > 0);
        PrintOptions options;
        const PrintResult plain = runPrint(engine, *context, attribute, options);
        QVERIFY2(plain.ok, qPrintable(plain.message));
        QVERIFY(!plain.cancelled);

        Progress watched;
        // The options hold a pointer, so the Progress must outlive the runPrint call.
        options.progress = &watched;
        const PrintResult same = runPrint(engine, *context, attribute, options);
        QVERIFY(same.ok);
        QCOMPARE(same.listing, plain.listing);

        Progress cancelled;
        // Cancelled before the print begins, so no callback is involved and the flag alone must
        // cause the refusal.
        cancelled.cancel();
        options.progress = &cancelled;
        const PrintResult refused = runPrint(engine, *context, attribute, options);
        QVERIFY(!refused.ok);
        QVERIFY(refused.cancelled);
        QVERIFY(refused.listing.isEmpty());
        QCOMPARE(refused.message, QStringLiteral("Cancelled."));
    }
}

QTEST_GUILESS_MAIN(TestPrintProgress)
#include "test_print_progress.moc"
