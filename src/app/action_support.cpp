/*
 * Gates an export: a memory shortfall refuses the list before the engine is handed it, and a list
 * that passes the check then gets its folder.
 */
#include "app/action_support.h"

#include "extract/memory_estimate.h"

CheckResult checkForExport(CMeshExtractor &engine, ParameterList list, const CheckOptions &options,
                           const QString &listFolder)
{
    // This must come first, since the list is moved away below.
    if (QString shortfall = listMemoryShortfall(list); !shortfall.isEmpty()) {
        return CheckResult::failure(ExtractError::text(ErrorKind::Refused, std::move(shortfall)));
    }
    CheckResult checked = checkListForExport(engine, std::move(list), options);
    if (checked)
        checked.value().setListFolder(listFolder);
    return checked;
}
