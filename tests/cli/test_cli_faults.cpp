// quarrion-cli under the faults of a real machine: a full disk (a file size
// cap in the child), inputs that are FIFOs, folders or devices, outputs that
// are devices or pipes, outputs that name an input, and a vertex count that
// the file holds but memory does not. Nothing is reported done while the old
// file is changed.
#include "extract/memory_estimate.h"
#include "model/parameter_list.h"
#include "plc/plc_writer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <QThread>

#include <csignal>
#include <map>
#include <cstring>
#include <thread>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A child whose files may not grow past `limit` bytes: writes beyond fail
// with EFBIG, as on a full disk. SIGXFSZ keeps its default action (the
// end of the process): the tool must ignore it itself and report the error.
class CappedProcess : public QProcess {
public:
    explicit CappedProcess(qint64 limit) : m_limit(limit) {}

protected:
    void setupChildProcess() override
    {
        if (m_limit < 0)
            return;
        std::signal(SIGXFSZ, SIG_DFL);
        struct rlimit cap {};
        cap.rlim_cur = static_cast<rlim_t>(m_limit);
        cap.rlim_max = static_cast<rlim_t>(m_limit);
        setrlimit(RLIMIT_FSIZE, &cap);
    }

private:
    qint64 m_limit;
};

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
    QByteArray outBytes;  // standard output as it came
    qint64 milliseconds = 0;
};

Run cli(const QStringList &args, qint64 fileSizeLimit = -1, int timeoutMs = 120000)
{
    CappedProcess process(fileSizeLimit);
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral(QUARRION_CLI), args);
    Run run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.milliseconds = timer.elapsed();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.outBytes = process.readAllStandardOutput();
    run.out = QString::fromUtf8(run.outBytes);
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString sample(const QString &name) { return QStringLiteral(QUARRION_SAMPLE_DIR "/") + name; }

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot read>");
}

// An FBX text with its creation time stamp block taken out: two exports of
// one list differ only there (and a field such as the millisecond changes
// length with its value).
QByteArray withoutTimeStamp(QByteArray fbx)
{
    const int start = fbx.indexOf("CreationTimeStamp: {");
    const int end = start < 0 ? -1 : fbx.indexOf('}', start);
    if (end >= 0)
        fbx.remove(start, end + 1 - start);
    return fbx;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The command line of one writing command with its output ("export-glb":
// the export as .glb, whose binary chunk waits in a scratch file).
QStringList commandLine(const QString &command, const QString &list, const QString &output)
{
    if (command == QLatin1String("export-glb"))
        return {"export", list, output, "--format", "glb"};
    if (command == QLatin1String("reorganize")) {
        // The list's bytes as the table, 256 zero indices beside it.
        const QString zeros = QFileInfo(list).absolutePath() + QStringLiteral("/zeros.bin");
        QFile file(zeros);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QByteArray(256, '\0'));
        return {"reorganize", list, "--index-file", zeros, "--data-count", "16", "--element-size", "64",
                "--index-count", "256", "--output", output};
    }
    QStringList args{command, list, output};
    if (command == QLatin1String("dump"))
        args << "--mesh" << "0";
    return args;
}

QString successText(const QString &command)
{
    if (command.startsWith(QLatin1String("export")))
        return QStringLiteral("Export done.");
    if (command == QLatin1String("convert"))
        return QStringLiteral("Parameter list saved.");
    if (command == QLatin1String("dump"))
        return QStringLiteral("Dump saved.");
    if (command == QLatin1String("reorganize"))
        return QStringLiteral("reorganize.out");
    return QStringLiteral("Auto generated");
}

}  // namespace

class TestCliFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fullDisk_data();
    void fullDisk();
    void fullFileSystem_data();
    void fullFileSystem();
    void inputsThatAreNotFiles_data();
    void inputsThatAreNotFiles();
    void outputsThatAreNotFiles();
    void outputOverInput_data();
    void outputOverInput();
    void memoryRefusedUpFront();
    void outputsBesideTheirInputs_data();
    void outputsBesideTheirInputs();
    void regularFilesUnderDevAreReplaced();
    void standardOutputHoldsTheFileAlone_data();
    void standardOutputHoldsTheFileAlone();
    void interruptTellsWhatHappened();

private:
    QTemporaryDir m_dir;
    QString m_list;    // a copy of the sample list beside its source
    QString m_source;
    QString temp(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
};

