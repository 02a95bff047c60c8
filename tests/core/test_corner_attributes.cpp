// Attributes stored per polygon corner or with an index stream of their own:
// a box of 8 positions whose 36 corners carry 24 distinct UVs and normals (a
// seam on every edge), stored inside 36-byte triangle records, as separate
// corner arrays, as arrays with their own index streams, and fed by strips
// with restarts, in both byte orders. Each case is decoded, exported in every
// format and read back by assimp, corner by corner; the malformed cases are
// refused with their messages; the list keys round-trip.
#include "extract/check_param_list.h"
#include "extract/checked_list.h"
#include "extract/corner_attributes.h"
#include "extract/mesh_extractor.h"
#include "extract/scene_export.h"
#include "inspect/data_print.h"
#include "plc/plc_reader.h"
#include "plc/plc_writer.h"
#include "scene/corner_split.h"
#include "scene/decode_scene.h"
#include "scene/live_decode.h"

#include "fixtures/byte_fixture.h"
#include "real_readers.h"

#include <QtTest>

#include <assimp/Importer.hpp>
#include <assimp/mesh.h>
#include <assimp/scene.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>

namespace {

using V2 = std::array<double, 2>;
using V3 = std::array<double, 3>;

// What every corner must arrive with.
struct Corner {
    int vertex = 0;
    V2 uv{0, 0};
    V3 normal{0, 0, 0};
};

V3 boxPosition(int v) { return {(v & 1) ? 1.0 : -1.0, (v & 2) ? 1.0 : -1.0, (v & 4) ? 1.0 : -1.0}; }

// The six faces of the box as quads, each with its normal.
struct Quad {
    std::array<int, 4> v;
    V3 normal;
};
const Quad kQuads[6] = {
    {{0, 4, 6, 2}, {-1, 0, 0}}, {{1, 3, 7, 5}, {1, 0, 0}},  {{0, 1, 5, 4}, {0, -1, 0}},
    {{2, 6, 7, 3}, {0, 1, 0}},  {{0, 2, 3, 1}, {0, 0, -1}}, {{4, 5, 7, 6}, {0, 0, 1}},
};
// Quad corner q of face f: a tile of its own in the texture.
V2 tileUV(int f, int q)
{
    static const double u[4] = {0, 1, 1, 0};
    static const double v[4] = {0, 0, 1, 1};
    return {f * 0.125 + u[q] * 0.0625, 0.25 + v[q] * 0.5};
}
// The quad corners of the two triangles of a face.
const int kTriangleCorners[6] = {0, 1, 2, 0, 2, 3};

std::vector<Corner> boxCorners()
{
    std::vector<Corner> corners;
    for (int f = 0; f < 6; ++f)
        for (int q : kTriangleCorners)
            corners.push_back(Corner{kQuads[f].v[static_cast<std::size_t>(q)], tileUV(f, q), kQuads[f].normal});
    return corners;
}

enum class Layout { InsideRecords, OwnIndexStreams, StripsWithRestarts };

struct Case {
    ParameterList list;
    std::vector<Corner> corners;  // in the decoded corner order
    int distinctVertices = 0;     // vertices a per-vertex format needs
    ByteFixture file;
};

void writePositions(ByteFixture &f)
{
    f.at(0);
    for (int v = 0; v < 8; ++v) {
        const V3 p = boxPosition(v);
        f.f32({float(p[0]), float(p[1]), float(p[2])});
    }
}

MeshParamSet baseMesh()
{
    MeshParamSet mesh;
    mesh.MeshName = QStringLiteral("Box");
    mesh.HasNormal = true;
    mesh.HasTexcoord = true;
    mesh.UVSetCount = 1;
    mesh.UVSetLabels = QStringList{QStringLiteral("UVMap")};
    VertexParamSet set;
    set.VertexCount = 8;
    set.PositionRec = AttributeRecord{0, 12, 1};
    mesh.VertexParamSets = {set};
    return mesh;
}

void build(Case &c, Layout layout, bool bigEndian)
{
    ByteFixture &f = c.file;
    f.bigEndian(bigEndian);
    writePositions(f);
    MeshParamSet mesh = baseMesh();
    VertexParamSet &set = mesh.VertexParamSets.front();
    PolygonParamSet polygons;
    switch (layout) {
    case Layout::InsideRecords: {
        // 12 triangle records of 36 bytes: i0 i1 i2 (INT32), u0 u1 u2, v0 v1 v2
        // (floats); normals as a separate array with one entry per corner.
        c.corners = boxCorners();
        for (int t = 0; t < 12; ++t) {
            f.at(0x100 + 36 * t);
            const Corner *k = &c.corners[static_cast<std::size_t>(3 * t)];
            f.i32({k[0].vertex, k[1].vertex, k[2].vertex});
            f.f32({float(k[0].uv[0]), float(k[1].uv[0]), float(k[2].uv[0])});
            f.f32({float(k[0].uv[1]), float(k[1].uv[1]), float(k[2].uv[1])});
        }
        f.at(0x400);
        for (const Corner &k : c.corners)
            f.f32({float(k.normal[0]), float(k.normal[1]), float(k.normal[2])});
        polygons.Address = 0x100;
        polygons.DataType = IndexType::INT32;
        polygons.PolygonVertexIndexCount = 36;
        polygons.HasExcessBytes = true;
        polygons.ExcessBytes = {0, 0, 24};
        AttributeRecord uv{0x100 + 12, 36, 1};
        uv.Mapping = AttributeMapping::PerCorner;
        uv.CornerStep = 4;
        uv.ComponentStep = 12;
        set.TexcoordRecs = {uv};
        AttributeRecord normal{0x400, 12, 1};
        normal.Mapping = AttributeMapping::PerCorner;
        set.NormalRec = normal;
        c.distinctVertices = 24;
        break;
    }
    case Layout::OwnIndexStreams: {
        // UVs: 24 tiles and one repeat of tile 0 (a corner naming it needs no
        // vertex of its own), UINT16 indices; normals: 6, UINT8 indices.
        c.corners = boxCorners();
        f.at(0x800);
        for (int e = 0; e < 25; ++e) {
            const V2 uv = tileUV(e % 24 / 4, e % 4);
            f.f32({float(uv[0]), float(uv[1])});
        }
        f.at(0x900);
        for (int k = 0; k < 36; ++k) {
            const int face = k / 6;
            const int q = kTriangleCorners[k % 6];
            f.u16({face == 0 && q == 0 && k == 3 ? 24 : face * 4 + q});
        }
        f.at(0xA00);
        for (const Quad &q : kQuads)
            f.f32({float(q.normal[0]), float(q.normal[1]), float(q.normal[2])});
        f.at(0xB00);
        for (int k = 0; k < 36; ++k)
            f.u8({k / 6});
        f.at(0xC00);
        for (const Corner &k : c.corners)
            f.u16({k.vertex});
        polygons.Address = 0xC00;
        polygons.DataType = IndexType::UINT16;
        polygons.PolygonVertexIndexCount = 36;
        AttributeRecord uv{0x800, 8, 1};
        uv.Mapping = AttributeMapping::Indexed;
        uv.Count = 25;
        uv.IndexRec = CornerIndexRecord{0x900, IndexType::UINT16, false, {0, 0, 0}};
        set.TexcoordRecs = {uv};
        AttributeRecord normal{0xA00, 12, 1};
        normal.Mapping = AttributeMapping::Indexed;
        normal.Count = 6;
        normal.IndexRec = CornerIndexRecord{0xB00, IndexType::UINT8, false, {0, 0, 0}};
        set.NormalRec = normal;
        c.distinctVertices = 24;
        break;
    }
    case Layout::StripsWithRestarts: {
        // Two strips, -Z and +Z, with a restart between them: the corners
        // come from the decoded triangles (0,2,1) (1,2,3) (4,5,6) (6,5,7).
        // UVs per decoded corner; normals indexed through a stream in the
        // strip's own encoding.
        f.at(0x100).u16({0, 2, 1, 3, 0xFFFF, 4, 5, 6, 7});
        polygons.Address = 0x100;
        polygons.DataType = IndexType::UINT16;
        polygons.Encoding = PolygonEncoding::TriangleStrip;
        polygons.HasRestartFlag = true;
        polygons.PolygonVertexIndexCount = 9;
        const int vertices[12] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 6, 5, 7};
        f.at(0x200);
        for (int k = 0; k < 12; ++k) {
            Corner corner;
            corner.vertex = vertices[k];
            corner.uv = {k * 0.0625, 1.0 - k * 0.0625};
            corner.normal = k < 6 ? V3{0, 0, -1} : V3{0, 0, 1};
            c.corners.push_back(corner);
            f.f32({float(corner.uv[0]), float(corner.uv[1])});
        }
        f.at(0x300).f32({0, 0, -1, 0, 0, 1});
        f.at(0x340).u8({0, 0, 0, 0, 0xFF, 1, 1, 1, 1});
        AttributeRecord uv{0x200, 8, 1};
        uv.Mapping = AttributeMapping::PerCorner;
        set.TexcoordRecs = {uv};
        AttributeRecord normal{0x300, 12, 1};
        normal.Mapping = AttributeMapping::Indexed;
        normal.Count = 2;
        normal.IndexRec = CornerIndexRecord{0x340, IndexType::UINT8, false, {0, 0, 0}};
        set.NormalRec = normal;
        c.distinctVertices = 12;
        break;
    }
    }
    mesh.PolygonParamSets = {polygons};
    computeDerivedCounts(mesh);
    c.list.IsBigEndian = bigEndian;
    c.list.SharedSource = f.path();
    c.list.MeshParamSets = {mesh};
}

