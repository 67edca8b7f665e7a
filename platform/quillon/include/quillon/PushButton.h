// A push button of the toolkit; style sheets select it by object name.
#pragma once

#include <QPushButton>

namespace quillui {

class PushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit PushButton(QWidget *parent = nullptr);
    explicit PushButton(const QString &text, QWidget *parent = nullptr);
};

} // namespace quillui
