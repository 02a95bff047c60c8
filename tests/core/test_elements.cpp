// Element types and value conversion: type lists and widths, packed layouts,
// normalisation per attribute kind, half-floats, byte order, unit divisor,
// texture coordinate unit factors and the raw readers.
#include "extract/element_types.h"
#include "extract/mesh_extractor.h"
#include "extract/source_file.h"
#include "fixtures/byte_fixture.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

// Feeds literal values and fixture-built bytes to the element conversion functions and to
// CMeshExtractor's strided reader, and compares the results exactly, often bit by bit. QtTest
// pairs a slot such as conversions with conversions_data: the data slot declares columns and rows,
// and the test slot then runs once per row, fetching the columns by name. File tests write their
// bytes with ByteFixture, open them with SourceFile, and check the returned flag, the buffer and
// the file position together. Buffers are pre-filled with marker values so that stray or missing
// writes show. Tests share no state, as fixtures and engines are local to a run. The metatype
// declarations let the three enums be stored in QtTest's columns.
Q_DECLARE_METATYPE(AttributeKind)
Q_DECLARE_METATYPE(ElementType)
Q_DECLARE_METATYPE(IndexType)

namespace {

// Comparing bit patterns tells -0.0 from +0.0 and makes the fields of a NaN visible, neither of
// which == on doubles can do. The copy goes through memcpy because reading a double through an
// integer pointer would break the aliasing rules.
std::uint64_t bitsOf(double d)
{
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

// Pads to 16 digits so that all the bits of a double show: 1.0 prints as 0x3ff0000000000000.
QString hex(std::uint64_t v) { return QStringLiteral("0x%1").arg(v, 16, 16, QLatin1Char('0')); }

// Independent reference for one half-float: the value computed with ldexp,
// or, for NaN, nothing (its bits are checked field by field).
std::optional<double> referenceHalf(std::uint16_t h)
{
    // A half-float has 1 sign bit, 5 exponent bits and 10 mantissa bits. For 0xC000 they are 1, 16
    // and 0, so the magnitude is 1024 * 2^(16-25) = 2 and the result is -2.
    const bool negative = (h & 0x8000) != 0;
    const int exponent = (h >> 10) & 0x1F;
    const int mantissa = h & 0x3FF;
    double magnitude;
    if (exponent == 0x1F) {
        // An all-ones exponent means infinity only when the mantissa is zero. Other mantissas are
        // NaN, which has no single value to compare with, so the caller gets nullopt and checks
        // the bits instead.
        if (mantissa != 0)
            return std::nullopt;
        magnitude = std::numeric_limits<double>::infinity();
    } else if (exponent == 0) {
        // Exponent 0 has no implied leading one. This covers zero as well as the subnormals:
        // mantissa 1 gives 2^-24 and mantissa 1023 gives 1023 * 2^-24.
        magnitude = std::ldexp(static_cast<double>(mantissa), -24);
    } else {
        // Adding 1024 puts back the implied leading one. The 25 is the exponent bias of 15 plus
        // the 10 mantissa bits that are now counted as whole units: 0x7BFF gives 2047 * 2^(30-25)
        // = 65504.
        magnitude = std::ldexp(static_cast<double>(1024 + mantissa), exponent - 25);
    }
    // Multiplying by a sign taken from the value would not help for zero, so the sign bit is
    // applied directly. This is what makes the reference for 0x8000 come out as -0.0.
    return std::copysign(magnitude, negative ? -1.0 : 1.0);
}

// Empty string when `got` is the exact conversion of `h`, else what is wrong.
QString halfMismatch(std::uint16_t h, double got)
{
    const std::uint64_t bits = bitsOf(got);
    const std::optional<double> want = referenceHalf(h);
    if (want) {
        // The comparison is exact because every finite half-float fits a double without rounding,
        // so there is no tolerance to allow for.
        if (bits != bitsOf(*want))
            return QStringLiteral("half 0x%1: got %2, want %3")
                .arg(h, 4, 16, QLatin1Char('0'))
                .arg(hex(bits), hex(bitsOf(*want)));
        return QString();
    }
    // A NaN must keep its sign and carry its 10 mantissa bits to the top of the 52-bit field, with
    // the 42 bits below them zero. For 0x7E01 that gives 0x7FF8040000000000. The quiet bit must
    // not be added either: 0x7C01 has it clear, and the result must too.
    const bool ok = std::isnan(got) && ((bits >> 63) == (h >> 15)) && ((bits >> 52) & 0x7FF) == 0x7FF &&
                    ((bits >> 42) & 0x3FF) == (h & 0x3FFu) && (bits & ((std::uint64_t{1} << 42) - 1)) == 0;
    if (!ok)
        return QStringLiteral("NaN half 0x%1: got %2").arg(h, 4, 16, QLatin1Char('0')).arg(hex(bits));
    return QString();
}

// One element of `type` in host (little-endian) order.
QByteArray elementBytes(ElementType type, double value)
{
    // The value travels as a double so that one column type can serve all element types. For
    // HalfFloat it is the raw bit pattern as a number, such as 0xBC00, and not the number that the
    // pattern stands for.
    ByteFixture f;
    f.element(type, value);
    return f.data();
}

}  // namespace

// QtTest finds the private slots through the meta-object and runs them in the order declared here,
// initTestCase first. A slot whose name ends in _data is not a test itself: it fills the table for
// the slot without that ending, so the two names must stay in step.
class TestElements : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void typeLists_data();
    void typeLists();
    void indexTypes();

    void packedLayouts_data();
    void packedLayouts();
    void packedWordsInFileOrder_data();
    void packedWordsInFileOrder();

    void conversions_data();
    void conversions();
    void packedConversions_data();
    void packedConversions();
    void conversionRejectsTypeOutsideKind_data();
    void conversionRejectsTypeOutsideKind();
    void normalHelpers();

    void halfFloatNamedValues_data();
    void halfFloatNamedValues();
    void halfFloatAllValues();

    void swapElementBytes_data();
    void swapElementBytes();
    void readElementsByteOrder_data();
    void readElementsByteOrder();
    void readElementsRefuses_data();
    void readElementsRefuses();
    void readElementsPastEndKeepsBuffer();

    void unitDivisor_data();
    void unitDivisor();
    void uvFactors_data();
    void uvFactors();
    void uvFactorOfSet();

    void readStridedElements_data();
    void readStridedElements();
    void readStridedElementsRefuses_data();
    void readStridedElementsRefuses();
    void readStridedElementsPastEnd();

    void reverseComponents_data();
    void reverseComponents();
    void widenIndices_data();
    void widenIndices();
};

