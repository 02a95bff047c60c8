// Layout finder on real model files: the hit rate per format.
//
//   bench_find_real [--root DIR] [--per-format N] [--threads N] [--verbose]
//
// Looks under DIR (default /usr/share/games, where Debian's game data
// packages put their files) for model files of publicly documented formats,
// loose or inside the zip archives (.pk3) the games ship: MD3 (int16
// positions at stride 8, several surfaces, animation frames one after
// another), IQM (separate float arrays, one 32-bit triangle list) and MDL
// (byte positions at stride 4, triangles of four 32-bit words). A small
// reader of each format computes the true position and index streams; the
// finder then runs on the file's bytes, and a stream counts as found when it
// ranks within the first 4 + (number of meshes) of its list with its exact
// address, stride, type and count. For one-mesh files the benchmark also
// counts whether the pair is the first mesh suggestion and, where the format
// says where they lie (IQM), whether that suggestion lists the mesh's
// normal and texture coordinate arrays. Every miss is printed
// with why: where the stream ranks, a listed stream of its start with another
// count ("wrong count"), a listed reading that overlaps it at another address
// ("shifted", by how many bytes), or nothing of it ("absent").
//
// The files are not part of the project: without them the benchmark says
// so and exits 0. Not run by the tests.
#include "find/layout_finder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// ---- little readers -------------------------------------------------------------

struct Bytes {
    const unsigned char *data;
    qint64 size;

    bool has(qint64 at, qint64 n) const { return at >= 0 && n >= 0 && at <= size && n <= size - at; }
    std::optional<std::uint32_t> u32(qint64 at) const
    {
        if (!has(at, 4))
            return std::nullopt;
        return std::uint32_t(data[at]) | std::uint32_t(data[at + 1]) << 8 | std::uint32_t(data[at + 2]) << 16 |
               std::uint32_t(data[at + 3]) << 24;
    }
    std::optional<std::int32_t> i32(qint64 at) const
    {
        const auto v = u32(at);
        if (!v)
            return std::nullopt;
        return std::int32_t(*v);
    }
    std::optional<std::uint16_t> u16(qint64 at) const
    {
        if (!has(at, 2))
            return std::nullopt;
        return std::uint16_t(data[at] | data[at + 1] << 8);
    }
};

// The members of a zip archive whose names end in one of `suffixes`
// (stored or deflated), by name.
std::vector<std::pair<QString, QByteArray>> zipMembers(const QByteArray &archive, const std::set<QString> &suffixes)
{
    std::vector<std::pair<QString, QByteArray>> out;
    const Bytes b{reinterpret_cast<const unsigned char *>(archive.constData()), archive.size()};
    // End of central directory: the last "PK\5\6" within the last 64 KiB + 22.
    qint64 eocd = -1;
    for (qint64 at = b.size - 22; at >= 0 && at >= b.size - 65557; --at) {
        if (b.u32(at) == 0x06054b50u) {
            eocd = at;
            break;
        }
    }
    if (eocd < 0)
        return out;
    const auto entries = b.u16(eocd + 10);
    const auto dirOffset = b.u32(eocd + 16);
    if (!entries || !dirOffset)
        return out;
    qint64 at = *dirOffset;
    for (int e = 0; e < *entries; ++e) {
        if (b.u32(at) != 0x02014b50u)
            break;
        const auto method = b.u16(at + 10);
        const auto compressed = b.u32(at + 20);
        const auto size = b.u32(at + 24);
        const auto nameLength = b.u16(at + 28);
        const auto extraLength = b.u16(at + 30);
        const auto commentLength = b.u16(at + 32);
        const auto local = b.u32(at + 42);
        if (!method || !compressed || !size || !nameLength || !extraLength || !commentLength || !local ||
            !b.has(at + 46, *nameLength))
            break;
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(b.data + at + 46), *nameLength);
        at += 46 + *nameLength + *extraLength + *commentLength;
        const QString suffix = name.section(QLatin1Char('.'), -1).toLower();
        if (!suffixes.count(suffix) || *size > (64u << 20))
            continue;
        const auto localName = b.u16(*local + 26);
        const auto localExtra = b.u16(*local + 28);
        if (b.u32(*local) != 0x04034b50u || !localName || !localExtra)
            continue;
        const qint64 begin = qint64(*local) + 30 + *localName + *localExtra;
        if (!b.has(begin, *compressed))
            continue;
        QByteArray member;
        if (*method == 0) {
            member = QByteArray(reinterpret_cast<const char *>(b.data + begin), int(*compressed));
        } else if (*method == 8) {
            member.resize(int(*size));
            z_stream z{};
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
                continue;
            z.next_in = const_cast<Bytef *>(b.data + begin);
            z.avail_in = *compressed;
            z.next_out = reinterpret_cast<Bytef *>(member.data());
            z.avail_out = *size;
            const int rc = inflate(&z, Z_FINISH);
            inflateEnd(&z);
            if (rc != Z_STREAM_END || z.total_out != *size)
                continue;
        } else {
            continue;
        }
        out.emplace_back(name, member);
    }
    return out;
}

