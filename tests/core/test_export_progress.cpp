// Progress and cancel of the export: a watched export writes the same file as
// an unwatched one and reports up to its end; a cancelled export, in any of
// the file formats, returns false and leaves the old file, with no temporary
// file beside it.
#include "extract/checked_list.h"
#include "extract/mesh_extractor.h"
#include "extract/scene_export.h"
#include "fbx/fbx_export.h"
#include "plc/plc_reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

// Makes SceneFormat usable inside a QVariant, which QTest::addColumn and QFETCH need for the
// "format" column.
Q_DECLARE_METATYPE(SceneFormat)

namespace {

// A file that cannot be opened gives the text "<missing>", so a comparison with expected content
// fails with a readable value instead of an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The FBX text without its creation time stamp lines.
QByteArray withoutTimes(QByteArray text)
{
    QList<QByteArray> lines = text.split('\n');
    // Drops each line that holds one of these words anywhere in it. Two exports run at different
    // moments, so these lines may differ even when the scenes are equal.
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

// QTest runs initTestCase first; it fills m_checked and m_meshes, and the other slots only read
// them. If it fails, QTest runs none of the tests, so they may dereference m_checked without a
// check.
class TestExportProgress : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void watchedExportIsTheSame();
    void cancelKeepsTheOldFile_data();
    void cancelKeepsTheOldFile();

private:
    std::optional<CheckedList> m_checked;
    // Number of meshes in the sample list. The step numbers in both tests are computed from it.
    int m_meshes = 0;
    QTemporaryDir m_dir;

    // A null progress is the unwatched export; the pointer is handed on through the options.
    bool exportTo(const QString &path, Progress *progress)
    {
        SceneOptions options;
        options.ProgressReport = progress;
        return exportFbxFile(*m_checked, path, options);
    }
    bool exportTo(const QString &path, SceneFormat format, Progress *progress)
    {
        SceneOptions options;
        options.ProgressReport = progress;
        return exportSceneFile(*m_checked, path, format, options);
    }
};

void TestExportProgress::initTestCase()
{
    const QString plc = QFINDTESTDATA("../../samples/demo/demo.plc");
    QVERIFY(!plc.isEmpty());
    ParameterList list;
    QCOMPARE(plc::readParameterList(plc, list), int(plc::ReadOk));
    // With two meshes the cancel points 0, 1, 2, 3 and 4 all differ; with a single mesh the "last
    // mesh" rows would repeat the "first mesh" ones.
    QVERIFY(list.MeshParamSets.size() >= 2);
    // Taken before the list is moved into the check below.
    m_meshes = int(list.MeshParamSets.size());
    CMeshExtractor engine;
    CheckResult checked = checkListForExport(engine, std::move(list));
    QVERIFY2(checked, qPrintable(checked.message()));
    // The folder is set on the result before it is copied into m_checked, so the kept list carries
    // it.
    checked.value().setListFolder(QFileInfo(plc).absolutePath());
    m_checked = checked.value();
}

void TestExportProgress::watchedExportIsTheSame()
{
    const QString plain = m_dir.filePath(QStringLiteral("plain.fbx"));
    const QString watched = m_dir.filePath(QStringLiteral("watched.fbx"));
    QVERIFY(exportTo(plain, nullptr));
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    Progress progress([&](std::int64_t done, std::int64_t total) { reports.emplace_back(done, total); });
    QVERIFY(exportTo(watched, &progress));
    QCOMPARE(withoutTimes(readAll(watched)), withoutTimes(readAll(plain)));
    // Two steps per mesh, decoded and written, and one for the end of the file. Two meshes give 5
    // steps and 6 reports, as the report of 0 at the start counts too.
    const std::int64_t steps = std::int64_t(m_meshes) * 2 + 1;
    QCOMPARE(reports.front(), std::make_pair(std::int64_t(0), steps));
    QCOMPARE(reports.back(), std::make_pair(steps, steps));
    QCOMPARE(std::int64_t(reports.size()), steps + 1);
}

void TestExportProgress::cancelKeepsTheOldFile_data()
{
    QTest::addColumn<int>("cancelAtStep");
    QTest::addColumn<SceneFormat>("format");
    const struct {
        SceneFormat format;
        const char *name;
    } formats[] = {{SceneFormat::FbxText, "fbx"},
                   {SceneFormat::FbxBinary, "fbx-binary"},
                   {SceneFormat::Glb, "glb"},
                   {SceneFormat::Gltf, "gltf"}};
    // The total itself is not a cancel point: with two meshes the last row cancels at step 4 of 5,
    // while the export is still unfinished.
    const struct {
        int step;
        const char *name;
    } steps[] = {{0, "before anything"},
                 {1, "first mesh decoded"},
                 {2, "first mesh written"},
                 {m_meshes * 2 - 1, "last mesh decoded"},
                 {m_meshes * 2, "before the end of the file"}};
    // Four formats by five steps make 20 rows. The values are streamed in the order of the
    // columns: step, then format.
    for (const auto &format : formats)
        for (const auto &step : steps)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(format.name), QLatin1String(step.name))))
                << step.step << format.format;
}

void TestExportProgress::cancelKeepsTheOldFile()
{
    QFETCH(int, cancelAtStep);
    QFETCH(SceneFormat, format);
    const QString name = format == SceneFormat::Glb    ? QStringLiteral("kept.glb")
                         : format == SceneFormat::Gltf ? QStringLiteral("kept.gltf")
                                                       : QStringLiteral("kept.fbx");
    const QTemporaryDir dir;  // one folder per row: nothing but this export beside the file
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    {
        // The inner scope closes the file before the export starts, so the text is on disk and no
        // open handle stands in the way of replacing it.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("the old export");
    }
    // Built without a callback first, because the callback has to refer to this same object to
    // cancel it.
    Progress progress;
    progress.setCallback([&](std::int64_t done, std::int64_t) {
        // Cancels at the chosen step and again at any later report, so the request does not hang
        // on one exact number being reported.
        if (done >= cancelAtStep)
            progress.cancel();
    });
    QVERIFY(!exportTo(path, format, &progress));
    QCOMPARE(readAll(path), QByteArray("the old export"));
    // Hidden files are listed too, so a temporary file with a hidden name would also fail the
    // test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{name});
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class lives in this source file.
QTEST_GUILESS_MAIN(TestExportProgress)
#include "test_export_progress.moc"
