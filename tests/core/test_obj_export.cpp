// The OBJ writer, judged by what assimp (and three.js and Blender, where
// they are installed) read back: objects, faces, positions, normals, UVs,
// colours, materials and their texture files; and its refusals, which leave
// every old file as it was.
#include "decoded_scene_fixture.h"
#include "real_readers.h"

#include "fbx/fbx_matrix.h"
#include "obj/obj_scene_sink.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/mesh.h>
#include <assimp/scene.h>

#include <cmath>
#include <map>

#ifndef QUARRION_THREE_SCRIPT
// Runs small scenes through the OBJ sink into temporary folders and judges the result on disk.
// Most tests go through exportScene, which sets up a sink, feeds it the scene and hands back
// success and the error text; the outcome is then compared as raw bytes or read back by an outside
// reader. For assimp, the helpers find an object by name and gather its faces by material, since
// assimp splits an object into one mesh per material. The tests on refusal and replacement look at
// the folder itself: which files exist, and whether their bytes changed.
#define QUARRION_THREE_SCRIPT ""
#endif

namespace {

// A file that cannot be opened reads as empty, so a missing file before and a missing file after
// compare equal. Missing and empty look the same here; tests that care about the difference also
// check existence or the folder listing.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The meshes are taken by value and moved into the sink, so a caller's own vector stays usable for
// a second export. The error text is copied out on success as well as on failure.
bool exportScene(const QString &path, const Scene::SceneInfo &info, std::vector<Scene::Mesh> meshes,
                 QString *error = nullptr, const QStringList &inputs = {}, unsigned threads = 0)
{
    Obj::ObjSceneSink sink(path);
    // Inputs and thread count are set before the sink runs, since the export is carried out inside
    // runSink.
    sink.setInputs(inputs);
    sink.setThreads(threads);
    const bool ok = scenetest::runSink(sink, info, std::move(meshes));
    if (error)
        *error = sink.errorString();
    return ok;
}

// The fixture scene without skin: Body (a quad on Skin, a triangle on Metal)
// and Prop (a placed triangle on Metal), with two texture files beside it.
struct Fixture {
    // The folder is deleted when the fixture goes out of scope, so the fixture has to outlive all
    // reading of its files.
    QTemporaryDir dir;
    QString diffuse, normal, obj;
    Scene::SceneInfo info;
    Fixture()
    {
        QDir(dir.path()).mkdir(QStringLiteral("maps"));
        diffuse = dir.filePath(QStringLiteral("maps/skin.png"));
        // The space in the name is deliberate test data: a texture path in a material library must
        // survive it.
        normal = dir.filePath(QStringLiteral("maps/metal normal.png"));
        scenetest::writeFile(diffuse, scenetest::tinyPng());
        scenetest::writeFile(normal, scenetest::tinyPng());
        obj = dir.filePath(QStringLiteral("scene.obj"));
        info = scenetest::sceneInfo(diffuse, normal, false);
    }
    // Each call builds new meshes, so a test may damage its copy without affecting another export.
    std::vector<Scene::Mesh> meshes() const { return {scenetest::bodyMesh(false), scenetest::propMesh()}; }
};

// Looks at the direct children of the root only, which is where the tests expect the OBJ objects.
// Returns null if no name matches, so callers check before using the node.
const aiNode *childNamed(const aiScene *scene, const char *name)
{
    for (unsigned i = 0; i < scene->mRootNode->mNumChildren; ++i)
        if (std::strcmp(scene->mRootNode->mChildren[i]->mName.C_Str(), name) == 0)
            return scene->mRootNode->mChildren[i];
    return nullptr;
}

// An assimp mesh has exactly one material, so its name can stand for all of the mesh's faces. The
// name stays empty if the material has none.
QString materialName(const aiScene *scene, const aiMesh *mesh)
{
    aiString name;
    scene->mMaterials[mesh->mMaterialIndex]->Get(AI_MATKEY_NAME, name);
    return QString::fromUtf8(name.C_Str());
}

// The corners of all faces of `node`'s meshes, by material name: position,
// normal, uv, as assimp unrolled them.
struct Corner {
    aiVector3D p, n, uv;
    aiColor4D color;
};
// Walks the node's meshes and files each face under its material name, keeping face and corner
// order within a mesh. Going through the node matters: the scene's mesh list also holds the other
// objects' meshes.
std::map<QString, std::vector<std::vector<Corner>>> facesOf(const aiScene *scene, const aiNode *node)
{
    std::map<QString, std::vector<std::vector<Corner>>> faces;
    for (unsigned k = 0; k < node->mNumMeshes; ++k) {
        const aiMesh *mesh = scene->mMeshes[node->mMeshes[k]];
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            std::vector<Corner> corners;
            for (unsigned c = 0; c < mesh->mFaces[f].mNumIndices; ++c) {
                const unsigned i = mesh->mFaces[f].mIndices[c];
                // Absent attributes become zeros instead of reads through null arrays. A lost
                // normal then fails the comparison with a unit vector.
                Corner corner{mesh->mVertices[i], mesh->HasNormals() ? mesh->mNormals[i] : aiVector3D(),
                              mesh->HasTextureCoords(0) ? mesh->mTextureCoords[0][i] : aiVector3D(),
                              mesh->HasVertexColors(0) ? mesh->mColors[0][i] : aiColor4D(0, 0, 0, 0)};
                corners.push_back(corner);
            }
            faces[materialName(scene, mesh)].push_back(corners);
        }
    }
    return faces;
}

