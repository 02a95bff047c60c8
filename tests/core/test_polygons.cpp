// Polygon vertex index decoding: implicit meshes and sets, triangle lists,
// strips and restarts, n-gons, excess bytes, zero calibration and
// accumulation, byte order, the counts written back, the address range, and
// the refusals of malformed parameters.
#include "extract/mesh_extractor.h"
#include "extract/source_file.h"
#include "fixtures/byte_fixture.h"

#include <QtTest>

#include <climits>
#include <optional>
#include <random>
#include <vector>

namespace {

// One polygon set and the index values the fixture stores for it.
struct IndexSet {
    PolygonParamSet params;
    std::vector<qint64> values;
    std::optional<int> countOverride;  // PolygonVertexIndexCount other than values.size()
    // buildList still writes the values at their normal place and only the stored Address becomes
    // -4, so a refusal comes from the address and not from absent data.
    bool negativeAddress = false;
};
using IndexSets = std::vector<IndexSet>;

// Base of the set builders below. Each wrapper takes an IndexSet by value and returns the changed
// copy, so wrappers nest freely, as in accumulating(calibrated(tri(...))). They set separate
// fields, so the nesting order does not affect the result; the decoder alone decides which step
// runs first.
IndexSet indexSet(PolygonEncoding encoding, IndexType type, std::vector<qint64> values)
{
    IndexSet s;
    s.params.Encoding = encoding;
    s.params.DataType = type;
    // decode() and refused() expect to find 77 still in the list after decoding, because results
    // come back separately. It is replaced only in a copy passed to storeDecodedCounts. No row
    // expects 77 polygons, so an accidental write would show.
    s.params.DecodedPolygonCount = 77;  // stale value that decoding must replace
    s.values = std::move(values);
    return s;
}
IndexSet tri(IndexType type, std::vector<qint64> values) { return indexSet(PolygonEncoding::Triangle, type, values); }
IndexSet strip(IndexType type, std::vector<qint64> values)
{
    return indexSet(PolygonEncoding::TriangleStrip, type, values);
}
IndexSet ngon(IndexType type, std::vector<qint64> values) { return indexSet(PolygonEncoding::FbxNgon, type, values); }
// An implicit set has no stored values, so values.size() would give a count of 0. The wanted count
// n therefore travels in countOverride. The UINT16 type has no effect on the fixture, since
// buildList writes no bytes for implicit sets.
IndexSet implicitSet(PolygonEncoding encoding, int n)
{
    IndexSet s = indexSet(encoding, IndexType::UINT16, {});
    s.params.IsImplicit = true;
    s.countOverride = n;
    return s;
}
IndexSet restart(IndexSet s)
{
    s.params.HasRestartFlag = true;
    return s;
}
IndexSet excess(IndexSet s, int a, int b, int c, bool flag = true)
{
    s.params.HasExcessBytes = flag;
    s.params.ExcessBytes = {a, b, c};
    return s;
}
IndexSet calibrated(IndexSet s)
{
    s.params.EnableZeroCalibration = true;
    return s;
}
IndexSet accumulating(IndexSet s)
{
    s.params.EnableZeroAccumulation = true;
    return s;
}
// Changes only the declared count; the stored values stay as they are. count(tri(T::INT32, {0, 1,
// 2}), 3000) thus claims 12000 bytes of indices while the fixture holds 12 for that set.
IndexSet count(IndexSet s, int n)
{
    s.countOverride = n;
    return s;
}

// The flag alone is not enough: at least one count must be positive. Counts of 0, 0, 0 with the
// flag, or 2, 0, 4 without it, leave the indices contiguous in the fixture.
bool skipsInForce(const PolygonParamSet &p)
{
    return p.HasExcessBytes && (p.ExcessBytes[0] > 0 || p.ExcessBytes[1] > 0 || p.ExcessBytes[2] > 0);
}

// Writes every set's values (skipped excess bytes filled with 0xAB, so that a
// decoder that reads them gets wrong indices) and builds a one-mesh list.
ParameterList buildList(ByteFixture &f, const IndexSets &sets, bool bigEndian)
{
    // The fixture and the list must get the same byte order, and the fixture needs it before the
    // first index is written.
    f.bigEndian(bigEndian);
    ParameterList list;
    list.IsBigEndian = bigEndian;
    MeshParamSet mesh;
    mesh.MeshName = QStringLiteral("Mesh");
    mesh.VertexCount = 1000;
    mesh.DecodedIndexCount = 3;  // stale estimate: the decoder must not size its output from it
    mesh.PolygonCount = 1;
    // Starting at 0x10 rather than 0 makes the address matter: a decoder that read from the start
    // of the file would not find the first set's indices. addressRange() relies on this value.
    qint64 pos = 0x10;
    for (const IndexSet &s : sets) {
        PolygonParamSet p = s.params;
        p.PolygonVertexIndexCount = s.countOverride.value_or(static_cast<int>(s.values.size()));
        if (!p.IsImplicit) {
            p.Address = s.negativeAddress ? -4 : static_cast<int>(pos);
            f.at(pos);
            for (std::size_t o = 0; o < s.values.size(); ++o) {
                f.index(p.DataType, s.values[o]);
                // No filler follows the last index, so the file ends exactly where the last set's
                // data ends, and a decoder that counted a final skip would report too large an
                // address range.
                if (o + 1 < s.values.size() && skipsInForce(p)) {
                    // Triangle lists cycle through the three counts by corner, while strips and
                    // n-gons use the first count throughout. With 2, 0, 4 and six triangle indices
                    // the skips are 2, 0, 4, 2, 0, which is 8 bytes of filler.
                    const int skip = p.Encoding == PolygonEncoding::Triangle ? p.ExcessBytes[o % 3] : p.ExcessBytes[0];
                    for (int b = 0; b < skip; ++b)
                        f.u8({0xAB});
                }
            }
            // For example, three UINT16 indices at 0x10 end at 0x16, so the next set starts at the
            // odd address 0x19.
            pos = f.pos() + 3;  // odd gaps: reads need not be aligned
        }
        mesh.PolygonParamSets.push_back(p);
    }
    // When the list holds only implicit sets, nothing has been written by now. One zero byte gives
    // the source file some content.
    if (f.size() == 0)
        f.at(0).u8({0});
    list.SharedSource = f.path();
    list.MeshParamSets.push_back(mesh);
    return list;
}

// QCOMPARE on two QList values names the first differing position, which a plain vector comparison
// inside QVERIFY does not.
QList<int> toList(const std::vector<std::int32_t> &v) { return QList<int>(v.begin(), v.end()); }

QList<int> setCounts(const MeshParamSet &mesh)
{
    QList<int> counts;
    for (const PolygonParamSet &p : mesh.PolygonParamSets)
        counts.append(p.DecodedPolygonCount);
    return counts;
}

// refused() applies the tweak after the list is built. MissingSource redirects the list's path;
// the two mesh tweaks leave the list alone and pass -1 or 1 as the index of a one-mesh list.
enum class ListTweak { None, MissingSource, MeshBeforeFirst, MeshPastEnd };

// The strip rule taken word for word: a window (a, b, c) at k, kept when its
// three indices differ, (a, b, ~c) or (b, a, ~c) by the alternating winding;
// then a restart value at k + 3 (with the flag) skips to k + 4 and resets the
// winding, else k + 1. No polygon, or a kept negative index, gives nothing.
std::optional<std::vector<std::int32_t>> referenceStrip(const std::vector<qint64> &s, bool restartFlag,
                                                        qint64 restartValue, int *triangles)
{
    std::vector<std::int32_t> out;
    // True gives (a, b, ~c), false gives (b, a, ~c). It toggles with each window passed, kept or
    // dropped, and not with each triangle written.
    bool flip = true;
    bool negative = false;
    const qint64 n = static_cast<qint64>(s.size());
    for (qint64 k = 0; k + 2 < n;) {
        const auto a = static_cast<std::int32_t>(s[k]), b = static_cast<std::int32_t>(s[k + 1]),
                   c = static_cast<std::int32_t>(s[k + 2]);
        // Traced for 0, 1, 1, 2, 3: windows (0, 1, 1) and (1, 1, 2) are dropped but toggle the
        // winding twice, so (1, 2, 3) comes out unswapped as 1, 2, ~3.
        if (a != b && b != c && a != c) {
            out.push_back(flip ? a : b);
            out.push_back(flip ? b : a);
            out.push_back(~c);
            // Only kept windows count here. A negative index that occurs solely in degenerate
            // windows never reaches the output and does not spoil the result.
            negative = negative || a < 0 || b < 0 || c < 0;
        }
        // Only the place right after a window is tested, so a restart value inside a window is an
        // ordinary index. In 0, 1, 2, 65535, 3, 4, 5 the window at 0 finds the restart at 3 and
        // jumps to 4, giving 3, 4, ~5. Of two restart values in a row, the second becomes the
        // first index of the new strip. The test also applies after a degenerate window.
        if (restartFlag && k + 3 < n && s[k + 3] == restartValue) {
            k += 4;
            flip = true;
        } else {
            ++k;
            flip = !flip;
        }
    }
    *triangles = static_cast<int>(out.size() / 3);
    // The triangle count is already stored at this point, so it can be above zero even when a
    // negative index makes the result null. Callers should use it only with a non-null result.
    if (negative || out.empty())
        return std::nullopt;
    return out;
}

}  // namespace

