// The file types the window's Export dialogs offer: one row per export
// format, with the filter the dialog lists and the extension a name without
// one receives. The chosen filter decides the format.
#pragma once

#include "extract/scene_export.h"

#include <QString>

#include <vector>

struct ExportFileFormat {
    QString filter;  // "glTF Binary Files (*.glb)"
    QString extension;  // without the dot
    SceneFormat format;
};

// FBX text first (the default), then FBX binary, .glb and .gltf.
const std::vector<ExportFileFormat> &exportFileFormats();
// The filters joined for a file dialog.
QString exportFileFilters();
// The row of `filter`; the first row for a text no row has.
const ExportFileFormat &exportFileFormatForFilter(const QString &filter);
// `path` with "." + `extension` added when its file name has no extension.
QString withExportExtension(const QString &path, const QString &extension);
