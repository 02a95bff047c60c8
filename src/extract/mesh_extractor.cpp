/*
 * Holds the extractor's shared state and its strided read. The state is the statistics of the last
 * check, the byte range and spans of what was read, and the error location; reset clears it, and
 * adoptStatistics resets before it takes over a check's results. readStridedElements gathers runs
 * that lie a stride apart into a packed buffer, by one copy from the file's window where possible
 * and by a read per vertex otherwise.
 */
#include "extract/mesh_extractor.h"

#include "extract/checked_list.h"
#include "extract/source_file.h"

#include <algorithm>
#include <cstring>

namespace {

// N is a compile-time constant, so the compiler can replace each memcpy with a few plain moves.
// The source advances by the stride and the output by N, which closes the gaps.
template <std::size_t N>
void copyFixedRuns(unsigned char *out, const uchar *src, std::size_t count, std::size_t stride)
{
    for (std::size_t i = 0; i < count; ++i, out += N, src += stride)
        std::memcpy(out, src, N);
}

// Copies `count` runs of `run` bytes, `stride` bytes apart, to consecutive
// places of `out`. The usual run lengths get a copy of fixed size.
void copyRuns(unsigned char *out, const uchar *src, std::size_t count, std::size_t run, std::size_t stride)
{
    switch (run) {
    case 1: copyFixedRuns<1>(out, src, count, stride); return;
    case 2: copyFixedRuns<2>(out, src, count, stride); return;
    case 3: copyFixedRuns<3>(out, src, count, stride); return;
    case 4: copyFixedRuns<4>(out, src, count, stride); return;
    case 6: copyFixedRuns<6>(out, src, count, stride); return;
    case 8: copyFixedRuns<8>(out, src, count, stride); return;
    case 12: copyFixedRuns<12>(out, src, count, stride); return;
    case 16: copyFixedRuns<16>(out, src, count, stride); return;
    case 24: copyFixedRuns<24>(out, src, count, stride); return;
    case 32: copyFixedRuns<32>(out, src, count, stride); return;
    // Other lengths, such as 20 bytes, take the same loop with a memcpy of variable size.
    default:
        for (std::size_t i = 0; i < count; ++i, out += run, src += stride)
            std::memcpy(out, src, run);
        return;
    }
}

}  // namespace

CMeshExtractor::CMeshExtractor() { reset(); }

bool CMeshExtractor::setUnitDivisor(double divisor)
{
    // A refused divisor leaves the previous one in place, which adoptStatistics relies on.
    if (!isUnitDivisor(divisor))
        return false;
    m_stats.UnitDivisor = divisor;
    return true;
}

int CMeshExtractor::influenceCount(int mesh) const
{
    if (mesh < 0 || mesh >= static_cast<int>(m_stats.InfluenceCounts.size()))
        return 0;
    return m_stats.InfluenceCounts[static_cast<std::size_t>(mesh)];
}

void CMeshExtractor::reset()
{
    // UnitDivisor is left out of the reset on purpose of keeping a set divisor: adoptStatistics
    // reads it after calling this.
    m_stats.ScalingDivisor = {0, 0, 0};
    resetAddressRange();
    m_stats.HasSkeleton = m_stats.ExportSkin = m_stats.HasTextures = m_stats.NeedsDefaultMaterial = false;
    m_stats.SourceAvailable.fill(false);
    m_stats.SourceSize.fill(0);
    m_stats.InfluenceCounts.clear();
    m_stats.MaterialUVLabels.clear();
    m_errorLocation = ErrorLocation{};
}

void CMeshExtractor::widenAddressRange(qint64 start, qint64 end)
{
    // A bound of -1 means nothing has been noted yet, so the first run sets both ends. Noting 100
    // to 200 and then 50 to 120 leaves 50 to 200.
    if (m_startAddress < 0 || start < m_startAddress)
        m_startAddress = start;
    if (m_endAddress < 0 || end > m_endAddress)
        m_endAddress = end;
}

void CMeshExtractor::resetAddressRange()
{
    m_startAddress = m_endAddress = -1;
    m_readSpans.clear();
}

