// Exported files read back by a real FBX reader (assimp, without any
// post-processing), compared with what the engine decoded: positions,
// polygons, normals, UV sets, colours, materials and their colours, the
// diffuse texture, bone names and hierarchy, bone placements and per-vertex
// skin weights.
#include "extract/check_param_list.h"
#include "extract/mesh_extractor.h"
#include "extract/scene_export.h"
#include "fbx/fbx_matrix.h"
#include "plc/plc_reader.h"

#include "fbx_scene_fixture.h"
#include "fbx_test_support.h"
#include "real_readers.h"

#include <QtTest>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/material.h>
#include <assimp/mesh.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>

using fbxtest::MeshData;
using fbxtest::SceneFixture;

namespace {

// Counts the triangles of `mesh`, placed by `global`, and those of them
// whose stored normals agree with their winding. A mesh without normals
// counts nothing.
struct WindingCount {
    // Triangles actually measured. The tests check that this is above zero before comparing, since
    // an empty count would agree with itself.
    int triangles = 0;
    // Triangles whose edge cross product and stored normals point to the same side; triangles
    // minus agreeing is the number wound the other way or without area.
    int agreeing = 0;

    // Works in the space that `global` leads to, so a mirroring placement shows up. With x
    // negated, the corners (0,0,0), (1,0,0), (0,1,0) give a cross product along -z, while a stored
    // normal along +z stays as it is, and the triangle no longer agrees. The default identity
    // measures the mesh in its own space.
    void add(const aiMesh *mesh, const aiMatrix4x4 &global = aiMatrix4x4())
    {
        if (!mesh->HasNormals())
            return;
        // Taking the 3x3 part drops the translation, which must not move a direction. The result
        // is not normalised, because just the sign of the dot product below is used.
        const aiMatrix3x3 turn(global);
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace &face = mesh->mFaces[f];
            // Polygons of another size are left out without a message, so callers import with
            // aiProcess_Triangulate to have quads counted as well.
            if (face.mNumIndices != 3)
                continue;
            const aiVector3D a = global * mesh->mVertices[face.mIndices[0]];
            // In assimp `^` is the cross product and `*` between two vectors the dot product.
            // Counter-clockwise corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1), pointing at the
            // viewer.
            const aiVector3D n =
                (global * mesh->mVertices[face.mIndices[1]] - a) ^ (global * mesh->mVertices[face.mIndices[2]] - a);
            // The sum of the corner normals stands for their average; dividing by three would not
            // change the sign.
            const aiVector3D stored = turn * (mesh->mNormals[face.mIndices[0]] + mesh->mNormals[face.mIndices[1]] +
                                              mesh->mNormals[face.mIndices[2]]);
            ++triangles;
            // The comparison is strict, so a triangle without area, whose cross product is zero,
            // is counted in `triangles` but not as agreeing.
            agreeing += n * stored > 0 ? 1 : 0;
        }
    }
};

// What the engine decoded for one mesh, read with the same readers the export uses.
struct Decoded {
    // Flat, three values per vertex, as are the normals; UV sets hold two values per vertex and
    // colours four. An empty channel means there is nothing to compare for it.
    std::vector<double> positions;
    std::vector<double> normals;
    std::vector<std::vector<double>> uvSets;
    std::vector<double> colors;
    // One index per polygon corner. The last corner of a polygon is stored as its bitwise
    // complement, which is negative even for vertex 0 and so marks the end.
    std::vector<std::int32_t> polygons;
    // A slot counts the materials this mesh uses; it is not an index into the list's materials.
    // `usedMaterials` translates the one into the other.
    std::vector<std::int32_t> polygonSlots;  // per polygon; empty: one material
    std::vector<int> usedMaterials;
    std::vector<SkinInfluence> influences;

    // The vertex index of every polygon corner, polygon by polygon.
    std::vector<std::vector<int>> corners() const
    {
        // There is always one open polygon at the back, and a negative index closes it and opens
        // the next. The stream 0, 1, ~4, 0, 4, ~3 gives {0,1,4}, {0,4,3} and a last empty one.
        std::vector<std::vector<int>> out(1);
        for (const std::int32_t i : polygons) {
            out.back().push_back(i < 0 ? ~i : i);
            if (i < 0)
                out.emplace_back();
        }
        // Removes the polygon opened after the final corner. An empty stream thus gives no
        // polygons at all.
        out.pop_back();
        return out;
    }
};

// Each channel is read when the mesh's flags announce it. A reader that returns no value leaves
// the channel empty, just like one that was not announced, so the result itself carries no error.
Decoded decode(CMeshExtractor &engine, ParameterList &list, int mesh)
{
    Decoded d;
    const MeshParamSet &m = list.MeshParamSets[static_cast<std::size_t>(mesh)];
    d.positions = engine.readPositions(list, mesh).value_or(std::vector<double>());
    if (m.HasNormal)
        d.normals = engine.readNormals(list, mesh).value_or(std::vector<double>());
    // The flag is part of the loop condition, so a mesh without texture coordinates gets no sets,
    // whatever its UVSetCount says.
    for (int s = 0; m.HasTexcoord && s < m.UVSetCount; ++s)
        d.uvSets.push_back(engine.readTexcoords(list, mesh, s).value_or(std::vector<double>()));
    if (m.HasColor)
        d.colors = engine.readColors(list, mesh).value_or(std::vector<double>());
    d.polygons = engine.decodePolygons(list, mesh).value_or(std::vector<std::int32_t>());
    if (m.HasMaterialGroups) {
        bool allSame = false;
        d.polygonSlots = engine.resolveMaterialGroups(list, mesh, &allSame, &d.usedMaterials).value_or(std::vector<std::int32_t>());
        // With a single material for the whole mesh the slots are rewritten as one 0 per polygon,
        // so that callers can index them by polygon in either case. corners() reads `polygons`,
        // which therefore has to be decoded before this point.
        if (allSame)
            d.polygonSlots.assign(d.corners().size(), 0);
    }
    if (m.HasSkinningInfo)
        d.influences = engine.readSkinInfluences(list, mesh).value_or(std::vector<SkinInfluence>());
    return d;
}

// The importer owns the scene and frees it on destruction, so the two travel together. Nodes,
// meshes and MeshMatch pointers taken from the scene are valid as long as this object lives.
struct Loaded {
    std::unique_ptr<Assimp::Importer> importer;
    const aiScene *scene = nullptr;
    // Filled just when `scene` is null.
    QString error;
};

Loaded load(const QString &path)
{
    Loaded l;
    l.importer = std::make_unique<Assimp::Importer>();
    // With preserved pivots assimp may split one FBX node into a chain of helper nodes. Parents
    // and local transforms would then no longer correspond one to one to the exported bones.
    l.importer->SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    // No post-processing flags: joining vertices, triangulating or sorting would change the faces
    // and their order, on which compareGeometry() relies.
    l.scene = l.importer->ReadFile(path.toStdString(), 0);
    if (!l.scene)
        l.error = QString::fromUtf8(l.importer->GetErrorString());
    return l;
}

// Depth first, the node itself before its children, with an exact comparison of names. When two
// nodes share a name the first one met wins, so tests that look for a node depend on distinct
// names in the file.
const aiNode *findNode(const aiNode *node, const char *name)
{
    if (std::strcmp(node->mName.C_Str(), name) == 0)
        return node;
    for (unsigned i = 0; i < node->mNumChildren; ++i)
        if (const aiNode *found = findNode(node->mChildren[i], name))
            return found;
    return nullptr;
}

// Multiplies the parents on from the left, up to and including the root, as assimp's matrices act
// on column vectors. A node at (0,2,0) under a parent at (0,1,0), both without rotation, ends up
// at (0,3,0).
aiMatrix4x4 globalTransform(const aiNode *node)
{
    aiMatrix4x4 m = node->mTransformation;
    for (const aiNode *p = node->mParent; p; p = p->mParent)
        m = p->mTransformation * m;
    return m;
}

// `index` is a position in the scene's own material array, as in aiMesh::mMaterialIndex, and need
// not equal the material's place in the exported list. Tests therefore compare names.
QString materialName(const aiScene *scene, unsigned index)
{
    aiString name;
    scene->mMaterials[index]->Get(AI_MATKEY_NAME, name);
    return QString::fromUtf8(name.C_Str());
}

// The formats that the winding and the up-axis tests run through; `name` becomes the start of the
// test row's name. A row added here reaches both tests.
const struct {
    SceneFormat format;
    const char *name;
} kFormats[] = {{SceneFormat::FbxText, "fbx"},
                {SceneFormat::FbxBinary, "fbx-binary"},
                {SceneFormat::Glb, "glb"},
                {SceneFormat::Gltf, "gltf"},
                {SceneFormat::Obj, "obj"}};

