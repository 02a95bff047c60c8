/*
 * Lets the user edit one bone at a time in a form beside a tree of all bones. fill() copies names
 * and cleaned-up parent links into m_shownNames and m_shownParents, builds the tree from them and
 * selects the first item, whose change signal runs loadNode(). Widget signals then clear
 * m_editsApplied and flag changed components, until applyEdits() writes the form back to the
 * linked record and moveItem() updates the tree. Setting widgets from code fires the same signals,
 * so loading and resetting clear the flags last.
 */
#include "dialogs/dlg_bone_nodes.h"

#include "widgets/prompter.h"
#include "ui_dlg_bone_nodes.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTreeWidgetItem>

DlgBoneNodes::DlgBoneNodes(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::DlgBoneNodes>())
{
    ui->setupUi(this);
    connect(ui->pushButtonCancel, &QPushButton::clicked, this, &DlgBoneNodes::reject);
}

DlgBoneNodes::~DlgBoneNodes() = default;

// The order is fixed: index = 3 * group + axis, with translation, rotation and scaling as groups 0
// to 2. Rotation Y is 3 * 1 + 1 = 4. loadNode(), applyEdits() and the valueChanged slots all count
// on it.
std::array<CRightClickableDoubleSpinBox *, DlgBoneNodes::kComponentCount> DlgBoneNodes::spinBoxes() const
{
    return {ui->doubleSpinBoxTranslationX, ui->doubleSpinBoxTranslationY, ui->doubleSpinBoxTranslationZ,
            ui->doubleSpinBoxRotationX,    ui->doubleSpinBoxRotationY,    ui->doubleSpinBoxRotationZ,
            ui->doubleSpinBoxScalingX,     ui->doubleSpinBoxScalingY,     ui->doubleSpinBoxScalingZ};
}

// Null without a list, for a slot out of range and for an empty slot. The pointer leads into the
// vector itself and ends with any change that moves or removes its elements.
BoneNode *DlgBoneNodes::boneAt(int slot) const
{
    if (!m_boneList || slot < 0 || slot >= int(m_boneList->size()) || !(*m_boneList)[size_t(slot)])
        return nullptr;
    return &*(*m_boneList)[size_t(slot)];
}

void DlgBoneNodes::setBoneList(BoneSlots *boneList)
{
    if (!boneList)
        return;
    // A list of nothing but empty slots is turned away too, and an earlier link then stays in
    // place.
    bool holdsBone = false;
    for (const std::optional<BoneNode> &node : *boneList)
        holdsBone = holdsBone || node.has_value();
    if (!holdsBone)
        return;
    m_boneList = boneList;
    fill();
}

