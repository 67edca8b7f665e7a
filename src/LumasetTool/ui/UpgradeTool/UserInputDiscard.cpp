/*
 * Installs itself as an event filter on the application object, which sees events before their
 * receivers do, and swallows and counts the kinds listed in isUserRequest(). The destructor first
 * processes the waiting events and only then removes the filter; the other way round the waiting
 * input would reach the windows.
 */
#include "UserInputDiscard.h"

#include <QCoreApplication>
#include <QEvent>

namespace {
bool isUserRequest(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}
} // namespace

UserInputDiscard::UserInputDiscard()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

UserInputDiscard::~UserInputDiscard()
{
    QCoreApplication *application = QCoreApplication::instance();
    // Without an application object there is neither a filter to remove nor a queue to empty.
    if (!application)
        return;
    // What the blocking wait left queued is delivered now, while the filter still drops it.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    application->removeEventFilter(this);
}

bool UserInputDiscard::eventFilter(QObject *watched, QEvent *event)
{
    if (isUserRequest(event->type())) {
        ++m_dropped;
        // True stops the event here, so its receiver does not get it.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