void TestElements::initTestCase()
{
    // A skip in initTestCase makes QtTest leave out all the test functions that follow. Several
    // tables below spell out multi-byte values as little-endian bytes and would mismatch on a
    // big-endian host.
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        QSKIP("the expected host-order bytes are written for a little-endian host");
}

// ---- type lists ----------------------------------------------------------------

void TestElements::typeLists_data()
{
    QTest::addColumn<AttributeKind>("kind");
    QTest::addColumn<int>("components");
    QTest::addColumn<QStringList>("names");
    // Both lists are indexed by a type's position in the kind's name list, so their order must
    // follow that list. Adding a type to a list means adding an entry to both.
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QList<int>>("vertexBytes");

    // For plain types the vertex size is width times components, so three Doubles take 24 bytes.
    // The last two position types are packed: one 8-byte word holds all three components, so width
    // and vertex size are both 8.
    QTest::newRow("position") << AttributeKind::Position << 3 << positionTypeNames()
                              << QList<int>{8, 4, 2, 2, 2, 8, 8} << QList<int>{24, 12, 6, 6, 6, 8, 8};
    QTest::newRow("normal") << AttributeKind::Tbn << 3 << tbnTypeNames() << QList<int>{8, 4, 2, 2, 2, 1, 1, 4, 4}
                            << QList<int>{24, 12, 6, 6, 6, 3, 3, 4, 4};
    QTest::newRow("texcoord") << AttributeKind::Texcoord << 2 << texcoordTypeNames() << QList<int>{8, 4, 2, 2, 2}
                              << QList<int>{16, 8, 4, 4, 4};
    QTest::newRow("colour with alpha") << AttributeKind::Color << 4 << colorTypeNames()
                                       << QList<int>{8, 4, 2, 2, 2, 1, 1} << QList<int>{32, 16, 8, 8, 8, 4, 4};
    // Blend weights share the colour name list but take their component count from the number of
    // bones. Three bones in 1-byte elements take 3 bytes per vertex, where the colour row above
    // needs 4.
    QTest::newRow("blend weight, 3 bones") << AttributeKind::BlendWeight << 3 << colorTypeNames()
                                           << QList<int>{8, 4, 2, 2, 2, 1, 1} << QList<int>{24, 12, 6, 6, 6, 3, 3};
}

void TestElements::typeLists()
{
    QFETCH(AttributeKind, kind);
    QFETCH(int, components);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, widths);
    QFETCH(QList<int>, vertexBytes);
    // Checked first because the loop indexes widths by the length of names. A type added to the
    // list without a row entry stops here with a clear message.
    QCOMPARE(names.size(), widths.size());
    for (int i = 0; i < names.size(); ++i) {
        const std::optional<ElementType> type = elementTypeOf(kind, i);
        QVERIFY2(type, qPrintable(names[i]));
        QCOMPARE(elementTypeName(*type), names[i]);
        QCOMPARE(elementWidth(*type), widths[i]);
        // Goes through the list index and not the type, so this also ties the index to the same
        // type that elementTypeOf returned for it.
        QCOMPARE(bytesPerVertex(kind, i, components), qint64(vertexBytes[i]));
        QCOMPARE(componentsPerWord(*type), isPackedType(*type) ? 3 : 1);
    }
    // Outside the list: no type and no width.
    QVERIFY(!elementTypeOf(kind, -1));
    // The size of the list is the first index past the end. Together with -1 it pins both edges,
    // and the byte count for these indices must be 0.
    QVERIFY(!elementTypeOf(kind, names.size()));
    QCOMPARE(bytesPerVertex(kind, names.size(), components), qint64(0));
    QCOMPARE(bytesPerVertex(kind, -1, components), qint64(0));
}

void TestElements::indexTypes()
{
    QCOMPARE(indexTypeWidth(IndexType::UINT8), 1);
    QCOMPARE(indexTypeWidth(IndexType::UINT16), 2);
    QCOMPARE(indexTypeWidth(IndexType::INT32), 4);
    // A value cast from outside the three types used here must report width 0. readElements
    // refuses that width, so such a type cannot lead to a read.
    QCOMPARE(indexTypeWidth(static_cast<IndexType>(3)), 0);
    // The restart marker is the all-ones index as it looks after widening to 32 bits. 0xFF and
    // 0xFFFF are zero-extended to 255 and 65535, while 0xFFFFFFFF is kept as signed -1. These
    // values must agree with what widenIndices yields.
    QCOMPARE(restartValue(IndexType::UINT8), 255);
    QCOMPARE(restartValue(IndexType::UINT16), 65535);
    QCOMPARE(restartValue(IndexType::INT32), -1);
}

// ---- packed layouts -------------------------------------------------------------

void TestElements::packedLayouts_data()
{
    QTest::addColumn<ElementType>("type");
    // One 64-bit column serves both word sizes. For the 10-bit types the test keeps only the low
    // 32 bits.
    QTest::addColumn<quint64>("word");
    QTest::addColumn<QList<int>>("components");

    // The first component sits in the lowest bits. Here bits 0-20 hold 1, bits 21-41 are all ones,
    // which is -1 in 21-bit two's complement, and bits 42-62 are 0.
    QTest::newRow("Int21 1, -1, 0") << ElementType::Int21 << quint64(0x000003FFFFE00001ULL) << QList<int>{1, -1, 0};
    // Three 21-bit fields fill 63 bits, so bit 63 belongs to none of them. It must not leak into
    // the third component, for instance through a plain signed shift of the whole word.
    QTest::newRow("Int21 ignores bit 63") << ElementType::Int21 << quint64(0x800003FFFFE00001ULL)
                                          << QList<int>{1, -1, 0};
    // A signed 21-bit field runs from -2^20 to 2^20 - 1. The two ends check the sign extension in
    // the first, second and third fields.
    QTest::newRow("Int21 extremes") << ElementType::Int21
                                    << quint64(ByteFixture::packInt21(-1048576, 1048575, -1048576))
                                    << QList<int>{-1048576, 1048575, -1048576};
    QTest::newRow("UInt21 all ones") << ElementType::UInt21 << quint64(0xFFFFFFFFFFFFFFFFULL)
                                     << QList<int>{2097151, 2097151, 2097151};
    QTest::newRow("UInt21 fields in order") << ElementType::UInt21 << quint64(ByteFixture::packInt21(1, 2, 3))
                                            << QList<int>{1, 2, 3};
    // Bits 0-9 and 20-29 are all ones and bits 10-19 are zero, which reads as -1, 0, -1 from the
    // lowest field up.
    QTest::newRow("Int10 -1, 0, -1") << ElementType::Int10 << quint64(0x3FF003FF) << QList<int>{-1, 0, -1};
    // Three 10-bit fields use 30 bits, so a word with just the top two bits set must unpack to
    // three zeros.
    QTest::newRow("Int10 ignores bits 30-31") << ElementType::Int10 << quint64(0xC0000000) << QList<int>{0, 0, 0};
    QTest::newRow("Int10 extremes") << ElementType::Int10 << quint64(ByteFixture::packInt10(-512, 511, 1))
                                    << QList<int>{-512, 511, 1};
    QTest::newRow("UInt10 all ones") << ElementType::UInt10 << quint64(0xFFFFFFFF) << QList<int>{1023, 1023, 1023};
    QTest::newRow("UInt10 fields in order") << ElementType::UInt10 << quint64(ByteFixture::packInt10(7, 8, 9))
                                            << QList<int>{7, 8, 9};
}

