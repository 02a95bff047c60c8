/*
 * Prints one vertex attribute or the polygon indices of the mesh being edited to the listing, and
 * dumps the decoded indices to a file. Each menu action calls print() with its attribute; print()
 * syncs the draft, picks stored sets or panel fields as the source, tests the precondition,
 * narrows the draft to a one-mesh list with context(), and has the engine run it. The dump shares
 * context() but checks the list itself before asking for a file. A successful polygon print leaves
 * its theoretical vertex count behind for the window to read.
 */
#include "app/print_actions.h"

#include "app/action_support.h"
#include "app/long_work.h"
#include "common/safe_output.h"
#include "document/panel_compose.h"
#include "extract/memory_estimate.h"
#include "extract/mesh_extractor.h"
#include "model/preferences.h"
#include "widgets/prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <climits>

PrintActions::PrintActions(LayoutDocument &document, CMeshExtractor &engine, const Preferences &preferences,
                           PrintView view, QObject *parent)
    : QObject(parent), m_doc(document), m_engine(engine), m_preferences(preferences), m_view(std::move(view))
{
    // The table's order is the order of printActions(), and so of the menu.
    static const struct {
        const char *name;
        const char *text;
        const char *shortcut;
        PrintAttribute attribute;
    } prints[] = {
        {"actionPrintPositions", QT_TRANSLATE_NOOP("MainWindow", "Positions (&P)"), "Ctrl+1", PrintAttribute::Positions},
        {"actionPrintNormals", QT_TRANSLATE_NOOP("MainWindow", "Normals (&N)"), "Ctrl+2", PrintAttribute::Normals},
        {"actionPrintTantgents", QT_TRANSLATE_NOOP("MainWindow", "Tangents (&T)"), "Ctrl+3", PrintAttribute::Tangents},
        {"actionPrintBinormals", QT_TRANSLATE_NOOP("MainWindow", "Binormals (&B)"), "Ctrl+4",
         PrintAttribute::Binormals},
        {"actionPrintTexcoords", QT_TRANSLATE_NOOP("MainWindow", "Texcoords (&X)"), "Ctrl+5",
         PrintAttribute::Texcoords},
        {"actionPrintColors", QT_TRANSLATE_NOOP("MainWindow", "Colors (&C)"), "Ctrl+6", PrintAttribute::Colors},
        {"actionPrintBlendWeights", QT_TRANSLATE_NOOP("MainWindow", "Blend Weights (&W)"), "Ctrl+7",
         PrintAttribute::BlendWeights},
        {"actionPrintBlendIndices", QT_TRANSLATE_NOOP("MainWindow", "Blend Indices (&I)"), "Ctrl+8",
         PrintAttribute::BlendIndices},
        {"actionPrintVertexIndices", QT_TRANSLATE_NOOP("MainWindow", "Polygon Vertex Indices (&V)"), "Ctrl+9",
         PrintAttribute::PolygonIndices},
    };
    for (const auto &p : prints) {
        QAction *action = makeWindowAction(this, p.name, p.text, p.shortcut);
        // The lambda holds its own copy of the attribute, as it runs long after the loop has
        // ended.
        const PrintAttribute attribute = p.attribute;
        connect(action, &QAction::triggered, this, [this, attribute] { print(attribute); });
        m_printActions.append(action);
    }
    m_dump = makeWindowAction(this, "actionDumpPolygonVertexIndices",
                              QT_TRANSLATE_NOOP("MainWindow", "Dump Polygon Vertex Indices (&D)"), "Ctrl+D");
    connect(m_dump, &QAction::triggered, this, &PrintActions::dumpPolygonVertexIndices);
}

// With fromStoredSets the draft must hold at least one vertex set, since front() is taken
// untested; print() sets the flag only when that is so.
bool PrintActions::precondition(PrintAttribute attribute, bool fromStoredSets, const PrintOptions &options)
{
    const PanelWidgetState &f = m_doc.draft().fields;
    QString missing;
    if (fromStoredSets) {
        missing = storedVertexSetPrecondition(m_doc.draft().sets.vertexSets.front(), attribute, options);
    } else {
        bool on = true;
        switch (attribute) {
        // These two have no switch in the panel and always pass.
        case PrintAttribute::Positions:
        case PrintAttribute::PolygonIndices:
            break;
        case PrintAttribute::Normals: on = f.normal.checked; break;
        case PrintAttribute::Texcoords: on = f.texcoord.checked; break;
        case PrintAttribute::Colors: on = f.color.checked; break;
        // Tangents and binormals need the row enabled as well: enabled false with checked true
        // still counts as off.
        case PrintAttribute::Tangents: on = f.tangent.enabled && f.tangent.checked; break;
        case PrintAttribute::Binormals: on = f.binormal.enabled && f.binormal.checked; break;
        // Weights and indices share the one skinning switch.
        case PrintAttribute::BlendWeights:
        case PrintAttribute::BlendIndices:
            on = f.skinning;
            break;
        }
        if (!on)
            missing = windowText("Attribute is disabled!");
    }
    if (missing.isEmpty())
        return true;
    prompter().information(m_view.window, windowText("Notification"), missing);
    return false;
}

