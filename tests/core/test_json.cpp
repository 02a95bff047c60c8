// The JSON component: what it accepts and rejects, the hexadecimal number
// form, integer field values, key lookup and the exact printed layout.
#include "plc/json.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <random>

using json::Value;

// Drives the parser and printer through Qt Test, which runs the private slots in declaration
// order; a slot ending in _data is not run as a test but fills the rows that its namesake then
// fetches one at a time. Most tables feed a text to json::parse and compare the printed form, the
// integer value or the bare rejection. Other tests build Value trees by hand, print them and
// sometimes parse the output again, so printer and parser check each other. The tests share no
// state, and the one random test uses a fixed seed, so a failure can be repeated.
class TestJson : public QObject {
    Q_OBJECT
private slots:
    void parsesValid_data();
    void parsesValid();
    void rejectsInvalid_data();
    void rejectsInvalid();
    void trailingDataCanBeIgnored();
    void errorHasLineAndColumn();
    void integerFieldValues_data();
    void integerFieldValues();
    void printsNumbers_data();
    void printsNumbers();
    void printsLayout();
    void printsEmptyContainersAndNesting();
    void keysIgnoreCaseFirstWins();
    void printedTreeParsesBack();
    void limitsHold();
    void arbitraryBytesNeverCrash();
};

// Parsed text printed again: scalars and arrays print on one line.
void TestJson::parsesValid_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("printed");
    QTest::newRow("true") << QByteArray("true") << QByteArray("true");
    QTest::newRow("false") << QByteArray("false") << QByteArray("false");
    QTest::newRow("null among white space") << QByteArray(" \t\r\n null \n") << QByteArray("null");
    QTest::newRow("byte order mark skipped") << QByteArray("\xEF\xBB\xBF[1]") << QByteArray("[1]");
    // An escaped slash is accepted on input but comes back as a plain slash, so printing gives a
    // normal form and not the original spelling.
    QTest::newRow("simple escapes")
        << QByteArray(R"("a\"b\\c\/d\b\f\n\r\t")") << QByteArray(R"("a\"b\\c/d\b\f\n\r\t")");
    QTest::newRow("\\u escape to UTF-8") << QByteArray(R"("\u00e9\u20AC")") << QByteArray("\"\xC3\xA9\xE2\x82\xAC\"");
    // The pair joins into one code point: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which takes
    // four UTF-8 bytes.
    QTest::newRow("surrogate pair") << QByteArray(R"("\ud83d\ude00")") << QByteArray("\"\xF0\x9F\x98\x80\"");
    // Zero is legal when escaped, though a raw NUL byte inside a string is rejected. Hex digits in
    // printed escapes are lower case, so 001F returns as 001f.
    QTest::newRow("control escapes print as \\u00xx") << QByteArray(R"("\u0001\u001F\u0000")")
                                                      << QByteArray(R"("\u0001\u001f\u0000")");
    // F4 8F BF BF is U+10FFFF, the highest code point; the rejected row F4 90 80 80 is the one
    // just above it.
    QTest::newRow("raw UTF-8 kept") << QByteArray("\"\xE2\x82\xAC \xF4\x8F\xBF\xBF\"")
                                    << QByteArray("\"\xE2\x82\xAC \xF4\x8F\xBF\xBF\"");
    QTest::newRow("DEL kept") << QByteArray("\"\x7F\"") << QByteArray("\"\x7F\"");
    QTest::newRow("zero") << QByteArray("0") << QByteArray("0");
    QTest::newRow("minus zero") << QByteArray("-0") << QByteArray("-0");
    QTest::newRow("fraction") << QByteArray("-12.25") << QByteArray("-12.25");
    QTest::newRow("exponent") << QByteArray("1.5e3") << QByteArray("1500");
    // Without a 0x prefix, an E after digits starts an exponent, so this is 1 * 10^5. With the
    // prefix, as in 0x1E below, the same letter is a hex digit.
    QTest::newRow("upper-case E is decimal") << QByteArray("1E5") << QByteArray("100000");
    QTest::newRow("negative exponent") << QByteArray("1e-2") << QByteArray("0.01");
    QTest::newRow("explicit plus exponent") << QByteArray("2E+2") << QByteArray("200");
    // Overflow is not a parse error. The value becomes infinite, and since JSON has no spelling
    // for infinity the printer writes null.
    QTest::newRow("too large is infinite, printed null") << QByteArray("1e400") << QByteArray("null");
    QTest::newRow("too small is zero") << QByteArray("1e-400") << QByteArray("0");
    QTest::newRow("hex with prefix") << QByteArray("0x1A0") << QByteArray("0x1A0");
    QTest::newRow("hex lower case") << QByteArray("0X1a0") << QByteArray("0x1A0");
    // A number that starts with a decimal digit may turn out to be hex through a later letter. It
    // prints with the prefix, so the next reader need not infer the base.
    QTest::newRow("hex without prefix") << QByteArray("1A0") << QByteArray("0x1A0");
    QTest::newRow("hex with e digit") << QByteArray("0x1E") << QByteArray("0x1E");
    QTest::newRow("hex zero") << QByteArray("0x0") << QByteArray("0x0");
    QTest::newRow("hex negative") << QByteArray("-0x10") << QByteArray("-0x10");
    // Needs more than 32 bits, so it shows that the hex form keeps the wide value even though
    // toInt32 would clamp it.
    QTest::newRow("hex 64-bit") << QByteArray("0x123456789") << QByteArray("0x123456789");
    QTest::newRow("array spacing") << QByteArray("[1,2 , [3],\"x\"]") << QByteArray(R"([1, 2, [3], "x"])");
    QTest::newRow("empty array") << QByteArray("[ ]") << QByteArray("[]");
    // An empty object still gets a line break between its braces, unlike an empty array, which
    // stays closed up.
    QTest::newRow("empty object") << QByteArray("{ }") << QByteArray("{\n}");
    QTest::newRow("duplicate keys kept") << QByteArray(R"({"a":1,"a":2})")
                                         << QByteArray("{\n\t\"a\": 1,\n\t\"a\": 2\n}");
    // The deepest nesting accepted; the 65-level rows among the rejected texts sit one step past
    // it.
    QTest::newRow("64 levels") << QByteArray(64, '[') + QByteArray(64, ']')
                               << QByteArray(64, '[') + QByteArray(64, ']');
}

