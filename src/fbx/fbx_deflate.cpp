/*
 * Turns a byte array into one zlib stream by compressing fixed-size blocks independently and
 * joining them in order. Deflater::deflate sends the two header bytes to the caller's function,
 * then has each block compressed and checksummed by a producer that may run on another thread,
 * while a consumer strips the checksums, merges them and passes the compressed bytes on. Blocks go
 * through a reusable pipeline, or one after another through a single buffer when there is no
 * pipeline. A shared flag carries a failure from producers to the end of the run. Because output
 * is handed on as it is made, a false result can follow bytes already delivered.
 */
#include "fbx/fbx_deflate.h"

#include "common/ordered_chunks.h"

#include <zlib.h>
#ifdef QUARRION_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>
#include <vector>

namespace CompactFbxBuilder {

namespace {

// Read afresh for every block, so a change during an array can mix the two compressors. The stream
// stays valid, since both give raw deflate that does not refer back to earlier blocks.
std::atomic<DeflateEngine> g_engine{DeflateEngine::Fast};

// Raw deflate of one block into `out` (blockBound(size) bytes); its end, or
// null when zlib fails.
unsigned char *deflateZlib(const unsigned char *data, std::size_t size, int level, bool last, unsigned char *out)
{
    z_stream z{};
    // Negative window bits ask for raw deflate, without zlib's own header and checksum, which are
    // written once for the whole stream. The 15 matches the 32 KiB window announced there.
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return nullptr;
    z.next_in = const_cast<Bytef *>(data);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = out;
    z.avail_out = static_cast<uInt>(Deflater::blockBound(size));
    const int status = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    // For a block that is not the last, output space must be left over: zlib may have more of the
    // flush pending when it fills the buffer exactly, and the block would then not end on a byte
    // boundary.
    const bool ok = last ? status == Z_STREAM_END : (status == Z_OK && z.avail_in == 0 && z.avail_out > 0);
    const uLong written = z.total_out;
    deflateEnd(&z);
    return ok ? out + written : nullptr;
}

#ifdef QUARRION_HAVE_ISAL
unsigned char *deflateIsal(const unsigned char *data, std::size_t size, int level, bool last, unsigned char *out)
{
    const int isalLevel = level <= 1 ? 1 : level <= 5 ? 2 : 3;
    const std::size_t levelBytes = isalLevel == 1   ? ISAL_DEF_LVL1_DEFAULT
                                   : isalLevel == 2 ? ISAL_DEF_LVL2_DEFAULT
                                                    : ISAL_DEF_LVL3_DEFAULT;
    // The match tables, kept by each thread for its next block.
    thread_local std::vector<unsigned char> levelBuffer;
    // Only grows, so a thread that moves between levels keeps the largest table.
    if (levelBuffer.size() < levelBytes)
        levelBuffer.resize(levelBytes);

    isal_zstream stream;
    isal_deflate_stateless_init(&stream);
    stream.level = static_cast<std::uint32_t>(isalLevel);
    stream.level_buf = levelBuffer.data();
    stream.level_buf_size = static_cast<std::uint32_t>(levelBytes);
    stream.next_in = const_cast<std::uint8_t *>(data);
    stream.avail_in = static_cast<std::uint32_t>(size);
    stream.next_out = out;
    stream.avail_out = static_cast<std::uint32_t>(Deflater::blockBound(size));
    // Not the last: a full flush ends the block on a byte boundary with the
    // stream left open, so the next block's bytes follow it directly.
    stream.end_of_stream = last ? 1 : 0;
    stream.flush = last ? NO_FLUSH : FULL_FLUSH;
    // Input left unread counts as failure even with a good status, because the block would be
    // incomplete.
    if (isal_deflate_stateless(&stream) != COMP_OK || stream.avail_in != 0)
        return nullptr;
    return out + stream.total_out;
}
#endif

unsigned char *deflateBlock(const unsigned char *data, std::size_t size, int level, bool last, unsigned char *out)
{
#ifdef QUARRION_HAVE_ISAL
    // When igzip fails, zlib compresses the same block again from the start of out, overwriting
    // anything igzip left there.
    if (g_engine.load(std::memory_order_relaxed) == DeflateEngine::Fast)
        if (unsigned char *end = deflateIsal(data, size, level, last, out))
            return end;
#endif
    return deflateZlib(data, size, level, last, out);
}

std::uint32_t adlerOf(const unsigned char *data, std::size_t size)
{
#ifdef QUARRION_HAVE_ISAL
    return isal_adler32(1, data, size);
#else
    return static_cast<std::uint32_t>(adler32_z(1L, data, size));
#endif
}

}  // namespace

void setDeflateEngine(DeflateEngine engine) { g_engine.store(engine, std::memory_order_relaxed); }

bool hasFastDeflate()
{
#ifdef QUARRION_HAVE_ISAL
    return true;
#else
    return false;
#endif
}

// The most a block of `size` bytes may take: zlib's bound with the flush's
// empty stored block, which also covers igzip (the input plus the headers
// of stored blocks).
std::size_t Deflater::blockBound(std::size_t size) { return size + size / 1000 + (size >> 12) + 1024; }

Deflater::Deflater(unsigned threads) : m_threads(ordered::effectiveThreads(threads)) {}

Deflater::~Deflater() = default;

std::size_t Deflater::bufferBytes() const
{
    return m_pipeline ? m_pipeline->slotCount() * m_pipeline->chunkBytes() : 0;
}

bool Deflater::deflate(const unsigned char *data, std::size_t size, int level,
                       const std::function<void(const unsigned char *, std::size_t)> &out)
{
    level = std::clamp(level, 1, 9);
    // Empty input still makes one block, as the stream needs a final block to be closed. 600 KiB
    // makes three: 256, 256 and 88 KiB.
    const std::size_t blocks = std::max<std::size_t>(1, (size + kDeflateBlock - 1) / kDeflateBlock);

    // CMF: deflate with a 32 KiB window; FLG: no dictionary, level hint, check bits.
    const unsigned cmf = 0x78;
    const unsigned levelHint = level == 1 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    unsigned flg = levelHint << 6;
    // Makes the header, read as a big-endian number, a multiple of 31. At level 6, 0x7880 leaves
    // 3, so 28 is added and the bytes are 78 9C.
    flg += 31 - (cmf * 256 + flg) % 31;
    const unsigned char header[2] = {static_cast<unsigned char>(cmf), static_cast<unsigned char>(flg)};
    out(header, 2);

    const auto blockLength = [&](std::size_t b) {
        // The inner minimum keeps the unsigned subtraction from wrapping when a block would start
        // past the end.
        return std::min(kDeflateBlock, size - std::min(size, b * kDeflateBlock));
    };
    std::atomic<bool> failed{false};
    // A block's checksum travels behind its compressed bytes in its buffer
    // (the pipeline hands the buffer over once its producer is done).
    constexpr std::size_t kAdlerBytes = sizeof(std::uint32_t);
    const auto produce = [&](std::size_t b, char *buffer) -> char * {
        if (failed.load(std::memory_order_relaxed))
            return buffer;
        const unsigned char *input = data + std::min(size, b * kDeflateBlock);
        const std::size_t length = blockLength(b);
        auto *begin = reinterpret_cast<unsigned char *>(buffer);
        unsigned char *end = deflateBlock(input, length, level, b + 1 == blocks, begin);
        if (!end) {
            failed.store(true, std::memory_order_relaxed);
            return buffer;
        }
        const std::uint32_t adler = adlerOf(input, length);
        // Copied bytewise, as the compressed data can end at an unaligned address.
        std::memcpy(end, &adler, kAdlerBytes);
        return reinterpret_cast<char *>(end + kAdlerBytes);
    };
    uLong adler = 1;
    std::size_t next = 0;
    const auto consume = [&](std::string_view bytes) {
        // Relies on blocks arriving in order. Counted before the early return so that a skipped
        // block still uses up its number.
        const std::size_t b = next++;
        if (failed.load(std::memory_order_relaxed) || bytes.size() < kAdlerBytes)
            return;
        std::uint32_t blockAdler;
        std::memcpy(&blockAdler, bytes.data() + bytes.size() - kAdlerBytes, kAdlerBytes);
        // Combining needs the uncompressed length of the block being appended, and gives a wrong
        // sum if blocks are taken out of order.
        adler = adler32_combine(adler, blockAdler, static_cast<z_off_t>(blockLength(b)));
        out(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size() - kAdlerBytes);
    };
    const std::size_t bufferBytes = blockBound(kDeflateBlock) + kAdlerBytes;
    // Made once and kept; with 8 threads it has 18 buffers. Later one-block arrays go through it
    // too.
    if (blocks > 1 && m_threads > 1 && !m_pipeline)
        m_pipeline = std::make_unique<ordered::Pipeline>(bufferBytes, m_threads, 2 * std::size_t(m_threads) + 2);
    if (m_pipeline) {
        m_pipeline->run(blocks, produce, consume);
    } else {
        // One block (or one thread): compressed here, into a buffer of its size.
        const std::size_t need = blockBound(std::min(size, kDeflateBlock)) + kAdlerBytes;
        if (m_buffer.size() < need)
            m_buffer.resize(need);
        for (std::size_t b = 0; b < blocks; ++b) {
            const char *end = produce(b, m_buffer.data());
            consume(std::string_view(m_buffer.data(), static_cast<std::size_t>(end - m_buffer.data())));
        }
    }
    // Leaves before the trailer, so a failed stream is never completed; the caller has to discard
    // what it received.
    if (failed.load())
        return false;

    // zlib stores the checksum with the high byte first: 0x01020304 goes out as 01 02 03 04.
    const unsigned char trailer[4] = {static_cast<unsigned char>(adler >> 24), static_cast<unsigned char>(adler >> 16),
                                      static_cast<unsigned char>(adler >> 8), static_cast<unsigned char>(adler)};
    out(trailer, 4);
    return true;
}

bool deflateBlocks(const unsigned char *data, std::size_t size, int level, unsigned threads,
                   const std::function<void(const unsigned char *, std::size_t)> &out)
{
    // The threads and buffers last for this one call.
    Deflater deflater(threads);
    return deflater.deflate(data, size, level, out);
}

}  // namespace CompactFbxBuilder
