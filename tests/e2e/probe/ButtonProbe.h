#pragma once
// Keeps a list of every shown button that has an object name: its window, its centre in that window in device
// pixels and its accessible name, one tab-separated line each. Whole-program tests read it to click a button by
// its name instead of by a counted position, and to see what a screen reader would call it.

#include <QObject>
#include <QString>

class QTimer;

class ButtonProbe final : public QObject
{
    Q_OBJECT
public:
    // The list goes to filePath, rewritten whenever what is on screen changes.
    explicit ButtonProbe(const QString &filePath, QObject *parent = nullptr);

private:
    QString listing() const;
    void write();

    QString m_filePath;
    QString m_written;
    QTimer *m_timer = nullptr;
};