void DlgBoneNodes::fill()
{
    ui->treeWidget->clear();
    m_nodeItems.clear();
    m_shownParents.clear();
    m_shownNames.clear();
    m_shownSlot = -1;

    const int n = int(m_boneList->size());
    m_nodeItems.assign(size_t(n), nullptr);
    m_shownParents.assign(size_t(n), -1);
    for (int i = 0; i < n; ++i) {
        const BoneNode *bone = boneAt(i);
        m_shownNames.append(bone ? bone->NodeName : QString());
        if (!bone)
            continue;
        m_shownParents[size_t(i)] = bone->ParentIndex;
    }

    // Links the tree cannot show become top-level items: out of range, the
    // bone itself or an empty slot...
    for (int i = 0; i < n; ++i) {
        // Only the shown copy is corrected here; the bone's own ParentIndex stays as it is until
        // the bone is applied or moved. In a list of 3, a parent of 7 is shown as -1.
        const int p = m_shownParents[size_t(i)];
        if (p < -1 || p >= n || p == i || (p >= 0 && !boneAt(p)))
            m_shownParents[size_t(i)] = -1;
    }
    // ...and, in slot order, the link that would close a cycle. A walk of n
    // steps that has not come back to i never will.
    for (int i = 0; i < n; ++i) {
        // With parents 0->1, 1->2 and 2->0, the walk from 0 goes 1, 2, 0 and cuts the link of 0.
        // The walks from 1 and 2 then end at -1, so 0 is on top, 2 below it and 1 below 2. The
        // step limit ends a walk caught in a cycle that i is not part of.
        int p = m_shownParents[size_t(i)];
        for (int steps = 0; p != -1 && p != i && steps < n; ++steps)
            p = m_shownParents[size_t(p)];
        if (p == i)
            m_shownParents[size_t(i)] = -1;
    }

    // Every item made here is handed to the tree in the next loop.
    for (int i = 0; i < n; ++i) {
        // All items are made before any is linked, because a parent may have a higher slot than
        // its child.
        if (!boneAt(i))
            continue;
        auto *item = new QTreeWidgetItem(QStringList{m_shownNames[i]});
        // The slot travels with the item; loadNode() reads it back to find the record.
        item->setData(0, Qt::UserRole, i);
        m_nodeItems[size_t(i)] = item;
    }
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem *item = m_nodeItems[size_t(i)];
        if (!item)
            continue;
        const int p = m_shownParents[size_t(i)];
        if (p == -1)
            ui->treeWidget->addTopLevelItem(item);
        else
            m_nodeItems[size_t(p)]->addChild(item);
    }
    ui->treeWidget->expandAll();

    emit skeletonNamesChanged(m_shownNames);
    {
        // Without the blocker, rebuilding the choices would run the index slot, which overwrites
        // the parent ID field and marks the form as edited. "None" takes entry 0, so slot s sits
        // at entry s + 1.
        const QSignalBlocker blocker(ui->comboBoxParentNode);
        ui->comboBoxParentNode->clear();
        ui->comboBoxParentNode->addItem(tr("None"));
        ui->comboBoxParentNode->addItems(m_shownNames);
        ui->comboBoxParentNode->setCurrentIndex(-1);
        for (int i = 0; i < n; ++i)
            if (!boneAt(i))
                setParentEntryEnabled(i, false);
    }

    // This triggers loadNode(), so the shown arrays and the parent choices must be complete by
    // now. The flags are reset after it.
    if (ui->treeWidget->topLevelItemCount() > 0)
        ui->treeWidget->setCurrentItem(ui->treeWidget->topLevelItem(0));
    m_componentChanged.fill(false);
    m_skeletonModified = false;
}

void DlgBoneNodes::setParentEntryEnabled(int slot, bool enabled)
{
    auto *model = qobject_cast<QStandardItemModel *>(ui->comboBoxParentNode->model());
    if (!model)
        return;
    QStandardItem *entry = model->item(slot + 1);
    if (!entry)
        return;
    // Without flags the entry stays in the list, which keeps the slot + 1 numbering, but cannot be
    // chosen.
    entry->setFlags(enabled ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags);
}

void DlgBoneNodes::loadNode(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const int slot = item->data(0, Qt::UserRole).toInt();
    // boneAt() checks the list as it is now, slotCount() its size at the last fill. The slot must
    // pass both, since the shown arrays are indexed below.
    const BoneNode *bone = boneAt(slot);
    if (!bone || slot >= slotCount())
        return;
    // Taken from the cleaned-up links, so a parent the tree could not show appears as "None".
    const int parent = m_shownParents[size_t(slot)];

    ui->lineEditNodeName->setText(m_shownNames[slot]);
    ui->comboBoxParentNode->setCurrentIndex(parent + 1);
    ui->lineEditNodeID->setText(QString::number(slot));
    ui->lineEditParentID->setText(QString::number(parent));
    const auto boxes = spinBoxes();
    for (int axis = 0; axis < 3; ++axis) {
        boxes[size_t(axis)]->setValue(bone->Translation[size_t(axis)]);
        boxes[size_t(3 + axis)]->setValue(bone->Rotation[size_t(axis)]);
        boxes[size_t(6 + axis)]->setValue(bone->Scaling[size_t(axis)]);
    }

    // A bone cannot be its own parent.
    if (m_shownSlot >= 0 && boneAt(m_shownSlot))
        setParentEntryEnabled(m_shownSlot, true);
    setParentEntryEnabled(slot, false);
    m_shownSlot = slot;

    // What loading put into the editors is no edit of the user's.
    m_componentChanged.fill(false);
    m_editsApplied = true;
}

void DlgBoneNodes::on_treeWidget_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *)
{
    loadNode(current);
}

// Loads the record even when the item is already current, which discards edits not yet applied.
void DlgBoneNodes::on_treeWidget_itemDoubleClicked(QTreeWidgetItem *item, int) { loadNode(item); }

