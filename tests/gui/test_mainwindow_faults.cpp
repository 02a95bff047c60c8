// The window under the faults of a real machine: a Save that meets a full
// disk (a file size cap), a Save or an export over the list's own source, a
// FIFO or a folder opened as a parameter list. The list stays in the window
// and success is never shown while the old file is changed.
#include "test_mainwindow_support.h"

#include <QDir>
#include <QFile>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot read>");
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Lowers this process's file size limit (soft only, so it can be raised back)
// for its lifetime; writes past it fail with EFBIG as on a full disk.
class FileSizeCap {
public:
    explicit FileSizeCap(qint64 bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        struct rlimit cap = m_old;
        cap.rlim_cur = static_cast<rlim_t>(bytes);
        m_active = setrlimit(RLIMIT_FSIZE, &cap) == 0;
    }
    ~FileSizeCap()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool active() const { return m_active; }

private:
    struct rlimit m_old {};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_active = false;
};

}  // namespace

class TestMainWindowFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void saveOnFullDisk_data();
    void saveOnFullDisk();
    void saveOverSourceRefused();
    void openSpecialFileRefused_data();
    void openSpecialFileRefused();
};

void TestMainWindowFaults::saveOnFullDisk_data()
{
    QTest::addColumn<int>("shortBy");  // 0: half the list
    QTest::newRow("last byte does not fit") << 1;
    QTest::newRow("half does not fit") << 0;
}

void TestMainWindowFaults::saveOnFullDisk()
{
    QFETCH(int, shortBy);
    WindowFixture f;
    f.setShared(QStringLiteral("/data/model.bin"));
    f.click("pushButtonParamAdd");
    f.click("pushButtonParamAdd");
    const QString probe = f.appDir.filePath(QStringLiteral("probe.plc"));
    f.prompts.fileNames.enqueue(probe);
    f.click("pushButtonParamSave");
    QCOMPARE(f.digest(), QStringLiteral("Parameter list saved."));
    const qint64 size = QFileInfo(probe).size();
    QVERIFY(size > 64);
    f.click("pushButtonParamAdd");  // unsaved again
    f.get<QPlainTextEdit>("plainTextEditDigest")->clear();

    const QString path = f.appDir.filePath(QStringLiteral("list.plc"));
    const QByteArray old("the old list, which must stay as it is\n");
    QVERIFY(writeBytes(path, old));
    f.prompts.fileNames.enqueue(path);
    {
        FileSizeCap cap(shortBy > 0 ? size - shortBy : size / 2);
        if (!cap.active())
            QSKIP("the file size limit cannot be set");
        f.click("pushButtonParamSave");
    }
    QCOMPARE(f.prompts.last().kind, QStringLiteral("warning"));
    QVERIFY2(f.prompts.last().text.startsWith(QStringLiteral("Failed to save file!\ncannot write ") + path +
                                              QStringLiteral(": File too large")),
             qPrintable(f.prompts.last().text));
    QVERIFY(f.digest().isEmpty());
    QVERIFY(!f.w().isListSaved());
    QCOMPARE(f.w().parameterList().MeshParamSets.size(), std::size_t(3));
    QCOMPARE(fileBytes(path), old);
    QCOMPARE(QDir(f.appDir.path()).entryList({QStringLiteral("list.plc*")}, QDir::Files),
             QStringList{QStringLiteral("list.plc")});
}

void TestMainWindowFaults::saveOverSourceRefused()
{
    WindowFixture f;
    const QString source = f.appDir.filePath(QStringLiteral("model.bin"));
    const QByteArray data(256, '\x5a');
    QVERIFY(writeBytes(source, data));
    f.setShared(source);
    f.click("pushButtonParamAdd");
    // Through ".." and a link: the same file.
    QVERIFY(QDir(f.appDir.path()).mkdir(QStringLiteral("sub")));
    const QString link = f.appDir.filePath(QStringLiteral("link.plc"));
    QVERIFY(QFile::link(source, link));
    for (const QString &path : {source, f.appDir.filePath(QStringLiteral("sub/../model.bin")), link}) {
        f.prompts.fileNames.enqueue(path);
        f.click("pushButtonParamSave");
        QCOMPARE(f.prompts.last().kind, QStringLiteral("warning"));
        QVERIFY2(f.prompts.last().text.contains(QStringLiteral("it is the input file")),
                 qPrintable(f.prompts.last().text));
        QVERIFY(!f.w().isListSaved());
        QCOMPARE(fileBytes(source), data);
    }
}

void TestMainWindowFaults::openSpecialFileRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << "fifo" << "is a FIFO, not a regular file";
    QTest::newRow("folder") << "folder" << "is a directory, not a regular file";
    QTest::newRow("device") << "device" << "is a character device, not a regular file";
}

void TestMainWindowFaults::openSpecialFileRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    WindowFixture f;
    f.setShared(QStringLiteral("/data/model.bin"));
    f.click("pushButtonParamAdd");
    QString path;
    if (kind == QLatin1String("fifo")) {
        path = f.appDir.filePath(QStringLiteral("list.plc"));
        QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (kind == QLatin1String("folder")) {
        path = f.appDir.path();
    } else {
        path = QStringLiteral("/dev/zero");
    }
    // Refused at once (a FIFO without a writer would block the open forever).
    QVERIFY(!f.w().openParameterList(path));
    QCOMPARE(f.prompts.last().kind, QStringLiteral("warning"));
    QVERIFY2(f.prompts.last().text.startsWith(QStringLiteral("Cannot open file!")), qPrintable(f.prompts.last().text));
    QVERIFY2(f.prompts.last().text.contains(path + QLatin1Char(' ') + reason), qPrintable(f.prompts.last().text));
    QCOMPARE(f.w().parameterList().MeshParamSets.size(), std::size_t(1));
}

QTEST_MAIN(TestMainWindowFaults)
#include "test_mainwindow_faults.moc"
