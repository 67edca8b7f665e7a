// Loading the plug-in, the registration order, forwarding, and turning callbacks into signals.
#include "PluginManager.h"

#include <quillon/TargetPath.h>

#include <QPluginLoader>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {
// CORVANE_FIXTURES_DIR has to be a string literal, since it is joined to the slash at compile
// time. The result has no trailing slash, so callers add their own separator.
QString fixtureFolder(const QString &name)
{
    return QStringLiteral(CORVANE_FIXTURES_DIR "/") + name;
}

// The plug-in's root object as the host gets it (one per library, shared by every loader).
QObject *fixtureRoot(const QString &name)
{
    // The suffix comes from the manager's own path, so the fixtures are looked up with the file
    // type the manager expects, .dll on Windows and .so elsewhere.
    const QString suffix = QFileInfo(PluginManager::pluginFilePath()).suffix();
    QPluginLoader loader(fixtureFolder(name) + QStringLiteral("/LumasetToolPlugins/LumasetPlugin.") + suffix);
    // The pointer outlives the local loader, because destroying a QPluginLoader does not unload
    // its library. It is null if the library cannot be loaded.
    return loader.instance();
}

QStringList recordedCalls()
{
    // The list is read as a property through the meta-object, so the test needs no header of the
    // fixture. A null root would crash here; init() has checked it beforehand.
    return fixtureRoot(QStringLiteral("recording"))->property("calls").toStringList();
}
} // namespace

// Two things outlive a single PluginManager: the target path and the call list in the recording
// fixture. init() clears the list before each test function and data row, and cleanup() resets the
// path after it, so the tests can run in any order.
class tst_PluginManager final : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pluginFilePathIsBesideTheProgram();
    void unusablePlugins_data();
    void unusablePlugins();
    void onlyTheExactFileNameLoads_data();
    void onlyTheExactFileNameLoads();
    void registersCallbacksBeforeAskingForTheWidget();
    void forwardsTheTwoCommands();
    void secondLoadReplacesTheEntry();
    void alarmCallbackEmitsStartAndStop();
    void nullContextIsIgnored();
    void callbackFromAnotherThreadEmits();
    void singletonIsOneInstanceAndCastsByName();
};

void tst_PluginManager::init()
{
    QVERIFY(fixtureRoot(QStringLiteral("recording")));
    // invokeMethod() returns false if the fixture has no invokable method named reset, so a
    // renamed method fails here and not later as a puzzling call list.
    QVERIFY(QMetaObject::invokeMethod(fixtureRoot(QStringLiteral("recording")), "reset"));
}

void tst_PluginManager::cleanup()
{
    quillui::SetTargetPath(QString());
}

void tst_PluginManager::pluginFilePathIsBesideTheProgram()
{
    // This path ends in a slash and those from fixtureFolder() do not; the manager has to cope
    // with both, and the expected result has a single slash at the join.
    quillui::SetTargetPath(QStringLiteral("/opt/corvane/bin/"));
#ifdef Q_OS_WIN
    QCOMPARE(PluginManager::pluginFilePath(), QStringLiteral("/opt/corvane/bin/LumasetToolPlugins/LumasetPlugin.dll"));
#else
    QCOMPARE(PluginManager::pluginFilePath(), QStringLiteral("/opt/corvane/bin/LumasetToolPlugins/LumasetPlugin.so"));
#endif
}

void tst_PluginManager::unusablePlugins_data()
{
    QTest::addColumn<QString>("fixture");
    // What loadPlugin() should return. It is true as soon as the file yields a root object, even
    // an unusable one, so of these rows just the missing file gives false.
    QTest::addColumn<bool>("loads");

    QTest::newRow("no plug-in file") << QStringLiteral("missing") << false;
    QTest::newRow("root object not an Interface") << QStringLiteral("not_interface") << true;
    QTest::newRow("Interface but not Lumaset") << QStringLiteral("interface_only") << true;
    QTest::newRow("null widget") << QStringLiteral("null_widget") << true;
}

void tst_PluginManager::unusablePlugins()
{
    QFETCH(QString, fixture);
    QFETCH(bool, loads);

    quillui::SetTargetPath(fixtureFolder(fixture));
    PluginManager manager;
    // Watches for an alarm signal raised by loading or by the forwarded commands.
    QSignalSpy start(&manager, &PluginManager::signalStartAlarmTip);
    QCOMPARE(manager.loadPlugin(), loads);
    QCOMPARE(manager.getPluginWidget(), nullptr);
    // Forwarding to an unusable or absent plug-in does nothing and does not crash.
    manager.fixUpgrade();
    manager.setUpgradeTime();
    QCOMPARE(start.count(), 0);
    // The recording fixture is in memory from init(), so an empty list also shows that the
    // commands did not stray to a plug-in other than the one asked for.
    QCOMPARE(recordedCalls(), QStringList());
}

