// The dialogs the main window keeps for its lists: the material groups
// dialog behind "Manage Parameters" and the bone nodes dialog behind "Manage
// List" (the material dialog is run for ListActions, mainwindow_lists.cpp).
//
// The material groups dialog and the bone nodes dialog live with the window:
// each is created on first need and kept. The material groups dialog is
// replaced when a polygon set with groups is loaded and discarded when the
// polygon part is reset; the bone nodes dialog is relinked whenever the
// list's skeleton is replaced (a parameter list opened, bones generated).
#include "app/mainwindow.h"

#include "widgets/prompter.h"
#include "dialogs/dlg_bone_nodes.h"
#include "dialogs/dlg_material_groups.h"
#include "ui_mainwindow.h"

// ---- material names ---------------------------------------------------------------

void MainWindow::syncMaterialNames()
{
    m_materialNames.clear();
    for (int i = 0; i < ui->comboBoxMaterialList->count(); ++i)
        m_materialNames.append(ui->comboBoxMaterialList->itemText(i));
    // The entries of an existing material groups dialog show the names.
    if (m_materialGroupsDialog)
        m_materialGroupsDialog->setMaterialNames(m_materialNames);
}

// ---- material groups ------------------------------------------------------------------

void MainWindow::showMaterialGroupType(int kind)
{
    ui->comboBoxMaterialGroupInfoType->clear();
    if (kind == DlgMaterialGroups::kByRanges)
        ui->comboBoxMaterialGroupInfoType->addItem(tr("ByRange"));
    else if (kind == DlgMaterialGroups::kByIndex)
        ui->comboBoxMaterialGroupInfoType->addItem(tr("ByIndex"));
    if (ui->comboBoxMaterialGroupInfoType->count() > 0)
        ui->comboBoxMaterialGroupInfoType->setCurrentIndex(0);
}

void MainWindow::on_toolButtonMaterialGroupInfo_clicked()
{
    if (m_doc->list().Materials.empty()) {
        prompter().information(this, tr("Warning"), tr("No material in list!"));
        return;
    }
    if (!m_materialGroupsDialog)
        m_materialGroupsDialog = std::make_unique<DlgMaterialGroups>(this);
    m_materialGroupsDialog->setMaterialNames(m_materialNames);
    // OK commits what the dialog shows; Cancel, Escape and the close button
    // bring back what was committed, so a rejected run leaves the panel's
    // group type as it was.
    if (m_materialGroupsDialog->exec() != QDialog::Accepted)
        return;
    showMaterialGroupType(m_materialGroupsDialog->materialGroupKind());
}

void MainWindow::loadMaterialGroupsFrom(const PolygonParamSet &set)
{
    ui->groupBoxMaterialGroups->setChecked(true);
    // A fresh dialog: nothing of the previous set's groups survives.
    m_materialGroupsDialog = std::make_unique<DlgMaterialGroups>(this);
    m_materialGroupsDialog->setMaterialNames(m_materialNames);
    if (m_materialGroupsDialog->loadFrom(set))
        showMaterialGroupType(m_materialGroupsDialog->materialGroupKind());
    else
        showMaterialGroupType(DlgMaterialGroups::kNoGroups);
}

// ---- skeleton -------------------------------------------------------------------------

bool MainWindow::boneDialogHoldsSkeleton() const
{
    return m_boneNodesDialog && m_boneNodesDialog->hasBoneList();
}

void MainWindow::resetBoneDialog(bool deleteBones)
{
    if (!m_boneNodesDialog) {
        m_boneNodesDialog = std::make_unique<DlgBoneNodes>(this);
        // The skeleton list shows the names the dialog shows.
        connect(m_boneNodesDialog.get(), &DlgBoneNodes::skeletonNamesChanged, this, [this](const QStringList &names) {
            ui->comboBoxSkeleton->clear();
            ui->comboBoxSkeleton->addItems(names);
        });
    }
    // Unlinks the list and empties the dialog and comboBoxSkeleton.
    m_boneNodesDialog->clearBones(deleteBones);
    if (deleteBones) {
        // Bones the dialog did not hold go too: the list is empty afterwards.
        if (!m_doc->list().BoneNodeList.empty())
            m_doc->setBones({});
        ui->comboBoxSkeleton->clear();
    }
}

void MainWindow::showBonesInDialog()
{
    resetBoneDialog(false);
    ui->comboBoxSkeleton->clear();
    // Links the list's bones and fills the tree and comboBoxSkeleton; a list
    // without bones leaves the dialog unlinked.
    m_boneNodesDialog->setBoneList(&m_doc->bonesEditedInPlace());
}

void MainWindow::on_pushButtonSkeletonManage_clicked()
{
    if (!boneDialogHoldsSkeleton()) {
        prompter().information(this, tr("Info"), tr("No skeleton in list!"));
        return;
    }
    const std::vector<std::optional<BoneNode>> before = m_doc->list().BoneNodeList;
    m_boneNodesDialog->exec();
    // Edits applied with Apply stay even when the dialog is cancelled.
    if (m_boneNodesDialog->isModified() && m_doc->list().BoneNodeList != before)
        m_doc->editList([](ParameterList &) {});
}
