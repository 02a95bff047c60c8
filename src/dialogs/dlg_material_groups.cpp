#include "dialogs/dlg_material_groups.h"

#include "widgets/hex_spin_box.h"
#include "widgets/prompter.h"
#include "dialogs/dlg_polygon_ranges.h"
#include "ui_dlg_material_groups.h"

#include <QSignalBlocker>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {
// These texts must equal the entries of the type combo box, because the type is read and selected
// by text.
const QString kUint8 = QStringLiteral("UINT8");
const QString kUint16 = QStringLiteral("UINT16");
const QString kInt32 = QStringLiteral("INT32");
} // namespace

DlgMaterialGroups::DlgMaterialGroups(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::DlgMaterialGroups>())
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &DlgMaterialGroups::acceptWithValidation);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &DlgMaterialGroups::rejectClean);
    // The index stream may lie past 2 GiB; a change past the int range
    // counts as an edit too.
    ui->spinBoxIndexAddress->setWideRange(ui->spinBoxIndexAddress->minimum(), std::numeric_limits<qint64>::max());
    connect(ui->spinBoxIndexAddress, &CHexSpinBox::value64Changed, this, [this] { updateIndexChanged(); });
}

DlgMaterialGroups::~DlgMaterialGroups() = default;

QString DlgMaterialGroups::entryText(int i, int firstPolygon, int end, const QString &materialName)
{
    // The name is inserted last, so a sequence such as %1 inside it is not taken for a
    // placeholder. Range 1 from 10 to 25 with material Skin reads "MG1|10-25|Skin".
    return QStringLiteral("MG%1|%2-%3|%4").arg(i).arg(firstPolygon).arg(end).arg(materialName);
}

void DlgMaterialGroups::setMaterialNames(const QStringList &names)
{
    m_materialNames = names;
    // Entry texts carry the names; keep them current after a rename.
    refreshEntries(0);
}

// Goes by the check marks at this moment, committed or not. Ranges win if both boxes are checked;
// neither checked means no groups.
int DlgMaterialGroups::materialGroupKind() const
{
    if (ui->groupBoxByRanges->isChecked())
        return kByRanges;
    if (ui->groupBoxByIndex->isChecked())
        return kByIndex;
    return kNoGroups;
}

// Hands out the working lists, which equal the committed ones after OK or Cancel. When ranges are
// not chosen the outputs are left untouched and the result is false.
bool DlgMaterialGroups::rangeGroups(std::vector<int> &ends, std::vector<int> &materialIds) const
{
    if (!ui->groupBoxByRanges->isChecked())
        return false;
    ends = m_ends;
    materialIds = m_materialIds;
    return true;
}

std::optional<IndexStreamRecord> DlgMaterialGroups::indexGroup() const
{
    if (!ui->groupBoxByIndex->isChecked())
        return std::nullopt;
    IndexStreamRecord record;
    // The choice is read from the box, but the values are the committed ones: numbers typed and
    // not yet confirmed do not appear here.
    record.Count = m_committedCount;
    record.Address = m_committedAddress;
    record.DataType = m_committedType;
    return record;
}

void DlgMaterialGroups::loadRangeGroups(const std::vector<int> &ends, const std::vector<int> &materialIds)
{
    m_committedKind = kByRanges;
    m_committedEnds = ends;
    // One material per range: a missing id stays visibly invalid (-1), so OK
    // reports it instead of the range silently vanishing.
    m_committedMaterialIds = materialIds;
    // Ends 10, 20, 30 with ids 0, 1 give ids 0, 1, -1. Surplus ids are cut off, so both lists have
    // the same length, which the indexing elsewhere relies on.
    m_committedMaterialIds.resize(m_committedEnds.size(), -1);
    m_committedCount = 0;
    m_committedAddress = 0;
    m_committedType = IndexType::INT32;
    restoreIndexFields();
    restoreCheckMarks();
    restoreWorkingRanges();
    // Restoring the fields raises change signals, and a value limited by a spin box would count as
    // changed. The marks are therefore cleared last.
    m_rangesChanged = false;
    m_indexChanged = false;
}

