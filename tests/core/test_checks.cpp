// Parameter checks and statistics: every check code reached from a small
// source file, the order in which checks run, 64-bit size arithmetic, the
// statistics the readers and the export rely on.
#include "extract/check_param_list.h"
#include "extract/checked_list.h"
#include "extract/corner_attributes.h"
#include "extract/mesh_extractor.h"
#include "fixtures/byte_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <limits>
#include <thread>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/types.h>
#endif

namespace {

// Layout of the shared source every row starts from: one mesh of 4 vertices
// with every attribute, two triangles with two material groups.
constexpr int kFileSize = 0x400;
// The blocks below start 0x40 bytes apart. The widest run the baseline reads is 4 vertices x 12
// bytes = 48, so no attribute overlaps the next and a row can move one record without touching
// another's bytes.
constexpr int kPos = 0x000;
constexpr int kNormal = 0x040;
constexpr int kTangent = 0x080;
constexpr int kBinormal = 0x0C0;
constexpr int kUV0 = 0x100;
constexpr int kUV1 = 0x140;
constexpr int kColor = 0x180;
constexpr int kWeight = 0x1C0;
constexpr int kBlendIndex = 0x200;
constexpr int kMapping = 0x240;
constexpr int kIndices = 0x280;
constexpr int kMaterialIndex = 0x2C0;
constexpr int kBox = 0x300;
constexpr int kSmallSize = 16;  // the second, small source

// Used for counts and addresses whose sums or products leave the 32-bit range, so a check that
// multiplied in int would wrap and could let them pass.
constexpr int kIntMax = std::numeric_limits<int>::max();

// The rows are plain lambdas that do not capture the test object, so the file names reach an edit
// as an argument when the test body runs it.
struct Paths {
    QString main;     // the baseline source
    QString small;    // a 16-byte file
    QString missing;  // a name no file has
};

using Edit = std::function<void(ParameterList &, CheckOptions &, const Paths &)>;

// Expected location; -2 where a row does not care.
struct Where {
    // The engine reports -1 for a part of the location that is not set, as resetClearsCheckState
    // shows, so "any value" needs a number of its own. A row that writes nothing here still checks
    // the code, just not the place.
    int mesh = -2;
    int set = -2;
    int uv = -2;
    int material = -2;
    int channel = -2;
    int bone = -2;
};

// Pads to eight digits so that codes in a failure message line up with the hexadecimal row names;
// 27 comes out as 0x0000001b.
QString hex(std::uint32_t code) { return QStringLiteral("0x%1").arg(code, 8, 16, QLatin1Char('0')); }

// Gives a reference into the list, so an edit changes the row's own copy in place. The mesh and
// the set must already exist, and a reference taken before a push_back on the same container must
// not be used after it.
VertexParamSet &vset(ParameterList &list, std::size_t mesh = 0, std::size_t set = 0)
{
    return list.MeshParamSets[mesh].VertexParamSets[set];
}
PolygonParamSet &pset(ParameterList &list, std::size_t mesh = 0, std::size_t set = 0)
{
    return list.MeshParamSets[mesh].PolygonParamSets[set];
}
MeshParamSet &mesh0(ParameterList &list) { return list.MeshParamSets[0]; }

// Gives every slot the same file, so all baseline addresses stay valid in multi-source mode. A row
// then breaks or clears a single slot, and that slot alone can be the reason for a failure.
void multiSource(ParameterList &list, const Paths &paths)
{
    list.IsMultiSource = true;
    for (QString &name : list.SourceFiles)
        name = paths.main;
}

// Builds the list that passes every check; baselinePasses holds it to that. Each row edits its own
// copy, so the code a row gets comes from its edit. A change here moves the numbers worked out in
// the rows: 4 vertices, 6 indices, 2 polygons, 2 materials, 2 bones.
ParameterList baseline(const QString &path)
{
    ParameterList list;
    list.SharedSource = path;

    MaterialInfo skin;
    skin.MaterialName = QStringLiteral("Skin");
    // The diffuse map uses UV set 1, labelled "Detail" below. The normal map's -1 passes the check
    // although no UV set has that number; rows that test the normal channel set it to 1 first.
    skin.DiffuseMap = TextureMapInfo{QStringLiteral("skin.png"), 1};
    skin.NormalMap = TextureMapInfo{QStringLiteral("skin_n.png"), -1};
    MaterialInfo cloth;
    cloth.MaterialName = QStringLiteral("Cloth");
    list.Materials = {skin, cloth};

    MeshParamSet mesh;
    mesh.MeshName = QStringLiteral("Body");
    mesh.HasNormal = mesh.HasTangent = mesh.HasBinormal = true;
    mesh.HasTexcoord = true;
    mesh.UVSetCount = 2;
    mesh.UVSetLabels = QStringList{QStringLiteral("UVMap"), QStringLiteral("Detail")};
    mesh.HasColor = true;
    mesh.HasSkinningInfo = true;
    mesh.HasMaterialGroups = true;

    VertexParamSet set;
    set.VertexCount = 4;
    set.PerVertexBoneCount = 1;
    // The record's values are address, stride and data type, in that order. Four vertices at
    // stride 12 take 48 bytes. Strides here equal the bytes per vertex, so taking one byte off any
    // of them is already too short.
    set.PositionRec = AttributeRecord{kPos, 12, 1};
    set.NormalRec = AttributeRecord{kNormal, 12, 1};
    set.TangentRec = AttributeRecord{kTangent, 12, 1};
    set.BinormalRec = AttributeRecord{kBinormal, 12, 1};
    set.TexcoordRecs = {AttributeRecord{kUV0, 8, 1}, AttributeRecord{kUV1, 8, 1}};
    set.ColorRec = AttributeRecord{kColor, 3, 6};      // Byte RGB
    set.BlendWeightRec = AttributeRecord{kWeight, 4, 1};  // Float
    set.BlendIndexRec = AttributeRecord{kBlendIndex, 1, 0};  // UINT8
    set.HasBoneIndexMapping = true;
    // The values are count, address and type: two UINT16 entries, 4 bytes in all. A user table
    // takes the place of this stream when UseUserDefinedIndices is set, which some skinning rows
    // do.
    set.MappingBoneIndexRec = IndexStreamRecord{2, kMapping, IndexType::UINT16};
    mesh.VertexParamSets = {set};

    PolygonParamSet polygons;
    // Six indices are two triangles. PolygonRange holds cumulative ends, so {1, 2} gives polygon 0
    // to material 0 and polygon 1 to material 1, and the last end has to equal the polygon count.
    polygons.PolygonVertexIndexCount = 6;
    polygons.Encoding = PolygonEncoding::Triangle;
    polygons.Address = kIndices;
    polygons.DataType = IndexType::UINT16;
    polygons.MaterialGroupInfoType = MaterialGroupInfoType::ByPolygonRange;
    polygons.PolygonRange = {1, 2};
    polygons.MaterialIDs = {0, 1};
    mesh.PolygonParamSets = {polygons};
    // Has to run after both sets are in the mesh and before the mesh is copied into the list.
    // decodeSaysWhy hands the list to the decoder without a check before it, so the derived counts
    // must already be right here.
    computeDerivedCounts(mesh);
    list.MeshParamSets = {mesh};

    // Hip is the root, marked by parent -1, and Spine hangs below it. The two fill slots 0 and 1,
    // so a bone added by a row lands in slot 2.
    BoneNode hip;
    hip.NodeName = QStringLiteral("Hip");
    hip.NodeIndex = 0;
    hip.ParentIndex = -1;
    BoneNode spine;
    spine.NodeName = QStringLiteral("Spine");
    spine.NodeIndex = 1;
    spine.ParentIndex = 0;
    list.BoneNodeList = {hip, spine};
    return list;
}

// One of the attributes with the five codes record / relative / address /
// stride / run.
struct Attribute {
    // Each entry drives a group of rows in codes_data, so adding an attribute here adds all its
    // rows. The slot picks the source file to swap, and the base is the code of a missing record;
    // the other four codes are the base plus a step.
    const char *name;
    SourceSlot slot;
    std::uint32_t base;
    int bytes;  // per vertex, as the baseline stores it
    // -1 for attributes that have one record. recordOf tests this field first and uses optionalRec
    // only when it is negative.
    int uv;     // the UV set, for texcoords
    // Left empty for texcoords, whose records sit in a vector and not in an optional. Calling an
    // empty std::function throws, so test uv before using it.
    std::function<std::optional<AttributeRecord> *(VertexParamSet &)> optionalRec;
};

AttributeRecord &recordOf(VertexParamSet &set, const Attribute &a)
{
    // Texcoord records are picked by UV set. The others are reached by calling the stored function
    // and dereferencing the optional it points to, so the record must be present: an edit may not
    // use this after resetting it.
    if (a.uv >= 0)
        return set.TexcoordRecs[static_cast<std::size_t>(a.uv)];
    return **a.optionalRec(set);
}

const std::vector<Attribute> &fiveCodeAttributes()
{
    // The texcoord entry aims at UV set 1 and not 0, so its rows also prove that the check goes
    // past the first set and reports the right one. The byte counts are those of the baseline's
    // types: 12 for three floats, 8 for two, 3 for byte RGB.
    static const std::vector<Attribute> list = {
        {"position", SourceSlot::Position, CheckCode::PositionBase, 12, -1,
         [](VertexParamSet &s) { return &s.PositionRec; }},
        {"normal", SourceSlot::Normal, CheckCode::NormalBase, 12, -1, [](VertexParamSet &s) { return &s.NormalRec; }},
        {"tangent", SourceSlot::Tangent, CheckCode::TangentBase, 12, -1,
         [](VertexParamSet &s) { return &s.TangentRec; }},
        {"binormal", SourceSlot::Binormal, CheckCode::BinormalBase, 12, -1,
         [](VertexParamSet &s) { return &s.BinormalRec; }},
        {"texcoord", SourceSlot::Texcoord, CheckCode::TexcoordBase, 8, 1, nullptr},
        {"color", SourceSlot::Color, CheckCode::ColorBase, 3, -1, [](VertexParamSet &s) { return &s.ColorRec; }},
    };
    return list;
}

// Makes every non-blend record relative to a base of 0x20.
void makeRelative(VertexParamSet &set)
{
    // Record addresses drop by what the base adds, so the bytes read stay the same: normals go
    // from 0x40 to 0x20, and 0x20 + 0x20 is 0x40 again. Positions become -0x20, which is valid
    // because only the sum counts. Every optional record must be present, since each is
    // dereferenced. Blend records are left alone because they stay absolute unless
    // IsBlendInfoAddressRelative is set.
    set.IsRelative = true;
    set.RelativeAddress = 0x20;
    for (std::optional<AttributeRecord> *rec :
         {&set.PositionRec, &set.NormalRec, &set.TangentRec, &set.BinormalRec, &set.ColorRec})
        (*rec)->Address -= 0x20;
    for (AttributeRecord &rec : set.TexcoordRecs)
        rec.Address -= 0x20;
}

template <typename T>
QString joined(const std::vector<T> &values)
{
    // Doubles are written with QString::number's default of six significant digits, so a
    // comparison of such texts is exact to that many digits and no further. An empty vector gives
    // an empty string.
    QStringList parts;
    for (const T &v : values)
        parts << QString::number(v);
    return parts.join(QLatin1Char(' '));
}

QString spansText(const std::vector<ReadSpan> &spans)
{
    // A run that starts at 0 with stride 12, 4 elements and 12 bytes each is written as 0+12x4/12.
    // Comparing the runs as well as the values shows whether the same bytes of the file were read,
    // even where the values happen to agree.
    QStringList parts;
    for (const ReadSpan &s : spans)
        parts << QStringLiteral("%1+%2x%3/%4").arg(s.Start).arg(s.Stride).arg(s.Count).arg(s.Bytes);
    return parts.join(QLatin1Char(' '));
}

// Everything the check of a list and the stateless readers after it give,
// as text: equal summaries are equal results. Reads the engine's unit
// divisor only, so it may run on several threads at once.
QStringList checkSummary(const CMeshExtractor &engine, const ParameterList &list)
{
    // Takes the list as const, so anything the check works out has to come back in the result.
    // That is what lets checksOnTwoThreads pass the same lists to both threads.
    const CheckResult checked = checkListForExport(engine, list);
    QStringList out;
    // Written for passing and failing lists alike, with the verdict first, because
    // checksKeepNoState looks at how the front line starts.
    out << QStringLiteral("ok %1 kind %2 code %3 mesh %4 set %5 uv %6")
               .arg(checked.ok())
               .arg(int(checked.error().Kind))
               .arg(checkCode(checked.error()))
               .arg(checked.error().Where.Mesh)
               .arg(checked.error().Where.Set)
               .arg(checked.error().Where.UV)
        << checked.message();
    // A failed result holds no list or statistics, so it must not be dereferenced; the code, the
    // place and the message are the whole summary.
    if (!checked)
        return out;
    const CheckStatistics &st = checked->statistics();
    out << QStringLiteral("flags %1%2%3%4 divisor %5")
               .arg(st.HasSkeleton)
               .arg(st.ExportSkin)
               .arg(st.HasTextures)
               .arg(st.NeedsDefaultMaterial)
               .arg(st.UnitDivisor);
    // The sizes are copied into a vector because joined takes nothing else.
    out << joined(std::vector<qint64>(st.SourceSize.begin(), st.SourceSize.end())) << joined(st.InfluenceCounts);
    for (const MaterialUVLabel &label : st.MaterialUVLabels)
        out << label.Diffuse + QLatin1Char('/') + label.Normal;
    // From here on the result's own list is read and not the argument, because the const argument
    // cannot have received the counts that the check settled.
    const ParameterList &l = checked->list();
    for (std::size_t m = 0; m < l.MeshParamSets.size(); ++m) {
        const int mesh = static_cast<int>(m);
        const MeshParamSet &params = l.MeshParamSets[m];
        out << QStringLiteral("counts %1 %2 %3").arg(params.VertexCount).arg(params.DecodedIndexCount).arg(params.PolygonCount);
        // The readers get the unit divisor from the statistics as a plain argument, so they do not
        // need the engine, and the values match the list this result belongs to.
        const PositionRead positions = readMeshPositions(l, mesh, st.UnitDivisor);
        out << joined(positions.Values) << spansText(positions.Runs.Spans);
        // A refused decode is written as "none", so it differs from a decode that gives an empty
        // list of indices.
        const PolygonDecode polygons = decodeMeshPolygons(l, mesh);
        out << (polygons.ok() ? joined(polygons.Indices) + spansText(polygons.Runs.Spans) : QStringLiteral("none"));
        for (int uv = 0; uv < params.UVSetCount; ++uv) {
            const AttributeRead read = readAttribute(l, mesh, AttributeRole::Texcoord, uv, nullptr, 0);
            // A UV set that cannot be read adds its fault kind and the loop goes on, so one bad
            // set does not hide the ones after it.
            out << (read.Values ? joined(read.Values->Values) + spansText(read.Values->Spans)
                                : QStringLiteral("fault %1").arg(int(read.Error.Kind)));
        }
        // Only the number of influences and bones goes into the text, not the single weights; a
        // change confined to weight values would not show here.
        const SkinInfluenceRead skin = readMeshSkinInfluences(l, mesh);
        out << joined(resolveMeshMaterialGroups(l, mesh).Slots)
            << QStringLiteral("skin %1 %2").arg(skin.Influences.size()).arg(skin.BoneCount);
    }
    return out;
}

// The same through the engine's check operations and readers, which keep
// the last call's place and read runs.
QStringList engineSummary(CMeshExtractor &engine, ParameterList list)
{
    QStringList out;
    QString message;
    // The check writes decoded counts into the list it is given. The list is a by-value parameter,
    // so the caller's copy stays as it was and can be used again for the next run.
    const bool passed = checkParamList(engine, list, message);
    // The place and the influence counts are recorded before the early return, so leftovers of an
    // earlier list would show for a failing one too.
    out << QStringLiteral("passed %1").arg(passed) << message
        << QStringLiteral("where %1 %2 %3").arg(engine.errorLocation().Mesh).arg(engine.errorLocation().Set)
               .arg(engine.errorLocation().UV)
        << joined(engine.influenceCounts());
    if (!passed)
        return out;
    for (int mesh = 0; mesh < static_cast<int>(list.MeshParamSets.size()); ++mesh) {
        // The read runs are those of the last call, so readSpans() is asked after each read and
        // before the next one replaces them. The same order holds for the texcoords and polygons
        // below.
        const std::optional<std::vector<double>> positions = engine.readPositions(list, mesh);
        out << (positions ? joined(*positions) : QStringLiteral("none")) << spansText(engine.readSpans());
        // UV set 1 is read because threeLists moves that one, so its first two lists give
        // different values and runs here.
        const std::optional<std::vector<double>> uvs = engine.readTexcoords(list, mesh, 1);
        out << (uvs ? joined(*uvs) : QStringLiteral("none")) << spansText(engine.readSpans());
        int count = 0;
        const std::optional<std::vector<std::int32_t>> indices = engine.decodePolygons(list, mesh, &count);
        out << (indices ? joined(*indices) : QStringLiteral("none")) << QString::number(count)
            << spansText(engine.readSpans());
    }
    return out;
}

// Three lists that differ in every part a check gathers: the baseline; one
// triangle of it with other UVs, no skeleton and one material group; and
// one whose texcoord stride is too short.
std::vector<ParameterList> threeLists(const QString &path)
{
    ParameterList first = baseline(path);
    ParameterList second = baseline(path);
    MeshParamSet &mesh = second.MeshParamSets[0];
    mesh.VertexParamSets[0].VertexCount = 3;
    // Set 1 now reads the first two floats of each vertex position, which are stored as (0, 0),
    // (1, 1) and (2, 0). The stride has to become 12 along with the address to step from position
    // to position.
    mesh.VertexParamSets[0].TexcoordRecs[1].Address = kPos;
    mesh.VertexParamSets[0].TexcoordRecs[1].Stride = 12;
    // Keeps the first triangle, (0, 1, 2), which needs no vertex past the 3 left. One polygon also
    // needs one group, so the range and the ids shrink with it; otherwise the list would fail the
    // material group check.
    mesh.PolygonParamSets[0].PolygonVertexIndexCount = 3;
    mesh.PolygonParamSets[0].PolygonRange = {1};
    mesh.PolygonParamSets[0].MaterialIDs = {1};
    mesh.HasSkinningInfo = false;
    second.BoneNodeList.clear();
    // Runs after the last edit of the counts, since it works from the sets as they stand.
    computeDerivedCounts(mesh);
    ParameterList third = baseline(path);
    // Two floats need 8 bytes, so a stride of 4 fails. The failing list matters in
    // checksKeepNoState: it shows whether a failed run leaves something behind for the next one.
    third.MeshParamSets[0].VertexParamSets[0].TexcoordRecs[1].Stride = 4;
    return {first, second, third};
}

}  // namespace

