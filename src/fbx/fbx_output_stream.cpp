#include "fbx/fbx_output_stream.h"

#include "common/number_format.h"
#include "common/ordered_chunks.h"
#include "fbx/fbx_names.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

namespace CompactFbxBuilder {

FbxOutputStream::FbxOutputStream() = default;

FbxOutputStream::~FbxOutputStream() { discard(); }

void FbxOutputStream::setFlushThreshold(std::size_t bytes)
{
    // The open buffer was sized from the old threshold; a larger one would let putArray() run past
    // its end.
    if (m_file)
        return;
    m_threshold = std::max<std::size_t>(bytes, 1);
}

void FbxOutputStream::setArrayChunking(std::size_t chunkValues, unsigned threads)
{
    m_chunkValues = std::max<std::size_t>(chunkValues, 1);
    m_threads = threads;
}

bool FbxOutputStream::open(const QString &path, const QStringList &inputs)
{
    // A file still open from an earlier call is dropped uncommitted.
    discard();
    m_error.clear();
    auto file = std::make_unique<safeio::SafeOutput>();
    if (!file->open(path, inputs)) {
        m_error = file->errorString();
        return false;
    }
    m_holdAll = !file->canSeek();
    // Taken over only after a successful open, so isOpen() stays false on failure.
    m_file = std::move(file);
    // The buffer is flushed once it holds the threshold; the slack beyond it
    // lets every single number be formatted without a check per digit.
    m_buffer.assign(m_threshold + kSlack, '\0');
    m_used = 0;
    m_flushed = 0;
    m_failed = false;
    return true;
}

void FbxOutputStream::flush()
{
    if (m_used == 0)
        return;
    if (m_holdAll) {
        // Kept: the counts patched at the end must still be in memory.
        m_held.insert(m_held.end(), m_buffer.data(), m_buffer.data() + m_used);
    } else if (m_file && !m_failed) {
        if (!m_file->write(m_buffer.data(), static_cast<qint64>(m_used)))
            m_failed = true;
    }
    // After a failure the bytes are counted but dropped: positions stay
    // consistent and finish() refuses to commit.
    m_flushed += static_cast<std::int64_t>(m_used);
    m_used = 0;
}

// Copies as much as fits and flushes when the buffer is full, so the text may be longer than the
// whole buffer.
void FbxOutputStream::put(std::string_view text)
{
    while (!text.empty()) {
        if (m_used == m_buffer.size())
            flush();
        const std::size_t n = std::min(text.size(), m_buffer.size() - m_used);
        std::memcpy(m_buffer.data() + m_used, text.data(), n);
        m_used += n;
        text.remove_prefix(n);
    }
    if (m_used >= m_threshold)
        flush();
}

void FbxOutputStream::putBlock(std::string_view text)
{
    // A block of 64 KiB or more (or at least the buffer's size) goes to the
    // file as it is, after what the buffer holds; a smaller one is collected.
    if (text.size() < std::min<std::size_t>(m_threshold, std::size_t(64) << 10)) {
        put(text);
        return;
    }
    flush();
    if (m_holdAll) {
        // Kept with the rest: an output that cannot seek gets everything at the end.
        m_held.insert(m_held.end(), text.data(), text.data() + text.size());
    } else if (m_file && !m_failed && !m_file->write(text.data(), static_cast<qint64>(text.size()))) {
        m_failed = true;
    }
    m_flushed += static_cast<std::int64_t>(text.size());
}

void FbxOutputStream::putTabs(int count)
{
    for (int i = 0; i < count; ++i)
        put('\t');
}

void FbxOutputStream::putInt(std::int64_t v)
{
    // A flush empties the buffer, which is always larger than kSlack, so the room is there
    // afterwards and the digits need no bounds check.
    char *p = room(kSlack);
    m_used = static_cast<std::size_t>(numfmt::formatInt(p, v) - m_buffer.data());
}

void FbxOutputStream::putUInt(std::uint64_t v)
{
    char *p = room(kSlack);
    m_used = static_cast<std::size_t>(numfmt::formatUInt(p, v) - m_buffer.data());
}

void FbxOutputStream::putDouble(double v)
{
    char *p = room(kSlack);
    m_used = static_cast<std::size_t>(numfmt::formatG(p, v, 6) - m_buffer.data());
}

void FbxOutputStream::putName(std::string_view name)
{
    // Runs of plain bytes are copied in one piece; `start` marks the first byte not yet written.
    std::size_t start = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (!needsFbxEscape(c))
            continue;
        put(name.substr(start, i - start));
        const char code[9] = {'F', 'B', 'X', 'A', 'S', 'C', static_cast<char>('0' + c / 100),
                              static_cast<char>('0' + c / 10 % 10), static_cast<char>('0' + c % 10)};
        put(std::string_view(code, sizeof code));
        start = i + 1;
    }
    put(name.substr(start));
}

