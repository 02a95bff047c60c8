// Progress and cancel of the FBX export: a watched export writes the same
// file as an unwatched one and reports up to its end; a cancelled export
// returns false and leaves the old file, with no temporary file beside it.
#include "extract/check_param_list.h"
#include "extract/mesh_extractor.h"
#include "plc/plc_reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The FBX text without its creation time stamp lines.
QByteArray withoutTimes(QByteArray text)
{
    QList<QByteArray> lines = text.split('\n');
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QByteArray &l) {
                                   return l.contains("TimeStamp") || l.contains("CreationTime") ||
                                          l.contains("Year:") || l.contains("Month:") || l.contains("Day:") ||
                                          l.contains("Hour:") || l.contains("Minute:") || l.contains("Second:") ||
                                          l.contains("Millisecond:");
                               }),
                lines.end());
    return lines.join('\n');
}

}  // namespace

class TestExportProgress : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void watchedExportIsTheSame();
    void cancelKeepsTheOldFile_data();
    void cancelKeepsTheOldFile();

private:
    ParameterList m_list;
    CMeshExtractor m_engine;
    QTemporaryDir m_dir;
};

void TestExportProgress::initTestCase()
{
    const QString plc = QFINDTESTDATA("../../samples/demo/demo.plc");
    QVERIFY(!plc.isEmpty());
    QCOMPARE(plc::readParameterList(plc, m_list), int(plc::ReadOk));
    QVERIFY(m_list.MeshParamSets.size() >= 2);
    QString message;
    QVERIFY2(checkParamList(m_engine, m_list, message, CheckOptions()), qPrintable(message));
}

void TestExportProgress::watchedExportIsTheSame()
{
    const QString plain = m_dir.filePath(QStringLiteral("plain.fbx"));
    const QString watched = m_dir.filePath(QStringLiteral("watched.fbx"));
    QVERIFY(m_engine.exportFbx(m_list, plain, false, true));
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    Progress progress([&](std::int64_t done, std::int64_t total) { reports.emplace_back(done, total); });
    QVERIFY(m_engine.exportFbx(m_list, watched, false, true, &progress));
    QCOMPARE(withoutTimes(readAll(watched)), withoutTimes(readAll(plain)));
    const std::int64_t steps = std::int64_t(m_list.MeshParamSets.size()) * 4 + 1;
    QCOMPARE(reports.front(), std::make_pair(std::int64_t(0), steps));
    QCOMPARE(reports.back(), std::make_pair(steps, steps));
    QCOMPARE(std::int64_t(reports.size()), steps + 1);
}

void TestExportProgress::cancelKeepsTheOldFile_data()
{
    QTest::addColumn<int>("cancelAtStep");
    QTest::newRow("before anything") << 0;
    QTest::newRow("in the first mesh") << 1;
    QTest::newRow("after the first geometry") << 3;
    QTest::newRow("in the last mesh") << int(m_list.MeshParamSets.size()) * 4 - 1;
    QTest::newRow("before the end of the file") << int(m_list.MeshParamSets.size()) * 4;
}

void TestExportProgress::cancelKeepsTheOldFile()
{
    QFETCH(int, cancelAtStep);
    const QString path = m_dir.filePath(QStringLiteral("kept.fbx"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("the old export");
    }
    Progress progress;
    progress.setCallback([&](std::int64_t done, std::int64_t) {
        if (done >= cancelAtStep)
            progress.cancel();
    });
    QVERIFY(!m_engine.exportFbx(m_list, path, false, true, &progress));
    QCOMPARE(readAll(path), QByteArray("the old export"));
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("kept.fbx*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("kept.fbx")});
}

QTEST_GUILESS_MAIN(TestExportProgress)
#include "test_export_progress.moc"
