// One parameter list applied to many source files: each file in place of the
// list's sources, resolved (its own counts, offsets and mesh tables), checked
// and exported to a file of its own, on every core at once.
//
// A file that fails never stops the others; each file's outcome is reported
// once, in the order the files were given. Memory does not grow with the
// number of files: each worker holds one file's export at a time, and an
// export starts only while the estimates of the exports running beside it
// leave room for it in the machine's memory (a file that does not fit even
// alone is refused with the size it needs).
#pragma once

#include "extract/scene_export.h"
#include "model/parameter_list.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class Progress;

namespace batch {

struct BatchJob {
    QString Source;  // the file read in place of the list's sources
    QString Output;  // empty for a check only
};

// The sources a list of names stands for: each file as it is, each folder's
// regular files (not its subfolders, not its .plc lists), sorted by name. Names that are neither
// are kept, so that their job reports why they cannot be read.
QStringList expandSources(const QStringList &names);

// The jobs: `folder`/<source's name without its extension>.<format's
// extension> for each source. Refused (std::nullopt with `error`) when two
// sources give one output name, before anything is written.
std::optional<std::vector<BatchJob>> planOutputs(const QStringList &sources, const QString &folder,
                                                 SceneFormat format, QString *error);

struct BatchOptions {
    SceneFormat Format = SceneFormat::FbxText;
    SceneOptions Scene;
    double UnitDivisor = 4096.0;
    QString ListPath;        // the list's file: no output may be it; textures are relative to its folder
    unsigned Threads = 0;    // 0: one per core
    Progress *Cancel = nullptr;  // cancelled: no further file starts, running exports drop their file
};

enum class Outcome { Ok, Refused, FileError, Cancelled };

struct FileResult {
    Outcome Result = Outcome::Ok;
    QString Message;  // empty when Ok
    // What a file that passed the check may still get wrong, as the check
    // of one list warns of it (meshes whose stored normals mostly oppose
    // their winding); the file is exported all the same.
    QStringList Warnings;
};

// Runs every job (a check only when its Output is empty) and calls `report`
// once per job, in job order, on the calling thread or a worker, never two
// at once.
void runBatch(const ParameterList &list, const std::vector<BatchJob> &jobs, const BatchOptions &options,
              const std::function<void(std::size_t job, const FileResult &result)> &report);

}  // namespace batch
