/*
 * Passes the text and parent on to CPushButton, which sets the cursor, and adds no behaviour here.
 */
#include "orvix/CSecondCommandButton.h"

namespace Orvix {

CSecondCommandButton::CSecondCommandButton(QWidget *parent)
    : CPushButton(parent)
{ }

CSecondCommandButton::CSecondCommandButton(const QString &text, QWidget *parent)
    : CPushButton(text, parent)
{ }

CSecondCommandButton::~CSecondCommandButton() = default;

} // namespace Orvix
