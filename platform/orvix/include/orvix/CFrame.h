// The library's base frame: a QFrame without a frame line that style sheets can paint.
#pragma once

#include <QFrame>

namespace Orvix {

class CFrame : public QFrame
{
    Q_OBJECT
public:
    explicit CFrame(QWidget *parent = nullptr);
    ~CFrame() override;
};

} // namespace Orvix
