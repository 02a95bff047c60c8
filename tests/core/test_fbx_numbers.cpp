// Numbers in the FBX text: the "%.6g" form must be exactly what printf writes
// in the "C" locale, for every double, and no process locale may change a
// byte of an exported file.
#include "common/number_format.h"
#include "fbx/ascii_fbx_builder.h"

#include "fbx_test_support.h"

#include <QProcess>
#include <QtTest>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace CompactFbxBuilder;

namespace {

std::string printfG(double v)
{
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%.6g", v);
    return std::string(buffer, static_cast<std::size_t>(n));
}

std::string formatG(double v)
{
    char buffer[numfmt::kMaxGLength];
    return std::string(buffer, static_cast<std::size_t>(numfmt::formatG(buffer, v, 6) - buffer));
}

// Compares formatG with printf for v, its neighbours one and two steps away
// and their negations; the first mismatch is returned as a message.
QString compareAround(double v)
{
    double w[5] = {v, std::nextafter(v, 0.0), std::nextafter(v, HUGE_VAL), 0, 0};
    w[3] = std::nextafter(w[1], 0.0);
    w[4] = std::nextafter(w[2], HUGE_VAL);
    for (const double x : w)
        for (const double y : {x, -x}) {
            const std::string expected = printfG(y);
            const std::string actual = formatG(y);
            if (actual != expected)
                return QStringLiteral("%1: got %2, printf %3")
                    .arg(QString::number(y, 'g', 17), QString::fromStdString(actual), QString::fromStdString(expected));
        }
    return QString();
}

double fromBits(std::uint64_t bits)
{
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// A scene whose numbers all have fractions, exponents or signs.
void numericScene(CAsciiFbxBuilder &b)
{
    SceneNode node;
    node.Name = "Mesh";
    node.Translation = {1.5, -0.25, 1234567.8};
    node.Rotation = {0.000012345, -45.5, 90};
    node.Scaling = {2.54, 30.48, 1e-7};
    SceneGeometry g;
    for (int i = 0; i < 300; ++i) {
        g.Vertices.push_back(std::sin(i) * 1000.0);
        g.Vertices.push_back(i / 7.0);
        g.Vertices.push_back(-i * 0.001);
    }
    g.Colors.assign(400, 0.501960784);
    b.AddMesh(node, g);
    SceneMaterial m;
    m.DiffuseColor = {1, 128 / 255.0, 0.1};
    b.LinkMaterial(m, node);
    b.AddMaterial(m);
}

// A comma-decimal locale: an installed one, or one compiled into `folder`
// with the system's locale sources. Empty when neither works.
QByteArray commaLocale(const QString &folder)
{
    const char *const candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8", "ru_RU.UTF-8"};
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    for (const char *name : candidates) {
        if (std::setlocale(LC_ALL, name)) {
            std::setlocale(LC_ALL, saved.c_str());
            return name;
        }
    }
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                                  QStringLiteral("UTF-8"), folder + QStringLiteral("/de_DE.UTF-8")});
    if (!localedef.waitForFinished(60000) || localedef.exitStatus() != QProcess::NormalExit ||
        !QFile::exists(folder + QStringLiteral("/de_DE.UTF-8")))
        return QByteArray();
    qputenv("LOCPATH", folder.toLocal8Bit());
    if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        std::setlocale(LC_ALL, saved.c_str());
        return "de_DE.UTF-8";
    }
    qunsetenv("LOCPATH");
    return QByteArray();
}

}  // namespace

class TestFbxNumbers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void specialValues_data();
    void specialValues();
    void randomBitPatterns();
    void decimalRoundingBoundaries();
    void powerOfTenBoundaries();
    void roundingTies();
    void floatBitPatterns();
    void integers();
    void shortestFloatsReadBack();
    void localeChangesNoByte();
};

void TestFbxNumbers::initTestCase()
{
    // snprintf is the reference only in the "C" locale.
    QVERIFY(std::setlocale(LC_ALL, "C"));
}

void TestFbxNumbers::specialValues_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("one") << 1.0 << QByteArray("1");
    QTest::newRow("0.3") << 0.3 << QByteArray("0.3");
    QTest::newRow("160934.4") << 160934.4 << QByteArray("160934");
    QTest::newRow("0.00001") << 0.00001 << QByteArray("1e-05");
    QTest::newRow("0.0001 stays fixed") << 0.0001 << QByteArray("0.0001");
    QTest::newRow("123456789") << 123456789.0 << QByteArray("1.23457e+08");
    QTest::newRow("999999.5 rounds up to the exponent form") << 999999.5 << QByteArray("1e+06");
    QTest::newRow("999999.4") << 999999.4 << QByteArray("999999");
    QTest::newRow("128 / 255") << 128 / 255.0 << QByteArray("0.501961");
    QTest::newRow("zero") << 0.0 << QByteArray("0");
    QTest::newRow("negative zero") << -0.0 << QByteArray("-0");
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min() << QByteArray("4.94066e-324");
    QTest::newRow("largest double") << std::numeric_limits<double>::max() << QByteArray("1.79769e+308");
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << QByteArray("inf");
    QTest::newRow("negative infinity") << -std::numeric_limits<double>::infinity() << QByteArray("-inf");
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << QByteArray();
    QTest::newRow("negative NaN") << -std::numeric_limits<double>::quiet_NaN() << QByteArray();
}

