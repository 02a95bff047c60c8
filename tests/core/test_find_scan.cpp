// The layout finder's block coherence test takes shortcuts: bounds on the
// pairwise sums decide most blocks before the sums are taken, and where the
// values allow it the sums are taken in another order or in single
// precision. Every shortcut must give the answer of the plain pair-order
// sums, block by block, on data of every kind and on blocks close to the
// decision.
#include "find/find_internal.h"
#include "fixtures/mesh_fixture.h"

#include <QtTest>

#include <cmath>
#include <random>

using find::detail::Sums;
using Vertex = find::detail::Vec3;
using find::detail::kBlock;

namespace {

enum class Data { Noise, Ramp, Curve, NoisyCurve, FlatAxis, WideExponents };
enum class Values { Float, Half, Short, Word };

double asValues(double x, Values values)
{
    switch (values) {
    case Values::Float: return double(float(x));
    case Values::Half: return halfToDouble(meshfix::toHalf(x));  // the nearest half-float
    case Values::Short: return std::clamp(std::round(x), -32768.0, 32767.0);
    case Values::Word: return std::clamp(std::round(x), 0.0, 65535.0);
    }
    return x;
}

// One block of the kind asked for; `scale` sets the magnitudes (and for the
// noisy curves how much noise rides on them).
void makeBlock(Vertex *v, Data data, Values values, double scale, std::mt19937 &random)
{
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const double offset = values == Values::Word ? 30000.0 : 0.0;
    const double phase = 3.0 * unit(random), speed = 0.05 + 0.3 * std::fabs(unit(random));
    const double noise = std::fabs(unit(random));
    for (int i = 0; i < kBlock; ++i) {
        for (int c = 0; c < 3; ++c) {
            double x = 0;
            switch (data) {
            case Data::Noise: x = scale * unit(random); break;
            case Data::Ramp: x = scale * (0.01 * (3 * i + c) + 0.001 * c); break;
            case Data::Curve: x = scale * std::sin(phase + speed * i + 1.7 * c); break;
            case Data::NoisyCurve:
                // Smooth plus noise of every strength: many blocks lie close
                // to the decision.
                x = scale * (std::sin(phase + speed * i + 1.7 * c) + 1.5 * noise * unit(random));
                break;
            case Data::FlatAxis:
                // One axis barely moves (the test ignores it), one is noise.
                x = c == 0 ? scale * std::sin(phase + speed * i) : c == 1 ? scale * (1 + 1e-4 * unit(random))
                                                                           : scale * noise * unit(random);
                break;
            case Data::WideExponents:
                // A noisy line through a value next to zero: exponents far
                // apart, so no exact reordering.
                x = i == 7 ? 1e-6 * (c + 1) : scale * ((i - 7) * speed + 12 * noise * speed * unit(random));
                break;
            }
            v[i].v[c] = asValues(x + offset, values);
        }
    }
}

// The summation the scan allows for these values (as it derives it from the
// stored bits).
Sums sumsFor(const Vertex *v, Values values)
{
    if (values == Values::Short || values == Values::Word)
        return Sums::Int16;
    if (values == Values::Half)
        return Sums::AnyOrder;
    int lowest = 1000, highest = -1000;
    for (int i = 0; i < kBlock; ++i) {
        for (int c = 0; c < 3; ++c) {
            if (v[i].v[c] == 0)
                continue;
            int exponent = 0;
            std::frexp(v[i].v[c], &exponent);
            lowest = std::min(lowest, exponent);
            highest = std::max(highest, exponent);
        }
    }
    return highest <= lowest + 21 ? Sums::AnyOrder : Sums::PairOrder;
}

}  // namespace

Q_DECLARE_METATYPE(Data)
Q_DECLARE_METATYPE(Values)

class TestFindScan : public QObject {
    Q_OBJECT
private slots:
    void shortcutsAnswerAsThePlainSums_data();
    void shortcutsAnswerAsThePlainSums();
    void probeShortcutAnswersAsThePlainSums_data() { shortcutsAnswerAsThePlainSums_data(); }
    void probeShortcutAnswersAsThePlainSums();
};

