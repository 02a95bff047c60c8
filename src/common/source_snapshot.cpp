/*
 * Keeps one identity per source path in a map guarded by m_mutex and compares later stat results
 * with it. admit() inserts or compares, matches() only compares, and verify() stats each recorded
 * path again. Of the three only verify() marks the snapshot as changed, so a caller that gets
 * false from the others must call markChanged() itself for changed() to report it.
 */
#include "common/source_snapshot.h"

#include <QFile>

#include <sys/stat.h>

namespace safeio {

namespace {

thread_local SourceSnapshot *t_current = nullptr;
std::function<void(const QString &)> g_openHook;

}  // namespace

SourceSnapshot::Identity SourceSnapshot::identityOf(const struct stat &st)
{
    Identity id;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::int64_t>(st.st_size);
    id.modified = st.st_mtim;
    return id;
}

bool SourceSnapshot::same(const Identity &a, const Identity &b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

bool SourceSnapshot::admit(const QString &path, const struct stat &st)
{
    const Identity now = identityOf(st);
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_sources.find(path);
    if (found == m_sources.end()) {
        m_sources.emplace(path, now);
        return true;
    }
    return same(found->second, now);
}

bool SourceSnapshot::matches(const QString &path, const struct stat &st) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_sources.find(path);
    return found == m_sources.end() || same(found->second, identityOf(st));
}

void SourceSnapshot::markChanged(const QString &path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The first path noted is kept for the message; nothing resets it or the flag, so a changed
    // snapshot stays changed.
    if (m_changedPath.isEmpty())
        m_changedPath = path;
    m_changed.store(true, std::memory_order_release);
}

QString SourceSnapshot::changedPath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_changedPath;
}

bool SourceSnapshot::verify()
{
    // Works on a copy so that no file access happens under the lock and markChanged() can take the
    // non-recursive mutex.
    std::map<QString, Identity> sources;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        sources = m_sources;
    }
    for (const auto &[path, identity] : sources) {
        struct stat st {};
        // A path that can no longer be looked up, such as a deleted file, counts as changed.
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !same(identity, identityOf(st))) {
            markChanged(path);
            return false;
        }
    }
    // A reader may have noted a change earlier even though every path matches now.
    return !changed();
}

SourceSnapshot *currentSourceSnapshot() { return t_current; }

SourceSnapshotScope::SourceSnapshotScope(SourceSnapshot &snapshot) : m_previous(t_current) { t_current = &snapshot; }

SourceSnapshotScope::~SourceSnapshotScope() { t_current = m_previous; }

void setSourceOpenHookForTesting(std::function<void(const QString &)> hook) { g_openHook = std::move(hook); }

void runSourceOpenHook(const QString &path)
{
    if (g_openHook)
        g_openHook(path);
}

}  // namespace safeio
