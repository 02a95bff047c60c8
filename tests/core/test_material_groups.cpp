// Material group resolution: the single-group shortcut, polygon ranges,
// per-polygon material index streams in both byte orders, slot numbering by
// ascending id, null results with untouched outputs, and malformed counts
// that must stay inside the slot array.
#include "extract/mesh_extractor.h"
#include "fixtures/byte_fixture.h"

#include <QtTest>

#include <optional>
#include <vector>

namespace {

// One polygon set's material group description. Stream values are written to
// the fixture; streamCount overrides the stored Count.
struct GroupSpec {
    int polygons = 0;  // DecodedPolygonCount
    MaterialGroupInfoType type = MaterialGroupInfoType::None;
    // One exclusive end per material, counted in polygons from the start of the set and paired by
    // position with ids. Ends {3, 10} with ids {7, 2} give polygons 0 to 2 material 7 and 3 to 9
    // material 2.
    std::vector<int> ranges;
    std::vector<int> ids;
    IndexType streamType = IndexType::UINT8;
    std::vector<qint64> streamValues;
    std::optional<int> streamCount;
    // Keeps the stream type but leaves the set's PolygonMaterialIndex empty.
    bool withoutStream = false;
};
using GroupSpecs = std::vector<GroupSpec>;

// The two lists are not checked against each other, which lets a row pass more ids than ends.
GroupSpec ranges(int polygons, std::vector<int> ends, std::vector<int> ids)
{
    GroupSpec g;
    g.polygons = polygons;
    g.type = MaterialGroupInfoType::ByPolygonRange;
    g.ranges = std::move(ends);
    g.ids = std::move(ids);
    return g;
}

GroupSpec stream(int polygons, IndexType type, std::vector<qint64> values)
{
    GroupSpec g;
    g.polygons = polygons;
    g.type = MaterialGroupInfoType::ByPolygonMaterialIndex;
    g.streamType = type;
    g.streamValues = std::move(values);
    return g;
}

GroupSpec none(int polygons)
{
    GroupSpec g;
    g.polygons = polygons;
    return g;
}

// Changes only the stored Count; the values written to the file stay as they are, so the two can
// disagree.
GroupSpec withCount(GroupSpec g, int count)
{
    g.streamCount = count;
    return g;
}

// Builds a list with one mesh, one polygon set per spec, and the streams packed back to back in a
// single shared file.
ParameterList buildList(ByteFixture &f, const GroupSpecs &groups, bool bigEndian)
{
    // Has to come before the first stream is written, as the values are stored in the order set
    // here.
    f.bigEndian(bigEndian);
    ParameterList list;
    list.IsBigEndian = bigEndian;
    MeshParamSet mesh;
    mesh.MeshName = QStringLiteral("Mesh");
    mesh.HasMaterialGroups = true;
    // Filler around the streams: a read that starts too early or runs too far would pick up 0xEE,
    // which is 238 as a UINT8 id and appears in no expected result.
    f.at(0).u8({0xEE, 0xEE, 0xEE});
    qint64 pos = 3;  // odd start: reads need not be aligned
    for (const GroupSpec &g : groups) {
        PolygonParamSet set;
        // Set directly instead of being derived from an index count, so that impossible values
        // such as -4 reach the resolver.
        set.DecodedPolygonCount = g.polygons;
        set.MaterialGroupInfoType = g.type;
        set.PolygonRange.assign(g.ranges.begin(), g.ranges.end());
        set.MaterialIDs = g.ids;
        if (g.type == MaterialGroupInfoType::ByPolygonMaterialIndex && !g.withoutStream) {
            IndexStreamRecord rec;
            rec.Address = static_cast<int>(pos);
            rec.DataType = g.streamType;
            // May claim more entries than were written, or a negative number, when the spec
            // overrides it.
            rec.Count = g.streamCount.value_or(static_cast<int>(g.streamValues.size()));
            f.at(pos);
            for (qint64 v : g.streamValues)
                f.index(g.streamType, v);
            // The next stream starts right behind the values written, not behind Count entries:
            // UINT8 values {5, 2} at byte 3 put it at byte 5.
            pos = f.pos();
            set.PolygonMaterialIndex = rec;
        }
        mesh.PolygonParamSets.push_back(set);
    }
    f.u8({0xEE, 0xEE});  // bytes after the streams, never read as ids
    list.SharedSource = f.path();
    list.MeshParamSets.push_back(mesh);
    return list;
}

QList<int> toList(const std::vector<std::int32_t> &v) { return QList<int>(v.begin(), v.end()); }
// The unused int keeps this overload apart from the one above, since std::int32_t is normally int
// and both would then have the same signature.
QList<int> toList(const std::vector<int> &v, int) { return QList<int>(v.begin(), v.end()); }

// Changes a test makes after buildList, either to the finished list or to the mesh index it asks
// for.
enum class Tweak { None, NoMaterialGroups, MeshBeforeFirst, MeshPastEnd, MissingSource };

}  // namespace

