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
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace ordered {

using ProduceChunk = std::function<char *(std::size_t chunk, char *buffer)>;
using ConsumeChunk = std::function<void(std::string_view bytes)>;

void produceInOrder(std::size_t chunkCount, std::size_t chunkBytes, unsigned threads, const ProduceChunk &produce,
                    const ConsumeChunk &consume);

// The worker count `threads` stands for (0: the number of cores, at least 1).
unsigned effectiveThreads(unsigned threads);

}  // namespace ordered