// Compares each axis on its own. The tolerance allows for numbers that went from double to text to
// assimp's single precision floats.
bool near(const aiVector3D &a, double x, double y, double z)
{
    return std::fabs(a.x - x) < 1e-5 && std::fabs(a.y - y) < 1e-5 && std::fabs(a.z - z) < 1e-5;
}

}  // namespace

// Each test makes its own temporary folder and shares nothing with the others. The last two need
// outside programs and are skipped where these are not installed.
class TestObjExport : public QObject {
    Q_OBJECT

private slots:
    void assimpReadsTheScene();
    void writesTheExpectedText();
    void mirroredPlacementKeepsFacesOutward();
    void cornerAttributesUseSeparateIndices();
    void chunksOnManyThreadsWriteTheSameBytes();
    void refusalsLeaveTheOldFiles_data();
    void refusalsLeaveTheOldFiles();
    void aNewPairReplacesTheOldOne();
    void threeJsReadsTheScene();
    void blenderImportsTheScene();
};

void TestObjExport::assimpReadsTheScene()
{
    Fixture fx;
    QString error;
    QVERIFY2(exportScene(fx.obj, fx.info, fx.meshes(), &error), qPrintable(error));
    QVERIFY(QFileInfo::exists(Obj::ObjSceneSink::libraryPathOf(fx.obj)));

    Assimp::Importer importer;
    // With flags 0 assimp does no optional post-processing, so the quad stays one face of four
    // corners. The importer owns the scene: all the pointers taken from it below are valid only
    // while the importer lives.
    const aiScene *scene = importer.ReadFile(fx.obj.toStdString(), 0);
    QVERIFY2(scene, importer.GetErrorString());

    // The materials with their colours and texture files, relative to the .obj.
    std::map<QString, const aiMaterial *> materials;
    for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
        aiString name;
        scene->mMaterials[i]->Get(AI_MATKEY_NAME, name);
        // Keyed by name, so neither the order of the materials nor an extra default one added by
        // assimp matters.
        materials[QString::fromUtf8(name.C_Str())] = scene->mMaterials[i];
    }
    QVERIFY(materials.count(QStringLiteral("Skin")) && materials.count(QStringLiteral("Metal")));
    aiColor3D kd;
    materials[QStringLiteral("Skin")]->Get(AI_MATKEY_COLOR_DIFFUSE, kd);
    // The green of 128 / 255 has no exact float form and needs a tolerance; 0 is exact and is
    // compared directly.
    QVERIFY(std::fabs(kd.r - 1) < 1e-6 && std::fabs(kd.g - 128 / 255.0) < 1e-6 && kd.b == 0);
    aiString file;
    QCOMPARE(materials[QStringLiteral("Skin")]->GetTexture(aiTextureType_DIFFUSE, 0, &file), aiReturn_SUCCESS);
    QCOMPARE(QString::fromUtf8(file.C_Str()), QStringLiteral("maps/skin.png"));
    // Asked for as NORMALS because assimp reports ordinary bump maps under HEIGHT; a normal map
    // written as a bump map would not be found here.
    QCOMPARE(materials[QStringLiteral("Metal")]->GetTexture(aiTextureType_NORMALS, 0, &file), aiReturn_SUCCESS);
    QCOMPARE(QString::fromUtf8(file.C_Str()), QStringLiteral("maps/metal normal.png"));

    // Body: the quad on Skin and the triangle on Metal, with every corner's
    // position, unit normal, first-set UV (V as decoded) and colour.
    const aiNode *body = childNamed(scene, "Body");
    QVERIFY(body);
    auto faces = facesOf(scene, body);
    // The size checks come first because front() on an empty list is undefined, and looking up an
    // unknown material in the map creates an empty list.
    QCOMPARE(faces[QStringLiteral("Skin")].size(), std::size_t(1));
    QCOMPARE(faces[QStringLiteral("Metal")].size(), std::size_t(1));
    const Scene::Mesh source = scenetest::bodyMesh(false);
    // The source vertex behind each corner, in winding order. Comparing corner by corner thus also
    // catches a face that starts elsewhere or runs backwards.
    const std::vector<std::pair<QString, std::vector<int>>> expected{{QStringLiteral("Skin"), {0, 1, 2, 3}},
                                                                     {QStringLiteral("Metal"), {1, 4, 2}}};
    for (const auto &[material, vertices] : expected) {
        const std::vector<Corner> &corners = faces[material].front();
        QCOMPARE(corners.size(), vertices.size());
        for (std::size_t c = 0; c < corners.size(); ++c) {
            const auto v = static_cast<std::size_t>(vertices[c]);
            // The arrays are flat with a different width each: 3 numbers per position, 2 per UV, 4
            // per colour. Vertex 4 starts at 12, 8 and 16.
            const double *p = &source.Positions[3 * v];
            QVERIFY(near(corners[c].p, p[0], p[1], p[2]));
            QVERIFY(near(corners[c].n, 0, 0, 1));  // vertex 2's (0, 0, 2) made unit length
            const double *uv = &source.UVSets[0].Values[2 * v];
            QVERIFY(near(corners[c].uv, uv[0], uv[1], 0));
            const double *rgb = &source.Colors[4 * v];
            // Alpha is left out of the comparison: colours on OBJ vertex lines are red, green and
            // blue.
            QVERIFY(std::fabs(corners[c].color.r - rgb[0]) < 1e-6 && std::fabs(corners[c].color.g - rgb[1]) < 1e-6 &&
                    std::fabs(corners[c].color.b - rgb[2]) < 1e-6);
        }
    }

    // Prop: placed (translation, rotation, scaling applied to the points).
    const aiNode *prop = childNamed(scene, "Prop");
    QVERIFY(prop);
    faces = facesOf(scene, prop);
    QCOMPARE(faces[QStringLiteral("Metal")].size(), std::size_t(1));
    const Scene::Mesh placed = scenetest::propMesh();
    // OBJ has no node transforms, so the placement must already be in the points. The expected
    // points come from the matrix code the FBX side provides, which ties both formats to one
    // placement.
    const CompactFbxBuilder::Matrix4 m =
        CompactFbxBuilder::composeNodeMatrix(placed.Translation, placed.Rotation, placed.Scaling);
    const std::vector<Corner> &corners = faces[QStringLiteral("Metal")].front();
    QCOMPARE(corners.size(), std::size_t(3));
    for (std::size_t c = 0; c < 3; ++c) {
        // The fourth coordinate is 1 so that the translation applies; with 0 only rotation and
        // scaling would.
        const CompactFbxBuilder::Vector4 w = CompactFbxBuilder::transformPoint(
            {placed.Positions[3 * c], placed.Positions[3 * c + 1], placed.Positions[3 * c + 2], 1}, m);
        QVERIFY(near(corners[c].p, w[0], w[1], w[2]));
        QVERIFY(near(corners[c].n, 1, 0, 0));  // +Z turned 90 degrees about Y
    }
}