void TestCliFaults::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_list = temp(QStringLiteral("demo.plc"));
    m_source = temp(QStringLiteral("demo.bin"));
    QVERIFY(QFile::copy(sample(QStringLiteral("demo.plc")), m_list));
    QVERIFY(QFile::copy(sample(QStringLiteral("demo.bin")), m_source));
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("sub")));
}

void TestCliFaults::fullDisk_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("shortBy");  // the cap lies this many bytes below the output's size (0: half of it)
    for (const char *command : {"export", "export-glb", "convert", "dump", "bones", "reorganize"}) {
        // The last piece of the output is what does not fit: the case a
        // buffered write hides until the commit.
        QTest::newRow(qPrintable(QStringLiteral("%1, last byte").arg(QLatin1String(command))))
            << QString::fromLatin1(command) << 1;
        QTest::newRow(qPrintable(QStringLiteral("%1, half").arg(QLatin1String(command))))
            << QString::fromLatin1(command) << 0;
    }
}

void TestCliFaults::fullDisk()
{
    QFETCH(QString, command);
    QFETCH(int, shortBy);
    // The output's full size, from a run without a cap.
    const QString probe = temp(command + QStringLiteral(".probe"));
    Run run = cli(commandLine(command, m_list, probe));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const qint64 size = QFileInfo(probe).size();
    QVERIFY(size > 64);

    const QString output = temp(command + QStringLiteral(".out"));
    const QByteArray old("the old file, which must stay as it is\n");
    QVERIFY(writeFile(output, old));
    const qint64 cap = shortBy > 0 ? size - shortBy : size / 2;
    run = cli(commandLine(command, m_list, output), cap);
    QVERIFY2(run.exitCode == 3, qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.err)));
    QVERIFY2(!run.out.contains(successText(command)), qPrintable(run.out));
    QVERIFY2(run.err.contains(QStringLiteral("File too large")), qPrintable(run.err));
    QCOMPARE(contents(output), old);
    // No temporary file is left behind.
    const QStringList left = QDir(m_dir.path()).entryList({command + QStringLiteral(".out*")}, QDir::Files);
    QCOMPARE(left, QStringList{command + QStringLiteral(".out")});
}

void TestCliFaults::fullFileSystem_data()
{
    QTest::addColumn<QString>("command");
    for (const char *command : {"export", "export-glb", "convert", "dump", "bones"})
        QTest::newRow(command) << QString::fromLatin1(command);
}

// A real full file system: a small tmpfs (needs the right to mount, as root
// in CI; skipped otherwise), filled up to its last bytes.
void TestCliFaults::fullFileSystem()
{
    QFETCH(QString, command);
    const QString mountPoint = temp(QStringLiteral("tmpfs-") + command);
    QVERIFY(QDir().mkpath(mountPoint));
    if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=256k") != 0)
        QSKIP("no tmpfs can be mounted here (not root)");
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(mountPoint)};

    const QString output = mountPoint + QStringLiteral("/out");
    const QByteArray old("the old file, which must stay as it is\n");
    QVERIFY(writeFile(output, old));
    // Fill what is left, to the byte.
    {
        QFile filler(mountPoint + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("x", 1) == 1) {
        }
    }
    const Run run = cli(commandLine(command, m_list, output));
    QVERIFY2(run.exitCode == 3, qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.err)));
    QVERIFY2(!run.out.contains(successText(command)), qPrintable(run.out));
    QVERIFY2(run.err.contains(QStringLiteral("No space left on device")), qPrintable(run.err));
    QCOMPARE(contents(output), old);
    QCOMPARE(QDir(mountPoint).entryList(QDir::Files), (QStringList{QStringLiteral("filler"), QStringLiteral("out")}));
}

void TestCliFaults::inputsThatAreNotFiles_data()
{
    QTest::addColumn<QString>("kind");   // fifo, folder, device
    QTest::addColumn<bool>("asSource");  // else as the list
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("reason");
    QTest::newRow("list is a FIFO") << "fifo" << false << "check" << "is a FIFO, not a regular file";
    QTest::newRow("list is a folder") << "folder" << false << "check" << "is a directory, not a regular file";
    QTest::newRow("list is a device") << "device" << false << "convert"
                                      << "is a character device, not a regular file";
    QTest::newRow("source is a FIFO, check") << "fifo" << true << "check" << "is a FIFO, not a regular file";
    QTest::newRow("source is a FIFO, export") << "fifo" << true << "export" << "is a FIFO, not a regular file";
    QTest::newRow("source is a device, print") << "device" << true << "print"
                                               << "is a character device, not a regular file";
}

