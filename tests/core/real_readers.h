// Outside readers as judges of written files, each skipped by its test when
// absent: the Khronos glTF validator through node, and Blender's importers.
#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

#ifndef QUARRION_NODE_MODULES
#define QUARRION_NODE_MODULES ""
#endif

namespace readers {

// The node_modules folder that holds gltf-validator: $QUARRION_NODE_MODULES,
// else the folders the build knows (bootstrap installs into one of them).
inline QString validatorModules()
{
    QStringList candidates;
    const QByteArray env = qgetenv("QUARRION_NODE_MODULES");
    if (!env.isEmpty())
        candidates << QString::fromLocal8Bit(env);
    candidates << QString::fromUtf8(QUARRION_NODE_MODULES).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString &dir : candidates)
        if (QFileInfo::exists(dir + QStringLiteral("/gltf-validator/package.json")))
            return dir;
    return QString();
}

struct ValidatorReport {
    int errors = 0;
    int warnings = 0;
    QStringList messages;  // "code at pointer: message"
};

// Runs the validator on one .glb or .gltf (external resources read beside
// it). Null when node or the validator is missing or the run failed
// (`failure` says why).
inline std::optional<ValidatorReport> validateGltf(const QString &path, QString *failure)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString modules = validatorModules();
    if (node.isEmpty() || modules.isEmpty()) {
        *failure = QStringLiteral("node or gltf-validator not found");
        return std::nullopt;
    }
    static const char kScript[] = R"(
const fs = require('fs'), path = require('path');
const validator = require(path.join(process.argv[1], 'gltf-validator'));
const file = process.argv[2], dir = path.dirname(file);
validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
  uri: path.basename(file),
  maxIssues: 200,
  externalResourceFunction: (uri) => new Promise((resolve, reject) => {
    try { resolve(new Uint8Array(fs.readFileSync(path.resolve(dir, decodeURIComponent(uri))))); }
    catch (e) { reject(e.toString()); }
  }),
}).then((report) => { process.stdout.write(JSON.stringify(report.issues)); })
  .catch((e) => { process.stderr.write(String(e)); process.exit(2); });
)";
    QProcess process;
    process.start(node, {QStringLiteral("-e"), QString::fromUtf8(kScript), modules, path});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        *failure = QStringLiteral("validator run failed: ") + QString::fromUtf8(process.readAllStandardError());
        return std::nullopt;
    }
    const QJsonObject issues = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    ValidatorReport report;
    report.errors = issues.value(QStringLiteral("numErrors")).toInt(-1);
    report.warnings = issues.value(QStringLiteral("numWarnings")).toInt(-1);
    for (const QJsonValue &v : issues.value(QStringLiteral("messages")).toArray()) {
        const QJsonObject m = v.toObject();
        report.messages << QStringLiteral("%1 (severity %2) at %3: %4")
                               .arg(m.value(QStringLiteral("code")).toString())
                               .arg(m.value(QStringLiteral("severity")).toInt())
                               .arg(m.value(QStringLiteral("pointer")).toString(),
                                    m.value(QStringLiteral("message")).toString());
    }
    return report;
}

struct BlenderCounts {
    int meshes = 0;
    int vertices = 0;
    int polygons = 0;
    int bones = 0;
    int weighted = 0;  // vertices with at least one group weight above 0
    QString materials;  // names, sorted, joined by ","
};

// The Python that imports the file named after "--" into an empty Blender
// scene with each format's importer at its defaults (`result`: the
// operator's result).
inline const char *blenderImportScript()
{
    // Debian's numpy no longer has numpy.bool, which the 3.4 glTF importer uses.
    return R"(
import sys
import numpy
numpy.bool = bool
import bpy
bpy.ops.wm.read_factory_settings(use_empty=True)
path = sys.argv[sys.argv.index('--') + 1]
if path.lower().endswith(('.glb', '.gltf')):
    result = bpy.ops.import_scene.gltf(filepath=path)
elif path.lower().endswith('.obj'):
    importer = getattr(bpy.ops.wm, 'obj_import', None)
    result = importer(filepath=path) if importer else bpy.ops.import_scene.obj(filepath=path)
else:
    result = bpy.ops.import_scene.fbx(filepath=path)
)";
}

