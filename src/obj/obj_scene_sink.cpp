#include "obj/obj_scene_sink.h"

#include "common/number_format.h"
#include "common/ordered_chunks.h"
#include "common/safe_output.h"
#include "fbx/fbx_matrix.h"
#include "gltf/gltf_geometry.h"
#include "scene/corner_split.h"

#include <zlib.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace Obj {

namespace {

// The keywords of the roles OBJ carries beside the positions.
const char *const kTexcoordKeyword = roleInfo(AttributeRole::Texcoord).ObjKeyword;
const char *const kNormalKeyword = roleInfo(AttributeRole::Normal).ObjKeyword;

using Scene::release;

QString tr(const char *text) { return QCoreApplication::translate("ObjSceneSink", text); }

// Vertices (or corners) per chunk formatted on one thread.
constexpr std::size_t kChunkItems = 8192;
// The longest "v" line: six numbers with their spaces, the letter, the end.
constexpr std::size_t kVertexLineBytes = 2 + 6 * (1 + numfmt::kMaxFloatLength) + 8;
// One corner " v/vt/vn" of 64-bit indices.
constexpr std::size_t kCornerBytes = 1 + 3 * 20 + 2;
// What the pending text gathers before it goes to the file.
constexpr std::size_t kPendingBytes = std::size_t(1) << 20;
// The lines of an .obj searched for its mtllib statement.
constexpr int kHeaderLines = 8;

float safeFloat(double v)
{
    if (!std::isfinite(v))
        return 0.0f;
    constexpr double kMax = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(v, -kMax, kMax));
}

char *putFloat(char *p, double v)
{
    *p++ = ' ';
    return numfmt::formatShortestFloat(p, safeFloat(v));
}

// `name` as one OBJ word (see the header); `fallback` when nothing is left.
std::string oneWord(const QString &name, const std::string &fallback)
{
    std::string word = name.toUtf8().toStdString();
    for (char &c : word) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F || c == '#')
            c = '_';
    }
    if (word.size() > static_cast<std::size_t>(kMaxNameBytes)) {
        std::size_t cut = static_cast<std::size_t>(kMaxNameBytes);
        while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80)
            --cut;  // not inside a UTF-8 sequence
        word.resize(cut);
    }
    return word.empty() ? fallback : word;
}

// Names made unique within one file with the first free suffix _2, _3, ...
class UniqueNames {
public:
    std::string take(const std::string &base)
    {
        std::string name = base;
        for (int k = 2; !m_used.insert(name).second; ++k)
            name = base + '_' + std::to_string(k);
        return name;
    }

private:
    std::set<std::string> m_used;
};

// A texture path as an MTL statement's argument: relative to the folder of
// the .obj, "/" separated, "./" before a name that would read as an option;
// empty when it holds a line break or another control character.
std::string texturePath(const QDir &folder, const QString &absolute)
{
    QString relative = QDir::fromNativeSeparators(folder.relativeFilePath(absolute));
    if (relative.startsWith(QLatin1Char('-')))
        relative.prepend(QStringLiteral("./"));
    const std::string bytes = relative.toUtf8().toStdString();
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return std::string();
    return bytes;
}

// How the corners of a face name their texture coordinate and normal (OBJ's
// separate indices): not at all, or through the attribute's mapping (per
// vertex, per corner or indexed per corner), counted from the file's number
// of the mesh's first value.
struct CornerIndex {
    const Scene::AttributeMap *map = nullptr;  // null: the corners name none
    std::int64_t first = 1;

    bool used() const { return map != nullptr; }
    std::int64_t of(std::int32_t vertex, std::int64_t corner) const
    {
        return first + static_cast<std::int64_t>(map->valueOf(static_cast<std::size_t>(corner), vertex));
    }
};

// The mesh's placement applied to points and normals.
struct Placement {
    bool identity = true;
    bool mirrors = false;
    CompactFbxBuilder::Matrix4 m{};
    CompactFbxBuilder::Matrix4 inverse{};

