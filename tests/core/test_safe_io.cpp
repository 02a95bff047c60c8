// The file layer under faults: sources that change or shrink while they are
// read, outputs that are pipes or name an input, and every reader on a source
// cut short at every length.
#include "common/safe_output.h"
#include "extract/check_param_list.h"
#include "extract/memory_estimate.h"
#include "extract/mesh_extractor.h"
#include "extract/source_file.h"
#include "model/list_views.h"
#include "plc/plc_reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot read>");
}

QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}

// Everything the readers give for every mesh of a list, in one comparable record.
struct Decoded {
    bool checked = false;
    QString message;
    std::vector<std::optional<std::vector<double>>> doubles;
    std::vector<std::optional<std::vector<std::int32_t>>> ints;
    std::vector<std::optional<std::vector<double>>> influences;  // vertex, bone, weight as doubles
};

Decoded decodeAll(const ParameterList &input)
{
    Decoded d;
    CMeshExtractor engine;
    ParameterList list = input;
    d.checked = checkParamList(engine, list, d.message) && checkPolygonIndexRange(engine, list, d.message);
    // The readers run whatever the check said: they must be safe on their own.
    for (int m = 0; m < static_cast<int>(list.MeshParamSets.size()); ++m) {
        d.doubles.push_back(engine.readPositions(list, m));
        for (int which = 0; which < 3; ++which)
            d.doubles.push_back(engine.readTbnVectors(list, m, which));
        for (int uv = 0; uv < 3; ++uv)
            d.doubles.push_back(engine.readTexcoords(list, m, uv));
        d.doubles.push_back(engine.readColors(list, m));
        d.doubles.push_back(engine.readBlendWeights(list, m));
        d.ints.push_back(engine.readBlendIndices(list, m));
        ParameterList work = list;
        d.ints.push_back(engine.decodePolygons(work, m));
        const std::optional<std::vector<SkinInfluence>> skin = engine.readSkinInfluences(list, m);
        if (!skin) {
            d.influences.emplace_back();
            continue;
        }
        std::vector<double> flat;
        for (const SkinInfluence &i : *skin)
            flat.insert(flat.end(), {double(i.VertexIndex), double(i.BoneIndex), i.Weight});
        d.influences.emplace_back(std::move(flat));
    }
    return d;
}

}  // namespace

class TestSafeIo : public QObject {
    Q_OBJECT
private slots:
    void sourceThatShrinks();
    void sourceRewrittenInPlace();
    void outputRefusesCommitAfterSourceChange();
    void outputOverInput();
    void outputIntoPipe();
    void inputsThatAreNotFiles();
    void memoryEstimate();
    void everyTruncation();
};

void TestSafeIo::sourceThatShrinks()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("source.bin"));
    const QByteArray bytes = pattern(int(SourceFile::kWindowBytes) + 4096);
    QVERIFY(writeBytes(path, bytes));
    SourceFile file(path);
    QVERIFY(file.isOpen());
    QCOMPARE(file.size(), qint64(bytes.size()));
    char head[16];
    QCOMPARE(file.read(head, 16), qint64(16));
    QCOMPARE(QByteArray(head, 16), bytes.left(16));

    // Another program cuts the file short: the next read that reaches past
    // the new end fails cleanly (no fault, no stale bytes) and says so.
    const std::uint64_t generation = safeio::sourceChangeGeneration();
    QVERIFY(::truncate(QFile::encodeName(path).constData(), 100) == 0);
    file.seek(SourceFile::kWindowBytes + 10);
    char tail[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    QCOMPARE(file.read(tail, 8), qint64(0));
    QVERIFY(file.changed());
    QCOMPARE(safeio::sourceChangeGeneration(), generation + 1);
    QVERIFY(!file.view(0, 16));
    file.close();
    QCOMPARE(safeio::sourceChangeGeneration(), generation + 1);  // counted once
}

