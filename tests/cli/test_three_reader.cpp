// three.js as a judge of what quarrion-cli writes: the FBX text and the .glb
// are loaded with three.js's own FBXLoader and GLTFLoader (through node and
// tests/js/three_read.mjs), and every mesh must arrive with its name, its
// triangles, its vertex positions and, per vertex, the bone weights the
// command-line tool decodes. Skips when node or the npm package three is not
// installed (scripts/bootstrap puts it in build/npm).
#include "fixtures/process_run.h"
#include "fixtures/byte_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace {

using Run = ProcessRun;

Run run(const QString &program, const QStringList &args) { return runProcess(program, args); }

Run cli(const QStringList &args) { return run(QStringLiteral(QUARRION_CLI), args); }

// The node_modules folder holding three: $QUARRION_NODE_MODULES, else the
// folders the build knows.
QString threeModules()
{
    // The environment's folder is listed first, so it wins over the build's folders when both hold
    // three.
    QStringList candidates;
    const QByteArray env = qgetenv("QUARRION_NODE_MODULES");
    // An unset variable and one set to nothing both read as empty here, and neither adds a
    // candidate.
    if (!env.isEmpty())
        candidates << QString::fromLocal8Bit(env);
    // The build passes its folders as one string separated by '|'. Skipping empty parts matters:
    // an empty entry would make the test below look for /three/package.json at the file system's
    // root.
    candidates << QStringLiteral(QUARRION_NODE_MODULES).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    // A folder counts only if three's package.json is in it, so an environment folder without
    // three falls through to the next candidate.
    for (const QString &dir : candidates)
        if (QFileInfo::exists(dir + QStringLiteral("/three/package.json")))
            return dir;
    // An empty result means three was not found; initTestCase turns it into a skip.
    return QString();
}

// A position rounded to 1e-4, so that the tool's six printed decimals and
// the reader's floats name the same point.
using Point = std::tuple<qint64, qint64, qint64>;
// Integers compare exactly and can serve as keys of a set or map, which the position checks rely
// on. A printed 0.100000 and the float nearest to 0.1 both become 1000.
Point point(double x, double y, double z)
{
    return {std::llround(x * 1e4), std::llround(y * 1e4), std::llround(z * 1e4)};
}

using Weights = std::map<QString, double>;  // bone name -> weight, zero weights left out

// One mesh as quarrion-cli print decodes it.
struct Decoded {
    // Stays -1 until decode has read a count, so an unfilled value cannot equal a real triangle
    // count.
    int triangles = -1;
    std::vector<Point> positions;
    std::vector<Weights> weights;  // empty for a mesh without skin
};

// Reads one row of numbers per non-empty output line, taking what follows the first colon. A line
// such as "3: 0.75 0.25 -> 1" gives {0.75, 0.25}. Text that is no number becomes 0.
std::vector<std::vector<double>> printedRows(const QString &out)
{
    std::vector<std::vector<double>> rows;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString values = line.section(QLatin1Char(':'), 1);
        values = values.section(QStringLiteral("->"), 0, 0);  // weights print their sum after "->"
        std::vector<double> row;
        for (const QString &v : values.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            row.push_back(v.toDouble());
        // The row is kept even if it is empty, because decode uses the row number as the vertex
        // number.
        rows.push_back(row);
    }
    return rows;
}