// ---- the true streams of each format ----------------------------------------------

struct TruePositions {
    qint64 address;
    int stride;
    ElementType type;
    qint64 count;
};
struct TrueIndices {
    qint64 address;
    IndexType type;
    int padding;  // bytes after each triangle
    qint64 indexCount;
};
struct Truth {
    std::vector<TruePositions> positions;
    std::vector<TrueIndices> indices;
    int meshes = 0;
    // The first mesh's normal and texture coordinate arrays (-1: none known).
    qint64 normals = -1, texcoords = -1;
};

// MD3: a header of 108 bytes, then surfaces, each with its own header of 108
// bytes, its triangles (three int32 each), and num_frames arrays of
// num_verts vertices of int16 x, y, z and a packed normal (stride 8). The
// true position stream is the first frame's array.
std::optional<Truth> readMd3(const Bytes &b)
{
    if (!b.has(0, 108) || std::memcmp(b.data, "IDP3", 4) != 0 || b.i32(4) != 15)
        return std::nullopt;
    const int surfaces = *b.i32(84);
    qint64 at = *b.i32(100);
    if (surfaces <= 0 || surfaces > 64)
        return std::nullopt;
    Truth t;
    for (int s = 0; s < surfaces; ++s) {
        if (!b.has(at, 108) || std::memcmp(b.data + at, "IDP3", 4) != 0)
            return std::nullopt;
        const qint64 verts = *b.i32(at + 80);
        const qint64 triangles = *b.i32(at + 84);
        const qint64 ofsTriangles = *b.i32(at + 88);
        const qint64 ofsXyz = *b.i32(at + 100);
        const qint64 end = *b.i32(at + 104);
        if (verts <= 0 || triangles <= 0 || !b.has(at + ofsXyz, verts * 8) || !b.has(at + ofsTriangles, triangles * 12) ||
            end <= 0)
            return std::nullopt;
        t.positions.push_back({at + ofsXyz, 8, ElementType::Short, verts});
        t.indices.push_back({at + ofsTriangles, IndexType::INT32, 0, triangles * 3});
        ++t.meshes;
        at += end;
    }
    return t;
}

// IQM: a header of 124 bytes of uint32 fields; vertex arrays described by
// (type, flags, format, size, offset) records; the positions are the array of
// type 0 (float, 3 components); one triangle list of uint32 for all meshes.
std::optional<Truth> readIqm(const Bytes &b)
{
    if (!b.has(0, 124) || std::memcmp(b.data, "INTERQUAKEMODEL\0", 16) != 0 || b.u32(16) != 2u)
        return std::nullopt;
    const qint64 arrays = *b.u32(44);
    const qint64 vertexes = *b.u32(48);
    const qint64 ofsArrays = *b.u32(52);
    const qint64 triangles = *b.u32(56);
    const qint64 ofsTriangles = *b.u32(60);
    if (vertexes <= 0 || triangles <= 0 || !b.has(ofsTriangles, triangles * 12))
        return std::nullopt;
    Truth t;
    for (qint64 a = 0; a < arrays; ++a) {
        const qint64 r = ofsArrays + a * 20;
        if (!b.has(r, 20))
            return std::nullopt;
        if (*b.u32(r) == 0 && *b.u32(r + 8) == 7 && *b.u32(r + 12) == 3) {
            const qint64 offset = *b.u32(r + 16);
            if (!b.has(offset, vertexes * 12))
                return std::nullopt;
            t.positions.push_back({offset, 12, ElementType::Float, vertexes});
        }
        // Texture coordinates (type 1, two floats) and normals (type 2,
        // three floats), as arrays of their own.
        if (*b.u32(r) == 1 && *b.u32(r + 8) == 7 && *b.u32(r + 12) == 2)
            t.texcoords = *b.u32(r + 16);
        if (*b.u32(r) == 2 && *b.u32(r + 8) == 7 && *b.u32(r + 12) == 3)
            t.normals = *b.u32(r + 16);
    }
    if (t.positions.size() != 1)
        return std::nullopt;
    t.indices.push_back({ofsTriangles, IndexType::INT32, 0, triangles * 3});
    t.meshes = 1;
    return t;
}

