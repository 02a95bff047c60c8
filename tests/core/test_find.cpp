// The layout finder on synthetic files: meshes in many vertex layouts and
// index encodings, in both byte orders, between noise, text, float tables
// that are no meshes and runs of zeros. The true position stream and the true
// index stream must rank first and the first mesh suggestion must pair them.
#include "find/layout_finder.h"
#include "fixtures/mesh_fixture.h"

#include <QtTest>

#include <atomic>

using namespace meshfix;

namespace {

// Shapes makeMesh can build. The two DrawOrder shapes are renumbered by drawOrder, so their rows
// in the data table pair them with list encodings; the strips the fixture writes follow the grid
// order of the other shapes.
enum class Shape { Sphere, Torus, Grid, SmallSphere, DrawOrderTorus, DrawOrderGrid };
// What fills the file before, between and after the two streams. writeSurroundings turns each
// value into three different pieces, one per place.
enum class Around { NoiseTextTables, ZerosRamp, TextZeros, NoiseOnly };

// One data row of ranksTrueStreamsFirst: the file to build and, at the same time, the answer
// expected of the finder. The rows fill it by position, so a new field in the middle shifts the
// values of the existing rows.
struct Row {
    Shape shape;
    VertexLayout vertices;
    IndexLayout indices;
    bool bigEndian;
    Around around;
    bool separateNormals;  // a normal stream right after the positions
    bool indicesFirst;
};

// The vertices numbered in the order the triangles first use them, the
// triangles left in their order: what most exporters write. The order
// jumps wherever the walk does (at the seams, whose vertices the grid
// duplicates, and from row to row).
Mesh faceOrderWalk(const Mesh &mesh)
{
    // New number of each old vertex, with -1 for one not met yet. The 64-bit signed type holds
    // that mark beside the whole range of a 32-bit index.
    std::vector<std::int64_t> number(mesh.positions.size(), -1);
    // Attributes are read from mesh and written to this copy. Moving them within one array would
    // overwrite vertices that a later triangle still has to fetch.
    Mesh out = mesh;
    std::uint32_t next = 0;
    for (auto &t : out.triangles)
        for (auto &v : t) {
            // First use hands out the next free number and copies the vertex there. Triangles (5,
            // 2, 7) and (2, 7, 9) give 5 to 0, 2 to 1, 7 to 2 and 9 to 3, and become (0, 1, 2) and
            // (1, 2, 3).
            if (number[v] < 0) {
                number[v] = next;
                out.positions[next] = mesh.positions[v];
                out.normals[next] = mesh.normals[v];
                out.uvs[next] = mesh.uvs[v];
                ++next;
            }
            // Last in the step, because v is the old number until here and indexes number and the
            // attributes of mesh above.
            v = std::uint32_t(number[v]);
        }
    return out;
}

// The mesh as a drawing optimiser leaves it: triangles in patches of the
// surface, the patches in a random order, and the vertices numbered by
// their first use. Neighbours in the file are mostly neighbours on the
// surface, but nothing runs in rows any more.
Mesh drawOrder(Mesh mesh)
{
    // The bounding box starts inside out, so the first position replaces both bounds on all three
    // axes.
    std::array<double, 3> lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
    for (const auto &p : mesh.positions)
        for (int c = 0; c < 3; ++c) {
            lo[std::size_t(c)] = std::min(lo[std::size_t(c)], p[std::size_t(c)]);
            hi[std::size_t(c)] = std::max(hi[std::size_t(c)], p[std::size_t(c)]);
        }
    // Four cells along each axis, 4 * 4 * 4 = 64 patches over the bounding box.
    constexpr int kCells = 4;
    // Cell of a triangle, from the mean of its three corners. The cells along x, y and z are read
    // as digits of a number in base kCells: (1, 0, 3) gives (1 * 4 + 0) * 4 + 3 = 19, so results
    // run from 0 to 63 and fit rank.
    const auto cellOf = [&](const std::array<std::uint32_t, 3> &t) {
        int cell = 0;
        for (int c = 0; c < 3; ++c) {
            double centre = 0;
            for (const std::uint32_t v : t)
                centre += mesh.positions[v][std::size_t(c)] / 3;
            const double span = hi[std::size_t(c)] - lo[std::size_t(c)];
            // A centre on the upper bound gives exactly kCells, one too many, and is clamped to
            // the last cell. An axis without extent has span 0 and goes to cell 0 instead of
            // dividing by zero.
            const int k = span > 0 ? std::min(kCells - 1, int((centre - lo[std::size_t(c)]) / span * kCells)) : 0;
            cell = cell * kCells + k;
        }
        return cell;
    };
    // rank[cell] is the place of that cell in the new order of patches: first the identity, then a
    // permutation, so no two cells share a rank and no two patches get mixed.
    std::vector<int> rank(kCells * kCells * kCells);
    for (std::size_t i = 0; i < rank.size(); ++i)
        rank[i] = int(i);
    // The fixed seed gives the same order of patches on each run, so a failing row can be
    // repeated.
    std::shuffle(rank.begin(), rank.end(), std::mt19937(99));
    // Stable, so triangles of one patch keep their order among themselves and stay close to their
    // neighbours. The comparison reads positions, which the sort leaves alone; sorting just moves
    // the triangles, and the vertices are renumbered afterwards.
    std::stable_sort(mesh.triangles.begin(), mesh.triangles.end(),
                     [&](const auto &a, const auto &b) { return rank[std::size_t(cellOf(a))] < rank[std::size_t(cellOf(b))]; });
    // Vertices no triangle uses (none in these meshes) would keep their place.
    return faceOrderWalk(mesh);
}

// The generator arguments are constants, so a shape is the same mesh on each call. Sizes and
// centres differ between most shapes, which keeps the coordinates from being symmetric about the
// origin.
Mesh makeMesh(Shape shape)
{
    switch (shape) {
    case Shape::Sphere: return sphere(12, 16, 2.5, {0.5, 1.0, -0.75});
    case Shape::Torus: return torus(10, 18, 3.0, 1.0, {1.0, 0.0, 2.0});
    case Shape::Grid: return wavyGrid(9, 14, 0.5, {-3.0, 0.25, -2.0});
    case Shape::SmallSphere: return sphere(8, 10, 1.75, {0.25, -0.5, 0.5});
    case Shape::DrawOrderTorus: return drawOrder(torus(12, 20, 2.0, 0.75, {-1.0, 0.5, 0.0}));
    case Shape::DrawOrderGrid: return drawOrder(wavyGrid(11, 9, 0.4, {0.5, -1.0, 1.5}));
    }
    // Reached just for a value outside the enum; gives a mesh without vertices or triangles.
    return {};
}

// Where build put the streams, in bytes from the start of the file, and how many elements they
// hold. The checks compare the finder's result with these numbers.
struct Built {
    QString path;
    qint64 vertexAddress = 0;
    qint64 indexAddress = 0;
    qint64 indexCount = 0;
    int vertexCount = 0;
};

// Writes the filler for one place in the file and returns the offset where the next piece begins.
// Part 0 lies before the first stream, 1 between the two and 2 after the last. The generator comes
// by reference, so later pieces continue its sequence instead of repeating the same noise.
qint64 writeSurroundings(ByteFixture &f, qint64 at, Around around, int part, std::mt19937 &random)
{
    switch (around) {
    case Around::NoiseTextTables:
        // Noise, then text, then a table of floats that is no mesh, so the first stream follows
        // directly on floats a reader could take for more vertices.
        if (part == 0) {
            at = writeNoise(f, at, 1500, random);
            at = writeText(f, at, 700);
            return writeFloatTable(f, at, 600, random);
        }
        // In nested calls the inner one is written first and its end is the start of the outer
        // one: here noise, then the ramp.
        if (part == 1)
            return writeRamp(f, writeNoise(f, at, 333, random), 400);
        return writeNoise(f, at, 900, random);
    case Around::ZerosRamp:
        // The ramp comes first and the zeros after it, so the stream that follows borders on
        // zeros, which also read as valid floats and indices.
        if (part == 0)
            return writeZeros(f, writeRamp(f, at, 500), 1024);
        if (part == 1)
            return writeZeros(f, at, 256);
        // Zeros directly after the last stream and a float table beyond them: the stream has to
        // end at its true count although the next bytes still decode as small numbers.
        return writeFloatTable(f, writeZeros(f, at, 512), 300, random);
    case Around::TextZeros:
        if (part == 0)
            return writeText(f, at, 2048);
        if (part == 1)
            return writeText(f, writeZeros(f, at, 64), 500);
        return writeZeros(f, at, 300);
    case Around::NoiseOnly:
        // Both lengths are odd. The first stream of such a file therefore begins at an odd
        // address, and a finder that tried aligned addresses alone would miss it.
        return writeNoise(f, at, part == 1 ? 517 : 2049, random);
    }
    return at;
}

// Writes one file for a row: filler, first stream, filler, second stream, filler. The offset at
// runs through all the steps, and each writer starts where the one before it stopped.
Built build(ByteFixture &f, const Row &row)
{
    // A fixed seed, so the noise of a row is the same on each run and on repeated calls.
    std::mt19937 random(1234);
    const Mesh mesh = makeMesh(row.shape);
    Built b;
    b.vertexCount = mesh.vertexCount();
    qint64 at = writeSurroundings(f, 0, row.around, 0, random);
    // The two lambdas share at and b by reference, so they can run in either order. Each notes the
    // address before it writes, since at has moved past the stream afterwards.
    const auto vertices = [&] {
        b.vertexAddress = at;
        at = writeVertices(f, at, mesh, row.vertices);
        // The normals are written by the position writer: a copy of the mesh gets its normals as
        // positions, and a plain float layout of stride 12 puts out three floats per vertex. The
        // array follows the positions without a gap and has the same count.
        if (row.separateNormals) {
            VertexLayout normals;
            normals.positionType = ElementType::Float;
            normals.stride = 12;
            Mesh n = mesh;
            n.positions = mesh.normals;
            at = writeVertices(f, at, n, normals);
        }
    };
    // writeIndices returns the number of indices and moves at past them through its last argument.
    // That count is kept because strips and restarts make it differ from three per triangle.
    const auto indices = [&] {
        b.indexAddress = at;
        b.indexCount = writeIndices(f, at, mesh, row.indices, &at);
    };
    // The order of the streams in the file is part of the row, so the finder cannot rely on
    // vertices coming before their indices.
    if (row.indicesFirst) {
        indices();
        at = writeSurroundings(f, at, row.around, 1, random);
        vertices();
    } else {
        vertices();
        at = writeSurroundings(f, at, row.around, 1, random);
        indices();
    }
    // The end offset is dropped since nothing is written after this piece.
    writeSurroundings(f, at, row.around, 2, random);
    b.path = f.path();
    return b;
}

// Text for failure messages: the first four vertex streams, four index streams and three mesh
// suggestions, with their rank in front. A failed check then shows what took the place of the true
// stream.
QString describe(const find::FindResult &r)
{
    QString text;
    // The limit is the smaller of four and the list's length, so a short or empty list prints
    // fewer lines instead of reading past its end.
    for (std::size_t i = 0; i < std::min<std::size_t>(4, r.vertexStreams.size()); ++i) {
        const auto &v = r.vertexStreams[i];
        text += QStringLiteral("\n  V%1 @%2 s%3 %4 n%5 score %6")
                    .arg(i).arg(v.address).arg(v.stride).arg(elementTypeName(v.type)).arg(v.count).arg(v.score);
    }
    // Of the three excess byte counts the one after each triangle is printed as pad. A negative
    // countField means that no count was found and adds nothing to the line.
    for (std::size_t i = 0; i < std::min<std::size_t>(4, r.indexStreams.size()); ++i) {
        const auto &s = r.indexStreams[i];
        text += QStringLiteral("\n  I%1 @%2 %3 %4 pad%5 n%6 max%7 score %8%9")
                    .arg(i).arg(s.address).arg(indexTypeNames().value(int(s.type)))
                    .arg(polygonEncodingNames().value(int(s.encoding))).arg(s.excessBytes[2]).arg(s.indexCount)
                    .arg(s.maxIndex).arg(s.score)
                    .arg(s.countField < 0 ? QString()
                                          : QStringLiteral(" count field @%1%2")
                                                .arg(s.countField)
                                                .arg(s.countVariant ? QStringLiteral(" (cut there)") : QString()));
    }
    for (std::size_t i = 0; i < std::min<std::size_t>(3, r.meshes.size()); ++i)
        text += QStringLiteral("\n  M%1 v%2 i%3 score %4")
                    .arg(i).arg(r.meshes[i].vertexStream).arg(r.meshes[i].indexStream).arg(r.meshes[i].score);
    return text;
}

// The stride is given and not summed from the extras, so a record may end in unused bytes: shorts
// (6), a half uv (4) and a colour (4) make 14 bytes in a stride of 16.
VertexLayout layout(ElementType type, int stride, std::vector<Extra> extras)
{
    VertexLayout l;
    l.positionType = type;
    l.stride = stride;
    l.extras = std::move(extras);
    return l;
}

}  // namespace

