/*
 * Spreads indexed work over a group of threads and carries the first exception back to the caller.
 * The calling thread and the workers draw indexes from one atomic counter, so a missing thread
 * only leaves more for the others. A failure sets a flag that each loop reads before taking its
 * next index.
 */
#include "common/worker_pool.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

namespace workers {

namespace {

// Threads that may still start; negative: no limit.
std::atomic<int> g_startLimit{-1};

bool mayStartThread()
{
    int limit = g_startLimit.load();
    while (limit >= 0) {
        if (limit == 0)
            return false;
        // A failed exchange reloads `limit`, so the loop tests the fresh value; with a limit of 1,
        // two callers cannot both pass.
        if (g_startLimit.compare_exchange_weak(limit, limit - 1))
            return true;
    }
    return true;
}

}  // namespace

void setThreadStartLimitForTesting(int limit) { g_startLimit.store(limit < 0 ? -1 : limit); }

unsigned effectiveThreads(unsigned requested, unsigned cap)
{
    if (requested == 0)
        requested = std::thread::hardware_concurrency();
    // hardware_concurrency() may return 0, which becomes 1 here; the inner max keeps the upper
    // bound from falling below the lower, which std::clamp requires.
    return std::clamp(requested, 1u, std::max(cap, 1u));
}

ThreadGroup::~ThreadGroup() { joinAll(); }

bool ThreadGroup::start(std::function<void()> work)
{
    if (!mayStartThread())
        return false;
    try {
        m_threads.reserve(m_threads.size() + 1);
        m_threads.emplace_back([this, work = std::move(work)] {
            try {
                work();
            } catch (...) {
                // An exception that left the thread function would end the process through
                // std::terminate.
                fail(std::current_exception());
            }
        });
        return true;
    } catch (const std::system_error &) {
        // The system refused the thread (EAGAIN under a memory or thread limit).
    } catch (const std::bad_alloc &) {
        // Not even the thread's own state could be allocated.
    }
    return false;
}

void ThreadGroup::fail(std::exception_ptr error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_error)
        m_error = std::move(error);
    m_failed.store(true, std::memory_order_release);
}

void ThreadGroup::joinAll() noexcept
{
    for (std::thread &thread : m_threads)
        if (thread.joinable())
            thread.join();
    m_threads.clear();
}

void ThreadGroup::wait()
{
    // Joining comes first, so no worker can still note a failure when m_error is taken and the
    // flag is reset for reuse.
    joinAll();
    std::exception_ptr error;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        error = std::exchange(m_error, nullptr);
    }
    m_failed.store(false, std::memory_order_release);
    if (error)
        std::rethrow_exception(error);
}

void parallelFor(unsigned threads, std::size_t count, const std::function<void(std::size_t)> &job)
{
    if (count == 0)
        return;
    const std::size_t wanted = std::min<std::size_t>(count, effectiveThreads(threads));
    if (wanted <= 1) {
        for (std::size_t i = 0; i < count; ++i)
            job(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    ThreadGroup group;
    // Captures locals by reference, so every worker must be joined before this function returns.
    const auto work = [&] {
        while (!group.failed()) {
            const std::size_t i = next.fetch_add(1);
            if (i >= count)
                return;
            job(i);
        }
    };
    for (std::size_t t = 1; t < wanted; ++t)
        if (!group.start(work))
            break;  // go on with the threads there are
    try {
        // Caught rather than let through, so that the workers see the failure and stop, and wait()
        // throws whichever exception was kept first.
        work();
    } catch (...) {
        group.fail(std::current_exception());
    }
    group.wait();
}

}  // namespace workers