// Needed for addColumn and QFETCH to carry these types. The macro specializes a template of Qt, so
// it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(Where)

class TestChecks : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this once before the other slots. It runs the rest in the order declared here,
    // and a slot ending in _data first fills the rows for the test of the same name, so the two
    // names of a pair must be changed together.
    void initTestCase();
    void baselinePasses();
    void codes_data();
    void codes();
    void firstFailureWins_data();
    void firstFailureWins();
    void measureSourcesSizes();
    void specialFilesAreNotSources();
    void largeFileArithmetic();
    void statistics();
    void labelsPersistAcrossMeshes();
    void resetClearsCheckState();
    void decodedCountsAreStored();
    void checksKeepNoState();
    void decodeSaysWhy_data();
    void decodeSaysWhy();
    void checksOnTwoThreads();

private:
    ByteFixture m_file;
    ByteFixture m_smallFile;
    // The folder and what is in it go away with the test object. It also serves as the place for
    // the pipe and the large file, and as a source that is a folder.
    QTemporaryDir m_dir;
    Paths m_paths;
};

// Writes the bytes that the records of baseline() point at. The offsets are shared through the
// constants above, so data and records move together.
void TestChecks::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_file.resize(kFileSize);
    // The positions are (0,0,0), (1,1,0), (2,0,0) and (3,1,0), all different, so a read from the
    // wrong vertex gives a different value.
    for (int v = 0; v < 4; ++v)
        m_file.at(kPos + 12 * v).f32({float(v), float(v % 2), 0.0f});
    m_file.at(kWeight).f32({1.0f, 1.0f, 1.0f, 1.0f});
    // These are not bone numbers yet but positions in the mapping table written next, which has
    // two entries.
    m_file.at(kBlendIndex).u8({0, 1, 0, 1});
    m_file.at(kMapping).u16({0, 1});
    m_file.at(kIndices).u16({0, 1, 2, 2, 1, 3});
    // One material number per polygon. The baseline uses ranges and does not read these bytes; the
    // rows built with byIndex do.
    m_file.at(kMaterialIndex).u8({0, 1});
    m_file.at(kBox).f32({-1, -1, -1, 1, 1, 1});
    m_paths.main = m_file.path();
    m_smallFile.resize(kSmallSize);
    m_paths.small = m_smallFile.writeAs(QStringLiteral("small.bin"));
    // The folder is new and nothing creates this name, so a lookup fails for want of the file and
    // not for its content.
    m_paths.missing = m_dir.path() + QStringLiteral("/missing.bin");
}

