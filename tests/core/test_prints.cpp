// Data prints: number forms against printf, line templates, the listing and
// digest of every print (byte for byte, from small source files), the column
// width rule, weightless blend indices, the polygon print and its error
// marks, the polygon vertex index dump, refused prints and the process
// locale.
#include "common/listing_format.h"
#include "extract/mesh_extractor.h"
#include "fixtures/byte_fixture.h"
#include "inspect/data_print.h"
#include "inspect/listing_template.h"
#include "inspect/print_listing.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QBuffer>
#include <QtTest>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

// Checks the data prints from the number formatter up to runPrint and the index dump. The lower
// tests compare number fields with the C library's printf and listing templates with fixed text.
// The upper ones write small source files, describe them in a ParameterList, cut a print context
// for one mesh and attribute out of it, and compare the listing and digest as whole strings. The
// remaining tests cover refusals, streaming, speed and the process locale, which must be "C"
// whenever printf serves as the reference. The metatype lets PrintAttribute travel through test
// data columns.
Q_DECLARE_METATYPE(PrintAttribute)

namespace {

// One 3-vertex mesh with every attribute in one shared source file:
//   0x10 positions   Float, stride 16   (1.5, -2, 0.25) (-0.5, 4, 8) (3, 0, -1)
//   0x40 normals     Float, stride 12   (0.5, 0.5, 0.5) (1, 0, 0) (0, -0.25, 0)
//        (tangents and binormals use the same record)
//   0x70 UV set 0    Float, stride 8    (0, 0) x 3
//   0x90 UV set 1    Float, stride 8    (0.25, 0.75) (1, 0) (-0.5, 2)
//   0xB0 colours     Byte, stride 4     (255, 0, 51, 102) (0, 255, 255, 255) (51, 51, 51, 0)
//   0xC0 weights     Float x 2, stride 8  (1, 0) (0.75, 0.25) (0.5, 0.5)
//   0xE0 indices     UINT8 x 2, stride 2  (3, 9) (5, 3) (1, 1)
//   0x100 polygons   UINT16 triangles   0 1 2  4 4 7  2 3 0
struct Sample {
    // The list refers to this file by path, so the two are kept together in one object.
    ByteFixture file;
    ParameterList list;
};

// A record gives address, stride and type in that order. Tangents and binormals reuse the normal
// record, so the three vector prints must give the same numbers and addresses.
VertexParamSet sampleVertexSet()
{
    VertexParamSet set;
    set.VertexCount = 3;
    set.PerVertexBoneCount = 2;
    // Stride 16 leaves a gap of 4 bytes after each 12-byte position, so a reader that ignored the
    // stride would get wrong values from vertex 1 on.
    set.PositionRec = AttributeRecord{0x10, 16, 1};
    set.NormalRec = AttributeRecord{0x40, 12, 1};
    set.TangentRec = AttributeRecord{0x40, 12, 1};
    set.BinormalRec = AttributeRecord{0x40, 12, 1};
    set.TexcoordRecs = {AttributeRecord{0x70, 8, 1}, AttributeRecord{0x90, 8, 1}};
    set.UVFactors = {UVFactor::Auto, UVFactor::Auto};
    set.ColorRec = AttributeRecord{0xB0, 4, 6};
    set.BlendWeightRec = AttributeRecord{0xC0, 8, 1};
    set.BlendIndexRec = AttributeRecord{0xE0, 2, 0};
    return set;
}

// Describes the bytes of writeSampleBytes, so an address, stride or count changed in one place
// must be changed in the other. The alpha argument changes just the mesh flag; the colour record
// keeps its stride of 4 either way.
MeshParamSet sampleMesh(bool alpha)
{
    MeshParamSet mesh;
    mesh.MeshName = QStringLiteral("Sample");
    mesh.HasNormal = mesh.HasTangent = mesh.HasBinormal = mesh.HasTexcoord = true;
    mesh.HasColor = true;
    mesh.HasAlphaChannel = alpha;
    mesh.HasSkinningInfo = true;
    mesh.UVSetCount = 2;
    mesh.UVSetLabels = QStringList{QStringLiteral("UV0"), QStringLiteral("UV1")};
    mesh.VertexParamSets.push_back(sampleVertexSet());
    PolygonParamSet polygons;
    polygons.PolygonVertexIndexCount = 9;
    polygons.Encoding = PolygonEncoding::Triangle;
    polygons.Address = 0x100;
    polygons.DataType = IndexType::UINT16;
    mesh.PolygonParamSets.push_back(polygons);
    // Runs after the sets are added, because the derived counts come from them. Tests that later
    // change an index count or an encoding call it again.
    computeDerivedCounts(mesh);
    return mesh;
}

// at() sets the position for the writes chained after it. Positions are placed one by one because
// of their stride, while the other blocks are written without gaps.
void writeSampleBytes(ByteFixture &f)
{
    f.at(0x10).f32({1.5f, -2.0f, 0.25f}).at(0x20).f32({-0.5f, 4.0f, 8.0f}).at(0x30).f32({3.0f, 0.0f, -1.0f});
    f.at(0x40).f32({0.5f, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f, -0.25f, 0.0f});
    f.at(0x70).f32({0, 0, 0, 0, 0, 0});
    f.at(0x90).f32({0.25f, 0.75f, 1.0f, 0.0f, -0.5f, 2.0f});
    f.at(0xB0).u8({255, 0, 51, 102, 0, 255, 255, 255, 51, 51, 51, 0});
    f.at(0xC0).f32({1.0f, 0.0f, 0.75f, 0.25f, 0.5f, 0.5f});
    f.at(0xE0).u8({3, 9, 5, 3, 1, 1});
    f.at(0x100).u16({0, 1, 2, 4, 4, 7, 2, 3, 0});
    // The polygon data ends at 0x100 + 9 * 2 = 0x112. The fixed size 0x120 gives dumpFailures a
    // known end to run past.
    f.resize(0x120);
}

// Fills a caller's Sample in place. The mesh becomes number 0, the one that printStored prints.
void makeSample(Sample &s, bool alpha = true)
{
    writeSampleBytes(s.file);
    s.list.setSharedSource(s.file.path());
    s.list.MeshParamSets.push_back(sampleMesh(alpha));
}

// Prints mesh 0 the way a stored mesh is printed: first a reduced context, then runPrint on it.
// The options go to both steps, since hiding weightless indices also decides whether the context
// keeps the weight record. Without a context the result is an empty PrintResult.
PrintResult printStored(const ParameterList &list, PrintAttribute attribute, const PrintOptions &options = {})
{
    std::optional<ParameterList> context = printContextFromStoredMesh(list, 0, attribute, options);
    if (!context)
        return PrintResult{};
    CMeshExtractor engine;
    return runPrint(engine, *context, attribute, options);
}

// The largest double has 309 digits before the point, so "%f" needs at most 317 characters with
// sign and decimals, and 512 bytes are enough.
std::string printfFixed(const char *format, double v)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

// A 64-bit number takes at most 20 characters, and the widths used here do not pass 12, so 64
// bytes are enough.
std::string printfDecimal(const char *format, long long v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

// A listing ends with a newline, so splitting leaves an empty last element. A range that includes
// it comes back with the final newline in place.
QString linesFrom(const QString &text, int first, int count)
{
    return text.split(QLatin1Char('\n')).mid(first, count).join(QLatin1Char('\n'));
}

}  // namespace

class TestInspect : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    // number forms and templates
    void fixedFormsMatchPrintf_data();
    void fixedFormsMatchPrintf();
    void fixedFormsMatchPrintfOverManyValues();
    void decimalFieldsMatchPrintf_data();
    void decimalFieldsMatchPrintf();
    void columnWidth_data();
    void columnWidth();
    void templates_data();
    void templates();

    // vertex prints
    void positionPrint();
    void columnWidthOfListing_data();
    void columnWidthOfListing();
    void scalingDivisorPart();
    void vectorPrints_data();
    void vectorPrints();
    void texcoordPrint();
    void colorPrint_data();
    void colorPrint();
    void blendWeightPrint();
    void blendWeightsGenerated();
    void blendIndexPrint_data();
    void blendIndexPrint();
    void blendIndexBounds();
    void boneIdList_data();
    void boneIdList();

    // polygon print and dump
    void polygonPrint();
    void polygonPrintOfStrip();
    void polygonPrintOfImplicitMesh();
    void implicitPolygonSetPrintAndDump();
    void polygonListingMarks();
    void dumpWritesDecodedIndices();
    void dumpFailures();

    // refusals and contexts
    void refusedPrints_data();
    void refusedPrints();
    void storedSetPreconditions_data();
    void storedSetPreconditions();
    void printContextHoldsOnlyWhatThePrintReads();

    void localeChangesNoByte();
    void largeListingIsFast();
    void streamedPrintsMatch_data();
    void streamedPrintsMatch();
    void largeListingsStreamInChunks();
};

// Qt's application object may take the C locale from the environment, where the decimal mark can
// be a comma. Resetting it here keeps the printf reference on a point.
void TestInspect::initTestCase() { std::setlocale(LC_ALL, "C"); }

// ---- number forms ------------------------------------------------------------

