// The data reorganizer without a window: the output bytes, every check and
// its message in order, the Interpret text, the 64-bit size checks (also on a
// sparse file past 4 GiB) and the streamed output that replaces the whole
// buffers when they do not fit.
#include "fixtures/byte_fixture.h"
#include "reorganize/data_reorganizer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <utility>
#include <vector>

// Runs reorganizeData on small binary files and compares the status, message, text and written
// bytes with values worked out by hand. A row's Layout becomes ReorganizeParams through paramsOf,
// writeFile puts the input bytes on disk, and readAll fetches the result for comparison. Many
// tests repeat the same request with default limits and with streamed(), because both output paths
// must behave alike. The tests share one temporary folder for the life of the test object, so they
// use their own file names or delete an earlier ".out" file before they rely on its absence.
Q_DECLARE_METATYPE(ReorganizeIndexType)
Q_DECLARE_METATYPE(ReorganizeInterpretation)
Q_DECLARE_METATYPE(ReorganizeStatus)
Q_DECLARE_METATYPE(ReorganizeLimits)

namespace {

// Three 12-byte elements A, B, C: every byte of element k is 0xA0 + k.
QByteArray elements(int count, int size, int excess = 0, char excessByte = '\x55')
{
    // The fill value identifies the element, so a copied block shows which element it came from.
    // The excess bytes have another value, so a stride error that copies padding shows up too.
    QByteArray data;
    for (int k = 0; k < count; ++k) {
        data.append(QByteArray(size, static_cast<char>(0xA0 + k)));
        // Excess goes between elements and not after the last one: elements(3, 12, 4) gives 3 * 12
        // + 2 * 4 = 44 bytes. A caller that wants trailing excess appends it.
        if (k + 1 < count)
            data.append(QByteArray(excess, excessByte));
    }
    return data;
}

QByteArray repeat(std::initializer_list<int> picks, int size)
{
    // Builds the expected output with the same fill rule as elements(): picks {2, 0} at size 3
    // give A2 A2 A2 A0 A0 A0. The two helpers must keep the same base value 0xA0, or the
    // comparisons lose their meaning.
    QByteArray out;
    for (int k : picks)
        out.append(QByteArray(size, static_cast<char>(0xA0 + k)));
    return out;
}

QByteArray readAll(const QString &path)
{
    // A file that cannot be opened yields a marker instead of an empty array. Otherwise a missing
    // output would pass as the correct result of the row that expects an empty file.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // The file object closes on return, which flushes the bytes before the code under test opens
    // the same path. A short write counts as failure.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Forces the streamed output through blocks of `block` bytes.
ReorganizeLimits streamed(qint64 block)
{
    // With a buffer limit of 0 even an empty output takes the streamed path, which the element
    // size 0 row depends on.
    ReorganizeLimits limits;
    limits.bufferLimit = 0;
    limits.blockBytes = block;
    return limits;
}

// Rows fill this by position, and the neighbouring fields share one integer type, so a reordered
// field would still compile and silently change the meaning of the rows.
struct Layout {
    qint32 dataCount, dataAddress, elementSize, excess;
    qint32 indexCount, indexAddress;
    ReorganizeIndexType type;
    qint32 indexExcess;
    bool big;
};

ReorganizeParams paramsOf(const Layout &l, const QString &data, const QString &index)
{
    // OutputPath is left at its default here, which places the output beside the data file. Tests
    // that need another target set it afterwards.
    ReorganizeParams p;
    p.DataPath = data;
    // An empty index path means the indices are read from the data file, so the switch and the
    // path agree. Tests of a mismatch between them change the fields after this call.
    p.SeparateIndexFile = !index.isEmpty();
    p.IndexPath = index;
    p.DataCount = l.dataCount;
    p.DataAddress = l.dataAddress;
    p.ElementSize = l.elementSize;
    p.ExcessBytes = l.excess;
    p.IndexCount = l.indexCount;
    p.IndexAddress = l.indexAddress;
    p.IndexType = l.type;
    p.IndexExcessBytes = l.indexExcess;
    p.BigEndian = l.big;
    return p;
}

}  // namespace

// This stands outside the unnamed namespace because the macro specializes a Qt template at global
// scope. It is needed to pass a Layout through a test table column.
Q_DECLARE_METATYPE(Layout)

class TestReorganize : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the "_data" slot of the same name and calls the test once per row.
    // Renaming one without the other leaves the test without its rows.
    void outputBytes_data();
    void outputBytes();
    void refusals_data();
    void refusals();
    void refusedOutputKeepsOldFile();
    void outputPathBesideDataFile();
    void outputPathGiven();
    void progressAndCancel_data();
    void progressAndCancel();
    void interpretText_data();
    void interpretText();
    void interpretTextLimit();
    void sizeArithmetic_data();
    void sizeArithmetic();
    void sparseTablePast4GiB();
    void elementLargerThanBlock();

private:
    // The folder is removed with its contents when the test object is destroyed. Until then files
    // from earlier rows and tests stay in it.
    QTemporaryDir m_dir;
    QString temp(const QString &name) const { return m_dir.filePath(name); }
};

