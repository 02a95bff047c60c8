#include "app/long_work.h"

#include "widgets/progress_runner.h"

#include <algorithm>

namespace {

QString text(const char *source) { return QCoreApplication::translate("MainWindow", source); }

}  // namespace

LongWorkThresholds &longWorkThresholds()
{
    static LongWorkThresholds thresholds;
    return thresholds;
}

std::int64_t exportWorkItems(const ParameterList &list)
{
    std::int64_t items = 0;
    for (const MeshParamSet &mesh : list.MeshParamSets) {
        items += std::max(mesh.VertexCount, 0);
        for (const PolygonParamSet &set : mesh.PolygonParamSets)
            items += std::max(set.PolygonVertexIndexCount, 0);
    }
    return items;
}

PrintResult printInWindow(QWidget *window, CMeshExtractor &engine, ParameterList &context, PrintAttribute attribute,
                          PrintOptions options)
{
    if (printLineCount(context, attribute) <= longWorkThresholds().printLines)
        return runPrint(engine, context, attribute, options);
    PrintResult result;
    ProgressRunner::run(window, text(QT_TRANSLATE_NOOP("MainWindow", "Printing…")), [&](Progress &progress) {
        options.progress = &progress;
        result = runPrint(engine, context, attribute, options);
    });
    return result;
}

ExportOutcome exportInWindow(QWidget *window, CMeshExtractor &engine, const ParameterList &list, const QString &path,
                             bool uvLayout, bool withSkin)
{
    if (exportWorkItems(list) <= longWorkThresholds().exportItems)
        return engine.exportFbx(list, path, uvLayout, withSkin) ? ExportOutcome::Written : ExportOutcome::Failed;
    ExportOutcome outcome = ExportOutcome::Failed;
    ProgressRunner::run(window, text(QT_TRANSLATE_NOOP("MainWindow", "Exporting…")), [&](Progress &progress) {
        if (engine.exportFbx(list, path, uvLayout, withSkin, &progress))
            outcome = ExportOutcome::Written;
        else
            outcome = progress.isCancelled() ? ExportOutcome::Cancelled : ExportOutcome::Failed;
    });
    return outcome;
}

ReorganizeResult reorganizeInWindow(QWidget *window, const ReorganizeParams &params,
                                    ReorganizeInterpretation interpretation)
{
    if (reorganizeWorkBytes(params) <= longWorkThresholds().reorganizeBytes)
        return reorganizeData(params, interpretation);
    ReorganizeResult result;
    ProgressRunner::run(window, QCoreApplication::translate("DlgDataReorganizer", QT_TRANSLATE_NOOP("DlgDataReorganizer", "Reorganizing…")),
                        [&](Progress &progress) {
                            result = reorganizeData(params, interpretation, ReorganizeLimits(), &progress);
                        });
    return result;
}
