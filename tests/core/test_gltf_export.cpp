// The glTF writer: hand-built decoded scenes written as .glb and .gltf, read
// back by assimp and by tinygltf (whose model is checked for the invariants a
// glTF reader relies on), and, where present, judged by the Khronos validator
// and imported by Blender. The arithmetic pieces (transforms, fans, joint
// sets, image kinds) are tested directly.
#include "fbx/fbx_matrix.h"
#include "gltf/gltf_geometry.h"
#include "gltf/gltf_scene_sink.h"
#include "model/texture_names.h"
#include "scene/corner_split.h"

#include "decoded_scene_fixture.h"
#include "real_readers.h"

#include <QRegularExpression>
#include <QUrl>
#include <QtTest>

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/mesh.h>
#include <assimp/scene.h>

#include <tiny_gltf.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// QFETCH and addColumn carry each value through a QVariant, so a type used as a test column has to
// be declared a metatype, at global scope and ahead of the first test that uses it.
Q_DECLARE_METATYPE(Scene::Vector3)
Q_DECLARE_METATYPE(std::vector<int>)

using Gltf::Container;
using Gltf::GltfSceneSink;

namespace {

// Stands in for tinygltf's own image decoder and reports success without looking at the bytes. The
// tests embed files that are not whole images, such as a ten-byte JPEG header, and a real decoder
// would reject the model over them. The uri, mimeType and bufferView of the images still come from
// the JSON.
bool noImageLoad(tinygltf::Image *, const int, std::string *, std::string *, int, int, const unsigned char *, int,
                 void *)
{
    return true;
}

// Gives the parsed model, or nullopt with the loader's message in `error`. `error` is left
// untouched on success, so it means something only when the result is empty.
std::optional<tinygltf::Model> loadModel(const QString &path, QString *error)
{
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(noImageLoad, nullptr);
    tinygltf::Model model;
    std::string err, warn;
    // The suffix alone picks the parser, and the comparison is case-sensitive: a name that does
    // not end in exactly ".glb" is parsed as JSON text.
    const bool ok = path.endsWith(QStringLiteral(".glb"))
                        ? loader.LoadBinaryFromFile(&model, &err, &warn, path.toStdString())
                        : loader.LoadASCIIFromFile(&model, &err, &warn, path.toStdString());
    if (!ok) {
        *error = QString::fromStdString(err);
        return std::nullopt;
    }
    return model;
}

// The bytes of element `i` of an accessor, or null when they lie outside its
// view or buffer.
const unsigned char *element(const tinygltf::Model &model, const tinygltf::Accessor &a, std::size_t i)
{
    // tinygltf leaves bufferView at -1 for an accessor without a view. The sign is tested before
    // the cast, because -1 as a size_t would be a huge index.
    if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= model.bufferViews.size())
        return nullptr;
    const tinygltf::BufferView &view = model.bufferViews[static_cast<std::size_t>(a.bufferView)];
    const tinygltf::Buffer &buffer = model.buffers[static_cast<std::size_t>(view.buffer)];
    // Bytes of one whole element: a VEC3 of floats takes 4 * 3 = 12, a scalar of unsigned shorts 2
    // * 1 = 2.
    const std::size_t size = static_cast<std::size_t>(tinygltf::GetComponentSizeInBytes(a.componentType) *
                                                      tinygltf::GetNumComponentsInType(a.type));
    // A byteStride of 0 stands for tightly packed data, where elements follow each other at their
    // own size.
    const std::size_t stride = view.byteStride ? view.byteStride : size;
    const std::size_t at = a.byteOffset + i * stride;
    // The element must end inside the view, and the view inside the buffer. For five packed float
    // VEC3s from offset 0, element 4 starts at 48 and needs a view of at least 60 bytes.
    if (at + size > view.byteLength || view.byteOffset + view.byteLength > buffer.data.size())
        return nullptr;
    return buffer.data.data() + view.byteOffset + at;
}

// Flattens a float accessor: component c of element i lands at n * i + c, with n components per
// element. One element out of bounds, or a component type other than float, makes the whole result
// empty rather than shorter.
std::vector<float> floats(const tinygltf::Model &model, int accessor)
{
    const tinygltf::Accessor &a = model.accessors[static_cast<std::size_t>(accessor)];
    const std::size_t n = static_cast<std::size_t>(tinygltf::GetNumComponentsInType(a.type));
    std::vector<float> out;
    for (std::size_t i = 0; i < a.count; ++i) {
        const unsigned char *p = element(model, a, i);
        if (!p || a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT)
            return {};
        for (std::size_t c = 0; c < n; ++c) {
            float v;
            // Copied byte by byte because the address inside the buffer need not be aligned for a
            // float. glTF stores little-endian, so this reads correctly on a little-endian host.
            std::memcpy(&v, p + 4 * c, 4);
            out.push_back(v);
        }
    }
    return out;
}

// Reads index and joint accessors whatever their component width, widening each value to 32 bits,
// so the callers need not know whether the writer chose bytes, shorts or ints. As with floats(),
// an element out of bounds empties the whole result.
std::vector<std::uint32_t> unsignedValues(const tinygltf::Model &model, int accessor)
{
    const tinygltf::Accessor &a = model.accessors[static_cast<std::size_t>(accessor)];
    const std::size_t n = static_cast<std::size_t>(tinygltf::GetNumComponentsInType(a.type));
    const int size = tinygltf::GetComponentSizeInBytes(a.componentType);
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < a.count; ++i) {
        const unsigned char *p = element(model, a, i);
        if (!p)
            return {};
        for (std::size_t c = 0; c < n; ++c) {
            // Starts at zero because a one- or two-byte component fills just the low bytes on a
            // little-endian host: the bytes 04 00 become 4. Without the zero the upper bytes would
            // be indeterminate.
            std::uint32_t v = 0;
            std::memcpy(&v, p + static_cast<std::size_t>(size) * c, static_cast<std::size_t>(size));
            out.push_back(v);
        }
    }
    return out;
}

// What every reader relies on; the problems found, empty when none.
QStringList invariantProblems(const tinygltf::Model &model)
{
    QStringList problems;
    for (std::size_t i = 0; i < model.accessors.size(); ++i) {
        const tinygltf::Accessor &a = model.accessors[i];
        // The zero count is tested first, since count - 1 would wrap around. Looking at the last
        // element is enough: offsets grow with the index, so if the last one fits, those before it
        // do too.
        if (a.count == 0 || !element(model, a, a.count - 1))
            problems << QStringLiteral("accessor %1 outside its view").arg(i);
    }
    for (const tinygltf::Mesh &mesh : model.meshes) {
        for (const tinygltf::Primitive &p : mesh.primitives) {
            const auto position = p.attributes.find("POSITION");
            // Every check further down compares with the vertex count of POSITION, so a primitive
            // without it is reported once and left.
            if (position == p.attributes.end()) {
                problems << QStringLiteral("primitive without POSITION");
                continue;
            }
            const tinygltf::Accessor &pa = model.accessors[static_cast<std::size_t>(position->second)];
            const std::vector<float> values = floats(model, position->second);
            if (pa.minValues.size() != 3 || pa.maxValues.size() != 3) {
                problems << QStringLiteral("POSITION without min/max");
            } else {
                for (std::size_t c = 0; c < 3; ++c) {
                    float lo = values[c], hi = values[c];
                    for (std::size_t v = c; v < values.size(); v += 3)
                        lo = std::min(lo, values[v]), hi = std::max(hi, values[v]);
                    // Exact equality is meant here. Widening a float to double loses nothing, so
                    // the bounds in the JSON must be written with enough digits to come back as
                    // the very float in the buffer.
                    if (double(lo) != pa.minValues[c] || double(hi) != pa.maxValues[c])
                        problems << QStringLiteral("POSITION min/max differ from the data");
                }
            }
            // A negative value means that the primitive has no index list, so there is nothing to
            // compare with the vertex count.
            if (p.indices >= 0)
                for (const std::uint32_t index : unsignedValues(model, p.indices))
                    if (index >= pa.count)
                        problems << QStringLiteral("index %1 >= %2 vertices").arg(index).arg(pa.count);
            // One total per vertex over both weight sets, since a vertex with more than four
            // influences reaches 1 only across the two: six equal weights put 4/6 in the first set
            // and 2/6 in the second. The totals are doubles so that this addition brings no
            // noticeable rounding of its own.
            std::vector<double> sums(pa.count, 0.0);
            bool weighted = false;
            for (const char *name : {"WEIGHTS_0", "WEIGHTS_1"}) {
                const auto w = p.attributes.find(name);
                if (w == p.attributes.end())
                    continue;
                weighted = true;
                const std::vector<float> ws = floats(model, w->second);
                // Weights come four to a vertex, so k / 4 is the vertex: value 5 belongs to vertex
                // 1.
                for (std::size_t k = 0; k < ws.size(); ++k)
                    sums[k / 4] += ws[k];
            }
            // Normalised weights rounded to floats cannot always sum to exactly 1, so about 4.8e-7
            // of difference is allowed. Unskinned primitives are left out, as their totals stay 0.
            if (weighted)
                for (std::size_t v = 0; v < sums.size(); ++v)
                    if (std::fabs(sums[v] - 1.0) > 4 * std::numeric_limits<float>::epsilon())
                        problems << QStringLiteral("weights of vertex %1 sum to %2").arg(v).arg(sums[v], 0, 'g', 12);
        }
    }
    // JOINTS values are positions in the joint list of a skin, and it is the node that pairs a
    // mesh with a skin. The range check therefore goes through the nodes and skips those lacking
    // either one.
    for (const tinygltf::Node &node : model.nodes) {
        if (node.skin < 0 || node.mesh < 0)
            continue;
        const std::size_t joints = model.skins[static_cast<std::size_t>(node.skin)].joints.size();
        for (const tinygltf::Primitive &p : model.meshes[static_cast<std::size_t>(node.mesh)].primitives)
            for (const char *name : {"JOINTS_0", "JOINTS_1"}) {
                const auto j = p.attributes.find(name);
                if (j != p.attributes.end())
                    for (const std::uint32_t joint : unsignedValues(model, j->second))
                        if (joint >= joints)
                            problems << QStringLiteral("joint %1 >= %2").arg(joint).arg(joints);
            }
    }
    return problems;
}

// A scratch folder inside `folder` (empty: the system's temporary folder),
// for the cases that must write on a given file system.
QString scratchTemplate(const QString &folder)
{
    return (folder.isEmpty() ? QDir::tempPath() : folder) + QStringLiteral("/test_gltf-XXXXXX");
}

// What writeScene made and where. An empty path means that the export failed; the two texture
// paths are set either way. The file behind `normal` does not exist after writeScene, and the
// validator test creates it later under this path.
struct Written {
    QString path;
    QString diffuse;
    QString normal;
};

