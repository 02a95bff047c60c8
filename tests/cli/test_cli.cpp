// quarrion-cli as a user runs it: every command on the bundled sample, and
// the exit codes and messages on broken input.
#include "fixtures/process_run.h"
#include "fixtures/mesh_fixture.h"
#include "gltf/gltf_scene_sink.h"
#include "model/parameter_list.h"
#include "model/texture_names.h"
#include "obj/obj_scene_sink.h"
#include "plc/plc_reader.h"
#include "plc/plc_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <set>

namespace {

using Run = ProcessRun;

// Runs the built program to its end and hands back exit code, stdout and stderr separately, which
// the tests compare one by one. QUARRION_CLI must expand to a string literal, since QStringLiteral
// accepts nothing else.
Run cli(const QStringList &args) { return runProcess(QStringLiteral(QUARRION_CLI), args); }

// Joined by literal concatenation, so QUARRION_SAMPLE_DIR has to be a quoted literal without a
// trailing slash. The tests read from this folder; what they write goes through temp() instead.
QString sample(const QString &name) { return QStringLiteral(QUARRION_SAMPLE_DIR "/") + name; }

// What assimp reads from an exported file, in a form all formats share.
struct Summary {
    // Summed over the meshes, so a format that splits or merges meshes still gives the same number
    // as long as no triangle is lost.
    unsigned triangles = 0;
    // Sets of names rather than counts: a bone that weights several meshes counts once, and the
    // order in which a format stores bones or materials plays no part in the comparison.
    std::set<std::string> bones;
    std::set<std::string> materials;
    unsigned embeddedTextures = 0;
    // Stays empty when the file was read. After a failure the other fields keep their defaults, so
    // callers have to look here or at the counts before they compare two summaries.
    QString error;
};

// Reads the file back through a reader that shares no code with the exporters, then reduces the
// scene to values that can be compared between FBX, glTF and OBJ.
Summary summarize(const QString &path)
{
    Summary summary;
    Assimp::Importer importer;
    // The importer owns the scene and frees it when this function returns, which is why names are
    // copied into the summary. Triangulation makes one face equal one triangle, so polygons kept
    // whole by one format and split by another give equal counts.
    const aiScene *scene = importer.ReadFile(path.toStdString(), aiProcess_Triangulate);
    if (!scene) {
        summary.error = QString::fromUtf8(importer.GetErrorString());
        return summary;
    }
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        summary.triangles += scene->mMeshes[m]->mNumFaces;
        for (unsigned b = 0; b < scene->mMeshes[m]->mNumBones; ++b)
            summary.bones.insert(scene->mMeshes[m]->mBones[b]->mName.C_Str());
        // Materials are reached through the meshes and not through the scene's own list, so one
        // that an importer adds but no mesh uses does not disturb the comparison.
        summary.materials.insert(scene->mMaterials[scene->mMeshes[m]->mMaterialIndex]->GetName().C_Str());
    }
    summary.embeddedTextures = scene->mNumTextures;
    return summary;
}

}  // namespace

// Each test starts the program as a separate process and judges it by exit code, output streams
// and written files. A slot named with the suffix _data fills the table for the slot of the same
// name, which Qt Test then runs once per row. All tests share one temporary folder, so files from
// an earlier row or test are still there; a test that depends on a file being absent removes it
// first.
class TestCli : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this slot once before the others, and a failure here stops the whole run
    // instead of letting every test fail for want of the sample.
    void initTestCase();
    void commands_data();
    void commands();
    void exportWritesFbx();
    void exportWritesEveryFormat_data();
    void exportWritesEveryFormat();
    void dumpWritesDecodedIndices();
    void bonesWritesSkeleton();
    void convertRoundTrips();
    void checkWarnsOfOpposedWinding();
    void sourcesWarnOfOpposedWinding_data();
    void sourcesWarnOfOpposedWinding();
    void convertStatesTheSourceFrame();
    void refusesBrokenInput_data();
    void refusesBrokenInput();
    void testReorganize_data();
    void testReorganize();
    void reorganizeOutputOption();
    void findPrintsTheLayout();
    void findRefusesBadInput_data();
    void findRefusesBadInput();
    void findTakesRangeEitherWay();
    void findReportsAFullStandardOutput();
    void helpAndReadmeShowEveryCommand();

private:
    // Lives as long as the test object and deletes its contents with it. It is not emptied between
    // tests or rows, so reused names meet old files.
    QTemporaryDir m_dir;
    QString temp(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    // The sample (read into `list`) with every polygon set marked as wound
    // clockwise, written beside the temporary files: its faces oppose their
    // normals. Empty when it cannot be written.
    QString reversedSample(ParameterList &list) const
    {
        // A return value of 0 means success. The list is also the caller's result: after the call
        // it holds the sample's meshes, from which the tests take the names they expect in the
        // warnings.
        if (plc::readParameterList(sample(QStringLiteral("demo.plc")), list) != 0)
            return QString();
        for (MeshParamSet &mesh : list.MeshParamSets)
            for (PolygonParamSet &set : mesh.PolygonParamSets)
                set.ReverseWinding = true;
        // The name is fixed, so a later call writes over the list of an earlier one. The vertex
        // data is left alone: the flag by itself turns the faces against their normals.
        const QString reversed = temp(QStringLiteral("reversed.plc"));
        plc::PlcWriteOptions options;
        options.ListFolder = m_dir.path();
        QString error;
        // The error text is dropped; callers learn of a failure from the empty path and check it
        // before they start the program.
        return plc::writeParameterList(reversed, list, options, &error) ? reversed : QString();
    }
};

void TestCli::initTestCase()
{
    QVERIFY(QFile::exists(sample(QStringLiteral("demo.plc"))));
    QVERIFY(m_dir.isValid());
}

