#include "app/guarded_application.h"

#include <QTimer>

#include <new>

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc &) {
        // Reported from the event loop, once the failed handler has unwound
        // and its memory is free again.
        if (m_outOfMemory)
            QTimer::singleShot(0, this, m_outOfMemory);
        return true;
    }
}