void TestObjExport::writesTheExpectedText()
{
    // Names made one word and unique; a face left out (two corners) is
    // followed by its material again; numbers in their shortest float form.
    QTemporaryDir dir;
    Scene::SceneInfo info;
    Scene::Material a, b;
    a.Name = QStringLiteral("Red Paint");
    a.Color = {1, 0, 0.1};
    // The second material repeats the name and keeps its default colour. The repeat becomes
    // Red_Paint_2, and the default shows as 0.6 in the library.
    b.Name = QStringLiteral("Red Paint");
    info.Materials = {a, b};
    Scene::Mesh m;
    m.Name = QStringLiteral("my mesh#1");
    m.Positions = {0, 0, 0, 1, 0, 0, 0, 1, 0.1};
    // Starts are offsets into FaceVertices with one closing entry: corners 0 to 2, 3 to 4 and 5 to
    // 7. The middle face has two corners and is therefore not written.
    m.FaceStarts = {0, 3, 5, 8};
    m.FaceVertices = {0, 1, 2, 0, 1, 2, 1, 0};
    // All faces use material 1, so the object text names Red_Paint_2 alone, while the library
    // still lists both materials.
    m.FaceMaterials = {1, 1, 1};
    m.UsedMaterials = {1};
    Scene::Mesh unnamed;
    // Without a name the object is called after its index, giving mesh_1.
    unnamed.Index = 1;
    // One awkward number per axis: a NaN is written as 0, a large value in exponent form, and
    // negative zero keeps its sign. The mesh has no faces, yet its object and vertex lines are
    // still written.
    unnamed.Positions = {std::nan(""), 1e30, -0.0};
    const QString path = dir.filePath(QStringLiteral("t.obj"));
    QString error;
    QVERIFY2(exportScene(path, info, {m, unnamed}, &error), qPrintable(error));
    // The library's name depends on its content, so it is asked for after the export and then put
    // into the expected text.
    const QString library = Obj::ObjSceneSink::libraryPathOf(path);
    const QByteArray name = QFileInfo(library).fileName().toUtf8();
    // The whole file is compared, so spacing, line ends and statement order are fixed too.
    // Vertices count from 0 in the mesh but from 1 in the file: corners 0 1 2 become f 1 2 3, and
    // 2 1 0 become f 3 2 1.
    QCOMPARE(readAll(path), QByteArray("# Quarrion OBJ\nmtllib " + name + "\n"
                                       "o my_mesh_1\nv 0 0 0\nv 1 0 0\nv 0 1 0.1\n"
                                       "usemtl Red_Paint_2\nf 1 2 3\nusemtl Red_Paint_2\nf 3 2 1\n"
                                       "o mesh_1\nv 0 1e+30 -0\n"));
    QCOMPARE(readAll(library),
             QByteArray("# Quarrion material library\n"
                        "\nnewmtl Red_Paint\nKa 0 0 0\nKd 1 0 0.1\nKs 0 0 0\nd 1\nillum 1\n"
                        "\nnewmtl Red_Paint_2\nKa 0 0 0\nKd 0.6 0.6 0.6\nKs 0 0 0\nd 1\nillum 1\n"));
}