// QFETCH and addColumn pass values through QVariant, which needs these types registered. The macro
// specializes a Qt template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(IndexSets)
Q_DECLARE_METATYPE(ListTweak)
Q_DECLARE_METATYPE(IndexType)
Q_DECLARE_METATYPE(PolygonEncoding)

class TestPolygons : public QObject {
    Q_OBJECT
private slots:
    // QtTest finds the private slots by name: a slot ending in _data supplies the rows, and its
    // namesake runs once for each row. generateImplicitAppends and addressRange have no rows and
    // run once.
    void implicitMesh_data();
    void implicitMesh();
    void generateImplicitAppends();
    void decode_data();
    void decode();
    void refused_data();
    void refused();
    void addressRange();
    void stripsMatchReference_data();
    void stripsMatchReference();
    void runsLongerThanOneReadWindow_data();
    void runsLongerThanOneReadWindow();
};

void TestPolygons::implicitMesh_data()
{
    // The number is cast to ImplicitStorageMethod in the test: the rows expect strip output for 1
    // and triangle list output for 0.
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("vertexCount");
    QTest::addColumn<QList<int>>("expected");  // empty: null result
    QTest::newRow("strip of 5 alternates winding") << 1 << 5 << QList<int>{0, 1, ~2, 2, 1, ~3, 2, 3, ~4};
    // One or two vertices left over after the last full triangle are covered by the final three
    // vertices in reverse. With 5 vertices that is 4, 3, ~2, which shares vertex 2 with the first
    // triangle; with 6 nothing is left over.
    QTest::newRow("triangles of 5 close with a reversed triangle") << 0 << 5 << QList<int>{0, 1, ~2, 4, 3, ~2};
    QTest::newRow("triangles of 6") << 0 << 6 << QList<int>{0, 1, ~2, 3, 4, ~5};
    QTest::newRow("strip of 3 is one triangle") << 1 << 3 << QList<int>{0, 1, ~2};
    QTest::newRow("strip of 2 vertices is null") << 1 << 2 << QList<int>{};
    QTest::newRow("triangles of 0 vertices is null") << 0 << 0 << QList<int>{};
    QTest::newRow("negative vertex count is null") << 0 << -5 << QList<int>{};
}

