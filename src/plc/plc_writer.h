// Writes a parameter list container (*.plc).
//
// The text is checked before it is written: a list that the reader would not
// take back (a flag without its record, a name outside its value set, counts
// that do not add up, ...) is refused with a reason, so a written file always
// loads again. Files are written through QSaveFile: a failed write leaves the
// old file as it was.
#pragma once

#include "model/parameter_list.h"
#include "model/preferences.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace plc {

struct PlcWriteOptions {
    // Shorten absolute source names ("C:/data/a.dat", "/data/a.dat") to the
    // part after their last slash.
    bool StripSourcePaths = false;
    // Write meshes in ascending order of MeshName (ordinal, case-sensitive);
    // meshes of equal name keep their list order.
    bool SortMeshesByNames = false;
    // On: write every key (the full form). Off: leave out keys whose value is
    // the reader's default.
    bool MinimumStorage = true;
    // The folder the list is written to (empty: none). Source names inside
    // it are written relative to it, so the list and its data move together;
    // the reader resolves them against the list's folder.
    QString ListFolder;
    // The folder the list's texture names are relative to: the folder of the
    // file the list was read from or last written to (empty: not known).
    // Written to another folder, a relative texture name is rebased so that
    // it names the same file (see rebasedTextureName); without this folder,
    // or in the same folder, texture names are written as they are.
    QString TextureFolder;
};

PlcWriteOptions writeOptionsFrom(const Preferences &preferences);

// The source name as written: backslashes become slashes, and with `strip`
// an absolute name keeps only the part after its last slash.
QString writtenSourceName(const QString &name, bool strip);
// `name` relative to `folder` when it is an absolute name inside that
// folder (or one of its subfolders); any other name unchanged.
QString nameRelativeTo(const QString &name, const QString &folder);

// The file text; std::nullopt with a reason in `error` when the list cannot
// be written in a form that reads back. Texture names are rebased from
// TextureFolder to ListFolder.
std::optional<QByteArray> serializeParameterList(const ParameterList &list, const PlcWriteOptions &options,
                                                 QString *error = nullptr);

// False with a reason when the list cannot be written or the file cannot be
// created or written ("cannot write a.plc: No space left on device"), or the
// path names one of `inputs` (the files the operation read). Texture names
// are rebased from TextureFolder to the folder of `path`.
bool writeParameterList(const QString &path, const ParameterList &list, const PlcWriteOptions &options,
                        QString *error = nullptr, const QStringList &inputs = {});

}  // namespace plc
