#include "gltf/gltf_scene_sink.h"
#include "scene/corner_split.h"

#include "common/ordered_chunks.h"
#include "common/safe_output.h"

#include "fbx/fbx_matrix.h"
#include "gltf/gltf_buffer_output.h"
#include "gltf/gltf_geometry.h"
#include "gltf/image_probe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <tiny_gltf.h>
#include <zlib.h>
#ifdef QUARRION_HAVE_ISAL
#include <isa-l/crc64.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace Gltf {

namespace {

// The roles' glTF attribute names (the numbered ones without their number).
const std::string kPosition = roleInfo(AttributeRole::Position).GltfSemantic;
const std::string kNormal = roleInfo(AttributeRole::Normal).GltfSemantic;
const std::string kTangent = roleInfo(AttributeRole::Tangent).GltfSemantic;
const std::string kTexcoord = roleInfo(AttributeRole::Texcoord).GltfSemantic;
const std::string kColor = roleInfo(AttributeRole::Color).GltfSemantic;
const std::string kJoints = roleInfo(AttributeRole::BlendIndex).GltfSemantic;
const std::string kWeights = roleInfo(AttributeRole::BlendWeight).GltfSemantic;

}  // namespace

namespace {

using Scene::HeldArrays;
using Scene::release;

// Translations are looked up under this context name, so changing the string would detach the
// messages from their translations.
QString tr(const char *text) { return QCoreApplication::translate("GltfSceneSink", text); }

// The JSON serializer takes names as C strings, which would cut one at an
// embedded NUL. Names are handed to it with NUL as U+0001 'N' and U+0001 as
// U+0001 'S'; it escapes U+0001 as \u0001, and restoreNulls() turns the
// pairs back in the JSON text it wrote.
std::string utf8(const QString &s)
{
    const QByteArray bytes = s.toUtf8();
    std::string out;
    out.reserve(static_cast<std::size_t>(bytes.size()));
    for (const char c : bytes) {
        if (c == '\0' || c == '\x01') {
            out.push_back('\x01');
            out.push_back(c == '\0' ? 'N' : 'S');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string restoreNulls(const std::string &json)
{
    if (json.find("\\u0001") == std::string::npos)
        return json;
    std::string out;
    out.reserve(json.size());
    bool inString = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (!inString) {
            inString = c == '"';
            out.push_back(c);
            continue;
        }
        if (c == '"') {
            inString = false;
            out.push_back(c);
            continue;
        }
        if (c != '\\' || i + 1 >= json.size()) {
            out.push_back(c);
            continue;
        }
        // An escape: \u0001 with its marker, or any other kept as it is.
        if (json.compare(i, 6, "\\u0001") == 0 && i + 6 < json.size() && (json[i + 6] == 'N' || json[i + 6] == 'S')) {
            out += json[i + 6] == 'N' ? "\\u0000" : "\\u0001";
            i += 6;
            continue;
        }
        out.push_back(c);
        out.push_back(json[++i]);
    }
    return out;
}

// A GLB holds its lengths in 32 bits; the JSON needs room too.
constexpr std::size_t kMaxBufferBytes = std::size_t(0xFFFFFFFFu) - (std::size_t(64) << 20);
// The room a .glb's scratch file leaves at its start for the header and
// the JSON: a few thousand bytes for most scenes, more for large skeletons
// and many meshes (those get more room inserted, see writeBinary).
constexpr std::uint64_t kGlbHeadRoom = std::uint64_t(64) << 10;

// strerror gives text in the locale's encoding, not necessarily UTF-8.
QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Narrows a double to a finite float: 1e300 becomes the largest float (about 3.4e38), while NaN
// and the infinities become 0.
float safeFloat(double v)
{
    // This test comes before the clamp, which would turn an infinity into the largest float and
    // let NaN through.
    if (!std::isfinite(v))
        return 0.0f;
    constexpr double kMax = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(v, -kMax, kMax));
}

// A unit vector from three doubles; `fallback` for a zero or broken one.
std::array<float, 3> unitVector(const double *v, std::array<float, 3> fallback)
{
    // A broken component counts as 0 and the others still give a direction: (NaN, 3, 4) becomes
    // (0, 0.6, 0.8).
    const double x = std::isfinite(v[0]) ? v[0] : 0.0;
    const double y = std::isfinite(v[1]) ? v[1] : 0.0;
    const double z = std::isfinite(v[2]) ? v[2] : 0.0;
    const double len = std::sqrt(x * x + y * y + z * z);
    // Finite components around 1e200 still square to infinity, so the length is tested as well;
    // such a vector takes the fallback.
    if (!(len > 0) || !std::isfinite(len))
        return fallback;
    return {static_cast<float>(x / len), static_cast<float>(y / len), static_cast<float>(z / len)};
}

// A relative path as a URI reference: every byte but the unreserved ones and
// "/" percent-encoded.
// sRGB colour components (0..1) as linear float values, at the cost of a
// table look-up: the curve's power part sampled at 4096 steps and read
// between them in a straight line (within 3e-8 of the exact value, about one
// step of a float's precision), its linear toe computed as it is.
class LinearColor {
public:
    static const LinearColor &table()
    {
        static const LinearColor kTable;
        return kTable;
    }
    float operator()(double srgb) const
    {
        if (!(srgb > 0))
            return 0.0f;  // NaN too
        if (srgb >= 1)
            return 1.0f;
        if (srgb <= 0.04045)
            return static_cast<float>(srgb / 12.92);
        const double at = srgb * kSteps;
        const int step = std::min(static_cast<int>(at), kSteps - 1);
        const double t = at - step;
        return static_cast<float>(m_curve[step] + (m_curve[step + 1] - m_curve[step]) * t);
    }

private:
    static constexpr int kSteps = 4096;
    LinearColor()
    {
        for (int k = 0; k <= kSteps; ++k)
            m_curve[k] = std::pow((double(k) / kSteps + 0.055) / 1.055, 2.4);
    }
    double m_curve[kSteps + 1];
};

// A relative path as a URI reference: every byte but the unreserved ones and
// "/" percent-encoded.
std::string uriOf(const QString &relativePath)
{
    // For example "tex maps/a#1.png" becomes "tex%20maps/a%231.png"; a bare "#" would start a
    // fragment and cut the path short.
    const QByteArray encoded = QUrl::toPercentEncoding(QDir::fromNativeSeparators(relativePath), "/");
    return std::string(encoded.constData(), static_cast<std::size_t>(encoded.size()));
}

}  // namespace

// A 64-bit checksum of a .gltf's buffer, for its file's name: CRC-64 (ECMA)
// with ISA-L, at memory speed; else zlib's CRC-32 and Adler-32 side by side.
class BufferTag {
public:
    void add(const unsigned char *data, std::size_t size)
    {
#ifdef QUARRION_HAVE_ISAL
        m_crc64 = crc64_ecma_refl(m_crc64, data, static_cast<std::uint64_t>(size));
#else
        // zlib takes at most 4 GiB - 1 at once.
        while (size > 0) {
            const uInt n = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
            m_crc32 = static_cast<std::uint32_t>(crc32(m_crc32, data, n));
            m_adler = static_cast<std::uint32_t>(adler32(m_adler, data, n));
            data += n;
            size -= n;
        }
#endif
    }
    QString hex() const
    {
#ifdef QUARRION_HAVE_ISAL
        return QStringLiteral("%1").arg(m_crc64, 16, 16, QLatin1Char('0'));
#else
        return QStringLiteral("%1%2").arg(m_crc32, 8, 16, QLatin1Char('0')).arg(m_adler, 8, 16, QLatin1Char('0'));
#endif
    }

private:
#ifdef QUARRION_HAVE_ISAL
    std::uint64_t m_crc64 = 0;
#else
    std::uint32_t m_crc32 = 0;
    std::uint32_t m_adler = 1;
#endif
};

struct GltfSceneSink::Impl {
    QString path;
    Container container;
    // The message of the first failure; fail leaves it alone afterwards.
    QString error;
    bool begun = false;
    bool failed = false;

    // The files the export reads: no output may be one of them.
    QStringList inputs;
    std::unique_ptr<safeio::SafeOutput> file;
    // The binary buffer's bytes go out as they are made into the scratch
    // file, until the JSON is known (.glb) or the buffer file's name (.gltf:
    // named for its content).
    ScratchFile scratch;
    std::unique_ptr<BufferWriter> buffer;
    int scratchError = 0;
    BufferTag bufferTag;