bool near(double a, double b) { return std::fabs(a - b) < 1e-6; }

// The expected corners of a list that mirrors axis `axis` (0..2; -1: none):
// normals mirrored, and each triangle's corners reversed, so that its
// winding still agrees with its normals.
// The corners as decoded with `axis` mirrored (-1: none) and the polygon
// set's winding reversed or not: a mirror and a reversal each turn the
// corner order of every triangle; together they cancel.
std::vector<Corner> expectedCorners(std::vector<Corner> corners, int axis, bool reversed)
{
    if ((axis >= 0) != reversed)
        for (std::size_t t = 0; t + 2 < corners.size(); t += 3)
            std::swap(corners[t], corners[t + 2]);
    if (axis >= 0)
        for (Corner &c : corners)
            c.normal[static_cast<std::size_t>(axis)] = -c.normal[static_cast<std::size_t>(axis)];
    return corners;
}

// Every face corner of an imported mesh against the expected corners (faces
// in order, corners in order), positions mirrored on `axis` (-1: none); every
// face wound so that its normal (by the cross product) agrees with the
// stored normals of its corners (or, `agreeing` false, against them all).
QString compareImported(const aiMesh *m, const std::vector<Corner> &corners, int axis = -1, bool agreeing = true)
{
    if (!m->HasTextureCoords(0) || !m->HasNormals())
        return QStringLiteral("no UVs or normals");
    if (m->mNumFaces * 3 != corners.size())
        return QStringLiteral("%1 faces").arg(m->mNumFaces);
    for (unsigned f = 0; f < m->mNumFaces; ++f) {
        if (m->mFaces[f].mNumIndices != 3)
            return QStringLiteral("face %1 has %2 corners").arg(f).arg(m->mFaces[f].mNumIndices);
        for (unsigned k = 0; k < 3; ++k) {
            const Corner &want = corners[3 * f + k];
            const unsigned v = m->mFaces[f].mIndices[k];
            const aiVector3D &p = m->mVertices[v];
            const aiVector3D &uv = m->mTextureCoords[0][v];
            const aiVector3D &n = m->mNormals[v];
            V3 pos = boxPosition(want.vertex);
            if (axis >= 0)
                pos[static_cast<std::size_t>(axis)] = -pos[static_cast<std::size_t>(axis)];
            if (!near(p.x, pos[0]) || !near(p.y, pos[1]) || !near(p.z, pos[2]))
                return QStringLiteral("corner %1: position").arg(3 * f + k);
            if (!near(uv.x, want.uv[0]) || !near(uv.y, want.uv[1]))
                return QStringLiteral("corner %1: uv (%2, %3), want (%4, %5)")
                    .arg(3 * f + k)
                    .arg(uv.x)
                    .arg(uv.y)
                    .arg(want.uv[0])
                    .arg(want.uv[1]);
            if (!near(n.x, want.normal[0]) || !near(n.y, want.normal[1]) || !near(n.z, want.normal[2]))
                return QStringLiteral("corner %1: normal").arg(3 * f + k);
        }
        const aiVector3D &a = m->mVertices[m->mFaces[f].mIndices[0]];
        const aiVector3D face = (m->mVertices[m->mFaces[f].mIndices[1]] - a) ^ (m->mVertices[m->mFaces[f].mIndices[2]] - a);
        if ((face * m->mNormals[m->mFaces[f].mIndices[0]] > 0) != agreeing)
            return QStringLiteral("face %1 is wound %2 its normals").arg(f).arg(agreeing ? "against" : "with");
    }
    return QString();
}

