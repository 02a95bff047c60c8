// Shows and edits the preferences by option number: options 0 to 7 are the
// one-byte flags in the order of the configuration file, option 8 the
// 32-bit position unit divisor, option 9 the default source unit (0 not
// stated, then m, cm, mm, in). The window owns the values; the dialog only
// reads and writes its widgets.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class DlgPreference;
}

class QCheckBox;

class DlgPreference : public QDialog {
    Q_OBJECT

public:
    // Value kinds: a one-byte flag (options 0 to 7) or a 32-bit integer (8).
    static constexpr int kFlagValue = 0;
    static constexpr int kInt32Value = 1;
    static constexpr int kOptionCount = 10;
    static constexpr int kDivisorOption = 8;
    static constexpr int kUnitOption = 9;

    explicit DlgPreference(QWidget *parent = nullptr);
    ~DlgPreference() override;

    // False, with `value` untouched, when `option` is outside 0..9 or `kind`
    // does not fit it. A flag reads as 0 or 1.
    bool preferenceValue(int option, qint32 &value, int kind) const;
    // False, changing nothing, on the same conditions. A flag is on for any
    // non-zero value; a divisor outside the field's range 1..2147483647 is
    // clamped by the field; a unit outside 0..4 is refused.
    bool setPreferenceValue(int option, qint32 value, int kind);

private:
    QCheckBox *flagBox(int option) const;

    std::unique_ptr<Ui::DlgPreference> ui;
};
