// The plug-in's threads call both callbacks 10,000 times each from 8 threads: every call reaches the main window
// on the GUI thread, none is lost, the callbacks never wait for the GUI thread, and the blink ends stopped.
#include "LumasetTool.h"
#include "PluginManager.h"

#include <quillon/TargetPath.h>

#include <QPluginLoader>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>

namespace {
constexpr int kThreads = 8;
constexpr int kCallsPerCallback = 10000;
constexpr int kPerCallback = kThreads * kCallsPerCallback;

// Warnings Qt writes while the storm runs: a window slot run on a plug-in thread shows up as one ("Timers cannot be
// started from another thread", "QObject::killTimer: ...").
QAtomicInt stormWarnings;
QtMessageHandler previousHandler = nullptr;

void countWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && (message.contains(QLatin1String("thread")) || message.contains(QLatin1String("Timer"))))
        stormWarnings.fetchAndAddRelaxed(1);
    previousHandler(type, context, message);
}

QObject *stressPlugin()
{
    const QString suffix = QFileInfo(PluginManager::pluginFilePath()).suffix();
    QPluginLoader loader(QStringLiteral(CORVANE_STRESS_FIXTURE_DIR "/LumasetToolPlugins/LumasetPlugin.") + suffix);
    return loader.instance();
}
} // namespace

// Counts what arrives and where: it lives on the GUI thread, so a delivery on any other thread is a fault.
class DeliveryCounter final : public QObject
{
    Q_OBJECT
public:
    int starts = 0;
    int stops = 0;
    int inquiries = 0;
    int relayedInquiries = 0;
    int offGuiThread = 0;

public slots:
    void onStart() { count(starts); }
    void onStop() { count(stops); }
    void onInquiry() { count(inquiries); }
    void onRelayedInquiry() { count(relayedInquiries); }

private:
    void count(int &counter)
    {
        ++counter;
        if (QThread::currentThread() != thread())
            ++offGuiThread;
    }
};

class tst_PluginStress final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyCallArrivesOnTheGuiThread_data();
    void everyCallArrivesOnTheGuiThread();

private:
    QScopedPointer<QWidget> m_pluginWidget;
};

void tst_PluginStress::initTestCase()
{
    quillui::SetTargetPath(QStringLiteral(CORVANE_STRESS_FIXTURE_DIR));
    QVERIFY(PluginManager::instance()->loadPlugin());
    m_pluginWidget.reset(PluginManager::instance()->getPluginWidget());
    QVERIFY(m_pluginWidget);
    QVERIFY(stressPlugin());
}

void tst_PluginStress::everyCallArrivesOnTheGuiThread_data()
{
    QTest::addColumn<bool>("guiThreadBusy");
    // The GUI thread waits for the plug-in's threads without handling events: a callback that waited for the
    // GUI thread would never return.
    QTest::newRow("GUI thread busy") << true;
    // The GUI thread handles the calls while they come.
    QTest::newRow("event loop running") << false;
}

void tst_PluginStress::everyCallArrivesOnTheGuiThread()
{
    QFETCH(bool, guiThreadBusy);
    PluginManager *manager = PluginManager::instance();
    LumasetTool window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    DeliveryCounter counter;
    connect(manager, &PluginManager::signalStartAlarmTip, &counter, &DeliveryCounter::onStart);
    connect(manager, &PluginManager::signalStopAlarmTip, &counter, &DeliveryCounter::onStop);
    connect(manager, &PluginManager::signalShowInquiryIfDialog, &counter, &DeliveryCounter::onInquiry);
    connect(&window, &LumasetTool::signalShowInquiryIfDialog, &counter, &DeliveryCounter::onRelayedInquiry);

    stormWarnings.storeRelaxed(0);
    previousHandler = qInstallMessageHandler(countWarnings);
    const auto restoreHandler = qScopeGuard([] { qInstallMessageHandler(previousHandler); });

    QObject *plugin = stressPlugin();
    QVERIFY(QMetaObject::invokeMethod(plugin, "startStorm"));
    if (guiThreadBusy) {
        bool joined = false;
        QVERIFY(QMetaObject::invokeMethod(plugin, "waitForStorm", Q_RETURN_ARG(bool, joined), Q_ARG(int, 120000)));
        QVERIFY2(joined, "the plug-in's threads are stuck in the host's callbacks");
        QCOMPARE(counter.starts + counter.stops + counter.inquiries, 0);
    }

    QTRY_COMPARE_WITH_TIMEOUT(counter.inquiries, kPerCallback, 120000);
    QTRY_COMPARE_WITH_TIMEOUT(counter.starts + counter.stops, kPerCallback, 120000);
    QCOMPARE(counter.starts, kPerCallback / 2);
    QCOMPARE(counter.stops, kPerCallback / 2);
    QCOMPARE(counter.relayedInquiries, kPerCallback);
    QCOMPARE(counter.offGuiThread, 0);
    QCOMPARE(stormWarnings.loadRelaxed(), 0);
    QCOMPARE(plugin->property("callsMade").toInt(), 2 * kPerCallback);
    // Every thread's last call was a stop, and the calls were handled in the order they were made.
    QVERIFY(!window.isBlinking());

    bool joined = false;
    QVERIFY(QMetaObject::invokeMethod(plugin, "waitForStorm", Q_RETURN_ARG(bool, joined), Q_ARG(int, 120000)));
    QVERIFY(joined);
}

QTEST_MAIN(tst_PluginStress)
#include "tst_pluginstress.moc"
