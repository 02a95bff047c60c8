/*
 * Maps option numbers to widgets so that callers can read and write preferences without knowing
 * the controls. Both accessors handle the two integer options first and pass the rest to flagBox,
 * whose null result marks an unknown number.
 */
#include "dialogs/dlg_preference.h"

#include "ui_dlg_preference.h"

DlgPreference::DlgPreference(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::DlgPreference>())
{
    ui->setupUi(this);
}

DlgPreference::~DlgPreference() = default;

QCheckBox *DlgPreference::flagBox(int option) const
{
    switch (option) {
    case 0: return ui->checkBoxStripPath;
    case 1: return ui->checkBoxSort;
    case 2: return ui->checkBoxMinStorage;
    case 3: return ui->checkBoxDisableTB;
    case 4: return ui->checkBoxDisableVC;
    case 5: return ui->checkBoxDisableSkinning;
    case 6: return ui->checkBoxHideWeightlessBoneIndex;
    case 7: return ui->checkBoxShowBoneNames;
    default: return nullptr;
    }
}

bool DlgPreference::preferenceValue(int option, qint32 &value, int kind) const
{
    // The integer options have no check box, so they must be handled before flagBox, which would
    // return null for them.
    if (option == kUnitOption) {
        if (kind != kInt32Value)
            return false;
        value = ui->comboBoxDefaultUnit->currentIndex();
        return true;
    }
    if (option == kDivisorOption) {
        if (kind != kInt32Value)
            return false;
        value = ui->spinBoxUnitDivisor->value();
        return true;
    }
    QCheckBox *box = flagBox(option);
    // One test refuses both an unknown option and an integer kind asked of a flag, before value is
    // written.
    if (!box || kind != kFlagValue)
        return false;
    value = box->isChecked() ? 1 : 0;
    return true;
}

bool DlgPreference::setPreferenceValue(int option, qint32 value, int kind)
{
    if (option == kUnitOption) {
        // The index is checked against the entries present, because setting -1 would clear the
        // combo box's selection instead of failing.
        if (kind != kInt32Value || value < 0 || value >= ui->comboBoxDefaultUnit->count())
            return false;
        ui->comboBoxDefaultUnit->setCurrentIndex(value);
        return true;
    }
    if (option == kDivisorOption) {
        if (kind != kInt32Value)
            return false;
        ui->spinBoxUnitDivisor->setValue(value);
        return true;
    }
    QCheckBox *box = flagBox(option);
    if (!box || kind != kFlagValue)
        return false;
    box->setChecked(value != 0);
    return true;
}
