#include "WindowPlacement.h"

#include <QWidget>

void WindowPlacement::apply(QWidget *window, const QWidget *pluginWidget, const QSize &available)
{
    const int w = available.width();
    const int h = available.height();
    if (h < DefaultHeight || w < DefaultWidth) {
        window->setMinimumSize(w - SmallScreenMinimumMargin, h - SmallScreenMinimumMargin);
        window->resize(w - SmallScreenSizeMargin, h - SmallScreenSizeMargin);
        window->move(SmallScreenPosition);
        return;
    }
    window->resize(DefaultWidth, DefaultHeight);
    const QSize widget = pluginWidget->size();
    // Integer division truncating toward zero, also when the widget is wider than the screen.
    window->move((w - widget.width()) / 2, (h - widget.height()) / 2);
}