// The stored positions' extent, in list units, of every mesh of the list
// placed by its transform: lowest x, y, z and highest x, y, z.
std::pair<std::array<double, 3>, std::array<double, 3>> placedExtent(CMeshExtractor &engine, ParameterList &list)
{
    // Starting with the extremes swapped lets the first point set both ends. A list without any
    // positions returns these start values unchanged.
    std::array<double, 3> low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};
    for (int m = 0; m < static_cast<int>(list.MeshParamSets.size()); ++m) {
        const MeshParamSet &mesh = list.MeshParamSets[static_cast<std::size_t>(m)];
        const std::vector<double> p = engine.readPositions(list, m).value_or(std::vector<double>());
        // The mesh's own translation, rotation and scaling are applied, so the extent covers the
        // meshes where they stand together and not each around its own origin.
        const CompactFbxBuilder::Matrix4 place =
            CompactFbxBuilder::composeNodeMatrix(mesh.Translation, mesh.Rotation, mesh.Scaling);
        // Walks whole x, y, z triples; the bound keeps an incomplete one at the end from being
        // read.
        for (std::size_t v = 0; v + 2 < p.size(); v += 3) {
            const CompactFbxBuilder::Vector4 w = CompactFbxBuilder::transformPoint({p[v], p[v + 1], p[v + 2], 1}, place);
            for (std::size_t k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], w[k]);
                high[k] = std::max(high[k], w[k]);
            }
        }
    }
    return {low, high};
}

// An absolute tolerance, fit for values of about unit size: normals, UVs, colours, weights and
// bone matrices. Positions can be much larger and go through closeRelative().
bool close(double a, double b, double tolerance = 1e-5) { return std::fabs(a - b) <= tolerance; }

// The exported value that stands for a decoded one ("%.6g" keeps six digits).
bool closeRelative(double a, double b) { return std::fabs(a - b) <= 1e-5 * std::max(1.0, std::fabs(b)); }

// The aiMeshes of one model node, with their faces matched to the decoded
// polygons: each aiMesh holds the polygons of one material, in their order.
struct MeshMatch {
    // Points into the loaded scene, which must outlive the match.
    const aiMesh *mesh = nullptr;
    std::vector<int> polygons;  // decoded polygon of each face
};

// True when every corner of face `f` of `mesh` carries the decoded data of
// the vertex the polygon names there.
bool faceMatches(const aiMesh *mesh, unsigned f, const std::vector<int> &corners, const Decoded &d, bool report)
{
    // Compares by content, because the reader numbers its vertices anew and its indices cannot be
    // held against the decoded ones. With `report` set, a differing corner count, position,
    // normal, UV or colour is printed; a channel missing from the aiMesh fails without a message.
    const aiFace &face = mesh->mFaces[f];
    // Has to come first: the loop below indexes `corners` with the face's corner numbers.
    if (face.mNumIndices != corners.size()) {
        if (report)
            qWarning("face %u: %u corners, decoded %zu", f, face.mNumIndices, corners.size());
        return false;
    }
    for (unsigned c = 0; c < face.mNumIndices; ++c) {
        const unsigned vi = face.mIndices[c];
        // Decoded channels are indexed by this vertex, so all corners of one vertex must carry the
        // same normal, UV and colour in the file.
        const auto v = static_cast<std::size_t>(corners[c]);
        const aiVector3D &p = mesh->mVertices[vi];
        if (!closeRelative(p.x, d.positions[3 * v]) || !closeRelative(p.y, d.positions[3 * v + 1]) ||
            !closeRelative(p.z, d.positions[3 * v + 2])) {
            if (report)
                qWarning("face %u corner %u: position (%g %g %g), decoded vertex %zu (%g %g %g)", f, c, p.x, p.y, p.z,
                         v, d.positions[3 * v], d.positions[3 * v + 1], d.positions[3 * v + 2]);
            return false;
        }
        // Tested from the decoded side: what was decoded has to be in the file. A channel the file
        // has in addition does not fail here.
        if (!d.normals.empty()) {
            if (!mesh->HasNormals())
                return false;
            const aiVector3D &n = mesh->mNormals[vi];
            if (!close(n.x, d.normals[3 * v]) || !close(n.y, d.normals[3 * v + 1]) ||
                !close(n.z, d.normals[3 * v + 2])) {
                if (report)
                    qWarning("normal of vertex %zu differs", v);
                return false;
            }
        }
        // Sets are compared by position, so set 1 of the list must arrive as channel 1, not merely
        // somewhere in the mesh.
        for (std::size_t s = 0; s < d.uvSets.size(); ++s) {
            if (!mesh->HasTextureCoords(static_cast<unsigned>(s)))
                return false;
            const aiVector3D &uv = mesh->mTextureCoords[s][vi];
            if (!close(uv.x, d.uvSets[s][2 * v]) || !close(uv.y, d.uvSets[s][2 * v + 1])) {
                if (report)
                    qWarning("UV set %zu of vertex %zu: (%g %g), decoded (%g %g)", s, v, uv.x, uv.y,
                             d.uvSets[s][2 * v], d.uvSets[s][2 * v + 1]);
                return false;
            }
        }
        // Colours are four values, r, g, b and a, and have to arrive in the first colour channel.
        if (!d.colors.empty()) {
            if (!mesh->HasVertexColors(0))
                return false;
            const aiColor4D &col = mesh->mColors[0][vi];
            if (!close(col.r, d.colors[4 * v]) || !close(col.g, d.colors[4 * v + 1]) ||
                !close(col.b, d.colors[4 * v + 2]) || !close(col.a, d.colors[4 * v + 3])) {
                if (report)
                    qWarning("colour of vertex %zu differs", v);
                return false;
            }
        }
    }
    return true;
}

// Matches the aiMeshes of a model node with the decoded polygons: a reader
// makes one aiMesh per material slot, holding that slot's polygons in their
// order. Every aiMesh must match one slot exactly and every slot must be
// matched; empty when anything differs.
std::vector<MeshMatch> compareGeometry(const aiScene *scene, const aiNode *node, const Decoded &d)
{
    const std::vector<std::vector<int>> polygons = d.corners();
    std::map<std::int32_t, std::vector<int>> bySlot;
    // Collects polygon numbers per slot in rising order; without slots everything falls into slot
    // 0. If polygons 0, 1, 5, 6, 7 have one material and 2, 3, 4 another, the first face of the
    // second aiMesh is checked against polygon 2.
    for (std::size_t p = 0; p < polygons.size(); ++p)
        bySlot[d.polygonSlots.empty() ? 0 : d.polygonSlots[p]].push_back(static_cast<int>(p));

    std::vector<MeshMatch> matches;
    // Marks slots already claimed, so that two aiMeshes with equal content cannot both match the
    // same slot. Looking up a new slot inserts false.
    std::map<std::int32_t, bool> matched;
    for (unsigned k = 0; k < node->mNumMeshes; ++k) {
        const aiMesh *mesh = scene->mMeshes[node->mMeshes[k]];
        bool found = false;
        for (const auto &[slot, members] : bySlot) {
            // Equal sizes are a condition for indexing `members` by face below. Size alone does
            // not decide: two slots of four polygons each are told apart by their corners.
            if (matched[slot] || members.size() != mesh->mNumFaces)
                continue;
            bool all = true;
            // Stops at the first differing face and stays silent, since failing against one slot
            // is normal while another may still match.
            for (unsigned f = 0; all && f < mesh->mNumFaces; ++f)
                all = faceMatches(mesh, f, polygons[static_cast<std::size_t>(members[f])], d, false);
            if (!all)
                continue;
            matched[slot] = true;
            matches.push_back(MeshMatch{mesh, members});
            found = true;
            break;
        }
        // Runs through the slots once more with reporting on, printing at most the first differing
        // face for each, and gives up on the whole node. Callers see an empty result.
        if (!found) {
            qWarning("mesh %u of node %s matches no material slot of the decoded mesh", k, node->mName.C_Str());
            // Say where the closest slot differs.
            for (const auto &[slot, members] : bySlot)
                for (unsigned f = 0; f < mesh->mNumFaces && f < members.size(); ++f)
                    if (!faceMatches(mesh, f, polygons[static_cast<std::size_t>(members[f])], d, true))
                        break;
            return {};
        }
    }
    // The loop has given each aiMesh a slot of its own; a smaller number of matches here means
    // that polygons of some slot never arrived.
    if (matches.size() != bySlot.size()) {
        qWarning("%zu meshes read back for %zu material slots", matches.size(), bySlot.size());
        return {};
    }
    return matches;
}

