// Test helper: answers every host tip dialog that opens, as a user would, and records what it showed.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

class QTimer;
class QWidget;

class TipDialogAnswerer final : public QObject
{
    Q_OBJECT

public:
    enum Answer { Ok, Cancel, Escape };

    struct Seen
    {
        QString text;
        bool cancelVisible = false;
        bool iconEmpty = true;
        QSize size;
        QPointer<QWidget> parent;
    };

    explicit TipDialogAnswerer(Answer answer, QObject *parent = nullptr);

    void setAnswer(Answer answer) { m_answer = answer; }
    const QList<Seen> &seen() const { return m_seen; }
    QStringList texts() const;

private:
    void poll();

    Answer m_answer;
    QTimer *m_timer;
    QList<Seen> m_seen;
};