void TestFindScan::shortcutsAnswerAsThePlainSums_data()
{
    QTest::addColumn<Data>("data");
    QTest::addColumn<Values>("values");
    QTest::addColumn<double>("scale");
    // What the blocks of a row mostly are: coherent (1), not (-1), or
    // plenty of both (0).
    QTest::addColumn<int>("expected");

    QTest::newRow("float noise") << Data::Noise << Values::Float << 3.0 << -1;
    QTest::newRow("float ramp") << Data::Ramp << Values::Float << 5.0 << 1;
    QTest::newRow("float curves") << Data::Curve << Values::Float << 2.5 << 1;
    QTest::newRow("float curves with noise") << Data::NoisyCurve << Values::Float << 2.5 << 0;
    QTest::newRow("float curves with a flat axis") << Data::FlatAxis << Values::Float << 2.5 << 0;
    QTest::newRow("float curves of wide exponents") << Data::WideExponents << Values::Float << 100.0 << 0;
    QTest::newRow("half-float curves with noise") << Data::NoisyCurve << Values::Half << 40.0 << 0;
    QTest::newRow("half-float noise") << Data::Noise << Values::Half << 1000.0 << -1;
    QTest::newRow("short curves with noise") << Data::NoisyCurve << Values::Short << 12000.0 << 0;
    QTest::newRow("short curves, small") << Data::NoisyCurve << Values::Short << 6.0 << 0;
    QTest::newRow("short noise") << Data::Noise << Values::Short << 32767.0 << -1;
    QTest::newRow("word curves with noise") << Data::NoisyCurve << Values::Word << 20000.0 << 0;
    QTest::newRow("word curves with a flat axis") << Data::FlatAxis << Values::Word << 20000.0 << 0;
}

void TestFindScan::shortcutsAnswerAsThePlainSums()
{
    QFETCH(Data, data);
    QFETCH(Values, values);
    QFETCH(double, scale);
    QFETCH(int, expected);
    const double minExtent = values == Values::Short || values == Values::Word ? 4.0 : 0.0;
    std::mt19937 random(2024);
    int passed = 0, failed = 0;
    for (int round = 0; round < 20000; ++round) {
        Vertex v[kBlock];
        makeBlock(v, data, values, scale, random);
        const bool plain = find::detail::blockCoherentVertices(v, minExtent, Sums::PairOrder, false);
        const Sums sums = sumsFor(v, values);
        const bool fast = find::detail::blockCoherentVertices(v, minExtent, sums, true);
        if (plain != fast) {
            QString block;
            for (const Vertex &x : v)
                block += QStringLiteral(" (%1 %2 %3)").arg(x.v[0], 0, 'g', 17).arg(x.v[1], 0, 'g', 17).arg(x.v[2], 0, 'g', 17);
            QFAIL(qPrintable(QStringLiteral("block %1: plain %2, with shortcuts %3:%4").arg(round).arg(plain).arg(fast).arg(block)));
        }
        (plain ? passed : failed) += 1;
    }
    const QString counts = QStringLiteral("%1 passed, %2 failed").arg(passed).arg(failed);
    if (expected == 0)
        QVERIFY2(passed > 500 && failed > 500, qPrintable(counts));
    else
        QVERIFY2((expected > 0 ? passed : failed) > 19000, qPrintable(counts));
}

void TestFindScan::probeShortcutAnswersAsThePlainSums()
{
    // Probes of four vertices: consecutive ones, and every fifth (farther
    // apart, so that more of them fail).
    QFETCH(Data, data);
    QFETCH(Values, values);
    QFETCH(double, scale);
    const double minExtent = values == Values::Short || values == Values::Word ? 4.0 : 0.0;
    std::mt19937 random(7);
    int passed = 0, failed = 0;
    for (int round = 0; round < 20000; ++round) {
        Vertex block[kBlock];
        makeBlock(block, data, values, scale, random);
        const int step = round % 2 ? 5 : 1;
        const Vertex v[4] = {block[0], block[step], block[2 * step], block[3 * step]};
        const bool plain = find::detail::probeCoherentVertices(v, minExtent, false);
        const bool fast = find::detail::probeCoherentVertices(v, minExtent, true);
        if (plain != fast) {
            QString probe;
            for (const Vertex &x : v)
                probe += QStringLiteral(" (%1 %2 %3)").arg(x.v[0], 0, 'g', 17).arg(x.v[1], 0, 'g', 17).arg(x.v[2], 0, 'g', 17);
            QFAIL(qPrintable(QStringLiteral("probe %1: plain %2, with the shortcut %3:%4").arg(round).arg(plain).arg(fast).arg(probe)));
        }
        (plain ? passed : failed) += 1;
    }
    // Rows that are not smooth throughout fail probes too, so the shortcut
    // is tested where it decides.
    QFETCH(int, expected);
    if (expected <= 0)
        QVERIFY2(failed > 0, qPrintable(QStringLiteral("%1 passed, %2 failed").arg(passed).arg(failed)));
}

QTEST_GUILESS_MAIN(TestFindScan)
#include "test_find_scan.moc"