// The aiMesh vertex -> decoded vertex map of one match.
std::vector<int> vertexMap(const MeshMatch &match, const Decoded &d)
{
    // Valid for a match made by compareGeometry() with the same `d`: it guarantees that face f has
    // as many corners as its polygon, in the same order.
    const std::vector<std::vector<int>> polygons = d.corners();
    // Stays -1 for an aiMesh vertex that no face refers to. Several aiMesh vertices usually map to
    // one decoded vertex, as the reader keeps a vertex per polygon corner.
    std::vector<int> map(match.mesh->mNumVertices, -1);
    for (std::size_t f = 0; f < match.polygons.size(); ++f) {
        const aiFace &face = match.mesh->mFaces[f];
        for (unsigned c = 0; c < face.mNumIndices; ++c)
            map[face.mIndices[c]] = polygons[static_cast<std::size_t>(match.polygons[f])][c];
    }
    return map;
}

// Returns an empty string on success and the reason otherwise, which is why the tests compare the
// result with QString().
QString exportFile(SceneFixture &scene, const QString &path, bool withSkin = true)
{
    // The source has to be written before anything is extracted. decodeAll() does not write it, so
    // tests call that after this function.
    scene.writeSource();
    CMeshExtractor engine;
    return fbxtest::checkAndExport(engine, scene.list(), path, false, withSkin);
}

// Checks the list and writes it as `format` to `dir`/`base` plus the
// format's extension: the path written, or an empty one with the reason in
// `*error`.
QString exportAs(CMeshExtractor &engine, const ParameterList &list, SceneFormat format, const QTemporaryDir &dir,
                 const QString &base, const SceneOptions &options, QString *error)
{
    // The list passes the check before it is exported, and the exporter is given the checked value
    // and not the raw list. `error` is written through on failure and must not be null.
    const CheckResult checked = checkListForExport(engine, list);
    if (!checked) {
        *error = checked.message();
        return QString();
    }
    const QString path = dir.filePath(base + sceneFormatExtension(format));
    return exportSceneFile(checked.value(), path, format, options, error) ? path : QString();
}

// The decoded data of the list as the export saw it (checked first).
std::vector<Decoded> decodeAll(ParameterList &list)
{
    // A fresh engine, so the comparison values do not come from state the exporting engine has
    // kept.
    CMeshExtractor engine;
    QString message;
    std::vector<Decoded> all;
    // A failed check yields an empty vector and drops the message. Tests notice through the size
    // or through at(), which throws on a missing mesh.
    if (!checkParamList(engine, list, message))
        return all;
    for (std::size_t m = 0; m < list.MeshParamSets.size(); ++m)
        all.push_back(decode(engine, list, static_cast<int>(m)));
    return all;
}

// Gives n * n vertices and 2 * (n - 1) * (n - 1) triangles: 9 and 8 for n = 3, 16 and 18 for n =
// 4. The range ends written in the tests depend on these numbers.
MeshData grid(const QString &name, int n)
{
    // n x n vertices in a wavy sheet, two triangles per cell.
    MeshData m;
    m.name = name;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            m.positions.push_back({{x * 0.5f, y * 0.25f, std::sin(x * 0.7f) * 0.3f}});
            // Length of (0.1x, 0, 1), by which the normal is divided to get unit length: x = 2
            // gives about (0.196, 0, 0.981). The normals are made up as data to compare and are
            // not derived from the wave.
            const float len = std::sqrt(1.0f + 0.01f * x * x);
            m.normals.push_back({{0.1f * x / len, 0, 1 / len}});
        }
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x) {
            // The cell's corners, row by row: in a 3 x 3 grid the last cell has a = 4, b = 5, c =
            // 7, d = 8 and gives the triangles 4, 5, 8 and 4, 8, 7, both counter-clockwise seen
            // from +z.
            const int a = y * n + x, b = a + 1, c = a + n, d = c + 1;
            m.triangles.insert(m.triangles.end(), {a, b, d, a, d, c});
        }
    return m;
}

// Per vertex of the aiMesh, its weights by bone name.
std::vector<std::map<QByteArray, double>> weightsPerVertex(const aiMesh *mesh)
{
    // A vertex that no bone mentions keeps an empty map. Weights are added up, so a bone that
    // names a vertex twice counts with the sum.
    std::vector<std::map<QByteArray, double>> out(mesh->mNumVertices);
    for (unsigned b = 0; b < mesh->mNumBones; ++b) {
        const aiBone *bone = mesh->mBones[b];
        for (unsigned w = 0; w < bone->mNumWeights; ++w)
            out[bone->mWeights[w].mVertexId][QByteArray(bone->mName.C_Str())] += bone->mWeights[w].mWeight;
    }
    return out;
}

}  // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test itself
// but supplies the rows for the slot of the same name.
class TestFbxAssimp : public QObject {
    Q_OBJECT
private slots:
    void skinnedMeshWithTwoBones();
    void materialGroupsByRange();
    void materialGroupsByIndex();
    void twoUVSets();
    void skeletonWithoutSkin();
    void escapedNamesRoundTrip();
    void twoSkinnedMeshesShareBones();
    void meshNamedLikeABone();
    void sampleInAnotherFolderKeepsTextures();
    void materialsThroughEverySink_data();
    void materialsThroughEverySink();
    void windingAgreesWithNormals_data();
    void windingAgreesWithNormals();
    void upAxisAndUnit_data();
    void upAxisAndUnit();
    void blenderSeesOneSizeUpright_data();
    void blenderSeesOneSizeUpright();
};