void TestObjExport::mirroredPlacementKeepsFacesOutward()
{
    // A triangle wound counter-clockwise about its normal +Z, mirrored in X:
    // the corners are written the other way round, so the wound normal still
    // agrees with the stored one.
    QTemporaryDir dir;
    Scene::SceneInfo info;
    info.Materials.resize(1);
    Scene::Mesh m;
    m.Name = QStringLiteral("Mirror");
    // A negative scale on one axis turns the winding over. Point (1, 0, 0) goes to (-1, 0, 0), and
    // the old corner order would then wind about -Z while the normal stays +Z.
    m.Scaling = {-1, 1, 1};
    m.Positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    m.Normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    // Faces of one fixed size need no FaceStarts; three corners per face are cut straight from
    // FaceVertices.
    m.FaceSize = 3;
    m.FaceVertices = {0, 1, 2};
    m.UsedMaterials = {0};
    const QString path = dir.filePath(QStringLiteral("m.obj"));
    QVERIFY(exportScene(path, info, {m}));
    Assimp::Importer importer;
    const aiScene *scene = importer.ReadFile(path.toStdString(), 0);
    QVERIFY2(scene && scene->mNumMeshes == 1, importer.GetErrorString());
    const aiMesh *mesh = scene->mMeshes[0];
    QCOMPARE(mesh->mNumFaces, 1u);
    const unsigned *i = mesh->mFaces[0].mIndices;
    // In assimp's vector type ^ is the cross product and * the dot product. The cross product of
    // two edges gives the direction the face winds about.
    const aiVector3D wound = (mesh->mVertices[i[1]] - mesh->mVertices[i[0]]) ^ (mesh->mVertices[i[2]] - mesh->mVertices[i[0]]);
    // A positive dot product means both point to the same side, whatever the lengths are.
    QVERIFY(wound * mesh->mNormals[i[0]] > 0);
    // Reversing may start the face at any of its corners, so the first one may be any of the three
    // placed points. The original (1, 0, 0) is not among them, which shows that the mirroring took
    // place.
    QVERIFY(near(mesh->mVertices[i[0]], 0, 0, 0) || near(mesh->mVertices[i[0]], -1, 0, 0) ||
            near(mesh->mVertices[i[0]], 0, 1, 0));
}

