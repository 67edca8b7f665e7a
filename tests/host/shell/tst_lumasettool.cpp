// The main window: title bar contents, the blink of "Repair Upgrade", the two commands and the relays.
#include "ConnectionCheck.h"
#include "LumasetTool.h"
#include "PluginManager.h"

#include <quillon/PushButton.h>
#include <quillon/TargetPath.h>
#include <quillon/WindowTitle.h>

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPluginLoader>
#include <QScrollArea>
#include <QThread>
#include <QToolButton>
#include <QtTest>

namespace {
// Gives the root object of the recording plug-in, or null when it cannot be loaded. Loaders for
// the same library share one root object, and a loader going out of scope does not unload it, so
// the tests see the object the manager works with. The file suffix is taken from the manager's own
// path because it differs between platforms.
QObject *recorder()
{
    const QString suffix = QFileInfo(PluginManager::pluginFilePath()).suffix();
    QPluginLoader loader(QStringLiteral(CORVANE_FIXTURES_DIR "/recording/LumasetToolPlugins/LumasetPlugin.") + suffix);
    return loader.instance();
}

// The calls the plug-in has noted since init() last reset it, in the order they were made.
QStringList recordedCalls()
{
    return recorder()->property("calls").toStringList();
}

// Counts the running blink timers by asking the event dispatcher, which also reveals a second
// timer that isBlinking() could not show. It sees timers started on the window object itself, not
// those of child objects, and must run in the window's thread because instance() returns the
// dispatcher of the calling thread.
int blinkTimers(QObject *window)
{
    int count = 0;
    for (const QAbstractEventDispatcher::TimerInfo &timer :
         QAbstractEventDispatcher::instance()->registeredTimers(window))
        count += timer.interval == LumasetTool::BlinkIntervalMs ? 1 : 0;
    return count;
}
} // namespace

// Cases that need a window build their own, while the plug-in manager and the recording plug-in
// are shared by the whole run. Alarm signals are therefore emitted on the shared manager and reach
// whichever window is alive, and the record of calls has to be cleared between cases.
class tst_LumasetTool final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void titleBarAndForm();
    void metaObjectOrder();
    void twoStartsMakeOneTimer();
    void stopWhileIdleDoesNothing();
    void stopJustAfterTickKeepsHighlight();
    void clickFixesAndRestoresNormalLook_data();
    void clickFixesAndRestoresNormalLook();
    void upgradeTimeOnlyForwards();
    void titleButtonsSpeakTheirToolTips_data();
    void titleButtonsSpeakTheirToolTips();
    void tabWalksTitleBarThenPage();
    void callbacksFromAnotherThreadReachTheGuiThread();
    void failedConnectionWritesOneLine();

private:
    // Owns the plug-in's widget from initTestCase() until the test object is destroyed, so it
    // outlives the single cases.
    QScopedPointer<QWidget> m_pluginWidget;
};

void tst_LumasetTool::initTestCase()
{
    // The window talks to the process-wide manager; give it the recording plug-in, as the start-up does.
    quillui::SetTargetPath(QStringLiteral(CORVANE_FIXTURES_DIR "/recording"));
    QVERIFY(PluginManager::instance()->loadPlugin());
    m_pluginWidget.reset(PluginManager::instance()->getPluginWidget());
    QVERIFY(m_pluginWidget);
}

// Runs before each case and each data row. The call goes by name because the plug-in's class is
// not known here; it returns false for a null object or an unknown method, so a plug-in that did
// not load stops the case at this point.
void tst_LumasetTool::init()
{
    QVERIFY(QMetaObject::invokeMethod(recorder(), "reset"));
}