// A working plug-in under a name Qt's loader would also try: without the exact file it is not loaded, and with the
// exact name beside it the exact one is.
void tst_PluginManager::onlyTheExactFileNameLoads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("loads");
    const QString suffix = QFileInfo(PluginManager::pluginFilePath()).suffix();
    QTest::newRow("exact name") << QStringLiteral("LumasetPlugin.") + suffix << true;
#ifndef Q_OS_WIN
    QTest::newRow("lib prefix") << QStringLiteral("libLumasetPlugin.") + suffix << false;
#endif
    // Both %1 marks are filled by the one argument, which gives LumasetPlugin.so.so on Linux.
    QTest::newRow("suffix twice") << QStringLiteral("LumasetPlugin.%1.%1").arg(suffix) << false;
    QTest::newRow("no suffix") << QStringLiteral("LumasetPlugin") << false;
}

void tst_PluginManager::onlyTheExactFileNameLoads()
{
    QFETCH(QString, name);
    QFETCH(bool, loads);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("LumasetToolPlugins")));
    const QString suffix = QFileInfo(PluginManager::pluginFilePath()).suffix();
    // The working recording plug-in is copied under the row's name, so a refusal can come from the
    // name alone and not from the contents.
    QVERIFY(QFile::copy(fixtureFolder(QStringLiteral("recording"))
                            + QStringLiteral("/LumasetToolPlugins/LumasetPlugin.") + suffix,
                        dir.filePath(QStringLiteral("LumasetToolPlugins/") + name)));

    quillui::SetTargetPath(dir.path());
    PluginManager manager;
    QCOMPARE(manager.loadPlugin(), loads);
    // The test deletes the widget itself, since it gives it no parent.
    QScopedPointer<QWidget> widget(manager.getPluginWidget());
    QCOMPARE(bool(widget), loads);
}

void tst_PluginManager::registersCallbacksBeforeAskingForTheWidget()
{
    quillui::SetTargetPath(fixtureFolder(QStringLiteral("recording")));
    PluginManager manager;
    QVERIFY(manager.loadPlugin());
    QScopedPointer<QWidget> widget(manager.getPluginWidget());
    QVERIFY(widget);
    QCOMPARE(widget->objectName(), QStringLiteral("recordingWidget"));
    // The whole list is compared, so a callback registered twice fails as well. With the order
    // reversed, a plug-in that calls back while building its widget would have no callback to use.
    QCOMPARE(recordedCalls(), (QStringList{QStringLiteral("setAlarmTipCallback"),
                                           QStringLiteral("setShowInquiryCallback"), QStringLiteral("getWidget")}));
}

void tst_PluginManager::forwardsTheTwoCommands()
{
    quillui::SetTargetPath(fixtureFolder(QStringLiteral("recording")));
    PluginManager manager;
    QVERIFY(manager.loadPlugin());
    manager.fixUpgrade();
    manager.setUpgradeTime();
    manager.fixUpgrade();
    // loadPlugin() leaves no entry of its own in this list, so the registration checked in the
    // test above takes place inside getPluginWidget(). Commands work without asking for the widget
    // first.
    QCOMPARE(recordedCalls(), (QStringList{QStringLiteral("fixUpgrade"), QStringLiteral("setUpgradeTime"),
                                           QStringLiteral("fixUpgrade")}));
}

void tst_PluginManager::secondLoadReplacesTheEntry()
{
    PluginManager manager;
    quillui::SetTargetPath(fixtureFolder(QStringLiteral("not_interface")));
    // The load succeeds although this root object is of no use, so the next load has an existing
    // entry to replace.
    QVERIFY(manager.loadPlugin());
    quillui::SetTargetPath(fixtureFolder(QStringLiteral("recording")));
    QVERIFY(manager.loadPlugin());
    QScopedPointer<QWidget> widget(manager.getPluginWidget());
    QVERIFY(widget);

    // And back: the usable entry is replaced by the unusable one, not kept beside it.
    quillui::SetTargetPath(fixtureFolder(QStringLiteral("interface_only")));
    QVERIFY(manager.loadPlugin());
    QCOMPARE(manager.getPluginWidget(), nullptr);
    manager.fixUpgrade();
    // The list is searched and not compared with an empty one, because the first half of the test
    // has already recorded the registrations and getWidget.
    QVERIFY(!recordedCalls().contains(QStringLiteral("fixUpgrade")));
}