void TestObjExport::cornerAttributesUseSeparateIndices()
{
    // Two triangles over four vertices: UVs stored per corner (a seam on
    // their shared edge), normals indexed per corner; the faces name each
    // corner's own vt and vn. A second mesh numbers on from the first.
    QTemporaryDir dir;
    Scene::SceneInfo info;
    info.Materials.resize(1);
    info.Materials[0].Name = QStringLiteral("M");
    Scene::Mesh m;
    m.Name = QStringLiteral("Seam");
    m.Positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    m.FaceSize = 3;
    // The triangles share the edge between vertices 1 and 2, so these two vertices each appear in
    // two corners.
    m.FaceVertices = {0, 1, 2, 2, 1, 3};
    m.UsedMaterials = {0};
    Scene::UVSet uv;
    // Six pairs, one for each corner in face order. Vertex 2 is corner 2 with (0, 0.5) and corner
    // 3 with (0.75, 0.25), which a single UV per vertex could not hold.
    uv.Values = {0, 0, 0.5, 0, 0, 0.5, 0.75, 0.25, 1, 0, 1, 1};
    uv.Map.Kind = Scene::Mapping::PerCorner;
    m.UVSets = {uv};
    m.Normals = {0, 0, 1, 0, 1, 0};
    m.NormalsMap.Kind = Scene::Mapping::Indexed;
    // One entry per corner, pointing into the two normals above: the first triangle uses normal 0,
    // the second normal 1.
    m.NormalsMap.Indices = {0, 0, 0, 1, 1, 1};
    Scene::Mesh second = m;
    second.Index = 1;
    second.Name = QStringLiteral("Again");
    const QString path = dir.filePath(QStringLiteral("c.obj"));
    QString error;
    QVERIFY2(exportScene(path, info, {m, second}, &error), qPrintable(error));
    const QByteArray text = readAll(path);
    // Each corner is written as vertex/uv/normal, all counted from 1. Corner 3 is vertex 2, UV 3
    // and normal 1, hence 3/4/2.
    QVERIFY2(text.contains("o Seam\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
                           "vt 0 0\nvt 0.5 0\nvt 0 0.5\nvt 0.75 0.25\nvt 1 0\nvt 1 1\nvn 0 0 1\nvn 0 1 0\n"
                           "usemtl M\nf 1/1/1 2/2/1 3/3/1\nf 3/4/2 2/5/2 4/6/2\n"),
             text.constData());
    // OBJ numbers run through the whole file, so the second mesh starts after 4 positions, 6 UVs
    // and 2 normals: 1/1/1 becomes 5/7/3. Restarting at 1 would silently attach its faces to the
    // first mesh.
    QVERIFY2(text.contains("usemtl M\nf 5/7/3 6/8/3 7/9/3\nf 7/10/4 6/11/4 8/12/4\n"), text.constData());

    // assimp gives every corner its own UV: the shared vertex 2 has two.
    Assimp::Importer importer;
    const aiScene *scene = importer.ReadFile(path.toStdString(), 0);
    QVERIFY2(scene, importer.GetErrorString());
    const aiNode *seam = childNamed(scene, "Seam");
    QVERIFY(seam);
    // The list is copied out because the map is a temporary that ends with this statement.
    const auto faces = facesOf(scene, seam).at(QStringLiteral("M"));
    QCOMPARE(faces.size(), std::size_t(2));
    // The third corner of the first face and the first corner of the second are the same vertex,
    // but each has to keep its own UV.
    QVERIFY(near(faces[0][2].uv, 0, 0.5, 0));
    QVERIFY(near(faces[1][0].uv, 0.75, 0.25, 0));
    QVERIFY(near(faces[0][0].n, 0, 0, 1));
    QVERIFY(near(faces[1][0].n, 0, 1, 0));
}