void TestJson::parsesValid()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, printed);
    json::ParseError error;
    // The empty braces select default options, needed here to reach the third argument, which
    // receives the reason for a failure.
    const std::optional<Value> v = json::parse(text, {}, &error);
    // Shows the parser's own message when a row fails, and returns before the empty optional would
    // be dereferenced below.
    QVERIFY2(v, qPrintable(error.toString()));
    QCOMPARE(json::print(*v), printed);
}

void TestJson::rejectsInvalid_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("white space only") << QByteArray(" \n\t");
    QTest::newRow("byte order mark only") << QByteArray("\xEF\xBB\xBF");
    // One mark is skipped, so the second is what must fail. The literal is split because a hex
    // escape takes as many hex digits as follow and would swallow the 1.
    QTest::newRow("two byte order marks") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "1");
    QTest::newRow("trailing comma in array") << QByteArray("[1,]");
    QTest::newRow("trailing comma in object") << QByteArray(R"({"a":1,})");
    QTest::newRow("missing comma") << QByteArray("[1 2]");
    QTest::newRow("unclosed array") << QByteArray("[1, 2");
    QTest::newRow("unclosed object") << QByteArray(R"({"a":1)");
    QTest::newRow("key without quotes") << QByteArray("{a:1}");
    QTest::newRow("number as key") << QByteArray("{1:2}");
    QTest::newRow("missing colon") << QByteArray(R"({"a" 1})");
    QTest::newRow("trailing data") << QByteArray("1 2");
    QTest::newRow("trailing garbage after object") << QByteArray("{} x");
    // A leading zero may not be followed by another digit, while 0x0 and a plain 0 are both
    // accepted.
    QTest::newRow("leading zero") << QByteArray("01");
    QTest::newRow("minus alone") << QByteArray("-");
    QTest::newRow("double minus") << QByteArray("--1");
    QTest::newRow("plus sign") << QByteArray("+1");
    QTest::newRow("point without digits after") << QByteArray("1.");
    QTest::newRow("point without digits before") << QByteArray(".5");
    QTest::newRow("exponent without digits") << QByteArray("1e");
    QTest::newRow("exponent sign without digits") << QByteArray("1e+");
    QTest::newRow("infinity word") << QByteArray("Infinity");
    QTest::newRow("NaN word") << QByteArray("NaN");
    QTest::newRow("hex prefix without digits") << QByteArray("0x");
    QTest::newRow("hex with a point") << QByteArray("0x1.5");
    QTest::newRow("hex with a second x") << QByteArray("0x1x");
    QTest::newRow("hex not a digit") << QByteArray("0x1g");
    // Hex without a prefix must begin with a decimal digit: 1A0 is a number, A0 is not.
    QTest::newRow("letters start no number") << QByteArray("A0");
    // One character over the longest accepted number text; limitsHold checks that 63 pass.
    QTest::newRow("number of 64 characters") << QByteArray(64, '1');
    QTest::newRow("truncated true") << QByteArray("tru");
    QTest::newRow("capital True") << QByteArray("True");
    QTest::newRow("unterminated string") << QByteArray("\"abc");
    QTest::newRow("control character in string") << QByteArray("\"a\x01z\"");
    QTest::newRow("raw line feed in string") << QByteArray("\"a\nb\"");
    // The explicit length 5 counts both quotes, a, NUL and b. Built from the pointer alone, the
    // array would end at the NUL and the row would test an unterminated string instead.
    QTest::newRow("NUL byte in string") << QByteArray("\"a\0b\"", 5);
    QTest::newRow("unknown escape") << QByteArray(R"("\x41")");
    QTest::newRow("short \\u escape") << QByteArray(R"("\u12")");
    QTest::newRow("\\u with a non-hex digit") << QByteArray(R"("\u12G4")");
    QTest::newRow("lone high surrogate") << QByteArray(R"("\ud800")");
    QTest::newRow("lone low surrogate") << QByteArray(R"("\udc00")");
    QTest::newRow("high surrogate before a letter") << QByteArray(R"("\ud800\u0041")");
    // The text ends right where the second half of the pair should start, so the parser has to
    // check the remaining length before looking for it.
    QTest::newRow("high surrogate at end of text") << QByteArray(R"("\ud800)");
    QTest::newRow("UTF-8 truncated sequence") << QByteArray("\"\xC3\"");
    QTest::newRow("UTF-8 lone continuation") << QByteArray("\"\x80\"");
    // C0 AF would decode to 0x2F, a slash, in two bytes where one is enough. The next row does the
    // same with three bytes.
    QTest::newRow("UTF-8 overlong slash") << QByteArray("\"\xC0\xAF\"");
    QTest::newRow("UTF-8 overlong three bytes") << QByteArray("\"\xE0\x80\xAF\"");
    // ED A0 80 would decode to U+D800, a surrogate half, which is not valid as a character of its
    // own in UTF-8.
    QTest::newRow("UTF-8 encoded surrogate") << QByteArray("\"\xED\xA0\x80\"");
    QTest::newRow("UTF-8 above U+10FFFF") << QByteArray("\"\xF4\x90\x80\x80\"");
    QTest::newRow("UTF-8 byte FF") << QByteArray("\"\xFF\"");
    QTest::newRow("UTF-8 outside a string") << QByteArray("[\xC3\xA9]");
    QTest::newRow("65 levels of arrays") << QByteArray(65, '[') + QByteArray(65, ']');
    QTest::newRow("65 levels of objects") << QByteArray("{\"a\":").repeated(65) + QByteArray("1") +
                                                 QByteArray(65, '}');
}