// Writes the form to the bone named by the ID field and returns its slot, or -1 when there is
// nothing to write to. The record, the tree item, the parent choice and the shown arrays are
// updated together so that they keep agreeing.
int DlgBoneNodes::applyEdits()
{
    if (!ui->treeWidget->currentItem())
        return -1;
    bool slotOk = false;
    bool parentOk = false;
    const int slot = ui->lineEditNodeID->text().toInt(&slotOk);
    // The parent choice reaches this field through its index slot. With no entry selected that
    // slot writes -1 - 1 = -2, which the range check below turns away.
    int newParent = ui->lineEditParentID->text().toInt(&parentOk);
    BoneNode *bone = slotOk ? boneAt(slot) : nullptr;
    if (!bone || slot >= slotCount())
        return -1;
    // The parent field only ever holds a shown bone or -1; anything else
    // keeps the parent the tree shows.
    if (!parentOk || newParent < -1 || newParent >= slotCount() || newParent == slot ||
        (newParent >= 0 && !m_nodeItems[size_t(newParent)]))
        newParent = m_shownParents[size_t(slot)];

    const QString name = ui->lineEditNodeName->text();
    bone->NodeName = name;
    // Written even if the user left the parent alone, so a link that was shown as top level is
    // stored as -1 from here on.
    bone->ParentIndex = newParent;
    const auto boxes = spinBoxes();
    for (int c = 0; c < kComponentCount; ++c) {
        if (!m_componentChanged[size_t(c)])
            continue;
        // For c = 7 this picks Scaling, and 7 % 3 = 1 picks its Y value.
        Vec3 &target = c < 3 ? bone->Translation : c < 6 ? bone->Rotation : bone->Scaling;
        target[size_t(c % 3)] = boxes[size_t(c)]->value();
    }

    m_shownNames[slot] = name;
    m_nodeItems[size_t(slot)]->setText(0, name);
    ui->comboBoxParentNode->setItemText(slot + 1, name);
    emit skeletonNamesChanged(m_shownNames);

    // The old parent must still be in m_shownParents here; moveItem() reads the links and stores
    // the new one itself.
    if (m_shownParents[size_t(slot)] != newParent)
        moveItem(slot, newParent);

    m_componentChanged.fill(false);
    m_skeletonModified = true;
    return slot;
}

void DlgBoneNodes::moveItem(int slot, int newParent)
{
    QTreeWidgetItem *item = m_nodeItems[size_t(slot)];
    // The editors already show this bone; moving its item must not load
    // another one on the way.
    const QSignalBlocker blocker(ui->treeWidget);

    // The item has to be detached first, as Qt does not insert an item that still belongs to a
    // parent or a tree.
    if (QTreeWidgetItem *oldParent = item->parent())
        oldParent->removeChild(item);
    else
        ui->treeWidget->takeTopLevelItem(ui->treeWidget->indexOfTopLevelItem(item));

    if (newParent == -1) {
        ui->treeWidget->addTopLevelItem(item);
    } else {
        // When the new parent lies in this bone's own subtree, the child of
        // this bone on the way up goes to the top level first.
        int h = newParent;
        // With 1 under 0 and 2 under 1, moving 0 under 2 starts at 2, whose parent is 1, and goes
        // up to 1, whose parent is 0. So 1 goes to the top level, keeps 2 below it, and 0 can then
        // go under 2 without a cycle.
        for (int steps = 0; h != -1 && steps < slotCount(); ++steps) {
            if (m_shownParents[size_t(h)] == slot) {
                QTreeWidgetItem *child = m_nodeItems[size_t(h)];
                if (QTreeWidgetItem *above = child->parent())
                    above->removeChild(child);
                ui->treeWidget->addTopLevelItem(child);
                // The record follows the tree, so the freed child is stored as a top-level bone as
                // well.
                if (BoneNode *moved = boneAt(h))
                    moved->ParentIndex = -1;
                m_shownParents[size_t(h)] = -1;
                break;
            }
            h = m_shownParents[size_t(h)];
        }
        m_nodeItems[size_t(newParent)]->addChild(item);
        m_nodeItems[size_t(newParent)]->setExpanded(true);
    }
    m_shownParents[size_t(slot)] = newParent;
    item->setExpanded(true);
    ui->treeWidget->setCurrentItem(item);
    ui->treeWidget->scrollToItem(item);
}

