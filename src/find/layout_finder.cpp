#include "find/layout_finder.h"

#include "common/number_format.h"
#include "common/safe_output.h"
#include "common/worker_pool.h"
#include "extract/source_file.h"
#include "find/find_internal.h"
#include "find/score_terms.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <tuple>
#include <unordered_set>

#include <sys/mman.h>

namespace find {

namespace detail {

void parallelFor(int threads, std::size_t count, const std::function<void(std::size_t)> &job)
{
    workers::parallelFor(static_cast<unsigned>(std::max(1, threads)), count, job);
}

void noteStage(const char *stage)
{
    static const bool enabled = std::getenv("QUARRION_FIND_STAGES") != nullptr;
    if (!enabled)
        return;
    using Clock = std::chrono::steady_clock;
    thread_local Clock::time_point last = Clock::now();
    const Clock::time_point now = Clock::now();
    if (stage)
        std::fprintf(stderr, "find stage %-20s %9.3f ms\n", stage,
                     std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
}

}  // namespace detail

namespace {

using namespace detail;

// Free functions have no tr() of their own, so texts are looked up under one fixed context, and
// translations must be filed under that name.
QString tr(const char *text) { return QCoreApplication::translate("LayoutFinder", text); }

// Units of work: chunks of 256 KiB (the unit that keeps its longest runs,
// so that memory stays bounded), and for the vertex scan parts of a chunk
// small enough that a small range still gives every core a few. Both
// depend on the range alone: the answer is the same for any number of
// threads.
constexpr qint64 kChunk = qint64(1) << 18;
constexpr qint64 kMinPart = qint64(1) << 12;
constexpr qint64 kPartsWanted = 64;
// How far past its last window the probes of a part read.
constexpr qint64 kProbeReach = 32 + 3 * kMaxStride + 3 * 8;
constexpr std::size_t kMaxVertexPieces = 512;  // per unit of work
constexpr std::size_t kMaxIndexPieces = 64;    // per unit of work and reading
// Streams of each kind kept for the pairing, and so the most a list holds.
constexpr std::size_t kWorkingSet = 50;

// A positive request is honoured up to 256. Otherwise the hardware decides, with a floor of 1
// because hardware_concurrency() may return 0.
int threadCount(int requested)
{
    if (requested > 0)
        return std::min(requested, 256);
    return std::max(1, int(std::thread::hardware_concurrency()));
}

bool zeroBytes(const unsigned char *p, qint64 n)
{
    return n <= 0 || (p[0] == 0 && std::memcmp(p, p + 1, std::size_t(n - 1)) == 0);
}

// Probe windows: dense for ranges up to 32 KiB (every vertex chain is
// probed), about a thousand up to 4 MiB, then one every 4 KiB, so the
// vertex scan costs a small constant up to a few MiB and grows linearly
// beyond. Long runs are found however sparse the windows; the short arrays
// of small meshes are found by the plausibility runs and the exact windows
// the index streams judge.
constexpr qint64 kDenseWindows = 1024;
constexpr qint64 kMaxWindowGap = 4096;

qint64 windowGapFor(qint64 size)
{
    qint64 gap = size / kDenseWindows;
    gap = std::clamp<qint64>(gap, 32, kMaxWindowGap);
    return gap - gap % 32;
}

qint64 partBytesFor(qint64 length, qint64 chunk) { return std::clamp(length / kPartsWanted, kMinPart, chunk); }

// Probes at several offsets of one run, or in several parts of a chunk,
// find it again: one piece each; then the chunk's longest.
void keepLongestVertexPieces(std::vector<VertexPiece> &pieces)
{
    std::sort(pieces.begin(), pieces.end(), [](const VertexPiece &a, const VertexPiece &b) {
        return std::make_tuple(int(a.type), a.stride, a.phase, a.firstBlock, a.lastBlock) <
               std::make_tuple(int(b.type), b.stride, b.phase, b.firstBlock, b.lastBlock);
    });
    pieces.erase(std::unique(pieces.begin(), pieces.end(),
                             [](const VertexPiece &a, const VertexPiece &b) {
                                 return a.type == b.type && a.stride == b.stride && a.phase == b.phase &&
                                        a.firstBlock == b.firstBlock && a.lastBlock == b.lastBlock;
                             }),
                 pieces.end());
    if (pieces.size() > kMaxVertexPieces) {
        std::nth_element(pieces.begin(), pieces.begin() + kMaxVertexPieces, pieces.end(),
                         [](const VertexPiece &a, const VertexPiece &b) {
                             return a.lastBlock - a.firstBlock > b.lastBlock - b.firstBlock;
                         });
        pieces.resize(kMaxVertexPieces);
    }
    // Kept until the end of the scan: no spare capacity.
    pieces.shrink_to_fit();
}

}  // namespace

FindResult findLayoutInMemory(const unsigned char *data, qint64 size, const FindOptions &options)
{
    FindResult result;
    result.fileSize = size;
    const qint64 start = options.start;
    const qint64 end = options.end < 0 ? size : options.end;
    if (start < 0 || start > size || end > size || end < start) {
        result.error = tr("The range %1 to %2 does not lie in the file (%3 bytes).").arg(start).arg(end).arg(size);
        return result;
    }
    result.start = start;
    result.end = end;
    result.threads = threadCount(options.threads);
    const int threads = result.threads;
    const std::atomic<bool> *cancel = options.cancel;
    const auto cancelled = [&] { return cancel && cancel->load(); };

    noteStage(nullptr);
    Span span{data, start, end, options.bigEndian};
    const qint64 length = end - start;
    const qint64 gap = windowGapFor(length);
    const std::vector<IndexReading> readings = indexReadings();

    // Jobs: one part of a chunk for the vertex scan, or all the readings of
    // one index type over one chunk (they share the decoding of each
    // triangle). Index runs are kept per (chunk, reading).
    constexpr IndexType kIndexTypes[] = {IndexType::UINT8, IndexType::UINT16, IndexType::INT32};
    struct Job {
        int indexType;  // -1: vertex scan, else an index into kIndexTypes
        std::size_t chunk;
        qint64 begin, end;        // the chunk
        std::size_t part;         // vertex scan: the part's place in vertexParts
        qint64 partBegin, partEnd;
    };
    std::vector<Job> jobs;
    const qint64 chunk = options.chunkBytes > 0 ? std::max<qint64>(options.chunkBytes, 256) : kChunk;
    const qint64 partBytes = options.chunkBytes > 0 ? chunk : partBytesFor(length, chunk);
    std::size_t chunks = 0, parts = 0;
    std::vector<std::pair<std::size_t, std::size_t>> partsOfChunk;  // [first, end) in vertexParts
    for (qint64 c = start; c < end; c += chunk, ++chunks) {
        const qint64 cEnd = std::min(end, c + chunk);
        const std::size_t firstPart = parts;
        for (qint64 p = c; p < cEnd; p += partBytes, ++parts)
            jobs.push_back({-1, chunks, c, cEnd, parts, p, std::min(cEnd, p + partBytes)});
        partsOfChunk.push_back({firstPart, parts});
        for (int t = 0; t < int(std::size(kIndexTypes)); ++t)
            jobs.push_back({t, chunks, c, cEnd, 0, c, cEnd});
    }
    const std::size_t readingCount = readings.size();
    std::vector<std::vector<VertexPiece>> vertexParts(parts);
    std::vector<std::vector<IndexPiece>> indexPieces(chunks * readingCount);
    std::atomic<std::size_t> done{0};
    parallelFor(threads, jobs.size(), [&](std::size_t i) {
        if (cancelled())
            return;
        const Job &job = jobs[i];
        // Cleared memory and a sparse file's holes hold no mesh: a chunk of
        // zeros, or a part whose probes read zeros only.
        if (zeroBytes(span.data + job.begin, job.end - job.begin))
            return;
        if (job.indexType < 0) {
            const qint64 reach = std::min(span.end, job.partEnd + kProbeReach);
            if (zeroBytes(span.data + job.partBegin, reach - job.partBegin))
                return;
        }
        // Memory stays bounded whatever the bytes: each unit of work keeps
        // its longest runs only.
        if (job.indexType < 0) {
            std::vector<VertexPiece> &pieces = vertexParts[job.part];
            scanVertexChunk(span, job.begin, job.end, job.partBegin, job.partEnd, gap, cancel, pieces);
            keepLongestVertexPieces(pieces);
        } else {
            std::vector<std::vector<IndexPiece> *> out(readingCount);
            for (std::size_t r = 0; r < readingCount; ++r)
                out[r] = &indexPieces[job.chunk * readingCount + r];
            // Each reading keeps its longest runs as soon as it is done.
            scanIndexChunk(span, readings, kIndexTypes[job.indexType], job.begin, job.end, cancel, out.data(),
                           [&](std::size_t r) {
                               std::vector<IndexPiece> &pieces = *out[r];
                               if (pieces.size() > kMaxIndexPieces) {
                                   std::nth_element(pieces.begin(), pieces.begin() + kMaxIndexPieces, pieces.end(),
                                                    [](const IndexPiece &a, const IndexPiece &b) {
                                                        return a.units > b.units;
                                                    });
                                   pieces.resize(kMaxIndexPieces);
                               }
                               pieces.shrink_to_fit();
                           });
        }
        const std::size_t n = done.fetch_add(1) + 1;
        if (options.progress)
            options.progress(0.9 * double(n) / double(jobs.size()));
    });
    if (cancelled()) {
        result.cancelled = true;
        result.error = tr("The scan was cancelled.");
        return result;
    }

    noteStage("scan");
    // The parts of each chunk together, kept as the chunk's.
    std::vector<std::vector<VertexPiece>> vertexPieces(chunks);
    parallelFor(threads, chunks, [&](std::size_t c) {
        std::vector<VertexPiece> &pieces = vertexPieces[c];
        for (std::size_t p = partsOfChunk[c].first; p < partsOfChunk[c].second; ++p) {
            pieces.insert(pieces.end(), vertexParts[p].begin(), vertexParts[p].end());
            std::vector<VertexPiece>().swap(vertexParts[p]);
        }
        if (partsOfChunk[c].second - partsOfChunk[c].first > 1)
            keepLongestVertexPieces(pieces);
    });
    vertexParts.clear();
    // Together in one list each, every unit's list freed as soon as it is
    // taken (the lists of a large file are held once, not twice).
    const auto gather = [](auto &lists) {
        std::size_t total = 0;
        for (const auto &v : lists)
            total += v.size();
        typename std::decay_t<decltype(lists)>::value_type all;
        all.reserve(total);
        for (auto &v : lists) {
            all.insert(all.end(), v.begin(), v.end());
            std::decay_t<decltype(v)>().swap(v);
        }
        std::decay_t<decltype(lists)>().swap(lists);
        return all;
    };
    std::vector<VertexPiece> allVertex = gather(vertexPieces);
    std::vector<IndexPiece> allIndex = gather(indexPieces);

    noteStage("gather");
    result.vertexStreams = finishVertexStreams(span, std::move(allVertex), threads, cancel);
    noteStage("vertex runs");
    std::vector<qint64> counts;
    for (const VertexStream &v : result.vertexStreams)
        counts.push_back(v.count);
    result.indexStreams = finishIndexStreams(span, readings, std::move(allIndex), counts, threads, cancel);
    noteStage("index runs");
    if (cancelled()) {
        result.cancelled = true;
        result.error = tr("The scan was cancelled.");
        result.vertexStreams.clear();
        result.indexStreams.clear();
        return result;
    }

    // Bytes that are well explained by strong evidence are not also the
    // positions of a weaker reading: runs of plausible floats (random bytes
    // rarely are) and index streams with shared edges and full coverage take
    // their bytes from half-float and 16-bit integer readings, which any
    // slowly changing data fools.
    struct Interval {
        qint64 begin, end;
        int strength;
    };
    std::vector<Interval> strong;
    for (const VertexStream &v : result.vertexStreams)
        if (typeStrength(v.type) > 0 && v.count >= 32 && v.score >= 3.0)
            strong.push_back({v.address, v.address + v.count * v.stride, typeStrength(v.type)});
    for (const IndexStream &ix : result.indexStreams) {
        const double quality = ix.score / std::log2(1.0 + double(ix.triangleCount));
        if (quality < 0.4 || ix.triangleCount < 16)
            continue;
        const qint64 width = indexTypeWidth(ix.type);
        const qint64 ixEnd = ix.address + (ix.encoding == PolygonEncoding::TriangleStrip
                                               ? ix.indexCount * width
                                               : ix.triangleCount * (3 * width + ix.excessBytes[2]));
        strong.push_back({ix.address, ixEnd, 3});
    }
    std::sort(strong.begin(), strong.end(), [](const Interval &a, const Interval &b) { return a.begin < b.begin; });
    for (VertexStream &v : result.vertexStreams) {
        const qint64 vBegin = v.address, vEnd = v.address + v.count * v.stride;
        const int own = typeStrength(v.type);
        qint64 covered = 0, reach = vBegin;
        for (const Interval &iv : strong) {
            if (iv.begin >= vEnd)
                break;
            if (iv.strength <= own || iv.end <= reach)
                continue;
            if (iv.begin == vBegin && iv.end == vEnd)
                continue;  // itself
            const qint64 from = std::max(reach, std::max(vBegin, iv.begin));
            const qint64 to = std::min(vEnd, iv.end);
            if (to > from) {
                covered += to - from;
                reach = to;
            }
        }
        const double fraction = double(covered) / double(std::max<qint64>(1, vEnd - vBegin));
        v.score *= 1.0 - 0.8 * std::min(1.0, fraction);
        if (fraction > 0)
            v.card.push_back({terms::kCoveredBytes, 1.0 - 0.8 * std::min(1.0, fraction), terms::kCoveredBytesWhy,
                              std::min(1.0, fraction)});
    }
    // A vertex count that a well-formed index stream references exactly
    // (maximum + 1) is evidence for the vertex stream too.
    std::unordered_set<qint64> referenced;
    for (const IndexStream &ix : result.indexStreams) {
        const double quality = ix.score / std::log2(1.0 + double(ix.triangleCount));
        if (quality >= 0.4 && ix.triangleCount >= 16)
            referenced.insert(ix.maxIndex + 1);
    }
    for (VertexStream &v : result.vertexStreams)
        if (referenced.count(v.count)) {
            v.score *= 1.5;
            v.card.push_back({terms::kReferenced, 1.5, terms::kReferencedWhy, double(v.count)});
        }
    std::stable_sort(result.vertexStreams.begin(), result.vertexStreams.end(),
                     [](const VertexStream &a, const VertexStream &b) { return a.score > b.score; });

    // Index streams read against the vertex streams; a working set of each
    // for the pairing, then the suggestions. The working set is fixed: how
    // many rows a caller prints changes nothing about the answer.
    result.meshes = fitMeshes(span, result.vertexStreams, result.indexStreams, kWorkingSet, threads, cancel);
    if (cancelled()) {
        result.cancelled = true;
        result.error = tr("The scan was cancelled.");
        result.vertexStreams.clear();
        result.indexStreams.clear();
        result.meshes.clear();
        return result;
    }
    noteStage("meshes");
    if (options.progress)
        options.progress(1.0);
    result.ok = true;
    return result;
}

namespace {

std::function<void(qint64)> &readHook()
{
    static std::function<void(qint64)> hook;
    return hook;
}

// A private copy of a file's bytes, read through the source reader's
// bounded windows: a file that shrinks or changes while it is read gives an
// error, never a fault (a mapping of the file itself would raise SIGBUS on
// a page past a new end). Blocks of zeros are left to the copy's untouched
// pages, so a sparse file costs neither memory nor time for its holes.
class FileCopy {
public:
    FileCopy() = default;
    FileCopy(const FileCopy &) = delete;
    FileCopy &operator=(const FileCopy &) = delete;
    ~FileCopy()
    {
        if (m_data)
            ::munmap(m_data, std::size_t(m_size));
    }

