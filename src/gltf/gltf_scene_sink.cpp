#include "gltf/gltf_scene_sink.h"

#include "common/safe_output.h"

#include "fbx/fbx_matrix.h"
#include "gltf/gltf_geometry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <utility>

namespace Gltf {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("GltfSceneSink", text); }

std::string utf8(const QString &s)
{
    const QByteArray bytes = s.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A GLB holds its lengths in 32 bits; the JSON needs room too.
constexpr std::size_t kMaxBufferBytes = std::size_t(0xFFFFFFFFu) - (std::size_t(64) << 20);
// Texture files larger than this are referenced, not embedded.
constexpr qint64 kMaxEmbeddedImage = qint64(512) << 20;

// A std::ostream onto a QIODevice that remembers a failed write.
class DeviceStreamBuf : public std::streambuf {
public:
    explicit DeviceStreamBuf(safeio::SafeOutput *device) : m_device(device) { setp(m_buffer, m_buffer + sizeof m_buffer); }
    ~DeviceStreamBuf() override { sync(); }
    bool failed() const { return m_failed; }

protected:
    int_type overflow(int_type c) override
    {
        if (!drain())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char *s, std::streamsize n) override
    {
        if (n > static_cast<std::streamsize>(epptr() - pptr())) {
            if (!drain())
                return 0;
            if (n >= static_cast<std::streamsize>(sizeof m_buffer)) {
                if (!m_device->write(s, n)) {
                    m_failed = true;
                    return 0;
                }
                return n;
            }
        }
        std::memcpy(pptr(), s, static_cast<std::size_t>(n));
        pbump(static_cast<int>(n));
        return n;
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    bool drain()
    {
        const qint64 n = pptr() - pbase();
        if (n > 0 && !m_device->write(pbase(), n))
            m_failed = true;
        setp(m_buffer, m_buffer + sizeof m_buffer);
        return !m_failed;
    }

    safeio::SafeOutput *m_device;
    char m_buffer[1 << 16];
    bool m_failed = false;
};

float safeFloat(double v)
{
    if (!std::isfinite(v))
        return 0.0f;
    constexpr double kMax = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(v, -kMax, kMax));
}

// A unit vector from three doubles; `fallback` for a zero or broken one.
std::array<float, 3> unitVector(const double *v, std::array<float, 3> fallback)
{
    const double x = std::isfinite(v[0]) ? v[0] : 0.0;
    const double y = std::isfinite(v[1]) ? v[1] : 0.0;
    const double z = std::isfinite(v[2]) ? v[2] : 0.0;
    const double len = std::sqrt(x * x + y * y + z * z);
    if (!(len > 0) || !std::isfinite(len))
        return fallback;
    return {static_cast<float>(x / len), static_cast<float>(y / len), static_cast<float>(z / len)};
}

template <typename T>
void release(std::vector<T> &v)
{
    std::vector<T>().swap(v);
}

// A relative path as a URI reference: every byte but the unreserved ones and
// "/" percent-encoded.
std::string uriOf(const QString &relativePath)
{
    const QByteArray encoded = QUrl::toPercentEncoding(QDir::fromNativeSeparators(relativePath), "/");
    return std::string(encoded.constData(), static_cast<std::size_t>(encoded.size()));
}

}  // namespace

struct GltfSceneSink::Impl {
    QString path;
    Container container;
    QString error;
    bool begun = false;
    bool failed = false;

    std::unique_ptr<safeio::SafeOutput> file;
    std::unique_ptr<safeio::SafeOutput> binFile;

    tinygltf::Model model;
    Scene::SceneInfo info;
    std::vector<int> jointOfBone;  // bone NodeIndex -> joint (position in info.Bones)
    std::vector<int> boneNodes;  // joint -> glTF node
    // Per material: the texCoord of its diffuse and normal maps (-1: the
    // map is left out), once a mesh that uses it has told. A mesh whose UV
    // sets give other texCoords gets a copy of the material with its own
    // (variants, numbered after the list's materials).
    using TexCoords = std::pair<int, int>;
    std::vector<std::optional<TexCoords>> texCoords;
    std::vector<std::pair<int, TexCoords>> variants;