void tst_LumasetTool::titleBarAndForm()
{
    LumasetTool window;
    QCOMPARE(window.objectName(), QStringLiteral("LumasetTool"));
    QCOMPARE(QByteArray(window.metaObject()->className()), QByteArray("LumasetTool"));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(window.minimumSize(), QSize(1024, 720));
    // The direct-children option keeps a grid of the same name deeper in the window from being
    // picked up instead of the window's own.
    auto *grid = window.findChild<QGridLayout *>(QStringLiteral("gridLayout"), Qt::FindDirectChildrenOnly);
    QVERIFY(grid);
    QCOMPARE(grid->spacing(), 0);
    QCOMPARE(grid->contentsMargins(), QMargins(0, 0, 0, 0));
    auto *column = qobject_cast<QVBoxLayout *>(grid->itemAtPosition(0, 0)->layout());
    QVERIFY(column);
    QCOMPARE(column->objectName(), QStringLiteral("verticalLayout"));
    QCOMPARE(column->count(), 0);

    quillui::WindowTitle *title = window.winTitle();
    QCOMPARE(title->appTitle(), QStringLiteral("Corvane"));
    // The title bar shows the product; the window's own title stays the form's.
    QCOMPARE(window.windowTitle(), QStringLiteral("LumasetTool"));
    QCOMPARE(title->height(), 34);
    QCOMPARE(window.fixUpdateButton()->objectName(), QStringLiteral("m_fixUpdateBtn"));
    QCOMPARE(window.fixUpdateButton()->toolTip(), QStringLiteral("Repair Upgrade"));
    QCOMPARE(window.fixUpdateButton()->size(), QSize(26, 26));
    QCOMPARE(window.fixUpdateButton()->parentWidget(), title);
    QCOMPARE(window.upgradeTimeButton()->objectName(), QStringLiteral("m_UpgradeTimeSettingBtn"));
    QCOMPARE(window.upgradeTimeButton()->toolTip(), QStringLiteral("Set upgrade time"));

    // Custom buttons in call order, then the standard ones.
    auto *row = qobject_cast<QHBoxLayout *>(title->layout());
    QVERIFY(row);
    const int fix = row->indexOf(window.fixUpdateButton());
    const int time = row->indexOf(window.upgradeTimeButton());
    const int about = row->indexOf(title->windowTitleButton(quillui::About));
    // indexOf() gives -1 for a widget that is not in the row. Without the first condition,
    // positions -1, 0 and 1 would pass as correctly ordered; with it, the chain also rules out -1
    // for the other two.
    QVERIFY(fix >= 0 && fix < time && time < about);

    QCOMPARE(title->windowTitleButton(quillui::About)->toolTip(), QStringLiteral("About"));
    QCOMPARE(title->windowTitleButton(quillui::Minimize)->toolTip(), QStringLiteral("Minimize"));
    QCOMPARE(title->windowTitleButton(quillui::Maximize)->toolTip(), QStringLiteral("Maximize"));
    QCOMPARE(title->windowTitleButton(quillui::Close)->toolTip(), QStringLiteral("Close"));

    QCOMPARE(window.scrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(window.scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

void tst_LumasetTool::metaObjectOrder()
{
    // Signals and slots are reached by name and by index (e.g. by style sheets and tools): keep their order.
    const QMetaObject &meta = LumasetTool::staticMetaObject;
    // Starting at methodOffset() leaves out what is inherited from the base classes, so the list
    // holds just the window's own signals and slots.
    QStringList methods;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        methods << QString::fromLatin1(method.methodSignature())
                       + (method.methodType() == QMetaMethod::Signal ? QStringLiteral(" signal")
                                                                     : QStringLiteral(" private slot"));
        if (method.methodType() == QMetaMethod::Slot)
            QCOMPARE(method.access(), QMetaMethod::Private);
    }
    // The meta-object lists signals before slots, so a new signal moves the index of all six
    // slots, and a new slot keeps the existing indexes only when it is declared last.
    QCOMPARE(
        methods,
        (QStringList{
            QStringLiteral("signalCheckUpdate() signal"), QStringLiteral("signalShowInquiryIfDialog() signal"),
            QStringLiteral("onFixUpgradeClicked() private slot"), QStringLiteral("onShowAboutDialog() private slot"),
            QStringLiteral("onUpgradeTimeBtnClicked() private slot"), QStringLiteral("onStartAlarmTip() private slot"),
            QStringLiteral("onStopAlarmTip() private slot"), QStringLiteral("onClose() private slot")}));
}

// The second start must be absorbed: with two timers on the window, the button would be toggled
// twice per interval, and a stop that knows one timer id would leave the other running.
void tst_LumasetTool::twoStartsMakeOneTimer()
{
    LumasetTool window;
    emit PluginManager::instance()->signalStartAlarmTip();
    emit PluginManager::instance()->signalStartAlarmTip();
    QVERIFY(window.isBlinking());
    QCOMPARE(blinkTimers(&window), 1);
    // The highlight is carried by the object name, which each tick switches. The waiting
    // comparisons run the event loop; without that no tick would arrive. Seeing both names in turn
    // shows that the blink goes on and off.
    QTRY_COMPARE(window.fixUpdateButton()->objectName(), QStringLiteral("m_fixUpdateBtn_active"));
    QTRY_COMPARE(window.fixUpdateButton()->objectName(), QStringLiteral("m_fixUpdateBtn"));

    emit PluginManager::instance()->signalStopAlarmTip();
    QVERIFY(!window.isBlinking());
    QCOMPARE(blinkTimers(&window), 0);
}

// A stop without a start must leave no trace: the normal name stays, and a later start still
// creates its timer.
void tst_LumasetTool::stopWhileIdleDoesNothing()
{
    LumasetTool window;
    emit PluginManager::instance()->signalStopAlarmTip();
    QVERIFY(!window.isBlinking());
    QCOMPARE(window.fixUpdateButton()->objectName(), QStringLiteral("m_fixUpdateBtn"));
    // Blinking still starts afterwards.
    emit PluginManager::instance()->signalStartAlarmTip();
    QCOMPARE(blinkTimers(&window), 1);
}

// Stopping ends the timer but does not reset the look. When the stop comes in the highlighted half
// of the blink, the button stays highlighted until it is clicked.
void tst_LumasetTool::stopJustAfterTickKeepsHighlight()
{
    LumasetTool window;
    emit PluginManager::instance()->signalStartAlarmTip();
    QTRY_COMPARE(window.fixUpdateButton()->objectName(), QStringLiteral("m_fixUpdateBtn_active"));
    emit PluginManager::instance()->signalStopAlarmTip();
    QCOMPARE(blinkTimers(&window), 0);
    QCOMPARE(window.fixUpdateButton()->objectName(), QStringLiteral("m_fixUpdateBtn_active"));

    // The click is what brings the normal name back, even though no timer is running any more, and
    // it still passes one fixUpgrade call to the plug-in.
    QTest::mouseClick(window.fixUpdateButton(), Qt::LeftButton);
    QCOMPARE(window.fixUpdateButton()->objectName(), QStringLiteral("m_fixUpdateBtn"));
    QCOMPARE(recordedCalls(), QStringList{QStringLiteral("fixUpgrade")});
}

void tst_LumasetTool::clickFixesAndRestoresNormalLook_data()
{
    QTest::addColumn<bool>("blinking");
    QTest::newRow("while blinking") << true;
    QTest::newRow("while idle") << false;
}

// Both rows must end in the same state: one fixUpgrade call, the normal name and no timer. The
// blinking row waits for the highlighted name first, so the reset has something to undo.
void tst_LumasetTool::clickFixesAndRestoresNormalLook()
{
    QFETCH(bool, blinking);
    LumasetTool window;
    if (blinking) {
        emit PluginManager::instance()->signalStartAlarmTip();
        QTRY_COMPARE(window.fixUpdateButton()->objectName(), QStringLiteral("m_fixUpdateBtn_active"));
    }
    QTest::mouseClick(window.fixUpdateButton(), Qt::LeftButton);
    QCOMPARE(recordedCalls(), QStringList{QStringLiteral("fixUpgrade")});
    QCOMPARE(window.fixUpdateButton()->objectName(), QStringLiteral("m_fixUpdateBtn"));
    QVERIFY(!window.isBlinking());
    QCOMPARE(blinkTimers(&window), 0);
}

// Unlike the repair button, this one must not end the alarm: the call is forwarded and the same
// single timer keeps running.
void tst_LumasetTool::upgradeTimeOnlyForwards()
{
    LumasetTool window;
    emit PluginManager::instance()->signalStartAlarmTip();
    QTest::mouseClick(window.upgradeTimeButton(), Qt::LeftButton);
    QCOMPARE(recordedCalls(), QStringList{QStringLiteral("setUpgradeTime")});
    QVERIFY(window.isBlinking());
    QCOMPARE(blinkTimers(&window), 1);
}

// Icon-only buttons: a screen reader names and describes each by its tool tip and can press it.
void tst_LumasetTool::titleButtonsSpeakTheirToolTips_data()
{
    // Rows are keyed by object name because that is how the test finds the button; the second
    // column is expected as tool tip, accessible name and accessible description alike.
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pluginCall"); // what pressing it makes the plug-in do; empty: not pressed here
    QTest::newRow("Repair Upgrade") << "m_fixUpdateBtn"
                                    << "Repair Upgrade"
                                    << "fixUpgrade";
    QTest::newRow("Set upgrade time") << "m_UpgradeTimeSettingBtn"
                                      << "Set upgrade time"
                                      << "setUpgradeTime";
    QTest::newRow("About") << quillui::WindowTitle::AboutButtonName << "About" << QString();
    QTest::newRow("Minimize") << quillui::WindowTitle::MinimizeButtonName << "Minimize" << QString();
    QTest::newRow("Maximize") << quillui::WindowTitle::MaximizeButtonName << "Maximize" << QString();
    QTest::newRow("Close") << quillui::WindowTitle::CloseButtonName << "Close" << QString();
}

void tst_LumasetTool::titleButtonsSpeakTheirToolTips()
{
    QFETCH(QString, objectName);
    QFETCH(QString, name);
    QFETCH(QString, pluginCall);
    LumasetTool window;
    auto *button = window.winTitle()->findChild<QAbstractButton *>(objectName);
    QVERIFY(button);
    QVERIFY(button->text().isEmpty() || button->text().size() == 1); // an icon or a glyph, nothing to read
    QCOMPARE(button->toolTip(), name);
    // The interface belongs to Qt's accessibility cache and must not be deleted here.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::Button);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->text(QAccessible::Description), name);
    QAccessibleActionInterface *actions = accessible->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    if (pluginCall.isEmpty())
        return;
    actions->doAction(QAccessibleActionInterface::pressAction());
    // A press through the accessibility interface may take effect only after doAction() has
    // returned, so the record is polled and not compared at once.
    QTRY_COMPARE(recordedCalls(), QStringList{pluginCall});
}

// Tab walks the title bar from left to right, then into the page, and comes round to the title bar again.
void tst_LumasetTool::tabWalksTitleBarThenPage()
{
    LumasetTool window;
    // The page as the start-up puts it in: the plug-in's widget in the content area.
    auto *page = new QWidget;
    // The page, its layout and the field end up in the window's widget tree and are deleted with
    // the window.
    auto *field = new QLineEdit(page);
    (new QVBoxLayout(page))->addWidget(field);
    (new QVBoxLayout(window.getSetupUiWidget()))->addWidget(page);
    window.show();
    // focusWidget() reports a widget only while its window is active, so the focus checks below
    // depend on this activation.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));

    quillui::WindowTitle *title = window.winTitle();
    // The stops after the repair button, which gets the focus by hand. Six Tabs reach the field,
    // and the seventh must return to the repair button.
    const QList<QWidget *> expected{window.upgradeTimeButton(),
                                    title->windowTitleButton(quillui::About),
                                    title->windowTitleButton(quillui::Minimize),
                                    title->windowTitleButton(quillui::Maximize),
                                    title->windowTitleButton(quillui::Close),
                                    field};
    window.fixUpdateButton()->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), window.fixUpdateButton());
    for (QWidget *next : expected) {
        // The key goes to whichever widget has the focus, so each step continues from where the
        // last one really ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    QTest::keyClick(field, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.fixUpdateButton());
    // A click on a title-bar button leaves the focus where it was.
    field->setFocus();
    // This click also records a setUpgradeTime call, which is not compared here and is cleared
    // before the next case.
    QTest::mouseClick(window.upgradeTimeButton(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), field);
}

void tst_LumasetTool::callbacksFromAnotherThreadReachTheGuiThread()
{
    LumasetTool window;
    // Stays null until the relayed signal arrives, so it serves both as the flag to wait for and
    // as the thread to compare.
    QThread *relayThread = nullptr;
    // A direct connection runs the lambda in the thread that emits the signal. An automatic one
    // would move the call to this object's thread and hide a relay that emitted from the worker.
    connect(
        &window, &LumasetTool::signalShowInquiryIfDialog, this,
        [&relayThread] { relayThread = QThread::currentThread(); }, Qt::DirectConnection);

    QVERIFY(QMetaObject::invokeMethod(recorder(), "alarmFromThread", Q_ARG(bool, true)));
    // Queued: the slot has not run yet on the worker, and then runs here, where the timer can start.
    QTRY_VERIFY(window.isBlinking());
    // A timer must be started in the thread its object lives in, so finding it here confirms that
    // the start was carried over to this thread.
    QCOMPARE(blinkTimers(&window), 1);

    QVERIFY(QMetaObject::invokeMethod(recorder(), "inquiryFromThread"));
    QTRY_VERIFY(relayThread);
    QCOMPARE(relayThread, QThread::currentThread());

    // Stopping has the same restriction, since a timer can only be ended from its own thread.
    QVERIFY(QMetaObject::invokeMethod(recorder(), "alarmFromThread", Q_ARG(bool, false)));
    QTRY_VERIFY(!window.isBlinking());
}

void tst_LumasetTool::failedConnectionWritesOneLine()
{
    // Static, because a message handler is a plain function pointer: the lambda may not capture,
    // but it can still use a static list. Being static, the list is cleared before use.
    static QStringList debugLines;
    debugLines.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            // Qt itself warns about the unknown signal; keeping just debug messages leaves that
            // warning out of the comparison.
            if (type == QtDebugMsg)
                debugLines << text;
        });
    // Written unasked.
    QObject source;
    // Holds the number of the line directly below, which the message is expected to quote. Nothing
    // may be inserted between the two, or the numbers no longer agree.
    const int line = __LINE__ + 1;
    LUMASET_CHECK_CONNECT(connect(&source, SIGNAL(noSuchSignal()), this, SLOT(deleteLater())),
                          "LumasetTool::initConnect");
    // This connection succeeds and must write nothing, so the list still has a single entry
    // afterwards.
    LUMASET_CHECK_CONNECT(connect(&source, SIGNAL(objectNameChanged(QString)), &source, SLOT(deleteLater())),
                          "LumasetTool::initConnect");
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // the catching handler installed.
    qInstallMessageHandler(previous);

    QCOMPARE(
        debugLines,
        QStringList{QStringLiteral("connect failure! ..\\..\\..\\src\\LumasetTool\\ui\\LumasetTool\\LumasetTool:%1 in "
                                   "LumasetTool::initConnect")
                        .arg(line)});
}

QTEST_MAIN(tst_LumasetTool)
#include "tst_lumasettool.moc"
