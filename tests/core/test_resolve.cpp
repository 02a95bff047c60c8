// Computed layout fields: the expression language, the resolve stage with
// its mesh tables, and how the list file keeps them.
#include "extract/checked_list.h"
#include "fixtures/byte_fixture.h"
#include "fixtures/table_format.h"
#include "plc/plc_reader.h"
#include "plc/plc_writer.h"
#include "resolve/expression.h"
#include "resolve/field_paths.h"
#include "resolve/resolve_list.h"

#include <QtTest>

using namespace resolve;

namespace {

// Reads from bytes in memory; names are looked up in a small table.
class MemoryEnvironment : public EvalEnvironment {
public:
    // The backing source. readBytes() and sourceSize() both work from it, so `size` in an
    // expression and the bounds of a read agree.
    QByteArray bytes;
    bool bigEndian = false;
    std::map<QString, std::int64_t> names;
    // Left empty, `index` has no value and evaluation ends in UnknownName, as the row "index
    // outside a table" expects. evaluates() sets it to 3.
    std::optional<std::int64_t> indexValue;
    std::optional<std::int64_t> baseValue;
    int reads = 0;

    // Assembles an unsigned number from count bytes. Sign extension for the i8 to i64 reads is
    // therefore left to the caller, which gets the raw bits here.
    bool readBytes(std::int64_t address, int count, bool big, std::uint64_t &value) override
    {
        // The count is subtracted from the size instead of added to the address, because address +
        // count would overflow for 0x7FFFFFFFFFFFFFFF. With 16 bytes and a u32 the last valid
        // address is 12, so u32@14 is refused.
        if (address < 0 || address > bytes.size() - count)
            return false;
        value = 0;
        // The most significant byte goes in first: the lowest address for big-endian, the highest
        // for little-endian. Bytes 44 33 22 11 give 0x44332211 or 0x11223344. Without the cast to
        // unsigned char, a byte such as FE could be sign-extended and set the higher bits.
        for (int i = 0; i < count; ++i)
            value = (value << 8) | static_cast<unsigned char>(bytes[int(address) + (big ? i : count - 1 - i)]);
        return true;
    }
    bool nameValue(const QString &name, std::int64_t &value, EvalError &error) override
    {
        // The lookup is exact and case-sensitive, unlike the field paths that resolveList()
        // accepts in fixedStrideTableAndNames().
        const auto it = names.find(name);
        if (it == names.end()) {
            // The evaluator hands this error on, so the Detail set here is the text that the row
            // "unknown name" compares.
            error.Kind = EvalErrorKind::UnknownName;
            error.Detail = name;
            return false;
        }
        value = it->second;
        return true;
    }
    std::int64_t sourceSize() const override { return bytes.size(); }
    bool listIsBigEndian() const override { return bigEndian; }
    std::optional<std::int64_t> index() const override { return indexValue; }
    std::optional<std::int64_t> base() const override { return baseValue; }
    // Counts first and compares afterwards, so exactly kMaxReadsPerField reads pass and the next
    // one is refused. The counter is not reset; a test needs a fresh environment for a fresh
    // budget.
    bool takeRead() override { return ++reads <= kMaxReadsPerField; }
};

// Builds the long inputs for the limit rows of parseErrors_data(); zero or fewer times gives an
// empty string.
QString repeated(const QString &piece, int times)
{
    QString s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

// The list must hold at least one mesh, since front() of an empty vector is undefined. The
// reference points into the vector, so growing or replacing MeshParamSets, as resolving a table
// does, can leave it dangling.
MeshParamSet &onlyMesh(ParameterList &list) { return list.MeshParamSets.front(); }

}  // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name without the suffix, which then runs once per row, so the two names must
// stay in step.
class TestResolve : public QObject {
    Q_OBJECT

private slots:
    void parseErrors_data();
    void parseErrors();
    void evaluates_data();
    void evaluates();
    void evaluationErrors_data();
    void evaluationErrors();
    void chainedTableResolvesEachFile();
    void fixedStrideTableAndNames();
    void refusals_data();
    void refusals();
    void listWithoutExpressionsPassesUnchanged();
    void readsComeFromTheFieldsOwnSource();
    void addressesBeyond32Bits();
    void listFileKeepsExpressions();
    void listFileRefusesBadExpressions_data();
    void listFileRefusesBadExpressions();
};

// Columns count from 1. When the text ends too early the error lies one past its last character,
// so three blanks report column 4 and "(1 + 2" reports 7.
void TestResolve::parseErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << "" << 1 << "an expression";
    QTest::newRow("blank") << "   " << 4 << "an expression";
    QTest::newRow("dangling operator") << "1 +" << 4 << "an operand";
    QTest::newRow("unclosed parenthesis") << "(1 + 2" << 7 << "')'";
    QTest::newRow("read without @") << "u32 8" << 5 << "'@'";
    QTest::newRow("read without address") << "u32@" << 5 << "an operand";
    QTest::newRow("two operands") << "1 2" << 3 << "an operator";
    QTest::newRow("hex without digits") << "0x" << 3 << "a hexadecimal digit";
    QTest::newRow("letters after a number") << "12ab" << 3 << "a digit or an operator";
    QTest::newRow("unknown function") << "foo(1)" << 1 << "min, max or align";
    // A wrong number of arguments is reported at the function's name, not at the closing
    // parenthesis: column 1 here, and column 5 for the min in "2 * min(7)".
    QTest::newRow("align of one argument") << "align(7)" << 1 << "align with two arguments";
    QTest::newRow("min of one argument") << "2 * min(7)" << 5 << "two or more arguments";
    QTest::newRow("missing comma") << "max(1 2)" << 7 << "',' or ')'";
    // The bracket opens at column 17, so the missing number is reported at the "]" in column 18.
    QTest::newRow("element without number") << "PolygonParamSets[].Address" << 18 << "an element number";
    QTest::newRow("element not closed") << "PolygonParamSets[0.Address" << 19 << "']'";
    QTest::newRow("dot without name") << "VertexCount." << 13 << "a field name";
    QTest::newRow("stray character") << "base # 2" << 6 << "an operator";
    QTest::newRow("operand is a symbol") << "3 * $" << 5 << "an operand";
    // This is 2^63, one more than a signed 64-bit value can hold. The error points at the first
    // digit, not at the one that overflows.
    QTest::newRow("number too large") << "1 + 9223372036854775808" << 5 << "a number below 2^63";
    // The 65th parenthesis is the first beyond the limit of 64, hence column 65.
    QTest::newRow("nesting too deep") << repeated("(", 65) + "1" + repeated(")", 65) << 65
                                      << "at most 64 nested levels";
    // Signs count as nesting as well, so a long run of them meets the same limit as parentheses.
    // The 65th sign is refused although 70 are given.
    QTest::newRow("sign chain too deep") << repeated("-", 70) + "1" << 65 << "at most 64 nested levels";
    // The text has 4201 characters; the error names the first one past the limit, at 4097.
    QTest::newRow("too long") << repeated("1+", 2100) + "1" << 4097 << "at most 4096 characters";
    // With 601 characters and no parentheses this passes the length and nesting limits, but the
    // chain of sums still builds a deep tree. Plus signs stand at the even columns, so column 514
    // is the 257th of them.
    QTest::newRow("tree too deep") << repeated("1+", 300) + "1" << 514 << "a shallower expression";
}

