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

// Runs the command-line program at the path built in as QUARRION_CLI. The tests judge the returned
// Run by its exit code, its output lines and its error text.
Run cli(const QStringList &args) { return runProcess(QStringLiteral(QUARRION_CLI), args); }

// Axis-aligned bounds of a point set. It starts inverted, with lo at the largest double and hi at
// the lowest, so the first add() sets both ends on each axis. Without any add() it stays inverted
// and can't match the bounds of real points.
struct Box {
    double lo[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                    std::numeric_limits<double>::max()};
    // The lowest double is -max(); numeric_limits<double>::min() is the smallest positive normal
    // value and would hide negative coordinates.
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

// A temporary folder holding three good source files, one parameter list for them and an empty
// output folder. The tests that use it build their own, so a count of files in outDir() sees only
// what that test's runs wrote.
class Workspace {
public:
    Workspace()
    {
        // Three files of one format: different sizes and mesh counts.
        for (int count : {2, 1, 4}) {
            // Kept in step with m_sources, so meshesOf(i) describes the file sources()[i].
            m_meshes.push_back(tablefmt::someMeshes(count, count + 1));
            ByteFixture f;
            tablefmt::writeModel(f, m_meshes.back());
            // The path is appended only at the end of the pass, so the size is still 0, 1 and 2
            // here and the names run from model1.qmd to model3.qmd.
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
    // The index counts from 0: meshesOf(0) belongs to model1.qmd and has 2 meshes, meshesOf(2)
    // belongs to model3.qmd and has 4.
    const std::vector<meshfix::Mesh> &meshesOf(int file) const { return m_meshes[std::size_t(file)]; }

    // A file of the format whose header says a mesh lies past its end.
    QString badSource()
    {
        ByteFixture f;
        tablefmt::writeModel(f, tablefmt::someMeshes(2, 9));
        // Overwrites the u32 at byte 8 of a well-formed file with 1 MiB, far beyond its end. This
        // is the 0x100000 that the expected message in oneBadFileAmongGoodOnes() quotes.
        f.at(8).u32({0x100000});
        const QString p = m_dir.filePath(QStringLiteral("broken.qmd"));
        QFile file(p);
        file.open(QIODevice::WriteOnly);
        file.write(f.data());
        // The path is handed back without joining m_sources, so sources() keeps listing good files
        // only. The QFile closes on return, which puts the data on disk before a run reads it.
        return p;
    }

private:
    // Deletes the folder and everything in it when the Workspace goes, so paths taken from it are
    // of use only while it lives.
    QTemporaryDir m_dir;
    QStringList m_sources;
    std::vector<std::vector<meshfix::Mesh>> m_meshes;
};

}  // namespace

// Qt Test calls each private slot as a test; a slot ending in _data supplies the rows for the test
// of the same name and isn't run as a test itself.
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
    void meshPastFourGiBInASparseSource();
};

void TestCliBatch::exportsEveryFileAndAssimpReadsItsMeshes()
{
    Workspace ws;
    // The files follow --sources; a folder of them works the same.
    const Run run = cli({QStringLiteral("export"), ws.listPath(), QStringLiteral("--sources"), ws.sources()[0],
                         ws.sources()[1], ws.sources()[2], QStringLiteral("--output-dir"), ws.outDir()});
    QCOMPARE(run.exitCode, 0);
    // One line for each file in the order given, then the summary.
    QCOMPARE(run.lines(), QStringList({"model1.qmd: ok", "model2.qmd: ok", "model3.qmd: ok",
                                     "3 files: 3 ok, 0 failed."}));
    for (int file = 0; file < 3; ++file) {
        // The output takes the source's base name, and no --format was given: model1.qmd becomes
        // model1.fbx.
        const QString out = QDir(ws.outDir()).filePath(QStringLiteral("model%1.fbx").arg(file + 1));
        // The importer owns the scene it returns, so it has to outlive every use of the scene,
        // node and mesh pointers below.
        Assimp::Importer importer;
        // Triangulating makes mNumFaces comparable with the number of triangles in the fixture.
        const aiScene *scene = importer.ReadFile(out.toStdString(), aiProcess_Triangulate);
        QVERIFY2(scene, importer.GetErrorString());
        const std::vector<meshfix::Mesh> &expected = ws.meshesOf(file);
        QCOMPARE(int(scene->mNumMeshes), int(expected.size()));
        for (std::size_t m = 0; m < expected.size(); ++m) {
            // Meshes are found through their node names, so the test doesn't depend on the order
            // in which assimp lists them.
            const aiNode *node = scene->mRootNode->FindNode(QStringLiteral("Part%1").arg(m).toUtf8().constData());
            QVERIFY2(node && node->mNumMeshes == 1, qPrintable(QStringLiteral("Part%1").arg(m)));
            const aiMesh *mesh = scene->mMeshes[node->mMeshes[0]];
            QCOMPARE(int(mesh->mNumFaces), int(expected[m].triangles.size()));
            // Bounds are compared instead of single vertices, because an importer may split or
            // reorder vertices without changing the shape.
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

// Each row runs the same mix of files in another output format; the extension is what the output
// names must end in.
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
    // Nothing creates this file, so opening it must fail.
    const QString missing = ws.path(QStringLiteral("gone.qmd"));
    // Good, refused, good, missing: the good file after the refused one shows that a failure
    // doesn't end the batch.
    const Run run = cli({QStringLiteral("export"), ws.listPath(), QStringLiteral("--sources"), ws.sources()[0], bad,
                         ws.sources()[2], missing, QStringLiteral("--output-dir"), ws.outDir(),
                         QStringLiteral("--format"), format});
    // Four files and the summary. The count also proves that the refused file's message takes up a
    // single line.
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
    // This run has a refused file as well, so 3 wins over the 1 that a refused file gives by
    // itself.
    QCOMPARE(run.exitCode, 3);  // a file could not be read
    QVERIFY(QFileInfo::exists(QDir(ws.outDir()).filePath("model1" + extension)));
    QVERIFY(QFileInfo::exists(QDir(ws.outDir()).filePath("model3" + extension)));
    QVERIFY(!QFileInfo::exists(QDir(ws.outDir()).filePath("broken" + extension)));
    // Exactly the two good outputs, so a failed file leaves nothing behind under some other name
    // either.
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
    // QFile::copy doesn't create folders, so the folder has to exist before this loop.
    for (const QString &s : ws.sources())
        QFile::copy(s, ws.path(QStringLiteral("models/") + QFileInfo(s).fileName()));
    QFile::copy(ws.listPath(), ws.path(QStringLiteral("models/format.plc")));  // a list beside them is skipped
    const Run run = cli({QStringLiteral("check"), ws.listPath(), QStringLiteral("--sources"),
                         ws.path(QStringLiteral("models"))});
    QCOMPARE(run.exitCode, 0);
    // The total of 3 also shows that format.plc was not counted as a source.
    QCOMPARE(run.lines(), QStringList({"model1.qmd: ok", "model2.qmd: ok", "model3.qmd: ok",
                                     "3 files: 3 ok, 0 failed."}));
    // A check only reports; it must leave the output folder empty.
    QCOMPARE(QDir(ws.outDir()).entryList(QDir::Files).size(), 0);
}

void TestCliBatch::sameOutputNameRefusedBeforeWriting()
{
    Workspace ws;
    QDir(ws.path(QString())).mkdir(QStringLiteral("other"));
    // Same base name as the first source but another folder and extension, so both would become
    // model1.fbx.
    const QString twin = ws.path(QStringLiteral("other/model1.bin"));
    QVERIFY(QFile::copy(ws.sources()[0], twin));
    // The harmless model2.qmd comes first on purpose. If the clash were noticed only on reaching
    // the twin, model2.fbx would already exist and the empty-folder test below would fail.
    const Run run = cli({QStringLiteral("export"), ws.listPath(), QStringLiteral("--sources"), ws.sources()[1],
                         ws.sources()[0], twin, QStringLiteral("--output-dir"), ws.outDir()});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("would both be written to")), qPrintable(run.err));
    QVERIFY(run.lines().isEmpty());
    QCOMPARE(QDir(ws.outDir()).entryList(QDir::Files).size(), 0);
}

// LIST and OUT are placeholders that usageErrors() replaces, since the rows are built before any
// Workspace exists. The source "a" is no file of the Workspace, so a row passes only if the option
// error is what gets reported.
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
    // QFETCH made a local copy, so the row itself stays unchanged. The replacement is
    // case-sensitive and leaves an option such as --output-dir alone.
    args.replaceInStrings(QStringLiteral("LIST"), ws.listPath());
    args.replaceInStrings(QStringLiteral("OUT"), ws.outDir());
    const Run run = cli(args);
    QCOMPARE(run.exitCode, 2);
    // Only the start is compared, so the program may add more text after the message.
    QVERIFY2(run.err.startsWith(message), qPrintable(run.err));
}