void TestElements::packedLayouts()
{
    QFETCH(ElementType, type);
    QFETCH(quint64, word);
    QFETCH(QList<int>, components);
    // The value 99 is expected in no row, so a slot that the unpacker fails to write stands out
    // from a genuine zero.
    std::int32_t out[6] = {99, 99, 99, 99, 99, 99};
    // Two words in a row: the second must land at 3..5.
    if (elementWidth(type) == 8) {
        const std::uint64_t words[2] = {0, word};
        if (type == ElementType::Int21)
            unpackInt21(out, words, 2);
        else
            unpackUInt21(out, words, 2);
    } else {
        const std::uint32_t words[2] = {0, static_cast<std::uint32_t>(word)};
        if (type == ElementType::Int10)
            unpackInt10(out, words, 2);
        else
            unpackUInt10(out, words, 2);
    }
    QCOMPARE((QList<int>{out[0], out[1], out[2]}), (QList<int>{0, 0, 0}));
    QCOMPARE((QList<int>{out[3], out[4], out[5]}), components);
}

void TestElements::packedWordsInFileOrder_data()
{
    QTest::addColumn<bool>("bigEndian");
    QTest::newRow("little-endian file") << false;
    QTest::newRow("big-endian file") << true;
}

// The whole storage word is byte-reversed before it is split.
void TestElements::packedWordsInFileOrder()
{
    QFETCH(bool, bigEndian);
    ByteFixture f(bigEndian);
    // The 8-byte word is written first and the 4-byte word second. The two reads below must keep
    // that order, because readElements continues from the current file position.
    f.u64({0x000003FFFFE00001ULL}).u32({0x3FF003FF});
    SourceFile file(f.path());
    QVERIFY(file.isOpen());
    std::uint64_t word = 0;
    std::uint32_t word10 = 0;
    // The arguments are the destination, its capacity in bytes, the element width, the element
    // count, the file and the file's byte order. The word is treated as one 8-byte element, so a
    // big-endian file gets a single 8-byte reversal before unpackInt21 sees it.
    QVERIFY(readElements(&word, sizeof word, 8, 1, file, bigEndian));
    QVERIFY(readElements(&word10, sizeof word10, 4, 1, file, bigEndian));
    std::int32_t c[3];
    unpackInt21(c, &word, 1);
    QCOMPARE((QList<int>{c[0], c[1], c[2]}), (QList<int>{1, -1, 0}));
    unpackInt10(c, &word10, 1);
    QCOMPARE((QList<int>{c[0], c[1], c[2]}), (QList<int>{-1, 0, -1}));
}

// ---- conversions -------------------------------------------------------------------

void TestElements::conversions_data()
{
    QTest::addColumn<AttributeKind>("kind");
    QTest::addColumn<ElementType>("type");
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("divisor");
    QTest::addColumn<double>("expected");

    const AttributeKind all[] = {AttributeKind::Position, AttributeKind::Tbn, AttributeKind::Texcoord,
                                 AttributeKind::Color, AttributeKind::BlendWeight};
    // Runs parallel to the array above, entry by entry, and the loop bound of 5 is the length of
    // both.
    const char *kindNames[] = {"position", "normal", "texcoord", "colour", "blend weight"};
    for (int k = 0; k < 5; ++k) {
        const QByteArray kn(kindNames[k]);
        // The divisor of 7 is there to be ignored: floating-point types are passed through for all
        // five kinds. If the division were applied, 0.1 would turn into about 0.0143.
        QTest::newRow(kn + " Double copied") << all[k] << ElementType::Double << 0.1 << 7.0 << 0.1;
        // Widening keeps the float's own value, whose bits differ from those of the double 0.1.
        // The expected value is therefore built from 0.1f.
        QTest::newRow(kn + " Float widened")
            << all[k] << ElementType::Float << double(0.1f) << 7.0 << static_cast<double>(0.1f);
        QTest::newRow(kn + " Half-float") << all[k] << ElementType::HalfFloat << double(0xBC00) << 7.0 << -1.0;
    }

    // Integer positions are stored value divided by divisor, with no normalisation: 4096 / 4096
    // gives 1, and the Word row with divisor 1 comes back as 65535 unchanged.
    QTest::newRow("position Short / D") << AttributeKind::Position << ElementType::Short << 4096.0 << 4096.0 << 1.0;
    QTest::newRow("position Short negative") << AttributeKind::Position << ElementType::Short << -8192.0 << 4096.0
                                             << -2.0;
    QTest::newRow("position Word / D") << AttributeKind::Position << ElementType::Word << 65535.0 << 1.0 << 65535.0;

    QTest::newRow("normal Short 32767") << AttributeKind::Tbn << ElementType::Short << 32767.0 << 1.0 << 1.0;
    // Signed normals are divided by the largest positive value and are not clamped, so the one
    // extra negative code lands slightly below -1. Clamping it to -1 would fail this row, and the
    // Char row with -128 likewise.
    QTest::newRow("normal Short -32768") << AttributeKind::Tbn << ElementType::Short << -32768.0 << 1.0
                                         << -32768.0 / 32767.0;
    QTest::newRow("normal Word 0 is -1") << AttributeKind::Tbn << ElementType::Word << 0.0 << 1.0 << -1.0;
    QTest::newRow("normal Word 65535 is 1") << AttributeKind::Tbn << ElementType::Word << 65535.0 << 1.0 << 1.0;
    // Unsigned normals are mapped from 0..65535 to -1..1. The expected value is written with the
    // factor 2/65535 computed first, because the comparison is bit by bit and another order of
    // operations may round differently.
    QTest::newRow("normal Word 32768") << AttributeKind::Tbn << ElementType::Word << 32768.0 << 1.0
                                       << 32768.0 * (2.0 / 65535.0) - 1.0;
    QTest::newRow("normal Char -127") << AttributeKind::Tbn << ElementType::Char << -127.0 << 1.0 << -1.0;
    QTest::newRow("normal Char -128") << AttributeKind::Tbn << ElementType::Char << -128.0 << 1.0 << -128.0 / 127.0;
    QTest::newRow("normal Byte 0 is -1") << AttributeKind::Tbn << ElementType::Byte << 0.0 << 1.0 << -1.0;
    QTest::newRow("normal Byte 255 is 1") << AttributeKind::Tbn << ElementType::Byte << 255.0 << 1.0 << 1.0;

    QTest::newRow("colour Short 32767") << AttributeKind::Color << ElementType::Short << 32767.0 << 1.0 << 1.0;
    // Unsigned colours are scaled to 0..1 without the shift that normals get, so 0 stays 0 here
    // while the same stored value gives -1 for a normal.
    QTest::newRow("colour Word 0 is 0") << AttributeKind::Color << ElementType::Word << 0.0 << 1.0 << 0.0;
    QTest::newRow("colour Word 65535 is 1") << AttributeKind::Color << ElementType::Word << 65535.0 << 1.0 << 1.0;
    QTest::newRow("colour Char -127") << AttributeKind::Color << ElementType::Char << -127.0 << 1.0 << -1.0;
    QTest::newRow("colour Byte 128") << AttributeKind::Color << ElementType::Byte << 128.0 << 1.0 << 128.0 / 255.0;
    QTest::newRow("blend weight Byte 255") << AttributeKind::BlendWeight << ElementType::Byte << 255.0 << 1.0 << 1.0;
    QTest::newRow("blend weight Word 32768") << AttributeKind::BlendWeight << ElementType::Word << 32768.0 << 1.0
                                             << 32768.0 / 65535.0;

    // Texture coordinates use the divisor handed in: 16384 / 32768 gives 0.5, and the next row
    // divides the same stored value by 1024 to get 16.
    QTest::newRow("texcoord Short / Auto") << AttributeKind::Texcoord << ElementType::Short << 16384.0 << 32768.0
                                           << 0.5;
    QTest::newRow("texcoord Short / 1k") << AttributeKind::Texcoord << ElementType::Short << 16384.0 << 1024.0
                                         << 16.0;
    QTest::newRow("texcoord Word / Auto") << AttributeKind::Texcoord << ElementType::Word << 32768.0 << 65536.0
                                          << 0.5;
}