void TestResolve::parseErrors()
{
    QFETCH(QString, text);
    QFETCH(int, column);
    QFETCH(QString, expected);
    ParseError error;
    QVERIFY(!Expression::parse(text, &error));
    QCOMPARE(error.Column, column);
    // A prefix comparison, so a row may give just the start of the expected text.
    QVERIFY2(error.Expected.startsWith(expected), qPrintable(error.Expected));
    QVERIFY(describe(error).startsWith(QStringLiteral("at column %1: expected ").arg(column)));
}

// The rows run against the 16 bytes, VertexCount 7, index 3 and base 0x100 that evaluates() sets
// up.
void TestResolve::evaluates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<qint64>("value");
    // Bytes 00..0F: 44 33 22 11 | FE FF FF FF | 10 00 00 00 | 80 00 00 00
    QTest::newRow("precedence") << "2 + 3 * 4 - 10 / 3 % 2" << false << qint64(13);
    // The sign applies to the parenthesis before the product: -5 * -2 is 10, and +1 makes 11.
    QTest::newRow("parentheses and signs") << "-(2 + 3) * -2 + +1" << false << qint64(11);
    // 0x1A0 is 416, so the first two terms cancel and 0XfF leaves 255. The row covers both
    // spellings of the prefix and mixed-case digits.
    QTest::newRow("hex and decimal") << "0x1A0 - 416 + 0XfF" << false << qint64(255);
    // 4 + 2 * 100 + 16 = 220.
    QTest::newRow("min max align") << "min(9, 4, 7) + max(1, 2) * 100 + align(13, 8)" << false << qint64(220);
    // A multiple stays as it is, and rounding goes up even below zero: align(16, 8) is 16 and
    // align(-3, 4) is 0, not -4.
    QTest::newRow("align of a multiple and negatives") << "align(16, 8) + align(-3, 4)" << false << qint64(16);
    QTest::newRow("u32 in list order") << "u32@0" << false << qint64(0x11223344);
    QTest::newRow("u32 big-endian list") << "u32@0" << true << qint64(0x44332211);
    QTest::newRow("explicit le beats a big-endian list") << "u32le@0" << true << qint64(0x11223344);
    QTest::newRow("explicit be") << "u16be@0" << false << qint64(0x4433);
    // The same bytes FE FF are read at two widths, and both must be sign-extended to -2. With -2 *
    // 10 and the byte 80 as -128, the sum is -150.
    QTest::newRow("signed reads") << "i32@4 + i16@4 * 10 + i8@12" << false << qint64(-2 - 20 - 128);
    QTest::newRow("unsigned reads") << "u8@4 + u16@4" << false << qint64(0xFE + 0xFFFE);
    // Byte 8 holds 0x10, so the result is 16 + 1. Were the address taken as 8 + 1, the read would
    // give the 0 at byte 9.
    QTest::newRow("read binds tighter than plus") << "u8@8 + 1" << false << qint64(17);
    QTest::newRow("read at an expression") << "u8@(4 + 4)" << false << qint64(16);
    // Reads nest from the right: byte 9 holds 0, which becomes the address of the outer read, and
    // byte 0 holds 0x44.
    QTest::newRow("read at a read") << "u8@u8@9 + 0" << false << qint64(0x44);
    QTest::newRow("u64") << "u64@8" << false << qint64(0x0000008000000010);
    // 256 + 192 + 16 + 7 = 471, where 16 is the number of bytes in the source.
    QTest::newRow("index base size names") << "base + 0x40 * index + size + VertexCount" << false
                                           << qint64(0x100 + 0x40 * 3 + 16 + 7);
    QTest::newRow("chained header") << "base + u32@(base + 8)" << false << qint64(0x100 + 16);
}