// Lets test data columns carry these types. The macro specialises a Qt template, so it stands
// outside the unnamed namespace.
Q_DECLARE_METATYPE(GroupSpecs)
Q_DECLARE_METATYPE(Tweak)

class TestMaterialGroups : public QObject {
    Q_OBJECT
private slots:
    void resolve_data();
    void resolve();
    void refused_data();
    void refused();
    void bigEndianRawBytes_data();
    void bigEndianRawBytes();
};

void TestMaterialGroups::resolve_data()
{
    using T = IndexType;
    QTest::addColumn<GroupSpecs>("groups");
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<Tweak>("tweak");
    // One slot per polygon across all sets in order, except in the shortcut; a slot is the
    // position of the polygon's id in the used column.
    QTest::addColumn<QList<int>>("expectedSlots");
    QTest::addColumn<QList<int>>("used");
    QTest::addColumn<bool>("allSame");

    // One set with one material gives a single slot for all 10 polygons and sets allSame. The
    // missing source shows that no file is needed.
    QTest::newRow("single group shortcut opens no file")
        << GroupSpecs{ranges(10, {1}, {4})} << false << Tweak::MissingSource << QList<int>{0} << QList<int>{4}
        << true;
    QTest::newRow("two ranges, expectedSlots by ascending id")
        << GroupSpecs{ranges(10, {3, 10}, {7, 2})} << false << Tweak::None
        << QList<int>{1, 1, 1, 0, 0, 0, 0, 0, 0, 0} << QList<int>{2, 7} << false;
    // The set's four polygons take slots 0 to 3 and the stream continues at 4: id 5 is slot 0 and
    // id 9 is slot 1.
    QTest::newRow("range set then UINT8 stream")
        << GroupSpecs{ranges(4, {4}, {5}), stream(3, T::UINT8, {9, 5, 9})} << false << Tweak::None
        << QList<int>{0, 0, 0, 0, 1, 0, 1} << QList<int>{5, 9} << false;
    QTest::newRow("little-endian UINT16 stream")
        << GroupSpecs{stream(3, T::UINT16, {513, 7, 513})} << false << Tweak::None << QList<int>{1, 0, 1}
        << QList<int>{7, 513} << false;
    // 258 and 513 are each other's byte swap, so reading in the wrong order would still find both
    // ids but on the wrong polygons, and 7 would turn into 1792.
    QTest::newRow("big-endian UINT16 stream")
        << GroupSpecs{stream(3, T::UINT16, {513, 7, 258})} << true << Tweak::None << QList<int>{2, 0, 1}
        << QList<int>{7, 258, 513} << false;
    // 70000 does not fit in 16 bits, so the full INT32 width has to be read.
    QTest::newRow("big-endian INT32 stream and a range")
        << GroupSpecs{stream(2, T::INT32, {70000, 3}), ranges(2, {1, 2}, {3, 1})} << true << Tweak::None
        << QList<int>{2, 1, 1, 0} << QList<int>{1, 3, 70000} << false;
    // The shortcut depends on there being one group, not one distinct id: here each of the three
    // polygons gets its slot and allSame is false.
    QTest::newRow("one material in two sets is not the shortcut")
        << GroupSpecs{ranges(2, {2}, {6}), stream(1, T::UINT8, {6})} << false << Tweak::None
        << QList<int>{0, 0, 0} << QList<int>{6} << false;
    // The end of 1 is ignored for the lone material 8, which fills all three polygons; the second
    // set has two materials and follows its ends.
    QTest::newRow("a single group covers its whole set whatever its end")
        << GroupSpecs{ranges(3, {1}, {8}), ranges(2, {1, 2}, {1, 8})} << false << Tweak::None
        << QList<int>{1, 1, 1, 0, 1} << QList<int>{1, 8} << false;
    // Ids sort as signed numbers, so -1 comes first and takes slot 0.
    QTest::newRow("ids are not validated here") << GroupSpecs{stream(2, T::INT32, {-1, 4})} << false << Tweak::None
                                                << QList<int>{0, 1} << QList<int>{-1, 4} << false;
    // No sets is a valid, empty result rather than a null one.
    QTest::newRow("no polygon set: empty expectedSlots and used set")
        << GroupSpecs{} << false << Tweak::MissingSource << QList<int>{} << QList<int>{} << false;
    QTest::newRow("range sets only need no file")
        << GroupSpecs{ranges(1, {1}, {2}), ranges(1, {1}, {3})} << false << Tweak::MissingSource
        << QList<int>{0, 1} << QList<int>{2, 3} << false;

    // Malformed descriptions stay inside each set's part of the array.
    QTest::newRow("set without a group type keeps its place")
        << GroupSpecs{none(2), stream(2, T::UINT8, {8, 6})} << false << Tweak::None << QList<int>{0, 0, 1, 0}
        << QList<int>{6, 8} << false;
    // Only the first two ids are taken, so the 9s do not show up in the used ids and the second
    // set still starts at polygon 2.
    QTest::newRow("stream Count above the polygon count is cut to the set")
        << GroupSpecs{withCount(stream(2, T::UINT8, {3, 4, 9, 9, 9}), 5), ranges(2, {2}, {1})} << false
        << Tweak::None << QList<int>{1, 2, 0, 0} << QList<int>{1, 3, 4} << false;
    // The third polygon has no id and keeps slot 0, which here is the slot of material 2.
    QTest::newRow("stream Count below the polygon count leaves slot 0")
        << GroupSpecs{withCount(stream(3, T::UINT8, {5, 2}), 2), ranges(1, {1}, {9})} << false << Tweak::None
        << QList<int>{1, 0, 0, 2} << QList<int>{2, 5, 9} << false;
    // The second set's slots begin after the first set's three polygons, not after its two ids, so
    // polygon 2 stays 0 and ids 7 and 5 land on polygons 3 and 4.
    QTest::newRow("a short stream leaves the next stream in its place")
        << GroupSpecs{withCount(stream(3, T::UINT8, {5, 2}), 2), stream(2, T::UINT8, {7, 5})} << false
        << Tweak::None << QList<int>{1, 0, 0, 2, 1} << QList<int>{2, 5, 7} << false;
    // The end of 500 is cut to 3, so id 2 covers polygons 1 and 2 and does not spill into the
    // second set.
    QTest::newRow("range end past the set is clamped to it")
        << GroupSpecs{ranges(3, {1, 500}, {4, 2}), ranges(2, {1, 2}, {7, 4})} << false << Tweak::None
        << QList<int>{1, 0, 0, 2, 1} << QList<int>{2, 4, 7} << false;
    // End -5 fills nothing, then id 1 fills polygons 0 and 1. End 1 fills nothing for id 2 but
    // becomes the next start, so id 0 overwrites polygon 1 and runs to 3. Ids 3 and 2 cover no
    // polygon yet still take slots among the used ids.
    QTest::newRow("a negative range end fills nothing, a falling one moves the next start back")
        << GroupSpecs{ranges(4, {-5, 2, 1, 4}, {3, 1, 2, 0}), ranges(1, {1}, {6})} << false << Tweak::None
        << QList<int>{1, 0, 0, 0, 4} << QList<int>{0, 1, 2, 3, 6} << false;
}

