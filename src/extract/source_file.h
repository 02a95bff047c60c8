// Read-only access to one source file, as a stream with a position.
//
// The file is mapped when the system allows it, so strided reads cost a
// memcpy per vertex rather than a system call; otherwise it is read through a
// buffered file. Reads past the end copy what is there and leave the rest of
// the destination untouched, like a stream that hit its end.
#pragma once

#include <QFile>
#include <QString>

#include <cstddef>

class SourceFile {
public:
    SourceFile() = default;
    explicit SourceFile(const QString &path) { open(path); }
    SourceFile(const SourceFile &) = delete;
    SourceFile &operator=(const SourceFile &) = delete;
    ~SourceFile();

    bool open(const QString &path);
    void close();
    bool isOpen() const { return m_open; }
    qint64 size() const { return m_size; }

    qint64 pos() const { return m_pos; }
    // Absolute position; any non-negative value is accepted (reads beyond the
    // end then deliver nothing).
    void seek(qint64 position) { m_pos = position < 0 ? 0 : position; }
    void skip(qint64 bytes) { seek(m_pos + bytes); }

    // Copies up to `bytes` bytes at the position into `dst` and advances the
    // position by `bytes`. Returns the number of bytes actually copied.
    qint64 read(void *dst, qint64 bytes);

    // The whole mapped file, or null when the file is not mapped.
    const uchar *mappedData() const { return m_map; }

private:
    QFile m_file;
    const uchar *m_map = nullptr;
    qint64 m_size = 0;
    qint64 m_pos = 0;
    bool m_open = false;
};
