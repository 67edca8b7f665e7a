#pragma once
// A timer on the GUI thread that records how late each of its ticks comes: the time the event loop was busy.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QVector>

class LatenessMonitor final : public QObject
{
    Q_OBJECT

public:
    explicit LatenessMonitor(int intervalMs, QObject *parent = nullptr);

    void start();
    // The lateness of every tick since start() or the last call, in milliseconds.
    QVector<double> takeSamples();
    // When the latest tick came, in milliseconds since start(): to tell which event a late tick followed.
    double elapsedMs() const { return m_clock.nsecsElapsed() / 1e6; }
    // The tick that came latest among the samples not yet taken: how late, and when (ms since start()).
    double worstMs() const { return m_worstMs; }
    double worstAtMs() const { return m_worstAtMs; }

private:
    void onTick();

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_armedAtNs = 0;
    qint64 m_intervalNs;
    QVector<double> m_samples;
    double m_worstMs = 0;
    double m_worstAtMs = 0;
};