void TestResolve::evaluates()
{
    QFETCH(QString, text);
    QFETCH(bool, bigEndian);
    QFETCH(qint64, value);
    MemoryEnvironment env;
    env.bytes = QByteArray::fromHex("44332211feffffff1000000080000000");
    env.bigEndian = bigEndian;
    env.names[QStringLiteral("VertexCount")] = 7;
    env.indexValue = 3;
    env.baseValue = 0x100;
    // "base + u32@(base + 8)" reads outside 16 bytes at 0x108: use base 0 for it.
    if (text.startsWith(QLatin1String("base + u32")))
        env.baseValue = 0;
    ParseError parseError;
    const std::optional<Expression> e = Expression::parse(text, &parseError);
    QVERIFY2(e, qPrintable(describe(parseError)));
    EvalError error;
    const std::optional<std::int64_t> result = e->evaluate(env, error);
    QVERIFY2(result, qPrintable(describe(error)));
    // For the chained row the expected value is given here instead of by the table: with base 0,
    // u32@8 reads 10 00 00 00, which is 16.
    QCOMPARE(qint64(*result), text.startsWith(QLatin1String("base + u32")) ? qint64(16) : value);
}

// A detail quotes operands after evaluation, so "7 / (3 - 3)" reports "7 / 0". Addresses appear in
// hexadecimal, but a negative one in decimal, as in "u16 at -2".
void TestResolve::evaluationErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("detail");
    QTest::newRow("division by zero") << "7 / (3 - 3)" << int(EvalErrorKind::DivisionByZero) << "7 / 0";
    QTest::newRow("modulo by zero") << "7 % 0" << int(EvalErrorKind::DivisionByZero) << "7 % 0";
    QTest::newRow("overflowing product") << "0x7FFFFFFFFFFFFFFF * 2" << int(EvalErrorKind::OutOfRange) << "";
    QTest::newRow("overflowing sum") << "0x7FFFFFFFFFFFFFFF + 1" << int(EvalErrorKind::OutOfRange) << "";
    // The operand is -2^63, which has no positive counterpart in 64 bits. It is built by a
    // subtraction because the parser refuses 2^63 as a number.
    QTest::newRow("negated minimum") << "-(-0x7FFFFFFFFFFFFFFF - 1)" << int(EvalErrorKind::OutOfRange) << "";
    QTest::newRow("align to zero") << "align(5, 0)" << int(EvalErrorKind::OutOfRange) << "align(5, 0)";
    QTest::newRow("read past the end") << "u32@14" << int(EvalErrorKind::ReadOutside) << "u32 at 0xE";
    QTest::newRow("read far past the end") << "u8@0x7FFFFFFFFFFFFFFF" << int(EvalErrorKind::ReadOutside) << "";
    QTest::newRow("read before the start") << "u16@(0 - 2)" << int(EvalErrorKind::ReadOutside) << "u16 at -2";
    // The first eight bytes are FF, so the read itself succeeds with 2^64 - 1, but values are
    // signed 64-bit and cannot hold it.
    QTest::newRow("u64 beyond the signed range") << "u64@0" << int(EvalErrorKind::OutOfRange) << "";
    QTest::newRow("index outside a table") << "index + 1" << int(EvalErrorKind::UnknownName) << "index";
    QTest::newRow("unknown name") << "NoSuchField" << int(EvalErrorKind::UnknownName) << "NoSuchField";
}