void TestCli::commands_data()
{
    QTest::addColumn<QStringList>("args");
    // The tables share one scheme: 0 for success, 1 for input that was read but is refused, 2 for
    // wrong usage, 3 for a file that cannot be opened or written. Scripts depend on the
    // difference, so a new row should say which group its case belongs to.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("outContains");
    QTest::addColumn<QString>("errContains");
    const QString plc = sample(QStringLiteral("demo.plc"));
    QTest::newRow("check whole list") << QStringList{"check", plc} << 0 << "OK" << "";
    QTest::newRow("check one mesh") << QStringList{"check", plc, "--mesh", "1"} << 0 << "OK" << "";
    QTest::newRow("print positions") << QStringList{"print", plc, "--mesh", "0", "--attribute", "positions"} << 0
                                     << " 0:  " << "45 vertices read.";
    QTest::newRow("print texcoords of UV set 1")
        << QStringList{"print", plc, "--mesh", "1", "--attribute", "texcoords", "--uv", "1"} << 0 << "0:  "
        << "24 texcoords read.";
    QTest::newRow("print blend indices hiding weightless")
        << QStringList{"print", plc, "--mesh", "1", "--attribute", "blend-indices", "--hide-weightless"} << 0
        << "0:  2\n" << "blend indices read.";
    QTest::newRow("print polygon indices")
        << QStringList{"print", plc, "--mesh", "0", "--attribute", "polygon-indices"} << 0 << "" << "";
    // Mesh 2 exists and the attribute name is valid, so this is a matter of the data and ends with
    // 1, while the unknown attribute "mass" below is wrong usage and ends with 2.
    QTest::newRow("print colours of a mesh without them")
        << QStringList{"print", plc, "--mesh", "2", "--attribute", "colors"} << 1 << "" << "No color record";
    QTest::newRow("help") << QStringList{"--help"} << 0 << "Exit codes" << "";
    QTest::newRow("version") << QStringList{"--version"} << 0 << "quarrion-cli 1.1.1" << "";
    QTest::newRow("no command") << QStringList{} << 2 << "" << "No command";
    QTest::newRow("unknown command") << QStringList{"explode", plc} << 2 << "" << "Unknown command";
    QTest::newRow("unknown attribute") << QStringList{"print", plc, "--mesh", "0", "--attribute", "mass"} << 2
                                       << "" << "Unknown attribute";
    QTest::newRow("print without mesh") << QStringList{"print", plc, "--attribute", "positions"} << 2 << ""
                                        << "--mesh";
    // Meshes count from 0 and the sample has three, so 3 is the first number out of range. This
    // can be known only after the list is read, hence 1 and not 2.
    QTest::newRow("mesh out of range") << QStringList{"check", plc, "--mesh", "3"} << 1 << "" << "no mesh 3";
    QTest::newRow("unit divisor out of range") << QStringList{"check", plc, "--unit-divisor", "0.5"} << 2 << ""
                                               << "unit divisor";
    QTest::newRow("unit divisor changes positions")
        << QStringList{"print", plc, "--mesh", "0", "--attribute", "positions", "--unit-divisor", "2"} << 0
        << "0:  " << "vertices read.";
    QTest::newRow("a command's help") << QStringList{"check", "--help"} << 0 << "usage: check LIST.plc [--mesh N]"
                                      << "";
    QTest::newRow("an option as --name=value") << QStringList{"check", plc, "--mesh=1"} << 0 << "OK" << "";
    QTest::newRow("check a Z-up source in inches") << QStringList{"check", plc, "--up", "z", "--unit", "in"} << 0
                                                   << "OK" << "";
    QTest::newRow("--up of another axis") << QStringList{"check", plc, "--up", "x"} << 2 << ""
                                          << "--up takes y or z.";
    // The folder does not exist, so an attempt to create the file would end with 3. Expecting 2
    // proves that the option's value is judged before the output is opened.
    QTest::newRow("--unit of another unit") << QStringList{"export", plc, "/nonexistent/out.glb", "--unit", "km"}
                                            << 2 << "" << "--unit takes m, cm, mm or in.";
    // The option itself is known, as the check rows above show. It is refused because this command
    // has no use for it, and the message names the command too.
    QTest::newRow("print --up") << QStringList{"print", plc, "--mesh", "0", "--attribute", "positions", "--up", "z"}
                                << 2 << "" << "print does not take the option --up";

    // Every command takes its own options, and only those: anything else
    // is wrong usage naming the option, before any file is touched.
    const QString out = QStringLiteral("/nonexistent/out");
    QTest::newRow("check --json") << QStringList{"check", plc, "--json", "--top", "3"} << 2 << ""
                                  << "check does not take the option --json";
    QTest::newRow("convert --mesh") << QStringList{"convert", plc, out, "--mesh", "0"} << 2 << ""
                                    << "convert does not take the option --mesh";
    QTest::newRow("bones --format") << QStringList{"bones", plc, out, "--format", "glb"} << 2 << ""
                                    << "bones does not take the option --format";
    QTest::newRow("export --range") << QStringList{"export", plc, out, "--range", "0", "4"} << 2 << ""
                                    << "export does not take the option --range";
    QTest::newRow("find --mesh") << QStringList{"find", plc, "--mesh", "0"} << 2 << ""
                                 << "find does not take the option --mesh";
    QTest::newRow("reorganize --source") << QStringList{"reorganize", plc, "--source", plc} << 2 << ""
                                         << "reorganize does not take the option --source";
    // An option known to no command gets a different message from one that belongs to another
    // command, so a misspelling can be told from a misplaced option.
    QTest::newRow("an option nobody takes") << QStringList{"check", plc, "--frobnicate"} << 2 << ""
                                            << "Unknown option '--frobnicate'";
    QTest::newRow("a short option") << QStringList{"check", plc, "-x"} << 2 << "" << "Unknown option '-x'";
    QTest::newRow("a value missing") << QStringList{"export", plc, out, "--format"} << 2 << ""
                                     << "--format takes a value";
    // One value is given where two are needed. The count in the message comes from the option,
    // unlike the wording for an option with a single value in the row above.
    QTest::newRow("the second value missing") << QStringList{"find", plc, "--range", "0"} << 2 << ""
                                              << "--range takes 2 values";
    // The form --name=value works for options with a value, as --mesh=1 shows above. A switch has
    // to refuse it, or --no-skin=0 would be taken as if it meant something.
    QTest::newRow("a value to a switch") << QStringList{"export", plc, out, "--no-skin=1"} << 2 << ""
                                         << "--no-skin takes no value";
    QTest::newRow("an option before the command") << QStringList{"--mesh", "0", "check", plc} << 2 << ""
                                                  << "before the command";
}

void TestCli::commands()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, outContains);
    QFETCH(QString, errContains);
    const Run run = cli(args);
    // The exit code is compared first and the message carries stderr, so a failing row shows the
    // program's own reason and not just two numbers.
    QVERIFY2(run.exitCode == exitCode, qPrintable(QStringLiteral("exit %1, stderr: %2").arg(run.exitCode).arg(run.err)));
    // Only a part of the output is matched, since listings are long; the cut to 400 characters
    // keeps a failure readable in the log.
    QVERIFY2(run.out.contains(outContains), qPrintable(run.out.left(400)));
    QVERIFY2(run.err.contains(errContains), qPrintable(run.err.left(400)));
}

