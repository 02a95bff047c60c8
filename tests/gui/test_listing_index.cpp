// What a listing's lines name, as taken once when the listing is shown.
#include "workspace/listing_index.h"

#include <QtTest>

// Checks what ListingIndex::build takes from a listing's text and what line() then answers for a
// line number counted from 0. A line yields a hexadecimal address, a decimal index, both or
// neither, and a missing value reads as -1. The table rows feed one listing and one line each
// through namesEachLine, while linesOutOfRange asks for lines the listing doesn't have.
Q_DECLARE_METATYPE(ListingLine)

class TestListingIndex : public QObject {
    Q_OBJECT
private slots:
    void namesEachLine_data();
    void namesEachLine();
    void linesOutOfRange();
};

void TestListingIndex::namesEachLine_data()
{
    QTest::addColumn<QString>("listing");
    QTest::addColumn<int>("line");
    QTest::addColumn<qint64>("address");
    QTest::addColumn<int>("index");
    const QString withAddresses = QStringLiteral("0000001A        0:  1.0  2.0\n"
                                                 "0000002E       12:  1.0  2.0\n");
    // The address is read as hexadecimal (2E is 46) and the index as decimal.
    QTest::newRow("address and index") << withAddresses << 1 << qint64(0x2E) << 12;
    QTest::newRow("hex digits in the address") << withAddresses << 0 << qint64(0x1A) << 0;
    QTest::newRow("index only") << QStringLiteral("      0:  1 2\n      7:  3 4\n") << 1 << qint64(-1) << 7;
    // Long listings come with line separators inside text blocks.
    QTest::newRow("line separators") << QStringLiteral("0:  a") + QChar(QChar::LineSeparator) + QStringLiteral("1:  b\n2:  c")
                                     << 2 << qint64(-1) << 2;
    QTest::newRow("a header names nothing") << QStringLiteral("Positions of mesh 0\n0:  1\n") << 0 << qint64(-1) << -1;
    QTest::newRow("after a header") << QStringLiteral("Positions of mesh 0\n0:  1\n") << 1 << qint64(-1) << 0;
    QTest::newRow("an address without index") << QStringLiteral("00000010  values\n") << 0 << qint64(-1) << -1;
    // A single space doesn't separate the address from the index, so the whole line names nothing
    // rather than giving index 3.
    QTest::newRow("one space is not the column") << QStringLiteral("00000010 3:  1\n") << 0 << qint64(-1) << -1;
    QTest::newRow("an index beyond int") << QStringLiteral("99999999999:  1\n") << 0 << qint64(-1) << -1;
    // 17 hex digits don't fit; the line is then dropped as a whole, so the valid 3 isn't reported
    // either.
    QTest::newRow("an address beyond 64 bits") << QStringLiteral("1FFFFFFFFFFFFFFFF  3:  1\n") << 0 << qint64(-1) << -1;
    QTest::newRow("a line without address among others")
        << QStringLiteral("3:  x\n00000040  4:  y\n") << 0 << qint64(-1) << 3;
}

void TestListingIndex::namesEachLine()
{
    QFETCH(QString, listing);
    QFETCH(int, line);
    QFETCH(qint64, address);
    QFETCH(int, index);
    const ListingIndex taken = ListingIndex::build(listing);
    const ListingLine named = taken.line(line);
    QCOMPARE(named.address, address);
    QCOMPARE(named.index, index);
}

void TestListingIndex::linesOutOfRange()
{
    const ListingIndex taken = ListingIndex::build(QStringLiteral("0:  a\n1:  b\n"));
    QCOMPARE(taken.lineCount(), qint64(2));
    for (qint64 line : {qint64(-1), qint64(2), qint64(1) << 40}) {
        QCOMPARE(taken.line(line).index, -1);
        QCOMPARE(taken.line(line).address, qint64(-1));
    }
    QVERIFY(ListingIndex::build(QStringView()).isEmpty());
    QCOMPARE(ListingIndex::build(QStringView()).line(0).index, -1);
}

QTEST_MAIN(TestListingIndex)
#include "test_listing_index.moc"
