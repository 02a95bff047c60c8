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
#include <utility>
#include <vector>

namespace {

struct Recorder {
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    Progress progress;
    // Cancels once `cancelAt` of the total is done (never when above 1).
    explicit Recorder(double cancelAt = 2.0)
    {
        progress.setCallback([this, cancelAt](std::int64_t done, std::int64_t total) {
            reports.emplace_back(done, total);
            if (total > 0 && double(done) >= cancelAt * double(total))
                progress.cancel();
        });
    }
};

constexpr int kVertices = 200000;

std::vector<double> values(int perVertex)
{
    std::vector<double> v(std::size_t(kVertices) * std::size_t(perVertex));
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = double(i % 97) / 8.0;
    return v;
}

}  // namespace

using ListingRun = std::function<Listing(Progress *)>;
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
    const AddressSpan range{0, 100};
    QTest::newRow("positions") << ListingRun([=](Progress *p) {
        return formatPositionListing(values(3), kVertices, range, nullptr, p);
    }) << qint64(kVertices);
    QTest::newRow("normals") << ListingRun([=](Progress *p) {
        return formatVectorListing(VectorKind::Normal, values(3), kVertices, range, p);
    }) << qint64(kVertices);
    QTest::newRow("texcoords") << ListingRun([=](Progress *p) {
        return formatTexcoordListing(values(2), kVertices, range, p);
    }) << qint64(kVertices);
    QTest::newRow("colors") << ListingRun([=](Progress *p) {
        return formatColorListing(values(4), kVertices, range, true, p);
    }) << qint64(kVertices);
    QTest::newRow("blend weights") << ListingRun([=](Progress *p) {
        return formatBlendWeightListing(values(2), {{kVertices, 2}}, kVertices, range, p);
    }) << qint64(kVertices);
    QTest::newRow("blend indices") << ListingRun([=](Progress *p) -> Listing {
        std::vector<std::int32_t> indices(std::size_t(kVertices) * 2, 3);
        return formatBlendIndexListing(indices, {{kVertices, 2}}, kVertices, range, nullptr, nullptr, p);
    }) << qint64(kVertices);
    QTest::newRow("polygons") << ListingRun([=](Progress *p) -> Listing {
        // Triangles 0 1 ~2 over and over.
        std::vector<std::int32_t> indices;
        for (int t = 0; t < kVertices; ++t)
            indices.insert(indices.end(), {0, 1, ~2});
        PolygonIndexCounts counts;
        counts.read = std::int64_t(indices.size());
        return formatPolygonListing(indices, int(indices.size()), kVertices, counts, range, p);
    }) << qint64(kVertices);
}

void TestPrintProgress::listings()
{
    QFETCH(ListingRun, run);
    QFETCH(qint64, lines);

    const Listing plain = run(nullptr);
    QVERIFY(!plain.cancelled);
    QCOMPARE(plain.text.count(QLatin1Char('\n')), int(lines));

    // Watched: the same listing, reports rising to every line.
    Recorder watched;
    const Listing same = run(&watched.progress);
    QVERIFY(!same.cancelled);
    QCOMPARE(same.text, plain.text);
    QCOMPARE(same.digest, plain.digest);
    QVERIFY(watched.reports.size() > 10);
    for (std::size_t i = 1; i < watched.reports.size(); ++i)
        QVERIFY(watched.reports[i].first > watched.reports[i - 1].first);
    QCOMPARE(watched.reports.back(), std::make_pair(std::int64_t(lines), std::int64_t(lines)));

    // Cancelled half-way: stops there, with no text.
    Recorder cancelled(0.5);
    const Listing stopped = run(&cancelled.progress);
    QVERIFY(stopped.cancelled);
    QVERIFY(stopped.text.isEmpty());
    QVERIFY(cancelled.reports.back().first < lines * 6 / 10);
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
        options.progress = &watched;
        const PrintResult same = runPrint(engine, *context, attribute, options);
        QVERIFY(same.ok);
        QCOMPARE(same.listing, plain.listing);

        Progress cancelled;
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
