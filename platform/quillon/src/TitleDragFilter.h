// Moves a top-level window while the user drags one of its title widgets with the left button.
#pragma once

#include <QObject>
#include <QPoint>

namespace quillui {

class TitleDragFilter final : public QObject
{
    Q_OBJECT
public:
    // Watches `handle` (and becomes its child); the window moved is handle->window().
    explicit TitleDragFilter(QWidget *handle);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_handle;
    bool m_dragging = false;
    QPoint m_offset;
};

} // namespace quillui
