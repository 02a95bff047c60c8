// The worker pools under a system that refuses threads (as under ulimit -v)
// and with jobs that run out of memory: every pool does the whole work with
// the threads it gets, down to the calling thread alone, and a job's
// exception reaches the caller instead of ending the process.
#include "common/ordered_chunks.h"
#include "common/worker_pool.h"
#include "fbx/fbx_deflate.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Every test sets the thread start limit from its data row and then asks a pool for several
// threads (8, 6 or 4), so the limit decides how many it gets. Qt Test calls the slots and runs a
// test once per row of the _data slot that shares its name.
class TestWorkerPool : public QObject {
    Q_OBJECT
private slots:
    // Runs after each data row, also after a failed one. The limit outlives the test that set it,
    // so without this reset the next row's one-thread reference run would start under an old
    // limit.
    void cleanup() { workers::setThreadStartLimitForTesting(-1); }
    void parallelForDoesEveryItemOnce_data();
    void parallelForDoesEveryItemOnce();
    void parallelForCarriesAJobsException_data();
    void parallelForCarriesAJobsException();
    void orderedChunksWithoutThreads_data();
    void orderedChunksWithoutThreads();
    void orderedChunksCarryAFailure_data();
    void orderedChunksCarryAFailure();
    void deflateWithoutThreadsGivesTheSameBytes_data();
    void deflateWithoutThreadsGivesTheSameBytes();
};

namespace {

// Rows shared by three tests. With 0 the first start is already refused, with 1 the pool is left
// partly filled, and -1 sets no limit, the same value cleanup() restores.
void addLimits()
{
    QTest::addColumn<int>("limit");
    QTest::newRow("no thread starts") << 0;
    QTest::newRow("one thread starts, then none") << 1;
    QTest::newRow("threads start") << -1;
}

// The text shows both content and order, because the chunk numbers are joined as they are handed
// over. The producer returns the end of its output, so the null that snprintf adds is left out;
// chunk 299 takes 5 characters plus that null, well within the 32 bytes.
std::string orderedText(std::size_t chunks, unsigned threads)
{
    std::string text;
    ordered::produceInOrder(
        chunks, 32, threads, [](std::size_t chunk, char *buffer) { return buffer + std::snprintf(buffer, 32, "<%zu>", chunk); },
        [&](std::string_view bytes) { text.append(bytes); });
    return text;
}

}  // namespace

void TestWorkerPool::parallelForDoesEveryItemOnce_data() { addLimits(); }

void TestWorkerPool::parallelForDoesEveryItemOnce()
{
    QFETCH(int, limit);
    workers::setThreadStartLimitForTesting(limit);
    // Atomic counters make an item run by two threads show up as 2 instead of as a lost update; a
    // skipped item stays 0.
    std::vector<std::atomic<int>> done(500);
    workers::parallelFor(8, done.size(), [&](std::size_t i) { done[i].fetch_add(1); });
    for (std::size_t i = 0; i < done.size(); ++i)
        QCOMPARE(done[i].load(), 1);
}

void TestWorkerPool::parallelForCarriesAJobsException_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("outOfMemory");  // std::bad_alloc, else another exception
    QTest::newRow("out of memory, no thread starts") << 0 << true;
    QTest::newRow("out of memory on a worker") << -1 << true;
    QTest::newRow("another exception on a worker") << -1 << false;
}

