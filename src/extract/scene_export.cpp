#include "extract/scene_export.h"

#include "fbx/ascii_fbx_builder.h"
#include "fbx/binary_fbx_builder.h"
#include "fbx/fbx_scene_sink.h"
#include "gltf/gltf_scene_sink.h"
#include "obj/obj_scene_sink.h"

#include <QFileInfo>

namespace {

struct FormatName {
    SceneFormat format;
    const char *name;
};

constexpr FormatName kNames[] = {
    {SceneFormat::FbxText, "fbx"},
    {SceneFormat::FbxBinary, "fbx-binary"},
    {SceneFormat::Glb, "glb"},
    {SceneFormat::Gltf, "gltf"},
    {SceneFormat::Obj, "obj"},
};

}  // namespace

QString sceneFormatName(SceneFormat format)
{
    for (const FormatName &entry : kNames)
        if (entry.format == format)
            return QLatin1String(entry.name);
    return QString();
}

QStringList sceneFormatNames()
{
    QStringList names;
    for (const FormatName &entry : kNames)
        names << QLatin1String(entry.name);
    return names;
}

std::optional<SceneFormat> sceneFormatByName(const QString &name)
{
    for (const FormatName &entry : kNames)
        if (name == QLatin1String(entry.name))
            return entry.format;
    return std::nullopt;
}

SceneFormat sceneFormatForPath(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("glb"))
        return SceneFormat::Glb;
    if (suffix == QLatin1String("gltf"))
        return SceneFormat::Gltf;
    if (suffix == QLatin1String("obj"))
        return SceneFormat::Obj;
    return SceneFormat::FbxText;
}

std::unique_ptr<SceneSink> makeSceneSink(SceneFormat format, const QString &path, const QStringList &inputs)
{
    using namespace CompactFbxBuilder;
    switch (format) {
    case SceneFormat::FbxBinary:
        return std::make_unique<FbxSceneSink>(
            path, [](const QString &file, int axisSystem, int unitCode, bool writeSkeleton, bool writeDeformers,
                     bool writeTextures) -> std::unique_ptr<CFbxBuilderBase> {
                return std::make_unique<CBinaryFbxBuilder>(file, axisSystem, unitCode, writeSkeleton, writeDeformers,
                                                           writeTextures);
            });
    case SceneFormat::Glb:
        return std::make_unique<Gltf::GltfSceneSink>(path, Gltf::Container::Binary);
    case SceneFormat::Gltf:
        return std::make_unique<Gltf::GltfSceneSink>(path, Gltf::Container::Text);
    case SceneFormat::Obj: {
        auto sink = std::make_unique<Obj::ObjSceneSink>(path);
        sink->setInputs(inputs);
        return sink;
    }
    case SceneFormat::FbxText:
        break;
    }
    return std::make_unique<FbxSceneSink>(path);
}

bool exportSceneFile(const CheckedList &checked, const QString &path, SceneFormat format,
                     const SceneOptions &options, QString *error)
{
    // The list's sources, which no file of the export may replace.
    const ParameterList &list = checked.list();
    QStringList inputs{list.SharedSource};
    for (const QString &source : list.SourceFiles)
        inputs << source;
    inputs.removeAll(QString());
    const std::unique_ptr<SceneSink> sink = makeSceneSink(format, path, inputs);
    if (decodeScene(checked, options, *sink))
        return true;
    if (error)
        *error = sink->errorString();
    return false;
}