using Edit = std::function<void(MeshParamSet &)>;

}  // namespace

Q_DECLARE_METATYPE(Layout)
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(Scene::Mesh)

class TestCornerAttributes : public QObject {
    Q_OBJECT
private slots:
    void decodedAndExported_data();
    void decodedAndExported();
    void fbxLayers();
    void prints();
    void componentStepPerVertex();
    void perVertexSetsOneReader();
    void uvLayout();
    void refused_data();
    void refused();
    void listKeys();
    void listFileByteIdentical();
    void listKeysRefused_data();
    void listKeysRefused();
    void splitKeepsEqualCornersAndInfluences();
    void splitGivesEveryCornerItsValues_data();
    void splitGivesEveryCornerItsValues();
};

void TestCornerAttributes::decodedAndExported_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<int>("invertAxis");  // InvertAxis as an int
    QTest::addColumn<bool>("reverseWinding");  // the polygon set's
    for (const bool big : {false, true}) {
        const char *order = big ? "big-endian" : "little-endian";
        QTest::addRow("inside 36-byte triangle records, %s", order) << Layout::InsideRecords << big << 0 << false;
        QTest::addRow("own index streams, %s", order) << Layout::OwnIndexStreams << big << 0 << false;
        QTest::addRow("strips with restarts, %s", order) << Layout::StripsWithRestarts << big << 0 << false;
    }
    // A mirrored list: every corner's values follow its reversed face.
    QTest::addRow("inside records, X inverted") << Layout::InsideRecords << false << 1 << false;
    QTest::addRow("own index streams, Y inverted") << Layout::OwnIndexStreams << false << 2 << false;
    QTest::addRow("strips with restarts, Z inverted") << Layout::StripsWithRestarts << true << 3 << false;
    // The set's winding reversed (the box then faces inwards on purpose):
    // the corners' values follow as well; with a mirror the two cancel.
    QTest::addRow("inside records, reversed") << Layout::InsideRecords << false << 0 << true;
    QTest::addRow("own index streams, reversed") << Layout::OwnIndexStreams << false << 0 << true;
    QTest::addRow("strips with restarts, reversed") << Layout::StripsWithRestarts << true << 0 << true;
    QTest::addRow("own index streams, reversed, X inverted") << Layout::OwnIndexStreams << false << 1 << true;
}