void DlgMaterialGroups::loadIndexGroup(const IndexStreamRecord &record)
{
    m_committedKind = kByIndex;
    m_committedCount = record.Count;
    m_committedAddress = record.Address;
    m_committedType = record.DataType;
    // The two kinds exclude each other, so loading an index stream leaves no ranges to show or to
    // roll back to.
    m_committedEnds.clear();
    m_committedMaterialIds.clear();
    restoreWorkingRanges();
    restoreCheckMarks();
    restoreIndexFields();
    m_rangesChanged = false;
    m_indexChanged = false;
}

bool DlgMaterialGroups::loadFrom(const PolygonParamSet &set)
{
    switch (set.MaterialGroupInfoType) {
    case MaterialGroupInfoType::ByPolygonRange:
    {
        // Range ends are polygon numbers; one past what a polygon count holds
        // stays past every polygon (the check refuses it).
        std::vector<int> ends;
        ends.reserve(set.PolygonRange.size());
        for (const std::int64_t end : set.PolygonRange)
            ends.push_back(static_cast<int>(std::clamp<std::int64_t>(end, std::numeric_limits<int>::min(),
                                                                     std::numeric_limits<int>::max())));
        loadRangeGroups(ends, set.MaterialIDs);
        return true;
    }
    case MaterialGroupInfoType::ByPolygonMaterialIndex:
        loadIndexGroup(set.PolygonMaterialIndex.value_or(IndexStreamRecord{}));
        return true;
    default:
        return false;
    }
}

void DlgMaterialGroups::storeTo(PolygonParamSet &set) const
{
    set.MaterialGroupInfoType = MaterialGroupInfoType::None;
    set.PolygonRange.clear();
    set.MaterialIDs.clear();
    set.PolygonMaterialIndex.reset();
    switch (materialGroupKind()) {
    case kByRanges:
    {
        set.MaterialGroupInfoType = MaterialGroupInfoType::ByPolygonRange;
        std::vector<int> ends;
        rangeGroups(ends, set.MaterialIDs);
        set.PolygonRange.assign(ends.begin(), ends.end());
        break;
    }
    case kByIndex:
        set.MaterialGroupInfoType = MaterialGroupInfoType::ByPolygonMaterialIndex;
        set.PolygonMaterialIndex = indexGroup();
        break;
    default:
        break;
    }
}

IndexType DlgMaterialGroups::getDataType() const
{
    const QString text = ui->comboBoxIndexType->currentText();
    if (text == kUint8)
        return IndexType::UINT8;
    if (text == kUint16)
        return IndexType::UINT16;
    // Any other text, including none, counts as INT32, matching the fallback in setDataType().
    return IndexType::INT32;
}

void DlgMaterialGroups::setDataType(IndexType type)
{
    const QString text = type == IndexType::UINT8 ? kUint8 : type == IndexType::UINT16 ? kUint16 : kInt32;
    ui->comboBoxIndexType->setCurrentIndex(ui->comboBoxIndexType->findText(text));
}

// The kind has no mark of its own; it is compared directly, so checking a box and then unchecking
// it counts as no change.
bool DlgMaterialGroups::hasUncommittedChanges() const
{
    return m_rangesChanged || m_indexChanged || materialGroupKind() != m_committedKind;
}

bool DlgMaterialGroups::isValidMaterial(int id) const { return id >= 0 && id < m_materialNames.size(); }

// Only ends are stored, and each range starts where the one before it ends. With ends 10 and 25,
// range 0 starts at 0 and range 1 at 10.
int DlgMaterialGroups::firstPolygonOf(int i) const { return i > 0 ? m_ends[size_t(i) - 1] : 0; }

QString DlgMaterialGroups::workingEntryText(int i) const
{
    const int id = m_materialIds[size_t(i)];
    // An invalid id is shown with an empty name, as in "MG1|10-25|", rather than used to index the
    // name list.
    return entryText(i, firstPolygonOf(i), m_ends[size_t(i)], isValidMaterial(id) ? m_materialNames[id] : QString());
}