void TestCliFaults::inputsThatAreNotFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, asSource);
    QFETCH(QString, command);
    QFETCH(QString, reason);
    QString path;
    if (kind == QLatin1String("fifo")) {
        path = temp(QStringLiteral("fifo-%1").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
        QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (kind == QLatin1String("folder")) {
        path = temp(QStringLiteral("sub"));
    } else {
        path = QStringLiteral("/dev/zero");
    }
    QStringList args{command, asSource ? m_list : path};
    if (command == QLatin1String("export") || command == QLatin1String("convert"))
        args << temp(QStringLiteral("never-written"));
    if (command == QLatin1String("print"))
        args << "--mesh" << "0" << "--attribute" << "positions";
    if (asSource)
        args << "--source" << path;
    // Refused at once: nothing waits on a FIFO writer or reads an endless device.
    const Run run = cli(args, -1, 20000);
    QVERIFY2(run.exitCode == 3, qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.err)));
    QVERIFY2(run.err.contains(path + QLatin1Char(' ') + reason), qPrintable(run.err));
    QVERIFY(!QFile::exists(temp(QStringLiteral("never-written"))));
}

void TestCliFaults::outputsThatAreNotFiles()
{
    // A FIFO is written into, with a reader on the other end, and stays a FIFO.
    const QString fifo = temp(QStringLiteral("out.fifo"));
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QByteArray received;
    std::thread reader([&] {
        QFile in(fifo);
        if (in.open(QIODevice::ReadOnly))
            received = in.readAll();
    });
    Run run = cli({"export", m_list, fifo});
    reader.join();
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(received.startsWith("; FBX 7.1.0 project file"));
    QVERIFY(received.contains("Model::Body"));
    // The counts patched at the end reached the pipe too: the same text as a file.
    const QString file = temp(QStringLiteral("out-file.fbx"));
    QCOMPARE(cli({"export", m_list, file}).exitCode, 0);
    QCOMPARE(withoutTimeStamp(received), withoutTimeStamp(contents(file)));
    struct stat st {};
    QVERIFY(stat(QFile::encodeName(fifo).constData(), &st) == 0 && S_ISFIFO(st.st_mode));

    // A device is written into and never replaced.
    run = cli({"export", m_list, QStringLiteral("/dev/null")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(stat("/dev/null", &st) == 0 && S_ISCHR(st.st_mode));

    // Standard output as a file name: the list text arrives on the pipe,
    // and nothing else; the closing line goes to standard error.
    run = cli({"convert", m_list, QStringLiteral("/dev/stdout")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(run.out.startsWith(QStringLiteral("{")));
    QVERIFY(run.out.contains(QStringLiteral("\"Document\": \"Quarrion Parameter List Container\"")));
    QVERIFY(!run.out.contains(QStringLiteral("Parameter list saved.")));
    QCOMPARE(run.err, QStringLiteral("Parameter list saved.\n"));

    // Standard output redirected to a regular file: that file is replaced
    // (whatever the redirection), holding the output alone.
    const QString redirected = temp(QStringLiteral("redirected.txt"));
    QVERIFY(writeFile(redirected, "kept\n"));
    QProcess process;
    process.setStandardOutputFile(redirected, QIODevice::Append);
    process.start(QStringLiteral(QUARRION_CLI), {"convert", m_list, QStringLiteral("/dev/stdout")});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()), QStringLiteral("Parameter list saved.\n"));
    const QString copy = temp(QStringLiteral("copy.plc"));
    QCOMPARE(cli({"convert", m_list, copy}).exitCode, 0);
    QCOMPARE(contents(redirected), contents(copy));
    // An FBX through it: the counts patched at the end are in place too.
    QVERIFY(writeFile(redirected, QByteArray()));
    process.setStandardOutputFile(redirected, QIODevice::Truncate);
    process.start(QStringLiteral(QUARRION_CLI), {"export", m_list, QStringLiteral("/dev/stdout")});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()), QStringLiteral("Export done.\n"));
    const QByteArray fbx = contents(redirected);
    QVERIFY(fbx.startsWith("; FBX 7.1.0 project file"));
    QVERIFY(fbx.endsWith("}\r\n") || fbx.endsWith("\r\n"));
    QVERIFY(!fbx.contains("Export done."));
    // The same text up to its time stamp (the whole block: its fields
    // change length with their values) and the texture paths, which are
    // relative to the output.
    const auto withoutStamps = [](const QByteArray &bytes) {
        QByteArray kept;
        for (const QByteArray &line : withoutTimeStamp(bytes).split('\n'))
            if (!line.contains("RelativeFilename") && !line.contains("TimeStamp") && !line.contains("CreationTime"))
                kept += line + '\n';
        return kept;
    };
    QCOMPARE(withoutStamps(fbx), withoutStamps(contents(file)));

    // A .glb through it and through a pipe: exactly the file, its length as
    // its header says, the binary chunk the same as the file's.
    const QString glb = temp(QStringLiteral("out-file.glb"));
    QCOMPARE(cli({"export", m_list, glb}).exitCode, 0);
    QVERIFY(writeFile(redirected, QByteArray()));
    process.start(QStringLiteral(QUARRION_CLI), {"export", m_list, QStringLiteral("/dev/stdout"), "--format", "glb"});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    const QByteArray piped = contents(redirected);
    const QByteArray written = contents(glb);
    const auto word = [](const QByteArray &bytes, int at) {
        quint32 v = 0;
        std::memcpy(&v, bytes.constData() + at, 4);
        return int(v);
    };
    QVERIFY(piped.startsWith("glTF"));
    QCOMPARE(word(piped, 8), piped.size());
    QCOMPARE(piped.mid(20 + word(piped, 12)), written.mid(20 + word(written, 12)));
    run = cli({"export", m_list, QStringLiteral("/dev/stdout"), "--format", "glb"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.err, QStringLiteral("Export done.\n"));
    QVERIFY(run.outBytes.startsWith("glTF"));
    QCOMPARE(word(run.outBytes, 8), run.outBytes.size());
    QCOMPARE(run.outBytes.mid(20 + word(run.outBytes, 12)), written.mid(20 + word(written, 12)));
}

void TestCliFaults::outputOverInput_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("target");  // list, source, source-link, source-dotdot
    QTest::newRow("export over its list") << "export" << "list";
    QTest::newRow("export over its source") << "export" << "source";
    QTest::newRow("export over a link to its source") << "export" << "source-link";
    QTest::newRow("export over its source through ..") << "export" << "source-dotdot";
    QTest::newRow("dump over its source") << "dump" << "source";
    QTest::newRow("bones over its list") << "bones" << "list";
    QTest::newRow("bones over its source") << "bones" << "source-link";
    QTest::newRow("convert in place") << "convert" << "list";
    QTest::newRow("convert over a link to the list") << "convert" << "list-link";
}