void TestInspect::fixedFormsMatchPrintf_data()
{
    QTest::addColumn<double>("value");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative zero") << -0.0;
    QTest::newRow("one and a half") << 1.5;
    QTest::newRow("negative") << -2.25;
    // 0.0078125 is exactly 2 to the power of -7, half-way between 0.007812 and 0.007813. The even
    // last digit wins, so 0.007812 is expected.
    QTest::newRow("tie rounds to even") << 0.0078125;
    QTest::newRow("just above a tie") << 2.0000005;
    // Rounds to zero but keeps its sign, so the text is -0.000000.
    QTest::newRow("tiny negative rounds to -0") << -1e-7;
    QTest::newRow("large") << 1e300;
    QTest::newRow("largest double") << std::numeric_limits<double>::max();
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min();
    QTest::newRow("inf") << std::numeric_limits<double>::infinity();
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("-nan") << -std::numeric_limits<double>::quiet_NaN();
}

// The expected text comes from printf at run time, so infinities and NaNs follow the spelling of
// the C library in use.
void TestInspect::fixedFormsMatchPrintf()
{
    QFETCH(double, value);
    std::string plain, space;
    listfmt::appendFixed(plain, value);
    listfmt::appendFixedSpace(space, value);
    QCOMPARE(plain, printfFixed("%f", value));
    QCOMPARE(space, printfFixed("% f", value));
    std::string padded;
    listfmt::FieldSpec field;
    // With 3 decimals 1.5 becomes +000000001.500, 14 characters with the sign before the zeros.
    // Infinity and NaN are padded with spaces instead, because printf ignores the zero flag for
    // them.
    field.width = 14;
    field.zeroPad = true;
    field.plus = true;
    listfmt::appendFixed(padded, value, 3, field);
    QCOMPARE(padded, printfFixed("%+014.3f", value));
}

void TestInspect::fixedFormsMatchPrintfOverManyValues()
{
    // A fixed seed makes the generator give the same numbers on each run, so a failure can be
    // repeated.
    std::mt19937_64 random(20240601);
    for (int i = 0; i < 200000; ++i) {
        double v;
        // Odd rounds turn 64 random bits into a double, which reaches extreme exponents,
        // infinities and NaNs. Even rounds divide a whole number from -100000000 to 100000000 by a
        // power of two up to 2^47; 1 / 2^7, for instance, is the tie 0.0078125.
        if (i % 2) {
            const std::uint64_t bits = random();
            std::memcpy(&v, &bits, sizeof v);
        } else {
            // Values near the listing's range, many of them close to a rounding boundary.
            v = std::ldexp(static_cast<double>(random() % 200000001) - 100000000.0, -static_cast<int>(random() % 48));
        }
        std::string plain, space;
        listfmt::appendFixed(plain, v);
        listfmt::appendFixedSpace(space, v);
        // The message shows the value with 17 significant digits, enough to recover the exact
        // double.
        if (plain != printfFixed("%f", v) || space != printfFixed("% f", v))
            QFAIL(qPrintable(QStringLiteral("%1 formats as %2").arg(QString::fromStdString(printfFixed("%.17g", v)),
                                                                  QString::fromStdString(plain))));
    }
}

void TestInspect::decimalFieldsMatchPrintf_data()
{
    QTest::addColumn<qlonglong>("value");
    QTest::addColumn<int>("width");
    QTest::newRow("no width") << 42LL << 0;
    QTest::newRow("padded") << 7LL << 3;
    QTest::newRow("exact width") << 123LL << 3;
    // A width is a minimum: 123456 in a field of 2 keeps its six digits.
    QTest::newRow("wider than the field") << 123456LL << 2;
    QTest::newRow("negative padded") << -5LL << 4;
    // -2147483648 is 11 characters long, so a width of 12 leaves one leading space.
    QTest::newRow("int32 minimum") << static_cast<qlonglong>(std::numeric_limits<std::int32_t>::min()) << 12;
}

// Checks the plain width overload first, then the FieldSpec overload with one flag at a time.
void TestInspect::decimalFieldsMatchPrintf()
{
    QFETCH(qlonglong, value);
    QFETCH(int, width);
    std::string out;
    listfmt::appendDecimal(out, value, width);
    // With width 0 the format becomes %0lld, a zero flag without a width, which prints just the
    // number.
    QCOMPARE(out, printfDecimal(("%" + std::to_string(width) + "lld").c_str(), value));
    // The order of these forms must match the tests on k below. For 7 in width 3 they give "7  ",
    // "007", "  7" and " +7". The star takes the width from the argument list.
    const char *flagForms[] = {"%-*lld", "%0*lld", "% *lld", "%+*lld"};
    for (int k = 0; k < 4; ++k) {
        listfmt::FieldSpec field;
        field.width = width;
        field.leftAlign = k == 0;
        field.zeroPad = k == 1;
        field.space = k == 2;
        field.plus = k == 3;
        std::string flagged;
        listfmt::appendDecimal(flagged, value, field);
        char expected[64];
        std::snprintf(expected, sizeof expected, flagForms[k], width, value);
        QCOMPARE(flagged, std::string(expected));
    }
}

void TestInspect::columnWidth_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("width");
    // Zero and negative counts give width 0, which a template treats as no width at all.
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("negative") << -4 << 0;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("9") << 9 << 1;
    // The width follows the count and not the highest line number: ten lines are numbered 0 to 9,
    // yet they get two columns.
    QTest::newRow("10") << 10 << 2;
    QTest::newRow("12") << 12 << 2;
    QTest::newRow("100000") << 100000 << 6;
    QTest::newRow("int32 maximum") << std::numeric_limits<int>::max() << 10;
}

void TestInspect::columnWidth()
{
    QFETCH(int, count);
    QFETCH(int, width);
    QCOMPARE(listfmt::decimalWidth(count), width);
}

// The %%1d mark becomes an integer field of the given width, so width 3 prints 7 as "  7". A
// translation may change the text and flags around the values, but it is used only if its
// conversions are supported and match the source in kind and number.
void TestInspect::templates_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("translated");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");  // of the values 7, 1.5, -0.25
    const QString source = QStringLiteral("%%1d:  %f  %f\n");
    QTest::newRow("width 3") << source << source << 3 << QStringLiteral("  7:  1.500000  -0.250000\n");
    QTest::newRow("width 0 is no width") << source << source << 0 << QStringLiteral("7:  1.500000  -0.250000\n");
    // "% f" puts a space before a positive number and a minus before a negative one, hence "
    // 1.500000" next to "-0.250000".
    QTest::newRow("translation used") << source << QStringLiteral("#%%1d =% f;% f\n") << 2
                                      << QStringLiteral("# 7 = 1.500000;-0.250000\n");
    // The source takes integer, float, float and this translation integer, integer, float, so the
    // source text is used instead.
    QTest::newRow("translation of other kinds ignored") << source << QStringLiteral("%%1d: %d %f\n") << 1
                                                        << QStringLiteral("7:  1.500000  -0.250000\n");
    QTest::newRow("translation missing a value ignored") << source << QStringLiteral("%%1d: %f\n") << 1
                                                         << QStringLiteral("7:  1.500000  -0.250000\n");
    QTest::newRow("unsupported conversion ignored") << source << QStringLiteral("%%1d: %s %f\n") << 1
                                                    << QStringLiteral("7:  1.500000  -0.250000\n");
    // The first mark is still the width field, and the %% after it prints one percent sign. %08.3f
    // fills -0.25 to eight characters with zeros after the minus: -000.250.
    QTest::newRow("percent sign and precision") << QStringLiteral("%%1d%%: %.2f %08.3f\n")
                                                << QStringLiteral("%%1d%%: %.2f %08.3f\n") << 2
                                                << QStringLiteral(" 7%: 1.50 -000.250\n");
}

void TestInspect::templates()
{
    QFETCH(QString, source);
    QFETCH(QString, translated);
    QFETCH(int, width);
    QFETCH(QString, expected);
    // Named so that the bytes live as long as the template, which is given a pointer to them.
    const QByteArray utf8 = source.toUtf8();
    const ListingTemplate t = ListingTemplate::compile(utf8.constData(), translated, width);
    // One letter for each value: d for the integer, f for a float. It is the same in the rows
    // where the translation is rejected, because the source has these kinds too.
    QCOMPARE(t.signature(), std::string("dff"));
    std::string out;
    t.append(out, {7, 1.5, -0.25});
    QCOMPARE(QString::fromStdString(out), expected);
}

// ---- vertex prints -------------------------------------------------------------

void TestInspect::positionPrint()
{
    Sample s;
    makeSample(s);
    const PrintResult r = printStored(s.list, PrintAttribute::Positions);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.listing, QStringLiteral("0:  1.500000  -2.000000  0.250000\n"
                                       "1:  -0.500000  4.000000  8.000000\n"
                                       "2:  3.000000  0.000000  -1.000000\n"));
    // The end address is that of the last byte used plus one: 0x10 + 2 * 16 + 12 = 0x3C, without
    // the gap after the last vertex. The pivot is the middle of the bounding box; for x, (-0.5 +
    // 3) / 2 = 1.25.
    QCOMPARE(r.digest, QStringLiteral("3 vertices read.\n"
                                      "start address: 0x10\n"
                                      "end address: 0x3C\n"
                                      "bounding:\n"
                                      "-0.500000  -2.000000  -1.000000\n"
                                      " 3.000000   4.000000   8.000000\n"
                                      "pivot:\n"
                                      " 1.250000   1.000000   3.500000\n"));
    // -1 means that the print has no such count; polygon prints fill it in.
    QCOMPARE(r.theoreticalVertexCount, std::int64_t(-1));
}

