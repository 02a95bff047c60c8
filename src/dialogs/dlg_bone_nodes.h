// Shows the skeleton of the parameter list as a tree of bones under their
// parents and edits the linked bone records in place: name, parent and the
// stored translation, rotation and scaling. It never adds a bone; "Delete
// All Nodes" empties the skeleton.
//
// Everything is addressed by slot, the position of a bone in the list (equal
// to its NodeIndex). The tree never becomes cyclic: a parent link that is
// out of range, names the bone itself, names an empty slot or closes a cycle
// is shown as a top-level item.
//
// Only the spin boxes the user changed since the node was shown are written
// on Apply or OK, so a value the form cannot represent (more decimals, out of
// range) survives an edit of another field. Cancel, Escape and the close
// button drop edits not yet applied; edits applied earlier stay.
#pragma once

#include "model/parameter_list.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class DlgBoneNodes;
}

class QComboBox;
class QTreeWidgetItem;
class CRightClickableDoubleSpinBox;

class DlgBoneNodes : public QDialog {
    Q_OBJECT

public:
    using BoneSlots = std::vector<std::optional<BoneNode>>;

    explicit DlgBoneNodes(QWidget *parent = nullptr);
    ~DlgBoneNodes() override;

    // Links the list (not owned; it must outlive the link), then fills the
    // tree and the parent choices and tells the bone names
    // (skeletonNamesChanged). Nothing happens unless the list holds a bone.
    void setBoneList(BoneSlots *boneList);
    // Drops the links and empties the form; with deleteBones the linked list
    // is emptied too. Nothing happens while no list is linked.
    void clearBones(bool deleteBones);
    bool hasBoneList() const { return m_boneList != nullptr; }
    // The dialog changed the list since it was filled.
    bool isModified() const { return m_skeletonModified; }

public slots:
    void reject() override;
    void on_treeWidget_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void on_treeWidget_itemDoubleClicked(QTreeWidgetItem *item, int column);
    void on_pushButtonDeleteAllNodes_clicked();
    void on_pushButtonApplyChange_clicked();
    void on_pushButtonOK_clicked();
    void on_lineEditNodeName_textChanged(const QString &text);
    void on_comboBoxParentNode_currentIndexChanged(int index);
    void on_doubleSpinBoxTranslationX_valueChanged(double value);
    void on_doubleSpinBoxTranslationY_valueChanged(double value);
    void on_doubleSpinBoxTranslationZ_valueChanged(double value);
    void on_doubleSpinBoxRotationX_valueChanged(double value);
    void on_doubleSpinBoxRotationY_valueChanged(double value);
    void on_doubleSpinBoxRotationZ_valueChanged(double value);
    void on_doubleSpinBoxScalingX_valueChanged(double value);
    void on_doubleSpinBoxScalingY_valueChanged(double value);
    void on_doubleSpinBoxScalingZ_valueChanged(double value);


signals:
    // The names of the linked skeleton's slots as the dialog shows them
    // (empty once the link is dropped); the window's skeleton list follows.
    void skeletonNamesChanged(const QStringList &names);

private:
    static constexpr int kComponentCount = 9;

    BoneNode *boneAt(int slot) const;
    int slotCount() const { return int(m_shownParents.size()); }
    void fill();
    void loadNode(QTreeWidgetItem *item);
    int applyEdits();
    void moveItem(int slot, int newParent);
    void setParentEntryEnabled(int slot, bool enabled);
    void componentChanged(int component);
    void resetEditors();
    std::array<CRightClickableDoubleSpinBox *, kComponentCount> spinBoxes() const;

    std::unique_ptr<Ui::DlgBoneNodes> ui;
    BoneSlots *m_boneList = nullptr;

    std::vector<QTreeWidgetItem *> m_nodeItems; // owned by the tree; null for an empty slot
    std::vector<int> m_shownParents;
    QStringList m_shownNames;
    std::array<bool, kComponentCount> m_componentChanged{};
    bool m_editsApplied = false;
    bool m_skeletonModified = false;
    int m_shownSlot = -1; // the slot the editors show
};