void TestCli::exportWritesFbx()
{
    const QString fbx = temp(QStringLiteral("demo.fbx"));
    Run run = cli({"export", sample(QStringLiteral("demo.plc")), fbx});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("Export done.\n"));
    QFile file(fbx);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The file is opened without QIODevice::Text, so the carriage returns are compared as they
    // were written.
    QVERIFY(text.startsWith("; FBX 7.1.0 project file\r\n"));
    QVERIFY(text.contains("Model::Body"));
    QVERIFY(text.contains("Deformer::"));

    // Without skin: no deformers, and one mesh alone carries only its own model.
    run = cli({"export", sample(QStringLiteral("demo.plc")), fbx, "--no-skin", "--mesh", "2"});
    QCOMPARE(run.exitCode, 0);
    // The QFile is still open from the first read, so open() returns false and reset() is what
    // satisfies the check. The file is then closed and opened afresh, because the old handle would
    // show the old contents if the export had replaced the file rather than written into it.
    QVERIFY(file.open(QIODevice::ReadOnly) || file.reset());
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray plate = file.readAll();
    QVERIFY(plate.contains("Model::Plate"));
    // Mesh 2 was exported over the same path, so finding no trace of Body also shows that nothing
    // of the longer first export was left behind.
    QVERIFY(!plate.contains("Model::Body"));
    QVERIFY(!plate.contains("Deformer::"));

    // The folder is absent, so creating the file fails with the system's reason in the message. It
    // ends with 3, a file error, although the arguments are in order.
    run = cli({"export", sample(QStringLiteral("demo.plc")), QStringLiteral("/nonexistent-folder/x.fbx")});
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.err.contains(QStringLiteral("Export failed: cannot create /nonexistent-folder/x.fbx: No such file or "
                                             "directory")),
             qPrintable(run.err));
    // The extension picks another format here, so this run shows that the exit code and the start
    // of the message are the same there.
    run = cli({"export", sample(QStringLiteral("demo.plc")), QStringLiteral("/nonexistent-folder/x.glb")});
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.err.contains(QStringLiteral("Export failed: cannot create /nonexistent-folder/x.glb")),
             qPrintable(run.err));
    // The path is writable and the extension known, so only the name after --format can be at
    // fault: wrong usage, with the accepted names listed.
    run = cli({"export", sample(QStringLiteral("demo.plc")), fbx, "--format", "stl"});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("unknown export format \"stl\" (fbx, fbx-binary, glb, gltf or obj)")),
             qPrintable(run.err));
}

void TestCli::exportWritesEveryFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("options");
    // The bytes the file must begin with. They tell which format was really written, whatever the
    // file is called.
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("glb by extension") << QStringLiteral("demo.glb") << QStringList() << QByteArray("glTF");
    QTest::newRow("gltf by extension") << QStringLiteral("demo.gltf") << QStringList() << QByteArray("{");
    // The upper-case extension shows that the format is chosen without regard to case; the same
    // holds for demo.OBJ below.
    QTest::newRow("fbx text by default") << QStringLiteral("demo.FBX") << QStringList() << QByteArray("; FBX 7.1.0");
    // Text and binary FBX share one extension, so the binary form has to be asked for. The length
    // 21 is passed because the magic ends in a zero byte: 18 characters, two spaces and the zero.
    // Without it QByteArray would stop at the zero and compare 20 bytes.
    QTest::newRow("fbx-binary by option") << QStringLiteral("demo-binary.fbx")
                                          << QStringList{"--format", "fbx-binary"}
                                          << QByteArray("Kaydara FBX Binary  \0", 21);
    // The name says FBX and the option says GLB; the expected bytes show that the option wins.
    QTest::newRow("the option over the extension") << QStringLiteral("model.fbx") << QStringList{"--format", "glb"}
                                                   << QByteArray("glTF");
    QTest::newRow("obj by extension") << QStringLiteral("demo.OBJ") << QStringList() << QByteArray("# Quarrion OBJ\n");
    QTest::newRow("obj by option") << QStringLiteral("demo-obj.txt") << QStringList{"--format", "obj"}
                                   << QByteArray("# Quarrion OBJ\n");
}

void TestCli::exportWritesEveryFormat()
{
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, magic);
    const QString out = temp(name);
    const Run run = cli(QStringList{"export", sample(QStringLiteral("demo.plc")), out} + options);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("Export done.\n"));
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(magic.size()) == magic);
    // This form keeps its vertex and index bytes in a second file. The exporter's own function
    // gives the path, so the test follows if the naming changes.
    if (name.endsWith(QStringLiteral(".gltf")))
        QVERIFY(QFile::exists(Gltf::GltfSceneSink::bufferPathOf(out)));
    const bool obj = magic.startsWith("# Quarrion OBJ");
    if (obj)
        QVERIFY(QFile::exists(Obj::ObjSceneSink::libraryPathOf(out)));

    // The same meshes, skeleton and materials as the text form.
    const QString reference = temp(QStringLiteral("reference.fbx"));
    // Written anew for each row, so a row can be run alone. The text form serves as the reference
    // that the other formats are measured against.
    QCOMPARE(cli({"export", sample(QStringLiteral("demo.plc")), reference}).exitCode, 0);
    const Summary expected = summarize(reference);
    // assimp picks its reader by the name: a .glb written under another
    // name is read under its own.
    QString readable = out;
    // Null for the rows whose name already suits the reader. The .gltf row is among them, because
    // its file begins with a brace and not with the binary magic.
    const char *suffix = magic == "glTF" ? ".glb" : obj ? ".obj" : nullptr;
    // The comparison respects case. demo.glb is read in place and model.fbx is copied to
    // model.fbx.glb, while demo.OBJ does not end in .obj and is therefore copied as well.
    if (suffix && !out.endsWith(QLatin1String(suffix))) {
        // Beside the .mtl the file names.
        readable = obj ? temp(QStringLiteral("demo-obj.txt.obj")) : out + QLatin1String(suffix);
        // QFile::copy refuses to write over an existing file. Both OBJ rows copy to the same name,
        // so without this the second of them would fail.
        QFile::remove(readable);
        QVERIFY(QFile::copy(out, readable));
    }
    const Summary got = summarize(readable);
    QVERIFY2(got.error.isEmpty(), qPrintable(got.error));
    // Guards against an empty comparison: if the reference could not be read, its counts would be
    // zero and its sets empty, and an equally empty result would pass.
    QVERIFY(expected.triangles > 0 && !expected.bones.empty());
    QCOMPARE(got.triangles, expected.triangles);
    // OBJ holds no skeleton.
    QCOMPARE(got.bones, obj ? decltype(expected.bones)() : expected.bones);
    // Names are compared, not colours or maps, because the formats describe a material in
    // different terms.
    QCOMPARE(got.materials, expected.materials);
    // A .glb carries the sample's PNG textures inside.
    if (magic == "glTF")
        QCOMPARE(got.embeddedTextures, 3u);
}

void TestCli::dumpWritesDecodedIndices()
{
    const QString out = temp(QStringLiteral("indices.bin"));
    const Run run = cli({"dump", sample(QStringLiteral("demo.plc")), out, "--mesh", "1"});
    QCOMPARE(run.exitCode, 0);
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The head is a cube: 12 triangles of 3 indices, 4 bytes each, the first
    // triangle (0, 1, 2) with its end mark undone.
    QCOMPARE(bytes.size(), 12 * 3 * 4);
    // Little-endian 32-bit values: 00000000, 01000000 and 02000000 are 0, 1 and 2. The whole file
    // is 144 bytes with no header, so the first triangle starts at byte 0.
    QCOMPARE(bytes.left(12), QByteArray::fromHex("000000000100000002000000"));
}

