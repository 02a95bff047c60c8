// The result of checking a parameter list: the checked list with the
// statistics the check gathered, or the failure with its code, location and
// message.
//
// Only the check functions below make a CheckedList, so everything that
// decodes a whole list (the scene decoder, the exports, the prints, the dump,
// the bone generation) takes one and cannot run on an unchecked list. The
// value owns its copy of the list and of the statistics; the engine that ran
// the check keeps no state the value depends on.
#pragma once

#include "extract/check_param_list.h"
#include "extract/mesh_extractor.h"
#include "model/parameter_list.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

struct CheckFailure {
    std::uint32_t Code = CheckCode::Ok;  // the check code; Ok for a failed polygon index range check
    ErrorLocation Location;
    QString Message;  // the composed text the window shows
};

class CheckedList {
public:
    // The list as checked, with the counts the check derived written in.
    const ParameterList &list() const { return m_list; }
    const CheckStatistics &statistics() const { return m_statistics; }
    // The folder the list's file names (textures) are relative to; empty for
    // the working folder.
    const QString &listFolder() const { return m_listFolder; }
    // The same checked list with another base folder for its file names.
    void setListFolder(const QString &folder) { m_listFolder = folder; }

private:
    friend class CheckResult;
    friend CheckedList adoptCheckedState(const CMeshExtractor &engine, ParameterList list);
    CheckedList(ParameterList list, CheckStatistics statistics)
        : m_list(std::move(list)), m_statistics(std::move(statistics))
    {
    }

    ParameterList m_list;
    CheckStatistics m_statistics;
    QString m_listFolder;
};

// Either a CheckedList or a CheckFailure.
class CheckResult {
public:
    static CheckResult success(CheckedList checked);
    static CheckResult failure(CheckFailure failure);

    bool ok() const { return m_checked.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only when ok().
    const CheckedList &value() const { return *m_checked; }
    CheckedList &value() { return *m_checked; }
    const CheckedList *operator->() const { return &*m_checked; }
    // Only when !ok().
    const CheckFailure &error() const { return m_failure; }
    const QString &message() const { return m_failure.Message; }

private:
    std::optional<CheckedList> m_checked;
    CheckFailure m_failure;
};

// The statistics the engine holds after a check run.
CheckStatistics engineStatistics(const CMeshExtractor &engine);

// The parameter checks (reset, buildStatistics, checkParams) with the
// engine's unit divisor. The failure carries the message composed with
// `options`' hide flags.
CheckResult checkList(CMeshExtractor &engine, ParameterList list, const CheckOptions &options = CheckOptions());

// What every caller that writes or shows whole meshes runs: the parameter
// checks, then the polygon index range check.
CheckResult checkListForExport(CMeshExtractor &engine, ParameterList list,
                               const CheckOptions &options = CheckOptions());

// A list that holds only a skeleton: reset, buildStatistics and checkBones.
// The failure carries the code and location but no message (the caller owns
// the text).
CheckResult checkSkeletonList(CMeshExtractor &engine, ParameterList list);
