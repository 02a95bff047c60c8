// Describes how the polygons of one polygon parameter set use the list's
// materials: by consecutive polygon ranges (each with one material) or by a
// per-polygon material index stream in the source file.
//
// One dialog lives with the window across many openings. It keeps a working
// state (what the form shows) and a committed state (last OK, or what a
// loaded parameter set brought). OK commits exactly what is shown; Cancel,
// Escape and the close button all restore exactly what was committed,
// including which of the two group boxes is checked. Both copy everything,
// whatever the change marks say; range edits and index field edits are
// tracked apart and only tell hasUncommittedChanges.
//
// Ranges are stored by their ends: range i covers polygons from the end of
// range i-1 (0 for the first) up to, not including, its own end.
#pragma once

#include "model/parameter_list.h"

#include <QDialog>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class DlgMaterialGroups;
}

class DlgMaterialGroups : public QDialog {
    Q_OBJECT

public:
    // Kinds as materialGroupKind reports them.
    static constexpr int kNoGroups = 0;
    static constexpr int kByRanges = 1;
    static constexpr int kByIndex = 2;

    explicit DlgMaterialGroups(QWidget *parent = nullptr);
    ~DlgMaterialGroups() override;

    // The names of the list's materials, in list order; call before opening.
    void setMaterialNames(const QStringList &names);
    const QStringList &materialNames() const { return m_materialNames; }

    // 1 while "By Polygon Ranges" is checked, else 2 while "By Polygon
    // Material Index" is checked, else 0.
    int materialGroupKind() const;
    // The range ends and material ids; false (outputs untouched) unless
    // ranges are chosen.
    bool rangeGroups(std::vector<int> &ends, std::vector<int> &materialIds) const;
    // The committed index stream; nothing unless the index stream is chosen.
    std::optional<IndexStreamRecord> indexGroup() const;

    // Take a parameter set's groups as the committed state.
    void loadRangeGroups(const std::vector<int> &ends, const std::vector<int> &materialIds);
    void loadIndexGroup(const IndexStreamRecord &record);

    // Record form. loadFrom takes the set's description (false, nothing
    // changed, when it has none); storeTo writes the current choice into the
    // set's MaterialGroupInfoType, PolygonRange, MaterialIDs and
    // PolygonMaterialIndex (kind 0 leaves the description unset).
    bool loadFrom(const PolygonParamSet &set);
    void storeTo(PolygonParamSet &set) const;

    // The index stream's element type as the type combo box shows it.
    IndexType getDataType() const;
    void setDataType(IndexType type);

    // Something shown differs from the committed state.
    bool hasUncommittedChanges() const;

    // The entry text of range i: "MG<i>|<first>-<end>|<material name>".
    static QString entryText(int i, int firstPolygon, int end, const QString &materialName);

public slots:
    void acceptWithValidation();
    void rejectClean();
    void reject() override;
    void on_pushButtonRangeAdd_clicked();
    void on_pushButtonRangeDelete_clicked();
    void on_pushButtonRangeEdit_clicked();
    void on_groupBoxByRanges_clicked(bool checked);
    void on_groupBoxByIndex_clicked(bool checked);
    void on_spinBoxIndexCount_valueChanged(int arg1);
    void on_spinBoxIndexAddress_valueChanged(int arg1);
    void on_comboBoxIndexType_currentIndexChanged(int index);

private:
    bool isValidMaterial(int id) const;
    int firstPolygonOf(int i) const;
    QString workingEntryText(int i) const;
    void refreshEntries(int from);
    void restoreWorkingRanges();
    void restoreIndexFields();
    void restoreCheckMarks();
    void updateIndexChanged();
    void rollBack();

    std::unique_ptr<Ui::DlgMaterialGroups> ui;
    QStringList m_materialNames;

    std::vector<int> m_ends;
    std::vector<int> m_materialIds;
    std::vector<int> m_committedEnds;
    std::vector<int> m_committedMaterialIds;
    int m_committedKind = kNoGroups;
    int m_committedCount = 0;
    std::int64_t m_committedAddress = 0;
    IndexType m_committedType = IndexType::INT32;

    bool m_rangesChanged = false; // set by Add, Edit, Delete
    bool m_indexChanged = false;  // an index field differs from its committed value
};
