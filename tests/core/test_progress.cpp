// The progress and cancel interface long work reports through.
#include "common/progress.h"

#include <QtTest>

#include <thread>
#include <utility>
#include <vector>

// Drives Progress the way long work does: update takes a done count and a total, may report
// through a callback, and returns whether the work should go on. The tests pin down how often the
// callback fires, how odd counts are clamped, and that a cancel, from another thread or from
// inside the callback, makes update return false. The free functions are also given null, which
// has to mean neither reporting nor cancelling.
class TestProgress : public QObject {
    Q_OBJECT
private slots:
    void reportsEachThousandthOnce();
    void clampsItsNumbers_data();
    void clampsItsNumbers();
    void cancelFromAnotherThread();
    void nullProgressGoesOn();
};

void TestProgress::reportsEachThousandthOnce()
{
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    Progress progress([&](std::int64_t done, std::int64_t total) { reports.emplace_back(done, total); });
    const std::int64_t total = 1000000;
    for (std::int64_t done = 0; done <= total; ++done)
        QVERIFY(progress.update(done, total));
    // The million and one calls cover permilles 0 to 1000 inclusive, hence 1001 reports; the
    // second comes at 1000 done, the first count whose permille is 1.
    QCOMPARE(reports.size(), std::size_t(1001));
    QCOMPARE(reports.front(), std::make_pair(std::int64_t(0), total));
    QCOMPARE(reports[1].first, std::int64_t(1000));
    QCOMPARE(reports.back(), std::make_pair(total, total));
    QCOMPARE(progress.lastPermille(), 1000);
}

void TestProgress::clampsItsNumbers_data()
{
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("reportedDone");
    QTest::addColumn<qint64>("reportedTotal");
    QTest::addColumn<int>("permille");
    QTest::newRow("half") << qint64(5) << qint64(10) << qint64(5) << qint64(10) << 500;
    QTest::newRow("past the end") << qint64(12) << qint64(10) << qint64(10) << qint64(10) << 1000;
    QTest::newRow("negative done") << qint64(-3) << qint64(10) << qint64(0) << qint64(10) << 0;
    QTest::newRow("no work at all is complete") << qint64(0) << qint64(0) << qint64(0) << qint64(0) << 1000;
    QTest::newRow("negative total") << qint64(1) << qint64(-1) << qint64(0) << qint64(0) << 1000;
    QTest::newRow("huge counts") << qint64(1) << (qint64(1) << 62) << qint64(1) << (qint64(1) << 62) << 0;
    // 2^62 times 1000 does not fit in 64 bits, so a plain product before the division would miss
    // the 1000 expected here.
    QTest::newRow("huge and complete") << (qint64(1) << 62) << (qint64(1) << 62) << (qint64(1) << 62)
                                       << (qint64(1) << 62) << 1000;
}

void TestProgress::clampsItsNumbers()
{
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(qint64, reportedDone);
    QFETCH(qint64, reportedTotal);
    QFETCH(int, permille);
    // -100 is no row's expected value, so a callback that was not called shows up as a mismatch.
    qint64 gotDone = -100;
    qint64 gotTotal = -100;
    Progress progress([&](std::int64_t d, std::int64_t t) {
        gotDone = d;
        gotTotal = t;
    });
    QVERIFY(progress.update(done, total));
    QCOMPARE(gotDone, reportedDone);
    QCOMPARE(gotTotal, reportedTotal);
    QCOMPARE(progress.lastPermille(), permille);
}

void TestProgress::cancelFromAnotherThread()
{
    Progress progress;
    QVERIFY(!progress.isCancelled());
    std::int64_t steps = 0;
    std::thread canceller([&] { progress.cancel(); });
    // The loop has no limit of its own and ends when update sees the other thread's cancel. The
    // join has to follow, since destroying a joinable std::thread terminates the program.
    while (progress.update(steps, 1 << 30))
        ++steps;
    canceller.join();
    QVERIFY(progress.isCancelled());
    QVERIFY(!progress.update(0, 1));
    progress.cancel();  // again: still cancelled
    QVERIFY(progressCancelled(&progress));

    // A callback that cancels stops the work at once.
    Progress selfCancelling;
    selfCancelling.setCallback([&](std::int64_t, std::int64_t) { selfCancelling.cancel(); });
    QVERIFY(!selfCancelling.update(1, 2));
}

void TestProgress::nullProgressGoesOn()
{
    QVERIFY(progressUpdate(nullptr, 1, 2));
    QVERIFY(!progressCancelled(nullptr));
    Progress silent;  // no callback: only the cancel flag
    QVERIFY(silent.update(1, 2));
    QCOMPARE(silent.lastPermille(), -1);
}

QTEST_GUILESS_MAIN(TestProgress)
#include "test_progress.moc"
