// zlib streams for the binary FBX arrays, deflated in parallel.
//
// The input is cut into blocks of kDeflateBlock bytes; each block is deflated
// on its own (raw deflate, ended by a sync flush, the last one by the final
// block), so the blocks can be compressed by several threads at once and
// their outputs simply follow each other. The stream is wrapped as zlib
// format: the two-byte header, the blocks, and the Adler-32 of the whole
// input combined from the blocks' checksums. Any zlib inflater reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace CompactFbxBuilder {

constexpr std::size_t kDeflateBlock = std::size_t(1) << 20;

// Deflates `size` bytes at level 1-9 and hands the compressed bytes, in
// order, to `out`. At most `threads` blocks are compressed at once (0: as
// many as the machine has, up to 8); the memory held is one output per
// block in flight. False when zlib fails.
bool deflateBlocks(const unsigned char *data, std::size_t size, int level, unsigned threads,
                   const std::function<void(const unsigned char *, std::size_t)> &out);

}  // namespace CompactFbxBuilder
