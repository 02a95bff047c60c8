// One job's view of its source files: each source's identity (device,
// inode), size and modification time taken the first time the job opens it,
// and checked at every later open, at every window read and before the job
// commits its output.
//
// A job (an export, a check followed by an export, a print) reads a source
// many times over: once per attribute, once for the polygons. Without a
// snapshot each read would only see whether the file changed while that one
// read ran; a file replaced or rewritten between two reads would give an
// output mixed from two files, reported as done. With a snapshot the job
// either reads one and the same file throughout or fails with "the source
// changed while it was read".
//
// The snapshot of the job running on a thread is found through
// currentSourceSnapshot(): a SourceSnapshotScope puts it in place for the
// job's extent on that thread. The source readers (SourceFile) and the safe
// output layer consult it; code without a scope behaves as before (each
// open on its own).
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>

struct stat;

namespace safeio {

class SourceSnapshot {
public:
    // The identity `path` had when the job first opened it, or — on the
    // first open — takes it from `st` (an fstat of the open file). False
    // when the open file is not the one the job opened before.
    bool admit(const QString &path, const struct stat &st);
    // `st` (an fstat of the open file) still matches the identity taken of
    // `path`; true for a path the job has not opened.
    bool matches(const QString &path, const struct stat &st) const;
    // Notes that a source the job reads changed.
    void markChanged(const QString &path);
    bool changed() const { return m_changed.load(std::memory_order_acquire); }
    QString changedPath() const;
    // Looks at every source again by its path (before a commit): false, and
    // changed() from then on, when one is no longer the file the job read.
    bool verify();

private:
    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::timespec modified{};
    };
    static Identity identityOf(const struct stat &st);
    static bool same(const Identity &a, const Identity &b);

    mutable std::mutex m_mutex;
    std::map<QString, Identity> m_sources;
    QString m_changedPath;
    std::atomic<bool> m_changed{false};
};

// The snapshot of the job running on this thread; null outside a job.
SourceSnapshot *currentSourceSnapshot();

// Puts `snapshot` in place as this thread's job snapshot until destroyed
// (scopes nest: the outer one comes back).
class SourceSnapshotScope {
public:
    explicit SourceSnapshotScope(SourceSnapshot &snapshot);
    ~SourceSnapshotScope();
    SourceSnapshotScope(const SourceSnapshotScope &) = delete;
    SourceSnapshotScope &operator=(const SourceSnapshotScope &) = delete;

private:
    SourceSnapshot *m_previous;
};

// For tests: `hook(path)` runs each time a source is opened within a job,
// before its identity is looked at — where another program could replace
// the file between two reads.
void setSourceOpenHookForTesting(std::function<void(const QString &)> hook);
void runSourceOpenHook(const QString &path);

}  // namespace safeio
