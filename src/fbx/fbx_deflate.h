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
#include <memory>
#include <vector>

namespace ordered {
class Pipeline;
}

namespace CompactFbxBuilder {

constexpr std::size_t kDeflateBlock = std::size_t(256) << 10;

// Deflates `size` bytes at level 1-9 (1 fastest; with igzip level 1 is its
// level 1, 2-5 its 2 and 6-9 its 3) and hands the compressed bytes, in order, to `out`.
// At most `threads` blocks are compressed at once (0: one per core); the
// memory held is two blocks' outputs more than the threads. False when the
// compressor fails. A writer that deflates many arrays keeps a Deflater.
bool deflateBlocks(const unsigned char *data, std::size_t size, int level, unsigned threads,
                   const std::function<void(const unsigned char *, std::size_t)> &out);

// deflateBlocks for one array after another: the threads, their match
// tables and the blocks' output buffers are made once, at the first array
// of more than one block, and kept until the Deflater is destroyed; between
// arrays the threads sleep. The caller's thread hands each finished block
// to `out` while the others compress the next ones, so the file is written
// while the array is deflated. Used from one thread at a time.
class Deflater {
public:
    // `threads` blocks compressed at once (0: one per core); the memory held
    // is the outputs of twice as many blocks and two more (the consuming
    // thread writing one block while the others go on).
    explicit Deflater(unsigned threads = 0);
    ~Deflater();
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    bool deflate(const unsigned char *data, std::size_t size, int level,
                 const std::function<void(const unsigned char *, std::size_t)> &out);

    // The most a block's compressed form may take (a block that does not
    // compress grows by its stored blocks' headers).
    static std::size_t blockBound(std::size_t size);
    // The memory the block buffers hold at most.
    std::size_t bufferBytes() const;

private:
    unsigned m_threads = 0;
    std::vector<char> m_buffer;  // the block of a one-block array, kept for the next
    std::unique_ptr<ordered::Pipeline> m_pipeline;  // made at the first array of more than one block
};

// Which compressor deflateBlocks uses: igzip when the build has it (the
// default), or zlib (for tests of the fallback, and builds without igzip).
enum class DeflateEngine { Fast, Zlib };
void setDeflateEngine(DeflateEngine engine);
bool hasFastDeflate();

}  // namespace CompactFbxBuilder
