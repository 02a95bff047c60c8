// The one way the program runs work on several threads.
//
// A machine under a memory limit (ulimit -v) or a thread limit refuses to
// start threads, and a job on a worker may run out of memory. Neither may end
// the process: a thread that does not start leaves its share to the threads
// that did, down to the calling thread alone, and an exception a job throws
// (std::bad_alloc above all) stops the work and is thrown again on the
// calling thread once every worker has stopped, where the command turns it
// into "Not enough memory for this operation." as any other allocation.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace workers {

// The thread count `requested` stands for: 0 means one per core; the result
// lies in 1..cap.
unsigned effectiveThreads(unsigned requested, unsigned cap = 256);

// Threads started for one piece of work. start() runs `work` on a new thread,
// or returns false when the system refuses one (the caller goes on with the
// threads it has, its own among them). An exception thrown on a worker is
// caught there and kept; wait() joins every thread and throws the first one
// kept (or one noted with fail()) on the calling thread. The destructor joins
// too, never throws, and drops what was kept: call wait() to see it.
class ThreadGroup {
public:
    ThreadGroup() = default;
    ~ThreadGroup();
    ThreadGroup(const ThreadGroup &) = delete;
    ThreadGroup &operator=(const ThreadGroup &) = delete;

    bool start(std::function<void()> work);
    std::size_t size() const { return m_threads.size(); }

    // Keeps `error` as the failure of the work unless one is kept already.
    // Safe from any thread.
    void fail(std::exception_ptr error);
    // A failure was kept: the other threads may stop early.
    bool failed() const { return m_failed.load(std::memory_order_acquire); }

    // Joins every thread; then throws the first failure kept, if any.
    void wait();

private:
    void joinAll() noexcept;

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::exception_ptr m_error;
    std::atomic<bool> m_failed{false};
};

// Runs job(i) for every i in [0, count) on up to `threads` threads (0: one
// per core), the calling thread among them; items are taken one at a time in
// rising order. Once a job throws, no further item is started and the first
// exception is thrown here after every thread has stopped.
void parallelFor(unsigned threads, std::size_t count, const std::function<void(std::size_t)> &job);

// For tests: from now on at most `limit` more threads start in this process
// (0: none, as under a tight memory limit); a negative limit lifts it.
void setThreadStartLimitForTesting(int limit);

}  // namespace workers
