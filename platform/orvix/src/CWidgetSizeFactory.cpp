/*
 * Scales design lengths up by the widget's horizontal logical dpi; at 96 or below, or without a
 * widget, they stay unchanged.
 */
#include "orvix/CWidgetSizeFactory.h"

#include <QWidget>

namespace Orvix {

namespace {
constexpr int kDesignDpi = 96;
}

CWidgetSizeFactory::~CWidgetSizeFactory() = default;

int CWidgetSizeFactory::scaled(int designPixels, const QWidget *widget)
{
    const int dpi = widget ? widget->logicalDpiX() : kDesignDpi;
    if (dpi <= kDesignDpi)
        return designPixels;
    // Multiplying first keeps the fraction until the end: 25 at 120 dpi gives 3000 / 96 = 31,
    // rounded down.
    return designPixels * dpi / kDesignDpi;
}

QSize CWidgetSizeFactory::scaled(const QSize &designSize, const QWidget *widget)
{
    return QSize(scaled(designSize.width(), widget), scaled(designSize.height(), widget));
}

} // namespace Orvix
