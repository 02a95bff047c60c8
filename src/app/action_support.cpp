#include "app/action_support.h"

#include "extract/memory_estimate.h"

CheckResult checkForExport(CMeshExtractor &engine, ParameterList list, const CheckOptions &options,
                           const QString &listFolder)
{
    if (QString shortfall = listMemoryShortfall(list); !shortfall.isEmpty()) {
        CheckFailure failure;
        failure.Message = std::move(shortfall);
        return CheckResult::failure(std::move(failure));
    }
    CheckResult checked = checkListForExport(engine, std::move(list), options);
    if (checked)
        checked.value().setListFolder(listFolder);
    return checked;
}
