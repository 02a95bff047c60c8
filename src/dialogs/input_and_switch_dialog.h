// A small modal dialog asking for one line of text and an on/off switch
// ("Update from panel"). The window renames an entry with it and, when the
// switch is on, also refreshes the entry from the panel. An empty text is
// refused with a warning and the dialog stays open; any other text, blanks
// included, is taken.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class CInputAndSwitchDialog;
}

class CInputAndSwitchDialog : public QDialog {
    Q_OBJECT

public:
    CInputAndSwitchDialog(QWidget *parent, const QString &windowTitle, const QString &labelText,
                          const QString &initialText);
    ~CInputAndSwitchDialog() override;

    // After OK: the line edit's text and the switch's state.
    void inputResult(QString &text, bool &switchState) const;

public slots:
    void acceptWithValidation();

private:
    std::unique_ptr<Ui::CInputAndSwitchDialog> ui;
};