void TestResolve::evaluationErrors()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, detail);
    MemoryEnvironment env;
    env.bytes = QByteArray::fromHex("ffffffffffffffff0000000000000000");
    // These texts must parse; their faults show up when they are evaluated.
    const std::optional<Expression> e = Expression::parse(text);
    QVERIFY(e);
    EvalError error;
    QVERIFY(!e->evaluate(env, error));
    QCOMPARE(int(error.Kind), kind);
    // Rows without a detail check the kind alone.
    if (!detail.isEmpty())
        QCOMPARE(error.Detail, detail);
}

// Uses the same list definition for 1, 3 and 5 meshes, so the number of entries has to come from
// the file and not from the list.
void TestResolve::chainedTableResolvesEachFile()
{
    // Three files of one format, of different sizes and mesh counts: one list.
    for (int count : {1, 3, 5}) {
        ByteFixture f;
        const std::vector<meshfix::Mesh> meshes = tablefmt::someMeshes(count, count);
        tablefmt::writeModel(f, meshes);
        CMeshExtractor engine;
        // The list goes in unresolved. The check resolves it, and the result carries the expanded
        // list, so `checked` must outlive the reference taken from it below.
        CheckResult checked = checkListForExport(engine, tablefmt::chainList(f.path()));
        QVERIFY2(checked, qPrintable(checked.message()));
        const ParameterList &list = checked->list();
        QCOMPARE(int(list.MeshParamSets.size()), count);
        for (int i = 0; i < count; ++i) {
            const MeshParamSet &mesh = list.MeshParamSets[std::size_t(i)];
            QCOMPARE(mesh.MeshName, QStringLiteral("Part%1").arg(i));
            QVERIFY(!mesh.isComputed());
            QCOMPARE(mesh.VertexCount, meshes[std::size_t(i)].vertexCount());
            // The vertex set takes its count from the computed mesh count; the two must not drift
            // apart.
            QCOMPARE(mesh.VertexParamSets.front().VertexCount, mesh.VertexCount);
            QCOMPARE(mesh.PolygonParamSets.front().PolygonVertexIndexCount,
                     int(3 * meshes[std::size_t(i)].triangles.size()));
            QCOMPARE(mesh.PolygonCount, int(meshes[std::size_t(i)].triangles.size()));
        }
    }
}

void TestResolve::fixedStrideTableAndNames()
{
    ByteFixture f;
    const std::vector<meshfix::Mesh> meshes = tablefmt::someMeshes(4, 2);
    tablefmt::writeModel(f, meshes);
    ParameterList list = tablefmt::chainList(f.path());
    MeshParamSet &mesh = onlyMesh(list);
    // The directory at 0x10: 8 bytes per entry; the header through it, and a
    // field that names other fields.
    mesh.MeshName = QStringLiteral("Dir{index}_{index}");
    // Entry i lies at 0x10 + 8 * i, so entry 3 has base 0x28. Repeat stays as chainList() set it.
    mesh.Base = QStringLiteral("0x10");
    mesh.Next = QStringLiteral("base + 8");
    // Drops the expressions of the chained layout, which read relative to a mesh header; here base
    // points at a directory entry instead.
    mesh.Expressions.clear();
    // A directory entry holds the header's address at +0 and the vertex count at +4. Hence
    // u32@base is the header, and the expressions below add their offsets to that value.
    mesh.setExpression(QStringLiteral("VertexCount"), QStringLiteral("u32@(base + 4)"));
    mesh.setExpression(QStringLiteral("VertexParamSets[0].PositionRec.Address"),
                       QStringLiteral("u32@base + u32@(u32@base + 8)"));
    mesh.setExpression(QStringLiteral("PolygonParamSets[0].PolygonVertexIndexCount"),
                       QStringLiteral("u32@(u32@base + 4)"));
    // The lower-case path must still find the field. Indices follow the positions at 12 bytes per
    // vertex, so with 4 vertices they start 48 bytes after the first position.
    mesh.setExpression(QStringLiteral("PolygonParamSets[0].Address"),
                       QStringLiteral("vertexparamsets[0].PositionRec.Address + 12 * VertexCount"));
    // An empty result means success. The list is expanded in place: one mesh definition becomes
    // four entries.
    QVERIFY(!resolveList(list));
    QCOMPARE(int(list.MeshParamSets.size()), 4);
    QCOMPARE(list.MeshParamSets[3].MeshName, QStringLiteral("Dir3_3"));
    CMeshExtractor engine;
    // The list is already resolved here, so this also shows that the check accepts one without
    // changing its counts.
    CheckResult checked = checkListForExport(engine, list);
    QVERIFY2(checked, qPrintable(checked.message()));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(checked->list().MeshParamSets[std::size_t(i)].VertexCount, meshes[std::size_t(i)].vertexCount());

    // The window's view of one entry: every computed field with its value.
    std::vector<FieldValue> values;
    // The last argument is the entry's index, counted from 0, so the values belong to meshes[2].
    QVERIFY(!evaluateMesh(tablefmt::chainList(f.path()), tablefmt::chainList(f.path()).MeshParamSets.front(),
                          values, 2));
    QCOMPARE(int(values.size()), 4);
    QCOMPARE(values.front().Path, QStringLiteral("VertexCount"));
    QCOMPARE(qint64(values.front().Value), qint64(meshes[2].vertexCount()));
}

