#include "gltf/gltf_buffer_output.h"

#include "common/safe_output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/falloc.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace Gltf {

bool ScratchFile::open(const QString &besidePath, QString *reason)
{
    close();
    int error = 0;
    // A device or a pipe keeps no files beside it; a regular file's scratch
    // lies where the file really is.
    QStringList folders{QDir::tempPath()};
    if (!safeio::isDirectOutput(besidePath))
        folders.prepend(QFileInfo(safeio::resolvedOutputPath(besidePath)).absolutePath());
    for (const QString &folder : folders) {
        const QByteArray dir = QFile::encodeName(folder);
#ifdef O_TMPFILE
        m_fd = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            return true;
#endif
        // A file system without unnamed files: a named one, unlinked at once
        // (mkostemp replaces the six X of the template with a unique name).
        QByteArray name = dir + "/.quarrion-glb-XXXXXX";
        m_fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (m_fd >= 0) {
            ::unlink(name.constData());
            return true;
        }
        error = errno;
    }
    *reason = QString::fromLocal8Bit(std::strerror(error));
    return false;
}

void ScratchFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_start = m_written = m_flushed = 0;
}

void ScratchFile::reserveStart(std::uint64_t bytes)
{
    if (m_written == m_start)
        m_start = m_written = m_flushed = bytes;
}

bool ScratchFile::write(const unsigned char *data, std::size_t size, int *error)
{
    if (!writeAt(m_written, data, size, error))
        return false;
    m_written += size;
    // The bytes go to the disk while the next are made: writing back what
    // is written so far starts now, so the sync at the end finds little left.
    // (A hint only: its failure changes nothing.)
    if (m_written - m_flushed >= kWriteBehind) {
        ::sync_file_range(m_fd, static_cast<off_t>(m_flushed), static_cast<off_t>(m_written - m_flushed),
                          SYNC_FILE_RANGE_WRITE);
        m_flushed = m_written;
    }
    return true;
}

bool ScratchFile::writeAt(std::uint64_t offset, const unsigned char *data, std::size_t size, int *error)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(m_fd, data, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = n < 0 ? errno : ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

std::uint64_t ScratchFile::insertUnit() const
{
    struct statfs fs {};
    if (m_fd < 0 || ::fstatfs(m_fd, &fs) != 0 || fs.f_bsize <= 0)
        return 0;
    return static_cast<std::uint64_t>(fs.f_bsize);
}

bool ScratchFile::insertAtStart(std::uint64_t size, int *error)
{
    // The system does not hold an insertion to the file size limit the
    // process has (ulimit -f): the file may not grow past it this way either.
    struct stat st {};
    struct rlimit limit {};
    if (::fstat(m_fd, &st) != 0 || ::getrlimit(RLIMIT_FSIZE, &limit) != 0) {
        *error = errno;
        return false;
    }
    if (limit.rlim_cur != RLIM_INFINITY &&
        static_cast<std::uint64_t>(st.st_size) + size > static_cast<std::uint64_t>(limit.rlim_cur)) {
        *error = EFBIG;
        return false;
    }
#ifdef FALLOC_FL_INSERT_RANGE
    if (::fallocate(m_fd, FALLOC_FL_INSERT_RANGE, 0, static_cast<off_t>(size)) == 0)
        return true;
    *error = errno;
#else
    (void)size;
    *error = EOPNOTSUPP;
#endif
    return false;
}

bool ScratchFile::read(std::uint64_t offset, unsigned char *data, std::size_t size, int *error)
{
    return safeio::readFully(m_fd, data, size, offset, error);
}

BufferWriter::BufferWriter(std::function<bool(const unsigned char *, std::size_t)> write)
    : m_write(std::move(write)), m_block(kBlock)
{
}

bool BufferWriter::put(const void *data, std::size_t size)
{
    const auto *bytes = static_cast<const unsigned char *>(data);
    if (size >= kDirect && !m_failed) {
        // A large piece goes on as it is, after what the block holds:
        // copying it would cost more than the one write more.
        if (!flush() || !m_write(bytes, size))
            m_failed = true;
        m_size += size;
        return !m_failed;
    }
    while (size > 0 && !m_failed) {
        const std::size_t n = std::min(size, kBlock - m_used);
        std::memcpy(m_block.data() + m_used, bytes, n);
        m_used += n;
        m_size += n;
        bytes += n;
        size -= n;
        if (m_used == kBlock)
            flush();
    }
    return !m_failed;
}

bool BufferWriter::align()
{
    static const unsigned char kZeros[4] = {0, 0, 0, 0};
    // The size counts bytes still in the block too. At 10 bytes this adds 2; at 12 the outer
    // remainder turns 4 into 0.
    return put(kZeros, static_cast<std::size_t>((4 - m_size % 4) % 4));
}

bool BufferWriter::flush()
{
    if (m_used > 0 && !m_failed && !m_write(m_block.data(), m_used))
        m_failed = true;
    m_used = 0;
    return !m_failed;
}

}  // namespace Gltf