// Rewrites the entries from the given position on. The smaller of the two counts is the limit, so
// neither the combo box nor the lists are read past their end.
void DlgMaterialGroups::refreshEntries(int from)
{
    const int n = std::min(ui->comboBoxRangeList->count(), int(m_ends.size()));
    for (int i = std::max(from, 0); i < n; ++i)
        ui->comboBoxRangeList->setItemText(i, workingEntryText(i));
}

void DlgMaterialGroups::restoreWorkingRanges()
{
    m_ends = m_committedEnds;
    m_materialIds = m_committedMaterialIds;
    ui->comboBoxRangeList->clear();
    // The texts are built from the working lists, so both lists must be copied before this loop.
    for (int i = 0; i < int(m_ends.size()); ++i)
        ui->comboBoxRangeList->addItem(workingEntryText(i));
    // Selects the last range; for an empty list this is -1, no selection.
    ui->comboBoxRangeList->setCurrentIndex(ui->comboBoxRangeList->count() - 1);
}

void DlgMaterialGroups::restoreIndexFields()
{
    ui->spinBoxIndexCount->setValue(m_committedCount);
    ui->spinBoxIndexAddress->setValue64(m_committedAddress);
    setDataType(m_committedType);
    updateIndexChanged();
}

void DlgMaterialGroups::restoreCheckMarks()
{
    // setChecked() does not raise clicked, so the slots that keep the two boxes exclusive do not
    // run and both must be set here.
    ui->groupBoxByRanges->setChecked(m_committedKind == kByRanges);
    ui->groupBoxByIndex->setChecked(m_committedKind == kByIndex);
}

void DlgMaterialGroups::updateIndexChanged()
{
    m_indexChanged = ui->spinBoxIndexCount->value() != m_committedCount ||
                     ui->spinBoxIndexAddress->value64() != m_committedAddress || getDataType() != m_committedType;
}

void DlgMaterialGroups::acceptWithValidation()
{
    if (ui->groupBoxByRanges->isChecked()) {
        if (m_ends.empty()) {
            prompter().information(this, tr("Warning"), tr("Invalid Parameter!"));
            return;
        }
        for (int i = 0; i < int(m_materialIds.size()); ++i) {
            if (!isValidMaterial(m_materialIds[size_t(i)])) {
                prompter().information(
                    this, tr("Warning"),
                    tr("Polygon set \"%1\" contains invalid reference to a non-existent material!")
                        .arg(ui->comboBoxRangeList->itemText(i)));
                return;
            }
        }
    }

    m_committedKind = materialGroupKind();

    // Commit what is shown, whatever the change marks say.
    if (ui->groupBoxByRanges->isChecked()) {
        m_committedEnds = m_ends;
        m_committedMaterialIds = m_materialIds;
    } else {
        // Ranges not chosen: none are kept, shown or committed.
        m_ends.clear();
        m_materialIds.clear();
        m_committedEnds.clear();
        m_committedMaterialIds.clear();
        ui->comboBoxRangeList->clear();
    }

    if (!ui->groupBoxByIndex->isChecked()) {
        m_committedCount = 0;
        m_committedAddress = 0;
        m_committedType = IndexType::INT32;
        restoreIndexFields();
    } else {
        m_committedCount = ui->spinBoxIndexCount->value();
        m_committedAddress = ui->spinBoxIndexAddress->value64();
        m_committedType = getDataType();
    }

    m_rangesChanged = false;
    m_indexChanged = false;
    accept();
}

void DlgMaterialGroups::rollBack()
{
    // Everything back to the committed state, whatever the change marks say.
    restoreWorkingRanges();
    restoreIndexFields();
    restoreCheckMarks();
    m_rangesChanged = false;
    m_indexChanged = false;
}

// Calls the virtual reject(), so the button takes the same path as Escape and rolls back once.
void DlgMaterialGroups::rejectClean() { reject(); }

void DlgMaterialGroups::reject()
{
    // Cancel, Escape and the close button all end here.
    rollBack();
    QDialog::reject();
}