// The rows cover index width, byte order, excess and addresses with requests that must succeed.
// The same expected bytes serve the whole-buffer run and the streamed runs.
void TestReorganize::outputBytes_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("index");  // empty: the indices are in the data file
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<QByteArray>("expected");
    using T = ReorganizeIndexType;

    ByteFixture u16;
    u16.u16({2, 0, 0, 1});
    QTest::newRow("C A A B from UINT16 2 0 0 1")
        << elements(3, 12) << u16.data() << Layout{3, 0, 12, 0, 4, 0, T::UInt16, 0, false}
        << repeat({2, 0, 0, 1}, 12);
    // Elements at 0, 16, 32; the 48-byte file has trailing excess, the
    // 44-byte one ends with the last element.
    QTest::newRow("data excess 4, 48-byte file")
        << elements(3, 12, 4) + QByteArray(4, '\x55') << u16.data() << Layout{3, 0, 12, 4, 4, 0, T::UInt16, 0, false}
        << repeat({2, 0, 0, 1}, 12);
    // The last element starts at 32 and ends at 44, so a size check that asked for trailing excess
    // would refuse this row.
    QTest::newRow("data excess 4, 44-byte file")
        << elements(3, 12, 4) << u16.data() << Layout{3, 0, 12, 4, 4, 0, T::UInt16, 0, false}
        << repeat({2, 0, 0, 1}, 12);
    // Read in the wrong order, 00 02 would be 512, which is out of range for three elements, so a
    // byte order mistake fails here instead of picking a wrong element.
    QTest::newRow("big-endian UINT16 00 02 is element 2")
        << elements(3, 2) << QByteArray::fromHex("0002" "0000" "0001") << Layout{3, 0, 2, 0, 3, 0, T::UInt16, 0, true}
        << repeat({2, 0, 1}, 2);
    QTest::newRow("little-endian UINT16 02 00 is element 2")
        << elements(3, 2) << QByteArray::fromHex("0200" "0100") << Layout{3, 0, 2, 0, 2, 0, T::UInt16, 0, false}
        << repeat({2, 1}, 2);
    // The stride is 1 + 3 = 4, so the indices lie at offsets 2, 6 and 10, the last being the final
    // byte of the file. The filler bytes FF and EE are out of range for four elements, so reading
    // one by mistake is noticed.
    QTest::newRow("UINT8 with index excess 3 at address 2")
        << elements(4, 1) << QByteArray::fromHex("ffff" "03eeeeee" "00eeeeee" "02")
        << Layout{4, 0, 1, 0, 3, 2, T::UInt8, 3, false}
        << repeat({3, 0, 2}, 1);
    QTest::newRow("UINT32 big-endian")
        << elements(2, 3) << QByteArray::fromHex("00000001" "00000000") << Layout{2, 0, 3, 0, 2, 0, T::UInt32, 0, true}
        << repeat({1, 0}, 3);
    // The stride is 4 + 1 = 5, so the second index starts at offset 5 and the file ends with it at
    // 9 bytes.
    QTest::newRow("UINT32 little-endian with index excess 1")
        << elements(2, 3) << QByteArray::fromHex("01000000" "ee" "00000000")
        << Layout{2, 0, 3, 0, 2, 0, T::UInt32, 1, false}
        << repeat({1, 0}, 3);

    // One file: UINT8 indices 01 and 00 with one excess byte each at 0, the
    // table at 4 with excess 2, ending exactly at the end of the file.
    QByteArray shared = QByteArray::fromHex("01ee00ee") + elements(2, 4, 2);
    // The indices are at offsets 0 and 2, the elements at 4 and 4 + 4 + 2 = 10, and the file is 14
    // bytes long. The empty index column makes outputBytes() pass no index path.
    QTest::newRow("indices and table in one file")
        << shared << QByteArray() << Layout{2, 4, 4, 2, 2, 0, T::UInt8, 1, false} << repeat({1, 0}, 4);
    // Big-endian affects indices only: the copied element bytes stay as stored.
    QByteArray ordered = QByteArray::fromHex("01020304" "05060708");
    // Index 00 01 is element 1, which starts at offset 4. Swapping its bytes would give 08 07 06
    // 05 or 06 05 08 07.
    QTest::newRow("byte order leaves element bytes alone")
        << ordered << QByteArray::fromHex("0001") << Layout{2, 0, 4, 0, 1, 0, T::UInt16, 0, true}
        << QByteArray::fromHex("05060708");
    // The run must still create the file: readAll() returns its marker, not an empty array, when
    // there is none.
    QTest::newRow("element size 0 writes an empty file")
        << elements(3, 1) << QByteArray::fromHex("02") << Layout{3, 0, 0, 0, 1, 0, T::UInt8, 0, false} << QByteArray();
    // The output may be larger than the table: seven references to a 5-byte element give 35 bytes.
    QTest::newRow("one element, many references")
        << elements(1, 5) << QByteArray(7, '\0') << Layout{1, 0, 5, 0, 7, 0, T::UInt8, 0, false}
        << repeat({0, 0, 0, 0, 0, 0, 0}, 5);
}

void TestReorganize::outputBytes()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, index);
    QFETCH(Layout, layout);
    QFETCH(QByteArray, expected);

    // The rows reuse these names, and writeFile truncates, so no bytes of a longer earlier row are
    // left behind.
    const QString dataPath = temp(QStringLiteral("table.bin"));
    const QString indexPath = index.isEmpty() ? QString() : temp(QStringLiteral("refs.bin"));
    QVERIFY(writeFile(dataPath, data));
    if (!index.isEmpty())
        QVERIFY(writeFile(indexPath, index));
    const ReorganizeParams params = paramsOf(layout, dataPath, indexPath);

    // The whole buffers, and the streamed output through blocks smaller and
    // larger than one element: the same bytes every way.
    const struct {
        // The name goes into the failure text, since the four ways run within one test row. The
        // streamed flag is the path that the result must report.
        const char *name;
        ReorganizeLimits limits;
        bool streamed;
    } ways[] = {{"whole", ReorganizeLimits(), false}, {"blocks of 4", streamed(4), true},
                {"blocks of 8", streamed(8), true}, {"blocks of 64 KiB", streamed(1 << 16), true}};
    for (const auto &way : ways) {
        // Without this, a run that wrote nothing could pass on the file left by the way before it.
        QFile::remove(dataPath + QStringLiteral(".out"));
        const ReorganizeResult result = reorganizeData(params, ReorganizeInterpretation::None, way.limits);
        QVERIFY2(result.ok(), qPrintable(QStringLiteral("%1: %2").arg(way.name, result.message)));
        QCOMPARE(result.message, QString());
        // Checks that the limits really selected the intended path; equal bytes alone would not
        // show it.
        QCOMPARE(result.streamed, way.streamed);
        QCOMPARE(result.outputPath, dataPath + QStringLiteral(".out"));
        QCOMPARE(result.outputBytes, qint64(expected.size()));
        QVERIFY(result.text.isEmpty());
        // Hex keeps a failed comparison readable, since the bytes are not printable text.
        QCOMPARE(readAll(result.outputPath).toHex(), expected.toHex());
    }
}

