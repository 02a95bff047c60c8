#include "app/export_actions.h"

#include "app/file_types.h"
#include "app/action_support.h"
#include "app/long_work.h"
#include "common/safe_output.h"
#include "scene/winding_survey.h"
#include "widgets/prompter.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// The text of a failed export: the write layer's reason, when there is one,
// on a line of its own under the message.
QString exportFailedText(const QString &reason)
{
    const QString failed = windowText("Export failed.");
    return reason.isEmpty() ? failed : failed + QLatin1Char('\n') + reason;
}

}  // namespace

ExportActions::ExportActions(LayoutDocument &document, CMeshExtractor &engine, ExportView view, QObject *parent)
    : QObject(parent), m_doc(document), m_engine(engine), m_view(std::move(view))
{
    m_export = makeWindowAction(this, "actionExport", QT_TRANSLATE_NOOP("MainWindow", "Export (&E)"), "Ctrl+E");
    m_exportFromList = makeWindowAction(this, "actionExportFromList",
                                        QT_TRANSLATE_NOOP("MainWindow", "Export from List (&L)"), "Ctrl+Shift+E");
    connect(m_export, &QAction::triggered, this, &ExportActions::exportDraft);
    connect(m_exportFromList, &QAction::triggered, this, &ExportActions::exportList);
}

QList<QAction *> ExportActions::actions() const { return {m_export, m_exportFromList}; }

QString ExportActions::write(const CheckedList &checked, const Target &target)
{
    const QString overInput = safeio::outputOverInputReason(target.path, listSourceFiles(checked.list()));
    if (!overInput.isEmpty())
        return exportFailedText(overInput);
    QString reason;
    switch (exportInWindow(m_view.window, checked, target.path, target.format, SceneOptions(), &reason)) {
    case ExportRun::Written: {
        QString done = windowText("Export done.") + QLatin1Char('\n') + QDir::toNativeSeparators(target.path);
        // Written as asked; what would show inside out is said beside it.
        for (const QString &warning : windingWarnings(surveyWinding(checked)))
            done += QLatin1Char('\n') + warning;
        return done;
    }
    case ExportRun::Cancelled: return windowText("Cancelled.");
    case ExportRun::Failed: break;
    }
    return exportFailedText(reason);
}

// The file dialog of both exports: the chosen filter decides the format, and
// a name without an extension gets the filter's.
std::optional<ExportActions::Target> ExportActions::askTarget(QString &folder)
{
    if (folder.isEmpty())
        folder = QDir::currentPath();
    // The dialog opens on the type chosen last.
    QString filter = m_filter;
    const QString path =
        prompter().getSaveFileName(m_view.window, windowText("Export"), folder, joinedExportFilters(), &filter);
    if (path.isEmpty())
        return std::nullopt;
    const ExportFileType &type = exportFileTypeForFilter(filter);
    const QString named = withDefaultExtension(path, type.type.extension);
    // The dialog asked about replacing the name it returned, not about the
    // one with the extension added.
    if (named != path && QFileInfo::exists(named) && !confirmReplaceFile(m_view.window, named))
        return std::nullopt;
    folder = QFileInfo(named).absolutePath();
    m_filter = filter;
    return Target{named, type.format};
}

void ExportActions::exportDraft()
{
    const std::optional<Target> target = askTarget(m_draftFolder);
    if (!target)
        return;
    m_view.syncDraft();
    // A polygon part that cannot be composed is reported, and the export
    // stops rather than write a file without the mesh.
    OneMeshList composed = m_doc.compose(ComposeUse::WholeMesh);
    if (!composed.meshComposed) {
        prompter().warning(m_view.window, windowText("Error"), windowText("Invalid Material Group Parameters!"));
        return;
    }
    const CheckResult checked = checkForExport(m_engine, m_doc.withDefaultUnit(std::move(composed.list)),
                                               draftCheckOptions(m_doc.draft(), false), m_doc.listFolder());
    m_view.showDigest(checked ? write(checked.value(), *target) : checked.message());
}

void ExportActions::exportList()
{
    if (m_doc.list().MeshParamSets.empty()) {
        prompter().information(m_view.window, windowText("Notification"), windowText("No mesh param in list!"));
        return;
    }
    const std::optional<Target> target = askTarget(m_listFolder);
    if (!target)
        return;
    // The checks and the decoding write derived counts into the list they
    // run on; the list the user edits stays as it is.
    const CheckResult checked =
        checkForExport(m_engine, m_doc.withDefaultUnit(m_doc.list()), CheckOptions(), m_doc.listFolder());
    m_view.showDigest(checked ? write(checked.value(), *target) : checked.message());
}
