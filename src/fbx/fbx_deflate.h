// zlib streams for the binary FBX arrays, deflated in parallel.
//
// The input is cut into blocks of kDeflateBlock bytes; each block is deflated
// on its own into raw deflate that ends on a byte boundary without closing
// the stream (a full flush), the last one with the final block, so the
// blocks can be compressed by several threads at once and their outputs
// simply follow each other. The stream is wrapped as zlib format: the
// two-byte header, the blocks, and the Adler-32 of the whole input combined
// from the blocks' checksums. Any zlib inflater reads it.
//
// The blocks are compressed with ISA-L's igzip where the build has it (several
// times faster than zlib at a like size), else with zlib. Every core works:
// the blocks run through one pipeline (common/ordered_chunks.h) in which each
// thread takes the next block as soon as it is done with one, and the
// calling thread hands the finished ones on in order while it helps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace CompactFbxBuilder {

constexpr std::size_t kDeflateBlock = std::size_t(256) << 10;

// Deflates `size` bytes at level 1-9 (1 fastest; with igzip level 1 is its
// level 1, 2-5 its 2 and 6-9 its 3) and hands the compressed bytes, in order, to `out`.
// At most `threads` blocks are compressed at once (0: one per core); the
// memory held is two blocks' outputs more than the threads. False when the
// compressor fails.
bool deflateBlocks(const unsigned char *data, std::size_t size, int level, unsigned threads,
                   const std::function<void(const unsigned char *, std::size_t)> &out);

// Which compressor deflateBlocks uses: igzip when the build has it (the
// default), or zlib (for tests of the fallback, and builds without igzip).
enum class DeflateEngine { Fast, Zlib };
void setDeflateEngine(DeflateEngine engine);
bool hasFastDeflate();

}  // namespace CompactFbxBuilder
