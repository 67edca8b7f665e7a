/*
 * Filters the events of the watched object, which is also its parent and so its owner, and queues
 * one quit at the first paint, letting every event through.
 */
#include "FirstPaintQuit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

FirstPaintQuit::FirstPaintQuit(QObject *watched)
    : QObject(watched)
{
    watched->installEventFilter(this);
}

bool FirstPaintQuit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        // After this paint has reached the window.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return QObject::eventFilter(watched, event);
}
