// A check box of the toolkit; style sheets select it by object name.
#pragma once

#include <QCheckBox>

namespace quillui {

class CheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit CheckBox(QWidget *parent = nullptr);
};

} // namespace quillui
