/*
 * Takes a parameter list through the checks and, only when they pass, decodes it into the FBX
 * sink, reporting either failure through one outcome.
 */
#include "fbx/fbx_export.h"

#include "fbx/fbx_scene_sink.h"

#include <utility>

bool exportFbxFile(const CheckedList &checked, const QString &path, const SceneOptions &options, QString *error)
{
    CompactFbxBuilder::FbxSceneSink sink(path);
    if (decodeScene(checked, options, sink))
        return true;
    // The reason is read from the sink, so it must be fetched before the sink goes out of scope.
    if (error)
        *error = sink.errorString();
    return false;
}

ExportOutcome checkAndExport(CMeshExtractor &engine, ParameterList list, const CheckOptions &checkOptions,
                             const QString &path, const SceneOptions &options, const QString &listFolder)
{
    ExportOutcome outcome;
    CheckResult checked = checkListForExport(engine, std::move(list), checkOptions);
    if (!checked) {
        outcome.Result = ExportOutcome::Stage::CheckFailed;
        outcome.Message = checked.message();
        return outcome;
    }
    checked.value().setListFolder(listFolder);
    // On success nothing is set, as Result starts out as Done.
    if (!exportFbxFile(checked.value(), path, options, &outcome.Message))
        outcome.Result = ExportOutcome::Stage::WriteFailed;
    return outcome;
}
