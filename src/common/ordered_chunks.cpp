#include "common/ordered_chunks.h"

#include "common/worker_pool.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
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

}  // namespace

// State shared by the workers and the thread running the pipeline; every
// field below the mutex is guarded by it.
struct Pipeline::State {
    std::size_t chunkBytes = 0;
    unsigned producers = 1;  // the running thread among them
    std::vector<Slot> slots;
    workers::ThreadGroup pool;
    bool started = false;  // the workers were started (as many as the system allowed)

    std::mutex mutex;
    std::condition_variable workAvailable;  // the workers wait on it
    std::condition_variable progress;       // the running thread waits on it: a chunk is ready, or a worker failed
    // The run in progress.
    const ProduceChunk *produce = nullptr;
    std::size_t chunkCount = 0;
    std::size_t next = 0;      // the next chunk to take
    std::size_t consumed = 0;  // chunks handed over so far
    std::size_t active = 0;    // threads inside produce
    bool running = false;      // chunks may be taken
    std::exception_ptr error;  // what a worker's produce threw
    bool closing = false;      // the pipeline is destroyed: the workers end

    // A chunk may be taken: there is one left and its slot is free.
    bool canTake() const
    {
        return running && !error && next < chunkCount && next < consumed + slots.size();
    }

    // Takes the next chunk and produces it into its slot; `lock` is held on
    // entry and on return (an exception from produce included), released
    // while producing.
    void produceNext(std::unique_lock<std::mutex> &lock)
    {
        const std::size_t chunk = next++;
        Slot &slot = slots[chunk % slots.size()];
        ++active;
        lock.unlock();
        // The slot is free: the chunk it held before was consumed.
        char *const begin = slot.buffer.get();
        std::size_t size = 0;
        try {
            size = static_cast<std::size_t>((*produce)(chunk, begin) - begin);
        } catch (...) {
            lock.lock();
            --active;
            progress.notify_one();
            throw;
        }
        lock.lock();
        --active;
        slot.chunk = chunk;
        slot.size = size;
        slot.ready = true;
        progress.notify_one();  // only the running thread waits on it
    }

    void work()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            workAvailable.wait(lock, [this] { return closing || canTake(); });
            if (closing)
                return;
            try {
                produceNext(lock);
            } catch (...) {
                // The chunk will never be ready: the running thread ends the
                // run and throws this.
                if (!error)
                    error = std::current_exception();
                workAvailable.notify_all();
            }
        }
    }

    void startWorkers()
    {
        started = true;
        for (unsigned w = 1; w < producers; ++w)
            if (!pool.start([this] { work(); }))
                break;  // go on with the threads there are
    }

    // The rest of a run: no chunk is taken any more, and the chunks being
    // produced are waited for (their producer uses the run's data).
    void endRun()
    {
        std::unique_lock<std::mutex> lock(mutex);
        running = false;
        progress.wait(lock, [this] { return active == 0; });
        produce = nullptr;
    }
};

Pipeline::Pipeline(std::size_t chunkBytes, unsigned threads, std::size_t slots) : m_state(std::make_unique<State>())
{
    m_state->chunkBytes = std::max<std::size_t>(chunkBytes, 1);
    m_state->producers = effectiveThreads(threads);
    m_state->slots.resize(std::max<std::size_t>(slots == 0 ? std::size_t(m_state->producers) + 2 : slots, 2));
}

Pipeline::~Pipeline()
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->closing = true;
    }
    m_state->workAvailable.notify_all();
    try {
        m_state->pool.wait();
    } catch (...) {
        // A worker's failure belongs to the run that met it, thrown there.
    }
}

std::size_t Pipeline::chunkBytes() const { return m_state->chunkBytes; }

std::size_t Pipeline::slotCount() const { return m_state->slots.size(); }

void Pipeline::run(std::size_t chunkCount, const ProduceChunk &produce, const ConsumeChunk &consume)
{
    if (chunkCount == 0)
        return;
    State &s = *m_state;
    // The buffers are made when first needed: a pipeline that only ever sees
    // one chunk at a time holds one.
    const auto buffer = [&s](Slot &slot) {
        if (!slot.buffer)
            slot.buffer.reset(new char[s.chunkBytes]);
        return slot.buffer.get();
    };
    if (s.producers > 1 && chunkCount > 1 && !s.started)
        s.startWorkers();
    if (s.pool.size() == 0 || chunkCount == 1) {
        char *const begin = buffer(s.slots.front());
        for (std::size_t c = 0; c < chunkCount; ++c) {
            const char *end = produce(c, begin);
            consume(std::string_view(begin, static_cast<std::size_t>(end - begin)));
        }
        return;
    }
    for (Slot &slot : s.slots) {
        buffer(slot);
        slot.ready = false;
    }
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.produce = &produce;
        s.chunkCount = chunkCount;
        s.next = 0;
        s.consumed = 0;
        s.error = nullptr;
        s.running = true;
    }
    s.workAvailable.notify_all();

    // Ends the run however this thread leaves (done, or an exception from its
    // own chunk or from `consume`).
    struct EndRun {
        State &state;
        ~EndRun() { state.endRun(); }
    } endRun{s};
    for (std::size_t c = 0; c < chunkCount; ++c) {
        Slot &slot = s.slots[c % s.slots.size()];
        {
            // Until chunk c is there, produce what may be produced (chunk c
            // itself when no worker has taken it yet), else wait; a worker
            // that failed ends the run, and its exception is thrown below.
            std::unique_lock<std::mutex> lock(s.mutex);
            while (!(slot.ready && slot.chunk == c)) {
                if (s.error) {
                    std::exception_ptr error = s.error;
                    lock.unlock();
                    std::rethrow_exception(error);
                }
                if (s.canTake())
                    s.produceNext(lock);
                else
                    s.progress.wait(lock);
            }
        }
        consume(std::string_view(slot.buffer.get(), slot.size));
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            slot.ready = false;
            ++s.consumed;
        }
        s.workAvailable.notify_one();  // one slot came free
    }
}

void produceInOrder(std::size_t chunkCount, std::size_t chunkBytes, unsigned threads, const ProduceChunk &produce,
                    const ConsumeChunk &consume)
{
    if (chunkCount == 0)
        return;
    const auto producers = static_cast<unsigned>(std::min<std::size_t>(effectiveThreads(threads), chunkCount));
    Pipeline pipeline(chunkBytes, producers, std::min<std::size_t>(std::size_t(producers) + 2, chunkCount));
    pipeline.run(chunkCount, produce, consume);
}

}  // namespace ordered