void TestFbxAssimp::skinnedMeshWithTwoBones()
{
    // One mesh that uses every channel at once: normals, a UV set, colours, a textured material
    // and two bones. The file is read back and each part compared with what decodeAll() finds in
    // the same source.
    SceneFixture scene;
    scene.addBone(QStringLiteral("Hip"), 0, -1, {0, 1, 0}, {0, 0, 0});
    // Bone placements are given in model space, not relative to the parent. Spine at (0,3,0.5)
    // under Hip at (0,1,0) has to be written as an offset of (0,2,0.5) to arrive where the list
    // puts it.
    scene.addBone(QStringLiteral("Spine"), 1, 0, {0, 3, 0.5}, {0, 0, 30});
    MeshData m = grid(QStringLiteral("Body"), 4);
    for (std::size_t v = 0; v < m.positions.size(); ++v) {
        m.uvSets.resize(1);
        // The sheet is 1.5 wide and 0.75 high, so the coordinates run from 0 to 1.
        m.uvSets[0].push_back({{m.positions[v][0] / 1.5f, m.positions[v][1] / 0.75f}});
        // With 16 vertices the steps of 16 reach 240 and stay within a byte, and every vertex gets
        // a colour of its own, so mixed-up vertices are noticed.
        m.colors.push_back({{int(v * 16), 255 - int(v * 16), 128, 255 - int(v)}});
        // Runs from 0 at the first vertex to 1 at the last. These two therefore have a zero weight
        // for one of the bones, which is the case the weight check below treats separately.
        const float w = static_cast<float>(v) / 15.0f;
        m.blendIndices.insert(m.blendIndices.end(), {0, 1});
        m.blendWeights.insert(m.blendWeights.end(), {1 - w, w});
    }
    m.uvLabels = QStringList{QStringLiteral("UVMap")};
    m.bonesPerVertex = 2;
    // One range that ends after all 18 triangles of the 4 x 4 grid.
    m.rangeEnds = {18};
    m.rangeMaterials = {0};
    scene.addMesh(m);
    scene.addMaterial(QStringLiteral("Skin"), {255, 128, 0}, QStringLiteral("C:\\textures\\skin.png"), 0);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("skinned.fbx"));
    QCOMPARE(exportFile(scene, path), QString());
    const std::vector<Decoded> decoded = decodeAll(scene.list());
    QCOMPARE(decoded.size(), std::size_t(1));
    const Decoded &d = decoded[0];

    const Loaded l = load(path);
    QVERIFY2(l.scene, qPrintable(l.error));
    const aiNode *body = findNode(l.scene->mRootNode, "Body");
    QVERIFY(body);
    QCOMPARE(body->mNumMeshes, 1u);
    const std::vector<MeshMatch> matches = compareGeometry(l.scene, body, d);
    QCOMPARE(matches.size(), std::size_t(1));
    const aiMesh *mesh = matches[0].mesh;
    QVERIFY(mesh->HasNormals());
    QVERIFY(mesh->HasTextureCoords(0));
    QVERIFY(mesh->HasVertexColors(0));

    // Material: name, colour, diffuse texture.
    QCOMPARE(materialName(l.scene, mesh->mMaterialIndex), QStringLiteral("Skin"));
    aiColor3D diffuse;
    QCOMPARE(l.scene->mMaterials[mesh->mMaterialIndex]->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse), aiReturn_SUCCESS);
    // The list states colours as bytes, the file as fractions of 255, so 128 arrives as about
    // 0.502.
    QVERIFY(close(diffuse.r, 1) && close(diffuse.g, 128 / 255.0) && close(diffuse.b, 0));
    aiString texture;
    QCOMPARE(l.scene->mMaterials[mesh->mMaterialIndex]->GetTexture(aiTextureType_DIFFUSE, 0, &texture),
             aiReturn_SUCCESS);
    const QString file = QString::fromUtf8(texture.C_Str());
    // The reader may hand over the path as written or just the file name; both are accepted, as
    // this test is not about finding the file.
    QVERIFY2(file == QStringLiteral("C:\\textures\\skin.png") || file == QStringLiteral("skin.png"), qPrintable(file));

    // Bones: names, hierarchy, model-space placement.
    const aiNode *hip = findNode(l.scene->mRootNode, "Hip");
    const aiNode *spine = findNode(l.scene->mRootNode, "Spine");
    QVERIFY(hip && spine);
    QCOMPARE(spine->mParent, hip);
    for (const auto &[node, bone] : {std::pair<const aiNode *, int>{hip, 0}, {spine, 1}}) {
        const BoneNode &b = *scene.list().BoneNodeList[static_cast<std::size_t>(bone)];
        const CompactFbxBuilder::Matrix4 expected = CompactFbxBuilder::composeNodeMatrix(
            {b.Translation[0], b.Translation[1], b.Translation[2]}, {b.Rotation[0], b.Rotation[1], b.Rotation[2]},
            {b.Scaling[0], b.Scaling[1], b.Scaling[2]});
        const aiMatrix4x4 global = globalTransform(node);
        // The fourth row is constant and left out. assimp indexes by row and column, while the
        // builder's matrix is stored by columns: row r, column c is element c * 4 + r, so the y
        // translation is [1][3] here and element 13 there.
        for (unsigned r = 0; r < 3; ++r)
            for (unsigned c = 0; c < 4; ++c)
                QVERIFY2(close(global[r][c], expected[c * 4 + r]),
                         qPrintable(QStringLiteral("bone %1 [%2][%3]: %4 vs %5")
                                        .arg(bone).arg(r).arg(c).arg(global[r][c]).arg(expected[c * 4 + r])));
    }

    // Skin weights per decoded vertex.
    QCOMPARE(mesh->mNumBones, 2u);
    const std::vector<int> map = vertexMap(matches[0], d);
    std::map<std::pair<int, int>, double> expected;  // (vertex, bone) -> weight
    // Zero weights are left out on purpose. The file must not contain them either: any weight read
    // back that is not in `expected` fails below.
    for (const SkinInfluence &i : d.influences)
        if (i.Weight > 0)
            expected[{i.VertexIndex, i.BoneIndex}] = i.Weight;
    std::map<std::pair<int, int>, int> found;
    for (unsigned b = 0; b < mesh->mNumBones; ++b) {
        const aiBone *bone = mesh->mBones[b];
        // Anything not named Hip is taken for Spine at first; the next check rejects a bone with a
        // third name.
        const int index = QByteArray(bone->mName.C_Str()) == "Hip" ? 0 : 1;
        QVERIFY2(QByteArray(bone->mName.C_Str()) == (index == 0 ? "Hip" : "Spine"), bone->mName.C_Str());
        for (unsigned w = 0; w < bone->mNumWeights; ++w) {
            const int vertex = map[bone->mWeights[w].mVertexId];
            const auto it = expected.find({vertex, index});
            QVERIFY2(it != expected.end(), qPrintable(QStringLiteral("vertex %1 bone %2").arg(vertex).arg(index)));
            QVERIFY(close(bone->mWeights[w].mWeight, it->second));
            // Counts aiMesh vertices, not weights: the same pair appears once for each corner made
            // from the decoded vertex.
            ++found[{vertex, index}];
        }
    }
    // Every positive weight reached every corner of its vertex.
    std::map<int, int> cornersOf;
    // Vertex 0 of the grid lies in both triangles of its cell and has two corners, inner vertex 5
    // lies in six triangles and has six. A weight must be found exactly as often as its vertex has
    // corners.
    for (const int v : map)
        ++cornersOf[v];
    for (const auto &[key, weight] : expected)
        QCOMPARE(found[key], cornersOf[key.first]);
}

void TestFbxAssimp::materialGroupsByRange()
{
    SceneFixture scene;
    MeshData m = grid(QStringLiteral("Ranges"), 3);  // 8 triangles
    // Ends are cumulative and exclusive: triangles 0 and 1 take material 2, triangles 2 to 4
    // material 0, triangles 5 to 7 material 2 again.
    m.rangeEnds = {2, 5, 8};
    m.rangeMaterials = {2, 0, 2};
    scene.addMesh(m);
    scene.addMaterial(QStringLiteral("Red"), {255, 0, 0});
    scene.addMaterial(QStringLiteral("Unused"), {0, 255, 0});
    scene.addMaterial(QStringLiteral("Blue"), {0, 0, 255});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ranges.fbx"));
    QCOMPARE(exportFile(scene, path), QString());
    const std::vector<Decoded> decoded = decodeAll(scene.list());
    const Decoded &d = decoded.at(0);

    const Loaded l = load(path);
    QVERIFY2(l.scene, qPrintable(l.error));
    const aiNode *node = findNode(l.scene->mRootNode, "Ranges");
    QVERIFY(node);
    // Three ranges but two materials in use: the separate ranges of Blue must come back as one
    // mesh, and Unused must not produce one.
    QCOMPARE(node->mNumMeshes, 2u);
    const std::vector<MeshMatch> matches = compareGeometry(l.scene, node, d);
    QCOMPARE(matches.size(), std::size_t(2));
    // Each aiMesh holds exactly the polygons of one material, named as in the list.
    const QStringList names = {QStringLiteral("Red"), QStringLiteral("Unused"), QStringLiteral("Blue")};
    for (const MeshMatch &match : matches) {
        const QString name = materialName(l.scene, match.mesh->mMaterialIndex);
        for (const int p : match.polygons) {
            // Two steps: from the polygon to its slot, then from the slot to the material's place
            // in the list. Using the slot directly as an index into `names` would mix up the
            // materials as soon as one is unused.
            const int id = d.usedMaterials[static_cast<std::size_t>(d.polygonSlots[static_cast<std::size_t>(p)])];
            QCOMPARE(name, names[id]);
        }
    }
    // Five triangles of Blue and three of Red, so nothing was lost or doubled.
    QCOMPARE(matches[0].polygons.size() + matches[1].polygons.size(), std::size_t(8));
    aiColor3D colour;
    for (const MeshMatch &match : matches) {
        l.scene->mMaterials[match.mesh->mMaterialIndex]->Get(AI_MATKEY_COLOR_DIFFUSE, colour);
        if (materialName(l.scene, match.mesh->mMaterialIndex) == QStringLiteral("Blue"))
            QVERIFY(close(colour.b, 1) && close(colour.r, 0));
        else
            QVERIFY(close(colour.r, 1) && close(colour.b, 0));
    }
}

