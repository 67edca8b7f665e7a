// Fixture: a plug-in whose own threads call both of the host's callbacks as fast as they can. A test starts the
// storm and waits for it (startStorm, waitForStorm); with CORVANE_STRESS_AUTORUN set it storms by itself once the
// host's event loop runs, then ends the host with exit code 0 after the host has handled every call, and prints
// the figures of the run on stderr.
#include "LumasetPluginInterface.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

class StressPlugin final : public QObject, public LumasetPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LumasetPluginInterface_iid FILE "StressPlugin.json")
    Q_PROPERTY(int callsMade READ callsMade)
public:
    static constexpr int kThreads = 8;
    static constexpr int kCallsPerCallback = 10000;

    ~StressPlugin() override { waitForStorm(-1); }

    QString pluginName() const override { return QStringLiteral("Stress"); }
    QWidget* getWidget() override
    {
        auto* label = new QLabel(QStringLiteral("stress fixture"));
        label->resize(300, 200);
        if (qEnvironmentVariableIsSet("CORVANE_STRESS_AUTORUN"))
            QTimer::singleShot(0, this, &StressPlugin::runInHost);
        return label;
    }
    void fixUpgrade() override {}
    void setUpgradeTime() override {}
    void setShowInquiryCallback(ShowInquiryCallback callback, void* context) override
    {
        m_inquiry = callback;
        m_inquiryContext = context;
    }
    void setAlarmTipCallback(AlarmTipCallback callback, void* context) override
    {
        m_alarm = callback;
        m_alarmContext = context;
    }

    // Each thread calls the alarm callback (start, stop, start, ..., ending with stop) and the inquiry callback
    // kCallsPerCallback times each, interleaved.
    Q_INVOKABLE void startStorm()
    {
        m_callsMade = 0;
        for (int t = 0; t < kThreads; ++t) {
            m_threads.emplace_back(QThread::create([this] {
                for (int i = 0; i < kCallsPerCallback; ++i) {
                    m_alarm(i % 2 == 0, m_alarmContext);
                    m_inquiry(m_inquiryContext);
                    m_callsMade.fetch_add(2, std::memory_order_relaxed);
                }
            }));
            m_threads.back()->start();
        }
    }
    // Joins the storm's threads; false when they are still running after timeoutMs (-1: no limit).
    Q_INVOKABLE bool waitForStorm(int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        for (const std::unique_ptr<QThread>& thread : m_threads) {
            const qint64 left = timeoutMs < 0 ? -1 : qMax<qint64>(0, timeoutMs - clock.elapsed());
            if (!thread->wait(left < 0 ? ULONG_MAX : static_cast<unsigned long>(left)))
                return false;
        }
        m_threads.clear();
        return true;
    }
    int callsMade() const { return m_callsMade.load(); }

private:
    void runInHost()
    {
        m_clock.start();
        // The longest time the GUI thread went without serving this 5 ms timer while the storm ran.
        m_heartbeat.start();
        auto* ticks = new QTimer(this);
        connect(ticks, &QTimer::timeout, this, [this] {
            m_longestStallMs = qMax(m_longestStallMs, m_heartbeat.restart());
        });
        ticks->start(5);
        startStorm();
        // Joined elsewhere, so that the GUI thread never waits; the queued finish runs after every call the
        // storm made, because the host's events for this thread are handled in the order they were posted.
        m_watcher.reset(QThread::create([this, ticks] {
            waitForStorm(-1);
            m_stormMs = m_clock.elapsed();
            QMetaObject::invokeMethod(this, [this, ticks] { finishInHost(ticks); }, Qt::QueuedConnection);
        }));
        m_watcher->start();
    }

    void finishInHost(QTimer* ticks)
    {
        ticks->stop();
        m_watcher->wait();
        std::fprintf(stderr,
                     "stress: %d calls from %d threads in %lld ms; the host had handled all of them after %lld ms; "
                     "longest gap of the GUI thread's 5 ms timer: %lld ms\n",
                     callsMade(), kThreads, static_cast<long long>(m_stormMs),
                     static_cast<long long>(m_clock.elapsed()), static_cast<long long>(m_longestStallMs));
        QCoreApplication::exit(0);
    }

    AlarmTipCallback m_alarm = nullptr;
    void* m_alarmContext = nullptr;
    ShowInquiryCallback m_inquiry = nullptr;
    void* m_inquiryContext = nullptr;
    std::vector<std::unique_ptr<QThread>> m_threads;
    std::atomic<int> m_callsMade{0};
    std::unique_ptr<QThread> m_watcher;
    QElapsedTimer m_clock;
    QElapsedTimer m_heartbeat;
    qint64 m_longestStallMs = 0;
    qint64 m_stormMs = 0;
};

#include "StressPlugin.moc"