// The standard scene: the diffuse map a real PNG, the normal map a missing file.
Written writeScene(const QTemporaryDir &dir, const QString &name, Container container)
{
    Written w;
    w.path = dir.filePath(name);
    w.diffuse = dir.filePath(QStringLiteral("tex/skin map.png"));
    w.normal = dir.filePath(QStringLiteral("tex/missing_normal.png"));
    // The folder has to exist before the PNG is written, because opening a file for writing does
    // not create its parents. The space in the texture's name makes the tests see whether URIs are
    // percent-encoded.
    QDir(dir.path()).mkpath(QStringLiteral("tex"));
    scenetest::writeFile(w.diffuse, scenetest::tinyPng());
    GltfSceneSink sink(w.path, container);
    // Failure is passed on as an empty path, which callers must check before they open the file.
    if (!scenetest::runSink(sink, scenetest::sceneInfo(w.diffuse, w.normal),
                            {scenetest::bodyMesh(), scenetest::propMesh()}))
        w.path.clear();
    return w;
}

// assimp names the primitives of a mesh "<name>-<n>".
const aiMesh *meshNamed(const aiScene *scene, const char *name, unsigned material)
{
    // The material index tells apart the primitives that share a mesh name: "Body" with material 0
    // is the quad and with 1 the triangle. The dash is part of the prefix test so that a longer
    // name that merely begins alike does not match.
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
        const QString meshName = QString::fromUtf8(scene->mMeshes[i]->mName.C_Str());
        if ((meshName == QLatin1String(name) || meshName.startsWith(QLatin1String(name) + QLatin1Char('-'))) &&
            scene->mMeshes[i]->mMaterialIndex == material)
            return scene->mMeshes[i];
    }
    return nullptr;
}

// Serves each part of a decoded mesh when the sink asks, as the scene
// decoder does, and records the most arrays the sink held at once.
class ServedArrays final : public Scene::MeshArrays {
public:
    // Keeps a reference and no copy, so the full mesh must outlive this object.
    explicit ServedArrays(const Scene::Mesh &full) : m_full(full) {}
    // Highest number of non-empty arrays seen in the sink's mesh right after a load. An array that
    // the sink does not empty before it asks for the next part still counts, and pushes this up.
    int mostHeld = 0;
    // Counts calls of load() alone. A sink that fetched the mesh through loadAll() would leave it
    // at 0, which the streaming test rejects.
    int loads = 0;

    // Copies the requested part from the full mesh, then counts what the sink's mesh holds. Parts
    // asked for earlier are not cleared here; releasing them is up to the sink, and that is what
    // the count measures.
    void load(Scene::Mesh &mesh, Scene::MeshPart part, std::size_t uvSet) override
    {
        using Scene::MeshPart;
        ++loads;
        switch (part) {
        case MeshPart::Positions:
            mesh.Positions = m_full.Positions;
            break;
        case MeshPart::Normals:
            mesh.Normals = m_full.Normals;
            break;
        case MeshPart::Tangents:
            mesh.Tangents = m_full.Tangents;
            break;
        case MeshPart::Binormals:
            mesh.Binormals = m_full.Binormals;
            break;
        case MeshPart::Colors:
            mesh.Colors = m_full.Colors;
            break;
        case MeshPart::UVSet:
            // A set number that the head does not have is ignored, and one that the full mesh does
            // not have gives empty values, so neither vector is indexed past its end.
            if (uvSet < mesh.UVSets.size())
                mesh.UVSets[uvSet].Values = uvSet < m_full.UVSets.size() ? m_full.UVSets[uvSet].Values
                                                                         : std::vector<double>();
            break;
        case MeshPart::Faces:
            mesh.FaceStarts = m_full.FaceStarts;
            mesh.FaceVertices = m_full.FaceVertices;
            mesh.FaceSize = m_full.FaceSize;
            break;
        case MeshPart::Materials:
            mesh.FaceMaterials = m_full.FaceMaterials;
            mesh.UsedMaterials = m_full.UsedMaterials;
            mesh.AllSameMaterial = m_full.AllSameMaterial;
            break;
        case MeshPart::Influences:
            mesh.Skinned = m_full.Skinned;
            mesh.Influences = m_full.Influences;
            break;
        }
        // Taken after the copy, when the number is at its highest for this step. Each UV set
        // counts on its own, while faces, face materials and influences count as one array each;
        // face starts and the list of used materials are not counted.
        int held = 0;
        for (const std::vector<double> *v : {&mesh.Positions, &mesh.Normals, &mesh.Tangents, &mesh.Binormals,
                                             &mesh.Colors})
            held += !v->empty();
        for (const Scene::UVSet &set : mesh.UVSets)
            held += !set.Values.empty();
        held += !mesh.FaceVertices.empty() + !mesh.FaceMaterials.empty() + !mesh.Influences.empty();
        mostHeld = std::max(mostHeld, held);
    }
    void loadAll(Scene::Mesh &mesh) override
    {
        // The assignment replaces everything in the mesh, so the name it came with is saved and
        // put back, even where it differs from the full mesh's name.
        const QString name = mesh.Name;
        mesh = m_full;
        mesh.Name = name;
    }

private:
    const Scene::Mesh &m_full;
};

// The mesh without its arrays: what a decoder's head gives.
Scene::Mesh headOf(const Scene::Mesh &full)
{
    // Each UV set keeps its label with no values, so the sink knows from the head how many sets to
    // ask for. Face size, skinned flag and material list stay at their defaults, because load()
    // delivers them with the faces, influences and materials.
    Scene::Mesh head;
    head.Index = full.Index;
    head.Name = full.Name;
    head.Translation = full.Translation;
    head.Rotation = full.Rotation;
    head.Scaling = full.Scaling;
    for (const Scene::UVSet &set : full.UVSets)
        head.UVSets.push_back(Scene::UVSet{set.Label, {}});
    return head;
}

// A file that cannot be opened reads as empty, just like an empty file. Two missing files would
// thus compare equal; the folder listing that closes the streaming test shows that the compared
// files are there.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

using Meshes = std::vector<Scene::Mesh>;
Q_DECLARE_METATYPE(Meshes)

class TestGltfExport : public QObject {
    Q_OBJECT

private slots:
    void backslashInATextureName();
    void namesKeepEveryCharacter_data();
    void namesKeepEveryCharacter();
    void pairStaysWholeWhenKilled_data();
    void pairStaysWholeWhenKilled();
    void decomposesComposedMatrices_data();
    void decomposesComposedMatrices();
    void fansPolygonsPerMaterial();
    void primitivesHoldOnlyTheirVertices_data();
    void primitivesHoldOnlyTheirVertices();
    void baseColourIsLinear_data();
    void baseColourIsLinear();
    void splitMeshReadsItsVertexArraysThroughTheCopies_data();
    void splitMeshReadsItsVertexArraysThroughTheCopies();
    void vertexColoursAreLinear_data();
    void vertexColoursAreLinear();
    void jointSetsKeepTheStrongestNormalised_data();
    void jointSetsKeepTheStrongestNormalised();
    void sniffsImageKinds();

    void writesBinaryThatAssimpReadsBack();
    void writesTextWithBufferBeside();
    void modelKeepsTheInvariants_data();
    void modelKeepsTheInvariants();
    void streamedMeshesWriteTheSameFile_data();
    void streamedMeshesWriteTheSameFile();
    void embedsOnlyRealImages_data();
    void embedsOnlyRealImages();
    void textureChangedWhileEmbeddedFails_data();
    void textureChangedWhileEmbeddedFails();
    void refersToTexturesThatAreNotFiles();
    void writesSecondJointSetBeyondFourInfluences();
    void refusesIndicesOutsideTheVertices_data();
    void refusesIndicesOutsideTheVertices();
    void largeGlbMadeInPlaceHoldsTheSameModel_data();
    void largeGlbMadeInPlaceHoldsTheSameModel();
    void reportsAnOutputThatCannotBeCreated();
    void passesTheKhronosValidator_data();
    void passesTheKhronosValidator();
    void blenderImportsTheBinary();
};

void TestGltfExport::decomposesComposedMatrices_data()
{
    // Translation, rotation in degrees about the three axes, and scale, as composeNodeMatrix takes
    // them.
    QTest::addColumn<Scene::Vector3>("t");
    QTest::addColumn<Scene::Vector3>("r");
    QTest::addColumn<Scene::Vector3>("s");
    QTest::newRow("identity") << Scene::Vector3{0, 0, 0} << Scene::Vector3{0, 0, 0} << Scene::Vector3{1, 1, 1};
    QTest::newRow("all three angles") << Scene::Vector3{1, 2, 3} << Scene::Vector3{30, 45, 60}
                                      << Scene::Vector3{1, 1, 1};
    QTest::newRow("uniform scale") << Scene::Vector3{-4, 0, 9} << Scene::Vector3{0, 0, 30} << Scene::Vector3{2, 2, 2};
    // At half a turn the quaternion's w is 0 and the trace of the rotation is -1, so a conversion
    // that divides by w would break down here.
    QTest::newRow("half turn") << Scene::Vector3{0, 0, 0} << Scene::Vector3{180, 0, 0} << Scene::Vector3{1, 1, 1};
    // Three different scales show whether each one stays with its own column.
    QTest::newRow("axis scales") << Scene::Vector3{0, 5, 0} << Scene::Vector3{0, 90, 0} << Scene::Vector3{1, 2, 3};
    // A negative determinant cannot be expressed by a quaternion, so the sign has to end up in the
    // scale. The test compares the recomposed matrix and not the scale itself, since the flip may
    // land on another axis with a different rotation.
    QTest::newRow("mirror") << Scene::Vector3{0, 0, 0} << Scene::Vector3{10, 20, 30} << Scene::Vector3{-1, 1, 1};
}

