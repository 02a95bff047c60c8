#include "extract/mesh_extractor.h"

#include "extract/source_file.h"

#include <cstring>

CMeshExtractor::CMeshExtractor() { reset(); }

bool CMeshExtractor::setUnitDivisor(double divisor)
{
    if (!(divisor >= 1.0 && divisor <= 65536.0))
        return false;
    m_unitDivisor = divisor;
    return true;
}

int CMeshExtractor::influenceCount(int mesh) const
{
    if (mesh < 0 || mesh >= static_cast<int>(m_influenceCount.size()))
        return 0;
    return m_influenceCount[static_cast<std::size_t>(mesh)];
}

void CMeshExtractor::reset()
{
    m_scalingDivisor = {0, 0, 0};
    m_startAddress = -1;
    m_endAddress = -1;
    m_hasSkeleton = m_exportSkin = m_hasTextures = m_needsDefaultMaterial = false;
    m_sourceAvailable.fill(false);
    m_sourceSize.fill(0);
    m_influenceCount.clear();
    m_materialUVLabels.clear();
    m_errorLocation = ErrorLocation{};
}

void CMeshExtractor::widenAddressRange(qint64 start, qint64 end)
{
    if (m_startAddress < 0 || start < m_startAddress)
        m_startAddress = start;
    if (m_endAddress < 0 || end > m_endAddress)
        m_endAddress = end;
}

bool CMeshExtractor::readStridedElements(void *buffer, std::size_t capacity, int vertexCount, int stride,
                                         int elementWidth, int componentsPerVertex, SourceFile &stream,
                                         bool bigEndian)
{
    if (vertexCount < 0 || elementWidth <= 0 || componentsPerVertex <= 0)
        return false;
    const std::size_t run = static_cast<std::size_t>(elementWidth) * static_cast<std::size_t>(componentsPerVertex);
    const std::size_t total = run * static_cast<std::size_t>(vertexCount);
    if (capacity < total)
        return false;
    const std::size_t elementsPerRun = static_cast<std::size_t>(componentsPerVertex);
    if (static_cast<std::size_t>(stride) == run || vertexCount <= 1)
        return readElements(buffer, capacity, elementWidth, elementsPerRun * static_cast<std::size_t>(vertexCount),
                            stream, bigEndian);
    if (stride < 0 || static_cast<std::size_t>(stride) < run)
        return false;
    const qint64 gap = static_cast<qint64>(stride) - static_cast<qint64>(run);
    auto *out = static_cast<unsigned char *>(buffer);
    const uchar *map = stream.mappedData();
    if (map) {
        // Mapped file: copy each run directly; the bytes past the end of the
        // file are left as they were.
        const qint64 size = stream.size();
        qint64 pos = stream.pos();
        for (int v = 0; v < vertexCount; ++v, out += run) {
            if (v > 0)
                pos += gap;
            if (pos + static_cast<qint64>(run) <= size) {
                std::memcpy(out, map + pos, run);
            } else if (pos < size) {
                std::memcpy(out, map + pos, static_cast<std::size_t>(size - pos));
            }
            pos += static_cast<qint64>(run);
        }
        stream.seek(pos);
    } else {
        for (int v = 0; v < vertexCount; ++v, out += run) {
            if (v > 0)
                stream.skip(gap);
            stream.read(out, static_cast<qint64>(run));
        }
    }
    if (bigEndian)
        swapElementBytes(buffer, elementWidth, elementsPerRun * static_cast<std::size_t>(vertexCount));
    return true;
}
