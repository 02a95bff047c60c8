#include "fbx/fbx_deflate.h"

#include "common/worker_pool.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace CompactFbxBuilder {

namespace {

struct Block {
    std::vector<unsigned char> Bytes;
    uLong Adler = 1;
    bool Ok = false;
};

void deflateBlock(const unsigned char *data, std::size_t size, int level, bool last, Block *block)
{
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    // Room for the worst case plus the sync flush's empty stored block.
    block->Bytes.resize(deflateBound(&z, static_cast<uLong>(size)) + 64);
    z.next_in = const_cast<Bytef *>(data);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = block->Bytes.data();
    z.avail_out = static_cast<uInt>(block->Bytes.size());
    const int status = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    block->Ok = last ? status == Z_STREAM_END : (status == Z_OK && z.avail_in == 0 && z.avail_out > 0);
    block->Bytes.resize(z.total_out);
    deflateEnd(&z);
    block->Adler = adler32(1L, data, static_cast<uInt>(size));
}

}  // namespace

bool deflateBlocks(const unsigned char *data, std::size_t size, int level, unsigned threads,
                   const std::function<void(const unsigned char *, std::size_t)> &out)
{
    level = std::clamp(level, 1, 9);
    threads = threads == 0 ? workers::effectiveThreads(0, 8) : threads;
    const std::size_t blocks = std::max<std::size_t>(1, (size + kDeflateBlock - 1) / kDeflateBlock);

    // CMF: deflate with a 32 KiB window; FLG: no dictionary, level hint, check bits.
    const unsigned cmf = 0x78;
    const unsigned levelHint = level == 1 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    unsigned flg = levelHint << 6;
    flg += 31 - (cmf * 256 + flg) % 31;
    const unsigned char header[2] = {static_cast<unsigned char>(cmf), static_cast<unsigned char>(flg)};
    out(header, 2);

    uLong adler = 1;
    std::vector<Block> batch(threads);
    for (std::size_t first = 0; first < blocks; first += threads) {
        const std::size_t count = std::min<std::size_t>(threads, blocks - first);
        auto run = [&](std::size_t k) {
            const std::size_t b = first + k;
            const std::size_t offset = b * kDeflateBlock;
            const std::size_t length = std::min(kDeflateBlock, size - std::min(size, offset));
            batch[k] = Block();
            deflateBlock(data + std::min(size, offset), length, level, b + 1 == blocks, &batch[k]);
        };
        workers::parallelFor(static_cast<unsigned>(count), count, run);
        for (std::size_t k = 0; k < count; ++k) {
            if (!batch[k].Ok)
                return false;
            const std::size_t b = first + k;
            const std::size_t length = std::min(kDeflateBlock, size - std::min(size, b * kDeflateBlock));
            adler = adler32_combine(adler, batch[k].Adler, static_cast<z_off_t>(length));
            out(batch[k].Bytes.data(), batch[k].Bytes.size());
            std::vector<unsigned char>().swap(batch[k].Bytes);
        }
    }
    const unsigned char trailer[4] = {static_cast<unsigned char>(adler >> 24), static_cast<unsigned char>(adler >> 16),
                                      static_cast<unsigned char>(adler >> 8), static_cast<unsigned char>(adler)};
    out(trailer, 4);
    return true;
}

}  // namespace CompactFbxBuilder