void TestFbxNumbers::specialValues()
{
    QFETCH(double, value);
    QFETCH(QByteArray, expected);
    const std::string reference = printfG(value);
    if (!expected.isEmpty())
        QCOMPARE(QByteArray::fromStdString(reference), expected);  // the table itself is right
    QCOMPARE(formatG(value), reference);
}

void TestFbxNumbers::randomBitPatterns()
{
    std::mt19937_64 random(20201010);
    int compared = 0;
    for (int i = 0; i < 400000; ++i) {
        const std::uint64_t bits = random();
        const double v = fromBits(bits);
        const std::string expected = printfG(v);
        const std::string actual = formatG(v);
        if (actual != expected)
            QFAIL(qPrintable(QStringLiteral("bits %1: got %2, printf %3")
                                 .arg(QString::number(static_cast<qulonglong>(bits), 16),
                                      QString::fromStdString(actual), QString::fromStdString(expected))));
        ++compared;
    }
    // Values of the magnitudes meshes have: random mantissas with exponents
    // around the fixed/exponent switch points.
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 12);
    for (int i = 0; i < 200000; ++i) {
        const double v = mantissa(random) * std::pow(10.0, exponent(random));
        QCOMPARE(formatG(v), printfG(v));
        ++compared;
    }
    QCOMPARE(compared, 600000);
}

void TestFbxNumbers::decimalRoundingBoundaries()
{
    // d.ddddd5 x 10^e, and the doubles right next to it, for every exponent
    // where the form switches or the rounding carries.
    for (int e = -8; e <= 8; ++e) {
        for (const double digits : {1.000005, 9.999995, 1.234565, 5.000005, 9.999994999, 1.0, 9.99999}) {
            const double v = digits * std::pow(10.0, e);
            for (const double w : {v, std::nextafter(v, 0.0), std::nextafter(v, 1e300), -v}) {
                QCOMPARE(formatG(w), printfG(w));
            }
        }
    }
    for (const double v : {1e-5, 0.0001, 0.00009999995, 0.000099999949, 999999.5, 999999.49999, 1e6, 100000.0,
                           1e-4 * (1 - 1e-16), 0.1 + 0.2, 1.0 / 3.0, 2.0 / 3.0, 5e-324, 2.2250738585072014e-308})
        QCOMPARE(formatG(v), printfG(v));
    // Every subnormal exponent range.
    for (int k = 0; k < 52; ++k) {
        const double v = fromBits((std::uint64_t(1) << k) + 12345u);
        QCOMPARE(formatG(v), printfG(v));
    }
}

void TestFbxNumbers::powerOfTenBoundaries()
{
    // Every decimal exponent a double has: the power itself, the point where
    // six digits carry into the next decade (9.999995), the digits just below
    // it, and the first tie above a power (1.000005), each with neighbours.
    int compared = 0;
    for (int e = -324; e <= 308; ++e) {
        for (const char *digits : {"1", "9.999995", "9.99999499999999", "1.000005", "5", "9.99999"}) {
            char text[48];
            std::snprintf(text, sizeof text, "%se%d", digits, e);
            const double v = std::strtod(text, nullptr);
            if (v == 0 || std::isinf(v))
                continue;
            const QString mismatch = compareAround(v);
            if (!mismatch.isEmpty())
                QFAIL(qPrintable(mismatch));
            ++compared;
        }
    }
    QVERIFY(compared > 3700);
}

void TestFbxNumbers::roundingTies()
{
    // Values exactly halfway between two six-digit results: (10m + 5) x 10^E
    // for six-digit m, which a double holds exactly when the odd part
    // (2m + 1) x 5^(E+1) fits 53 bits (E >= -1), or, below, when 5^-(E+1)
    // divides 2m + 1. Printf rounds such a tie to the even digit. The odd m
    // parts are stepped through with a stride here (a full sweep runs in
    // bench_numbers); every tie below E = -1 is taken.
    constexpr std::uint64_t kLimit = std::uint64_t(1) << 53;
    int compared = 0;
    for (int e = -9; e <= 12; ++e) {
        std::uint64_t power = 1;  // 5^|E+1|
        for (int i = 0; i < std::abs(e + 1); ++i)
            power *= 5;
        const bool divides = e < -1;
        // Odd values 2m + 1 in [200001, 1999999]; below E = -1 only multiples of the power.
        const std::uint64_t step = divides ? 2 * power : 2 * 97;
        std::uint64_t odd = divides ? power * ((200001 + power - 1) / power) : 200001;
        if (divides && odd % 2 == 0)
            odd += power;
        for (; odd <= 1999999; odd += step) {
            const std::uint64_t mantissa = divides ? odd / power : odd * power;
            if (mantissa >= kLimit)
                break;
            const double tie = std::ldexp(static_cast<double>(mantissa), e);
            const QString mismatch = compareAround(tie);
            if (!mismatch.isEmpty())
                QFAIL(qPrintable(mismatch));
            ++compared;
        }
    }
    QVERIFY(compared > 150000);
}