void TestInspect::columnWidthOfListing_data()
{
    QTest::addColumn<int>("vertexCount");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("lastLine");
    QTest::newRow("9 vertices: width 1") << 9 << QStringLiteral("0:  0.000000  1.000000  -1.000000")
                                         << QStringLiteral("8:  8.000000  1.000000  -1.000000");
    QTest::newRow("10 vertices: width 2") << 10 << QStringLiteral(" 0:  0.000000  1.000000  -1.000000")
                                          << QStringLiteral(" 9:  9.000000  1.000000  -1.000000");
    QTest::newRow("12 vertices: width 2") << 12 << QStringLiteral(" 0:  0.000000  1.000000  -1.000000")
                                          << QStringLiteral("11:  11.000000  1.000000  -1.000000");
}

// Shows that the number column takes its width from the vertex count, by comparing the first and
// last lines just below and above ten vertices.
void TestInspect::columnWidthOfListing()
{
    QFETCH(int, vertexCount);
    QFETCH(QString, firstLine);
    QFETCH(QString, lastLine);
    ByteFixture f;
    for (int i = 0; i < vertexCount; ++i)
        f.at(12 * i).f32({static_cast<float>(i), 1.0f, -1.0f});
    ParameterList list;
    list.setSharedSource(f.path());
    MeshParamSet mesh;
    // The mesh gets no polygon sets, so it is marked implicit.
    mesh.IsImplicit = true;
    VertexParamSet set;
    set.VertexCount = vertexCount;
    set.PositionRec = AttributeRecord{0, 12, 1};
    mesh.VertexParamSets.push_back(set);
    computeDerivedCounts(mesh);
    list.MeshParamSets.push_back(mesh);
    const PrintResult r = printStored(list, PrintAttribute::Positions);
    QVERIFY2(r.ok, qPrintable(r.message));
    const QStringList lines = r.listing.split(QLatin1Char('\n'));
    // One more than the vertex count, because the text after the final newline counts as an empty
    // line.
    QCOMPARE(lines.size(), vertexCount + 1);
    QCOMPARE(lines.first(), firstLine);
    QCOMPARE(lines[vertexCount - 1], lastLine);
    QVERIFY(lines.last().isEmpty());
}

// The stored shorts run from -100 to 100 on each axis and are mapped onto the box read from 0x40.
// The divisor is stored range over box size: 200 / 4 = 50 for x and z, 200 / 1 = 200 for y. A
// stored x of 0 becomes 2 + 100 / 50 = 4.
void TestInspect::scalingDivisorPart()
{
    // Short positions mapped onto the box (2, 0, 0) - (6, 1, 4).
    ByteFixture f;
    f.at(0x10).i16({-100, -100, -100, 100, 100, 100, 0, 0, 0});
    f.at(0x40).f32({2, 0, 0, 6, 1, 4});
    ParameterList list;
    list.setSharedSource(f.path());
    MeshParamSet mesh;
    mesh.IsImplicit = true;
    VertexParamSet set;
    set.VertexCount = 3;
    // Three 2-byte numbers make a stride of 6, so the positions end at 0x22, well before the box
    // at 0x40.
    set.PositionRec = AttributeRecord{0x10, 6, 3};
    set.BoundingConstraint = true;
    set.BoundingBoxAddress = 0x40;
    mesh.VertexParamSets.push_back(set);
    computeDerivedCounts(mesh);
    list.MeshParamSets.push_back(mesh);

    PrintOptions options;
    options.showScalingDivisor = true;
    const PrintResult with = printStored(list, PrintAttribute::Positions, options);
    QVERIFY2(with.ok, qPrintable(with.message));
    QCOMPARE(with.listing, QStringLiteral("0:  2.000000  0.000000  0.000000\n"
                                          "1:  6.000000  1.000000  4.000000\n"
                                          "2:  4.000000  0.500000  2.000000\n"));
    // The divisor part comes last, after the pivot, so the end of the digest is enough to check
    // it.
    QVERIFY2(with.digest.endsWith(QStringLiteral("bounding:\n"
                                                 " 2.000000   0.000000   0.000000\n"
                                                 " 6.000000   1.000000   4.000000\n"
                                                 "pivot:\n"
                                                 " 4.000000   0.500000   2.000000\n"
                                                 "scaling divisor:\n"
                                                 " 50.000000   200.000000   50.000000\n")),
             qPrintable(with.digest));
    // Default options leave the divisor out, even though the mesh is scaled by a box.
    const PrintResult without = printStored(list, PrintAttribute::Positions);
    QVERIFY(without.ok);
    QVERIFY(!without.digest.contains(QStringLiteral("scaling divisor")));
    QVERIFY(without.digest.endsWith(QStringLiteral("pivot:\n 4.000000   0.500000   2.000000\n")));
}

void TestInspect::vectorPrints_data()
{
    QTest::addColumn<PrintAttribute>("attribute");
    QTest::addColumn<QString>("word");
    QTest::newRow("normals") << PrintAttribute::Normals << QStringLiteral("normals");
    QTest::newRow("tangents") << PrintAttribute::Tangents << QStringLiteral("tangents");
    QTest::newRow("binormals") << PrintAttribute::Binormals << QStringLiteral("binormals");
}

// The number after the arrow is the sum of squares, without a square root: (0, -0.25, 0) gives
// 0.0625 and not 0.25. A unit vector gives 1 either way.
void TestInspect::vectorPrints()
{
    QFETCH(PrintAttribute, attribute);
    QFETCH(QString, word);
    Sample s;
    makeSample(s);
    const PrintResult r = printStored(s.list, attribute);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.listing, QStringLiteral("0:  0.500000  0.500000  0.500000 -> 0.750000\n"
                                       "1:  1.000000  0.000000  0.000000 -> 1.000000\n"
                                       "2:  0.000000  -0.250000  0.000000 -> 0.062500\n"));
    // Three tightly packed vectors of 12 bytes take 0x24 bytes, so the end is 0x40 + 0x24 = 0x64.
    // Only the attribute word differs between the rows.
    QCOMPARE(r.digest, QStringLiteral("3 %1 read.\n"
                                      "start address: 0x40\n"
                                      "end address: 0x64\n"
                                      "bounding:\n"
                                      " 0.000000  -0.250000   0.000000\n"
                                      " 1.000000   0.500000   0.500000\n"
                                      "pivot:\n"
                                      " 0.500000   0.125000   0.250000\n")
                           .arg(word));
}

// UV sets count from 0, so 1 selects the record at 0x90. Set 0 holds nothing but zeros, which
// would give it away if it were printed by mistake.
void TestInspect::texcoordPrint()
{
    Sample s;
    makeSample(s);
    PrintOptions options;
    options.uvSet = 1;
    const PrintResult r = printStored(s.list, PrintAttribute::Texcoords, options);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.listing, QStringLiteral("0:  0.250000  0.750000\n"
                                       "1:  1.000000  0.000000\n"
                                       "2:  -0.500000  2.000000\n"));
    // The two-component form of the bounding and pivot parts. The data ends at 0x90 + 3 * 8 =
    // 0xA8.
    QCOMPARE(r.digest, QStringLiteral("3 texcoords read.\n"
                                      "start address: 0x90\n"
                                      "end address: 0xA8\n"
                                      "bounding:\n"
                                      "-0.500000   0.000000\n"
                                      " 1.000000   2.000000\n"
                                      "pivot:\n"
                                      " 0.250000   1.000000\n"));
}

// Bytes are divided by 255, so 51 prints as 0.2 and 102 as 0.4. The end address shows how much of
// the last colour was read: 0xB0 + 2 * 4 + 4 = 0xBC with alpha, 0xBB without.
void TestInspect::colorPrint_data()
{
    QTest::addColumn<bool>("meshAlpha");
    QTest::addColumn<int>("listAlpha");  // -1: take the mesh's flag
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QString>("endAddress");
    QTest::newRow("with alpha") << true << -1
                                << QStringLiteral("0:  1.000000  0.000000  0.200000  0.400000\n"
                                                  "1:  0.000000  1.000000  1.000000  1.000000\n"
                                                  "2:  0.200000  0.200000  0.200000  0.000000\n")
                                << QStringLiteral("BC");
    QTest::newRow("without alpha") << false << -1
                                   << QStringLiteral("0:  1.000000  0.000000  0.200000\n"
                                                     "1:  0.000000  1.000000  1.000000\n"
                                                     "2:  0.200000  0.200000  0.200000\n")
                                   << QStringLiteral("BB");
    // The option hides the fourth column but does not change the read, so the end address stays at
    // BC.
    QTest::newRow("alpha read, not listed") << true << 0
                                            << QStringLiteral("0:  1.000000  0.000000  0.200000\n"
                                                              "1:  0.000000  1.000000  1.000000\n"
                                                              "2:  0.200000  0.200000  0.200000\n")
                                            << QStringLiteral("BC");
}