void TestElements::conversions()
{
    QFETCH(AttributeKind, kind);
    QFETCH(ElementType, type);
    QFETCH(double, stored);
    QFETCH(double, divisor);
    QFETCH(double, expected);
    // Three elements at an odd offset: the middle one is the row's value, the
    // others 0, so misplaced or misaligned reads show.
    QByteArray raw(1, '\x7F');
    raw += elementBytes(type, 0) + elementBytes(type, stored) + elementBytes(type, 0);
    double out[3] = {};
    QVERIFY(convertElements(out, raw.constData() + 1, 1, 3, type, kind, divisor));
    // QCOMPARE treats nearly equal doubles as equal, so the test compares bits instead. The
    // message prints 17 significant digits, enough to tell any two different doubles apart.
    QVERIFY2(bitsOf(out[1]) == bitsOf(expected),
             qPrintable(QStringLiteral("%1 != %2").arg(out[1], 0, 'g', 17).arg(expected, 0, 'g', 17)));
    // A stored 0 does not convert to 0.0 for every row: for an unsigned normal it is -1. The
    // neighbours are therefore compared with a separate conversion of a single 0, and the starting
    // 42 shows whether that call wrote anything.
    double zero = 42;
    QVERIFY(convertElements(&zero, elementBytes(type, 0).constData(), 1, 1, type, kind, divisor));
    QCOMPARE(out[0], zero);
    QCOMPARE(out[2], zero);
}

void TestElements::packedConversions_data()
{
    QTest::addColumn<AttributeKind>("kind");
    QTest::addColumn<ElementType>("type");
    QTest::addColumn<quint64>("word");
    QTest::addColumn<double>("divisor");
    QTest::addColumn<QList<double>>("expected");

    QTest::newRow("position Int21 / D") << AttributeKind::Position << ElementType::Int21
                                        << quint64(ByteFixture::packInt21(4096, -4096, 2048)) << 4096.0
                                        << QList<double>{1.0, -1.0, 0.5};
    QTest::newRow("position UInt21 / D") << AttributeKind::Position << ElementType::UInt21
                                         << quint64(0xFFFFFFFFFFFFFFFFULL) << 1.0
                                         << QList<double>{2097151.0, 2097151.0, 2097151.0};
    // Signed 10-bit normals divide by 511, again without clamping, so -512 gives about -1.002
    // while 511 gives exactly 1.
    QTest::newRow("normal Int10 -512 below -1") << AttributeKind::Tbn << ElementType::Int10
                                                << quint64(ByteFixture::packInt10(-512, 511, 0)) << 1.0
                                                << QList<double>{-512.0 / 511.0, 1.0, 0.0};
    QTest::newRow("normal UInt10 0 and 1023") << AttributeKind::Tbn << ElementType::UInt10
                                              << quint64(ByteFixture::packInt10(0, 1023, 512)) << 1.0
                                              << QList<double>{-1.0, 1.0, 512.0 * (2.0 / 1023.0) - 1.0};
}

void TestElements::packedConversions()
{
    QFETCH(AttributeKind, kind);
    QFETCH(ElementType, type);
    QFETCH(quint64, word);
    QFETCH(double, divisor);
    QFETCH(QList<double>, expected);
    // Second word of two, stored one byte off alignment.
    ByteFixture f;
    // Writing starts at offset 1, so the word begins at an odd offset in the array. The conversion
    // below is given the matching pointer, one byte past the start.
    f.at(1);
    if (elementWidth(type) == 8)
        f.u64({0, word});
    else
        f.u32({0, static_cast<std::uint32_t>(word)});
    const QByteArray raw = f.data();
    double out[6] = {};
    // Two vertices of three components come from just two words. An implementation that stepped
    // through the input per component would read past the second word or place its values wrongly.
    QVERIFY(convertElements(out, raw.constData() + 1, 2, 3, type, kind, divisor));
    double zero[3] = {42, 42, 42};
    QVERIFY(convertElements(zero, elementBytes(type, 0).constData(), 1, 3, type, kind, divisor));
    // A zero word is compared with its own conversion because for UInt10 normals it yields -1, -1,
    // -1 and not zeros.
    QCOMPARE((QList<double>{out[0], out[1], out[2]}), (QList<double>{zero[0], zero[1], zero[2]}));
    for (int i = 0; i < 3; ++i)
        QVERIFY2(bitsOf(out[3 + i]) == bitsOf(expected[i]), qPrintable(QString::number(i)));
}