// `bones` names the bone nodes by index, as the list's bone node list does.
bool decode(const QString &plc, int mesh, const QStringList &bones, Decoded *decoded, QString *failure)
{
    // The list ends in --attribute, so each call below has only to append the attribute's name.
    const QStringList base{QStringLiteral("print"), plc, QStringLiteral("--mesh"), QString::number(mesh),
                           QStringLiteral("--attribute")};
    const Run positions = cli(base + QStringList{QStringLiteral("positions")});
    const Run polygons = cli(base + QStringList{QStringLiteral("polygon-indices")});
    // The polygon count is taken from the error stream, because standard output carries the rows
    // themselves.
    const QRegularExpressionMatch decodedLine =
        QRegularExpression(QStringLiteral("(\\d+) polygons decoded")).match(polygons.err);
    // A missing count line is a failure even when both runs exit with 0; without it there would be
    // no number to compare with three.js.
    if (positions.exitCode != 0 || polygons.exitCode != 0 || !decodedLine.hasMatch()) {
        *failure = QStringLiteral("print failed: ") + positions.err + polygons.err;
        return false;
    }
    decoded->triangles = decodedLine.captured(1).toInt();
    // at() throws on a row with fewer than three values, where operator[] would read past its end.
    for (const std::vector<double> &row : printedRows(positions.out))
        decoded->positions.push_back(point(row.at(0), row.at(1), row.at(2)));

    const Run weights = cli(base + QStringList{QStringLiteral("blend-weights")});
    // A print that does not succeed here leaves the weights empty and still returns true. The
    // caller takes empty weights to mean that three.js must report the mesh as not skinned.
    if (weights.exitCode != 0)
        return true;  // no skin
    const Run indices = cli(base + QStringList{QStringLiteral("blend-indices")});
    const std::vector<std::vector<double>> w = printedRows(weights.out), b = printedRows(indices.out);
    // The loop below uses one vertex number for positions, weights and bone indices alike, so all
    // three must have the same length.
    if (indices.exitCode != 0 || w.size() != decoded->positions.size() || b.size() != w.size()) {
        *failure = QStringLiteral("blend records do not match the vertices: ") + weights.err + indices.err;
        return false;
    }
    for (size_t v = 0; v < w.size(); ++v) {
        Weights byBone;
        // Weight k belongs to bone index k of the same row; if one row is shorter, the surplus of
        // the other is ignored.
        for (size_t k = 0; k < w[v].size() && k < b[v].size(); ++k) {
            const int bone = int(b[v][k]);
            // Zero weights are dropped so that the entry counts compared in sameWeights mean
            // influencing bones only. The sum covers a bone listed twice for one vertex: 0.25 and
            // 0.5 on Root become Root 0.75. Indices outside the bone list are passed over.
            if (w[v][k] != 0.0 && bone >= 0 && bone < bones.size())
                byBone[bones[bone]] += w[v][k];
        }
        // Added even when no bone is left, to keep weights[v] beside positions[v].
        decoded->weights.push_back(byBone);
    }
    return true;
}

// What three.js made of one mesh of the file: all its primitives together.
struct Read {
    int triangles = 0;
    // Starts true because readWithThree combines it with && over the mesh's parts.
    bool skinned = true;
    std::set<QString> bones;
    std::vector<Point> positions;
    std::vector<Weights> weights;
    std::map<QString, QString> materialColors;  // material name -> sRGB hex
};

// Runs the node script on the file and gathers its JSON output by mesh name. On failure it sets
// the message and returns an empty map; on success the message is left untouched, so the caller
// tests the message.
std::map<QString, Read> readWithThree(const QString &file, QString *failure)
{
    const Run r = run(QStandardPaths::findExecutable(QStringLiteral("node")),
                      {QStringLiteral(QUARRION_THREE_SCRIPT), threeModules(), file});
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8());
    // The output must also parse as a JSON object: a script that exits with 0 but prints something
    // else counts as a failed load.
    if (r.exitCode != 0 || !doc.isObject()) {
        *failure = QStringLiteral("three.js could not load %1 (exit %2): %3").arg(file).arg(r.exitCode).arg(r.err);
        return {};
    }
    std::map<QString, Read> meshes;
    for (const QJsonValue &value : doc.object().value(QStringLiteral("meshes")).toArray()) {
        const QJsonObject m = value.toObject();
        // The first entry with a name creates the record and later ones add to it, so a mesh that
        // arrives in several parts has its triangles summed, its bones united and its vertices
        // appended.
        Read &read = meshes[m.value(QStringLiteral("name")).toString()];
        read.triangles += m.value(QStringLiteral("triangles")).toInt();
        // One part without skin makes the whole mesh count as not skinned.
        read.skinned = read.skinned && m.value(QStringLiteral("skinned")).toBool();
        for (const QJsonValue &bone : m.value(QStringLiteral("bones")).toArray())
            read.bones.insert(bone.toString());
        for (const QJsonValue &p : m.value(QStringLiteral("positions")).toArray()) {
            const QJsonArray xyz = p.toArray();
            read.positions.push_back(point(xyz[0].toDouble(), xyz[1].toDouble(), xyz[2].toDouble()));
        }
        const QJsonObject colors = m.value(QStringLiteral("materialColors")).toObject();
        for (auto it = colors.begin(); it != colors.end(); ++it)
            read.materialColors[it.key()] = it.value().toString();
        // Appended in the same part order as the positions, so that index v names the same vertex
        // in both vectors.
        for (const QJsonValue &w : m.value(QStringLiteral("weights")).toArray()) {
            Weights byBone;
            const QJsonObject o = w.toObject();
            // Unlike decode, nothing filters zeros here. The script's output has to omit them,
            // since a bone with weight 0 would make sameWeights see one entry too many.
            for (auto it = o.begin(); it != o.end(); ++it)
                byBone[it.key()] = it.value().toDouble();
            read.weights.push_back(byBone);
        }
    }
    return meshes;
}