void TestInspect::colorPrint()
{
    QFETCH(bool, meshAlpha);
    QFETCH(int, listAlpha);
    QFETCH(QString, listing);
    QFETCH(QString, endAddress);
    Sample s;
    makeSample(s, meshAlpha);
    PrintOptions options;
    // Left unset for -1, so that the print falls back to the mesh's own flag.
    if (listAlpha >= 0)
        options.hasAlpha = listAlpha != 0;
    const PrintResult r = printStored(s.list, PrintAttribute::Colors, options);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.listing, listing);
    // Colours have no bounding or pivot part; the digest ends after the addresses.
    QCOMPARE(r.digest, QStringLiteral("3 colors read.\nstart address: 0xB0\nend address: 0x%1\n").arg(endAddress));
}

// Here the number after the arrow is the plain sum of the weights, unlike the sum of squares in
// the vector prints.
void TestInspect::blendWeightPrint()
{
    Sample s;
    makeSample(s);
    const PrintResult r = printStored(s.list, PrintAttribute::BlendWeights);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.listing, QStringLiteral("0:  1.000000  0.000000 -> 1.000000\n"
                                       "1:  0.750000  0.250000 -> 1.000000\n"
                                       "2:  0.500000  0.500000 -> 1.000000\n"));
    QCOMPARE(r.digest, QStringLiteral("3 blend weights read.\nstart address: 0xC0\nend address: 0xD8\n"));
}

void TestInspect::blendWeightsGenerated()
{
    // Two sets of implicit weights: one value per vertex, nothing read.
    ByteFixture f;
    f.at(0).u8({1, 2, 3, 4, 5});
    f.at(0x10).f32({0, 0, 0});
    ParameterList list;
    list.setSharedSource(f.path());
    MeshParamSet mesh;
    mesh.IsImplicit = true;
    mesh.HasSkinningInfo = true;
    for (int k = 0; k < 2; ++k) {
        VertexParamSet set;
        // Sets of 3 and 2 vertices make five lines, numbered 0 to 4 straight through both sets.
        set.VertexCount = k == 0 ? 3 : 2;
        set.PerVertexBoneCount = 1;
        set.HasImplicitWeight = true;
        set.PositionRec = AttributeRecord{0x10, 0, 1};
        // The second set's indices start at byte 3, right after the three single-byte indices of
        // the first.
        set.BlendIndexRec = AttributeRecord{3 * k, 1, 0};
        mesh.VertexParamSets.push_back(set);
    }
    computeDerivedCounts(mesh);
    list.MeshParamSets.push_back(mesh);
    const PrintResult r = printStored(list, PrintAttribute::BlendWeights);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.listing, QStringLiteral("0:  1.000000 -> 1.000000\n"
                                       "1:  1.000000 -> 1.000000\n"
                                       "2:  1.000000 -> 1.000000\n"
                                       "3:  1.000000 -> 1.000000\n"
                                       "4:  1.000000 -> 1.000000\n"));
    // Says "generated" instead of "read" and gives no addresses, since the weights do not come
    // from the file.
    QCOMPARE(r.digest, QStringLiteral("5 blend weights generated.\n"));
}

// Vertex 0 has weights 1 and 0, so hiding drops its index 9. That also lowers the maximum from 9
// to 5, the bone count from 10 to 6, and takes 9 off the ID list: the bounds cover just the
// indices listed.
void TestInspect::blendIndexPrint_data()
{
    QTest::addColumn<bool>("hide");
    QTest::addColumn<bool>("multiSource");
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QString>("bounds");
    const QString all = QStringLiteral("0:  3  9\n1:  5  3\n2:  1  1\n");
    const QString allBounds = QStringLiteral("min value: 1 | max value: 9\npossible bone count: 10\n"
                                             "bone ID list: \n1 3 5 9\n");
    const QString weighted = QStringLiteral("0:  3\n1:  5  3\n2:  1  1\n");
    const QString weightedBounds = QStringLiteral("min value: 1 | max value: 5\npossible bone count: 6\n"
                                                  "bone ID list: \n1 3 5\n");
    QTest::newRow("all indices") << false << false << all << allBounds;
    QTest::newRow("weightless hidden") << true << false << weighted << weightedBounds;
    QTest::newRow("all indices, own files") << false << true << all << allBounds;
    QTest::newRow("weightless hidden, own files") << true << true << weighted << weightedBounds;
}

// Runs each case from one shared file and from separate files for weights and indices; the printed
// text must not depend on which.
void TestInspect::blendIndexPrint()
{
    QFETCH(bool, hide);
    QFETCH(bool, multiSource);
    QFETCH(QString, listing);
    QFETCH(QString, bounds);
    Sample s;
    makeSample(s);
    ByteFixture weightFile;
    if (multiSource) {
        // Weights in a file of their own; the shared sample serves the indices.
        weightFile.at(0xC0).f32({1.0f, 0.0f, 0.75f, 0.25f, 0.5f, 0.5f});
        s.list.setIsMultiSource(true);
        // Takes the shared path over before the last call in this block clears it; the other way
        // round the index file would be empty.
        s.list.setSourceFile(SourceKind::VertexBlendIndex, s.list.SharedSource);
        s.list.setSourceFile(SourceKind::VertexBlendWeight, weightFile.path());
        s.list.setSharedSource(QString());
    }
    PrintOptions options;
    options.hideWeightlessIndices = hide;
    const PrintResult r = printStored(s.list, PrintAttribute::BlendIndices, options);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.listing, listing);
    QCOMPARE(r.digest, QStringLiteral("3 blend indices read.\nstart address: 0xE0\nend address: 0xE6\n") + bounds);
}

// Calls the formatter directly with arrays, which allows layouts and lengths that a stored mesh
// would not easily give.
void TestInspect::blendIndexBounds()
{
    const std::vector<std::int32_t> indices{5, 3, 1};
    // The layout {3, 1} stands for three vertices with one index each.
    const BlendIndexListing l = formatBlendIndexListing(indices, {{3, 1}}, 3, AddressSpan{0, 3});
    QCOMPARE(l.minValue, std::int64_t(1));
    QCOMPARE(l.maxValue, std::int64_t(5));
    QVERIFY(l.digest.contains(QStringLiteral("min value: 1 | max value: 5\npossible bone count: 6\n")));

    // Every index weightless: nothing listed, the bounds keep their start values.
    const std::vector<double> zero{0.0, -0.0, 0.0};
    const std::vector<InfluenceRun> layout{{3, 1}};
    const BlendIndexListing none = formatBlendIndexListing(indices, layout, 3, AddressSpan{0, 3}, &zero, &layout);
    QCOMPARE(none.text, QStringLiteral("0:\n1:\n2:\n"));
    // With nothing listed the minimum and maximum keep the values they started from, and the count
    // is still maximum plus one: -100000 + 1 = -99999. Code that reads these numbers must expect
    // them.
    QVERIFY(none.digest.endsWith(QStringLiteral("min value: 100000 | max value: -100000\n"
                                                "possible bone count: -99999\nbone ID list: \n")));

    // A weight array shorter than its layout lists what it has.
    const std::vector<std::int32_t> two{4, 6};
    const BlendIndexListing shortArray = formatBlendIndexListing(two, {{3, 1}}, 3, AddressSpan{0, 2});
    QCOMPARE(shortArray.text, QStringLiteral("0:  4\n1:  6\n2:\n"));
}

// Ten IDs go on a line. Twenty fill exactly two lines and must not add an empty third one, and an
// empty list gives no text at all.
void TestInspect::boneIdList_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << 0 << QString();
    QTest::newRow("one") << 1 << QStringLiteral("0\n");
    QTest::newRow("ten: one line") << 10 << QStringLiteral("0 1 2 3 4 5 6 7 8 9\n");
    QTest::newRow("eleven: two lines") << 11 << QStringLiteral("0 1 2 3 4 5 6 7 8 9\n10\n");
    QTest::newRow("twenty: no empty line") << 20
                                           << QStringLiteral("0 1 2 3 4 5 6 7 8 9\n10 11 12 13 14 15 16 17 18 19\n");
}

// Checks the list formatter by itself and again as the end of a blend index digest.
void TestInspect::boneIdList()
{
    QFETCH(int, entries);
    QFETCH(QString, expected);
    std::vector<std::int32_t> ids;
    for (int i = 0; i < entries; ++i)
        ids.push_back(i);
    QCOMPARE(formatBoneIdList(ids), expected);

    // Through the print: repeated indices are listed once, in ascending order.
    std::vector<std::int32_t> indices;
    // Counts down and adds each index twice, so the expected text needs both sorting and the
    // removal of repeats. For 11 entries that is 22 indices, two for each vertex.
    for (int i = entries - 1; i >= 0; --i) {
        indices.push_back(i);
        indices.push_back(i);
    }
    const BlendIndexListing l =
        formatBlendIndexListing(indices, {{entries, 2}}, entries, AddressSpan{0, 2 * entries});
    QVERIFY(l.digest.endsWith(QStringLiteral("bone ID list: \n") + expected));
}

// ---- polygon print and dump ------------------------------------------------------

