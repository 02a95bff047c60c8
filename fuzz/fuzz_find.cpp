// Arbitrary bytes through the layout finder: it must end, never read
// outside the bytes (a fresh buffer of exactly their size), and every
// suggestion it makes must lie inside them and refer to listed streams.
//
// Small inputs only (the first 4 KiB: the finder's paths are all there in
// a few hundred bytes of mesh), and a time budget per input: a scan still
// running after it is cancelled, so one slow input costs a fraction of a
// second rather than the run's throughput; a cancelled scan must still end
// cleanly and list nothing.
#include "find/layout_finder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr std::size_t kMaxInput = 4096;
constexpr auto kBudget = std::chrono::milliseconds(250);

// Sets `cancel` when the budget runs out, unless stopped first.
class Watchdog {
public:
    explicit Watchdog(std::atomic<bool> &cancel)
        : m_thread([this, &cancel] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_stopped.wait_for(lock, kBudget, [this] { return m_stop; }))
                  cancel.store(true);
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_stopped.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the options, the rest is the file.
    const std::uint8_t flags = data[0];
    const std::size_t length = std::min(size - 1, kMaxInput);
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[length ? length : 1]);
    if (length)
        std::memcpy(bytes.get(), data + 1, length);

    find::FindOptions options;
    options.bigEndian = flags & 1;
    options.threads = 1 + ((flags >> 1) & 1);
    options.top = 1 + ((flags >> 2) & 7);
    options.chunkBytes = (flags & 0x20) ? 256 : 0;
    if (flags & 0x40) {
        options.start = qint64(length / 4);
        options.end = qint64(length - length / 8);
    }
    std::atomic<bool> cancel{false};
    options.cancel = &cancel;
    find::FindResult r;
    {
        Watchdog watchdog(cancel);
        r = find::findLayoutInMemory(bytes.get(), qint64(length), options);
    }
    if (r.cancelled && (r.ok || !r.vertexStreams.empty() || !r.indexStreams.empty() || !r.meshes.empty()))
        std::abort();
    if (!r.ok)
        return 0;
    const qint64 end = qint64(length);
    for (const find::VertexStream &v : r.vertexStreams) {
        const qint64 last = v.address + (v.count - 1) * v.stride + 3 * elementWidth(v.type);
        if (v.count <= 0 || v.address < r.start || last > r.end || last > end)
            std::abort();
    }
    for (const find::IndexStream &s : r.indexStreams)
        if (s.indexCount <= 0 || s.address < r.start || s.address >= r.end || s.maxIndex < 0)
            std::abort();
    for (const find::MeshSuggestion &m : r.meshes)
        if (m.vertexStream < 0 || std::size_t(m.vertexStream) >= r.vertexStreams.size() || m.indexStream < 0 ||
            std::size_t(m.indexStream) >= r.indexStreams.size())
            std::abort();
    if (!r.vertexStreams.empty())
        (void)find::findAttributesInMemory(bytes.get(), end, r.vertexStreams.front(), options.bigEndian);
    (void)find::layoutJson(r, options.top);
    return 0;
}