// Formats weights for failure messages, with bones in name order: {Arm=0.2500, Root=0.7500}.
QString describe(const Weights &weights)
{
    QStringList parts;
    for (const auto &[bone, w] : weights)
        parts << QStringLiteral("%1=%2").arg(bone).arg(w, 0, 'f', 4);
    return QStringLiteral("{") + parts.join(QStringLiteral(", ")) + QStringLiteral("}");
}

// With equal entry counts, finding every bone of `a` in `b` proves that both name the same bones.
// The tolerance is absolute: 0.6 matches 0.6004 but not 0.602.
bool sameWeights(const Weights &a, const Weights &b)
{
    if (a.size() != b.size())
        return false;
    for (const auto &[bone, w] : a) {
        const auto other = b.find(bone);
        if (other == b.end() || std::abs(other->second - w) > 1e-3)
            return false;
    }
    return true;
}

}  // namespace

// Qt Test runs initTestCase first, and a skip there skips all the tests. Each _data function
// supplies the rows for the test whose name it extends.
class TestThreeReader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void loadsWhatWasDecoded_data();
    void loadsWhatWasDecoded();
    void materialColours_data();
    void materialColours();

private:
    QString twoMeshList();

    // Receives the generated list and the exported files, and removes them when the test object
    // goes away.
    QTemporaryDir m_dir;
    // A member rather than a local of twoMeshList, so that it lives on while the command-line tool
    // reads the list that refers to its file.
    ByteFixture m_source;
};

void TestThreeReader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty() || threeModules().isEmpty())
        QSKIP("node or the npm package three is not installed");
}