void TestInspect::polygonPrint()
{
    Sample s;
    makeSample(s);
    const PrintResult r = printStored(s.list, PrintAttribute::PolygonIndices);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.listing, QStringLiteral("0:  0  1  2\n"
                                       "1:  4  4  7  -> error\n"
                                       "2:  2  3  0\n"));
    // Nine 2-byte indices end at 0x100 + 0x12 = 0x112. The theoretical vertex count is the highest
    // index plus one, 7 + 1 = 8, although the sample has just 3 vertices.
    QCOMPARE(r.digest, QStringLiteral("9 polygon vertex indices read.\n"
                                      "start address: 0x100\n"
                                      "end address: 0x112\n"
                                      "3 polygons decoded.\n"
                                      "min value: 0 | max value: 7\n"
                                      "theoretical vertex count: 8\n"));
    QCOMPARE(r.theoreticalVertexCount, std::int64_t(8));
}

// A strip of 100 indices gives 98 triangles, one for each index from the third on.
void TestInspect::polygonPrintOfStrip()
{
    ByteFixture f;
    f.at(0x20);
    for (int i = 0; i < 100; ++i)
        f.u16({i});
    ParameterList list;
    list.setSharedSource(f.path());
    MeshParamSet mesh;
    PolygonParamSet strip;
    strip.PolygonVertexIndexCount = 100;
    strip.Encoding = PolygonEncoding::TriangleStrip;
    strip.Address = 0x20;
    strip.DataType = IndexType::UINT16;
    mesh.PolygonParamSets.push_back(strip);
    computeDerivedCounts(mesh);
    list.MeshParamSets.push_back(mesh);
    const PrintResult r = printStored(list, PrintAttribute::PolygonIndices);
    QVERIFY2(r.ok, qPrintable(r.message));
    // Every second triangle swaps its first two indices to keep the winding: 1 2 3 is listed as 2
    // 1 3. The indices are padded to the same width as the line number, here two digits for 98
    // polygons.
    QCOMPARE(linesFrom(r.listing, 0, 2), QStringLiteral(" 0:   0   1   2\n 1:   2   1   3"));
    // Triangle 97 is odd, so 97 98 99 appears as 98 97 99. The second line asked for is the empty
    // one after the last newline.
    QCOMPARE(linesFrom(r.listing, 97, 2), QStringLiteral("97:  98  97  99\n"));
    // The 100 indices of 2 bytes take 0xC8 bytes, so the end is 0x20 + 0xC8 = 0xE8.
    QCOMPARE(r.digest, QStringLiteral("100 polygon vertex indices read.\n"
                                      "start address: 0x20\n"
                                      "end address: 0xE8\n"
                                      "98 polygons decoded.\n"
                                      "min value: 0 | max value: 99\n"
                                      "theoretical vertex count: 100\n"));
    QCOMPARE(r.theoreticalVertexCount, std::int64_t(100));
}

// With no polygon sets in an implicit mesh, the indices are made from the vertex count: 6 vertices
// give triangles 0 1 2 and 3 4 5.
void TestInspect::polygonPrintOfImplicitMesh()
{
    ByteFixture f;
    f.at(0).u8({0});
    ParameterList list;
    list.setSharedSource(f.path());
    MeshParamSet mesh;
    mesh.IsImplicit = true;
    // Set directly because this mesh has no vertex sets from which a count could be added up.
    mesh.VertexCount = 6;
    computeDerivedCounts(mesh);
    list.MeshParamSets.push_back(mesh);
    const PrintResult r = printStored(list, PrintAttribute::PolygonIndices);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.listing, QStringLiteral("0:  0  1  2\n1:  3  4  5\n"));
    // Generated indices come with no address lines.
    QCOMPARE(r.digest, QStringLiteral("6 polygon vertex indices generated.\n"
                                      "2 polygons decoded.\n"
                                      "min value: 0 | max value: 5\n"
                                      "theoretical vertex count: 6\n"));
}

void TestInspect::implicitPolygonSetPrintAndDump()
{
    // An implicit polygon set indexes consecutive vertices of the mesh; the
    // print context keeps the mesh's vertex count that bounds it.
    Sample s;
    writeSampleBytes(s.file);
    s.list.setSharedSource(s.file.path());
    MeshParamSet mesh = sampleMesh(true);
    PolygonParamSet implicit;
    implicit.IsImplicit = true;
    implicit.PolygonVertexIndexCount = 3;
    implicit.Encoding = PolygonEncoding::Triangle;
    // Replaces the sample's own set. The new one has an index count and an encoding but no
    // address, as its indices are not read.
    mesh.PolygonParamSets = {implicit};
    computeDerivedCounts(mesh);
    s.list.MeshParamSets.push_back(mesh);

    const PrintResult r = printStored(s.list, PrintAttribute::PolygonIndices);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.listing, QStringLiteral("0:  0  1  2\n"));

    // The dump needs a context of its own, because printStored does not hand out the one it built.
    std::optional<ParameterList> context = printContextFromStoredMesh(s.list, 0, PrintAttribute::PolygonIndices);
    QVERIFY(context);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("indices.bin"));
    CMeshExtractor engine;
    QString message;
    QCOMPARE(dumpPolygonIndices(engine, *context, path, message), DumpOutcome::Saved);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Three indices of 4 bytes each.
    QCOMPARE(bytes.size(), 12);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(qFromLittleEndian<std::int32_t>(bytes.constData() + 4 * i), i);

    // More consecutive vertices than the mesh has are still refused.
    s.list.MeshParamSets[0].PolygonParamSets[0].PolygonVertexIndexCount = 6;
    computeDerivedCounts(s.list.MeshParamSets[0]);
    const PrintResult tooMany = printStored(s.list, PrintAttribute::PolygonIndices);
    QVERIFY(!tooMany.ok);
    QCOMPARE(tooMany.message, QStringLiteral("Error occured while checking params:\nInvalid polygon vertex index count!"));
}

// Calls the formatter with hand-made decoded indices. A polygon ends at a negative entry, whose
// complement is its last vertex, so polygons of different sizes can follow one another in one
// array.
void TestInspect::polygonListingMarks()
{
    // An n-gon of 20 vertices naming vertex 3 twice, a quad, and indices after
    // the last end mark (listed as one more line).
    std::vector<std::int32_t> indices;
    for (int i = 0; i < 19; ++i)
        indices.push_back(i);
    // ~3 is -4. It closes the first polygon with vertex 3, which is already in it, so the line
    // gets the error mark at its end.
    indices.push_back(~3);
    for (int i : {20, 21, 22})
        indices.push_back(i);
    indices.push_back(~23);
    indices.push_back(30);
    indices.push_back(31);
    const PolygonListing l =
        formatPolygonListing(indices, static_cast<int>(indices.size()), 2, PolygonIndexCounts{26, 0}, AddressSpan{});
    const QStringList lines = l.text.split(QLatin1Char('\n'));
    // Three lines and the empty text after the last newline. The third line holds the open rest 30
    // 31 and is not part of the polygon count of 2 passed in.
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].startsWith(QStringLiteral("0:  0  1  2")));
    QVERIFY(lines[0].endsWith(QStringLiteral("  18  3  -> error")));
    // The number width comes from the polygon count of 2, so it is 1, and indices with two digits
    // simply take more room.
    QCOMPARE(lines[1], QStringLiteral("1:  20  21  22  23"));
    QCOMPARE(lines[2], QStringLiteral("2:  30  31"));
    QCOMPARE(l.minValue, std::int64_t(0));
    QCOMPARE(l.maxValue, std::int64_t(31));
    // The unfinished rest counts for the bounds too: the maximum is 31, which gives 31 + 1 = 32.
    QCOMPARE(l.theoreticalVertexCount, std::int64_t(32));
    // Nothing was read from a file: no address lines.
    QCOMPARE(l.digest, QStringLiteral("26 polygon vertex indices read.\n2 polygons decoded.\n"
                                      "min value: 0 | max value: 31\ntheoretical vertex count: 32\n"));
    // Only the first indexCount entries count.
    const PolygonListing first = formatPolygonListing(indices, 0, 0, PolygonIndexCounts{}, AddressSpan{});
    QVERIFY(first.text.isEmpty());
    // With no index the count is 0.
    QCOMPARE(first.theoreticalVertexCount, std::int64_t(0));
}

// The dump holds the decoded indices as 32-bit little-endian numbers whatever their type in the
// source: nine UINT16 values, 18 bytes, become 36.
void TestInspect::dumpWritesDecodedIndices()
{
    Sample s;
    makeSample(s);
    std::optional<ParameterList> context = printContextFromStoredMesh(s.list, 0, PrintAttribute::PolygonIndices);
    QVERIFY(context);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("indices.bin"));
    CMeshExtractor engine;
    QString message;
    QCOMPARE(dumpPolygonIndices(engine, *context, path, message), DumpOutcome::Saved);
    QCOMPARE(message, QStringLiteral("Dump saved."));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.size(), 36);
    // Plain indices in polygon order: the last index of a triangle is written as it is and not as
    // a complement.
    const std::int32_t expected[] = {0, 1, 2, 4, 4, 7, 2, 3, 0};
    for (int i = 0; i < 9; ++i)
        QCOMPARE(qFromLittleEndian<std::int32_t>(bytes.constData() + 4 * i), expected[i]);
}