    bool fail(const QString &message)
    {
        error = message;
        failed = true;
        if (file)
            file->cancel();
        if (binFile)
            binFile->cancel();
        return false;
    }

    bool openOutput(std::unique_ptr<safeio::SafeOutput> &out, const QString &filePath)
    {
        out = std::make_unique<safeio::SafeOutput>();
        if (!out->open(filePath))
            return fail(out->errorString());
        return true;
    }
    // The output's own reason (it names the file), or at least which file.
    static QString reasonOf(const safeio::SafeOutput &out, const QString &filePath)
    {
        return out.errorString().isEmpty() ? tr("cannot write %1").arg(QDir::toNativeSeparators(filePath))
                                           : out.errorString();
    }

    std::vector<unsigned char> &data() { return model.buffers[0].data; }

    // Room for `bytes` more, growing by at least half so that many meshes
    // do not copy the buffer again and again.
    bool reserve(std::size_t bytes)
    {
        std::vector<unsigned char> &buffer = data();
        if (bytes > kMaxBufferBytes || buffer.size() > kMaxBufferBytes - bytes)
            return false;
        const std::size_t needed = buffer.size() + bytes;
        if (needed > buffer.capacity())
            buffer.reserve(std::max(needed, std::min(kMaxBufferBytes, buffer.capacity() + buffer.capacity() / 2)));
        return true;
    }

    // Appends a buffer view of `bytes` (4-byte aligned) and returns where its
    // bytes go; the pointer holds until the next append.
    unsigned char *appendView(std::size_t bytes, int target, int *viewIndex)
    {
        std::vector<unsigned char> &buffer = data();
        const std::size_t offset = (buffer.size() + 3) / 4 * 4;
        buffer.resize(offset + bytes);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = offset;
        view.byteLength = bytes;
        view.target = target;
        model.bufferViews.push_back(std::move(view));
        *viewIndex = static_cast<int>(model.bufferViews.size() - 1);
        return buffer.data() + offset;
    }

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

    // A float accessor of `components` per element filled by `fill(element, out)`.
    template <typename Fill>
    int floatAccessor(std::size_t count, int type, std::size_t components, int target, Fill fill)
    {
        int view = -1;
        auto *out = reinterpret_cast<float *>(appendView(count * components * sizeof(float), target, &view));
        for (std::size_t i = 0; i < count; ++i)
            fill(i, out + i * components);
        return addAccessor(view, TINYGLTF_COMPONENT_TYPE_FLOAT, type, count);
    }

    bool begin(const Scene::SceneInfo &sceneInfo);
    bool mesh(Scene::Mesh &mesh);
    bool finish();
    void addBones();
    void addMaterials();
    bool writeBinary();
    bool writeText();
};

GltfSceneSink::GltfSceneSink(const QString &path, Container container) : d(std::make_unique<Impl>())
{
    d->path = path;
    d->container = container;
}

GltfSceneSink::~GltfSceneSink() = default;

QString GltfSceneSink::errorString() const { return d->error; }

std::size_t GltfSceneSink::bufferBytes() const { return d->model.buffers.empty() ? 0 : d->model.buffers[0].data.size(); }

QString GltfSceneSink::binaryPathFor(const QString &gltfPath)
{
    const QFileInfo info(gltfPath);
    const QString base = info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
    return info.dir().filePath(base + QStringLiteral(".bin"));
}

bool GltfSceneSink::begin(const Scene::SceneInfo &info) { return d->begin(info); }
bool GltfSceneSink::mesh(Scene::Mesh &mesh) { return d->mesh(mesh); }
bool GltfSceneSink::finish() { return d->finish(); }