void TestWorkerPool::parallelForCarriesAJobsException()
{
    QFETCH(int, limit);
    QFETCH(bool, outOfMemory);
    workers::setThreadStartLimitForTesting(limit);
    // Counted before the throw, so the failing item is included.
    std::atomic<int> started{0};
    bool caught = false;
    try {
        workers::parallelFor(8, 10000, [&](std::size_t i) {
            started.fetch_add(1);
            // The pause keeps the 10000 items from being finished before the failure of item 37
            // can stop the rest.
            std::this_thread::sleep_for(std::chrono::microseconds(20));
            if (i == 37) {
                if (outOfMemory)
                    throw std::bad_alloc();
                throw std::runtime_error("job failed");
            }
        });
    } catch (const std::bad_alloc &) {
        // The type must match the row: a bad_alloc where a runtime_error was thrown leaves caught
        // false.
        caught = outOfMemory;
    } catch (const std::runtime_error &) {
        caught = !outOfMemory;
    }
    QVERIFY(caught);
    // The work stopped soon after the failure, not after every item.
    QVERIFY(started.load() < 10000);
}

void TestWorkerPool::orderedChunksWithoutThreads_data() { addLimits(); }

void TestWorkerPool::orderedChunksWithoutThreads()
{
    QFETCH(int, limit);
    // Made with one thread and before the limit is set, so the reference does not depend on the
    // row.
    const std::string expected = orderedText(300, 1);
    workers::setThreadStartLimitForTesting(limit);
    QCOMPARE(QString::fromStdString(orderedText(300, 6)), QString::fromStdString(expected));
}

void TestWorkerPool::orderedChunksCarryAFailure_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("failingChunk");  // a producer fails at this chunk; -1: the consumer fails
    QTest::newRow("a producer, no thread starts") << 0 << 40;
    QTest::newRow("a producer on a worker") << -1 << 40;
    QTest::newRow("the first chunk") << -1 << 0;
    QTest::newRow("the consumer") << -1 << -1;
}

void TestWorkerPool::orderedChunksCarryAFailure()
{
    QFETCH(int, limit);
    QFETCH(int, failingChunk);
    workers::setThreadStartLimitForTesting(limit);
    // A plain counter, so the test relies on consumer calls not overlapping.
    std::size_t consumed = 0;
    bool caught = false;
    try {
        ordered::produceInOrder(
            200, 32, 6,
            [&](std::size_t chunk, char *buffer) {
                // Chunks run from 0 to 199, so a failingChunk of -1 matches none and the producer
                // never throws.
                if (int(chunk) == failingChunk)
                    throw std::bad_alloc();
                // Claims one byte without writing it; the consumer below counts chunks and ignores
                // their bytes.
                return buffer + 1;
            },
            [&](std::string_view) {
                // Throws before counting, so consumed stops at 17.
                if (failingChunk < 0 && consumed == 17)
                    throw std::bad_alloc();
                ++consumed;
            });
    } catch (const std::bad_alloc &) {
        caught = true;
    }
    QVERIFY(caught);
    // Nothing after the failing chunk was handed over.
    QVERIFY(consumed <= std::size_t(failingChunk < 0 ? 17 : failingChunk));
}

void TestWorkerPool::deflateWithoutThreadsGivesTheSameBytes_data() { addLimits(); }

void TestWorkerPool::deflateWithoutThreadsGivesTheSameBytes()
{
    QFETCH(int, limit);
    // Five full blocks and a short tail of 123 bytes, so the last block is a partial one.
    std::vector<unsigned char> input(CompactFbxBuilder::kDeflateBlock * 5 + 123);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
    // A failed run returns an empty vector, which is why the reference must be checked for
    // content: two failures would otherwise compare equal.
    const auto deflated = [&](unsigned threads) {
        std::vector<unsigned char> bytes;
        const bool ok = CompactFbxBuilder::deflateBlocks(
            input.data(), input.size(), 6, threads,
            [&](const unsigned char *data, std::size_t size) { bytes.insert(bytes.end(), data, data + size); });
        return ok ? bytes : std::vector<unsigned char>();
    };
    const std::vector<unsigned char> expected = deflated(1);
    QVERIFY(!expected.empty());
    workers::setThreadStartLimitForTesting(limit);
    QVERIFY(deflated(4) == expected);
}

// No widgets are used, so a QCoreApplication is enough. The .moc include below is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestWorkerPool)
#include "test_worker_pool.moc"
