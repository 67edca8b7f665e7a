/*
 * Gives the button its pointing-hand cursor; the constructor without text delegates, so this
 * happens in one place.
 */
#include "orvix/CPushButton.h"

namespace Orvix {

CPushButton::CPushButton(QWidget *parent)
    : CPushButton(QString(), parent)
{ }

CPushButton::CPushButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setCursor(Qt::PointingHandCursor);
}

CPushButton::~CPushButton() = default;

} // namespace Orvix