bool GltfSceneSink::Impl::begin(const Scene::SceneInfo &sceneInfo)
{
    if (begun || failed)
        return fail(tr("the export was already started"));
    begun = true;
    if (!openOutput(file, path))
        return false;
    if (container == Container::Text && !openOutput(binFile, GltfSceneSink::binaryPathFor(path)))
        return false;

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
    for (std::size_t j = 0; j < bones.size(); ++j) {
        const int parent = parentJoint[j];
        if (parent < 0)
            model.scenes[0].nodes.push_back(boneNodes[j]);
        else
            model.nodes[static_cast<std::size_t>(boneNodes[static_cast<std::size_t>(parent)])].children.push_back(
                boneNodes[j]);
    }
}

bool GltfSceneSink::Impl::mesh(Scene::Mesh &mesh)
{
    if (!begun || failed)
        return fail(tr("the export was not started"));

    bool badRange = false;
    if (const std::optional<std::int64_t> index = firstIndexOutOfRange(mesh, &badRange))
        return fail(tr("mesh %1 (%2) has the polygon vertex index %3, outside its %4 vertices")
                        .arg(mesh.Index)
                        .arg(mesh.Name)
                        .arg(*index)
                        .arg(mesh.vertexCount()));
    if (badRange)
        return fail(tr("mesh %1 (%2) has malformed polygon ranges").arg(mesh.Index).arg(mesh.Name));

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

    const std::size_t n = mesh.vertexCount();
    if (n == 0) {
        model.nodes.push_back(std::move(node));
        model.scenes[0].nodes.push_back(static_cast<int>(model.nodes.size() - 1));
        return true;
    }

    const bool hasNormals = mesh.Normals.size() == 3 * n;
    const bool hasTangents = hasNormals && mesh.Tangents.size() == 3 * n;
    const bool hasBinormals = hasTangents && mesh.Binormals.size() == 3 * n;
    const bool hasColors = mesh.Colors.size() == 4 * n;
    const bool skinned = mesh.Skinned && info.WritesSkin && !boneNodes.empty();

    // Faces per material: the distinct materials of the faces, ascending.
    const std::size_t faces = mesh.polygonCount();
    const std::vector<int> materials = faceMaterialsUsed(mesh);

    // Room for the whole mesh at once.
    std::size_t bytes = n * 12 + 4;
    if (hasNormals)
        bytes += n * 12 + 4;
    if (hasTangents)
        bytes += n * 16 + 4;
    for (const Scene::UVSet &set : mesh.UVSets)
        if (set.Values.size() == 2 * n)
            bytes += n * 8 + 4;
    if (hasColors)
        bytes += n * 16 + 4;
    if (skinned)
        bytes += n * 48 + info.Bones.size() * 64 + 16;
    for (std::size_t f = 0; f < faces; ++f) {
        const std::int64_t k = mesh.faceSize(f);
        if (k >= 3)
            bytes += static_cast<std::size_t>(k - 2) * 12;
    }
    bytes += materials.size() * 4;
    if (!reserve(bytes))
        return fail(tr("mesh %1 (%2) makes the scene too large for glTF (more than 4 GiB of data)")
                        .arg(mesh.Index)
                        .arg(mesh.Name));

    std::map<std::string, int> attributes;

    // POSITION, with its bounds.
    {
        std::array<float, 3> lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                                std::numeric_limits<float>::max()};
        std::array<float, 3> hi{-lo[0], -lo[1], -lo[2]};
        const double *p = mesh.Positions.data();
        const int accessor = floatAccessor(n, TINYGLTF_TYPE_VEC3, 3, TINYGLTF_TARGET_ARRAY_BUFFER,
                                           [&](std::size_t i, float *out) {
                                               for (std::size_t c = 0; c < 3; ++c) {
                                                   out[c] = safeFloat(p[3 * i + c]);
                                                   lo[c] = std::min(lo[c], out[c]);
                                                   hi[c] = std::max(hi[c], out[c]);
                                               }
                                           });
        model.accessors[static_cast<std::size_t>(accessor)].minValues.assign(lo.begin(), lo.end());
        model.accessors[static_cast<std::size_t>(accessor)].maxValues.assign(hi.begin(), hi.end());
        attributes["POSITION"] = accessor;
        release(mesh.Positions);
    }
    if (hasNormals) {
        const double *v = mesh.Normals.data();
        attributes["NORMAL"] = floatAccessor(n, TINYGLTF_TYPE_VEC3, 3, TINYGLTF_TARGET_ARRAY_BUFFER,
                                             [&](std::size_t i, float *out) {
                                                 const std::array<float, 3> u = unitVector(v + 3 * i, {0, 0, 1});
                                                 std::copy(u.begin(), u.end(), out);
                                             });
    }
    if (hasTangents) {
        const double *t = mesh.Tangents.data();
        const double *nv = mesh.Normals.data();
        const double *b = hasBinormals ? mesh.Binormals.data() : nullptr;
        attributes["TANGENT"] = floatAccessor(n, TINYGLTF_TYPE_VEC4, 4, TINYGLTF_TARGET_ARRAY_BUFFER,
                                              [&](std::size_t i, float *out) {
                                                  const std::array<float, 3> u = unitVector(t + 3 * i, {1, 0, 0});
                                                  std::copy(u.begin(), u.end(), out);
                                                  float w = 1.0f;
                                                  if (b) {
                                                      const double *nn = nv + 3 * i;
                                                      const double *bb = b + 3 * i;
                                                      const double *tt = t + 3 * i;
                                                      // (N x T) . B: negative for a mirrored frame.
                                                      const double cx = nn[1] * tt[2] - nn[2] * tt[1];
                                                      const double cy = nn[2] * tt[0] - nn[0] * tt[2];
                                                      const double cz = nn[0] * tt[1] - nn[1] * tt[0];
                                                      if (cx * bb[0] + cy * bb[1] + cz * bb[2] < 0)
                                                          w = -1.0f;
                                                  }
                                                  out[3] = w;
                                              });
    }
    release(mesh.Normals);
    release(mesh.Tangents);
    release(mesh.Binormals);

    int setNumber = 0;
    std::vector<QString> uvLabels;
    for (Scene::UVSet &set : mesh.UVSets) {
        if (set.Values.size() != 2 * n)
            continue;
        const double *uv = set.Values.data();
        attributes["TEXCOORD_" + std::to_string(setNumber++)] =
            floatAccessor(n, TINYGLTF_TYPE_VEC2, 2, TINYGLTF_TARGET_ARRAY_BUFFER, [&](std::size_t i, float *out) {
                out[0] = safeFloat(uv[2 * i]);
                out[1] = safeFloat(1.0 - uv[2 * i + 1]);
            });
        uvLabels.push_back(set.Label);
        release(set.Values);
    }
    if (hasColors) {
        const double *c = mesh.Colors.data();
        attributes["COLOR_0"] =
            floatAccessor(n, TINYGLTF_TYPE_VEC4, 4, TINYGLTF_TARGET_ARRAY_BUFFER, [&](std::size_t i, float *out) {
                for (std::size_t k = 0; k < 4; ++k) {
                    const double v = c[4 * i + k];
                    out[k] = std::isfinite(v) ? static_cast<float>(std::clamp(v, 0.0, 1.0)) : 0.0f;
                }
            });
    }
    release(mesh.Colors);

    int skinIndex = -1;
    if (skinned) {
        const JointSets sets = jointSets(mesh.Influences, n, jointOfBone);
        release(mesh.Influences);
        const bool wide = boneNodes.size() > 256;
        const int jointType = wide ? TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT : TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
        const std::size_t jointBytes = wide ? 2 : 1;
        for (std::size_t s = 0; s < (sets.TwoSets ? 2u : 1u); ++s) {
            int view = -1;
            unsigned char *out = appendView(n * 4 * jointBytes, TINYGLTF_TARGET_ARRAY_BUFFER, &view);
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t k = 0; k < 4; ++k) {
                    const std::uint16_t joint = sets.Joints[i * 8 + s * 4 + k];
                    if (wide)
                        std::memcpy(out + (i * 4 + k) * 2, &joint, 2);
                    else
                        out[i * 4 + k] = static_cast<unsigned char>(joint);
                }
            attributes["JOINTS_" + std::to_string(s)] = addAccessor(view, jointType, TINYGLTF_TYPE_VEC4, n);
            const float *w = sets.Weights.data() + s * 4;
            attributes["WEIGHTS_" + std::to_string(s)] = floatAccessor(
                n, TINYGLTF_TYPE_VEC4, 4, TINYGLTF_TARGET_ARRAY_BUFFER,
                [&](std::size_t i, float *o) { std::copy(w + i * 8, w + i * 8 + 4, o); });
        }

        // Mesh space to each joint's bind space.
        const Scene::Matrix4 meshMatrix =
            CompactFbxBuilder::composeNodeMatrix(mesh.Translation, mesh.Rotation, mesh.Scaling);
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
        tinygltf::Skin skin;
        skin.name = utf8(mesh.Name);
        skin.inverseBindMatrices = inverseBind;
        skin.joints = boneNodes;
        model.skins.push_back(std::move(skin));
        skinIndex = static_cast<int>(model.skins.size() - 1);
    }

    tinygltf::Mesh gltfMesh;
    gltfMesh.name = utf8(mesh.Name);
    for (const int material : materials) {
        const std::size_t indexCount = fanIndexCount(mesh, material);
        if (indexCount == 0)
            continue;
        int view = -1;
        unsigned char *out =
            appendView(indexCount * sizeof(std::uint32_t), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER, &view);
        fanTrianglesInto(mesh, material, reinterpret_cast<std::uint32_t *>(out));
        tinygltf::Primitive primitive;
        primitive.attributes = attributes;
        primitive.indices =
            addAccessor(view, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, indexCount);
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        int materialIndex = material;
        if (material < 0 && mesh.UsedMaterials.size() == 1)
            materialIndex = mesh.UsedMaterials.front();
        if (materialIndex >= 0 && static_cast<std::size_t>(materialIndex) < info.Materials.size()) {
            primitive.material = materialIndex;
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
            if (*coords == wanted) {
                primitive.material = materialIndex;
            } else {
                const auto variant = std::find(variants.begin(), variants.end(), std::make_pair(materialIndex, wanted));
                primitive.material = static_cast<int>(info.Materials.size() + std::size_t(variant - variants.begin()));
                if (variant == variants.end())
                    variants.emplace_back(materialIndex, wanted);
            }
        }
        gltfMesh.primitives.push_back(std::move(primitive));
    }
    release(mesh.FaceStarts);
    release(mesh.FaceVertices);
    release(mesh.FaceMaterials);
    if (gltfMesh.primitives.empty()) {
        // No faces: the vertices as points.
        tinygltf::Primitive primitive;
        primitive.attributes = std::move(attributes);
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

void GltfSceneSink::Impl::addMaterials()
{
    const QDir outputDir = QFileInfo(path).absoluteDir();
    std::map<QString, int> imageOf;  // texture path -> texture index
    auto textureFor = [&](const Scene::Texture &texture) -> int {
        const QString absolute = QFileInfo(texture.AbsolutePath).absoluteFilePath();
        const auto known = imageOf.find(absolute);
        if (known != imageOf.end())
            return known->second;

        tinygltf::Image image;
        image.name = utf8(QFileInfo(absolute).completeBaseName());
        bool embedded = false;
        if (container == Container::Binary) {
            QFile source(absolute);
            if (source.size() <= kMaxEmbeddedImage && source.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = source.readAll();
                const std::string mime = imageMimeType(bytes.left(16));
                if (!mime.empty() && reserve(static_cast<std::size_t>(bytes.size()) + 4)) {
                    int view = -1;
                    unsigned char *out = appendView(static_cast<std::size_t>(bytes.size()), 0, &view);
                    std::memcpy(out, bytes.constData(), static_cast<std::size_t>(bytes.size()));
                    image.bufferView = view;
                    image.mimeType = mime;
                    embedded = true;
                }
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
        for (std::size_t c = 0; c < 3; ++c)
            factor[c] = std::isfinite(source.Color[c]) ? std::clamp(source.Color[c], 0.0, 1.0) : 0.0;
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
}

bool GltfSceneSink::Impl::finish()
{
    if (!begun || failed)
        return fail(error.isEmpty() ? tr("the export was not started") : error);
    addMaterials();
    if (data().empty()) {
        // Nothing to hold: no buffer (a glTF buffer is at least one byte).
        model.buffers.clear();
    }
    if (model.scenes[0].nodes.empty()) {
        model.scenes.clear();
        model.defaultScene = -1;
    }
    return container == Container::Binary ? writeBinary() : writeText();
}

bool GltfSceneSink::Impl::writeBinary()
{
    tinygltf::TinyGLTF writer;
    // Images are never re-encoded: they are buffer views or URIs already.
    writer.SetImageWriter(nullptr, nullptr);
    bool written = false;
    bool streamFailed = false;
    {
        DeviceStreamBuf buffer(file.get());
        std::ostream stream(&buffer);
        written = writer.WriteGltfSceneToStream(&model, stream, false, true);
        stream.flush();
        streamFailed = buffer.failed() || !stream;
    }
    if (!written || streamFailed || !file->commit())
        return fail(reasonOf(*file, path));
    return true;
}

bool GltfSceneSink::Impl::writeText()
{
    tinygltf::TinyGLTF writer;
    writer.SetImageWriter(nullptr, nullptr);
    const QString binPath = GltfSceneSink::binaryPathFor(path);

    // The JSON without the buffer's bytes (tinygltf would embed them as
    // base64); the buffer entry is then pointed at the .bin file.
    std::vector<unsigned char> bytes;
    if (!model.buffers.empty())
        bytes.swap(data());
    std::ostringstream json;
    const bool serialized = writer.WriteGltfSceneToStream(&model, json, true, false);
    if (!model.buffers.empty())
        bytes.swap(data());
    if (!serialized || !json)
        return fail(tr("cannot write %1").arg(QDir::toNativeSeparators(path)));

    const std::string text = json.str();
    QJsonParseError parseError;
    QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), static_cast<int>(text.size())), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return fail(tr("cannot write %1").arg(QDir::toNativeSeparators(path)));
    QJsonObject root = document.object();
    if (!model.buffers.empty()) {
        QJsonArray buffers = root.value(QStringLiteral("buffers")).toArray();
        QJsonObject buffer = buffers.isEmpty() ? QJsonObject() : buffers.first().toObject();
        buffer.insert(QStringLiteral("byteLength"), static_cast<qint64>(data().size()));
        buffer.insert(QStringLiteral("uri"), QString::fromStdString(uriOf(QFileInfo(binPath).fileName())));
        if (buffers.isEmpty())
            buffers.append(buffer);
        else
            buffers.replace(0, buffer);
        root.insert(QStringLiteral("buffers"), buffers);
    }
    const QByteArray out = QJsonDocument(root).toJson(QJsonDocument::Indented);

    if (!model.buffers.empty()) {
        const std::vector<unsigned char> &buffer = data();
        const qint64 size = static_cast<qint64>(buffer.size());
        if (!binFile->write(reinterpret_cast<const char *>(buffer.data()), size))
            return fail(reasonOf(*binFile, binPath));
    }
    if (!file->write(out))
        return fail(reasonOf(*file, path));
    if (!model.buffers.empty()) {
        if (!binFile->commit())
            return fail(reasonOf(*binFile, binPath));
    } else {
        binFile->cancel();
    }
    if (!file->commit())
        return fail(reasonOf(*file, path));
    return true;
}

}  // namespace Gltf
