/*
 * A line edit with an integer state: a real change stores it, reapplies the style, then emits
 * signalStateChanged.
 */
#include "quillon/MultiStateLineEdit.h"

#include "quillon/ShareTools.h"

namespace quillui {

MultiStateLineEdit::MultiStateLineEdit(QWidget *parent)
    : QLineEdit(parent)
{ }

int MultiStateLineEdit::state() const
{
    return m_state;
}

void MultiStateLineEdit::setState(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    ShareTools::reloadStyle(this);
    emit signalStateChanged(state);
}

} // namespace quillui