// The ground under all rows: a code means something only if the unedited list passes. The message
// is set beforehand to show that a passing check does not write to it.
void TestChecks::baselinePasses()
{
    ParameterList list = baseline(m_paths.main);
    CMeshExtractor engine;
    QString message = QStringLiteral("untouched");
    QVERIFY2(checkParamList(engine, list, message), qPrintable(message));
    QCOMPARE(message, QStringLiteral("untouched"));
    // The same data split over nine sources passes too.
    multiSource(list, m_paths);
    QVERIFY2(checkParamList(engine, list, message), qPrintable(message));
}

// Each row holds an edit, the code it must lead to and, where it matters, the place. An edit
// should leave a single fault, because the check stops at the first one; where an edit would cause
// an earlier fault as well, it also clears that one.
void TestChecks::codes_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<uint>("code");
    QTest::addColumn<Where>("where");
    using namespace CheckCode;
    const auto row = [](const QByteArray &name, Edit edit, std::uint32_t code, Where where = Where{}) {
        QTest::newRow(name.constData()) << edit << uint(code) << where;
    };
    // The code's place is in mesh 0. Without a second argument the UV set is not compared.
    const auto at = [](int set, int uv = -2) {
        Where w;
        w.mesh = 0;
        w.set = set;
        w.uv = uv;
        return w;
    };
    // The number is the place in BoneNodeList and not the bone's NodeIndex: the rows that add a
    // bone with node index 3 or -1 still expect 2.
    const auto bone = [](int slot) {
        Where w;
        w.bone = slot;
        return w;
    };

    // ---- sources ------------------------------------------------------------
    row("1 shared source missing", [](ParameterList &l, CheckOptions &, const Paths &p) { l.SharedSource = p.missing; },
        SharedSourceNotFound);
    row("1 shared source unnamed", [](ParameterList &l, CheckOptions &, const Paths &) { l.SharedSource.clear(); },
        SharedSourceNotFound);
    // The order has to be that of SourceSlot, since the loop uses the same number for the name,
    // the slot and the code.
    const char *slotNames[kSourceCount] = {"index",    "position", "normal",       "tangent",    "binormal",
                                           "texcoord", "color",    "blend weight", "blend index"};
    // Nine slots give two blocks of codes: 2 to 10 for a name without a file, 11 to 19 for a slot
    // left unnamed although the list needs it. Blend index is slot 8, so its codes are 10 and 19.
    for (int slot = 0; slot < kSourceCount; ++slot) {
        row(QByteArray::number(2 + slot) + " " + slotNames[slot] + " file not found",
            [slot](ParameterList &l, CheckOptions &, const Paths &p) {
                multiSource(l, p);
                l.SourceFiles[static_cast<std::size_t>(slot)] = p.missing;
            },
            SourceNotFoundBase + std::uint32_t(slot));
        row(QByteArray::number(11 + slot) + " " + slotNames[slot] + " source unavailable",
            [slot](ParameterList &l, CheckOptions &, const Paths &p) {
                multiSource(l, p);
                l.SourceFiles[static_cast<std::size_t>(slot)].clear();
            },
            SourceUnavailableBase + std::uint32_t(slot));
    }
    // An unnamed source is a fault only if some mesh needs it. With the normals gone the empty
    // slot passes.
    row("13 not raised without normals", [](ParameterList &l, CheckOptions &, const Paths &p) {
        multiSource(l, p);
        l.SourceFiles[slotIndex(SourceSlot::Normal)].clear();
        MeshParamSet &m = mesh0(l);
        m.HasNormal = m.HasTangent = m.HasBinormal = false;
        vset(l).NormalRec.reset();
        vset(l).TangentRec.reset();
        vset(l).BinormalRec.reset();
    }, Ok);
    // An implicit mesh takes its vertices in order and has no index stream, so its index source
    // may stay unnamed. The strip method is chosen because 4 vertices are not a whole number of
    // separate triangles.
    row("11 not raised for an implicit mesh", [](ParameterList &l, CheckOptions &, const Paths &p) {
        multiSource(l, p);
        l.SourceFiles[slotIndex(SourceSlot::PolygonVertexIndex)].clear();
        MeshParamSet &m = mesh0(l);
        m.IsImplicit = true;
        m.ImplicitStorageMethod = ImplicitStorageMethod::TriangleStrip;
        m.HasMaterialGroups = false;
        m.PolygonParamSets.clear();
    }, Ok);
    // The source can be unnamed here because the record that would read from it is gone too, and
    // the option accepts the missing record.
    row("12 relaxed when records may be missing", [](ParameterList &l, CheckOptions &o, const Paths &p) {
        multiSource(l, p);
        l.SourceFiles[slotIndex(SourceSlot::Position)].clear();
        vset(l).PositionRec.reset();
        o.allowMissingRecords = true;
    }, Ok);

    // ---- vertex counts ----------------------------------------------------------
    row("27 fewer than 3 vertices", [](ParameterList &l, CheckOptions &, const Paths &) { vset(l).VertexCount = 2; },
        InvalidVertexCount);
    row("27 relaxed by allowFewVertices", [](ParameterList &l, CheckOptions &o, const Paths &) {
        vset(l).VertexCount = 2;
        o.allowFewVertices = true;
    }, Ok);
    // The sets add up to 4 - 1 = 3, a total that would be enough. The row passes only if the sign
    // of each set is tested by itself, and the option lifts the minimum but not that test.
    row("27 negative set count even when few are allowed", [](ParameterList &l, CheckOptions &o, const Paths &) {
        mesh0(l).VertexParamSets.push_back(vset(l));
        vset(l, 0, 1).VertexCount = -1;
        o.allowFewVertices = true;
    }, InvalidVertexCount);
    // 2147483647 + 1 no longer fits an int and would turn negative. The option is on, so the
    // minimum of 3 cannot be what fails.
    row("27 vertex sets adding up past 2^31-1", [](ParameterList &l, CheckOptions &o, const Paths &) {
        mesh0(l).VertexParamSets.push_back(vset(l));
        vset(l, 0, 0).VertexCount = kIntMax;
        vset(l, 0, 1).VertexCount = 1;
        o.allowFewVertices = true;
    }, InvalidVertexCount);
    // Turns the mesh into one without polygon data. The polygon sets and material groups go as
    // well, so that the vertex count is the one thing left for the check to refuse.
    const auto implicit = [](ParameterList &l, int vertices, ImplicitStorageMethod method) {
        MeshParamSet &m = mesh0(l);
        m.IsImplicit = true;
        m.ImplicitStorageMethod = method;
        m.HasMaterialGroups = false;
        m.PolygonParamSets.clear();
        vset(l).VertexCount = vertices;
    };
    row("28 implicit triangles not a multiple of 3", [implicit](ParameterList &l, CheckOptions &, const Paths &) {
        implicit(l, 4, ImplicitStorageMethod::Triangle);
    }, InvalidImplicitVertexCount);
    row("28 relaxed by allowPartialTriangles", [implicit](ParameterList &l, CheckOptions &o, const Paths &) {
        implicit(l, 4, ImplicitStorageMethod::Triangle);
        o.allowPartialTriangles = true;
    }, Ok);
    row("28 implicit strip of 4 passes", [implicit](ParameterList &l, CheckOptions &, const Paths &) {
        implicit(l, 4, ImplicitStorageMethod::TriangleStrip);
    }, Ok);
    // Two vertices cannot make a triangle. The option lifts code 27, and the implicit rule with
    // its own code 28 then still applies.
    row("28 implicit mesh of 2 even when few are allowed",
        [implicit](ParameterList &l, CheckOptions &o, const Paths &) {
            implicit(l, 2, ImplicitStorageMethod::TriangleStrip);
            o.allowFewVertices = true;
        },
        InvalidImplicitVertexCount);
    // A strip of n vertices decodes to 3n - 6 indices: 3 x 800000000 - 6 = 2399999994, above
    // 2147483647. The vertices would not fit the file either, so the row also shows that this
    // count is tested before any run is measured.
    row("28 implicit strip whose indices pass 2^31-1", [implicit](ParameterList &l, CheckOptions &, const Paths &) {
        implicit(l, 800000000, ImplicitStorageMethod::TriangleStrip);
    }, InvalidImplicitVertexCount);

    // ---- vertex sets ---------------------------------------------------------------
    row("0x01000000 negative relative address", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).IsRelative = true;
        vset(l).RelativeAddress = -4;
    }, InvalidRelativeAddress, at(0));
    row("0x01000001 missing position record", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).PositionRec.reset();
    }, PositionBase + MissingRecord, at(0));
    row("0x01000001 relaxed by allowMissingRecords", [](ParameterList &l, CheckOptions &o, const Paths &) {
        vset(l).PositionRec.reset();
        o.allowMissingRecords = true;
    }, Ok);
    // Five faults for each attribute, plus a run that just fits. The edits run after this function
    // has returned, so they keep a copy of the attribute, while the small code helper is used
    // within the loop and may hold a reference.
    for (const Attribute &a : fiveCodeAttributes()) {
        const QByteArray name(a.name);
        const int uv = a.uv >= 0 ? a.uv : -2;
        const auto code = [&a](std::uint32_t step) { return a.base + step; };
        // The position's missing record has its own rows above, together with the option that
        // allows it.
        if (a.slot != SourceSlot::Position)
            row(hex(code(MissingRecord)).toLatin1() + " missing " + name + " record",
                [a](ParameterList &l, CheckOptions &, const Paths &) {
                    if (a.uv >= 0)
                        vset(l).TexcoordRecs.resize(static_cast<std::size_t>(a.uv));
                    else
                        a.optionalRec(vset(l))->reset();
                },
                code(MissingRecord), at(0, uv));
        // The base 0x20 is 32, past the end of the 16-byte file. The other sources keep the full
        // file, so their records still pass and the fault falls on this attribute.
        row(hex(code(RelativeAddressPastFile)).toLatin1() + " " + name + " relative address past its file",
            [a](ParameterList &l, CheckOptions &, const Paths &p) {
                multiSource(l, p);
                l.SourceFiles[slotIndex(a.slot)] = p.small;
                makeRelative(vset(l));
            },
            code(RelativeAddressPastFile), at(0, a.uv >= 0 ? 0 : -2));  // UV set 0 is the first to fail
        // 0x400 is the first offset past the file, so an address equal to the size is already
        // outside.
        row(hex(code(AddressOutOfFile)).toLatin1() + " " + name + " address at the end of the file",
            [a](ParameterList &l, CheckOptions &, const Paths &) { recordOf(vset(l), a).Address = kFileSize; },
            code(AddressOutOfFile), at(0, uv));
        // The sum is 0x20 - 0x21 = -1. The base alone is valid, so the fault belongs to the record
        // address and not to the relative address.
        row(hex(code(AddressOutOfFile)).toLatin1() + " " + name + " relative address below the file",
            [a](ParameterList &l, CheckOptions &, const Paths &) {
                makeRelative(vset(l));
                recordOf(vset(l), a).Address = -0x21;
            },
            code(AddressOutOfFile), at(0, uv));
        row(hex(code(StrideTooShort)).toLatin1() + " " + name + " stride one byte short",
            [a](ParameterList &l, CheckOptions &, const Paths &) { recordOf(vset(l), a).Stride = a.bytes - 1; },
            code(StrideTooShort), at(0, uv));
        // There is no code for an unknown data type. Such a type is reported with the stride's
        // code, because no stride can be matched against it.
        row(hex(code(StrideTooShort)).toLatin1() + " " + name + " type outside its list",
            [a](ParameterList &l, CheckOptions &, const Paths &) { recordOf(vset(l), a).DataType = 42; },
            code(StrideTooShort), at(0, uv));
        // A run needs stride x (count - 1) + bytes, since the last vertex takes its bytes and not
        // a full stride. For positions that is 12 x 3 + 12 = 48: address 977 ends at 1025, one
        // past the file, and the next row's 976 ends at 1024 and passes.
        row(hex(code(RunTooLong)).toLatin1() + " " + name + " run one byte past the end",
            [a](ParameterList &l, CheckOptions &, const Paths &) {
                AttributeRecord &rec = recordOf(vset(l), a);
                rec.Address = kFileSize - (rec.Stride * 3 + a.bytes) + 1;
            },
            code(RunTooLong), at(0, uv));
        row(QByteArray("0 ") + name + " run ending exactly at the end", [a](ParameterList &l, CheckOptions &, const Paths &) {
            AttributeRecord &rec = recordOf(vset(l), a);
            rec.Address = kFileSize - (rec.Stride * 3 + a.bytes);
        }, Ok);
    }
    // IsSameStride puts the set's stride in place of each record's own, so the position record's
    // valid 12 no longer counts.
    row("0x01000004 the shared stride is measured", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).IsSameStride = true;
        vset(l).Stride = 8;  // positions (12 bytes) no longer fit
    }, PositionBase + StrideTooShort, at(0));
    row("0x01000004 negative stride", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).PositionRec->Stride = -12;
    }, PositionBase + StrideTooShort, at(0));
    row("0x01000004 Int21 positions need 8 bytes", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).PositionRec->DataType = 5;  // Int21: one 8-byte word per vertex
        vset(l).PositionRec->Stride = 7;
    }, PositionBase + StrideTooShort, at(0));
    // The run is 2147483647 x 12 = 25769803764 bytes. In 32 bits this would wrap to -12 and seem
    // to fit any file, so the row fails as it should only with 64-bit arithmetic.
    row("0x01000005 2147483647 vertices at stride 12", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).VertexCount = kIntMax;
    }, PositionBase + RunTooLong, at(0));
    // The box is six floats, 24 bytes: 1024 - 23 + 24 = 1025. The row further down that starts at
    // 1000 ends at 1024 and passes.
    row("0x01000006 bounding box one byte past the end", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).BoundingConstraint = true;
        vset(l).BoundingBoxAddress = kFileSize - 23;
    }, InvalidBoundingBoxAddress, at(0));
    // Adding 24 to 2147483643 leaves the 32-bit range, so the end has to be worked out wider than
    // int.
    row("0x01000006 bounding box near 2^31", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).BoundingConstraint = true;
        vset(l).BoundingBoxAddress = kIntMax - 4;
    }, InvalidBoundingBoxAddress, at(0));
    // 64-bit addresses: far past the file, or summing past 2^63, they fail
    // their check and never wrap into the file.
    row("0x01000006 bounding box at 2^63 - 1", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).BoundingConstraint = true;
        vset(l).BoundingBoxAddress = std::numeric_limits<std::int64_t>::max();
    }, InvalidBoundingBoxAddress, at(0));
    row("0x01000002 position address past 4 GiB", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).PositionRec->Address = std::int64_t(1) << 32;
    }, PositionBase + AddressOutOfFile, at(0));
    // 16 + 2^63 - 5 does not fit a signed 64-bit number, and signed overflow is undefined in C++.
    // The check therefore has to find the fault without relying on the plain sum.
    row("0x01000002 relative address plus record address past 2^63", [](ParameterList &l, CheckOptions &,
                                                                         const Paths &) {
        vset(l).IsRelative = true;
        vset(l).RelativeAddress = 16;
        vset(l).PositionRec->Address = std::numeric_limits<std::int64_t>::max() - 4;
    }, PositionBase + AddressOutOfFile, at(0));
    // The sum is -2^63 + 16, still far below zero, so the address lies before the file.
    row("0x01000002 relative address plus a record address below -2^63", [](ParameterList &l, CheckOptions &,
                                                                             const Paths &) {
        vset(l).IsRelative = true;
        vset(l).RelativeAddress = 16;
        vset(l).PositionRec->Address = std::numeric_limits<std::int64_t>::min();
    }, PositionBase + AddressOutOfFile, at(0));
    row("0x01000006 negative bounding box address", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).BoundingConstraint = true;
        vset(l).BoundingBoxAddress = -1;
    }, InvalidBoundingBoxAddress, at(0));
    row("0 bounding box ending at the end", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).BoundingConstraint = true;
        vset(l).BoundingBoxAddress = kFileSize - 24;
    }, Ok);
    row("0x01000019 colour stride too short for alpha", [](ParameterList &l, CheckOptions &, const Paths &) {
        mesh0(l).HasAlphaChannel = true;  // 4 bytes per vertex, stride 3
    }, ColorBase + StrideTooShort, at(0));
    row("0x01040000 UV set 0 missing reports uv 0", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).TexcoordRecs.clear();
    }, TexcoordBase + MissingRecord, at(0, 0));
    // The first set is left valid and the copy alone gets the bad base, so the reported set must
    // be 1. A check that reported the first set or none would fail here.
    row("0x01000002 second vertex set reports set 1", [](ParameterList &l, CheckOptions &, const Paths &) {
        mesh0(l).VertexParamSets.push_back(vset(l));
        vset(l, 0, 1).IsRelative = true;
        vset(l, 0, 1).RelativeAddress = kFileSize;
    }, PositionBase + RelativeAddressPastFile, at(1));

    // ---- skinning ------------------------------------------------------------------
    row("0x0100001b missing blend weight record", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).BlendWeightRec.reset();
    }, BlendWeightBase, at(0));
    // With implicit weights nothing is read from the file for them, so the missing record is
    // accepted without allowMissingRecords.
    row("0 implicit weights need no record", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).BlendWeightRec.reset();
        vset(l).HasImplicitWeight = true;
    }, Ok);
    row("0 blend weight record may be missing", [](ParameterList &l, CheckOptions &o, const Paths &) {
        vset(l).BlendWeightRec.reset();
        o.allowMissingRecords = true;
    }, Ok);
    row("0x0100001c blend weight address past the file", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).BlendWeightRec->Address = kFileSize;
    }, BlendWeightBase + 1, at(0));
    // 1008 + 16 = 1024, exactly the end. If the base were added here, 1008 + 32 = 1040 would be
    // past the file; the next row asks for that and expects the fault.
    row("0 blend addresses absolute in a relative set", [](ParameterList &l, CheckOptions &, const Paths &) {
        makeRelative(vset(l));
        vset(l).BlendWeightRec->Address = kFileSize - 16;  // 4 floats end at the end
    }, Ok);
    row("0x0100001c blend addresses relative on request", [](ParameterList &l, CheckOptions &, const Paths &) {
        makeRelative(vset(l));
        vset(l).BlendWeightRec->Address = kFileSize - 16;  // + 0x20 lies past the end
        vset(l).IsBlendInfoAddressRelative = true;
    }, BlendWeightBase + 1, at(0));
    row("0x0100001d blend weight stride below bone count x width", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).PerVertexBoneCount = 2;  // 2 floats per vertex, stride 4
    }, BlendWeightBase + 2, at(0));
    // A count of -1 would ask for -4 bytes per vertex, which a stride of 4 covers, so only a test
    // of the sign can refuse it.
    row("0x0100001d negative bone count", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).PerVertexBoneCount = -1;
    }, BlendWeightBase + 2, at(0));
    row("0x0100001e blend weight run past the end", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).BlendWeightRec->Address = kFileSize - 15;
    }, BlendWeightBase + 3, at(0));
    row("0 blend weights keep their own stride", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).IsSameStride = true;
        vset(l).Stride = 12;
        vset(l).BlendWeightRec->Address = kFileSize - 16;  // 4 floats at stride 4 fit; at 12 they would not
    }, Ok);
    row("0x0100001f missing blend index record", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).BlendIndexRec.reset();
    }, BlendIndexBase, at(0));
    row("0 blend index record may be missing", [](ParameterList &l, CheckOptions &o, const Paths &) {
        vset(l).BlendIndexRec.reset();
        o.allowMissingRecords = true;
    }, Ok);
    row("0x01000020 negative blend index address", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).BlendIndexRec->Address = -1;
    }, BlendIndexBase + 1, at(0));
    // One bone at two bytes needs 2, and the stride is still the baseline's 1.
    row("0x01000021 blend index stride short", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).BlendIndexRec->DataType = 1;  // UINT16, stride 1
    }, BlendIndexBase + 2, at(0));
    row("0x01000021 blend index type outside the list", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).BlendIndexRec->DataType = 3;
    }, BlendIndexBase + 2, at(0));
    row("0x01000022 blend index run past the end", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).BlendIndexRec->Address = kFileSize - 3;
    }, BlendIndexBase + 3, at(0));
    // Mapped bone numbers must lie in 0 to 65535. The first entry is valid, so the row also shows
    // that later entries are looked at.
    row("0x01000023 user mapping 65536", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).UseUserDefinedIndices = true;
        vset(l).MappingBoneIndices = {0, 65536};
    }, InvalidMappingBoneIndex, at(0));
    row("0x01000023 user mapping negative", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).UseUserDefinedIndices = true;
        vset(l).MappingBoneIndices = {-1};
    }, InvalidMappingBoneIndex, at(0));
    row("0 user mapping 65535", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).UseUserDefinedIndices = true;
        vset(l).MappingBoneIndices = {0, 65535};
        vset(l).MappingBoneIndexRec->Address = kFileSize;  // not read with a user table
    }, Ok);
    row("0x01000024 mapping table address past the file", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).MappingBoneIndexRec->Address = kFileSize;
    }, InvalidMappingAddress, at(0));
    row("0x01000024 mapping table read despite a stale user list",
        [](ParameterList &l, CheckOptions &, const Paths &) {
            vset(l).MappingBoneIndices = {0, 1};  // UseUserDefinedIndices is off: the table is read
            vset(l).MappingBoneIndexRec->Address = -2;
        },
        InvalidMappingAddress, at(0));
    // Two UINT16 entries take 4 bytes: 1021 + 4 = 1025. The address itself is inside the file,
    // which is why the count's code comes up and not the address's.
    row("0x01000025 mapping table one element past the end", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).MappingBoneIndexRec->Address = kFileSize - 3;
    }, InvalidMappingCount, at(0));
    // 2147483647 x 2 = 4294967294 bytes, which is -2 in 32 bits and would seem to fit.
    row("0x01000025 mapping count 2^31-1 of UINT16", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).MappingBoneIndexRec->Count = kIntMax;
    }, InvalidMappingCount, at(0));
    row("0x01000025 negative mapping count", [](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).MappingBoneIndexRec->Count = -1;
    }, InvalidMappingCount, at(0));

    // ---- polygon sets -------------------------------------------------------------
    row("0x02000000 fewer than 3 indices", [](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).PolygonVertexIndexCount = 2;
    }, InvalidPolygonIndexCount, at(0));
    // -3 is a multiple of 3, so the test for whole triangles would let it through; the minimum
    // count has to be tested first.
    row("0x02000000 negative index count", [](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).PolygonVertexIndexCount = -3;
    }, InvalidPolygonIndexCount, at(0));
    // Decodes to 3 x 800000000 - 6 = 2399999994 indices, too many for an int. It is refused as a
    // bad count and not as a file that is too small, so this test comes before the size is
    // measured.
    row("0x02000000 strip decoding past 2^31-1 indices", [](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).Encoding = PolygonEncoding::TriangleStrip;
        pset(l).PolygonVertexIndexCount = 800000000;
    }, InvalidPolygonIndexCount, at(0));
    // Nine is a whole number of triangles, so what is wrong is that the mesh has 4 vertices to
    // take in order.
    row("0x02000000 implicit set using more vertices than the mesh has",
        [](ParameterList &l, CheckOptions &, const Paths &) {
            pset(l).IsImplicit = true;
            pset(l).PolygonVertexIndexCount = 9;
        },
        InvalidPolygonIndexCount, at(0));
    row("0x02000001 10 triangle indices", [](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).PolygonVertexIndexCount = 10;
    }, PolygonCountNotTriangles, at(0));
    row("0 strip of 10 indices", [](ParameterList &l, CheckOptions &, const Paths &) {
        // 0 1 2 2 1 3 0 0 0 0: (0,1,2) (2,1,3) (1,3,0) and degenerate ones.
        pset(l).Encoding = PolygonEncoding::TriangleStrip;
        pset(l).PolygonVertexIndexCount = 10;
        // One material whose range ends at 1 covers every polygon, so the groups stay valid
        // however many triangles the strip decodes to.
        pset(l).MaterialIDs = {0};
        pset(l).PolygonRange = {1};
    }, Ok);
    row("0x02000002 index address at the end", [](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).Address = kFileSize;
    }, InvalidPolygonIndexAddress, at(0));
    row("0x02000002 index address past 4 GiB", [](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).Address = std::int64_t(5) << 32;
    }, InvalidPolygonIndexAddress, at(0));
    row("0x02000002 negative index address", [](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).Address = -2;
    }, InvalidPolygonIndexAddress, at(0));
    // Six UINT16 indices take 12 bytes: 1013 + 12 = 1025.
    row("0x02000003 one byte short", [](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).Address = kFileSize - 11;
    }, PolygonIndexFileTooSmall, at(0));
    // Each triangle takes 3 x 2 bytes of indices and 2 + 0 + 4 bytes of excess, 12 in all, so two
    // take 24. The 4 bytes after the very last index are not needed, which leaves 20: 1005 + 20 =
    // 1025 fails, and the next row's 1004 ends at 1024.
    row("0x02000003 triangle excess bytes 2 0 4", [](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).HasExcessBytes = true;
        pset(l).ExcessBytes = {2, 0, 4};
        pset(l).Address = kFileSize - 19;  // needs 6 * (6 + 6) / 3 - 4 = 20
    }, PolygonIndexFileTooSmall, at(0));
    row("0 triangle excess bytes ending at the end", [](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).HasExcessBytes = true;
        pset(l).ExcessBytes = {2, 0, 4};
        pset(l).Address = kFileSize - 20;
    }, Ok);
    // The list of excess bytes is ignored while its flag is off, so 12 bytes are enough. If it
    // counted, the set would need 20 and fail.
    row("0 excess bytes not in force take no room", [](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).HasExcessBytes = false;
        pset(l).ExcessBytes = {2, 0, 4};
        pset(l).Address = kFileSize - 12;
    }, Ok);
    // For n-gons the first number follows each index: 4 + 4 = 8 bytes, six times, less the 4 after
    // the last one. 981 + 44 = 1025.
    row("0x02000003 n-gon excess bytes", [](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).Encoding = PolygonEncoding::FbxNgon;
        pset(l).DataType = IndexType::INT32;
        pset(l).HasExcessBytes = true;
        pset(l).ExcessBytes = {4, 0, 0};
        pset(l).Address = kFileSize - 43;  // needs 6 * 8 - 4 = 44
    }, PolygonIndexFileTooSmall, at(0));
    // 4000000000 bytes do not fit an int and would wrap to a negative size, which any file could
    // hold.
    row("0x02000003 1e9 INT32 indices (4e9 bytes)", [](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).Encoding = PolygonEncoding::FbxNgon;
        pset(l).DataType = IndexType::INT32;
        pset(l).PolygonVertexIndexCount = 1000000000;
    }, PolygonIndexFileTooSmall, at(0));
    // FBX marks the last corner of a polygon by a negative index. An unsigned type has no negative
    // values, so no polygon is ever closed and the decode gives nothing.
    row("0x02000004 UINT16 n-gons have no polygon", [](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).Encoding = PolygonEncoding::FbxNgon;
    }, PolygonDataCorrupted, at(0));
    row("0x02000004 encoding outside its list", [](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).Encoding = static_cast<PolygonEncoding>(7);
    }, PolygonDataCorrupted, at(0));

    // ---- material groups ------------------------------------------------------------
    row("0x02000005 range groups without ids", [](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).MaterialIDs.clear();
        pset(l).PolygonRange.clear();
    }, InconsistentMaterialGroups, at(0));
    // There are two ids and one end. The end equals the polygon count, so only comparing the two
    // lengths finds the fault.
    row("0x02000005 fewer range ends than ids", [](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).PolygonRange = {2};
    }, InconsistentMaterialGroups, at(0));
    // The last end, 2, is right, so a test of the last end alone would pass this. The inner end 50
    // would have the first group run past the set's 2 polygons.
    row("0x02000005 inner range end past the set", [](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).PolygonRange = {50, 2};
    }, InconsistentMaterialGroups, at(0));
    row("0x02000005 material groups but no group type", [](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).MaterialGroupInfoType = MaterialGroupInfoType::None;
    }, InconsistentMaterialGroups, at(0));
    row("0 no group type without material groups", [](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).MaterialGroupInfoType = MaterialGroupInfoType::None;
        mesh0(l).HasMaterialGroups = false;
    }, Ok);
    // The type asks for a stream of material numbers, but the set holds no record for one.
    row("0x02000005 material index stream missing", [](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).MaterialGroupInfoType = MaterialGroupInfoType::ByPolygonMaterialIndex;
    }, InconsistentMaterialGroups, at(0));
    // Both ends lie inside the set, so the groups are consistent in themselves. The last one
    // covers 1 of 2 polygons, which has a code of its own.
    row("0x02000006 last range end short of the polygons", [](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).PolygonRange = {1, 1};
    }, LastRangeMismatch, at(0));
    row("0 one material with end 1 covers all", [](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).PolygonRange = {1};
        pset(l).MaterialIDs = {1};
    }, Ok);
    // With one material, an end of 1 is accepted for the whole set, as the row before shows. An
    // end of 3 is neither 1 nor the polygon count 2.
    row("0x02000006 one material with end 3", [](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).PolygonRange = {3};
        pset(l).MaterialIDs = {1};
    }, LastRangeMismatch, at(0));
    // Switches the set from ranges to a stream of one material number per polygon. The baseline's
    // ranges and ids stay in the list, and the passing row shows that they do not disturb the
    // check.
    const auto byIndex = [](ParameterList &l, int count, int address, IndexType type) {
        pset(l).MaterialGroupInfoType = MaterialGroupInfoType::ByPolygonMaterialIndex;
        pset(l).PolygonMaterialIndex = IndexStreamRecord{count, address, type};
    };
    row("0 material index stream", [byIndex](ParameterList &l, CheckOptions &, const Paths &) {
        byIndex(l, 2, kMaterialIndex, IndexType::UINT8);
    }, Ok);
    row("0x02000007 material index count 1 for 2 polygons", [byIndex](ParameterList &l, CheckOptions &, const Paths &) {
        byIndex(l, 1, kMaterialIndex, IndexType::UINT8);
    }, MaterialIndexCountMismatch, at(0));
    row("0x02000008 material index address past the file", [byIndex](ParameterList &l, CheckOptions &, const Paths &) {
        byIndex(l, 2, kFileSize, IndexType::UINT8);
    }, InvalidMaterialIndexAddress, at(0));
    row("0x02000008 negative material index address", [byIndex](ParameterList &l, CheckOptions &, const Paths &) {
        byIndex(l, 2, -1, IndexType::UINT8);
    }, InvalidMaterialIndexAddress, at(0));
    // Two UINT16 numbers take 4 bytes: 1021 + 4 = 1025.
    row("0x02000009 material index stream past the end", [byIndex](ParameterList &l, CheckOptions &, const Paths &) {
        byIndex(l, 2, kFileSize - 3, IndexType::UINT16);
    }, MaterialIndexFileTooSmall, at(0));

    // ---- materials and UV sets ---------------------------------------------------------
    Where material2;
    material2.material = 2;
    row("23 range names a material past the list", [](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).MaterialIDs = {0, 2};
    }, InvalidMaterialIndex, material2);
    Where material1;
    material1.material = 1;
    row("23 material index stream names material 1 of 1",
        [byIndex](ParameterList &l, CheckOptions &, const Paths &) {
            l.Materials.pop_back();  // only "Skin" remains; the stream says 0, 1
            byIndex(l, 2, kMaterialIndex, IndexType::UINT8);
        },
        InvalidMaterialIndex, material1);
    Where diffuse2;
    diffuse2.material = 0;
    diffuse2.uv = 2;
    diffuse2.channel = 0;
    // UVSetCount is 2, so the valid sets are 0 and 1.
    row("24 diffuse map on UV set 2 of 2", [](ParameterList &l, CheckOptions &, const Paths &) {
        l.Materials[0].DiffuseMap->UVSet = 2;
    }, UVSetOutOfRange, diffuse2);
    Where normal1;
    normal1.material = 0;
    normal1.uv = 1;
    normal1.channel = 1;
    // Set 1 exists, since the count is still 2, but the label list is one short. The diffuse map
    // uses set 1 too and would be reported first, so it is removed to let the fault show at the
    // normal channel.
    row("24 normal map on a UV set without a label", [](ParameterList &l, CheckOptions &, const Paths &) {
        l.Materials[0].DiffuseMap.reset();
        l.Materials[0].NormalMap->UVSet = 1;
        mesh0(l).UVSetLabels = QStringList{QStringLiteral("UVMap")};
    }, UVSetOutOfRange, normal1);
    // UV set 9 does not exist, but Cloth is given to no polygon here, so its maps are not looked
    // at.
    row("0 unused material's maps are not checked", [](ParameterList &l, CheckOptions &, const Paths &) {
        l.Materials[1].DiffuseMap = TextureMapInfo{QStringLiteral("x.png"), 9};
        pset(l).MaterialIDs = {0, 0};
    }, Ok);
    Where conflict;
    conflict.mesh = 1;
    conflict.material = 0;
    conflict.uv = 1;
    conflict.channel = 0;
    // The first mesh ties Skin's diffuse map to the label "Detail". The second mesh has "Other"
    // for the same UV set, and one material cannot carry both, so the fault is placed at mesh 1.
    row("25 second mesh labels UV set 1 differently", [](ParameterList &l, CheckOptions &, const Paths &) {
        l.MeshParamSets.push_back(mesh0(l));
        l.MeshParamSets[1].UVSetLabels[1] = QStringLiteral("Other");
    }, UVSetLabelConflict, conflict);
    row("0 second mesh with the same labels", [](ParameterList &l, CheckOptions &, const Paths &) {
        l.MeshParamSets.push_back(mesh0(l));
        l.MeshParamSets[1].UVSetLabels[0] = QStringLiteral("Other");  // UV set 0 names no label
    }, Ok);

    // ---- skeleton ------------------------------------------------------------------
    const auto addBone = [](ParameterList &l, int index, int parent) {
        BoneNode b;
        b.NodeName = QStringLiteral("Bone%1").arg(l.BoneNodeList.size());
        b.NodeIndex = index;
        b.ParentIndex = parent;
        l.BoneNodeList.push_back(b);
    };
    row("20 bone 2 its own parent", [addBone](ParameterList &l, CheckOptions &, const Paths &) { addBone(l, 2, 2); },
        InvalidParentBone, bone(2));
    row("20 parent past the list", [addBone](ParameterList &l, CheckOptions &, const Paths &) { addBone(l, 2, 3); },
        InvalidParentBone, bone(2));
    row("20 parent below -1", [addBone](ParameterList &l, CheckOptions &, const Paths &) { addBone(l, 2, -2); },
        InvalidParentBone, bone(2));
    // Spine already has parent 0, so this closes a loop of two, each with a valid parent number.
    // The loop is reported at its first slot.
    row("20 two bones parent each other", [](ParameterList &l, CheckOptions &, const Paths &) {
        l.BoneNodeList[0]->ParentIndex = 1;
    }, InvalidParentBone, bone(0));
    // The parents run 2 to 4 to 3 to 2. Each number is in the list and none is the bone itself, so
    // a test of single bones finds nothing; the parents have to be followed. Bones 0 and 1 are
    // outside the loop and stay valid.
    row("20 three-bone loop below a root", [addBone](ParameterList &l, CheckOptions &, const Paths &) {
        addBone(l, 2, 4);
        addBone(l, 3, 2);
        addBone(l, 4, 3);
    }, InvalidParentBone, bone(2));
    // Three bones allow node indices 0 to 2.
    row("21 node index past the list", [addBone](ParameterList &l, CheckOptions &, const Paths &) { addBone(l, 3, 0); },
        InvalidBoneIndex, bone(2));
    row("21 negative node index", [addBone](ParameterList &l, CheckOptions &, const Paths &) { addBone(l, -1, 0); },
        InvalidBoneIndex, bone(2));
    row("21 empty bone slot", [](ParameterList &l, CheckOptions &, const Paths &) {
        l.BoneNodeList.emplace_back(std::nullopt);
    }, InvalidBoneIndex, bone(2));
    row("22 two bones with node index 0", [addBone](ParameterList &l, CheckOptions &, const Paths &) {
        addBone(l, 0, -1);
    }, DuplicateBoneIndex, bone(2));
    // Parents are matched by node index and not by slot. After the swap Spine is in slot 0 with
    // parent 0; read as a slot, it would be its own parent and the row would fail.
    row("0 bones stored out of slot order", [](ParameterList &l, CheckOptions &, const Paths &) {
        std::swap(l.BoneNodeList[0], l.BoneNodeList[1]);
    }, Ok);
}