void TestCornerAttributes::decodedAndExported()
{
    QFETCH(Layout, layout);
    QFETCH(bool, bigEndian);
    QFETCH(int, invertAxis);
    QFETCH(bool, reverseWinding);
    Case c;
    build(c, layout, bigEndian);
    c.list.MeshParamSets.front().InvertAxis = static_cast<InvertAxis>(invertAxis);
    for (PolygonParamSet &set : c.list.MeshParamSets.front().PolygonParamSets)
        set.ReverseWinding = reverseWinding;
    const int axis = invertAxis - 1;
    c.corners = expectedCorners(c.corners, axis, reverseWinding);
    CMeshExtractor engine;
    const CheckResult checked = checkListForExport(engine, c.list);
    QVERIFY2(checked.ok(), qPrintable(checked.message()));

    // The decoded scene: every corner's values through its mapping.
    PreviewSceneSink sink;
    QVERIFY(decodeScene(checked.value(), SceneOptions(), sink));
    QVERIFY(sink.Mesh);
    const Scene::Mesh &mesh = *sink.Mesh;
    QCOMPARE(mesh.FaceVertices.size(), c.corners.size());
    QVERIFY(!mesh.UVSets.empty());
    QVERIFY(!mesh.UVSets[0].Map.perVertex());
    QVERIFY(!mesh.NormalsMap.perVertex());
    for (std::size_t k = 0; k < c.corners.size(); ++k) {
        const std::int32_t v = mesh.FaceVertices[k];
        QCOMPARE(v, c.corners[k].vertex);
        const std::size_t uv = mesh.UVSets[0].Map.valueOf(k, v);
        const std::size_t n = mesh.NormalsMap.valueOf(k, v);
        QCOMPARE(mesh.UVSets[0].Values[2 * uv], c.corners[k].uv[0]);
        QCOMPARE(mesh.UVSets[0].Values[2 * uv + 1], c.corners[k].uv[1]);
        for (std::size_t i = 0; i < 3; ++i)
            QCOMPARE(mesh.Normals[3 * n + i], c.corners[k].normal[i]);
    }

    // Every format, read back by assimp, every corner exact.
    QTemporaryDir dir;
    for (const SceneFormat format :
         {SceneFormat::FbxText, SceneFormat::FbxBinary, SceneFormat::Glb, SceneFormat::Gltf, SceneFormat::Obj}) {
        const QString name = sceneFormatName(format);
        const QString path = dir.filePath(QStringLiteral("box.") +
                                          (format == SceneFormat::Glb    ? QStringLiteral("glb")
                                           : format == SceneFormat::Gltf ? QStringLiteral("gltf")
                                           : format == SceneFormat::Obj  ? QStringLiteral("obj")
                                                                         : QStringLiteral("fbx")));
        QString error;
        QVERIFY2(exportSceneFile(checked.value(), path, format, SceneOptions(), &error), qPrintable(error));
        Assimp::Importer importer;
        const aiScene *scene = importer.ReadFile(path.toStdString(), 0);
        QVERIFY2(scene && scene->mNumMeshes == 1, qPrintable(name + QLatin1String(": ") + importer.GetErrorString()));
        const QString fault = compareImported(scene->mMeshes[0], c.corners, axis, !reverseWinding);
        QVERIFY2(fault.isEmpty(), qPrintable(name + QLatin1String(": ") + fault));
        if (format == SceneFormat::Glb || format == SceneFormat::Gltf) {
            QCOMPARE(int(scene->mMeshes[0]->mNumVertices), c.distinctVertices);
            QString why;
            if (const std::optional<readers::ValidatorReport> report = readers::validateGltf(path, &why))
                QVERIFY2(report->errors == 0, qPrintable(report->messages.join(QLatin1Char('\n'))));
        }
        QFile::remove(path);
    }
}

void TestCornerAttributes::fbxLayers()
{
    // Per-corner layers are ByPolygonVertex, Direct or through their index.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("box.fbx"));
    for (const Layout layout : {Layout::InsideRecords, Layout::OwnIndexStreams}) {
        Case c;
        build(c, layout, false);
        CMeshExtractor engine;
        const CheckResult checked = checkListForExport(engine, c.list);
        QVERIFY2(checked.ok(), qPrintable(checked.message()));
        QVERIFY(exportSceneFile(checked.value(), path, SceneFormat::FbxText, SceneOptions()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("MappingInformationType: \"ByPolygonVertex\""));
        QVERIFY(!text.contains("MappingInformationType: \"ByVertice\""));
        if (layout == Layout::InsideRecords) {
            QVERIFY(!text.contains("\"IndexToDirect\"\r\n\t\t\tUV"));
            QVERIFY(!text.contains("UVIndex"));
            QVERIFY(text.contains("UV: *72 {"));
        } else {
            QVERIFY(text.contains("UVIndex: *36 {"));
            QVERIFY(text.contains("NormalsIndex: *36 {"));
            QVERIFY(text.contains("UV: *50 {"));
            QVERIFY(text.contains("Normals: *18 {"));
        }
    }
}

void TestCornerAttributes::prints()
{
    // One line per corner: its polygon and place, its vertex, the entry of
    // indexed values, the values; the byte address of each value in front.
    for (const Layout layout : {Layout::InsideRecords, Layout::OwnIndexStreams}) {
        Case c;
        build(c, layout, false);
        CMeshExtractor engine;
        const CheckResult checked = checkList(engine, c.list);
        QVERIFY2(checked.ok(), qPrintable(checked.message()));
        PrintOptions options;
        options.byteAddresses = true;
        const PrintResult uv = printCheckedList(checked.value(), PrintAttribute::Texcoords, options);
        QVERIFY(uv.ok);
        const QStringList lines = uv.listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 36);
        if (layout == Layout::InsideRecords) {
            // Corner 4 is the second corner of triangle 1: record 1 (0x124), its u at +12 + 4.
            QCOMPARE(lines[4], QStringLiteral("00000134   4:  1.1  v6  0.062500  0.750000"));
            QVERIFY(uv.digest.startsWith(QStringLiteral("36 corners read, 36 values.\n")));
        } else {
            QCOMPARE(lines[3], QStringLiteral("000008C0   3:  1.0  v0  #24  0.000000  0.250000"));
            QVERIFY(uv.digest.startsWith(QStringLiteral("36 corners read, 25 values.\n")));
        }
        const PrintResult normals = printCheckedList(checked.value(), PrintAttribute::Normals, PrintOptions());
        QVERIFY(normals.ok);
        QVERIFY(normals.listing.startsWith(QStringLiteral(" 0:  0.0  v0  ")));
    }
}

void TestCornerAttributes::componentStepPerVertex()
{
    // Per-vertex UVs stored as all u, then all v: stride 4, components 32
    // bytes apart, read through the table-driven reader.
    Case c;
    writePositions(c.file);
    c.file.at(0x100).f32({0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f});
    c.file.at(0x120).f32({1.0f, 0.875f, 0.75f, 0.625f, 0.5f, 0.375f, 0.25f, 0.125f});
    c.file.at(0x200).u16({0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7});
    MeshParamSet mesh = baseMesh();
    mesh.HasNormal = false;
    AttributeRecord uv{0x100, 4, 1};
    uv.ComponentStep = 32;
    mesh.VertexParamSets.front().TexcoordRecs = {uv};
    PolygonParamSet polygons;
    polygons.Address = 0x200;
    polygons.PolygonVertexIndexCount = 12;
    mesh.PolygonParamSets = {polygons};
    computeDerivedCounts(mesh);
    c.list.SharedSource = c.file.path();
    c.list.MeshParamSets = {mesh};
    CMeshExtractor engine;
    const CheckResult checked = checkListForExport(engine, c.list);
    QVERIFY2(checked.ok(), qPrintable(checked.message()));
    PreviewSceneSink sink;
    QVERIFY(decodeScene(checked.value(), SceneOptions(), sink));
    QVERIFY(sink.Mesh && !sink.Mesh->UVSets.empty());
    QVERIFY(sink.Mesh->UVSets[0].Map.perVertex());
    const std::vector<double> want = {0, 1, 0.125, 0.875, 0.25, 0.75, 0.375, 0.625,
                                      0.5, 0.5, 0.625, 0.375, 0.75, 0.25, 0.875, 0.125};
    QCOMPARE(sink.Mesh->UVSets[0].Values, want);
}