void TestCliFaults::outputOverInput()
{
    QFETCH(QString, command);
    QFETCH(QString, target);
    QString output;
    if (target == QLatin1String("list"))
        output = m_list;
    else if (target == QLatin1String("source"))
        output = m_source;
    else if (target == QLatin1String("source-dotdot"))
        output = temp(QStringLiteral("sub/../demo.bin"));
    else {
        output = temp(target + QStringLiteral(".lnk"));
        QFile::remove(output);
        QVERIFY(QFile::link(target == QLatin1String("list-link") ? m_list : m_source, output));
    }
    const QByteArray list = contents(m_list);
    const QByteArray source = contents(m_source);
    const Run run = cli(commandLine(command, m_list, output));
    QVERIFY2(run.exitCode == 3, qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.err)));
    QVERIFY2(run.err.contains(QStringLiteral("it is the input file")), qPrintable(run.err));
    QVERIFY(!run.out.contains(successText(command)));
    QCOMPARE(contents(m_list), list);
    QCOMPARE(contents(m_source), source);
}

void TestCliFaults::memoryRefusedUpFront()
{
    // One implicit mesh of 1,999,999,998 vertices with every vector
    // attribute, over a sparse file large enough to hold them: the checks
    // pass, memory cannot (its positions alone need 48 GB).
    const int vertices = 1999999998;
    const QString source = temp(QStringLiteral("huge.bin"));
    {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (!file.resize(qint64(vertices) * 12 + 16))
            QSKIP("the file system holds no sparse file of 24 GB");
    }
    ParameterList list;
    list.SharedSource = source;
    MeshParamSet mesh;
    mesh.MeshName = QStringLiteral("Huge");
    mesh.VertexCount = vertices;
    mesh.IsImplicit = true;
    mesh.ImplicitStorageMethod = ImplicitStorageMethod::Triangle;
    mesh.HasNormal = mesh.HasTangent = mesh.HasBinormal = true;
    VertexParamSet set;
    set.VertexCount = vertices;
    set.Stride = 12;
    set.IsSameStride = true;
    set.PositionRec = AttributeRecord{0, 12, 1};
    set.NormalRec = AttributeRecord{0, 12, 1};
    set.TangentRec = AttributeRecord{0, 12, 1};
    set.BinormalRec = AttributeRecord{0, 12, 1};
    mesh.VertexParamSets.push_back(set);
    list.MeshParamSets.push_back(mesh);
    const qint64 needed = estimateListMemory(list);
    if (needed <= availableMemory())
        QSKIP("this machine has the memory for the mesh");
    const QString plc = temp(QStringLiteral("huge.plc"));
    QString error;
    QVERIFY2(plc::writeParameterList(plc, list, plc::PlcWriteOptions(), &error), qPrintable(error));

    QCOMPARE(cli({"check", plc}).exitCode, 1);
    for (const QStringList &args : {QStringList{"export", plc, temp(QStringLiteral("huge.fbx"))},
                                    QStringList{"print", plc, "--mesh", "0", "--attribute", "positions"},
                                    QStringList{"dump", plc, temp(QStringLiteral("huge.dump")), "--mesh", "0"},
                                    QStringList{"bones", plc, temp(QStringLiteral("huge-bones.plc"))}}) {
        const Run run = cli(args);
        QVERIFY2(run.exitCode == 1, qPrintable(args.join(' ') + QStringLiteral(": ") + run.err));
        QVERIFY2(run.err.contains(QStringLiteral("Not enough memory: the operation needs")), qPrintable(run.err));
    }
    QVERIFY(!QFile::exists(temp(QStringLiteral("huge.fbx"))));
}