// A source beyond 4 GiB (sparse: only its header and the mesh take space)
// whose header holds 64-bit offsets of a mesh past 4 GiB: the list finds it
// through its expressions, keeps the 64-bit addresses in its file, and the
// export is what assimp reads back.
void TestCliBatch::meshPastFourGiBInASparseSource()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("archive.bin"));
    // 0x100000100. Cut to 32 bits it would be 0x100, which lies in the empty stretch after the
    // header, so a lost high word can't find the mesh by luck.
    const qint64 vertexAt = (qint64(1) << 32) + 0x100;
    // The corners of a 2 by 3 rectangle in the plane z = 0; the indices below split it into two
    // triangles.
    const float positions[] = {0, 0, 0, 2, 0, 0, 2, 3, 0, 0, 3, 0};
    const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    // The positions take 12 * 4 = 48 bytes, so the indices start at 0x100000130.
    const qint64 indexAt = vertexAt + qint64(sizeof positions);
    {
        // Header layout: the vertex address at 8, the index address at 0x10, the vertex count at
        // 0x18 and the index count at 0x1C. The expressions further down read these same places.
        ByteFixture header;
        header.raw(QByteArray("BIG8", 4)).at(8);
        // A 64-bit address is written as two words, low one first: 0x100, then 1. That is the
        // order u64@8 needs to read it back.
        header.u32({std::uint32_t(vertexAt), std::uint32_t(vertexAt >> 32)});
        header.u32({std::uint32_t(indexAt), std::uint32_t(indexAt >> 32)});
        header.u32({4, 6});
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(header.data()), header.size());
        // Seeking past the end and writing there leaves a hole. A file system that can't hold such
        // a file skips the test instead of failing it.
        if (!file.seek(vertexAt) ||
            file.write(reinterpret_cast<const char *>(positions), sizeof positions) != qint64(sizeof positions))
            QSKIP("the temporary folder holds no file beyond 4 GiB");
        QCOMPARE(file.write(reinterpret_cast<const char *>(indices), sizeof indices), qint64(sizeof indices));
    }
    QVERIFY(QFileInfo(source).size() > (qint64(1) << 32));

    ParameterList list;
    list.SharedSource = source;
    MeshParamSet mesh;
    mesh.MeshName = QStringLiteral("Far");
    VertexParamSet vertices;
    vertices.VertexCount = 4;
    AttributeRecord position;
    position.Address = vertexAt;
    // Three 4-byte floats with no gap between vertices.
    position.Stride = 12;
    position.DataType = 1;  // Float
    vertices.PositionRec = position;
    mesh.VertexParamSets.push_back(vertices);
    PolygonParamSet polygons;
    polygons.Address = indexAt;
    polygons.PolygonVertexIndexCount = 6;
    polygons.DataType = IndexType::UINT16;
    mesh.PolygonParamSets.push_back(polygons);
    mesh.VertexCount = 4;
    // Called once the vertex and polygon sets are in place, as derived counts can only follow from
    // them.
    computeDerivedCounts(mesh);
    // Each expression ties a field to its place in the header and yields the number already set
    // above. That is why the list still describes the same mesh when the expressions are cleared.
    mesh.Expressions = {{QStringLiteral("VertexCount"), QStringLiteral("u32@0x18")},
                        {QStringLiteral("VertexParamSets[0].PositionRec.Address"), QStringLiteral("u64@8")},
                        {QStringLiteral("PolygonParamSets[0].PolygonVertexIndexCount"), QStringLiteral("u32@0x1C")},
                        {QStringLiteral("PolygonParamSets[0].Address"), QStringLiteral("u64@0x10")}};
    list.MeshParamSets.push_back(mesh);
    const QString listPath = dir.filePath(QStringLiteral("far.plc"));
    QString error;
    QVERIFY2(plc::writeParameterList(listPath, list, plc::PlcWriteOptions(), &error), qPrintable(error));
    QFile written(listPath);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    // The address must appear in the file with all its digits, not cut to 0x100.
    QVERIFY2(text.contains("\"Address\": \"0x100000100\""), text.constData());

    // The expressions find the mesh; and a list of the plain numbers alone
    // (a source whose header says nothing) exports the same.
    for (const bool withExpressions : {true, false}) {
        QString listFile = listPath;
        if (!withExpressions) {
            // Works on a copy, so the original list keeps its expressions.
            ParameterList plain = list;
            plain.MeshParamSets.front().Expressions.clear();
            listFile = dir.filePath(QStringLiteral("plain.plc"));
            QVERIFY2(plc::writeParameterList(listFile, plain, plc::PlcWriteOptions(), &error), qPrintable(error));
        }
        const QString out = dir.filePath(QStringLiteral("far.fbx"));
        // Both passes write to the same name; without this, the second could read the first pass's
        // output and pass wrongly.
        QFile::remove(out);
        // The single-file form, without --sources: the source is the one named by SharedSource in
        // the list.
        const Run run = cli({QStringLiteral("export"), listFile, out});
        QVERIFY2(run.exitCode == 0, qPrintable(run.lines().join(QLatin1Char('\n'))));
        Assimp::Importer importer;
        const aiScene *scene = importer.ReadFile(out.toStdString(), aiProcess_Triangulate);
        QVERIFY2(scene, importer.GetErrorString());
        QCOMPARE(int(scene->mNumMeshes), 1);
        const aiMesh *m = scene->mMeshes[0];
        QCOMPARE(int(m->mNumFaces), 2);
        Box got;
        for (unsigned v = 0; v < m->mNumVertices; ++v)
            got.add(m->mVertices[v].x, m->mVertices[v].y, m->mVertices[v].z);
        // The bounds of the rectangle written above. Positions read from the hole would all be
        // zero and miss the upper corner.
        const double lo[3] = {0, 0, 0};
        const double hi[3] = {2, 3, 0};
        for (int k = 0; k < 3; ++k) {
            QVERIFY(qAbs(got.lo[k] - lo[k]) < 1e-4);
            QVERIFY(qAbs(got.hi[k] - hi[k]) < 1e-4);
        }
    }
}

// Supplies a main() that needs no display. The .moc include below it is required because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCliBatch)
#include "test_cli_batch.moc"