void TestMaterialGroups::resolve()
{
    QFETCH(GroupSpecs, groups);
    QFETCH(bool, bigEndian);
    QFETCH(Tweak, tweak);
    QFETCH(QList<int>, expectedSlots);
    QFETCH(QList<int>, used);
    QFETCH(bool, allSame);
    ByteFixture f;
    ParameterList list = buildList(f, groups, bigEndian);
    if (tweak == Tweak::MissingSource)
        list.SharedSource = f.folder() + QStringLiteral("/missing.bin");
    CMeshExtractor engine;
    // Starts as the opposite of the expected value, so a resolver that does not write it fails the
    // test.
    bool same = !allSame;
    // Stale ids that must be replaced, not appended to, even when the expected set is empty.
    std::vector<int> usedIds{42, 43};
    const auto result = engine.resolveMaterialGroups(list, 0, &same, &usedIds);
    QVERIFY(result);
    QCOMPARE(toList(*result), expectedSlots);
    QCOMPARE(toList(usedIds, 0), used);
    QCOMPARE(same, allSame);
    // The outs are optional.
    const auto again = engine.resolveMaterialGroups(list, 0);
    QVERIFY(again);
    QCOMPARE(toList(*again), expectedSlots);
}

void TestMaterialGroups::refused_data()
{
    using T = IndexType;
    QTest::addColumn<GroupSpecs>("groups");
    QTest::addColumn<Tweak>("tweak");

    // This list has the shape of the single-group shortcut, so the missing flag has to win over
    // the shortcut.
    QTest::newRow("mesh without material groups") << GroupSpecs{ranges(3, {3}, {1})} << Tweak::NoMaterialGroups;
    QTest::newRow("mesh without material groups, several sets")
        << GroupSpecs{ranges(3, {3}, {1}), stream(1, T::UINT8, {2})} << Tweak::NoMaterialGroups;
    QTest::newRow("mesh index -1") << GroupSpecs{ranges(3, {3}, {1})} << Tweak::MeshBeforeFirst;
    QTest::newRow("mesh index past the end") << GroupSpecs{ranges(3, {3}, {1})} << Tweak::MeshPastEnd;
    // The second set needs its stream, so a source that will not open refuses the whole mesh, the
    // range set included.
    QTest::newRow("stream source cannot be opened")
        << GroupSpecs{ranges(1, {1}, {2}), stream(2, T::UINT8, {1, 2})} << Tweak::MissingSource;
    QTest::newRow("negative polygon count") << GroupSpecs{ranges(-4, {1, 2}, {1, 2})} << Tweak::None;
    // The counts add up to 0x7FFFFFFF + 1, one more than a signed 32-bit total can hold.
    QTest::newRow("polygon counts past 32 bits")
        << GroupSpecs{ranges(0x7FFFFFFF, {1, 2}, {1, 2}), ranges(1, {1}, {2})} << Tweak::None;
    // A Count that is merely too small is accepted, but a negative one is refused.
    QTest::newRow("negative stream Count") << GroupSpecs{withCount(stream(2, T::UINT8, {1, 2}), -1)} << Tweak::None;
    QTest::newRow("stream set without its stream") << GroupSpecs{[] {
        GroupSpec g = stream(2, T::UINT8, {1, 2});
        g.withoutStream = true;
        return g;
    }()} << Tweak::None;
    // Id 2 has no end to pair with in the first set, and the valid second set does not rescue the
    // mesh.
    QTest::newRow("more materials than range ends")
        << GroupSpecs{ranges(4, {2}, {1, 2}), ranges(1, {1}, {3})} << Tweak::None;
    // Count matches the polygon count, so cutting it to the set does not help: 5000 INT32 ids need
    // 20000 bytes and buildList writes 13.
    QTest::newRow("stream larger than the whole file")
        << GroupSpecs{withCount(stream(5000, T::INT32, {1, 2}), 5000)} << Tweak::None;
}

