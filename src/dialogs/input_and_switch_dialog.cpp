/*
 * Sets up a text prompt with a switch and keeps it open until the text is non-empty. OK runs
 * acceptWithValidation, which alone calls accept; the caller then fetches both answers together
 * through inputResult.
 */
#include "dialogs/input_and_switch_dialog.h"

#include "widgets/prompter.h"
#include "ui_input_and_switch_dialog.h"

CInputAndSwitchDialog::CInputAndSwitchDialog(QWidget *parent, const QString &windowTitle,
                                             const QString &labelText, const QString &initialText)
    : QDialog(parent), ui(std::make_unique<Ui::CInputAndSwitchDialog>())
{
    ui->setupUi(this);
    setWindowTitle(windowTitle);
    ui->label->setText(labelText);
    ui->lineEdit->setText(initialText);
    // Hidden before the dialog is first shown, so the group takes no room in the initial layout.
    ui->groupBox->hide();
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &CInputAndSwitchDialog::acceptWithValidation);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

CInputAndSwitchDialog::~CInputAndSwitchDialog() = default;

void CInputAndSwitchDialog::inputResult(QString &text, bool &switchState) const
{
    text = ui->lineEdit->text();
    switchState = ui->checkBox->isChecked();
}

void CInputAndSwitchDialog::acceptWithValidation()
{
    // The text is not trimmed, so a single blank counts as input.
    if (ui->lineEdit->text().isEmpty()) {
        prompter().warning(this, tr("Warning"), tr("Invalid input!"));
        return;
    }
    accept();
}