void TestCornerAttributes::perVertexSetsOneReader()
{
    // Two vertex sets, each with its own run and element type, and the mesh's
    // post-steps (FlipUV, stored z, y, x normals, an inverted axis) applied
    // over both: one run read per set, reported as one span each.
    ByteFixture f;
    f.at(0x100).f32({0.25f, 0.5f, 0.75f, 1.0f});     // set 0: two Float UVs, stride 8
    f.at(0x200).f16({0x3800, 0x3400, 0x0000, 0x3c00});  // set 1: two half-float UVs 0.5, 0.25 / 0, 1
    f.at(0x300).f32({1, 2, 3, 0, 0, 0, 4, 5, 6});     // set 0 normals, stride 24: z, y, x stored
    f.at(0x400).f32({7, 8, 9, 10, 11, 12});           // set 1 normals, stride 12
    f.resize(0x500);
    MeshParamSet mesh;
    mesh.MeshName = QStringLiteral("Sets");
    mesh.HasNormal = true;
    mesh.HasTexcoord = true;
    mesh.UVSetCount = 1;
    mesh.FlipUV = true;
    mesh.InverseTBNStorage = true;
    mesh.InvertAxis = InvertAxis::X;
    VertexParamSet a;
    a.VertexCount = 2;
    a.TexcoordRecs = {AttributeRecord{0x100, 8, 1}};
    a.NormalRec = AttributeRecord{0x300, 24, 1};
    VertexParamSet b = a;
    b.TexcoordRecs = {AttributeRecord{0x200, 4, 2}};
    b.NormalRec = AttributeRecord{0x400, 12, 1};
    mesh.VertexParamSets = {a, b};
    ParameterList list;
    list.SharedSource = f.path();
    list.MeshParamSets = {mesh};

    const AttributeRead uv = readAttribute(list, 0, AttributeRole::Texcoord, 0, nullptr, 0);
    QVERIFY(uv.Values);
    QCOMPARE(uv.Values->Mapping, AttributeMapping::PerVertex);
    QCOMPARE(uv.Values->Values, (std::vector<double>{0.25, 0.5, 0.75, 0.0, 0.5, 0.75, 0.0, 0.0}));
    QCOMPARE(uv.Values->Spans.size(), std::size_t(2));
    QCOMPARE(uv.Values->Spans[0].Start, qint64(0x100));
    QCOMPARE(uv.Values->Spans[0].end(), qint64(0x110));
    QCOMPARE(uv.Values->Spans[1].Start, qint64(0x200));
    QCOMPARE(uv.Values->Spans[1].Bytes, qint64(4));

    const AttributeRead normals = readAttribute(list, 0, AttributeRole::Normal, 0, nullptr, 0);
    QVERIFY(normals.Values);
    QCOMPARE(normals.Values->Values, (std::vector<double>{-3, 2, 1, -6, 5, 4, -9, 8, 7, -12, 11, 10}));

    // The engine's readers are the same reader; its spans are the reader's.
    CMeshExtractor engine;
    const std::optional<std::vector<double>> viaEngine = engine.readTexcoords(list, 0, 0);
    QVERIFY(viaEngine);
    QCOMPARE(*viaEngine, uv.Values->Values);
    QCOMPARE(engine.readSpans().size(), std::size_t(2));

    // Faults name their place (the vertex set and the address): a stride
    // that cannot hold a value, a run past the end of the file, an absent
    // record.
    ParameterList bad = list;
    bad.MeshParamSets[0].VertexParamSets[1].TexcoordRecs[0].Stride = 2;
    AttributeRead refused = readAttribute(bad, 0, AttributeRole::Texcoord, 0, nullptr, 0);
    QCOMPARE(refused.Error.Kind, ErrorKind::StrideTooShort);
    QCOMPARE(refused.Error.Address, qint64(0x200));
    QCOMPARE(refused.Error.Where.Set, 1);
    QCOMPARE(refused.Error.Where.Mesh, 0);
    QCOMPARE(refused.Error.Where.UV, 0);
    QCOMPARE(refused.Error.Field, SourceSlot::Texcoord);
    QVERIFY(!refused.Error.Mapped);
    bad = list;
    bad.MeshParamSets[0].VertexParamSets[1].NormalRec->Address = 0x4f8;
    refused = readAttribute(bad, 0, AttributeRole::Normal, 0, nullptr, 0);
    QCOMPARE(refused.Error.Kind, ErrorKind::RunPastFile);
    QCOMPARE(refused.Error.Address, qint64(0x4f8));
    QCOMPARE(refused.Error.Where.Set, 1);
    QCOMPARE(refused.Error.Field, SourceSlot::Normal);
    bad = list;
    bad.MeshParamSets[0].VertexParamSets[1].NormalRec.reset();
    QCOMPARE(readAttribute(bad, 0, AttributeRole::Normal, 0, nullptr, 0).Error.Kind, ErrorKind::NotPresent);
}