void TestMaterialGroups::refused()
{
    QFETCH(GroupSpecs, groups);
    QFETCH(Tweak, tweak);
    ByteFixture f;
    ParameterList list = buildList(f, groups, false);
    int mesh = 0;
    if (tweak == Tweak::NoMaterialGroups)
        list.MeshParamSets[0].HasMaterialGroups = false;
    else if (tweak == Tweak::MeshBeforeFirst)
        mesh = -1;
    else if (tweak == Tweak::MeshPastEnd)
        mesh = 1;
    else if (tweak == Tweak::MissingSource)
        list.SharedSource = f.folder() + QStringLiteral("/missing.bin");
    CMeshExtractor engine;
    // Both starting values are tried, since with one alone a refused call that wrote that same
    // value would look as if it had left the output untouched.
    for (const bool preset : {false, true}) {
        bool same = preset;
        std::vector<int> usedIds{42};
        QVERIFY(!engine.resolveMaterialGroups(list, mesh, &same, &usedIds));
        QCOMPARE(same, preset);
        QCOMPARE(usedIds, std::vector<int>{42});
    }
}

void TestMaterialGroups::bigEndianRawBytes_data()
{
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<int>("material");
    QTest::newRow("big-endian bytes 01 02 are material 258") << true << 258;
    QTest::newRow("little-endian bytes 01 02 are material 513") << false << 513;
}

