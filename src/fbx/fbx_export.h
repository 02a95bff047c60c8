// The one export path: a checked list, decoded by decodeScene, written by the
// FBX sink.
#pragma once

#include "extract/check_param_list.h"
#include "extract/checked_list.h"
#include "scene/decode_scene.h"

#include <QString>

#include <optional>

// Writes the checked list as one FBX text file at `path`. False when the file
// cannot be written; `error` then receives why ("cannot create /x/quad.FBX:
// No such file or directory"), and an old file at `path` stays as it was.
bool exportFbxFile(const CheckedList &checked, const QString &path, const SceneOptions &options,
                   QString *error = nullptr);

struct ExportOutcome {
    enum class Stage { Done, CheckFailed, WriteFailed };
    Stage Result = Stage::Done;
    QString Message;  // the check's composed message, or the reason the write failed
    bool ok() const { return Result == Stage::Done; }
};

// What every caller that writes a file from a list runs: the parameter checks
// (with `checkOptions`), the polygon index range check, then the export.
// `listFolder` is the folder the list's texture names are relative to.
ExportOutcome checkAndExport(CMeshExtractor &engine, ParameterList list, const CheckOptions &checkOptions,
                             const QString &path, const SceneOptions &options,
                             const QString &listFolder = QString());