void TestCornerAttributes::uvLayout()
{
    // The UV layout of per-corner UVs: a vertex per UV value, each corner at
    // its own value's vertex, so the islands come apart at the seams.
    for (const Layout layout : {Layout::InsideRecords, Layout::OwnIndexStreams}) {
        Case c;
        build(c, layout, false);
        CMeshExtractor engine;
        const CheckResult checked = checkListForExport(engine, c.list);
        QVERIFY2(checked.ok(), qPrintable(checked.message()));
        SceneOptions options;
        options.UVLayout = true;
        PreviewSceneSink sink;
        QVERIFY(decodeScene(checked.value(), options, sink));
        const Scene::Mesh &mesh = *sink.Mesh;
        QCOMPARE(mesh.vertexCount(), std::size_t(layout == Layout::InsideRecords ? 36 : 25));
        QCOMPARE(mesh.FaceVertices.size(), c.corners.size());
        for (std::size_t k = 0; k < c.corners.size(); ++k) {
            const auto v = static_cast<std::size_t>(mesh.FaceVertices[k]);
            QVERIFY(v < mesh.vertexCount());
            QCOMPARE(mesh.Positions[3 * v], c.corners[k].uv[0]);
            QCOMPARE(mesh.Positions[3 * v + 1], c.corners[k].uv[1]);
        }
        QString error;
        QTemporaryDir dir;
        QVERIFY2(exportSceneFile(checked.value(), dir.filePath(QStringLiteral("layout.glb")), SceneFormat::Glb,
                                 options, &error),
                 qPrintable(error));
    }
}

void TestCornerAttributes::refused_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("message");
    const QString prefix = QStringLiteral("Error occured while checking params, mesh 0, set 0");
    QTest::newRow("per-corner UVs inside the records run past the end of the file")
        << Layout::InsideRecords
        << Edit([](MeshParamSet &m) { m.VertexParamSets[0].TexcoordRecs[0].Stride = 0x80; })
        << prefix + QStringLiteral(", uv 0:\nFile too small for required size of per-corner texcoord data!");
    QTest::newRow("per-corner normals run past the end of the file")
        << Layout::InsideRecords << Edit([](MeshParamSet &m) { m.VertexParamSets[0].NormalRec->Address = 0x500; })
        << prefix + QStringLiteral(":\nFile too small for required size of per-corner normal data!");
    QTest::newRow("per-corner UVs start outside the file")
        << Layout::InsideRecords
        << Edit([](MeshParamSet &m) { m.VertexParamSets[0].TexcoordRecs[0].Address = 0x10000; })
        << prefix + QStringLiteral(", uv 0:\nInvalid texcoord address!");
    QTest::newRow("a UV index past its array")
        << Layout::OwnIndexStreams << Edit([](MeshParamSet &m) { m.VertexParamSets[0].TexcoordRecs[0].Count = 20; })
        << prefix + QStringLiteral(", uv 0:\nInvalid texcoord index(24) in data, past the 20 values!");
    QTest::newRow("an indexed array of many values at one address")
        << Layout::OwnIndexStreams
        << Edit([](MeshParamSet &m) {
               m.VertexParamSets[0].TexcoordRecs[0].Stride = 0;
               m.VertexParamSets[0].TexcoordRecs[0].Count = 1000000000;
           })
        << prefix + QStringLiteral(", uv 0:\nInvalid per-corner texcoord stride!");
    QTest::newRow("a normal index stream out of the file")
        << Layout::OwnIndexStreams
        << Edit([](MeshParamSet &m) { m.VertexParamSets[0].NormalRec->IndexRec->Address = 0xC40; })
        << prefix + QStringLiteral(":\nFile too small for required size of normal index stream data!");
    QTest::newRow("a strip's normal index stream with excess bytes out of the file")
        << Layout::StripsWithRestarts
        << Edit([](MeshParamSet &m) {
               CornerIndexRecord &index = *m.VertexParamSets[0].NormalRec->IndexRec;
               index.HasExcessBytes = true;
               index.ExcessBytes = {0x300, 0, 0};
           })
        << prefix + QStringLiteral(":\nFile too small for required size of normal index stream data!");
    QTest::newRow("per-corner data in a mesh of two vertex sets")
        << Layout::InsideRecords
        << Edit([](MeshParamSet &m) {
               m.VertexParamSets.push_back(m.VertexParamSets[0]);
               m.VertexParamSets[1].VertexCount = 0;
               computeDerivedCounts(m);
           })
        << prefix + QStringLiteral(":\nPer-corner normal data needs a mesh of one vertex set!");
    QTest::newRow("indexed data in a mesh of two polygon sets")
        << Layout::OwnIndexStreams
        << Edit([](MeshParamSet &m) {
               m.PolygonParamSets.push_back(m.PolygonParamSets[0]);
               computeDerivedCounts(m);
           })
        << prefix + QStringLiteral(":\nIndexed normal data needs a mesh of one polygon set read from the file!");
}

void TestCornerAttributes::refused()
{
    QFETCH(Layout, layout);
    QFETCH(Edit, edit);
    QFETCH(QString, message);
    Case c;
    build(c, layout, false);
    edit(c.list.MeshParamSets[0]);
    CMeshExtractor engine;
    const CheckResult checked = checkListForExport(engine, c.list);
    QVERIFY(!checked.ok());
    QCOMPARE(checked.message(), message);
    // The readers refuse the same data on their own: nothing out of the file.
    int count = 0;
    std::optional<std::vector<std::int32_t>> corners = engine.decodePolygons(c.list, 0, &count);
    if (corners) {
        const AttributeRead read = readAttribute(c.list, 0, AttributeRole::Texcoord, 0, corners->data(),
                                                    static_cast<std::size_t>(count));
        const AttributeRead normals = readAttribute(c.list, 0, AttributeRole::Normal, 0, corners->data(),
                                                       static_cast<std::size_t>(count));
        QVERIFY(!read.Values || !normals.Values);
    }
}

