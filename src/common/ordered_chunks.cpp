#include "common/ordered_chunks.h"

#include "common/worker_pool.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace ordered {

unsigned effectiveThreads(unsigned threads) { return workers::effectiveThreads(threads, ~0u); }

namespace {

struct Slot {
    std::unique_ptr<char[]> buffer;
    std::size_t chunk = 0;
    std::size_t size = 0;
    bool ready = false;
};

// State shared by the workers and the consuming thread; every field below
// the mutex is guarded by it.
struct Shared {
    std::size_t chunkCount = 0;
    std::size_t chunkBytes = 0;
    const ProduceChunk *produce = nullptr;
    std::mutex mutex;
    std::condition_variable workAvailable;
    std::condition_variable chunkReady;
    std::vector<Slot> slots;
    std::size_t next = 0;      // the next chunk a worker takes
    std::size_t consumed = 0;  // chunks handed over so far
    bool stopped = false;      // the work ended (done, or a chunk or the consumer failed)

    // A chunk may be taken: there is one left and its slot is free.
    bool canTake() const { return next < chunkCount && next < consumed + slots.size(); }

    // Takes the next chunk and produces it into its slot; `lock` is held on
    // entry and on return, released while producing.
    void produceNext(std::unique_lock<std::mutex> &lock)
    {
        const std::size_t chunk = next++;
        Slot &slot = slots[chunk % slots.size()];
        lock.unlock();
        // The slot is free: the chunk it held before was consumed.
        char *const begin = slot.buffer.get();
        const std::size_t size = static_cast<std::size_t>((*produce)(chunk, begin) - begin);
        lock.lock();
        slot.chunk = chunk;
        slot.size = size;
        slot.ready = true;
        chunkReady.notify_one();  // only the consuming thread waits on it
    }

    void work()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            workAvailable.wait(lock, [this] { return stopped || canTake(); });
            if (stopped)
                return;
            try {
                produceNext(lock);
            } catch (...) {
                // The chunk will never be ready: wake the consuming thread,
                // which ends the work and throws this again.
                if (!lock.owns_lock())
                    lock.lock();
                stopped = true;
                chunkReady.notify_all();
                workAvailable.notify_all();
                throw;
            }
        }
    }

    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopped = true;
        }
        workAvailable.notify_all();
    }
};

// Stops the workers however the consuming thread leaves (done, or an
// exception from its own chunk or from `consume`), before they are joined.
struct StopOnExit {
    Shared &shared;
    ~StopOnExit() { shared.stop(); }
};

}  // namespace

void produceInOrder(std::size_t chunkCount, std::size_t chunkBytes, unsigned threads, const ProduceChunk &produce,
                    const ConsumeChunk &consume)
{
    if (chunkCount == 0)
        return;
    const unsigned producers = static_cast<unsigned>(std::min<std::size_t>(effectiveThreads(threads), chunkCount));
    if (producers <= 1) {
        std::unique_ptr<char[]> buffer(new char[chunkBytes]);
        for (std::size_t c = 0; c < chunkCount; ++c) {
            const char *end = produce(c, buffer.get());
            consume(std::string_view(buffer.get(), static_cast<std::size_t>(end - buffer.get())));
        }
        return;
    }

    Shared shared;
    shared.chunkCount = chunkCount;
    shared.chunkBytes = chunkBytes;
    shared.produce = &produce;
    shared.slots.resize(std::min<std::size_t>(producers + 2, chunkCount));
    for (Slot &slot : shared.slots)
        slot.buffer.reset(new char[chunkBytes]);

    // The calling thread is one of the producers: `producers - 1` more, or as
    // many as the system starts.
    workers::ThreadGroup pool;
    StopOnExit stopOnExit{shared};
    for (unsigned w = 1; w < producers; ++w)
        if (!pool.start([&shared] { shared.work(); }))
            break;

    for (std::size_t c = 0; c < chunkCount; ++c) {
        Slot &slot = shared.slots[c % shared.slots.size()];
        bool ready = false;
        {
            // Until chunk c is there, produce what may be produced (chunk c
            // itself when no worker has taken it yet), else wait; a worker
            // that failed stops the work, and its exception is thrown below.
            std::unique_lock<std::mutex> lock(shared.mutex);
            while (!(ready = slot.ready && slot.chunk == c) && !shared.stopped) {
                if (shared.canTake())
                    shared.produceNext(lock);
                else
                    shared.chunkReady.wait(lock);
            }
        }
        if (!ready)
            break;
        consume(std::string_view(slot.buffer.get(), slot.size));
        {
            std::lock_guard<std::mutex> lock(shared.mutex);
            slot.ready = false;
            ++shared.consumed;
        }
        shared.workAvailable.notify_one();  // one slot came free
    }
    shared.stop();
    pool.wait();
}

}  // namespace ordered