    bool read(const QString &path)
    {
        SourceFile file;
        if (!file.open(path)) {
            // "Cannot open a.dat: No such file or directory", "a.dat is a
            // FIFO, not a regular file".
            m_error = file.openError();
            if (m_error.startsWith(QLatin1String("cannot")))
                m_error[0] = QLatin1Char('C');
            return false;
        }
        m_size = file.size();
        if (m_size == 0)
            return true;
        void *mapped = ::mmap(nullptr, std::size_t(m_size), PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapped == MAP_FAILED) {
            m_error = tr("Not enough memory to read %1 (%2 bytes).").arg(path).arg(m_size);
            return false;
        }
        m_data = static_cast<unsigned char *>(mapped);
        for (qint64 at = 0; at < m_size; at += SourceFile::kWindowBytes) {
            const qint64 length = std::min(SourceFile::kWindowBytes, m_size - at);
            const unsigned char *window = file.view(at, length);
            if (!window || file.changed())
                return changed(path);
            if (readHook())
                readHook()(at + length);
            for (qint64 block = 0; block < length; block += kZeroBlock) {
                const qint64 n = std::min(kZeroBlock, length - block);
                if (!allZero(window + block, n))
                    std::memcpy(m_data + at + block, window + block, std::size_t(n));
            }
        }
        file.close();
        if (file.changed())
            return changed(path);
        ::mprotect(m_data, std::size_t(m_size), PROT_READ);
        return true;
    }

