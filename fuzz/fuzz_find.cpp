// Arbitrary bytes through the layout finder: it must end, never read
// outside the bytes (a fresh buffer of exactly their size), and every
// suggestion it makes must lie inside them and refer to listed streams.
#include "find/layout_finder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the options, the rest is the file.
    const std::uint8_t flags = data[0];
    const std::size_t length = size - 1;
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
    const find::FindResult r = find::findLayoutInMemory(bytes.get(), qint64(length), options);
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