void TestPolygons::implicitMesh()
{
    QFETCH(int, method);
    QFETCH(int, vertexCount);
    QFETCH(QList<int>, expected);
    ParameterList list;
    list.SharedSource = QStringLiteral("/nonexistent/never-opened.bin");
    MeshParamSet mesh;
    mesh.IsImplicit = true;
    mesh.ImplicitStorageMethod = static_cast<ImplicitStorageMethod>(method);
    mesh.VertexCount = vertexCount;
    // 99 and 33 match none of the expected counts, so a decoder that wrote its results into the
    // list would be caught below.
    mesh.DecodedIndexCount = 99;
    mesh.PolygonCount = 33;
    list.MeshParamSets.push_back(mesh);

    CMeshExtractor engine;
    int indexCount = -1;
    int polygonCount = -1;
    const auto result = engine.decodePolygons(list, 0, &indexCount, &polygonCount);
    const MeshParamSet &after = list.MeshParamSets[0];
    // The decode reads the list and writes nothing into it.
    QCOMPARE(after.DecodedIndexCount, 99);
    QCOMPARE(after.PolygonCount, 33);
    if (expected.isEmpty()) {
        QVERIFY(!result);
        // Both entry points must agree on null: the engine method returns an empty optional, the
        // free function a result that is not ok.
        QVERIFY(!decodeMeshPolygons(list, 0).ok());
        return;
    }
    QVERIFY(result);  // the source file is never opened
    QCOMPARE(toList(*result), expected);
    QCOMPARE(indexCount, expected.size());
    QCOMPARE(polygonCount, expected.size() / 3);
    const PolygonDecode decoded = decodeMeshPolygons(list, 0);
    QVERIFY(decoded.ok());
    QCOMPARE(decoded.IndexCount, expected.size());
    QCOMPARE(decoded.PolygonCount, expected.size() / 3);
    QVERIFY(decoded.Runs.Spans.empty());
    // Starting from 0 shows that addressRange itself writes the -1 pair, which here stands for a
    // decode that read no file data.
    qint64 start = 0;
    qint64 end = 0;
    engine.addressRange(start, end);
    QCOMPARE(start, qint64(-1));
    QCOMPARE(end, qint64(-1));
}

void TestPolygons::generateImplicitAppends()
{
    // The 7 already present must survive, since the function appends and returns only the number
    // of values it added. Unlike decodePolygons it leaves the last corner plain: 2 here, not ~2.
    std::vector<std::int32_t> target{7};
    QCOMPARE(CMeshExtractor::generateImplicitIndices(4, true, target), 6);
    QCOMPARE(toList(target), (QList<int>{7, 0, 1, 2, 2, 1, 3}));
    QCOMPARE(CMeshExtractor::generateImplicitIndices(4, false, target), 6);
    QCOMPARE(toList(target), (QList<int>{7, 0, 1, 2, 2, 1, 3, 0, 1, 2, 3, 2, 1}));
    QCOMPARE(CMeshExtractor::generateImplicitIndices(2, true, target), 0);
    QCOMPARE(CMeshExtractor::generateImplicitIndices(-1, false, target), 0);
    // 3n - 6 would leave the 32-bit range: nothing is written.
    QCOMPARE(CMeshExtractor::generateImplicitIndices(INT_MAX, true, target), 0);
    // One initial value plus two runs of six; the three calls that returned 0 added nothing.
    QCOMPARE(target.size(), std::size_t(13));
}

