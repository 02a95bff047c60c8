// The ordered parallel production of a text in chunks: every chunk handed
// over once and in order whatever the thread count and however long each
// chunk takes, and never more chunks held than the bound (one per thread and
// two more), so the memory of a long array's text stays bounded.
#include "common/ordered_chunks.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

class TestOrderedChunks : public QObject {
    Q_OBJECT
private slots:
    void handsOverInOrderWithinTheBound_data();
    void handsOverInOrderWithinTheBound();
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
    std::atomic<std::size_t> consumed{0};
    std::atomic<std::size_t> furthest{0};  // the largest lead of a chunk being produced over the consumed ones
    std::string text;
    ordered::produceInOrder(
        count, 32, threads,
        [&](std::size_t chunk, char *buffer) {
            const std::size_t lead = chunk + 1 - consumed.load();
            std::size_t seen = furthest.load();
            while (lead > seen && !furthest.compare_exchange_weak(seen, lead)) {
            }
            if (slowStart && chunk == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            else if (chunk % 7 == 3)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            return buffer + std::snprintf(buffer, 32, "<%zu>", chunk);
        },
        [&](std::string_view bytes) {
            text.append(bytes);
            consumed.fetch_add(1);
        });
    std::string expected;
    for (std::size_t c = 0; c < count; ++c)
        expected += "<" + std::to_string(c) + ">";
    QCOMPARE(QString::fromStdString(text), QString::fromStdString(expected));
    QCOMPARE(consumed.load(), count);
    QVERIFY2(furthest.load() <= std::min(bound, count),
             qPrintable(QStringLiteral("%1 chunks held, bound %2").arg(furthest.load()).arg(bound)));
}

QTEST_GUILESS_MAIN(TestOrderedChunks)
#include "test_ordered_chunks.moc"
