/*
 * A push button with a hand cursor that takes no focus; both constructors share this setup.
 */
#include "quillon/PushButton.h"

namespace quillui {

PushButton::PushButton(QWidget *parent)
    : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

PushButton::PushButton(const QString &text, QWidget *parent)
    : PushButton(parent)
{
    setText(text);
}

} // namespace quillui
