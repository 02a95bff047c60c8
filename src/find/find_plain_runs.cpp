// Runs of plausible float vertices, whatever their order.
//
// A vertex array written in face order or cache order jumps across the
// model every few vertices, so no test of consecutive steps finds it; what
// all of its vertices share is that each one is plausible on its own. Random
// bytes, text, small integers and the bytes of other types are rarely three
// plausible floats in a row, and never for long. So a run is simply the
// longest chain of plausible vertices at one stride, and its ends are exact:
// the vertex before the first and the one after the last are not plausible
// (or lie outside the range). Which of the runs are positions, and how many
// of their vertices, the index streams decide (find_meshes.cpp).
#include "find/find_internal.h"

#include <algorithm>
#include <tuple>

namespace find::detail {
namespace {

constexpr qint64 kRunChunk = qint64(1) << 18;
constexpr std::size_t kRunsPerChunk = 2048;
constexpr int kLookBehind = kPlainRunMaxStride;

bool printable(unsigned char c) { return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r'; }

// Three plausible floats at p that are not text.
template <bool Big>
bool plausibleFloatVertex(const unsigned char *p)
{
    Vec3 v;
    if (!decodeVertexAs<ElementType::Float, Big>(p, v))
        return false;
    for (int i = 0; i < 12; ++i)
        if (!printable(p[i]))
            return true;
    return false;
}

bool zeroVertex(const unsigned char *p)
{
    static const unsigned char zeros[12] = {};
    return std::memcmp(p, zeros, 12) == 0;
}

template <bool Big>
void scanChunk(const Span &span, qint64 chunkBegin, qint64 chunkEnd, std::vector<PlainRun> &out)
{
    const qint64 from = std::max(span.begin, chunkBegin - kLookBehind);
    const qint64 to = std::min(span.end - 12, chunkEnd - 1);  // last vertex start in the chunk
    if (to < chunkBegin)
        return;
    const qint64 n = std::min(span.end, chunkEnd) - chunkBegin;
    if (span.data[chunkBegin] == 0 && std::memcmp(span.data + chunkBegin, span.data + chunkBegin + 1, std::size_t(n - 1)) == 0)
        return;  // zeros: no run starts here
    // Plausibility of the vertex at every byte of [from, to].
    std::vector<unsigned char> ok(std::size_t(to - from + 1));
    for (qint64 a = from; a <= to; ++a)
        ok[std::size_t(a - from)] = plausibleFloatVertex<Big>(span.data + a);
    const auto plausible = [&](qint64 a) {
        if (a < span.begin || a + 12 > span.end)
            return false;
        if (a >= from && a <= to)
            return ok[std::size_t(a - from)] != 0;
        return plausibleFloatVertex<Big>(span.data + a);
    };
    for (qint64 a = chunkBegin; a <= to; ++a) {
        if (!ok[std::size_t(a - from)])
            continue;
        for (int stride = 4; stride <= kPlainRunMaxStride; stride += 4) {
            if (plausible(a - stride))
                continue;  // not the first vertex of its run
            qint64 count = 1;
            while (plausible(a + count * stride))
                ++count;
            // Not one vertex repeated (the second differs but for runs of
            // one value).
            bool varies = false;
            for (qint64 k = 1; k < count && !varies; ++k)
                varies = std::memcmp(span.data + a, span.data + a + k * stride, 12) != 0;
            // Zeros beside an array (padding, cleared memory) read as
            // vertices at the origin: a run neither starts nor ends with one.
            qint64 first = 0, last = count - 1;
            while (first <= last && zeroVertex(span.data + a + first * stride))
                ++first;
            while (last >= first && zeroVertex(span.data + a + last * stride))
                --last;
            if (varies && last - first + 1 >= kPlainRunMinCount)
                out.push_back({a + first * stride, stride, last - first + 1});
        }
    }
    if (out.size() > kRunsPerChunk) {
        std::nth_element(out.begin(), out.begin() + kRunsPerChunk, out.end(),
                         [](const PlainRun &x, const PlainRun &y) { return x.count > y.count; });
        out.resize(kRunsPerChunk);
        out.shrink_to_fit();
    }
}

}  // namespace

std::vector<PlainRun> plainFloatRuns(const Span &span, int threads, const std::atomic<bool> *cancel,
                                     std::size_t firstRuns, std::size_t firstPositionRuns)
{
    const auto before = [](const PlainRun &x, const PlainRun &y) {
        return std::tie(y.count, x.address, x.stride) < std::tie(x.count, y.address, y.stride);
    };
    // The runs a caller looks at, in order: a run that is not among the
    // first of a set is not among the first of a larger one either, so the
    // list is cut after every wave of chunks and stays small however large
    // the range.
    const auto keepLooked = [&](std::vector<PlainRun> &runs) {
        std::sort(runs.begin(), runs.end(), before);
        std::size_t seen = 0, positions = 0, kept = 0;
        for (const PlainRun &r : runs) {
            const bool first = seen++ < firstRuns;
            const bool position = r.stride >= kPlainRunMinStride && positions++ < firstPositionRuns;
            if (first || position)
                runs[kept++] = r;
        }
        runs.resize(kept);
    };
    std::vector<std::pair<qint64, qint64>> chunks;
    for (qint64 c = span.begin; c < span.end; c += kRunChunk)
        chunks.push_back({c, std::min(span.end, c + kRunChunk)});
    constexpr std::size_t kWave = 64;
    std::vector<PlainRun> runs;
    for (std::size_t wave = 0; wave < chunks.size(); wave += kWave) {
        const std::size_t n = std::min(kWave, chunks.size() - wave);
        std::vector<std::vector<PlainRun>> perChunk(n);
        parallelFor(threads, n, [&](std::size_t i) {
            if (cancel && cancel->load(std::memory_order_relaxed))
                return;
            const auto &c = chunks[wave + i];
            if (span.bigEndian)
                scanChunk<true>(span, c.first, c.second, perChunk[i]);
            else
                scanChunk<false>(span, c.first, c.second, perChunk[i]);
        });
        for (auto &c : perChunk) {
            runs.insert(runs.end(), c.begin(), c.end());
            std::vector<PlainRun>().swap(c);
        }
        keepLooked(runs);
    }
    return runs;
}

}  // namespace find::detail