// QTest::addColumn and QFETCH carry values in QVariant-like storage and need the types declared to
// Qt's meta-type system. The macro has to stand at global scope, outside the namespace that holds
// Row.
Q_DECLARE_METATYPE(Row)
Q_DECLARE_METATYPE(IndexLayout)

// Layouts the finder does not rank right yet: each set lists the rows whose
// check is an expected failure, so that a fix shows as an unexpected pass.
static const QSet<QString> kKnownIndexGaps = {};
// Entries here and in the two sibling sets are compared with the current data tag, so they must
// repeat a row's name exactly.
static const QSet<QString> kKnownMeshGaps = {};
static const QSet<QString> kKnownVertexGaps = {};

// QtTest runs the private slots in order of declaration and calls a slot with the suffix _data
// first to fill the table of its namesake. The slots keep no members; each builds its own input,
// so one can run alone. The read hook in sourceChangedWhileRead is the one setting that outlives a
// call unless it is reset.
class TestFind : public QObject {
    Q_OBJECT
private slots:
    void ranksTrueStreamsFirst_data();
    void ranksTrueStreamsFirst();
    void indexBuffersOneAfterAnother_data();
    void indexBuffersOneAfterAnother();
    void chunksAndThreadsDoNotChangeTheResult();
    void rangeLimitsTheScan();
    void otherAttributesInTheStride();
    void refusesBadInput();
    void findsWhatExportersWrite_data();
    void findsWhatExportersWrite();
    void findsAttributesBesideTheStream_data();
    void findsAttributesBesideTheStream();
    void sourceChangedWhileRead_data();
    void sourceChangedWhileRead();
    void sparseFileHolesCostNothing();
    void survivesHostileBytes();
    void cancelStopsTheScan();
    void reportsInTheCommandForm();
};

// Pairs vertex layouts with index encodings, byte orders and surroundings so that each value turns
// up in several rows without testing the full product of them.
void TestFind::ranksTrueStreamsFirst_data()
{
    // A single column holds the whole case, and the row names serve as tags for the sets of known
    // gaps.
    QTest::addColumn<Row>("row");
    using E = ElementType;
    const IndexLayout u16{IndexType::UINT16, Encoding::List, 0};
    const IndexLayout i32{IndexType::INT32, Encoding::List, 0};
    const IndexLayout u8{IndexType::UINT8, Encoding::List, 0};
    // A padded triangle is three indices and then the padding: 3 * 2 + 2 = 8 bytes here, and 3 * 4
    // + 4 = 16 bytes for the INT32 variant.
    const IndexLayout u16pad{IndexType::UINT16, Encoding::PaddedList, 2};
    const IndexLayout i32pad{IndexType::INT32, Encoding::PaddedList, 4};
    const IndexLayout u16restart{IndexType::UINT16, Encoding::StripRestart, 0};
    const IndexLayout i32restart{IndexType::INT32, Encoding::StripRestart, 0};
    const IndexLayout u16strip{IndexType::UINT16, Encoding::Strip, 0};

    // The one row with separate normals: positions and normals are then two float arrays of stride
    // 12 and equal count side by side, and the positions have to win.
    QTest::newRow("float tight, separate normal stream, UINT16 list")
        << Row{Shape::Sphere, layout(E::Float, 12, {}), u16, false, Around::NoiseTextTables, true, false};
    QTest::newRow("float stride 20 (uv), INT32 list, big-endian")
        << Row{Shape::Torus, layout(E::Float, 20, {Extra::UvFloat}), i32, true, Around::ZerosRamp, false, false};
    // The last flag puts the indices before the vertices.
    QTest::newRow("float stride 24 (normal), UINT16 padded triangles")
        << Row{Shape::Grid, layout(E::Float, 24, {Extra::Normal}), u16pad, false, Around::TextZeros, false, true};
    QTest::newRow("float stride 28 (normal, colour), UINT16 strip with restarts")
        << Row{Shape::Grid, layout(E::Float, 28, {Extra::Normal, Extra::ColorBytes}), u16restart, false,
               Around::NoiseTextTables, false, false};
    QTest::newRow("float stride 32 (normal, uv), INT32 padded triangles, big-endian")
        << Row{Shape::Sphere, layout(E::Float, 32, {Extra::Normal, Extra::UvFloat}), i32pad, true,
               Around::NoiseOnly, false, false};
    // A strip without restarts is a single run of indices, so the result must report a strip and
    // leave its restart flag unset.
    QTest::newRow("float stride 36 (normal, uv, colour), UINT16 strip without restarts")
        << Row{Shape::Torus, layout(E::Float, 36, {Extra::Normal, Extra::UvFloat, Extra::ColorBytes}), u16strip,
               false, Around::ZerosRamp, false, false};
    QTest::newRow("float stride 48 (normal, uv, weights), INT32 strip with restarts")
        << Row{Shape::Sphere, layout(E::Float, 48, {Extra::Normal, Extra::UvFloat, Extra::Weights4}), i32restart,
               false, Around::TextZeros, false, false};
    // The widest record here. The finder has to settle on 64 and not on a part of it, although
    // floats fill most of the record.
    QTest::newRow("float stride 64 (normal, uv, weights, colour, padding), UINT16 list, big-endian")
        << Row{Shape::Torus,
               layout(E::Float, 64,
                      {Extra::Normal, Extra::UvFloat, Extra::Weights4, Extra::ColorBytes, Extra::Pad4, Extra::Pad4}),
               u16, true, Around::NoiseTextTables, false, true};
    // Positions of 2-byte elements take 6 bytes per vertex, the smallest stride in this table.
    QTest::newRow("half-float tight, UINT16 list")
        << Row{Shape::Sphere, layout(E::HalfFloat, 6, {}), u16, false, Around::NoiseTextTables, false, false};
    QTest::newRow("half-float stride 12 (half uv), UINT16 strip with restarts, big-endian")
        << Row{Shape::Grid, layout(E::HalfFloat, 12, {Extra::UvHalf}), u16restart, true, Around::ZerosRamp, false,
               false};
    QTest::newRow("short tight, INT32 list")
        << Row{Shape::Torus, layout(E::Short, 6, {}), i32, false, Around::TextZeros, false, false};
    QTest::newRow("short stride 16 (half uv, colour), UINT16 padded triangles, big-endian")
        << Row{Shape::Sphere, layout(E::Short, 16, {Extra::UvHalf, Extra::ColorBytes}), u16pad, true,
               Around::NoiseOnly, false, false};
    // From here three rows use vertices numbered by first use over shuffled patches, which removes
    // the regular rows of a grid from the order of both streams.
    QTest::newRow("float stride 20 (uv), vertices in draw order, UINT16 list")
        << Row{Shape::DrawOrderTorus, layout(E::Float, 20, {Extra::UvFloat}), u16, false, Around::NoiseTextTables,
               false, false};
    QTest::newRow("float stride 32 (normal, uv), vertices in draw order, INT32 list, big-endian")
        << Row{Shape::DrawOrderTorus, layout(E::Float, 32, {Extra::Normal, Extra::UvFloat}), i32, true,
               Around::ZerosRamp, false, false};
    QTest::newRow("half-float stride 12 (half uv), vertices in draw order, UINT16 padded triangles")
        << Row{Shape::DrawOrderGrid, layout(E::HalfFloat, 12, {Extra::UvHalf}), u16pad, false, Around::TextZeros,
               false, true};
    // A byte can name the vertices 0 to 255 and no more, which is why this row uses the small
    // sphere.
    QTest::newRow("float stride 40 (normal, uv, colour, padding), UINT8 list")
        << Row{Shape::SmallSphere,
               layout(E::Float, 40, {Extra::Normal, Extra::UvFloat, Extra::ColorBytes, Extra::Pad4}), u8, false,
               Around::ZerosRamp, false, false};
}