    tinygltf::Model model;
    Scene::SceneInfo info;
    std::vector<int> jointOfBone;  // bone NodeIndex -> joint (position in info.Bones)
    std::vector<int> boneNodes;  // joint -> glTF node
    // The node the skeleton hangs from, named after the written file: a
    // reader that makes an armature of the joints' common parent names it
    // so, and no mesh has to give up its name to it (-1: no bones).
    int armatureNode = -1;
    // Per material: the texCoord of its diffuse and normal maps (-1: the
    // map is left out), once a mesh that uses it has told. A mesh whose UV
    // sets give other texCoords gets a copy of the material with its own
    // (variants, numbered after the list's materials).
    using TexCoords = std::pair<int, int>;
    std::vector<std::optional<TexCoords>> texCoords;
    std::vector<std::pair<int, TexCoords>> variants;
    // The mesh being written, for the messages.
    int meshIndex = 0;
    QString meshName;

    bool fail(const QString &message)
    {
        if (!failed)
            error = message;
        failed = true;
        if (file)
            file->cancel();
        scratch.close();
        return false;
    }

    bool openOutput(std::unique_ptr<safeio::SafeOutput> &out, const QString &filePath)
    {
        out = std::make_unique<safeio::SafeOutput>();
        if (!out->open(filePath, inputs))
            return fail(out->errorString());
        return true;
    }
    // The output's own reason (it names the file), or at least which file.
    static QString reasonOf(const safeio::SafeOutput &out, const QString &filePath)
    {
        return out.errorString().isEmpty() ? tr("cannot write %1").arg(QDir::toNativeSeparators(filePath))
                                           : out.errorString();
    }
    // Why the buffer could not be written.
    bool failBuffer() { return fail(tr("cannot write %1: %2").arg(path, systemReason(scratchError))); }

    // Starts a buffer view of `bytes` (at the next multiple of four); false
    // when the buffer would pass what a glTF file can hold.
    bool beginView(std::size_t bytes)
    {
        // The offset align() will reach, worked out before any padding is written: a size of 10
        // gives 12. Four-byte alignment suits the widest components used here, float and 32-bit
        // integers.
        const std::uint64_t offset = (buffer->size() + 3) / 4 * 4;
        // Testing bytes by itself first keeps the subtraction from wrapping below zero; adding
        // offset and bytes instead could overflow.
        if (bytes > kMaxBufferBytes || offset > kMaxBufferBytes - bytes)
            return fail(tr("mesh %1 (%2) makes the scene too large for glTF (more than 4 GiB of data)")
                            .arg(meshIndex)
                            .arg(meshName));
        return buffer->align() || failBuffer();
    }
    // The view from `offset` to the end of the buffer; its index.
    int endView(std::uint64_t offset, int target)
    {
        // The length is whatever has been written since `offset`, so call this right after the
        // last put and before the next view is aligned. Take `offset` after beginView, or the
        // padding would count as data.
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = static_cast<std::size_t>(offset);
        view.byteLength = static_cast<std::size_t>(buffer->size() - offset);
        // Vertex data and indices pass their own targets; 0 is passed for inverse bind matrices
        // and images, which are neither.
        view.target = target;
        model.bufferViews.push_back(std::move(view));
        return static_cast<int>(model.bufferViews.size() - 1);
    }

    // The accessor's byte offset stays 0, so it starts where its view starts. Each accessor here
    // gets a view to itself.
    int addAccessor(int view, int componentType, int type, std::size_t count, bool normalized = false)
    {
        tinygltf::Accessor accessor;
        accessor.bufferView = view;
        accessor.componentType = componentType;
        accessor.type = type;
        accessor.count = count;
        accessor.normalized = normalized;
        model.accessors.push_back(std::move(accessor));
        return static_cast<int>(model.accessors.size() - 1);
    }

    // The block a small view's values are converted into; doubles, for
    // the alignment of every value type.
    static constexpr std::size_t kConvertChunkBytes = std::size_t(256) << 10;
    // Threads that convert a large view: a few keep ahead of the writes,
    // more only wait on them.
    static constexpr unsigned kConvertThreads = 4;
    std::vector<double> convertBlock;

    // The chunks fillViewChunks cuts a view of `count` elements of
    // `elementBytes` each into, and the elements of each (the last may hold
    // fewer).
    static std::size_t elementsPerChunk(std::size_t elementBytes)
    {
        return std::max<std::size_t>(1, kConvertChunkBytes / elementBytes);
    }
    static std::size_t chunkCount(std::size_t count, std::size_t elementBytes)
    {
        const std::size_t perChunk = elementsPerChunk(elementBytes);
        return (count + perChunk - 1) / perChunk;
    }

    // A view of `count` elements of `components` values of T, filled by
    // `fill(chunk, first, n, out)` (elements [first, first + n) into `out`)
    // a chunk at a time; the view's index, -1 on failure. A large view is
    // filled on several threads (`fill` must then be safe to call from
    // several at once, for different chunks) and handed to the buffer in
    // order, so converting overlaps writing.
    template <typename T, typename Fill>
    int fillViewChunks(std::size_t count, std::size_t components, int target, Fill fill)
    {
        if (!beginView(count * components * sizeof(T)))
            return -1;
        const std::uint64_t offset = buffer->size();
        const std::size_t elementBytes = components * sizeof(T);
        const std::size_t perChunk = elementsPerChunk(elementBytes);
        const std::size_t chunks = chunkCount(count, elementBytes);
        const auto produce = [&](std::size_t chunk, char *out) {
            const std::size_t first = chunk * perChunk;
            const std::size_t n = std::min(perChunk, count - first);
            fill(chunk, first, n, reinterpret_cast<T *>(out));
            return out + n * elementBytes;
        };
        bool ok = true;
        if (chunks >= 4) {
            ordered::produceInOrder(chunks, perChunk * elementBytes, kConvertThreads, produce, [&](std::string_view bytes) {
                ok = ok && buffer->put(bytes.data(), bytes.size());
            });
        } else {
            // One block for every small view of the export: fresh memory for
            // each would be pages the system zeroes again.
            if (convertBlock.size() * sizeof(double) < perChunk * elementBytes)
                convertBlock.resize((perChunk * elementBytes + sizeof(double) - 1) / sizeof(double));
            char *const block = reinterpret_cast<char *>(convertBlock.data());
            for (std::size_t c = 0; c < chunks && ok; ++c)
                ok = buffer->put(block, static_cast<std::size_t>(produce(c, block) - block));
        }
        if (!ok) {
            failBuffer();
            return -1;
        }
        return endView(offset, target);
    }

    // The same, each element filled by `fill(element, out)`.
    template <typename T, typename Fill>
    int fillView(std::size_t count, std::size_t components, int target, Fill fill)
    {
        return fillViewChunks<T>(count, components, target,
                                 [&](std::size_t, std::size_t first, std::size_t n, T *values) {
                                     for (std::size_t i = 0; i < n; ++i)
                                         fill(first + i, values + i * components);
                                 });
    }

    // A float accessor of `components` per element; -1 on failure.
    template <typename Fill>
    int floatAccessor(std::size_t count, int type, std::size_t components, int target, Fill fill)
    {
        // `components` must agree with `type` (3 for VEC3, 16 for MAT4): the first decides the
        // bytes written, the second what a reader expects.
        const int view = fillView<float>(count, components, target, fill);
        return view < 0 ? -1 : addAccessor(view, TINYGLTF_COMPONENT_TYPE_FLOAT, type, count);
    }

    // The vertex ranges of the mesh being written (range r is [vertexRanges[r],
    // vertexRanges[r + 1]) of its written vertices, one per primitive, or one
    // for all) and each range's attribute accessors by name.
    std::vector<std::size_t> vertexRanges;
    std::vector<std::map<std::string, int>> rangeAttributes;

    // The accessors of `view` (a vertex attribute of every written vertex,
    // `elementBytes` each), one per range; their indices.
    std::vector<int> addVertexAttribute(const std::string &name, int view, int componentType, int type,
                                        std::size_t elementBytes)
    {
        std::vector<int> accessors;
        // Accessors that share a view need its stride stated.
        if (vertexRanges.size() > 2)
            model.bufferViews[static_cast<std::size_t>(view)].byteStride = elementBytes;
        for (std::size_t r = 0; r + 1 < vertexRanges.size(); ++r) {
            const int accessor = addAccessor(view, componentType, type, vertexRanges[r + 1] - vertexRanges[r]);
            model.accessors[static_cast<std::size_t>(accessor)].byteOffset = vertexRanges[r] * elementBytes;
            rangeAttributes[r][name] = accessor;
            accessors.push_back(accessor);
        }
        return accessors;
    }
    // A float vertex attribute of `components` per vertex; false on failure.
    template <typename Fill>
    bool floatAttribute(const std::string &name, std::size_t count, int type, std::size_t components, Fill fill)
    {
        const int view = fillView<float>(count, components, TINYGLTF_TARGET_ARRAY_BUFFER, fill);
        if (view < 0)
            return false;
        addVertexAttribute(name, view, TINYGLTF_COMPONENT_TYPE_FLOAT, type, components * sizeof(float));
        return true;
    }

