// The ordered parallel production of a text in chunks: every chunk handed
// over once and in order whatever the thread count and however long each
// chunk takes, and never more chunks held than the bound (one per thread and
// two more), so the memory of a long array's text stays bounded. A kept
// pipeline runs one text after another on the same threads, and a failure
// ends only the run it happens in.
#include "common/ordered_chunks.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string expectedText(std::size_t count)
{
    std::string expected;
    for (std::size_t c = 0; c < count; ++c)
        expected += "<" + std::to_string(c) + ">";
    return expected;
}

// The chunks handed over so far, and the largest lead a chunk being
// produced had over them: the chunks held at once.
struct Holding {
    std::atomic<std::size_t> consumed{0};
    std::atomic<std::size_t> furthest{0};

    void producing(std::size_t chunk)
    {
        const std::size_t lead = chunk + 1 - consumed.load();
        std::size_t seen = furthest.load();
        while (lead > seen && !furthest.compare_exchange_weak(seen, lead)) {
        }
    }
};

}  // namespace

class TestOrderedChunks : public QObject {
    Q_OBJECT
private slots:
    void handsOverInOrderWithinTheBound_data();
    void handsOverInOrderWithinTheBound();
    void keptPipelineRunsTextAfterTextOnItsThreads_data();
    void keptPipelineRunsTextAfterTextOnItsThreads();
    void failureEndsOnlyItsRun_data();
    void failureEndsOnlyItsRun();
};

void TestOrderedChunks::handsOverInOrderWithinTheBound_data()
{
    QTest::addColumn<unsigned>("threads");
    QTest::addColumn<int>("chunks");
    QTest::addColumn<bool>("slowStart");  // chunk 0 takes longest: the others wait for slots
    QTest::newRow("one thread") << 1u << 50 << false;
    QTest::newRow("one chunk on many threads") << 8u << 1 << false;
    QTest::newRow("fewer chunks than slots") << 8u << 5 << false;
    QTest::newRow("four threads, many chunks") << 4u << 400 << false;
    QTest::newRow("four threads, the first chunk slow") << 4u << 200 << true;
    QTest::newRow("every core, the first chunk slow") << 0u << 300 << true;
}

void TestOrderedChunks::handsOverInOrderWithinTheBound()
{
    QFETCH(unsigned, threads);
    QFETCH(int, chunks);
    QFETCH(bool, slowStart);
    const std::size_t count = static_cast<std::size_t>(chunks);
    const std::size_t bound = ordered::effectiveThreads(threads) + 2;
    Holding held;
    std::string text;
    ordered::produceInOrder(
        count, 32, threads,
        [&](std::size_t chunk, char *buffer) {
            held.producing(chunk);
            if (slowStart && chunk == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            else if (chunk % 7 == 3)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            return buffer + std::snprintf(buffer, 32, "<%zu>", chunk);
        },
        [&](std::string_view bytes) {
            text.append(bytes);
            held.consumed.fetch_add(1);
        });
    QCOMPARE(QString::fromStdString(text), QString::fromStdString(expectedText(count)));
    QCOMPARE(held.consumed.load(), count);
    QVERIFY2(held.furthest.load() <= std::min(bound, count),
             qPrintable(QStringLiteral("%1 chunks held, bound %2").arg(held.furthest.load()).arg(bound)));
}

void TestOrderedChunks::keptPipelineRunsTextAfterTextOnItsThreads_data()
{
    QTest::addColumn<unsigned>("threads");
    QTest::addColumn<int>("slotCount");  // 0: one per thread and two more
    QTest::newRow("one thread") << 1u << 0;
    QTest::newRow("four threads, the default slots") << 4u << 0;
    QTest::newRow("four threads, twice the slots") << 4u << 10;
    QTest::newRow("every core, two slots") << 0u << 2;
}

void TestOrderedChunks::keptPipelineRunsTextAfterTextOnItsThreads()
{
    QFETCH(unsigned, threads);
    QFETCH(int, slotCount);
    ordered::Pipeline pipeline(32, threads, std::size_t(slotCount));
    const std::size_t bound = pipeline.slotCount();
    QCOMPARE(bound, slotCount == 0 ? std::size_t(ordered::effectiveThreads(threads)) + 2 : std::size_t(slotCount));
    std::mutex mutex;
    std::set<std::thread::id> producers;
    // Texts of every length around the bound, one after another.
    for (const std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(2), bound - 1, bound, bound + 1,
                                    std::size_t(257), std::size_t(3)}) {
        Holding held;
        std::string text;
        pipeline.run(
            count,
            [&](std::size_t chunk, char *buffer) {
                held.producing(chunk);
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    producers.insert(std::this_thread::get_id());
                }
                if (chunk % 5 == 1)
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                return buffer + std::snprintf(buffer, 32, "<%zu>", chunk);
            },
            [&](std::string_view bytes) {
                text.append(bytes);
                held.consumed.fetch_add(1);
            });
        QCOMPARE(QString::fromStdString(text), QString::fromStdString(expectedText(count)));
        QVERIFY2(held.furthest.load() <= bound,
                 qPrintable(QStringLiteral("%1 chunks held, bound %2").arg(held.furthest.load()).arg(bound)));
    }
    // The same threads served every run: never more than the pipeline's own.
    QVERIFY2(producers.size() <= ordered::effectiveThreads(threads),
             qPrintable(QStringLiteral("%1 threads produced").arg(producers.size())));
}