void TestChecks::codes()
{
    QFETCH(Edit, edit);
    QFETCH(uint, code);
    QFETCH(Where, where);
    ParameterList list = baseline(m_paths.main);
    CheckOptions options;
    edit(list, options, m_paths);

    // The calls have to come in this order: reset clears what an earlier list left,
    // buildStatistics prepares the counts, and checkParams works on them. buildStatistics has to
    // return true even for the broken lists, so that every fault is reported by checkParams with
    // its code.
    CMeshExtractor engine;
    engine.reset();
    QVERIFY(engine.buildStatistics(list));
    const std::uint32_t got =
        engine.checkParams(list, options.allowFewVertices, options.allowMissingRecords, options.allowPartialTriangles);
    // Compared as text so that a mismatch prints both codes in the form the row names use.
    QCOMPARE(hex(got), hex(code));
    if (code == 0)
        return;
    // Read only after a failure; a passing check has no place to compare. All six fields go
    // through one loop, so a message can name the field that differs.
    const ErrorLocation &loc = engine.errorLocation();
    const struct {
        const char *what;
        int actual;
        int wanted;
    } fields[] = {{"mesh", loc.Mesh, where.mesh},           {"set", loc.Set, where.set},
                  {"uv", loc.UV, where.uv},                 {"material", loc.Material, where.material},
                  {"channel", loc.Channel, where.channel}, {"bone", loc.Bone, where.bone}};
    for (const auto &f : fields)
        QVERIFY2(f.wanted == -2 || f.actual == f.wanted,
                 qPrintable(QStringLiteral("%1 is %2, expected %3").arg(f.what).arg(f.actual).arg(f.wanted)));
}

