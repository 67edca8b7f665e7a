// A line edit with a visual state (normal or warning) that style sheets select through its "state" property.
#pragma once

#include <QLineEdit>

namespace quillui {

class MultiStateLineEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(int state READ state WRITE setState NOTIFY signalStateChanged)
public:
    enum State { Normal = 0, Warning = 1 };
    Q_ENUM(State)

    explicit MultiStateLineEdit(QWidget *parent = nullptr);

    int state() const;
    // Re-polishes the widget so that selectors such as [state="1"] apply at once.
    void setState(int state);

signals:
    void signalStateChanged(int state);

private:
    int m_state = Normal;
};

} // namespace quillui