void TestPolygons::decode_data()
{
    using T = IndexType;
    QTest::addColumn<IndexSets>("sets");
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<QList<int>>("polygonsPerSet");

    // Expected lists use the FBX convention: the last corner of a polygon is stored as its bitwise
    // complement. ~2 is -3, so 0, 1, ~2 is one closed triangle, and vertex 0 can be marked too, as
    // ~0 is -1.
    QTest::newRow("triangle list UINT16") << IndexSets{tri(T::UINT16, {0, 1, 2, 2, 1, 3})} << false
                                          << QList<int>{0, 1, ~2, 2, 1, ~3} << QList<int>{2};
    QTest::newRow("strip 0,1,2,3 swaps the second triangle")
        << IndexSets{strip(T::UINT16, {0, 1, 2, 3})} << false << QList<int>{0, 1, ~2, 2, 1, ~3} << QList<int>{2};
    QTest::newRow("strip drops degenerate windows but they still alternate")
        << IndexSets{strip(T::UINT16, {0, 1, 1, 2, 3})} << false << QList<int>{1, 2, ~3} << QList<int>{1};
    QTest::newRow("strip window whose first and last index agree is degenerate")
        << IndexSets{strip(T::UINT16, {0, 1, 0, 2})} << false << QList<int>{0, 1, ~2} << QList<int>{1};
    // The restart comes after a single triangle, so the next winding would be the swapped one.
    // Merely toggling would give 4, 3, ~5; the expected 3, 4, ~5 needs a true reset.
    QTest::newRow("UINT16 restart with the flag starts a new strip")
        << IndexSets{restart(strip(T::UINT16, {0, 1, 2, 65535, 3, 4, 5}))} << false
        << QList<int>{0, 1, ~2, 3, 4, ~5} << QList<int>{2};
    // The same data without the flag yields all five windows of seven indices, three of them
    // containing 65535.
    QTest::newRow("UINT16 restart value without the flag is an index")
        << IndexSets{strip(T::UINT16, {0, 1, 2, 65535, 3, 4, 5})} << false
        << QList<int>{0, 1, ~2, 2, 1, ~65535, 2, 65535, ~3, 3, 65535, ~4, 3, 4, ~5} << QList<int>{5};
    QTest::newRow("UINT8 restart 255") << IndexSets{restart(strip(T::UINT8, {0, 1, 2, 255, 3, 4, 5, 6}))} << false
                                       << QList<int>{0, 1, ~2, 3, 4, ~5, 5, 4, ~6} << QList<int>{3};
    QTest::newRow("INT32 restart -1") << IndexSets{restart(strip(T::INT32, {0, 1, 2, -1, 3, 4, 5}))} << false
                                      << QList<int>{0, 1, ~2, 3, 4, ~5} << QList<int>{2};
    QTest::newRow("a first index equal to the restart value is an index")
        << IndexSets{restart(strip(T::UINT8, {255, 0, 1, 2}))} << false << QList<int>{255, 0, ~1, 1, 0, ~2}
        << QList<int>{2};
    QTest::newRow("restart value inside the only window is an index")
        << IndexSets{restart(strip(T::UINT16, {0, 1, 65535}))} << false << QList<int>{0, 1, ~65535}
        << QList<int>{1};
    QTest::newRow("restart after the last window ends the strip")
        << IndexSets{restart(strip(T::UINT16, {0, 1, 2, 3, 65535}))} << false << QList<int>{0, 1, ~2, 2, 1, ~3}
        << QList<int>{2};
    // Here the restart follows a swapped triangle, the opposite case to the row with one triangle
    // before the restart. Keeping the winding unchanged would give 5, 4, ~6 for the new strip.
    QTest::newRow("restart resets the winding after a swapped triangle")
        << IndexSets{restart(strip(T::UINT16, {0, 1, 2, 3, 65535, 4, 5, 6, 7}))} << false
        << QList<int>{0, 1, ~2, 2, 1, ~3, 4, 5, ~6, 6, 5, ~7} << QList<int>{4};
    QTest::newRow("excess bytes 2,0,4 after triangle corners, none after the last")
        << IndexSets{excess(tri(T::UINT16, {0, 1, 2, 3, 4, 5}), 2, 0, 4)} << false
        << QList<int>{0, 1, ~2, 3, 4, ~5} << QList<int>{2};
    // The counts of 9 are bait: a decoder that cycled through all three, as for triangle lists,
    // would land on the wrong bytes from the third index on.
    QTest::newRow("excess bytes of a strip: the first count after every index")
        << IndexSets{excess(strip(T::UINT8, {0, 1, 2, 3}), 3, 9, 9)} << false << QList<int>{0, 1, ~2, 2, 1, ~3}
        << QList<int>{2};
    QTest::newRow("excess bytes of an n-gon, big-endian INT32")
        << IndexSets{excess(ngon(T::INT32, {0, 1, 2, -4}), 1, 0, 0)} << true << QList<int>{0, 1, 2, ~3}
        << QList<int>{1};
    QTest::newRow("excess flag with zero counts reads contiguously")
        << IndexSets{excess(tri(T::UINT16, {4, 5, 6}), 0, 0, 0)} << false << QList<int>{4, 5, ~6} << QList<int>{1};
    QTest::newRow("excess counts without the flag are ignored")
        << IndexSets{excess(tri(T::UINT16, {4, 5, 6}), 2, 0, 4, false)} << false << QList<int>{4, 5, ~6}
        << QList<int>{1};
    QTest::newRow("n-gon INT32 keeps its end marks")
        << IndexSets{ngon(T::INT32, {0, 1, 2, -4, 4, 5, -7})} << false << QList<int>{0, 1, 2, ~3, 4, 5, ~6}
        << QList<int>{2};
    // The open run 4, 5 counts as two indices but not as a polygon, so five indices are returned
    // with a polygon count of 1.
    QTest::newRow("n-gon trailing open run is copied as stored")
        << IndexSets{ngon(T::INT32, {0, 1, -3, 4, 5})} << false << QList<int>{0, 1, ~2, 4, 5} << QList<int>{1};
    QTest::newRow("zero calibration of 10,11,12") << IndexSets{calibrated(tri(T::UINT16, {10, 11, 12}))} << false
                                                  << QList<int>{0, 1, ~2} << QList<int>{1};
    // The minimum is taken over vertex numbers, not raw values: 7, 5, 6, 9 has the minimum 5 and
    // becomes 2, 0, 1, 4, with the marks put back. Raw, ~9 is -10 and would wrongly be the
    // smallest. The lone ~7 is a polygon of one corner, hence the count of 2.
    QTest::newRow("zero calibration of an n-gon shifts end marks too")
        << IndexSets{calibrated(ngon(T::INT32, {~7, 5, 6, ~9}))} << false << QList<int>{~2, 0, 1, ~4}
        << QList<int>{2};
    QTest::newRow("zero calibration of a strip")
        << IndexSets{calibrated(strip(T::UINT16, {20, 21, 22, 23}))} << false << QList<int>{0, 1, ~2, 2, 1, ~3}
        << QList<int>{2};
    // 258 is 0x0102 and would read as 513 in the wrong order, still a valid index, so only the
    // exact values reveal a byte order error. 65535 reads the same both ways.
    QTest::newRow("big-endian UINT16 strip with restart")
        << IndexSets{restart(strip(T::UINT16, {258, 259, 260, 65535, 513, 514, 515}))} << true
        << QList<int>{258, 259, ~260, 513, 514, ~515} << QList<int>{2};
    QTest::newRow("big-endian INT32 triangles")
        << IndexSets{tri(T::INT32, {16777216, 1, 70000})} << true << QList<int>{16777216, 1, ~70000}
        << QList<int>{1};
    QTest::newRow("big-endian UINT8 reads as little-endian")
        << IndexSets{tri(T::UINT8, {200, 1, 2})} << true << QList<int>{200, 1, ~2} << QList<int>{1};

    // Several sets: runs follow each other, counts per set.
    QTest::newRow("sets of every encoding, counts per set")
        << IndexSets{tri(T::UINT16, {0, 1, 2, 3, 4, 5}), strip(T::UINT8, {6, 7, 8, 9, 10}),
                    ngon(T::INT32, {11, 12, 13, ~14})}
        << false << QList<int>{0, 1, ~2, 3, 4, ~5, 6, 7, ~8, 8, 7, ~9, 8, 9, ~10, 11, 12, 13, ~14}
        << QList<int>{2, 3, 1};
    QTest::newRow("implicit set between data sets")
        << IndexSets{tri(T::UINT16, {5, 6, 7}), implicitSet(PolygonEncoding::TriangleStrip, 4),
                    tri(T::UINT16, {1, 2, 3})}
        << false << QList<int>{5, 6, ~7, 0, 1, ~2, 2, 1, ~3, 1, 2, ~3} << QList<int>{1, 2, 1};
    QTest::newRow("implicit triangle set of 4 closes with a reversed triangle")
        << IndexSets{implicitSet(PolygonEncoding::Triangle, 4)} << false << QList<int>{0, 1, ~2, 3, 2, ~1}
        << QList<int>{2};
    // Too few vertices in an implicit set give a count of 0 and decoding goes on. A triangle set
    // with two stored indices, or a negative implicit count, refuses the whole mesh instead; see
    // refused_data().
    QTest::newRow("implicit set of 2 yields nothing and is no failure")
        << IndexSets{implicitSet(PolygonEncoding::Triangle, 2), tri(T::UINT16, {0, 1, 2})} << false
        << QList<int>{0, 1, ~2} << QList<int>{0, 1};

    // Zero accumulation.
    QTest::newRow("accumulation places the second set after the first")
        << IndexSets{tri(T::UINT16, {0, 1, 2}), accumulating(tri(T::UINT16, {0, 1, 2}))} << false
        << QList<int>{0, 1, ~2, 3, 4, ~5} << QList<int>{1, 1};
    // The first set has nothing before it and shifts by 0. The second shifts by 3, so 0, 2, 1
    // becomes 3, 5, 4, and the third by 6, so 1, 0, 2 becomes 7, 6, 8.
    QTest::newRow("accumulating sets chain")
        << IndexSets{accumulating(tri(T::UINT16, {0, 1, 2})), accumulating(tri(T::UINT16, {0, 2, 1})),
                    accumulating(tri(T::UINT16, {1, 0, 2}))}
        << false << QList<int>{0, 1, ~2, 3, 5, ~4, 7, 6, ~8} << QList<int>{1, 1, 1};
    // The earlier sets span 3 and 5 vertices, so the third starts at 5, not at their sum of 8. A
    // set that does not accumulate still widens the base for later ones.
    QTest::newRow("accumulation base is the widest earlier extent before shifting")
        << IndexSets{accumulating(tri(T::UINT16, {0, 1, 2})), tri(T::UINT16, {0, 1, 4}),
                    accumulating(tri(T::UINT16, {0, 1, 2}))}
        << false << QList<int>{0, 1, ~2, 0, 1, ~4, 5, 6, ~7} << QList<int>{1, 1, 1};
    // 10, 11, 12 first becomes 0, 1, 2 and then moves by 3. In the other order calibration would
    // cancel the shift and give 0, 1, 2 again.
    QTest::newRow("calibration runs before accumulation")
        << IndexSets{tri(T::UINT16, {0, 1, 2}), accumulating(calibrated(tri(T::UINT16, {10, 11, 12})))} << false
        << QList<int>{0, 1, ~2, 3, 4, ~5} << QList<int>{1, 1};
    QTest::newRow("implicit set accumulates")
        << IndexSets{tri(T::UINT16, {0, 1, 2}), accumulating(implicitSet(PolygonEncoding::Triangle, 3))} << false
        << QList<int>{0, 1, ~2, 3, 4, ~5} << QList<int>{1, 1};
    // The shift applies to the vertex number: ~3 moves by 3 to ~6. Adding 3 to the raw value -4
    // would give -1, which is ~0.
    QTest::newRow("accumulated n-gon keeps its end marks")
        << IndexSets{tri(T::UINT16, {0, 1, 2}), accumulating(ngon(T::INT32, {0, 1, 2, ~3}))} << false
        << QList<int>{0, 1, ~2, 3, 4, 5, ~6} << QList<int>{1, 1};
}