void TestFbxAssimp::materialGroupsByIndex()
{
    SceneFixture scene;
    MeshData m = grid(QStringLiteral("Indexed"), 3);
    // One material per triangle, interleaved, four of each. As both groups have the same size,
    // compareGeometry() can tell them apart only by their corners.
    m.triangleMaterials = {1, 1, 0, 1, 0, 0, 1, 0};
    scene.addMesh(m);
    // A second mesh without material groups beside the first, so the default material has to be
    // added in a file that also has named ones.
    scene.addMesh(grid(QStringLiteral("Plain"), 2));
    scene.addMaterial(QStringLiteral("Stone"), {100, 100, 100});
    scene.addMaterial(QStringLiteral("Moss"), {0, 200, 0});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("indexed.fbx"));
    QCOMPARE(exportFile(scene, path), QString());
    const std::vector<Decoded> decoded = decodeAll(scene.list());

    const Loaded l = load(path);
    QVERIFY2(l.scene, qPrintable(l.error));
    const aiNode *node = findNode(l.scene->mRootNode, "Indexed");
    QVERIFY(node);
    const std::vector<MeshMatch> matches = compareGeometry(l.scene, node, decoded.at(0));
    QCOMPARE(matches.size(), std::size_t(2));
    for (const MeshMatch &match : matches) {
        const QString name = materialName(l.scene, match.mesh->mMaterialIndex);
        // Checks against the numbers given above and not against decoded slots, so a mistake
        // shared by decoder and exporter would show as well.
        for (const int p : match.polygons)
            QCOMPARE(name, m.triangleMaterials[static_cast<std::size_t>(p)] == 0 ? QStringLiteral("Stone")
                                                                                 : QStringLiteral("Moss"));
    }
    // The mesh without groups uses the default material.
    const aiNode *plain = findNode(l.scene->mRootNode, "Plain");
    QVERIFY(plain);
    const std::vector<MeshMatch> plainMatches = compareGeometry(l.scene, plain, decoded.at(1));
    QCOMPARE(plainMatches.size(), std::size_t(1));
    QCOMPARE(materialName(l.scene, plainMatches[0].mesh->mMaterialIndex), QStringLiteral("DefaultMaterial"));
}

void TestFbxAssimp::twoUVSets()
{
    SceneFixture scene;
    MeshData m = grid(QStringLiteral("Layers"), 3);
    m.uvSets.resize(2);
    for (const auto &p : m.positions) {
        m.uvSets[0].push_back({{p[0], p[1]}});
        // The second set swaps and shifts the axes so that the two cannot be confused: the vertex
        // at (0.5, 0.25) has (0.5, 0.25) in the first and (0.75, 0.375) in the second.
        m.uvSets[1].push_back({{1 - p[1], 0.5f * p[0] + 0.125f}});
    }
    m.uvLabels = QStringList{QStringLiteral("base"), QStringLiteral("lightmap")};
    m.rangeEnds = {8};
    m.rangeMaterials = {0};
    scene.addMesh(m);
    scene.addMaterial(QStringLiteral("Lit"), {255, 255, 255}, QStringLiteral("lit.png"), 1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("uv.fbx"));
    QCOMPARE(exportFile(scene, path), QString());
    const std::vector<Decoded> decoded = decodeAll(scene.list());

    const Loaded l = load(path);
    QVERIFY2(l.scene, qPrintable(l.error));
    const aiNode *node = findNode(l.scene->mRootNode, "Layers");
    QVERIFY(node);
    const std::vector<MeshMatch> matches = compareGeometry(l.scene, node, decoded.at(0));
    QCOMPARE(matches.size(), std::size_t(1));
    QVERIFY(matches[0].mesh->HasTextureCoords(0));
    QVERIFY(matches[0].mesh->HasTextureCoords(1));
    QVERIFY(!matches[0].mesh->HasTextureCoords(2));
    // The name is compared just when the reader has kept one; the coordinates themselves were
    // compared above in any case.
    if (matches[0].mesh->HasTextureCoordsName(1))
        QCOMPARE(QByteArray(matches[0].mesh->GetTextureCoordsName(1)->C_Str()), QByteArray("lightmap"));
}

void TestFbxAssimp::skeletonWithoutSkin()
{
    SceneFixture scene;
    scene.addBone(QStringLiteral("Root"), 0, -1, {0, 0, 0}, {0, 0, 0});
    scene.addBone(QStringLiteral("Arm"), 1, 0, {2, 0, 0}, {0, 0, 90});
    // A scaled bone two levels down, so rotation, translation and scale of the chain must all be
    // undone correctly when its model-space placement is turned into a local one.
    scene.addBone(QStringLiteral("Hand"), 2, 1, {2, 3, 0}, {0, 0, 90}, {0.5, 0.5, 0.5});
    scene.addBone(QStringLiteral("Head"), 3, 0, {0, 5, 1}, {10, 20, 30});
    MeshData m = grid(QStringLiteral("Body"), 2);
    // The mesh does carry weights, one full weight per vertex. The point is that exporting without
    // skin still writes the bones but drops these weights.
    m.bonesPerVertex = 1;
    m.blendIndices = {0, 1, 2, 3};
    m.blendWeights = {1, 1, 1, 1};
    scene.addMesh(m);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("skeleton.fbx"));
    QCOMPARE(exportFile(scene, path, false), QString());

    const Loaded l = load(path);
    QVERIFY2(l.scene, qPrintable(l.error));
    const char *const names[] = {"Root", "Arm", "Hand", "Head"};
    const char *const parents[] = {nullptr, "Root", "Arm", "Root"};
    for (int k = 0; k < 4; ++k) {
        const aiNode *node = findNode(l.scene->mRootNode, names[k]);
        QVERIFY2(node, names[k]);
        // Root has no expected parent in the list, so nothing is asked of the node that holds it.
        if (parents[k])
            QCOMPARE(QByteArray(node->mParent->mName.C_Str()), QByteArray(parents[k]));
        const BoneNode &b = *scene.list().BoneNodeList[static_cast<std::size_t>(k)];
        const CompactFbxBuilder::Matrix4 expected = CompactFbxBuilder::composeNodeMatrix(
            {b.Translation[0], b.Translation[1], b.Translation[2]}, {b.Rotation[0], b.Rotation[1], b.Rotation[2]},
            {b.Scaling[0], b.Scaling[1], b.Scaling[2]});
        const aiMatrix4x4 global = globalTransform(node);
        // Same element order as in the skinned test, with a tolerance of 1e-4 in place of 1e-5.
        for (unsigned r = 0; r < 3; ++r)
            for (unsigned c = 0; c < 4; ++c)
                QVERIFY2(close(global[r][c], expected[c * 4 + r], 1e-4),
                         qPrintable(QStringLiteral("%1 [%2][%3]: %4 vs %5")
                                        .arg(names[k]).arg(r).arg(c).arg(global[r][c]).arg(expected[c * 4 + r])));
    }
    const aiNode *body = findNode(l.scene->mRootNode, "Body");
    QVERIFY(body && body->mNumMeshes == 1);
    // The node hierarchy is there, but the mesh must not be bound to it.
    QCOMPARE(l.scene->mMeshes[body->mMeshes[0]]->mNumBones, 0u);
}

void TestFbxAssimp::escapedNamesRoundTrip()
{
    SceneFixture scene;
    // Quotes and line breaks would end a string early in the text form of FBX if they were written
    // as they are.
    scene.addMesh(grid(QStringLiteral("say \"hi\"\nnow"), 2));
    MeshData second = grid(QStringLiteral("After"), 2);
    second.rangeEnds = {2};
    second.rangeMaterials = {0};
    scene.addMesh(second);
    scene.addMaterial(QStringLiteral("Mat\r\n\"x\""), {255, 255, 255});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("names.fbx"));
    QCOMPARE(exportFile(scene, path), QString());
    const std::vector<Decoded> decoded = decodeAll(scene.list());

    const Loaded l = load(path);
    QVERIFY2(l.scene, qPrintable(l.error));
    // Each such character is written as FBXASC and its three-digit decimal code: 034 for the
    // quote, 010 for the line feed, 013 for the carriage return. assimp hands the escaped form
    // through, so it is what must be searched for.
    const aiNode *escaped = findNode(l.scene->mRootNode, "say FBXASC034hiFBXASC034FBXASC010now");
    QVERIFY(escaped);
    QVERIFY(!compareGeometry(l.scene, escaped, decoded.at(0)).empty());
    // What follows the odd names was read whole too.
    const aiNode *after = findNode(l.scene->mRootNode, "After");
    QVERIFY(after);
    const std::vector<MeshMatch> matches = compareGeometry(l.scene, after, decoded.at(1));
    QCOMPARE(matches.size(), std::size_t(1));
    QCOMPARE(materialName(l.scene, matches[0].mesh->mMaterialIndex),
             QStringLiteral("MatFBXASC013FBXASC010FBXASC034xFBXASC034"));
}

