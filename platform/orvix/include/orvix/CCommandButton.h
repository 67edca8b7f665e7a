// Primary command button (the main action of a dialog or page), styled by the library's style sheet.
#pragma once

#include "orvix/CPushButton.h"

namespace Orvix {

class CCommandButton final : public CPushButton
{
    Q_OBJECT
public:
    explicit CCommandButton(QWidget *parent = nullptr);
    explicit CCommandButton(const QString &text, QWidget *parent = nullptr);
    ~CCommandButton() override;
};

} // namespace Orvix
