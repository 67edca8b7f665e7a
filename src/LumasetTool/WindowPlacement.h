// Size and position of the main window for the available screen area.
#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

struct WindowPlacement final
{
    static constexpr int DefaultWidth = 1280;
    static constexpr int DefaultHeight = 800;
    static constexpr int SmallScreenMinimumMargin = 5;
    static constexpr int SmallScreenSizeMargin = 2;
    static constexpr QPoint SmallScreenPosition{1, 1};

    // Set only on a screen smaller than the default size: then it replaces the window's own minimum.
    QSize minimumSize;
    QSize size;
    QPoint position;

    // `available` is the primary screen's available area; the default-size window is positioned by the
    // size of the plug-in's widget at this moment, not by its own.
    static WindowPlacement compute(const QSize& available, const QSize& pluginWidgetSize);
    void applyTo(QWidget* window) const;
};