void TestCli::bonesWritesSkeleton()
{
    const QString out = temp(QStringLiteral("bones.plc"));
    const Run run = cli({"bones", sample(QStringLiteral("demo.plc")), out});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("Auto generated 3 bones.\n"));
    // The written file is read back with the same reader the program's input goes through, which
    // shows that the output is itself a usable list and not just text of the right shape.
    ParameterList list;
    QCOMPARE(plc::readParameterList(out, list), 0);
    // The cast gives QCOMPARE two operands of one type. Checking the size first also keeps the
    // indexing below within the list.
    QCOMPARE(list.BoneNodeList.size(), std::size_t(3));
    QCOMPARE(list.BoneNodeList[0]->NodeName, QStringLiteral("Bone-0"));
    // The last of the three nodes is the one without a parent: -1 cannot be the position of any
    // node in the list.
    QCOMPARE(list.BoneNodeList[2]->ParentIndex, -1);
    // The sample's textures are still found from the other folder.
    const QString diffuse = list.Materials.at(0).DiffuseMap->FileName;
    // The list now lies in the temporary folder, so a relative name copied unchanged would point
    // to a file beside it that does not exist. Resolving against the new folder must lead back to
    // the sample's texture.
    QCOMPARE(resolvedTexturePath(diffuse, QFileInfo(out).absolutePath()),
             QDir::cleanPath(sample(QStringLiteral("textures/skin_diffuse.png"))));
}

void TestCli::convertRoundTrips()
{
    ParameterList original;
    QCOMPARE(plc::readParameterList(sample(QStringLiteral("demo.plc")), original), 0);
    const QString minimal = temp(QStringLiteral("minimal.plc"));
    // Both options change how the list is written, and neither may change what it means: the
    // comparison below is with the original as a whole.
    Run run = cli({"convert", sample(QStringLiteral("demo.plc")), minimal, "--minimal", "--sort-meshes"});
    QCOMPARE(run.exitCode, 0);
    ParameterList converted;
    QCOMPARE(plc::readParameterList(minimal, converted), 0);
    // Compared ahead of the full equality because that check can only say yes or no, while this
    // one prints both counts.
    QCOMPARE(converted.MeshParamSets.size(), original.MeshParamSets.size());
    // Sorted by name: Body, Head, Plate is already the list order. Written
    // to another folder, the texture names are rebased so that they name the
    // sample's texture files from there.
    const QString from = QFileInfo(sample(QStringLiteral("demo.plc"))).absolutePath();
    const QString to = QFileInfo(minimal).absolutePath();
    ParameterList expected = original;
    // The original with its texture names moved to the new folder. Without this step the equality
    // would fail on the names alone, though both lists mean the same files.
    rebaseTextureNames(expected, from, to);
    QVERIFY(converted == expected);
    QCOMPARE(converted.Materials.size(), std::size_t(3));
    for (std::size_t m = 0; m < converted.Materials.size(); ++m) {
        // Pointers to members let one loop body handle both maps of a material, each of which may
        // be absent.
        for (const auto map : {&MaterialInfo::DiffuseMap, &MaterialInfo::NormalMap}) {
            const std::optional<TextureMapInfo> &was = original.Materials[m].*map;
            const std::optional<TextureMapInfo> &now = converted.Materials[m].*map;
            // Both sides have the map or both lack it. After this, testing one of them is enough
            // before either is dereferenced.
            QCOMPARE(bool(now), bool(was));
            if (!now)
                continue;
            const QString file = resolvedTexturePath(now->FileName, to);
            // The expected list above was built with the rebasing function itself, so a mistake in
            // that function could sit on both sides of the equality. Resolving each name from its
            // own folder and looking for the file on disk does not depend on it.
            QCOMPARE(file, resolvedTexturePath(was->FileName, from));
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        }
    }
}

void TestCli::checkWarnsOfOpposedWinding()
{
    // The sample is wound counter-clockwise; its polygon sets marked as
    // reversed make every face oppose its normals. The check passes and
    // warns, naming each mesh with normals and the fix.
    ParameterList list;
    QCOMPARE(plc::readParameterList(sample(QStringLiteral("demo.plc")), list), 0);
    // The unchanged sample comes first as a baseline: a warning in the second run can then be put
    // down to the flag and nothing else.
    const Run clean = cli({"check", sample(QStringLiteral("demo.plc"))});
    QCOMPARE(clean.exitCode, 0);
    QCOMPARE(clean.out, QStringLiteral("OK\n"));
    QVERIFY2(!clean.err.contains(QStringLiteral("winding")), qPrintable(clean.err));

    const QString reversed = reversedSample(list);
    QVERIFY(!reversed.isEmpty());
    const Run run = cli({"check", reversed});
    QCOMPARE(run.exitCode, 0);
    // Warnings go to stderr, so stdout stays exactly the same as for a list without them and
    // scripts that read it are not disturbed.
    QCOMPARE(run.out, QStringLiteral("OK\n"));
    int warned = 0;
    for (const MeshParamSet &mesh : list.MeshParamSets) {
        // Without stored normals there is nothing for the winding to disagree with, so such a mesh
        // must not be counted among the expected warnings.
        if (!mesh.HasNormal)
            continue;
        ++warned;
        // The text stops at the opening bracket because measured figures follow it, which this
        // test does not pin down.
        const QString text = QStringLiteral("warning: Mesh \"%1\": most stored normals oppose the winding (")
                                 .arg(mesh.MeshName);
        QVERIFY2(run.err.contains(text), qPrintable(run.err));
    }
    QVERIFY(warned > 0);
    // The exact count completes the search by name: each mesh with normals is warned of once, and
    // a mesh without them adds no warning.
    QCOMPARE(run.err.count(QStringLiteral("Tick Reverse Winding for its polygon sets (\"ReverseWinding\" in the list).")),
             warned);
}

void TestCli::sourcesWarnOfOpposedWinding_data()
{
    QTest::addColumn<QStringList>("command");  // before the list; the rest after --sources
    QTest::newRow("check") << QStringList{"check"};
    // The folder depends on the row that is running and is not known while the table is built, so
    // %OUT% holds its place until the arguments are put together.
    QTest::newRow("export fbx") << QStringList{"export", "--format", "fbx", "--output-dir", "%OUT%"};
    QTest::newRow("export glb") << QStringList{"export", "--format", "glb", "--output-dir", "%OUT%"};
}