void TestMaterialGroups::bigEndianRawBytes()
{
    QFETCH(bool, bigEndian);
    QFETCH(int, material);
    ByteFixture f;
    // Raw bytes bypass the fixture's own byte order handling, so the reader is tested against a
    // fixed pattern and not against a matching writer.
    f.at(0).bytes({0x01, 0x02, 0x00, 0x05});
    ParameterList list;
    list.IsBigEndian = bigEndian;
    list.IsMultiSource = true;
    // With multiple sources the material stream is read from the polygon index file; no shared
    // source is set here.
    list.setSourceFile(SourceKind::PolygonVertexIndex, f.path());
    MeshParamSet mesh;
    mesh.HasMaterialGroups = true;
    PolygonParamSet set;
    set.DecodedPolygonCount = 2;
    set.MaterialGroupInfoType = MaterialGroupInfoType::ByPolygonMaterialIndex;
    // Two UINT16 entries from address 0, which is exactly the four bytes of the file.
    set.PolygonMaterialIndex = IndexStreamRecord{2, 0, IndexType::UINT16};
    mesh.PolygonParamSets.push_back(set);
    list.MeshParamSets.push_back(mesh);
    CMeshExtractor engine;
    std::vector<int> used;
    const auto result = engine.resolveMaterialGroups(list, 0, nullptr, &used);
    QVERIFY(result);
    // The second entry, bytes 00 05, is 5 in big-endian order and 0x500 = 1280 in little-endian
    // order.
    const int other = bigEndian ? 5 : 0x500;
    QCOMPARE(used, (std::vector<int>{std::min(material, other), std::max(material, other)}));
    // The slot order flips with the byte order: big-endian ids 258 and 5 give slots 1, 0, while
    // little-endian ids 513 and 1280 give 0, 1.
    QCOMPARE(toList(*result), (material < other ? QList<int>{0, 1} : QList<int>{1, 0}));
}

QTEST_GUILESS_MAIN(TestMaterialGroups)
#include "test_material_groups.moc"