// Covers the two ways to fail, a refused check and a file that cannot be created, and checks that
// a file already at the target path survives the first.
void TestInspect::dumpFailures()
{
    Sample s;
    makeSample(s);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.bin"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("keep");
    }
    // Opens the file again at each call, so it sees what is on disk at that moment.
    auto oldFileKept = [&] {
        QFile old(path);
        return old.open(QIODevice::ReadOnly) && old.readAll() == QByteArray("keep");
    };

    // The check refuses the context: nothing is written.
    ParameterList broken = s.list;
    // 0x118 + 18 = 0x12A, beyond the file size of 0x120.
    broken.MeshParamSets[0].PolygonParamSets[0].Address = 0x118;  // 18 bytes from there pass the end
    std::optional<ParameterList> context = printContextFromStoredMesh(broken, 0, PrintAttribute::PolygonIndices);
    QVERIFY(context);
    CMeshExtractor engine;
    QString message;
    QCOMPARE(dumpPolygonIndices(engine, *context, path, message), DumpOutcome::CheckFailed);
    QCOMPARE(message, QStringLiteral("Error occured while checking params:\n"
                                     "File too small for required size of polygon vertex index data!"));
    QVERIFY(oldFileKept());

    // The file cannot be written (its name is a folder).
    context = printContextFromStoredMesh(s.list, 0, PrintAttribute::PolygonIndices);
    QCOMPARE(dumpPolygonIndices(engine, *context, dir.path(), message), DumpOutcome::WriteFailed);
    // The part after the path is the system's own error text, so these two messages depend on the
    // platform's wording.
    QCOMPARE(message, QStringLiteral("Failed to save dump!\ncannot create %1: Is a directory").arg(dir.path()));
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/x.bin"));
    QCOMPARE(dumpPolygonIndices(engine, *context, missing, message), DumpOutcome::WriteFailed);
    QCOMPARE(message, QStringLiteral("Failed to save dump!\ncannot create %1: No such file or directory").arg(missing));
    QVERIFY(oldFileKept());
}

// ---- refusals and contexts ---------------------------------------------------------

void TestInspect::refusedPrints_data()
{
    QTest::addColumn<PrintAttribute>("attribute");
    QTest::addColumn<int>("breakage");
    QTest::addColumn<int>("uvSet");
    QTest::addColumn<bool>("showUV");
    QTest::addColumn<QString>("message");
    const QString prefix = QStringLiteral("Error occured while checking params");
    // breakage: 0 none, 1 position stride past the file, 2 UV set 1 stride short,
    // 3 normals switched off, 4 polygon n-gon of UINT16, 5 no mesh, 6 missing file
    QTest::newRow("position run past the end") << PrintAttribute::Positions << 1 << 0 << false
                                               << prefix + QStringLiteral(":\nInvalid vertex count for position!");
    // Two floats need 8 bytes, so a stride of 4 is too short. The option showUVPart only decides
    // whether the message names the UV set.
    QTest::newRow("texcoord stride, uv part hidden") << PrintAttribute::Texcoords << 2 << 1 << false
                                                     << prefix + QStringLiteral(":\nInvalid texcoord stride!");
    QTest::newRow("texcoord stride, uv part shown") << PrintAttribute::Texcoords << 2 << 1 << true
                                                    << prefix + QStringLiteral(", uv 1:\nInvalid texcoord stride!");
    QTest::newRow("attribute off") << PrintAttribute::Normals << 3 << 0 << false
                                   << QStringLiteral("Attribute is disabled!");
    // The sample has UV sets 0 and 1, so 2 is the first number out of range.
    QTest::newRow("uv set out of range") << PrintAttribute::Texcoords << 0 << 2 << false
                                         << QStringLiteral("Selected channel is not available!");
    QTest::newRow("negative uv set") << PrintAttribute::Texcoords << 0 << -1 << false
                                     << QStringLiteral("Selected channel is not available!");
    // An n-gon list needs negative entries to end its polygons. The sample's small UINT16 indices
    // contain none, so no polygon is ever closed.
    QTest::newRow("corrupt polygons") << PrintAttribute::PolygonIndices << 4 << 0 << false
                                      << prefix + QStringLiteral(":\nThe polygon data is corrupted!");
    QTest::newRow("no mesh") << PrintAttribute::Colors << 5 << 0 << false << QStringLiteral("No mesh param in list!");
    QTest::newRow("source missing") << PrintAttribute::Positions << 6 << 0 << false
                                    << prefix + QStringLiteral(":\nSource data file is not found!");
}

// Damages one thing in the stored list, then builds the context from it, so the fault travels the
// same way as in a real print.
void TestInspect::refusedPrints()
{
    QFETCH(PrintAttribute, attribute);
    QFETCH(int, breakage);
    QFETCH(int, uvSet);
    QFETCH(bool, showUV);
    QFETCH(QString, message);
    Sample s;
    makeSample(s);
    // References into the list's vectors. They stay valid because the switch changes fields and
    // never the number of meshes or sets.
    MeshParamSet &mesh = s.list.MeshParamSets[0];
    VertexParamSet &set = mesh.VertexParamSets[0];
    switch (breakage) {
    case 1: set.PositionRec->Stride = 0x100; break;
    case 2: set.TexcoordRecs[1].Stride = 4; break;
    case 3: mesh.HasNormal = false; break;
    case 4:
        mesh.PolygonParamSets[0].Encoding = PolygonEncoding::FbxNgon;
        // The derived counts depend on the encoding and must follow the change.
        computeDerivedCounts(mesh);
        break;
    case 6: s.list.setSharedSource(s.file.folder() + QStringLiteral("/missing.bin")); break;
    default: break;
    }
    std::optional<ParameterList> context = printContextFromStoredMesh(s.list, 0, attribute);
    // Building the context succeeds even for damaged data; the refusal is left to runPrint.
    QVERIFY(context);
    // The mesh is removed from the finished context, since without a mesh in the list no context
    // would have been made.
    if (breakage == 5)
        context->MeshParamSets.clear();
    PrintOptions options;
    options.uvSet = uvSet;
    options.showUVPart = showUV;
    CMeshExtractor engine;
    const PrintResult r = runPrint(engine, *context, attribute, options);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, message);
    // A refused print leaves both texts empty, so a caller cannot show part of a result.
    QVERIFY(r.listing.isEmpty());
    QVERIFY(r.digest.isEmpty());
}

// An empty message means that the set may be printed. The position row drops its record and still
// passes, so this test does not cover positions.
void TestInspect::storedSetPreconditions_data()
{
    QTest::addColumn<PrintAttribute>("attribute");
    QTest::addColumn<int>("drop");  // 0 nothing, 1 the attribute's record, 2 the weights
    QTest::addColumn<bool>("hide");
    QTest::addColumn<int>("uvSet");
    QTest::addColumn<QString>("message");
    QTest::newRow("positions need nothing") << PrintAttribute::Positions << 1 << false << 0 << QString();
    QTest::newRow("normal") << PrintAttribute::Normals << 1 << false << 0
                            << QStringLiteral("No normal record in vertex param sets!");
    QTest::newRow("tangent") << PrintAttribute::Tangents << 1 << false << 0
                             << QStringLiteral("No tangent record in vertex param sets!");
    QTest::newRow("binormal") << PrintAttribute::Binormals << 1 << false << 0
                              << QStringLiteral("No binormal record in vertex param sets!");
    QTest::newRow("texcoord") << PrintAttribute::Texcoords << 1 << false << 0
                              << QStringLiteral("No texcoord record in vertex param sets!");
    QTest::newRow("uv set present") << PrintAttribute::Texcoords << 0 << false << 1 << QString();
    // Two UV records allow the numbers 0 and 1. With no record at all the message is the one about
    // the missing texcoord record instead.
    QTest::newRow("uv set absent") << PrintAttribute::Texcoords << 0 << false << 2
                                   << QStringLiteral("Selected channel is not available!");
    QTest::newRow("color") << PrintAttribute::Colors << 1 << false << 0
                           << QStringLiteral("No color record in vertex param sets!");
    QTest::newRow("blend weight") << PrintAttribute::BlendWeights << 1 << false << 0
                                  << QStringLiteral("No blend weight record in vertex param sets!");
    QTest::newRow("blend index") << PrintAttribute::BlendIndices << 1 << false << 0
                                 << QStringLiteral("No blend index record in vertex param sets!");
    QTest::newRow("indices without weights, shown") << PrintAttribute::BlendIndices << 2 << false << 0 << QString();
    // Weights matter for an index print only when weightless indices are to be hidden; the row
    // before shows the same set accepted without hiding.
    QTest::newRow("indices without weights, hidden") << PrintAttribute::BlendIndices << 2 << true << 0
                                                     << QStringLiteral("No blend weight record in vertex param sets!");
}

