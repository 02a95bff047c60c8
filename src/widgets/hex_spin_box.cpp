#include "widgets/hex_spin_box.h"

namespace {
QString withoutBlanks(const QString &text)
{
    QString copy = text;
    copy.remove(QLatin1Char(' '));
    return copy;
}
} // namespace

CHexSpinBox::CHexSpinBox(QWidget *parent) : CRightClickableSpinBox(parent) {}

QValidator::State CHexSpinBox::validate(QString &text, int &pos) const
{
    // Judge a blank-free copy; the typed text itself stays as it is.
    QString copy = withoutBlanks(text);
    return CRightClickableSpinBox::validate(copy, pos);
}

int CHexSpinBox::valueFromText(const QString &text) const
{
    return CRightClickableSpinBox::valueFromText(withoutBlanks(text));
}

QString CHexSpinBox::textFromValue(int value) const
{
    // Widen before negating so that the minimum int keeps its digits.
    const qint64 wide = value;
    const QString digits = QString::number(wide < 0 ? -wide : wide, 16).toUpper();
    return wide < 0 ? QLatin1Char('-') + digits : digits;
}