void TestCli::sourcesWarnOfOpposedWinding()
{
    // One list over several files warns of each file as the check of one
    // list does: after the file's line, with its name; the file passes.
    QFETCH(QStringList, command);
    ParameterList list;
    const QString reversed = reversedSample(list);
    QVERIFY(!reversed.isEmpty());
    // The row's name becomes part of the folder's, as in "out-export glb", so the count of files
    // at the end is not mixed up with what another row wrote.
    const QString out = temp(QStringLiteral("out-") + QTest::currentDataTag());
    QVERIFY(QDir().mkpath(out));
    const QStringList sources{temp(QStringLiteral("first.bin")), temp(QStringLiteral("second.bin"))};
    for (const QString &source : sources) {
        // The previous row left copies under the same names, and QFile::copy does not write over
        // them.
        QFile::remove(source);
        QVERIFY(QFile::copy(sample(QStringLiteral("demo.bin")), source));
    }
    // Builds the command line around the list. For the second row it becomes: export LIST
    // --sources first.bin second.bin --format fbx --output-dir FOLDER. The source names end where
    // the next option starts, so the other options have to follow them.
    const auto run = [&](const QString &plc) {
        QStringList args{command.front(), plc, QStringLiteral("--sources")};
        args << sources << command.mid(1);
        args.replaceInStrings(QStringLiteral("%OUT%"), out);
        return cli(args);
    };
    // The whole of stdout, line by line and in the order the sources were given. It is the same
    // for both lists, because a warned file still counts as ok.
    const QStringList report{"first.bin: ok", "second.bin: ok", "2 files: 2 ok, 0 failed."};

    const Run clean = run(sample(QStringLiteral("demo.plc")));
    QCOMPARE(clean.exitCode, 0);
    QCOMPARE(clean.lines(), report);
    QVERIFY2(!clean.err.contains(QStringLiteral("winding")), qPrintable(clean.err));

    const Run warned = run(reversed);
    QCOMPARE(warned.exitCode, 0);
    QCOMPARE(warned.lines(), report);
    int meshes = 0;
    for (const MeshParamSet &mesh : list.MeshParamSets) {
        if (!mesh.HasNormal)
            continue;
        ++meshes;
        for (const QString &file : {QStringLiteral("first.bin"), QStringLiteral("second.bin")}) {
            // With several sources the warning starts with the file's name; otherwise the same
            // mesh name would appear twice with no way to tell the files apart.
            const QString text = QStringLiteral("%1: warning: Mesh \"%2\": most stored normals oppose the winding (")
                                     .arg(file, mesh.MeshName);
            QVERIFY2(warned.err.contains(text), qPrintable(warned.err));
        }
    }
    QVERIFY(meshes > 0);
    // Two files times the meshes with normals. A lower count would mean that a file was passed
    // over, a higher one that a warning was repeated or given for a mesh without normals.
    QCOMPARE(warned.err.count(QStringLiteral("Tick Reverse Winding for its polygon sets (\"ReverseWinding\" in the list).")),
             2 * meshes);
    // An export writes each file all the same.
    if (command.front() == QLatin1String("export"))
        QCOMPARE(QDir(out).entryList(QDir::Files).size(), 2);
}

void TestCli::convertStatesTheSourceFrame()
{
    // convert --up/--unit write the source frame into the list; a list
    // without them is written without the keys.
    const QString framed = temp(QStringLiteral("framed.plc"));
    QCOMPARE(cli({"convert", sample(QStringLiteral("demo.plc")), framed, "--up", "z", "--unit", "mm"}).exitCode, 0);
    ParameterList list;
    QCOMPARE(plc::readParameterList(framed, list), 0);
    QCOMPARE(list.UpAxis, SourceUpAxis::Z);
    // The unit is optional in the list, so the expected value is wrapped to match; an absent unit
    // would compare unequal to millimetres.
    QCOMPARE(list.Unit, std::optional<SourceUnit>(SourceUnit::Millimetre));
    const QString plain = temp(QStringLiteral("plain.plc"));
    QCOMPARE(cli({"convert", sample(QStringLiteral("demo.plc")), plain}).exitCode, 0);
    QFile file(plain);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The two keys are searched with their quotation marks, so that a longer key with the same
    // beginning is not mistaken for them. The text is searched rather than the list read, because
    // reading would fill in defaults and hide whether a key was written.
    QVERIFY(!text.contains("\"UpAxis\"") && !text.contains("\"Unit\"") && !text.contains("ReverseWinding"));
}

void TestCli::refusesBrokenInput_data()
{
    // When empty the sample list is used and the row is about the source; otherwise these bytes
    // become the list to check.
    QTest::addColumn<QByteArray>("plcText");
    QTest::addColumn<QString>("sourceOverride");  // "" keeps the list's source
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("errContains");
    QTest::newRow("not json") << QByteArray("garbage\x01\xff") << "" << 1 << "This is NOT a PLC file!";
    QTest::newRow("json but not a container") << QByteArray("{\"a\": 1}") << "" << 1 << "This is NOT a PLC file!";
    // The marker of the format is present and correct, but the text breaks off inside a key. It no
    // longer parses, so it is refused in the same words as a file of another kind.
    QTest::newRow("truncated") << QByteArray("{\"Document\": \"Quarrion Parameter List Container\", \"Endi")
                               << "" << 1 << "NOT a PLC file";
    // Here the text parses and the marker fits, so the file is accepted as a list and is refused
    // for what it lacks, with a message of its own.
    QTest::newRow("invalid parameter")
        << QByteArray("{\"Document\": \"Quarrion Parameter List Container\", \"Version\": 101}") << "" << 1
        << "File contains invalid parameter!";
    // The file opens, so this is not a file error: the list's addresses reach past its 100 bytes,
    // which ends with 1, where an absent source ends with 3.
    QTest::newRow("source too small for the list")
        << QByteArray() << QStringLiteral("tiny.bin") << 1 << "Error occured while checking params";
    // A source that cannot be opened is a file error, with the system's reason.
    QTest::newRow("source missing") << QByteArray() << QStringLiteral("missing.bin") << 3
                                    << "Source data file is not found!";
    // Same input as the row above. A row can look for one piece of text, so the headline and the
    // system's reason take one row each.
    QTest::newRow("source missing, reason") << QByteArray() << QStringLiteral("missing.bin") << 3
                                            << "missing.bin: No such file or directory";
}

void TestCli::refusesBrokenInput()
{
    QFETCH(QByteArray, plcText);
    QFETCH(QString, sourceOverride);
    QFETCH(int, exitCode);
    QFETCH(QString, errContains);
    QString plc = sample(QStringLiteral("demo.plc"));
    if (!plcText.isEmpty()) {
        plc = temp(QStringLiteral("broken.plc"));
        // The block matters: QFile buffers what is written and flushes it when it goes out of
        // scope, which must happen before the program is started on the file.
        QFile file(plc);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(plcText);
    }
    QStringList args{"check", plc};
    if (!sourceOverride.isEmpty()) {
        const QString source = temp(sourceOverride);
        if (sourceOverride == QLatin1String("tiny.bin")) {
            QFile tiny(source);
            QVERIFY(tiny.open(QIODevice::WriteOnly | QIODevice::Truncate));
            tiny.write(QByteArray(100, '\0'));
        }
        args << "--source" << source;
    }
    const Run run = cli(args);
    QVERIFY2(run.exitCode == exitCode, qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.err)));
    QVERIFY2(run.err.contains(errContains), qPrintable(run.err));
    // A refused list leaves stdout empty, so a caller that reads it cannot mistake part of a
    // report for a success.
    QVERIFY(run.out.isEmpty());

    // A list that cannot be opened ends with 3, while one that opens and makes no sense ends with
    // 1. The case needs no columns and simply runs along with each row.
    const Run missing = cli({"check", temp(QStringLiteral("no-such-list.plc"))});
    QCOMPARE(missing.exitCode, 3);
    QVERIFY(missing.err.contains(QStringLiteral("Cannot open file!")));
}

