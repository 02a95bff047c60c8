#include "widgets/right_clickable_push_button.h"

#include <QMouseEvent>

CRightClickablePushButton::CRightClickablePushButton(QWidget *parent) : QPushButton(parent) {}

void CRightClickablePushButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        // A right-button release dragged off the button cancels, as a left
        // click does.
        if (isEnabled() && hitButton(event->pos()))
            emit rightClicked();
        return;
    }
    QPushButton::mouseReleaseEvent(event);
}
