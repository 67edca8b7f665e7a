// Mix-in for widgets whose design sizes (at 96 dpi) are scaled to the logical dpi of their screen.
#pragma once

#include <QSize>

class QWidget;

namespace Orvix {

class CWidgetSizeFactory
{
public:
    CWidgetSizeFactory() = default;
    virtual ~CWidgetSizeFactory();

    // The design length for the logical dpi of widget's screen (96 dpi gives it unchanged).
    static int scaled(int designPixels, const QWidget *widget);
    static QSize scaled(const QSize &designSize, const QWidget *widget);
};

} // namespace Orvix
