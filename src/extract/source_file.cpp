#include "extract/source_file.h"

#include <algorithm>
#include <cstring>

SourceFile::~SourceFile() { close(); }

bool SourceFile::open(const QString &path)
{
    close();
    if (path.isEmpty())
        return false;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    m_size = m_file.size();
    m_pos = 0;
    m_open = true;
    if (m_size > 0)
        m_map = m_file.map(0, m_size);
    return true;
}

void SourceFile::close()
{
    if (m_map) {
        m_file.unmap(const_cast<uchar *>(m_map));
        m_map = nullptr;
    }
    if (m_file.isOpen())
        m_file.close();
    m_open = false;
    m_size = 0;
    m_pos = 0;
}

qint64 SourceFile::read(void *dst, qint64 bytes)
{
    if (!m_open || bytes <= 0)
        return 0;
    const qint64 start = m_pos;
    m_pos += bytes;
    if (start >= m_size)
        return 0;
    const qint64 available = std::min(bytes, m_size - start);
    if (m_map) {
        std::memcpy(dst, m_map + start, static_cast<std::size_t>(available));
        return available;
    }
    // Unmappable file: positioned buffered read.
    if (!m_file.seek(start))
        return 0;
    const qint64 got = m_file.read(static_cast<char *>(dst), available);
    return got < 0 ? 0 : got;
}
