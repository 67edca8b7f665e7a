// Ends the application right after the first paint of the widget it watches.
#pragma once

#include <QObject>

class FirstPaintQuit final : public QObject
{
    Q_OBJECT
public:
    explicit FirstPaintQuit(QObject *watched);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_painted = false;
};