    explicit Placement(const Scene::Mesh &mesh)
    {
        identity = mesh.Translation == Scene::Vector3{0, 0, 0} && mesh.Rotation == Scene::Vector3{0, 0, 0} &&
                   mesh.Scaling == Scene::Vector3{1, 1, 1};
        if (identity)
            return;
        m = CompactFbxBuilder::composeNodeMatrix(mesh.Translation, mesh.Rotation, mesh.Scaling);
        inverse = CompactFbxBuilder::invertNodeMatrix(m);
        const double det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                           m[2] * (m[4] * m[9] - m[5] * m[8]);
        mirrors = det < 0;
    }
    void point(const double *in, double *out) const
    {
        if (identity) {
            std::copy(in, in + 3, out);
            return;
        }
        for (int c = 0; c < 3; ++c)
            out[c] = in[0] * m[c] + in[1] * m[4 + c] + in[2] * m[8 + c] + m[12 + c];
    }
    // By the inverse transpose, made unit length (a zero normal stays zero).
    void normal(const double *in, double *out) const
    {
        if (identity)
            std::copy(in, in + 3, out);
        else
            for (int c = 0; c < 3; ++c)
                out[c] = in[0] * inverse[4 * c] + in[1] * inverse[4 * c + 1] + in[2] * inverse[4 * c + 2];
        const double length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
        if (length > 0 && std::isfinite(length))
            for (int c = 0; c < 3; ++c)
                out[c] /= length;
    }
};

}  // namespace

struct ObjSceneSink::Impl {
    QString path;
    QStringList inputs;
    unsigned threads = 0;
    QString error;
    bool begun = false;
    bool failed = false;

    std::unique_ptr<safeio::SafeOutput> obj;
    std::unique_ptr<safeio::SafeOutput> library;  // null when the .obj is a device or pipe
    QString folder;  // where the .obj and its library are committed
    QString libraryName;
    QStringList refused;  // the inputs and the textures
    std::string pending;

    Scene::SceneInfo info;
    std::vector<std::string> materialNames;
    std::size_t longestMaterialName = 0;
    UniqueNames meshNames;
    // Elements written so far: the next one's number is this plus one.
    std::int64_t positions = 0, uvs = 0, normals = 0;

    bool fail(const QString &message)
    {
        if (!failed)
            error = message;
        failed = true;
        if (obj)
            obj->cancel();
        if (library)
            library->cancel();
        return false;
    }
    bool failWrite() { return fail(obj->errorString()); }

    void put(std::string_view text)
    {
        pending.append(text);
        if (pending.size() >= kPendingBytes)
            flush();
    }
    bool flush()
    {
        if (!pending.empty() && !obj->write(pending.data(), static_cast<qint64>(pending.size())))
            return false;
        pending.clear();
        return !obj->failed();
    }

    // `count` items formatted a chunk at a time, on several threads, by
    // `format(begin, end, out)` for the items [begin, end) (it returns the
    // end of what it wrote: at most `itemBytes` per item plus `extraBytes`),
    // and written in order.
    template <typename Format>
    bool writeChunks(std::size_t count, std::size_t itemBytes, std::size_t extraBytes, Format format)
    {
        if (count == 0)
            return true;
        if (!flush())
            return false;
        const std::size_t chunks = (count + kChunkItems - 1) / kChunkItems;
        const std::size_t chunkBytes = std::min(count, kChunkItems) * itemBytes + extraBytes;
        bool ok = true;
        ordered::produceInOrder(
            chunks, chunkBytes, threads,
            [&](std::size_t chunk, char *buffer) {
                return format(chunk * kChunkItems, std::min(count, (chunk + 1) * kChunkItems), buffer);
            },
            [&](std::string_view bytes) {
                ok = ok && obj->write(bytes.data(), static_cast<qint64>(bytes.size()));
            });
        return ok;
    }
    // The same, one line per item by `line(item, out)`.
    template <typename Line>
    bool writeLines(std::size_t count, std::size_t lineBytes, Line line)
    {
        return writeChunks(count, lineBytes, 0, [&](std::size_t begin, std::size_t end, char *out) {
            for (std::size_t i = begin; i < end; ++i)
                out = line(i, out);
            return out;
        });
    }

