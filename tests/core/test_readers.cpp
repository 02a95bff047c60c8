// Vertex attribute readers: positions (unit divisor, bounding box), normals,
// tangents, binormals, texture coordinates, colours, blend weights and
// indices, skin influences, the address range, the null results and
// malformed or unreadable input.
#include "extract/check_param_list.h"
#include "extract/corner_attributes.h"
#include "extract/mesh_extractor.h"
#include "fixtures/byte_fixture.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>

// QVariant has to know both enum types before addColumn and QFETCH can carry them through a data
// table. The macro specialises a Qt template, so it stands at global scope, outside the anonymous
// namespace below.
Q_DECLARE_METATYPE(ElementType)
Q_DECLARE_METATYPE(IndexType)

namespace {

using Values = QList<double>;

// Copies the reader's result into the container type of the data columns, so that QCOMPARE sees
// the same type on both sides.
QList<int> toList(const std::vector<std::int32_t> &v) { return QList<int>(v.begin(), v.end()); }

// Empty when every value matches within `tolerance`, else the first difference.
QString mismatch(const std::vector<double> &got, const Values &want, double tolerance = 0)
{
    // The size goes first: the loop below runs over `want` and indexes `got` with the same number,
    // and a result that is merely a correct prefix must not pass.
    if (got.size() != static_cast<std::size_t>(want.size()))
        return QStringLiteral("size %1, want %2").arg(got.size()).arg(want.size());
    for (int i = 0; i < want.size(); ++i) {
        const double g = got[static_cast<std::size_t>(i)];
        // Written as a negated <= so that a NaN result counts as a difference, since comparisons
        // with NaN are false. The second test admits equal infinities, whose difference is NaN.
        // With the default tolerance of 0 this is an exact comparison in which -0.0 still equals
        // 0.
        if (!(std::fabs(g - want[i]) <= tolerance) && !(g == want[i]))
            return QStringLiteral("value %1: %2, want %3").arg(i).arg(g, 0, 'g', 17).arg(want[i], 0, 'g', 17);
    }
    return QString();
}

// Compares with tolerance 0 and reports the first differing value. A braced list with commas at
// the top level would be split into several macro arguments, so callers wrap it in parentheses.
// QVERIFY2 returns from the function it expands in, so a failure ends that test function on the
// spot.
#define COMPARE_VALUES(got, want) \
    do { \
        const QString m_ = mismatch(got, want); \
        QVERIFY2(m_.isEmpty(), qPrintable(m_)); \
    } while (false)

// One vertex's components of `type` at the fixture's position; packed types
// take the three components as one storage word.
void putComponents(ByteFixture &f, ElementType type, const Values &c)
{
    // Half-floats take the default branch with their 16-bit pattern given as a number, for example
    // 0x3C00 for 1.0. The packed branches read c[0] to c[2], so they need exactly three
    // components. The default branch writes as many as it is given.
    switch (type) {
    case ElementType::Int21:
    case ElementType::UInt21:
        // The three components go through the same packing call for the signed and the unsigned
        // type. What tells the two apart is the DataType the test puts into the record.
        f.u64({ByteFixture::packInt21(int(c[0]), int(c[1]), int(c[2]))});
        return;
    case ElementType::Int10:
    case ElementType::UInt10:
        f.u32({ByteFixture::packInt10(int(c[0]), int(c[1]), int(c[2]))});
        return;
    default:
        for (double v : c)
            f.element(type, v);
    }
}

// Vertex runs of `components` values each, `stride` bytes apart from `address`.
void putRuns(ByteFixture &f, qint64 address, int stride, ElementType type, int components, const Values &values)
{
    // The vertex count comes from the value list: six values with three components make two runs,
    // and an empty list writes nothing. `components` must be positive, because with 0 the
    // condition would stay true for a list that has values.
    for (int v = 0; v * components < values.size(); ++v) {
        // Seeking for each vertex leaves the bytes between two runs as they were, so junk written
        // earlier survives in the gaps. The product is taken in 64 bits because fixture addresses
        // are qint64.
        f.at(address + qint64(v) * stride);
        putComponents(f, type, values.mid(v * components, components));
    }
}

// Fills [0, size) with 0x7F, the bytes no attribute may decode.
void fillJunk(ByteFixture &f, int size)
{
    // Must run before the real values are written, because it starts at address 0 and would
    // overwrite them. It also fixes the minimum file length. A reader that strays into these bytes
    // gets 127 as a byte or about 3.4e38 as a float, which does not match the values the tests
    // expect.
    f.at(0).raw(QByteArray(size, '\x7F'));
}

// Builds a single-source list with one mesh, so tests address it as mesh 0. The mesh is copied in,
// and changing the caller's MeshParamSet afterwards does not reach a list already built. Some
// tests depend on that to derive two lists from one mesh.
ParameterList listOf(const MeshParamSet &mesh, const QString &path, bool bigEndian)
{
    ParameterList list;
    list.IsBigEndian = bigEndian;
    list.SharedSource = path;
    list.MeshParamSets.push_back(mesh);
    return list;
}

// The starting point for the vertex sets here, also in tests that never read positions. There the
// address, stride and type are filler, and what matters is the vertex count, which all attributes
// of the set share.
VertexParamSet positionSet(int vertexCount, int address, int stride, int dataType)
{
    VertexParamSet set;
    set.VertexCount = vertexCount;
    set.PositionRec = AttributeRecord{address, stride, dataType};
    return set;
}

// The order of this array is the numbering of DataType in a position record: Float is 1, Short is
// 3, Int21 is 5. A type that is missing from it gives 7, one past the end, which the null cases
// use as an invalid position type.
int positionTypeIndex(ElementType t)
{
    const ElementType list[] = {ElementType::Double, ElementType::Float, ElementType::HalfFloat, ElementType::Short,
                                ElementType::Word,   ElementType::Int21, ElementType::UInt21};
    return int(std::find(std::begin(list), std::end(list), t) - std::begin(list));
}

// Same idea as positionTypeIndex with a different numbering: here 5 is Char and 7 is Int10,
// whereas 5 means Int21 for positions. The two indices must not be swapped. Texture coordinate and
// colour tests use the ElementType value itself as the DataType.
int tbnTypeIndex(ElementType t)
{
    const ElementType list[] = {ElementType::Double, ElementType::Float, ElementType::HalfFloat,
                                ElementType::Short,  ElementType::Word,  ElementType::Char,
                                ElementType::Byte,   ElementType::Int10, ElementType::UInt10};
    return int(std::find(std::begin(list), std::end(list), t) - std::begin(list));
}

// ---- the full mesh used by the null rules and the source tests -------------------
//
// Three interleaved vertices, stride 64, in one file:
//   0 position Float x3, 12 normal Float x3, 24 tangent Short x3, 30 binormal
//   Char x3, 34 UV 0 Half x2, 38 UV 1 Short x2, 42 colour Byte x3, 46 weights
//   Byte x2, 48 indices UINT8 x2; the rest 0x7F.
constexpr int kFullStride = 64;

// Describes the bytes that writeFull puts down, so the two have to change together, and with them
// the literal expectations in the tests that use the full mesh. As returned it is valid for every
// reader, which lets a test spoil one field and attribute the refusal to that field.
MeshParamSet fullMesh()
{
    MeshParamSet mesh;
    mesh.MeshName = QStringLiteral("Full");
    mesh.VertexCount = 3;
    mesh.HasNormal = mesh.HasTangent = mesh.HasBinormal = mesh.HasTexcoord = mesh.HasColor = true;
    mesh.HasSkinningInfo = true;
    // Matches the two TexcoordRecs below. UV set 2 is therefore the first index out of range.
    mesh.UVSetCount = 2;
    mesh.UVSetLabels = QStringList{QStringLiteral("UV0"), QStringLiteral("UV1")};
    // A record holds address, stride and DataType in that order. Type 1 is Float, so the position
    // takes bytes 0 to 11 and the normal starts right behind it at 12.
    VertexParamSet set = positionSet(3, 0, kFullStride, 1);
    set.NormalRec = AttributeRecord{12, kFullStride, 1};
    // Type 3 is Short in this numbering: three of them fill bytes 24 to 29, up to the binormal at
    // 30. The Char binormal ends at 32, which leaves byte 33 as junk.
    set.TangentRec = AttributeRecord{24, kFullStride, 3};
    set.BinormalRec = AttributeRecord{30, kFullStride, 5};
    set.TexcoordRecs = {AttributeRecord{34, kFullStride, 2}, AttributeRecord{38, kFullStride, 3}};
    set.ColorRec = AttributeRecord{42, kFullStride, 6};
    set.PerVertexBoneCount = 2;
    // Two Byte weights at 46 and 47, directly in front of the two indices. The 6 is the Byte code,
    // the same as for the colour.
    set.BlendWeightRec = AttributeRecord{46, kFullStride, 6};
    // The type code of an index record is an IndexType, not an ElementType: 0 stands for UINT8
    // here, as opposed to Double in the attribute records above.
    set.BlendIndexRec = AttributeRecord{48, kFullStride, 0};
    mesh.VertexParamSets.push_back(set);
    return mesh;
}

void writeFull(ByteFixture &f)
{
    // Makes the file 3 * 64 = 192 bytes long before the runs go in. The last vertex uses bytes 128
    // to 177, so the junk behind it still belongs to the file.
    fillJunk(f, 3 * kFullStride);
    putRuns(f, 0, kFullStride, ElementType::Float, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    putRuns(f, 12, kFullStride, ElementType::Float, 3, {0, 0, 1, 0, 1, 0, 1, 0, 0});
    // Full-scale shorts decode to exactly 1, so the expected tangents are the unit axes.
    putRuns(f, 24, kFullStride, ElementType::Short, 3, {32767, 0, 0, 0, 32767, 0, 0, 0, 32767});
    putRuns(f, 30, kFullStride, ElementType::Char, 3, {0, 127, 0, 0, 0, 127, 127, 0, 0});
    // Half-float bit patterns: 0x3400 is 0.25, 0x3800 is 0.5, 0x3A00 is 0.75 and 0x3C00 is 1. UV
    // set 0 therefore reads as (0.25, 0.5), (1, 0), (0.75, 0.25).
    putRuns(f, 34, kFullStride, ElementType::HalfFloat, 2, {0x3400, 0x3800, 0x3C00, 0, 0x3A00, 0x3400});
    putRuns(f, 38, kFullStride, ElementType::Short, 2, {16384, 8192, 0, 32767, -16384, 16384});
    putRuns(f, 42, kFullStride, ElementType::Byte, 3, {255, 0, 0, 0, 255, 0, 0, 0, 255});
    // Each pair adds up to 255, so the decoded weights of a vertex add up to 1: 51 and 204 become
    // 0.2 and 0.8.
    putRuns(f, 46, kFullStride, ElementType::Byte, 2, {255, 0, 51, 204, 0, 255});
    // UINT8 indices are written as plain bytes. Together with the weights above, the bones that
    // carry weight are 1, 3, 4 and 6, which makes the expected bone count 7.
    putRuns(f, 48, kFullStride, ElementType::Byte, 2, {1, 2, 3, 4, 5, 6});
}

// Which reader a table row calls.
enum Reader { Positions, Normals, Tangents, Binormals, Texcoords0, Texcoords1, Colors, Weights, Indices, Skin };

// Runs one reader; true when it returned an array.
bool runReader(CMeshExtractor &engine, const ParameterList &list, int mesh, int reader)
{
    // Reduces readers with different result types to one yes or no, so that the refusal tests can
    // loop over them. The values themselves are dropped; the tests further up check those.
    switch (reader) {
    case Positions: return engine.readPositions(list, mesh).has_value();
    case Normals: return engine.readNormals(list, mesh).has_value();
    case Tangents: return engine.readTangents(list, mesh).has_value();
    case Binormals: return engine.readBinormals(list, mesh).has_value();
    // The two texture coordinate rows call the same method with a different UV set. A case can
    // thus spoil one set's record and leave the other intact.
    case Texcoords0: return engine.readTexcoords(list, mesh, 0).has_value();
    case Texcoords1: return engine.readTexcoords(list, mesh, 1).has_value();
    case Colors: return engine.readColors(list, mesh).has_value();
    case Weights: return engine.readBlendWeights(list, mesh).has_value();
    case Indices: return engine.readBlendIndices(list, mesh).has_value();
    case Skin: return engine.readSkinInfluences(list, mesh).has_value();
    }
    // Reached for a number outside the enum. It counts as a refusal, so a wrong number would
    // satisfy a test that expects one.
    return false;
}

// Names the file a reader depends on in multi-source mode, so that unopenableSource can break that
// one and leave the others good. Both UV sets live in the same texture coordinate file.
SourceSlot slotOf(int reader)
{
    switch (reader) {
    case Positions: return SourceSlot::Position;
    case Normals: return SourceSlot::Normal;
    case Tangents: return SourceSlot::Tangent;
    case Binormals: return SourceSlot::Binormal;
    case Texcoords0:
    case Texcoords1: return SourceSlot::Texcoord;
    case Colors: return SourceSlot::Color;
    case Weights: return SourceSlot::BlendWeight;
    // Covers Indices and also Skin, which needs the weight file as well as the index file. For
    // Skin the test breaks the index file, so the weights can still be opened and the refusal has
    // to come from the second source.
    default: return SourceSlot::BlendIndex;
    }
}

// Indexed by the Reader enum, so the order here has to follow the enum's. A new reader needs an
// entry at the same position, or messages and row names will belong to another reader.
const char *const kReaderNames[] = {"positions", "normals", "tangents", "binormals", "texcoords 0",
                                    "texcoords 1", "colors", "blend weights", "blend indices", "skin"};

// A change to the full mesh that makes one reader refuse.
struct BadCase {
    // Becomes the name of the data row, so it should be unique within its table to let a failing
    // row be identified.
    const char *name;
    int reader;
    // Edits a fresh fullMesh in place. A plain function pointer is enough because the lambdas in
    // the tables capture nothing. It receives the mesh and its vertex set separately, since some
    // flags live on the mesh and others on the set.
    void (*spoil)(MeshParamSet &mesh, VertexParamSet &set);
};

// Returns a reference into the mesh, so a change made through it lands in the mesh itself. It is
// invalidated when VertexParamSets grows. The mesh must have at least one set.
VertexParamSet &firstSet(MeshParamSet &m) { return m.VertexParamSets[0]; }

// Argument tests: the reader refuses before it touches anything.
const BadCase kNullCases[] = {
    {"normals: HasNormal off", Normals, [](MeshParamSet &m, VertexParamSet &) { m.HasNormal = false; }},
    {"tangents: HasTangent off", Tangents, [](MeshParamSet &m, VertexParamSet &) { m.HasTangent = false; }},
    {"binormals: HasBinormal off", Binormals, [](MeshParamSet &m, VertexParamSet &) { m.HasBinormal = false; }},
    {"texcoords: HasTexcoord off", Texcoords0, [](MeshParamSet &m, VertexParamSet &) { m.HasTexcoord = false; }},
    {"texcoords: UV set 1 of a single-set mesh", Texcoords1,
     [](MeshParamSet &m, VertexParamSet &) { m.UVSetCount = 1; }},
    {"colors: HasColor off", Colors, [](MeshParamSet &m, VertexParamSet &) { m.HasColor = false; }},
    {"blend weights: HasSkinningInfo off", Weights,
     [](MeshParamSet &m, VertexParamSet &) { m.HasSkinningInfo = false; }},
    {"blend indices: HasSkinningInfo off", Indices,
     [](MeshParamSet &m, VertexParamSet &) { m.HasSkinningInfo = false; }},
    {"skin: HasSkinningInfo off", Skin, [](MeshParamSet &m, VertexParamSet &) { m.HasSkinningInfo = false; }},
    {"positions: set without PositionRec", Positions, [](MeshParamSet &, VertexParamSet &s) { s.PositionRec.reset(); }},
    {"normals: set without NormalRec", Normals, [](MeshParamSet &, VertexParamSet &s) { s.NormalRec.reset(); }},
    {"binormals: set without BinormalRec", Binormals,
     [](MeshParamSet &, VertexParamSet &s) { s.BinormalRec.reset(); }},
    {"texcoords: set without the UV set's record", Texcoords1,
     [](MeshParamSet &, VertexParamSet &s) { s.TexcoordRecs.pop_back(); }},
    {"colors: set without ColorRec", Colors, [](MeshParamSet &, VertexParamSet &s) { s.ColorRec.reset(); }},
    {"blend weights: no BlendWeightRec, not implicit", Weights,
     [](MeshParamSet &, VertexParamSet &s) { s.BlendWeightRec.reset(); }},
    {"skin: no BlendWeightRec, not implicit", Skin,
     [](MeshParamSet &, VertexParamSet &s) { s.BlendWeightRec.reset(); }},
    {"blend indices: no BlendIndexRec", Indices, [](MeshParamSet &, VertexParamSet &s) { s.BlendIndexRec.reset(); }},
    {"positions: DataType 7", Positions, [](MeshParamSet &, VertexParamSet &s) { s.PositionRec->DataType = 7; }},
    {"tangents: DataType 9", Tangents, [](MeshParamSet &, VertexParamSet &s) { s.TangentRec->DataType = 9; }},
    {"texcoords: DataType 5", Texcoords0,
     [](MeshParamSet &, VertexParamSet &s) { s.TexcoordRecs[0].DataType = 5; }},
    {"colors: DataType -1", Colors, [](MeshParamSet &, VertexParamSet &s) { s.ColorRec->DataType = -1; }},
    {"blend weights: DataType 7", Weights, [](MeshParamSet &, VertexParamSet &s) { s.BlendWeightRec->DataType = 7; }},
    {"blend indices: index type 3", Indices, [](MeshParamSet &, VertexParamSet &s) { s.BlendIndexRec->DataType = 3; }},
    {"blend indices: mapping table of index type 3", Indices,
     [](MeshParamSet &, VertexParamSet &s) {
         // The table has one entry at address 0, which lies inside the file. That leaves the index
         // type as the one thing wrong with it.
         s.HasBoneIndexMapping = true;
         s.MappingBoneIndexRec = IndexStreamRecord{1, 0, static_cast<IndexType>(3)};
     }},
};

// Data that cannot be read: the reader opens its source, then refuses
// without allocating from the bad count.
const BadCase kMalformedCases[] = {
    {"positions: negative VertexCount", Positions, [](MeshParamSet &, VertexParamSet &s) { s.VertexCount = -1; }},
    {"positions: a billion vertices in a small file", Positions,
     [](MeshParamSet &, VertexParamSet &s) { s.VertexCount = 1000000000; }},
    {"normals: INT_MAX vertices", Normals,
     [](MeshParamSet &, VertexParamSet &s) { s.VertexCount = std::numeric_limits<int>::max(); }},
    {"positions: negative address", Positions, [](MeshParamSet &, VertexParamSet &s) { s.PositionRec->Address = -4; }},
    {"colors: relative base makes the address negative", Colors,
     [](MeshParamSet &, VertexParamSet &s) {
         // The base is added to the record's address: 42 - 100 = -58. Neither number is out of
         // place alone, so the reader has to test the sum.
         s.IsRelative = true;
         s.RelativeAddress = -100;
     }},
    {"positions: stride shorter than a vertex", Positions,
     [](MeshParamSet &, VertexParamSet &s) { s.PositionRec->Stride = 11; }},
    {"texcoords: negative stride", Texcoords0,
     [](MeshParamSet &, VertexParamSet &s) { s.TexcoordRecs[0].Stride = -64; }},
    {"positions: negative bounding box address", Positions,
     [](MeshParamSet &, VertexParamSet &s) {
         // A box is six floats, 24 bytes, so this one would end exactly at address 0. A test of
         // the end address alone would let it through.
         s.BoundingConstraint = true;
         s.BoundingBoxAddress = -24;
     }},
    {"blend weights: negative PerVertexBoneCount", Weights,
     [](MeshParamSet &, VertexParamSet &s) { s.PerVertexBoneCount = -2; }},
    {"blend indices: negative PerVertexBoneCount", Indices,
     [](MeshParamSet &, VertexParamSet &s) { s.PerVertexBoneCount = -2; }},
    {"blend indices: INT_MAX bones per vertex", Indices,
     [](MeshParamSet &, VertexParamSet &s) { s.PerVertexBoneCount = std::numeric_limits<int>::max(); }},
    {"blend weights: implicit weights beyond 32-bit counts", Weights,
     [](MeshParamSet &, VertexParamSet &s) {
         s.HasImplicitWeight = true;
         // With the record gone there is no run in the file whose length could limit the count, so
         // the limit has to come from the arithmetic alone.
         s.BlendWeightRec.reset();
         // 0x40000000 vertices times 4 bones is 2^32 weights. Cut to 32 bits that product would be
         // 0 and look harmless, so it has to be formed in a wider type.
         s.VertexCount = 0x40000000;
         s.PerVertexBoneCount = 4;
     }},
    {"blend indices: mapping table Count -1", Indices,
     [](MeshParamSet &, VertexParamSet &s) {
         // Address and type are fine here. The negative count has to be refused before it is
         // turned into a size, where it would become a huge unsigned number.
         s.HasBoneIndexMapping = true;
         s.MappingBoneIndexRec = IndexStreamRecord{-1, 0, IndexType::UINT16};
     }},
    {"blend indices: mapping table larger than the file", Indices,
     [](MeshParamSet &, VertexParamSet &s) {
         s.HasBoneIndexMapping = true;
         // The record holds count, address and type. 0x40000000 entries of 4 bytes are 2^32 bytes,
         // which wraps to 0 in 32 bits, so comparing with the 192-byte file needs 64-bit
         // arithmetic.
         s.MappingBoneIndexRec = IndexStreamRecord{0x40000000, 0, IndexType::INT32};
     }},
    {"blend indices: mapping table at a negative address", Indices,
     [](MeshParamSet &, VertexParamSet &s) {
         s.HasBoneIndexMapping = true;
         // Two one-byte entries from -2 end at address 0, so the start has to be tested as well as
         // the end.
         s.MappingBoneIndexRec = IndexStreamRecord{2, -2, IndexType::UINT8};
     }},
    {"skin: vertex total beyond 32 bits", Skin,
     [](MeshParamSet &m, VertexParamSet &s) {
         // One real vertex behind INT_MAX others makes the total 2^31, one more than a signed
         // 32-bit vertex index can count.
         s.VertexCount = 1;
         VertexParamSet empty = s;
         empty.VertexCount = std::numeric_limits<int>::max();
         // Without bones the huge set has no weights or indices to read, so its size does not fail
         // as a run. What is left to refuse is the running vertex number.
         empty.PerVertexBoneCount = 0;
         // Has to be the last step: inserting at the front moves the elements and may reallocate,
         // after which `s` no longer refers to the set it was passed as. The copy in `empty` was
         // taken before that.
         m.VertexParamSets.insert(m.VertexParamSets.begin(), empty);
     }},
};

}  // namespace

// Qt Test runs the private slots in the order of declaration and calls a slot named X_data first
// to fill the table for X, so the names must stay paired. The class has no members: each test
// builds its own fixture, list and engine, and no state passes from one to the next.
class TestReaders : public QObject {
    Q_OBJECT
private slots:
    // Works mostly on the free functions that return their runs and errors by value, whereas the
    // tests below go through CMeshExtractor and its remembered address range.
    void interleavedCallsKeepTheirOwnRuns();
    void positionsByType_data();
    void positionsByType();
    void positionsAcrossSets();
    void positionsUseTheUnitDivisor();
    void boundingBox_data();
    void boundingBox();
    void boundingBoxSetsOnlyItsOwnVertices();
    void invertAxis_data();
    void invertAxis();

