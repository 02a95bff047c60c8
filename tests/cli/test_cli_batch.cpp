// One parameter list of a small model format applied to many files: the
// batch forms of export and check, judged by assimp reading each output.
#include "fixtures/process_run.h"
#include "fixtures/byte_fixture.h"
#include "fixtures/table_format.h"
#include "plc/plc_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <limits>

namespace {

using Run = ProcessRun;

Run cli(const QStringList &args) { return runProcess(QStringLiteral(QUARRION_CLI), args); }

struct Box {
    double lo[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                    std::numeric_limits<double>::max()};
    double hi[3] = {-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                    -std::numeric_limits<double>::max()};
    void add(double x, double y, double z)
    {
        const double p[3] = {x, y, z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
};

class Workspace {
public:
    Workspace()
    {
        // Three files of one format: different sizes and mesh counts.
        for (int count : {2, 1, 4}) {
            m_meshes.push_back(tablefmt::someMeshes(count, count + 1));
            ByteFixture f;
            tablefmt::writeModel(f, m_meshes.back());
            const QString path = m_dir.filePath(QStringLiteral("model%1.qmd").arg(m_sources.size() + 1));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(f.data());
            m_sources << path;
        }
        // The list names the first file as its source.
        ParameterList list = tablefmt::chainList(m_sources.front());
        plc::PlcWriteOptions options;
        QString error;
        plc::writeParameterList(listPath(), list, options, &error);
        QDir(m_dir.path()).mkdir(QStringLiteral("out"));
    }
    QString listPath() const { return m_dir.filePath(QStringLiteral("format.plc")); }
    QString outDir() const { return m_dir.filePath(QStringLiteral("out")); }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    const QStringList &sources() const { return m_sources; }
    const std::vector<meshfix::Mesh> &meshesOf(int file) const { return m_meshes[std::size_t(file)]; }

    // A file of the format whose header says a mesh lies past its end.
    QString badSource()
    {
        ByteFixture f;
        tablefmt::writeModel(f, tablefmt::someMeshes(2, 9));
        f.at(8).u32({0x100000});
        const QString p = m_dir.filePath(QStringLiteral("broken.qmd"));
        QFile file(p);
        file.open(QIODevice::WriteOnly);
        file.write(f.data());
        return p;
    }

private:
    QTemporaryDir m_dir;
    QStringList m_sources;
    std::vector<std::vector<meshfix::Mesh>> m_meshes;
};

}  // namespace

class TestCliBatch : public QObject {
    Q_OBJECT

private slots:
    void exportsEveryFileAndAssimpReadsItsMeshes();
    void oneBadFileAmongGoodOnes_data();
    void oneBadFileAmongGoodOnes();
    void checkWithSources();
    void sameOutputNameRefusedBeforeWriting();
    void usageErrors_data();
    void usageErrors();
};

void TestCliBatch::exportsEveryFileAndAssimpReadsItsMeshes()
{
    Workspace ws;
    // The files follow --sources; a folder of them works the same.
    const Run run = cli({QStringLiteral("export"), ws.listPath(), QStringLiteral("--sources"), ws.sources()[0],
                         ws.sources()[1], ws.sources()[2], QStringLiteral("--output-dir"), ws.outDir()});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines(), QStringList({"model1.qmd: ok", "model2.qmd: ok", "model3.qmd: ok",
                                     "3 files: 3 ok, 0 failed."}));
    for (int file = 0; file < 3; ++file) {
        const QString out = QDir(ws.outDir()).filePath(QStringLiteral("model%1.fbx").arg(file + 1));
        Assimp::Importer importer;
        const aiScene *scene = importer.ReadFile(out.toStdString(), aiProcess_Triangulate);
        QVERIFY2(scene, importer.GetErrorString());
        const std::vector<meshfix::Mesh> &expected = ws.meshesOf(file);
        QCOMPARE(int(scene->mNumMeshes), int(expected.size()));
        for (std::size_t m = 0; m < expected.size(); ++m) {
            const aiNode *node = scene->mRootNode->FindNode(QStringLiteral("Part%1").arg(m).toUtf8().constData());
            QVERIFY2(node && node->mNumMeshes == 1, qPrintable(QStringLiteral("Part%1").arg(m)));
            const aiMesh *mesh = scene->mMeshes[node->mMeshes[0]];
            QCOMPARE(int(mesh->mNumFaces), int(expected[m].triangles.size()));
            Box got;
            Box want;
            for (unsigned v = 0; v < mesh->mNumVertices; ++v)
                got.add(mesh->mVertices[v].x, mesh->mVertices[v].y, mesh->mVertices[v].z);
            for (const auto &p : expected[m].positions)
                want.add(float(p[0]), float(p[1]), float(p[2]));
            for (int k = 0; k < 3; ++k) {
                QVERIFY(qAbs(got.lo[k] - want.lo[k]) < 1e-3);
                QVERIFY(qAbs(got.hi[k] - want.hi[k]) < 1e-3);
            }
        }
    }
}

void TestCliBatch::oneBadFileAmongGoodOnes_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("extension");
    QTest::newRow("fbx") << "fbx" << ".fbx";
    QTest::newRow("glb") << "glb" << ".glb";
}