// Some rows break two rules at once to fix which check reports first. Others miss a limit by a
// single byte or count, to fix the exact boundary.
void TestReorganize::refusals_data()
{
    QTest::addColumn<QByteArray>("data");  // "<none>": the data file does not exist, "<dir>": a folder
    QTest::addColumn<QByteArray>("index"); // as data; empty: the indices are in the data file
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<ReorganizeInterpretation>("interpretation");
    QTest::addColumn<ReorganizeStatus>("status");
    QTest::addColumn<QString>("message");
    using T = ReorganizeIndexType;
    using I = ReorganizeInterpretation;
    using S = ReorganizeStatus;
    const QByteArray table = elements(3, 12);
    // These are the little-endian UINT16 values 2, 0, 1, 0, so the 8 bytes exactly hold the four
    // indices of the valid layout below.
    const QByteArray refs = QByteArray::fromHex("0200000001000000");
    const Layout good{3, 0, 12, 0, 4, 0, T::UInt16, 0, false};

    QTest::newRow("data count 0") << table << refs << Layout{0, 0, 12, 0, 4, 0, T::UInt16, 0, false} << I::None
                                  << S::InvalidDataCount << "Invalid Data Count!";
    // Both counts are 0, so this row holds only if the data count is tested first.
    QTest::newRow("data count before index count") << table << refs << Layout{0, 0, 12, 0, 0, 0, T::UInt16, 0, false}
                                                   << I::None << S::InvalidDataCount << "Invalid Data Count!";
    QTest::newRow("index count 0") << table << refs << Layout{3, 0, 12, 0, 0, 0, T::UInt16, 0, false} << I::None
                                   << S::InvalidIndexCount << "Invalid Index Count!";
    QTest::newRow("negative count") << table << refs << Layout{3, 0, 12, 0, -4, 0, T::UInt16, 0, false} << I::None
                                    << S::InvalidIndexCount << "Invalid Index Count!";
    QTest::newRow("negative address") << table << refs << Layout{3, -1, 12, 0, 4, 0, T::UInt16, 0, false}
                                      << I::None << S::InvalidParameter << "Invalid Parameter Value!";
    // With a stride of 1012 the table would need 2 * 1012 + 12 = 2036 bytes and also fail the size
    // check, so this row shows that parameter ranges are checked before file sizes.
    QTest::newRow("data excess 1000") << table << refs << Layout{3, 0, 12, 1000, 4, 0, T::UInt16, 0, false}
                                      << I::None << S::InvalidParameter << "Invalid Parameter Value!";
    // Four indices at a stride of 102 would need 3 * 102 + 2 = 308 bytes of an 8-byte file, so
    // here too the range check must come before the size check.
    QTest::newRow("index excess 100") << table << refs << Layout{3, 0, 12, 0, 4, 0, T::UInt16, 100, false}
                                      << I::None << S::InvalidParameter << "Invalid Parameter Value!";
    // The interpretation check comes before any file is opened.
    QTest::newRow("Unsigned Short with element size 4, no files")
        << QByteArray("<none>") << QByteArray("<none>") << Layout{3, 0, 4, 0, 4, 0, T::UInt16, 0, false}
        << I::UnsignedShort << S::CannotInterpret << "Not possible to interpret output with current data type!";
    // Three 2-byte elements fit easily in the 36-byte table, so nothing but the interpretation can
    // refuse this request.
    QTest::newRow("Unsigned Char with element size 2")
        << table << refs << Layout{3, 0, 2, 0, 4, 0, T::UInt16, 0, false} << I::UnsignedChar << S::CannotInterpret
        << "Not possible to interpret output with current data type!";
    QTest::newRow("Unsigned Int with element size 12")
        << table << refs << good << I::UnsignedInt << S::CannotInterpret
        << "Not possible to interpret output with current data type!";
    QTest::newRow("data file missing") << QByteArray("<none>") << refs << good << I::None << S::CannotOpenData
                                       << "Cannot open file!";
    // A path that exists but is a folder must give the same answer as a missing one.
    QTest::newRow("data path is a folder") << QByteArray("<dir>") << refs << good << I::None << S::CannotOpenData
                                           << "Cannot open file!";
    QTest::newRow("index file missing") << table << QByteArray("<none>") << good << I::None << S::CannotOpenIndex
                                        << "Cannot open file!";
    // The table needs 3 * 12 + 2 * 4 = 44 bytes, one more than the file has.
    QTest::newRow("data file 43 bytes with excess 4")
        << elements(3, 12, 4).left(43) << refs << Layout{3, 0, 12, 4, 4, 0, T::UInt16, 0, false} << I::None
        << S::DataFileTooSmall << "File too small for data of current params!";
    // Moving the 36-byte table to address 1 makes it end at 37 in a file of 36 bytes.
    QTest::newRow("data address pushes the table past the end")
        << table << refs << Layout{3, 1, 12, 0, 4, 0, T::UInt16, 0, false} << I::None << S::DataFileTooSmall
        << "File too small for data of current params!";
    // Both files are too short, 35 of 36 bytes and 1 of 8, and the data file must be the one
    // reported.
    QTest::newRow("data checked before indices")
        << table.left(35) << refs.left(1) << good << I::None << S::DataFileTooSmall
        << "File too small for data of current params!";
    QTest::newRow("index file one byte short")
        << table << refs.left(7) << good << I::None << S::IndexFileTooSmall
        << "File too small for indices of current params!";
    // With a stride of 2 the third index lies at offset 4, so 5 bytes are needed and the file has
    // 4.
    QTest::newRow("last index needs no trailing excess, one byte short")
        << table << QByteArray::fromHex("01ee02ee") << Layout{3, 0, 12, 0, 3, 0, T::UInt8, 1, false} << I::None
        << S::IndexFileTooSmall << "File too small for indices of current params!";
    // The address equals the file size, so there is no byte left to read: 8 + 1 = 9 bytes are
    // needed.
    QTest::newRow("index address past the end")
        << table << refs << Layout{3, 0, 12, 0, 1, 8, T::UInt8, 0, false} << I::None << S::IndexFileTooSmall
        << "File too small for indices of current params!";
    // Sums that wrap around in 32 bits must still fail.
    QTest::newRow("element size 0x7FFFFFFF, 32-bit stride would wrap")
        << table << refs << Layout{2, 0, 2147483647, 1, 1, 0, T::UInt8, 0, false} << I::None << S::DataFileTooSmall
        << "File too small for data of current params!";
    // The need is 2147483647 + 4 + 2147483646 * 103 = 223338299189 bytes, which only 64-bit
    // arithmetic can hold.
    QTest::newRow("count 0x7FFFFFFF of UINT32 with excess 99")
        << table << refs << Layout{3, 0, 12, 0, 2147483647, 2147483647, T::UInt32, 99, false} << I::None
        << S::IndexFileTooSmall << "File too small for indices of current params!";
    // Valid indices run from 0 to the data count minus 1. The first index, 0, is fine and the
    // second, 3, hits the exclusive upper bound.
    QTest::newRow("index equal to the data count")
        << table << QByteArray::fromHex("000003000100") << Layout{3, 0, 12, 0, 3, 0, T::UInt16, 0, false} << I::None
        << S::OutOfRangeIndex << "Out of range index!";
    // Taken as a signed 32-bit number this index would be -1 and would slip under a plain "less
    // than count" test.
    QTest::newRow("UINT32 4294967295")
        << table << QByteArray::fromHex("ffffffff") << Layout{3, 0, 12, 0, 1, 0, T::UInt32, 0, false} << I::None
        << S::OutOfRangeIndex << "Out of range index!";
    QTest::newRow("big-endian 00 03 is 3")
        << table << QByteArray::fromHex("0003") << Layout{3, 0, 12, 0, 1, 0, T::UInt16, 0, true} << I::None
        << S::OutOfRangeIndex << "Out of range index!";
    // The first index is valid and the second is not, so the run must leave the text empty and not
    // return the part already reachable.
    QTest::newRow("out of range also when interpreting")
        << elements(3, 1) << QByteArray::fromHex("0103") << Layout{3, 0, 1, 0, 2, 0, T::UInt8, 0, false}
        << I::UnsignedChar << S::OutOfRangeIndex << "Out of range index!";
}