// Each row plants two or more faults and expects the code of the one checked first. Together they
// fix the order: sources, vertex count, vertex sets, polygon sets, materials, then bones.
void TestChecks::firstFailureWins_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<uint>("code");
    QTest::addColumn<int>("mesh");
    using namespace CheckCode;
    // The colour source is slot 6, so the code is 11 + 6 = 17. Two vertices would give 27 if the
    // counts came first.
    QTest::newRow("sources before vertex count") << Edit([](ParameterList &l, CheckOptions &, const Paths &p) {
        multiSource(l, p);
        l.SourceFiles[slotIndex(SourceSlot::Color)].clear();
        vset(l).VertexCount = 2;
    }) << uint(SourceUnavailableBase + slotIndex(SourceSlot::Color)) << 0;
    QTest::newRow("vertex count before vertex sets") << Edit([](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).VertexCount = 2;
        vset(l).PositionRec->Stride = 1;
    }) << uint(InvalidVertexCount) << 0;
    QTest::newRow("position before normal") << Edit([](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).NormalRec.reset();
        vset(l).PositionRec->Stride = 1;
    }) << uint(PositionBase + StrideTooShort) << 0;
    // The edits are made in the reverse of the order of checking, colour first and binormal last.
    // Binormal has to win, since the result depends on the checks and not on the edits.
    QTest::newRow("binormal before texcoord before colour") << Edit([](ParameterList &l, CheckOptions &, const Paths &) {
        vset(l).ColorRec.reset();
        vset(l).TexcoordRecs.clear();
        vset(l).BinormalRec->Stride = 1;
    }) << uint(BinormalBase + StrideTooShort) << 0;
    QTest::newRow("texcoord before colour before skinning")
        << Edit([](ParameterList &l, CheckOptions &, const Paths &) {
               vset(l).BlendIndexRec.reset();
               vset(l).ColorRec.reset();
               vset(l).TexcoordRecs.clear();
           })
        << uint(TexcoordBase) << 0;
    QTest::newRow("vertex sets before polygon sets") << Edit([](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).PolygonVertexIndexCount = 1;
        vset(l).BlendIndexRec.reset();
    }) << uint(BlendIndexBase) << 0;
    // As UINT16 n-gons the data could not be decoded anyway, but from offset 1023 there is a
    // single byte for the 12 needed. The size has to be refused before anything is read.
    QTest::newRow("polygon sizes before decoding") << Edit([](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).Encoding = PolygonEncoding::FbxNgon;
        pset(l).Address = kFileSize - 1;
    }) << uint(PolygonIndexFileTooSmall) << 0;
    QTest::newRow("decoding before material groups") << Edit([](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).Encoding = PolygonEncoding::FbxNgon;
        pset(l).MaterialIDs.clear();
    }) << uint(PolygonDataCorrupted) << 0;
    // Materials 7 and 8 do not exist and the last range ends at 5 of 2 polygons. The shape of the
    // groups is settled before the ids are looked up.
    QTest::newRow("material groups before material ids") << Edit([](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).MaterialIDs = {7, 8};
        pset(l).PolygonRange = {1, 5};
    }) << uint(LastRangeMismatch) << 0;
    QTest::newRow("first mesh before second") << Edit([](ParameterList &l, CheckOptions &, const Paths &) {
        l.MeshParamSets.push_back(mesh0(l));
        l.MeshParamSets[1].VertexParamSets[0].NormalRec.reset();
        l.MeshParamSets[0].VertexParamSets[0].ColorRec.reset();
    }) << uint(ColorBase) << 0;
    // Hip takes node index 1, which Spine already has. The fault in the second mesh still wins, so
    // the bones are checked after all the meshes.
    QTest::newRow("meshes before bones") << Edit([](ParameterList &l, CheckOptions &, const Paths &) {
        l.MeshParamSets.push_back(mesh0(l));
        l.MeshParamSets[1].VertexParamSets[0].NormalRec.reset();
        l.BoneNodeList[0]->NodeIndex = 1;
    }) << uint(NormalBase) << 1;
    // Both numbers lie past the list of two. The parent is tested first, and the place still names
    // mesh 0 although the fault is a bone's.
    QTest::newRow("bone parent before node index") << Edit([](ParameterList &l, CheckOptions &, const Paths &) {
        l.BoneNodeList[1]->NodeIndex = 9;
        l.BoneNodeList[1]->ParentIndex = 9;
    }) << uint(InvalidParentBone) << 0;
}