void TestElements::conversionRejectsTypeOutsideKind_data()
{
    QTest::addColumn<AttributeKind>("kind");
    QTest::addColumn<ElementType>("type");
    // The rows pick types that exist for some other kind but are missing from this kind's list.
    // Positions, for example, have no 1-byte types.
    QTest::newRow("position Char") << AttributeKind::Position << ElementType::Char;
    QTest::newRow("position Int10") << AttributeKind::Position << ElementType::Int10;
    QTest::newRow("normal Int21") << AttributeKind::Tbn << ElementType::Int21;
    QTest::newRow("texcoord Byte") << AttributeKind::Texcoord << ElementType::Byte;
    QTest::newRow("colour UInt10") << AttributeKind::Color << ElementType::UInt10;
    QTest::newRow("blend weight UInt21") << AttributeKind::BlendWeight << ElementType::UInt21;
}

void TestElements::conversionRejectsTypeOutsideKind()
{
    QFETCH(AttributeKind, kind);
    QFETCH(ElementType, type);
    // Eight bytes cover one vertex of every row, whether three 1-byte elements, a 4-byte word or
    // an 8-byte word. The refusal is thus about the type and not about too little input.
    const unsigned char raw[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    double out[3] = {42, 42, 42};
    QVERIFY(!convertElements(out, raw, 1, 3, type, kind, 1.0));
    // A refused call must leave the output as it was, so all three values are still 42.
    QCOMPARE((QList<double>{out[0], out[1], out[2]}), (QList<double>{42, 42, 42}));
}

void TestElements::normalHelpers()
{
    const std::int16_t shorts[3] = {32767, -32767, 0};
    double out[3];
    // The last argument is the stored value that maps to 1. The count here is in vertices of three
    // components, so 1 covers all three shorts.
    convertSignedNormal(out, shorts, 1, 32767.0);
    QCOMPARE((QList<double>{out[0], out[1], out[2]}), (QList<double>{1, -1, 0}));
    const std::uint8_t bytes[3] = {0, 255, 51};
    convertBiasedNormal(out, bytes, 1, 255.0);
    // 51 is a fifth of 255, so it maps to about -0.6: 51 * (2 / 255) - 1.
    QCOMPARE((QList<double>{out[0], out[1], out[2]}), (QList<double>{-1, 1, 51 * (2.0 / 255.0) - 1}));
    const std::uint16_t words[2] = {0, 65535};
    // Unlike the two normal helpers, this one counts single values and not vertices, which is why
    // 2 is passed for two words.
    convertScaled(out, words, 2, 65535.0);
    QCOMPARE((QList<double>{out[0], out[1]}), (QList<double>{0, 1}));
}

// ---- half-floats ---------------------------------------------------------------------

void TestElements::halfFloatNamedValues_data()
{
    QTest::addColumn<int>("half");
    QTest::addColumn<double>("expected");
    // Under == this row and the next would be the same. They differ only because the test compares
    // bit patterns.
    QTest::newRow("0x8000 is -0.0") << 0x8000 << -0.0;
    QTest::newRow("0x0000 is +0.0") << 0x0000 << 0.0;
    QTest::newRow("0x7C00 is +infinity") << 0x7C00 << std::numeric_limits<double>::infinity();
    QTest::newRow("0xFC00 is -infinity") << 0xFC00 << -std::numeric_limits<double>::infinity();
    QTest::newRow("0x0001 is 2^-24") << 0x0001 << std::ldexp(1.0, -24);
    // The subnormals end at 1023 * 2^-24, one step of 2^-24 below 2^-14, the smallest normal
    // half-float.
    QTest::newRow("0x03FF largest subnormal") << 0x03FF << std::ldexp(1023.0, -24);
    QTest::newRow("0x3C00 is 1.0") << 0x3C00 << 1.0;
    QTest::newRow("0x7BFF is 65504") << 0x7BFF << 65504.0;
    QTest::newRow("0xC000 is -2") << 0xC000 << -2.0;
}

void TestElements::halfFloatNamedValues()
{
    QFETCH(int, half);
    QFETCH(double, expected);
    const double got = halfToDouble(static_cast<std::uint16_t>(half));
    // Comparing the hex strings keeps the check exact, and a failure prints both bit patterns.
    QCOMPARE(hex(bitsOf(got)), hex(bitsOf(expected)));
}

// Every one of the 65,536 patterns, through the single-value function, the
// array function and the element conversion (unaligned), against ldexp.
void TestElements::halfFloatAllValues()
{
    std::vector<std::uint16_t> all(65536);
    for (int i = 0; i < 65536; ++i)
        all[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i);
    std::vector<double> array(all.size());
    halfToDouble(array.data(), all.data(), all.size());
    QByteArray unaligned(1, '\0');
    // Placing one byte in front puts all 65,536 values at an odd offset, so the conversion cannot
    // rely on 2-byte alignment.
    unaligned.append(reinterpret_cast<const char *>(all.data()), static_cast<int>(all.size() * 2));
    std::vector<double> converted(all.size());
    // The values are passed as 32,768 vertices of two components, the shape of texture
    // coordinates. A divisor of 1 is enough, since half-floats do not use it.
    QVERIFY(convertElements(converted.data(), unaligned.constData() + 1, all.size() / 2, 2, ElementType::HalfFloat,
                            AttributeKind::Texcoord, 1.0));
    int nans = 0;
    for (int i = 0; i < 65536; ++i) {
        const auto h = static_cast<std::uint16_t>(i);
        const QString single = halfMismatch(h, halfToDouble(h));
        QVERIFY2(single.isEmpty(), qPrintable(single));
        const QString fromArray = halfMismatch(h, array[static_cast<std::size_t>(i)]);
        QVERIFY2(fromArray.isEmpty(), qPrintable(QStringLiteral("array: ") + fromArray));
        const QString fromElements = halfMismatch(h, converted[static_cast<std::size_t>(i)]);
        QVERIFY2(fromElements.isEmpty(), qPrintable(QStringLiteral("convertElements: ") + fromElements));
        if (!referenceHalf(h))
            ++nans;
    }
    // There are 1023 non-zero mantissas for each of the two signs, so 2046 patterns are NaN. The
    // count confirms that the reference took its NaN path exactly that often.
    QCOMPARE(nans, 2 * 1023);
}

// ---- byte order ------------------------------------------------------------------------

void TestElements::swapElementBytes_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray in = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    QTest::newRow("width 1 untouched") << 1 << in;
    QTest::newRow("width 2") << 2 << QByteArray::fromHex("010003020504070609080b0a0d0c0f0e");
    // Three is not a supported element width. The bytes must stay as they are, neither reversed in
    // groups of three nor partly changed.
    QTest::newRow("width 3 untouched") << 3 << in;
    QTest::newRow("width 4") << 4 << QByteArray::fromHex("03020100070605040b0a09080f0e0d0c");
    QTest::newRow("width 8") << 8 << QByteArray::fromHex("07060504030201000f0e0d0c0b0a0908");
}