// Runs Blender on `path` with the import script and `script` after it;
// its standard output, or null (`failure` says why).
inline std::optional<QString> runBlender(const QString &path, const QString &script, QString *failure)
{
    const QString blender = QStandardPaths::findExecutable(QStringLiteral("blender"));
    if (blender.isEmpty()) {
        *failure = QStringLiteral("blender not found");
        return std::nullopt;
    }
    QProcess process;
    process.start(blender, {QStringLiteral("-b"), QStringLiteral("--factory-startup"), QStringLiteral("--python-expr"),
                            QString::fromUtf8(blenderImportScript()) + script, QStringLiteral("--"), path});
    if (!process.waitForFinished(300000)) {
        *failure = QStringLiteral("blender did not finish");
        return std::nullopt;
    }
    *failure = QString::fromUtf8(process.readAllStandardError()).right(2000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Imports one .glb/.gltf, .obj or .fbx into an empty Blender scene and
// counts what arrived. Null when Blender is absent or the import failed.
inline std::optional<BlenderCounts> blenderImport(const QString &path, QString *failure)
{
    static const char kScript[] = R"(
meshes = [o for o in bpy.data.objects if o.type == 'MESH']
bones = sum(len(o.data.bones) for o in bpy.data.objects if o.type == 'ARMATURE')
weighted = sum(1 for o in meshes for v in o.data.vertices if any(g.weight > 0 for g in v.groups))
materials = ','.join(sorted(m.name for m in bpy.data.materials))
print('COUNTS', 'FINISHED' in result, len(meshes), sum(len(o.data.vertices) for o in meshes),
      sum(len(o.data.polygons) for o in meshes), bones, weighted, materials or '-')
)";
    const std::optional<QString> run = runBlender(path, QString::fromUtf8(kScript), failure);
    if (!run)
        return std::nullopt;
    const QString &out = *run;
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QStringLiteral("COUNTS ")))
            continue;
        const QStringList f = line.trimmed().split(QLatin1Char(' '));
        if (f.size() < 8 || f[1] != QStringLiteral("True"))
            break;
        BlenderCounts counts;
        counts.meshes = f[2].toInt();
        counts.vertices = f[3].toInt();
        counts.polygons = f[4].toInt();
        counts.bones = f[5].toInt();
        counts.weighted = f[6].toInt();
        counts.materials = f[7];
        return counts;
    }
    *failure = QStringLiteral("blender import failed: ") + out.right(2000) + *failure;
    return std::nullopt;
}

// The bounding box of every imported mesh's vertices in Blender's world
// (Z up, metres at the default scene unit): low x, y, z, then high x, y, z.
inline std::optional<std::array<double, 6>> blenderBounds(const QString &path, QString *failure)
{
    static const char kScript[] = R"(
low = [float('inf')] * 3
high = [float('-inf')] * 3
for o in bpy.data.objects:
    if o.type != 'MESH':
        continue
    for v in o.data.vertices:
        w = o.matrix_world @ v.co
        for k in range(3):
            low[k] = min(low[k], w[k])
            high[k] = max(high[k], w[k])
print('BOUNDS', 'FINISHED' in result, *['%.9g' % x for x in low + high])
)";
    const std::optional<QString> run = runBlender(path, QString::fromUtf8(kScript), failure);
    if (!run)
        return std::nullopt;
    for (const QString &line : run->split(QLatin1Char('\n'))) {
        const QStringList f = line.trimmed().split(QLatin1Char(' '));
        if (f.size() != 8 || f[0] != QStringLiteral("BOUNDS") || f[1] != QStringLiteral("True"))
            continue;
        std::array<double, 6> bounds{};
        for (std::size_t k = 0; k < 6; ++k)
            bounds[k] = f[static_cast<int>(k) + 2].toDouble();
        return bounds;
    }
    *failure = QStringLiteral("blender import failed: ") + run->right(2000) + *failure;
    return std::nullopt;
}

#ifdef QUARRION_BLENDER_SCRIPT
// What Blender showed of one imported file (tests/blender/import_report.py):
// its JSON report, or null when Blender is absent (`failure` is then
// empty) or the import failed (`failure` says why).
inline std::optional<QJsonObject> blenderReport(const QString &path, QString *failure)
{
    failure->clear();
    const QString blender = QStandardPaths::findExecutable(QStringLiteral("blender"));
    if (blender.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(blender, {QStringLiteral("-b"), QStringLiteral("--factory-startup"), QStringLiteral("--python"),
                            QStringLiteral(QUARRION_BLENDER_SCRIPT), QStringLiteral("--"), path});
    if (!process.waitForFinished(300000)) {
        *failure = QStringLiteral("blender did not finish");
        return std::nullopt;
    }
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QStringLiteral("REPORT ")))
            continue;
        const QJsonObject report = QJsonDocument::fromJson(line.mid(7).toUtf8()).object();
        if (report.value(QStringLiteral("ok")).toBool())
            return report;
        break;
    }
    *failure = QStringLiteral("blender import failed: ") + out.right(2000) +
               QString::fromUtf8(process.readAllStandardError()).right(2000);
    return std::nullopt;
}
#endif

}  // namespace readers
