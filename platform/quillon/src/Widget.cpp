#include "quillon/Widget.h"

#include <QPainter>
#include <QStyleOption>

namespace quillui {

Widget::Widget(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{ }

void Widget::paintEvent(QPaintEvent *event)
{
    // A plain QWidget subclass ignores background rules of a style sheet unless it draws PE_Widget itself.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);
}

} // namespace quillui
