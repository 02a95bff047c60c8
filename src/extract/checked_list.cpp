#include "extract/checked_list.h"

#include "resolve/resolve_list.h"

#include <utility>

CheckResult CheckResult::success(CheckedList checked)
{
    CheckResult result;
    result.m_checked.emplace(std::move(checked));
    return result;
}

CheckResult CheckResult::failure(CheckFailure failure)
{
    CheckResult result;
    result.m_failure = std::move(failure);
    return result;
}

CheckStatistics engineStatistics(const CMeshExtractor &engine) { return engine.statistics(); }

CheckedList adoptCheckedState(const CMeshExtractor &engine, ParameterList list)
{
    return CheckedList(std::move(list), engineStatistics(engine));
}

namespace {

std::optional<CheckFailure> runParamChecks(CMeshExtractor &engine, ParameterList &list, const CheckOptions &options)
{
    // Expressions and mesh tables become plain numbers first: the checks and
    // the readers see ordinary meshes.
    if (std::optional<resolve::ResolveFailure> unresolved = resolve::resolveList(list)) {
        CheckFailure failure;
        failure.Location.Mesh = unresolved->Mesh;
        failure.Message = unresolved->Message;
        return failure;
    }
    engine.reset();
    engine.buildStatistics(list);
    const std::uint32_t code =
        engine.checkParams(list, options.allowFewVertices, options.allowMissingRecords, options.allowPartialTriangles);
    if (code == CheckCode::Ok)
        return std::nullopt;
    CheckFailure failure;
    failure.Code = code;
    failure.Location = engine.errorLocation();
    failure.Message = composeCheckMessage(code, failure.Location, list, options);
    return failure;
}

}  // namespace

CheckResult checkList(CMeshExtractor &engine, ParameterList list, const CheckOptions &options)
{
    if (std::optional<CheckFailure> failure = runParamChecks(engine, list, options))
        return CheckResult::failure(std::move(*failure));
    return CheckResult::success(adoptCheckedState(engine, std::move(list)));
}

CheckResult checkListForExport(CMeshExtractor &engine, ParameterList list, const CheckOptions &options)
{
    if (std::optional<CheckFailure> failure = runParamChecks(engine, list, options))
        return CheckResult::failure(std::move(*failure));
    QString message;
    if (!checkPolygonIndexRange(engine, list, message)) {
        CheckFailure failure;
        failure.Message = message;
        return CheckResult::failure(std::move(failure));
    }
    return CheckResult::success(adoptCheckedState(engine, std::move(list)));
}

CheckResult checkSkeletonList(CMeshExtractor &engine, ParameterList list)
{
    engine.reset();
    engine.buildStatistics(list);
    if (const std::uint32_t code = engine.checkBones(list)) {
        CheckFailure failure;
        failure.Code = code;
        failure.Location = engine.errorLocation();
        return CheckResult::failure(std::move(failure));
    }
    return CheckResult::success(adoptCheckedState(engine, std::move(list)));
}