// Two skinned meshes of different sizes on the same two bones, each with its
// own weights, so that one mesh given the other's skin shows: Small, one
// triangle weighted Root 0.75 / Arm 0.25; Large, three triangles whose
// vertices cycle through Root 1, Root 0.4 / Arm 0.6, Arm 0.9 / Root 0.1.
QString TestThreeReader::twoMeshList()
{
    // The blocks must not overlap. Small has positions at 0x00 to 0x23, weights at 0x40 to 0x57
    // and bone indices at 0x60 to 0x65. Large has positions at 0x80 to 0xEB, weights at 0x100 to
    // 0x147 and indices at 0x160 to 0x171. The same offsets are passed to mesh() below.
    m_source.at(0x00).f32({0, 0, 0, 1, 0, 0, 0, 1, 0});
    m_source.at(0x40).f32({0.75f, 0.25f, 0.75f, 0.25f, 0.75f, 0.25f});
    m_source.at(0x60).u8({0, 1, 0, 1, 0, 1});
    for (int v = 0; v < 9; ++v) {
        // z grows with v, so all nine points differ and none is ambiguous in the weight
        // comparison. v / 3 is an integer division: v = 4 gives (3, 0.5, 1.4).
        m_source.at(0x80 + 12 * v).f32({float(2 + v % 3), float(v / 3) * 0.5f, 1.0f + float(v) * 0.1f});
        static const float kWeights[3][2] = {{1.0f, 0.0f}, {0.4f, 0.6f}, {0.1f, 0.9f}};
        // The third row lists the bones in reverse, so weights matched to bones by position alone
        // would show. For v = 2, bone 1 (Arm) gets 0.1 and bone 0 (Root) gets 0.9.
        static const int kBones[3][2] = {{0, 1}, {0, 1}, {1, 0}};
        m_source.at(0x100 + 8 * v).f32({kWeights[v % 3][0], kWeights[v % 3][1]});
        m_source.at(0x160 + 2 * v).u8({kBones[v % 3][0], kBones[v % 3][1]});
    }
    const QString source = m_source.writeAs(QStringLiteral("two.bin"));

    // Builds one mesh entry. The triangles are implicit, three consecutive vertices each, so the
    // index count equals the vertex count (%2 serves both) and the polygon count is a third of it:
    // 9 vertices give 3.
    const auto mesh = [](const char *name, int vertices, int positions, int weights, int indices) {
        return QStringLiteral(R"({
  "MeshName": "%1", "VertexCount": %2, "PolygonCount": %3, "DecodedIndexCount": %2,
  "IsImplicit": true, "ImplicitStorageMethod": "Triangle", "HasMaterialGroups": false,
  "HasNormal": false, "HasTexcoord": false, "HasTangent": false, "HasBinormal": false, "HasColor": false,
  "HasSkinningInfo": true, "InvertAxis": "None", "Translation": [0, 0, 0], "Rotation": [0, 0, 0], "Scaling": [1, 1, 1],
  "VertexParamSetCount": 1,
  "VertexParamSets": [{
    "VertexCount": %2, "PerVertexBoneCount": 2, "HasImplicitWeight": false, "HasBoneIndexMapping": false,
    "IsRelative": false, "IsSameStride": false, "IsSameType": false, "BoundingConstraint": false,
    "PositionRec": {"Address": %4, "Stride": 12, "DataType": "Float"},
    "BlendWeightRec": {"Address": %5, "Stride": 8, "DataType": "Float"},
    "BlendIndexRec": {"Address": %6, "Stride": 2, "DataType": "UINT8"}}]})")
            .arg(QLatin1String(name)).arg(vertices).arg(vertices / 3).arg(positions).arg(weights).arg(indices);
    };
    // This form of arg() fills all its placeholders in one pass, so a percent sign in the source
    // path or a mesh entry is not taken for another placeholder.
    const QString list = QStringLiteral(R"({
 "Document": "Quarrion Parameter List Container", "Version": 101, "Endianness": "Little",
 "SharedSource": "%1", "MaterialCount": 0, "Materials": [],
 "MeshCount": 2, "MeshParamSets": [%2, %3],
 "BoneCount": 2, "BoneNodeList": [
  {"NodeName": "Root", "NodeIndex": 0, "ParentIndex": -1, "Translation": [0, 0, 0], "Rotation": [0, 0, 0], "Scaling": [1, 1, 1]},
  {"NodeName": "Arm", "NodeIndex": 1, "ParentIndex": 0, "Translation": [1, 0, 0], "Rotation": [0, 0, 0], "Scaling": [1, 1, 1]}]})")
                             .arg(source, mesh("Small", 3, 0x00, 0x40, 0x60), mesh("Large", 9, 0x80, 0x100, 0x160));
    const QString path = m_dir.filePath(QStringLiteral("two.plc"));
    QFile file(path);
    // QVERIFY cannot be used in a function that returns a value, so a failed write is reported as
    // an empty path, which the test checks.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(list.toUtf8()) < 0)
        return QString();
    // The file is closed, and its buffer written out, when `file` goes out of scope on return,
    // before the tool opens the list.
    return path;
}

// Order matters in both lists: a name's position is the number passed to --mesh, and a bone's
// position is its node index.
void TestThreeReader::loadsWhatWasDecoded_data()
{
    QTest::addColumn<QString>("plc");  // "two" stands for the generated two-mesh list
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("names");  // per mesh, the name the file gives it
    QTest::addColumn<QStringList>("bones");  // bone node names by index
    const QString demo = QStringLiteral(QUARRION_SAMPLE_DIR "/demo.plc");
    const QStringList demoBones{"Root", "Spine", "Head"};
    // The FBX file keeps model names unique: the mesh Head beside the bone Head is Head_2 there.
    QTest::newRow("sample, FBX text") << demo << "fbx" << QStringList{"Body", "Head_2", "Plate"} << demoBones;
    QTest::newRow("sample, glb") << demo << "glb" << QStringList{"Body", "Head", "Plate"} << demoBones;
    QTest::newRow("two skinned meshes, FBX text") << "two" << "fbx" << QStringList{"Small", "Large"}
                                                 << QStringList{"Root", "Arm"};
    QTest::newRow("two skinned meshes, glb") << "two" << "glb" << QStringList{"Small", "Large"}
                                            << QStringList{"Root", "Arm"};
}

