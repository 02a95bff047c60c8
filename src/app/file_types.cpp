/*
 * Holds the table of export types and the rule that completes a file name. The save dialogs show
 * the filters from here, and the filter text that comes back is looked up in the same table to
 * find the format and extension. Names typed without an extension then pass through
 * withDefaultExtension().
 */
#include "app/file_types.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

namespace {

QString tr(const char *text) { return QCoreApplication::translate("MainWindow", text); }

}  // namespace

FileType parameterListFileType()
{
    return {tr("Parameter List Container (*.plc *.PLC)"), QStringLiteral("plc")};
}

const std::vector<ExportFileType> &exportFileTypes()
{
    // Built on the first call, so the texts keep the language in force then. The two FBX rows
    // share an extension, so their filter texts must differ for the lookup to tell them apart.
    static const std::vector<ExportFileType> types{
        {{tr("FBX Text Files (*.fbx *.FBX)"), QStringLiteral("fbx")}, SceneFormat::FbxText},
        {{tr("FBX Binary Files (*.fbx *.FBX)"), QStringLiteral("fbx")}, SceneFormat::FbxBinary},
        {{tr("glTF Binary Files (*.glb *.GLB)"), QStringLiteral("glb")}, SceneFormat::Glb},
        {{tr("glTF Files (*.gltf *.GLTF)"), QStringLiteral("gltf")}, SceneFormat::Gltf},
        {{tr("Wavefront OBJ Files (*.obj *.OBJ)"), QStringLiteral("obj")}, SceneFormat::Obj},
    };
    return types;
}

QString joinedExportFilters()
{
    QStringList filters;
    for (const ExportFileType &type : exportFileTypes())
        filters << type.type.filter;
    return filters.join(QStringLiteral(";;"));
}

const ExportFileType &exportFileTypeForFilter(const QString &filter)
{
    for (const ExportFileType &type : exportFileTypes())
        if (type.type.filter == filter)
            return type;
    return exportFileTypes().front();
}

QString withDefaultExtension(const QString &path, const QString &extension)
{
    if (path.isEmpty() || extension.isEmpty())
        return path;
    const QString name = QFileInfo(path).fileName();
    // A name of dots only, or one ending in a dot, has no usable extension
    // either; a leading dot alone (".hidden") is not an extension.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot inside the name marks an extension already there: "part.v2" stays as it is.
    if (dot > 0 && dot < name.size() - 1)
        return path;
    // "part." becomes "part.fbx" without a second dot. The test for dot > 0 also keeps out an
    // empty name, where dot and size - 1 are both -1.
    if (dot == name.size() - 1 && dot > 0)
        return path + extension;
    return path + QLatin1Char('.') + extension;
}