void TestObjExport::chunksOnManyThreadsWriteTheSameBytes()
{
    // A grid of n-gons and triangles whose corners run over many chunks: one
    // thread and several write the same file.
    QTemporaryDir dir;
    Scene::SceneInfo info;
    info.Materials.resize(3);
    Scene::Mesh m;
    m.Name = QStringLiteral("Grid");
    // 120 by 120 gives 14400 vertices.
    const int side = 120;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            m.Positions.insert(m.Positions.end(), {x * 0.1, y * 0.1, std::sin(x * 0.3) * 0.01});
            m.Normals.insert(m.Normals.end(), {0, 0, 1});
        }
    // One UV per vertex: 43200 position numbers / 3 * 2 = 28800 values. They are all equal, as
    // this test compares two files with each other and not with the source.
    m.UVSets = {Scene::UVSet{QString(), std::vector<double>(m.Positions.size() / 3 * 2, 0.25)}};
    m.FaceStarts = {0};
    for (int f = 0; f < 9000; ++f) {
        // Face sizes cycle through 3, 4, 5 and 6, so 9000 faces have 40500 corners and face
        // boundaries do not fall at regular corner offsets.
        const int corners = 3 + f % 4;
        for (int c = 0; c < corners; ++c)
            m.FaceVertices.push_back((f * 7 + c) % (side * side));
        // The running total closes this face and opens the next one.
        m.FaceStarts.push_back(static_cast<std::int32_t>(m.FaceVertices.size()));
        // The material changes after every 100 faces, so runs of one material can also cross the
        // borders between chunks.
        m.FaceMaterials.push_back(f / 100 % 3);
    }
    m.UsedMaterials = {0, 1, 2};
    QDir(dir.path()).mkdir(QStringLiteral("one"));
    QDir(dir.path()).mkdir(QStringLiteral("many"));
    // Two folders but one file name: the library name begins with that of the .obj, so different
    // names would change the mtllib line and the files could not be equal.
    const QString one = dir.filePath(QStringLiteral("one/grid.obj")), many = dir.filePath(QStringLiteral("many/grid.obj"));
    QVERIFY(exportScene(one, info, {m}, nullptr, {}, 1));
    QVERIFY(exportScene(many, info, {m}, nullptr, {}, 6));
    const QByteArray bytes = readAll(one);
    QCOMPARE(bytes.count("\nf "), 9000);
    // 9000 faces in runs of 100 make 90 material changes. A writer that repeated usemtl at each
    // chunk start would give more.
    QCOMPARE(bytes.count("\nusemtl "), 90);
    QVERIFY(bytes == readAll(many));
}

void TestObjExport::refusalsLeaveTheOldFiles_data()
{
    QTest::addColumn<QString>("output");  // in the folder; "MISSING/x.obj" lies in a missing one
    QTest::addColumn<QString>("input");  // an input of the export; "LIBRARY": the library it would write
    QTest::addColumn<bool>("badIndex");
    QTest::addColumn<QString>("message");
    // Input and output are the same path, so writing would destroy the source being read.
    QTest::newRow("output is a source") << "scene.obj" << "scene.obj" << false << "it is the input file";
    QTest::newRow("library is a source") << "scene.obj" << "LIBRARY" << false << "it is the input file";
    // No input is listed here; the sink has to find from the scene's own materials that the output
    // is one of its textures.
    QTest::newRow("output is a texture") << "maps/skin.png" << "" << false << "it is the input file";
    QTest::newRow("missing folder") << "MISSING/x.obj" << "" << false << "cannot";
    // Body has 5 vertices, so 4 is the highest valid index.
    QTest::newRow("index outside the vertices") << "scene.obj" << "" << true
                                                << "has the polygon vertex index 9, outside its 5 vertices";
}