void TestPolygons::decode()
{
    QFETCH(IndexSets, sets);
    QFETCH(bool, bigEndian);
    QFETCH(QList<int>, expected);
    QFETCH(QList<int>, polygonsPerSet);
    ByteFixture f;
    ParameterList list = buildList(f, sets, bigEndian);
    CMeshExtractor engine;
    int indexCount = -1;
    int polygonCount = -1;
    const auto result = engine.decodePolygons(list, 0, &indexCount, &polygonCount);
    QVERIFY(result);
    QCOMPARE(toList(*result), expected);
    int polygons = 0;
    for (int p : polygonsPerSet)
        polygons += p;
    QCOMPARE(indexCount, expected.size());
    QCOMPARE(polygonCount, polygons);
    // The counts come with the result; the list keeps its stale estimates.
    const PolygonDecode decoded = decodeMeshPolygons(list, 0);
    QVERIFY(decoded.ok());
    QCOMPARE(decoded.IndexCount, expected.size());
    QCOMPARE(decoded.PolygonCount, polygons);
    // One count per set in list order, including 0 for an implicit set that yields nothing, so the
    // position identifies the set.
    QCOMPARE(QList<int>(decoded.SetPolygonCounts.begin(), decoded.SetPolygonCounts.end()), polygonsPerSet);
    const MeshParamSet &mesh = list.MeshParamSets[0];
    QCOMPARE(mesh.DecodedIndexCount, 3);
    QCOMPARE(mesh.PolygonCount, 1);
    for (int count : setCounts(mesh))
        QCOMPARE(count, 77);
    // What a check keeps in the list it hands on.
    MeshParamSet stored = mesh;
    storeDecodedCounts(stored, decoded);
    QCOMPARE(stored.DecodedIndexCount, expected.size());
    QCOMPARE(stored.PolygonCount, polygons);
    QCOMPARE(setCounts(stored), polygonsPerSet);
}

