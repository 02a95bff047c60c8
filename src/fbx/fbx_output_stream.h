// The byte stream an FBX file is written through.
//
// Text is collected in one large buffer and handed to a safeio::SafeOutput in
// big blocks, so numbers are formatted straight into memory and the file sees
// a few large writes. The file replaces the old one only when finish() commits
// it; a stream destroyed without finish(), or one that met an error, leaves
// the old file untouched.
//
// Bytes already written can be overwritten in place (patch): in the buffer
// while they are still there, else by seeking back in the file. An output
// that cannot seek (a pipe, /dev/stdout) keeps the whole text in the buffer
// until finish().
#pragma once

#include "common/safe_output.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace CompactFbxBuilder {

class FbxOutputStream {
public:
    static constexpr std::size_t kDefaultFlushThreshold = std::size_t(4) << 20;

    FbxOutputStream();
    ~FbxOutputStream();
    FbxOutputStream(const FbxOutputStream &) = delete;
    FbxOutputStream &operator=(const FbxOutputStream &) = delete;

    // Bytes collected before they go to the file (at least 1; tests use small
    // values to reach the file-patching path). Only before open().
    void setFlushThreshold(std::size_t bytes);

    // Arrays of more than one chunk of `chunkValues` numbers are formatted a
    // chunk at a time on `threads` worker threads (0: one per core; 1: all
    // on the calling thread) and written in order; the bytes are the same
    // either way. Defaults: 65536 numbers, every core.
    static constexpr std::size_t kDefaultChunkValues = 65536;
    void setArrayChunking(std::size_t chunkValues, unsigned threads);

    // Creates the file (replacing an old one at commit). False when it cannot
    // be opened for writing or is one of `inputs` (errorString() says why).
    bool open(const QString &path, const QStringList &inputs = {});
    bool isOpen() const { return m_file != nullptr; }
    // Why open() or finish() failed, naming the file; empty when nothing did.
    QString errorString() const { return m_error; }
    // A write, seek or patch has failed; finish() will not commit.
    bool failed() const { return m_failed; }
    void markFailed() { m_failed = true; }

    // Absolute position of the next byte written.
    std::int64_t pos() const { return m_flushed + static_cast<std::int64_t>(m_used); }

    void put(std::string_view text);
    // put() for a block that may go to the file without being copied: one of
    // 64 KiB or more (or at least the flush threshold) is written as it is,
    // after what the buffer holds.
    void putBlock(std::string_view bytes);
    void put(char c)
    {
        if (m_used == m_buffer.size())
            flush();
        m_buffer[m_used++] = c;
    }
    void putTabs(int count);
    void putInt(std::int64_t v);
    void putUInt(std::uint64_t v);
    // The "%.6g" form of the double.
    void putDouble(double v);
    // The name with every byte a quoted string cannot hold written as FBXASC<ddd>.
    void putName(std::string_view name);
    // Values joined by ",".
    void putDoubles(const double *values, std::size_t count);
    void putInts(const std::int32_t *values, std::size_t count);
    void putInts(const std::int64_t *values, std::size_t count);
    // Floats in the doubles' form.
    void putFloats(const float *values, std::size_t count);

    // Overwrites bytes written before; false when [position, position + size)
    // was not written yet or the file refused the write.
    bool patch(std::int64_t position, std::string_view bytes);

    // Writes what is left, commits the file and closes it. False (the old file
    // left in place) when anything failed.
    bool finish();
    // Drops the file without committing.
    void discard();

private:
    // Room for one formatted number plus separator.
    static constexpr std::size_t kSlack = 64;

    void flush();
    template <typename T, typename Format>
    void putArray(const T *values, std::size_t count, std::size_t maxValueBytes, Format format);
    // Guarantees `bytes` (at most kSlack) of free room.
    char *room(std::size_t bytes)
    {
        if (m_buffer.size() - m_used < bytes)
            flush();
        return m_buffer.data() + m_used;
    }

    std::unique_ptr<safeio::SafeOutput> m_file;
    QString m_error;
    bool m_holdAll = false;  // the output cannot seek back: nothing is written before finish()
    std::vector<char> m_held;  // with m_holdAll, the bytes flushed so far
    std::vector<char> m_buffer;
    std::size_t m_threshold = kDefaultFlushThreshold;
    std::size_t m_chunkValues = kDefaultChunkValues;
    unsigned m_threads = 0;
    std::size_t m_used = 0;
    std::int64_t m_flushed = 0;  // bytes handed to the file
    bool m_failed = false;
};

}  // namespace CompactFbxBuilder
