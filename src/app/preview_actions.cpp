/*
 * Writes the draft, the whole list or the bones alone to the preview file and starts the viewer on
 * it. previewDraft() takes the long path: it syncs the draft, reduces the choice to a
 * PreviewNeeds, lets available() refuse what is missing, and then steers composing, checking,
 * scene options and viewer arguments by those same needs. previewList() and previewSkeleton() skip
 * the sync and the choice and read the document's list as it stands. In each case the viewer
 * starts only after the export has reported success.
 */
#include "app/preview_actions.h"

#include "app/action_support.h"
#include "app/long_work.h"
#include "extract/mesh_extractor.h"
#include "model/preferences.h"
#include "widgets/prompter.h"

#include <QAction>

#include <algorithm>

namespace {

// What a preview choice shows. Tangent and binormal layers are named after
// the first UV set, so they need texture coordinates too.
struct PreviewNeeds {
    bool layout = false;  // the flat texture layout
    bool normal = false;
    bool texcoord = false;
    bool tangent = false;
    bool binormal = false;
    bool color = false;

    // Whether the preview shows a role with a check box of its own.
    bool shows(AttributeRole role) const
    {
        switch (role) {
        case AttributeRole::Normal: return normal;
        case AttributeRole::Texcoord: return texcoord;
        case AttributeRole::Tangent: return tangent;
        case AttributeRole::Binormal: return binormal;
        case AttributeRole::Color: return color;
        default: return false;
        }
    }
};

// Texcoords gives layout and texcoord; PositionsTexcoords gives texcoord alone; Tbn gives normal,
// tangent and binormal, and through the last two texcoord as well.
PreviewNeeds needsOf(const PreviewChoice &c)
{
    using A = PreviewChoice;
    PreviewNeeds n;
    n.layout = c.attributes == A::Texcoords;
    // Decided by exclusion: a new item in Attributes shows normals unless it is added to this
    // line.
    n.normal = c.attributes != A::Positions && c.attributes != A::Texcoords && c.attributes != A::PositionsTexcoords;
    n.tangent = c.attributes == A::NormalsTangents || c.attributes == A::Tbn;
    n.binormal = c.attributes == A::NormalsBinormals || c.attributes == A::Tbn;
    // Has to come after tangent and binormal, whose results it reads.
    n.texcoord = c.attributes == A::Texcoords || c.attributes == A::PositionsTexcoords || n.tangent || n.binormal;
    n.color = !c.pointCloud && c.colors;
    return n;
}

// Slots may be empty, so the vector's size says nothing: three empty slots hold no bone, just like
// an empty vector.
bool holdsBone(const std::vector<std::optional<BoneNode>> &bones)
{
    return std::any_of(bones.begin(), bones.end(), [](const std::optional<BoneNode> &b) { return b.has_value(); });
}

}  // namespace

// The document, the engine and the preferences are kept as references and must outlive this
// object. The callables in the view are called without a test, so each one needed must be set.
PreviewActions::PreviewActions(LayoutDocument &document, CMeshExtractor &engine, const Preferences &preferences,
                               PreviewView view, QObject *parent)
    : QObject(parent), m_doc(document), m_engine(engine), m_preferences(preferences), m_view(std::move(view))
{
    m_preview = makeWindowAction(this, "actionPreview", QT_TRANSLATE_NOOP("MainWindow", "Preview (&W)"), "F5");
    m_previewAll = makeWindowAction(this, "actionPreviewAll",
                                    QT_TRANSLATE_NOOP("MainWindow", "Preview All in List (&V)"), "Shift+F5");
    m_previewSkeleton = makeWindowAction(this, "actionPreviewSkeleton",
                                         QT_TRANSLATE_NOOP("MainWindow", "Preview Skeleton (&S)"), "Ctrl+F5");
    connect(m_preview, &QAction::triggered, this, &PreviewActions::previewDraft);
    connect(m_previewAll, &QAction::triggered, this, &PreviewActions::previewList);
    connect(m_previewSkeleton, &QAction::triggered, this, &PreviewActions::previewSkeleton);
}

// Walks the role table and reports the first missing attribute only, so the user gets one message
// per attempt.
bool PreviewActions::available(bool fromList, const PreviewChoice &choice)
{
    const PreviewNeeds n = needsOf(choice);
    const MeshDraft &draft = m_doc.draft();
    QString missing;
    // The roles with a check box of their own, in the role table's order.
    for (const AttributeRoleInfo &role : attributeRoles()) {
        bool VertexSetAttributes::*flag = attributeFlagOf(role.Role);
        // Passes over roles without a check box, roles the choice does not show, and everything
        // after the first miss.
        if (!flag || !n.shows(role.Role) || !missing.isEmpty())
            continue;
        // With Reference From List on but no stored vertex set, the panel's rows are tested
        // instead, which also keeps front() off an empty vector.
        if (fromList && !draft.sets.vertexSets.empty()) {
            // Every stored set carries the same attributes as the first.
            if (!(attributesOf(draft.sets.vertexSets.front()).*flag))
                missing = windowText("No %1 attribute in parameter set!").arg(windowText(role.CheckWord));
        } else {
            // A row whose role needs others counts only while its box is enabled.
            const PanelRow &row = draft.fields.*panelRowOf(role.Role);
            // With FlagNeeds at 0 the tick alone decides; otherwise a row that is ticked but not
            // enabled is reported as disabled.
            if (!(row.checked && (role.FlagNeeds == 0 || row.enabled)))
                missing = windowText("%1 is disabled!").arg(windowText(role.PanelName));
        }
    }
    if (missing.isEmpty())
        return true;
    prompter().information(m_view.window, windowText("Notification"), missing);
    return false;
}

