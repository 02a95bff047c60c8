/*
 * Runs automatic bone generation from the menu action through to the document. The slot refuses a
 * list without meshes, asks before it overwrites bones, resets the dialog, tests the memory
 * estimate and only then generates nodes. The result enters the document only if no source change
 * was noticed meanwhile. The dialog is unlinked before the bones are replaced and linked again
 * afterwards, so these steps must keep their order.
 */
#include "app/skeleton_actions.h"

#include "app/action_support.h"
#include "common/safe_output.h"
#include "extract/check_param_list.h"
#include "extract/memory_estimate.h"
#include "extract/mesh_extractor.h"
#include "widgets/prompter.h"

#include <QAction>

#include <algorithm>

namespace {

// Slots may be empty, so the vector's size is no bone count: three slots with one empty give 2.
std::ptrdiff_t boneCount(const std::vector<std::optional<BoneNode>> &bones)
{
    return std::count_if(bones.begin(), bones.end(), [](const std::optional<BoneNode> &b) { return b.has_value(); });
}

}  // namespace

SkeletonActions::SkeletonActions(LayoutDocument &document, CMeshExtractor &engine, SkeletonView view, QObject *parent)
    : QObject(parent), m_doc(document), m_engine(engine), m_view(std::move(view))
{
    m_autoBones = makeWindowAction(this, "actionAutoBoneGeneration",
                                   QT_TRANSLATE_NOOP("MainWindow", "Auto Bone Generation (&G)"));
    connect(m_autoBones, &QAction::triggered, this, &SkeletonActions::generateBones);
}

void SkeletonActions::generateBones()
{
    if (m_doc.list().MeshParamSets.empty()) {
        prompter().information(m_view.window, windowText("Notification"), windowText("No mesh param in list!"));
        return;
    }
    // A list whose slots are all empty has no bones to overwrite and raises no question unless the
    // dialog holds a skeleton.
    if (m_view.dialogHoldsSkeleton() || boneCount(m_doc.list().BoneNodeList) > 0) {
        const QMessageBox::StandardButton answer = prompter().question(
            m_view.window, windowText("Warning"), windowText("A bone list already exists. Would you like to overwrite it?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
        m_view.resetDialog(true);
    } else {
        m_view.resetDialog(false);
    }

    if (const QString shortfall = listMemoryShortfall(m_doc.list()); !shortfall.isEmpty()) {
        prompter().information(m_view.window, windowText("Error"), shortfall);
        return;
    }
    // Taken before the meshes are read, so that a source change noticed during generation gives a
    // different number in the comparison below and the bones are dropped.
    const std::uint64_t generation = safeio::sourceChangeGeneration();
    BoneGeneration generated = generateBoneNodes(m_doc.list(), m_engine.unitDivisor());
    if (!generated.Bones) {
        QString text = windowText("Failed to generate bone list!");
        // A skinned mesh that does not fit its files says where.
        if (!generated.Error.ok())
            text += QLatin1Char('\n') + generated.Error.Message;
        prompter().information(m_view.window, windowText("Error"), text);
        return;
    }
    std::vector<std::optional<BoneNode>> *bones = &*generated.Bones;
    if (safeio::sourceChangeGeneration() != generation) {
        prompter().information(m_view.window, windowText("Error"), safeio::sourceChangedText());
        return;
    }
    // Counted before the move, after which the vector may no longer hold its nodes.
    const std::ptrdiff_t count = boneCount(*bones);
    m_doc.setBones(std::move(*bones));
    m_view.showBones();
    m_view.showDigest(windowText("Auto generated %1 bones.").arg(count));
}
