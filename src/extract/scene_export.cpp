/*
 * Ties each export format to its name, its extension and the sink that writes it, and runs a
 * checked list through that sink. The name lookups share one table, so a format's spelling is kept
 * in one place. An export gathers the files it will read, refuses an output path that clashes with
 * them, makes sure a source snapshot is current, then builds the sink and hands it to decodeScene.
 * Failure comes back as false, with the reason in the optional error string.
 */
#include "extract/scene_export.h"

#include "fbx/ascii_fbx_builder.h"
#include "fbx/binary_fbx_builder.h"
#include "fbx/fbx_scene_sink.h"
#include "gltf/gltf_scene_sink.h"
#include "obj/obj_scene_sink.h"
#include "common/safe_output.h"
#include "common/source_snapshot.h"
#include "model/texture_names.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <optional>

namespace {

struct FormatName {
    SceneFormat format;
    const char *name;
};

// The order here is the order sceneFormatNames() returns.
constexpr FormatName kNames[] = {
    {SceneFormat::FbxText, "fbx"},
    {SceneFormat::FbxBinary, "fbx-binary"},
    {SceneFormat::Glb, "glb"},
    {SceneFormat::Gltf, "gltf"},
    {SceneFormat::Obj, "obj"},
};

}  // namespace

// A value with no entry in the table gives a null string.
QString sceneFormatName(SceneFormat format)
{
    for (const FormatName &entry : kNames)
        if (entry.format == format)
            return QLatin1String(entry.name);
    return QString();
}

QString sceneFormatExtension(SceneFormat format)
{
    // Every other format's name doubles as its extension, but "fbx-binary" is no file suffix, so
    // that format takes "fbx" here.
    return QLatin1Char('.') + (format == SceneFormat::FbxBinary ? QStringLiteral("fbx") : sceneFormatName(format));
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
    // The match is exact and case-sensitive: "glb" is found, "GLB" gives nullopt.
    for (const FormatName &entry : kNames)
        if (name == QLatin1String(entry.name))
            return entry.format;
    return std::nullopt;
}

SceneFormat sceneFormatForPath(const QString &path)
{
    // suffix() is the text after the last dot, so "a.b.GLB" selects Glb, while a name without a
    // dot falls through to FBX text.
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
        // The sink receives a factory, not a finished builder, because the axis system, unit code
        // and write flags are known only when the factory is called.
        return std::make_unique<FbxSceneSink>(
            path, [](const QString &file, int axisSystem, int unitCode, bool writeSkeleton, bool writeDeformers,
                     bool writeTextures) -> std::unique_ptr<CFbxBuilderBase> {
                return std::make_unique<CBinaryFbxBuilder>(file, axisSystem, unitCode, writeSkeleton, writeDeformers,
                                                           writeTextures);
            });
    case SceneFormat::Glb:
    case SceneFormat::Gltf: {
        auto sink = std::make_unique<Gltf::GltfSceneSink>(
            path, format == SceneFormat::Glb ? Gltf::Container::Binary : Gltf::Container::Text);
        sink->setInputs(inputs);
        return sink;
    }
    case SceneFormat::Obj: {
        auto sink = std::make_unique<Obj::ObjSceneSink>(path);
        sink->setInputs(inputs);
        return sink;
    }
    // Text FBX leaves the switch to share the final return, which also serves a value outside the
    // enumeration.
    case SceneFormat::FbxText:
        break;
    }
    return std::make_unique<FbxSceneSink>(path);
}

bool lengthsInMetres(SceneFormat format)
{
    // FBX states its unit (UnitScaleFactor); glTF is metres by definition,
    // and OBJ readers take it as metres.
    return format == SceneFormat::Glb || format == SceneFormat::Gltf || format == SceneFormat::Obj;
}

QStringList exportInputFiles(const CheckedList &checked)
{
    const ParameterList &list = checked.list();
    QStringList files;
    for (const QString &source : list.SourceFiles)
        if (!source.isEmpty())
            files << source;
    if (!list.SharedSource.isEmpty())
        files << list.SharedSource;
    // Both maps are optional, so the loop goes through pointers to them and skips a map that is
    // absent or has no file name.
    for (const MaterialInfo &material : list.Materials)
        for (const std::optional<TextureMapInfo> *map : {&material.DiffuseMap, &material.NormalMap})
            if (*map && !(*map)->FileName.isEmpty())
                files << resolvedTexturePath((*map)->FileName, checked.listFolder());
    // Sets and materials often share a file; the first mention is kept, so the order stays that of
    // the list.
    files.removeDuplicates();
    return files;
}

bool exportSceneFile(const CheckedList &checked, const QString &path, SceneFormat format,
                     const SceneOptions &options, QString *error, const QStringList &inputs)
{
    // The check comes before the sink exists, so a clash ends the export before any output is
    // begun. An empty reason means no clash.
    const QStringList allInputs = inputs + exportInputFiles(checked);
    const QString overInput = safeio::outputOverInputReason(path, allInputs);
    if (!overInput.isEmpty()) {
        if (error)
            *error = overInput;
        return false;
    }
    // One snapshot of the sources for the whole export (the caller's, when
    // it runs the export as part of a larger job).
    safeio::SourceSnapshot ownSnapshot;
    // Declared after ownSnapshot, so the scope is destroyed before the snapshot it refers to. It
    // stays empty when the caller already has a snapshot current.
    std::optional<safeio::SourceSnapshotScope> scope;
    if (!safeio::currentSourceSnapshot())
        scope.emplace(ownSnapshot);
    safeio::SourceSnapshot &snapshot = *safeio::currentSourceSnapshot();

    const std::unique_ptr<SceneSink> sink = makeSceneSink(format, path, allInputs);
    SceneOptions formatOptions = options;
    // Set from the format whatever the caller passed; the copy keeps the caller's options
    // unchanged.
    formatOptions.LengthsInMetres = lengthsInMetres(format);
    QString decodeError;
    if (decodeScene(checked, formatOptions, *sink, &decodeError))
        return true;
    if (error) {
        // A changed source outranks the decoder's own message, which may be just a consequence of
        // the change. Otherwise the decoder's message comes first, and the sink's is used when the
        // decoder gave none.
        if (snapshot.changed())
            *error = QCoreApplication::translate("SafeOutput", "cannot write %1: %2").arg(path, safeio::sourceChangedText());
        else
            *error = decodeError.isEmpty() ? sink->errorString() : decodeError;
    }
    return false;
}