void DlgBoneNodes::on_pushButtonApplyChange_clicked()
{
    if (m_editsApplied)
        return;
    const int slot = applyEdits();
    if (slot >= 0 && slot < int(m_nodeItems.size()) && m_nodeItems[size_t(slot)])
        ui->treeWidget->setCurrentItem(m_nodeItems[size_t(slot)]);
    m_editsApplied = true;
}

void DlgBoneNodes::on_pushButtonOK_clicked()
{
    if (!m_editsApplied)
        applyEdits();
    m_editsApplied = true;
    accept();
}

void DlgBoneNodes::reject()
{
    // Drop the edits not yet applied: show the stored node again.
    if (QTreeWidgetItem *current = ui->treeWidget->currentItem())
        loadNode(current);
    // Needed when no item is current and nothing was reloaded above.
    m_componentChanged.fill(false);
    m_editsApplied = true;
    QDialog::reject();
}

void DlgBoneNodes::on_pushButtonDeleteAllNodes_clicked()
{
    const QMessageBox::StandardButton answer =
        prompter().question(this, tr("Delete Skeleton"), tr("This operation cannot be undone. Would you like to proceed?"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    clearBones(true);
    // clearBones() leaves this flag alone, so it is set here and holds until the next fill().
    m_skeletonModified = true;
    accept();
}

void DlgBoneNodes::clearBones(bool deleteBones)
{
    if (!m_boneList)
        return;
    // The shown arrays and the link go before the tree is cleared, so a selection change on the
    // way makes loadNode() return early.
    m_shownParents.clear();
    m_shownNames.clear();
    if (deleteBones)
        m_boneList->clear();
    m_boneList = nullptr;
    emit skeletonNamesChanged(QStringList());
    resetEditors();
}

void DlgBoneNodes::resetEditors()
{
    ui->treeWidget->clear();
    m_nodeItems.clear();
    m_shownSlot = -1;
    ui->lineEditNodeName->clear();
    // Clearing the choices can write -2 into the parent ID field through the index slot, so that
    // field is cleared afterwards.
    ui->comboBoxParentNode->clear();
    ui->lineEditNodeID->clear();
    ui->lineEditParentID->clear();
    const auto boxes = spinBoxes();
    // Components 6 to 8 are the scaling, whose neutral value is 1. The calls flag the boxes they
    // change, hence the reset below.
    for (int c = 0; c < kComponentCount; ++c)
        boxes[size_t(c)]->setValue(c < 6 ? 0.0 : 1.0);
    m_componentChanged.fill(false);
    m_editsApplied = true;
}

void DlgBoneNodes::on_lineEditNodeName_textChanged(const QString &) { m_editsApplied = false; }

void DlgBoneNodes::on_comboBoxParentNode_currentIndexChanged(int index)
{
    // Undoes the offset of the "None" entry: index 0 gives -1, index 4 gives slot 3.
    ui->lineEditParentID->setText(QString::number(index - 1));
    m_editsApplied = false;
}

void DlgBoneNodes::componentChanged(int component)
{
    m_componentChanged[size_t(component)] = true;
    m_editsApplied = false;
}

// The numbers passed by these slots are positions in spinBoxes().
void DlgBoneNodes::on_doubleSpinBoxTranslationX_valueChanged(double) { componentChanged(0); }
void DlgBoneNodes::on_doubleSpinBoxTranslationY_valueChanged(double) { componentChanged(1); }
void DlgBoneNodes::on_doubleSpinBoxTranslationZ_valueChanged(double) { componentChanged(2); }
void DlgBoneNodes::on_doubleSpinBoxRotationX_valueChanged(double) { componentChanged(3); }
void DlgBoneNodes::on_doubleSpinBoxRotationY_valueChanged(double) { componentChanged(4); }
void DlgBoneNodes::on_doubleSpinBoxRotationZ_valueChanged(double) { componentChanged(5); }
void DlgBoneNodes::on_doubleSpinBoxScalingX_valueChanged(double) { componentChanged(6); }
void DlgBoneNodes::on_doubleSpinBoxScalingY_valueChanged(double) { componentChanged(7); }
void DlgBoneNodes::on_doubleSpinBoxScalingZ_valueChanged(double) { componentChanged(8); }