void TestJson::rejectsInvalid()
{
    QFETCH(QByteArray, text);
    json::ParseError error;
    QVERIFY(!json::parse(text, {}, &error));
    QVERIFY(!error.Message.isEmpty());
    // The end of the text counts as a valid position, since an unclosed array or an empty text
    // fails there and not on a byte.
    QVERIFY(error.Offset >= 0 && error.Offset <= text.size());
}

void TestJson::trailingDataCanBeIgnored()
{
    json::ParseOptions options;
    options.IgnoreTrailingData = true;
    // The FF byte is not valid UTF-8, so this also shows that the ignored tail is not checked for
    // encoding.
    const std::optional<Value> v = json::parse(QByteArray("{\"a\": 1} and then \xFF garbage"), options);
    QVERIFY(v);
    QCOMPARE(v->find("a")->toInt32(), 1);
    QVERIFY(!json::parse(QByteArray("{\"a\": 1} x")));

    json::ParseOptions keepMark;
    keepMark.SkipByteOrderMark = false;
    // With skipping turned off, the mark is ordinary input, and no JSON value can start with it.
    QVERIFY(!json::parse(QByteArray("\xEF\xBB\xBF" "1"), keepMark));
}

void TestJson::errorHasLineAndColumn()
{
    json::ParseError error;
    QVERIFY(!json::parse(QByteArray("{\n\t\"a\": 1,\n\t\"b\": tru\n}"), {}, &error));
    QCOMPARE(error.Line, 3);
    QCOMPARE(error.Column, 7);
    QCOMPARE(error.Offset, qint64(17));
    QVERIFY(error.toString().startsWith(QStringLiteral("line 3, column 7: ")));
}

