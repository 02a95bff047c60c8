// The file types of the window's save dialogs, and what a chosen name
// becomes: the chosen filter's extension is added to a name that has none.
//
// The export types are one table: a row names its filter text (what the
// dialog lists), the extension a bare name receives and the format written.
// A new export format is one more row.
#pragma once

#include "extract/scene_export.h"

#include <QString>

#include <vector>

struct FileType {
    QString filter;     // dialog filter, for example "FBX Text Files (*.fbx *.FBX)"
    QString extension;  // without the dot, for example "fbx"
};

struct ExportFileType {
    FileType type;
    SceneFormat format;
};

// The parameter list container type.
FileType parameterListFileType();
// The export types: FBX text first (the default), then FBX binary, .glb, .gltf and OBJ.
const std::vector<ExportFileType> &exportFileTypes();
// The filters of `types`, joined for a file dialog.
QString joinedExportFilters();
// The export type whose filter is `filter`; the first one for an unknown text.
const ExportFileType &exportFileTypeForFilter(const QString &filter);

// `path` with "." + `extension` appended when its file name has no
// extension; unchanged otherwise (also an empty path).
QString withDefaultExtension(const QString &path, const QString &extension);