void tst_PluginManager::alarmCallbackEmitsStartAndStop()
{
    PluginManager manager;
    QSignalSpy start(&manager, &PluginManager::signalStartAlarmTip);
    QSignalSpy stop(&manager, &PluginManager::signalStopAlarmTip);
    QSignalSpy inquiry(&manager, &PluginManager::signalShowInquiryIfDialog);

    // The callbacks are static and find their object through the context argument, so they can be
    // called directly with no plug-in loaded.
    PluginManager::alarmTipCallback(true, &manager);
    PluginManager::alarmTipCallback(true, &manager);
    PluginManager::alarmTipCallback(false, &manager);
    // Repeated starts are passed on one by one: true, true, false gives two starts and one stop.
    QCOMPARE(start.count(), 2);
    QCOMPARE(stop.count(), 1);

    PluginManager::showInquiryCallback(&manager);
    QCOMPARE(inquiry.count(), 1);
    QCOMPARE(start.count(), 2);
}

void tst_PluginManager::nullContextIsIgnored()
{
    // With a null context there is no receiver to watch. The shared instance is the one a fallback
    // would reach, so the spies listen there.
    PluginManager *manager = PluginManager::instance();
    QSignalSpy start(manager, &PluginManager::signalStartAlarmTip);
    QSignalSpy stop(manager, &PluginManager::signalStopAlarmTip);
    QSignalSpy inquiry(manager, &PluginManager::signalShowInquiryIfDialog);
    PluginManager::alarmTipCallback(true, nullptr);
    PluginManager::alarmTipCallback(false, nullptr);
    PluginManager::showInquiryCallback(nullptr);
    QCOMPARE(start.count() + stop.count() + inquiry.count(), 0);
}

void tst_PluginManager::callbackFromAnotherThreadEmits()
{
    quillui::SetTargetPath(fixtureFolder(QStringLiteral("recording")));
    PluginManager manager;
    QVERIFY(manager.loadPlugin());
    // Asking for the widget is what registers the callbacks, so it has to come before the alarm is
    // raised, even though the widget itself is not used.
    QScopedPointer<QWidget> widget(manager.getPluginWidget());
    QThread *emittingThread = nullptr;
    // A direct connection runs the lambda in the thread that emits. The default type would queue
    // it for this object's thread, and the pointer would still be null at the check below.
    connect(
        &manager, &PluginManager::signalStartAlarmTip, this,
        [&emittingThread] { emittingThread = QThread::currentThread(); }, Qt::DirectConnection);
    QVERIFY(QMetaObject::invokeMethod(fixtureRoot(QStringLiteral("recording")), "alarmFromThread", Q_ARG(bool, true)));
    // The pointer is read at once, without a lock or a wait, so alarmFromThread has to be done
    // with its thread by the time it returns.
    QVERIFY(emittingThread);
    QVERIFY(emittingThread != QThread::currentThread());
}

void tst_PluginManager::singletonIsOneInstanceAndCastsByName()
{
    // The vector gets its full size before the threads start, and each thread writes just its own
    // slot, so the writes need no lock.
    QVector<PluginManager *> seen(8, nullptr);
    QVector<QThread *> threads;
    for (int i = 0; i < seen.size(); ++i)
        threads << QThread::create([&seen, i] { seen[i] = PluginManager::instance(); });
    // Starting is a loop of its own, so that the first calls of instance() fall as close together
    // as possible.
    for (QThread *t : threads)
        t->start();
    for (QThread *t : threads) {
        // A QThread must have finished before it is deleted.
        QVERIFY(t->wait(10000));
        delete t;
    }
    PluginManager *one = PluginManager::instance();
    for (PluginManager *p : seen)
        QCOMPARE(p, one);

    QCOMPARE(QByteArray(one->metaObject()->className()), QByteArray("PluginManager"));
    const QMetaObject &meta = PluginManager::staticMetaObject;
    QStringList signalNames;
    // Counting from methodOffset() leaves out what QObject declares. The comparison below is
    // exact, so an added signal, slot or invokable method changes the list and fails the test.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        signalNames << QString::fromLatin1(meta.method(i).methodSignature());
    QCOMPARE(signalNames, (QStringList{QStringLiteral("signalStartAlarmTip()"), QStringLiteral("signalStopAlarmTip()"),
                                       QStringLiteral("signalShowInquiryIfDialog()")}));
    void *base = one->qt_metacast("quillui::UiSingleton<PluginManager>");
    // A base class may lie at another address than the whole object, so the result is compared
    // with what static_cast gives and not with the object's own address.
    QCOMPARE(base, static_cast<void *>(static_cast<quillui::UiSingleton<PluginManager> *>(one)));
}

QTEST_MAIN(tst_PluginManager)
#include "tst_pluginmanager.moc"