// Builds the row's file, runs the finder and compares its first answers with what build recorded.
// The index stream, the pair and the rank of the positions are checked apart, so a failure tells
// which step went wrong.
void TestFind::ranksTrueStreamsFirst()
{
    QFETCH(Row, row);
    // The fixture gets its byte order at construction, before build writes the first value.
    ByteFixture f(row.bigEndian);
    const Built b = build(f, row);
    find::FindOptions options;
    // The finder is told the byte order of the file; it is not asked to detect it here.
    options.bigEndian = row.bigEndian;
    options.threads = 4;
    const find::FindResult r = find::findLayout(b.path, options);
    QVERIFY2(r.ok, qPrintable(r.error));
    const QString found = describe(r);
    // Has to come before the calls of front() below, which are undefined on an empty list.
    QVERIFY2(!r.vertexStreams.empty() && !r.indexStreams.empty() && !r.meshes.empty(), qPrintable(found));

    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    // The best index stream, since the lists are in order of rank.
    const find::IndexStream &s = r.indexStreams.front();
    // Both strip encodings are reported as a triangle strip. What separates them is the restart
    // flag, which is compared on its own.
    const bool strip = row.indices.encoding == Encoding::Strip || row.indices.encoding == Encoding::StripRestart;
    // QEXPECT_FAIL applies to the next check alone. Continue lets the test go on after it, so the
    // later checks still run for a row with a known gap.
    if (kKnownIndexGaps.contains(tag))
        QEXPECT_FAIL("", "the true index stream is not yet ranked first for this layout", Continue);
    // Address, type, count, encoding, padding and restart must all match. Excess bytes are
    // expected after a triangle at most, in the third slot. The largest index must be the vertex
    // count minus one, because the meshes use their last vertex: a read that runs into foreign
    // bytes or stops early tends to miss it.
    QVERIFY2(s.address == b.indexAddress && s.type == row.indices.type && s.indexCount == b.indexCount &&
                 s.encoding == (strip ? PolygonEncoding::TriangleStrip : PolygonEncoding::Triangle) &&
                 s.excessBytes[2] == (row.indices.encoding == Encoding::PaddedList ? row.indices.padding : 0) &&
                 s.excessBytes[0] == 0 && s.excessBytes[1] == 0 &&
                 s.restart == (row.indices.encoding == Encoding::StripRestart) && s.maxIndex == b.vertexCount - 1,
             qPrintable(QStringLiteral("expected I @%1 n%2").arg(b.indexAddress).arg(b.indexCount) + found));

    // The first mesh suggestion pairs the true streams.
    const find::MeshSuggestion &m = r.meshes.front();
    if (kKnownMeshGaps.contains(tag))
        QEXPECT_FAIL("", "the first mesh suggestion does not yet pair the true streams for this layout", Continue);
    // A suggestion stores places in the lists of streams, so it has to be resolved before an
    // address can be compared.
    const find::VertexStream &mv = r.vertexStreams[std::size_t(m.vertexStream)];
    // The index side is checked by rank, which the check above ties to the true stream. The vertex
    // side is checked by address, so this can pass even when the position stream is not first in
    // its own list.
    QVERIFY2(m.indexStream == 0 && mv.address == b.vertexAddress && mv.stride == row.vertices.stride &&
                 mv.type == row.vertices.positionType && mv.count == b.vertexCount,
             qPrintable(QStringLiteral("expected V @%1 s%2 n%3").arg(b.vertexAddress).arg(row.vertices.stride)
                            .arg(b.vertexCount) + found));

    // An array of as many normals right after the positions is named as
    // evidence on the positions' card.
    if (row.separateNormals)
        QVERIFY2(std::any_of(mv.card.begin(), mv.card.end(),
                             [](const find::ScoreTerm &t) { return QByteArray(t.term) == "attribute array"; }),
                 qPrintable(find::scoreCardText(mv.card)));

    // And the true position stream ranks first among the vertex streams.
    const bool first = mv.address == b.vertexAddress && m.vertexStream == 0;
    if (kKnownVertexGaps.contains(tag))
        QEXPECT_FAIL("", "the true position stream is outranked by another reading of nearby bytes", Continue);
    // Both the address and rank 0 are needed: the suggestion must use the first vertex stream, and
    // that stream must be the true one.
    QVERIFY(first);
}

// Cases for index buffers that follow one another closely. The encodings of the first and of the
// later buffers are separate columns, since the border looks different when a strip ends than when
// a list does.
void TestFind::indexBuffersOneAfterAnother_data()
{
    QTest::addColumn<IndexLayout>("first");
    QTest::addColumn<IndexLayout>("others");
    QTest::addColumn<int>("padding");  // bytes of zeros after each index buffer
    // The later meshes' vertices numbered in drawing order (by first use),
    // as most exporters leave them; the fixture's strips need the grid order.
    QTest::addColumn<bool>("drawOrder");
    // Three at most, the number of meshes the test prepares.
    QTest::addColumn<int>("meshCount");
    const IndexLayout list{IndexType::UINT16, Encoding::List, 0};
    const IndexLayout strip{IndexType::UINT16, Encoding::Strip, 0};
    const IndexLayout restart{IndexType::UINT16, Encoding::StripRestart, 0};
    // Ten zero bytes read as five UINT16 indices of value 0, which are valid for both neighbours.
    // The first stream must not take them in, and the second must not start early.
    QTest::newRow("strip with restarts, then a list") << restart << list << 10 << false << 2;
    QTest::newRow("strip, then a strip") << strip << strip << 8 << false << 2;
    QTest::newRow("list, then a list") << list << list << 6 << false << 2;
    QTest::newRow("list, then a strip with restarts") << list << restart << 16 << false << 2;
    // Without padding the next buffer starts at the byte where the last one ends, so no bytes mark
    // the border and it has to be found from the index values.
    QTest::newRow("list, then a list, nothing between") << list << list << 0 << true << 2;
    QTest::newRow("strip, then a list, nothing between") << strip << list << 0 << true << 2;
    QTest::newRow("strip with restarts, then a list, nothing between") << restart << list << 0 << true << 2;
    // With three buffers the middle one has foreign indices on both sides.
    QTest::newRow("three lists, nothing between") << list << list << 0 << true << 3;
}

// Builds the file from vertex buffers, text and index buffers, then looks up each mesh's index
// stream and the best suggestion that uses it. The order among the true streams is left open.
void TestFind::indexBuffersOneAfterAnother()
{
    // Meshes each indexing their own vertices from 0: the vertex buffers one
    // after another, then the index buffers, with a little cleared memory or
    // nothing between them. One index stream per mesh, each paired with its
    // own vertices.
    QFETCH(IndexLayout, first);
    QFETCH(IndexLayout, others);
    QFETCH(int, padding);
    QFETCH(bool, drawOrder);
    QFETCH(int, meshCount);
    ByteFixture f;
    // A fixed seed for the noise at both ends of the file.
    std::mt19937 random(11);
    qint64 at = writeNoise(f, 0, 700, random);
    std::vector<Mesh> meshes = {torus(10, 18, 3.0, 1.0, {1.0, 0.0, 2.0}), sphere(12, 16, 2.5, {0.5, 1.0, -0.75}),
                                wavyGrid(9, 14, 0.5, {-3.0, 0.25, -2.0})};
    // Cuts the list of three to the number the row asks for, keeping the order. The first mesh is
    // the torus in each case.
    meshes.resize(std::size_t(meshCount));
    // Starts at the second mesh because the first may be written as a strip, which needs the grid
    // order. The leading :: picks the function, as the fetched bool of the same name hides it
    // here.
    if (drawOrder)
        for (std::size_t m = 1; m < meshes.size(); ++m)
            meshes[m] = ::drawOrder(meshes[m]);
    // Parallel lists, one entry per mesh: the true addresses and index counts.
    std::vector<qint64> vertexAt, indexAt, indexCount;
    // All vertex buffers come first, without gaps and with the same stride of 24, so the border
    // between two of them shows in neither the stride nor a separator.
    for (const Mesh &mesh : meshes) {
        vertexAt.push_back(at);
        at = writeVertices(f, at, mesh, layout(ElementType::Float, 24, {Extra::Normal}));
    }
    at = writeText(f, at, 300);
    // The first mesh takes the encoding of the first column and the rest that of the second. A
    // padding of 0 writes no zeros and leaves the next buffer directly behind.
    for (std::size_t m = 0; m < meshes.size(); ++m) {
        indexAt.push_back(at);
        indexCount.push_back(writeIndices(f, at, meshes[m], m == 0 ? first : others, &at));
        at = writeZeros(f, at, padding);
    }
    writeNoise(f, at, 500, random);

    find::FindOptions options;
    options.threads = 4;
    const find::FindResult r = find::findLayout(f.path(), options);
    QVERIFY2(r.ok, qPrintable(r.error));
    const QString found = describe(r);
    for (std::size_t m = 0; m < meshes.size(); ++m) {
        // The true stream is one of the first index streams...
        int j = -1;
        // Searches as many places as there are meshes, or fewer if the finder returned fewer
        // streams. The address and the count must both match, so two buffers read as one long
        // stream do not pass.
        for (int k = 0; k < std::min(meshCount, int(r.indexStreams.size())); ++k)
            if (r.indexStreams[std::size_t(k)].address == indexAt[m] &&
                r.indexStreams[std::size_t(k)].indexCount == indexCount[m])
                j = k;
        // Must pass before j is used as an index; -1 means that no stream in the window matched.
        QVERIFY2(j >= 0, qPrintable(QStringLiteral("mesh %1: expected I @%2 n%3").arg(m).arg(indexAt[m])
                                        .arg(indexCount[m]) + found));
        // The indices of each mesh begin again at 0, so the largest one is that mesh's own vertex
        // count minus one. A larger value would show that indices of a neighbour were taken in.
        QCOMPARE(r.indexStreams[std::size_t(j)].maxIndex, qint64(meshes[m].vertexCount() - 1));
        // ...and its best mesh suggestion reads its own vertices.
        const auto best = std::find_if(r.meshes.begin(), r.meshes.end(),
                                       [&](const find::MeshSuggestion &s) { return s.indexStream == j; });
        // The search ran from the front of the ranked list, so best is the highest suggestion for
        // this index stream. The last check then wants it among the first meshCount places: with
        // two meshes, both pairings must fill places 0 and 1.
        QVERIFY2(best != r.meshes.end(), qPrintable(found));
        // All meshes index from 0, so a foreign vertex buffer with enough vertices would fit by
        // range as well. Comparing the address shows that the finder chose the mesh's own buffer.
        const find::VertexStream &v = r.vertexStreams[std::size_t(best->vertexStream)];
        QVERIFY2(v.address == vertexAt[m] && v.stride == 24 && v.count == meshes[m].vertexCount(),
                 qPrintable(QStringLiteral("mesh %1: expected V @%2").arg(m).arg(vertexAt[m]) + found));
        // Each mesh's pairing comes before any stream's second guess.
        QVERIFY2(best - r.meshes.begin() < meshCount, qPrintable(QStringLiteral("mesh %1 is suggestion %2")
                                                                    .arg(m).arg(best - r.meshes.begin()) + found));
    }
}

