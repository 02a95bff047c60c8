#include "widgets/hex_spin_box.h"

#include "common/number_format.h"

#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <limits>
#include <optional>

namespace {
QString withoutBlanks(const QString &text)
{
    QString copy = text;
    copy.remove(QLatin1Char(' '));
    return copy;
}

using numfmt::HexParse;

HexParse parseWide(const QString &text, qint64 &value)
{
    std::int64_t parsed = 0;
    const HexParse result = numfmt::parseHexInteger(text, parsed);
    value = parsed;
    return result;
}
} // namespace

CHexSpinBox::CHexSpinBox(QWidget *parent) : CRightClickableSpinBox(parent)
{
    connect(this, qOverload<int>(&QSpinBox::valueChanged), this, &CHexSpinBox::intValueChanged);
    // Runs after the spin box's own handling of the same edit.
    connect(lineEdit(), &QLineEdit::textChanged, this, &CHexSpinBox::textEdited);
}

QString CHexSpinBox::hexText(qint64 value) { return numfmt::hexInteger(value); }

void CHexSpinBox::setWideRange(qint64 minimum, qint64 maximum)
{
    m_isWide = true;
    m_wideMinimum = minimum;
    m_wideMaximum = std::max(minimum, maximum);
    setRange(int(std::clamp<qint64>(m_wideMinimum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())),
             int(std::clamp<qint64>(m_wideMaximum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    setValue64(m_wide);
}

int CHexSpinBox::narrowed(qint64 value) const { return int(std::clamp<qint64>(value, minimum(), maximum())); }

void CHexSpinBox::setValue64(qint64 value)
{
    if (!m_isWide) {
        setValue(int(std::clamp<qint64>(value, minimum(), maximum())));
        return;
    }
    value = std::clamp(value, m_wideMinimum, m_wideMaximum);
    const bool changed = value != m_wide;
    m_wide = value;
    m_settingWide = true;
    setValue(narrowed(value));
    m_settingWide = false;
    showWide();
    if (changed)
        emit value64Changed(value);
}

void CHexSpinBox::showWide()
{
    const QString text = hexText(m_wide);
    if (lineEdit()->text() != text) {
        const QSignalBlocker block(lineEdit());
        lineEdit()->setText(text);
    }
}

void CHexSpinBox::adopt(qint64 value)
{
    if (value == m_wide)
        return;
    m_wide = value;
    emit value64Changed(value);
}

void CHexSpinBox::intValueChanged(int value)
{
    if (!m_isWide) {
        emit value64Changed(value);
        return;
    }
    if (m_settingWide)
        return;
    // Typed text stands for its whole value; any other change (code that
    // sets an int, a reset) for the int itself.
    qint64 typed = 0;
    if (parseWide(withoutBlanks(lineEdit()->text()), typed) == HexParse::Value && narrowed(typed) == value &&
        typed >= m_wideMinimum && typed <= m_wideMaximum)
        adopt(typed);
    else
        adopt(value);
}

void CHexSpinBox::textEdited(const QString &text)
{
    // A typed value past the int range leaves value() where it is: take it
    // here. (Within the range intValueChanged has taken it already.)
    qint64 typed = 0;
    if (!m_isWide || !keyboardTracking() || parseWide(withoutBlanks(text), typed) != HexParse::Value)
        return;
    if (typed >= m_wideMinimum && typed <= m_wideMaximum && narrowed(typed) == value())
        adopt(typed);
}

QValidator::State CHexSpinBox::validate(QString &text, int &pos) const
{
    // Judge a blank-free copy; the typed text itself stays as it is.
    QString copy = withoutBlanks(text);
    if (!m_isWide)
        return CRightClickableSpinBox::validate(copy, pos);
    qint64 value = 0;
    switch (parseWide(copy, value)) {
    case HexParse::Partial: return QValidator::Intermediate;
    case HexParse::Invalid: return QValidator::Invalid;
    case HexParse::Value: break;
    }
    if (value > m_wideMaximum)
        return QValidator::Invalid;
    return value < m_wideMinimum ? QValidator::Intermediate : QValidator::Acceptable;
}

int CHexSpinBox::valueFromText(const QString &text) const
{
    if (!m_isWide)
        return CRightClickableSpinBox::valueFromText(withoutBlanks(text));
    qint64 value = 0;
    if (parseWide(withoutBlanks(text), value) != HexParse::Value)
        return this->value();
    return narrowed(value);
}

QString CHexSpinBox::textFromValue(int value) const
{
    // The whole value when the int stands for it.
    if (m_isWide && narrowed(m_wide) == value)
        return hexText(m_wide);
    return hexText(value);
}

void CHexSpinBox::stepBy(int steps)
{
    if (!m_isWide) {
        CRightClickableSpinBox::stepBy(steps);
        return;
    }
    const qint64 step = qint64(steps) * singleStep();
    qint64 next = 0;
    if (__builtin_add_overflow(m_wide, step, &next))
        next = step < 0 ? m_wideMinimum : m_wideMaximum;
    setValue64(next);
    selectAll();
}

QAbstractSpinBox::StepEnabled CHexSpinBox::stepEnabled() const
{
    if (!m_isWide)
        return CRightClickableSpinBox::stepEnabled();
    if (isReadOnly())
        return StepNone;
    StepEnabled enabled = StepNone;
    if (wrapping() || m_wide < m_wideMaximum)
        enabled |= StepUpEnabled;
    if (wrapping() || m_wide > m_wideMinimum)
        enabled |= StepDownEnabled;
    return enabled;
}

qint64 fieldValue64(const QSpinBox *box)
{
    if (const auto *hex = qobject_cast<const CHexSpinBox *>(box))
        return hex->value64();
    return box->value();
}

void setFieldValue64(QSpinBox *box, qint64 value)
{
    if (auto *hex = qobject_cast<CHexSpinBox *>(box))
        hex->setValue64(value);
    else
        box->setValue(int(std::clamp<qint64>(value, box->minimum(), box->maximum())));
}
