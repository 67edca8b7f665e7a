#include "WindowPlacement.h"

#include <QWidget>

WindowPlacement WindowPlacement::compute(const QSize& available, const QSize& pluginWidgetSize)
{
    const int w = available.width();
    const int h = available.height();
    WindowPlacement placement;
    if (h < DefaultHeight || w < DefaultWidth) {
        placement.minimumSize = QSize(w - SmallScreenMinimumMargin, h - SmallScreenMinimumMargin);
        placement.size = QSize(w - SmallScreenSizeMargin, h - SmallScreenSizeMargin);
        placement.position = SmallScreenPosition;
    } else {
        placement.size = QSize(DefaultWidth, DefaultHeight);
        // Integer division truncating toward zero, also when the widget is wider than the screen.
        placement.position = QPoint((w - pluginWidgetSize.width()) / 2, (h - pluginWidgetSize.height()) / 2);
    }
    return placement;
}

void WindowPlacement::applyTo(QWidget* window) const
{
    if (minimumSize.isValid())
        window->setMinimumSize(minimumSize);
    window->resize(size);
    window->move(position);
}