// Runs the finder over one file with different thread counts, chunk sizes and row limits and
// compares the JSON reports as text, which covers the rows, their order and the printed scores.
void TestFind::chunksAndThreadsDoNotChangeTheResult()
{
    // Two meshes; units of work far smaller than a mesh, so runs cross them.
    ByteFixture f;
    std::mt19937 random(7);
    qint64 at = writeNoise(f, 0, 3000, random);
    const Mesh a = torus(10, 18, 3.0, 1.0, {1.0, 0.0, 2.0});
    const qint64 va = at;
    at = writeVertices(f, at, a, layout(ElementType::Float, 32, {Extra::Normal, Extra::UvFloat}));
    at = writeText(f, at, 999);
    const qint64 ia = at;
    writeIndices(f, at, a, {IndexType::UINT16, Encoding::List, 0}, &at);
    writeNoise(f, at, 1000, random);
    const QString path = f.path();

    // One thread with the default chunks is the reference for the other runs.
    find::FindOptions one;
    one.threads = 1;
    find::FindOptions many;
    many.threads = 5;
    // A thousand bytes hold about 31 records of stride 32, so both streams are cut in several
    // places and have to be joined again.
    many.chunkBytes = 1000;
    // By default the vertex scan runs in parts of each chunk; one chunk
    // scanned whole gives the same answer.
    find::FindOptions parts;
    find::FindOptions whole;
    // 2^18 = 262144 bytes per chunk.
    whole.chunkBytes = qint64(1) << 18;
    const find::FindResult r1 = find::findLayout(path, one);
    const find::FindResult r2 = find::findLayout(path, many);
    const find::FindResult r3 = find::findLayout(path, parts);
    const find::FindResult r4 = find::findLayout(path, whole);
    // How many rows a caller prints changes neither the rows nor their order.
    find::FindOptions fewRows;
    // The options named top are set to 1 and to 100000, while the reports below ask for the same
    // number of rows, so a difference could come from the search alone.
    fewRows.top = 1;
    find::FindOptions manyRows;
    manyRows.top = 100000;
    const find::FindResult r5 = find::findLayout(path, fewRows);
    const find::FindResult r6 = find::findLayout(path, manyRows);
    // Checked before the reports are compared, because six failed runs could give equal reports.
    QVERIFY(r1.ok && r2.ok && r3.ok && r4.ok && r5.ok && r6.ok);
    // The limit of 100000 rows prints the lists in full, so a change far down the ranking shows
    // too. The unqualified call is found through the namespace of its argument.
    QCOMPARE(layoutJson(r5, 100000, true), layoutJson(r6, 100000, true));
    QCOMPARE(layoutJson(r5, 10), layoutJson(r3, 10));
    // The equalities link the six runs into one chain: r5 with r6 and r3, r3 with r4 and r1, and
    // r1 with r2. One run that differs breaks at least one of them.
    QCOMPARE(layoutJson(r1, 10), layoutJson(r2, 10));
    QCOMPARE(layoutJson(r3, 10), layoutJson(r4, 10));
    QCOMPARE(layoutJson(r1, 10), layoutJson(r3, 10));
    (void)va;
    // Equal reports could still be equally wrong; this ties them to the true address.
    QCOMPARE(r1.indexStreams.front().address, ia);
    // The result states the thread count that was asked for.
    QCOMPARE(r2.threads, 5);
}

// Two meshes lie in the file and the range covers just the second, from its first vertex to the
// end of its last index. The first must leave no trace in the result.
void TestFind::rangeLimitsTheScan()
{
    ByteFixture f;
    std::mt19937 random(3);
    qint64 at = writeNoise(f, 0, 500, random);
    // The same sphere as the second mesh, so the first would be an equally good answer if the
    // range were ignored.
    const Mesh first = sphere(12, 16, 2.5, {0.5, 1.0, -0.75});
    at = writeVertices(f, at, first, layout(ElementType::Float, 12, {}));
    writeIndices(f, at, first, {IndexType::UINT16, Encoding::List, 0}, &at);
    at = writeNoise(f, at, 700, random);
    // The range begins exactly at the positions and ends exactly after the indices, so a finder
    // that is off by one element at either edge loses part of the mesh.
    const qint64 second = at;
    const Mesh grid = sphere(12, 16, 2.5, {0.5, 1.0, -0.75});
    at = writeVertices(f, at, grid, layout(ElementType::Float, 32, {Extra::Normal, Extra::UvFloat}));
    qint64 indices = at;
    // INT32 here against UINT16 in the first mesh: the type in the result tells which of the two
    // was found.
    writeIndices(f, at, grid, {IndexType::INT32, Encoding::List, 0}, &at);
    const qint64 end = at;
    writeNoise(f, at, 300, random);

    find::FindOptions options;
    options.start = second;
    options.end = end;
    const find::FindResult r = find::findLayout(f.path(), options);
    QVERIFY(r.ok);
    QCOMPARE(r.start, second);
    QCOMPARE(r.end, end);
    // The last record needs to hold its position and not its full stride. For 10 vertices of
    // stride 32 with float positions the stream ends at address + 9 * 32 + 12, which must not pass
    // the end of the range.
    for (const auto &v : r.vertexStreams)
        QVERIFY(v.address >= second && v.address + (v.count - 1) * v.stride + 3 * elementWidth(v.type) <= end);
    // Addresses count from the start of the file and not from the start of the range.
    QCOMPARE(r.vertexStreams.front().address, second);
    QCOMPARE(r.vertexStreams.front().count, qint64(grid.vertexCount()));
    QCOMPARE(r.indexStreams.front().address, indices);
    QCOMPARE(r.indexStreams.front().type, IndexType::INT32);
}

// Tests the search for attributes by itself. The record of 36 bytes holds the position at 0, a
// colour at 12, the normal at 16 and the texture coordinate at 28.
void TestFind::otherAttributesInTheStride()
{
    ByteFixture f;
    std::mt19937 random(5);
    qint64 at = writeNoise(f, 0, 256, random);
    const Mesh mesh = torus(10, 18, 3.0, 1.0, {1.0, 0.0, 2.0});
    const qint64 va = at;
    at = writeVertices(f, at, mesh,
                       layout(ElementType::Float, 36, {Extra::ColorBytes, Extra::Normal, Extra::UvFloat}));
    writeNoise(f, at, 256, random);
    // The stream is described by hand, so a mistake in the ranking cannot affect this test.
    find::VertexStream positions;
    positions.address = va;
    positions.stride = 36;
    positions.type = ElementType::Float;
    positions.count = mesh.vertexCount();
    const std::vector<find::AttributeSuggestion> found = find::findAttributes(f.path(), positions, false);
    QVERIFY(found.size() >= 2);
    // A list of the suggestions as role, offset and type, for the failure messages.
    QString all;
    for (const auto &s : found)
        all += QStringLiteral(" %1@%2:%3").arg(find::attributeRoleName(s.role)).arg(s.offset).arg(elementTypeName(s.type));
    bool normal = false, uv = false;
    // The expected offsets are looked for anywhere in the list. Texture coordinates must also stay
    // clear of the normal in bytes 16 to 27: two floats at offset 12 would end at 20 and fail,
    // while two half-floats there end at 16 and pass.
    for (const auto &s : found) {
        if (s.role == find::AttributeRole::Normal && s.offset == 16 && s.type == ElementType::Float) {
            normal = true;
            // The address is absolute: the stream's address plus the offset in the record.
            QCOMPARE(s.address, va + 16);
        }
        if (s.role == find::AttributeRole::Texcoord && s.offset == 28 && s.type == ElementType::Float)
            uv = true;
        // Nothing overlaps the normal's bytes as a texture coordinate.
        if (s.role == find::AttributeRole::Texcoord)
            QVERIFY2(s.offset >= 28 || s.offset + 2 * elementWidth(s.type) <= 16,
                     qPrintable(all));
    }
    // The flags are checked after the loop, since other suggestions may come before the true ones.
    QVERIFY(normal);
    QVERIFY(uv);
    // One row per column of bytes: an offset before the position is the
    // same column as the one a stride further on.
    for (const auto &a : found)
        for (const auto &b : found)
            QVERIFY2(!(a.role == b.role && a.type == b.type && a.offset + 36 == b.offset), qPrintable(all));
}

// Separates input the finder must refuse with an error from input that is merely empty, which must
// succeed with empty lists.
void TestFind::refusesBadInput()
{
    find::FindOptions options;
    find::FindResult r = find::findLayout(QStringLiteral("/nonexistent/file.bin"), options);
    // A file that cannot be opened gives a result with ok unset and a message.
    QVERIFY(!r.ok);
    QVERIFY(r.error.contains(QStringLiteral("Cannot open")));

    ByteFixture f;
    // A file of 1000 bytes with nothing written to it. It serves the range checks and later the
    // scan of zeros.
    f.resize(1000);
    const QString path = f.path();
    // The ranges start before the file, end before their start, end one byte past the file, and
    // start one byte past it. An end of -1 stands for the end of the file, so the last pair fails
    // by its start.
    for (const auto &range : {std::pair<qint64, qint64>{-1, 10}, {10, 5}, {0, 1001}, {1001, -1}}) {
        options.start = range.first;
        options.end = range.second;
        r = find::findLayout(path, options);
        QVERIFY(!r.ok);
        QVERIFY(r.error.contains(QStringLiteral("does not lie in the file")));
    }
    // An empty file and an empty range scan fine and find nothing; so do zeros.
    options.start = 0;
    // The loop left an invalid range in options, so both ends are set again before the valid
    // scans.
    options.end = -1;
    ByteFixture empty;
    r = find::findLayout(empty.path(), options);
    QVERIFY(r.ok);
    QVERIFY(r.vertexStreams.empty() && r.indexStreams.empty() && r.meshes.empty());
    // Zeros decode as valid floats and valid indices, but a thousand of them describe no surface,
    // so no stream may be reported.
    r = find::findLayout(path, options);
    QVERIFY(r.ok);
    QVERIFY(r.vertexStreams.empty() && r.indexStreams.empty());
    // Start and end are equal: a valid range of no bytes in the middle of the file.
    options.start = options.end = 500;
    QVERIFY(find::findLayout(path, options).ok);
}

