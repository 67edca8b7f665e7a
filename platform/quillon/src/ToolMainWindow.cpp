#include "quillon/ToolMainWindow.h"

#include "quillon/WindowTitle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillui {

ToolMainWindow::ToolMainWindow(QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags | Qt::FramelessWindowHint)
{
    auto *frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("ToolMainWindowFrame"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_title = new WindowTitle(frame);
    layout->addWidget(m_title);

    m_scrollArea = new QScrollArea(frame);
    m_scrollArea->setObjectName(QStringLiteral("ToolMainWindowScrollArea"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(true);
    // The area is no stop of its own for Tab, which goes from the title bar straight into the content.
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("ToolMainWindowContent"));
    m_scrollArea->setWidget(m_content);
    layout->addWidget(m_scrollArea, 1);

    setCentralWidget(frame);
}

WindowTitle *ToolMainWindow::winTitle() const
{
    return m_title;
}

QWidget *ToolMainWindow::getSetupUiWidget() const
{
    return m_content;
}

void ToolMainWindow::setScrollBarWidgetHorizontalPolicy(Qt::ScrollBarPolicy policy)
{
    m_scrollArea->setHorizontalScrollBarPolicy(policy);
}

void ToolMainWindow::setScrollBarWidgetVerticalPolicy(Qt::ScrollBarPolicy policy)
{
    m_scrollArea->setVerticalScrollBarPolicy(policy);
}

QScrollArea *ToolMainWindow::scrollArea() const
{
    return m_scrollArea;
}

bool ToolMainWindow::event(QEvent *event)
{
    // Qt tells only direct children about a new window icon; the title bar sits deeper.
    if (event->type() == QEvent::WindowIconChange && m_title)
        QCoreApplication::sendEvent(m_title, event);
    return QMainWindow::event(event);
}

} // namespace quillui