void TestFbxNumbers::floatBitPatterns()
{
    // Mesh data is mostly 32-bit floats widened to double: random float bit
    // patterns over every exponent, including subnormal floats.
    std::mt19937 random(4242);
    for (int i = 0; i < 1500000; ++i) {
        const std::uint32_t bits = static_cast<std::uint32_t>(random());
        float f;
        std::memcpy(&f, &bits, sizeof f);
        const double v = f;
        const std::string expected = printfG(v);
        const std::string actual = formatG(v);
        if (actual != expected)
            QFAIL(qPrintable(QStringLiteral("float bits %1: got %2, printf %3")
                                 .arg(QString::number(bits, 16), QString::fromStdString(actual),
                                      QString::fromStdString(expected))));
    }
}

void TestFbxNumbers::integers()
{
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        const auto v = static_cast<std::int64_t>(random()) >> (i % 64);
        char expected[32];
        std::snprintf(expected, sizeof expected, "%lld", static_cast<long long>(v));
        char actual[32];
        *numfmt::formatInt(actual, v) = '\0';
        QCOMPARE(actual, expected);
        const auto u = static_cast<std::uint64_t>(v);
        std::snprintf(expected, sizeof expected, "%llu", static_cast<unsigned long long>(u));
        *numfmt::formatUInt(actual, u) = '\0';
        QCOMPARE(actual, expected);
    }
}

void TestFbxNumbers::shortestFloatsReadBack()
{
    // Every finite float reads back exactly, never longer than the nine
    // digits that always suffice; the special values as printf names them.
    std::mt19937 random(11);
    char text[numfmt::kMaxFloatLength + 1];
    for (int i = 0; i < 200000; ++i) {
        const std::uint32_t bits = i < 4 ? std::uint32_t(i) * 0x00800000u : static_cast<std::uint32_t>(random());
        float f;
        std::memcpy(&f, &bits, sizeof f);
        *numfmt::formatShortestFloat(text, f) = '\0';
        if (!std::isfinite(f)) {
            QCOMPARE(QByteArray(text), QByteArray(std::isnan(f) ? (std::signbit(f) ? "-nan" : "nan")
                                                                : (f < 0 ? "-inf" : "inf")));
            continue;
        }
        const float back = std::strtof(text, nullptr);
        if (std::memcmp(&back, &f, sizeof f) != 0)
            QFAIL(qPrintable(QStringLiteral("float bits %1 wrote %2").arg(QString::number(bits, 16), QLatin1String(text))));
        char nine[32];
        std::snprintf(nine, sizeof nine, "%.9g", double(f));
        QVERIFY2(std::strlen(text) <= std::strlen(nine), text);
    }
    *numfmt::formatShortestFloat(text, 0.1f) = '\0';
    QCOMPARE(QByteArray(text), QByteArray("0.1"));
    *numfmt::formatShortestFloat(text, -3.5e-7f) = '\0';
    QCOMPARE(QByteArray(text), QByteArray("-3.5e-07"));
}

void TestFbxNumbers::localeChangesNoByte()
{
    fbxtest::DocumentOptions options;
    const QByteArray reference = fbxtest::buildDocument(options, numericScene);
    QVERIFY(reference.contains("\"A\",1.5,-0.25,1.23457e+06\r\n"));
    QVERIFY(reference.contains("\"A\",1,0.501961,0.1\r\n"));

    QTemporaryDir folder;
    const QByteArray locale = commaLocale(folder.path());
    if (locale.isEmpty())
        QSKIP("no locale with a comma decimal separator can be found or built here");

    QVERIFY(std::setlocale(LC_ALL, locale.constData()));
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    const QByteArray underLocale = fbxtest::buildDocument(options, numericScene);
    std::setlocale(LC_ALL, "C");
    qunsetenv("LOCPATH");

    QCOMPARE(QByteArray(probe), QByteArray("1,5"));  // the locale really was in force
    QCOMPARE(underLocale.size(), reference.size());
    QVERIFY(underLocale == reference);
}

QTEST_GUILESS_MAIN(TestFbxNumbers)
#include "test_fbx_numbers.moc"
