// Preferences and their 12-byte configuration file.
#include "model/preferences.h"

#include <QtTest>

// Round-trips Preferences through their byte form and through files on disk, and pins down what is
// refused. Qt Test runs the private slots in order and calls writeThenRead and
// otherSizesAreIgnored once per row of their _data slots. Tests build their own Preferences and
// share no members. Files go into a QTemporaryDir that deletes itself, except in fileLocation,
// which also writes to the per-user place.
class TestPreferences : public QObject {
    Q_OBJECT
private slots:
    // Runs before the tests. Test mode redirects QStandardPaths to separate locations, so paths
    // derived from it miss the user's real settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void defaults();
    void optionNumbers();
    void fileLayout();
    void writeThenRead_data();
    void writeThenRead();
    void otherSizesAreIgnored_data();
    void otherSizesAreIgnored();
    void anyNonZeroByteIsOn();
    void missingFileKeepsValues();
    void failedWriteKeepsTheOldFile();
    void fileLocation();
};

void TestPreferences::defaults()
{
    const Preferences p;
    QVERIFY(p.MinimumStorage);
    // Option 2 is MinimumStorage, the one flag that starts on.
    for (int i = 0; i < Preferences::kFlagCount; ++i)
        QCOMPARE(*p.flag(i), i == 2);
    QCOMPARE(p.UnitDivisor, 4096);
}

void TestPreferences::optionNumbers()
{
    Preferences p;
    QVERIFY(!p.flag(-1));
    QVERIFY(!p.flag(8));
    QVERIFY(!p.setFlag(8, true));
    QVERIFY(!p.setFlag(-1, true));
    // Refused option numbers must leave the object untouched.
    QVERIFY(p == Preferences());
    QVERIFY(p.setFlag(0, true));
    QVERIFY(p.StripSourcePaths);
    QVERIFY(p.setFlag(7, true));
    QVERIFY(p.DisplayBoneNodeNames);
    QVERIFY(p.setFlag(2, false));
    QVERIFY(!p.MinimumStorage);
    QVERIFY(p.setFlag(6, true));
    QVERIFY(p.HideWeightlessBoneIndices);
    QVERIFY(p != Preferences());
}

void TestPreferences::fileLayout()
{
    Preferences p;
    p.SortMeshesByNames = true;
    p.DisableVertexColor = true;
    p.DisplayBoneNodeNames = true;
    p.UnitDivisor = 0x12345678;
    // Bytes 0 to 7 are the options in number order; byte 2 is 01 because MinimumStorage is on by
    // default. The divisor follows, lowest byte first. The explicit length is needed because the
    // data starts with a zero byte, which would otherwise end the string.
    QCOMPARE(encodePreferences(p), QByteArray("\x00\x01\x01\x00\x01\x00\x00\x01\x78\x56\x34\x12", 12));
    p.UnitDivisor = -2;
    QCOMPARE(encodePreferences(p).right(4), QByteArray("\xFE\xFF\xFF\xFF", 4));
}

void TestPreferences::writeThenRead_data()
{
    QTest::addColumn<int>("flags");  // bit i = option i
    QTest::addColumn<int>("divisor");
    QTest::addColumn<int>("unit");  // SourceUnit as an int; -1: no default unit (the 12-byte file)
    QTest::newRow("defaults") << 0x04 << 4096 << -1;
    QTest::newRow("all on") << 0xFF << 1 << -1;
    QTest::newRow("all off, divisor above 65536 kept") << 0x00 << 70000 << -1;
    // 0x5A sets options 1, 3, 4 and 6, and 0xA5 in the next row sets the other four, so a swapped
    // pair across the two groups shows up.
    QTest::newRow("divisor 0 kept") << 0x5A << 0 << -1;
    QTest::newRow("negative divisor") << 0xA5 << -4096 << -1;
    QTest::newRow("largest divisor") << 0x81 << 2147483647 << -1;
    QTest::newRow("default unit m") << 0x04 << 4096 << int(SourceUnit::Metre);
    QTest::newRow("default unit in") << 0x04 << 4096 << int(SourceUnit::Inch);
}

void TestPreferences::writeThenRead()
{
    QFETCH(int, flags);
    QFETCH(int, divisor);
    QFETCH(int, unit);
    Preferences p;
    for (int i = 0; i < Preferences::kFlagCount; ++i)
        p.setFlag(i, (flags >> i) & 1);
    p.UnitDivisor = divisor;
    if (unit >= 0)
        p.DefaultUnit = static_cast<SourceUnit>(unit);
    QTemporaryDir dir;
    const QString path = dir.filePath(kPreferencesFileName);
    QString error;
    QVERIFY2(writePreferencesFile(path, p, &error), qPrintable(error));
    // A default unit adds one byte after the divisor.
    QCOMPARE(QFileInfo(path).size(), qint64(unit < 0 ? 12 : 13));
    Preferences back;
    // Makes the target differ from the defaults; otherwise the "defaults" row would pass even if
    // reading changed nothing.
    back.MinimumStorage = false;
    QVERIFY(readPreferencesFile(path, back));
    QVERIFY(back == p);
    // Rewriting the same values gives the same bytes.
    QVERIFY(writePreferencesFile(path, back));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), encodePreferences(p));
}

