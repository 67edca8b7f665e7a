/*
 * Builds the page in code and wires its buttons to the plug-in object, which forwards them to the
 * host's callbacks. In the other direction logHostCall adds a line to the log for each host
 * command. One button goes through a worker thread, to exercise the host's callback off the GUI
 * thread. The first show or the first paint can also end the program, depending on an environment
 * variable.
 */
#include "SamplePage.h"

#include "LumasetPlugin.h"

#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr char kPageStyleSheet[] = ":/PluginSkin/Qss/LumasetPlugin/LumasetFun.qss";
// Benchmarks measure start-up to the first shown window with this.
constexpr char kQuitAfterShowVariable[] = "CORVANE_SAMPLE_QUIT_AFTER_SHOW";
} // namespace

SamplePage::SamplePage(LumasetPlugin *plugin, QWidget *parent)
    : QWidget(parent)
    , m_plugin(plugin)
{
    setObjectName(QStringLiteral("SamplePage"));
    // A QWidget subclass does not paint a style sheet's background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);
    QFile styleSheet{QLatin1String(kPageStyleSheet)};
    // If the resource cannot be opened, the page still works, only without its own styling.
    if (styleSheet.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(styleSheet.readAll()));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->setSpacing(14);

    auto *title = new QLabel(tr("Lumaset sample plug-in"), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    layout->addWidget(title);
    auto *hint = new QLabel(tr("This page stands in for the device plug-in. Use it to try the host: "
                               "the alarm makes \"Repair Upgrade\" blink in the title bar, and the two "
                               "title-bar buttons are logged below."),
                            this);
    hint->setObjectName(QStringLiteral("pageHint"));
    hint->setWordWrap(true);
    layout->addWidget(hint);

    auto *alarmBox = new QGroupBox(tr("Alarm"), this);
    auto *alarmRow = new QHBoxLayout(alarmBox);
    auto *raise = new QPushButton(tr("Raise alarm"), alarmBox);
    raise->setObjectName(QStringLiteral("raiseAlarmButton"));
    auto *clear = new QPushButton(tr("Clear alarm (from a worker thread)"), alarmBox);
    clear->setObjectName(QStringLiteral("clearAlarmButton"));
    m_status = new QLabel(tr("No alarm"), alarmBox);
    m_status->setObjectName(QStringLiteral("alarmStatus"));
    alarmRow->addWidget(raise);
    alarmRow->addWidget(clear);
    alarmRow->addWidget(m_status, 1);
    layout->addWidget(alarmBox);

    auto *upgradeBox = new QGroupBox(tr("Upgrade"), this);
    auto *upgradeRow = new QHBoxLayout(upgradeBox);
    auto *ask = new QPushButton(tr("Ask the host for the upgrade check"), upgradeBox);
    ask->setObjectName(QStringLiteral("askUpgradeButton"));
    upgradeRow->addWidget(ask);
    upgradeRow->addStretch(1);
    layout->addWidget(upgradeBox);

    auto *logBox = new QGroupBox(tr("Calls from the host"), this);
    auto *logLayout = new QVBoxLayout(logBox);
    m_log = new QPlainTextEdit(logBox);
    m_log->setObjectName(QStringLiteral("callLog"));
    m_log->setReadOnly(true);
    m_log->setPlaceholderText(tr("Click \"Repair Upgrade\" or \"Set upgrade time\" in the title bar."));
    logLayout->addWidget(m_log);
    // The stretch factor gives spare height to the log, while the boxes above keep their natural
    // height.
    layout->addWidget(logBox, 1);

    connect(raise, &QPushButton::clicked, this, [this] {
        m_status->setText(tr("Alarm raised"));
        m_plugin->raiseAlarm(true);
    });
    connect(clear, &QPushButton::clicked, this, &SamplePage::clearAlarmFromWorker);
    connect(ask, &QPushButton::clicked, this, [this] { m_plugin->askForUpgradeCheck(); });
}

void SamplePage::clearAlarmFromWorker()
{
    // The label is set here, before the thread starts, because widgets may only be touched from
    // the GUI thread.
    m_status->setText(tr("Alarm cleared"));
    // The lambda captures this local pointer rather than the page, so the worker never reads the
    // page's members.
    LumasetPlugin *plugin = m_plugin;
    QThread *worker = QThread::create([plugin] { plugin->raiseAlarm(false); });
    worker->setObjectName(QStringLiteral("SampleAlarmWorker"));
    // The QThread object belongs to the thread that created it, so it is deleted by that thread's
    // event loop once the worker has finished.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void SamplePage::logHostCall(const QString &call)
{
    m_log->appendPlainText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QLatin1String("  ") + call);
}

void SamplePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again after being hidden; only the first
    // one counts.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // An unset or non-numeric variable reads as 0, so a normal run goes on. The zero timer delays
    // quit until the event loop runs, as quit has no effect before the loop has started.
    if (qEnvironmentVariableIntValue(kQuitAfterShowVariable) == 1)
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void SamplePage::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_paintedOnce)
        return;
    m_paintedOnce = true;
    // 2: the first frame is on the screen, the moment a user sees the program.
    if (qEnvironmentVariableIntValue(kQuitAfterShowVariable) == 2)
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}