// Starts from a complete set for each row and removes just what the row names, so the message can
// come from one cause.
void TestInspect::storedSetPreconditions()
{
    QFETCH(PrintAttribute, attribute);
    QFETCH(int, drop);
    QFETCH(bool, hide);
    QFETCH(int, uvSet);
    QFETCH(QString, message);
    VertexParamSet set = sampleVertexSet();
    if (drop == 1) {
        switch (attribute) {
        case PrintAttribute::Positions: set.PositionRec.reset(); break;
        case PrintAttribute::Normals: set.NormalRec.reset(); break;
        case PrintAttribute::Tangents: set.TangentRec.reset(); break;
        case PrintAttribute::Binormals: set.BinormalRec.reset(); break;
        case PrintAttribute::Texcoords: set.TexcoordRecs.clear(); break;
        case PrintAttribute::Colors: set.ColorRec.reset(); break;
        case PrintAttribute::BlendWeights: set.BlendWeightRec.reset(); break;
        case PrintAttribute::BlendIndices: set.BlendIndexRec.reset(); break;
        // Polygon indices do not come from a vertex set, so there is no record to drop.
        case PrintAttribute::PolygonIndices: break;
        }
    } else if (drop == 2) {
        set.BlendWeightRec.reset();
    }
    PrintOptions options;
    options.uvSet = uvSet;
    options.hideWeightlessIndices = hide;
    QCOMPARE(storedVertexSetPrecondition(set, attribute, options), message);

    // Implicit weights of one bone count as weights.
    VertexParamSet implicit = sampleVertexSet();
    implicit.BlendWeightRec.reset();
    implicit.HasImplicitWeight = true;
    // With one bone for each vertex the implicit weight is simply 1, so neither a weight print nor
    // hiding needs a stored record.
    implicit.PerVertexBoneCount = 1;
    options.hideWeightlessIndices = true;
    QVERIFY(storedVertexSetPrecondition(implicit, PrintAttribute::BlendWeights, options).isEmpty());
    QVERIFY(storedVertexSetPrecondition(implicit, PrintAttribute::BlendIndices, options).isEmpty());
}

// Builds a list with more in it than a single print needs, then checks for several attributes what
// is kept and what is left out. Extra content in a context could make the parameter check refuse a
// print over data it never uses.
void TestInspect::printContextHoldsOnlyWhatThePrintReads()
{
    ParameterList list;
    list.setIsMultiSource(true);
    list.setIsBigEndian(true);
    // Each name carries its slot number, so a path in the context shows which slot it came from.
    // No such files exist, and building a context does not need them.
    for (int k = 0; k < kSourceCount; ++k)
        list.setSourceFile(static_cast<SourceKind>(k), QStringLiteral("file%1").arg(k));
    list.Materials.emplace_back();
    list.BoneNodeList.emplace_back(BoneNode{});
    MeshParamSet mesh = sampleMesh(true);
    mesh.HasMaterialGroups = true;
    // Gives the polygon set material data, so that there is something to strip in the polygon
    // context below.
    mesh.PolygonParamSets[0].MaterialGroupInfoType = MaterialGroupInfoType::ByPolygonRange;
    mesh.PolygonParamSets[0].PolygonRange = {3};
    mesh.PolygonParamSets[0].MaterialIDs = {0};
    mesh.Translation = {1, 2, 3};
    mesh.InvertAxis = InvertAxis::Y;
    // An empty mesh comes first. Index 1 must therefore really select the second mesh, and 2 is
    // the first index out of range.
    list.MeshParamSets.push_back(MeshParamSet{});
    list.MeshParamSets.push_back(mesh);

    QVERIFY(!printContextFromStoredMesh(list, 2, PrintAttribute::Normals));
    QVERIFY(!printContextFromStoredMesh(list, -1, PrintAttribute::Normals));

    const std::optional<ParameterList> normals = printContextFromStoredMesh(list, 1, PrintAttribute::Normals);
    QVERIFY(normals);
    QVERIFY(normals->IsBigEndian && normals->IsMultiSource);
    QVERIFY(normals->Materials.empty() && normals->BoneNodeList.empty());
    // Exactly one path may be filled: isEmpty() has to be false for the normal slot and true for
    // the others.
    for (int k = 0; k < kSourceCount; ++k)
        QCOMPARE(normals->SourceFiles[k].isEmpty(), k != slotIndex(SourceSlot::Normal));
    QCOMPARE(normals->MeshParamSets.size(), std::size_t(1));
    const MeshParamSet &n = normals->MeshParamSets[0];
    // Without polygon sets the context's mesh is marked implicit, although the stored mesh is not.
    QVERIFY(n.IsImplicit && n.PolygonParamSets.empty() && !n.HasMaterialGroups);
    QVERIFY(n.HasNormal && !n.HasTangent && !n.HasTexcoord && !n.HasColor && !n.HasSkinningInfo);
    QVERIFY(n.VertexParamSets[0].NormalRec && !n.VertexParamSets[0].PositionRec &&
            !n.VertexParamSets[0].BlendIndexRec);
    // Count, axis and translation are carried over, because they belong to the mesh and not to a
    // dropped attribute.
    QCOMPARE(n.VertexCount, 3);
    QCOMPARE(n.InvertAxis, InvertAxis::Y);
    QCOMPARE(n.Translation, (Vec3{1, 2, 3}));

    // Both blend files: the check of a skinned mesh measures both.
    const std::optional<ParameterList> indices = printContextFromStoredMesh(list, 1, PrintAttribute::BlendIndices);
    QVERIFY(indices);
    QCOMPARE(indices->sourceFile(SourceSlot::BlendIndex), QStringLiteral("file8"));
    QCOMPARE(indices->sourceFile(SourceSlot::BlendWeight), QStringLiteral("file7"));
    QVERIFY(indices->sourceFile(SourceSlot::Position).isEmpty());
    // Only the weight record is dropped here; the path of the weight file stays. With hiding
    // switched on the record is kept too, as the check below shows.
    QVERIFY(!indices->MeshParamSets[0].VertexParamSets[0].BlendWeightRec);
    PrintOptions hide;
    hide.hideWeightlessIndices = true;
    QVERIFY(printContextFromStoredMesh(list, 1, PrintAttribute::BlendIndices, hide)
                ->MeshParamSets[0]
                .VertexParamSets[0]
                .BlendWeightRec);

    // Texcoords: every UV set, with its labels.
    const std::optional<ParameterList> uv = printContextFromStoredMesh(list, 1, PrintAttribute::Texcoords);
    QCOMPARE(uv->MeshParamSets[0].UVSetCount, 2);
    QCOMPARE(uv->MeshParamSets[0].UVSetLabels, (QStringList{QStringLiteral("UV0"), QStringLiteral("UV1")}));
    QCOMPARE(uv->MeshParamSets[0].VertexParamSets[0].TexcoordRecs.size(), std::size_t(2));

    // Polygons: the polygon sets without their material groups, no vertex data.
    const std::optional<ParameterList> polygons = printContextFromStoredMesh(list, 1, PrintAttribute::PolygonIndices);
    QVERIFY(polygons);
    QCOMPARE(polygons->sourceFile(SourceSlot::PolygonVertexIndex), QStringLiteral("file0"));
    QVERIFY(polygons->sourceFile(SourceSlot::Position).isEmpty());
    const MeshParamSet &p = polygons->MeshParamSets[0];
    QVERIFY(p.VertexParamSets.empty() && !p.HasMaterialGroups && !p.IsImplicit && !p.HasSkinningInfo);
    QCOMPARE(p.PolygonParamSets.size(), std::size_t(1));
    QCOMPARE(p.PolygonParamSets[0].MaterialGroupInfoType, MaterialGroupInfoType::None);
    // The ranges and material IDs go together with the type set to None, so no part of the
    // grouping is left without the rest.
    QVERIFY(p.PolygonParamSets[0].PolygonRange.empty() && p.PolygonParamSets[0].MaterialIDs.empty());
    QCOMPARE(p.PolygonParamSets[0].PolygonVertexIndexCount, 9);
}

// ---- locale and speed ----------------------------------------------------------