void TestCli::testReorganize_data()
{
    QTest::addColumn<QStringList>("args");  // %DIR% stands for the temporary folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("outText");   // the whole of stdout
    QTest::addColumn<QString>("errContains");
    QTest::addColumn<QByteArray>("output");  // bytes of the output file; "-": no file
    const QString table = QStringLiteral("%DIR%/reorg.bin");
    const QString refs = QStringLiteral("%DIR%/reorg.idx");
    const QString small = QStringLiteral("%DIR%/small.bin");
    const QString written = QStringLiteral("%DIR%/reorg.bin.out\n");
    // The expected bytes follow from the inputs written in testReorganize(): the 16-bit
    // little-endian indices 0200 0000 0000 0100 are 2, 0, 0, 1, which pick C, A, A, B from a table
    // of three 12-byte elements A, B, C.
    const QByteArray caab = QByteArray(12, '\xC0') + QByteArray(12, '\xA0') + QByteArray(12, '\xA0') +
                            QByteArray(12, '\xB0');
    // A complete, valid command line. The failing rows change or append a single thing, so that
    // thing must be the cause of the refusal.
    const QStringList base{"reorganize", table, "--index-file", refs, "--data-count", "3", "--element-size", "12",
                           "--index-count", "4", "--index-type", "UINT16"};
    QTest::newRow("C A A B from a separate index file") << base << 0 << written << "" << caab;
    // replaceInStrings() changes the list it is called on, hence the copy of the shared base.
    QTest::newRow("index type in lower case") << QStringList(base).replaceInStrings("UINT16", "uint16") << 0
                                              << written << "" << caab;
    // small.bin: UINT8 indices 01 00 at 0, the table 0102 FFFF at 2.
    QTest::newRow("interpret ushort")
        << QStringList{"reorganize", small, "--data-count", "2", "--data-address", "2", "--element-size", "2",
                       "--index-count", "2", "--interpret", "ushort"}
        << 0 << "%DIR%/small.bin.out\n65535,513\n" << "" << QByteArray::fromHex("ffff0102");
    // The written bytes are the same as above; the byte order affects only how the values are
    // printed, where 0102 is now 258.
    QTest::newRow("interpret ushort big-endian, address with 0x")
        << QStringList{"reorganize", small, "--data-count", "2", "--data-address", "0x2", "--element-size", "2",
                       "--index-count", "2", "--interpret", "ushort", "--big-endian"}
        << 0 << "%DIR%/small.bin.out\n65535,258\n" << "" << QByteArray::fromHex("ffff0102");
    QTest::newRow("counts missing") << QStringList{"reorganize", table} << 1 << "" << "Invalid Data Count!"
                                    << QByteArray("-");
    // A uint is 4 bytes and the element 12, so one element is not one number. The run is refused
    // before an output file is made.
    QTest::newRow("interpret with element size 12")
        << (QStringList(base) << "--interpret" << "uint") << 1 << ""
        << "Not possible to interpret output with current data type!" << QByteArray("-");
    // Four 16-bit indices need 8 bytes and the index file has exactly 8. Starting at address 1
    // leaves 7, so this is the smallest shift that has to fail.
    QTest::newRow("index file too small") << (QStringList(base) << "--index-address" << "1") << 1 << ""
                                          << "File too small for indices of current params!" << QByteArray("-");
    // With no index file the index is read from the start of the table's own file. Its first byte
    // is A0, which is 160, far beyond the last element, 2.
    QTest::newRow("out of range index")
        << QStringList{"reorganize", table, "--data-count", "3", "--element-size", "12", "--index-count", "1"} << 1
        << "" << "Out of range index!" << QByteArray("-");
    // The replacement touches the data file alone, since the index file is called reorg.idx; the
    // index file is still there when the program runs.
    QTest::newRow("data file missing")
        << (QStringList(base).replaceInStrings("reorg.bin", "missing.bin")) << 3 << "" << "Cannot open file!"
        << QByteArray("-");
    QTest::newRow("no data file") << QStringList{"reorganize"} << 2 << "" << "usage: reorganize" << QByteArray("-");
    // The base already holds a valid --data-count, so this also shows that a bad value is refused
    // when the option is given a second time.
    QTest::newRow("negative count") << (QStringList(base) << "--data-count" << "-1") << 2 << ""
                                    << "--data-count takes a number from 0 to 2147483647." << QByteArray("-");
    QTest::newRow("excess 1000") << (QStringList(base) << "--excess-bytes" << "1000") << 2 << ""
                                 << "--excess-bytes takes a number from 0 to 999." << QByteArray("-");
    QTest::newRow("address not hexadecimal") << (QStringList(base) << "--index-address" << "zz") << 2 << ""
                                             << "--index-address takes a hexadecimal number" << QByteArray("-");
    // Addresses are read as hexadecimal with or without 0x. 80000000 is one more than 7FFFFFFF,
    // the largest value a signed 32-bit integer holds.
    QTest::newRow("address past 7FFFFFFF") << (QStringList(base) << "--data-address" << "80000000") << 2 << ""
                                           << "from 0 to 7FFFFFFF." << QByteArray("-");
    QTest::newRow("unknown index type") << (QStringList(base) << "--index-type" << "INT32") << 2 << ""
                                        << "--index-type takes UINT8, UINT16 or UINT32." << QByteArray("-");
    QTest::newRow("unknown interpretation") << (QStringList(base) << "--interpret" << "float") << 2 << ""
                                            << "--interpret takes uchar, ushort or uint." << QByteArray("-");
}

void TestCli::testReorganize()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, outText);
    QFETCH(QString, errContains);
    QFETCH(QByteArray, output);
    // True only if the file took all the bytes. The QFile closes when the lambda returns, so the
    // program finds complete input.
    auto write = [this](const QString &name, const QByteArray &bytes) {
        QFile file(temp(name));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    };
    QVERIFY(write(QStringLiteral("reorg.bin"), QByteArray(12, '\xA0') + QByteArray(12, '\xB0') +
                                                   QByteArray(12, '\xC0')));
    QVERIFY(write(QStringLiteral("reorg.idx"), QByteArray::fromHex("0200000000000100")));
    QVERIFY(write(QStringLiteral("small.bin"), QByteArray::fromHex("01000102ffff")));
    // A file left by an earlier row would make a refused run look as if it had written output, or
    // hide that a good run wrote none. It does not matter if there is nothing to remove.
    QFile::remove(temp(QStringLiteral("reorg.bin.out")));
    QFile::remove(temp(QStringLiteral("small.bin.out")));
    args.replaceInStrings(QStringLiteral("%DIR%"), m_dir.path());
    outText.replace(QStringLiteral("%DIR%"), m_dir.path());

    const Run run = cli(args);
    QVERIFY2(run.exitCode == exitCode,
             qPrintable(QStringLiteral("exit %1, stderr: %2").arg(run.exitCode).arg(run.err)));
    QCOMPARE(run.out, outText);
    QVERIFY2(run.err.contains(errContains), qPrintable(run.err));
    // The data file follows the command in all rows but the one without a data file. That row has
    // a single argument, so there is no name to derive an output from.
    const QString written = args.size() > 1 ? args[1] + QStringLiteral(".out") : QString();
    if (output == "-") {
        QVERIFY(written.isEmpty() || !QFile::exists(written));
    } else {
        QFile file(written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared as hexadecimal text, so a mismatch shows readable bytes in the log.
        QCOMPARE(file.readAll().toHex(), output.toHex());
    }
}

