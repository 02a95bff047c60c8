/*
 * Builds the form and destroys it where its type is complete.
 */
#include "dialogs/dlg_about.h"

#include "ui_dlg_about.h"

DlgAbout::DlgAbout(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::DlgAbout>())
{
    ui->setupUi(this);
}

DlgAbout::~DlgAbout() = default;
