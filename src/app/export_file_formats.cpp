/*
 * Holds one table of export formats that drives the file dialog: its filters are joined into the
 * dialog's text, and the filter chosen there is looked up again to find the format and extension.
 * The extension then completes a typed name that lacks one.
 */
#include "app/export_file_formats.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

namespace {

QString tr(const char *text) { return QCoreApplication::translate("MainWindow", text); }

}  // namespace

const std::vector<ExportFileFormat> &exportFileFormats()
{
    // Built once, on the first call, so the texts keep the translation installed at that moment.
    // Both FBX rows share "fbx"; only the filter tells them apart.
    static const std::vector<ExportFileFormat> formats{
        {tr("FBX Text Files (*.fbx *.FBX)"), QStringLiteral("fbx"), SceneFormat::FbxText},
        {tr("FBX Binary Files (*.fbx *.FBX)"), QStringLiteral("fbx"), SceneFormat::FbxBinary},
        {tr("glTF Binary Files (*.glb)"), QStringLiteral("glb"), SceneFormat::Glb},
        {tr("glTF Files (*.gltf)"), QStringLiteral("gltf"), SceneFormat::Gltf},
    };
    return formats;
}

QString exportFileFilters()
{
    QStringList filters;
    for (const ExportFileFormat &format : exportFileFormats())
        filters << format.filter;
    return filters.join(QStringLiteral(";;"));
}

const ExportFileFormat &exportFileFormatForFilter(const QString &filter)
{
    for (const ExportFileFormat &format : exportFileFormats())
        if (format.filter == filter)
            return format;
    return exportFileFormats().front();
}

QString withExportExtension(const QString &path, const QString &extension)
{
    if (path.isEmpty() || extension.isEmpty())
        return path;
    // Only the file name is searched, so the dot in "out.v1/mesh" does not count and the result is
    // "out.v1/mesh.fbx".
    const QString name = QFileInfo(path).fileName();
    // ".hidden" has no extension; "name." gets the extension after its dot.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0 && dot < name.size() - 1)
        return path;
    if (dot > 0 && dot == name.size() - 1)
        return path + extension;
    return path + QLatin1Char('.') + extension;
}