void TestFind::survivesHostileBytes()
{
    // Every truncation of a mesh file and pure noise: no crash, no read
    // outside the bytes (the sanitizer watches a fresh buffer each time).
    ByteFixture f;
    // A fixed seed, so a cut that fails can be repeated.
    std::mt19937 random(11);
    qint64 at = writeNoise(f, 0, 64, random);
    const Mesh mesh = sphere(4, 6, 2.0, {1, 2, 3});
    at = writeVertices(f, at, mesh, layout(ElementType::Float, 12, {}));
    writeIndices(f, at, mesh, {IndexType::UINT16, Encoding::StripRestart, 0}, &at);
    // A copy of the complete file, from which the loop takes its prefixes.
    const QByteArray whole = f.data();
    find::FindOptions options;
    options.threads = 2;
    // Steps of 37 bytes share no factor with the 12-byte records or the 2-byte indices, so the
    // cuts land at changing places inside them. The first cut is 0, an empty buffer whose pointer
    // may be null.
    for (int cut = 0; cut <= whole.size(); cut += 37) {
        // A vector of exactly the cut length, so that reading one byte too many leaves the
        // allocation, where a sanitizer reports it. A pointer into whole would hide such a read.
        std::vector<unsigned char> bytes(whole.begin(), whole.begin() + cut);
        const find::FindResult r = find::findLayoutInMemory(bytes.data(), qint64(bytes.size()), options);
        QVERIFY(r.ok);
        // The last position has to end within the cut, not just begin there. The stride of the
        // last record may reach beyond it.
        for (const auto &v : r.vertexStreams)
            QVERIFY(v.address >= 0 && v.address + (v.count - 1) * v.stride + 3 * elementWidth(v.type) <= cut);
        for (const auto &s : r.indexStreams)
            QVERIFY(s.address >= 0 && s.address < cut);
    }
    std::vector<unsigned char> noise(40000);
    // The cast keeps the low 8 bits of each 32-bit number.
    for (auto &c : noise)
        c = static_cast<unsigned char>(random());
    const find::FindResult r = find::findLayoutInMemory(noise.data(), qint64(noise.size()), options);
    // Noise must give a normal result, even if that result lists weak candidates.
    QVERIFY(r.ok);
    // Noise may look like something, but never like a fitting mesh of size.
    for (const auto &m : r.meshes)
        QVERIFY(r.indexStreams[std::size_t(m.indexStream)].triangleCount < 50);
}

// Runs the same file twice with the same options: first with the flag already set, then with it
// cleared.
void TestFind::cancelStopsTheScan()
{
    ByteFixture f;
    std::mt19937 random(2);
    writeNoise(f, 0, 200000, random);
    // Set before the scan starts, so the outcome does not depend on timing between threads.
    std::atomic<bool> cancel{true};
    find::FindOptions options;
    options.cancel = &cancel;
    // Atomic, so that counting stays correct whichever thread reports the progress.
    std::atomic<int> calls{0};
    options.progress = [&](double) { ++calls; };
    const find::FindResult r = find::findLayout(f.path(), options);
    QVERIFY(!r.ok);
    // A cancelled run is not ok but is told apart from an error by its own flag, and it hands over
    // no partial streams.
    QVERIFY(r.cancelled);
    QVERIFY(r.vertexStreams.empty());

    // options still points at this flag, so clearing it is enough for the second run.
    cancel = false;
    double last = 0;
    // With one thread the reports come in sequence, which the comparison with the last value
    // relies on.
    options.threads = 1;
    // Progress may repeat a value but not fall. QVERIFY in a lambda returns from the lambda alone;
    // the test is still marked as failed, and the scan goes on.
    options.progress = [&](double p) {
        QVERIFY(p >= last);
        last = p;
    };
    QVERIFY(find::findLayout(f.path(), options).ok);
    // A finished scan must end by reporting 1, or a progress bar would stop short.
    QCOMPARE(last, 1.0);
}

// Fills a result by hand and compares the reports as text, without a file or a scan. The JSON is
// compared in full, as programs read it; of the table just the telling parts are looked for.
void TestFind::reportsInTheCommandForm()
{
    find::FindResult r;
    r.ok = true;
    find::VertexStream v;
    v.address = 4096;
    v.stride = 32;
    v.type = ElementType::HalfFloat;
    v.count = 221;
    // More digits than the report prints: the JSON rounds scores to four decimals, giving 7.1235,
    // and drops trailing zeros, as 3.5 and 2.25 show.
    v.score = 7.123456;
    // The same stream twice. With a limit of one row the report must leave the second out.
    r.vertexStreams = {v, v};
    find::IndexStream s;
    s.address = 123456;
    s.type = IndexType::INT32;
    s.encoding = PolygonEncoding::TriangleStrip;
    // Excess bytes are printed as a list of three, in the order in which they are stored.
    s.excessBytes = {0, 0, 4};
    s.indexCount = 1152;
    s.maxIndex = 220;
    s.score = 3.5;
    r.indexStreams = {s};
    // Each entry gives the vertex stream, the index stream and the score, then two empty lists.
    // The second entry is there to be cut by the row limit.
    r.meshes = {{0, 0, 2.25, {}, {}}, {1, 0, 1.5, {}, {}}};
    QCOMPARE(find::layoutJson(r, 1),
             QStringLiteral("{\"vertexStreams\": [{\"address\": 4096, \"stride\": 32, \"type\": \"Half-float\", "
                            "\"count\": 221, \"score\": 7.1235}], \"indexStreams\": [{\"address\": 123456, "
                            "\"type\": \"INT32\", \"encoding\": \"Triangle Strip\", \"excessBytes\": [0, 0, 4], "
                            "\"indexCount\": 1152, \"maxIndex\": 220, \"score\": 3.5}], \"meshes\": "
                            "[{\"vertexStream\": 0, \"indexStream\": 0, \"score\": 2.25}]}\n"));
    // Animation frames: their addresses in the JSON, and a line under the
    // stream's row in the table.
    r.vertexStreams[0].frames = {4096 + 221 * 32, 4096 + 2 * 221 * 32};
    // A frame takes 221 * 32 = 7072 bytes, so the two that follow the first at 4096 lie at 11168
    // and 18240. The table shows the same numbers in hexadecimal, as 0x2BA0 and 0x4740.
    QVERIFY(find::layoutJson(r, 1).contains(QStringLiteral("\"count\": 221, \"score\": 7.1235, \"frames\": [11168, 18240]}")));
    const QString table = find::layoutTable(r, 10);
    QVERIFY2(table.contains(QStringLiteral("2 further frames: 0x2BA0, 0x4740\n")), qPrintable(table));
    // The stream's address 4096 in hexadecimal.
    QVERIFY(table.contains(QStringLiteral("0x1000")));
    QVERIFY(table.contains(QStringLiteral("Half-float")));
    QVERIFY(table.contains(QStringLiteral("Triangle Strip")));
}

// Makes a main function with a QCoreApplication, so the test runs without a display. The slots
// defined below it belong to the class declared above and are run as well.
QTEST_GUILESS_MAIN(TestFind)
// ---- files as exporters write them ------------------------------------------

