/*
 * Reads a source file through one in-memory window and notices when the file changes underneath.
 * open() records size and time; view() serves ranges from the window and calls fill() on a miss,
 * and read() builds on view() except for large blocks. Once markChanged() has run, reads deliver
 * nothing until the next open().
 */
#include "extract/source_file.h"

#include "common/safe_output.h"
#include "common/source_snapshot.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

SourceFile::~SourceFile() { close(); }

bool SourceFile::open(const QString &path)
{
    close();
    // Cleared only after close(), which may still mark the previous file as changed.
    m_changed = false;
    m_path = path;
    // Kept for later reads and for close(), so the snapshot must outlive the open file.
    m_snapshot = safeio::currentSourceSnapshot();
    safeio::runSourceOpenHook(path);
    m_fd = safeio::openRegularForReading(path, &m_openError);
    if (m_fd < 0)
        return false;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        // The message is made before ::close, which could overwrite errno.
        m_openError = QString::fromLocal8Bit(std::strerror(errno));
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    m_size = static_cast<qint64>(st.st_size);
    m_mtime = st.st_mtim;
    m_pos = 0;
    m_windowStart = 0;
    m_windowLength = 0;
    // Within a job, the file must be the one the job opened first.
    if (m_snapshot && !m_snapshot->admit(path, st))
        markChanged();
    // A file the snapshot did not admit still counts as open; the caller learns of it from
    // changed().
    return true;
}

// A failing fstat counts as a change.
bool SourceFile::stillAsOpened() const
{
    struct stat st {};
    return ::fstat(m_fd, &st) == 0 && static_cast<qint64>(st.st_size) == m_size &&
           st.st_mtim.tv_sec == m_mtime.tv_sec && st.st_mtim.tv_nsec == m_mtime.tv_nsec;
}

void SourceFile::close()
{
    if (m_fd >= 0) {
        if (!m_changed && !stillAsOpened())
            markChanged();
        ::close(m_fd);
        m_fd = -1;
    }
    m_size = 0;
    m_pos = 0;
    m_windowStart = 0;
    m_windowLength = 0;
    // Assigning a new vector gives the memory back, where clear() would keep the capacity.
    // m_changed is left alone so that it can be asked after closing.
    m_window = std::vector<unsigned char>();
}

void SourceFile::markChanged()
{
    // The change is reported once per open file, however many reads run into it.
    if (!m_changed) {
        safeio::noteSourceChanged();
        if (m_snapshot)
            m_snapshot->markChanged(m_path);
    }
    m_changed = true;
    m_windowLength = 0;
}

bool SourceFile::checkedAtRead()
{
    // Within a job every read looks at the file first: a file rewritten in
    // place (same size, new time) is caught at the next window.
    if (m_snapshot && !stillAsOpened()) {
        markChanged();
        return false;
    }
    return true;
}

bool SourceFile::fill(qint64 offset, qint64 length)
{
    // A whole window from the offset (or what the file holds), so the reads
    // that follow are served from memory.
    const qint64 want = std::min(std::max(length, m_readAhead), m_size - offset);
    // The buffer only grows here, so its size can exceed the valid part, which m_windowLength
    // gives.
    if (static_cast<qint64>(m_window.size()) < want)
        m_window.resize(static_cast<std::size_t>(want));
    m_windowStart = offset;
    m_windowLength = 0;
    if (!checkedAtRead())
        return false;
    // A short read means the file shrank.
    if (!safeio::readFully(m_fd, m_window.data(), std::size_t(std::max<qint64>(want, 0)), std::uint64_t(offset))) {
        markChanged();
        return false;
    }
    m_windowLength = want;
    return true;
}

const unsigned char *SourceFile::view(qint64 offset, qint64 length)
{
    // Comparing length with m_size - offset avoids a sum that could overflow; offset is already
    // known to be at most m_size.
    if (m_fd < 0 || m_changed || offset < 0 || length < 0 || length > kWindowBytes || offset > m_size ||
        length > m_size - offset)
        return nullptr;
    // With a window of 4194304 bytes from 0, a request for 8 bytes at 4194300 ends at 4194308, so
    // the window is refilled starting at 4194300.
    if (offset < m_windowStart || offset + length > m_windowStart + m_windowLength) {
        if (!fill(offset, length))
            return nullptr;
    }
    return m_window.data() + (offset - m_windowStart);
}

qint64 SourceFile::read(void *dst, qint64 bytes)
{
    if (m_fd < 0 || bytes <= 0)
        return 0;
    const qint64 start = m_pos;
    // The position moves by the full request even when less is delivered: in a 100-byte file,
    // reading 20 at 90 returns 10 and leaves the position at 110.
    m_pos += bytes;
    if (start >= m_size || m_changed)
        return 0;
    const qint64 available = std::min(bytes, m_size - start);
    if (available >= kWindowBytes) {
        // Large: straight into the destination.
        if (!checkedAtRead())
            return 0;
        if (!safeio::readFully(m_fd, dst, std::size_t(std::max<qint64>(available, 0)), std::uint64_t(start))) {
            markChanged();
            return 0;
        }
        return available;
    }
    const unsigned char *p = view(start, available);
    if (!p)
        return 0;
    std::memcpy(dst, p, static_cast<std::size_t>(available));
    return available;
}