void TestCornerAttributes::listKeys()
{
    for (const Layout layout : {Layout::InsideRecords, Layout::OwnIndexStreams}) {
        Case c;
        build(c, layout, false);
        QString error;
        const std::optional<QByteArray> text = plc::serializeParameterList(c.list, plc::PlcWriteOptions(), &error);
        QVERIFY2(text, qPrintable(error));
        if (layout == Layout::InsideRecords) {
            QVERIFY(text->contains("\"Mapping\": \"PerCorner\""));
            QVERIFY(text->contains("\"CornerStep\": 4"));
            QVERIFY(text->contains("\"ComponentStep\": 12"));
        } else {
            QVERIFY(text->contains("\"Mapping\": \"Indexed\""));
            QVERIFY(text->contains("\"Count\": 25"));
            QVERIFY(text->contains("\"IndexRec\""));
        }
        ParameterList read;
        QCOMPARE(plc::parseParameterList(*text, QString(), read, &error), int(plc::ReadOk));
        QCOMPARE(read.MeshParamSets, c.list.MeshParamSets);
    }
    // A list without such data names none of the keys.
    Case plain;
    build(plain, Layout::InsideRecords, false);
    VertexParamSet &set = plain.list.MeshParamSets[0].VertexParamSets[0];
    set.TexcoordRecs[0] = AttributeRecord{0x10, 8, 1};
    set.NormalRec = AttributeRecord{0x10, 12, 1};
    const std::optional<QByteArray> text = plc::serializeParameterList(plain.list, plc::PlcWriteOptions());
    QVERIFY(text);
    for (const char *key : {"Mapping", "CornerStep", "ComponentStep", "IndexRec"})
        QVERIFY2(!text->contains(key), key);
}

void TestCornerAttributes::listFileByteIdentical()
{
    // A list with every new key (also a seed of the fuzz targets) reads and
    // writes back byte for byte.
    const QString path = QFINDTESTDATA(QStringLiteral("../data/plc/corner_mapping.plc"));
    QVERIFY(!path.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    ParameterList list;
    QString error;
    QCOMPARE(plc::parseParameterList(text, QFileInfo(path).absolutePath(), list, &error), int(plc::ReadOk));
    const AttributeRecord &normal = *list.MeshParamSets.at(1).VertexParamSets.front().NormalRec;
    QCOMPARE(normal.Mapping, AttributeMapping::Indexed);
    QCOMPARE(normal.IndexRec->DataType, IndexType::UINT8);
    plc::PlcWriteOptions options;
    options.ListFolder = QFileInfo(path).absolutePath();
    const std::optional<QByteArray> again = plc::serializeParameterList(list, options, &error);
    QVERIFY2(again, qPrintable(error));
    QCOMPARE(*again, text);
}

void TestCornerAttributes::listKeysRefused_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("detail");
    QTest::newRow("unknown mapping") << QByteArray("\"PerCorner\"") << QByteArray("\"Sideways\"")
                                     << QStringLiteral("Mapping");
    QTest::newRow("negative corner step") << QByteArray("\"CornerStep\": 4") << QByteArray("\"CornerStep\": -4")
                                          << QStringLiteral("CornerStep");
    QTest::newRow("mapped positions") << QByteArray("\"PositionRec\": {")
                                      << QByteArray("\"PositionRec\": {\"Mapping\": \"PerCorner\", ")
                                      << QStringLiteral("Mapping");
    QTest::newRow("indexed without its index stream")
        << QByteArray("\"Mapping\": \"PerCorner\"") << QByteArray("\"Mapping\": \"Indexed\", \"Count\": 3")
        << QStringLiteral("IndexRec");
}

void TestCornerAttributes::listKeysRefused()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, detail);
    Case c;
    build(c, Layout::InsideRecords, false);
    std::optional<QByteArray> text = plc::serializeParameterList(c.list, plc::PlcWriteOptions());
    QVERIFY(text);
    const int at = text->indexOf(from);
    QVERIFY(at >= 0);
    text->replace(at, from.size(), to);
    ParameterList read;
    QString error;
    QCOMPARE(plc::parseParameterList(*text, QString(), read, &error), int(plc::ReadInvalidParameter));
    QVERIFY2(error.contains(detail), qPrintable(error));
}

void TestCornerAttributes::splitKeepsEqualCornersAndInfluences()
{
    // A quad of two triangles whose corners at vertex 0 carry one UV twice
    // (no copy) and vertex 2 two UVs (one copy); the copy keeps the skin.
    Scene::Mesh mesh;
    mesh.Positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    mesh.FaceVertices = {0, 1, 2, 0, 2, 3};
    mesh.FaceSize = 3;
    Scene::UVSet uv;
    uv.Values = {0, 0, 1, 0, 1, 1, 0, 0, 0.5, 0.5, 0, 1};
    uv.Map.Kind = Scene::Mapping::PerCorner;
    mesh.UVSets = {uv};
    mesh.Normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};  // per vertex
    mesh.Influences = {{2, 7, 0.25}, {2, 8, 0.75}, {0, 7, 1.0}};
    QCOMPARE(Scene::splitCornerAttributes(mesh), std::size_t(5));
    QCOMPARE(mesh.FaceVertices, (std::vector<std::int32_t>{0, 1, 2, 0, 3, 4}));
    QVERIFY(mesh.UVSets[0].Map.perVertex());
    QCOMPARE(mesh.UVSets[0].Values, (std::vector<double>{0, 0, 1, 0, 1, 1, 0.5, 0.5, 0, 1}));
    QCOMPARE(mesh.Positions.size(), std::size_t(15));
    QCOMPARE(mesh.Positions[9], 1.0);  // the copy of vertex 2 at (1, 1, 0)
    QCOMPARE(mesh.Normals.size(), std::size_t(15));
    QCOMPARE(mesh.Influences.size(), std::size_t(5));
    QCOMPARE(mesh.Influences[3].Vertex, 3);
    QCOMPARE(mesh.Influences[3].Bone, 7);
    QCOMPARE(mesh.Influences[4].Weight, 0.75);

    // Indexed values past their array are dropped, never read.
    Scene::Mesh bad = mesh;
    bad.UVSets[0].Map.Kind = Scene::Mapping::Indexed;
    bad.UVSets[0].Map.Indices = {0, 1, 2, 0, 99, 4};
    Scene::splitCornerAttributes(bad);
    QVERIFY(bad.UVSets[0].Values.empty());
}