void DlgMaterialGroups::on_pushButtonRangeAdd_clicked()
{
    const int n = int(m_ends.size());
    const int first = m_ends.empty() ? 0 : m_ends.back();
    // The new range starts at the last end and is proposed one polygon long: after 25 it is 25 to
    // 26. At the largest int the end stays equal to the start instead of overflowing.
    const int end = first < std::numeric_limits<int>::max() ? first + 1 : first;
    DlgPolygonRanges dlg(this, first, end, m_materialNames, -1);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // Both lists grow before the text is built, because workingEntryText(n) reads the new element
    // of each.
    m_ends.push_back(dlg.rangeEnd());
    m_materialIds.push_back(dlg.usingMaterialIndex());
    ui->comboBoxRangeList->addItem(workingEntryText(n));
    ui->comboBoxRangeList->setCurrentIndex(n);
    m_rangesChanged = true;
}

void DlgMaterialGroups::on_pushButtonRangeDelete_clicked()
{
    const int i = ui->comboBoxRangeList->currentIndex();
    if (i < 0 || i >= int(m_ends.size())) {
        prompter().information(this, tr("Notification"), tr("No polygon range in list!"));
        return;
    }
    const QMessageBox::StandardButton answer =
        prompter().question(this, tr("Delete Range"), tr("This operation cannot be undone. Would you like to proceed?"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::No)
        return;
    // The next range takes over the deleted polygons, since its start is derived. Deleting range 1
    // from ends 10, 25, 40 leaves 10, 40, and the new range 1 runs from 10 to 40.
    m_ends.erase(m_ends.begin() + i);
    m_materialIds.erase(m_materialIds.begin() + i);
    ui->comboBoxRangeList->removeItem(i);
    // Entries from here on have a new number, and the first of them a new start, so their texts
    // are rebuilt.
    refreshEntries(i);
    m_rangesChanged = true;
}

void DlgMaterialGroups::on_pushButtonRangeEdit_clicked()
{
    const int i = ui->comboBoxRangeList->currentIndex();
    if (i < 0 || i >= int(m_ends.size())) {
        prompter().information(this, tr("Notification"), tr("No polygon range in list!"));
        return;
    }
    // A range whose material does not exist cannot be edited; the range dialog is opened only with
    // a valid id.
    const int id = m_materialIds[size_t(i)];
    if (!isValidMaterial(id)) {
        prompter().information(this, tr("Error"),
                               tr("This polygon set contains invalid reference to a non-existent material!"));
        return;
    }
    DlgPolygonRanges dlg(this, firstPolygonOf(i), m_ends[size_t(i)], m_materialNames, id);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // Moving the end also moves the next range's start: with ends 10 and 25, changing 10 to 12
    // makes the next one 12 to 25. Later ends keep their values.
    m_ends[size_t(i)] = dlg.rangeEnd();
    m_materialIds[size_t(i)] = dlg.usingMaterialIndex();
    // This entry and the next one (whose first polygon moved).
    ui->comboBoxRangeList->setItemText(i, workingEntryText(i));
    if (i + 1 < int(m_ends.size()))
        ui->comboBoxRangeList->setItemText(i + 1, workingEntryText(i + 1));
    m_rangesChanged = true;
}

// clicked comes from the user alone, so unchecking the other box here does not call its slot in
// return. Unchecking a box leaves the other as it is, which allows the state with no groups.
void DlgMaterialGroups::on_groupBoxByRanges_clicked(bool checked)
{
    if (checked && ui->groupBoxByIndex->isChecked())
        ui->groupBoxByIndex->setChecked(false);
}

void DlgMaterialGroups::on_groupBoxByIndex_clicked(bool checked)
{
    if (checked && ui->groupBoxByRanges->isChecked())
        ui->groupBoxByRanges->setChecked(false);
}

// These three slots also run when code sets the fields, so loading and rolling back clear the mark
// after their restores.
void DlgMaterialGroups::on_spinBoxIndexCount_valueChanged(int) { updateIndexChanged(); }

void DlgMaterialGroups::on_spinBoxIndexAddress_valueChanged(int) { updateIndexChanged(); }

void DlgMaterialGroups::on_comboBoxIndexType_currentIndexChanged(int) { updateIndexChanged(); }