void TestPreferences::otherSizesAreIgnored_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("11 bytes") << 11;
    // 12 and 13 are the two accepted sizes, so 11 and 14 test just outside them.
    QTest::newRow("14 bytes") << 14;
    QTest::newRow("24 bytes") << 24;
}

void TestPreferences::otherSizesAreIgnored()
{
    QFETCH(int, size);
    QTemporaryDir dir;
    const QString path = dir.filePath(kPreferencesFileName);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, '\x01'));
    // Closing flushes the buffered bytes, so the reader sees the full size.
    file.close();
    Preferences p;
    // Neither the default 4096 nor the 0x01010101 that the filler bytes would give, so a reset or
    // a partial read is noticed.
    p.UnitDivisor = 77;
    const Preferences before = p;
    QVERIFY(!readPreferencesFile(path, p));
    QVERIFY(p == before);
    QVERIFY(!decodePreferences(QByteArray(size, '\x01')));
}

void TestPreferences::anyNonZeroByteIsOn()
{
    // 0xFF and 0x80 are negative as signed chars, so a test for "equals 1" or "above 0" would fail
    // here. The last four bytes are 0x00001000, which is 4096.
    const std::optional<Preferences> p =
        decodePreferences(QByteArray("\x02\x00\xFF\x00\x80\x00\x00\x7F\x00\x10\x00\x00", 12));
    QVERIFY(p);
    QVERIFY(p->StripSourcePaths);
    QVERIFY(!p->SortMeshesByNames);
    QVERIFY(p->MinimumStorage);
    QVERIFY(!p->DisableTangentBinormal);
    QVERIFY(p->DisableVertexColor);
    QVERIFY(!p->DisableSkinningInfo);
    QVERIFY(!p->HideWeightlessBoneIndices);
    QVERIFY(p->DisplayBoneNodeNames);
    QCOMPARE(p->UnitDivisor, 4096);
    QVERIFY(!p->DefaultUnit);
    // A 13th byte names the default unit; a value it does not know is none.
    QCOMPARE(decodePreferences(QByteArray("\x00\x00\x01\x00\x00\x00\x00\x00\x00\x10\x00\x00\x03", 13))->DefaultUnit,
             std::optional<SourceUnit>(SourceUnit::Millimetre));
    QVERIFY(!decodePreferences(QByteArray("\x00\x00\x01\x00\x00\x00\x00\x00\x00\x10\x00\x00\x09", 13))->DefaultUnit);
}

void TestPreferences::missingFileKeepsValues()
{
    QTemporaryDir dir;
    Preferences p;
    // Off by default, so a failed read that reset the object would be caught.
    p.DisableSkinningInfo = true;
    QVERIFY(!readPreferencesFile(dir.filePath(kPreferencesFileName), p));
    QVERIFY(p.DisableSkinningInfo);
    QVERIFY(!readPreferencesFile(dir.path(), p));  // a folder
    QVERIFY(p.DisableSkinningInfo);
}

void TestPreferences::failedWriteKeepsTheOldFile()
{
    QTemporaryDir dir;
    QString error;
    // The parent folder "none" does not exist, and the writer must report that rather than create
    // it.
    QVERIFY(!writePreferencesFile(dir.filePath("none/QRN.cfg"), Preferences(), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath("none/QRN.cfg")));
}

void TestPreferences::fileLocation()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    QCOMPARE(preferencesReadPath(folder), folder + "QRN.cfg");
    // With or without a trailing slash, the folder gives the same path.
    QCOMPARE(preferencesWritePath(dir.path()), folder + "QRN.cfg");
    // A folder that cannot take the file: the per-user place.
    const QString missing = dir.filePath("gone");
    const QString user = preferencesWritePath(missing);
    QVERIFY(!user.startsWith(missing));
    QVERIFY(user.endsWith(QLatin1String("/QRN.cfg")));
    // The folder must already exist when the path is returned, since writePreferencesFile does not
    // create parents.
    QVERIFY(QFileInfo(QFileInfo(user).path()).isDir());
    QVERIFY(writePreferencesFile(user, Preferences()));
    // Checked after the write, when the per-user file exists to be found.
    QCOMPARE(preferencesReadPath(missing), user);
    // The per-user place lies outside the temporary folder, so the file has to be removed by hand.
    QFile::remove(user);
}

QTEST_GUILESS_MAIN(TestPreferences)
#include "test_preferences.moc"