void TestChecks::firstFailureWins()
{
    QFETCH(Edit, edit);
    QFETCH(uint, code);
    QFETCH(int, mesh);
    ParameterList list = baseline(m_paths.main);
    CheckOptions options;
    edit(list, options, m_paths);
    CMeshExtractor engine;
    engine.reset();
    engine.buildStatistics(list);
    // The three options are fixed to false, so a row of this table that changed the CheckOptions
    // would have no effect.
    QCOMPARE(hex(engine.checkParams(list, false, false, false)), hex(code));
    QCOMPARE(engine.errorLocation().Mesh, mesh);
}

void TestChecks::measureSourcesSizes()
{
    ParameterList list = baseline(m_paths.main);
    CMeshExtractor engine;
    // A shared source fills all nine slots with the same size, whether or not the list reads from
    // each of them. 0 is the code for success.
    QCOMPARE(engine.measureSources(list), 0u);
    for (int slot = 0; slot < kSourceCount; ++slot) {
        QVERIFY(engine.sourceAvailable(static_cast<SourceSlot>(slot)));
        QCOMPARE(engine.sourceSize(static_cast<SourceSlot>(slot)), qint64(kFileSize));
    }

    // Multi-source: unnamed sources are unavailable without an error; each
    // named one has its own size.
    list.IsMultiSource = true;
    // Empties all the slots left from the single-source part. The engine is used again on purpose,
    // so availability left over from the first call would show in the tests for Normal below.
    list.SourceFiles = {};
    list.SourceFiles[slotIndex(SourceSlot::Position)] = m_paths.main;
    list.SourceFiles[slotIndex(SourceSlot::BlendIndex)] = m_paths.small;
    QCOMPARE(engine.measureSources(list), 0u);
    QVERIFY(engine.sourceAvailable(SourceSlot::Position));
    QVERIFY(engine.sourceAvailable(SourceSlot::BlendIndex));
    QVERIFY(!engine.sourceAvailable(SourceSlot::Normal));
    QVERIFY(!engine.sourceAvailable(SourceSlot::PolygonVertexIndex));
    QCOMPARE(engine.sourceSize(SourceSlot::Position), qint64(kFileSize));
    QCOMPARE(engine.sourceSize(SourceSlot::BlendIndex), qint64(kSmallSize));
    // An unavailable source has size 0, not the size it had in the call before.
    QCOMPARE(engine.sourceSize(SourceSlot::Normal), qint64(0));

    // A failure leaves no stale availability behind.
    list.IsMultiSource = false;
    list.SharedSource = m_paths.missing;
    QCOMPARE(engine.measureSources(list), CheckCode::SharedSourceNotFound);
    QVERIFY(!engine.sourceAvailable(SourceSlot::Position));
}

