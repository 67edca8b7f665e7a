#include "LatenessMonitor.h"

#include <algorithm>

LatenessMonitor::LatenessMonitor(int intervalMs, QObject *parent)
    : QObject(parent)
    , m_intervalNs(qint64(intervalMs) * 1000000)
{
    // Re-armed on every tick, so that one stall shows as one late tick and not as a burst of catch-up ticks.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &LatenessMonitor::onTick);
}

void LatenessMonitor::start()
{
    m_samples.clear();
    m_worstMs = 0;
    m_worstAtMs = 0;
    m_clock.start();
    m_armedAtNs = m_clock.nsecsElapsed();
    m_timer.start();
}

QVector<double> LatenessMonitor::takeSamples()
{
    QVector<double> samples;
    samples.swap(m_samples);
    m_worstMs = 0;
    m_worstAtMs = 0;
    return samples;
}

void LatenessMonitor::onTick()
{
    const qint64 now = m_clock.nsecsElapsed();
    const double lateness = std::max<qint64>(0, now - m_armedAtNs - m_intervalNs) / 1e6;
    m_samples.append(lateness);
    if (lateness > m_worstMs) {
        m_worstMs = lateness;
        m_worstAtMs = now / 1e6;
    }
    m_armedAtNs = now;
    m_timer.start();
}