    bool begin(const Scene::SceneInfo &sceneInfo);
    std::string libraryText() const;
    void removeStaleLibraries();
    bool streamMesh(Scene::Mesh &mesh, Scene::MeshArrays &arrays);
    bool writeFaces(const Scene::Mesh &mesh, const Placement &placement, const CornerIndex &uv,
                    const CornerIndex &normal);
    bool finish();
};

ObjSceneSink::ObjSceneSink(const QString &path) : d(std::make_unique<Impl>())
{
    d->path = path;
}

ObjSceneSink::~ObjSceneSink() = default;

void ObjSceneSink::setInputs(const QStringList &inputs) { d->inputs = inputs; }
void ObjSceneSink::setThreads(unsigned threads) { d->threads = threads; }
QString ObjSceneSink::errorString() const { return d->error; }

QString ObjSceneSink::libraryPathOf(const QString &objPath)
{
    QFile file(objPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    for (int line = 0; line < kHeaderLines && !file.atEnd(); ++line) {
        const QByteArray text = file.readLine(4096).trimmed();
        if (text.startsWith("mtllib "))
            return QFileInfo(objPath).absoluteDir().filePath(QString::fromUtf8(text.mid(7)));
    }
    return QString();
}

bool ObjSceneSink::begin(const Scene::SceneInfo &info) { return d->begin(info); }
bool ObjSceneSink::mesh(Scene::Mesh &mesh)
{
    Scene::HeldArrays held;
    return d->streamMesh(mesh, held);
}
bool ObjSceneSink::streamMesh(Scene::Mesh &mesh, Scene::MeshArrays &arrays) { return d->streamMesh(mesh, arrays); }
bool ObjSceneSink::finish() { return d->finish(); }

bool ObjSceneSink::Impl::begin(const Scene::SceneInfo &sceneInfo)
{
    if (begun || failed)
        return fail(tr("the export was already started"));
    begun = true;
    info = sceneInfo;
    refused = inputs;
    for (const Scene::Material &material : info.Materials)
        for (const std::optional<Scene::Texture> &map : {material.DiffuseMap, material.NormalMap})
            if (map && !map->AbsolutePath.isEmpty())
                refused << map->AbsolutePath;

    obj = std::make_unique<safeio::SafeOutput>();
    if (!obj->open(path, refused))
        return fail(obj->errorString());

    UniqueNames names;
    materialNames.clear();
    for (std::size_t i = 0; i < info.Materials.size(); ++i) {
        materialNames.push_back(names.take(oneWord(info.Materials[i].Name, "material_" + std::to_string(i))));
        longestMaterialName = std::max(longestMaterialName, materialNames.back().size());
    }
    put("# Quarrion OBJ\n");
    if (!obj->isDirect()) {
        // The library lies beside the .obj, named for its content
        // ("scene.1f2e3d4c5b6a7988.mtl"): a new library never replaces the
        // one the old .obj names, so the old pair stays whole until the new
        // .obj replaces the old one in one step, and only then is the old
        // library removed. Whenever the process ends, the .obj on disk and
        // the library it names belong together.
        const std::string text = libraryText();
        const auto *bytes = reinterpret_cast<const Bytef *>(text.data());
        const auto size = static_cast<uInt>(text.size());
        libraryName = safeio::taggedSideFileBase(path) + QLatin1Char('.') +
                      QStringLiteral("%1%2")
                          .arg(crc32(0L, bytes, size), 8, 16, QLatin1Char('0'))
                          .arg(adler32(1L, bytes, size), 8, 16, QLatin1Char('0')) +
                      QStringLiteral(".mtl");
        // Beside the file the .obj is committed to (a link's target).
        folder = QFileInfo(safeio::resolvedOutputPath(path)).absolutePath();
        const QString libraryPath = QDir(folder).filePath(libraryName);
        library = std::make_unique<safeio::SafeOutput>();
        if (!library->open(libraryPath, refused))
            return fail(library->errorString());
        if (!library->write(text.data(), static_cast<qint64>(text.size())))
            return fail(library->errorString());
        put("mtllib ");
        put(libraryName.toUtf8().toStdString());
        put("\n");
    }
    return flush() || failWrite();
}

std::string ObjSceneSink::Impl::libraryText() const
{
    const QDir objFolder = QFileInfo(path).absoluteDir();
    std::string text = "# Quarrion material library\n";
    char number[numfmt::kMaxFloatLength + 1];
    const auto color = [&](const Scene::Vector3 &rgb) {
        for (const double c : rgb) {
            text += ' ';
            text.append(number, numfmt::formatShortestFloat(number, std::isfinite(c) ? float(std::clamp(c, 0.0, 1.0)) : 0.0f));
        }
        text += '\n';
    };
    for (std::size_t i = 0; i < info.Materials.size(); ++i) {
        const Scene::Material &material = info.Materials[i];
        text += "\nnewmtl " + materialNames[i] + "\nKa 0 0 0\nKd";
        color(material.Color);
        text += "Ks 0 0 0\nd 1\nillum 1\n";
        const auto map = [&](const char *statement, const std::optional<Scene::Texture> &texture) {
            if (!texture || texture->AbsolutePath.isEmpty())
                return;
            const std::string file = texturePath(objFolder, texture->AbsolutePath);
            if (!file.empty())
                text += std::string(statement) + ' ' + file + '\n';
        };
        map("map_Kd", material.DiffuseMap);
        map("norm", material.NormalMap);
    }
    return text;
}

bool ObjSceneSink::Impl::streamMesh(Scene::Mesh &mesh, Scene::MeshArrays &arrays)
{
    if (!begun || failed)
        return fail(tr("the export was not started"));
    using Scene::MeshPart;
    const std::string name = meshNames.take(oneWord(mesh.Name, "mesh_" + std::to_string(mesh.Index)));
    put("o " + name + "\n");
    const Placement placement(mesh);

    // Positions, with the colours on the same lines (colours stored per
    // corner have no place there).
    arrays.load(mesh, MeshPart::Positions);
    const std::size_t n = mesh.vertexCount();
    arrays.load(mesh, MeshPart::Colors);
    if (!mesh.ColorsMap.perVertex() || mesh.Colors.size() != 4 * n)
        release(mesh.Colors);
    const double *p = mesh.Positions.data();
    const double *colors = mesh.Colors.empty() ? nullptr : mesh.Colors.data();
    if (!writeLines(n, kVertexLineBytes, [&](std::size_t v, char *out) {
            double placed[3];
            placement.point(p + 3 * v, placed);
            *out++ = 'v';
            for (const double c : placed)
                out = putFloat(out, c);
            if (colors)
                for (std::size_t k = 0; k < 3; ++k)
                    out = putFloat(out, std::clamp(colors[4 * v + k], 0.0, 1.0));
            *out++ = '\n';
            return out;
        }))
        return failWrite();
    release(mesh.Positions);
    release(mesh.Colors);

    arrays.load(mesh, MeshPart::Faces);
    bool badRange = false;
    if (const std::optional<std::int64_t> index = Gltf::firstIndexOutOfRange(mesh, n, &badRange))
        return fail(tr("mesh %1 (%2) has the polygon vertex index %3, outside its %4 vertices")
                        .arg(mesh.Index)
                        .arg(mesh.Name)
                        .arg(*index)
                        .arg(n));
    if (badRange)
        return fail(tr("mesh %1 (%2) has malformed polygon ranges").arg(mesh.Index).arg(mesh.Name));
    const std::size_t corners = mesh.FaceVertices.size();
    // An attribute's values as lines, when they fit its mapping (else it is
    // left out, as no corner could name them all); how the corners name them.
    const auto writeValues = [&](std::vector<double> &values, std::size_t components, const Scene::AttributeMap &map,
                                 std::int64_t &written, CornerIndex &index, const char *keyword, auto value) {
        if (n == 0 || values.empty() || !Scene::valuesFitMapping(values, components, map, corners, n))
            return true;
        const std::size_t count = values.size() / components;
        index = {&map, written + 1};
        const double *data = values.data();
        const bool ok = writeLines(count, kVertexLineBytes, [&](std::size_t i, char *out) {
            std::memcpy(out, keyword, 2);
            out += 2;
            return value(data + components * i, out);
        });
        written += static_cast<std::int64_t>(count);
        return ok;
    };

    // The first UV set, V as decoded.
    CornerIndex uv;
    if (!mesh.UVSets.empty()) {
        arrays.load(mesh, MeshPart::UVSet, 0);
        Scene::UVSet &set = mesh.UVSets.front();
        if (!writeValues(set.Values, 2, set.Map, uvs, uv, kTexcoordKeyword, [](const double *t, char *out) {
                out = putFloat(out, t[0]);
                out = putFloat(out, t[1]);
                *out++ = '\n';
                return out;
            }))
            return failWrite();
        for (Scene::UVSet &other : mesh.UVSets)
            release(other.Values);
    }

    CornerIndex normal;
    arrays.load(mesh, MeshPart::Normals);
    if (!writeValues(mesh.Normals, 3, mesh.NormalsMap, normals, normal, kNormalKeyword, [&](const double *v, char *out) {
            double placed[3];
            placement.normal(v, placed);
            for (const double c : placed)
                out = putFloat(out, c);
            *out++ = '\n';
            return out;
        }))
        return failWrite();
    release(mesh.Normals);

    if (mesh.polygonCount() > 0) {
        arrays.load(mesh, MeshPart::Materials);
        if (!writeFaces(mesh, placement, uv, normal))
            return failWrite();
    }
    release(mesh.FaceStarts);
    release(mesh.FaceVertices);
    release(mesh.FaceMaterials);
    for (Scene::UVSet &set : mesh.UVSets)
        release(set.Map.Indices);
    release(mesh.NormalsMap.Indices);
    positions += static_cast<std::int64_t>(n);
    return flush() || failWrite();
}

bool ObjSceneSink::Impl::writeFaces(const Scene::Mesh &mesh, const Placement &placement, const CornerIndex &uv,
                                    const CornerIndex &normal)
{
    // The corners [first, last) of FaceVertices are cut into chunks; a face
    // may run over from one chunk into the next.
    const std::size_t faces = mesh.polygonCount();
    const std::int64_t first = mesh.faceStart(0);
    const std::int64_t last = mesh.faceEnd(faces - 1);
    if (last <= first)
        return true;
    const std::size_t corners = static_cast<std::size_t>(last - first);
    const auto faceOf = [&](std::int64_t corner) -> std::size_t {
        if (mesh.FaceSize > 0)
            return static_cast<std::size_t>(corner / mesh.FaceSize);
        // The last face starting at or before `corner` (empty faces skipped).
        const auto after = std::upper_bound(mesh.FaceStarts.begin(), mesh.FaceStarts.end() - 1, corner);
        return static_cast<std::size_t>(after - mesh.FaceStarts.begin()) - 1;
    };
    const auto material = [&](std::size_t f) -> std::int32_t {
        const std::int32_t m = mesh.faceMaterial(f);
        return m >= 0 && static_cast<std::size_t>(m) < materialNames.size() ? m : -1;
    };
    const std::int64_t vertexBase = positions + 1;
    const bool reverse = placement.mirrors;
    const std::int32_t *vertices = mesh.FaceVertices.data();
    // Per chunk at most one "usemtl" line and the "f" and line end for every
    // third corner, the longest name in each.
    const std::size_t faceBytes = 3 + 8 + longestMaterialName;
    return writeChunks(corners, kCornerBytes, (kChunkItems / 3 + 2) * faceBytes,
                       [&](std::size_t begin, std::size_t stop, char *out) {
        std::size_t f = faceOf(first + static_cast<std::int64_t>(begin));
        for (std::size_t i = begin; i < stop; ++i) {
            const std::int64_t corner = first + static_cast<std::int64_t>(i);
            while (corner >= mesh.faceEnd(f))
                ++f;
            const std::int64_t start = mesh.faceStart(f), end = mesh.faceEnd(f);
            if (end - start < 3)
                continue;
            if (corner == start) {
                // A material line where the material changes, and after a
                // face left out (which may have hidden a change).
                const std::int32_t m = material(f);
                if (m >= 0 && (f == 0 || material(f - 1) != m || mesh.faceSize(f - 1) < 3)) {
                    std::memcpy(out, "usemtl ", 7);
                    out += 7;
                    const std::string &word = materialNames[static_cast<std::size_t>(m)];
                    std::memcpy(out, word.data(), word.size());
                    out += word.size();
                    *out++ = '\n';
                }
                *out++ = 'f';
            }
            // A mirroring placement turns the face over: its corners go the
            // other way round.
            const std::int64_t at = reverse ? start + (end - 1 - corner) : corner;
            const std::int32_t vertex = vertices[at];
            const std::int64_t number = vertexBase + vertex;
            *out++ = ' ';
            char *const digits = out;
            out = numfmt::formatInt(out, number);
            const std::size_t length = static_cast<std::size_t>(out - digits);
            // The same number again (vt and vn counted alike) is copied: 16
            // bytes at once (a fixed size is a few moves, not a call; the
            // bytes past the number are overwritten next, and a corner has
            // room for three 20-digit numbers).
            const auto put = [&](std::int64_t index) {
                if (index == number && length <= 16) {
                    std::memmove(out, digits, 16);
                    out += length;
                } else {
                    out = numfmt::formatInt(out, index);
                }
            };
            if (uv.used() || normal.used()) {
                *out++ = '/';
                if (uv.used())
                    put(uv.of(vertex, at));
                if (normal.used()) {
                    *out++ = '/';
                    put(normal.of(vertex, at));
                }
            }
            if (corner == end - 1)
                *out++ = '\n';
        }
        return out;
    });
}

bool ObjSceneSink::Impl::finish()
{
    if (!begun || failed)
        return fail(error.isEmpty() ? tr("the export was not started") : error);
    if (!flush())
        return failWrite();
    if (!library)
        return obj->commit() || failWrite();

    // The library goes in first; a library of this very content may be
    // there already (the same export again): it is replaced by the same
    // bytes and must stay.
    const QString libraryPath = QDir(folder).filePath(libraryName);
    const bool existed = QFileInfo::exists(libraryPath);
    if (!library->commit())
        return fail(library->errorString());
    if (!obj->commit()) {
        if (!existed)
            QFile::remove(libraryPath);
        return failWrite();
    }
    removeStaleLibraries();
    return true;
}

void ObjSceneSink::Impl::removeStaleLibraries()
{
    // Earlier libraries of this output: the one the old .obj named, and any
    // an export that was killed between its two commits left behind. Only
    // names this writer makes, and never one of the export's inputs.
    const QString base = safeio::taggedSideFileBase(path);
    const QDir dir(folder);
    for (const QString &name : dir.entryList({base + QStringLiteral(".*.mtl")}, QDir::Files | QDir::Hidden)) {
        if (name == libraryName || !safeio::isTaggedSideFileName(name, base, QLatin1String(".mtl")))
            continue;
        const QString stale = dir.filePath(name);
        if (safeio::outputOverInputReason(stale, refused).isEmpty())
            QFile::remove(stale);
    }
}

}  // namespace Obj