void TestChecks::specialFilesAreNotSources()
{
    // The folder exists, so a test for existence alone would accept it. It has to be refused as
    // not being a regular file.
    ParameterList list = baseline(m_dir.path());  // a folder
    CMeshExtractor engine;
    QCOMPARE(engine.measureSources(list), CheckCode::SharedSourceNotFound);
#ifdef Q_OS_UNIX
    // A pipe would block an open for reading until a writer comes; it is
    // refused without opening.
    const QString fifo = m_dir.path() + QStringLiteral("/pipe");
    // mkfifo gives 0 on success. Without this test a pipe that could not be made would be reported
    // as not found too, and the row would pass for the wrong reason.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    list.IsMultiSource = true;
    list.SourceFiles = {};
    list.SourceFiles[slotIndex(SourceSlot::Normal)] = fifo;
    QCOMPARE(engine.measureSources(list), CheckCode::SourceNotFoundBase + slotIndex(SourceSlot::Normal));
    QFile::remove(fifo);
#endif
}

void TestChecks::largeFileArithmetic()
{
    // A sparse file of 3.25 GiB: its size must survive as 64 bits and runs
    // past 2^31 and 2^32 must be measured without wrapping. No byte of it is read.
    constexpr qint64 kBig = 0xD0000000LL;
    const QString path = m_dir.path() + QStringLiteral("/big.bin");
    {
        // The inner scope closes the file before the engine measures it. Growing an empty file
        // with resize leaves a hole, so the size is there without the disk space on file systems
        // that allow it.
        QFile big(path);
        QVERIFY(big.open(QIODevice::WriteOnly));
        if (!big.resize(kBig))
            QSKIP("no sparse file of 3.25 GiB here");
    }
    ParameterList list;
    list.SharedSource = path;
    MeshParamSet mesh;
    mesh.MeshName = QStringLiteral("Big");
    mesh.IsImplicit = true;  // no polygon data to read
    VertexParamSet set;
    set.VertexCount = 3;
    // The last vertex starts at 2 x 0x60000000 = 0xC0000000 and takes 12 bytes, which is inside
    // 0xD0000000. The end passes 2^31, so in 32 bits this valid run would look negative.
    set.PositionRec = AttributeRecord{0, 0x60000000, 1};  // ends at 0xC000000C
    mesh.VertexParamSets = {set};
    list.MeshParamSets = {mesh};

    CMeshExtractor engine;
    QString message;
    QVERIFY2(checkParamList(engine, list, message), qPrintable(message));
    QCOMPARE(engine.sourceSize(SourceSlot::Position), kBig);

    // 2 * 0x68000001 + 12 is 0xD000000E: past the end, and negative in 32 bits.
    list.MeshParamSets[0].VertexParamSets[0].PositionRec->Stride = 0x68000001;
    // Statistics and check state belong to one list as it stood, so both calls are repeated after
    // each edit below.
    engine.reset();
    engine.buildStatistics(list);
    QCOMPARE(hex(engine.checkParams(list, false, false, false)),
             hex(CheckCode::PositionBase + CheckCode::RunTooLong));

    // 3 vertices x 2^30 one-byte influences each fit the file but not the
    // 32-bit influence count.
    list.MeshParamSets[0].VertexParamSets[0].PositionRec->Stride = 12;
    list.MeshParamSets[0].HasSkinningInfo = true;
    VertexParamSet &skinned = list.MeshParamSets[0].VertexParamSets[0];
    // One byte per influence makes the stride of 2^30 just enough, and the run of 3 x 2^30 =
    // 0xC0000000 bytes fits the file. The count 3221225472 does not fit an int.
    skinned.PerVertexBoneCount = 1 << 30;
    skinned.BlendWeightRec = AttributeRecord{0, 1 << 30, 6};  // Byte
    skinned.BlendIndexRec = AttributeRecord{0, 1 << 30, 0};   // UINT8
    engine.reset();
    engine.buildStatistics(list);
    // The count stops at the largest int and does not wrap, so the check can recognise it and
    // refuse the list.
    QCOMPARE(engine.influenceCount(0), std::numeric_limits<int>::max());
    QCOMPARE(hex(engine.checkParams(list, false, false, false)), hex(CheckCode::BlendIndexBase + 3));

    // Two triangle sets of 1.2e9 one-byte indices each fit the file; together
    // they decode to more than 2^31-1 indices.
    MeshParamSet &polygonal = list.MeshParamSets[0];
    // The skinning fault comes first in the order of checks and would hide the one built here.
    polygonal.HasSkinningInfo = false;
    polygonal.IsImplicit = false;
    PolygonParamSet huge;
    huge.PolygonVertexIndexCount = 1200000000;
    huge.DataType = IndexType::UINT8;
    polygonal.PolygonParamSets = {huge, huge};
    engine.reset();
    engine.buildStatistics(list);
    QCOMPARE(hex(engine.checkParams(list, false, false, false)), hex(CheckCode::InvalidPolygonIndexCount));
    // The first set alone stays below the limit at 1200000000. The sum goes past it with the
    // second one, so that is the set reported.
    QCOMPARE(engine.errorLocation().Set, 1);
    QFile::remove(path);
}

void TestChecks::statistics()
{
    ParameterList list = baseline(m_paths.main);
    MeshParamSet second = list.MeshParamSets[0];
    second.MeshName = QStringLiteral("Head");
    second.HasMaterialGroups = false;
    // The copy is taken before the first set is given two bones, so the second set keeps one bone
    // per vertex and its strides of 4 and 1.
    second.VertexParamSets.push_back(second.VertexParamSets[0]);
    second.VertexParamSets[0].PerVertexBoneCount = 2;
    second.VertexParamSets[0].BlendWeightRec->Stride = 8;
    second.VertexParamSets[0].BlendIndexRec->Stride = 2;
    second.VertexParamSets[1].VertexCount = 3;
    second.PolygonParamSets[0].Encoding = PolygonEncoding::TriangleStrip;
    second.PolygonParamSets[0].PolygonVertexIndexCount = 5;
    // Cleared so that the values tested below can only come from buildStatistics and not from the
    // copied baseline.
    second.VertexCount = 0;
    second.DecodedIndexCount = 0;
    list.MeshParamSets.push_back(second);
    MeshParamSet unskinned = list.MeshParamSets[0];
    unskinned.HasSkinningInfo = false;
    list.MeshParamSets.push_back(unskinned);

    CMeshExtractor engine;
    QVERIFY(engine.buildStatistics(list));
    // Influences are vertices x bones, added over the sets: 4 x 1 for the first mesh, 8 + 3 = 11
    // for the second, and 0 for the mesh without skinning.
    QCOMPARE(engine.influenceCounts(), (std::vector<int>{4, 4 * 2 + 3 * 1, 0}));
    // Refers into the list, so it is good only until the list is assigned anew further down.
    const MeshParamSet &head = list.MeshParamSets[1];
    QCOMPARE(head.VertexCount, 7);
    QCOMPARE(head.DecodedIndexCount, 9);  // 3 * 5 - 6
    QCOMPARE(head.PolygonCount, 3);
    QCOMPARE(head.PolygonParamSets[0].DecodedPolygonCount, 3);
    QVERIFY(engine.hasSkeleton());
    QVERIFY(engine.exportSkin());
    QVERIFY(engine.hasTextures());
    // The second mesh has no material groups, and one such mesh is enough to need the default
    // material.
    QVERIFY(engine.needsDefaultMaterial());
    QCOMPARE(engine.materialUVLabels().size(), std::size_t(2));

    // Without bones there is no skin; without maps no textures; when every
    // mesh has groups no default material.
    list.BoneNodeList.clear();
    for (MaterialInfo &m : list.Materials) {
        m.DiffuseMap.reset();
        m.NormalMap.reset();
    }
    for (MeshParamSet &m : list.MeshParamSets)
        m.HasMaterialGroups = true;
    // This material has no maps and no polygon uses it. It still gets an entry, since the labels
    // go by place in Materials.
    list.Materials.push_back(MaterialInfo{});
    QVERIFY(engine.buildStatistics(list));
    QVERIFY(!engine.hasSkeleton());
    QVERIFY(!engine.exportSkin());
    QVERIFY(!engine.hasTextures());
    QVERIFY(!engine.needsDefaultMaterial());
    QCOMPARE(engine.materialUVLabels().size(), std::size_t(3));

    // A skeleton alone does not export skin.
    list = baseline(m_paths.main);
    // The bones are still there, so exportSkin needs both a skeleton and a mesh with skinning.
    list.MeshParamSets[0].HasSkinningInfo = false;
    QVERIFY(engine.buildStatistics(list));
    QVERIFY(engine.hasSkeleton());
    QVERIFY(!engine.exportSkin());
    QCOMPARE(engine.influenceCount(0), 0);
}