void TestResolve::refusals_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The spelling is part of the comparison and must match the message text letter for letter.
    const QString prefix = QStringLiteral("Error occured while checking params, mesh 0");
    // Faults found before the table is walked name the mesh but no entry; those found while
    // evaluating an entry add "entry 0". The text ends after 12 characters, hence column 13.
    QTest::newRow("parse error names field and column")
        << "VertexCount" << "u32@(base + " << prefix + ":\nInvalid expression of VertexCount (\"u32@(base + \") "
                                                        "at column 13: expected an operand!";
    // The expected text stops at "0x" because the address depends on where the fixture places the
    // mesh.
    QTest::newRow("read outside names field and expression")
        << "PolygonParamSets[0].Address" << "u32@(base + 0x100000)"
        << prefix + ", entry 0:\nCannot evaluate PolygonParamSets[0].Address = \"u32@(base + 0x100000)\": read "
                    "outside the source (u32 at 0x";
    // Stride names itself, and refusals() also makes Address read Stride. The message reports
    // Address, the field from which the loop was reached.
    QTest::newRow("cycle") << "VertexParamSets[0].PositionRec.Stride" << "VertexParamSets[0].PositionRec.Stride + 0"
                           << prefix + ", entry 0:\nCannot evaluate VertexParamSets[0].PositionRec.Address = "
                              "\"VertexParamSets[0].PositionRec.Stride * 2\": the fields refer to each other";
    // An optional record that is not set offers no paths. readsComeFromTheFieldsOwnSource() gives
    // the set a NormalRec first and can then use this same path.
    QTest::newRow("unknown target") << "VertexParamSets[0].NormalRec.Address" << "4"
                                    << prefix + ":\nVertexParamSets[0].NormalRec.Address is not a field of this mesh";
    QTest::newRow("unknown name") << "VertexCount" << "Vertexcont + 1"
                                  << prefix + ":\nVertexCount names Vertexcont, which is not a field of this mesh";
    // 0x100000000 is 2^32. It is valid during evaluation, which works in 64 bits, and is refused
    // on being stored in a 32-bit count.
    QTest::newRow("count beyond 32 bits") << "PolygonParamSets[0].PolygonVertexIndexCount" << "0x100000000"
                                          << prefix + ", entry 0:\nCannot evaluate "
                                                      "PolygonParamSets[0].PolygonVertexIndexCount = "
                                                      "\"0x100000000\": 4294967296 does not fit in 32 bits!";
    // One more than the largest table allowed, 65536.
    QTest::newRow("table too long") << "Repeat" << "65537"
                                    << prefix + ":\nCannot evaluate Repeat = \"65537\": a table holds 0 to 65536";
    QTest::newRow("negative table") << "Repeat" << "0 - 1"
                                    << prefix + ":\nCannot evaluate Repeat = \"0 - 1\": a table holds 0 to 65536";
    // Moving from one entry to the next must not depend on fields that are computed per entry.
    QTest::newRow("table keys name no field") << "Next" << "base + VertexCount"
                                              << prefix + ":\nNext may read the source, index and base, but no field";
    QTest::newRow("chain off the file") << "Next" << "base + u32@(base + 0x30000)"
                                        << prefix + ", entry 0:\nCannot evaluate Next = ";
}

