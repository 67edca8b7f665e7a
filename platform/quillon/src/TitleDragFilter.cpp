/*
 * Drags a window by its handle widget: a left press stores the grab offset, each move applies it,
 * and a release ends the drag.
 */
#include "TitleDragFilter.h"

#include <QMouseEvent>
#include <QWidget>

namespace quillui {

TitleDragFilter::TitleDragFilter(QWidget *handle)
    : QObject(handle)
    , m_handle(handle)
{
    handle->installEventFilter(this);
}

bool TitleDragFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_handle)
        return false;
    QWidget *window = m_handle->window();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A maximised window stays where it is; dragging it would leave it half off the screen.
        if (mouse->button() == Qt::LeftButton && !window->isMaximized()) {
            m_dragging = true;
            // A press at (500, 300) with the frame corner at (480, 290) stores (20, 10); moving to
            // (600, 350) then puts the corner at (580, 340).
            m_offset = mouse->globalPos() - window->frameGeometry().topLeft();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_dragging && (mouse->buttons() & Qt::LeftButton))
            window->move(mouse->globalPos() - m_offset);
        break;
    }
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        break;
    default:
        break;
    }
    // The event is not consumed, so the handle still receives its clicks.
    return false;
}

} // namespace quillui