void TestFbxAssimp::twoSkinnedMeshesShareBones()
{
    // Two meshes of different sizes skinned by a shared bone: each gets its
    // own clusters, and every vertex of each arrives with its own weights.
    static const char *const kBones[] = {"Hip", "Spine", "Neck"};
    SceneFixture scene;
    scene.addBone(QString::fromLatin1(kBones[0]), 0, -1, {0, 0, 0});
    scene.addBone(QString::fromLatin1(kBones[1]), 1, 0, {0, 5, 0});
    scene.addBone(QString::fromLatin1(kBones[2]), 2, 1, {0, 9, 0});
    // 40000 vertices make 79202 triangles and 237606 corners, so the indices go well past what 16
    // bits can hold.
    const int sides[] = {200, 150};  // 40000 and 22500 vertices
    for (int k = 0; k < 2; ++k) {
        MeshData m = grid(k == 0 ? QStringLiteral("Torso") : QStringLiteral("Collar"), sides[k]);
        m.bonesPerVertex = 2;
        for (std::size_t v = 0; v < m.positions.size(); ++v) {
            // Weights in eighths: exact in the file's number form.
            const float w = static_cast<float>((v * (k + 3)) % 9) / 8.0f;
            const float a = std::min(w, 1.0f);
            // Torso uses bones 0 and 1, Collar bones 1 and 2, so Spine is the shared one. A
            // cluster kept per bone and not per mesh and bone would mix the vertices of both.
            m.blendIndices.insert(m.blendIndices.end(), {k, k + 1});
            m.blendWeights.insert(m.blendWeights.end(), {1.0f - a, a});
        }
        // Torso is 99.5 wide, so Collar at x = 200 stands apart from it. The geometry is compared
        // in each mesh's own space and is not affected by the shift.
        m.translation = {k * 200.0, 0, 0};
        scene.addMesh(m);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.fbx"));
    QCOMPARE(exportFile(scene, path), QString());
    const std::vector<Decoded> decoded = decodeAll(scene.list());
    QCOMPARE(decoded.size(), std::size_t(2));

    const Loaded l = load(path);
    QVERIFY2(l.scene, qPrintable(l.error));
    for (int k = 0; k < 2; ++k) {
        const Decoded &d = decoded[static_cast<std::size_t>(k)];
        const aiNode *node = findNode(l.scene->mRootNode, k == 0 ? "Torso" : "Collar");
        QVERIFY(node);
        const std::vector<MeshMatch> matches = compareGeometry(l.scene, node, d);
        QCOMPARE(matches.size(), std::size_t(1));
        // Three position values per vertex give the number of decoded vertices.
        std::vector<std::map<QByteArray, double>> expected(d.positions.size() / 3);
        for (const SkinInfluence &i : d.influences)
            if (i.Weight > 0)
                expected[static_cast<std::size_t>(i.VertexIndex)][kBones[i.BoneIndex]] += i.Weight;
        const std::vector<int> map = vertexMap(matches[0], d);
        const std::vector<std::map<QByteArray, double>> found = weightsPerVertex(matches[0].mesh);
        // Differences are counted and reported once at the end, as there are hundreds of thousands
        // of corners to go through.
        int wrong = 0;
        for (std::size_t vi = 0; vi < found.size(); ++vi) {
            const std::map<QByteArray, double> &want = expected[static_cast<std::size_t>(map[vi])];
            // Equal sizes rule out additional bones, the loop then rules out missing ones. count()
            // is asked before at(), which would throw on a bone that is not there.
            bool same = want.size() == found[vi].size();
            for (const auto &[bone, weight] : want)
                same = same && found[vi].count(bone) && close(found[vi].at(bone), weight);
            wrong += same ? 0 : 1;
        }
        QVERIFY2(wrong == 0, qPrintable(QStringLiteral("mesh %1: %2 of %3 vertices with other weights")
                                            .arg(k).arg(wrong).arg(found.size())));
    }
}

void TestFbxAssimp::meshNamedLikeABone()
{
    SceneFixture scene;
    scene.addBone(QStringLiteral("Head"), 0, -1, {0, 0, 0});
    scene.addMesh(grid(QStringLiteral("Head"), 3));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("head.fbx"));
    // Bone and mesh share a name here, while FBX readers look nodes up by name; the exporter has
    // to rename one of them.
    QCOMPARE(exportFile(scene, path), QString());
    const std::vector<Decoded> decoded = decodeAll(scene.list());
    const Loaded l = load(path);
    QVERIFY2(l.scene, qPrintable(l.error));
    // The bone keeps the name; the mesh arrives under the first free suffix.
    const aiNode *bone = findNode(l.scene->mRootNode, "Head");
    QVERIFY(bone);
    // Shows that the node found is the bone: a node carrying the mesh would have one here.
    QCOMPARE(bone->mNumMeshes, 0u);
    const aiNode *mesh = findNode(l.scene->mRootNode, "Head_2");
    QVERIFY(mesh);
    QCOMPARE(compareGeometry(l.scene, mesh, decoded.at(0)).size(), std::size_t(1));
    // The list's names stay as they are.
    QCOMPARE(scene.list().MeshParamSets[0].MeshName, QStringLiteral("Head"));
}

void TestFbxAssimp::sampleInAnotherFolderKeepsTextures()
{
    ParameterList list;
    const QString plc = QStringLiteral(QUARRION_SAMPLE_DIR "/demo.plc");
    // A return value of 0 means the list was read.
    QCOMPARE(plc::readParameterList(plc, list), 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("elsewhere/deeper/demo.fbx"));
    // The export goes two folders deep into an empty temporary directory, and these folders are
    // created beforehand.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    CMeshExtractor engine;
    // The folder of the .plc is passed along because the output goes somewhere else, and names
    // relative to the one folder would not fit the other.
    QCOMPARE(fbxtest::checkAndExport(engine, list, path, false, true, QFileInfo(plc).absolutePath()), QString());

    const Loaded l = load(path);
    QVERIFY2(l.scene, qPrintable(l.error));
    int textures = 0;
    for (unsigned m = 0; m < l.scene->mNumMaterials; ++m) {
        for (const aiTextureType type : {aiTextureType_DIFFUSE, aiTextureType_NORMALS}) {
            for (unsigned t = 0; t < l.scene->mMaterials[m]->GetTextureCount(type); ++t) {
                aiString name;
                QCOMPARE(l.scene->mMaterials[m]->GetTexture(type, t, &name), aiReturn_SUCCESS);
                // Where a reader looks: the name as it stands, or beside the file.
                const QString file = QString::fromUtf8(name.C_Str());
                // A relative name is resolved against the folder of the FBX file. The working
                // directory of the test plays no part, so a file that happens to be found from
                // there does not count.
                const QFileInfo found(QFileInfo(file).isAbsolute() ? file : QFileInfo(path).dir().filePath(file));
                QVERIFY2(found.isFile(), qPrintable(file));
                ++textures;
            }
        }
    }
    // Without this count the test would also pass if the file named no textures at all.
    QCOMPARE(textures, 3);  // two diffuse maps and one normal map
}

using MaterialTriangles = QMap<QString, int>;
// Needed to use the type as a test data column. The alias is needed too: the macro would take the
// comma in QMap<QString, int> for the end of its argument.
Q_DECLARE_METATYPE(MaterialTriangles)
Q_DECLARE_METATYPE(SceneFormat)

void TestFbxAssimp::materialsThroughEverySink_data()
{
    // One mesh of four grid cells: 8 triangles, or 4 quads, or 2 quads and 4
    // triangles. Materials: 0 Stone, 1 Moss.
    QTest::addColumn<SceneFormat>("format");
    QTest::addColumn<QString>("faces");  // "triangles", "quads", "mixed"
    QTest::addColumn<std::vector<int>>("rangeEnds");
    QTest::addColumn<std::vector<int>>("rangeMaterials");
    // Empty in the rows that use ranges; likewise the range columns are empty in the rows that use
    // ids per face.
    QTest::addColumn<std::vector<int>>("faceMaterials");  // per polygon, by index stream
    QTest::addColumn<MaterialTriangles>("expected");  // triangles per material name
    const std::vector<int> none;
    const QString stone = QStringLiteral("Stone"), moss = QStringLiteral("Moss");
    const struct {
        SceneFormat format;
        const char *name;
    } formats[] = {{SceneFormat::FbxText, "fbx"}, {SceneFormat::FbxBinary, "fbx-binary"}, {SceneFormat::Glb, "glb"}};
    for (const auto &f : formats) {
        // Starts a row with its format already filled in and returns it, so the values streamed
        // after it begin with `faces`. Their order must follow the columns above.
        const auto row = [&f](const char *name) -> QTestData & {
            return QTest::addRow("%s: %s", f.name, name) << f.format;
        };
        const QString triangles = QStringLiteral("triangles");
        row("no groups") << triangles << none << none << none
                         << MaterialTriangles{{QStringLiteral("DefaultMaterial"), 8}};
        row("one range, one material") << triangles << std::vector<int>{8} << std::vector<int>{1} << none
                                       << MaterialTriangles{{moss, 8}};
        // Two ranges of the same material are still one material: the 3 and 5 triangles add up to
        // 8.
        row("two ranges of one material") << triangles << std::vector<int>{3, 8} << std::vector<int>{1, 1} << none
                                          << MaterialTriangles{{moss, 8}};
        row("two ranges of two materials") << triangles << std::vector<int>{3, 8} << std::vector<int>{1, 0}
                                           << none << MaterialTriangles{{moss, 3}, {stone, 5}};
        row("per-face ids of one material") << triangles << none << none << std::vector<int>(8, 0)
                                            << MaterialTriangles{{stone, 8}};
        row("per-face ids of two materials") << triangles << none << none
                                             << std::vector<int>{1, 1, 0, 1, 0, 0, 1, 0}
                                             << MaterialTriangles{{moss, 4}, {stone, 4}};
        // Ranges count polygons, not triangles: the first quad is Stone and gives 2 triangles, the
        // other three are Moss and give 6.
        row("quads of two materials") << QStringLiteral("quads") << std::vector<int>{1, 4} << std::vector<int>{0, 1} << none
                                      << MaterialTriangles{{stone, 2}, {moss, 6}};
        // Six polygons, 2 quads and 4 triangles; the quads become 4 triangles when split, which
        // makes 8 again.
        row("quads and triangles of one material") << QStringLiteral("mixed") << std::vector<int>{2, 6} << std::vector<int>{1, 1}
                                                   << none << MaterialTriangles{{moss, 8}};
    }
}