// Values joined by ",". One chunk of values is formatted straight into the
// buffer; a longer array goes through ordered::produceInOrder, each chunk
// (the ones after the first starting with their ",") formatted into its own
// buffer by a worker and copied here in order.
template <typename T, typename Format>
void FbxOutputStream::putArray(const T *values, std::size_t count, std::size_t maxValueBytes, Format format)
{
    if (count > m_chunkValues && ordered::effectiveThreads(m_threads) > 1) {
        const std::size_t chunkValues = m_chunkValues;
        const std::size_t chunks = (count + chunkValues - 1) / chunkValues;
        ordered::produceInOrder(
            chunks, chunkValues * (maxValueBytes + 1), m_threads,
            [&](std::size_t chunk, char *p) {
                const std::size_t begin = chunk * chunkValues;
                const std::size_t end = std::min(count, begin + chunkValues);
                for (std::size_t i = begin; i < end; ++i) {
                    if (i != 0)
                        *p++ = ',';
                    p = format(p, values[i]);
                }
                return p;
            },
            [this](std::string_view bytes) { putBlock(bytes); });
        return;
    }
    char *const base = m_buffer.data();
    char *p = base + m_used;
    char *const limit = base + m_threshold;  // kSlack bytes of room lie beyond it
    for (std::size_t i = 0; i < count; ++i) {
        if (p >= limit) {
            m_used = static_cast<std::size_t>(p - base);
            flush();
            p = base;
        }
        if (i != 0)
            *p++ = ',';
        p = format(p, values[i]);
    }
    m_used = static_cast<std::size_t>(p - base);
    if (m_used >= m_threshold)
        flush();
}

void FbxOutputStream::putDoubles(const double *values, std::size_t count)
{
    // "%.6g" never takes more than 13 bytes ("-1.23457e-308").
    putArray(values, count, 16, [](char *p, double v) { return numfmt::formatG(p, v, 6); });
}

void FbxOutputStream::putInts(const std::int32_t *values, std::size_t count)
{
    // The longest value, -2147483648, takes 11 bytes.
    putArray(values, count, 11, [](char *p, std::int32_t v) { return numfmt::formatInt(p, v); });
}

void FbxOutputStream::putInts(const std::int64_t *values, std::size_t count)
{
    putArray(values, count, 20, [](char *p, std::int64_t v) { return numfmt::formatInt(p, v); });
}

void FbxOutputStream::putFloats(const float *values, std::size_t count)
{
    putArray(values, count, 16, [](char *p, float v) { return numfmt::formatG(p, double(v), 6); });
}

bool FbxOutputStream::patch(std::int64_t position, std::string_view bytes)
{
    const auto size = static_cast<std::int64_t>(bytes.size());
    // A range that reaches past the written bytes also marks the stream as failed, so finish()
    // will not commit the file.
    if (!m_file || position < 0 || size > pos() - position) {
        m_failed = true;
        return false;
    }
    // The part that already went to the file.
    if (position < m_flushed) {
        // The range may straddle the flush boundary. With 100 bytes flushed, 10 bytes at position
        // 95 split into 5 for the file and 5 for the start of the buffer.
        const std::int64_t inFile = std::min(size, m_flushed - position);
        if (m_holdAll) {
            std::memcpy(m_held.data() + position, bytes.data(), static_cast<std::size_t>(inFile));
        } else if (!m_failed) {
            // The last seek returns to the end of the flushed bytes, where the next flush has to
            // continue.
            if (!m_file->seek(position) || !m_file->write(bytes.data(), inFile) || !m_file->seek(m_flushed))
                m_failed = true;
        }
        bytes.remove_prefix(static_cast<std::size_t>(inFile));
        position += inFile;
    }
    // The part still in the buffer.
    if (!bytes.empty())
        std::memcpy(m_buffer.data() + (position - m_flushed), bytes.data(), bytes.size());
    return !m_failed;
}

bool FbxOutputStream::finish()
{
    if (!m_file)
        return false;
    flush();
    // For an output that cannot seek this is its first and only write, made once all patches are
    // in.
    if (m_holdAll && !m_failed && !m_file->write(m_held.data(), static_cast<qint64>(m_held.size())))
        m_failed = true;
    m_held = std::vector<char>();
    m_holdAll = false;
    bool ok = !m_failed;
    if (ok)
        ok = m_file->commit();
    else
        m_file->cancel();
    // The reason is read before the file object goes. A refused patch or markFailed() sets the
    // flag without involving the file, hence the fallback text.
    if (!ok) {
        m_error = m_file->errorString();
        if (m_error.isEmpty())
            m_error = QCoreApplication::translate("SafeOutput", "cannot write the file");
    }
    m_file.reset();
    m_buffer = std::vector<char>();
    m_used = 0;
    return ok;
}

// Leaves m_error alone, and does nothing harmful when no file is open, so the destructor can call
// it after finish().
void FbxOutputStream::discard()
{
    if (m_file) {
        m_file->cancel();
        m_file.reset();
    }
    m_held = std::vector<char>();
    m_holdAll = false;
    m_buffer = std::vector<char>();
    m_used = 0;
}

}  // namespace CompactFbxBuilder