    // A mesh split by its corners' values whose arrays of one value per
    // vertex were left as they are (see splitCornerAttributes): Origin
    // gives each copy's vertex, and which arrays are still per vertex.
    struct SplitVertices {
        std::vector<std::uint32_t> Origin;
        bool Normals = false;
        bool Colors = false;
        std::vector<bool> UVSets;
    };
    const SplitVertices *splitVertices = nullptr;

    // The polygon vertex indices lie inside `vertices`; else the export fails.
    bool checkFaces(const Scene::Mesh &mesh, std::size_t vertices);
    bool begin(const Scene::SceneInfo &sceneInfo);
    // `facesChecked`: the faces were checked before a split, whose copies
    // they then name by construction.
    bool streamMesh(Scene::Mesh &mesh, Scene::MeshArrays &arrays, bool held, bool facesChecked = false);
    bool writeSkin(Scene::Mesh &mesh, std::size_t n, std::size_t written, const std::uint32_t *source);
    bool finish();
    void addBones();
    bool addMaterials();
    bool writeBinary();
    // `bytes` of the scratch file from `from` into the output, committed
    // unless `commit` is false.
    bool copyScratch(std::uint64_t from, std::uint64_t bytes, bool commit = true);
    bool writeText();
    bool commitBuffer(const QString &binPath);
    void removeStaleBuffers(const QString &folder, const QString &keep);
};

namespace {

std::function<void(GltfSceneSink::CommitStep)> g_commitStepHook;
std::function<void(const QString &, qint64)> g_embedReadHook;

void commitStep(GltfSceneSink::CommitStep step)
{
    if (g_commitStepHook)
        g_commitStepHook(step);
}

}  // namespace

void GltfSceneSink::setEmbedReadHookForTesting(std::function<void(const QString &, qint64)> hook)
{
    g_embedReadHook = std::move(hook);
}

void GltfSceneSink::setCommitStepHookForTesting(std::function<void(CommitStep)> hook)
{
    g_commitStepHook = std::move(hook);
}

// Nothing is opened yet; begin does that, where a failure can be returned.
GltfSceneSink::GltfSceneSink(const QString &path, Container container) : d(std::make_unique<Impl>())
{
    d->path = path;
    d->container = container;
}

// Defined here rather than in the class because destroying the Impl needs its complete type.
GltfSceneSink::~GltfSceneSink() = default;

QString GltfSceneSink::errorString() const { return d->error; }

// Gives 0 until begin has made the buffer.
std::size_t GltfSceneSink::bufferBytes() const { return d->buffer ? static_cast<std::size_t>(d->buffer->size()) : 0; }

void GltfSceneSink::setInputs(const QStringList &inputs) { d->inputs = inputs; }

QString GltfSceneSink::bufferPathOf(const QString &gltfPath)
{
    QFile file(gltfPath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > (qint64(256) << 20))
        return QString();
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    const QString uri =
        root.value(QStringLiteral("buffers")).toArray().first().toObject().value(QStringLiteral("uri")).toString();
    if (uri.isEmpty() || uri.startsWith(QLatin1String("data:")))
        return QString();
    const QString name = QUrl::fromPercentEncoding(uri.toUtf8());
    return QFileInfo(gltfPath).absoluteDir().filePath(name);
}

bool GltfSceneSink::begin(const Scene::SceneInfo &info) { return d->begin(info); }
bool GltfSceneSink::mesh(Scene::Mesh &mesh)
{
    HeldArrays held;
    if (!mesh.hasCornerAttributes())
        return d->streamMesh(mesh, held, true);
    // Checked before the split: after it, an index past the vertices could
    // name one of the copies.
    if (!d->checkFaces(mesh, mesh.vertexCount()))
        return false;
    // Without a tangent frame or a skin (whose arrays the writer combines
    // vertex by vertex), the arrays of one value per vertex are read through
    // the copies' vertices rather than copied for every copy.
    if (!mesh.Tangents.empty() || !mesh.Binormals.empty() || !mesh.Influences.empty()) {
        Scene::splitCornerAttributes(mesh);
        return d->streamMesh(mesh, held, true, true);
    }
    Impl::SplitVertices split;
    split.Normals = mesh.NormalsMap.perVertex();
    split.Colors = mesh.ColorsMap.perVertex();
    for (const Scene::UVSet &set : mesh.UVSets)
        split.UVSets.push_back(set.Map.perVertex());
    Scene::splitCornerAttributes(mesh, &split.Origin);
    d->splitVertices = &split;
    const bool ok = d->streamMesh(mesh, held, true, true);
    d->splitVertices = nullptr;
    return ok;
}
bool GltfSceneSink::streamMesh(Scene::Mesh &mesh, Scene::MeshArrays &arrays)
{
    if (mesh.CornerAttributes) {
        // glTF holds one value per vertex: the whole mesh, split where its
        // corners carry different values.
        arrays.loadAll(mesh);
        return this->mesh(mesh);
    }
    return d->streamMesh(mesh, arrays, false);
}
bool GltfSceneSink::finish() { return d->finish(); }

bool GltfSceneSink::Impl::begin(const Scene::SceneInfo &sceneInfo)
{
    if (begun || failed)
        return fail(tr("the export was already started"));
    begun = true;
    // A .gltf's buffer file lies beside it: a device or a pipe has no folder.
    if (container == Container::Text && safeio::isDirectOutput(path))
        return fail(tr("cannot write %1 as .gltf: its buffer file cannot lie beside a device or pipe (write a .glb)")
                        .arg(QDir::toNativeSeparators(path)));
    if (!openOutput(file, path))
        return false;
    QString reason;
    if (!scratch.open(path, &reason))
        return fail(tr("cannot create a temporary file beside %1: %2").arg(path, reason));
    // A .glb's header and JSON come first: room for them is left at the
    // start of the scratch file, which then becomes the .glb as it is.
    if (container == Container::Binary)
        scratch.reserveStart(kGlbHeadRoom);
    buffer = std::make_unique<BufferWriter>([this](const unsigned char *data, std::size_t size) {
        if (container == Container::Text)
            bufferTag.add(data, size);
        return scratch.write(data, size, &scratchError);
    });

    info = sceneInfo;
    model.asset.version = "2.0";
    model.asset.generator = "Quarrion";
    model.buffers.emplace_back();
    model.scenes.emplace_back();
    model.defaultScene = 0;
    texCoords.assign(info.Materials.size(), std::nullopt);
    addBones();
    return true;
}

void GltfSceneSink::Impl::addBones()
{
    const std::vector<Scene::Bone> &bones = info.Bones;
    if (bones.empty())
        return;
    // Bone indices are the list's NodeIndex values, 0 .. n-1 after the check;
    // a table for larger values is bounded by the number of bones.
    int maxIndex = -1;
    for (const Scene::Bone &bone : bones)
        maxIndex = std::max(maxIndex, bone.Index);
    const std::size_t slotCount = std::min<std::size_t>(static_cast<std::size_t>(maxIndex) + 1, bones.size() * 4 + 1024);
    jointOfBone.assign(slotCount, -1);
    for (std::size_t j = 0; j < bones.size(); ++j) {
        const int index = bones[j].Index;
        if (index >= 0 && static_cast<std::size_t>(index) < slotCount && jointOfBone[static_cast<std::size_t>(index)] < 0)
            jointOfBone[static_cast<std::size_t>(index)] = static_cast<int>(j);
    }
    auto jointOf = [&](int boneIndex) {
        return boneIndex >= 0 && static_cast<std::size_t>(boneIndex) < slotCount
                   ? jointOfBone[static_cast<std::size_t>(boneIndex)]
                   : -1;
    };

    // A parent that would close a loop (or is missing) makes the bone a root.
    std::vector<int> parentJoint(bones.size(), -1);
    for (std::size_t j = 0; j < bones.size(); ++j) {
        const int parent = jointOf(bones[j].Parent);
        if (parent < 0 || parent == static_cast<int>(j))
            continue;
        bool loop = false;
        int up = parent;
        for (std::size_t steps = 0; up >= 0 && steps <= bones.size(); ++steps) {
            if (up == static_cast<int>(j)) {
                loop = true;
                break;
            }
            up = parentJoint[static_cast<std::size_t>(up)];
        }
        if (!loop)
            parentJoint[j] = parent;
    }

    boneNodes.assign(bones.size(), -1);
    for (std::size_t j = 0; j < bones.size(); ++j) {
        tinygltf::Node node;
        node.name = utf8(bones[j].Name);
        const int parent = parentJoint[j];
        const Scene::Matrix4 local =
            parent < 0 ? bones[j].Bind
                       : CompactFbxBuilder::multiplyMatrices(
                             bones[j].Bind, CompactFbxBuilder::invertNodeMatrix(bones[static_cast<std::size_t>(parent)].Bind));
        const Trs trs = decomposeMatrix(local);
        node.translation.assign(trs.Translation.begin(), trs.Translation.end());
        node.rotation.assign(trs.Rotation.begin(), trs.Rotation.end());
        node.scale.assign(trs.Scale.begin(), trs.Scale.end());
        model.nodes.push_back(std::move(node));
        boneNodes[j] = static_cast<int>(model.nodes.size() - 1);
    }
    tinygltf::Node armature;
    armature.name = utf8(QFileInfo(path).completeBaseName());
    if (armature.name.empty())
        armature.name = "Armature";
    model.nodes.push_back(std::move(armature));
    armatureNode = static_cast<int>(model.nodes.size() - 1);
    model.scenes[0].nodes.push_back(armatureNode);
    for (std::size_t j = 0; j < bones.size(); ++j) {
        const int parent = parentJoint[j];
        if (parent < 0)
            model.nodes[static_cast<std::size_t>(armatureNode)].children.push_back(boneNodes[j]);
        else
            model.nodes[static_cast<std::size_t>(boneNodes[static_cast<std::size_t>(parent)])].children.push_back(
                boneNodes[j]);
    }
}

bool GltfSceneSink::Impl::checkFaces(const Scene::Mesh &mesh, std::size_t vertices)
{
    bool badRange = false;
    if (const std::optional<std::int64_t> index = firstIndexOutOfRange(mesh, vertices, &badRange))
        return fail(tr("mesh %1 (%2) has the polygon vertex index %3, outside its %4 vertices")
                        .arg(mesh.Index)
                        .arg(mesh.Name)
                        .arg(*index)
                        .arg(vertices));
    if (badRange)
        return fail(tr("mesh %1 (%2) has malformed polygon ranges").arg(mesh.Index).arg(mesh.Name));
    return true;
}

bool GltfSceneSink::Impl::streamMesh(Scene::Mesh &mesh, Scene::MeshArrays &arrays, bool held, bool facesChecked)
{
    if (!begun || failed)
        return fail(tr("the export was not started"));
    using Scene::MeshPart;
    meshIndex = mesh.Index;
    meshName = mesh.Name;

    tinygltf::Node node;
    node.name = utf8(mesh.Name);
    const bool moved = mesh.Translation != Scene::Vector3{0, 0, 0};
    const bool turned = mesh.Rotation != Scene::Vector3{0, 0, 0};
    const bool scaled = mesh.Scaling != Scene::Vector3{1, 1, 1};
    if (moved)
        for (const double v : mesh.Translation)
            node.translation.push_back(std::isfinite(v) ? v : 0.0);
    if (turned) {
        const std::array<double, 4> q = quaternionFromEulerXYZ(mesh.Rotation);
        node.rotation.assign(q.begin(), q.end());
    }
    if (scaled)
        for (const double v : mesh.Scaling)
            node.scale.push_back(std::isfinite(v) ? v : 1.0);


    // The faces and their materials come first: they decide which vertices
    // each primitive holds, and they stay until the indices are written.
    // Every other array is taken when its bytes are made and freed after
    // them, in the order of the buffer: POSITION, NORMAL, TANGENT,
    // TEXCOORD_n, COLOR_0, the joints and weights, the inverse bind
    // matrices, the indices of every primitive.
    arrays.load(mesh, MeshPart::Positions);
    // The vertices the faces name (the copies of a split mesh), and the
    // values an array of one value per mesh vertex holds (`stored`).
    const SplitVertices *const copies = splitVertices;
    const std::size_t stored = mesh.vertexCount();
    const std::size_t n = copies ? copies->Origin.size() : stored;
    arrays.load(mesh, MeshPart::Faces);
    if (!facesChecked && !checkFaces(mesh, n))
        return false;
    if (n == 0) {
        release(mesh.Positions);
        release(mesh.FaceStarts);
        release(mesh.FaceVertices);
        model.nodes.push_back(std::move(node));
        model.scenes[0].nodes.push_back(static_cast<int>(model.nodes.size() - 1));
        return true;
    }
    arrays.load(mesh, MeshPart::Materials);

    // With triangles on several materials each primitive gets a range of its
    // own vertices (a vertex two materials share is written in both);
    // otherwise the one primitive (or the points) refers to the vertices as
    // they are.
    const PrimitiveVertices split = primitiveVertices(mesh, n);
    const bool ranged = split.primitiveCount() > 0;
    const std::size_t written = ranged ? split.vertexCount() : n;
    const std::uint32_t *const source = ranged ? split.Source.data() : nullptr;
    const auto src = [source](std::size_t i) -> std::size_t { return source ? source[i] : i; };
    // The same for an array of one value per mesh vertex: `perVertex` says
    // whether it is one (else it has one value per copy).
    const std::uint32_t *const origin = copies ? copies->Origin.data() : nullptr;
    const auto srcOf = [source, origin](bool perVertex) {
        return [source, origin, perVertex](std::size_t i) -> std::size_t {
            const std::size_t s = source ? source[i] : i;
            return perVertex && origin ? origin[s] : s;
        };
    };
    const auto countOf = [&](bool perVertex) { return perVertex && copies ? stored : n; };
    const auto pos = srcOf(true);
    vertexRanges = ranged ? split.First : std::vector<std::size_t>{0, n};
    rangeAttributes.assign(vertexRanges.size() - 1, {});

    // POSITION, with the bounds of each range.
    {
        // One range (one primitive) is bounded chunk by chunk as it is
        // converted, on the converting threads; several are bounded after,
        // range by range.
        using Box = std::array<float, 6>;  // lo x y z, hi x y z
        constexpr float kBig = std::numeric_limits<float>::max();
        constexpr Box kEmpty{kBig, kBig, kBig, -kBig, -kBig, -kBig};
        std::vector<Box> chunkBoxes(chunkCount(written, 3 * sizeof(float)), kEmpty);
        const double *p = mesh.Positions.data();
        const bool oneRange = rangeAttributes.size() == 1;
        const auto bound = [](Box &box, const float *v) {
            for (std::size_t c = 0; c < 3; ++c) {
                box[c] = std::min(box[c], v[c]);
                box[3 + c] = std::max(box[3 + c], v[c]);
            }
        };
        const int view = fillViewChunks<float>(
            written, 3, TINYGLTF_TARGET_ARRAY_BUFFER, [&](std::size_t chunk, std::size_t first, std::size_t count, float *out) {
                Box box = kEmpty;
                for (std::size_t i = 0; i < count; ++i, out += 3) {
                    const double *in = p + 3 * pos(first + i);
                    for (std::size_t c = 0; c < 3; ++c)
                        out[c] = safeFloat(in[c]);
                    if (oneRange)
                        bound(box, out);
                }
                chunkBoxes[chunk] = box;
            });
        if (view < 0)
            return false;
        std::vector<Box> boxes(rangeAttributes.size(), kEmpty);
        if (oneRange) {
            for (const Box &box : chunkBoxes)
                for (std::size_t c = 0; c < 3; ++c) {
                    boxes[0][c] = std::min(boxes[0][c], box[c]);
                    boxes[0][3 + c] = std::max(boxes[0][3 + c], box[3 + c]);
                }
        } else {
            for (std::size_t r = 0; r < rangeAttributes.size(); ++r)
                for (std::size_t i = vertexRanges[r]; i < vertexRanges[r + 1]; ++i) {
                    float v[3];
                    for (std::size_t c = 0; c < 3; ++c)
                        v[c] = safeFloat(p[3 * pos(i) + c]);
                    bound(boxes[r], v);
                }
        }
        const std::vector<int> accessors = addVertexAttribute(kPosition, view, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                                              TINYGLTF_TYPE_VEC3, 3 * sizeof(float));
        for (std::size_t r = 0; r < accessors.size(); ++r) {
            tinygltf::Accessor &accessor = model.accessors[static_cast<std::size_t>(accessors[r])];
            accessor.minValues.assign(boxes[r].begin(), boxes[r].begin() + 3);
            accessor.maxValues.assign(boxes[r].begin() + 3, boxes[r].end());
        }
        release(mesh.Positions);
    }

    arrays.load(mesh, MeshPart::Normals);
    // (A split mesh here has no tangent frame: its normals stand alone.)
    const bool normalsPerVertex = copies && copies->Normals;
    const bool hasNormals = mesh.Normals.size() == 3 * countOf(normalsPerVertex);
    if (hasNormals) {
        const double *v = mesh.Normals.data();
        const auto normalOf = srcOf(normalsPerVertex);
        if (!floatAttribute(kNormal, written, TINYGLTF_TYPE_VEC3, 3, [&](std::size_t i, float *out) {
                const std::array<float, 3> u = unitVector(v + 3 * normalOf(i), {0, 0, 1});
                std::copy(u.begin(), u.end(), out);
            }))
            return false;
        arrays.load(mesh, MeshPart::Tangents);
    }
    if (hasNormals && !copies && mesh.Tangents.size() == 3 * n) {
        // TANGENT's w is the handedness of the frame: (N x T) . B, negative
        // for a mirrored one. The products take the normals' place, then
        // the binormals come (the tangents, when they can be decoded again,
        // are freed meanwhile and come back after).
        double *c = mesh.Normals.data();
        const double *t = mesh.Tangents.data();
        for (std::size_t i = 0; i < n; ++i) {
            double *nn = c + 3 * i;
            const double *tt = t + 3 * i;
            const double cx = nn[1] * tt[2] - nn[2] * tt[1];
            const double cy = nn[2] * tt[0] - nn[0] * tt[2];
            const double cz = nn[0] * tt[1] - nn[1] * tt[0];
            nn[0] = cx;
            nn[1] = cy;
            nn[2] = cz;
        }
        if (!held)
            release(mesh.Tangents);
        std::vector<bool> mirrored;
        arrays.load(mesh, MeshPart::Binormals);
        if (mesh.Binormals.size() == 3 * n) {
            mirrored.assign(n, false);
            const double *b = mesh.Binormals.data();
            for (std::size_t i = 0; i < n; ++i) {
                const double *cc = c + 3 * i;
                const double *bb = b + 3 * i;
                if (cc[0] * bb[0] + cc[1] * bb[1] + cc[2] * bb[2] < 0)
                    mirrored[i] = true;
            }
        }
        release(mesh.Binormals);
        release(mesh.Normals);
        if (!held)
            arrays.load(mesh, MeshPart::Tangents);
        if (mesh.Tangents.size() == 3 * n) {
            t = mesh.Tangents.data();
            if (!floatAttribute(kTangent, written, TINYGLTF_TYPE_VEC4, 4, [&](std::size_t i, float *out) {
                    const std::size_t s = src(i);
                    const std::array<float, 3> u = unitVector(t + 3 * s, {1, 0, 0});
                    std::copy(u.begin(), u.end(), out);
                    out[3] = !mirrored.empty() && mirrored[s] ? -1.0f : 1.0f;
                }))
                return false;
        }
    }
    release(mesh.Normals);
    release(mesh.Tangents);
    release(mesh.Binormals);

    int setNumber = 0;
    std::vector<QString> uvLabels;
    for (std::size_t s = 0; s < mesh.UVSets.size(); ++s) {
        Scene::UVSet &set = mesh.UVSets[s];
        arrays.load(mesh, MeshPart::UVSet, s);
        const bool uvPerVertex = copies && s < copies->UVSets.size() && copies->UVSets[s];
        if (set.Values.size() != 2 * countOf(uvPerVertex)) {
            release(set.Values);
            continue;
        }
        const double *uv = set.Values.data();
        const auto uvOf = srcOf(uvPerVertex);
        if (!floatAttribute(kTexcoord + std::to_string(setNumber++), written, TINYGLTF_TYPE_VEC2, 2,
                            [&](std::size_t i, float *out) {
                                const double *in = uv + 2 * uvOf(i);
                                out[0] = safeFloat(in[0]);
                                out[1] = safeFloat(1.0 - in[1]);
                            }))
            return false;
        uvLabels.push_back(set.Label);
        release(set.Values);
    }

    arrays.load(mesh, MeshPart::Colors);
    const bool colorsPerVertex = copies && copies->Colors;
    if (mesh.Colors.size() == 4 * countOf(colorsPerVertex)) {
        // The decoded colours are what the artist saw (sRGB); COLOR_0 is
        // linear. Alpha is linear either way.
        const double *c = mesh.Colors.data();
        const LinearColor &linear = LinearColor::table();
        const auto colorOf = srcOf(colorsPerVertex);
        if (!floatAttribute(kColor, written, TINYGLTF_TYPE_VEC4, 4, [&](std::size_t i, float *out) {
                const double *in = c + 4 * colorOf(i);
                for (std::size_t k = 0; k < 3; ++k)
                    out[k] = linear(in[k]);
                out[3] = std::isfinite(in[3]) ? static_cast<float>(std::clamp(in[3], 0.0, 1.0)) : 0.0f;
            }))
            return false;
    }
    release(mesh.Colors);

    int skinIndex = -1;
    if (info.WritesSkin && !boneNodes.empty()) {
        arrays.load(mesh, MeshPart::Influences);
        if (mesh.Skinned) {
            if (!writeSkin(mesh, n, written, source))
                return false;
            skinIndex = static_cast<int>(model.skins.size() - 1);
        }
        release(mesh.Influences);
    }

    // The material a primitive of faces on `material` refers to.
    const auto materialOf = [&](int material) {
        int materialIndex = material;
        if (material < 0 && mesh.UsedMaterials.size() == 1)
            materialIndex = mesh.UsedMaterials.front();
        if (materialIndex < 0 || static_cast<std::size_t>(materialIndex) >= info.Materials.size())
            return -1;
        const Scene::Material &m = info.Materials[static_cast<std::size_t>(materialIndex)];
        auto coordOf = [&](const std::optional<Scene::Texture> &texture) {
            if (!texture || uvLabels.empty())
                return -1;
            for (std::size_t s = 0; s < uvLabels.size(); ++s)
                if (!texture->UVSetLabel.isEmpty() && uvLabels[s] == texture->UVSetLabel)
                    return static_cast<int>(s);
            return 0;
        };
        const TexCoords wanted(coordOf(m.DiffuseMap), coordOf(m.NormalMap));
        std::optional<TexCoords> &coords = texCoords[static_cast<std::size_t>(materialIndex)];
        if (!coords)
            coords = wanted;
        if (*coords == wanted)
            return materialIndex;
        const auto variant = std::find(variants.begin(), variants.end(), std::make_pair(materialIndex, wanted));
        const int copy = static_cast<int>(info.Materials.size() + std::size_t(variant - variants.begin()));
        if (variant == variants.end())
            variants.emplace_back(materialIndex, wanted);
        return copy;
    };

    // The triangles of a primitive: its indices as one view.
    const auto addTriangles = [&](tinygltf::Mesh &into, std::size_t indexCount, std::size_t range, int material,
                                  const auto &emitAll) {
        if (!beginView(indexCount * sizeof(std::uint32_t)))
            return false;
        const std::uint64_t offset = buffer->size();
        if (!emitAll([&](const std::uint32_t *indices, std::size_t count) {
                return buffer->put(indices, count * sizeof(std::uint32_t));
            }))
            return failBuffer();
        const int view = endView(offset, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        tinygltf::Primitive primitive;
        primitive.attributes = rangeAttributes[range];
        primitive.indices = addAccessor(view, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, indexCount);
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        primitive.material = materialOf(material);
        into.primitives.push_back(std::move(primitive));
        return true;
    };

    constexpr std::size_t kIndexBlock = std::size_t(3) << 15;
    tinygltf::Mesh gltfMesh;
    gltfMesh.name = utf8(mesh.Name);
    if (ranged) {
        std::vector<std::uint32_t> local;
        for (std::size_t p = 0; p < split.primitiveCount(); ++p) {
            const std::size_t indexCount = fanIndexCount(mesh, split.Materials[p]);
            if (!addTriangles(gltfMesh, indexCount, p, split.Materials[p], [&](const auto &putIndices) {
                    return primitiveTrianglesInBlocks(mesh, split, p, local, kIndexBlock, putIndices);
                }))
                return false;
        }
    } else {
        for (const int material : faceMaterialsUsed(mesh)) {
            const std::size_t indexCount = fanIndexCount(mesh, material);
            if (indexCount == 0)
                continue;
            if (!addTriangles(gltfMesh, indexCount, 0, material, [&](const auto &putIndices) {
                    return fanTrianglesInBlocks(mesh, material, kIndexBlock, putIndices);
                }))
                return false;
        }
    }
    release(mesh.FaceStarts);
    release(mesh.FaceVertices);
    release(mesh.FaceMaterials);
    if (gltfMesh.primitives.empty()) {
        // No faces: the vertices as points.
        tinygltf::Primitive primitive;
        primitive.attributes = std::move(rangeAttributes.front());
        primitive.mode = TINYGLTF_MODE_POINTS;
        gltfMesh.primitives.push_back(std::move(primitive));
    }
    model.meshes.push_back(std::move(gltfMesh));
    node.mesh = static_cast<int>(model.meshes.size() - 1);
    node.skin = skinIndex;
    model.nodes.push_back(std::move(node));
    model.scenes[0].nodes.push_back(static_cast<int>(model.nodes.size() - 1));
    return true;
}

// JOINTS_n / WEIGHTS_n from the influences, one written vertex at a time
// (each pass works the vertex's slots out again rather than holding them
// all), then the inverse bind matrices and the skin. Written vertex i is
// mesh vertex source[i] (i itself without `source`).
bool GltfSceneSink::Impl::writeSkin(Scene::Mesh &mesh, std::size_t n, std::size_t written,
                                    const std::uint32_t *source)
{
    constexpr std::size_t kSlots = 8;
    std::vector<Scene::Influence> &influences = mesh.Influences;
    const auto byVertex = [](const Scene::Influence &a, const Scene::Influence &b) { return a.Vertex < b.Vertex; };
    if (!std::is_sorted(influences.begin(), influences.end(), byVertex))
        std::stable_sort(influences.begin(), influences.end(), byVertex);
    // Where each vertex's influences begin (those of vertices outside the
    // mesh are in none).
    std::vector<std::size_t> groupStart(n + 1, 0);
    for (const Scene::Influence &in : influences)
        if (in.Vertex >= 0 && static_cast<std::size_t>(in.Vertex) < n)
            ++groupStart[static_cast<std::size_t>(in.Vertex) + 1];
    {
        std::size_t at = 0;
        while (at < influences.size() && influences[at].Vertex < 0)
            ++at;
        groupStart[0] = at;
        for (std::size_t v = 0; v < n; ++v)
            groupStart[v + 1] += groupStart[v];
    }
    const Scene::Influence *const all = influences.data();
    // Calls `each(used, joints, weights)` for every written vertex in order.
    const auto forEachVertex = [&](auto each) {
        std::uint16_t joints[kSlots];
        float weights[kSlots];
        for (std::size_t i = 0; i < written; ++i) {
            const std::size_t v = source ? source[i] : i;
            const std::size_t used =
                vertexJoints(all + groupStart[v], all + groupStart[v + 1], jointOfBone, joints, weights);
            each(used, joints, weights);
        }
    };
    bool twoSets = false;
    forEachVertex([&](std::size_t used, const std::uint16_t *, const float *) { twoSets = twoSets || used > 4; });

    const bool wide = boneNodes.size() > 256;
    const int jointType = wide ? TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT : TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    const std::size_t jointBytes = wide ? 2 : 1;
    std::vector<unsigned char> block;
    for (std::size_t s = 0; s < (twoSets ? 2u : 1u); ++s) {
        // The joints, a block at a time.
        if (!beginView(written * 4 * jointBytes))
            return false;
        const std::uint64_t offset = buffer->size();
        block.clear();
        bool ok = true;
        forEachVertex([&](std::size_t, const std::uint16_t *joints, const float *) {
            for (std::size_t k = 0; k < 4; ++k) {
                const std::uint16_t joint = joints[s * 4 + k];
                if (wide) {
                    unsigned char bytes[2];
                    std::memcpy(bytes, &joint, 2);
                    block.insert(block.end(), bytes, bytes + 2);
                } else {
                    block.push_back(static_cast<unsigned char>(joint));
                }
            }
            if (block.size() >= BufferWriter::kBlock) {
                ok = ok && buffer->put(block.data(), block.size());
                block.clear();
            }
        });
        if (!ok || !buffer->put(block.data(), block.size()))
            return failBuffer();
        addVertexAttribute(kJoints + std::to_string(s), endView(offset, TINYGLTF_TARGET_ARRAY_BUFFER), jointType,
                           TINYGLTF_TYPE_VEC4, 4 * jointBytes);

        // The weights.
        if (!beginView(written * 4 * sizeof(float)))
            return false;
        const std::uint64_t weightOffset = buffer->size();
        std::vector<float> weightBlock;
        weightBlock.reserve(BufferWriter::kBlock / sizeof(float) + 4);
        forEachVertex([&](std::size_t, const std::uint16_t *, const float *weights) {
            weightBlock.insert(weightBlock.end(), weights + s * 4, weights + s * 4 + 4);
            if (weightBlock.size() * sizeof(float) >= BufferWriter::kBlock) {
                ok = ok && buffer->put(weightBlock.data(), weightBlock.size() * sizeof(float));
                weightBlock.clear();
            }
        });
        if (!ok || !buffer->put(weightBlock.data(), weightBlock.size() * sizeof(float)))
            return failBuffer();
        addVertexAttribute(kWeights + std::to_string(s), endView(weightOffset, TINYGLTF_TARGET_ARRAY_BUFFER),
                           TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, 4 * sizeof(float));
    }

    // Mesh space to each joint's bind space.
    const Scene::Matrix4 meshMatrix = CompactFbxBuilder::composeNodeMatrix(mesh.Translation, mesh.Rotation, mesh.Scaling);
    const std::vector<Scene::Bone> &bones = info.Bones;
    const int inverseBind = floatAccessor(bones.size(), TINYGLTF_TYPE_MAT4, 16, 0, [&](std::size_t j, float *o) {
        const Scene::Matrix4 m =
            CompactFbxBuilder::multiplyMatrices(meshMatrix, CompactFbxBuilder::invertNodeMatrix(bones[j].Bind));
        for (std::size_t k = 0; k < 16; ++k)
            o[k] = safeFloat(m[k]);
        // The last row of an affine matrix is exact.
        o[3] = o[7] = o[11] = 0.0f;
        o[15] = 1.0f;
    });
    if (inverseBind < 0)
        return false;
    tinygltf::Skin skin;
    // A skin of its own name: a reader that names an armature after the
    // skin would otherwise take the mesh's name from it.
    skin.name = utf8(mesh.Name) + "_skin";
    skin.skeleton = armatureNode;
    skin.inverseBindMatrices = inverseBind;
    skin.joints = boneNodes;
    model.skins.push_back(std::move(skin));
    return true;
}

bool GltfSceneSink::Impl::addMaterials()
{
    const QDir outputDir = QFileInfo(path).absoluteDir();
    std::map<QString, int> imageOf;  // texture path -> texture index
    bool ok = true;
    // A texture file's bytes as a buffer view when it is a regular file that
    // starts like an image a glTF file may embed; the view's index, or -1.
    // A texture file's bytes as a buffer view when it is a regular file that
    // is the PNG or JPEG image it claims to be (its structure read, within
    // the size caps); the view's index, or -1 (it is referenced instead).
    // A file that changes while it is copied fails the export.
    QString changedTexture;
    auto embed = [&](const QString &absolute, std::string *mime) -> int {
        QString reason;
        const int fd = safeio::openRegularForReading(absolute, &reason);
        if (fd < 0)
            return -1;
        const std::unique_ptr<int, void (*)(int *)> closer(new int(fd), [](int *p) {
            ::close(*p);
            delete p;
        });
        struct stat before {};
        if (::fstat(fd, &before) != 0)
            return -1;
        const qint64 size = static_cast<qint64>(before.st_size);
        const ReadAt readAt = [fd](std::int64_t offset, unsigned char *dst, std::size_t n) {
            return safeio::readFully(fd, dst, n, static_cast<std::uint64_t>(offset));
        };
        const std::optional<ImageFacts> facts = probeImage(size, readAt);
        if (!facts)
            return -1;
        const std::uint64_t offset = (buffer->size() + 3) / 4 * 4;
        if (offset + static_cast<std::uint64_t>(size) + 4 > kMaxBufferBytes)
            return -1;
        if (!buffer->align()) {
            ok = false;
            return -1;
        }
        const std::uint64_t start = buffer->size();
        // The whole file, exactly the size it had when it was probed.
        std::vector<unsigned char> block(BufferWriter::kBlock);
        for (qint64 done = 0; done < size;) {
            if (g_embedReadHook)
                g_embedReadHook(absolute, done);
            const std::size_t n = static_cast<std::size_t>(std::min<qint64>(size - done, qint64(block.size())));
            if (!readAt(done, block.data(), n)) {
                changedTexture = absolute;
                ok = false;
                return -1;
            }
            if (!buffer->put(block.data(), n)) {
                ok = false;
                return -1;
            }
            done += static_cast<qint64>(n);
        }
        struct stat after {};
        if (::fstat(fd, &after) != 0 || after.st_size != before.st_size ||
            after.st_mtim.tv_sec != before.st_mtim.tv_sec || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec) {
            changedTexture = absolute;
            ok = false;
            return -1;
        }
        *mime = facts->mimeType;
        return endView(start, 0);
    };
    auto textureFor = [&](const Scene::Texture &texture) -> int {
        const QString absolute = QFileInfo(texture.AbsolutePath).absoluteFilePath();
        const auto known = imageOf.find(absolute);
        if (known != imageOf.end())
            return known->second;

        tinygltf::Image image;
        image.name = utf8(QFileInfo(absolute).completeBaseName());
        bool embedded = false;
        if (container == Container::Binary && ok) {
            std::string mime;
            const int view = embed(absolute, &mime);
            if (view >= 0) {
                image.bufferView = view;
                image.mimeType = mime;
                embedded = true;
            }
        }
        if (!embedded)
            image.uri = uriOf(outputDir.relativeFilePath(absolute));
        model.images.push_back(std::move(image));
        tinygltf::Texture gltfTexture;
        gltfTexture.source = static_cast<int>(model.images.size() - 1);
        model.textures.push_back(std::move(gltfTexture));
        const int index = static_cast<int>(model.textures.size() - 1);
        imageOf.emplace(absolute, index);
        return index;
    };

    auto addMaterial = [&](const Scene::Material &source, const TexCoords &coords) {
        tinygltf::Material material;
        material.name = utf8(source.Name);
        std::vector<double> &factor = material.pbrMetallicRoughness.baseColorFactor;
        // The list's colour is what the artist saw (sRGB); glTF's factor
        // is linear.
        for (std::size_t c = 0; c < 3; ++c)
            factor[c] = linearFromSrgb(std::isfinite(source.Color[c]) ? std::clamp(source.Color[c], 0.0, 1.0) : 0.0);
        factor[3] = 1.0;
        material.pbrMetallicRoughness.metallicFactor = 0.0;
        material.pbrMetallicRoughness.roughnessFactor = 1.0;
        if (source.DiffuseMap && !source.DiffuseMap->AbsolutePath.isEmpty() && coords.first >= 0) {
            material.pbrMetallicRoughness.baseColorTexture.index = textureFor(*source.DiffuseMap);
            material.pbrMetallicRoughness.baseColorTexture.texCoord = coords.first;
        }
        if (source.NormalMap && !source.NormalMap->AbsolutePath.isEmpty() && coords.second >= 0) {
            material.normalTexture.index = textureFor(*source.NormalMap);
            material.normalTexture.texCoord = coords.second;
        }
        model.materials.push_back(std::move(material));
    };
    // A material no mesh uses keeps its maps on texCoord 0.
    for (std::size_t i = 0; i < info.Materials.size(); ++i)
        addMaterial(info.Materials[i], texCoords[i].value_or(TexCoords(0, 0)));
    for (const auto &[index, coords] : variants)
        addMaterial(info.Materials[static_cast<std::size_t>(index)], coords);
    if (!changedTexture.isEmpty())
        return fail(tr("the texture %1 changed while it was read").arg(QDir::toNativeSeparators(changedTexture)));
    return ok || failBuffer();
}

bool GltfSceneSink::Impl::finish()
{
    // After an earlier failure its message is passed on; the general one is for a finish without
    // begin.
    if (!begun || failed)
        return fail(error.isEmpty() ? tr("the export was not started") : error);
    // The flush comes after the materials, because embedded images still add bytes. If
    // addMaterials has failed already, fail keeps its message.
    if (!addMaterials() || !buffer->flush())
        return failBuffer();
    if (buffer->size() == 0) {
        // Nothing to hold: no buffer (a glTF buffer is at least one byte).
        model.buffers.clear();
    }
    // glTF does not allow an empty node list, so a scene without nodes is dropped and the default
    // scene goes with it.
    if (model.scenes[0].nodes.empty()) {
        model.scenes.clear();
        model.defaultScene = -1;
    }
    return container == Container::Binary ? writeBinary() : writeText();
}

namespace {

// Appends the value lowest byte first, as GLB requires on any machine: 2 becomes 02 00 00 00.
void putUint32(std::string &out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

bool GltfSceneSink::Impl::writeBinary()
{
    tinygltf::TinyGLTF writer;
    // Images are never re-encoded: they are buffer views or URIs already.
    writer.SetImageWriter(nullptr, nullptr);
    // The model's buffer holds no bytes (they are in the scratch file): its
    // JSON says byteLength 0, which is set to the real length here, and the
    // binary chunk is copied from the scratch file after the JSON chunk.
    std::ostringstream stream;
    if (!writer.WriteGltfSceneToStream(&model, stream, false, true) || !stream)
        return fail(tr("cannot write %1").arg(QDir::toNativeSeparators(path)));
    const std::string glb = stream.str();
    const std::uint64_t binSize = model.buffers.empty() ? 0 : buffer->size();

    // tinygltf's container: the 12-byte header, the JSON chunk's length and
    // kind, the JSON padded with spaces.
    if (glb.size() < 20)
        return fail(tr("cannot write %1").arg(QDir::toNativeSeparators(path)));
    std::uint32_t chunk = 0;
    for (int i = 0; i < 4; ++i)
        chunk |= std::uint32_t(static_cast<unsigned char>(glb[static_cast<std::size_t>(12 + i)])) << (8 * i);
    std::string json = glb.substr(20, chunk);
    while (!json.empty() && json.back() == ' ')
        json.pop_back();
    json = restoreNulls(json);
    if (binSize > 0) {
        // The buffer is the only object with this text outside a string
        // (inside one every quote would be escaped).
        const std::string empty = "\"buffers\":[{\"byteLength\":0}]";
        const std::size_t at = json.find(empty);
        if (at == std::string::npos || json.find(empty, at + 1) != std::string::npos)
            return fail(tr("cannot write %1").arg(QDir::toNativeSeparators(path)));
        json.replace(at, empty.size(), "\"buffers\":[{\"byteLength\":" + std::to_string(binSize) + "}]");
    }

    const std::uint64_t jsonPadded = (json.size() + 3) / 4 * 4;
    const std::uint64_t binPadded = (binSize + 3) / 4 * 4;
    const std::uint64_t total = 12 + 8 + jsonPadded + (binSize > 0 ? 8 + binPadded : 0);
    if (total > 0xFFFFFFFFu)
        return fail(tr("the scene is too large for glTF (more than 4 GiB of data)"));
    std::string head = "glTF";
    putUint32(head, 2);
    putUint32(head, static_cast<std::uint32_t>(total));
    putUint32(head, static_cast<std::uint32_t>(jsonPadded));
    putUint32(head, 0x4E4F534A);  // JSON
    json.append(static_cast<std::size_t>(jsonPadded - json.size()), ' ');
    head += json;
    if (binSize == 0) {
        if (!file->write(head.data(), static_cast<qint64>(head.size())) || !file->commit())
            return fail(reasonOf(*file, path));
        return true;
    }
    putUint32(head, static_cast<std::uint32_t>(binPadded));
    putUint32(head, 0x004E4942);  // BIN
    static const unsigned char kZeros[4] = {0, 0, 0, 0};

    // The scratch file holds the binary chunk already, after the room left
    // at its start: the header and the JSON go there, the JSON chunk padded
    // with spaces to fill it, and the scratch file becomes the .glb, so a
    // large buffer is written once. A JSON too large for the room gets more
    // where the file system can insert it at the start (whole blocks of
    // it); a small file is copied, so it stays as short as it can be.
    constexpr std::uint64_t kInPlaceBytes = std::uint64_t(1) << 20;
    const std::uint64_t reserved = scratch.start();
    const std::uint64_t unit =
        safeio::isDirectOutput(path) || binSize < kInPlaceBytes ? 0 : scratch.insertUnit();
    if (unit > 0 && unit <= (std::uint64_t(1) << 20) && reserved % unit == 0) {
        const std::uint64_t extra = head.size() <= reserved ? 0 : (head.size() - reserved + unit - 1) / unit * unit;
        const std::uint64_t room = reserved + extra;
        const std::uint64_t grown = room - head.size();
        if (room + binPadded <= 0xFFFFFFFFu &&
            scratch.writeAt(reserved + binSize, kZeros, binPadded - binSize, &scratchError)) {
            int insertError = 0;
            if (extra == 0 || scratch.insertAtStart(extra, &insertError)) {
                std::string placed = head;
                const std::size_t jsonAt = 20;
                placed.insert(jsonAt + static_cast<std::size_t>(jsonPadded), static_cast<std::size_t>(grown), ' ');
                const auto setUint32 = [&](std::size_t at, std::uint64_t v) {
                    for (int i = 0; i < 4; ++i)
                        placed[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
                };
                setUint32(8, room + binPadded);
                setUint32(12, jsonPadded + grown);
                if (!scratch.writeAt(0, reinterpret_cast<const unsigned char *>(placed.data()), placed.size(),
                                     &scratchError))
                    return failBuffer();
                QString reason;
                switch (safeio::commitUnnamedFile(scratch.descriptor(), path, inputs, &reason)) {
                case safeio::LinkResult::Done:
                    scratch.close();
                    file->cancel();
                    return true;
                case safeio::LinkResult::Failed:
                    return fail(reason);
                case safeio::LinkResult::Unsupported:
                    // It lies elsewhere (the temporary folder): the whole
                    // file is copied.
                    return copyScratch(0, room + binPadded);
                }
            }
        } else if (scratchError != 0) {
            return failBuffer();
        }
    }

    if (!file->write(head.data(), static_cast<qint64>(head.size())))
        return fail(reasonOf(*file, path));
    if (!copyScratch(reserved, binSize, false))
        return false;
    if (!file->write(reinterpret_cast<const char *>(kZeros), static_cast<qint64>(binPadded - binSize)) ||
        !file->commit())
        return fail(reasonOf(*file, path));
    return true;
}

bool GltfSceneSink::Impl::copyScratch(std::uint64_t from, std::uint64_t bytes, bool commit)
{
    std::vector<unsigned char> block(BufferWriter::kBlock);
    for (std::uint64_t done = 0; done < bytes;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), bytes - done));
        if (!scratch.read(from + done, block.data(), n, &scratchError))
            return failBuffer();
        if (!file->write(reinterpret_cast<const char *>(block.data()), static_cast<qint64>(n)))
            return fail(reasonOf(*file, path));
        done += n;
    }
    scratch.close();
    if (commit && !file->commit())
        return fail(reasonOf(*file, path));
    return true;
}

bool GltfSceneSink::Impl::writeText()
{
    tinygltf::TinyGLTF writer;
    writer.SetImageWriter(nullptr, nullptr);
    // The buffer file is named for its content ("scene.1f2e3d4c5b6a7988.bin"),
    // so a new buffer never replaces the one the old .gltf names: the old
    // pair stays whole until the new .gltf replaces the old one in one step,
    // and only then is the old buffer removed. Whenever the process ends,
    // the .gltf on disk and the buffer it names belong together.
    const QString folder = QFileInfo(safeio::resolvedOutputPath(path)).absolutePath();
    QString binName;
    if (!model.buffers.empty()) {
        binName = safeio::taggedSideFileBase(path) + QLatin1Char('.') + bufferTag.hex() + QStringLiteral(".bin");
    }
    const QString binPath = binName.isEmpty() ? QString() : QDir(folder).filePath(binName);

    // The JSON without the buffer's bytes; the buffer entry is then pointed
    // at the buffer file.
    std::ostringstream json;
    const bool serialized = writer.WriteGltfSceneToStream(&model, json, true, false);
    if (!serialized || !json)
        return fail(tr("cannot write %1").arg(QDir::toNativeSeparators(path)));

    const std::string text = restoreNulls(json.str());
    QJsonParseError parseError;
    QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), static_cast<int>(text.size())), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return fail(tr("cannot write %1").arg(QDir::toNativeSeparators(path)));
    QJsonObject root = document.object();
    if (!model.buffers.empty()) {
        QJsonArray buffers = root.value(QStringLiteral("buffers")).toArray();
        QJsonObject entry = buffers.isEmpty() ? QJsonObject() : buffers.first().toObject();
        entry.insert(QStringLiteral("byteLength"), static_cast<qint64>(buffer->size()));
        entry.insert(QStringLiteral("uri"), QString::fromStdString(uriOf(binName)));
        if (buffers.isEmpty())
            buffers.append(entry);
        else
            buffers.replace(0, entry);
        root.insert(QStringLiteral("buffers"), buffers);
    }
    const QByteArray out = QJsonDocument(root).toJson(QJsonDocument::Indented);
    if (!file->write(out))
        return fail(reasonOf(*file, path));

