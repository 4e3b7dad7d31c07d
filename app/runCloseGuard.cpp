/*
 * Swallows Close events during a run; every other event goes to QObject's filter.
 */
#include "runCloseGuard.h"

#include <QCloseEvent>

bool runCloseGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (m_runUnderWay && event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