    // Normals, tangents and binormals share one test, because readTbnVectors reads all three and
    // picks the kind by number.
    void tbnByType_data();
    void tbnByType();

    void texcoords_data();
    void texcoords();
    void flipUVAppliesToEveryUVSet();

    void colors_data();
    void colors();

    void blendWeights_data();
    void blendWeights();
    void blendIndices_data();
    void blendIndices();
    void skinInfluences_data();
    void skinInfluences();
    void implicitWeightsPairWithEveryIndex();

    // From here on the tests share fullMesh and writeFull, apart from the last one, which needs a
    // file that ends in the middle of a vertex.
    void fullMeshReads();
    void nullRules_data();
    void nullRules();
    void meshIndexOutOfRange();
    void unopenableSource_data();
    void unopenableSource();
    void multiSourceReadsEachKindsFile();
    void malformedCounts_data();
    void malformedCounts();
    void runPastTheEndIsRefusedByCheckAndReader();
};

// ---- positions ---------------------------------------------------------------------------

void TestReaders::positionsByType_data()
{
    // Column names and types must match the QFETCH lines in the test, and each row streams its
    // values in this column order. Qt checks both at run time, not when compiling.
    QTest::addColumn<ElementType>("type");
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<Values>("stored");  // 3 components per vertex (half-floats as bit patterns)
    QTest::addColumn<Values>("expected");
    QTest::addColumn<double>("scaling");  // every axis; 0 = left as it was after construction

    struct Row {
        const char *name;
        ElementType type;
        Values stored;
        Values expected;
        double scaling;
    };
    // 0.1f widened to double is not the double 0.1. The comparison is exact, so the Float row has
    // to expect double(f).
    const float f = 0.1f;
    // Floating types come back unchanged. Integer types are divided by the default unit divisor
    // 4096: the short -32768 becomes -8 and the signed 21-bit minimum -1048576 becomes -256. The
    // rows include the extremes of the packed ranges, where a wrong sign extension would show. The
    // half-float 0x8000 is -0, which compares equal to 0.
    const Row rows[] = {
        {"Double", ElementType::Double, {1.5, -2.25, 3, 0.1, 0, 1e300}, {1.5, -2.25, 3, 0.1, 0, 1e300}, 0},
        {"Float", ElementType::Float, {1.5, -2.25, 3, f, 0, -1}, {1.5, -2.25, 3, double(f), 0, -1}, 0},
        {"Half-float", ElementType::HalfFloat, {0x3E00, 0xC080, 0x4200, 0, 0x8000, 0x3C00},
         {1.5, -2.25, 3, 0, 0, 1}, 0},
        {"Short", ElementType::Short, {4096, -8192, 12288, 1, 0, -32768}, {1, -2, 3, 1 / 4096.0, 0, -8}, 4096},
        {"Word", ElementType::Word, {4096, 65535, 0, 2048, 1, 8192}, {1, 65535 / 4096.0, 0, 0.5, 1 / 4096.0, 2}, 4096},
        {"Int21", ElementType::Int21, {4096, -4096, 1048575, -1048576, 0, 2048},
         {1, -1, 1048575 / 4096.0, -256, 0, 0.5}, 4096},
        {"UInt21", ElementType::UInt21, {2097151, 0, 4096, 1, 2, 8192},
         {2097151 / 4096.0, 0, 1, 1 / 4096.0, 2 / 4096.0, 2}, 4096},
    };
    // Seven types in two byte orders give 14 rows. The expected values are the same for both,
    // since the fixture writes in the order the list announces.
    for (const Row &r : rows)
        for (bool big : {false, true})
            QTest::newRow(QByteArray(r.name) + (big ? " big-endian" : " little-endian"))
                << r.type << big << r.stored << r.expected << r.scaling;
}

// Two vertices 32 bytes apart at address 8, junk in between.
void TestReaders::positionsByType()
{
    QFETCH(ElementType, type);
    QFETCH(bool, bigEndian);
    QFETCH(Values, stored);
    QFETCH(Values, expected);
    QFETCH(double, scaling);
    ByteFixture f(bigEndian);
    // Long enough for both 32-byte slots after address 8. The last vertex is followed by junk
    // rather than by the end of the file, so reading too far gives wrong values instead of a
    // refusal.
    fillJunk(f, 8 + 2 * 32);
    putRuns(f, 8, 32, type, 3, stored);
    MeshParamSet mesh;
    // The record gets the position numbering of the type, not the enum value.
    mesh.VertexParamSets.push_back(positionSet(2, 8, 32, positionTypeIndex(type)));
    const ParameterList list = listOf(mesh, f.path(), bigEndian);
    CMeshExtractor engine;
    const auto xyz = engine.readPositions(list, 0);
    QVERIFY(xyz);
    COMPARE_VALUES(*xyz, expected);
    // The extra parentheses keep the commas of the braces away from the macro. For floating types
    // the column holds 0, meaning that the read left the divisors as the constructor set them.
    QCOMPARE(engine.scalingDivisor(), (Vec3{scaling, scaling, scaling}));
    qint64 start = 0, end = 0;
    engine.addressRange(start, end);
    QCOMPARE(start, qint64(8));
    // The range ends behind the last component read, not after a full stride. For Float that is 8
    // + 32 + 12 = 52, although the stride would reach to 72.
    QCOMPARE(end, qint64(8 + 32) + bytesPerVertex(AttributeKind::Position, positionTypeIndex(type), 3));
}

// Sets in order; the second set relative to its base and with a shared
// stride; the address range spans both.
void TestReaders::positionsAcrossSets()
{
    ByteFixture f;
    fillJunk(f, 200);
    // Vertices at 100, 116 and 132, the last one ending at 144. The second set lies in front of
    // this one in the file, so file order and set order differ.
    putRuns(f, 100, 16, ElementType::Float, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    putRuns(f, 40, 20, ElementType::Short, 3, {4096, 8192, 12288, -4096, -8192, -12288});
    MeshParamSet mesh;
    mesh.VertexParamSets.push_back(positionSet(3, 100, 16, 1));
    // The stride 999 in the record must be ignored in favour of the set's shared stride 20. If it
    // were used, the second vertex would lie beyond the 200-byte file. The address 10 is added to
    // the base 30, which gives 40.
    VertexParamSet second = positionSet(2, 10, 999, 3);
    second.IsRelative = true;
    second.RelativeAddress = 30;
    second.IsSameStride = true;
    second.Stride = 20;
    mesh.VertexParamSets.push_back(second);
    const ParameterList list = listOf(mesh, f.path(), false);
    CMeshExtractor engine;
    const auto xyz = engine.readPositions(list, 0);
    QVERIFY(xyz);
    QCOMPARE(xyz->size(), std::size_t(15));
    // The Float set stays as stored and the Short set is divided by 4096. Results follow the order
    // of the sets, not their addresses.
    COMPARE_VALUES(*xyz, (Values{1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, -1, -2, -3}));
    qint64 start = 0, end = 0;
    engine.addressRange(start, end);
    // The start comes from the second set and the end from the first, 100 + 32 + 12 = 144. The
    // range is thus a minimum and a maximum over the sets, not the first start and the last end.
    QCOMPARE(start, qint64(40));
    QCOMPARE(end, qint64(100 + 2 * 16 + 12));
}

void TestReaders::positionsUseTheUnitDivisor()
{
    ByteFixture f;
    // With the default divisor 4096 these would read as 1 and -0.25, so the expected 4 and -1 can
    // come only from the changed one.
    f.i16({4096, -1024, 0});
    MeshParamSet mesh;
    mesh.VertexParamSets.push_back(positionSet(1, 0, 6, 3));
    const ParameterList list = listOf(mesh, f.path(), false);
    CMeshExtractor engine;
    // Has to come before the read, because the divisor is applied while decoding. The call reports
    // whether it accepted the value.
    QVERIFY(engine.setUnitDivisor(1024));
    const auto xyz = engine.readPositions(list, 0);
    QVERIFY(xyz);
    COMPARE_VALUES(*xyz, (Values{4, -1, 0}));
    QCOMPARE(engine.scalingDivisor(), (Vec3{1024, 1024, 1024}));
}

// The rows vary the order of the box corners, the byte order and the element type. All of them
// expect the same positions, so the test needs no column for the result.
void TestReaders::boundingBox_data()
{
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<ElementType>("type");
    QTest::addColumn<Values>("box");  // A x, y, z, then B x, y, z
    // Two vertices (-100, 7, 10) and (100, 7, 30); y is flat (max = min).
    const Values ab{2, 5, -1, 6, 9, 1};
    // The same corners swapped. The reader has to sort them per axis, or the scale would come out
    // negative and the mesh mirrored.
    const Values ba{6, 9, 1, 2, 5, -1};
    QTest::newRow("Short, A below B") << false << ElementType::Short << ab;
    QTest::newRow("Short, A above B gives the same") << false << ElementType::Short << ba;
    QTest::newRow("Short, big-endian box and values") << true << ElementType::Short << ab;
    QTest::newRow("Float positions") << false << ElementType::Float << ab;
    QTest::newRow("Int21, big-endian, A above B") << true << ElementType::Int21 << ba;
}

// x maps -100..100 onto 2..6 (divisor 50), z 10..30 onto -1..1 (divisor 10);
// the flat y goes to the lower corner 5 with divisor 1.
void TestReaders::boundingBox()
{
    QFETCH(bool, bigEndian);
    QFETCH(ElementType, type);
    QFETCH(Values, box);
    ByteFixture f(bigEndian);
    // The box takes bytes 40 to 63, the very end of this file. Float vertices end at 28, so
    // positions and box do not touch.
    fillJunk(f, 64);
    putRuns(f, 0, 16, type, 3, {-100, 7, 10, 100, 7, 30});
    // The corners are floats whatever type the positions have, and they follow the file's byte
    // order, which the big-endian rows check.
    f.at(40).f32({float(box[0]), float(box[1]), float(box[2]), float(box[3]), float(box[4]), float(box[5])});
    MeshParamSet mesh;
    VertexParamSet set = positionSet(2, 0, 16, positionTypeIndex(type));
    set.BoundingConstraint = true;
    set.BoundingBoxAddress = 40;
    mesh.VertexParamSets.push_back(set);
    const ParameterList list = listOf(mesh, f.path(), bigEndian);
    CMeshExtractor engine;
    const auto xyz = engine.readPositions(list, 0);
    QVERIFY(xyz);
    // The tolerance covers rounding from the division and the added corner. For x the stored
    // extent 200 over the box extent 4 gives 50, so 100 becomes (100 + 100) / 50 + 2 = 6.
    const QString m = mismatch(*xyz, {2, 5, -1, 6, 5, 1}, 1e-12);
    QVERIFY2(m.isEmpty(), qPrintable(m));
    const Vec3 d = engine.scalingDivisor();
    // The flat axis is compared exactly: its divisor is set to 1 rather than computed, as an
    // extent of 0 would otherwise lead to a division by zero.
    QVERIFY2(std::fabs(d[0] - 50) < 1e-9 && d[1] == 1 && std::fabs(d[2] - 10) < 1e-9,
             qPrintable(QStringLiteral("%1 %2 %3").arg(d[0]).arg(d[1]).arg(d[2])));
    // The box is not part of the address range.
    qint64 start = 0, end = 0;
    engine.addressRange(start, end);
    // The box ends at 64, well behind the last vertex. If it were counted, the end would be 64
    // instead of 28 for Float.
    QCOMPARE(end, qint64(16 + bytesPerVertex(AttributeKind::Position, positionTypeIndex(type), 3)));
}

// A bounded set is rescaled on its own vertices; an unbounded integer set
// after it is divided by the unit divisor and sets the divisors back.
void TestReaders::boundingBoxSetsOnlyItsOwnVertices()
{
    ByteFixture f;
    // Three blocks back to back: two bounded vertices at 0 to 11, one unbounded vertex at 12 to
    // 17, and the box from 18. The addresses used below follow from these sizes.
    f.i16({0, 0, 0, 10, 10, 10}).i16({8192, 8192, 8192}).f32({0, 0, 0, 1, 1, 1});
    MeshParamSet mesh;
    VertexParamSet bounded = positionSet(2, 0, 6, 3);
    bounded.BoundingConstraint = true;
    bounded.BoundingBoxAddress = 18;
    mesh.VertexParamSets.push_back(bounded);
    // This list keeps a copy of the mesh with the bounded set alone, so the set added in the next
    // statement shows up only in `both`.
    const ParameterList first = listOf(mesh, f.path(), false);
    mesh.VertexParamSets.push_back(positionSet(1, 12, 6, 3));
    const ParameterList both = listOf(mesh, f.path(), false);
    CMeshExtractor engine;
    auto xyz = engine.readPositions(first, 0);
    QVERIFY(xyz);
    // The stored extent 10 over the box extent 1 gives divisor 10 on each axis, so 10 becomes 1.
    COMPARE_VALUES(*xyz, (Values{0, 0, 0, 1, 1, 1}));
    QCOMPARE(engine.scalingDivisor(), (Vec3{10, 10, 10}));
    xyz = engine.readPositions(both, 0);
    QVERIFY(xyz);
    // The first six values must not change when the second set joins. If the extent had been taken
    // over the whole mesh, 8192 would be its maximum and the 10 would shrink to almost 0. The
    // third vertex is 8192 / 4096 = 2.
    COMPARE_VALUES(*xyz, (Values{0, 0, 0, 1, 1, 1, 2, 2, 2}));
    // The engine keeps the divisors of the set read last, so after a mesh with mixed sets they do
    // not describe the bounded one.
    QCOMPARE(engine.scalingDivisor(), (Vec3{4096, 4096, 4096}));
}

void TestReaders::invertAxis_data()
{
    // The numbers are cast straight to InvertAxis, so the column also has room for a value outside
    // the enum.
    QTest::addColumn<int>("axis");
    QTest::newRow("None") << 0;
    QTest::newRow("X") << 1;
    QTest::newRow("Y") << 2;
    QTest::newRow("Z") << 3;
    QTest::newRow("out of range value does nothing") << 4;
}

// Positions, normals, tangents and binormals lose the sign of one axis;
// texture coordinates stay.
void TestReaders::invertAxis()
{
    QFETCH(int, axis);
    ByteFixture f;
    writeFull(f);
    MeshParamSet mesh = fullMesh();
    mesh.InvertAxis = static_cast<InvertAxis>(axis);
    const ParameterList list = listOf(mesh, f.path(), false);
    CMeshExtractor engine;
    // Computes the expectation: axis 1 negates elements 0, 3, 6 and axis 3 negates 2, 5, 8. The
    // range test sits in the loop condition, so axis 0 (where i would begin at -1) and axis 4
    // touch nothing. Negated zeros become -0.0, which still compares equal.
    const auto flip = [axis](Values v) {
        for (int i = axis - 1; axis >= 1 && axis <= 3 && i < v.size(); i += 3)
            v[i] = -v[i];
        return v;
    };
    COMPARE_VALUES(*engine.readPositions(list, 0), flip({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    COMPARE_VALUES(*engine.readNormals(list, 0), flip({0, 0, 1, 0, 1, 0, 1, 0, 0}));
    COMPARE_VALUES(*engine.readTangents(list, 0), flip({1, 0, 0, 0, 1, 0, 0, 0, 1}));
    COMPARE_VALUES(*engine.readBinormals(list, 0), flip({0, 1, 0, 0, 0, 1, 1, 0, 0}));
    // Takes the same mesh with the inversion still set. Texture coordinates have pairs, not
    // triples, so a flip applied here would hit the wrong elements.
    COMPARE_VALUES(*engine.readTexcoords(list, 0, 0), (Values{0.25, 0.5, 1, 0, 0.75, 0.25}));
}

// ---- normals, tangents, binormals ---------------------------------------------------------

void TestReaders::tbnByType_data()
{
    QTest::addColumn<ElementType>("type");
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<bool>("inverse");
    // 0 reads normals, 1 tangents, 2 binormals, the same numbers that readTbnVectors takes.
    QTest::addColumn<int>("which");
    QTest::addColumn<Values>("stored");
    QTest::addColumn<Values>("expected");

    struct Row {
        const char *name;
        ElementType type;
        Values stored;
        Values expected;
    };
    const float f = 0.1f;
    // Signed types are divided by their positive maximum without clamping, so the char -128 gives
    // -128 / 127, slightly below -1. Unsigned types map 0 to the maximum onto -1 to 1, which puts
    // 128 just above 0. The expected expressions are written as v * (2 / max) - 1 because the
    // comparison is exact and another order of operations could round differently.
    const Row rows[] = {
        {"Double", ElementType::Double, {0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}},
        {"Float", ElementType::Float, {f, -1, 0.5}, {double(f), -1, 0.5}},
        {"Half-float", ElementType::HalfFloat, {0x3800, 0xBC00, 0}, {0.5, -1, 0}},
        {"Short", ElementType::Short, {32767, -32767, 0}, {1, -1, 0}},
        {"Word", ElementType::Word, {0, 65535, 32768}, {-1, 1, 32768 * (2 / 65535.0) - 1}},
        {"Char", ElementType::Char, {127, -127, -128}, {1, -1, -128 / 127.0}},
        {"Byte", ElementType::Byte, {0, 255, 128}, {-1, 1, 128 * (2 / 255.0) - 1}},
        {"Int10", ElementType::Int10, {511, -512, 0}, {1, -512 / 511.0, 0}},
        {"UInt10", ElementType::UInt10, {0, 1023, 512}, {-1, 1, 512 * (2 / 1023.0) - 1}},
    };
    // Cycles through the three kinds while types and byte orders advance. The 18 rows cover each
    // kind six times, and each type with two different kinds, without a table of every
    // combination.
    int which = 0;
    for (const Row &r : rows) {
        for (bool big : {false, true}) {
            QTest::newRow(QByteArray(r.name) + (big ? " big-endian" : " little-endian"))
                << r.type << big << false << which << r.stored << r.expected;
            which = (which + 1) % 3;
        }
    }
    // Uses three different values, since a reversal of equal ones would go unnoticed. The middle
    // component stays in place.
    QTest::newRow("InverseTBNStorage: (0.1, 0.2, 0.3) becomes (0.3, 0.2, 0.1)")
        << ElementType::Double << false << true << 0 << Values{0.1, 0.2, 0.3} << Values{0.3, 0.2, 0.1};
    // Here the reversal has to follow the unpacking: 511, 0, -511 decode to 1, 0, -1 and are then
    // turned round. Swapping the storage word instead would break the bit fields.
    QTest::newRow("InverseTBNStorage on a packed word") << ElementType::Int10 << true << true << 2
                                                        << Values{511, 0, -511} << Values{-1, 0, 1};
}

// Two vectors, the second one the row's: the first is (0, 0, 0) stored.
void TestReaders::tbnByType()
{
    QFETCH(ElementType, type);
    QFETCH(bool, bigEndian);
    QFETCH(bool, inverse);
    QFETCH(int, which);
    QFETCH(Values, stored);
    QFETCH(Values, expected);
    ByteFixture f(bigEndian);
    fillJunk(f, 100);
    // Vectors at 40 and 68. The widest type, three doubles, ends at 92 and still fits into the 100
    // bytes.
    putRuns(f, 40, 28, type, 3, Values{0, 0, 0} + stored);
    MeshParamSet mesh;
    mesh.HasNormal = true;
    // Each kind has its own flag on the mesh, and a reader refuses when its flag is off. The flag
    // for the kind under test is on in every row.
    mesh.HasTangent = which >= 1;
    mesh.HasBinormal = which == 2;
    mesh.InverseTBNStorage = inverse;
    VertexParamSet set = positionSet(2, 0, 12, 1);
    const AttributeRecord rec{40, 28, tbnTypeIndex(type)};
    // All three records first point at the junk at address 0. The next statement replaces the one
    // for the kind under test, so a reader that picks another kind's record returns wrong values
    // rather than the right ones by accident.
    set.NormalRec = set.TangentRec = set.BinormalRec = AttributeRecord{0, 12, 1};
    (which == 0 ? set.NormalRec : which == 1 ? set.TangentRec : set.BinormalRec) = rec;
    mesh.VertexParamSets.push_back(set);
    const ParameterList list = listOf(mesh, f.path(), bigEndian);
    CMeshExtractor engine;
    const auto v = engine.readTbnVectors(list, 0, which);
    QVERIFY(v);
    QCOMPARE(v->size(), std::size_t(6));
    // What a stored 0 decodes to depends on the type: 0 for signed and floating types, -1 for
    // unsigned ones. It is computed with the same conversion function instead of being listed per
    // row.
    double zero[3] = {};
    const QByteArray zeros = [&] {
        ByteFixture z;
        putComponents(z, type, {0, 0, 0});
        return z.data();
    }();
    convertElements(zero, zeros.constData(), 1, 3, type, AttributeKind::Tbn, 1.0);
    // The first vector has three equal components, so the reversed storage order leaves it the
    // same and this expectation holds for the inverse rows too.
    COMPARE_VALUES(*v, (Values{zero[0], zero[1], zero[2]} + expected));
}

// ---- texture coordinates -------------------------------------------------------------------

void TestReaders::texcoords_data()
{
    QTest::addColumn<ElementType>("type");
    QTest::addColumn<bool>("bigEndian");
    // May be shorter than the number of UV sets or empty; the rows check that a missing entry
    // falls back to Auto.
    QTest::addColumn<QList<int>>("factors");  // the set's UVFactors
    QTest::addColumn<int>("uvSet");
    QTest::addColumn<Values>("stored");
    QTest::addColumn<Values>("expected");

    // Auto divides a Short by 32768, so 16384 gives 0.5 and -32768 gives exactly -1. Unlike
    // normals, texture coordinates are not divided by 32767.
    QTest::newRow("Short 16384, Auto") << ElementType::Short << false << QList<int>{0} << 0 << Values{16384, -32768}
                                       << Values{0.5, -1};
    // Factor 7 divides by 1024: 16384 becomes 16, so coordinates beyond 1 are legal and must not
    // be clamped.
    QTest::newRow("Short 16384, 1/1k") << ElementType::Short << true << QList<int>{7} << 0 << Values{16384, 1024}
                                       << Values{16, 1};
    QTest::newRow("no UVFactors entry behaves as Auto") << ElementType::Short << false << QList<int>{} << 0
                                                         << Values{16384, 8192} << Values{0.5, 0.25};
    // Entry 0 holds 7 and entry 1 holds 1. With the wrong entry 32768 would give 32 instead of
    // 0.5. The other divisor shown here is 65536, not the largest Word 65535.
    QTest::newRow("second UV set uses its own factor") << ElementType::Word << true << QList<int>{7, 1} << 1
                                                       << Values{32768, 65535} << Values{0.5, 65535 / 65536.0};
    QTest::newRow("UV set beyond UVFactors is Auto") << ElementType::Word << false << QList<int>{7} << 1
                                                     << Values{32768, 16384} << Values{0.5, 0.25};
    // An unknown factor does not make the reader refuse; the raw integers come through as they
    // are.
    QTest::newRow("factor outside the list divides by 1") << ElementType::Short << false << QList<int>{9} << 0
                                                          << Values{3, -7} << Values{3, -7};
    // Factor 7 is given on purpose: dividing by 1024 would be visible, and floating types must
    // skip the division.
    QTest::newRow("Half-float ignores the factor") << ElementType::HalfFloat << true << QList<int>{7} << 0
                                                   << Values{0x3400, 0x3C00} << Values{0.25, 1};
    QTest::newRow("Float") << ElementType::Float << false << QList<int>{} << 0 << Values{0.25, -3} << Values{0.25, -3};
    QTest::newRow("Double") << ElementType::Double << true << QList<int>{} << 1 << Values{0.1, 7} << Values{0.1, 7};
}

void TestReaders::texcoords()
{
    QFETCH(ElementType, type);
    QFETCH(bool, bigEndian);
    QFETCH(QList<int>, factors);
    QFETCH(int, uvSet);
    QFETCH(Values, stored);
    QFETCH(Values, expected);
    ByteFixture f(bigEndian);
    fillJunk(f, 80);
    putRuns(f, 20, 24, type, 2, stored);
    MeshParamSet mesh;
    mesh.HasTexcoord = true;
    mesh.UVSetCount = 2;
    VertexParamSet set = positionSet(1, 0, 12, 1);
    // Both UV sets start out pointing at junk. The set under test gets the real address in the
    // next line, so reading the other one shows up in the values.
    set.TexcoordRecs = {AttributeRecord{0, 24, 1}, AttributeRecord{0, 24, 1}};
    set.TexcoordRecs[static_cast<std::size_t>(uvSet)] = AttributeRecord{20, 24, int(type)};
    // Entries are appended as given, including numbers outside the enum, and the list is not
    // filled up to UVSetCount.
    for (int factor : factors)
        set.UVFactors.push_back(static_cast<UVFactor>(factor));
    mesh.VertexParamSets.push_back(set);
    const ParameterList list = listOf(mesh, f.path(), bigEndian);
    CMeshExtractor engine;
    const auto uv = engine.readTexcoords(list, 0, uvSet);
    QVERIFY(uv);
    COMPARE_VALUES(*uv, expected);
}

void TestReaders::flipUVAppliesToEveryUVSet()
{
    ByteFixture f;
    // Two Float pairs in bytes 0 to 15, then one Short pair at 16. The two vertex sets take
    // different Float pairs for UV set 0 and share the Short pair for UV set 1.
    f.f32({0.5f, 0.25f, 0.125f, 1.0f}).i16({16384, 8192});
    MeshParamSet mesh;
    mesh.HasTexcoord = true;
    mesh.FlipUV = true;
    mesh.UVSetCount = 2;
    VertexParamSet set = positionSet(1, 0, 8, 1);
    set.TexcoordRecs = {AttributeRecord{0, 8, 1}, AttributeRecord{16, 4, 3}};
    mesh.VertexParamSets.push_back(set);
    VertexParamSet second = set;
    second.TexcoordRecs = {AttributeRecord{8, 8, 1}, AttributeRecord{16, 4, 3}};
    mesh.VertexParamSets.push_back(second);
    const ParameterList list = listOf(mesh, f.path(), false);
    CMeshExtractor engine;
    // Flipping replaces v by 1 - v and leaves u alone: (0.5, 0.25) becomes (0.5, 0.75) and (0.125,
    // 1) becomes (0.125, 0).
    COMPARE_VALUES(*engine.readTexcoords(list, 0, 0), (Values{0.5, 0.75, 0.125, 0}));
    // The flip comes after the integer scaling: 8192 / 32768 = 0.25, then 0.75. Both sets read the
    // same bytes and must give the same pair, so a flip done in place on shared data would show.
    COMPARE_VALUES(*engine.readTexcoords(list, 0, 1), (Values{0.5, 0.75, 0.5, 0.75}));
}

// ---- colours -----------------------------------------------------------------------------------

void TestReaders::colors_data()
{
    QTest::addColumn<ElementType>("type");
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<bool>("inverse");
    QTest::addColumn<Values>("stored");  // one vertex
    QTest::addColumn<Values>("expected");

    // The result has four components per vertex whatever is stored. Without an alpha channel the
    // fourth is filled with 1.
    QTest::newRow("Byte without alpha") << ElementType::Byte << false << false << false << Values{255, 0, 128}
                                        << Values{1, 0, 128 / 255.0, 1};
    QTest::newRow("Byte B, G, R reversed") << ElementType::Byte << false << false << true << Values{128, 0, 255}
                                           << Values{1, 0, 128 / 255.0, 1};
    QTest::newRow("Byte with alpha") << ElementType::Byte << true << true << false << Values{255, 0, 128, 51}
                                     << Values{1, 0, 128 / 255.0, 0.2};
    // With alpha the reversal covers all four components, so alpha is stored first. Without alpha
    // it covers three and the filled-in 1 stays last.
    QTest::newRow("Byte A, B, G, R reversed") << ElementType::Byte << false << true << true << Values{51, 128, 0, 255}
                                              << Values{1, 0, 128 / 255.0, 0.2};
    // Colours drop the sign: -127 / 127 = -1 turns into 1. The rule holds for signed integers and,
    // in the rows below, for floating types.
    QTest::newRow("Char -127 gives 1.0") << ElementType::Char << false << false << false << Values{-127, 127, 0}
                                         << Values{1, 1, 0, 1};
    // The reversed storage (32767, 0, -32767, 16384) is (16384, -32767, 0, 32767) in RGBA order.
    // Scaling by 32767 and dropping the sign then give the expected values.
    QTest::newRow("Short with alpha, reversed, big-endian")
        << ElementType::Short << true << true << true << Values{32767, 0, -32767, 16384}
        << Values{16384 / 32767.0, 1, 0, 1};
    QTest::newRow("Word") << ElementType::Word << true << false << false << Values{0, 65535, 13107}
                          << Values{0, 1, 0.2, 1};
    QTest::newRow("Float negative becomes positive") << ElementType::Float << false << true << false
                                                     << Values{-0.5, 0.25, -1, -0.75} << Values{0.5, 0.25, 1, 0.75};
    QTest::newRow("Half-float reversed, big-endian") << ElementType::HalfFloat << true << false << true
                                                     << Values{0x3400, 0xB800, 0x3C00} << Values{1, 0.5, 0.25, 1};
    QTest::newRow("Double") << ElementType::Double << false << false << false << Values{0.1, 0.2, 0.3}
                            << Values{0.1, 0.2, 0.3, 1};
}

// Two vertices, the second the row's; the first is all zeros stored.
void TestReaders::colors()
{
    QFETCH(ElementType, type);
    QFETCH(bool, bigEndian);
    QFETCH(bool, alpha);
    QFETCH(bool, inverse);
    QFETCH(Values, stored);
    QFETCH(Values, expected);
    ByteFixture f(bigEndian);
    fillJunk(f, 100);
    // The number of stored components, which sets the length of a run in the file. It is not the
    // number returned, which is 4 in both cases.
    const int components = alpha ? 4 : 3;
    putRuns(f, 4, 40, type, components, (alpha ? Values{0, 0, 0, 0} : Values{0, 0, 0}) + stored);
    MeshParamSet mesh;
    mesh.HasColor = true;
    mesh.HasAlphaChannel = alpha;
    mesh.InverseColorStorage = inverse;
    VertexParamSet set = positionSet(2, 0, 12, 1);
    set.ColorRec = AttributeRecord{4, 40, int(type)};
    mesh.VertexParamSets.push_back(set);
    const ParameterList list = listOf(mesh, f.path(), bigEndian);
    CMeshExtractor engine;
    const auto rgba = engine.readColors(list, 0);
    QVERIFY(rgba);
    // Shows the difference between a stored alpha of 0, which stays 0, and a missing alpha, which
    // becomes 1.
    COMPARE_VALUES(*rgba, (Values{0, 0, 0, alpha ? 0.0 : 1.0} + expected));
}

// ---- skinning ----------------------------------------------------------------------------------

void TestReaders::blendWeights_data()
{
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<bool>("implicit");
    QTest::addColumn<int>("boneCount");
    QTest::addColumn<ElementType>("type");
    QTest::addColumn<bool>("relative");   // IsRelative with RelativeAddress 16
    QTest::addColumn<bool>("blendRelative");  // IsBlendInfoAddressRelative
    QTest::addColumn<Values>("expected");  // two vertices

    // The file holds Float weights (0.5, 0.25), (1, 0) at 16 and Byte weights
    // (255, 51), (0, 102) at 32, 8 bytes apart; everything else is junk.
    QTest::newRow("Float, two per vertex") << false << false << 2 << ElementType::Float << false << false
                                           << Values{0.5, 0.25, 1, 0};
    QTest::newRow("Float, big-endian") << true << false << 2 << ElementType::Float << false << false
                                       << Values{0.5, 0.25, 1, 0};
    // Reads the first byte of each pair, 255 and 0. The second bytes, 51 and 102, must be stepped
    // over through the stride, not returned.
    QTest::newRow("Byte, one per vertex") << false << false << 1 << ElementType::Byte << false << false
                                          << Values{1, 0};
    // The base 16 must not be added, since blend addresses have a switch of their own. If it were,
    // the reader would start at 32 and decode the Byte weights as floats.
    QTest::newRow("relative set, blend address absolute") << false << false << 1 << ElementType::Float << true
                                                          << false << Values{0.5, 1};
    // Record address 16 plus base 16 gives 32, where the Byte weights are: 255, 51, 0, 102 become
    // 1, 0.2, 0 and 0.4.
    QTest::newRow("relative set, blend address relative") << false << false << 2 << ElementType::Byte << true << true
                                                          << Values{1, 0.2, 0, 0.4};
    QTest::newRow("implicit weights: one 1.0 per vertex") << false << true << 1 << ElementType::Float << false
                                                          << false << Values{1, 1};
    QTest::newRow("implicit weights, 3 bones: 1.0 then zeros") << true << true << 3 << ElementType::Float << false
                                                               << false << Values{1, 0, 0, 1, 0, 0};
    // Zero bones is a valid, empty result and not a refusal: the reader returns an array without
    // elements.
    QTest::newRow("no bones per vertex: no weights") << false << false << 0 << ElementType::Float << false << false
                                                     << Values{};
}

void TestReaders::blendWeights()
{
    QFETCH(bool, bigEndian);
    QFETCH(bool, implicit);
    QFETCH(int, boneCount);
    QFETCH(ElementType, type);
    QFETCH(bool, relative);
    QFETCH(bool, blendRelative);
    QFETCH(Values, expected);
    ByteFixture f(bigEndian);
    fillJunk(f, 64);
    putRuns(f, 16, 8, ElementType::Float, 2, {0.5, 0.25, 1, 0});
    putRuns(f, 32, 8, ElementType::Byte, 2, {255, 51, 0, 102});
    MeshParamSet mesh;
    mesh.HasSkinningInfo = true;
    VertexParamSet set = positionSet(2, 0, 12, 1);
    set.PerVertexBoneCount = boneCount;
    set.HasImplicitWeight = implicit;
    set.IsRelative = relative;
    set.RelativeAddress = relative ? 16 : 0;
    set.IsBlendInfoAddressRelative = blendRelative;
    // Implicit weights come without a record, so the reader has to make them up from the vertex
    // and bone counts. In the other rows the address depends on whether the base will be added to
    // it.
    if (!implicit)
        set.BlendWeightRec = AttributeRecord{blendRelative ? 16 : (type == ElementType::Float ? 16 : 32), 8,
                                             type == ElementType::Float ? 1 : 6};
    set.BlendIndexRec = AttributeRecord{0, 2, 0};
    mesh.VertexParamSets.push_back(set);
    const ParameterList list = listOf(mesh, f.path(), bigEndian);
    CMeshExtractor engine;
    // Starts at a value the reader cannot report, so a count that was never written would be
    // noticed.
    int count = -1;
    const auto w = engine.readBlendWeights(list, 0, &count);
    QVERIFY(w);
    COMPARE_VALUES(*w, expected);
    // The count is the total number of weights, vertices times bones, not the number of vertices.
    QCOMPARE(count, expected.size());
    qint64 start = 0, end = 0;
    engine.addressRange(start, end);
    if (implicit || boneCount == 0) {
        // Nothing read.
        QCOMPARE(start, qint64(-1));
        QCOMPARE(end, qint64(-1));
    } else {
        QVERIFY(start == 16 || start == 32);
        // Two vertices with stride 8: the second starts 8 bytes on and ends after its own weights.
        // For two Byte weights at 32 this gives 32 + 8 + 2 = 42.
        QCOMPARE(end, start + 8 + boneCount * elementWidth(type));
    }
}

void TestReaders::blendIndices_data()
{
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<IndexType>("type");
    QTest::addColumn<int>("boneCount");
    QTest::addColumn<QList<int>>("stored");  // two vertices
    QTest::addColumn<int>("mapping");  // 0 none, 1 user list (10, 11, 12), 2 table in the file, 3 flag without table,
                                                // 4 an INT32 table of no entries
    QTest::addColumn<QList<int>>("expected");

    // Stored big-endian, 0x0102 is the byte pair 01 02, and it reads back as 258.
    QTest::newRow("UINT16 01 02 big-endian") << true << IndexType::UINT16 << 1 << QList<int>{0x0102, 7} << 0
                                             << QList<int>{258, 7};
    // Little-endian storage of 0x0201 gives the same byte pair 01 02, now read as 513. The second
    // index, 65535, must stay positive, so the 16-bit value is widened without a sign.
    QTest::newRow("UINT16 01 02 read little-endian") << false << IndexType::UINT16 << 1
                                                     << QList<int>{0x0201, 65535} << 0 << QList<int>{513, 65535};
    QTest::newRow("UINT8 two per vertex") << true << IndexType::UINT8 << 2 << QList<int>{1, 2, 255, 0} << 0
                                          << QList<int>{1, 2, 255, 0};
    QTest::newRow("INT32 signed, big-endian") << true << IndexType::INT32 << 1 << QList<int>{-1, 70000} << 0
                                              << QList<int>{-1, 70000};
    // The index is a position in the list (10, 11, 12): 2 picks 12. An index with no entry, such
    // as 3, is kept rather than refused.
    QTest::newRow("user mapping: 2 becomes 12, 3 stays") << false << IndexType::UINT8 << 2 << QList<int>{2, 3, 0, 1}
                                                         << 1 << QList<int>{12, 3, 10, 11};
    QTest::newRow("user mapping leaves negative indices") << false << IndexType::INT32 << 1 << QList<int>{-1, 2} << 1
                                                          << QList<int>{-1, 12};
    // The same rule for a table in the file: it has three entries, so index 3 passes through.
    QTest::newRow("mapping table from the file") << false << IndexType::UINT8 << 2 << QList<int>{0, 1, 2, 3} << 2
                                                 << QList<int>{40, 41, 42, 3};
    QTest::newRow("mapping table from the file, big-endian") << true << IndexType::UINT16 << 1 << QList<int>{2, 0}
                                                             << 2 << QList<int>{42, 40};
    QTest::newRow("mapping flag without a table changes nothing") << false << IndexType::UINT8 << 1
                                                                  << QList<int>{2, 0} << 3 << QList<int>{2, 0};
    QTest::newRow("mapping table of no entries changes nothing") << false << IndexType::UINT8 << 1
                                                                 << QList<int>{2, 0} << 4 << QList<int>{2, 0};
}

void TestReaders::blendIndices()
{
    QFETCH(bool, bigEndian);
    QFETCH(IndexType, type);
    QFETCH(int, boneCount);
    QFETCH(QList<int>, stored);
    QFETCH(int, mapping);
    QFETCH(QList<int>, expected);
    ByteFixture f(bigEndian);
    fillJunk(f, 64);
    for (int v = 0; v < 2; ++v) {
        // Vertices at 8 and 20, matching the record's address 8 and stride 12 below.
        f.at(8 + v * 12);
        for (int k = 0; k < boneCount; ++k)
            f.index(type, stored[v * boneCount + k]);
    }
    f.at(50).u16({40, 41, 42});  // the mapping table, UINT16
    MeshParamSet mesh;
    mesh.HasSkinningInfo = true;
    VertexParamSet set = positionSet(2, 0, 12, 1);
    set.PerVertexBoneCount = boneCount;
    set.BlendWeightRec = AttributeRecord{0, 12, 1};
    set.BlendIndexRec = AttributeRecord{8, 12, int(type)};
    set.HasBoneIndexMapping = mapping != 0;
    set.UseUserDefinedIndices = mapping == 1;
    // Filled in for every row, also where the user list is switched off. The rows with a file
    // table, without one and with an empty one thereby check that this list is left alone unless
    // UseUserDefinedIndices is set.
    set.MappingBoneIndices = {10, 11, 12};
    if (mapping == 2)
        set.MappingBoneIndexRec = IndexStreamRecord{3, 50, IndexType::UINT16};
    // An empty table is a present record with Count 0, which differs from no record at all. Both
    // leave the indices as they are.
    if (mapping == 4)
        set.MappingBoneIndexRec = IndexStreamRecord{0, 50, IndexType::INT32};
    mesh.VertexParamSets.push_back(set);
    const ParameterList list = listOf(mesh, f.path(), bigEndian);
    CMeshExtractor engine;
    int count = -1;
    const auto indices = engine.readBlendIndices(list, 0, &count);
    QVERIFY(indices);
    QCOMPARE(toList(*indices), expected);
    QCOMPARE(count, expected.size());
}

void TestReaders::skinInfluences_data()
{
    QTest::addColumn<Values>("weights");  // Float, two per vertex, two vertices
    QTest::addColumn<QList<int>>("indices");  // INT32, two per vertex
    QTest::addColumn<int>("boneCount");

    // The count is the highest bone index with a non-zero weight, plus one: index 7 has weight
    // 0.5, so the result is 8.
    QTest::newRow("bone count from weighted indices") << Values{1, 0, 0.5, 0.5} << QList<int>{3, 5, 5, 7} << 8;
    // Index 7 now has weight 0, which leaves 5 as the highest weighted bone and 6 as the count.
    QTest::newRow("zero weights do not count") << Values{1, 0, 1, 0} << QList<int>{3, 5, 5, 7} << 6;
    QTest::newRow("all weights 0: bone count 0") << Values{0, 0, 0, 0} << QList<int>{3, 5, 5, 7} << 0;
    // Three negative indices carry weight and the one positive index, 9, carries none, so nothing
    // raises the count above 0.
    QTest::newRow("negative bone indices never count") << Values{1, 1, 1, 0} << QList<int>{-5, -1, -7, 9} << 0;
    // INT_MAX plus one does not fit into an int. The count stops at INT_MAX instead of overflowing
    // into a negative number.
    QTest::newRow("highest index INT_MAX") << Values{1, 0, 0, 0}
                                           << QList<int>{std::numeric_limits<int>::max(), 0, 0, 0}
                                           << std::numeric_limits<int>::max();
}

// One vertex set of 2 vertices, PerVertexBoneCount 2, after an empty set and
// behind a set of one vertex, so the mesh-wide vertex indices are 1 and 2.
void TestReaders::skinInfluences()
{
    QFETCH(Values, weights);
    QFETCH(QList<int>, indices);
    QFETCH(int, boneCount);
    ByteFixture f;
    fillJunk(f, 64);
    putRuns(f, 0, 8, ElementType::Float, 2, weights);
    // INT32 indices at 32, behind the 16 bytes of weights. The 8-byte stride of the index record
    // steps over two of them per vertex.
    f.at(32).i32({indices[0], indices[1], indices[2], indices[3]});
    f.at(48).f32({0.0f}).i32({2});  // a weightless lead vertex: its bone never counts
    MeshParamSet mesh;
    mesh.HasSkinningInfo = true;
    VertexParamSet lead = positionSet(1, 0, 12, 1);
    lead.PerVertexBoneCount = 1;
    lead.BlendWeightRec = AttributeRecord{48, 4, 1};
    lead.BlendIndexRec = AttributeRecord{52, 4, 2};
    mesh.VertexParamSets.push_back(lead);
    // Copies the lead set's valid records and changes only the vertex count, so what it checks is
    // that an empty set adds no influences and does not shift the vertex numbers.
    VertexParamSet empty = lead;
    empty.VertexCount = 0;
    mesh.VertexParamSets.push_back(empty);
    VertexParamSet set = positionSet(2, 0, 12, 1);
    set.PerVertexBoneCount = 2;
    set.BlendWeightRec = AttributeRecord{0, 8, 1};
    set.BlendIndexRec = AttributeRecord{32, 8, 2};
    mesh.VertexParamSets.push_back(set);
    const ParameterList list = listOf(mesh, f.path(), false);
    CMeshExtractor engine;
    int bones = -1;
    const auto skin = engine.readSkinInfluences(list, 0, &bones);
    QVERIFY(skin);
    // One influence per vertex and bone slot: 1 from the lead set, 0 from the empty one, 2 * 2
    // from the last. Influences with weight 0 are kept in the array even though they do not raise
    // the bone count.
    QCOMPARE(skin->size(), std::size_t(5));
    QCOMPARE((*skin)[0].VertexIndex, 0);
    QCOMPARE((*skin)[0].BoneIndex, 2);
    QCOMPARE((*skin)[0].Weight, 0.0);
    for (int i = 0; i < 4; ++i) {
        const SkinInfluence &s = (*skin)[static_cast<std::size_t>(i) + 1];
        // Vertex numbers run on across the sets. The lead vertex is 0, so the four influences
        // belong to vertices 1, 1, 2 and 2.
        QCOMPARE(s.VertexIndex, 1 + i / 2);
        QCOMPARE(s.BoneIndex, indices[i]);
        QCOMPARE(s.Weight, weights[i]);
    }
    QCOMPARE(bones, boneCount);
    // Pins the layout at 16 bytes. A changed or added field, or different padding, shows up here
    // first.
    QCOMPARE(sizeof(SkinInfluence), std::size_t(16));
}

// A set with implicit weights and PerVertexBoneCount 2 (outside the model):
// each vertex has weight 1.0 on its first index and 0 on the second, so the
// arrays stay paired and nothing is read past either one.
void TestReaders::implicitWeightsPairWithEveryIndex()
{
    ByteFixture f;
    // The file holds just the six indices. There are no weight bytes at all, so an attempt to read
    // weights could not give the expected ones.
    f.u8({4, 9, 6, 2, 1, 3});
    MeshParamSet mesh;
    mesh.HasSkinningInfo = true;
    VertexParamSet set = positionSet(3, 0, 2, 1);
    set.HasImplicitWeight = true;
    set.PerVertexBoneCount = 2;
    set.BlendIndexRec = AttributeRecord{0, 2, 0};
    mesh.VertexParamSets.push_back(set);
    const ParameterList list = listOf(mesh, f.path(), false);
    CMeshExtractor engine;
    int weightCount = 0, indexCount = 0, bones = 0;
    const auto w = engine.readBlendWeights(list, 0, &weightCount);
    QVERIFY(w);
    COMPARE_VALUES(*w, (Values{1, 0, 1, 0, 1, 0}));
    QVERIFY(engine.readBlendIndices(list, 0, &indexCount));
    // readSkinInfluences pairs the two arrays element by element, so they have to be of equal
    // length. With a single implicit weight per vertex there would be 3 weights for 6 indices.
    QCOMPARE(weightCount, indexCount);
    const auto skin = engine.readSkinInfluences(list, 0, &bones);
    QVERIFY(skin);
    QCOMPARE(skin->size(), std::size_t(6));
    const int expectedBones[] = {4, 9, 6, 2, 1, 3};
    for (std::size_t i = 0; i < 6; ++i) {
        // Two influences per vertex, so integer division gives the vertex: positions 0 and 1
        // belong to vertex 0, 2 and 3 to vertex 1.
        QCOMPARE((*skin)[i].VertexIndex, int(i / 2));
        QCOMPARE((*skin)[i].BoneIndex, expectedBones[i]);
        QCOMPARE((*skin)[i].Weight, i % 2 == 0 ? 1.0 : 0.0);
    }
    QCOMPARE(bones, 7);  // 4, 6, 1 carry the weight
}

// ---- the full mesh, null rules and unreadable sources ------------------------------------------

void TestReaders::fullMeshReads()
{
    ByteFixture f;
    writeFull(f);
    const ParameterList list = listOf(fullMesh(), f.path(), false);
    CMeshExtractor engine;
    // UV set 1 has no UVFactors entry and is divided by 32768, so the full-scale short ends just
    // below 1 and -16384 gives -0.5.
    COMPARE_VALUES(*engine.readTexcoords(list, 0, 1), (Values{0.5, 0.25, 0, 32767 / 32768.0, -0.5, 0.5}));
    // Nine stored bytes become twelve values, as each vertex gains an alpha of 1.
    COMPARE_VALUES(*engine.readColors(list, 0), (Values{1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1}));
    COMPARE_VALUES(*engine.readBlendWeights(list, 0), (Values{1, 0, 0.2, 0.8, 0, 1}));
    QCOMPARE(toList(*engine.readBlendIndices(list, 0)), (QList<int>{1, 2, 3, 4, 5, 6}));
    int bones = 0;
    QCOMPARE(engine.readSkinInfluences(list, 0, &bones)->size(), std::size_t(6));
    // Vertex 2 puts its whole weight on bone 6, the highest index in the file, hence 7.
    QCOMPARE(bones, 7);
}

void TestReaders::nullRules_data()
{
    // The row carries just the position in kNullCases, since the case itself holds a function
    // pointer. The test looks it up again.
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < std::size(kNullCases); ++i)
        QTest::newRow(kNullCases[i].name) << int(i);
}

// An absent attribute: null, and the address range of the previous read stays.
void TestReaders::nullRules()
{
    QFETCH(int, index);
    const BadCase &c = kNullCases[index];
    ByteFixture f;
    writeFull(f);
    MeshParamSet mesh = fullMesh();
    c.spoil(mesh, firstSet(mesh));
    const ParameterList list = listOf(mesh, f.path(), false);
    CMeshExtractor engine;
    // A successful read on an unspoiled list gives the engine a known address range, the tangents
    // from 24 on. Without it there would be nothing to preserve, and an untouched range could not
    // be told from a cleared one.
    QVERIFY(engine.readTangents(listOf(fullMesh(), f.path(), false), 0));
    qint64 start = 0, end = 0;
    engine.addressRange(start, end);
    QCOMPARE(start, qint64(24));
    // The refusal comes from the parameters alone, before a source is opened. This is what
    // separates these cases from the malformed ones, where the range is cleared to -1.
    QVERIFY(!runReader(engine, list, 0, c.reader));
    qint64 afterStart = 0, afterEnd = 0;
    engine.addressRange(afterStart, afterEnd);
    QCOMPARE(afterStart, start);
    QCOMPARE(afterEnd, end);
}

void TestReaders::meshIndexOutOfRange()
{
    ByteFixture f;
    writeFull(f);
    ParameterList list = listOf(fullMesh(), f.path(), false);
    CMeshExtractor engine;
    // Walks the enum from its first to its last value, so readers added between Positions and Skin
    // are covered as long as the numbering has no gaps.
    for (int reader = Positions; reader <= Skin; ++reader) {
        // One below the range, one past its end and the largest int; the list holds a single mesh.
        for (int mesh : {-1, 1, std::numeric_limits<int>::max()})
            QVERIFY2(!runReader(engine, list, mesh, reader), kReaderNames[reader]);
        // The same reader must succeed on mesh 0, which proves that the refusals above come from
        // the index and not from the list.
        QVERIFY2(runReader(engine, list, 0, reader), kReaderNames[reader]);
    }
    QVERIFY(!engine.readTbnVectors(list, 0, 3));
    QVERIFY(!engine.readTbnVectors(list, 0, -1));
    // The mesh has two UV sets, so 2 is the first index beyond them.
    QVERIFY(!engine.readTexcoords(list, 0, 2));
    QVERIFY(!engine.readTexcoords(list, 0, -1));
    int count = 5;
    QVERIFY(!engine.readBlendWeights(list, 1, &count));
    // A refused read also resets the count it was given, so a caller cannot carry on with a stale
    // number.
    QCOMPARE(count, 0);
    // With no meshes left even index 0 is out of range.
    list.MeshParamSets.clear();
    QVERIFY(!engine.readPositions(list, 0));
}

void TestReaders::unopenableSource_data()
{
    QTest::addColumn<int>("reader");
    QTest::addColumn<int>("how");  // 0 missing shared file, 1 empty multi-source name, 2 directory, 3 missing own file
    const char *hows[] = {"missing shared file", "no file for the kind", "a directory", "own file missing"};
    // Ten readers times four kinds of failure give 40 rows.
    for (int reader = Positions; reader <= Skin; ++reader)
        for (int how = 0; how < 4; ++how)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(kReaderNames[reader], hows[how]))) << reader << how;
}

// The source cannot be opened at read time: null, and the address range says
// nothing was read.
void TestReaders::unopenableSource()
{
    QFETCH(int, reader);
    QFETCH(int, how);
    ByteFixture f;
    writeFull(f);
    const QString good = f.path();
    ParameterList list = listOf(fullMesh(), good, false);
    switch (how) {
    case 0: list.SharedSource = f.folder() + QStringLiteral("/missing.bin"); break;
    // The path exists, but it is a folder, so a test for existence would not be enough.
    case 2: list.SharedSource = f.folder(); break;
    default:
        list.IsMultiSource = true;
        // Every slot first gets the good file and then one is broken. The refusal can thus be
        // traced to the reader's own slot.
        for (QString &name : list.SourceFiles)
            name = good;
        list.SourceFiles[slotIndex(slotOf(reader))] =
            how == 1 ? QString() : f.folder() + QStringLiteral("/missing.bin");
        break;
    }
    CMeshExtractor engine;
    // Leaves a valid range in the engine, so the -1 below must have been written by the failed
    // call.
    QVERIFY(engine.readPositions(listOf(fullMesh(), good, false), 0));
    QVERIFY(!runReader(engine, list, 0, reader));
    qint64 start = 0, end = 0;
    engine.addressRange(start, end);
    QCOMPARE(start, qint64(-1));
    QCOMPARE(end, qint64(-1));
}

// In multi-source mode each reader opens the file of its own kind.
void TestReaders::multiSourceReadsEachKindsFile()
{
    // The shared source is left empty, so a reader that ignored IsMultiSource would have no file
    // to open.
    ParameterList list = listOf(fullMesh(), QString(), false);
    list.IsMultiSource = true;
    // The fixtures have to outlive the reads further down. Holding them by pointer keeps the
    // reference `f` valid and the objects in place while the vector grows.
    std::vector<std::unique_ptr<ByteFixture>> files;
    for (int slot = 0; slot < kSourceCount; ++slot) {
        files.push_back(std::make_unique<ByteFixture>());
        ByteFixture &f = *files.back();
        // Every byte of the slot's file is slot * 10 + 1, as Byte, Float or index.
        fillJunk(f, 3 * kFullStride);
        // Stores the slot number in each attribute of the full mesh layout, so a decoded value
        // tells which file it came from. UV set 0 is the exception and holds zeros.
        for (int v = 0; v < 3; ++v) {
            f.at(v * kFullStride).f32({float(slot), float(slot), float(slot)});
            f.at(v * kFullStride + 12).f32({float(slot), float(slot), float(slot)});
            f.at(v * kFullStride + 24).i16({slot, slot, slot}).i8({slot, slot, slot});
            // The four bytes for UV set 0, then UV set 1 at 38 and the colour at 42. The skipped
            // byte at 45 keeps the junk.
            f.at(v * kFullStride + 34).u16({0, 0}).i16({slot, slot}).u8({slot, slot, slot}).skip(1);
            f.at(v * kFullStride + 46).u8({slot, slot}).u8({slot, slot});
        }
        list.SourceFiles[static_cast<std::size_t>(slot)] = f.writeAs(QStringLiteral("slot%1.bin").arg(slot));
    }
    CMeshExtractor engine;
    const auto pos = engine.readPositions(list, 0);
    QVERIFY(pos);
    QCOMPARE((*pos)[0], double(slotIndex(SourceSlot::Position)));
    QCOMPARE((*engine.readNormals(list, 0))[0], double(slotIndex(SourceSlot::Normal)));
    // Integer attributes arrive scaled, so the slot number is recovered by the divisor of its
    // type: 32767 for a Short tangent, 127 for a Char binormal, 255 for Byte colours and weights.
    QCOMPARE((*engine.readTangents(list, 0))[0], slotIndex(SourceSlot::Tangent) / 32767.0);
    QCOMPARE((*engine.readBinormals(list, 0))[0], slotIndex(SourceSlot::Binormal) / 127.0);
    // Reads UV set 1, because set 0 is zero in all the files and could not tell them apart.
    QCOMPARE((*engine.readTexcoords(list, 0, 1))[0], slotIndex(SourceSlot::Texcoord) / 32768.0);
    QCOMPARE((*engine.readColors(list, 0))[0], slotIndex(SourceSlot::Color) / 255.0);
    QCOMPARE((*engine.readBlendWeights(list, 0))[0], slotIndex(SourceSlot::BlendWeight) / 255.0);
    QCOMPARE((*engine.readBlendIndices(list, 0))[0], slotIndex(SourceSlot::BlendIndex));
}

void TestReaders::malformedCounts_data()
{
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < std::size(kMalformedCases); ++i)
        QTest::newRow(kMalformedCases[i].name) << int(i);
}

void TestReaders::malformedCounts()
{
    QFETCH(int, index);
    const BadCase &c = kMalformedCases[index];
    ByteFixture f;
    writeFull(f);
    MeshParamSet mesh = fullMesh();
    // The full mesh has a single set, so this is the same one that firstSet returns. One of the
    // cases inserts another set in front of it, after which the reference is not used again.
    c.spoil(mesh, mesh.VertexParamSets.back());
    const ParameterList list = listOf(mesh, f.path(), false);
    CMeshExtractor engine;
    // Puts a real range into the engine first. The -1 checked below then proves that the refused
    // call cleared it.
    QVERIFY(engine.readPositions(listOf(fullMesh(), f.path(), false), 0));
    QVERIFY(!runReader(engine, list, 0, c.reader));
    // The reader got past its argument tests: the range says nothing was read.
    qint64 start = 0, end = 0;
    engine.addressRange(start, end);
    QCOMPARE(start, qint64(-1));
    QCOMPARE(end, qint64(-1));
}

// The last vertex of a run reaches past the end of the file: the check
// refuses the run, and a reader run on the list anyway refuses it by the same
// rule instead of making up the missing bytes.
void TestReaders::runPastTheEndIsRefusedByCheckAndReader()
{
    for (bool bigEndian : {false, true}) {
        ByteFixture f(bigEndian);
        fillJunk(f, 40);
        putRuns(f, 0, 20, ElementType::Float, 3, {1, 2, 3, 4, 5, 6});
        // Third vertex at 40: x = 7, then only two bytes of y.
        f.at(40).f32({7}).bytes({0x40, 0xA0});
        MeshParamSet mesh;
        // This set fits: 4 + 2 * 12 + 12 = 40, and the file has 46 bytes. It reads junk, but its
        // values are not compared; it is there so that the fault lies in set 1 and not in the
        // first one.
        mesh.VertexParamSets.push_back(positionSet(3, 4, 12, 1));
        // Needs 2 * 20 + 12 = 52 bytes, six more than the file has at this point.
        mesh.VertexParamSets.push_back(positionSet(3, 0, 20, 1));
        ParameterList list = listOf(mesh, f.path(), bigEndian);
        CMeshExtractor engine;
        engine.reset();
        // The statistics are built from the list after the reset and before checkParams, both here
        // and in the second round.
        engine.buildStatistics(list);
        // The code combines the kind of attribute with the kind of fault: a position run that is
        // too long.
        QCOMPARE(engine.checkParams(list, true, true, true), CheckCode::PositionBase + CheckCode::RunTooLong);
        QCOMPARE(engine.errorLocation().Set, 1);
        QVERIFY(!engine.readPositions(list, 0));
        // One byte more and both take it.
        f.at(46).bytes({0, 0, 0, 0, 0, 0});
        // The call to path() is needed for its effect: it brings the file on disk up to 52 bytes,
        // the exact end of the last vertex. The unchanged path means that `list` can be used
        // again.
        QCOMPARE(f.path(), list.SharedSource);  // written out again
        // Clears what the refused check left behind before the same list is checked a second time.
        engine.reset();
        engine.buildStatistics(list);
        QCOMPARE(engine.checkParams(list, true, true, true), CheckCode::Ok);
        const auto xyz = engine.readPositions(list, 0);
        QVERIFY(xyz);
        // Three vertices from each of the two sets, three values per vertex.
        QCOMPARE(xyz->size(), std::size_t(18));
    }
}

// Calls on two lists (and a broken third) interleaved: each result carries
// its own runs, counts and fault, the same as the call made alone, and the
// engine's wrappers report the runs of their own call only.
void TestReaders::interleavedCallsKeepTheirOwnRuns()
{
    ByteFixture fa;
    writeFull(fa);
    const ParameterList a = listOf(fullMesh(), fa.path(), false);

    ByteFixture fb;
    // Nine shorts take 18 bytes, so the run ends at 0x22, the end that is checked below.
    fb.at(0x10).i16({4096, 0, 0, 0, 8192, 0, 0, 0, -4096});  // Short positions, stride 6
    // Six 16-bit indices take 12 bytes, from 0x40 to 0x4c, and make two triangles.
    fb.at(0x40).u16({0, 1, 2, 2, 1, 0});
    MeshParamSet mb;
    mb.MeshName = QStringLiteral("B");
    mb.VertexCount = 3;
    mb.VertexParamSets = {positionSet(3, 0x10, 6, positionTypeIndex(ElementType::Short))};
    PolygonParamSet polygons;
    polygons.Address = 0x40;
    polygons.PolygonVertexIndexCount = 6;
    mb.PolygonParamSets = {polygons};
    const ParameterList b = listOf(mb, fb.path(), false);

    // A's normals moved so that the last one ends past the file.
    MeshParamSet broken = fullMesh();
    // The run starts at 2 * 64 + 60 = 188 and the file is 192 bytes long. Positions and the other
    // attributes of this mesh stay readable.
    firstSet(broken).NormalRec->Address = 2 * kFullStride + 60;
    const ParameterList c = listOf(broken, fa.path(), false);

    // The results are all collected before the first one is checked. If the calls shared a buffer
    // or an error slot, a later call would overwrite what an earlier one returned, and the checks
    // below would see it.
    const PolygonDecode polygonsB = decodeMeshPolygons(b, 0);
    const PositionRead positionsA = readMeshPositions(a, 0, 4096);
    const AttributeRead normalsC = readAttribute(c, 0, AttributeRole::Normal, 0, nullptr, 0);
    const PositionRead positionsB = readMeshPositions(b, 0, 4096);
    const AttributeRead normalsA = readAttribute(a, 0, AttributeRole::Normal, 0, nullptr, 0);
    const BlendIndexRead indicesA = readMeshBlendIndices(a, 0);

    QVERIFY(polygonsB.ok());
    QCOMPARE(polygonsB.IndexCount, 6);
    QCOMPARE(polygonsB.PolygonCount, 2);
    QCOMPARE(polygonsB.Runs.Spans.size(), std::size_t(1));
    QCOMPARE(polygonsB.Runs.Range.Start, qint64(0x40));
    QCOMPARE(polygonsB.Runs.Range.End, qint64(0x4c));

    QVERIFY(positionsA.ok());
    QCOMPARE(positionsA.Runs.Spans.size(), std::size_t(1));
    // A span keeps the start and the stride of the run as read, here those of the interleaved
    // layout.
    QCOMPARE(positionsA.Runs.Spans[0].Start, qint64(0));
    QCOMPARE(positionsA.Runs.Spans[0].Stride, qint64(kFullStride));
    QVERIFY(!positionsA.ScalingDivisor);  // Float positions are not scaled

    QVERIFY(positionsB.ok());
    QCOMPARE(positionsB.Values, (std::vector<double>{1, 0, 0, 0, 2, 0, 0, 0, -1}));
    // Integer positions do report a divisor, the 4096 passed in, so the optional is filled for B
    // and empty for A.
    QCOMPARE(positionsB.ScalingDivisor, std::optional<Vec3>(Vec3{4096, 4096, 4096}));
    QCOMPARE(positionsB.Runs.Range.Start, qint64(0x10));
    QCOMPARE(positionsB.Runs.Range.End, qint64(0x22));

    QVERIFY(!normalsC.Values);
    QCOMPARE(normalsC.Error.Kind, ErrorKind::RunPastFile);
    // The error names the start of the run, not the first byte that is missing.
    QCOMPARE(normalsC.Error.Address, qint64(2 * kFullStride + 60));
    QCOMPARE(normalsC.Error.Where.Set, 0);

    QVERIFY(normalsA.Values);
    QCOMPARE(normalsA.Values->Spans.size(), std::size_t(1));
    // A's normals start at 12. The refused read of list C came before this call and used the same
    // file, so a leftover from it would show as 188 or as an error.
    QCOMPARE(normalsA.Values->Spans[0].Start, qint64(12));
    QCOMPARE(normalsA.Values->Values, (std::vector<double>{0, 0, 1, 0, 1, 0, 1, 0, 0}));

    QVERIFY(indicesA.ok());
    QCOMPARE(indicesA.Values, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
    QCOMPARE(indicesA.Runs.Spans[0].Start, qint64(48));

    // The same calls alone give the same results.
    QCOMPARE(readMeshPositions(a, 0, 4096).Runs.Spans[0].Start, positionsA.Runs.Spans[0].Start);
    QCOMPARE(readMeshPositions(b, 0, 4096).Values, positionsB.Values);
    QCOMPARE(readAttribute(c, 0, AttributeRole::Normal, 0, nullptr, 0).Error.Address, normalsC.Error.Address);

    // Nothing writes into the lists the calls read.
    QCOMPARE(b.MeshParamSets[0].PolygonParamSets[0].DecodedPolygonCount, polygons.DecodedPolygonCount);
    QCOMPARE(b.MeshParamSets[0].DecodedIndexCount, mb.DecodedIndexCount);

    // One engine, calls on both lists in turn: each call's spans are its own.
    CMeshExtractor engine;
    // Unlike the free functions, the engine remembers the spans of its latest call, so readSpans
    // has to be asked before the next read.
    QVERIFY(engine.readNormals(a, 0));
    QCOMPARE(engine.readSpans().front().Start, qint64(12));
    QVERIFY(engine.decodePolygons(b, 0));
    QCOMPARE(engine.readSpans().front().Start, qint64(0x40));
    QVERIFY(!engine.readNormals(c, 0));
    // A refused read clears the spans as well. The polygons decoded just before must not appear to
    // belong to it.
    QVERIFY(engine.readSpans().empty());
    QVERIFY(engine.readPositions(b, 0));
    qint64 start = 0, end = 0;
    engine.addressRange(start, end);
    // After the refusal the engine is usable again, and the range holds this read alone: neither
    // A's normals at 12 nor the polygons up to 0x4c widen it.
    QCOMPARE(start, qint64(0x10));
    QCOMPARE(end, qint64(0x22));
}

// Generates main with a QCoreApplication, so the tests run without a display. The class with
// Q_OBJECT is defined in this .cpp, which is why the moc output is included below, after the class
// definition.
QTEST_GUILESS_MAIN(TestReaders)
#include "test_readers.moc"