void TestCli::reorganizeOutputOption()
{
    // 8 MiB of UINT8 indices (all 1) over a two-byte table: the output is
    // 16 MiB of element 1, written where --output says; stderr is a pipe
    // here, so it gets no progress bytes.
    const QString data = temp(QStringLiteral("opt.bin"));
    const QString target = temp(QStringLiteral("chosen/opt.raw"));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("chosen")));
    {
        QFile file(data);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The table's two elements are 0a0b and 0c0d. The indices follow from byte 4, which is the
        // value given to --index-address below; no index type is named, so one byte per index is
        // what the sizes below rely on.
        QVERIFY(file.write(QByteArray::fromHex("0a0b0c0d")) == 4);
        QVERIFY(file.write(QByteArray(8 << 20, '\x01')) == (8 << 20));
    }
    QFile::remove(data + QStringLiteral(".out"));
    const QStringList base{"reorganize", data, "--data-count", "2", "--element-size", "2",
                           "--index-address", "4", "--index-count", QString::number(8 << 20)};
    Run run = cli(QStringList(base) << "--output" << target);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.out, target + QLatin1Char('\n'));
    // With this much data a progress display would have had time to appear, so the empty stream
    // says something here that it would not in a small run.
    QCOMPARE(run.err, QString());
    QVERIFY(!QFile::exists(data + QStringLiteral(".out")));
    QFile written(target);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    QCOMPARE(bytes.size(), 16 << 20);
    // The pattern cannot overlap itself, so 8 Mi matches in a file of 16 MiB leave no room for any
    // other element, whether at a block boundary or at the end.
    QCOMPARE(bytes.count(QByteArray::fromHex("0c0d")), 8 << 20);
    written.close();

    // Without --output: DATA.out, as before.
    run = cli(base);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, data + QStringLiteral(".out\n"));
    QCOMPARE(run.err, QString());

    // The output may not be the data file; an empty name is wrong usage.
    run = cli(QStringList(base) << "--output" << data);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("The output file must not be an input file!")), qPrintable(run.err));
    QFileInfo kept(data);
    // The size is taken after the refused run. It equals the 4 table bytes plus the indices, so
    // the data file was not truncated before the names were compared.
    QCOMPARE(kept.size(), qint64(4 + (8 << 20)));
    run = cli(QStringList(base) << "--output" << "");
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.err.contains(QStringLiteral("--output takes a file name.")));
    // A folder that does not exist: the file cannot be created.
    run = cli(QStringList(base) << "--output" << temp(QStringLiteral("none/opt.raw")));
    QCOMPARE(run.exitCode, 3);
    QVERIFY(run.err.contains(QStringLiteral("Cannot open file!")));
}

namespace {

// Text, a Short torus at stride 6, zeros and text, INT32 triangles, zeros.
struct FindSource {
    // Holds the bytes of the source file; the other members record where the streams were put, so
    // the tests compare with these and not with numbers worked out by hand.
    ByteFixture f;
    qint64 vertices = 0, indices = 0, indexCount = 0;
    int vertexCount = 0;
    QString path;
};

// Lays the parts one after another, with `at` as the offset of the next free byte. Text and zeros
// around the two streams give the search something to reject, and the streams' places are noted as
// they are written.
void buildFindSource(FindSource &s)
{
    using namespace meshfix;
    const Mesh mesh = torus(10, 18, 3.0, 1.0, {1.0, 0.0, 2.0});
    qint64 at = writeText(s.f, 0, 2048);
    s.vertices = at;
    VertexLayout layout;
    layout.positionType = ElementType::Short;
    // Three 2-byte Shorts make 6 bytes, so the vertices lie close together with no gap that would
    // give the stride away.
    layout.stride = 6;
    at = writeVertices(s.f, at, mesh, layout);
    // The inner call runs first: 64 zeros follow the vertices, and then 500 bytes of text follow
    // the zeros.
    at = writeText(s.f, writeZeros(s.f, at, 64), 500);
    s.indices = at;
    // The start is passed by value and the end comes back through the pointer, so `at` is
    // overwritten by this call. That is why the start was stored on the line before.
    s.indexCount = writeIndices(s.f, at, mesh, {IndexType::INT32, Encoding::List, 0}, &at);
    writeZeros(s.f, at, 300);
    s.vertexCount = mesh.vertexCount();
    // Taken last, when all the data is in place.
    s.path = s.f.path();
}

}  // namespace

void TestCli::findPrintsTheLayout()
{
    FindSource source;
    buildFindSource(source);
    const Run run = cli({QStringLiteral("find"), source.path, QStringLiteral("--json"), QStringLiteral("--top"),
                         QStringLiteral("3")});
    QCOMPARE(run.exitCode, 0);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(run.out));
    const QJsonObject root = doc.object();
    // QJsonObject returns its keys sorted, so the expected names are in alphabetical order
    // whatever order the program prints them in. The comparison is exact: a new key in the output
    // has to be added here.
    QCOMPARE(root.keys(), (QStringList{"indexStreams", "meshes", "vertexStreams"}));
    const QJsonArray vertices = root.value("vertexStreams").toArray();
    const QJsonArray indices = root.value("indexStreams").toArray();
    const QJsonArray meshes = root.value("meshes").toArray();
    // The upper bound is the effect of --top 3, which limits each list by itself; the lower one
    // allows the first entries to be read below.
    QVERIFY(vertices.size() >= 1 && vertices.size() <= 3);
    QVERIFY(indices.size() >= 1 && indices.size() <= 3);
    QVERIFY(meshes.size() >= 1 && meshes.size() <= 3);
    const QJsonObject v = vertices.at(0).toObject();
    QCOMPARE(v.keys(), (QStringList{"address", "count", "score", "stride", "type"}));
    // Goes through a variant because QJsonValue::toInt() is limited to int, while file addresses
    // are 64-bit.
    QCOMPARE(v.value("address").toVariant().toLongLong(), source.vertices);
    QCOMPARE(v.value("stride").toInt(), 6);
    QCOMPARE(v.value("type").toString(), QStringLiteral("Short"));
    QCOMPARE(v.value("count").toInt(), source.vertexCount);
    const QJsonObject i = indices.at(0).toObject();
    QCOMPARE(i.keys(),
             (QStringList{"address", "encoding", "excessBytes", "indexCount", "maxIndex", "score", "type"}));
    QCOMPARE(i.value("address").toVariant().toLongLong(), source.indices);
    QCOMPARE(i.value("type").toString(), QStringLiteral("INT32"));
    QCOMPARE(i.value("encoding").toString(), QStringLiteral("Triangle"));
    QCOMPARE(i.value("excessBytes").toArray(), (QJsonArray{0, 0, 0}));
    QCOMPARE(i.value("indexCount").toVariant().toLongLong(), source.indexCount);
    // Indices count from 0, so the largest one used is one less than the number of vertices. This
    // ties the index stream to the vertex stream found above.
    QCOMPARE(i.value("maxIndex").toInt(), source.vertexCount - 1);
    const QJsonObject m = meshes.at(0).toObject();
    QCOMPARE(m.keys(), (QStringList{"indexStream", "score", "vertexStream"}));
    // A mesh refers to its streams by their position in the other two lists: 0 and 0 are the best
    // entries, the ones just checked.
    QCOMPARE(m.value("vertexStream").toInt(), 0);
    QCOMPARE(m.value("indexStream").toInt(), 0);
    // Best first.
    for (const QJsonArray &list : {vertices, indices, meshes})
        for (int k = 1; k < list.size(); ++k)
            QVERIFY(list.at(k - 1).toObject().value("score").toDouble() >= list.at(k).toObject().value("score").toDouble());

    // The readable table; a range (hexadecimal or decimal) around the index data only.
    const Run table = cli({QStringLiteral("find"), source.path});
    QCOMPARE(table.exitCode, 0);
    QVERIFY(table.out.contains(QStringLiteral("Vertex streams")));
    // Addresses in the table have upper-case digits and a lower-case prefix. toUpper() also
    // changes the prefix, so it is put back: 0xa4c becomes 0XA4C and then 0xA4C.
    QVERIFY(table.out.contains(QStringLiteral("0x%1").arg(source.indices, 0, 16).toUpper().replace("0X", "0x")));
    // The start is hexadecimal and the end decimal in one option. The file's name comes straight
    // after them, so the option must take exactly two values and leave the third argument alone.
    const Run ranged = cli({QStringLiteral("find"), QStringLiteral("--range"),
                            QStringLiteral("0x%1").arg(source.indices, 0, 16), QString::number(source.f.size()),
                            source.path, QStringLiteral("--json")});
    QCOMPARE(ranged.exitCode, 0);
    const QJsonObject r = QJsonDocument::fromJson(ranged.out.toUtf8()).object();
    // Addresses are counted from the start of the file and not from the start of the range;
    // otherwise this one would be 0.
    QCOMPARE(r.value("indexStreams").toArray().at(0).toObject().value("address").toVariant().toLongLong(), source.indices);
    for (const QJsonValue &value : r.value("vertexStreams").toArray())
        QVERIFY(value.toObject().value("address").toVariant().toLongLong() >= source.indices);
}