namespace {

// The vertices renumbered in a random order (the indices remapped): no
// step from one vertex to the next says anything.
Mesh shuffled(Mesh mesh, unsigned seed)
{
    // order[i] is the old vertex that moves to place i. It starts as the identity, and the shuffle
    // makes it a permutation, so no vertex is lost or doubled.
    std::vector<std::uint32_t> order(mesh.positions.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = std::uint32_t(i);
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    // The inverse of order: place[old] is the new number, which the triangles need. With order {2,
    // 0, 1}, place becomes {1, 2, 0}, and a triangle (0, 1, 2) turns into (1, 2, 0), the same
    // three points.
    std::vector<std::uint32_t> place(order.size());
    Mesh out = mesh;
    for (std::size_t i = 0; i < order.size(); ++i) {
        place[order[i]] = std::uint32_t(i);
        out.positions[i] = mesh.positions[order[i]];
        out.normals[i] = mesh.normals[order[i]];
        out.uvs[i] = mesh.uvs[order[i]];
    }
    // The triangles keep their order and their corners; just the numbers change, so the surface is
    // the same as before.
    for (auto &t : out.triangles)
        for (auto &v : t)
            v = place[v];
    return out;
}

// A box of 24 vertices (four per face, for its own normals and UVs), 12
// triangles.
Mesh box(double size)
{
    Mesh m;
    // For each face the two axes that span it and then the axis of its normal. Faces come in pairs
    // with the same axes, one on each side of the box.
    const int axes[6][3] = {{0, 1, 2}, {0, 1, 2}, {1, 2, 0}, {1, 2, 0}, {2, 0, 1}, {2, 0, 1}};
    for (int f = 0; f < 6; ++f) {
        // Even faces lie on the negative side and odd faces on the positive side; the sign of the
        // normal below follows the same rule.
        const double side = f % 2 ? size : -size;
        // Number of the face's first vertex: 0, 4, 8 and so on to 20. Taken before the four
        // vertices are added.
        const std::uint32_t base = std::uint32_t(m.positions.size());
        // The two bits of k pick the corner: 0 is (-, -), 1 is (+, -), 2 is (-, +) and 3 is (+,
        // +). The same bits give the texture coordinate, so each face carries the full unit
        // square.
        for (int k = 0; k < 4; ++k) {
            std::array<double, 3> p{};
            p[std::size_t(axes[f][2])] = side;
            p[std::size_t(axes[f][0])] = (k & 1) ? size : -size;
            p[std::size_t(axes[f][1])] = (k & 2) ? size : -size;
            std::array<double, 3> n{};
            n[std::size_t(axes[f][2])] = f % 2 ? 1 : -1;
            m.positions.push_back(p);
            m.normals.push_back(n);
            m.uvs.push_back({double(k & 1), double((k >> 1) & 1)});
        }
        // Two triangles that share the diagonal from base + 1 to base + 2. Face 1 has base 4 and
        // gives (4, 5, 6) and (6, 5, 7).
        m.triangles.push_back({base, base + 1, base + 2});
        m.triangles.push_back({base + 2, base + 1, base + 3});
    }
    return m;
}

// A prop of 9 vertices: a pyramid on a square with a seam vertex each side.
Mesh prop()
{
    Mesh m;
    // Eight points around the base: the four corners, and between them the middles of the sides
    // pushed out to 1.2.
    const double ring[8][2] = {{-1, -1}, {0, -1.2}, {1, -1}, {1.2, 0}, {1, 1}, {0, 1.2}, {-1, 1}, {-1.2, 0}};
    for (const auto &r : ring) {
        // The base lies in the plane y = 0 and reaches to 40 at the corners and to 48 at the
        // middles of the sides.
        m.positions.push_back({r[0] * 40, 0, r[1] * 40});
        m.normals.push_back({0, -1, 0});
        m.uvs.push_back({r[0] * 0.5 + 0.5, r[1] * 0.5 + 0.5});
    }
    // The tip is added last and so gets the number 8, which the side triangles use as a constant.
    m.positions.push_back({0, 90, 0});
    m.normals.push_back({0, 1, 0});
    m.uvs.push_back({0.5, 0.5});
    // Eight sides, each from a ring edge to the tip. The remainder closes the ring: the last side
    // is (7, 0, 8).
    for (std::uint32_t k = 0; k < 8; ++k)
        m.triangles.push_back({k, (k + 1) % 8, 8});
    // The base as a fan around vertex 0: k runs from 1 to 6 and gives six triangles, 14 with the
    // sides. The order k + 1, k runs against that of the sides, so a shared ring edge is walked in
    // opposite directions, as in a closed surface.
    for (std::uint32_t k = 1; k + 1 < 8; ++k)
        m.triangles.push_back({0, k + 1, k});
    return m;
}

// Integer-valued coordinates in the hundreds, as many exporters of game
// formats leave them.
Mesh integerValued(Mesh mesh, double scale)
{
    // Works on its own copy. Scaling comes before rounding; without it a mesh of size 1 would
    // collapse to a few points. The triangles stay valid because no vertex is removed, even if two
    // round to the same place.
    for (auto &p : mesh.positions)
        for (double &c : p)
            c = std::round(c * scale);
    return mesh;
}

// The file forms of findsWhatExportersWrite. The test table carries the value as an int, and the
// test compares it with these cast to int.
enum class Writer { SurfaceFrames, SeparateArrays, CountedChunks, MeshTable };

// The true streams of a written file, one entry per mesh in file order. The writers fill it as
// they go, from the same offsets they write to.
struct Exported {
    struct Truth {
        // Addresses and the stride are in bytes from the start of the file; the counts are in
        // vertices and in single indices, three per triangle.
        qint64 positions, stride, count, indices, indexCount;
        ElementType type;
        IndexType indexType;
        int padding;
    };
    std::vector<Truth> meshes;
};

// Surfaces one after another, each a header of counts and offsets from its
// own start, its 32-bit triangles, its float texture coordinates and three
// frames of int16 x, y, z with a packed normal (stride 8).
qint64 writeSurface(ByteFixture &f, qint64 at, const Mesh &mesh, Exported &out)
{
    // Offsets in the header count from here, while those in Truth count from the start of the
    // file.
    const qint64 start = at;
    const qint64 n = mesh.vertexCount(), t = qint64(mesh.triangles.size());
    // A triangle takes 12 bytes, a texture coordinate 8 and a position with its packed normal 8.
    // For the prop with 9 vertices and 14 triangles the triangles lie at 64, the texture
    // coordinates at 232, the positions at 304 and the end at 520.
    const qint64 ofsTriangles = 64, ofsUv = ofsTriangles + 12 * t, ofsXyz = ofsUv + 8 * n;
    const qint64 frames = 3;
    const qint64 end = ofsXyz + frames * n * 8;
    f.at(start).raw("SURF").u32({std::uint32_t(frames), std::uint32_t(n), std::uint32_t(t),
                                 std::uint32_t(ofsTriangles), std::uint32_t(ofsUv), std::uint32_t(ofsXyz),
                                 std::uint32_t(end)});
    // The header is 4 + 7 * 4 = 32 bytes long; growing the file to 64 fills the gap up to the
    // triangles.
    f.resize(start + 64);
    f.at(start + ofsTriangles);
    for (const auto &tri : mesh.triangles)
        f.i32({std::int32_t(tri[0]), std::int32_t(tri[1]), std::int32_t(tri[2])});
    for (const auto &uv : mesh.uvs)
        f.f32({float(uv[0]), float(uv[1])});
    // The frames lie one after another with the same count and stride. Each is a plausible
    // position stream by itself, which is what the frames check later relies on.
    for (qint64 frame = 0; frame < frames; ++frame)
        for (qint64 k = 0; k < n; ++k) {
            const auto &p = mesh.positions[std::size_t(k)];
            // Frame 0 has the original size, and the next two are 5 and 10 percent larger: the
            // same shape with different numbers.
            const double grow = 1.0 + 0.05 * double(frame);
            // Rounded to the nearest integer, which has to fit 16 bits after the growth. The
            // fourth value is the same for a vertex in each frame, as it depends on k alone.
            f.i16({int(std::lround(p[0] * grow)), int(std::lround(p[1] * grow)), int(std::lround(p[2] * grow))})
                .u16({int((k * 37) & 0xFFFF)});
        }
    // The truth names the first frame as the stream; the other two are expected in its list of
    // frames.
    out.meshes.push_back({start + ofsXyz, 8, n, start + ofsTriangles, 3 * t, ElementType::Short, IndexType::INT32, 0});
    // end counts from the surface's own start, so the sum is where the next surface begins in the
    // file.
    return start + end;
}

}  // namespace

// The number of meshes sets how many the surface writer puts out and how wide the window of
// accepted ranks is. The table writer puts out three in any case, so its rows have to say 3.
void TestFind::findsWhatExportersWrite_data()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<int>("meshes");
    QTest::newRow("surfaces with int16 frames, face order") << int(Writer::SurfaceFrames) << false << 1;
    QTest::newRow("surfaces with int16 frames, three surfaces, big-endian") << int(Writer::SurfaceFrames) << true << 3;
    // Shuffled vertices with a second integer array behind the triangles: neither smooth steps
    // between vertices nor the end of small integers helps the finder.
    QTest::newRow("separate arrays with counts, shuffled order, adjacency after the triangles")
        << int(Writer::SeparateArrays) << false << 1;
    QTest::newRow("separate arrays with counts, big-endian") << int(Writer::SeparateArrays) << true << 1;
    QTest::newRow("counted chunks: a 24-vertex box") << int(Writer::CountedChunks) << false << 1;
    QTest::newRow("a table of three meshes: face-order walk with seam duplicates, a box, a prop")
        << int(Writer::MeshTable) << false << 3;
    QTest::newRow("a table of three meshes, big-endian") << int(Writer::MeshTable) << true << 3;
}

