/*
 * Checks paths and descriptors by what stat says they are, and carries an output from open to
 * commit. SafeOutput::open picks one of two routes: a QSaveFile that replaces the target at
 * commit, or a direct QFile for a device, FIFO or socket. Both are reached through the one
 * m_device pointer. The first failure is kept and blocks later writes, seeks and the commit. A
 * process-wide counter of source changes is sampled at open and compared at commit, so a change
 * noted in between refuses the output. commitUnnamedFile is a separate route for a descriptor the
 * caller has already filled.
 */
#include "common/safe_output.h"

#include "common/source_snapshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safeio {

namespace {

// Free functions have no QObject::tr, so the translation context is given by hand; without a
// matching translation the English text comes back.
QString tr(const char *text) { return QCoreApplication::translate("SafeOutput", text); }

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QByteArray nativePath(const QString &path) { return QFile::encodeName(path); }

// Callers rule out regular files first, so the final return covers only the kinds not tested here.
QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return tr("a directory");
    if (S_ISFIFO(mode))
        return tr("a FIFO");
    if (S_ISCHR(mode))
        return tr("a character device");
    if (S_ISBLK(mode))
        return tr("a block device");
    if (S_ISSOCK(mode))
        return tr("a socket");
    return tr("a special file");
}

QString notRegularText(const QString &path, mode_t mode)
{
    // Both values go through one arg() call, so a "%2" that happens to be part of the path stays
    // as it is.
    return tr("%1 is %2, not a regular file").arg(path, kindOf(mode));
}

// Shared by the whole process: one noted change refuses every SafeOutput open at that moment,
// whichever source it concerned. Relaxed order is enough because only the number matters and no
// other data is published through it.
std::atomic<std::uint64_t> g_sourceChanges{0};

}  // namespace

