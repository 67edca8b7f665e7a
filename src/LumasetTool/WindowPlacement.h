// Size and position of the main window for the available screen area.
#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

class WindowPlacement final
{
public:
    static constexpr int DefaultWidth = 1280;
    static constexpr int DefaultHeight = 800;
    static constexpr int SmallScreenMinimumMargin = 5;
    static constexpr int SmallScreenSizeMargin = 2;
    static constexpr QPoint SmallScreenPosition{1, 1};

    // Sizes and places the shown main window for the primary screen's available area. A screen smaller than the
    // default size gets a window that nearly fills it, with a minimum that replaces the window's own. Otherwise the
    // window gets the default size and is then centred by the size of the plug-in's widget, read after the resize:
    // the widget follows the window through its layouts, so the order of the two steps decides the position.
    static void apply(QWidget *window, const QWidget *pluginWidget, const QSize &available);
};