void TestReorganize::refusals()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, index);
    QFETCH(Layout, layout);
    QFETCH(ReorganizeInterpretation, interpretation);
    QFETCH(ReorganizeStatus, status);
    QFETCH(QString, message);

    QTemporaryDir dir;
    // The path is returned even when nothing is created there, so the request names a missing file
    // instead of carrying an empty path, which is a different error.
    auto place = [&](const QByteArray &bytes, const QString &name) {
        const QString path = dir.filePath(name);
        if (bytes == "<dir>")
            QDir(dir.path()).mkdir(name);
        else if (bytes != "<none>")
            writeFile(path, bytes);
        return path;
    };
    const QString dataPath = place(data, QStringLiteral("table.bin"));
    const QString indexPath = index.isEmpty() ? QString() : place(index, QStringLiteral("refs.bin"));
    const ReorganizeParams params = paramsOf(layout, dataPath, indexPath);

    // The refusal must not depend on the output path taken, so the default and streamed limits are
    // held to the same status and message.
    for (const ReorganizeLimits &limits : {ReorganizeLimits(), streamed(4)}) {
        const ReorganizeResult result = reorganizeData(params, interpretation, limits);
        QCOMPARE(result.status, status);
        QCOMPARE(result.message, message);
        QVERIFY(!result.ok());
        QVERIFY(result.text.isEmpty());
        // Existence is tested rather than content, because even an empty or partial output file
        // would be wrong after a refusal.
        QVERIFY2(!QFile::exists(dataPath + QStringLiteral(".out")), "nothing is written");
    }
}