QTEST_GUILESS_MAIN(TestCornerAttributes)
void TestCornerAttributes::splitGivesEveryCornerItsValues_data()
{
    // A 3 x 3 grid of vertices, eight triangles; the attributes under test
    // per corner or indexed, with seams (corners of one vertex that differ)
    // and shared values, beside per-vertex normals.
    Scene::Mesh grid;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            grid.Positions.insert(grid.Positions.end(), {double(x), double(y), 0});
            grid.Normals.insert(grid.Normals.end(), {0, 0, 1});
        }
    grid.FaceSize = 3;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            const int a = 3 * y + x;
            grid.FaceVertices.insert(grid.FaceVertices.end(), {a, a + 1, a + 4, a, a + 4, a + 3});
        }
    const std::size_t corners = grid.FaceVertices.size();
    // The value of corner c: the same for every corner of a vertex left of
    // the seam column x = 1, two apart for those on it.
    const auto value = [&](std::size_t c, int k) {
        const int v = grid.FaceVertices[c];
        const bool rightFace = (c / 6) % 2 == 1;
        return double(v) + 0.25 * k + (v % 3 == 1 && rightFace ? 10.0 : 0.0);
    };
    QTest::addColumn<Scene::Mesh>("mesh");
    Scene::Mesh uv = grid;
    uv.UVSets.push_back(Scene::UVSet{});
    uv.UVSets[0].Map.Kind = Scene::Mapping::PerCorner;
    for (std::size_t c = 0; c < corners; ++c)
        uv.UVSets[0].Values.insert(uv.UVSets[0].Values.end(), {value(c, 0), value(c, 1)});
    QTest::newRow("a UV set per corner") << uv;
    Scene::Mesh normals = grid;
    normals.NormalsMap.Kind = Scene::Mapping::Indexed;
    normals.Normals.clear();
    for (std::size_t c = 0; c < corners; ++c) {
        // One entry per distinct value, named by its corners.
        normals.NormalsMap.Indices.push_back(static_cast<std::int32_t>(normals.Normals.size() / 3));
        normals.Normals.insert(normals.Normals.end(), {value(c, 0), value(c, 1), value(c, 2)});
    }
    QTest::newRow("normals indexed") << normals;
    Scene::Mesh colors = grid;
    colors.ColorsMap.Kind = Scene::Mapping::PerCorner;
    for (std::size_t c = 0; c < corners; ++c)
        colors.Colors.insert(colors.Colors.end(), {value(c, 0), value(c, 1), value(c, 2), std::nan("")});
    QTest::newRow("colours per corner, alpha NaN") << colors;
    Scene::Mesh both = uv;
    both.ColorsMap = colors.ColorsMap;
    both.Colors = colors.Colors;
    both.Colors[4 * 2] = -1;  // one corner more that differs
    QTest::newRow("a UV set and colours per corner") << both;
}

void TestCornerAttributes::splitGivesEveryCornerItsValues()
{
    // After the split every corner's copy carries the values the corner
    // had, its vertex's position and per-vertex values, and there are as
    // many copies as distinct (vertex, values) pairs.
    QFETCH(Scene::Mesh, mesh);
    const Scene::Mesh before = mesh;
    const auto cornerValues = [](const Scene::Mesh &m, std::size_t c) {
        std::vector<double> out;
        const std::int32_t v = m.FaceVertices[c];
        const auto add = [&](const std::vector<double> &values, const Scene::AttributeMap &map, std::size_t k) {
            if (values.empty())
                return;
            const double *at = values.data() + map.valueOf(c, v) * k;
            out.insert(out.end(), at, at + k);
        };
        add(m.Positions, Scene::AttributeMap(), 3);
        add(m.Normals, m.NormalsMap, 3);
        add(m.Colors, m.ColorsMap, 4);
        for (const Scene::UVSet &set : m.UVSets)
            add(set.Values, set.Map, 2);
        return out;
    };
    std::set<std::pair<std::int32_t, QByteArray>> distinct;
    for (std::size_t c = 0; c < before.FaceVertices.size(); ++c) {
        const std::vector<double> values = cornerValues(before, c);
        distinct.emplace(before.FaceVertices[c],
                         QByteArray(reinterpret_cast<const char *>(values.data()), int(values.size() * 8)));
    }
    const std::size_t copies = Scene::splitCornerAttributes(mesh);
    QCOMPARE(copies, distinct.size());
    QCOMPARE(mesh.vertexCount(), copies);
    QVERIFY(!mesh.hasCornerAttributes());
    for (std::size_t c = 0; c < before.FaceVertices.size(); ++c) {
        const std::vector<double> was = cornerValues(before, c), now = cornerValues(mesh, c);
        QVERIFY2(std::memcmp(was.data(), now.data(), was.size() * 8) == 0 && was.size() == now.size(),
                 qPrintable(QStringLiteral("corner %1").arg(c)));
    }
}

#include "test_corner_attributes.moc"
