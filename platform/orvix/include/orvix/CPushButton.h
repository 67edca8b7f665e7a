// Push button of the library: a pointing-hand cursor and a look given by the library's style sheet.
#pragma once

#include <QPushButton>

namespace Orvix {

class CPushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CPushButton(QWidget *parent = nullptr);
    explicit CPushButton(const QString &text, QWidget *parent = nullptr);
    ~CPushButton() override;
};

} // namespace Orvix
