// Read-only access to one source file, as a stream with a position.
//
// The file is read with pread into a bounded window (kWindowBytes), so strided
// reads cost a memcpy per vertex rather than a system call, and a file that
// another program truncates or rewrites while it is read gives a clean
// failure, never a fault: a read that finds fewer bytes than the size the
// file had at open, or a size or time that changed by close(), marks the file
// changed() and raises safeio::sourceChangeGeneration(). Reads past the end
// copy what is there and leave the rest of the destination untouched, like a
// stream that hit its end.
//
// Only regular files open: a FIFO, a directory or a device is refused at once
// (openError() says which), so opening never blocks.
//
// Within a job (safeio::SourceSnapshotScope) the file must be the one the job
// opened first under that name — the same identity, size and time — at the
// open and at every window read; otherwise it is changed() at once.
#pragma once

#include <QString>

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <vector>

namespace safeio {
class SourceSnapshot;
}

class SourceFile {
public:
    static constexpr qint64 kWindowBytes = qint64(4) << 20;

    SourceFile() = default;
    explicit SourceFile(const QString &path) { open(path); }
    SourceFile(const SourceFile &) = delete;
    SourceFile &operator=(const SourceFile &) = delete;
    ~SourceFile();

    bool open(const QString &path);
    // Why the last open() failed: "cannot open a.dat: Permission denied",
    // "a.dat is a FIFO, not a regular file".
    const QString &openError() const { return m_openError; }
    // Closes the file, first checking that its size and time are as they were.
    void close();
    bool isOpen() const { return m_fd >= 0; }
    qint64 size() const { return m_size; }

    qint64 pos() const { return m_pos; }
    // Absolute position; any non-negative value is accepted (reads beyond the
    // end then deliver nothing).
    void seek(qint64 position) { m_pos = position < 0 ? 0 : position; }
    void skip(qint64 bytes) { seek(m_pos + bytes); }

    // Copies up to `bytes` bytes at the position into `dst` and advances the
    // position by `bytes`. Returns the number of bytes actually copied.
    qint64 read(void *dst, qint64 bytes);

    // The bytes [offset, offset + length) in memory, valid until the next
    // read() or view(); null when the range is not wholly inside the file,
    // longer than kWindowBytes, or the file changed.
    const unsigned char *view(qint64 offset, qint64 length);

    // How much a read that misses the window reads ahead (1 to kWindowBytes;
    // kWindowBytes by default). Scattered small reads (the header fields
    // expressions read) want a small window.
    void setReadAhead(qint64 bytes) { m_readAhead = std::clamp<qint64>(bytes, 1, kWindowBytes); }

    // The file shrank or changed while it was read (or a read failed): what
    // was read cannot be trusted.
    bool changed() const { return m_changed; }

private:
    bool fill(qint64 offset, qint64 length);
    void markChanged();
    bool checkedAtRead();
    bool stillAsOpened() const;

    int m_fd = -1;
    qint64 m_size = 0;
    qint64 m_pos = 0;
    std::timespec m_mtime{};
    std::vector<unsigned char> m_window;
    qint64 m_windowStart = 0;
    qint64 m_windowLength = 0;
    qint64 m_readAhead = kWindowBytes;
    bool m_changed = false;
    QString m_openError;
    QString m_path;
    safeio::SourceSnapshot *m_snapshot = nullptr;
};