void TestPolygons::refused_data()
{
    using T = IndexType;
    QTest::addColumn<IndexSets>("sets");
    QTest::addColumn<ListTweak>("tweak");
    QTest::addColumn<QList<int>>("countsAfter");  // each set's DecodedPolygonCount afterwards: untouched

    QTest::newRow("mesh index -1") << IndexSets{tri(T::UINT16, {0, 1, 2})} << ListTweak::MeshBeforeFirst
                                   << QList<int>{77};
    QTest::newRow("mesh index past the end") << IndexSets{tri(T::UINT16, {0, 1, 2})} << ListTweak::MeshPastEnd
                                             << QList<int>{77};
    QTest::newRow("source cannot be opened") << IndexSets{tri(T::UINT16, {0, 1, 2})} << ListTweak::MissingSource
                                             << QList<int>{77};
    // UINT16 cannot hold a negative value, so the n-gon never closes. One bad set refuses the
    // whole mesh, even though the set before it is good.
    QTest::newRow("UINT16 n-gon has no end mark after a good set")
        << IndexSets{tri(T::UINT16, {0, 1, 2}), ngon(T::UINT16, {0, 1, 2, 3})} << ListTweak::None
        << QList<int>{77, 77};
    // Each of the four windows, (0, 0, 1), (0, 1, 1), (1, 1, 2) and (1, 2, 2), repeats an index,
    // so nothing is left to return.
    QTest::newRow("strip of degenerate triangles only")
        << IndexSets{strip(T::UINT16, {0, 0, 1, 1, 2, 2})} << ListTweak::None << QList<int>{77};
    QTest::newRow("triangle set of 2 indices") << IndexSets{tri(T::UINT16, {0, 1})} << ListTweak::None
                                               << QList<int>{77};
    // Negative numbers mark polygon ends in the output, so a negative input corner would be
    // indistinguishable from a mark.
    QTest::newRow("negative vertex index in INT32 triangles")
        << IndexSets{tri(T::INT32, {0, 1, -3})} << ListTweak::None << QList<int>{77};
    QTest::newRow("negative vertex index in an INT32 strip")
        << IndexSets{strip(T::INT32, {0, -5, 1, 2})} << ListTweak::None << QList<int>{77};
    // The first set reaches vertex 2147483647, so the next free number is 2147483648, and even
    // index 0 of the second set no longer fits.
    QTest::newRow("accumulation pushes an index past 32 bits")
        << IndexSets{ngon(T::INT32, {0, 1, ~0x7FFFFFFF}), accumulating(tri(T::UINT16, {0, 1, 2}))}
        << ListTweak::None << QList<int>{77, 77};
    QTest::newRow("negative index count") << IndexSets{count(tri(T::UINT16, {0, 1, 2}), -3)} << ListTweak::None
                                          << QList<int>{77};
    QTest::newRow("negative implicit set count, nothing decoded")
        << IndexSets{tri(T::UINT16, {0, 1, 2}), implicitSet(PolygonEncoding::Triangle, -1)} << ListTweak::None
        << QList<int>{77, 77};
    // A strip of n indices can give 3(n - 2) output values, here 6442450935, though its input
    // count fits in 32 bits.
    QTest::newRow("strip output past 32 bits, nothing decoded")
        << IndexSets{tri(T::UINT16, {0, 1, 2}), count(strip(T::UINT8, {0, 1, 2}), INT_MAX)} << ListTweak::None
        << QList<int>{77, 77};
    // Each set fits by itself; only the sum, 2147483647 + 3, does not.
    QTest::newRow("sets together past 32 bits")
        << IndexSets{count(tri(T::UINT8, {0, 1, 2}), INT_MAX), implicitSet(PolygonEncoding::Triangle, 3)}
        << ListTweak::None << QList<int>{77, 77};
    // The claimed 12000 bytes exceed the entire file. A set that merely runs past the end is
    // accepted, with the absent bytes read as 0, as addressRange() shows.
    QTest::newRow("index data larger than the whole file")
        << IndexSets{tri(T::UINT16, {0, 1, 2}), count(tri(T::INT32, {0, 1, 2}), 3000)} << ListTweak::None
        << QList<int>{77, 77};
    QTest::newRow("negative address") << IndexSets{[] {
        IndexSet s = tri(T::UINT16, {0, 1, 2});
        s.negativeAddress = true;
        return s;
    }()} << ListTweak::None << QList<int>{77};
    QTest::newRow("unknown index type") << IndexSets{[] {
        IndexSet s = tri(T::UINT8, {0, 1, 2});
        s.params.DataType = static_cast<IndexType>(7);
        return s;
    }()} << ListTweak::None << QList<int>{77};
    QTest::newRow("unknown encoding") << IndexSets{indexSet(static_cast<PolygonEncoding>(5), T::UINT8, {0, 1, 2})}
                                      << ListTweak::None << QList<int>{77};
    QTest::newRow("negative excess bytes") << IndexSets{excess(tri(T::UINT8, {0, 1, 2}), 1, -2, 0)}
                                           << ListTweak::None << QList<int>{77};
}

