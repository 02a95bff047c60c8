// Producing a large text in pieces on worker threads and handing the pieces
// over in their order.
//
// The output is cut into `chunkCount` chunks; `produce(chunk, buffer)` writes
// chunk number `chunk` into `buffer` (which holds `chunkBytes` bytes, the most
// any chunk may take) and returns its end; `consume(bytes)` receives the
// chunks one after another, in order, on the calling thread. At most one
// chunk per thread and two more are held at a time, so memory stays within
// (threads + 2) x chunkBytes whatever the size of the whole; the two spare
// slots let the others go on while one chunk is handed over and the system
// holds one producer back. (Twice as many slots took no less time and held
// 16 MiB more in the export of 4M vertices.)
//
// `threads` producers work at once, the calling thread among them: while the
// next chunk in order is not ready it produces chunks itself rather than
// wait, so a worker the system holds back delays little. 0 means one per
// core; 1 (or a system that refuses threads) makes everything run on the
// calling thread, with the same result.
//
// An exception thrown by `produce` on any thread, or by `consume`, ends the
// work: no chunk is started after it, and it is thrown again on the calling
// thread once no thread is inside `produce` any more.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace ordered {

using ProduceChunk = std::function<char *(std::size_t chunk, char *buffer)>;
using ConsumeChunk = std::function<void(std::string_view bytes)>;

void produceInOrder(std::size_t chunkCount, std::size_t chunkBytes, unsigned threads, const ProduceChunk &produce,
                    const ConsumeChunk &consume);

// The worker count `threads` stands for (0: the number of cores, at least 1).
unsigned effectiveThreads(unsigned threads);

// produceInOrder for a writer that hands over many texts one after another
// (the arrays of one file): the threads and the slots' buffers are made once,
// at the first run that needs them, and kept until the pipeline is
// destroyed, so a run starts no thread and touches no fresh memory; the
// workers sleep between runs. One run at a time, from one thread.
class Pipeline {
public:
    // `threads` producers (0: one per core), the calling thread of a run
    // among them; `slots` buffers of `chunkBytes` (0: one per producer and
    // two more; at least 2).
    Pipeline(std::size_t chunkBytes, unsigned threads, std::size_t slots = 0);
    ~Pipeline();
    Pipeline(const Pipeline &) = delete;
    Pipeline &operator=(const Pipeline &) = delete;

    // produceInOrder over this pipeline's threads and buffers.
    void run(std::size_t chunkCount, const ProduceChunk &produce, const ConsumeChunk &consume);

    std::size_t chunkBytes() const;
    // The chunks held at most: the bound on the pipeline's memory.
    std::size_t slotCount() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace ordered