void TestJson::integerFieldValues_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("decimal") << QByteArray("416") << 416;
    QTest::newRow("hex of the same") << QByteArray("0x1A0") << 416;
    QTest::newRow("fraction truncated") << QByteArray("3.9") << 3;
    QTest::newRow("negative fraction toward zero") << QByteArray("-3.9") << -3;
    // Out-of-range decimals go to the nearest int limit and do not wrap around.
    QTest::newRow("large decimal clamped") << QByteArray("1e10") << std::numeric_limits<int>::max();
    QTest::newRow("large negative clamped") << QByteArray("-1e10") << std::numeric_limits<int>::min();
    QTest::newRow("infinite clamped") << QByteArray("1e400") << std::numeric_limits<int>::max();
    QTest::newRow("hex maximum") << QByteArray("0x7FFFFFFF") << std::numeric_limits<int>::max();
    // Unsigned hex up to 32 bits is read as a bit pattern: 0xFFFFFFF0 is 4294967280, and
    // subtracting 2^32 gives -16.
    QTest::newRow("hex 32-bit pattern is negative") << QByteArray("0xFFFFFFF0") << -16;
    QTest::newRow("hex sign bit") << QByteArray("0x80000000") << std::numeric_limits<int>::min();
    // At 33 bits the pattern reading no longer applies and the value is clamped like a decimal;
    // keeping just the low 32 bits would give 0.
    QTest::newRow("hex above 32 bits clamped") << QByteArray("0x100000000") << std::numeric_limits<int>::max();
    QTest::newRow("hex with minus") << QByteArray("-0x10") << -16;
    // A written minus makes the digits a magnitude. -4294967295 lies below the int range and is
    // clamped; reading the digits as a pattern first would turn them into -1 and the result into
    // 1.
    QTest::newRow("hex with minus clamped") << QByteArray("-0xFFFFFFFF") << std::numeric_limits<int>::min();
    // Twenty digits are 80 bits, more than a 64-bit integer holds. Accumulation has to stop at a
    // limit, or the wrapped value could come out small or negative.
    QTest::newRow("hex of 20 digits saturates")
        << QByteArray("0xFFFFFFFFFFFFFFFFFFFF") << std::numeric_limits<int>::max();
}

void TestJson::integerFieldValues()
{
    QFETCH(QByteArray, text);
    QFETCH(int, value);
    const std::optional<Value> v = json::parse(text);
    QVERIFY(v);
    QVERIFY(v->isNumber());
    QCOMPARE(v->toInt32(), value);
}

void TestJson::printsNumbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("printed");
    QTest::newRow("whole number") << 101.0 << QByteArray("101");
    QTest::newRow("stride") << 4096.0 << QByteArray("4096");
    QTest::newRow("short fraction") << 0.1 << QByteArray("0.1");
    // Fifteen significant digits already read back to the same double, so the printer adds no
    // more; the next two rows need 17.
    QTest::newRow("15 digits suffice") << 123456.789012345 << QByteArray("123456.789012345");
    QTest::newRow("third needs 17 digits") << 1.0 / 3.0 << QByteArray("0.33333333333333331");
    // At 15 digits this would print as 0.3, which is a neighbouring double, so the longer form is
    // needed to keep the value.
    QTest::newRow("one ulp from 0.3 keeps its digits") << 0.1 + 0.2 << QByteArray("0.30000000000000004");
    QTest::newRow("large") << 1e21 << QByteArray("1e+21");
    QTest::newRow("small") << 1.5e-7 << QByteArray("1.5e-07");
    QTest::newRow("negative zero") << -0.0 << QByteArray("-0");
    QTest::newRow("not a number") << std::nan("") << QByteArray("null");
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << QByteArray("null");
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << QByteArray("null");
}