// MDL (the 1996 format): a header of 84 bytes, the skins, the texture
// coordinates (three int32 per vertex), the triangles (int32 faces-front,
// then three int32 vertex numbers) and the frames; a simple frame holds its
// type, two packed bounds, a name of 16 bytes and num_verts vertices of
// three unsigned bytes and a normal number (stride 4).
std::optional<Truth> readMdl(const Bytes &b)
{
    if (!b.has(0, 84) || std::memcmp(b.data, "IDPO", 4) != 0 || b.i32(4) != 6)
        return std::nullopt;
    const qint64 skins = *b.i32(48);
    const qint64 width = *b.i32(52);
    const qint64 height = *b.i32(56);
    const qint64 verts = *b.i32(60);
    const qint64 triangles = *b.i32(64);
    const qint64 frames = *b.i32(68);
    if (skins < 0 || skins > 256 || width <= 0 || height <= 0 || width * height > (16 << 20) || verts <= 0 ||
        triangles <= 0 || frames <= 0)
        return std::nullopt;
    qint64 at = 84;
    for (qint64 s = 0; s < skins; ++s) {
        const auto group = b.i32(at);
        if (!group)
            return std::nullopt;
        if (*group == 0) {
            at += 4 + width * height;
        } else {
            const auto n = b.i32(at + 4);
            if (!n || *n <= 0 || *n > 1024)
                return std::nullopt;
            at += 8 + 4 * *n + *n * width * height;
        }
    }
    at += verts * 12;
    const qint64 trianglesAt = at;
    at += triangles * 16;
    if (b.i32(at) != 0 || !b.has(at, 28 + verts * 4))
        return std::nullopt;
    Truth t;
    t.positions.push_back({at + 28, 4, ElementType::Byte, verts});
    t.indices.push_back({trianglesAt + 4, IndexType::INT32, 4, triangles * 3});
    t.meshes = 1;
    return t;
}

struct Sample {
    QString format;
    QString name;
    QByteArray bytes;
    Truth truth;
};

std::optional<Truth> truthOf(const QString &format, const QByteArray &bytes)
{
    const Bytes b{reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size()};
    if (format == QLatin1String("md3"))
        return readMd3(b);
    if (format == QLatin1String("iqm"))
        return readIqm(b);
    if (format == QLatin1String("mdl"))
        return readMdl(b);
    return std::nullopt;
}

// Why a true stream is not a hit: where it ranks, or what the finder
// listed in its place (the same bytes at another count, a reading shifted
// against it, a piece of it), or that nothing of it is listed.
template <typename Listed, typename Exact, typename Same, typename Overlaps>
QString diagnose(const std::vector<Listed> &listed, std::size_t window, Exact exact, Same sameStart,
                 Overlaps overlaps, qint64 address)
{
    for (std::size_t i = 0; i < listed.size(); ++i)
        if (exact(listed[i]))
            return i < window ? QStringLiteral("hit %1").arg(i) : QStringLiteral("rank %1").arg(i);
    for (std::size_t i = 0; i < listed.size(); ++i)
        if (sameStart(listed[i]))
            return QStringLiteral("wrong count (rank %1: %2)").arg(i).arg(sameStart(listed[i]));
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const qint64 d = overlaps(listed[i]);
        if (d != 0)
            return QStringLiteral("shifted (rank %1: 0x%2, %3%4 bytes)")
                .arg(i)
                .arg(QString::number(listed[i].address, 16).toUpper())
                .arg(listed[i].address >= address ? QStringLiteral("+") : QString())
                .arg(listed[i].address - address);
    }
    return QStringLiteral("absent");
}

