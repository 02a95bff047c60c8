// The hexadecimal spin box of a file address: upper-case digits, blanks
// allowed in typed input.
//
// A file address may pass 32 bits (sources beyond 2 GiB): after
// setWideRange() the field holds a 64-bit value. value64() is the whole
// value and setValue64() sets it; value64Changed() tells every change of it,
// also one that value() — the value clamped to the spin box's int range, for
// code that knows only ints — does not see. Without a wide range the field
// is the plain int spin box it always was, and value64() is value().
#pragma once

#include "widgets/right_clickable_spin_box.h"

#include <QtGlobal>

class CHexSpinBox : public CRightClickableSpinBox {
    Q_OBJECT

public:
    explicit CHexSpinBox(QWidget *parent = nullptr);

    // Lets the field hold values from `minimum` to `maximum` (64-bit).
    void setWideRange(qint64 minimum, qint64 maximum);
    bool isWide() const { return m_isWide; }
    qint64 minimum64() const { return m_isWide ? m_wideMinimum : minimum(); }
    qint64 maximum64() const { return m_isWide ? m_wideMaximum : maximum(); }

    qint64 value64() const { return m_isWide ? m_wide : value(); }
    // Clamped to the field's range, as setValue() is.
    void setValue64(qint64 value);

    // The text of `value` as the field shows it ("-1A", "100000000").
    static QString hexText(qint64 value);

    void stepBy(int steps) override;

signals:
    void value64Changed(qint64 value);

protected:
    QValidator::State validate(QString &text, int &pos) const override;
    int valueFromText(const QString &text) const override;
    QString textFromValue(int value) const override;
    StepEnabled stepEnabled() const override;

private:
    int narrowed(qint64 value) const;
    void intValueChanged(int value);
    void textEdited(const QString &text);
    void adopt(qint64 value);
    void showWide();

    bool m_isWide = false;
    qint64 m_wideMinimum = 0;
    qint64 m_wideMaximum = 0;
    qint64 m_wide = 0;
    bool m_settingWide = false;
};

// The 64-bit value of any integer field of the panel (a CHexSpinBox's whole
// value, another spin box's int), and setting it (clamped to the field).
qint64 fieldValue64(const QSpinBox *box);
void setFieldValue64(QSpinBox *box, qint64 value);