void TestCliFaults::outputsBesideTheirInputs_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    // A .gltf named like the list: its buffer file must not take the name
    // of the list's source demo.bin.
    QTest::newRow(".gltf beside its source") << QStringLiteral("demo.gltf") << QStringList() << 0;
    QTest::newRow("export over a texture") << QStringLiteral("textures/skin_diffuse.png")
                                           << QStringList{"--format", "glb"} << 3;
    QTest::newRow("FBX over a normal map") << QStringLiteral("textures/skin_normal.png") << QStringList() << 3;
}

void TestCliFaults::outputsBesideTheirInputs()
{
    QFETCH(QString, output);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    // The sample copied with its textures.
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("demo.plc"));
    QVERIFY(QFile::copy(sample(QStringLiteral("demo.plc")), list));
    QVERIFY(QFile::copy(sample(QStringLiteral("demo.bin")), dir.filePath(QStringLiteral("demo.bin"))));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("textures")));
    QStringList inputs{list, dir.filePath(QStringLiteral("demo.bin"))};
    for (const QString &name : QDir(sample(QStringLiteral("textures"))).entryList(QDir::Files)) {
        const QString copy = dir.filePath(QStringLiteral("textures/") + name);
        QVERIFY(QFile::copy(sample(QStringLiteral("textures/") + name), copy));
        inputs << copy;
    }
    std::map<QString, QByteArray> before;
    for (const QString &input : inputs)
        before[input] = contents(input);

    const Run run = cli(QStringList{"export", list, dir.filePath(output)} + options);
    QVERIFY2(run.exitCode == exitCode, qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.err)));
    for (const QString &input : inputs)
        QVERIFY2(contents(input) == before[input], qPrintable(input + QStringLiteral(" changed")));
    if (exitCode == 0) {
        QCOMPARE(run.out, QStringLiteral("Export done.\n"));
    } else {
        QVERIFY2(run.err.contains(QStringLiteral("it is the input file")), qPrintable(run.err));
        QVERIFY(!run.out.contains(QStringLiteral("Export done.")));
    }
}