    // A buffer of this very content may be there already (the same export
    // again): it is replaced by the same bytes and must stay.
    const bool binExisted = !binPath.isEmpty() && QFileInfo::exists(binPath);
    commitStep(CommitStep::Written);
    if (!binPath.isEmpty() && !commitBuffer(binPath))
        return false;
    commitStep(CommitStep::BufferCommitted);
    if (!file->commit()) {
        if (!binPath.isEmpty() && !binExisted)
            QFile::remove(binPath);
        return fail(reasonOf(*file, path));
    }
    commitStep(CommitStep::JsonCommitted);
    removeStaleBuffers(folder, binName);
    return true;
}

bool GltfSceneSink::Impl::commitBuffer(const QString &binPath)
{
    // The scratch file holds the buffer already: it becomes the buffer file
    // where the file system lets it, else its bytes are copied into one.
    QString reason;
    switch (safeio::commitUnnamedFile(scratch.descriptor(), binPath, inputs, &reason)) {
    case safeio::LinkResult::Done:
        scratch.close();
        return true;
    case safeio::LinkResult::Failed:
        return fail(reason);
    case safeio::LinkResult::Unsupported:
        break;
    }
    safeio::SafeOutput bin;
    if (!bin.open(binPath, inputs))
        return fail(reasonOf(bin, binPath));
    std::vector<unsigned char> block(BufferWriter::kBlock);
    const std::uint64_t binSize = buffer->size();
    for (std::uint64_t done = 0; done < binSize;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), binSize - done));
        if (!scratch.read(done, block.data(), n, &scratchError))
            return failBuffer();
        if (!bin.write(reinterpret_cast<const char *>(block.data()), static_cast<qint64>(n)))
            return fail(reasonOf(bin, binPath));
        done += n;
    }
    scratch.close();
    if (!bin.commit())
        return fail(reasonOf(bin, binPath));
    return true;
}

void GltfSceneSink::Impl::removeStaleBuffers(const QString &folder, const QString &keep)
{
    // Earlier buffers of this output: the one the old .gltf named, and any
    // an export that was killed between its two commits left behind. Only
    // names this writer makes, and never one of the export's inputs.
    const QString base = safeio::taggedSideFileBase(path);
    const QDir dir(folder);
    const QStringList names = dir.entryList({base + QStringLiteral(".*.bin"), QLatin1Char('.') + base + QStringLiteral(".*.part")},
                                            QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        // A buffer linked in by an export killed before its rename:
        // ".<buffer name>.<process>-<n>.part".
        const bool part = name.startsWith(QLatin1Char('.')) && name.endsWith(QLatin1String(".part"));
        const QString bufferName = part ? name.mid(1).section(QLatin1Char('.'), 0, -3) : name;
        if (name == keep || !safeio::isTaggedSideFileName(bufferName, base, QLatin1String(".bin")))
            continue;
        const QString stale = dir.filePath(name);
        if (!safeio::outputOverInputReason(stale, inputs).isEmpty())
            continue;
        QFile::remove(stale);
    }
}

}  // namespace Gltf
