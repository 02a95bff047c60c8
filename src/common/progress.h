// Progress and cancellation of long work.
//
// A long operation (the reorganizer on a big file, a print of many lines, an
// export of a large list) takes an optional `Progress *`. It reports how far
// it is with update(done, total) from the thread it runs on and stops early
// when update() returns false: somebody called cancel() from any thread. A
// cancelled operation returns its cancelled outcome and leaves every file it
// would have written as it was (the write goes through QSaveFile and is not
// committed).
//
// The callback runs on the working thread, only when the reported share has
// changed by at least a thousandth or the work is complete, so a loop may call
// update() every few thousand items without cost. The callback must be cheap
// and thread-safe (for example, post the numbers to the window's thread).
//
// Units are the operation's own (bytes, lines, meshes); only done / total
// means anything to the receiver. A null `Progress *` means nobody watches:
// the helpers below accept it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

class Progress {
public:
    using Callback = std::function<void(std::int64_t done, std::int64_t total)>;

    Progress() = default;
    explicit Progress(Callback callback) : m_callback(std::move(callback)) {}
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    // Set before the work starts.
    void setCallback(Callback callback) { m_callback = std::move(callback); }

    // `done` of `total` units are finished (clamped to 0..total). False once
    // the work is cancelled: stop and report the cancellation.
    bool update(std::int64_t done, std::int64_t total);

    // Asks the work to stop at its next update(). Any thread; idempotent.
    void cancel() noexcept { m_cancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const noexcept { return m_cancelled.load(std::memory_order_relaxed); }

    // The last share reported to the callback, in thousandths (-1 before the first).
    int lastPermille() const noexcept { return m_lastPermille; }

private:
    Callback m_callback;
    std::atomic<bool> m_cancelled{false};
    int m_lastPermille = -1;
};

// update() on a Progress that may be null; true (go on) without one.
inline bool progressUpdate(Progress *progress, std::int64_t done, std::int64_t total)
{
    return !progress || progress->update(done, total);
}

inline bool progressCancelled(const Progress *progress) { return progress && progress->isCancelled(); }