void PreviewActions::previewDraft()
{
    // Must run before the draft is read below, or the preview would show the panel's values from
    // before the last sync.
    m_view.syncDraft();
    const PreviewChoice choice = m_view.choice();
    const PreviewNeeds needs = needsOf(choice);
    const bool fromList = m_doc.draft().fields.referenceFromList;
    if (!available(fromList, choice))
        return;

    // The one-mesh list: only what the choice shows, one UV channel.
    ComposeOptions compose;
    compose.omitSkeleton = true;
    compose.omitPolygons = choice.pointCloud;
    // Vertex colours leave the material groups out too, even where polygons are kept.
    compose.omitMaterialGroups = choice.pointCloud || choice.colors;
    compose.omitPositions = needs.layout;
    // Uses the same needs as available(), so what was tested is what gets composed. Blend weights
    // and indices are set by hand below, whatever the choice.
    for (const AttributeRoleInfo &role : attributeRoles())
        if (attributeFlagOf(role.Role))
            compose.*omitOptionOf(role.Role) = !needs.shows(role.Role);
    compose.omitBlendWeights = true;
    compose.omitBlendIndices = true;
    compose.oneUVChannel = true;
    compose.widgetsOnly = !fromList;
    OneMeshList composed = m_doc.compose(compose);
    if (!composed.meshComposed) {
        prompter().warning(m_view.window, windowText("Error"), windowText("Invalid Material Group Parameters!"));
        return;
    }

    // Takes the same !fromList as widgetsOnly above, so the check options and the composed list
    // refer to the same source.
    CheckOptions options = draftCheckOptions(m_doc.draft(), !fromList);
    // Goes with omitPositions: the flat layout's list lacks its position records on purpose, and
    // the check must not refuse it for that.
    options.allowMissingRecords = needs.layout;
    // A point cloud is composed without polygons, so an incomplete triangle is no reason to refuse
    // it.
    options.allowPartialTriangles = choice.pointCloud;
    const CheckResult checked =
        checkForExport(m_engine, m_doc.withDefaultUnit(std::move(composed.list)), options, m_doc.listFolder());
    if (!checked) {
        prompter().warning(m_view.window, windowText("Error"), checked.message());
        return;
    }

    SceneOptions scene;
    scene.UVLayout = needs.layout;
    scene.WithSkin = false;
    if (exportInWindow(m_view.window, checked.value(), m_view.previewFile(), SceneFormat::FbxText, scene) !=
        ExportRun::Written)
        return;
    // Normals, tangents and binormals with colours give -dn -dt -db -vc; positions as a point
    // cloud give -pc -fn. One of -dn and -fn is always passed.
    QStringList arguments;
    if (choice.pointCloud)
        arguments << QStringLiteral("-pc");
    arguments << (needs.normal ? QStringLiteral("-dn") : QStringLiteral("-fn"));
    if (needs.layout && needs.texcoord)
        arguments << QStringLiteral("-gf");
    if (needs.tangent)
        arguments << QStringLiteral("-dt");
    if (needs.binormal)
        arguments << QStringLiteral("-db");
    if (needs.color)
        arguments << QStringLiteral("-vc");
    m_view.launchViewer(arguments);
}

// Works on the stored list without syncing the draft, with default check and scene options, so the
// preview choice has no effect here. A failed check goes to the digest instead of a message box.
void PreviewActions::previewList()
{
    if (m_doc.list().MeshParamSets.empty()) {
        prompter().information(m_view.window, windowText("Notification"), windowText("No mesh param in list!"));
        return;
    }
    const CheckResult checked =
        checkForExport(m_engine, m_doc.withDefaultUnit(m_doc.list()), CheckOptions(), m_doc.listFolder());
    if (!checked) {
        m_view.showDigest(checked.message());
        return;
    }
    if (exportInWindow(m_view.window, checked.value(), m_view.previewFile(), SceneFormat::FbxText, SceneOptions()) ==
        ExportRun::Written)
        m_view.launchViewer(QStringList());
}

void PreviewActions::previewSkeleton()
{
    if (!holdsBone(m_doc.list().BoneNodeList)) {
        prompter().information(m_view.window, windowText("Notification"), windowText("No bones in list!"));
        return;
    }
    // A fresh list with nothing but the bones copied in, so faulty mesh parameters in the document
    // cannot stop a skeleton preview.
    ParameterList skeleton;
    skeleton.BoneNodeList = m_doc.list().BoneNodeList;
    const CheckResult checked = checkSkeletonList(m_engine, std::move(skeleton));
    if (!checked)
        m_view.showDigest(windowText("Invalid skeleton parameters!"));
    else if (m_engine.exportFbx(checked.value(), m_view.previewFile(), false, false))
        m_view.launchViewer(m_preferences.DisplayBoneNodeNames ? QStringList{QStringLiteral("-nn")} : QStringList());
    else
        m_view.showDigest(windowText("Failed to export FBX!"));
}
