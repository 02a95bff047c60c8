// The spin box of every file address field: shows its value in upper-case
// hexadecimal (no prefix, no leading zeros) and accepts typed text with blanks
// between the digits ("1 F F" reads as 0x1FF). The forms set the display base
// to 16 and the range to 0..2147483647.
#pragma once

#include "widgets/right_clickable_spin_box.h"

class CHexSpinBox : public CRightClickableSpinBox {
    Q_OBJECT

public:
    explicit CHexSpinBox(QWidget *parent = nullptr);

protected:
    QValidator::State validate(QString &text, int &pos) const override;
    int valueFromText(const QString &text) const override;
    QString textFromValue(int value) const override;
};