void TestThreeReader::loadsWhatWasDecoded()
{
    QFETCH(QString, plc);
    QFETCH(QString, format);
    QFETCH(QStringList, names);
    QFETCH(QStringList, bones);
    if (plc == QLatin1String("two"))
        plc = twoMeshList();
    QVERIFY(!plc.isEmpty());

    // Base name and format together give each row its own file, such as demo.glb or two.fbx, in
    // the temporary folder and not beside the sample.
    const QString out = m_dir.filePath(QFileInfo(plc).completeBaseName() + QLatin1Char('.') + format);
    const Run exported = cli({QStringLiteral("export"), plc, out, QStringLiteral("--format"), format});
    QVERIFY2(exported.exitCode == 0, qPrintable(exported.err));

    QString failure;
    const std::map<QString, Read> read = readWithThree(out, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Catches surplus meshes; a missing or renamed one is caught by the lookup in the loop.
    QCOMPARE(int(read.size()), names.size());

    for (int m = 0; m < names.size(); ++m) {
        const QString where = format + QLatin1Char(' ') + names[m];
        Decoded decoded;
        QVERIFY2(decode(plc, m, bones, &decoded, &failure), qPrintable(failure));
        const auto found = read.find(names[m]);
        QVERIFY2(found != read.end(), qPrintable(where + QStringLiteral(": not among the meshes read")));
        const Read &mesh = found->second;

        QVERIFY2(mesh.triangles == decoded.triangles,
                 qPrintable(QStringLiteral("%1: %2 triangles read, %3 decoded")
                                .arg(where).arg(mesh.triangles).arg(decoded.triangles)));
        // The reader may split or repeat vertices (FBXLoader gives every
        // corner its own); the points themselves must be the decoded ones.
        const std::set<Point> readPoints(mesh.positions.begin(), mesh.positions.end());
        // Comparing sets ignores order and repetition but works both ways: a point lost and a
        // point added both fail.
        const std::set<Point> decodedPoints(decoded.positions.begin(), decoded.positions.end());
        QVERIFY2(readPoints == decodedPoints,
                 qPrintable(QStringLiteral("%1: %2 distinct positions read, %3 decoded (%4 vertices)")
                                .arg(where).arg(readPoints.size()).arg(decodedPoints.size())
                                .arg(decoded.positions.size())));

        // Without decoded weights there is nothing further to compare, but three.js must not have
        // found a skin either.
        if (decoded.weights.empty()) {
            QVERIFY2(!mesh.skinned, qPrintable(where + QStringLiteral(": skinned without decoded weights")));
            continue;
        }
        QVERIFY2(mesh.skinned, qPrintable(where + QStringLiteral(": no skeleton")));
        // The loops below index both vectors with the same v.
        QCOMPARE(mesh.weights.size(), mesh.positions.size());
        // The skeleton holds every bone that weighs on the mesh, and only bones of the list.
        std::set<QString> weighing;
        // decode has already dropped zero weights, so only bones with real influence are gathered.
        // The skeleton may hold further bones, as long as the list knows them.
        for (const Weights &w : decoded.weights)
            for (const auto &entry : w)
                weighing.insert(entry.first);
        for (const QString &bone : weighing)
            QVERIFY2(mesh.bones.count(bone), qPrintable(where + QStringLiteral(": skeleton lacks ") + bone));
        for (const QString &bone : mesh.bones)
            QVERIFY2(bones.contains(bone), qPrintable(where + QStringLiteral(": unknown bone ") + bone));

        // Covers every vertex read, including those the comparison below passes over.
        for (size_t v = 0; v < mesh.weights.size(); ++v) {
            double sum = 0;
            for (const auto &entry : mesh.weights[v])
                sum += entry.second;
            QVERIFY2(std::abs(sum - 1.0) <= 1e-3, qPrintable(QStringLiteral("%1: vertex %2 weighs %3 in all")
                                                                 .arg(where).arg(v).arg(sum)));
        }
        // Every position whose decoded vertices all carry the same weights
        // (a cube's corner repeats per face): each vertex the reader has
        // there carries exactly those weights.
        std::map<Point, size_t> firstAt;
        // If two decoded vertices share a point but one hangs on Root and the other on Arm, the
        // position alone cannot tell which of them a read vertex came from.
        std::set<Point> ambiguous;
        for (size_t d = 0; d < decoded.positions.size(); ++d) {
            // emplace keeps the first vertex at a point; each later one there is compared with
            // that first one.
            const auto [it, fresh] = firstAt.emplace(decoded.positions[d], d);
            if (!fresh && !sameWeights(decoded.weights[it->second], decoded.weights[d]))
                ambiguous.insert(decoded.positions[d]);
        }
        // Guards against an empty pass: if every position were ambiguous, the loop would compare
        // nothing and still succeed.
        int compared = 0;
        for (size_t v = 0; v < mesh.positions.size(); ++v) {
            const auto at = firstAt.find(mesh.positions[v]);
            if (at == firstAt.end() || ambiguous.count(at->first))
                continue;
            const Weights &expected = decoded.weights[at->second];
            QVERIFY2(sameWeights(mesh.weights[v], expected),
                     qPrintable(QStringLiteral("%1: vertex %2 read %3, decoded vertex %4 %5")
                                    .arg(where).arg(v).arg(describe(mesh.weights[v])).arg(at->second)
                                    .arg(describe(expected))));
            ++compared;
        }
        QVERIFY2(compared > 0, qPrintable(where + QStringLiteral(": no vertex to compare weights on")));
    }
}

void TestThreeReader::materialColours_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("extension");
    // Both formats share the extension, so materialColours puts the format into the file name as
    // well: colours-fbx.fbx and colours-fbx-binary.fbx.
    QTest::newRow("FBX text") << "fbx" << "fbx";
    QTest::newRow("FBX binary") << "fbx-binary" << "fbx";
}