    const unsigned char *data() const { return m_data; }
    qint64 size() const { return m_size; }
    const QString &error() const { return m_error; }

private:
    static constexpr qint64 kZeroBlock = 64 * 1024;

    static bool allZero(const unsigned char *p, qint64 n)
    {
        return n == 0 || (p[0] == 0 && std::memcmp(p, p + 1, std::size_t(n - 1)) == 0);
    }

    bool changed(const QString &path)
    {
        m_error = tr("Cannot read %1: %2").arg(path, safeio::sourceChangedText());
        return false;
    }

    unsigned char *m_data = nullptr;
    qint64 m_size = 0;
    QString m_error;
};

}  // namespace

void setReadHookForTesting(std::function<void(qint64)> hook) { readHook() = std::move(hook); }

FindResult findLayout(const QString &path, const FindOptions &options)
{
    FileCopy copy;
    if (!copy.read(path)) {
        FindResult result;
        result.fileSize = copy.size();
        result.error = copy.error();
        return result;
    }
    return findLayoutInMemory(copy.data(), copy.size(), options);
}

// ---- second step ----------------------------------------------------------------

QString attributeRoleName(AttributeRole role)
{
    return role == AttributeRole::Normal ? QStringLiteral("Normal") : QStringLiteral("Texcoord");
}

std::vector<AttributeSuggestion> findAttributesInMemory(const unsigned char *data, qint64 size,
                                                        const VertexStream &positions, bool bigEndian)
{
    std::vector<AttributeSuggestion> found;
    const int posSize = 3 * elementWidth(positions.type);
    const int stride = positions.stride;
    if (data == nullptr || positions.count <= 0 || stride <= posSize || stride > kMaxStride)
        return found;
    const qint64 samples = std::min<qint64>(positions.count, 4096);
    const qint64 every = std::max<qint64>(1, positions.count / samples);

    // Offsets relative to the position, inside one stride, not overlapping it.
    for (int offset = -(stride - posSize); offset < stride; ++offset) {
        if (offset > -1 && offset < posSize)
            continue;
        for (const AttributeLayout &t : kAttributeLayouts) {
            const int w = elementWidth(t.type);
            const int components = t.role == AttributeRole::Normal ? 3 : 2;
            const int bytes = w * components;
            // The attribute lies in the bytes beside the position.
            const bool after = offset >= posSize && offset + bytes <= stride;
            const bool before = offset < 0 && offset + bytes <= 0;
            if (!after && !before)
                continue;
            // An attribute before the position is the same column of bytes
            // as one `stride` further after it (an offset of -16 in a 36-byte
            // record is +20 of the record before): one row for both, the one
            // after the position, unless the file ends before the last
            // record's copy of it (the records end with the position).
            if (before && positions.address + (positions.count - 1) * stride + offset + stride + bytes <= size)
                continue;
            qint64 fit = 0, tried = 0;
            double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
            for (qint64 k = 0; k < positions.count; k += every) {
                const qint64 a = positions.address + k * stride + offset;
                if (a < 0 || a + bytes > size)
                    break;
                ++tried;
                double v[3] = {0, 0, 0};
                bool ok = true;
                for (int c = 0; c < components; ++c) {
                    bool plausible = false;
                    // Any finite value (a unit vector's components can be tiny).
                    v[c] = decodeComponent(data + a + c * w, t.type, bigEndian, plausible) * t.scale + t.bias;
                    ok = ok && std::isfinite(v[c]) && std::fabs(v[c]) <= 1e6;
                }
                if (!ok)
                    continue;
                if (t.role == AttributeRole::Normal) {
                    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                    const double tolerance = t.type == ElementType::Float ? 0.01 : 0.03;
                    if (std::fabs(len - 1) <= tolerance)
                        ++fit;
                } else if (std::fabs(v[0]) <= 4 && std::fabs(v[1]) <= 4) {
                    ++fit;
                    for (int c = 0; c < 2; ++c) {
                        lo[c] = std::min(lo[c], v[c]);
                        hi[c] = std::max(hi[c], v[c]);
                    }
                }
            }
            if (tried < 2)
                continue;
            double score = double(fit) / double(tried);
            if (t.role == AttributeRole::Texcoord && (hi[0] - lo[0] <= 1e-6 || hi[1] - lo[1] <= 1e-6))
                score = 0;  // constant coordinates are no texture mapping
            if (score < 0.9)
                continue;
            AttributeSuggestion s;
            s.role = t.role;
            s.offset = offset;
            s.address = positions.address + offset;
            s.type = t.type;
            s.score = score;
            found.push_back(s);
        }
    }
    // Wider elements first among equal fits; then drop suggestions that overlap
    // a better one of the same role.
    std::stable_sort(found.begin(), found.end(), [](const AttributeSuggestion &a, const AttributeSuggestion &b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.role != b.role)
            return a.role == AttributeRole::Normal;  // unit length is the sharper test
        return elementWidth(a.type) > elementWidth(b.type);
    });
    // Normals take their bytes first (unit length is the sharper test), then
    // texture coordinates take what is left.
    std::vector<AttributeSuggestion> kept;
    for (const AttributeRole role : {AttributeRole::Normal, AttributeRole::Texcoord}) {
        for (const AttributeSuggestion &s : found) {
            if (s.role != role)
                continue;
            const int bytes = elementWidth(s.type) * (s.role == AttributeRole::Normal ? 3 : 2);
            const bool overlaps = std::any_of(kept.begin(), kept.end(), [&](const AttributeSuggestion &k) {
                const int kb = elementWidth(k.type) * (k.role == AttributeRole::Normal ? 3 : 2);
                return s.offset < k.offset + kb && k.offset < s.offset + bytes;
            });
            if (!overlaps)
                kept.push_back(s);
        }
    }
    return kept;
}

std::vector<AttributeSuggestion> findAttributes(const QString &path, const VertexStream &positions, bool bigEndian,
                                                QString *error)
{
    FileCopy copy;
    if (!copy.read(path) || copy.size() == 0) {
        if (error)
            *error = copy.error().isEmpty() ? tr("%1 is empty.").arg(path) : copy.error();
        return {};
    }
    return findAttributesInMemory(copy.data(), copy.size(), positions, bigEndian);
}

// ---- reports ------------------------------------------------------------------

namespace {

void appendScore(std::string &out, double score)
{
    // Four decimals, locale-independent.
    numfmt::appendG(out, std::round(score * 10000.0) / 10000.0, 10);
}

// Writes a quoted JSON string, escaping quotes and backslashes only, so the text must hold no
// control characters. Working on UTF-8 bytes is fine here, because no byte of a multi-byte
// character equals either of the two.
void appendString(std::string &out, const QString &text)
{
    out += '"';
    for (const char c : text.toStdString()) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

// The number of the enumerator selects the name, so the name lists must follow the numbering of
// the enums.
QString encodingName(PolygonEncoding encoding) { return polygonEncodingNames().value(int(encoding)); }
QString indexName(IndexType type) { return indexTypeNames().value(int(type)); }

}  // namespace

namespace {

// The first `n` suggestions that refer to listed streams only.
std::vector<const MeshSuggestion *> listedMeshes(const FindResult &result, std::size_t n)
{
    std::vector<const MeshSuggestion *> listed;
    for (const MeshSuggestion &m : result.meshes) {
        if (listed.size() == n)
            break;
        if (std::size_t(m.vertexStream) < n && std::size_t(m.indexStream) < n)
            listed.push_back(&m);
    }
    return listed;
}

QString scoreText(double s)
{
    std::string text;
    appendScore(text, s);
    return QString::fromStdString(text);
}

}  // namespace

QString scoreCardText(const ScoreCard &card)
{
    QStringList terms;
    for (const ScoreTerm &t : card) {
        QString why = tr(t.why);
        if (why.contains(QLatin1String("%1")))
            why = why.arg(scoreText(t.value));
        if (why.contains(QLatin1String("%1")) || why.contains(QLatin1String("%2")))
            why = why.arg(QStringLiteral("0x") + QString::number(t.at, 16).toUpper());
        terms << QStringLiteral("%1 %2 (%3)").arg(tr(t.term), scoreText(t.factor), why);
    }
    return terms.join(QStringLiteral(" \u00D7 "));
}

QString layoutExplanation(const FindResult &result, int top)
{
    const std::size_t n = std::size_t(std::max(0, top));
    QString out = tr("Score cards (score = base \u00D7 factors):\n");
    for (std::size_t i = 0; i < std::min(n, result.vertexStreams.size()); ++i)
        out += QStringLiteral("  V%1 %2 = %3\n")
                   .arg(int(i))
                   .arg(scoreText(result.vertexStreams[i].score), scoreCardText(result.vertexStreams[i].card));
    for (std::size_t i = 0; i < std::min(n, result.indexStreams.size()); ++i)
        out += QStringLiteral("  I%1 %2 = %3\n")
                   .arg(int(i))
                   .arg(scoreText(result.indexStreams[i].score), scoreCardText(result.indexStreams[i].card));
    const std::vector<const MeshSuggestion *> meshes = listedMeshes(result, n);
    for (std::size_t i = 0; i < meshes.size(); ++i)
        out += QStringLiteral("  M%1 %2 = %3\n").arg(int(i)).arg(scoreText(meshes[i]->score), scoreCardText(meshes[i]->card));
    return out;
}

QString layoutJson(const FindResult &result, int top, bool explain)
{
    const std::size_t n = std::size_t(std::max(0, top));
    std::string out = "{\"vertexStreams\": [";
    // `"key": ` of a field, after a comma unless it opens its object.
    const auto key = [&out](const char *name, bool opens = false) -> std::string & {
        out += opens ? "{\"" : ", \"";
        out += name;
        out += "\": ";
        return out;
    };
    // The score card as [{"term", "factor", "why"}, ...].
    const auto card = [&](const ScoreCard &c) {
        if (!explain)
            return;
        key("card") += "[";
        for (std::size_t t = 0; t < c.size(); ++t) {
            out += t ? ", " : "";
            appendString(key("term", true), tr(c[t].term));
            appendScore(key("factor"), c[t].factor);
            appendString(key("why"), scoreCardText({c[t]}).section(QLatin1Char('('), 1).chopped(1));
            out += "}";
        }
        out += "]";
    };
    for (std::size_t i = 0; i < std::min(n, result.vertexStreams.size()); ++i) {
        const VertexStream &v = result.vertexStreams[i];
        out += i ? ", " : "";
        numfmt::appendInt(key("address", true), v.address);
        numfmt::appendInt(key("stride"), v.stride);
        appendString(key("type"), elementTypeName(v.type));
        numfmt::appendInt(key("count"), v.count);
        appendScore(key("score"), v.score);
        if (v.countField >= 0)
            numfmt::appendInt(key("countField"), v.countField);
        if (!v.frames.empty()) {
            key("frames") += "[";
            for (std::size_t f = 0; f < v.frames.size(); ++f) {
                out += f ? ", " : "";
                numfmt::appendInt(out, v.frames[f]);
            }
            out += "]";
        }
        card(v.card);
        out += "}";
    }
    out += "], \"indexStreams\": [";
    for (std::size_t i = 0; i < std::min(n, result.indexStreams.size()); ++i) {
        const IndexStream &s = result.indexStreams[i];
        out += i ? ", " : "";
        numfmt::appendInt(key("address", true), s.address);
        appendString(key("type"), indexName(s.type));
        appendString(key("encoding"), encodingName(s.encoding));
        key("excessBytes") += "[";
        for (int e = 0; e < 3; ++e) {
            out += e ? ", " : "";
            numfmt::appendInt(out, s.excessBytes[std::size_t(e)]);
        }
        out += "]";
        numfmt::appendInt(key("indexCount"), s.indexCount);
        numfmt::appendInt(key("maxIndex"), s.maxIndex);
        appendScore(key("score"), s.score);
        if (s.countField >= 0)
            numfmt::appendInt(key("countField"), s.countField);
        card(s.card);
        out += "}";
    }
    out += "], \"meshes\": [";
    // Suggestions refer to the listed streams only.
    const std::vector<const MeshSuggestion *> meshes = listedMeshes(result, n);
    for (std::size_t written = 0; written < meshes.size(); ++written) {
        const MeshSuggestion &m = *meshes[written];
        out += written ? ", " : "";
        numfmt::appendInt(key("vertexStream", true), m.vertexStream);
        numfmt::appendInt(key("indexStream"), m.indexStream);
        appendScore(key("score"), m.score);
        if (!m.attributes.empty()) {
            key("attributes") += "[";
            for (std::size_t a = 0; a < m.attributes.size(); ++a) {
                const AttributeSuggestion &s = m.attributes[a];
                out += a ? ", " : "";
                appendString(key("role", true), attributeRoleName(s.role));
                numfmt::appendInt(key("address"), s.address);
                numfmt::appendInt(key("stride"), s.stride);
                appendString(key("type"), elementTypeName(s.type));
                appendScore(key("score"), s.score);
                out += "}";
            }
            out += "]";
        }
        card(m.card);
        out += "}";
    }
    out += "]}\n";
    return QString::fromStdString(out);
}

QString layoutTable(const FindResult &result, int top)
{
    const std::size_t n = std::size_t(std::max(0, top));
    const auto hex = [](qint64 v) { return QStringLiteral("0x") + QString::number(v, 16).toUpper(); };
    QString out;
    out += tr("Vertex streams (%1 to %2):\n").arg(hex(result.start), hex(result.end));
    out += QStringLiteral("  #   %1 %2 %3 %4 %5\n")
               .arg(tr("address"), -12)
               .arg(tr("stride"), 6)
               .arg(tr("type"), -10)
               .arg(tr("count"), 10)
               .arg(tr("score"), 8);
    for (std::size_t i = 0; i < std::min(n, result.vertexStreams.size()); ++i) {
        const VertexStream &v = result.vertexStreams[i];
        out += QStringLiteral("  %1 %2 %3 %4 %5 %6\n")
                   .arg(int(i), -3)
                   .arg(hex(v.address), -12)
                   .arg(v.stride, 6)
                   .arg(elementTypeName(v.type), -10)
                   .arg(v.count, 10)
                   .arg(scoreText(v.score), 8);
        if (!v.frames.empty()) {
            // The further frames, the first few by address.
            constexpr std::size_t kShown = 6;
            QStringList shown;
            for (std::size_t f = 0; f < std::min(kShown, v.frames.size()); ++f)
                shown << hex(v.frames[f]);
            if (v.frames.size() > kShown)
                shown << QStringLiteral("\u2026");
            const QString list = shown.join(QStringLiteral(", "));
            out += v.frames.size() == 1 ? tr("      1 further frame: %1\n").arg(list)
                                        : tr("      %1 further frames: %2\n").arg(v.frames.size()).arg(list);
        }
    }
    out += tr("Index streams:\n");
    out += QStringLiteral("  #   %1 %2 %3 %4 %5 %6 %7\n")
               .arg(tr("address"), -12)
               .arg(tr("type"), -7)
               .arg(tr("encoding"), -24)
               .arg(tr("excess"), -9)
               .arg(tr("indices"), 10)
               .arg(tr("max"), 8)
               .arg(tr("score"), 8);
    for (std::size_t i = 0; i < std::min(n, result.indexStreams.size()); ++i) {
        const IndexStream &s = result.indexStreams[i];
        QString encoding = encodingName(s.encoding);
        if (s.restart)
            encoding += tr(" (restart)");
        out += QStringLiteral("  %1 %2 %3 %4 %5 %6 %7 %8\n")
                   .arg(int(i), -3)
                   .arg(hex(s.address), -12)
                   .arg(indexName(s.type), -7)
                   .arg(encoding, -24)
                   .arg(QStringLiteral("%1,%2,%3").arg(s.excessBytes[0]).arg(s.excessBytes[1]).arg(s.excessBytes[2]),
                        -9)
                   .arg(s.indexCount, 10)
                   .arg(s.maxIndex, 8)
                   .arg(scoreText(s.score), 8);
    }
    out += tr("Meshes (vertex stream, index stream):\n");
    const std::vector<const MeshSuggestion *> meshes = listedMeshes(result, n);
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        out += QStringLiteral("  %1 %2 %3 %4\n")
                   .arg(int(i), -3)
                   .arg(meshes[i]->vertexStream, 4)
                   .arg(meshes[i]->indexStream, 4)
                   .arg(scoreText(meshes[i]->score), 8);
        // Its other attributes, one line each under the row.
        for (const AttributeSuggestion &a : meshes[i]->attributes)
            out += tr("      %1 at %2, stride %3, %4%5\n")
                       .arg(attributeRoleName(a.role), hex(a.address))
                       .arg(a.stride)
                       .arg(elementTypeName(a.type),
                            a.separate ? tr(" (an array of its own)") : tr(" (in the record)"));
    }
    return out;
}

}  // namespace find
