#include "app/long_work.h"

#include "extract/scene_export.h"
#include "widgets/progress_runner.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Callers wrap the literal in QT_TRANSLATE_NOOP because Qt's text extraction cannot see it through
// this helper.
QString text(const char *source) { return QCoreApplication::translate("MainWindow", source); }

// What a print reads, as its progress dialog names it.
const char *printedWhat(PrintAttribute attribute)
{
    switch (attribute) {
    case PrintAttribute::Positions: return QT_TRANSLATE_NOOP("MainWindow", "Printing positions…");
    case PrintAttribute::Normals: return QT_TRANSLATE_NOOP("MainWindow", "Printing normals…");
    case PrintAttribute::Tangents: return QT_TRANSLATE_NOOP("MainWindow", "Printing tangents…");
    case PrintAttribute::Binormals: return QT_TRANSLATE_NOOP("MainWindow", "Printing binormals…");
    case PrintAttribute::Texcoords: return QT_TRANSLATE_NOOP("MainWindow", "Printing texture coordinates…");
    case PrintAttribute::Colors: return QT_TRANSLATE_NOOP("MainWindow", "Printing colours…");
    case PrintAttribute::BlendWeights: return QT_TRANSLATE_NOOP("MainWindow", "Printing blend weights…");
    case PrintAttribute::BlendIndices: return QT_TRANSLATE_NOOP("MainWindow", "Printing blend indices…");
    case PrintAttribute::PolygonIndices: return QT_TRANSLATE_NOOP("MainWindow", "Printing polygon vertex indices…");
    }
    return QT_TRANSLATE_NOOP("MainWindow", "Printing…");
}

}  // namespace

// Returns the one shared object by reference, so a changed limit holds for every later call.
LongWorkThresholds &longWorkThresholds()
{
    static LongWorkThresholds thresholds;
    return thresholds;
}

std::int64_t exportWorkItems(const ParameterList &list)
{
    std::int64_t items = 0;
    for (const MeshParamSet &mesh : list.MeshParamSets) {
        // A negative count adds zero instead of lowering the sum: 1000 vertices with sets of 3000
        // and -1 indices give 4000. The 64-bit total leaves room for many int counts.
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
    ProgressRunner::run(window, text(printedWhat(attribute)), [&](Progress &progress) {
        options.progress = &progress;
        result = runPrint(engine, context, attribute, options);
    });
    return result;
}

ExportRun exportInWindow(QWidget *window, const CheckedList &checked, const QString &path, SceneFormat format,
                         SceneOptions options, QString *error)
{
    if (exportWorkItems(checked.list()) <= longWorkThresholds().exportItems)
        return exportSceneFile(checked, path, format, options, error) ? ExportRun::Written : ExportRun::Failed;
    // The decoding reads through an engine of its own (decodeScene), so it
    // shares nothing with the window while it runs.
    ExportRun outcome = ExportRun::Failed;
    const QString label = text(QT_TRANSLATE_NOOP("MainWindow", "Exporting %1 (%2 meshes)…"))
                              .arg(QFileInfo(path).fileName())
                              .arg(checked.list().MeshParamSets.size());
    ProgressRunner::run(window, label, [&](Progress &progress) {
        options.ProgressReport = &progress;
        QString reason;
        if (exportSceneFile(checked, path, format, options, &reason))
            outcome = ExportRun::Written;
        else if (progress.isCancelled())
            outcome = ExportRun::Cancelled;
        else if (error)
            *error = reason;
    });
    return outcome;
}

ReorganizeResult reorganizeInWindow(QWidget *window, const ReorganizeParams &params,
                                    ReorganizeInterpretation interpretation)
{
    if (reorganizeWorkBytes(params) <= longWorkThresholds().reorganizeBytes)
        return reorganizeData(params, interpretation);
    ReorganizeResult result;
    ProgressRunner::run(window,
                        QCoreApplication::translate("DlgDataReorganizer", "Reorganizing %1 into %2…")
                            .arg(QFileInfo(params.DataPath).fileName(), QFileInfo(params.DataPath + QStringLiteral(".out")).fileName()),
                        [&](Progress &progress) {
                            result = reorganizeData(params, interpretation, ReorganizeLimits(), &progress);
                        });
    return result;
}
