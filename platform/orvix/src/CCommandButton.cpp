/*
 * Forwards both constructors to CPushButton, which sets the cursor, and adds no behaviour here.
 */
#include "orvix/CCommandButton.h"

namespace Orvix {

CCommandButton::CCommandButton(QWidget *parent)
    : CPushButton(parent)
{ }

CCommandButton::CCommandButton(const QString &text, QWidget *parent)
    : CPushButton(text, parent)
{ }

CCommandButton::~CCommandButton() = default;

} // namespace Orvix