void TestElements::swapElementBytes()
{
    QFETCH(int, width);
    QFETCH(QByteArray, expected);
    // The last two bytes lie beyond the elements passed to the swap. The count is 16 / width,
    // which for width 3 rounds down to 5.
    QByteArray data = QByteArray::fromHex("000102030405060708090a0b0c0d0e0faabb");
    ::swapElementBytes(data.data(), width, static_cast<std::size_t>(16 / width));
    QCOMPARE(data.left(16).toHex(), expected.toHex());
    // Only `count` elements are touched.
    QCOMPARE(data.right(2).toHex(), QByteArray("aabb"));
}

void TestElements::readElementsByteOrder_data()
{
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<IndexType>("type");
    QTest::addColumn<int>("expected");
    // The bytes 01 02 read as 0x0102 = 258 in big-endian order and as 0x0201 = 513 in
    // little-endian order. The UINT8 rows give 1 either way, as a single byte has no order.
    QTest::newRow("UINT16 01 02 big-endian") << true << IndexType::UINT16 << 258;
    QTest::newRow("UINT16 01 02 little-endian") << false << IndexType::UINT16 << 513;
    QTest::newRow("UINT8 big-endian") << true << IndexType::UINT8 << 1;
    QTest::newRow("UINT8 little-endian") << false << IndexType::UINT8 << 1;
    QTest::newRow("INT32 big-endian") << true << IndexType::INT32 << 0x01020304;
    QTest::newRow("INT32 little-endian") << false << IndexType::INT32 << 0x04030201;
}

void TestElements::readElementsByteOrder()
{
    QFETCH(bool, bigEndian);
    QFETCH(IndexType, type);
    QFETCH(int, expected);
    ByteFixture f;
    // All rows read the same bytes and differ only in width and order. The extra fifth byte leaves
    // room to read too far, which the position check would reveal.
    f.bytes({1, 2, 3, 4, 0xEE});
    SourceFile file(f.path());
    unsigned char raw[4] = {};
    QVERIFY(readElements(raw, sizeof raw, indexTypeWidth(type), 1, file, bigEndian));
    // The position must advance by width times count and not by the buffer's capacity, which is 4
    // bytes in every row.
    QCOMPARE(file.pos(), qint64(indexTypeWidth(type)));
    std::int32_t value = 0;
    ::widenIndices(&value, raw, 1, type);
    QCOMPARE(value, expected);

    // A float written in the file's order reads back as itself.
    ByteFixture g(bigEndian);
    g.f32({-1.25f, 3.5f}).f64({0.1});
    SourceFile floats(g.path());
    float two[2] = {};
    double one = 0;
    QVERIFY(readElements(two, sizeof two, 4, 2, floats, bigEndian));
    QVERIFY(readElements(&one, sizeof one, 8, 1, floats, bigEndian));
    QCOMPARE(two[0], -1.25f);
    QCOMPARE(two[1], 3.5f);
    QCOMPARE(one, 0.1);
}

void TestElements::readElementsRefuses_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("width");
    QTest::addColumn<qulonglong>("count");
    // Two elements of 4 bytes need 8, so a capacity of 7 must be refused as a whole and not filled
    // with the one element that fits.
    QTest::newRow("capacity one byte short") << 7 << 4 << qulonglong(2);
    QTest::newRow("width 0") << 8 << 0 << qulonglong(2);
    // Converted to an unsigned size, -4 would become a huge number, so the sign has to be tested
    // before the width is multiplied.
    QTest::newRow("negative width") << 8 << -4 << qulonglong(2);
    // The product is about twice the largest std::size_t. Multiplying first and comparing with the
    // capacity afterwards would test a wrapped number.
    QTest::newRow("width x count overflows") << 8 << 8 << qulonglong(std::numeric_limits<std::size_t>::max() / 4);
}

void TestElements::readElementsRefuses()
{
    QFETCH(int, capacity);
    QFETCH(int, width);
    QFETCH(qulonglong, count);
    ByteFixture f;
    f.u32({1, 2, 3});
    SourceFile file(f.path());
    // Starting at a position other than 0 makes the later check meaningful: 4 means that the call
    // neither read, skipped nor rewound. Eight bytes remain from here, enough for a read of the
    // buffer's full size.
    file.seek(4);
    unsigned char buffer[8];
    std::memset(buffer, 0xAB, sizeof buffer);
    QVERIFY(!readElements(buffer, static_cast<std::size_t>(capacity), width, static_cast<std::size_t>(count), file,
                          false));
    QCOMPARE(file.pos(), qint64(4));
    for (unsigned char b : buffer)
        QCOMPARE(int(b), 0xAB);
}

void TestElements::readElementsPastEndKeepsBuffer()
{
    ByteFixture f(true);
    f.u16({0x0102, 0x0304, 0x0506});
    SourceFile file(f.path());
    file.seek(2);
    std::uint16_t values[4] = {0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA};
    // Only 4 of the 8 requested bytes exist, yet the call returns true. The bytes 03 04 05 06 are
    // read as little-endian although the fixture wrote them as big-endian, which gives 0x0403 and
    // 0x0605.
    QVERIFY(readElements(values, sizeof values, 2, 4, file, false));
    QCOMPARE(values[0], std::uint16_t(0x0403));
    QCOMPARE(values[1], std::uint16_t(0x0605));
    // Elements beyond the end of the file keep the previous buffer contents. They are not zeroed,
    // so a caller must prepare the buffer if it needs known values there.
    QCOMPARE(values[2], std::uint16_t(0xAAAA));
    QCOMPARE(values[3], std::uint16_t(0xAAAA));
    // The position still moves by the full request, 2 + 8 = 10, although the file ends at 6. Later
    // reads therefore stay in step with the expected layout.
    QCOMPARE(file.pos(), qint64(10));
}

// ---- unit divisor and UV factors ---------------------------------------------------------

