// Title bar frame for frameless windows: dragging it with the left button moves its window.
#pragma once

#include "orvix/CFrame.h"
#include "orvix/CWidgetSizeFactory.h"

#include <QPoint>

namespace Orvix {

class CFancyTitle : public CFrame, public CWidgetSizeFactory
{
    Q_OBJECT
public:
    explicit CFancyTitle(QWidget *parent = nullptr);
    ~CFancyTitle() override;

    bool isDragging() const { return m_bDragging; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Maximises or restores a resizable window; a window of fixed size stays as it is.
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool m_bDragging = false;
    QPoint m_dragOffset; // cursor position relative to the window's top-left corner
};

} // namespace Orvix