void TestThreeReader::materialColours()
{
    // Every material of the sample arrives with the colour the list gives it
    // (the mesh without material groups with the default grey).
    QFETCH(QString, format);
    QFETCH(QString, extension);
    const QString plc = QStringLiteral(QUARRION_SAMPLE_DIR "/demo.plc");
    const QString out = m_dir.filePath(QStringLiteral("colours-") + format + QLatin1Char('.') + extension);
    const Run exported = cli({QStringLiteral("export"), plc, out, QStringLiteral("--format"), format});
    QVERIFY2(exported.exitCode == 0, qPrintable(exported.err));
    QString failure;
    const std::map<QString, Read> read = readWithThree(out, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Red, green and blue from 0 to 255, by material name.
    const std::map<QString, std::array<int, 3>> expected{
        {QStringLiteral("Skin"), {230, 190, 160}}, {QStringLiteral("Cloth"), {60, 80, 160}},
        {QStringLiteral("Paint"), {200, 30, 30}}, {QStringLiteral("DefaultMaterial"), {153, 153, 153}}};
    std::set<QString> seen;
    for (const auto &[mesh, r] : read) {
        for (const auto &[material, hex] : r.materialColors) {
            const auto want = expected.find(material);
            QVERIFY2(want != expected.end(), qPrintable(mesh + QStringLiteral(": unknown material ") + material));
            bool ok = false;
            const uint rgb = hex.toUInt(&ok, 16);
            // The length is checked too, because a shorter text such as "fff" parses as a number
            // but is not six digits of colour.
            QVERIFY2(ok && hex.size() == 6, qPrintable(mesh + QStringLiteral(": colour ") + hex));
            // Splits the number into its bytes: e6bea0 gives 230, 190, 160, the colour expected of
            // Skin.
            const int got[3] = {int(rgb >> 16 & 0xff), int(rgb >> 8 & 0xff), int(rgb & 0xff)};
            // One step of difference per channel is allowed for rounding on the way through the
            // file and the reader.
            for (int k = 0; k < 3; ++k)
                QVERIFY2(std::abs(got[k] - want->second[std::size_t(k)]) <= 1,
                         qPrintable(QStringLiteral("%1 %2: #%3 read").arg(mesh, material, hex)));
            seen.insert(material);
        }
    }
    // A material used by several meshes counts once in the set, and unknown names have already
    // failed, so equal sizes mean that each expected material arrived.
    QCOMPARE(int(seen.size()), int(expected.size()));
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestThreeReader)
#include "test_three_reader.moc"