void CMeshExtractor::noteSpans(const std::vector<ReadSpan> &spans, const ByteRange &range)
{
    // Replaces the spans and the range, where noteRun adds to them.
    m_readSpans = spans;
    m_startAddress = range.Start;
    m_endAddress = range.End;
}

void CMeshExtractor::noteRun(qint64 start, qint64 end, qint64 stride, qint64 count, qint64 bytes)
{
    widenAddressRange(start, end);
    // An empty run still widens the range above but leaves no span.
    if (count > 0 && bytes > 0)
        m_readSpans.push_back(ReadSpan{start, stride, count, bytes});
}

bool CMeshExtractor::readStridedElements(void *buffer, std::size_t capacity, int vertexCount, int stride,
                                         int elementWidth, int componentsPerVertex, SourceFile &stream,
                                         bool bigEndian)
{
    if (vertexCount < 0 || elementWidth <= 0 || componentsPerVertex <= 0)
        return false;
    std::size_t run = 0;
    std::size_t total = 0;
    // Both products are checked for overflow before the capacity test, since a wrapped total could
    // look small enough to fit. Nothing has been read when this fails.
    if (__builtin_mul_overflow(static_cast<std::size_t>(elementWidth), static_cast<std::size_t>(componentsPerVertex),
                               &run) ||
        __builtin_mul_overflow(run, static_cast<std::size_t>(vertexCount), &total) || capacity < total)
        return false;
    const std::size_t elementsPerRun = static_cast<std::size_t>(componentsPerVertex);
    // Packed data needs no gathering. With one vertex or none the stride is never used, so any
    // value is accepted, even 0 or a negative one.
    if (static_cast<std::size_t>(stride) == run || vertexCount <= 1)
        return readElements(buffer, capacity, elementWidth, elementsPerRun * static_cast<std::size_t>(vertexCount),
                            stream, bigEndian);
    // From here on there are at least two vertices, and a stride shorter than the run would make
    // them overlap.
    if (stride < 0 || static_cast<std::size_t>(stride) < run)
        return false;
    const qint64 gap = static_cast<qint64>(stride) - static_cast<qint64>(run);
    auto *out = static_cast<unsigned char *>(buffer);
    // The whole span in memory when it fits the file's read window: one tight
    // copy loop. Otherwise (or where the span passes the end of the file) one
    // read per vertex, served from the window; bytes past the end are left as
    // they were.
    const qint64 first = stream.pos();
    const auto runBytes = static_cast<qint64>(run);
    // The last run has no gap after it, so data ending right at the end of the file still counts
    // as whole. Three vertices of 12 bytes at stride 32 span 2 x 32 + 12 = 76 bytes.
    const qint64 span = (static_cast<qint64>(vertexCount) - 1) * stride + runBytes;
    if (const unsigned char *bytes = stream.view(first, span)) {
        copyRuns(out, bytes, static_cast<std::size_t>(vertexCount), run, static_cast<std::size_t>(stride));
        // Puts the position just past the last run, where the loop below also ends after full
        // reads.
        stream.seek(first + span);
    } else {
        for (int v = 0; v < vertexCount; ++v, out += run) {
            // The gap is skipped before each run but the first, so the stream is not moved past
            // the last one.
            if (v > 0)
                stream.skip(gap);
            stream.read(out, runBytes);
        }
    }
    // The swap waits until the runs are packed, so one call covers all elements without touching
    // gap bytes.
    if (bigEndian)
        swapElementBytes(buffer, elementWidth, elementsPerRun * static_cast<std::size_t>(vertexCount));
    return true;
}

void CMeshExtractor::adoptStatistics(const CheckStatistics &statistics)
{
    // Also clears the address range, the spans and the error location, which the assignment below
    // does not cover.
    reset();
    const double divisor = m_stats.UnitDivisor;
    m_stats = statistics;
    // The divisor is taken only where the engine would accept it.
    m_stats.UnitDivisor = divisor;
    // If the new divisor is refused, the one restored above stays in force.
    setUnitDivisor(statistics.UnitDivisor);
}