void TestCliBatch::oneBadFileAmongGoodOnes()
{
    QFETCH(QString, format);
    QFETCH(QString, extension);
    Workspace ws;
    const QString bad = ws.badSource();
    const QString missing = ws.path(QStringLiteral("gone.qmd"));
    const Run run = cli({QStringLiteral("export"), ws.listPath(), QStringLiteral("--sources"), ws.sources()[0], bad,
                         ws.sources()[2], missing, QStringLiteral("--output-dir"), ws.outDir(),
                         QStringLiteral("--format"), format});
    QCOMPARE(run.lines().size(), 5);
    QCOMPARE(run.lines()[0], QStringLiteral("model1.qmd: ok"));
    // The check's message, on one line, with the file's name.
    QVERIFY2(run.lines()[1].startsWith(QStringLiteral(
                 "broken.qmd: Error occured while checking params, mesh 0, entry 0: Cannot evaluate VertexCount = "
                 "\"u32@base\": read outside the source (u32 at 0x100000)!")),
             qPrintable(run.lines()[1]));
    QCOMPARE(run.lines()[2], QStringLiteral("model3.qmd: ok"));
    QVERIFY2(run.lines()[3].startsWith(QStringLiteral("gone.qmd: cannot open")), qPrintable(run.lines()[3]));
    QCOMPARE(run.lines()[4], QStringLiteral("4 files: 2 ok, 2 failed."));
    QCOMPARE(run.exitCode, 3);  // a file could not be read
    QVERIFY(QFileInfo::exists(QDir(ws.outDir()).filePath("model1" + extension)));
    QVERIFY(QFileInfo::exists(QDir(ws.outDir()).filePath("model3" + extension)));
    QVERIFY(!QFileInfo::exists(QDir(ws.outDir()).filePath("broken" + extension)));
    QCOMPARE(QDir(ws.outDir()).entryList(QDir::Files).size(), 2);

    // Without the missing file, a refused file alone gives 1.
    const Run refused = cli({QStringLiteral("export"), ws.listPath(), QStringLiteral("--sources"), bad,
                             ws.sources()[1], QStringLiteral("--output-dir"), ws.outDir()});
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(refused.lines().last(), QStringLiteral("2 files: 1 ok, 1 failed."));
}

void TestCliBatch::checkWithSources()
{
    Workspace ws;
    // A folder stands for its files, sorted by name.
    QDir(ws.path(QString())).mkdir(QStringLiteral("models"));
    for (const QString &s : ws.sources())
        QFile::copy(s, ws.path(QStringLiteral("models/") + QFileInfo(s).fileName()));
    QFile::copy(ws.listPath(), ws.path(QStringLiteral("models/format.plc")));  // a list beside them is skipped
    const Run run = cli({QStringLiteral("check"), ws.listPath(), QStringLiteral("--sources"),
                         ws.path(QStringLiteral("models"))});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines(), QStringList({"model1.qmd: ok", "model2.qmd: ok", "model3.qmd: ok",
                                     "3 files: 3 ok, 0 failed."}));
    QCOMPARE(QDir(ws.outDir()).entryList(QDir::Files).size(), 0);
}

void TestCliBatch::sameOutputNameRefusedBeforeWriting()
{
    Workspace ws;
    QDir(ws.path(QString())).mkdir(QStringLiteral("other"));
    const QString twin = ws.path(QStringLiteral("other/model1.bin"));
    QVERIFY(QFile::copy(ws.sources()[0], twin));
    const Run run = cli({QStringLiteral("export"), ws.listPath(), QStringLiteral("--sources"), ws.sources()[1],
                         ws.sources()[0], twin, QStringLiteral("--output-dir"), ws.outDir()});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("would both be written to")), qPrintable(run.err));
    QVERIFY(run.lines().isEmpty());
    QCOMPARE(QDir(ws.outDir()).entryList(QDir::Files).size(), 0);
}

void TestCliBatch::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("export without output dir") << QStringList{"export", "LIST", "--sources", "a"}
                                               << "export --sources needs --output-dir DIR.";
    QTest::newRow("check with output dir") << QStringList{"check", "LIST", "--sources", "a", "--output-dir", "OUT"}
                                           << "check does not take the option --output-dir.";
    QTest::newRow("output dir without sources") << QStringList{"export", "LIST", "x.fbx", "--output-dir", "OUT"}
                                                << "--output-dir is for export --sources.";
    QTest::newRow("with --mesh") << QStringList{"check", "LIST", "--sources", "a", "--mesh", "0"}
                                 << "--sources takes neither --source nor --mesh.";
    QTest::newRow("unknown format") << QStringList{"export", "LIST", "--sources", "a", "--output-dir", "OUT",
                                                   "--format", "obj2"}
                                    << "unknown export format \"obj2\"";
}

void TestCliBatch::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    Workspace ws;
    args.replaceInStrings(QStringLiteral("LIST"), ws.listPath());
    args.replaceInStrings(QStringLiteral("OUT"), ws.outDir());
    const Run run = cli(args);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith(message), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestCliBatch)
#include "test_cli_batch.moc"
