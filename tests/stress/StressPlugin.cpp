// Fixture: a plug-in whose own threads call both of the host's callbacks as fast as they can. A test starts the
// storm and waits for it (startStorm, waitForStorm); with CORVANE_STRESS_AUTORUN set it storms by itself once the
// host's event loop runs, then ends the host with exit code 0 after the host has handled every call, and prints
// the figures of the run on stderr.
#include "LumasetPluginInterface.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

class StressPlugin final : public QObject, public LumasetPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LumasetPluginInterface_iid FILE "StressPlugin.json")
    Q_PROPERTY(int callsMade READ callsMade)
public:
    static constexpr int Threads = 8;
    static constexpr int CallsPerCallback = 10000;

    ~StressPlugin() override
    {
        waitForStorm(-1);
        if (m_watcher.joinable())
            m_watcher.join();
    }

    QString pluginName() const override { return QStringLiteral("Stress"); }
    QWidget *getWidget() override
    {
        auto *label = new QLabel(QStringLiteral("stress fixture"));
        label->resize(300, 200);
        if (qEnvironmentVariableIsSet("CORVANE_STRESS_AUTORUN"))
            QTimer::singleShot(0, this, &StressPlugin::runInHost);
        return label;
    }
    void fixUpgrade() override { }
    void setUpgradeTime() override { }
    void setShowInquiryCallback(ShowInquiryCallback callback, void *context) override
    {
        m_inquiry = callback;
        m_inquiryContext = context;
    }
    void setAlarmTipCallback(AlarmTipCallback callback, void *context) override
    {
        m_alarm = callback;
        m_alarmContext = context;
    }

    // Each thread calls the alarm callback (start, stop, start, ..., ending with stop) and the inquiry callback
    // CallsPerCallback times each, interleaved. Plain native threads, as a device plug-in's own would be.
    Q_INVOKABLE void startStorm()
    {
        m_callsMade = 0;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = 0;
        }
        for (int t = 0; t < Threads; ++t) {
            m_threads.emplace_back([this] {
                for (int i = 0; i < CallsPerCallback; ++i) {
                    m_alarm(i % 2 == 0, m_alarmContext);
                    m_inquiry(m_inquiryContext);
                    m_callsMade.fetch_add(2, std::memory_order_relaxed);
                }
                {
                    const std::lock_guard<std::mutex> lock(m_mutex);
                    ++m_finished;
                }
                m_done.notify_all();
            });
        }
    }
    // Joins the storm's threads; false when they are still running after timeoutMs (-1: no limit).
    Q_INVOKABLE bool waitForStorm(int timeoutMs)
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            const auto allFinished = [this] { return m_finished == static_cast<int>(m_threads.size()); };
            if (timeoutMs < 0)
                m_done.wait(lock, allFinished);
            else if (!m_done.wait_for(lock, std::chrono::milliseconds(timeoutMs), allFinished))
                return false;
        }
        for (std::thread &thread : m_threads)
            thread.join();
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_threads.clear();
        m_finished = 0;
        return true;
    }
    int callsMade() const { return m_callsMade.load(); }

private:
    void runInHost()
    {
        m_clock.start();
        // The longest time the GUI thread went without serving this 5 ms timer while the storm ran.
        m_heartbeat.start();
        auto *ticks = new QTimer(this);
        connect(ticks, &QTimer::timeout, this,
                [this] { m_longestStallMs = qMax(m_longestStallMs, m_heartbeat.restart()); });
        ticks->start(5);
        startStorm();
        // Joined elsewhere, so that the GUI thread never waits; the queued finish runs after every call the
        // storm made, because the host's events for this thread are handled in the order they were posted.
        m_watcher = std::thread([this, ticks] {
            waitForStorm(-1);
            m_stormMs = m_clock.elapsed();
            QMetaObject::invokeMethod(
                this, [this, ticks] { finishInHost(ticks); }, Qt::QueuedConnection);
        });
    }

    void finishInHost(QTimer *ticks)
    {
        ticks->stop();
        m_watcher.join();
        std::fprintf(stderr,
                     "stress: %d calls from %d threads in %lld ms; the host had handled all of them after %lld ms; "
                     "longest gap of the GUI thread's 5 ms timer: %lld ms\n",
                     callsMade(), Threads, static_cast<long long>(m_stormMs), static_cast<long long>(m_clock.elapsed()),
                     static_cast<long long>(m_longestStallMs));
        QCoreApplication::exit(0);
    }

    AlarmTipCallback m_alarm = nullptr;
    void *m_alarmContext = nullptr;
    ShowInquiryCallback m_inquiry = nullptr;
    void *m_inquiryContext = nullptr;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_done;
    int m_finished = 0;
    std::atomic<int> m_callsMade{0};
    std::thread m_watcher;
    QElapsedTimer m_clock;
    QElapsedTimer m_heartbeat;
    qint64 m_longestStallMs = 0;
    qint64 m_stormMs = 0;
};

#include "StressPlugin.moc"
