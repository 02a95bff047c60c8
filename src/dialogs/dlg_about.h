// The fixed About box: product name and version. The window keeps one for
// the whole run and shows it modally on each use.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class DlgAbout;
}

class DlgAbout : public QDialog {
    Q_OBJECT

public:
    explicit DlgAbout(QWidget *parent = nullptr);
    ~DlgAbout() override;

private:
    std::unique_ptr<Ui::DlgAbout> ui;
};