void TestObjExport::refusalsLeaveTheOldFiles()
{
    QFETCH(QString, output);
    QFETCH(QString, input);
    QFETCH(bool, badIndex);
    QFETCH(QString, message);
    Fixture fx;
    const QString path = fx.dir.filePath(output);
    QStringList inputs;
    // The library name comes from the content and cannot be written into the row, so a trial
    // export reveals it. The .obj is then removed and the library overwritten, leaving a source
    // file at just the path the next export would pick.
    if (input == QLatin1String("LIBRARY")) {
        // The name the library of this scene gets, learnt from an export
        // there (then undone), is a source's.
        QVERIFY(exportScene(path, fx.info, fx.meshes()));
        inputs << Obj::ObjSceneSink::libraryPathOf(path);
        QVERIFY(QFile::remove(path));
        QVERIFY(scenetest::writeFile(inputs.front(), "a source"));
    } else if (!input.isEmpty()) {
        inputs << fx.dir.filePath(input);
    }
    // An old pair where the folder exists.
    const QString oldLibrary = QFileInfo(path).dir().filePath(QStringLiteral("scene.0123456789abcdef.mtl"));
    if (QFileInfo(path).dir().exists()) {
        // An existing file is kept as it is: in the texture row the path is the picture itself,
        // and its bytes are what must survive.
        if (!QFileInfo::exists(path))
            QVERIFY(scenetest::writeFile(path, "# old\nmtllib scene.0123456789abcdef.mtl\n"));
        QVERIFY(scenetest::writeFile(oldLibrary, "old mtl"));
    }
    // The listing catches files that were added or removed, which comparing the two known files
    // would miss. For the missing folder it is empty both times.
    const QStringList filesBefore = QFileInfo(path).dir().entryList(QDir::Files);
    const QByteArray before = readAll(path), libraryBefore = readAll(oldLibrary);
    std::vector<Scene::Mesh> meshes = fx.meshes();
    // Corner 5 belongs to Body's triangle, after the four corners of the quad, so the bad index is
    // not in the first face.
    if (badIndex)
        meshes[0].FaceVertices[5] = 9;
    QString error;
    QVERIFY(!exportScene(path, fx.info, meshes, &error, inputs));
    QVERIFY2(error.contains(message), qPrintable(error));
    QCOMPARE(readAll(path), before);
    QCOMPARE(readAll(oldLibrary), libraryBefore);
    QCOMPARE(QFileInfo(path).dir().entryList(QDir::Files), filesBefore);
}

void TestObjExport::aNewPairReplacesTheOldOne()
{
    // Each library is named for its content: the .obj on disk always names
    // the library beside it; the old one goes once the new .obj is in, and
    // files this writer does not name stay.
    Fixture fx;
    // Neither file carries a 16-digit hex tag: one has no tag, the other a word in its place. A
    // clean-up by a loose pattern such as scene.*.mtl would delete the user's files.
    QVERIFY(scenetest::writeFile(fx.dir.filePath(QStringLiteral("scene.mtl")), "the user's"));
    QVERIFY(scenetest::writeFile(fx.dir.filePath(QStringLiteral("scene.notatag.mtl")), "the user's"));
    QVERIFY(exportScene(fx.obj, fx.info, fx.meshes()));
    const QString first = Obj::ObjSceneSink::libraryPathOf(fx.obj);
    // Pins the name's form, on which telling the writer's own libraries from other files depends.
    QVERIFY(QRegularExpression(QStringLiteral("/scene\\.[0-9a-f]{16}\\.mtl$")).match(first).hasMatch());
    QVERIFY(readAll(first).contains("newmtl Skin"));

    // The same export again keeps its library.
    QVERIFY(exportScene(fx.obj, fx.info, fx.meshes()));
    // Equal content gives an equal name, so the new library is also the old one; the clean-up must
    // not remove the file it has just written.
    QCOMPARE(Obj::ObjSceneSink::libraryPathOf(fx.obj), first);
    QVERIFY(QFileInfo::exists(first));

    // Another colour: another library, and the first is gone.
    Scene::SceneInfo changed = fx.info;
    // The colour is stored in the library and not in the .obj, so it is the library's content that
    // forces the new name.
    changed.Materials[0].Color = {0, 0, 1};
    QVERIFY(exportScene(fx.obj, changed, fx.meshes()));
    // The path passed in is the same as before, yet the answer differs, so it has to be asked for
    // again after each export.
    const QString second = Obj::ObjSceneSink::libraryPathOf(fx.obj);
    QVERIFY(second != first);
    QVERIFY(QFileInfo::exists(second));
    QVERIFY(!QFileInfo::exists(first));
    QCOMPARE(readAll(fx.dir.filePath(QStringLiteral("scene.mtl"))), QByteArray("the user's"));
    QCOMPARE(readAll(fx.dir.filePath(QStringLiteral("scene.notatag.mtl"))), QByteArray("the user's"));
}

