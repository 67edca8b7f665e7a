/*
 * Lets the user drag the window by its title bar and maximize or restore it with a double click.
 * Events not used for this go on to CFrame.
 */
#include "orvix/CFancyTitle.h"

#include <QMouseEvent>

namespace Orvix {

CFancyTitle::CFancyTitle(QWidget *parent)
    : CFrame(parent)
{ }

CFancyTitle::~CFancyTitle() = default;

void CFancyTitle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !window()->isMaximized()) {
        m_bDragging = true;
        // Kept for the whole drag: a press at (510, 320) on a window at (500, 300) stores (10,
        // 20), and a move to (600, 400) puts the window at (590, 380).
        m_dragOffset = event->globalPos() - window()->frameGeometry().topLeft();
        event->accept();
        return;
    }
    CFrame::mousePressEvent(event);
}

void CFancyTitle::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bDragging && (event->buttons() & Qt::LeftButton)) {
        window()->move(event->globalPos() - m_dragOffset);
        event->accept();
        return;
    }
    CFrame::mouseMoveEvent(event);
}

void CFancyTitle::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_bDragging) {
        m_bDragging = false;
        event->accept();
        return;
    }
    CFrame::mouseReleaseEvent(event);
}

void CFancyTitle::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget *w = window();
    // Equal minimum and maximum sizes mean a fixed-size window, which is not maximized.
    if (event->button() == Qt::LeftButton && w->minimumSize() != w->maximumSize()) {
        m_bDragging = false;
        if (w->isMaximized())
            w->showNormal();
        else
            w->showMaximized();
        event->accept();
        return;
    }
    CFrame::mouseDoubleClickEvent(event);
}

} // namespace Orvix
