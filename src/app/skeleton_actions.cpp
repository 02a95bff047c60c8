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
    m_engine.reset();
    // The engine writes derived counts into the list it reads: a copy.
    ParameterList work = m_doc.list();
    m_engine.buildStatistics(work);
    const std::uint64_t generation = safeio::sourceChangeGeneration();
    std::uint32_t failedCheck = 0;
    std::optional<std::vector<std::optional<BoneNode>>> bones = m_engine.generateBones(work, &failedCheck);
    if (!bones) {
        QString text = windowText("Failed to generate bone list!");
        // A skinned mesh that does not fit its files says where.
        if (failedCheck != 0)
            text += QLatin1Char('\n') +
                    composeCheckMessage(failedCheck, m_engine.errorLocation(), m_doc.list(), CheckOptions());
        prompter().information(m_view.window, windowText("Error"), text);
        return;
    }
    if (safeio::sourceChangeGeneration() != generation) {
        prompter().information(m_view.window, windowText("Error"), safeio::sourceChangedText());
        return;
    }
    const std::ptrdiff_t count = boneCount(*bones);
    m_doc.setBones(std::move(*bones));
    m_view.showBones();
    m_view.showDigest(windowText("Auto generated %1 bones.").arg(count));
}