void TestPolygons::refused()
{
    QFETCH(IndexSets, sets);
    QFETCH(ListTweak, tweak);
    QFETCH(QList<int>, countsAfter);
    ByteFixture f;
    ParameterList list = buildList(f, sets, false);
    int meshIndex = 0;
    if (tweak == ListTweak::MissingSource)
        list.SharedSource = f.folder() + QStringLiteral("/missing.bin");
    else if (tweak == ListTweak::MeshBeforeFirst)
        meshIndex = -1;
    else if (tweak == ListTweak::MeshPastEnd)
        meshIndex = 1;
    CMeshExtractor engine;
    int indexCount = -1;
    int polygonCount = -1;
    QVERIFY(!engine.decodePolygons(list, meshIndex, &indexCount, &polygonCount));
    // Still -1: a refused decode must leave the caller's counters untouched.
    QCOMPARE(indexCount, -1);
    QCOMPARE(polygonCount, -1);
    // Reads mesh 0 directly, because meshIndex can be out of range here.
    const MeshParamSet &mesh = list.MeshParamSets[0];
    QCOMPARE(mesh.DecodedIndexCount, 3);
    QCOMPARE(mesh.PolygonCount, 1);
    QCOMPARE(setCounts(mesh), countsAfter);
}

void TestPolygons::addressRange()
{
    // Excess bytes 2,0,4 after UINT16 indices at 0x10: 6 indices, 5 skips.
    ByteFixture f;
    ParameterList list =
        buildList(f, {tri(IndexType::UINT16, {0, 1, 2}), excess(tri(IndexType::UINT16, {0, 1, 2, 3, 4, 5}), 2, 0, 4)},
                  false);
    CMeshExtractor engine;
    QVERIFY(engine.decodePolygons(list, 0));
    qint64 start = 0;
    qint64 end = 0;
    engine.addressRange(start, end);
    const qint64 second = list.MeshParamSets[0].PolygonParamSets[1].Address;
    QCOMPARE(start, qint64(0x10));
    // The second set starts at 0x19, which is 25. Six indices of 2 bytes and skips of 2 + 0 + 4 +
    // 2 + 0 add 20, so the end is 45, one past the last byte read.
    QCOMPARE(end, second + 6 * 2 + 2 + 0 + 4 + 2 + 0);
    QCOMPARE(end, f.size());  // the file ends right after the last index

    // A later decode resets the range to its own data.
    list.MeshParamSets[0].PolygonParamSets.erase(list.MeshParamSets[0].PolygonParamSets.begin());
    // The same engine is reused on purpose: if the range carried over, the start would remain 0x10
    // instead of moving to the remaining set.
    QVERIFY(engine.decodePolygons(list, 0));
    engine.addressRange(start, end);
    QCOMPARE(start, second);
    QCOMPARE(end, f.size());

    // Index bytes past the end of the file read as 0 (the last two indices here).
    ByteFixture g;
    // Seven values fill 14 bytes. Six indices from address 4 need bytes 4 to 15, so 1 to 5 come
    // from the file and the sixth, at byte 14, reads as 0 and ends the triangle as ~0. The
    // reported end is 16, following the declared data and not the file size.
    g.at(0).u16({9, 9, 1, 2, 3, 4, 5});
    ParameterList tail;
    tail.SharedSource = g.path();
    MeshParamSet mesh;
    PolygonParamSet set;
    set.PolygonVertexIndexCount = 6;
    set.Address = 4;
    mesh.PolygonParamSets.push_back(set);
    tail.MeshParamSets.push_back(mesh);
    const auto result = engine.decodePolygons(tail, 0);
    QVERIFY(result);
    QCOMPARE(toList(*result), (QList<int>{1, 2, ~3, 4, 5, ~0}));
    engine.addressRange(start, end);
    QCOMPARE(start, qint64(4));
    QCOMPARE(end, qint64(16));
}

void TestPolygons::stripsMatchReference_data()
{
    QTest::addColumn<IndexType>("type");
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<bool>("restartFlag");
    for (const IndexType type : {IndexType::UINT8, IndexType::UINT16, IndexType::INT32})
        for (const bool big : {false, true})
            for (const bool flag : {false, true})
                QTest::addRow("%s %s, restart flag %s",
                              type == IndexType::UINT8 ? "UINT8" : type == IndexType::UINT16 ? "UINT16" : "INT32",
                              big ? "big-endian" : "little-endian", flag ? "on" : "off")
                    << type << big << flag;
}