void TestResolve::refusals()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    ByteFixture f;
    tablefmt::writeModel(f, tablefmt::someMeshes(3, 1));
    ParameterList list = tablefmt::chainList(f.path());
    MeshParamSet &mesh = onlyMesh(list);
    // Repeat and Next are members of the mesh and not field paths, so setExpression() does not
    // serve for them.
    if (field == QLatin1String("Repeat"))
        mesh.Repeat = text;
    else if (field == QLatin1String("Next"))
        mesh.Next = text;
    else
        mesh.setExpression(field, text);
    if (field.endsWith(QLatin1String("Stride")))  // a two-field cycle
        mesh.setExpression(QStringLiteral("VertexParamSets[0].PositionRec.Address"),
                           QStringLiteral("VertexParamSets[0].PositionRec.Stride * 2"));
    // Kept to show that a failed resolve leaves the list as it was, with no entries half expanded.
    const ParameterList before = list;
    const std::optional<ResolveFailure> failure = resolveList(list);
    QVERIFY(failure);
    QVERIFY2(failure->Message.startsWith(message), qPrintable(failure->Message));
    QCOMPARE(failure->Mesh, 0);
    QVERIFY(list == before);
    // The check refuses with the same text; nothing is decoded.
    CMeshExtractor engine;
    // Takes the untouched copy, so the check has to reach the same failure by itself.
    const CheckResult checked = checkListForExport(engine, before);
    QVERIFY(!checked);
    QCOMPARE(checked.message(), failure->Message);
}

void TestResolve::listWithoutExpressionsPassesUnchanged()
{
    ParameterList list = tablefmt::chainList(QStringLiteral("/nonexistent/file.bin"));
    MeshParamSet &mesh = onlyMesh(list);
    mesh.Expressions.clear();
    mesh.Repeat.clear();
    mesh.Base.clear();
    mesh.Next.clear();
    const ParameterList before = list;
    QVERIFY(!resolveList(list));  // nothing read: the missing file is the check's matter
    QVERIFY(list == before);
    // Every integer field has a path, and the path finds it again.
    MeshParamSet copy = mesh;
    int fields = 0;
    // A failing QCOMPARE returns from the lambda and not from the test, so the walk goes on, but
    // the failure is still recorded.
    forEachIntegerField(copy, [&](const IntegerField &field) {
        ++fields;
        QCOMPARE(integerField(copy, field.Path).address(), field.Ref.address());
    });
    // A lower bound, so that new fields do not break the test, while a walk that visits nothing
    // cannot pass.
    QVERIFY(fields >= 10);
}