void TestFbxAssimp::materialsThroughEverySink()
{
    QFETCH(SceneFormat, format);
    QFETCH(QString, faces);
    QFETCH(std::vector<int>, rangeEnds);
    QFETCH(std::vector<int>, rangeMaterials);
    QFETCH(std::vector<int>, faceMaterials);
    QFETCH(MaterialTriangles, expected);
    SceneFixture scene;
    MeshData m = grid(QStringLiteral("Cells"), 3);
    if (faces != QLatin1String("triangles")) {
        // Same corners as in grid(), computed from the cell number: cell 3 gives a = 4, b = 5, c =
        // 7, d = 8. The last corner of each polygon is complemented, as Decoded::corners() expects
        // it. For "mixed", cells 0 and 1 stay quads and cells 2 and 3 are split.
        for (int cell = 0; cell < 4; ++cell) {
            const int a = cell / 2 * 3 + cell % 2, b = a + 1, c = a + 3, d = c + 1;
            if (faces == QLatin1String("quads") || cell < 2)
                m.polygons.insert(m.polygons.end(), {a, b, d, ~c});
            else
                m.polygons.insert(m.polygons.end(), {a, b, ~d, a, d, ~c});
        }
    }
    m.rangeEnds = rangeEnds;
    m.rangeMaterials = rangeMaterials;
    m.triangleMaterials = faceMaterials;
    scene.addMesh(m);
    scene.addMaterial(QStringLiteral("Stone"), {100, 100, 100});
    scene.addMaterial(QStringLiteral("Moss"), {0, 200, 0});
    // exportAs() writes no source, unlike exportFile(), so it has to be done here first.
    scene.writeSource();
    CMeshExtractor engine;
    QTemporaryDir dir;
    QString error;
    const QString path = exportAs(engine, scene.list(), format, dir, QStringLiteral("cells"), SceneOptions(), &error);
    QVERIFY2(!path.isEmpty(), qPrintable(error));

    if (format == SceneFormat::FbxText) {
        // One slot for a list that gives the mesh one material, else one per
        // polygon (also when every polygon's is the same).
        const bool allSame = rangeEnds.size() <= 1 && faceMaterials.empty();
        // Polygons as written in the file, before the reader splits any: 4 quads, 6 mixed polygons
        // or 8 triangles.
        const int polygons = faces == QLatin1String("quads") ? 4 : faces == QLatin1String("mixed") ? 6 : 8;
        const QByteArray text = fbxtest::readAll(path);
        // The closing quote belongs to the search: without it "ByPolygon" would also be found in
        // "ByPolygonVertex", the mapping of per-corner data.
        QVERIFY(text.contains(allSame ? "MappingInformationType: \"AllSame\"" : "MappingInformationType: \"ByPolygon\""));
        QVERIFY(text.contains("Materials: *" + QByteArray::number(allSame ? 1 : polygons) + " {"));
    }

    Assimp::Importer importer;
    // Splitting quads while reading makes all shapes comparable, as the expected numbers are
    // triangles.
    const aiScene *read = importer.ReadFile(path.toStdString(), aiProcess_Triangulate);
    QVERIFY2(read, importer.GetErrorString());
    MaterialTriangles triangles;
    for (unsigned i = 0; i < read->mNumMeshes; ++i)
        triangles[materialName(read, read->mMeshes[i]->mMaterialIndex)] += int(read->mMeshes[i]->mNumFaces);
    // Whole maps are compared, so an additional material fails just as a missing one or a wrong
    // number does.
    QCOMPARE(triangles, expected);
}

void TestFbxAssimp::windingAgreesWithNormals_data()
{
    QTest::addColumn<SceneFormat>("format");
    QTest::addColumn<int>("invertAxis");  // InvertAxis as an int
    QTest::addColumn<bool>("reverseWinding");  // on every polygon set
    for (const auto &f : kFormats) {
        // Six rows per format: four for the values 0 to 3 of InvertAxis, and two more with
        // reversed winding.
        for (int axis = 0; axis <= 3; ++axis)
            QTest::addRow("%s, %s", f.name, qPrintable(invertAxisNames().at(axis))) << f.format << axis << false;
        // Reversed on purpose: the sample's faces come out clockwise, with
        // or without a mirror.
        QTest::addRow("%s, reversed", f.name) << f.format << 0 << true;
        QTest::addRow("%s, reversed, X", f.name) << f.format << 1 << true;
    }
}

void TestFbxAssimp::windingAgreesWithNormals()
{
    // The sample is wound counter-clockwise around its normals. Mirroring an
    // axis must keep it so: every triangle's normal by the cross product of
    // its edges points the way its corners' stored normals do.
    QFETCH(SceneFormat, format);
    QFETCH(int, invertAxis);
    QFETCH(bool, reverseWinding);
    ParameterList list;
    const QString plc = QStringLiteral(QUARRION_SAMPLE_DIR "/demo.plc");
    QCOMPARE(plc::readParameterList(plc, list), 0);
    // Set on all meshes and polygon sets, so one expected result holds for the whole file.
    for (MeshParamSet &mesh : list.MeshParamSets) {
        mesh.InvertAxis = static_cast<InvertAxis>(invertAxis);
        for (PolygonParamSet &set : mesh.PolygonParamSets)
            set.ReverseWinding = reverseWinding;
    }
    CMeshExtractor engine;
    QTemporaryDir dir;
    SceneOptions options;
    options.WithSkin = false;
    QString error;
    const QString path = exportAs(engine, list, format, dir, QStringLiteral("demo"), options, &error);
    QVERIFY2(!path.isEmpty(), qPrintable(error));

    Assimp::Importer importer;
    // Polygons with more than three corners would be skipped by WindingCount, hence the splitting.
    const aiScene *read = importer.ReadFile(path.toStdString(), aiProcess_Triangulate);
    QVERIFY2(read, importer.GetErrorString());
    WindingCount winding;  // the sample's third mesh has no normals and counts nothing
    // Measured in each mesh's own space, without the node transforms. upAxisAndUnit() is the test
    // that places the meshes first.
    for (unsigned m = 0; m < read->mNumMeshes; ++m)
        winding.add(read->mMeshes[m]);
    QVERIFY(winding.triangles > 0);
    // Reversed faces must all point the other way: zero agreeing, not just fewer.
    QCOMPARE(winding.agreeing, reverseWinding ? 0 : winding.triangles);
}

void TestFbxAssimp::upAxisAndUnit_data()
{
    QTest::addColumn<SceneFormat>("format");
    QTest::addColumn<int>("upAxis");  // SourceUpAxis as an int
    QTest::addColumn<int>("unit");    // SourceUnit as an int; -1: not stated
    // Every up axis is combined with every unit, and starting at -1 adds the case of a list that
    // states none.
    for (const auto &f : kFormats)
        for (int up = 0; up < sourceUpAxisNames().size(); ++up)
            for (int unit = -1; unit < sourceUnitNames().size(); ++unit)
                QTest::addRow("%s, %s up, %s", f.name, qPrintable(sourceUpAxisNames().at(up)),
                              unit < 0 ? "no unit" : qPrintable(sourceUnitNames().at(unit)))
                    << f.format << up << unit;
}

