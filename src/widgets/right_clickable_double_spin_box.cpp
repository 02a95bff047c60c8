/*
 * A floating-point spin box whose right-click goes back to the first value passed to setValue. The
 * menu request and the button release of one right-click are handled apart: over the text the menu
 * may open, elsewhere the request is dropped.
 */
#include "widgets/right_clickable_double_spin_box.h"

#include "widgets/right_clickable_spin_box.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

CRightClickableDoubleSpinBox::CRightClickableDoubleSpinBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    // The reset cannot be seen otherwise; forms put what the field means
    // before this line.
    setToolTip(tr("Right-click: reset."));
}

void CRightClickableDoubleSpinBox::setValue(double value)
{
    if (!m_resetRecorded) {
        m_resetValue = value;
        m_resetRecorded = true;
    }
    QDoubleSpinBox::setValue(value);
}

void CRightClickableDoubleSpinBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // Fixes the reset value at 0 if nothing was set before, so a later setValue no longer
        // changes it.
        m_resetRecorded = true;
        QDoubleSpinBox::setValue(m_resetValue);
        return;
    }
    QDoubleSpinBox::mouseReleaseEvent(event);
}

void CRightClickableDoubleSpinBox::contextMenuEvent(QContextMenuEvent *event)
{
    if (spinBoxMenuPositionInText(event->pos(), lineEdit()))
        QDoubleSpinBox::contextMenuEvent(event);
}