void TestSafeIo::sourceRewrittenInPlace()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("source.bin"));
    QVERIFY(writeBytes(path, pattern(4096)));
    const std::uint64_t generation = safeio::sourceChangeGeneration();
    {
        SourceFile file(path);
        char bytes[64];
        QCOMPARE(file.read(bytes, 64), qint64(64));
        // Same size, new contents: seen by its time when the file is closed.
        struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
        QVERIFY(writeBytes(path, pattern(4096).toUpper()));
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
    }
    QCOMPARE(safeio::sourceChangeGeneration(), generation + 1);
    {
        SourceFile file(path);  // read without a change: nothing counted
        char bytes[64];
        QCOMPARE(file.read(bytes, 64), qint64(64));
    }
    QCOMPARE(safeio::sourceChangeGeneration(), generation + 1);
}

void TestSafeIo::outputRefusesCommitAfterSourceChange()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.fbx"));
    QVERIFY(writeBytes(out, "old"));
    safeio::SafeOutput output;
    QVERIFY(output.open(out));
    QVERIFY(output.write(QByteArray("new text")));
    safeio::noteSourceChanged();
    QVERIFY(!output.commit());
    QCOMPARE(output.errorString(), QStringLiteral("cannot write %1: the source changed while it was read").arg(out));
    QCOMPARE(fileBytes(out), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.fbx")});

    // Without a change it commits.
    QVERIFY(output.open(out));
    QVERIFY(output.write(QByteArray("new text")));
    QVERIFY(output.commit());
    QCOMPARE(fileBytes(out), QByteArray("new text"));
}