void TestGltfExport::decomposesComposedMatrices()
{
    QFETCH(Scene::Vector3, t);
    QFETCH(Scene::Vector3, r);
    QFETCH(Scene::Vector3, s);
    // Composing and then decomposing is a round trip, so the test needs no hand-computed
    // quaternions: the parts must simply multiply back to this matrix.
    const Scene::Matrix4 m = CompactFbxBuilder::composeNodeMatrix(t, r, s);
    const Gltf::Trs trs = Gltf::decomposeMatrix(m);
    // Recompose T * R * S (column vectors) and compare with the matrix.
    const auto &q = trs.Rotation;
    // The quaternion is stored x, y, z, w, the order glTF uses, with the scalar last.
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    // This form of the rotation matrix holds for unit quaternions, a condition checked separately
    // below.
    const double rot[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                              {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                              {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
    // R * S scales the columns of R, so column c is multiplied by Scale[c]. The matrix is
    // column-major: row 1 of column 2 is element 4 * 2 + 1 = 9.
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            QVERIFY2(std::fabs(rot[row][c] * trs.Scale[c] - m[4 * c + row]) < 1e-9,
                     qPrintable(QStringLiteral("element %1,%2").arg(row).arg(c)));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(trs.Translation[i], t[i]);
    QVERIFY(std::fabs(x * x + y * y + z * z + w * w - 1) < 1e-12);
    // The Euler form gives the same rotation for unmirrored input.
    if (s[0] > 0) {
        // A quaternion and its negative are the same rotation, so the two agree when the absolute
        // value of their dot product is 1. Mirrored rows are left out because the rotation found
        // for them depends on which axis took the flip.
        const std::array<double, 4> e = Gltf::quaternionFromEulerXYZ(r);
        const double dotq = e[0] * x + e[1] * y + e[2] * z + e[3] * w;
        QVERIFY2(std::fabs(std::fabs(dotq) - 1) < 1e-9, qPrintable(QString::number(dotq)));
    }
}

void TestGltfExport::fansPolygonsPerMaterial()
{
    Scene::Mesh m;
    m.Positions.assign(3 * 8, 0.0);
    // A pentagon (material 2), a line (1, dropped), a triangle (1).
    m.FaceStarts = {0, 5, 7, 10};
    m.FaceVertices = {0, 1, 2, 3, 4, 5, 6, 5, 6, 7};
    m.FaceMaterials = {2, 1, 1};
    QCOMPARE(Gltf::fanTriangles(m, 2), (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
    QCOMPARE(Gltf::fanTriangles(m, 1), (std::vector<std::uint32_t>{5, 6, 7}));
    // With one entry per face, -1 is the entry of faces in no group, not
    // "all faces" (a primitive of -1 repeated every face).
    QVERIFY(Gltf::fanTriangles(m, -1).empty());
    QCOMPARE(Gltf::faceMaterialsUsed(m), (std::vector<int>{1, 2}));
    m.FaceMaterials.pop_back();  // not one per face: all faces together
    QCOMPARE(Gltf::faceMaterialsUsed(m), (std::vector<int>{-1}));
    QCOMPARE(Gltf::fanTriangles(m, 2).size(), std::size_t(12));
    m.FaceMaterials = {2, 1, 1};
    bool bad = true;
    QVERIFY(!Gltf::firstIndexOutOfRange(m, &bad));
    QVERIFY(!bad);
    m.FaceVertices[8] = 8;
    QCOMPARE(*Gltf::firstIndexOutOfRange(m, &bad), std::int64_t(8));
    m.FaceVertices[8] = -3;
    QCOMPARE(*Gltf::firstIndexOutOfRange(m, &bad), std::int64_t(-3));
    m.FaceVertices[8] = 6;
    m.FaceStarts = {0, 5, 4, 10};
    QVERIFY(!Gltf::firstIndexOutOfRange(m, &bad));
    QVERIFY(bad);
    m.FaceStarts = {0, 5, 7, 11};
    QVERIFY(!Gltf::firstIndexOutOfRange(m, &bad));
    QVERIFY(bad);

    // Faces of one size without starts, one material with nothing per face.
    Scene::Mesh q;
    q.Positions.assign(3 * 8, 0.0);
    q.FaceSize = 4;
    q.FaceVertices = {0, 1, 2, 3, 4, 5, 6, 7, 1};  // the last vertex is in no face
    q.UsedMaterials = {3};
    QCOMPARE(q.polygonCount(), std::size_t(2));
    QCOMPARE(Gltf::faceMaterialsUsed(q), (std::vector<int>{-1}));
    QCOMPARE(Gltf::fanTriangles(q, -1), (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    QVERIFY(!Gltf::firstIndexOutOfRange(q, &bad));
    QVERIFY(!bad);
}

using Indices = std::vector<std::uint32_t>;
using IndexLists = std::vector<Indices>;
Q_DECLARE_METATYPE(IndexLists)

void TestGltfExport::primitivesHoldOnlyTheirVertices_data()
{
    QTest::addColumn<std::vector<int>>("faceStarts");
    QTest::addColumn<std::vector<int>>("faceVertices");
    QTest::addColumn<std::vector<int>>("faceMaterials");
    QTest::addColumn<std::vector<int>>("materials");  // of the primitives; none: no ranges
    QTest::addColumn<IndexLists>("sources");  // per primitive: its mesh vertices
    QTest::addColumn<IndexLists>("triangles");  // per primitive, in its own range
    // Six vertices, the last in no face.
    QTest::newRow("a quad and a triangle sharing two vertices")
        << std::vector<int>{0, 4, 7} << std::vector<int>{0, 1, 2, 3, 1, 4, 2} << std::vector<int>{0, 1}
        << std::vector<int>{0, 1} << IndexLists{{0, 1, 2, 3}, {1, 4, 2}}
        << IndexLists{{0, 1, 2, 0, 2, 3}, {0, 1, 2}};
    // Material 0 has only a line: no primitive; faces in no group (-1) are
    // one of their own.
    QTest::newRow("interleaved, a line, faces in no group")
        << std::vector<int>{0, 3, 5, 8, 11} << std::vector<int>{2, 3, 4, 0, 1, 4, 5, 0, 0, 1, 2}
        << std::vector<int>{1, 0, -1, 1} << std::vector<int>{-1, 1} << IndexLists{{4, 5, 0}, {2, 3, 4, 0, 1}}
        << IndexLists{{0, 1, 2}, {0, 1, 2, 3, 4, 0}};
    QTest::newRow("triangles on one material only")
        << std::vector<int>{0, 3, 5} << std::vector<int>{0, 1, 2, 2, 3} << std::vector<int>{0, 1} << std::vector<int>{}
        << IndexLists{} << IndexLists{};
    QTest::newRow("one material, nothing per face")
        << std::vector<int>{0, 3, 6} << std::vector<int>{0, 1, 2, 2, 3, 4} << std::vector<int>{} << std::vector<int>{}
        << IndexLists{} << IndexLists{};
}

void TestGltfExport::primitivesHoldOnlyTheirVertices()
{
    QFETCH(std::vector<int>, faceStarts);
    QFETCH(std::vector<int>, faceVertices);
    QFETCH(std::vector<int>, faceMaterials);
    QFETCH(std::vector<int>, materials);
    QFETCH(IndexLists, sources);
    QFETCH(IndexLists, triangles);
    Scene::Mesh m;
    m.Positions.assign(3 * 6, 0.0);
    m.FaceStarts.assign(faceStarts.begin(), faceStarts.end());
    m.FaceVertices.assign(faceVertices.begin(), faceVertices.end());
    m.FaceMaterials.assign(faceMaterials.begin(), faceMaterials.end());
    m.UsedMaterials = {0};
    const Gltf::PrimitiveVertices split = Gltf::primitiveVertices(m, 6);
    QCOMPARE(split.Materials, materials);
    QCOMPARE(split.primitiveCount(), sources.size());
    std::vector<std::uint32_t> local;
    for (std::size_t p = 0; p < split.primitiveCount(); ++p) {
        QCOMPARE(Indices(split.Source.begin() + std::ptrdiff_t(split.First[p]),
                         split.Source.begin() + std::ptrdiff_t(split.First[p + 1])),
                 sources[p]);
        Indices got;
        // Blocks of one triangle: every block is renumbered on its own.
        QVERIFY(Gltf::primitiveTrianglesInBlocks(m, split, p, local, 3, [&](const std::uint32_t *b, std::size_t n) {
            got.insert(got.end(), b, b + n);
            return true;
        }));
        QCOMPARE(got, triangles[p]);
        QCOMPARE(got.size(), Gltf::fanIndexCount(m, split.Materials[p]));
    }
}

void TestGltfExport::baseColourIsLinear_data()
{
    QTest::addColumn<double>("srgb");
    QTest::addColumn<double>("linear");
    QTest::newRow("black") << 0.0 << 0.0;
    QTest::newRow("white") << 1.0 << 1.0;
    QTest::newRow("the linear toe") << 0.04045 << 0.0031308;
    QTest::newRow("half") << 0.5 << 0.2140411;
    QTest::newRow("128 of 255") << 128 / 255.0 << 0.2158605;
    QTest::newRow("below 0") << -0.5 << 0.0;
    QTest::newRow("above 1") << 3.0 << 1.0;
    QTest::newRow("not a number") << std::nan("") << 0.0;
}

void TestGltfExport::baseColourIsLinear()
{
    QFETCH(double, srgb);
    QFETCH(double, linear);
    QVERIFY2(std::fabs(Gltf::linearFromSrgb(srgb) - linear) < 1e-6, qPrintable(QString::number(Gltf::linearFromSrgb(srgb))));
}

void TestGltfExport::splitMeshReadsItsVertexArraysThroughTheCopies_data()
{
    QTest::addColumn<Meshes>("meshes");
    // Two materials (each primitive its own range of copies), one UV set
    // per corner beside a per-vertex one, normals and colours per vertex.
    Scene::Mesh body = scenetest::bodyMesh(false);
    body.Tangents.clear();
    body.Binormals.clear();
    Scene::UVSet &detail = body.UVSets[1];
    detail.Map.Kind = Scene::Mapping::PerCorner;
    // Corner 4 (vertex 1) differs from corner 1: vertex 1 is split; corner
    // 6 (vertex 2) equals corner 2: vertex 2 is not.
    detail.Values = {0, 0, 2, 0, 2, 2, 0, 2, 9, 9, 1, 0.5, 2, 2};
    body.CornerAttributes = true;
    QTest::newRow("two materials, one UV set per corner") << Meshes{body};
    // Normals indexed per corner, the rest per vertex, one material.
    Scene::Mesh prop = scenetest::propMesh();
    prop.FaceVertices = {0, 1, 2, 2, 1, 0};
    prop.NormalsMap.Kind = Scene::Mapping::Indexed;
    prop.NormalsMap.Indices = {0, 0, 0, 1, 1, 1};
    prop.Normals = {0, 0, 1, 0, 0, -1};
    prop.Colors = {0.1, 0.2, 0.3, 1, 0.4, 0.5, 0.6, 1, 0.7, 0.8, 0.9, 1};
    prop.CornerAttributes = true;
    QTest::newRow("indexed normals, colours per vertex") << Meshes{prop};
}

void TestGltfExport::splitMeshReadsItsVertexArraysThroughTheCopies()
{
    // A mesh with attributes per corner is split into copies of its
    // vertices; its per-vertex arrays are read through each copy's vertex
    // rather than copied. The file is byte for byte the one written from
    // the mesh split beforehand, all its arrays copied.
    QFETCH(Meshes, meshes);
    const Scene::Mesh &mesh = meshes.front();
    QTemporaryDir dir;
    const Scene::SceneInfo info = scenetest::sceneInfo(QString(), QString(), false);
    const QString direct = dir.filePath(QStringLiteral("a.glb"));
    const QString presplit = dir.filePath(QStringLiteral("b.glb"));
    GltfSceneSink sink(direct, Container::Binary);
    QVERIFY2(scenetest::runSink(sink, info, {mesh}), qPrintable(sink.errorString()));
    Scene::Mesh split = mesh;
    const std::size_t copies = Scene::splitCornerAttributes(split);
    QVERIFY(copies > mesh.vertexCount());
    GltfSceneSink splitSink(presplit, Container::Binary);
    QVERIFY2(scenetest::runSink(splitSink, info, {split}), qPrintable(splitSink.errorString()));
    QCOMPARE(fileBytes(direct), fileBytes(presplit));
    QString error;
    const std::optional<tinygltf::Model> model = loadModel(direct, &error);
    QVERIFY2(model, qPrintable(error));
    const QStringList problems = invariantProblems(*model);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

void TestGltfExport::vertexColoursAreLinear_data()
{
    QTest::addColumn<bool>("perCorner");
    QTest::newRow("per vertex") << false;
    // Split by the corners' values, a seam vertex carries each of them.
    QTest::newRow("per corner") << true;
}

void TestGltfExport::vertexColoursAreLinear()
{
    // COLOR_0 holds linear values; the decoded colours are sRGB (8-bit
    // values, any other fraction, values out of range, NaN). Alpha is
    // linear already and only clamped.
    QFETCH(bool, perCorner);
    const std::vector<double> srgb = {128 / 255.0, 1 / 255.0, 0.5,        0.25,  // vertex 0
                                      0.04045,     1.5,       -0.25,      0.5,   // vertex 1
                                      std::nan(""), 200 / 255.0, 255 / 255.0, 2.0};  // vertex 2
    const auto linear = [](double v) { return float(Gltf::linearFromSrgb(v)); };
    const std::vector<float> expected = {linear(128 / 255.0), linear(1 / 255.0), 0.21404114f, 0.25f,
                                         0.0031308f,         1.0f,              0.0f,        0.5f,
                                         0.0f,               linear(200 / 255.0), 1.0f,      1.0f};
    QVERIFY(std::fabs(linear(128 / 255.0) - 0.2158605f) < 1e-6f);
    QVERIFY(std::fabs(linear(200 / 255.0) - 0.5775804f) < 1e-6f);
    for (const Container container : {Container::Binary, Container::Text}) {
        QTemporaryDir dir;
        const QString path =
            dir.filePath(container == Container::Binary ? QStringLiteral("c.glb") : QStringLiteral("c.gltf"));
        Scene::Mesh mesh = scenetest::propMesh();
        mesh.Translation = {0, 0, 0};
        mesh.Rotation = {0, 0, 0};
        mesh.Scaling = {1, 1, 1};
        if (perCorner) {
            // The triangle twice: its corners carry the colours in turn.
            mesh.FaceVertices = {0, 1, 2, 0, 1, 2};
            mesh.ColorsMap.Kind = Scene::Mapping::PerCorner;
            mesh.CornerAttributes = true;
            mesh.Colors = srgb;
            mesh.Colors.insert(mesh.Colors.end(), srgb.begin() + 4, srgb.end());
            mesh.Colors.insert(mesh.Colors.end(), srgb.begin(), srgb.begin() + 4);
        } else {
            mesh.Colors = srgb;
        }
        GltfSceneSink sink(path, container);
        QVERIFY2(scenetest::runSink(sink, scenetest::sceneInfo(QString(), QString(), false), {mesh}),
                 qPrintable(sink.errorString()));

        Assimp::Importer importer;
        const aiScene *scene = importer.ReadFile(path.toStdString(), 0);
        QVERIFY2(scene && scene->mNumMeshes == 1, importer.GetErrorString());
        const aiMesh *m = scene->mMeshes[0];
        QVERIFY(m->HasVertexColors(0));
        QCOMPARE(m->mNumVertices, perCorner ? 6u : 3u);
        for (unsigned v = 0; v < m->mNumVertices; ++v) {
            // Which input vertex this is, by position.
            int source = -1;
            for (int s = 0; s < 3; ++s)
                if (m->mVertices[v].x == float(mesh.Positions[3 * s]) &&
                    m->mVertices[v].y == float(mesh.Positions[3 * s + 1]))
                    source = s;
            QVERIFY(source >= 0);
            const aiColor4D &c = m->mColors[0][v];
            const float got[4] = {c.r, c.g, c.b, c.a};
            bool matched = false;
            for (int choice = 0; choice < 3 && !matched; ++choice) {
                // Vertex s's corners carry colour s (and, per corner, s + 1).
                if (choice != source && (!perCorner || choice != (source + 1) % 3))
                    continue;
                matched = true;
                for (int k = 0; k < 4; ++k)
                    matched = matched && std::fabs(got[k] - expected[std::size_t(4 * choice + k)]) < 1e-6f;
            }
            QVERIFY2(matched, qPrintable(QStringLiteral("vertex %1: %2 %3 %4 %5")
                                             .arg(v)
                                             .arg(double(c.r))
                                             .arg(double(c.g))
                                             .arg(double(c.b))
                                             .arg(double(c.a))));
        }
    }
}

using Influences = std::vector<Scene::Influence>;
Q_DECLARE_METATYPE(Influences)

void TestGltfExport::jointSetsKeepTheStrongestNormalised_data()
{
    // An influence is written as vertex, bone, weight. The rows describe vertex 0, apart from one
    // entry that names a vertex out of range.
    QTest::addColumn<Influences>("influences");
    QTest::addColumn<std::vector<int>>("joints");  // expected slots 0..7 of vertex 0
    QTest::addColumn<bool>("twoSets");
    using V = std::vector<int>;
    // A lone weight of 0.3 must come out as 1, which the test's sum check enforces; unused slots
    // hold joint 0.
    QTest::newRow("one bone") << Influences{{0, 2, 0.3}} << V{2, 0, 0, 0, 0, 0, 0, 0} << false;
    QTest::newRow("strongest first") << Influences{{0, 0, 0.1}, {0, 1, 0.6}, {0, 2, 0.3}}
                                     << V{1, 2, 0, 0, 0, 0, 0, 0} << false;
    QTest::newRow("none: joint 0") << Influences{} << V{0, 0, 0, 0, 0, 0, 0, 0} << false;
    // The negative and NaN weights are no use, bone 9 lies outside the table that the test cuts to
    // four entries for this row, and vertex 7 is not among the two vertices. Only bone 3 is left.
    QTest::newRow("bad weights and bones dropped")
        << Influences{{0, 1, -1}, {0, 2, std::nan("")}, {0, 9, 1}, {0, 3, 0.5}, {7, 1, 1}}
        << V{3, 0, 0, 0, 0, 0, 0, 0} << false;
    // Adding has to come before sorting: bone 1 reaches 0.2 + 0.2 = 0.4 and beats the 0.3 of bone
    // 2, which neither of its entries does alone.
    QTest::newRow("duplicate bones add up") << Influences{{0, 1, 0.2}, {0, 2, 0.3}, {0, 1, 0.2}}
                                            << V{1, 2, 0, 0, 0, 0, 0, 0} << false;
    // 1e300 is far beyond the range of a float, so narrowing before the division would give
    // infinities and then NaN. The tie leaves bone 1 ahead of bone 2.
    QTest::newRow("huge weights saturate") << Influences{{0, 1, 1e300}, {0, 2, 1e300}}
                                           << V{1, 2, 0, 0, 0, 0, 0, 0} << false;
    // Weights grow with the bone number, so the strongest-first order is the reverse of the input.
    // Of the ten, bones 0 and 1 are the weakest and fall away, as two sets hold eight slots.
    Influences six, ten;
    for (int b = 0; b < 6; ++b)
        six.push_back({0, b, 0.1 * (b + 1)});
    for (int b = 0; b < 10; ++b)
        ten.push_back({0, b, 1.0 + b});
    QTest::newRow("six: second set") << six << V{5, 4, 3, 2, 1, 0, 0, 0} << true;
    QTest::newRow("ten: eight strongest") << ten << V{9, 8, 7, 6, 5, 4, 3, 2} << true;
}

void TestGltfExport::jointSetsKeepTheStrongestNormalised()
{
    QFETCH(Influences, influences);
    QFETCH(std::vector<int>, joints);
    QFETCH(bool, twoSets);
    // Bones 0..5 map to joints 0..5; 6..9 too; bone 9 is known only in the
    // ten-bone rows (table of 10).
    std::vector<int> jointOfBone = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Shortens the table so that bone 9 of that row is unknown. The row is recognised by the start
    // of its name, so renaming it would change what it tests.
    if (QByteArray(QTest::currentDataTag()).startsWith("bad"))
        jointOfBone.resize(4);
    // Two vertices are asked for although the rows influence just the first, so that the second
    // shows the fallback for a vertex without influences.
    const Gltf::JointSets sets = Gltf::jointSets(influences, 2, jointOfBone);
    QCOMPARE(sets.TwoSets, twoSets);
    // Summed in single precision over all eight slots, including the second set when there is one.
    // The negative check matters beside the sum, as weights of opposite sign could also add up to
    // 1.
    float sum = 0;
    for (int k = 0; k < 8; ++k) {
        QCOMPARE(int(sets.Joints[static_cast<std::size_t>(k)]), joints[static_cast<std::size_t>(k)]);
        sum += sets.Weights[static_cast<std::size_t>(k)];
        QVERIFY(sets.Weights[static_cast<std::size_t>(k)] >= 0);
        if (k > 0)
            QVERIFY(sets.Weights[static_cast<std::size_t>(k)] <= sets.Weights[static_cast<std::size_t>(k - 1)]);
    }
    QVERIFY2(std::fabs(sum - 1.0f) <= 2 * std::numeric_limits<float>::epsilon(), qPrintable(QString::number(sum)));
    // Vertex 1 has nothing: fully on joint 0.
    QCOMPARE(sets.Weights[8], 1.0f);
}

void TestGltfExport::sniffsImageKinds()
{
    // The kind is read from the leading bytes, not from a name. An empty string means that the
    // data cannot be embedded: core glTF allows PNG and JPEG, so a DDS file is turned away.
    QCOMPARE(Gltf::imageMimeType(scenetest::tinyPng()), std::string("image/png"));
    QCOMPARE(Gltf::imageMimeType(QByteArray("\xFF\xD8\xFF\xE0", 4)), std::string("image/jpeg"));
    QCOMPARE(Gltf::imageMimeType(QByteArray("DDS |")), std::string());
    // The PNG signature is eight bytes long, so these first four do not suffice.
    QCOMPARE(Gltf::imageMimeType(QByteArray("\x89PNG", 4)), std::string());
    QCOMPARE(Gltf::imageMimeType(QByteArray()), std::string());
}

void TestGltfExport::writesBinaryThatAssimpReadsBack()
{
    QTemporaryDir dir;
    const Written w = writeScene(dir, QStringLiteral("scene.glb"), Container::Binary);
    QVERIFY(!w.path.isEmpty());

    Assimp::Importer importer;
    const aiScene *scene = importer.ReadFile(w.path.toStdString(), 0);
    QVERIFY2(scene, importer.GetErrorString());
    // Body splits into one assimp mesh per primitive: the quad's two
    // triangles on Skin, the triangle on Metal; Prop on Metal.
    QVERIFY(scene->mNumMaterials >= 2u);  // assimp may add its default
    QCOMPARE(QString(scene->mMaterials[0]->GetName().C_Str()), QStringLiteral("Skin"));
    aiColor4D color;
    QCOMPARE(scene->mMaterials[0]->Get(AI_MATKEY_BASE_COLOR, color), aiReturn_SUCCESS);
    // The list's sRGB colour as glTF's linear factor.
    QCOMPARE(color.g, float(Gltf::linearFromSrgb(128 / 255.0)));
    QVERIFY(std::fabs(color.g - 0.21586f) < 1e-5f);
    const aiMesh *quad = meshNamed(scene, "Body", 0);
    const aiMesh *tri = meshNamed(scene, "Body", 1);
    const aiMesh *prop = meshNamed(scene, "Prop", 2);  // Metal's copy
    QVERIFY(quad && tri && prop);
    QCOMPARE(quad->mNumFaces, 2u);
    QCOMPARE(tri->mNumFaces, 1u);
    // Each primitive brings only its own vertices (the quad's four, the
    // triangle's three: two of them shared with the quad).
    QCOMPARE(quad->mNumVertices, 4u);
    QCOMPARE(tri->mNumVertices, 3u);
    QCOMPARE(prop->mNumFaces, 1u);

    const Scene::Mesh body = scenetest::bodyMesh();
    // assimp keeps the shared vertices per primitive; check every corner.
    for (const aiMesh *m : {quad, tri}) {
        QVERIFY(m->HasNormals() && m->HasTangentsAndBitangents() && m->HasVertexColors(0));
        QVERIFY(m->HasTextureCoords(0) && m->HasTextureCoords(1));
        for (unsigned v = 0; v < m->mNumVertices; ++v) {
            // Find the source vertex by position.
            int source = -1;
            for (int s = 0; s < 5; ++s)
                if (std::fabs(m->mVertices[v].x - body.Positions[3 * s]) < 1e-6 &&
                    std::fabs(m->mVertices[v].y - body.Positions[3 * s + 1]) < 1e-6 &&
                    std::fabs(m->mVertices[v].z - body.Positions[3 * s + 2]) < 1e-6)
                    source = s;
            QVERIFY(source >= 0);
            const std::size_t s = static_cast<std::size_t>(source);
            // V comes back flipped again by assimp's reader.
            QCOMPARE(double(m->mTextureCoords[0][v].x), body.UVSets[0].Values[2 * s]);
            QVERIFY(std::fabs(m->mTextureCoords[1][v].y - body.UVSets[1].Values[2 * s + 1]) < 1e-6);
            QCOMPARE(double(m->mNormals[v].z), 1.0);  // normalised (vertex 2 was length 2)
            // The decoded sRGB colour as COLOR_0's linear value.
            QVERIFY(std::fabs(m->mColors[0][v].r - Gltf::linearFromSrgb(body.Colors[4 * s])) < 1e-7);
            QCOMPARE(m->mColors[0][v].a, float(body.Colors[4 * s + 3]));
        }
    }
    // Bones and weights: both bones on each primitive's mesh, weights as
    // given on the vertices each holds.
    QCOMPARE(quad->mNumBones, 2u);
    QCOMPARE(tri->mNumBones, 2u);
    using Weights = std::map<std::string, std::map<int, float>>;  // bone -> source vertex -> weight
    const auto weightsOf = [&](const aiMesh *m) {
        Weights weights;
        for (unsigned b = 0; b < m->mNumBones; ++b)
            for (unsigned k = 0; k < m->mBones[b]->mNumWeights; ++k) {
                const aiVertexWeight &vw = m->mBones[b]->mWeights[k];
                const aiVector3D &p = m->mVertices[vw.mVertexId];
                int source = -1;
                for (int c = 0; c < 5; ++c)
                    if (aiVector3D(float(body.Positions[3 * c]), float(body.Positions[3 * c + 1]),
                                   float(body.Positions[3 * c + 2])) == p)
                        source = c;
                weights[m->mBones[b]->mName.C_Str()][source] += vw.mWeight;
            }
        return weights;
    };
    Weights weights = weightsOf(quad);
    QCOMPARE(weights["Hip"][0], 1.0f);
    QCOMPARE(weights["Hip"][1], 0.5f);
    QCOMPARE(weights["Spine"][1], 0.5f);
    QCOMPARE(weights["Spine"][2], 1.0f);
    QCOMPARE(weights["Hip"][3], 0.25f);
    QCOMPARE(weights["Spine"][3], 0.75f);
    weights = weightsOf(tri);
    QCOMPARE(weights["Hip"][1], 0.5f);
    QCOMPARE(weights["Spine"][1], 0.5f);
    QCOMPARE(weights["Spine"][2], 1.0f);
    QCOMPARE(weights["Hip"][4], 1.0f);  // no influence: on the first joint
    // Bones as nodes: Spine under Hip, 2 above it.
    const aiNode *hip = scene->mRootNode->FindNode("Hip");
    const aiNode *spine = scene->mRootNode->FindNode("Spine");
    QVERIFY(hip && spine);
    QCOMPARE(spine->mParent, hip);
    QVERIFY(std::fabs(spine->mTransformation.b4 - 2.0f) < 1e-6);
    // The placed mesh's node.
    const aiNode *propNode = scene->mRootNode->FindNode("Prop");
    QVERIFY(propNode);
    aiVector3D scaling, position;
    aiQuaternion rotation;
    propNode->mTransformation.Decompose(scaling, rotation, position);
    QVERIFY(std::fabs(position.x - 1) < 1e-6 && std::fabs(position.z - 3) < 1e-6);
    QVERIFY(std::fabs(scaling.y - 2) < 1e-6);
    // The PNG is embedded, the missing normal map referenced.
    QCOMPARE(scene->mNumTextures, 1u);
    aiString normalPath;
    QCOMPARE(scene->mMaterials[1]->GetTexture(aiTextureType_NORMALS, 0, &normalPath), aiReturn_SUCCESS);
    QCOMPARE(QString(normalPath.C_Str()), QStringLiteral("tex/missing_normal.png"));
}

void TestGltfExport::writesTextWithBufferBeside()
{
    QTemporaryDir dir;
    const Written w = writeScene(dir, QStringLiteral("my scene.gltf"), Container::Text);
    QVERIFY(!w.path.isEmpty());
    // The buffer file is named for its content, beside the .gltf.
    const QString bin = GltfSceneSink::bufferPathOf(w.path);
    QVERIFY(QFileInfo::exists(bin));
    QCOMPARE(QFileInfo(bin).absolutePath(), QFileInfo(w.path).absolutePath());
    QVERIFY2(QRegularExpression(QStringLiteral("^my scene\\.[0-9a-f]{16}\\.bin$")).match(QFileInfo(bin).fileName()).hasMatch(),
             qPrintable(bin));
    QFile json(w.path);
    QVERIFY(json.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(json.readAll()).object();
    const QJsonObject buffer = root.value("buffers").toArray().first().toObject();
    QCOMPARE(buffer.value("uri").toString(), QString(QUrl::toPercentEncoding(QFileInfo(bin).fileName())));
    QCOMPARE(qint64(buffer.value("byteLength").toDouble()), QFileInfo(bin).size());
    const QJsonArray images = root.value("images").toArray();
    QCOMPARE(images.size(), 2);
    QCOMPARE(images[0].toObject().value("uri").toString(), QStringLiteral("tex/skin%20map.png"));

    // assimp does not decode the percent-encoding of buffer URIs: it reads a
    // plainly named copy.
    const Written plain = writeScene(dir, QStringLiteral("plain.gltf"), Container::Text);
    Assimp::Importer importer;
    const aiScene *scene = importer.ReadFile(plain.path.toStdString(), 0);
    QVERIFY2(scene, importer.GetErrorString());
    QVERIFY(meshNamed(scene, "Body", 0) && meshNamed(scene, "Prop", 2));
    aiString diffuse;
    QCOMPARE(scene->mMaterials[0]->GetTexture(aiTextureType_DIFFUSE, 0, &diffuse), aiReturn_SUCCESS);
    QCOMPARE(QString(diffuse.C_Str()), QStringLiteral("tex/skin%20map.png"));
}

void TestGltfExport::modelKeepsTheInvariants_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");  // where the output goes (empty: the temporary folder)
    QTest::newRow("glb") << QStringLiteral("s.glb") << QString();
    QTest::newRow("gltf") << QStringLiteral("s.gltf") << QString();
    // tmpfs cannot insert room before the binary chunk: the .glb is copied
    // together instead of made in place.
    QTest::newRow("glb on tmpfs") << QStringLiteral("s.glb") << QStringLiteral("/dev/shm");
}

void TestGltfExport::modelKeepsTheInvariants()
{
    QFETCH(QString, name);
    QFETCH(QString, folder);
    if (!folder.isEmpty() && !QFileInfo(folder).isWritable())
        QSKIP("no writable /dev/shm");
    QTemporaryDir dir(scratchTemplate(folder));
    const Written w =
        writeScene(dir, name, name.endsWith(QStringLiteral(".glb")) ? Container::Binary : Container::Text);
    QVERIFY(!w.path.isEmpty());
    QString error;
    const std::optional<tinygltf::Model> model = loadModel(w.path, &error);
    QVERIFY2(model, qPrintable(error));
    const QStringList problems = invariantProblems(*model);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    if (name.endsWith(QStringLiteral(".glb"))) {
        // The container's lengths add up; the JSON chunk is JSON with
        // spaces after it (made in place: up to a whole block of them).
        const QByteArray bytes = fileBytes(w.path);
        const auto u32 = [&](int at) {
            std::uint32_t v = 0;
            std::memcpy(&v, bytes.constData() + at, 4);
            return v;
        };
        QVERIFY(bytes.size() > 28);
        QCOMPARE(qint64(u32(8)), qint64(bytes.size()));
        const int jsonLength = int(u32(12));
        QCOMPARE(jsonLength % 4, 0);
        QCOMPARE(qint64(20 + jsonLength + 8 + u32(20 + jsonLength)), qint64(bytes.size()));
        QCOMPARE(u32(20 + jsonLength + 4), 0x004E4942u);
        QJsonParseError parseError;
        QJsonDocument::fromJson(bytes.mid(20, jsonLength), &parseError);
        QCOMPARE(parseError.error, QJsonParseError::NoError);
    }

    // One mesh per mesh, one primitive per material, names kept.
    QCOMPARE(model->meshes.size(), std::size_t(2));
    QCOMPARE(model->meshes[0].primitives.size(), std::size_t(2));
    QCOMPARE(model->meshes[0].name, std::string("Body"));
    QCOMPARE(model->skins.size(), std::size_t(1));
    QCOMPARE(model->skins[0].joints.size(), std::size_t(2));
    // The skeleton hangs from one root node named after the file, which is
    // the skin's skeleton; the skin's name is no mesh's, and the meshes stay
    // scene roots of their own names.
    const tinygltf::Skin &skin = model->skins[0];
    QVERIFY(skin.skeleton >= 0);
    const tinygltf::Node &armature = model->nodes[static_cast<std::size_t>(skin.skeleton)];
    QCOMPARE(armature.name, std::string("s"));
    QCOMPARE(armature.mesh, -1);
    const std::vector<int> &roots = model->scenes[0].nodes;
    QVERIFY(std::find(roots.begin(), roots.end(), skin.skeleton) != roots.end());
    for (const int joint : skin.joints)
        QVERIFY(std::find(roots.begin(), roots.end(), joint) == roots.end());
    QVERIFY(std::find(armature.children.begin(), armature.children.end(), skin.joints[0]) != armature.children.end());
    QVERIFY(!skin.name.empty());
    int meshNodes = 0;
    for (const int root : roots) {
        const tinygltf::Node &node = model->nodes[static_cast<std::size_t>(root)];
        if (node.mesh < 0)
            continue;
        ++meshNodes;
        QCOMPARE(node.name, model->meshes[static_cast<std::size_t>(node.mesh)].name);
        QVERIFY(node.name != skin.name && node.name != armature.name);
    }
    QCOMPARE(meshNodes, 2);
    // The quad's primitive holds vertices 0-3, the triangle's (1, 4, 2) its
    // own copies of them, every attribute with them.
    const tinygltf::Primitive &quad = model->meshes[0].primitives[0];
    const tinygltf::Primitive &tri = model->meshes[0].primitives[1];
    QCOMPARE(quad.material, 0);
    QCOMPARE(tri.material, 1);
    QCOMPARE(unsignedValues(*model, quad.indices), (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    QCOMPARE(unsignedValues(*model, tri.indices), (std::vector<std::uint32_t>{0, 1, 2}));
    for (const auto &attribute : quad.attributes)
        QCOMPARE(model->accessors[static_cast<std::size_t>(attribute.second)].count, std::size_t(4));
    for (const auto &attribute : tri.attributes)
        QCOMPARE(model->accessors[static_cast<std::size_t>(attribute.second)].count, std::size_t(3));
    QCOMPARE(floats(*model, tri.attributes.at("POSITION")), (std::vector<float>{1, 0, 0, 2, 1, 0.5f, 1, 2, 0}));
    QCOMPARE(model->accessors[static_cast<std::size_t>(tri.attributes.at("POSITION"))].minValues,
             (std::vector<double>{1, 0, 0}));
    // Tangent w from the binormals: vertex 1 mirrored, in both primitives.
    const std::vector<float> tangents = floats(*model, quad.attributes.at("TANGENT"));
    QCOMPARE(tangents[3], 1.0f);
    QCOMPARE(tangents[7], -1.0f);
    QCOMPARE(floats(*model, tri.attributes.at("TANGENT"))[3], -1.0f);
    // V flipped: vertex 4 is the triangle's second.
    const std::vector<float> uv = floats(*model, tri.attributes.at("TEXCOORD_0"));
    QCOMPARE(uv[3], 0.75f);
    // Vertex 4 had no influence: joint 0 fully.
    const std::vector<std::uint32_t> joints = unsignedValues(*model, quad.attributes.at("JOINTS_0"));
    const std::vector<float> weights = floats(*model, quad.attributes.at("WEIGHTS_0"));
    QCOMPARE(unsignedValues(*model, tri.attributes.at("JOINTS_0"))[4], 0u);
    QCOMPARE(floats(*model, tri.attributes.at("WEIGHTS_0"))[4], 1.0f);
    QCOMPARE(weights[12], 0.75f);  // vertex 3: Spine 0.75 first
    QCOMPARE(joints[12], 1u);
    // Vertex 1 (Hip and Spine half each) in the triangle's first slot.
    QCOMPARE(floats(*model, tri.attributes.at("WEIGHTS_0"))[0], 0.5f);
    // Inverse bind matrix of Spine (at (0,3,0), 30 degrees) maps its bind
    // position to the origin.
    const std::vector<float> ibm = floats(*model, model->skins[0].inverseBindMatrices);
    QCOMPARE(ibm.size(), std::size_t(32));
    const float *spine = ibm.data() + 16;
    const float x = spine[4] * 3 + spine[12], y = spine[5] * 3 + spine[13];
    QVERIFY(std::fabs(x) < 1e-6 && std::fabs(y) < 1e-6);
    // Materials: the texCoord of the UV set label (normal map: "Detail" = 1);
    // Prop has no "Detail" set and gets a copy of Metal on texCoord 0.
    QCOMPARE(model->materials[1].normalTexture.texCoord, 1);
    QCOMPARE(model->materials.size(), std::size_t(3));
    QCOMPARE(model->materials[2].name, std::string("Metal"));
    QCOMPARE(model->materials[2].normalTexture.texCoord, 0);
    QCOMPARE(model->meshes[1].primitives[0].material, 2);
    QCOMPARE(model->materials[0].pbrMetallicRoughness.baseColorTexture.texCoord, 0);
    QCOMPARE(model->materials[0].name, std::string("Skin"));
}

void TestGltfExport::streamedMeshesWriteTheSameFile_data()
{
    QTest::addColumn<Meshes>("meshes");
    QTest::addColumn<bool>("skin");
    // Arrays held at once while streamed: the faces and their materials stay
    // from the start to the indices, beside one array (two for a frame).
    QTest::addColumn<int>("mostHeld");
    // Body: a quad and a triangle on two materials, two UV sets, a tangent
    // frame with binormals, skinned; Prop: triangles of one material.
    QTest::newRow("two materials, UV sets, binormals, skinned")
        << Meshes{scenetest::bodyMesh(), scenetest::propMesh()} << true << 4;
    Scene::Mesh ngons = scenetest::bodyMesh(false);
    ngons.Tangents.clear();
    ngons.Binormals.clear();
    ngons.FaceStarts = {0, 5, 7, 10};  // a pentagon, a line, a triangle
    ngons.FaceVertices = {0, 1, 2, 3, 4, 3, 4, 0, 2, 4};
    ngons.FaceMaterials = {1, 0, 1};
    QTest::newRow("n-gons and a line, materials interleaved") << Meshes{ngons} << false << 3;
    Scene::Mesh tangents = scenetest::propMesh();
    tangents.Tangents = {1, 0, 0, 0, 1, 0, 0, 0, 0};  // no binormals: w is 1
    tangents.Colors = {0.5, 2, -1, 1, 0, 0, 0, 1, 1, 1, 1, 1};
    // The normals wait for the tangents (the frame's handedness needs both).
    QTest::newRow("tangents without binormals, colours") << Meshes{tangents} << false << 3;
    Scene::Mesh unsorted = scenetest::bodyMesh();
    std::reverse(unsorted.Influences.begin(), unsorted.Influences.end());
    for (int b = 0; b < 2; ++b)
        for (int k = 0; k < 3; ++k)
            unsorted.Influences.push_back({4, b, 0.1 * (k + 1)});  // the same bone three times
    QTest::newRow("influences out of order, repeated") << Meshes{unsorted} << true << 4;
    Scene::Mesh points = scenetest::propMesh();
    points.FaceSize = 0;
    points.FaceVertices.clear();
    Scene::Mesh empty;
    empty.Index = 1;
    empty.Name = QStringLiteral("Empty");
    QTest::newRow("points and a mesh without vertices") << Meshes{points, empty} << false << 1;
    Scene::Mesh missingSet = scenetest::bodyMesh(false);
    missingSet.UVSets[0].Values.pop_back();  // not one per vertex: left out
    QTest::newRow("a UV set of the wrong size") << Meshes{missingSet} << false << 4;
}

void TestGltfExport::streamedMeshesWriteTheSameFile()
{
    QFETCH(Meshes, meshes);
    QFETCH(bool, skin);
    QFETCH(int, mostHeld);
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("skin.png"));
    QVERIFY(scenetest::writeFile(png, scenetest::tinyPng()));
    const Scene::SceneInfo info = scenetest::sceneInfo(png, QString(), skin);
    QStringList bins;
    for (const Container container : {Container::Binary, Container::Text}) {
        const QString ext = container == Container::Binary ? QStringLiteral(".glb") : QStringLiteral(".gltf");
        // Names of one length: the skeleton's root node is named after the
        // file, and the two files differ in that name alone.
        const QString whole = dir.filePath(QStringLiteral("complete") + ext);
        const QString streamed = dir.filePath(QStringLiteral("streamed") + ext);
        GltfSceneSink wholeSink(whole, container);
        QVERIFY2(scenetest::runSink(wholeSink, info, meshes), qPrintable(wholeSink.errorString()));

        GltfSceneSink sink(streamed, container);
        QVERIFY(sink.begin(info));
        int held = 0;
        for (const Scene::Mesh &full : meshes) {
            Scene::Mesh head = headOf(full);
            ServedArrays arrays(full);
            QVERIFY2(sink.streamMesh(head, arrays), qPrintable(sink.errorString()));
            QVERIFY(arrays.loads > 0);
            held = std::max(held, arrays.mostHeld);
        }
        QVERIFY2(sink.finish(), qPrintable(sink.errorString()));
        QCOMPARE(held, mostHeld);

        QByteArray streamedBytes = fileBytes(streamed);
        if (container == Container::Text) {
            const QString streamedBin = GltfSceneSink::bufferPathOf(streamed);
            const QString wholeBin = GltfSceneSink::bufferPathOf(whole);
            streamedBytes.replace(QFileInfo(streamedBin).fileName().toUtf8(), QFileInfo(wholeBin).fileName().toUtf8());
            QCOMPARE(fileBytes(streamedBin), fileBytes(wholeBin));
            bins << QFileInfo(streamedBin).fileName() << QFileInfo(wholeBin).fileName();
        }
        if (skin)
            streamedBytes.replace("\"streamed\"", "\"complete\"");
        QCOMPARE(streamedBytes, fileBytes(whole));
        QString error;
        const std::optional<tinygltf::Model> model = loadModel(streamed, &error);
        QVERIFY2(model, qPrintable(error));
        const QStringList problems = invariantProblems(*model);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        Assimp::Importer importer;
        QVERIFY2(importer.ReadFile(streamed.toStdString(), 0), importer.GetErrorString());
    }
    // Nothing but the outputs and the texture is left in the folder.
    QStringList expected{"skin.png", "streamed.glb", "streamed.gltf", "complete.glb", "complete.gltf"};
    expected << bins;
    expected.sort();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

void TestGltfExport::refersToTexturesThatAreNotFiles()
{
    // A FIFO with no writer and an endless device named as textures: the
    // export neither waits nor reads forever, and refers to them by name.
    QTemporaryDir dir;
    // Opening a FIFO for reading blocks until a writer appears, so an export that opened it would
    // hang this test rather than fail it.
    const QString fifo = dir.filePath(QStringLiteral("pipe.png"));
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const QString path = dir.filePath(QStringLiteral("t.glb"));
    GltfSceneSink sink(path, Container::Binary);
    QVERIFY(scenetest::runSink(sink, scenetest::sceneInfo(fifo, QStringLiteral("/dev/zero"), false),
                               {scenetest::bodyMesh(false), scenetest::propMesh()}));
    // The JSON chunk, read here (a reader would open the FIFO).
    const QByteArray glb = fileBytes(path);
    QVERIFY(glb.size() > 20 && glb.startsWith("glTF"));
    // A GLB starts with a 12-byte header, followed by the first chunk: its length at 12, its type
    // at 16 and its data, the JSON, from 20.
    quint32 length = 0;
    std::memcpy(&length, glb.constData() + 12, 4);
    const QJsonObject root = QJsonDocument::fromJson(glb.mid(20, int(length))).object();
    const QJsonArray images = root.value("images").toArray();
    QCOMPARE(images.size(), 2);
    for (const QJsonValue &image : images)
        QVERIFY(!image.toObject().contains("bufferView"));
    QCOMPARE(images[0].toObject().value("uri").toString(), QStringLiteral("pipe.png"));
    // Just the end is compared, because the way from the temporary folder to the device depends on
    // where that folder lies.
    QCOMPARE(images[1].toObject().value("uri").toString().endsWith(QStringLiteral("dev/zero")), true);
}

namespace {

// A JPEG with the structure a reader relies on: SOI, JFIF, a frame header
// for 1 x 1 pixels, a scan header, scan bytes and EOI.
QByteArray tinyJpeg()
{
    return QByteArray("\xFF\xD8"
                      "\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
                      "\xFF\xC0\x00\x0B\x08\x00\x01\x00\x01\x01\x01\x11\x00"
                      "\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00"
                      "\x12\x34\x56"
                      "\xFF\xD9",
                      2 + 18 + 13 + 10 + 3 + 2);
}

}  // namespace

void TestGltfExport::embedsOnlyRealImages_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("mime");  // empty: referenced, not embedded
    const QByteArray png = scenetest::tinyPng();
    QTest::newRow("a PNG") << png << "image/png";
    QTest::newRow("a JPEG") << tinyJpeg() << "image/jpeg";
    QTest::newRow("a script named .png") << QByteArray("#!/bin/sh\necho not an image\n") << "";
    QTest::newRow("a JPEG header alone") << QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10) << "";
    QTest::newRow("a JPEG without its end") << tinyJpeg().chopped(2) << "";
    QTest::newRow("a PNG signature and zeros") << png.left(8) + QByteArray(1 << 16, '\0') << "";
    QByteArray badCrc = png;
    badCrc[29] = char(badCrc[29] ^ 1);
    QTest::newRow("a PNG header with a wrong CRC") << badCrc << "";
    QTest::newRow("a PNG cut before its end") << png.chopped(12) << "";
    QByteArray wide = png;
    wide[16] = 0x01;  // width 2^24 + 1: past the cap (its CRC made to match)
    const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef *>(wide.constData()) + 12, 17));
    for (int i = 0; i < 4; ++i)
        wide[29 + i] = char(crc >> (24 - 8 * i));
    QTest::newRow("a PNG too large") << wide << "";
}

void TestGltfExport::embedsOnlyRealImages()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, mime);
    QTemporaryDir dir;
    const QString texture = dir.filePath(QStringLiteral("texture.png"));
    QVERIFY(scenetest::writeFile(texture, bytes));
    const QString path = dir.filePath(QStringLiteral("t.glb"));
    GltfSceneSink sink(path, Container::Binary);
    QVERIFY2(scenetest::runSink(sink, scenetest::sceneInfo(texture, QString(), false),
                                {scenetest::bodyMesh(false), scenetest::propMesh()}),
             qPrintable(sink.errorString()));
    QString error;
    const std::optional<tinygltf::Model> model = loadModel(path, &error);
    QVERIFY2(model, qPrintable(error));
    QCOMPARE(model->images.size(), std::size_t(1));
    const tinygltf::Image &image = model->images[0];
    if (mime.isEmpty()) {
        QCOMPARE(image.uri, std::string("texture.png"));
        QCOMPARE(image.bufferView, -1);
        return;
    }
    QCOMPARE(QString::fromStdString(image.mimeType), mime);
    QVERIFY(image.bufferView >= 0);
    QCOMPARE(model->bufferViews[static_cast<std::size_t>(image.bufferView)].byteLength, std::size_t(bytes.size()));
}

void TestGltfExport::textureChangedWhileEmbeddedFails_data()
{
    QTest::addColumn<bool>("shrink");  // else it grows
    QTest::newRow("a texture that shrinks") << true;
    QTest::newRow("a texture that grows") << false;
}

void TestGltfExport::textureChangedWhileEmbeddedFails()
{
    QFETCH(bool, shrink);
    QTemporaryDir dir;
    const QString texture = dir.filePath(QStringLiteral("skin.png"));
    QVERIFY(scenetest::writeFile(texture, scenetest::tinyPng()));
    const QString path = dir.filePath(QStringLiteral("t.glb"));
    QVERIFY(scenetest::writeFile(path, "old"));
    GltfSceneSink::setEmbedReadHookForTesting([&](const QString &file, qint64) {
        QFile f(file);
        if (shrink)
            f.resize(20);
        else if (f.open(QIODevice::Append))
            f.write("more");
    });
    GltfSceneSink sink(path, Container::Binary);
    const bool written = scenetest::runSink(sink, scenetest::sceneInfo(texture, QString(), false),
                                            {scenetest::bodyMesh(false), scenetest::propMesh()});
    GltfSceneSink::setEmbedReadHookForTesting(nullptr);
    QVERIFY(!written);
    QVERIFY2(sink.errorString().contains(QStringLiteral("changed while it was read")), qPrintable(sink.errorString()));
    QCOMPARE(fileBytes(path), QByteArray("old"));
}

void TestGltfExport::writesSecondJointSetBeyondFourInfluences()
{
    QTemporaryDir dir;
    // Adds bones 2 to 5 as a chain, each the child of the one before, to the fixture's two, making
    // six.
    Scene::SceneInfo info = scenetest::sceneInfo(QString(), QString());
    for (int b = 2; b < 6; ++b)
        info.Bones.push_back(scenetest::bone(b, b - 1, QStringLiteral("B%1").arg(b), {0, double(b), 0}));
    Scene::Mesh body = scenetest::bodyMesh();
    // Six influences of 1/3 on vertex 0 sum to 2, so each must be scaled to 1/6. The first four
    // fill one set and the other two go to slots 0 and 1 of the second.
    body.Influences.clear();
    for (int b = 0; b < 6; ++b)
        body.Influences.push_back({0, b, 1.0 / 3.0});
    body.Influences.push_back({1, 5, 1.0});
    const QString path = dir.filePath(QStringLiteral("six.glb"));
    GltfSceneSink sink(path, Container::Binary);
    QVERIFY(scenetest::runSink(sink, info, {body}));
    QString error;
    const std::optional<tinygltf::Model> model = loadModel(path, &error);
    QVERIFY2(model, qPrintable(error));
    const QStringList problems = invariantProblems(*model);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    const tinygltf::Primitive &p = model->meshes[0].primitives[0];
    QVERIFY(p.attributes.count("JOINTS_1") && p.attributes.count("WEIGHTS_1"));
    const std::vector<float> w0 = floats(*model, p.attributes.at("WEIGHTS_0"));
    const std::vector<float> w1 = floats(*model, p.attributes.at("WEIGHTS_1"));
    QVERIFY(std::fabs(w0[0] + w0[1] + w0[2] + w0[3] + w1[0] + w1[1] - 1.0f) < 1e-6f);
    QVERIFY(std::fabs(w1[0] - 1.0f / 6) < 1e-6f);
    Assimp::Importer importer;
    const aiScene *scene = importer.ReadFile(path.toStdString(), 0);
    QVERIFY2(scene, importer.GetErrorString());
    const aiMesh *quad = meshNamed(scene, "Body", 0);
    QVERIFY(quad);
    // assimp merges both sets; a lost second set would leave it with fewer than six bones.
    QCOMPARE(quad->mNumBones, 6u);
}

void TestGltfExport::largeGlbMadeInPlaceHoldsTheSameModel_data()
{
    QTest::addColumn<int>("props");
    QTest::newRow("a JSON that fits the room before the buffer") << 0;
    // Some hundred meshes more: the JSON needs more room than was left.
    QTest::newRow("a JSON larger than the room") << 400;
}

void TestGltfExport::largeGlbMadeInPlaceHoldsTheSameModel()
{
    // A buffer over 1 MiB: the .glb is made in place, its header and JSON
    // in the room left before the buffer, or (a JSON larger than that) in
    // room the file system inserts (ext4, XFS). tmpfs inserts none: such a
    // .glb is copied. All hold the same JSON (but for the spaces after it)
    // and binary chunk.
    QFETCH(int, props);
    constexpr int kSide = 200;
    Scene::Mesh grid;
    grid.Name = QStringLiteral("Grid");
    grid.Positions.reserve(3 * kSide * kSide);
    grid.UVSets = {Scene::UVSet{QStringLiteral("UVMap"), {}}};
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            grid.Positions.insert(grid.Positions.end(), {double(x), double(y), 0.25 * std::sin(x * 0.1)});
            grid.Normals.insert(grid.Normals.end(), {0, 0, 1});
            grid.UVSets[0].Values.insert(grid.UVSets[0].Values.end(), {x / double(kSide), y / double(kSide)});
        }
    grid.FaceSize = 3;
    for (int y = 0; y + 1 < kSide; ++y)
        for (int x = 0; x + 1 < kSide; ++x) {
            const int a = y * kSide + x;
            grid.FaceVertices.insert(grid.FaceVertices.end(), {a, a + 1, a + kSide + 1, a, a + kSide + 1, a + kSide});
        }
    grid.UsedMaterials = {0};
    const Scene::SceneInfo info = scenetest::sceneInfo(QString(), QString(), false);

    struct Chunks {
        QByteArray json;
        QByteArray bin;
        qint64 size = 0;
    };
    const auto writeIn = [&](const QString &folder, Chunks *out) {
        QTemporaryDir dir(scratchTemplate(folder));
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("grid.glb"));
        GltfSceneSink sink(path, Container::Binary);
        std::vector<Scene::Mesh> meshes{grid};
        for (int i = 0; i < props; ++i) {
            meshes.push_back(scenetest::propMesh());
            meshes.back().Index = i + 1;
            meshes.back().Name = QStringLiteral("Prop with a long name to make the JSON grow %1").arg(i);
        }
        QVERIFY2(scenetest::runSink(sink, info, meshes), qPrintable(sink.errorString()));
        QString error;
        const std::optional<tinygltf::Model> model = loadModel(path, &error);
        QVERIFY2(model, qPrintable(error));
        const QStringList problems = invariantProblems(*model);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        QCOMPARE(model->accessors[static_cast<std::size_t>(model->meshes[0].primitives[0].attributes.at("POSITION"))].count,
                 std::size_t(kSide * kSide));
        QCOMPARE(model->meshes.size(), std::size_t(1 + props));
        const QByteArray bytes = fileBytes(path);
        std::uint32_t jsonLength = 0, binLength = 0;
        std::memcpy(&jsonLength, bytes.constData() + 12, 4);
        std::memcpy(&binLength, bytes.constData() + 20 + jsonLength, 4);
        QCOMPARE(qint64(20 + jsonLength + 8 + binLength), qint64(bytes.size()));
        out->json = bytes.mid(20, int(jsonLength)).trimmed();
        out->bin = bytes.mid(int(28 + jsonLength));
        out->size = bytes.size();
        // Nothing but the output is left in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("grid.glb")});
    };
    Chunks here, copied;
    writeIn(QDir::tempPath(), &here);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(here.bin.size() > (1 << 20));
    QCOMPARE(here.json.size() > 65536, props > 0);
    if (!QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        QSKIP("no writable /dev/shm to compare with");
    writeIn(QStringLiteral("/dev/shm"), &copied);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(here.json, copied.json);
    QVERIFY(here.bin == copied.bin);
    // The JSON chunk is padded by less than the room left for it (a JSON
    // larger than that: by less than a block of the file system).
    QVERIFY(here.size - copied.size < 65536);
}

void TestGltfExport::refusesIndicesOutsideTheVertices_data()
{
    QTest::addColumn<bool>("perCorner");
    QTest::newRow("per-vertex attributes") << false;
    // Split into more copies than the mesh has vertices, an index past the
    // vertices could name a copy: it is refused all the same.
    QTest::newRow("UVs per corner") << true;
}

void TestGltfExport::refusesIndicesOutsideTheVertices()
{
    QFETCH(bool, perCorner);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.glb"));
    QVERIFY(scenetest::writeFile(path, QByteArray("old contents")));
    Scene::Mesh body = scenetest::bodyMesh();
    if (perCorner) {
        Scene::UVSet &uv = body.UVSets[0];
        uv.Map.Kind = Scene::Mapping::PerCorner;
        uv.Values.clear();
        for (std::size_t c = 0; c < body.FaceVertices.size(); ++c)
            uv.Values.insert(uv.Values.end(), {double(c), 0.5});
        body.CornerAttributes = true;
    }
    body.FaceVertices[5] = 5;  // 5 vertices: 0..4
    GltfSceneSink sink(path, Container::Binary);
    QVERIFY(sink.begin(scenetest::sceneInfo(QString(), QString())));
    QVERIFY(!sink.mesh(body));
    QCOMPARE(sink.errorString(),
             QStringLiteral("mesh 0 (Body) has the polygon vertex index 5, outside its 5 vertices"));
    QVERIFY(!sink.finish());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old contents"));
}

void TestGltfExport::reportsAnOutputThatCannotBeCreated()
{
    QTemporaryDir dir;
    // Several parent folders are missing and the sink is not expected to create them. The failure
    // must come from begin(), before any mesh has been handed over.
    const QString path = dir.filePath(QStringLiteral("no/such/folder/x.gltf"));
    GltfSceneSink sink(path, Container::Text);
    QVERIFY(!sink.begin(scenetest::sceneInfo(QString(), QString())));
    // Just the start of the message is fixed here; whatever follows the path is left open.
    QVERIFY2(sink.errorString().startsWith(QStringLiteral("cannot create ") + QDir::toNativeSeparators(path)),
             qPrintable(sink.errorString()));
}

void TestGltfExport::passesTheKhronosValidator_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");  // where the output goes (empty: the temporary folder)
    QTest::newRow("glb") << QStringLiteral("v.glb") << QString();
    QTest::newRow("gltf") << QStringLiteral("v.gltf") << QString();
    QTest::newRow("glb on tmpfs") << QStringLiteral("v.glb") << QStringLiteral("/dev/shm");
}

void TestGltfExport::passesTheKhronosValidator()
{
    QFETCH(QString, name);
    QFETCH(QString, folder);
    if (readers::validatorModules().isEmpty() || QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
        QSKIP("node or the npm package gltf-validator is not installed");
    if (!folder.isEmpty() && !QFileInfo(folder).isWritable())
        QSKIP("no writable /dev/shm");
    QTemporaryDir dir(scratchTemplate(folder));
    // Both textures real here, so that the validator can read them.
    const Written w =
        writeScene(dir, name, name.endsWith(QStringLiteral(".glb")) ? Container::Binary : Container::Text);
    QVERIFY(!w.path.isEmpty());
    QVERIFY(scenetest::writeFile(w.normal, scenetest::tinyPng()));
    QString failure;
    const std::optional<readers::ValidatorReport> report = readers::validateGltf(w.path, &failure);
    QVERIFY2(report, qPrintable(failure));
    QVERIFY2(report->errors == 0, qPrintable(report->messages.join('\n')));
    if (report->warnings > 0)
        qInfo("%s", qPrintable(report->messages.join('\n')));
}

void TestGltfExport::blenderImportsTheBinary()
{
    if (QStandardPaths::findExecutable(QStringLiteral("blender")).isEmpty())
        QSKIP("blender is not installed");
    QTemporaryDir dir;
    const Written w = writeScene(dir, QStringLiteral("b.glb"), Container::Binary);
    QVERIFY(!w.path.isEmpty());
    QString failure;
    const std::optional<readers::BlenderCounts> counts = readers::blenderImport(w.path, &failure);
    QVERIFY2(counts, qPrintable(failure));
    QCOMPARE(counts->meshes, 2);
    // The body's quad as two triangles, the body's triangle, and the one of Prop.
    QCOMPARE(counts->polygons, 2 + 1 + 1);
    QCOMPARE(counts->bones, 2);
    // Blender keeps material names unique by adding a number, so the second Metal arrives as
    // Metal.001.
    QCOMPARE(counts->materials, QStringLiteral("Metal,Metal.001,Skin"));  // Prop's copy of Metal
    // A lower bound, because an importer may split vertices; the body has five and Prop three.
    QVERIFY2(counts->vertices >= 5 + 3, qPrintable(QString::number(counts->vertices)));
    // Prop's three vertices are the ones without weights. Taking them from the actual total keeps
    // the check valid when the body's vertices are split.
    QCOMPARE(counts->weighted, counts->vertices - 3);  // every Body vertex weighted
}

namespace {

// The .gltf in `folder` names a buffer file that is there and as long as
// the .gltf says; empty when it does, else what is wrong.
QString pairProblem(const QString &gltf)
{
    QFile file(gltf);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("no .gltf");
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject buffer = root.value("buffers").toArray().first().toObject();
    const QString bin = GltfSceneSink::bufferPathOf(gltf);
    if (bin.isEmpty() || !QFileInfo::exists(bin))
        return QStringLiteral("the buffer file is missing");
    if (qint64(buffer.value("byteLength").toDouble()) != QFileInfo(bin).size())
        return QStringLiteral("the buffer file has another length");
    return QString();
}

}  // namespace

void TestGltfExport::backslashInATextureName()
{
    // On this system a backslash is part of a file name: a texture of that
    // very name is the one meant, and its URI keeps the backslash
    // (percent-encoded), not a folder separator. Without such a file the
    // name is read as a Windows path.
    QTemporaryDir dir;
    const QString literal = dir.filePath(QStringLiteral("skin\\diffuse.png"));
    QVERIFY(scenetest::writeFile(literal, scenetest::tinyPng()));
    QCOMPARE(resolvedTexturePath(QStringLiteral("skin\\diffuse.png"), dir.path()), literal);
    QCOMPARE(resolvedTexturePath(QStringLiteral("tex\\normal.png"), dir.path()), dir.filePath(QStringLiteral("tex/normal.png")));
    const QString path = dir.filePath(QStringLiteral("t.gltf"));
    GltfSceneSink sink(path, Container::Text);
    QVERIFY(scenetest::runSink(sink, scenetest::sceneInfo(literal, QString(), false),
                               {scenetest::bodyMesh(false), scenetest::propMesh()}));
    QFile json(path);
    QVERIFY(json.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(json.readAll()).object();
    QCOMPARE(root.value("images").toArray().first().toObject().value("uri").toString(),
             QStringLiteral("skin%5Cdiffuse.png"));
}

void TestGltfExport::namesKeepEveryCharacter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("container");
    for (const Container container : {Container::Binary, Container::Text}) {
        const char *kind = container == Container::Binary ? "glb" : "gltf";
        QTest::newRow(qPrintable(QStringLiteral("a NUL inside, ") + kind))
            << QString::fromUtf8("Bo\0dy", 5) << int(container);
        QTest::newRow(qPrintable(QStringLiteral("U+0001 and a NUL, ") + kind))
            << QString::fromUtf8("\x01N\0S", 4) << int(container);
        QTest::newRow(qPrintable(QStringLiteral("an escape's text, ") + kind))
            << QStringLiteral("a\\u0001N \"quoted\"") << int(container);
    }
}

void TestGltfExport::namesKeepEveryCharacter()
{
    // A name reaches the file whole, whatever characters it holds (the
    // serializer underneath takes C strings).
    QFETCH(QString, name);
    QFETCH(int, container);
    QTemporaryDir dir;
    const QString path = dir.filePath(container == int(Container::Binary) ? QStringLiteral("n.glb")
                                                                          : QStringLiteral("n.gltf"));
    Scene::SceneInfo info = scenetest::sceneInfo(QString(), QString(), false);
    info.Materials[0].Name = name;
    Scene::Mesh body = scenetest::bodyMesh(false);
    body.Name = name;
    GltfSceneSink sink(path, Container(container));
    QVERIFY2(scenetest::runSink(sink, info, {body, scenetest::propMesh()}), qPrintable(sink.errorString()));
    QString error;
    const std::optional<tinygltf::Model> model = loadModel(path, &error);
    QVERIFY2(model, qPrintable(error));
    const std::string expected = name.toStdString();
    QCOMPARE(QByteArray::fromStdString(model->meshes[0].name), QByteArray::fromStdString(expected));
    QCOMPARE(QByteArray::fromStdString(model->materials[0].name), QByteArray::fromStdString(expected));
}

void TestGltfExport::pairStaysWholeWhenKilled_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("killed with all written") << int(GltfSceneSink::CommitStep::Written);
    QTest::newRow("killed with the buffer in place") << int(GltfSceneSink::CommitStep::BufferCommitted);
    QTest::newRow("killed with the .gltf in place") << int(GltfSceneSink::CommitStep::JsonCommitted);
}

void TestGltfExport::pairStaysWholeWhenKilled()
{
    QFETCH(int, step);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scene.gltf"));
    const auto exportScene = [&](bool skin) {
        GltfSceneSink sink(path, Container::Text);
        return scenetest::runSink(sink, scenetest::sceneInfo(QString(), QString(), skin),
                                  {scenetest::bodyMesh(skin), scenetest::propMesh()});
    };
    QVERIFY(exportScene(false));
    const QByteArray old = fileBytes(path);

    // Another scene over it, the process killed at the step.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        GltfSceneSink::setCommitStepHookForTesting([step](GltfSceneSink::CommitStep at) {
            if (int(at) == step)
                _exit(9);
        });
        exportScene(true);
        _exit(0);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 9);
    // Whatever the step, the .gltf on disk and its buffer belong together:
    // the old pair before the .gltf's commit, the new one after.
    const QString problem = pairProblem(path);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(fileBytes(path) == old, step != int(GltfSceneSink::CommitStep::JsonCommitted));

    // The next export leaves its pair and nothing else of earlier ones.
    QVERIFY(exportScene(false));
    QVERIFY(pairProblem(path).isEmpty());
    QStringList expected{QStringLiteral("scene.gltf"), QFileInfo(GltfSceneSink::bufferPathOf(path)).fileName()};
    expected.sort();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

QTEST_GUILESS_MAIN(TestGltfExport)
#include "test_gltf_export.moc"
