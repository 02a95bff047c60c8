// A floating-point spin box that a right-click on its arrows or frame resets
// to the first value it was ever given (normally the form's initial value; 0
// when nothing was ever set). Set values through setValue of this class: it
// records the reset value.
#pragma once

#include <QDoubleSpinBox>

class CRightClickableDoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT

public:
    explicit CRightClickableDoubleSpinBox(QWidget *parent = nullptr);

    double resetValue() const { return m_resetValue; }

public slots:
    void setValue(double value);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool m_resetRecorded = false;
    double m_resetValue = 0.0;
};