void TestElements::unitDivisor_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0.5 refused") << 0.5 << false;
    QTest::newRow("70000 refused") << 70000.0 << false;
    // The nearest doubles outside the range show that both limits are exact and that 1 and 65536
    // themselves belong to it.
    QTest::newRow("just below 1 refused") << std::nextafter(1.0, 0.0) << false;
    QTest::newRow("just above 65536 refused") << std::nextafter(65536.0, 1e9) << false;
    // Comparisons with NaN are false, so a test written as "below 1 or above 65536" would let it
    // through. The range has to be checked in a way that NaN fails.
    QTest::newRow("NaN refused") << std::numeric_limits<double>::quiet_NaN() << false;
    QTest::newRow("-4096 refused") << -4096.0 << false;
    QTest::newRow("1 accepted") << 1.0 << true;
    QTest::newRow("65536 accepted") << 65536.0 << true;
    QTest::newRow("1000.5 accepted") << 1000.5 << true;
}

void TestElements::unitDivisor()
{
    QFETCH(double, value);
    QFETCH(bool, accepted);
    CMeshExtractor engine;
    QCOMPARE(engine.unitDivisor(), 4096.0);
    QCOMPARE(engine.setUnitDivisor(value), accepted);
    // A refused value leaves the earlier setting in place, here the default of 4096. It is not
    // clamped to the nearest limit.
    QCOMPARE(engine.unitDivisor(), accepted ? value : 4096.0);
}

void TestElements::uvFactors_data()
{
    // Held as an int so that the table can also carry 8 and -1, which the test casts to UVFactor.
    QTest::addColumn<int>("factor");
    QTest::addColumn<ElementType>("type");
    QTest::addColumn<double>("divisor");
    // Only Auto looks at the element type: 32768 for Short and 65536 for Word. Factors 1 to 7 use
    // a fixed divisor of 2^(17 - factor), from 65536 down to 1024.
    QTest::newRow("Auto Short") << 0 << ElementType::Short << 32768.0;
    QTest::newRow("Auto Word") << 0 << ElementType::Word << 65536.0;
    QTest::newRow("1/64k") << 1 << ElementType::Short << 65536.0;
    QTest::newRow("1/32k") << 2 << ElementType::Word << 32768.0;
    QTest::newRow("1/16k") << 3 << ElementType::Short << 16384.0;
    QTest::newRow("1/8k") << 4 << ElementType::Short << 8192.0;
    QTest::newRow("1/4k") << 5 << ElementType::Short << 4096.0;
    QTest::newRow("1/2k") << 6 << ElementType::Short << 2048.0;
    QTest::newRow("1/1k") << 7 << ElementType::Word << 1024.0;
    QTest::newRow("8 divides by 1") << 8 << ElementType::Short << 1.0;
    QTest::newRow("-1 divides by 1") << -1 << ElementType::Word << 1.0;
}

void TestElements::uvFactors()
{
    QFETCH(int, factor);
    QFETCH(ElementType, type);
    QFETCH(double, divisor);
    QCOMPARE(uvFactorDivisor(static_cast<UVFactor>(factor), type), divisor);
}

void TestElements::uvFactorOfSet()
{
    VertexParamSet set;
    // A set with no factors assigned answers Auto, so callers need not fill the list before
    // asking.
    QCOMPARE(uvFactorOf(set, 0), UVFactor::Auto);
    set.UVFactors = {UVFactor::F1k, UVFactor::F4k};
    QCOMPARE(uvFactorOf(set, 0), UVFactor::F1k);
    QCOMPARE(uvFactorOf(set, 1), UVFactor::F4k);
    QCOMPARE(uvFactorOf(set, 2), UVFactor::Auto);
    // An index outside the list, on either side, also means Auto and must not reach the list's
    // element access.
    QCOMPARE(uvFactorOf(set, -1), UVFactor::Auto);
}

// ---- strided reads ---------------------------------------------------------------------

void TestElements::readStridedElements_data()
{
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<int>("vertexCount");
    QTest::addColumn<int>("stride");
    QTest::newRow("stride 12, run 8, little-endian") << false << 3 << 12;
    QTest::newRow("stride 12, run 8, big-endian") << true << 3 << 12;
    QTest::newRow("stride 40, many vertices") << false << 100 << 40;
    // With no gap between runs the data is contiguous. The results and the final position must
    // match those of the run-by-run path.
    QTest::newRow("stride equals run: one read") << true << 3 << 8;
    // With a single vertex there is no step to take, so a stride of 0 is accepted although it is
    // shorter than the 8-byte run.
    QTest::newRow("one vertex, stride ignored") << false << 1 << 0;
    QTest::newRow("no vertex") << false << 0 << 12;
}

// Runs of two UINT32 values (10v, 10v+1) at 4 + v*stride; every other byte,
// before the first run, in the gaps and after the last, is 0xEE.
void TestElements::readStridedElements()
{
    QFETCH(bool, bigEndian);
    QFETCH(int, vertexCount);
    QFETCH(int, stride);
    // Only the file layout uses this step. It keeps the fixture large enough for a run when the
    // row's stride is 0, while the reader still receives the original stride.
    const int step = std::max(stride, 8);
    ByteFixture f(bigEndian);
    // Room for one step more than needed, so there are filler bytes after the last run. With
    // stride 12 and 3 vertices the file has 52 bytes and the last run ends at 36.
    f.resize(4 + qint64(step) * (vertexCount + 1));
    QByteArray filled(static_cast<int>(f.size()), '\xEE');
    f.at(0).raw(filled);
    for (int v = 0; v < vertexCount; ++v)
        f.at(4 + qint64(v) * step).u32({std::uint32_t(10 * v), std::uint32_t(10 * v + 1)});
    SourceFile file(f.path());
    file.seek(4);
    // The extra element guards the end of the output and gives the zero-vertex row a real buffer.
    // It is left out of the capacity passed below.
    std::vector<std::uint32_t> out(static_cast<std::size_t>(vertexCount) * 2 + 1, 0xCDCDCDCD);
    CMeshExtractor engine;
    QVERIFY(engine.readStridedElements(out.data(), static_cast<std::size_t>(vertexCount) * 8, vertexCount, stride, 4,
                                       2, file, bigEndian));
    for (int v = 0; v < vertexCount; ++v) {
        QCOMPARE(out[2 * static_cast<std::size_t>(v)], std::uint32_t(10 * v));
        QCOMPARE(out[2 * static_cast<std::size_t>(v) + 1], std::uint32_t(10 * v + 1));
    }
    QCOMPARE(out.back(), 0xCDCDCDCDu);
    // The stream stops right after the last run: no skip after it.
    const qint64 end = vertexCount == 0 ? 4 : 4 + qint64(vertexCount - 1) * step + 8;
    QCOMPARE(file.pos(), end);
}