void TestCliFaults::regularFilesUnderDevAreReplaced()
{
    // A regular file is replaced wherever it lies: two runs give one file,
    // not two appended.
    if (!QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        QSKIP("no writable /dev/shm");
    QTemporaryDir shm(QStringLiteral("/dev/shm/quarrion-test-XXXXXX"));
    QVERIFY(shm.isValid());
    for (const QString &name : {QStringLiteral("out.fbx"), QStringLiteral("out.plc")}) {
        const QString path = shm.filePath(name);
        const QStringList args = name.endsWith(QLatin1String(".fbx")) ? QStringList{"export", m_list, path}
                                                                      : QStringList{"convert", m_list, path};
        QCOMPARE(cli(args).exitCode, 0);
        const QByteArray once = contents(path);
        QCOMPARE(cli(args).exitCode, 0);
        const QByteArray twice = contents(path);
        QCOMPARE(withoutTimeStamp(twice), withoutTimeStamp(once));
        QCOMPARE(twice.count(name.endsWith(QLatin1String(".fbx")) ? "; FBX 7.1.0 project file" : "\"Document\""), 1);
    }
}

void TestCliFaults::standardOutputHoldsTheFileAlone_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("fbx") << QStringLiteral("fbx") << QByteArray("; FBX 7.1.0 project file");
    QTest::newRow("fbx-binary") << QStringLiteral("fbx-binary") << QByteArray("Kaydara FBX Binary  \0", 21);
    QTest::newRow("glb") << QStringLiteral("glb") << QByteArray("glTF");
    QTest::newRow("gltf is refused") << QStringLiteral("gltf") << QByteArray();
}

void TestCliFaults::standardOutputHoldsTheFileAlone()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, magic);
    // Standard output is a pipe: the file's bytes and nothing else on it,
    // the closing line on standard error.
    const Run run = cli({"export", m_list, QStringLiteral("/dev/stdout"), "--format", format});
    if (magic.isEmpty()) {
        // A .gltf's buffer file cannot lie beside a pipe.
        QCOMPARE(run.exitCode, 3);
        QVERIFY(run.outBytes.isEmpty());
        QVERIFY2(run.err.contains(QStringLiteral("cannot lie beside a device or pipe")), qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/dev/stdout.bin")));
        return;
    }
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.err, QStringLiteral("Export done.\n"));
    QVERIFY(run.outBytes.startsWith(magic));
    QVERIFY(!run.outBytes.contains("Export done."));
    // Whole: the same end as a file of that format (the textures' paths,
    // relative to the output's folder, differ), a .glb as long as it says.
    const QString file = temp(QStringLiteral("stdout-reference.") + format);
    QCOMPARE(cli({"export", m_list, file, "--format", format}).exitCode, 0);
    QCOMPARE(run.outBytes.right(16), contents(file).right(16));
    if (format == QLatin1String("glb")) {
        quint32 length = 0;
        std::memcpy(&length, run.outBytes.constData() + 8, 4);
        QCOMPARE(qint64(length), qint64(run.outBytes.size()));
    }
}

void TestCliFaults::interruptTellsWhatHappened()
{
    // Ctrl+C at many moments of an export over an old file: exit 0 says the
    // new file is in place, 130 that the old one is untouched; never the
    // one with the other.
    // Names of one length: the skeleton's root node is named after the file.
    const QString out = temp(QStringLiteral("interrupt.glb"));
    const QString reference = temp(QStringLiteral("reference.glb"));
    QCOMPARE(cli({"export", m_list, reference}).exitCode, 0);
    const QByteArray fresh = contents(reference);
    int done = 0, cancelled = 0;
    for (int attempt = 0; attempt < 24; ++attempt) {
        QVERIFY(writeFile(out, "old"));
        QProcess process;
        process.start(QStringLiteral(QUARRION_CLI), {"export", m_list, out});
        QVERIFY(process.waitForStarted());
        QThread::usleep(static_cast<unsigned long>(attempt * 1500));
        ::kill(static_cast<pid_t>(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished(60000));
        const QByteArray now = contents(out);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
            ++done;
            QVERIFY2(now.size() == fresh.size() && now.startsWith("glTF"), qPrintable(err));
        } else {
            ++cancelled;
            QVERIFY2(now == "old", qPrintable(QStringLiteral("exit %1 with the new file in place: %2")
                                                  .arg(process.exitCode())
                                                  .arg(err)));
        }
    }
    QVERIFY(done + cancelled == 24);
}

QTEST_GUILESS_MAIN(TestCliFaults)
#include "test_cli_faults.moc"
