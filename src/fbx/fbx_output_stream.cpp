#include "fbx/fbx_output_stream.h"

#include "common/number_format.h"
#include "fbx/fbx_names.h"

#include <algorithm>
#include <cstring>

namespace CompactFbxBuilder {

FbxOutputStream::FbxOutputStream() = default;

FbxOutputStream::~FbxOutputStream() { discard(); }

void FbxOutputStream::setFlushThreshold(std::size_t bytes)
{
    if (m_file)
        return;
    m_threshold = std::max<std::size_t>(bytes, 1);
}

bool FbxOutputStream::open(const QString &path)
{
    discard();
    m_errorString.clear();
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly)) {
        m_errorString = file->errorString();
        return false;
    }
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
    if (m_file && !m_failed) {
        const qint64 written = m_file->write(m_buffer.data(), static_cast<qint64>(m_used));
        if (written != static_cast<qint64>(m_used)) {
            m_failed = true;
            if (m_errorString.isEmpty())
                m_errorString = m_file->errorString();
        }
    }
    // After a failure the bytes are counted but dropped: positions stay
    // consistent and finish() refuses to commit.
    m_flushed += static_cast<std::int64_t>(m_used);
    m_used = 0;
}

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

void FbxOutputStream::putTabs(int count)
{
    for (int i = 0; i < count; ++i)
        put('\t');
}

void FbxOutputStream::putInt(std::int64_t v)
{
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

void FbxOutputStream::putDoubles(const double *values, std::size_t count)
{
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
        p = numfmt::formatG(p, values[i], 6);
    }
    m_used = static_cast<std::size_t>(p - base);
    if (m_used >= m_threshold)
        flush();
}

void FbxOutputStream::putInts(const std::int32_t *values, std::size_t count)
{
    char *const base = m_buffer.data();
    char *p = base + m_used;
    char *const limit = base + m_threshold;
    for (std::size_t i = 0; i < count; ++i) {
        if (p >= limit) {
            m_used = static_cast<std::size_t>(p - base);
            flush();
            p = base;
        }
        if (i != 0)
            *p++ = ',';
        p = numfmt::formatInt(p, values[i]);
    }
    m_used = static_cast<std::size_t>(p - base);
    if (m_used >= m_threshold)
        flush();
}

bool FbxOutputStream::patch(std::int64_t position, std::string_view bytes)
{
    const auto size = static_cast<std::int64_t>(bytes.size());
    if (!m_file || position < 0 || size > pos() - position) {
        m_failed = true;
        return false;
    }
    // The part that already went to the file.
    if (position < m_flushed) {
        const std::int64_t inFile = std::min(size, m_flushed - position);
        if (!m_failed) {
            if (!m_file->seek(position) ||
                m_file->write(bytes.data(), inFile) != inFile || !m_file->seek(m_flushed))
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
    bool ok = !m_failed;
    if (ok) {
        ok = m_file->commit();
        if (!ok && m_errorString.isEmpty())
            m_errorString = m_file->errorString();
    } else
        m_file->cancelWriting();
    m_file.reset();
    m_buffer = std::vector<char>();
    m_used = 0;
    return ok;
}

void FbxOutputStream::discard()
{
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
    m_buffer = std::vector<char>();
    m_used = 0;
}

}  // namespace CompactFbxBuilder