// Streams laid out as the exporters of game and modelling formats write
// them: headers of counts and offsets, vertices in face order or shuffled
// with their indices remapped, seam duplicates, small meshes, integer-valued
// coordinates in the hundreds, int16 positions with animation frames, and
// separate arrays. Each true stream ranks within the first 4 + (number of
// meshes) with its exact count, and for one mesh the pair is the first
// suggestion.
void TestFind::findsWhatExportersWrite()
{
    // Writes one file in the form asked for, runs the finder once and then checks each true
    // stream, its frames, the score cards and, for a single mesh, the first suggestion.
    QFETCH(int, writer);
    QFETCH(bool, bigEndian);
    QFETCH(int, meshes);
    ByteFixture f(bigEndian);
    Exported out;
    std::mt19937 random(17);
    if (writer == int(Writer::SurfaceFrames)) {
        // The surfaces differ in vertex order: patches in draw order, a hand-made prop and a
        // shuffled sphere. The loop below takes the first one or all three.
        const Mesh shapes[3] = {integerValued(drawOrder(torus(10, 16, 3.0, 1.0, {1, 0, 2})), 100),
                                integerValued(prop(), 2), integerValued(shuffled(sphere(8, 12, 2.5, {0, 1, 0}), 5), 120)};
        f.at(0).raw("MODL").u32({std::uint32_t(meshes), 32});
        qint64 at = 32;
        for (int m = 0; m < meshes; ++m)
            at = writeSurface(f, at, shapes[m], out);
    } else if (writer == int(Writer::SeparateArrays)) {
        const Mesh mesh = shuffled(sphere(14, 20, 2.5, {0.5, 1, -0.75}), 3);
        const qint64 n = mesh.vertexCount(), t = qint64(mesh.triangles.size());
        // The arrays follow each other without gaps, so a stream read with the wrong count runs
        // straight into the next array. Texture coordinates lie between positions and normals,
        // which keeps the two arrays of three floats apart.
        const qint64 positions = 128, uvs = positions + 12 * n, normals = uvs + 8 * n, triangles = normals + 12 * n;
        f.at(0).raw("ARRAYS\0\0").u32({std::uint32_t(n), std::uint32_t(t), std::uint32_t(positions),
                                         std::uint32_t(uvs), std::uint32_t(normals), std::uint32_t(triangles)});
        // Fills the space between the end of the header and byte 128.
        f.resize(positions);
        f.at(positions);
        for (const auto &p : mesh.positions)
            f.f32({float(p[0]), float(p[1]), float(p[2])});
        for (const auto &uv : mesh.uvs)
            f.f32({float(uv[0]), float(uv[1])});
        for (const auto &nv : mesh.normals)
            f.f32({float(nv[0]), float(nv[1]), float(nv[2])});
        // The neighbour lists written next have the same form: three 32-bit integers per triangle,
        // all below t. The index stream must end at 3 * t although the numbers go on looking like
        // indices.
        for (const auto &tri : mesh.triangles)
            f.u32({tri[0], tri[1], tri[2]});
        // Each triangle's neighbours across its edges: triangle numbers,
        // small integers like the indices.
        for (qint64 k = 0; k < t; ++k)
            f.u32({std::uint32_t((k + 1) % t), std::uint32_t((k + 7) % t), std::uint32_t((k + t - 1) % t)});
        out.meshes.push_back({positions, 12, n, triangles, 3 * t, ElementType::Float, IndexType::INT32, 0});
    } else if (writer == int(Writer::MeshTable)) {
        // A header with a table of meshes (vertex count, triangle count and
        // the offsets of their arrays), then each mesh's float positions
        // (integer-valued, in the hundreds) and its 16-bit triangles.
        const Mesh shapes[3] = {faceOrderWalk(integerValued(sphere(10, 14, 2.5, {0.5, 1, -0.75}), 100)),
                                integerValued(box(1.0), 150), integerValued(prop(), 3)};
        f.at(0).raw("MTAB").u32({3});
        // The first mesh begins after 8 bytes of header and three table entries of 16 bytes, at
        // 56.
        qint64 at = 8 + 3 * 16;
        for (int m = 0; m < 3; ++m) {
            const Mesh &mesh = shapes[m];
            const qint64 n = mesh.vertexCount(), t = qint64(mesh.triangles.size());
            const qint64 positions = at, triangles = positions + 12 * n;
            // Goes back to the mesh's entry in the table, now that its offsets are known; the next
            // line returns to the data.
            f.at(8 + 16 * m).u32({std::uint32_t(n), std::uint32_t(t), std::uint32_t(positions), std::uint32_t(triangles)});
            f.at(positions);
            for (const auto &p : mesh.positions)
                f.f32({float(p[0]), float(p[1]), float(p[2])});
            for (const auto &tri : mesh.triangles)
                f.u16({int(tri[0]), int(tri[1]), int(tri[2])});
            // Rounds up to a multiple of 4, so the next mesh's floats are aligned: 1002 becomes
            // 1004, and 1004 stays.
            at = (f.pos() + 3) / 4 * 4;
            out.meshes.push_back({positions, 12, n, triangles, 3 * t, ElementType::Float, IndexType::UINT16, 0});
        }
        // Brings the file to the rounded end of the last mesh.
        f.resize(at);
    } else {
        // Chunks of a 16-bit count and its records: vertices, then faces of
        // three 16-bit indices and a flags word.
        const Mesh mesh = integerValued(box(1.0), 150);
        const qint64 n = mesh.vertexCount(), t = qint64(mesh.triangles.size());
        // An odd length, so the first chunk starts at the odd address 301.
        writeNoise(f, 0, 301, random);
        qint64 at = 301;
        // A chunk begins with 8 bytes: a 16-bit tag, a 32-bit size and a 16-bit count. The size
        // includes these 8 bytes, so for 24 vertices it is 6 + 2 + 288 = 296.
        f.at(at).u16({0x4110}).u32({std::uint32_t(6 + 2 + 12 * n)}).u16({int(n)});
        // The records begin behind the chunk's 8 bytes, at 309.
        const qint64 positions = at + 8;
        for (const auto &p : mesh.positions)
            f.f32({float(p[0]), float(p[1]), float(p[2])});
        // The second chunk starts where the vertices end, at 309 + 288 = 597, and its faces at
        // 605.
        at = f.pos();
        f.u16({0x4120}).u32({std::uint32_t(6 + 2 + 8 * t)}).u16({int(t)});
        const qint64 faces = at + 8;
        // The fourth value makes each face 8 bytes long. It must be reported as 2 bytes of padding
        // after a triangle and not as a fourth index.
        for (const auto &tri : mesh.triangles)
            f.u16({int(tri[0]), int(tri[1]), int(tri[2]), 7});
        writeNoise(f, f.pos(), 200, random);
        out.meshes.push_back({positions, 12, n, faces, 3 * t, ElementType::Float, IndexType::UINT16, 2});
    }

    find::FindOptions options;
    options.bigEndian = bigEndian;
    options.top = 50;
    const find::FindResult r = find::findLayout(f.path(), options);
    QVERIFY2(r.ok, qPrintable(r.error));
    const QString found = describe(r);
    // Five places for one mesh and seven for three: other readings may outrank a true stream by a
    // little, but not push it out of sight.
    const std::size_t window = std::size_t(4 + meshes);
    for (std::size_t m = 0; m < out.meshes.size(); ++m) {
        const Exported::Truth &t = out.meshes[m];
        // Ranks in the two lists, with -1 for not found.
        int vRank = -1, iRank = -1;
        // Ends at the first match, so vRank is the best place. The count must match exactly: a
        // stream that is one vertex too long does not pass.
        for (std::size_t i = 0; i < std::min(window, r.vertexStreams.size()) && vRank < 0; ++i) {
            const find::VertexStream &v = r.vertexStreams[i];
            if (v.address == t.positions && v.stride == t.stride && v.type == t.type && v.count == t.count)
                vRank = int(i);
        }
        // Index streams are accepted as triangle lists only, since none of the writers produces
        // strips.
        for (std::size_t i = 0; i < std::min(window, r.indexStreams.size()) && iRank < 0; ++i) {
            const find::IndexStream &s = r.indexStreams[i];
            if (s.address == t.indices && s.type == t.indexType && s.indexCount == t.indexCount &&
                s.encoding == PolygonEncoding::Triangle && s.excessBytes[2] == t.padding)
                iRank = int(i);
        }
        // Animation frames are the stream's frames, not rows of their own.
        if (vRank >= 0 && writer == int(Writer::SurfaceFrames)) {
            const find::VertexStream &v = r.vertexStreams[std::size_t(vRank)];
            // The second and third frame begin one and two full frames after the first, and the
            // list must hold them in this order.
            const std::vector<qint64> frames{t.positions + t.count * t.stride, t.positions + 2 * t.count * t.stride};
            QVERIFY2(v.frames == frames, qPrintable(QStringLiteral("mesh %1: %2 further frames").arg(m).arg(v.frames.size())));
            // Goes through all listed streams and not just the window, so a frame cannot hide
            // further down.
            for (const find::VertexStream &other : r.vertexStreams)
                QVERIFY2(!(other.type == v.type && other.stride == v.stride && other.count == v.count &&
                           std::count(frames.begin(), frames.end(), other.address)),
                         qPrintable(QStringLiteral("a frame listed as a stream of its own") + found));
        }
        // Small meshes after a large one: 16-bit readings of the large
        // mesh's bytes (and what follows them) still outrank their floats.
        if (writer == int(Writer::MeshTable) && m >= 1)
            QEXPECT_FAIL("", "a box or a prop after a large mesh is outranked by other readings of the large one",
                         Continue);
        // The message names what was expected and adds the list of what was found instead.
        QVERIFY2(vRank >= 0, qPrintable(QStringLiteral("mesh %1: expected V @%2 s%3 n%4")
                                            .arg(m).arg(t.positions).arg(t.stride).arg(t.count) + found));
        QVERIFY2(iRank >= 0, qPrintable(QStringLiteral("mesh %1: expected I @%2 n%3")
                                            .arg(m).arg(t.indices).arg(t.indexCount) + found));
        // Every listed candidate's score is its card: the base times the
        // factors, so the card says why it ranks where it does.
        const auto product = [](const find::ScoreCard &card) {
            // The product of no factors would be 1. An empty card gives 0 instead, so a stream
            // with a score but no card fails the comparison.
            double p = 1;
            for (const find::ScoreTerm &term : card)
                p *= term.factor;
            return card.empty() ? 0.0 : p;
        };
        // The tolerance is relative for scores above 1 and absolute below, which allows for
        // rounding when factors are multiplied in another order.
        for (const find::VertexStream &v : r.vertexStreams)
            QVERIFY2(std::fabs(product(v.card) - v.score) <= 1e-9 * std::max(1.0, v.score),
                     qPrintable(find::scoreCardText(v.card) + QStringLiteral(" != %1").arg(v.score)));
        for (const find::IndexStream &s : r.indexStreams)
            QVERIFY2(std::fabs(product(s.card) - s.score) <= 1e-9 * std::max(1.0, s.score),
                     qPrintable(find::scoreCardText(s.card) + QStringLiteral(" != %1").arg(s.score)));
        for (const find::MeshSuggestion &ms : r.meshes)
            QVERIFY2(std::fabs(product(ms.card) - ms.score) <= 1e-9 * std::max(1.0, ms.score),
                     qPrintable(find::scoreCardText(ms.card) + QStringLiteral(" != %1").arg(ms.score)));
        // The ranks found above are places in the same lists that a suggestion refers to, so they
        // can be compared directly. With several meshes the order among their pairs is left open.
        if (meshes == 1)
            QVERIFY2(!r.meshes.empty() && r.meshes.front().vertexStream == vRank &&
                         r.meshes.front().indexStream == iRank,
                     qPrintable(QStringLiteral("the pair is not the first suggestion") + found));
    }
}

// Where the attributes lie: in the record with the positions, or in arrays of their own. The prop
// has no texture coordinates, which tests that none are made up.
enum class AttributeCase { Interleaved32, Interleaved36, SeparateArrays, SmallUnitProp };

void TestFind::findsAttributesBesideTheStream_data()
{
    QTest::addColumn<int>("layoutCase");
    QTest::addColumn<bool>("bigEndian");
    QTest::newRow("in the record: position, normal, uv at stride 32") << int(AttributeCase::Interleaved32) << false;
    QTest::newRow("in the record: position, colour, normal, uv at stride 36, big-endian")
        << int(AttributeCase::Interleaved36) << true;
    QTest::newRow("arrays of their own: positions, uvs, normals, shuffled order")
        << int(AttributeCase::SeparateArrays) << false;
    QTest::newRow("a 9-vertex prop of unit size: positions and normals, no uvs")
        << int(AttributeCase::SmallUnitProp) << false;
}