void TestResolve::readsComeFromTheFieldsOwnSource()
{
    // Each file holds, at 0, a number of its own; the sizes differ too.
    ByteFixture positions, normals, uvs, indices, blendIndices;
    // The zero byte at 0x1FF makes the file 0x200 bytes long. The others end at 0x300, 0x400,
    // 0x500 and 0x600, so a value of `size` tells which file was used.
    positions.at(0).u32({0x100}).at(0x1FF).u8({0});
    normals.at(0).u32({0x200}).at(0x2FF).u8({0});
    uvs.at(0).u32({0x300}).at(0x3FF).u8({0});
    indices.at(0).u32({0x40, 5}).at(0x4FF).u8({0});
    blendIndices.at(0).u32({0x50}).at(0x5FF).u8({0});
    ParameterList list = tablefmt::chainList(QString());
    list.SharedSource.clear();
    list.IsMultiSource = true;
    list.setSourceFile(SourceKind::VertexPosition, positions.path());
    list.setSourceFile(SourceKind::VertexNormal, normals.path());
    list.setSourceFile(SourceKind::VertexTexcoord, uvs.path());
    list.setSourceFile(SourceKind::PolygonVertexIndex, indices.path());
    list.setSourceFile(SourceKind::VertexBlendIndex, blendIndices.path());
    MeshParamSet &mesh = onlyMesh(list);
    // The last byte of the file is 0, so the sum is 2.
    mesh.Repeat = QStringLiteral("u8@(size - 1) + 2");  // the table walks the position source: 2 entries
    mesh.Base = QStringLiteral("u32@0");
    // Without Next both entries keep the same base, which is why the loop below expects equal
    // values for them.
    mesh.Next.clear();
    VertexParamSet &set = mesh.VertexParamSets.front();
    // The records must exist before expressions can name their fields; default ones are enough, as
    // the addresses are computed.
    set.NormalRec = AttributeRecord{};
    set.TexcoordRecs = {AttributeRecord{}};
    set.BlendIndexRec = AttributeRecord{};
    set.MappingBoneIndexRec = IndexStreamRecord{};
    PolygonParamSet &polygons = mesh.PolygonParamSets.front();
    polygons.MaterialGroupInfoType = MaterialGroupInfoType::ByPolygonMaterialIndex;
    polygons.PolygonMaterialIndex = IndexStreamRecord{};
    mesh.Expressions = {
        {QStringLiteral("VertexParamSets[0].PositionRec.Address"), QStringLiteral("u32@0 + base")},
        {QStringLiteral("VertexParamSets[0].NormalRec.Address"), QStringLiteral("u32@0")},
        {QStringLiteral("VertexParamSets[0].TexcoordRecs[0].Address"), QStringLiteral("size")},
        {QStringLiteral("VertexParamSets[0].BlendIndexRec.Address"), QStringLiteral("u32@0")},
        {QStringLiteral("VertexParamSets[0].MappingBoneIndexRec.Address"), QStringLiteral("u32@0 + 1")},
        {QStringLiteral("VertexParamSets[0].BoundingBoxAddress"), QStringLiteral("u32@0")},
        {QStringLiteral("PolygonParamSets[0].Address"), QStringLiteral("u32@0")},
        {QStringLiteral("PolygonParamSets[0].PolygonVertexIndexCount"), QStringLiteral("u32@4 * 3")},
        {QStringLiteral("PolygonParamSets[0].PolygonMaterialIndex.Address"), QStringLiteral("size")},
        // A field named in another's expression keeps its own source's value.
        {QStringLiteral("VertexCount"), QStringLiteral("PolygonParamSets[0].Address + u32@0")},
    };
    const std::optional<ResolveFailure> resolved = resolveList(list);
    QVERIFY2(!resolved, resolved ? qPrintable(resolved->Message) : "");
    QCOMPARE(int(list.MeshParamSets.size()), 2);
    for (std::size_t entry = 0; entry < 2; ++entry) {
        const MeshParamSet &m = list.MeshParamSets[entry];
        const VertexParamSet &v = m.VertexParamSets.front();
        const PolygonParamSet &p = m.PolygonParamSets.front();
        // 0x100 from the read plus 0x100 from base.
        QCOMPARE(v.PositionRec->Address, std::int64_t(0x200));  // base is u32@0 of the positions too
        QCOMPARE(v.NormalRec->Address, std::int64_t(0x200));
        QCOMPARE(v.TexcoordRecs.front().Address, std::int64_t(0x400));
        QCOMPARE(v.BlendIndexRec->Address, std::int64_t(0x50));
        QCOMPARE(v.MappingBoneIndexRec->Address, std::int64_t(0x51));  // the mapping table lies beside the indices
        QCOMPARE(v.BoundingBoxAddress, std::int64_t(0x100));
        QCOMPARE(p.Address, std::int64_t(0x40));
        // The number 5 at byte 4 of the index file, times 3.
        QCOMPARE(p.PolygonVertexIndexCount, 15);
        QCOMPARE(p.PolygonMaterialIndex->Address, std::int64_t(0x500));
        // 0x40 from the index file plus 0x100 from the position file. Had the named field been
        // evaluated again against the positions, the sum would be 0x200.
        QCOMPARE(m.VertexCount, 0x140);
    }

    // A read outside a field's own file fails even when another file is long
    // enough.
    ParameterList outside = list;
    // Starts from the resolved list and keeps one entry, so the single expression set below is all
    // that is left to evaluate.
    outside.MeshParamSets.resize(1);
    MeshParamSet &again = outside.MeshParamSets.front();
    // The read needs a file of 0x400 bytes. The normals have 0x300, while the texture coordinates
    // would be just long enough.
    again.Expressions = {{QStringLiteral("VertexParamSets[0].NormalRec.Address"), QStringLiteral("u32@0x3FC")}};
    const std::optional<ResolveFailure> failure = resolveList(outside);
    QVERIFY(failure);
    QVERIFY2(failure->Message.contains(QStringLiteral("read outside the source (u32 at 0x3FC)")),
             qPrintable(failure->Message));
    QCOMPARE(failure->Field, QStringLiteral("VertexParamSets[0].NormalRec.Address"));
}

void TestResolve::addressesBeyond32Bits()
{
    ByteFixture f;
    // As little-endian 64-bit numbers these are 0x200000010 and 0xFFFFFFFFFFFFFFF0; the second is
    // -16 when read as signed.
    f.at(0).u32({0x10, 0x2}).u32({0xFFFFFFF0, 0xFFFFFFFF});
    ParameterList list = tablefmt::chainList(f.path());
    MeshParamSet &mesh = onlyMesh(list);
    mesh.Repeat.clear();
    mesh.Base.clear();
    mesh.Next.clear();
    mesh.Expressions = {
        // A 64-bit read and arithmetic past 2^32 land in the 64-bit fields.
        {QStringLiteral("VertexParamSets[0].PositionRec.Address"), QStringLiteral("u64@0")},
        {QStringLiteral("PolygonParamSets[0].Address"), QStringLiteral("u32@0 * 0x100000000 + 4")},
        {QStringLiteral("VertexParamSets[0].RelativeAddress"), QStringLiteral("i64@8")},
    };
    QVERIFY(!resolveList(list));
    QCOMPARE(onlyMesh(list).VertexParamSets[0].PositionRec->Address, std::int64_t(0x200000010));
    QCOMPARE(onlyMesh(list).PolygonParamSets[0].Address, std::int64_t(0x1000000004));
    QCOMPARE(onlyMesh(list).VertexParamSets[0].RelativeAddress, std::int64_t(-16));
    // Past 2^63 is an evaluation error, not a wrapped address.
    ParameterList wrapped = tablefmt::chainList(f.path());
    onlyMesh(wrapped).Repeat.clear();
    onlyMesh(wrapped).Expressions = {
        {QStringLiteral("PolygonParamSets[0].Address"), QStringLiteral("u64@8 * 2")}};
    // u64@8 is 0xFFFFFFFFFFFFFFF0, which is past the signed range even before it is doubled.
    const std::optional<ResolveFailure> failure = resolveList(wrapped);
    QVERIFY(failure);
    QVERIFY2(failure->Message.contains(QStringLiteral("Cannot evaluate PolygonParamSets[0].Address")),
             qPrintable(failure->Message));
}

