// Secondary command button (cancel and other minor actions), styled by the library's style sheet.
#pragma once

#include "orvix/CPushButton.h"

namespace Orvix {

class CSecondCommandButton final : public CPushButton
{
    Q_OBJECT
public:
    explicit CSecondCommandButton(QWidget *parent = nullptr);
    explicit CSecondCommandButton(const QString &text, QWidget *parent = nullptr);
    ~CSecondCommandButton() override;
};

} // namespace Orvix