void TestCli::findRefusesBadInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("errContains");
    QTest::newRow("missing file") << QStringList{"find", "/nonexistent/source.bin"} << 3
                                  << "cannot open /nonexistent/source.bin: No such file or directory";
    QTest::newRow("a folder") << QStringList{"find", "/tmp"} << 3 << "/tmp is a directory, not a regular file";
    // Reading this device would not come to an end, so the kind of file has to be checked before
    // the contents are read.
    QTest::newRow("a device") << QStringList{"find", "/dev/zero"} << 3
                              << "/dev/zero is a character device, not a regular file";
    QTest::newRow("no file") << QStringList{"find"} << 2 << "one source file";
    QTest::newRow("range end before start") << QStringList{"find", "--range", "100", "50", "@"} << 2 << "--range";
    QTest::newRow("range not a number") << QStringList{"find", "--range", "abc", "50", "@"} << 2 << "--range";
    // The end is compared with the size of the file, 4096 bytes. Though this needs the file, it
    // still counts as wrong usage and ends with 2.
    QTest::newRow("range past the end") << QStringList{"find", "@", "--range", "0", "999999"} << 2
                                        << "does not lie in the file";
    QTest::newRow("top zero") << QStringList{"find", "@", "--top", "0"} << 2 << "--top";
}

void TestCli::findRefusesBadInput()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, errContains);
    ByteFixture f;
    f.resize(4096);
    const QString path = f.path();
    // The fixture's path exists only while the test runs, so the table uses "@" for it.
    for (QString &a : args)
        if (a == QLatin1String("@"))
            a = path;
    const Run run = cli(args);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(errContains), qPrintable(run.err));
}

void TestCli::findTakesRangeEitherWay()
{
    ByteFixture f;
    f.resize(8192);
    const QString path = f.path();
    const Run spaced = cli({"find", path, "--range", "0", "0x400", "--json"});
    // The first value is joined by an equals sign and the second is the next argument. The file
    // comes after the range here and before it above, so the place of the option is covered too.
    const Run joined = cli({"find", "--range=0", "0x400", path, "--json"});
    QVERIFY2(spaced.exitCode == 0, qPrintable(spaced.err));
    QVERIFY2(joined.exitCode == 0, qPrintable(joined.err));
    QCOMPARE(joined.out, spaced.out);
    // The range reached the finder in both forms: one past the file's end is
    // refused.
    for (const QStringList &args : {QStringList{"find", path, "--range", "0", "0x4000"},
                                    QStringList{"find", "--range=0", "0x4000", path}}) {
        // 0x4000 is 16384, twice the file's 8192 bytes. Equal output alone would also appear if
        // both forms ignored the range; this refusal rules that out.
        const Run run = cli(args);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QStringLiteral("does not lie in the file")), qPrintable(run.err));
    }
}

void TestCli::findReportsAFullStandardOutput()
{
    // A listing that cannot be written is an error, not a silent success.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full");
    ByteFixture f;
    f.resize(4096);
    // Started directly and not through cli(), because stdout must go to a device that fails each
    // write as a full disk would.
    QProcess process;
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(QUARRION_CLI), {"find", f.path()});
    QVERIFY(process.waitForFinished(60000));
    // The exit code has a meaning only after a normal end, so a crash is ruled out first.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 3);
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(QStringLiteral("Cannot write the listing")));
}

void TestCli::helpAndReadmeShowEveryCommand()
{
    // The program's help and the README's command table list the same
    // synopsis for every command.
    const Run help = cli({"--help"});
    QCOMPARE(help.exitCode, 0);
    QFile readme(QStringLiteral(QUARRION_README));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    // Inside a Markdown table a vertical bar must be written with a backslash. It is removed here,
    // so the text can be compared with the program's plain help.
    const QString text = QString::fromUtf8(readme.readAll()).replace(QStringLiteral("\\|"), QStringLiteral("|"));
    int commands = 0;
    // A command's line is recognised by an indent of exactly two spaces and a known first word.
    // Deeper indents are continuation lines, and other two-space lines are not about commands.
    for (const QString &line : help.out.split(QLatin1Char('\n'))) {
        static const QStringList names{"check", "print", "export", "dump", "bones", "convert", "reorganize", "find"};
        const QString synopsis = line.trimmed();
        if (!line.startsWith(QStringLiteral("  ")) || line.startsWith(QStringLiteral("   ")) ||
            !names.contains(synopsis.section(QLatin1Char(' '), 0, 0)))
            continue;
        ++commands;
        // The backquotes on both sides make the match cover the whole synopsis, so a README that
        // lists fewer or more options for a command fails.
        QVERIFY2(text.contains(QStringLiteral("`") + synopsis + QStringLiteral("`")), qPrintable(synopsis));
        const Run usage = cli({synopsis.section(QLatin1Char(' '), 0, 0), "--help"});
        QCOMPARE(usage.exitCode, 0);
        QVERIFY2(usage.out.startsWith(QStringLiteral("usage: ") + synopsis + QLatin1Char('\n')), qPrintable(usage.out));
    }
    // Without this a change in the layout of the help could leave the loop with nothing to
    // compare, and the test would pass. A new command needs its name in the list above and a
    // higher number here.
    QCOMPARE(commands, 8);
}

// Runs the tests with a QCoreApplication, so no display is needed. The include after it brings in
// the generated meta-object code, which a Q_OBJECT class declared in a .cpp file requires.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
