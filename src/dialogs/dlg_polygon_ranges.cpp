/*
 * Fills the dialog from the caller's range and material, and lets OK through only when both are
 * usable. The constructor routes OK to acceptWithValidation, which either warns and leaves the
 * dialog open or calls accept. The caller reads the end and the material index from the widgets
 * afterwards.
 */
#include "dialogs/dlg_polygon_ranges.h"

#include "widgets/prompter.h"
#include "ui_dlg_polygon_ranges.h"

#include <limits>

DlgPolygonRanges::DlgPolygonRanges(QWidget *parent, int firstPolygon, int end, const QStringList &materialNames,
                                   int materialId)
    : QDialog(parent), ui(std::make_unique<Ui::DlgPolygonRanges>())
{
    ui->setupUi(this);
    ui->spinBoxBegin->setValue(firstPolygon);
    ui->spinBoxEnd->setValue(end);
    // The end never shows below first + 1 (a range at the top of the int
    // range stays refused by the validation instead of overflowing).
    const int first = ui->spinBoxBegin->value();
    ui->spinBoxEnd->setMinimum(first < std::numeric_limits<int>::max() ? first + 1 : first);
    ui->comboBoxMaterial->addItems(materialNames);
    // An index outside the list becomes -1, no selection: with 3 names, 2 is kept and 3 gives -1,
    // which acceptWithValidation then refuses.
    ui->comboBoxMaterial->setCurrentIndex(materialId >= 0 && materialId < materialNames.size() ? materialId : -1);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &DlgPolygonRanges::acceptWithValidation);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

DlgPolygonRanges::~DlgPolygonRanges() = default;

int DlgPolygonRanges::rangeEnd() const { return ui->spinBoxEnd->value(); }

int DlgPolygonRanges::usingMaterialIndex() const { return ui->comboBoxMaterial->currentIndex(); }

void DlgPolygonRanges::acceptWithValidation()
{
    // The end is exclusive, so 5 to 6 is one polygon and 5 to 5 is refused as empty.
    if (ui->spinBoxBegin->value() >= ui->spinBoxEnd->value()) {
        prompter().warning(this, tr("Warning"), tr("Invalid Range Parameter!"));
        return;
    }
    if (ui->comboBoxMaterial->currentIndex() < 0) {
        prompter().warning(this, tr("Warning"), tr("Please specify the using material!"));
        return;
    }
    accept();
}
