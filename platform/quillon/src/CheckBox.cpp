/*
 * A check box that shows a pointing hand cursor.
 */
#include "quillon/CheckBox.h"

namespace quillui {

CheckBox::CheckBox(QWidget *parent)
    : QCheckBox(parent)
{
    setCursor(Qt::PointingHandCursor);
}

} // namespace quillui