void TestReorganize::refusedOutputKeepsOldFile()
{
    // An earlier output stays as it was when a later run is refused, and is
    // replaced whole (also by a shorter one) when a run succeeds.
    const QString dataPath = temp(QStringLiteral("keep.bin"));
    // The old output is deliberately longer than the 6 bytes written later, so a leftover tail
    // would show if the file were overwritten in place.
    const QString outPath = dataPath + QStringLiteral(".out");
    // The indices 00 and 01 occupy offsets 0 and 1 and the table starts at 2, hence a data address
    // of 2 in the layout.
    QVERIFY(writeFile(dataPath, QByteArray::fromHex("0001") + elements(2, 3)));
    QVERIFY(writeFile(outPath, QByteArray("previous output, longer than the new one")));
    ReorganizeParams params = paramsOf({2, 2, 3, 0, 2, 0, ReorganizeIndexType::UInt8, 0, false}, dataPath, {});
    params.IndexCount = 3;  // the third index is a table byte (0xA0): out of range
    QCOMPARE(reorganizeData(params).status, ReorganizeStatus::OutOfRangeIndex);
    // The position counts from 0 and names the index, not its value: indices 0 and 1 pass, and the
    // one at position 2 fails.
    QCOMPARE(reorganizeData(params).failedIndexPosition, qint64(2));
    QCOMPARE(reorganizeData(params, ReorganizeInterpretation::None, streamed(4)).failedIndexPosition, qint64(2));
    QCOMPARE(readAll(outPath), QByteArray("previous output, longer than the new one"));

    params.IndexCount = 2;
    QVERIFY(reorganizeData(params).ok());
    QCOMPARE(readAll(outPath).toHex(), repeat({0, 1}, 3).toHex());

    // The output path is a folder: it cannot be opened, and stays a folder.
    const QString blockedData = temp(QStringLiteral("blocked.bin"));
    // The index byte 00 and a one-byte element form a valid request, so opening the output is the
    // step that can fail.
    QVERIFY(writeFile(blockedData, QByteArray::fromHex("00") + elements(1, 1)));
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("blocked.bin.out")));
    params = paramsOf({1, 1, 1, 0, 1, 0, ReorganizeIndexType::UInt8, 0, false}, blockedData, {});
    for (const ReorganizeLimits &limits : {ReorganizeLimits(), streamed(4)}) {
        const ReorganizeResult result = reorganizeData(params, ReorganizeInterpretation::None, limits);
        // The message is the same as for an input that cannot be opened, so the status is what
        // tells the two apart.
        QCOMPARE(result.status, ReorganizeStatus::CannotOpenOutput);
        QCOMPARE(result.message, QStringLiteral("Cannot open file!"));
        QVERIFY(QFileInfo(blockedData + QStringLiteral(".out")).isDir());
    }
}

void TestReorganize::outputPathBesideDataFile()
{
    // This works on the path text alone: the suffix is added after the existing extension, and the
    // file need not exist.
    QCOMPARE(reorganizeOutputPath(QStringLiteral("C:/data/mesh.bin")), QStringLiteral("C:/data/mesh.bin.out"));

    // Indices from another folder: the output still goes beside the data.
    QTemporaryDir other;
    const QString dataPath = temp(QStringLiteral("mesh.bin"));
    const QString indexPath = other.filePath(QStringLiteral("indices.bin"));
    QVERIFY(writeFile(dataPath, elements(2, 2)));
    // Index 1 is in range for two elements, so the first run succeeds and both folders can be
    // checked for an output.
    QVERIFY(writeFile(indexPath, QByteArray::fromHex("01")));
    ReorganizeParams params = paramsOf({2, 0, 2, 0, 1, 0, ReorganizeIndexType::UInt8, 0, false}, dataPath, indexPath);
    const ReorganizeResult result = reorganizeData(params);
    QVERIFY(result.ok());
    QCOMPARE(result.outputPath, dataPath + QStringLiteral(".out"));
    QVERIFY(!QFile::exists(indexPath + QStringLiteral(".out")));

    // With the switch off the second path is ignored even when it is set:
    // the indices come from the data file (its first byte, 0xA0, is out of range).
    params.SeparateIndexFile = false;
    QCOMPARE(reorganizeData(params).status, ReorganizeStatus::OutOfRangeIndex);
    // A path that cannot be opened gives firmer proof: if it were used at all, the status would be
    // CannotOpenIndex.
    params.IndexPath = QStringLiteral("/no/such/file");
    QCOMPARE(reorganizeData(params).status, ReorganizeStatus::OutOfRangeIndex);
    // With the switch on an empty second path is refused.
    params.SeparateIndexFile = true;
    params.IndexPath.clear();
    QCOMPARE(reorganizeData(params).message, QStringLiteral("Invalid Input File!"));
    // The switch goes off again so that the data path is the one empty path that matters. No
    // output name may be derived from it.
    params.DataPath.clear();
    params.SeparateIndexFile = false;
    const ReorganizeResult empty = reorganizeData(params);
    QCOMPARE(empty.message, QStringLiteral("Invalid Input File!"));
    QVERIFY(empty.outputPath.isEmpty());
}

void TestReorganize::outputPathGiven()
{
    const QString dataPath = temp(QStringLiteral("given.bin"));
    const QString outPath = temp(QStringLiteral("elsewhere.raw"));
    QVERIFY(writeFile(dataPath, QByteArray::fromHex("0100") + elements(2, 2)));
    // Removed first so that the check inside the loop speaks for these runs.
    QFile::remove(dataPath + QStringLiteral(".out"));
    ReorganizeParams params = paramsOf({2, 2, 2, 0, 2, 0, ReorganizeIndexType::UInt8, 0, false}, dataPath, {});
    params.OutputPath = outPath;
    for (const ReorganizeLimits &limits : {ReorganizeLimits(), streamed(4)}) {
        QFile::remove(outPath);
        const ReorganizeResult result = reorganizeData(params, ReorganizeInterpretation::None, limits);
        QVERIFY(result.ok());
        QCOMPARE(result.outputPath, outPath);
        // Indices 1 and 0 swap the two elements, so the bytes A1 A1 A0 A0 cannot be a plain copy
        // of the table.
        QCOMPARE(readAll(outPath).toHex(), repeat({1, 0}, 2).toHex());
        QVERIFY(!QFile::exists(dataPath + QStringLiteral(".out")));
    }

    // The output may not replace an input: the data file, or the index file
    // (also when named through another path to it).
    const QByteArray original = readAll(dataPath);
    params.OutputPath = dataPath;
    // This request succeeded just above with another output path, so the clash with the data file
    // is the sole reason for refusal.
    QCOMPARE(reorganizeData(params).status, ReorganizeStatus::OutputIsInput);
    QCOMPARE(reorganizeData(params).message, QStringLiteral("The output file must not be an input file!"));
    const QString indexPath = temp(QStringLiteral("given.idx"));
    QVERIFY(writeFile(indexPath, QByteArray::fromHex("00")));
    params.SeparateIndexFile = true;
    params.IndexPath = indexPath;
    // The index file holds one byte, so the count drops from 2 to 1 to keep the indices within it.
    params.IndexCount = 1;
    // The text differs from indexPath but names the same file, so comparing the two strings would
    // miss the clash.
    params.OutputPath = m_dir.path() + QStringLiteral("/./given.idx");
    QCOMPARE(reorganizeData(params).status, ReorganizeStatus::OutputIsInput);
    // A refusal must come before the target is truncated, or the input would already be lost.
    QCOMPARE(readAll(dataPath), original);
    QCOMPARE(readAll(indexPath), QByteArray::fromHex("00"));
}