void TestObjExport::threeJsReadsTheScene()
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString modules = readers::validatorModules();
    // The folder of npm modules may exist without three, so the package is looked for separately.
    if (node.isEmpty() || modules.isEmpty() || !QFileInfo::exists(modules + QStringLiteral("/three/package.json")))
        QSKIP("node or the three npm package is not installed");
    Fixture fx;
    QVERIFY(exportScene(fx.obj, fx.info, fx.meshes()));
    QProcess process;
    process.start(node, {QStringLiteral(QUARRION_THREE_SCRIPT), modules, fx.obj});
    // False means that node did not start or ran past two minutes; the exit code is meaningful
    // only after this.
    QVERIFY(process.waitForFinished(120000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    const QJsonArray meshes = QJsonDocument::fromJson(process.readAllStandardOutput()).object()[QStringLiteral("meshes")].toArray();
    // Looked up by name, so the order in which the loader lists its meshes does not matter.
    std::map<QString, QJsonObject> byName;
    for (const QJsonValue &v : meshes)
        byName[v.toObject()[QStringLiteral("name")].toString()] = v.toObject();
    // Checked before the lookups below, because asking this map for an unknown name would add an
    // entry.
    QCOMPARE(byName.size(), std::size_t(2));
    // OBJLoader triangulates: the quad and the triangle are three triangles.
    QCOMPARE(byName[QStringLiteral("Body")][QStringLiteral("triangles")].toInt(), 3);
    QCOMPARE(byName[QStringLiteral("Prop")][QStringLiteral("triangles")].toInt(), 1);
    // Body's two materials are listed in the order of its faces: the quad on Skin, then the
    // triangle on Metal.
    QCOMPARE(byName[QStringLiteral("Body")][QStringLiteral("materials")].toArray(),
             QJsonArray({QStringLiteral("Skin"), QStringLiteral("Metal")}));
    QCOMPARE(byName[QStringLiteral("Body")][QStringLiteral("maps")].toArray(),
             QJsonArray({QStringLiteral("maps/skin.png")}));
    // Metal's picture must arrive as a normal map, and its path must keep the space.
    QCOMPARE(byName[QStringLiteral("Prop")][QStringLiteral("normalMaps")].toArray(),
             QJsonArray({QStringLiteral("maps/metal normal.png")}));
    QVERIFY(byName[QStringLiteral("Body")][QStringLiteral("uvs")].toBool());
    QVERIFY(byName[QStringLiteral("Body")][QStringLiteral("normals")].toBool());
    QVERIFY(byName[QStringLiteral("Body")][QStringLiteral("colors")].toBool());
}

void TestObjExport::blenderImportsTheScene()
{
    Fixture fx;
    QVERIFY(exportScene(fx.obj, fx.info, fx.meshes()));
    QString failure;
    const std::optional<readers::BlenderCounts> counts = readers::blenderImport(fx.obj, &failure);
    // Skips only if Blender itself was not found. Any other failure, such as an import that goes
    // wrong, falls through to the check below and fails the test with its text.
    if (!counts && failure.contains(QStringLiteral("not found")))
        QSKIP("blender is not installed");
    QVERIFY2(counts, qPrintable(failure));
    QCOMPARE(counts->meshes, 2);
    // Blender keeps polygons whole: Body's quad and triangle and Prop's triangle make 3, where the
    // three.js loader gives 4 triangles.
    QCOMPARE(counts->polygons, 3);
    // The names arrive as one comma-separated string with Metal first, so an additional or renamed
    // material also fails here.
    QCOMPARE(counts->materials, QStringLiteral("Metal,Skin"));
}

// No window is opened, so a core application is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestObjExport)
#include "test_obj_export.moc"