void TestJson::printsNumbers()
{
    QFETCH(double, value);
    QFETCH(QByteArray, printed);
    QCOMPARE(json::print(Value::number(value)), printed);
    // Infinities and NaN print as null, which holds no number to read back, so those rows stop at
    // the printed text.
    if (std::isfinite(value)) {
        const std::optional<Value> back = json::parse(printed);
        QVERIFY(back);
        QCOMPARE(back->toDouble(), value);  // exact
    }
}

void TestJson::printsLayout()
{
    Value inner = Value::object();
    inner.insert("Address", Value::hex(0x1A0));
    inner.insert("Name", Value::string(std::string("a\"b\\c\n\t\x01")));
    Value list = Value::array();
    // append returns the array itself, so calls can be chained. inner is moved from here and not
    // used again.
    list.append(Value::number(1)).append(Value::boolean(true)).append(std::move(inner));
    Value second = Value::object();
    second.insert("Empty", Value::array());
    list.append(std::move(second));
    list.append(Value());
    Value root = Value::object();
    root.insert("Document", Value::string(std::string("X")));
    // Printed as the unsigned digits given, although toInt32 would read the same text as -16.
    root.insert("Hex", Value::hex(0xFFFFFFF0u));
    root.insert("List", std::move(list));
    root.insert("Vector", Value::array().append(Value::number(0)).append(Value::number(-1.5)));

    // Scalars in an array follow each other on one line, but an object starts a new line one tab
    // deeper than the array. The comma and its space come before that break, hence the trailing
    // space after true and after the first closing brace. The null after the last object stays on
    // the brace's line.
    const QByteArray expected = "{\n"
                                "\t\"Document\": \"X\",\n"
                                "\t\"Hex\": 0xFFFFFFF0,\n"
                                "\t\"List\": [1, true, \n"
                                "\t\t{\n"
                                "\t\t\t\"Address\": 0x1A0,\n"
                                "\t\t\t\"Name\": \"a\\\"b\\\\c\\n\\t\\u0001\"\n"
                                "\t\t}, \n"
                                "\t\t{\n"
                                "\t\t\t\"Empty\": []\n"
                                "\t\t}, null],\n"
                                "\t\"Vector\": [0, -1.5]\n"
                                "}";
    QCOMPARE(json::print(root), expected);
}

void TestJson::printsEmptyContainersAndNesting()
{
    Value inner = Value::object();
    inner.insert("k", Value::object());
    Value nested = Value::array();
    nested.append(Value::array().append(std::move(inner)));
    Value root = Value::object();
    root.insert("a", std::move(nested));
    // Arrays add a level of indentation even when they print no line break themselves: the key a
    // is at one tab, two arrays bring the object to three, and its member k to four. The empty
    // object's closing brace lines up with its key.
    const QByteArray expected = "{\n"
                                "\t\"a\": [[\n"
                                "\t\t\t{\n"
                                "\t\t\t\t\"k\": {\n"
                                "\t\t\t\t}\n"
                                "\t\t\t}]]\n"
                                "}";
    QCOMPARE(json::print(root), expected);
}