// Returns an empty ParameterList when the restriction yields nothing, so callers get no separate
// sign of that case.
ParameterList PrintActions::context(PrintAttribute attribute, bool fromStoredSets, const PrintOptions &options) const
{
    // The draft's mesh as a one-mesh list (nothing in it can fail: the
    // material groups, the only part that can, are left out), then the
    // core's restriction to what the print reads. That also picks the
    // sources: the attribute's own file, both blend files for a blend print.
    ComposeOptions compose;
    compose.omitSkeleton = true;
    compose.omitMaterialGroups = true;
    // Polygons follow referenceFromList directly and ignore fromStoredSets, which both callers
    // pass as false for them.
    if (attribute == PrintAttribute::PolygonIndices) {
        compose.omitVertexData = true;
        compose.widgetsOnly = !m_doc.draft().fields.referenceFromList;
    } else {
        compose.omitPolygons = true;
        compose.widgetsOnly = !fromStoredSets;
    }
    const OneMeshList composed = m_doc.compose(compose);
    // Index 0 is the only mesh of the composed list.
    std::optional<ParameterList> context = printContextFromStoredMesh(composed.list, 0, attribute, options);
    return context ? std::move(*context) : ParameterList();
}

void PrintActions::print(PrintAttribute attribute)
{
    m_view.syncDraft();
    const MeshDraft &draft = m_doc.draft();
    const bool vertexPrint = attribute != PrintAttribute::PolygonIndices;
    // Reference From List with no stored vertex set falls back to the panel: fromStoredSets is
    // false, uvSet is 0 and context() composes from the widgets only.
    const bool fromStoredSets = vertexPrint && draft.fields.referenceFromList && !draft.sets.vertexSets.empty();

    PrintOptions options;
    options.uvSet = fromStoredSets ? draft.fields.currentUVChannel : 0;
    options.showUVPart = fromStoredSets;
    options.hideWeightlessIndices = m_preferences.HideWeightlessBoneIndices;
    options.showScalingDivisor = draft.fields.boundingBox;
    options.hasAlpha = draft.fields.colorAlpha;
    options.byteAddresses = m_view.byteAddresses();

    if (!precondition(attribute, fromStoredSets, options))
        return;

    // The local variable hides the method of the same name, hence this->.
    ParameterList context = this->context(attribute, fromStoredSets, options);
    // Tested before the engine starts. The listing's text is counted per vertex here; the dump,
    // which fills no listing, makes the same test without it.
    if (const QString shortfall = listMemoryShortfall(context, kListingBytesPerVertex); !shortfall.isEmpty()) {
        prompter().information(m_view.window, windowText("Error"), shortfall);
        return;
    }
    // Taken before the print and compared after it: if the number has moved, a source changed
    // while it was being read, and the result is dropped even if the engine reported success.
    const std::uint64_t generation = safeio::sourceChangeGeneration();
    PrintResult result = printInWindow(m_view.window, m_engine, context, attribute, options);
    if (safeio::sourceChangeGeneration() != generation) {
        prompter().information(m_view.window, windowText("Error"), safeio::sourceChangedText());
        return;
    }
    // Comes before the ok test, so that a cancelled print ends as a line in the digest and not as
    // an error message.
    if (result.cancelled) {
        m_view.showDigest(result.message);
        return;
    }
    if (!result.ok) {
        prompter().information(m_view.window, windowText("Error"), result.message);
        return;
    }
    // Only a polygon print updates the count; other prints leave the last one standing. The 64-bit
    // value is clamped to int, so 3000000000 becomes 2147483647 instead of a negative number.
    if (attribute == PrintAttribute::PolygonIndices)
        m_theoreticalVertexCount =
            int(std::clamp<std::int64_t>(result.theoreticalVertexCount, std::int64_t(INT_MIN), std::int64_t(INT_MAX)));
    m_view.showListing(std::move(result.listing), result.digest);
}

void PrintActions::dumpPolygonVertexIndices()
{
    m_view.syncDraft();
    const PrintOptions options;
    // The false has no effect for polygon indices; context() reads the source from the draft.
    ParameterList context = this->context(PrintAttribute::PolygonIndices, false, options);
    if (const QString shortfall = listMemoryShortfall(context); !shortfall.isEmpty()) {
        prompter().information(m_view.window, windowText("Error"), shortfall);
        return;
    }
    // Checked before the file dialog, so nobody picks a file for a list that is then refused. The
    // list moves into the result and is read from there below.
    const CheckResult checked = checkPrintList(m_engine, std::move(context), PrintAttribute::PolygonIndices, options);
    if (!checked) {
        prompter().information(m_view.window, windowText("Error"), checked.message());
        return;
    }

    // The first dialog starts in the process's current folder, later ones where the last file was
    // chosen.
    if (m_dumpFolder.isEmpty())
        m_dumpFolder = QDir::currentPath();
    const QString path = prompter().getSaveFileName(m_view.window, windowText("Dump Polygon Vertex Indices"), m_dumpFolder,
                                                    windowText("All Files (*.*)"));
    // An empty path means the dialog was cancelled; the remembered folder stays as it was.
    if (path.isEmpty())
        return;
    // Stored before writing, so the next dialog opens here even if this dump fails.
    m_dumpFolder = QFileInfo(path).absolutePath();

    QString message;
    switch (dumpCheckedList(checked.value(), path, message, listSourceFiles(checked.value().list()))) {
    case DumpOutcome::Saved:
        m_view.showDigest(message);
        break;
    case DumpOutcome::CheckFailed:
    case DumpOutcome::Corrupt:
        prompter().information(m_view.window, windowText("Error"), message);
        break;
    case DumpOutcome::WriteFailed:
        prompter().warning(m_view.window, windowText("Error"), message);
        break;
    }
}
