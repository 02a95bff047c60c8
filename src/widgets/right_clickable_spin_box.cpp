#include "widgets/right_clickable_spin_box.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMouseEvent>

CRightClickableSpinBox::CRightClickableSpinBox(QWidget *parent) : QSpinBox(parent)
{
    // The reset cannot be seen otherwise; forms put what the field means
    // before this line.
    setToolTip(tr("Right-click: reset."));
}

void CRightClickableSpinBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        setValue(minimum());
        return;
    }
    QSpinBox::mouseReleaseEvent(event);
}

void CRightClickableSpinBox::contextMenuEvent(QContextMenuEvent *event)
{
    if (spinBoxMenuPositionInText(event->pos(), lineEdit()))
        QSpinBox::contextMenuEvent(event);
    // Elsewhere (the arrows, the frame) the request is swallowed: the release
    // of the same right-click resets the value instead.
}

bool spinBoxMenuPositionInText(const QPoint &pos, const QLineEdit *lineEdit)
{
    return lineEdit && pos.x() <= lineEdit->width() && pos.y() <= lineEdit->height();
}
