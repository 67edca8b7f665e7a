#include "orvix/CFrame.h"

namespace Orvix {

CFrame::CFrame(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Without it a style sheet background set on a subclass is not painted.
    setAttribute(Qt::WA_StyledBackground, true);
}

CFrame::~CFrame() = default;

} // namespace Orvix