void TestElements::readStridedElementsRefuses_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("vertexCount");
    QTest::addColumn<int>("stride");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("components");
    QTest::newRow("capacity one byte short") << 23 << 3 << 12 << 4 << 2;
    // A run is 4 * 2 = 8 bytes, so a stride of 6 would make neighbouring vertices overlap.
    QTest::newRow("stride shorter than the run") << 24 << 3 << 6 << 4 << 2;
    QTest::newRow("negative stride") << 24 << 3 << -8 << 4 << 2;
    QTest::newRow("negative vertex count") << 24 << -1 << 8 << 4 << 2;
    QTest::newRow("zero width") << 24 << 3 << 8 << 0 << 2;
    QTest::newRow("zero components") << 24 << 3 << 8 << 4 << 0;
    // Width times components alone is close to 2^62, and multiplying by the vertex count goes far
    // past 64 bits. The checks must refuse this without relying on the wrapped product.
    QTest::newRow("run x count overflows") << 24 << 0x7FFFFFFF << 0x7FFFFFFF << 0x7FFFFFFF << 0x7FFFFFFF;
}

void TestElements::readStridedElementsRefuses()
{
    QFETCH(int, capacity);
    QFETCH(int, vertexCount);
    QFETCH(int, stride);
    QFETCH(int, width);
    QFETCH(int, components);
    ByteFixture f;
    // The file has ample data after position 4, so a refusal cannot be put down to reaching the
    // end.
    f.resize(64);
    SourceFile file(f.path());
    file.seek(4);
    unsigned char buffer[24];
    std::memset(buffer, 0xAB, sizeof buffer);
    CMeshExtractor engine;
    QVERIFY(!engine.readStridedElements(buffer, static_cast<std::size_t>(capacity), vertexCount, stride, width,
                                        components, file, false));
    QCOMPARE(file.pos(), qint64(4));
    for (unsigned char b : buffer)
        QCOMPARE(int(b), 0xAB);
}

// A run that the end of the file cuts off keeps the rest of the buffer as it was.
void TestElements::readStridedElementsPastEnd()
{
    ByteFixture f;
    f.u16({1, 2}).u16({0xEEEE}).u16({3});  // vertex 0 at 0, vertex 1 at 6 (cut after one element)
    SourceFile file(f.path());
    std::uint16_t out[6] = {0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA};
    CMeshExtractor engine;
    // Three vertices are requested, but the 8-byte file holds one and a half. The call still
    // returns true: vertex 1 delivers its first element, 3, and vertex 2 at offset 12 delivers
    // nothing.
    QVERIFY(engine.readStridedElements(out, sizeof out, 3, 6, 2, 2, file, false));
    QCOMPARE((QList<int>{out[0], out[1], out[2], out[3], out[4], out[5]}),
             (QList<int>{1, 2, 3, 0xAAAA, 0xAAAA, 0xAAAA}));
    // The position ends where the last run would have ended in a complete file: 2 * 6 + 4 = 16,
    // twice the file's length.
    QCOMPARE(file.pos(), qint64(16));
}

// ---- component order and index widening ------------------------------------------------

void TestElements::reverseComponents_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("components");
    QTest::addColumn<QByteArray>("expected");
    // Input: 00 01 02 ... (two vertices).
    QTest::newRow("bytes, 3 per vertex") << 1 << 3 << QByteArray::fromHex("020100050403");
    QTest::newRow("bytes, 4 per vertex (ABGR to RGBA)") << 1 << 4 << QByteArray::fromHex("0302010007060504");
    // Elements change places but keep their own bytes in order: 0001 0203 0405 becomes 0405 0203
    // 0001. Reversing the bytes inside an element is the job of swapElementBytes.
    QTest::newRow("width 2") << 2 << 3 << QByteArray::fromHex("0405020300010a0b08090607");
    QTest::newRow("width 4") << 4 << 2 << QByteArray::fromHex("04050607000102030c0d0e0f08090a0b");
    QTest::newRow("width 8") << 8 << 2
                             << QByteArray::fromHex("08090a0b0c0d0e0f000102030405060718191a1b1c1d1e1f1011121314151617");
    // As with swapElementBytes, an unsupported width leaves the data alone.
    QTest::newRow("width 3 untouched") << 3 << 2 << QByteArray::fromHex("000102030405060708090a0b");
    QTest::newRow("one component untouched") << 2 << 1 << QByteArray::fromHex("00010203");
}

void TestElements::reverseComponents()
{
    QFETCH(int, width);
    QFETCH(int, components);
    QFETCH(QByteArray, expected);
    QByteArray data;
    // The input is built from the length of the expected bytes, so a row's expected value must
    // hold exactly 2 * components * width bytes.
    for (int i = 0; i < expected.size(); ++i)
        data.append(static_cast<char>(i));
    // A guard byte after the second vertex. It must survive, which shows that the reversal stops
    // at the vertex count.
    data.append('\x77');
    ::reverseComponents(data.data(), 2, components, width);
    QCOMPARE(data.left(expected.size()).toHex(), expected.toHex());
    QCOMPARE(data.right(1), QByteArray("\x77"));
}

void TestElements::widenIndices_data()
{
    QTest::addColumn<IndexType>("type");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("UINT8 zero-extended") << IndexType::UINT8 << QByteArray::fromHex("00ff7f")
                                         << QList<int>{0, 255, 127};
    // The raw bytes are in host order, as after readElements: 01 80 is 0x8001. It must widen to
    // 32769, whereas treating the element as signed would give -32767.
    QTest::newRow("UINT16 zero-extended") << IndexType::UINT16 << QByteArray::fromHex("0000ffff0180")
                                          << QList<int>{0, 65535, 0x8001};
    // 32-bit indices keep their sign, so all ones becomes -1, the restart value for INT32, and 00
    // 00 00 80 becomes the smallest int.
    QTest::newRow("INT32 signed") << IndexType::INT32 << QByteArray::fromHex("ffffffff0000008005000000")
                                  << QList<int>{-1, std::numeric_limits<int>::min(), 5};
}

void TestElements::widenIndices()
{
    QFETCH(IndexType, type);
    QFETCH(QByteArray, raw);
    QFETCH(QList<int>, expected);
    // The leading byte shifts the indices to an odd offset, so widening must not assume that
    // 2-byte and 4-byte elements are aligned.
    QByteArray unaligned = QByteArray(1, '\0') + raw;
    // The fourth element is a guard: three indices are widened, and 42 must still be there
    // afterwards.
    std::int32_t out[4] = {0, 0, 0, 42};
    ::widenIndices(out, unaligned.constData() + 1, 3, type);
    QCOMPARE((QList<int>{out[0], out[1], out[2]}), expected);
    QCOMPARE(out[3], 42);
}

// Generates a main function that uses QCoreApplication, so the tests need no display. The moc
// output has to be included after it because the Q_OBJECT class is defined in a source file and
// not in a header.
QTEST_GUILESS_MAIN(TestElements)
#include "test_elements.moc"