void TestFbxAssimp::upAxisAndUnit()
{
    // The sample as a Z-up source: its highest point (in z) must arrive as
    // the highest in y, nothing mirrored (every face still agrees with its
    // normals), and at the size its unit says, in metres, in every format:
    // FBX through its UnitScaleFactor, glTF and OBJ as written.
    QFETCH(SceneFormat, format);
    QFETCH(int, upAxis);
    QFETCH(int, unit);
    ParameterList list;
    QCOMPARE(plc::readParameterList(QStringLiteral(QUARRION_SAMPLE_DIR "/demo.plc"), list), 0);
    CMeshExtractor engine;
    // Taken before the up axis and unit are set, as the reference in the list's own coordinates
    // from which the expected extent is worked out below.
    const auto [low, high] = placedExtent(engine, list);
    list.UpAxis = static_cast<SourceUpAxis>(upAxis);
    if (unit >= 0)
        list.Unit = static_cast<SourceUnit>(unit);
    QTemporaryDir dir;
    // Both FBX forms state their scale in the file; the other formats are read as metres.
    const bool fbx = format == SceneFormat::FbxText || format == SceneFormat::FbxBinary;
    SceneOptions options;
    options.WithSkin = false;
    QString error;
    const QString path = exportAs(engine, list, format, dir, QStringLiteral("demo"), options, &error);
    QVERIFY2(!path.isEmpty(), qPrintable(error));

    Assimp::Importer importer;
    const aiScene *read = importer.ReadFile(path.toStdString(), aiProcess_Triangulate);
    QVERIFY2(read, importer.GetErrorString());
    // Metres per written unit: FBX states centimetres per unit.
    double metres = 1.0;
    if (fbx) {
        float factor = 0;  // assimp keeps it as a float
        // Fails when the file does not state the factor, even where it would be 1.
        QVERIFY(read->mMetaData && read->mMetaData->Get("UnitScaleFactor", factor));
        // A factor of 2.54 means 2.54 centimetres per unit, so one written unit is 0.0254 metres.
        metres = factor / 100.0;
        QCOMPARE(factor, float(unit < 0 ? 1.0 : centimetresPerUnit(static_cast<SourceUnit>(unit))));
    }
    std::array<double, 3> readLow{1e300, 1e300, 1e300}, readHigh{-1e300, -1e300, -1e300};
    WindingCount winding;
    // A std::function, because the lambda has to call itself through the captured variable.
    const std::function<void(const aiNode *, aiMatrix4x4)> walk = [&](const aiNode *node, aiMatrix4x4 parent) {
        // Parent on the left, as in globalTransform(), but handed down, so each node needs a
        // single multiplication. Turning the axes may be done in nodes or in vertices; measured
        // this way, both give the same extent.
        const aiMatrix4x4 global = parent * node->mTransformation;
        for (unsigned k = 0; k < node->mNumMeshes; ++k) {
            const aiMesh *mesh = read->mMeshes[node->mMeshes[k]];
            for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
                const aiVector3D p = global * mesh->mVertices[v];
                for (std::size_t i = 0; i < 3; ++i) {
                    readLow[i] = std::min(readLow[i], double(p[static_cast<unsigned>(i)]) * metres);
                    readHigh[i] = std::max(readHigh[i], double(p[static_cast<unsigned>(i)]) * metres);
                }
            }
            // Measured with the placement: an axis change that mirrors in place of turning would
            // flip the winding against the normals here.
            winding.add(mesh, global);
        }
        for (unsigned c = 0; c < node->mNumChildren; ++c)
            walk(node->mChildren[c], global);
    };
    walk(read->mRootNode, aiMatrix4x4());
    QVERIFY(winding.triangles > 0);
    QCOMPARE(winding.agreeing, winding.triangles);

    // What the extent must be: turned (x, z, -y) for Z up, in metres when
    // the list states a unit (as written, in each format's own unit, when not).
    const double scale = unit >= 0 ? metresPerUnit(static_cast<SourceUnit>(unit)) : fbx ? 0.01 : 1.0;
    // For an up axis other than Z the stored extent is expected unchanged except for the scale.
    std::array<double, 3> wantLow = low, wantHigh = high;
    if (upAxis == int(SourceUpAxis::Z)) {
        // Negating y also swaps its ends: y from 2 to 5 becomes z from -5 to -2, so the new lowest
        // z comes from the highest y.
        wantLow = {low[0], low[2], -high[1]};
        wantHigh = {high[0], high[2], -low[1]};
    }
    for (std::size_t i = 0; i < 3; ++i) {
        // One part in ten thousand of the extent on this axis, in metres, but not less than 1e-4,
        // so a flat axis does not ask for an exact match.
        const double tolerance = 1e-4 * std::max(1.0, std::fabs(wantHigh[i] - wantLow[i]) * scale);
        QVERIFY2(std::fabs(readLow[i] - wantLow[i] * scale) <= tolerance &&
                     std::fabs(readHigh[i] - wantHigh[i] * scale) <= tolerance,
                 qPrintable(QStringLiteral("axis %1: read %2 .. %3, want %4 .. %5")
                                .arg(i)
                                .arg(readLow[i])
                                .arg(readHigh[i])
                                .arg(wantLow[i] * scale)
                                .arg(wantHigh[i] * scale)));
    }
}

void TestFbxAssimp::blenderSeesOneSizeUpright_data()
{
    QTest::addColumn<SceneFormat>("format");
    QTest::addColumn<int>("unit");  // SourceUnit as an int
    // Blender reads no FBX text (README); the binary form stands for FBX.
    QTest::newRow("fbx-binary, in") << SceneFormat::FbxBinary << int(SourceUnit::Inch);
    QTest::newRow("fbx-binary, m") << SceneFormat::FbxBinary << int(SourceUnit::Metre);
    QTest::newRow("glb, in") << SceneFormat::Glb << int(SourceUnit::Inch);
    QTest::newRow("obj, in") << SceneFormat::Obj << int(SourceUnit::Inch);
}

void TestFbxAssimp::blenderSeesOneSizeUpright()
{
    // Blender is Z up: the sample as a Z-up source must arrive with the
    // stored coordinates, at the size its unit says, whatever the format.
    if (QStandardPaths::findExecutable(QStringLiteral("blender")).isEmpty())
        QSKIP("blender is not installed");
    QFETCH(SceneFormat, format);
    QFETCH(int, unit);
    ParameterList list;
    QCOMPARE(plc::readParameterList(QStringLiteral(QUARRION_SAMPLE_DIR "/demo.plc"), list), 0);
    CMeshExtractor engine;
    // No axis change is applied to these values afterwards: the turn on export and the one on
    // import into a Z-up program must cancel out.
    const auto [low, high] = placedExtent(engine, list);
    // Fixed for all rows; just the format and the unit vary.
    list.UpAxis = SourceUpAxis::Z;
    list.Unit = static_cast<SourceUnit>(unit);
    QTemporaryDir dir;
    QString error;
    const QString path = exportAs(engine, list, format, dir, QStringLiteral("demo"), SceneOptions(), &error);
    QVERIFY2(!path.isEmpty(), qPrintable(error));
    QString failure;
    // Six values in metres, the lowest x, y, z followed by the highest x, y, z; empty with the
    // reason in `failure` when reading did not work.
    const std::optional<std::array<double, 6>> bounds = readers::blenderBounds(path, &failure);
    QVERIFY2(bounds, qPrintable(failure));
    const double metres = metresPerUnit(static_cast<SourceUnit>(unit));
    for (std::size_t k = 0; k < 3; ++k) {
        // Relative to the extent, with a floor of 1e-3 metres: an axis 10 inches long measures
        // 0.254 metres and may differ by about 2.5e-5.
        const double tolerance = 1e-4 * std::max(1e-3, (high[k] - low[k]) * metres);
        QVERIFY2(std::fabs((*bounds)[k] - low[k] * metres) <= tolerance &&
                     std::fabs((*bounds)[k + 3] - high[k] * metres) <= tolerance,
                 qPrintable(QStringLiteral("axis %1: Blender %2 .. %3, want %4 .. %5")
                                .arg(k)
                                .arg((*bounds)[k])
                                .arg((*bounds)[k + 3])
                                .arg(low[k] * metres)
                                .arg(high[k] * metres)));
    }
}

// Provides main() with a QCoreApplication, so no display is needed. The generated moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestFbxAssimp)
#include "test_fbx_assimp.moc"