void TestSafeIo::outputOverInput()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("a.bin"));
    QVERIFY(writeBytes(input, "data"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QString link = dir.filePath(QStringLiteral("link"));
    QVERIFY(QFile::link(input, link));
    for (const QString &path : {input, dir.filePath(QStringLiteral("sub/../a.bin")), link}) {
        safeio::SafeOutput output;
        QVERIFY(!output.open(path, {QString(), input}));
        QCOMPARE(output.errorString(), QStringLiteral("cannot write %1: it is the input file %2").arg(path, input));
        QCOMPARE(fileBytes(input), QByteArray("data"));
    }
    // Another file of the same name elsewhere is not the input.
    QVERIFY(safeio::outputOverInputReason(dir.filePath(QStringLiteral("sub/a.bin")), {input}).isEmpty());
}

void TestSafeIo::outputIntoPipe()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QByteArray received;
    std::thread reader([&] {
        QFile in(fifo);
        if (in.open(QIODevice::ReadOnly))
            received = in.readAll();
    });
    safeio::SafeOutput output;
    const bool opened = output.open(fifo);
    const bool direct = output.isDirect();
    const bool seekable = output.canSeek();
    const bool written = opened && output.write(QByteArray("through the pipe"));
    const bool committed = written && output.commit();
    if (!committed)
        output.cancel();
    reader.join();
    QVERIFY(opened && written && committed);
    QVERIFY(direct);
    QVERIFY(!seekable);
    QCOMPARE(received, QByteArray("through the pipe"));
    struct stat st {};
    QVERIFY(stat(QFile::encodeName(fifo).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
}

void TestSafeIo::inputsThatAreNotFiles()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    SourceFile source;
    QVERIFY(!source.open(fifo));  // at once, with no writer
    QCOMPARE(source.openError(), QStringLiteral("%1 is a FIFO, not a regular file").arg(fifo));
    QVERIFY(!source.open(dir.path()));
    QCOMPARE(source.openError(), QStringLiteral("%1 is a directory, not a regular file").arg(dir.path()));
    QVERIFY(!source.open(QStringLiteral("/dev/zero")));
    QCOMPARE(source.openError(), QStringLiteral("/dev/zero is a character device, not a regular file"));
    QVERIFY(!source.open(dir.filePath(QStringLiteral("none"))));
    QCOMPARE(source.openError(),
             QStringLiteral("cannot open %1: No such file or directory").arg(dir.filePath(QStringLiteral("none"))));

    ParameterList list;
    QString detail;
    QCOMPARE(plc::readParameterList(fifo, list, &detail), int(plc::ReadCannotOpen));
    QCOMPARE(detail, QStringLiteral("%1 is a FIFO, not a regular file").arg(fifo));
}

void TestSafeIo::memoryEstimate()
{
    MeshParamSet mesh;
    mesh.VertexCount = 1000;
    mesh.HasNormal = true;
    mesh.HasTexcoord = true;
    mesh.UVSetCount = 2;
    PolygonParamSet polygons;
    polygons.PolygonVertexIndexCount = 3000;
    mesh.PolygonParamSets.push_back(polygons);
    // positions 24 + normals 24 + two UV sets 32 bytes a vertex; 4 bytes an index.
    QCOMPARE(estimateMeshMemory(mesh), qint64(1000 * 80 + 3000 * 4));
    QVERIFY(memoryShortfallText(100, 100).isEmpty());
    QCOMPARE(memoryShortfallText(qint64(48) << 30, qint64(23) << 30),
             QStringLiteral("Not enough memory: the operation needs 48.0 GiB, 23.0 GiB are available."));
    QVERIFY(availableMemory() > 0);
}

void TestSafeIo::everyTruncation()
{
    // The sample's first mesh has every attribute kind: positions, normals,
    // tangents, two UV sets, colours with alpha, blend weights and indices,
    // and UINT16 polygon indices.
    ParameterList list;
    QCOMPARE(plc::readParameterList(QStringLiteral(QUARRION_SAMPLE_DIR "/demo.plc"), list), int(plc::ReadOk));
    QVERIFY(!list.IsMultiSource);
    const QByteArray source = fileBytes(list.SharedSource);
    QVERIFY(source.size() > 1000);
    const MeshParamSet &body = list.MeshParamSets.front();
    QVERIFY(body.HasNormal && body.HasTangent && body.HasTexcoord && body.HasColor && body.HasSkinningInfo);

    // Each mesh alone (with the list's sources, materials and skeleton), and
    // the whole list.
    std::vector<ParameterList> cases;
    for (int m = 0; m < static_cast<int>(list.MeshParamSets.size()); ++m)
        cases.push_back(*singleMeshList(list, m));
    cases.push_back(list);
    std::vector<Decoded> whole;
    for (const ParameterList &c : cases) {
        whole.push_back(decodeAll(c));
        QVERIFY2(whole.back().checked, qPrintable(whole.back().message));
    }

    QTemporaryDir dir;
    int refused = 0;
    int decoded = 0;
    for (int length = 0; length < source.size(); ++length) {
        // A fresh file of exactly this length, so a read past its end is one
        // past the buffer the reader was given.
        const QString path = dir.filePath(QStringLiteral("cut-%1.bin").arg(length));
        QVERIFY(writeBytes(path, source.left(length)));
        for (std::size_t c = 0; c < cases.size(); ++c) {
            ParameterList cut = cases[c];
            cut.SharedSource = path;
            const Decoded d = decodeAll(cut);
            const QByteArray where = QStringLiteral("case %1, length %2").arg(c).arg(length).toUtf8();
            if (d.checked) {
                // Whatever the check lets through decodes to the values of the whole file.
                QVERIFY2(d.doubles == whole[c].doubles && d.ints == whole[c].ints &&
                             d.influences == whole[c].influences,
                         where.constData());
                ++decoded;
            } else {
                QVERIFY2(!d.message.isEmpty(), where.constData());
                ++refused;
            }
        }
        QFile::remove(path);
    }
    QVERIFY(refused > 0);
    QVERIFY(decoded > 0);
}

QTEST_GUILESS_MAIN(TestSafeIo)
#include "test_safe_io.moc"
