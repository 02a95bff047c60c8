/*
 * Turns a parameter list into a CheckResult. The list comes in by value, is resolved and measured
 * in place, and is moved into the CheckedList once nothing has failed. CheckRun::run does the
 * steps shared by the plain and the export check; the export check adds the polygon index range
 * after it, while the skeleton check goes around it and takes only statistics and bones. The
 * engine overloads forward the engine's unit divisor.
 */
#include "extract/checked_list.h"

#include "resolve/resolve_list.h"

#include <utility>

CheckResult CheckResult::success(CheckedList checked)
{
    CheckResult result;
    result.m_checked.emplace(std::move(checked));
    return result;
}

CheckResult CheckResult::failure(ExtractError failure)
{
    // m_checked stays unset, and that alone makes ok() false, so value() has nothing to give on
    // this result.
    CheckResult result;
    result.m_failure = std::move(failure);
    return result;
}

// The one maker of checked lists.
struct CheckRun {
    static CheckResult passed(ParameterList list, CheckStatistics statistics)
    {
        // CheckedList's constructor is private; CheckRun may call it because it is a friend of
        // that class.
        return CheckResult::success(CheckedList(std::move(list), std::move(statistics)));
    }

    // Resolve, statistics and the parameter checks; the statistics on
    // success, the failure with its composed message otherwise.
    static ExtractError run(ParameterList &list, double unitDivisor, const CheckOptions &options,
                            CheckStatistics &statistics)
    {
        // Expressions and mesh tables become plain numbers first: the checks
        // and the readers see ordinary meshes.
        if (std::optional<resolve::ResolveFailure> unresolved = resolve::resolveList(list))
            return ExtractError::text(ErrorKind::Unresolved, unresolved->Message, unresolved->Mesh);
        // Has to follow resolveList, which leaves plain numbers in the list, and precede the
        // checks, which take these statistics.
        statistics = gatherStatistics(list, unitDivisor);
        ExtractError error = checkListParams(list, statistics, options);
        if (!error.ok())
            error.Message = composeErrorMessage(error, list, options);
        return error;
    }
};

CheckResult checkList(ParameterList list, double unitDivisor, const CheckOptions &options)
{
    CheckStatistics statistics;
    if (ExtractError error = CheckRun::run(list, unitDivisor, options, statistics); !error.ok())
        return CheckResult::failure(std::move(error));
    return CheckRun::passed(std::move(list), std::move(statistics));
}

CheckResult checkListForExport(ParameterList list, double unitDivisor, const CheckOptions &options)
{
    CheckStatistics statistics;
    if (ExtractError error = CheckRun::run(list, unitDivisor, options, statistics); !error.ok())
        return CheckResult::failure(std::move(error));
    // Reached only with a list that CheckRun::run has resolved and passed.
    if (ExtractError error = checkPolygonIndexRange(list); !error.ok())
        return CheckResult::failure(std::move(error));
    return CheckRun::passed(std::move(list), std::move(statistics));
}

CheckResult checkSkeletonList(ParameterList list, double unitDivisor)
{
    // The list is measured as given: neither resolveList nor checkListParams runs on this path.
    CheckStatistics statistics = gatherStatistics(list, unitDivisor);
    if (ExtractError error = checkListBones(list); !error.ok())
        return CheckResult::failure(std::move(error));
    return CheckRun::passed(std::move(list), std::move(statistics));
}

CheckResult checkList(const CMeshExtractor &engine, ParameterList list, const CheckOptions &options)
{
    return checkList(std::move(list), engine.unitDivisor(), options);
}

CheckResult checkListForExport(const CMeshExtractor &engine, ParameterList list, const CheckOptions &options)
{
    return checkListForExport(std::move(list), engine.unitDivisor(), options);
}