void TestOrderedChunks::failureEndsOnlyItsRun_data()
{
    QTest::addColumn<unsigned>("threads");
    QTest::addColumn<int>("failingChunk");
    QTest::addColumn<bool>("inConsume");  // the consuming side fails, not a producer
    QTest::newRow("the first chunk fails") << 4u << 0 << false;
    QTest::newRow("a later chunk fails, four threads") << 4u << 37 << false;
    QTest::newRow("a later chunk fails, one thread") << 1u << 37 << false;
    QTest::newRow("the consumer fails") << 4u << 20 << true;
}

void TestOrderedChunks::failureEndsOnlyItsRun()
{
    QFETCH(unsigned, threads);
    QFETCH(int, failingChunk);
    QFETCH(bool, inConsume);
    const auto failing = std::size_t(failingChunk);
    ordered::Pipeline pipeline(32, threads);
    const std::size_t count = 200;
    std::atomic<std::size_t> producing{0};  // threads inside produce
    std::atomic<bool> producedAfterTheRun{false};
    std::atomic<bool> runOver{false};
    bool thrown = false;
    try {
        pipeline.run(
            count,
            [&](std::size_t chunk, char *buffer) {
                producing.fetch_add(1);
                if (runOver.load())
                    producedAfterTheRun.store(true);
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                producing.fetch_sub(1);
                if (!inConsume && chunk == failing)
                    throw std::runtime_error("chunk failed");
                return buffer + std::snprintf(buffer, 32, "<%zu>", chunk);
            },
            [&](std::string_view bytes) {
                if (inConsume && bytes == "<" + std::to_string(failing) + ">")
                    throw std::runtime_error("consumer failed");
            });
    } catch (const std::runtime_error &error) {
        thrown = true;
        QCOMPARE(QString::fromLatin1(error.what()),
                 inConsume ? QStringLiteral("consumer failed") : QStringLiteral("chunk failed"));
    }
    runOver.store(true);
    QVERIFY(thrown);
    // When the run returned, no thread was still producing one of its chunks.
    QCOMPARE(producing.load(), std::size_t(0));
    QVERIFY(!producedAfterTheRun.load());

    // The next run on the same threads hands over every chunk.
    std::string text;
    pipeline.run(
        count, [](std::size_t chunk, char *buffer) { return buffer + std::snprintf(buffer, 32, "<%zu>", chunk); },
        [&](std::string_view bytes) { text.append(bytes); });
    QCOMPARE(QString::fromStdString(text), QString::fromStdString(expectedText(count)));
}

QTEST_GUILESS_MAIN(TestOrderedChunks)
#include "test_ordered_chunks.moc"
