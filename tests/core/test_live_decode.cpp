// The live decode of the workspace: the byte runs it reports per attribute
// are the readers' own (their union is the reader's address range) for
// interleaved and separate layouts, both byte orders and relative
// addressing; polygon runs with excess bytes; the fallback to points when
// the check fails; the byte address column of the print listings.
#include "extract/check_param_list.h"
#include "fixtures/byte_fixture.h"
#include "inspect/data_print.h"
#include "inspect/listing_addresses.h"
#include "scene/live_decode.h"

#include <QtTest>

namespace {

constexpr int kFloat = 1;  // DataType of Float for positions and normals

// Byte offsets of vertex 0's position and normal, counted from the base that quadList is given,
// with one stride for both. Interleaved data uses 0, 12, 24; separate data uses 0, 0x60, 12, where
// the positions fill 0x30 bytes and a gap follows before the normals.
struct Layout {
    int posAddress;
    int normalAddress;
    int stride;
};

// Four vertices with positions and normals, two triangles at 0x200.
ParameterList quadList(ByteFixture &f, const Layout &layout, bool relative, int base)
{
    const float positions[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    for (int v = 0; v < 4; ++v) {
        // The bytes go to base plus offset whether or not the list is relative; only the records
        // below differ. Position goes before normal and vertices in ascending order, which decides
        // which value stays when a layout makes the two overlap.
        f.at(base + layout.posAddress + v * layout.stride).f32({positions[v][0], positions[v][1], positions[v][2]});
        f.at(base + layout.normalAddress + v * layout.stride).f32({0, 0, 1});
    }
    // The indices lie clear of the vertex data: the furthest layout used here ends at 0x20 + 0x60
    // + 4 * 12 = 0xB0.
    f.at(0x200).u16({0, 1, 2, 2, 1, 3});
    f.resize(0x240);

    VertexParamSet set;
    set.VertexCount = 4;
    set.IsRelative = relative;
    // A relative set keeps the base here and leaves it out of its records, so both forms name the
    // same bytes: offset 4 with base 0x20 is record address 4 plus 0x20, or plain 0x24.
    set.RelativeAddress = relative ? base : 0;
    set.PositionRec = AttributeRecord{relative ? layout.posAddress : base + layout.posAddress, layout.stride, kFloat};
    set.NormalRec =
        AttributeRecord{relative ? layout.normalAddress : base + layout.normalAddress, layout.stride, kFloat};
    PolygonParamSet polygons;
    polygons.PolygonVertexIndexCount = 6;
    polygons.Address = 0x200;
    polygons.DataType = IndexType::UINT16;
    MeshParamSet mesh;
    mesh.MeshName = QStringLiteral("Mesh");
    mesh.HasNormal = true;
    mesh.VertexParamSets.push_back(set);
    mesh.PolygonParamSets.push_back(polygons);
    // The counts are derived from the vertex and polygon sets, so this has to follow both
    // push_back calls.
    computeDerivedCounts(mesh);
    ParameterList list;
    list.SharedSource = f.path();
    list.MeshParamSets.push_back(mesh);
    return list;
}

// Returns the first entry of the kind, or null when the decode reported none. The pointer leads
// into r.Spans, so r must outlive it.
const AttributeSpans *spansOf(const LiveDecodeResult &r, SpanKind kind)
{
    for (const AttributeSpans &s : r.Spans)
        if (s.Kind == kind)
            return &s;
    return nullptr;
}

}  // namespace

class TestLiveDecode : public QObject {
    Q_OBJECT
private slots:
    void spansAreTheReadersRanges_data();
    void spansAreTheReadersRanges();
    void excessBytesRunsPerCorner();
    void failingCheckFallsBackToPoints();
    void previewTurnsAZUpSource();
    void listingAddresses_data();
    void listingAddresses();
};

void TestLiveDecode::spansAreTheReadersRanges_data()
{
    // Column names and types must match the QFETCH calls of the test, which looks them up by name
    // at run time.
    QTest::addColumn<int>("posAddress");
    QTest::addColumn<int>("normalAddress");
    QTest::addColumn<int>("stride");
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<bool>("relative");
    QTest::newRow("interleaved, little") << 0 << 12 << 24 << false << false;
    QTest::newRow("interleaved, big") << 0 << 12 << 24 << true << false;
    QTest::newRow("separate, little") << 0 << 0x60 << 12 << false << false;
    QTest::newRow("separate, big") << 0 << 0x60 << 12 << true << false;
    // Each 28-byte vertex starts with 4 bytes that belong to neither attribute, so the relative
    // record address is not zero and a reader that dropped it would be noticed.
    QTest::newRow("interleaved, relative") << 4 << 16 << 28 << false << true;
    QTest::newRow("separate, relative, big") << 0 << 0x60 << 12 << true << true;
}

void TestLiveDecode::spansAreTheReadersRanges()
{
    QFETCH(int, posAddress);
    QFETCH(int, normalAddress);
    QFETCH(int, stride);
    QFETCH(bool, bigEndian);
    QFETCH(bool, relative);
    // Not zero, so a start that lost the relative base would be off by 32.
    const int base = 0x20;
    ByteFixture f(bigEndian);
    ParameterList list = quadList(f, {posAddress, normalAddress, stride}, relative, base);
    // quadList leaves the byte order unset; it has to agree with the order the fixture wrote in.
    list.IsBigEndian = bigEndian;

    const LiveDecodeResult r = decodeLive(list, LiveDecodeOptions());
    QVERIFY2(r.FullCheckPassed, qPrintable(r.Message));
    QVERIFY(r.Decoded);
    QCOMPARE(r.Mesh.vertexCount(), std::size_t(4));
    QCOMPARE(r.Mesh.Positions[3 * 3], 1.0);  // decoded in the list's byte order
    QCOMPARE(r.Mesh.Normals[2], 1.0);
    QCOMPARE(r.Mesh.polygonCount(), std::size_t(2));
    // Triangles with one material: one face size, nothing per face.
    QCOMPARE(r.Mesh.FaceSize, 3);
    // The second triangle ends at entry 2 * 3 = 6 of the face vertices, which follows from the
    // face size alone.
    QCOMPARE(r.Mesh.faceEnd(1), std::int64_t(6));
    QVERIFY(r.Mesh.FaceMaterials.empty());
    QCOMPARE(r.Mesh.faceMaterial(1), r.Mesh.UsedMaterials.front());

    // What the readers themselves report, run on their own.
    CMeshExtractor engine;
    // The check and the readers below share this copy, so list stays as decodeLive was given it.
    ParameterList checked = list;
    QString message;
    QVERIFY(checkParamList(engine, checked, message));
    struct Want {
        SpanKind kind;
        qint64 start;
        qint64 stride;
        qint64 count;
        qint64 bytes;
    };
    // Each run is count elements of bytes length, stride apart. In the first row the positions
    // start at 0x20 and the last one ends at 32 + 3 * 24 + 12 = 116.
    const Want wants[] = {
        {SpanKind::Positions, base + posAddress, stride, 4, 12},
        {SpanKind::Normals, base + normalAddress, stride, 4, 12},
        {SpanKind::PolygonIndices, 0x200, 2, 6, 2},
    };
    for (const Want &want : wants) {
        const AttributeSpans *s = spansOf(r, want.kind);
        // QVERIFY leaves the test function on failure, so the null pointer of a missing kind is
        // not followed.
        QVERIFY(s);
        QCOMPARE(s->Runs.size(), std::size_t(1));
        const ReadSpan &run = s->Runs.front();
        QCOMPARE(run.Start, want.start);
        QCOMPARE(run.Stride, want.stride);
        QCOMPARE(run.Count, want.count);
        QCOMPARE(run.Bytes, want.bytes);
        // Only the reader for this kind runs before the engine is asked for its range, because the
        // answer describes that read.
        if (want.kind == SpanKind::Positions)
            QVERIFY(engine.readPositions(checked, 0));
        else if (want.kind == SpanKind::Normals)
            QVERIFY(engine.readNormals(checked, 0));
        else
            QVERIFY(engine.decodePolygons(checked, 0));
        qint64 start = 0, end = 0;
        engine.addressRange(start, end);
        QCOMPARE(run.Start, start);
        QCOMPARE(run.end(), end);
        // The same engine serves all three kinds, so a single span on the second and third pass
        // also shows that spans of an earlier read do not pile up.
        QCOMPARE(engine.readSpans().size(), std::size_t(1));
        QCOMPARE(engine.readSpans().front().Start, run.Start);
    }
}

void TestLiveDecode::excessBytesRunsPerCorner()
{
    // Triangle indices with 1, 2 and 3 excess bytes after corners 0, 1, 2.
    ByteFixture f;
    // No index values are written: the test looks at where the reader reads, not at what it finds.
    f.resize(0x100);
    CMeshExtractor engine;
    ParameterList list;
    list.SharedSource = f.path();
    MeshParamSet mesh;
    VertexParamSet set;
    set.VertexCount = 3;
    set.PositionRec = AttributeRecord{0, 12, kFloat};
    mesh.VertexParamSets.push_back(set);
    PolygonParamSet polygons;
    polygons.PolygonVertexIndexCount = 6;
    polygons.Address = 0x40;
    polygons.DataType = IndexType::UINT16;
    polygons.HasExcessBytes = true;
    polygons.ExcessBytes = {1, 2, 3};
    mesh.PolygonParamSets.push_back(polygons);
    computeDerivedCounts(mesh);
    list.MeshParamSets.push_back(mesh);
    QVERIFY(engine.decodePolygons(list, 0));
    const std::vector<ReadSpan> &runs = engine.readSpans();
    QCOMPARE(runs.size(), std::size_t(3));
    // One triangle takes three 2-byte indices plus 1 + 2 + 3 excess bytes, 12 in all, and that is
    // the stride of every corner's run.
    const qint64 period = 3 * 2 + 6;
    // A corner starts after the indices and excess bytes of the corners before it: 0x40, 0x43 and
    // 0x47.
    QCOMPARE(runs[0].Start, qint64(0x40));
    QCOMPARE(runs[1].Start, qint64(0x40 + 2 + 1));
    QCOMPARE(runs[2].Start, qint64(0x40 + 2 + 1 + 2 + 2));
    for (const ReadSpan &run : runs) {
        QCOMPARE(run.Stride, period);
        // Six indices over three corners leave two per run, one for each triangle.
        QCOMPARE(run.Count, qint64(2));
        QCOMPARE(run.Bytes, qint64(2));
    }
    qint64 start = 0, end = 0;
    engine.addressRange(start, end);
    // The third run's second index lies at 0x47 + 12 = 0x53 and ends at 0x55; the 3 excess bytes
    // behind it are not part of the range.
    QCOMPARE(runs[2].end(), end);  // the last index ends the range
}

void TestLiveDecode::failingCheckFallsBackToPoints()
{
    ByteFixture f;
    ParameterList list = quadList(f, {0, 12, 24}, false, 0x20);
    list.MeshParamSets.front().VertexParamSets.front().NormalRec->Address = 0x10000;  // past the file

    CMeshExtractor engine;
    ParameterList checked = list;
    QString expected;
    // Running the check alone supplies the expected message, so the test does not depend on its
    // wording.
    QVERIFY(!checkParamList(engine, checked, expected));

    const LiveDecodeResult r = decodeLive(list, LiveDecodeOptions());
    QVERIFY(!r.FullCheckPassed);
    QCOMPARE(r.Message, expected);
    QVERIFY(r.Decoded);  // the positions alone
    QCOMPARE(r.Mesh.vertexCount(), std::size_t(4));
    // The polygons are valid in this list, yet the fallback leaves them out along with the
    // normals.
    QCOMPARE(r.Mesh.polygonCount(), std::size_t(0));
    QVERIFY(spansOf(r, SpanKind::Positions));
    QVERIFY(!spansOf(r, SpanKind::Normals));

    // Cancelled before anything is read.
    const LiveDecodeResult c = decodeLive(list, LiveDecodeOptions(), [] { return true; });
    // The callback returns true from its first call. This list would otherwise fall back to
    // points, so a cancel has to stop that path too.
    QVERIFY(c.Cancelled);
    QVERIFY(!c.Decoded);
}

void TestLiveDecode::previewTurnsAZUpSource()
{
    // The preview shows what the exports write: a Z-up source turned Y up,
    // normals with it, the faces as stored (a rotation keeps the winding);
    // a stated unit leaves the preview's numbers alone.
    ByteFixture f;
    ParameterList list = quadList(f, Layout{0x00, 0x40, 12}, false, 0);
    // The turn maps (x, y, z) to (x, z, -y): vertex 2 goes from (0, 1, 0) to (0, 0, -1), and the
    // normal (0, 0, 1) becomes (0, 1, 0).
    list.UpAxis = SourceUpAxis::Z;
    list.Unit = SourceUnit::Inch;
    const LiveDecodeResult r = decodeLive(list, LiveDecodeOptions());
    QVERIFY(r.Decoded && r.FullCheckPassed);
    // Exact comparison works because the turn only swaps and negates; a -0.0 from negating y = 0
    // equals 0.
    QCOMPARE(r.Mesh.Positions, (std::vector<double>{0, 0, 0, 1, 0, 0, 0, 0, -1, 1, 0, -1}));
    for (std::size_t v = 0; v < 4; ++v)
        QCOMPARE((std::vector<double>(r.Mesh.Normals.begin() + 3 * v, r.Mesh.Normals.begin() + 3 * v + 3)),
                 (std::vector<double>{0, 1, 0}));
    QCOMPARE(r.Mesh.FaceVertices, (std::vector<std::int32_t>{0, 1, 2, 2, 1, 3}));
}

void TestLiveDecode::listingAddresses_data()
{
    QTest::addColumn<int>("stride");
    QTest::addColumn<bool>("relative");
    // With stride 12 and the normal offset 12 used below, vertex v's normal shares its bytes with
    // the position of vertex v + 1. quadList writes that position later, so all four positions
    // survive, and this test prints no normals.
    QTest::newRow("separate") << 12 << false;
    QTest::newRow("interleaved, relative") << 24 << true;
}

void TestLiveDecode::listingAddresses()
{
    QFETCH(int, stride);
    QFETCH(bool, relative);
    ByteFixture f;
    ParameterList list = quadList(f, {0, 12, stride}, relative, 0x20);
    std::optional<ParameterList> context = printContextFromStoredMesh(list, 0, PrintAttribute::Positions);
    QVERIFY(context);
    // Each print gets its own context, so the second cannot be affected by anything the first
    // changes in it.
    ParameterList plainContext = *context;
    CMeshExtractor engine;
    PrintOptions options;
    const PrintResult plain = runPrint(engine, plainContext, PrintAttribute::Positions, options);
    // The only option that differs between the two prints, so any difference in the text comes
    // from the address column.
    options.byteAddresses = true;
    const PrintResult addressed = runPrint(engine, *context, PrintAttribute::Positions, options);
    QVERIFY(plain.ok && addressed.ok);
    const QStringList plainLines = plain.listing.split(QLatin1Char('\n'));
    const QStringList lines = addressed.listing.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), plainLines.size());
    for (int v = 0; v < 4; ++v) {
        const qint64 offset = 0x20 + qint64(v) * stride;  // where vertex v's x lies
        // The prefix is eight zero-padded hex digits and two spaces, upper-cased before the plain
        // line is appended, so that line is compared unchanged. Vertex 1 gives 0000002C with
        // stride 12 and 00000038 with stride 24.
        QCOMPARE(lines[v], QStringLiteral("%1  ").arg(offset, 8, 16, QLatin1Char('0')).toUpper() + plainLines[v]);
    }

    // The polygon print: each line the address of its polygon's first index.
    std::optional<ParameterList> polygonContext = printContextFromStoredMesh(list, 0, PrintAttribute::PolygonIndices);
    QVERIFY(polygonContext);
    const PrintResult polygons = runPrint(engine, *polygonContext, PrintAttribute::PolygonIndices, options);
    QVERIFY(polygons.ok);
    // Byte addresses are still switched on in options. Polygon 1 starts three 2-byte indices after
    // polygon 0, at 0x206.
    QVERIFY(polygons.listing.startsWith(QStringLiteral("00000200  0:")));
    QVERIFY(polygons.listing.section(QLatin1Char('\n'), 1, 1).startsWith(QStringLiteral("00000206  1:")));
}

// Runs the tests on a QCoreApplication, with no display needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestLiveDecode)
#include "test_live_decode.moc"