void TestJson::keysIgnoreCaseFirstWins()
{
    const std::optional<Value> v =
        json::parse(QByteArray(R"({"MeshName": "first", "meshname": "second", "Zeta": 1, "alpha": 2})"));
    QVERIFY(v);
    QCOMPARE(v->find("MESHNAME")->toQString(), QStringLiteral("first"));
    QCOMPARE(v->find("meshName")->toQString(), QStringLiteral("first"));
    // One letter short and one letter long: the whole key must match, not a prefix in either
    // direction.
    QVERIFY(!v->find("MeshNam"));
    QVERIFY(!v->find("MeshNames"));
    // The second spelling is hidden from find but still stored, so code that walks members() sees
    // both.
    QCOMPARE(v->members().size(), std::size_t(4));
    QCOMPARE(QByteArray(v->members()[2].Key.c_str()), QByteArray("Zeta"));  // order as read
    // Non-ASCII letters are compared as they are.
    const std::optional<Value> w = json::parse(QByteArray("{\"\xC3\xA9\": 1}"));
    QVERIFY(w->find("\xC3\xA9"));
    // C3 89 is the capital of C3 A9. Only ASCII letters are folded, so the two stay different
    // keys.
    QVERIFY(!w->find("\xC3\x89"));
    // A member of another type is not an object lookup.
    QVERIFY(!Value::array().find("a"));
}

void TestJson::printedTreeParsesBack()
{
    Value root = Value::object();
    root.insert("s", Value::string(QStringLiteral("Gr\u00fc\u00dfe \U0001F600 \"q\" \\ /")));
    root.insert("n", Value::number(-1234.5678e-9));
    // Zero makes a lost hex flag visible: it must come back as 0x0 and not as 0.
    root.insert("h", Value::hex(0));
    Value a = Value::array();
    for (int i = 0; i < 5; ++i) {
        Value o = Value::object();
        o.insert("i", Value::number(i));
        o.insert("b", Value::boolean(i % 2 == 0));
        a.append(std::move(o));
    }
    root.insert("a", std::move(a));
    const QByteArray text = json::print(root);
    const std::optional<Value> back = json::parse(text);
    QVERIFY(back);
    QVERIFY(*back == root);
    // Comparing the printed bytes too means that number form and member order have to survive the
    // round trip.
    QCOMPARE(json::print(*back), text);
}

void TestJson::limitsHold()
{
    // Far deeper than the limit: rejected without exhausting the stack.
    QVERIFY(!json::parse(QByteArray(200000, '[')));
    // Objects have their own row because the nesting limit must stop them as well as arrays.
    // Neither text is ever closed, so the main thing shown is that the call returns.
    QVERIFY(!json::parse(QByteArray("{\"a\":").repeated(100000)));
    // A number text of exactly 63 characters is taken.
    QVERIFY(json::parse(QByteArray(63, '1')));
    // Too many values.
    QByteArray many = "[";
    // Adds kMaxValues zeros, and the closing piece adds one more, which puts the text over the
    // limit. The last zero also avoids a trailing comma, which would be rejected for its syntax.
    many += QByteArray("0,").repeated(int(json::kMaxValues));
    many += "0]";
    json::ParseError error;
    QVERIFY(!json::parse(many, {}, &error));
    // Checks the reason, so a rejection for some other cause cannot pass as the limit working.
    QVERIFY(error.Message.contains(QStringLiteral("too many")));
}

void TestJson::arbitraryBytesNeverCrash()
{
    const QByteArray seed = R"({"a": [1, 2.5e3, 0x1F, "x\u00e9\ud83d\ude00", {"b": null, "c": [true, false]}]})";
    std::mt19937 random(1234);
    int accepted = 0;
    for (int round = 0; round < 4000; ++round) {
        QByteArray text = seed;
        // One to four edits per round. The seed is far longer than four bytes, so the text cannot
        // become empty and the modulo below cannot divide by zero.
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const int at = static_cast<int>(random() % static_cast<unsigned>(text.size()));
            switch (random() % 3) {
            case 0: text[at] = static_cast<char>(random() & 0xFF); break;
            case 1: text.remove(at, 1); break;
            default: text.insert(at, static_cast<char>(random() & 0xFF)); break;
            }
        }
        // Some edits leave valid JSON, such as one digit replaced by another, so no result is
        // expected per round; the call just has to return.
        if (json::parse(text))
            ++accepted;
    }
    // The outer object closes on the seed's last byte, so each shorter prefix, from the empty text
    // on, is incomplete and must be rejected.
    for (int n = 0; n < seed.size(); ++n)
        QVERIFY(!json::parse(seed.left(n)));
    // At least one damaged text has to be refused, which a parser that accepts everything would
    // fail.
    QVERIFY(accepted < 4000);
}

// Supplies main with a QCoreApplication, so no display is needed. The moc include after it is
// required because a Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestJson)
#include "test_json.moc"
