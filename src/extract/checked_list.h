// The result of checking a parameter list: the checked list with the
// statistics the check gathered, or the failure (an ExtractError with its
// place and composed message).
//
// Only the check functions below make a CheckedList, so everything that
// decodes a whole list (the scene decoder, the exports, the prints, the dump,
// the bone generation) takes one and cannot run on an unchecked list. The
// value owns its copy of the list and of the statistics. The checks are
// stateless: two lists checked in any order, on any threads, give what each
// gives alone.
#pragma once

#include "extract/check_param_list.h"
#include "extract/mesh_extractor.h"
#include "model/parameter_list.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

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
    friend struct CheckRun;
    CheckedList(ParameterList list, CheckStatistics statistics)
        : m_list(std::move(list)), m_statistics(std::move(statistics))
    {
    }

    ParameterList m_list;
    CheckStatistics m_statistics;
    QString m_listFolder;
};

// Either a CheckedList or the ExtractError that stopped the check.
class CheckResult {
public:
    static CheckResult success(CheckedList checked);
    static CheckResult failure(ExtractError failure);

    bool ok() const { return m_checked.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only when ok().
    const CheckedList &value() const { return *m_checked; }
    CheckedList &value() { return *m_checked; }
    const CheckedList *operator->() const { return &*m_checked; }
    // Only when !ok().
    const ExtractError &error() const { return m_failure; }
    const QString &message() const { return m_failure.Message; }

private:
    std::optional<CheckedList> m_checked;
    ExtractError m_failure;
};

// The parameter checks (resolve, statistics, checks) of `list` with the
// unit divisor its integer positions are read with. The failure carries the
// message composed with `options`' hide flags. Reads nothing but the list
// and its sources.
CheckResult checkList(ParameterList list, double unitDivisor, const CheckOptions &options = CheckOptions());

// What every caller that writes or shows whole meshes runs: the parameter
// checks, then the polygon index range check.
CheckResult checkListForExport(ParameterList list, double unitDivisor, const CheckOptions &options = CheckOptions());

// A list that holds only a skeleton: the statistics and the bone checks.
// The failure carries its place but no message (the caller owns the text).
CheckResult checkSkeletonList(ParameterList list, double unitDivisor = CheckStatistics().UnitDivisor);

// The same with the unit divisor of an engine (the only thing they take
// from it; the engine is not touched).
CheckResult checkList(const CMeshExtractor &engine, ParameterList list, const CheckOptions &options = CheckOptions());
CheckResult checkListForExport(const CMeshExtractor &engine, ParameterList list,
                               const CheckOptions &options = CheckOptions());
inline CheckResult checkSkeletonList(const CMeshExtractor &engine, ParameterList list)
{
    return checkSkeletonList(std::move(list), engine.unitDivisor());
}
