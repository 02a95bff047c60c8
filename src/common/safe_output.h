// Files the program reads and writes, made safe against the faults of a real
// machine: a full disk, an output that is a device or a pipe, an output that
// is one of the operation's own inputs, an input that is a FIFO, a source that
// another program changes while it is read.
//
// SafeOutput is the one way a file is written. An output path that does not
// exist or leads to a regular file (wherever it lies: /dev/shm, or
// /dev/stdout redirected to a file) is written through a QSaveFile: the old
// file is replaced only when every write, the final flush and the commit have
// succeeded. An existing path that is a device or a FIFO is written into
// directly and never replaced, as any Unix tool does. What the path is
// decides, never its name.
#pragma once

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace safeio {

// Why `path` cannot be read as an input file (a parameter list or a source):
// empty when it is a regular file, else a sentence such as "list.plc is a
// FIFO, not a regular file". A path that does not exist gives an empty text
// (the open that follows reports it).
QString notRegularFileReason(const QString &path);

// Opens `path` read-only without ever blocking (a FIFO is refused, not waited
// on). The descriptor (close it, or hand it to a QFile with AutoCloseHandle),
// or -1 with a reason: "cannot open X: No such file or directory",
// "X is a directory, not a regular file".
int openRegularForReading(const QString &path, QString *error);

// Reads `size` bytes at `offset` of the descriptor in full (pread, retried
// when interrupted). False when a read fails or the file ends first; `error`
// then holds errno, or EIO for a file that ended early.
bool readFully(int fd, void *dst, std::size_t size, std::uint64_t offset, int *error = nullptr);

// When `output` names the same file as one of `inputs` (same device and
// inode, through symbolic links and ".."), the text that refuses it:
// "cannot write X: it is the input file Y". Empty otherwise.
QString outputOverInputReason(const QString &output, const QStringList &inputs);

// Side files named for their content ("scene.<16 hex digits>.bin" beside
// scene.gltf, "scene.<16 hex digits>.mtl" beside scene.obj), so the main file
// always names a side file that exists while an older one is replaced.
// The name part before the tag: the output's name without its extension.
QString taggedSideFileBase(const QString &outputPath);
// Whether `name` is "<base>.<16 lower-case hex digits><extension>".
bool isTaggedSideFileName(const QString &name, const QString &base, QLatin1String extension);

// The path a new file for `path` is committed to: links followed to the
// file they name (/dev/stdout redirected to a file gives that file), a new
// name in its folder's real place.
QString resolvedOutputPath(const QString &path);
// `path` exists and is written into rather than replaced (a device, a FIFO).
bool isDirectOutput(const QString &path);
// `path` is this process's standard output (the same file, device or pipe).
bool isStandardOutput(const QString &path);

// A counter raised each time a source file is found changed while it was
// read (it shrank under the reader, or its size or time changed between the
// open and the close). Outputs opened before a change refuse to commit.
std::uint64_t sourceChangeGeneration();
void noteSourceChanged();
// The text the operations report for it.
QString sourceChangedText();

// Puts the unnamed file `fd` (opened with O_TMPFILE in the folder of `path`,
// and written in full) in place as `path`, replacing an old file in one
// step, under the checks SafeOutput's commit makes: `path` is not one of
// `inputs`, and the job's sources are still the files it read. The file
// gets the permissions a new file gets. Unsupported when the file cannot be
// linked there (another file system, a kernel or file system without it):
// nothing has changed, and the caller writes the file through a SafeOutput
// instead.
enum class LinkResult { Done, Failed, Unsupported };
LinkResult commitUnnamedFile(int fd, const QString &path, const QStringList &inputs, QString *error);

class SafeOutput {
public:
    SafeOutput();
    ~SafeOutput();
    SafeOutput(const SafeOutput &) = delete;
    SafeOutput &operator=(const SafeOutput &) = delete;

    // Opens `path` for writing. False with errorString() when the path is
    // empty, a directory, one of `inputs`, or cannot be created.
    bool open(const QString &path, const QStringList &inputs = {});
    bool isOpen() const { return m_device != nullptr; }
    // The output is an existing device or pipe, written into directly.
    bool isDirect() const { return m_direct != nullptr; }
    // Seeking back works (only through a QSaveFile: a direct output appends).
    bool canSeek() const;

    // False (and failed() from then on) when the system did not take every byte.
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    bool seek(qint64 position);
    bool failed() const { return m_failed; }

    // Flushes, commits and closes. Only a true return means the whole output
    // is in place; on false the old file is untouched (a direct output keeps
    // what it received) and errorString() says why.
    bool commit();
    // Drops what was written; the old file stays.
    void cancel();

    // The reason of the first failure, naming the file:
    // "cannot write out.fbx: No space left on device".
    QString errorString() const { return m_error; }

private:
    void fail(const QString &what, const QString &reason);

    std::unique_ptr<QSaveFile> m_save;
    std::unique_ptr<QFile> m_direct;
    QFileDevice *m_device = nullptr;
    QString m_path;
    QString m_error;
    std::uint64_t m_generation = 0;
    // Where the write-back asked for so far ends (a file of our own).
    static constexpr qint64 kWriteBehind = qint64(8) << 20;
    qint64 m_writtenBack = 0;
    bool m_failed = false;
};

}  // namespace safeio
