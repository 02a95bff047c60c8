// Blender as a judge of every output format: the fixture scene (Body, a
// skinned quad and triangle on two materials; Prop, a placed triangle)
// written as .glb, .gltf, binary FBX and OBJ and imported by Blender in
// background mode. Each must arrive with its mesh names, its vertex and
// triangle counts, its normals on the side its winding makes the front, its
// material colours and its bones. Skipped when Blender is not installed.
#include "decoded_scene_fixture.h"
#include "real_readers.h"

#include "extract/scene_export.h"
#include "gltf/gltf_geometry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

Q_DECLARE_METATYPE(SceneFormat)

namespace {

// The mesh object of that name in the report, or an empty object.
QJsonObject meshObject(const QJsonObject &report, const QString &name)
{
    for (const QJsonValue &v : report.value(QStringLiteral("objects")).toArray()) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("type")).toString() == QStringLiteral("MESH") &&
            o.value(QStringLiteral("name")).toString() == name)
            return o;
    }
    return QJsonObject();
}

}  // namespace

class TestBlenderJudge : public QObject {
    Q_OBJECT

private slots:
    void arrivesAsWritten_data();
    void arrivesAsWritten();
};

void TestBlenderJudge::arrivesAsWritten_data()
{
    QTest::addColumn<SceneFormat>("format");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("bodyVertices");  // what Blender makes of Body's five
    QTest::addColumn<int>("bones");
    QTest::addColumn<bool>("linearColours");  // the file holds linear colours
    // glTF: one mesh of its two primitives, each with its own vertices (the
    // quad's four, the triangle's three). FBX and OBJ share the vertices.
    QTest::newRow("glb") << SceneFormat::Glb << QStringLiteral("scene.glb") << 7 << 2 << true;
    QTest::newRow("gltf") << SceneFormat::Gltf << QStringLiteral("scene.gltf") << 7 << 2 << true;
    QTest::newRow("fbx binary") << SceneFormat::FbxBinary << QStringLiteral("scene.fbx") << 5 << 2 << false;
    QTest::newRow("obj") << SceneFormat::Obj << QStringLiteral("scene.obj") << 5 << 0 << false;
}

void TestBlenderJudge::arrivesAsWritten()
{
    QFETCH(SceneFormat, format);
    QFETCH(QString, file);
    QFETCH(int, bodyVertices);
    QFETCH(int, bones);
    QFETCH(bool, linearColours);
    if (QStandardPaths::findExecutable(QStringLiteral("blender")).isEmpty())
        QSKIP("blender is not installed");

    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    const Scene::SceneInfo info = scenetest::sceneInfo(QString(), QString(), format != SceneFormat::Obj);
    const std::unique_ptr<SceneSink> sink = makeSceneSink(format, path);
    QVERIFY(sink);
    QVERIFY2(scenetest::runSink(*sink, info, {scenetest::bodyMesh(format != SceneFormat::Obj), scenetest::propMesh()}),
             qPrintable(sink->errorString()));

    QString failure;
    const std::optional<QJsonObject> report = readers::blenderReport(path, &failure);
    QVERIFY2(report, qPrintable(failure));
    const QByteArray shown = QJsonDocument(*report).toJson(QJsonDocument::Compact);

    // The meshes by their list names, with their sizes, facing out.
    struct Expected {
        const char *name;
        int vertices;
        int triangles;
    };
    for (const Expected &e : {Expected{"Body", bodyVertices, 3}, Expected{"Prop", 3, 1}}) {
        const QJsonObject mesh = meshObject(*report, QString::fromLatin1(e.name));
        QVERIFY2(!mesh.isEmpty(), shown.constData());
        QCOMPARE(mesh.value(QStringLiteral("vertices")).toInt(), e.vertices);
        QCOMPARE(mesh.value(QStringLiteral("triangles")).toInt(), e.triangles);
        QCOMPARE(mesh.value(QStringLiteral("oppose")).toInt(), 0);
        QCOMPARE(mesh.value(QStringLiteral("agree")).toInt(), mesh.value(QStringLiteral("polygons")).toInt());
    }
    QCOMPARE(report->value(QStringLiteral("bones")).toInt(), bones);

    // The colours as the list gives them (sRGB) in a glTF file, which holds
    // them linear; FBX and OBJ hold the list's values as they are, which
    // Blender takes for linear ones.
    const QJsonObject materials = report->value(QStringLiteral("materials")).toObject();
    for (const Scene::Material &m : info.Materials) {
        const QJsonArray colour = materials.value(m.Name).toArray();
        QVERIFY2(colour.size() == 3, shown.constData());
        for (int c = 0; c < 3; ++c) {
            const double listed = m.Color[static_cast<std::size_t>(c)];
            const double expected = linearColours ? Gltf::linearFromSrgb(listed) : listed;
            QVERIFY2(std::fabs(colour[c].toDouble() - expected) < 1e-3,
                     qPrintable(QStringLiteral("%1 %2: %3, expected %4")
                                    .arg(m.Name)
                                    .arg(c)
                                    .arg(colour[c].toDouble())
                                    .arg(expected)));
        }
    }
    qInfo("%s", shown.constData());
}

QTEST_GUILESS_MAIN(TestBlenderJudge)
#include "test_blender_judge.moc"