// Runs the test once per output path, because both must report progress and stop on request.
void TestReorganize::progressAndCancel_data()
{
    QTest::addColumn<ReorganizeLimits>("limits");
    QTest::addColumn<bool>("streamedRun");
    QTest::newRow("whole buffers") << ReorganizeLimits() << false;
    QTest::newRow("streamed") << streamed(1 << 16) << true;
}

void TestReorganize::progressAndCancel()
{
    QFETCH(ReorganizeLimits, limits);
    QFETCH(bool, streamedRun);
    // 3 MiB of UINT32 indices over a 64-element table: enough pieces and
    // blocks to report and to cancel in the middle.
    const qint32 indexCount = 3 << 18;
    // The count is 3 * 2^18 = 786432 indices of 4 bytes each. With 4-byte elements the output is 3
    // MiB as well.
    QByteArray indices(indexCount * 4, '\0');
    // Taking i modulo 64 keeps the indices inside the table. The explicit little-endian store
    // matches the layout on a host of either byte order.
    for (qint32 i = 0; i < indexCount; ++i)
        qToLittleEndian<quint32>(static_cast<quint32>(i % 64), indices.data() + 4 * i);
    const QString dataPath = temp(QStringLiteral("progress.bin"));
    const QString indexPath = temp(QStringLiteral("progress.idx"));
    const QString outPath = dataPath + QStringLiteral(".out");
    QVERIFY(writeFile(dataPath, elements(64, 4)));
    QVERIFY(writeFile(indexPath, indices));
    ReorganizeParams params =
        paramsOf({64, 0, 4, 0, indexCount, 0, ReorganizeIndexType::UInt32, 0, false}, dataPath, indexPath);

    // Reports rise to the end.
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    // The callback holds a reference to the vector, so the vector is declared first and outlives
    // it.
    Progress watched([&](std::int64_t done, std::int64_t total) { reports.emplace_back(done, total); });
    QFile::remove(outPath);
    ReorganizeResult result = reorganizeData(params, ReorganizeInterpretation::None, limits, &watched);
    QVERIFY(result.ok());
    QCOMPARE(result.streamed, streamedRun);
    QVERIFY(reports.size() > 2);
    // The amount done may repeat but not fall, and the total must stay fixed for the whole run, or
    // a progress bar would jump backwards.
    for (std::size_t i = 1; i < reports.size(); ++i) {
        QVERIFY(reports[i].first >= reports[i - 1].first);
        QCOMPARE(reports[i].second, reports.front().second);
    }
    QCOMPARE(reports.back().first, reports.back().second);
    const QByteArray complete = readAll(outPath);
    QCOMPARE(complete.size(), indexCount * 4);

    // Cancelled half-way (from the callback, as another thread would): the
    // run ends Cancelled and the old output stays, byte for byte.
    QVERIFY(writeFile(outPath, QByteArray("the old output")));
    Progress cancelling;
    // The callback is set after construction because it refers to the Progress object itself. With
    // a total of 100 it asks to cancel from 50 on, and may do so more than once.
    cancelling.setCallback([&](std::int64_t done, std::int64_t total) {
        if (done * 2 >= total)
            cancelling.cancel();
    });
    result = reorganizeData(params, ReorganizeInterpretation::None, limits, &cancelling);
    QCOMPARE(result.status, ReorganizeStatus::Cancelled);
    QCOMPARE(result.message, QStringLiteral("Cancelled."));
    // A cancelled run is not classed as a file error, so callers can tell the two apart.
    QVERIFY(!reorganizeIsFileError(result.status));
    QCOMPARE(readAll(outPath), QByteArray("the old output"));
    // The wildcard and the hidden flag also catch a temporary file left beside the output under a
    // longer name. Just the old output may remain.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("progress.bin.out*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("progress.bin.out")});

    // Cancelled before it starts: nothing is written.
    Progress early;
    // The request is already pending when the run begins, so it must be noticed without waiting
    // for a progress report.
    early.cancel();
    QCOMPARE(reorganizeData(params, ReorganizeInterpretation::None, limits, &early).status,
             ReorganizeStatus::Cancelled);
    QCOMPARE(readAll(outPath), QByteArray("the old output"));
}

void TestReorganize::interpretText_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<int>("elementSize");
    QTest::addColumn<bool>("big");
    QTest::addColumn<ReorganizeInterpretation>("interpretation");
    QTest::addColumn<QString>("text");
    using I = ReorganizeInterpretation;
    // FF gives 255 and not -1, so the bytes must be read as unsigned before they are formatted.
    QTest::newRow("bytes 01 FF") << QByteArray::fromHex("01ff") << 1 << false << I::UnsignedChar << "1,255";
    QTest::newRow("bytes ignore byte order") << QByteArray::fromHex("01ff") << 1 << true << I::UnsignedChar
                                             << "1,255";
    QTest::newRow("1, 2, 3") << QByteArray::fromHex("010203") << 1 << false << I::UnsignedChar << "1,2,3";
    // The same six bytes serve both byte orders: 02 01 is 0x0102 = 258 here and 0x0201 = 513 in
    // the next row.
    QTest::newRow("shorts little-endian") << QByteArray::fromHex("0100ffff0201") << 2 << false << I::UnsignedShort
                                          << "1,65535,258";
    QTest::newRow("shorts big-endian") << QByteArray::fromHex("0100ffff0201") << 2 << true << I::UnsignedShort
                                       << "256,65535,513";
    // Despite the name of the interpretation, 00 00 00 80 is 0x80000000 and prints as -2147483648.
    // The row holds both ends of the signed range.
    QTest::newRow("ints are shown signed")
        << QByteArray::fromHex("00000080ffffff7fffffffff01000000") << 4 << false << I::UnsignedInt
        << "-2147483648,2147483647,-1,1";
    QTest::newRow("ints big-endian") << QByteArray::fromHex("0000000180000000") << 4 << true << I::UnsignedInt
                                     << "1,-2147483648";
}