namespace {

// A comma-decimal C locale: an installed one, or one built into `dir` (and
// found through LOCPATH) when the system has none.
bool selectCommaLocale(QTemporaryDir &dir)
{
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE", "fr_FR"})
        if (std::setlocale(LC_ALL, name))
            return true;
    const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
    if (localedef.isEmpty() || !dir.isValid())
        return false;
    QProcess process;
    // An output name with a slash makes localedef write to that folder instead of the system's
    // locale archive, so no special rights are needed.
    process.start(localedef, {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                              QStringLiteral("UTF-8"), dir.filePath(QStringLiteral("de_DE.UTF-8"))});
    // Success is judged by the folder that should now exist, not by the exit code. The wait ends
    // after 60 seconds.
    if (!process.waitForFinished(60000) || !QDir(dir.filePath(QStringLiteral("de_DE.UTF-8"))).exists())
        return false;
    // Must be set before the next setlocale call, which searches this path for the new locale.
    qputenv("LOCPATH", QFile::encodeName(dir.path()));
    return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

}  // namespace

// Prints the same sample before and after switching both the C locale and Qt's default locale to a
// decimal comma, and expects the same text.
void TestInspect::localeChangesNoByte()
{
    Sample s;
    makeSample(s);
    const PrintResult positions = printStored(s.list, PrintAttribute::Positions);
    const PrintResult weights = printStored(s.list, PrintAttribute::BlendWeights);
    const PrintResult polygons = printStored(s.list, PrintAttribute::PolygonIndices);
    QVERIFY(positions.ok && weights.ok && polygons.ok);

    QTemporaryDir dir;
    const bool commaLocale = selectCommaLocale(dir);
    if (commaLocale) {
        char buffer[32];
        // Proves that the switch took effect; otherwise the comparisons below could pass without
        // testing anything.
        std::snprintf(buffer, sizeof buffer, "%f", 1.5);
        QCOMPARE(QByteArray(buffer), QByteArray("1,500000"));  // the locale is in force
    }
    // A default-constructed QLocale is a copy of the current default, so it has to be taken before
    // the next line replaces it.
    const QLocale oldDefault;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const PrintResult positions2 = printStored(s.list, PrintAttribute::Positions);
    const PrintResult weights2 = printStored(s.list, PrintAttribute::BlendWeights);
    const PrintResult polygons2 = printStored(s.list, PrintAttribute::PolygonIndices);
    // Everything is restored before the comparisons, because a failed QCOMPARE leaves the function
    // at once and later tests would run with the comma.
    QLocale::setDefault(oldDefault);
    std::setlocale(LC_ALL, "C");
    qunsetenv("LOCPATH");

    QCOMPARE(positions2.listing, positions.listing);
    QCOMPARE(positions2.digest, positions.digest);
    QCOMPARE(weights2.listing, weights.listing);
    QCOMPARE(polygons2.listing, polygons.listing);
    QCOMPARE(polygons2.digest, polygons.digest);
    // Comes last, so the comparisons with the changed Qt locale have already run when the test is
    // marked as skipped.
    if (!commaLocale)
        QSKIP("no comma-decimal C locale available; only the Qt default locale was changed");
}

void TestInspect::streamedPrintsMatch_data()
{
    QTest::addColumn<PrintAttribute>("attribute");
    QTest::addColumn<bool>("hideWeightless");
    QTest::newRow("positions") << PrintAttribute::Positions << false;
    QTest::newRow("normals") << PrintAttribute::Normals << false;
    QTest::newRow("tangents") << PrintAttribute::Tangents << false;
    QTest::newRow("binormals") << PrintAttribute::Binormals << false;
    QTest::newRow("texcoords") << PrintAttribute::Texcoords << false;
    QTest::newRow("colors") << PrintAttribute::Colors << false;
    QTest::newRow("blend weights") << PrintAttribute::BlendWeights << false;
    QTest::newRow("blend indices") << PrintAttribute::BlendIndices << false;
    QTest::newRow("blend indices, weightless hidden") << PrintAttribute::BlendIndices << true;
    QTest::newRow("polygon indices") << PrintAttribute::PolygonIndices << false;
}

// The same attribute is printed twice, once collected and once through a sink, each time from a
// fresh context.
void TestInspect::streamedPrintsMatch()
{
    // Every print streamed to a sink gives the listing the window gets, byte
    // for byte, and the same digest; its result holds no listing of its own.
    QFETCH(PrintAttribute, attribute);
    QFETCH(bool, hideWeightless);
    Sample s;
    makeSample(s);
    PrintOptions options;
    options.hideWeightlessIndices = hideWeightless;
    const PrintResult whole = printStored(s.list, attribute, options);
    QVERIFY(whole.ok);
    QVERIFY(!whole.listing.isEmpty());

    // The options are needed here as well: with hiding on, they make the context keep the weight
    // record.
    std::optional<ParameterList> context = printContextFromStoredMesh(s.list, 0, attribute, options);
    QVERIFY(context);
    std::string streamed;
    int chunks = 0;
    const ListingSink sink = [&](std::string_view chunk) {
        streamed.append(chunk.data(), chunk.size());
        ++chunks;
    };
    CMeshExtractor engine;
    const PrintResult result = runPrint(engine, *context, attribute, options, &sink);
    QVERIFY(result.ok);
    QVERIFY(result.listing.isEmpty());
    // These listings are far smaller than a chunk, so the whole text arrives in one call.
    QCOMPARE(chunks, 1);
    QCOMPARE(QString::fromStdString(streamed), whole.listing);
    QCOMPARE(result.digest, whole.digest);
    QCOMPARE(result.theoreticalVertexCount, whole.theoreticalVertexCount);
}

void TestInspect::largeListingsStreamInChunks()
{
    // Listings of several chunks: the chunks come in order, none much larger
    // than a chunk, and together they are the collected listing; a device sink
    // writes the same bytes.
    constexpr int kCount = 120000;
    std::vector<double> xyz(3 * static_cast<std::size_t>(kCount));
    // Values run from -123.456789 to 123.456789 in a cycle of 2001, which gives lines of different
    // lengths.
    for (std::size_t i = 0; i < xyz.size(); ++i)
        xyz[i] = (static_cast<double>(i % 2001) - 1000.0) * 0.123456789;
    std::vector<std::int32_t> indices;
    for (int t = 0; t < kCount; ++t) {
        indices.push_back(t);
        indices.push_back(t + 1);
        // For t = 7 the polygon is 7 8 7 and gets the error mark; for t = 8 it is 8 9 10. Marked
        // and plain lines are thus mixed across the chunk borders.
        indices.push_back(t % 7 == 0 ? ~t : ~(t + 2));  // every seventh names a vertex twice
    }
    std::vector<std::size_t> sizes;
    std::string streamed;
    const ListingSink sink = [&](std::string_view chunk) {
        sizes.push_back(chunk.size());
        streamed.append(chunk.data(), chunk.size());
    };

    const Listing whole = formatPositionListing(xyz, kCount, AddressSpan{0, 12 * kCount}, nullptr);
    const Listing part = formatPositionListing(xyz, kCount, AddressSpan{0, 12 * kCount}, nullptr, nullptr, &sink);
    QVERIFY(part.text.isEmpty());
    QCOMPARE(part.digest, whole.digest);
    QVERIFY(sizes.size() >= 4);
    // The 256 extra bytes leave room for the line that takes a chunk past its limit.
    for (const std::size_t size : sizes)
        QVERIFY(size <= kListingChunkBytes + 256);
    QVERIFY(QString::fromStdString(streamed) == whole.text);

    // The same sink serves the polygon run, so what it collected must be cleared first.
    sizes.clear();
    streamed.clear();
    const PolygonListing polygons =
        formatPolygonListing(indices, static_cast<int>(indices.size()), kCount, PolygonIndexCounts{3 * kCount, 0},
                             AddressSpan{0, 6 * kCount});
    const PolygonListing streamedPolygons =
        formatPolygonListing(indices, static_cast<int>(indices.size()), kCount, PolygonIndexCounts{3 * kCount, 0},
                             AddressSpan{0, 6 * kCount}, nullptr, &sink);
    QVERIFY(sizes.size() >= 2);
    QVERIFY(QString::fromStdString(streamed) == polygons.text);
    QCOMPARE(streamedPolygons.digest, polygons.digest);
    QCOMPARE(streamedPolygons.theoreticalVertexCount, polygons.theoreticalVertexCount);

    QBuffer device;
    QVERIFY(device.open(QIODevice::WriteOnly));
    // The sink writes to this device, so the buffer must stay open and alive until the print is
    // done.
    const ListingSink toDevice = deviceListingSink(device);
    formatPositionListing(xyz, kCount, AddressSpan{0, 12 * kCount}, nullptr, nullptr, &toDevice);
    QVERIFY(QString::fromUtf8(device.data()) == whole.text);
}

// Measures one million lines and checks the first and last against printf, so a faster formatter
// cannot pass with wrong text.
void TestInspect::largeListingIsFast()
{
    constexpr int kCount = 1000000;
    std::vector<double> xyz(3 * static_cast<std::size_t>(kCount));
    for (std::size_t i = 0; i < xyz.size(); ++i)
        xyz[i] = (static_cast<double>(i % 2001) - 1000.0) * 0.123456789;
    QElapsedTimer timer;
    // Started after the values are filled in, so just the formatting is timed.
    timer.start();
    const Listing l = formatPositionListing(xyz, kCount, AddressSpan{0, 12 * kCount}, nullptr);
    const qint64 ms = timer.elapsed();
    qInfo("listing of %d positions: %lld ms, %d characters", kCount, static_cast<long long>(ms),
          static_cast<int>(l.text.size()));
    QVERIFY(!l.truncated);
    char first[128];
    std::snprintf(first, sizeof first, "%7d:  %f  %f  %f\n", 0, xyz[0], xyz[1], xyz[2]);
    QVERIFY(l.text.startsWith(QString::fromLatin1(first)));
    // The last vertex starts at 3 * 999999 = 2999997 in the flat array. The cast comes before the
    // multiplication, so it is done in size_t.
    const std::size_t last = 3 * static_cast<std::size_t>(kCount - 1);
    char lastLine[128];
    std::snprintf(lastLine, sizeof lastLine, "%7d:  %f  %f  %f\n", kCount - 1, xyz[last], xyz[last + 1], xyz[last + 2]);
    QVERIFY(l.text.endsWith(QString::fromLatin1(lastLine)));
    QCOMPARE(l.text.count(QLatin1Char('\n')), kCount);
    // A wide limit of 20 seconds: it catches a listing that has become many times slower and
    // leaves room for slow machines.
    QVERIFY2(ms < 20000, "far too slow");
}

// Runs the tests with a core application object and no window system, so they also work without a
// display.
QTEST_GUILESS_MAIN(TestInspect)
#include "test_prints.moc"