void TestResolve::listFileKeepsExpressions()
{
    QTemporaryDir dir;
    ByteFixture f;
    tablefmt::writeModel(f, tablefmt::someMeshes(2, 1));
    const ParameterList list = tablefmt::chainList(f.path());
    const QString path = dir.filePath(QStringLiteral("format.plc"));
    QString error;
    QVERIFY2(plc::writeParameterList(path, list, plc::PlcWriteOptions(), &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Compares tabs and line breaks too, so a change in the writer's indentation or key order
    // fails here.
    QVERIFY(text.contains("\t\t\t\"Repeat\": \"u32@4\",\n\t\t\t\"Base\": \"u32@8\",\n"));
    QVERIFY(text.contains("\"Expressions\": {\n\t\t\t\t\"VertexCount\": \"u32@base\",\n"));
    ParameterList back;
    QCOMPARE(plc::readParameterList(path, back, &error), int(plc::ReadOk));
    QCOMPARE(back.MeshParamSets.front().Expressions, list.MeshParamSets.front().Expressions);
    QCOMPARE(back.MeshParamSets.front().Next, list.MeshParamSets.front().Next);
    // Written again, byte for byte the same.
    const std::optional<QByteArray> again = plc::serializeParameterList(back, plc::PlcWriteOptions());
    QVERIFY(again);
    QCOMPARE(*again, text);
}

// Each row is one JSON member, without the trailing comma, which the test adds.
void TestResolve::listFileRefusesBadExpressions_data()
{
    QTest::addColumn<QByteArray>("insert");
    QTest::addColumn<QString>("detail");
    QTest::newRow("does not parse") << QByteArray("\"Expressions\": {\"VertexCount\": \"u32@(4\"}")
                                    << "Invalid expression of VertexCount (\"u32@(4\") at column 7: expected ')'!";
    QTest::newRow("not a string") << QByteArray("\"Expressions\": {\"VertexCount\": 4}") << "must be a string";
    // The path is well formed, but the mesh has no vertex set with index 3.
    QTest::newRow("no such field") << QByteArray("\"Expressions\": {\"VertexParamSets[3].Stride\": \"4\"}")
                                   << "VertexParamSets[3].Stride is not a field of this mesh";
    QTest::newRow("base without repeat") << QByteArray("\"Base\": \"0\"") << "is taken only with \"Repeat\"";
    QTest::newRow("empty repeat") << QByteArray("\"Repeat\": \"\"") << "must not be empty";
}

void TestResolve::listFileRefusesBadExpressions()
{
    QFETCH(QByteArray, insert);
    QFETCH(QString, detail);
    ParameterList list = tablefmt::chainList(QStringLiteral("/data/a.bin"));
    MeshParamSet &mesh = onlyMesh(list);
    // The computed keys are cleared so that the serialized text does not bring its own. The row
    // "base without repeat" depends on Repeat being absent.
    mesh.Expressions.clear();
    mesh.Repeat.clear();
    mesh.Base.clear();
    mesh.Next.clear();
    std::optional<QByteArray> text = plc::serializeParameterList(list, plc::PlcWriteOptions());
    QVERIFY(text);
    const int at = text->indexOf("\"MeshName\"");
    QVERIFY(at > 0);
    // Placed before "MeshName", the member falls inside the mesh object, and the comma keeps the
    // JSON valid. The refusal thus comes from the member's content and not from broken syntax.
    text->insert(at, insert + ",\n");
    ParameterList out;
    QString error;
    QCOMPARE(plc::parseParameterList(*text, QStringLiteral("/data"), out, &error), int(plc::ReadInvalidParameter));
    QVERIFY2(error.contains(detail), qPrintable(error));
    // A refused list must not leave meshes behind in the output.
    QVERIFY(out.MeshParamSets.empty());
}

// Runs the tests on a QCoreApplication, so no display is needed. The include after it brings in
// the meta-object code, which a Q_OBJECT class defined in a .cpp file requires.
QTEST_GUILESS_MAIN(TestResolve)
#include "test_resolve.moc"