void TestReorganize::interpretText()
{
    QFETCH(QByteArray, table);
    QFETCH(int, elementSize);
    QFETCH(bool, big);
    QFETCH(ReorganizeInterpretation, interpretation);
    QFETCH(QString, text);

    // Identity indices, so the output is the table itself.
    const int count = table.size() / elementSize;
    // One byte per index is enough because the rows have at most four elements.
    QByteArray refs;
    for (int i = 0; i < count; ++i)
        refs.append(static_cast<char>(i));
    const QString dataPath = temp(QStringLiteral("interpret.bin"));
    const QString indexPath = temp(QStringLiteral("interpret.idx"));
    QVERIFY(writeFile(dataPath, table));
    QVERIFY(writeFile(indexPath, refs));
    // One-byte indices have no byte order, so the big-endian flag affects nothing but the text.
    const ReorganizeParams params = paramsOf(
        {count, 0, elementSize, 0, count, 0, ReorganizeIndexType::UInt8, 0, big}, dataPath, indexPath);
    for (const ReorganizeLimits &limits : {ReorganizeLimits(), streamed(4)}) {
        QFile::remove(dataPath + QStringLiteral(".out"));
        const ReorganizeResult result = reorganizeData(params, interpretation, limits);
        QVERIFY2(result.ok(), qPrintable(result.message));
        QCOMPARE(result.text, text);
        // Interpret writes the output file too, bytes unchanged.
        QCOMPARE(readAll(dataPath + QStringLiteral(".out")).toHex(), table.toHex());
    }

    // The formatter is also called directly on the table in memory, so a failure can be placed
    // either in it or in the file handling around it.
    std::string direct;
    appendReorganizeInterpretation(direct, reinterpret_cast<const unsigned char *>(table.constData()), table.size(),
                                   elementSize, big);
    QCOMPARE(QString::fromStdString(direct), text);
}

void TestReorganize::interpretTextLimit()
{
    // 4 elements of size 4 may need 4 * 11 + 3 = 47 characters.
    const QString dataPath = temp(QStringLiteral("limit.bin"));
    // The first four bytes are the indices, all 0, and the table of 16 bytes starts at address 4.
    QVERIFY(writeFile(dataPath, QByteArray(4, '\0') + QByteArray(16, '\0')));
    const ReorganizeParams params =
        paramsOf({4, 4, 4, 0, 4, 0, ReorganizeIndexType::UInt8, 0, false}, dataPath, {});
    ReorganizeLimits limits;
    // The longest value, -2147483648, takes 11 characters, and three commas join four values. The
    // real text "0,0,0,0" has just 7, so the limit is held against the worst case and not the
    // actual length.
    limits.textLimit = 46;
    const ReorganizeResult refused = reorganizeData(params, ReorganizeInterpretation::UnsignedInt, limits);
    QCOMPARE(refused.status, ReorganizeStatus::TooManyToInterpret);
    QCOMPARE(refused.message, QStringLiteral("Too many elements to interpret!"));
    // The refusal must come before any output is written.
    QVERIFY(!QFile::exists(dataPath + QStringLiteral(".out")));
    // The limit is inclusive: a worst case of exactly 47 is accepted.
    limits.textLimit = 47;
    const ReorganizeResult done = reorganizeData(params, ReorganizeInterpretation::UnsignedInt, limits);
    QVERIFY(done.ok());
    QCOMPARE(done.text, QStringLiteral("0,0,0,0"));
    // The limit applies to Interpret only.
    QVERIFY(reorganizeData(paramsOf({4, 4, 4, 0, 4, 0, ReorganizeIndexType::UInt8, 0, false}, dataPath, {}),
                           ReorganizeInterpretation::None, limits)
                .ok());
}

// The expected sizes follow address + (count - 1) * (size + excess) + size. Even the row with
// maximum fields stays near 4.6e18, below the signed 64-bit limit of about 9.2e18, so the sums
// themselves cannot overflow.
void TestReorganize::sizeArithmetic_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<qint64>("dataBytes");
    QTest::addColumn<qint64>("indexBytes");
    using T = ReorganizeIndexType;
    const qint32 max = 2147483647;
    QTest::newRow("three 12-byte elements, four UINT16")
        << Layout{3, 0, 12, 0, 4, 0, T::UInt16, 0, false} << qint64(36) << qint64(8);
    // The data needs 3 * 12 + 2 * 4 = 44 bytes and the indices 4 * 2 + 3 * 2 = 14. The excess
    // after the last item is not counted.
    QTest::newRow("no trailing excess") << Layout{3, 0, 12, 4, 4, 0, T::UInt16, 2, false} << qint64(44)
                                        << qint64(14);
    // With a count of 1 the large excess values drop out: 100 + 7 = 107 and 50 + 4 = 54.
    QTest::newRow("one element at an address") << Layout{1, 100, 7, 999, 1, 50, T::UInt32, 99, false}
                                               << qint64(107) << qint64(54);
    // 0x7FFFFFFF + 0x7FFFFFFE * (0x7FFFFFFF + 999) + 0x7FFFFFFF, far beyond 4 GiB.
    QTest::newRow("every field at its maximum")
        << Layout{max, max, max, 999, max, max, T::UInt32, 99, false}
        << qint64(max) + qint64(max - 1) * (qint64(max) + 999) + qint64(max)
        << qint64(max) + 4 + qint64(max - 1) * 103;
    // The product is 4295032832. Cut to 32 bits it would be 65536, which looks like a plausible
    // small size.
    QTest::newRow("product past 32 bits") << Layout{65537, 0, 65536, 0, 65537, 0, T::UInt16, 0, false}
                                          << qint64(65537) * 65536 << qint64(65537) * 2;
}