struct Tally {
    int files = 0;
    int positions = 0, positionHits = 0;
    int indices = 0, indexHits = 0;
    int oneMesh = 0, pairFirst = 0;
    int attributes = 0, attributeHits = 0;
    double seconds = 0, slowest = 0;
    qint64 bytes = 0;
};

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString root = QStringLiteral("/usr/share/games");
    int perFormat = 40;
    int threads = 0;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--root") == 0 && i + 1 < argc)
            root = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--per-format") == 0 && i + 1 < argc)
            perFormat = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc)
            threads = std::max(0, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--verbose") == 0)
            verbose = true;
    }
    const std::set<QString> formats{QStringLiteral("md3"), QStringLiteral("iqm"), QStringLiteral("mdl")};

    // Every model file, loose or archived, once by content, in name order.
    std::map<QString, std::vector<Sample>> byFormat;
    std::set<QByteArray> seen;
    const auto add = [&](const QString &name, const QByteArray &bytes) {
        const QString format = name.section(QLatin1Char('.'), -1).toLower();
        if (!formats.count(format))
            return;
        const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
        if (!seen.insert(hash).second)
            return;
        const std::optional<Truth> truth = truthOf(format, bytes);
        if (truth)
            byFormat[format].push_back({format, name, bytes, *truth});
    };
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    std::vector<QString> paths;
    while (it.hasNext())
        paths.push_back(it.next());
    std::sort(paths.begin(), paths.end());
    for (const QString &path : paths) {
        const QString suffix = path.section(QLatin1Char('.'), -1).toLower();
        if (suffix != QLatin1String("pk3") && !formats.count(suffix))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        if (suffix == QLatin1String("pk3")) {
            for (auto &member : zipMembers(bytes, formats))
                add(path + QLatin1Char(':') + member.first, member.second);
        } else {
            add(path, bytes);
        }
    }
    if (byFormat.empty()) {
        std::printf("no model files under %s: nothing to measure\n", qPrintable(root));
        return 0;
    }

    std::vector<std::string> rows;
    for (auto &entry : byFormat) {
        std::vector<Sample> &all = entry.second;
        std::sort(all.begin(), all.end(), [](const Sample &a, const Sample &b) { return a.name < b.name; });
        // An even spread over the name order.
        std::vector<const Sample *> chosen;
        const std::size_t n = std::min<std::size_t>(all.size(), std::size_t(perFormat));
        for (std::size_t i = 0; i < n; ++i)
            chosen.push_back(&all[i * all.size() / n]);
        Tally tally;
        std::vector<double> times;
        for (const Sample *s : chosen) {
            find::FindOptions options;
            options.threads = threads;
            options.top = 50;
            const auto t0 = std::chrono::steady_clock::now();
            const find::FindResult r = find::findLayoutInMemory(
                reinterpret_cast<const unsigned char *>(s->bytes.constData()), s->bytes.size(), options);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            times.push_back(seconds);
            ++tally.files;
            tally.bytes += s->bytes.size();
            const std::size_t window = std::size_t(4 + s->truth.meshes);
            std::vector<int> posRank, idxRank;
            std::vector<QString> posWhy, idxWhy;
            for (const TruePositions &p : s->truth.positions) {
                posWhy.push_back(diagnose(
                    r.vertexStreams, window,
                    [&](const find::VertexStream &v) {
                        return v.address == p.address && v.stride == p.stride && v.type == p.type && v.count == p.count;
                    },
                    [&](const find::VertexStream &v) {
                        return v.address == p.address && v.stride == p.stride && v.type == p.type ? v.count : 0;
                    },
                    [&](const find::VertexStream &v) -> qint64 {
                        const qint64 end = p.address + p.count * p.stride;
                        const bool inside = v.address < end && v.address + v.count * v.stride > p.address;
                        return inside && v.address != p.address ? v.address - p.address : 0;
                    },
                    p.address));
                int rank = -1;
                for (std::size_t i = 0; i < r.vertexStreams.size(); ++i) {
                    const find::VertexStream &v = r.vertexStreams[i];
                    if (v.address == p.address && v.stride == p.stride && v.type == p.type && v.count == p.count) {
                        rank = int(i);
                        break;
                    }
                }
                posRank.push_back(rank);
                ++tally.positions;
                tally.positionHits += rank >= 0 && std::size_t(rank) < window;
            }
            for (const TrueIndices &t : s->truth.indices) {
                idxWhy.push_back(diagnose(
                    r.indexStreams, window,
                    [&](const find::IndexStream &x) {
                        return x.address == t.address && x.type == t.type && x.encoding == PolygonEncoding::Triangle &&
                               x.excessBytes[2] == t.padding && x.indexCount == t.indexCount;
                    },
                    [&](const find::IndexStream &x) {
                        return x.address == t.address && x.type == t.type ? x.indexCount : 0;
                    },
                    [&](const find::IndexStream &x) -> qint64 {
                        const qint64 end = t.address + t.indexCount / 3 * (3 * indexTypeWidth(t.type) + t.padding);
                        const qint64 xEnd = x.address + x.indexCount * indexTypeWidth(x.type);
                        const bool inside = x.address < end && xEnd > t.address;
                        return inside && x.address != t.address ? x.address - t.address : 0;
                    },
                    t.address));
                int rank = -1;
                for (std::size_t i = 0; i < r.indexStreams.size(); ++i) {
                    const find::IndexStream &x = r.indexStreams[i];
                    if (x.address == t.address && x.type == t.type && x.encoding == PolygonEncoding::Triangle &&
                        x.excessBytes[2] == t.padding && x.indexCount == t.indexCount) {
                        rank = int(i);
                        break;
                    }
                }
                idxRank.push_back(rank);
                ++tally.indices;
                tally.indexHits += rank >= 0 && std::size_t(rank) < window;
            }
            bool first = false;
            if (s->truth.meshes == 1) {
                ++tally.oneMesh;
                first = !r.meshes.empty() && r.meshes.front().vertexStream == posRank.front() &&
                        r.meshes.front().indexStream == idxRank.front() && posRank.front() >= 0 &&
                        idxRank.front() >= 0;
                tally.pairFirst += first;
                // The true pair's normals and texture coordinates.
                if (first) {
                    const auto &listed = r.meshes.front().attributes;
                    for (const auto &[address, role] :
                         {std::pair{s->truth.normals, find::AttributeRole::Normal},
                          std::pair{s->truth.texcoords, find::AttributeRole::Texcoord}}) {
                        if (address < 0)
                            continue;
                        ++tally.attributes;
                        tally.attributeHits += std::any_of(listed.begin(), listed.end(), [&](const auto &a) {
                            return a.address == address && a.role == role;
                        });
                    }
                }
            }
            // Every miss says why; --verbose shows the hits too.
            const auto missed = [](const QString &why) { return !why.startsWith(QLatin1String("hit")); };
            const bool anyMiss = std::any_of(posWhy.begin(), posWhy.end(), missed) ||
                                 std::any_of(idxWhy.begin(), idxWhy.end(), missed) ||
                                 (s->truth.meshes == 1 && !first);
            if (verbose || anyMiss) {
                std::printf("  %s (%lld bytes, %d meshes, %.0f ms)\n", qPrintable(s->name),
                            static_cast<long long>(s->bytes.size()), s->truth.meshes, seconds * 1000);
                for (std::size_t m = 0; m < s->truth.positions.size(); ++m) {
                    const std::size_t k = std::min(m, s->truth.indices.size() - 1);
                    if (!verbose && !missed(posWhy[m]) && !missed(idxWhy[k]))
                        continue;
                    std::printf("    mesh %zu: positions 0x%llX x%lld %s; indices 0x%llX x%lld %s\n", m,
                                static_cast<long long>(s->truth.positions[m].address),
                                static_cast<long long>(s->truth.positions[m].count), qPrintable(posWhy[m]),
                                static_cast<long long>(s->truth.indices[k].address),
                                static_cast<long long>(s->truth.indices[k].indexCount), qPrintable(idxWhy[k]));
                }
                if (s->truth.meshes == 1 && !first && !r.meshes.empty())
                    std::printf("    first suggestion: V%d I%d\n", r.meshes.front().vertexStream,
                                r.meshes.front().indexStream);
            }
        }
        std::sort(times.begin(), times.end());
        const auto ratio = [](int hit, int of) { return QStringLiteral("%1/%2").arg(hit).arg(of); };
        char row[256];
        std::snprintf(row, sizeof row, "%-5s %6d %10s %10s %10s %10s %9.1f %9.1f\n", qPrintable(entry.first),
                      tally.files, qPrintable(ratio(tally.positionHits, tally.positions)),
                      qPrintable(ratio(tally.indexHits, tally.indices)), qPrintable(ratio(tally.pairFirst, tally.oneMesh)),
                      tally.attributes ? qPrintable(ratio(tally.attributeHits, tally.attributes)) : "-",
                      times[times.size() / 2] * 1000, times.back() * 1000);
        rows.push_back(row);
    }
    std::printf("%-5s %6s %10s %10s %10s %10s %9s %9s\n", "form", "files", "positions", "indices", "pair 1st",
                "attributes", "median ms", "max ms");
    for (const std::string &row : rows)
        std::printf("%s", row.c_str());
    return 0;
}