QString notRegularFileReason(const QString &path)
{
    if (path.isEmpty())
        return QString();
    struct stat st {};
    // stat follows links, so a link to a regular file passes. A failed stat also gives the empty
    // text, which therefore does not prove that the file exists.
    if (::stat(nativePath(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return QString();
    return notRegularText(path, st.st_mode);
}

// Loops because pread may return less than asked: for 100 bytes at offset 0, a first read of 60
// leaves 40 to read at offset 60. The offset is passed explicitly, so the descriptor's own
// position does not move. A size of 0 succeeds without a read, and `error` is written only on
// failure.
bool readFully(int fd, void *dst, std::size_t size, std::uint64_t offset, int *error)
{
    auto *bytes = static_cast<unsigned char *>(dst);
    while (size > 0) {
        const ssize_t n = ::pread(fd, bytes, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // pread returns 0 at the end of the file and leaves errno unset, so EIO stands in for
            // it.
            if (error)
                *error = n < 0 ? errno : EIO;
            return false;
        }
        bytes += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

int openRegularForReading(const QString &path, QString *error)
{
    auto failed = [&](const QString &reason) {
        if (error)
            *error = reason;
        return -1;
    };
    if (path.isEmpty())
        return failed(tr("cannot open a file without a name"));
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failed(tr("cannot open %1: %2").arg(path, systemReason(errno)));
    // The open descriptor is examined rather than the path, so the file checked is the one that
    // will be read even if the name is changed meanwhile.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Saved first, since close() may overwrite errno.
        const int e = errno;
        ::close(fd);
        return failed(tr("cannot open %1: %2").arg(path, systemReason(e)));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return failed(notRegularText(path, st.st_mode));
    }
    // O_NONBLOCK was needed only for the open; the caller gets a descriptor with ordinary blocking
    // behaviour.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (error)
        error->clear();
    return fd;
}

QString taggedSideFileBase(const QString &outputPath)
{
    const QFileInfo info(outputPath);
    // Only the last extension is dropped: "scene.v2.gltf" gives "scene.v2". A name such as ".gltf"
    // has nothing before its dot, so the whole name is used and the base is not empty.
    return info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
}

bool isTaggedSideFileName(const QString &name, const QString &base, QLatin1String extension)
{
    if (!name.startsWith(base + QLatin1Char('.')) || !name.endsWith(extension))
        return false;
    // For "scene.0123456789abcdef.bin" with base "scene" and extension ".bin", this takes 26 - 5 -
    // 1 - 4 = 16 characters from position 6. In "scene.bin" one dot serves both tests above and
    // the length becomes -1; mid() then returns the rest, "bin", which the size check rejects.
    const QString tag = name.mid(base.size() + 1, name.size() - base.size() - 1 - extension.size());
    if (tag.size() != 16)
        return false;
    for (const QChar c : tag)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return true;
}

QString outputOverInputReason(const QString &output, const QStringList &inputs)
{
    if (output.isEmpty())
        return QString();
    struct stat out {};
    if (::stat(nativePath(output).constData(), &out) != 0)
        return QString();  // a new file cannot be an input
    for (const QString &input : inputs) {
        if (input.isEmpty())
            continue;
        struct stat in {};
        if (::stat(nativePath(input).constData(), &in) != 0)
            continue;
        // An inode number is unique only within its device, so both must match. Hard links to an
        // input are caught this way too, though their paths differ.
        if (in.st_dev == out.st_dev && in.st_ino == out.st_ino)
            return tr("cannot write %1: it is the input file %2").arg(output, input);
    }
    return QString();
}

QString resolvedOutputPath(const QString &path)
{
    if (path.isEmpty())
        return path;
    const QFileInfo info(path);
    if (info.exists()) {
        const QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
    }
    // A new file has no canonical path yet, so only its folder is resolved and the name is added
    // back. If the folder does not exist either, the plain absolute path is returned and opening
    // it reports the error.
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

bool isDirectOutput(const QString &path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(nativePath(path).constData(), &st) == 0 && !S_ISREG(st.st_mode) &&
           !S_ISDIR(st.st_mode);
}

bool isStandardOutput(const QString &path)
{
    struct stat out {};
    struct stat target {};
    // If standard output is closed, fstat fails and the answer is false.
    return !path.isEmpty() && ::fstat(STDOUT_FILENO, &out) == 0 &&
           ::stat(nativePath(path).constData(), &target) == 0 && out.st_dev == target.st_dev &&
           out.st_ino == target.st_ino;
}

std::uint64_t sourceChangeGeneration() { return g_sourceChanges.load(std::memory_order_relaxed); }

void noteSourceChanged() { g_sourceChanges.fetch_add(1, std::memory_order_relaxed); }

QString sourceChangedText() { return tr("the source changed while it was read"); }

// The caller keeps ownership of `fd`, which is not closed on any outcome. Failed sets `error`;
// Unsupported leaves it alone, because the caller is then expected to try another way.
LinkResult commitUnnamedFile(int fd, const QString &path, const QStringList &inputs, QString *error)
{
    const auto failed = [&](const QString &reason) {
        if (error)
            *error = reason;
        return LinkResult::Failed;
    };
    const QString overInput = outputOverInputReason(path, inputs);
    if (!overInput.isEmpty())
        return failed(overInput);
    if (SourceSnapshot *snapshot = currentSourceSnapshot(); snapshot && !snapshot->verify())
        return failed(tr("cannot write %1: %2").arg(path, sourceChangedText()));
    const QString target = resolvedOutputPath(path);
    // Linked under a unique name beside the target, then renamed over it.
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    char proc[64];
    // An unnamed file has no path to link from, so its entry under /proc/self/fd is used;
    // AT_SYMLINK_FOLLOW makes linkat link the file behind that entry, not the entry itself.
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    QByteArray temporary;
    bool linked = false;
    // linkat never replaces an existing name, so a leftover moves on to the next number: for
    // out.bin in process 4242, ".out.bin.4242-0.part", then ".out.bin.4242-1.part". Being in the
    // target's folder keeps the later rename within one file system.
    for (int attempt = 0; attempt < 16 && !linked; ++attempt) {
        temporary = folder + "/." + QFile::encodeName(QFileInfo(target).fileName()) + "." +
                    QByteArray::number(static_cast<qulonglong>(::getpid())) + "-" + QByteArray::number(attempt) +
                    ".part";
        if (::linkat(AT_FDCWD, proc, AT_FDCWD, temporary.constData(), AT_SYMLINK_FOLLOW) == 0)
            linked = true;
        else if (errno != EEXIST)
            return LinkResult::Unsupported;
    }
    if (!linked)
        return LinkResult::Unsupported;
    // The mask can be read only by setting it, so it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat old {};
    // A replaced file passes its permission bits on to the new one; otherwise a mask of 022 gives
    // 0666 & ~022 = 0644.
    const mode_t mode = ::stat(QFile::encodeName(target).constData(), &old) == 0 ? (old.st_mode & 07777)
                                                                                : (0666 & ~mask);
    // The order matters: permissions and data are settled before the rename makes the file visible
    // under its final name. A failure at any step removes the temporary link and leaves the old
    // file in place.
    if (::fchmod(fd, mode) != 0 || ::fdatasync(fd) != 0 ||
        ::rename(temporary.constData(), QFile::encodeName(target).constData()) != 0) {
        const int e = errno;
        ::unlink(temporary.constData());
        return failed(tr("cannot write %1: %2").arg(path, systemReason(e)));
    }
    return LinkResult::Done;
}

// ---- SafeOutput --------------------------------------------------------------------

SafeOutput::SafeOutput() = default;

// An output that was never committed is dropped here, so an early return in the caller cannot
// replace the old file.
SafeOutput::~SafeOutput() { cancel(); }

// Only the first reason is kept, as later failures are often just its consequences. `what` must
// hold %1 for the path and %2 for the reason.
void SafeOutput::fail(const QString &what, const QString &reason)
{
    if (!m_failed)
        m_error = what.arg(m_path, reason);
    m_failed = true;
}

bool SafeOutput::open(const QString &path, const QStringList &inputs)
{
    // An object may be opened again; whatever it still held uncommitted is dropped first.
    cancel();
    m_path = path;
    m_error.clear();
    m_failed = false;
    if (path.isEmpty()) {
        m_error = tr("cannot create a file without a name");
        m_failed = true;
        return false;
    }
    const QString overInput = outputOverInputReason(path, inputs);
    if (!overInput.isEmpty()) {
        m_error = overInput;
        m_failed = true;
        return false;
    }
    // Sampled before any output is created, so a change noted from here on makes commit() refuse.
    m_generation = sourceChangeGeneration();
    // What the path is decides, never its name: a character device, a FIFO
    // or a socket (a terminal, a pipe, /dev/null) is written into; a regular
    // file, wherever it lies (/dev/shm, or /dev/stdout redirected to a file),
    // is replaced.
    struct stat st {};
    const bool exists = ::stat(nativePath(path).constData(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            fail(tr("cannot create %1: %2"), systemReason(EISDIR));
            return false;
        }
        // A device or a pipe: written into, never replaced (no truncation,
        // no seeking: it has no place to seek to).
        const int fd = ::open(nativePath(path).constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            fail(tr("cannot open %1: %2"), systemReason(errno));
            return false;
        }
        auto file = std::make_unique<QFile>();
        // The QFile owns the descriptor only once this open succeeds; until then it must be closed
        // by hand.
        if (!file->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            fail(tr("cannot open %1: %2"), file->errorString());
            return false;
        }
        m_direct = std::move(file);
        m_device = m_direct.get();
        return true;
    }
    // Unbuffered: every write reaches the system at once, so a full disk is
    // seen at the write that meets it and not inside the commit. A path that
    // leads to a file through links (/dev/stdout -> /proc/self/fd/1 -> the
    // file) is replaced where the file lies.
    auto file = std::make_unique<QSaveFile>(resolvedOutputPath(path));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        fail(tr("cannot create %1: %2"), file->errorString());
        return false;
    }
    m_save = std::move(file);
    m_device = m_save.get();
    return true;
}

// A direct output appends, so only a file of our own seeks back.
bool SafeOutput::canSeek() const { return m_save != nullptr; }

bool SafeOutput::write(const char *data, qint64 size)
{
    if (!m_device || m_failed)
        return false;
    qint64 done = 0;
    while (done < size) {
        const qint64 n = m_device->write(data + done, size - done);
        // A short write just continues with the rest. Zero counts as a failure too, or the loop
        // could spin without progress.
        if (n <= 0) {
            fail(tr("cannot write %1: %2"), m_device->errorString());
            return false;
        }
        done += n;
    }
    if (m_save) {
        // The bytes go to the disk while the next are made: writing back
        // what is written so far starts now, so the sync of the commit finds
        // little left. (A hint only: its failure changes nothing.)
        const qint64 at = m_save->pos();
        // Counted from the last mark, so small writes do not each cost a system call: starting at
        // 0, writes of 3 MiB trigger it at the third, for the range 0 to 9 MiB. After a seek back
        // the difference is negative and nothing is requested.
        if (at - m_writtenBack >= kWriteBehind) {
            ::sync_file_range(m_save->handle(), static_cast<off_t>(m_writtenBack), static_cast<off_t>(at - m_writtenBack),
                              SYNC_FILE_RANGE_WRITE);
            m_writtenBack = at;
        }
    }
    return true;
}

bool SafeOutput::seek(qint64 position)
{
    if (!m_device || m_failed)
        return false;
    // A refused seek marks the whole output as failed, so commit() cannot put a half-patched file
    // in place.
    if (!canSeek() || !m_device->seek(position)) {
        fail(tr("cannot write %1: %2"), canSeek() ? m_device->errorString() : tr("the output cannot seek back"));
        return false;
    }
    return true;
}

bool SafeOutput::commit()
{
    // Nothing is open after a commit, a cancel or a failed open, so a second commit() returns
    // false without changing the error text.
    if (!m_device)
        return false;
    if (!m_failed && sourceChangeGeneration() != m_generation)
        fail(tr("cannot write %1: %2"), sourceChangedText());
    // The job's sources must still be the files it read, right before the
    // output takes their place.
    if (SourceSnapshot *snapshot = currentSourceSnapshot(); !m_failed && snapshot && !snapshot->verify())
        fail(tr("cannot write %1: %2"), sourceChangedText());
    if (!m_failed && !m_device->flush())
        fail(tr("cannot write %1: %2"), m_device->errorString());
    if (!m_failed && m_device->error() != QFileDevice::NoError)
        fail(tr("cannot write %1: %2"), m_device->errorString());
    if (m_failed) {
        // cancel() leaves m_failed and m_error alone, so errorString() still gives the reason
        // afterwards.
        cancel();
        return false;
    }
    bool ok = true;
    if (m_save) {
        if (!m_save->commit()) {
            fail(tr("cannot write %1: %2"), m_save->errorString());
            ok = false;
        }
        m_save.reset();
    } else {
        // The error is read after close(), so that a failure reported only on closing still turns
        // the result to false.
        m_direct->close();
        if (m_direct->error() != QFileDevice::NoError) {
            fail(tr("cannot write %1: %2"), m_direct->errorString());
            ok = false;
        }
        m_direct.reset();
    }
    m_device = nullptr;
    return ok;
}

void SafeOutput::cancel()
{
    if (m_save) {
        m_save->cancelWriting();
        m_save.reset();
    }
    if (m_direct) {
        m_direct->close();
        m_direct.reset();
    }
    // m_device merely points into m_save or m_direct, so it must be cleared whenever they are
    // released; write() and commit() then return false instead of using a dead object.
    m_device = nullptr;
}

}  // namespace safeio