void TestPolygons::stripsMatchReference()
{
    // Random strips: short ones and ones longer than the decoder's batches,
    // runs of repeated indices (degenerate windows), restart values anywhere
    // (also at a strip's first three places, where they are indices, and two
    // in a row), and for INT32 the odd negative index.
    QFETCH(IndexType, type);
    QFETCH(bool, bigEndian);
    QFETCH(bool, restartFlag);
    const qint64 restartValue = type == IndexType::UINT8 ? 255 : type == IndexType::UINT16 ? 65535 : -1;
    const qint64 top = type == IndexType::UINT8 ? 255 : type == IndexType::UINT16 ? 65535 : 5000000;
    // The seed differs for each row and is fixed between runs, so a failure can be repeated.
    // mt19937 has a standardized sequence, and plain % is used in place of a library distribution,
    // whose results may vary by platform.
    std::mt19937 random(static_cast<unsigned>(static_cast<int>(type) * 4 + bigEndian * 2 + restartFlag));
    const int lengths[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17, 31, 64, 100, 513, 1030, 1500, 3001};
    int nonEmpty = 0;
    for (int round = 0; round < 3; ++round) {
        for (const int length : lengths) {
            std::vector<qint64> values;
            const int mode = static_cast<int>(random() % 4);  // 0 clean, 1 some repeats, 2 many repeats, 3 restarts dense
            for (int i = 0; i < length; ++i) {
                const unsigned roll = random() % 100;
                qint64 v = static_cast<qint64>(random() % static_cast<unsigned>(top));
                // A repeat copies the last or the second to last value, which makes either
                // neighbours or the outer two indices of a window equal. Fresh values stay below
                // top, so for UINT8 and UINT16 a restart value enters through its own branch or as
                // a repeat of one. The rare negatives run from -2 to -101 and thus never equal the
                // INT32 restart value -1.
                if (!values.empty() && ((mode == 1 && roll < 5) || (mode == 2 && roll < 40)))
                    v = values[values.size() - 1 - random() % std::min<std::size_t>(2, values.size())];
                else if ((mode == 3 && roll < 15) || (roll < 2 && (restartFlag || type != IndexType::INT32)))
                    v = restartValue;  // for INT32 without the flag, -1 is a negative index
                else if (type == IndexType::INT32 && roll == 99 && random() % 8 == 0)
                    v = -static_cast<qint64>(random() % 100) - 2;
                values.push_back(v);
            }
            IndexSet set = strip(type, values);
            if (restartFlag)
                set = restart(set);
            ByteFixture f;
            ParameterList list = buildList(f, {set}, bigEndian);
            CMeshExtractor engine;
            int triangles = 0;
            const auto expected = referenceStrip(values, restartFlag, restartValue, &triangles);
            const auto actual = engine.decodePolygons(list, 0);
            const QByteArray where = "length " + QByteArray::number(length) + ", mode " + QByteArray::number(mode);
            // Null or not is compared first, because dereferencing an empty optional is undefined.
            // Rounds where both are null count as agreement and are skipped.
            QVERIFY2(actual.has_value() == expected.has_value(), where.constData());
            if (!expected)
                continue;
            ++nonEmpty;
            QVERIFY2(*actual == *expected, where.constData());
            const PolygonDecode decoded = decodeMeshPolygons(list, 0);
            QVERIFY(decoded.ok() && decoded.SetPolygonCounts.size() == 1);
            QCOMPARE(decoded.SetPolygonCounts[0], triangles);
            QCOMPARE(decoded.PolygonCount, triangles);
        }
    }
    // Guards against a test that passes by comparing only nulls. There are 66 rounds per row, and
    // the nine of length 0 to 2 can never hold a triangle.
    QVERIFY(nonEmpty > 30);
}

void TestPolygons::runsLongerThanOneReadWindow_data()
{
    QTest::addColumn<PolygonEncoding>("encoding");
    QTest::addColumn<IndexType>("type");
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<bool>("badIndexLate");  // an INT32 index below zero in the last window
    QTest::newRow("triangles UINT16") << PolygonEncoding::Triangle << IndexType::UINT16 << false << false;
    QTest::newRow("triangles INT32 big-endian") << PolygonEncoding::Triangle << IndexType::INT32 << true << false;
    QTest::newRow("triangles INT32, a negative index in the last window")
        << PolygonEncoding::Triangle << IndexType::INT32 << false << true;
    QTest::newRow("n-gons INT32 across the windows") << PolygonEncoding::FbxNgon << IndexType::INT32 << false << false;
    QTest::newRow("n-gons INT32 big-endian") << PolygonEncoding::FbxNgon << IndexType::INT32 << true << false;
}

void TestPolygons::runsLongerThanOneReadWindow()
{
    // Runs of two and a half read windows, their polygons and the last
    // (incomplete) triangle crossing window edges: the same indices and
    // counts as any short run.
    QFETCH(PolygonEncoding, encoding);
    QFETCH(IndexType, type);
    QFETCH(bool, bigEndian);
    QFETCH(bool, badIndexLate);
    const qint64 width = type == IndexType::UINT16 ? 2 : 4;
    // Evaluated from left to right: indices per window, times 5, halved, plus 7. If a window were
    // 64 bytes, UINT16 would give 32 * 5 / 2 + 7 = 87. Deriving it from kWindowBytes keeps the run
    // longer than two windows if that size changes.
    const qint64 n = SourceFile::kWindowBytes / width * 5 / 2 + 7;
    std::vector<qint64> values(static_cast<std::size_t>(n));
    std::vector<std::int32_t> expected;
    expected.reserve(values.size());
    std::mt19937 random(7);
    int polygons = 0;
    for (qint64 i = 0; i < n; ++i) {
        const std::int32_t v = static_cast<std::int32_t>(random() % 60000);
        if (encoding == PolygonEncoding::Triangle) {
            values[std::size_t(i)] = v;
            // Only a third corner is complemented and counted. One or two corners left at the end
            // are still expected in the output, unmarked and outside the polygon count.
            expected.push_back(i % 3 == 2 ? ~v : v);
            polygons += i % 3 == 2;
        } else {
            // Polygons of 3 to 9 corners; the run ends inside one.
            const bool last = random() % 7 == 0 && i + 1 < n;
            // Each index closes its polygon with a chance of one in seven, so the ends fall at
            // irregular places relative to window edges. The very last index is never allowed to
            // close, which leaves its run open: its corners are returned but not counted.
            values[std::size_t(i)] = last ? ~qint64(v) : v;
            expected.push_back(last ? ~v : v);
            polygons += last;
        }
    }
    // By then the earlier windows have been decoded without complaint, and the late -5 must still
    // discard all of it.
    if (badIndexLate)
        values[std::size_t(n - 4)] = -5;
    ByteFixture f;
    ParameterList list = buildList(f, {indexSet(encoding, type, values)}, bigEndian);
    CMeshExtractor engine;
    int indexCount = -1;
    int polygonCount = -1;
    const auto result = engine.decodePolygons(list, 0, &indexCount, &polygonCount);
    if (badIndexLate) {
        QVERIFY(!result);
        return;
    }
    QVERIFY(result);
    // Compares the vectors whole, because the run is too long for a printed list to help.
    QVERIFY(*result == expected);
    QCOMPARE(indexCount, int(n));
    QCOMPARE(polygonCount, polygons);
    const PolygonDecode decoded = decodeMeshPolygons(list, 0);
    QVERIFY(decoded.ok() && decoded.SetPolygonCounts.size() == 1);
    QCOMPARE(decoded.SetPolygonCounts[0], polygons);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below is
// required because a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestPolygons)
#include "test_polygons.moc"