void TestReorganize::sizeArithmetic()
{
    QFETCH(Layout, layout);
    QFETCH(qint64, dataBytes);
    QFETCH(qint64, indexBytes);
    // The size functions work from the parameters alone, so no file has to exist under this name.
    const ReorganizeParams params = paramsOf(layout, QStringLiteral("x"), {});
    QCOMPARE(reorganizeRequiredDataBytes(params), dataBytes);
    QCOMPARE(reorganizeRequiredIndexBytes(params), indexBytes);
}

void TestReorganize::sparseTablePast4GiB()
{
    // A sparse data file of just over 6 GiB: 0x7FFFFFFF one-byte elements
    // with 2 excess bytes each, the last one at 3 * 0x7FFFFFFE. The 2 GiB
    // table passes the buffer limit, so the run streams from the file.
    const qint64 lastElement = qint64(3) * 0x7FFFFFFE;
    // The last element is a single byte at 6442450938, so the file ends right after it, at
    // 6442450939 bytes.
    const qint64 fileSize = lastElement + 1;
    const QString dataPath = temp(QStringLiteral("sparse.bin"));
    {
        // The inner block closes the file, so the marks are flushed before the size is checked and
        // the run opens it.
        QFile file(dataPath);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Growing the file writes no data, and the bytes not marked below read as zero. Where that
        // is not possible the test is skipped, not failed.
        if (!file.resize(fileSize))
            QSKIP("The file system cannot hold a sparse file of 6 GiB.");
        // Element n lies at 3 * n, so these marks are elements 0, 1, 5 and 0x7FFFFFFE. An offset
        // cut to 32 bits would miss the last mark and read something else.
        const struct {
            qint64 at;
            char byte;
        } marks[] = {{0, '\x11'}, {3, '\x22'}, {15, '\x33'}, {lastElement, '\x44'}};
        for (const auto &mark : marks) {
            QVERIFY(file.seek(mark.at));
            QCOMPARE(file.write(&mark.byte, 1), qint64(1));
        }
    }
    QCOMPARE(QFileInfo(dataPath).size(), fileSize);
    ByteFixture refs;
    // The far element is picked first and last, so the reads must jump across the file in both
    // directions.
    refs.u32({0x7FFFFFFE, 0, 5, 1, 0x7FFFFFFE});
    const QString indexPath = refs.path();

    ReorganizeParams params =
        paramsOf({0x7FFFFFFF, 0, 1, 2, 5, 0, ReorganizeIndexType::UInt32, 0, false}, dataPath, indexPath);
    const ReorganizeResult result = reorganizeData(params, ReorganizeInterpretation::UnsignedChar);
    QVERIFY2(result.ok(), qPrintable(result.message));
    QVERIFY(result.streamed);
    QCOMPARE(readAll(dataPath + QStringLiteral(".out")).toHex(), QByteArray::fromHex("4411332244").toHex());
    // These are the decimal values of 44 11 33 22 44, so the text is also built correctly from a
    // streamed run.
    QCOMPARE(result.text, QStringLiteral("68,17,51,34,68"));

    // One byte more of table than the file holds.
    params.DataAddress = 1;
    // The table now needs 6442450940 bytes, one more than the file has, which tests the exact
    // boundary beyond 32 bits.
    QCOMPARE(reorganizeData(params).status, ReorganizeStatus::DataFileTooSmall);
    // Deleted at once so that a file this large does not stay in the shared folder for the
    // remaining tests.
    QFile::remove(dataPath);
}

void TestReorganize::elementLargerThanBlock()
{
    // Elements of 100 000 bytes, larger than the largest block: each is
    // copied in pieces. The 300 000-byte output passes a buffer limit of
    // 250 000 bytes, so the run streams.
    QByteArray table;
    // Neighbouring bytes differ and the elements start at 0, 31 and 62, so a piece copied one byte
    // off or from the start of the wrong element changes the result. The uniform fill of
    // elements() would hide such shifts.
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 100000; ++i)
            table.append(static_cast<char>((k * 31 + i) & 0xFF));
    const QString dataPath = temp(QStringLiteral("large.bin"));
    // The three index bytes select elements 2, 0 and 1 and push the table to address 3.
    QVERIFY(writeFile(dataPath, QByteArray::fromHex("020001") + table));
    const ReorganizeParams params =
        paramsOf({3, 3, 100000, 0, 3, 0, ReorganizeIndexType::UInt8, 0, false}, dataPath, {});
    ReorganizeLimits limits;
    // Only the buffer limit is lowered; the block size keeps its default, so the pieces have their
    // normal size.
    limits.bufferLimit = 250000;
    const ReorganizeResult result = reorganizeData(params, ReorganizeInterpretation::None, limits);
    QVERIFY2(result.ok(), qPrintable(result.message));
    QVERIFY(result.streamed);
    // The slices follow the index order 2, 0, 1, with element k starting at k * 100000.
    const QByteArray expected = table.mid(200000, 100000) + table.mid(0, 100000) + table.mid(100000, 100000);
    QVERIFY(readAll(dataPath + QStringLiteral(".out")) == expected);
    // With default limits the same request fits in memory and takes the other path. It rewrites
    // the output, which must again hold the same bytes.
    QVERIFY(!reorganizeData(params).streamed);
    QVERIFY(readAll(dataPath + QStringLiteral(".out")) == expected);
}

// This main function creates a QCoreApplication, so the tests need no display. The moc include has
// to follow because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestReorganize)
#include "test_reorganize.moc"