void TestChecks::labelsPersistAcrossMeshes()
{
    ParameterList list = baseline(m_paths.main);
    list.Materials[0].NormalMap->UVSet = 1;
    CMeshExtractor engine;
    QString message;
    QVERIFY2(checkParamList(engine, list, message), qPrintable(message));
    QCOMPARE(engine.materialUVLabels()[0].Diffuse, QStringLiteral("Detail"));
    QCOMPARE(engine.materialUVLabels()[0].Normal, QStringLiteral("Detail"));
    // Cloth has no maps, so nothing gives it a label.
    QVERIFY(engine.materialUVLabels()[1].Diffuse.isEmpty());

    // The normal map's label is settled by the first mesh; the second one's
    // differing label conflicts at the normal channel.
    list.MeshParamSets.push_back(list.MeshParamSets[0]);
    // The diffuse map uses set 1 as well and would be reported first, at channel 0. Removing it
    // leaves the normal map as the one that can conflict.
    list.Materials[0].DiffuseMap.reset();
    list.MeshParamSets[1].UVSetLabels[1] = QStringLiteral("Other");
    engine.reset();
    engine.buildStatistics(list);
    QCOMPARE(hex(engine.checkParams(list, false, false, false)), hex(CheckCode::UVSetLabelConflict));
    QCOMPARE(engine.errorLocation().Mesh, 1);
    QCOMPARE(engine.errorLocation().Channel, 1);
}

void TestChecks::resetClearsCheckState()
{
    ParameterList list = baseline(m_paths.main);
    list.BoneNodeList[1]->NodeIndex = 0;
    // With its old parent 0 the Spine would now be its own parent, which is tested before
    // duplicates and has a different code. As a second root it gets as far as the duplicate test.
    list.BoneNodeList[1]->ParentIndex = -1;
    CMeshExtractor engine;
    engine.reset();
    engine.buildStatistics(list);
    QCOMPARE(engine.checkParams(list, false, false, false), CheckCode::DuplicateBoneIndex);
    // Shows that the failed check did leave labels behind, since bones come after materials.
    // Without this the test for emptiness after the reset would prove nothing.
    QVERIFY(!engine.materialUVLabels()[0].Diffuse.isEmpty());
    engine.reset();
    QVERIFY(engine.materialUVLabels().empty());
    QVERIFY(engine.influenceCounts().empty());
    QVERIFY(!engine.hasSkeleton());
    QVERIFY(!engine.sourceAvailable(SourceSlot::Position));
    QCOMPARE(engine.sourceSize(SourceSlot::Position), qint64(0));
    // -1 means no place. The rows of codes rely on it by using -2 where they do not care.
    QCOMPARE(engine.errorLocation().Mesh, -1);
    QCOMPARE(engine.errorLocation().Bone, -1);
}

void TestChecks::decodedCountsAreStored()
{
    // The check leaves the decoded counts in the list, not the estimates.
    ParameterList list = baseline(m_paths.main);
    PolygonParamSet &set = list.MeshParamSets[0].PolygonParamSets[0];
    set.Encoding = PolygonEncoding::TriangleStrip;
    // One material with end 1 covers any number of polygons, so the groups fit both the estimate
    // of four and the two that are left after decoding.
    set.MaterialIDs = {1};
    set.PolygonRange = {1};
    CMeshExtractor engine;
    QString message;
    QVERIFY2(checkParamList(engine, list, message), qPrintable(message));
    const MeshParamSet &mesh = list.MeshParamSets[0];
    // (0,1,2) (1,2,2)x (2,2,1)x (2,1,3): two triangles of the estimated four.
    QCOMPARE(mesh.PolygonParamSets[0].DecodedPolygonCount, 2);
    QCOMPARE(mesh.PolygonCount, 2);
    // The estimate for a strip of six is 3 x 6 - 6 = 12 indices. Two triangles give 6, so the
    // total was taken from the decode.
    QCOMPARE(mesh.DecodedIndexCount, 6);
}

void TestChecks::checksKeepNoState()
{
    // One engine, the lists in alternating order: every run gives what a
    // fresh engine gives for its list alone.
    const std::vector<ParameterList> lists = threeLists(m_paths.main);
    std::vector<QStringList> fresh, freshEngine;
    for (const ParameterList &list : lists) {
        // Each summary gets an engine of its own, so the expected results cannot depend on an
        // earlier list or on the other kind of call.
        CMeshExtractor engine;
        fresh.push_back(checkSummary(engine, list));
        CMeshExtractor other;
        freshEngine.push_back(engineSummary(other, list));
    }
    QVERIFY(fresh[0].front().startsWith(QStringLiteral("ok 1")));
    QVERIFY(fresh[1].front().startsWith(QStringLiteral("ok 1")));
    // The lists must give different results; if they agreed, state carried from one to the other
    // could not be seen.
    QVERIFY(fresh[0] != fresh[1]);
    QVERIFY(fresh[2].front().startsWith(QStringLiteral("ok 0")));
    QVERIFY(freshEngine[0] != freshEngine[1]);
    QVERIFY(freshEngine[2].front() == QStringLiteral("passed 0"));

    CMeshExtractor shared;
    // The order holds each of the six changes from one list to another, such as 2 to 0 after a
    // failure, and also list 1 twice in a row.
    for (const std::size_t i : {0, 1, 2, 0, 2, 1, 1, 0}) {
        QCOMPARE(checkSummary(shared, lists[i]), fresh[i]);
        QCOMPARE(engineSummary(shared, lists[i]), freshEngine[i]);
    }
}

void TestChecks::decodeSaysWhy_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<int>("mesh");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("set");
    const auto row = [](const char *name, Edit edit, int mesh, ErrorKind kind, int set) {
        QTest::newRow(name) << edit << mesh << int(kind) << set;
    };
    const Edit none = [](ParameterList &, CheckOptions &, const Paths &) {};
    row("decodes", none, 0, ErrorKind::None, -1);
    // The list has one mesh. The place keeps the number that was asked for, 3, since decodeSaysWhy
    // compares it with this column.
    row("no such mesh", none, 3, ErrorKind::NotPresent, -1);
    row("source gone", [](ParameterList &l, CheckOptions &, const Paths &p) { l.SharedSource = p.missing; }, 0,
        ErrorKind::Unreadable, -1);
    row("indices larger than the file", [](ParameterList &l, CheckOptions &, const Paths &) {
        // 3072 indices are whole triangles, so the count itself is valid, but their 6144 bytes do
        // not fit the 1024 of the file.
        pset(l).PolygonVertexIndexCount = 3 * kFileSize;
    }, 0, ErrorKind::PolygonIndexFileTooSmall, 0);
    row("unknown encoding", [](ParameterList &l, CheckOptions &, const Paths &) {
        pset(l).Encoding = static_cast<PolygonEncoding>(7);
    }, 0, ErrorKind::PolygonDataCorrupted, 0);
    row("implicit mesh of two vertices", [](ParameterList &l, CheckOptions &, const Paths &) {
        mesh0(l).IsImplicit = true;
        vset(l).VertexCount = 2;
        // No check runs before the decode in this test, so the counts have to be brought up to
        // date by the edit itself. The fault belongs to the mesh as a whole, so the set is -1.
        computeDerivedCounts(mesh0(l));
    }, 0, ErrorKind::InvalidImplicitVertexCount, -1);
}

void TestChecks::decodeSaysWhy()
{
    // A decode that cannot give the polygons says why and where, with no
    // indices.
    QFETCH(Edit, edit);
    QFETCH(int, mesh);
    QFETCH(int, kind);
    QFETCH(int, set);
    ParameterList list = baseline(m_paths.main);
    CheckOptions options;
    edit(list, options, m_paths);
    // Works from the list alone, without an engine or an earlier check, so it has to find the
    // faults by itself.
    const PolygonDecode decoded = decodeMeshPolygons(list, mesh);
    QCOMPARE(int(decoded.Error.Kind), kind);
    if (decoded.ok()) {
        QCOMPARE(decoded.IndexCount, 6);
        return;
    }
    QCOMPARE(decoded.Error.Where.Mesh, mesh);
    QCOMPARE(decoded.Error.Where.Set, set);
    // A failed decode must give nothing rather than the polygons it got before the fault, so a
    // caller cannot take a part for the whole.
    QVERIFY(decoded.Indices.empty());
    QCOMPARE(decoded.IndexCount, 0);
}

void TestChecks::checksOnTwoThreads()
{
    // The stateless checks and readers on two threads at once, through one
    // engine: each thread gets the fresh results of its lists.
    const std::vector<ParameterList> lists = threeLists(m_paths.main);
    // Worked out before the threads start, one engine for each list, so the expected texts owe
    // nothing to the shared engine.
    std::vector<QStringList> fresh;
    for (const ParameterList &list : lists)
        fresh.push_back(checkSummary(CMeshExtractor(), list));
    // Const, so only operations that do not change the engine can be called through it. The calls
    // that keep the last place and read runs are not const and could not be shared this way.
    const CMeshExtractor shared;
    std::vector<QStringList> got[2];
    const auto run = [&](int thread) {
        // The offset by the thread number puts the two on different lists in the same round:
        // thread 0 goes 0, 1, 2 and thread 1 goes 1, 2, 0. Each thread writes to its own vector,
        // so the results need no lock.
        for (int round = 0; round < 12; ++round)
            got[thread].push_back(checkSummary(shared, lists[static_cast<std::size_t>((round + thread) % 3)]));
    };
    std::thread a(run, 0), b(run, 1);
    // Both threads have to end before the vectors are read. The comparisons also wait for this, so
    // that QCOMPARE runs on the test's own thread.
    a.join();
    b.join();
    for (int thread = 0; thread < 2; ++thread)
        for (int round = 0; round < 12; ++round)
            QCOMPARE(got[thread][static_cast<std::size_t>(round)],
                     fresh[static_cast<std::size_t>((round + thread) % 3)]);
}

// Runs the tests with a QCoreApplication, so no display is needed. The include after it brings in
// what moc makes for the Q_OBJECT class, which it needs because the class is defined in this
// source and not in a header.
QTEST_GUILESS_MAIN(TestChecks)
#include "test_checks.moc"