// The normals and texture coordinates of the first mesh suggestion: found
// at their addresses, inside the record or as arrays, one row per column of
// bytes, never the positions' own bytes, and a small mesh's positions (in
// the range of texture coordinates) are no texture coordinates.
void TestFind::findsAttributesBesideTheStream()
{
    // Builds the file for one case, takes the first suggestion and checks its attributes three
    // ways: the true ones are there, none reads the positions' bytes, and none is listed twice.
    QFETCH(int, layoutCase);
    QFETCH(bool, bigEndian);
    ByteFixture f(bigEndian);
    std::mt19937 random(23);
    qint64 at = writeNoise(f, 0, 400, random);
    // uvs stays at -1 for a mesh without texture coordinates, and the checks below turn on that.
    qint64 positions = 0, normals = -1, uvs = -1;
    // The values for separate arrays of three, two and three floats; the interleaved cases replace
    // them.
    int stride = 12, uvStride = 8, normalStride = 12;
    Mesh mesh;
    if (layoutCase == int(AttributeCase::Interleaved32) || layoutCase == int(AttributeCase::Interleaved36)) {
        const bool colour = layoutCase == int(AttributeCase::Interleaved36);
        mesh = drawOrder(torus(10, 18, 3.0, 1.0, {1.0, 0.0, 2.0}));
        stride = colour ? 36 : 32;
        positions = at;
        // The normal follows the 12 bytes of the position, or 16 with the colour's 4 bytes between
        // them. The texture coordinate comes 12 bytes later, at 24 or 28.
        normals = at + (colour ? 16 : 12);
        uvs = at + (colour ? 28 : 24);
        // Attributes inside a record repeat with the record, so they share the stride of the
        // positions.
        uvStride = normalStride = stride;
        at = writeVertices(f, at, mesh,
                           colour ? layout(ElementType::Float, 36, {Extra::ColorBytes, Extra::Normal, Extra::UvFloat})
                                  : layout(ElementType::Float, 32, {Extra::Normal, Extra::UvFloat}));
    } else {
        const bool prop = layoutCase == int(AttributeCase::SmallUnitProp);
        // The leading :: calls the function, as the bool of the same name hides it in this block.
        mesh = prop ? ::prop() : shuffled(sphere(12, 16, 2.5, {0.5, 1.0, -0.75}), 9);
        // Brings the height from 90 to 0.9 and the widest base coordinate from 48 to 0.48, so size
        // alone no longer separates positions from texture coordinates.
        if (prop)
            for (auto &p : mesh.positions)
                for (double &c : p)
                    c *= 0.01;  // inside the range of texture coordinates
        // A header of counts before the arrays, as such files begin.
        f.at(at).raw("MESH").u32({std::uint32_t(mesh.vertexCount()), std::uint32_t(mesh.triangles.size())});
        at = f.pos();
        positions = at;
        for (const auto &p : mesh.positions)
            f.f32({float(p[0]), float(p[1]), float(p[2])});
        // Without this array the normals follow the positions directly.
        if (!prop) {
            uvs = f.pos();
            for (const auto &uv : mesh.uvs)
                f.f32({float(uv[0]), float(uv[1])});
        }
        normals = f.pos();
        for (const auto &n : mesh.normals)
            f.f32({float(n[0]), float(n[1]), float(n[2])});
        at = f.pos();
    }
    // Noise keeps the indices apart from the arrays, so the end of the last array has to be found
    // from its content and count.
    at = writeNoise(f, at, 300, random);
    const qint64 indices = at;
    IndexLayout list{IndexType::UINT16, Encoding::List, 0};
    writeIndices(f, at, mesh, list, &at);
    writeNoise(f, at, 200, random);

    find::FindOptions options;
    options.bigEndian = bigEndian;
    const find::FindResult r = find::findLayout(f.path(), options);
    QVERIFY2(r.ok, qPrintable(r.error));
    const QString found = describe(r);
    QVERIFY2(!r.meshes.empty(), qPrintable(found));
    const find::MeshSuggestion &m = r.meshes.front();
    const find::VertexStream &v = r.vertexStreams[std::size_t(m.vertexStream)];
    // The attributes belong to this pair, so the pair has to be right before they can be judged.
    QVERIFY2(v.address == positions && v.stride == stride && v.count == mesh.vertexCount() &&
                 r.indexStreams[std::size_t(m.indexStream)].address == indices,
             qPrintable(QStringLiteral("the pair is not the first suggestion") + found));

    QString listed;
    for (const find::AttributeSuggestion &a : m.attributes)
        listed += QStringLiteral(" %1@%2/%3:%4").arg(find::attributeRoleName(a.role)).arg(a.address).arg(a.stride)
                      .arg(elementTypeName(a.type));
    // Looks for one attribute by role, absolute address, stride and float type. Its rank among the
    // attributes does not matter here.
    const auto has = [&](find::AttributeRole role, qint64 address, int attributeStride) {
        return std::any_of(m.attributes.begin(), m.attributes.end(), [&](const find::AttributeSuggestion &a) {
            return a.role == role && a.address == address && a.stride == attributeStride && a.type == ElementType::Float;
        });
    };
    QVERIFY2(has(find::AttributeRole::Normal, normals, normalStride), qPrintable(listed));
    // With texture coordinates in the file they must be found; without them no suggestion may have
    // that role, whatever its address.
    if (uvs >= 0)
        QVERIFY2(has(find::AttributeRole::Texcoord, uvs, uvStride), qPrintable(listed));
    else
        QVERIFY2(std::none_of(m.attributes.begin(), m.attributes.end(),
                              [](const find::AttributeSuggestion &a) { return a.role == find::AttributeRole::Texcoord; }),
                 qPrintable(listed));
    // The end of the last position and not of its record: the last record is not counted with its
    // full stride.
    const qint64 positionsEnd = positions + (mesh.vertexCount() - 1) * stride + 12;
    for (const find::AttributeSuggestion &a : m.attributes) {
        // A normal takes three elements; the other roles are counted with two.
        const qint64 bytes = elementWidth(a.type) * (a.role == find::AttributeRole::Normal ? 3 : 2);
        // Never the positions' own bytes.
        for (qint64 k = 0; k < mesh.vertexCount(); k += std::max<qint64>(1, mesh.vertexCount() / 16)) {
            // Compares the attribute of vertex k with the position of vertex k at about sixteen
            // vertices spread over the mesh. The two byte ranges must not touch: one has to end
            // before the other begins.
            const qint64 x = a.address + k * a.stride, p = positions + k * stride;
            QVERIFY2(x + bytes <= p || x >= p + 12, qPrintable(listed));
        }
        // An array of its own must lie wholly behind the positions or wholly before them, not in
        // between.
        if (a.separate)
            QVERIFY2(a.address >= positionsEnd || a.address + mesh.vertexCount() * a.stride <= positions,
                     qPrintable(listed));
        // One row per column of bytes: no attribute a whole record away
        // from another of its role and type.
        for (const find::AttributeSuggestion &b : m.attributes)
            QVERIFY2(&a == &b || !(a.role == b.role && a.type == b.type && !a.separate && !b.separate &&
                                   (a.address - b.address) % stride == 0),
                     qPrintable(listed));
    }
    // The command's forms show them too.
    const QString json = find::layoutJson(r, 10);
    // The text includes the opening bracket, so the normal has to be the first attribute listed.
    QVERIFY2(json.contains(QStringLiteral("\"attributes\": [{\"role\": \"Normal\", \"address\": %1, \"stride\": %2")
                               .arg(normals)
                               .arg(normalStride)),
             qPrintable(json));
    const QString table = find::layoutTable(r, 10);
    // The table prints addresses as hexadecimal with capital digits, so the expected text is built
    // the same way.
    QVERIFY2(table.contains(QStringLiteral("Normal at 0x%1, stride %2, Float").arg(QString::number(normals, 16).toUpper())
                                .arg(normalStride)),
             qPrintable(table));
}

// The two ways a file can change under a reader: it loses bytes still to be read, or it keeps its
// size and gets other content.
void TestFind::sourceChangedWhileRead_data()
{
    QTest::addColumn<bool>("shrink");
    QTest::newRow("shrinks after its first window") << true;
    QTest::newRow("rewritten in place") << false;
}

// A source that another program truncates or rewrites while the finder
// reads it gives the readers' error, never a fault or an answer about
// bytes that are no longer there.
void TestFind::sourceChangedWhileRead()
{
    // The change is made from inside the read itself, through a hook that gets the number of bytes
    // read so far. It thus happens at a fixed point and needs no second process or timing.
    QFETCH(bool, shrink);
    ByteFixture f;
    std::mt19937 random(3);
    writeNoise(f, 0, 9 << 20, random);  // three of the reader's windows
    const QString path = f.path();
    // Lets the hook act once and shows afterwards that it did.
    bool done = false;
    find::setReadHookForTesting([&](qint64 read) {
        // Shrinking waits until 4 MiB are read, with more still to come. Rewriting waits for the
        // full 9 MiB, so that no later read could notice it by its content.
        if (done || (shrink ? read < (4 << 20) : read < (9 << 20)))
            return;
        done = true;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (shrink) {
            // One MiB is less than what has been read already, so the rest of the file is gone.
            QVERIFY(file.resize(1 << 20));
        } else {
            // Seven bytes over the start leave the size as it was, so the time of the last change
            // has to give it away.
            file.write("changed");
            file.close();
            // The file is closed first, so that the data is written out before the time is set; a
            // later write would replace the time again.
            QVERIFY(file.open(QIODevice::ReadWrite));
            // A later time even on a coarse clock.
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        }
    });
    const find::FindResult r = find::findLayout(path, find::FindOptions());
    // The hook refers to local variables of this function and must be gone before they are, or the
    // next scan would call it with dead references.
    find::setReadHookForTesting(nullptr);
    // Without this the test could fail to change the file and the checks below would say nothing
    // about it.
    QVERIFY(done);
    QVERIFY(!r.ok);
    // The message must name the change, which tells it apart from a file that could not be opened.
    QVERIFY2(r.error.contains(QStringLiteral("changed while it was read")), qPrintable(r.error));
}

// The holes of a sparse file are neither read into memory nor scanned: a
// mesh after a gigabyte of hole is found, with little memory.
void TestFind::sparseFileHolesCostNothing()
{
    // The directory and the large file in it are removed when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sparse.bin"));
    // The fixture serves to lay out the bytes, with the vertices at offset 0. They are then copied
    // behind the hole, which moves each address by the hole's length.
    ByteFixture mesh;
    const Mesh torusMesh = torus(10, 18, 3.0, 1.0, {1.0, 0.0, 2.0});
    qint64 at = writeVertices(mesh, 0, torusMesh, layout(ElementType::Float, 24, {Extra::Normal}));
    writeIndices(mesh, at, torusMesh, {IndexType::UINT16, Encoding::List, 0}, &at);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 2^29 = 536870912 bytes. The 64-bit type keeps the offset and the sums made with it in range.
    const qint64 hole = qint64(1) << 29;
    // Extends the file without writing data, which leaves a hole where the file system supports
    // them; elsewhere the same zeros are stored and the result must be the same.
    QVERIFY(file.resize(hole));
    QVERIFY(file.seek(hole));
    QCOMPARE(file.write(mesh.data()), qint64(mesh.data().size()));
    // Closed before the scan, so that buffered bytes are in the file when the finder opens it.
    file.close();
    const find::FindResult r = find::findLayout(path, find::FindOptions());
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(!r.meshes.empty());
    const find::VertexStream &v = r.vertexStreams[std::size_t(r.meshes.front().vertexStream)];
    // The vertices were at offset 0 of the fixture, so they must be found exactly at the end of
    // the hole, with no zero vertex from the hole taken in.
    QCOMPARE(v.address, hole);
    QCOMPARE(v.count, qint64(torusMesh.vertexCount()));
}

#include "test_find.moc"
