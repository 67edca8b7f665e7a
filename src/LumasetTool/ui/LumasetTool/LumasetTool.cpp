#include "LumasetTool.h"

#include "ui_LumasetTool.h"

#include "AboutMenuDialog.h"
#include "ConnectionCheck.h"
#include "PluginManager.h"
#include "TipDialogWithButtom.h"

#include <quillon/PushButton.h>
#include <quillon/ShareTools.h>
#include <quillon/WindowTitle.h>

#include <QCloseEvent>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QToolButton>

#include <iterator>

namespace {
constexpr char kLogoResource[] = ":/LumasetTool/Image/Logo/logo96.png";
constexpr char kStyleSheetResource[] = ":/PluginSkin/Qss/LumasetPlugin/LumasetTool.qss";
constexpr int kTitleBarHeight = 34;
constexpr int kTitleButtonSize = 26;
constexpr QSize kMinimumWindowSize(1024, 720);
constexpr char kExitIconResource[] = ":/LumasetFunc/Public/Image/Public/confirm.png";
constexpr QSize kAboutPopupSize(312, 154);
// The popup hangs below the title bar's About button: this far left of the right edge and below the top.
constexpr int kAboutPopupRightOffset = 378;
constexpr int kAboutPopupTopOffset = 23;

// A title-bar button shows only an icon: its translated tool tip is also what a screen reader names and describes
// it by, and the keyboard reaches it with Tab (a click leaves the focus where it was).
void describeTitleButton(QAbstractButton *button, const QString &toolTip)
{
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setAccessibleDescription(toolTip);
    button->setFocusPolicy(Qt::TabFocus);
}

// The close button and the system's close (Alt+F4, the task bar) ask the same question.
bool userConfirmsExit(QWidget *parent)
{
    return TipDialogWithButtom::showTipDialog(QLatin1String(kExitIconResource),
                                              LumasetTool::tr("Exit the Lumaset software?"), parent)
           == 1;
}
} // namespace

LumasetTool::LumasetTool(QWidget *parent)
    : quillui::ToolMainWindow(parent, Qt::WindowFlags())
    , ui(new Ui::LumasetTool)
{
    ui->setupUi(this);
    // A QMainWindow already has its own layout, so Qt refuses the form's grid (with a warning) and leaves it
    // without a parent; keeping it as a plain child makes it die with the window instead of leaking.
    if (!ui->gridLayout->parent())
        ui->gridLayout->setParent(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    initUi();
    initConnect();
}

LumasetTool::~LumasetTool()
{
    delete ui;
}

quillui::PushButton *LumasetTool::fixUpdateButton() const
{
    return m_fixUpdateBtn;
}

quillui::PushButton *LumasetTool::upgradeTimeButton() const
{
    return m_UpgradeTimeSettingBtn;
}

bool LumasetTool::isBlinking() const
{
    return m_alarmTimerId > 0;
}

quillui::PushButton *LumasetTool::addTitleButton(const char *objectName, const QString &toolTip)
{
    quillui::WindowTitle *t = winTitle();
    auto *button = new quillui::PushButton(t);
    button->setObjectName(QLatin1String(objectName));
    button->setFixedSize(kTitleButtonSize, kTitleButtonSize);
    describeTitleButton(button, toolTip);
    ShareTools::reloadStyle(button);
    t->addCustomButton(button);
    return button;
}

void LumasetTool::initUi()
{
    quillui::WindowTitle *t = winTitle();
    t->setAppTitle(tr("Corvane"));
    setWindowIcon(QIcon(QPixmap(QLatin1String(kLogoResource))));
    t->setFixedHeight(kTitleBarHeight);

    m_fixUpdateBtn = addTitleButton(FixUpdateButtonName, tr("Repair Upgrade"));

    m_aboutDialog = new AboutMenuDialog(this);
    m_aboutDialog->setName(QStringLiteral("Corvane"));
    m_aboutDialog->setFixedSize(kAboutPopupSize);
    m_aboutDialog->hide();

    m_UpgradeTimeSettingBtn = addTitleButton(UpgradeTimeButtonName, tr("Set upgrade time"));

    describeTitleButton(t->windowTitleButton(quillui::Minimize), tr("Minimize"));
    describeTitleButton(t->windowTitleButton(quillui::Maximize), tr("Maximize"));
    describeTitleButton(t->windowTitleButton(quillui::About), tr("About"));
    describeTitleButton(t->windowTitleButton(quillui::Close), tr("Close"));
    // Tab walks the title bar from left to right. The page, put into the content area later, joins the end of the
    // window's focus chain, so the buttons go there as one run in their on-screen order. Qt leaves a run that is
    // already in order going round the chain where it is; the title bar takes focus for the moment so that Qt
    // moves the standard buttons behind the custom ones all the same.
    QWidget *const tabOrder[] = {m_fixUpdateBtn,
                                 m_UpgradeTimeSettingBtn,
                                 t->windowTitleButton(quillui::About),
                                 t->windowTitleButton(quillui::Minimize),
                                 t->windowTitleButton(quillui::Maximize),
                                 t->windowTitleButton(quillui::Close)};
    const Qt::FocusPolicy titlePolicy = t->focusPolicy();
    t->setFocusPolicy(Qt::TabFocus);
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    t->setFocusPolicy(titlePolicy);

    LUMASET_CHECK_CONNECT(connect(t, SIGNAL(signalSystemMenu()), this, SLOT(onShowAboutDialog())),
                          "LumasetTool::initUi");
    LUMASET_CHECK_CONNECT(connect(t, SIGNAL(signalCloseApp()), this, SLOT(onClose())), "LumasetTool::initUi");

    setScrollBarWidgetHorizontalPolicy(Qt::ScrollBarAlwaysOff);
    setScrollBarWidgetVerticalPolicy(Qt::ScrollBarAlwaysOff);

    QFile styleSheet{QLatin1String(kStyleSheetResource)};
    if (styleSheet.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(styleSheet.readAll()));

    setMinimumSize(kMinimumWindowSize);
}

void LumasetTool::initConnect()
{
    PluginManager *manager = PluginManager::instance();
    if (m_fixUpdateBtn)
        LUMASET_CHECK_CONNECT(connect(m_fixUpdateBtn, SIGNAL(clicked()), this, SLOT(onFixUpgradeClicked())),
                              "LumasetTool::initConnect");
    LUMASET_CHECK_CONNECT(connect(manager, SIGNAL(signalStartAlarmTip()), this, SLOT(onStartAlarmTip())),
                          "LumasetTool::initConnect");
    LUMASET_CHECK_CONNECT(connect(manager, SIGNAL(signalStopAlarmTip()), this, SLOT(onStopAlarmTip())),
                          "LumasetTool::initConnect");
    LUMASET_CHECK_CONNECT(connect(m_aboutDialog, SIGNAL(signalCheckUpdate()), this, SIGNAL(signalCheckUpdate())),
                          "LumasetTool::initConnect");
    LUMASET_CHECK_CONNECT(connect(m_UpgradeTimeSettingBtn, SIGNAL(clicked()), this, SLOT(onUpgradeTimeBtnClicked())),
                          "LumasetTool::initConnect");
    LUMASET_CHECK_CONNECT(
        connect(manager, SIGNAL(signalShowInquiryIfDialog()), this, SIGNAL(signalShowInquiryIfDialog())),
        "LumasetTool::initConnect");
}

void LumasetTool::onFixUpgradeClicked()
{
    PluginManager::instance()->fixUpgrade();
    m_fixUpdateBtn->setObjectName(QLatin1String(FixUpdateButtonName));
    ShareTools::reloadStyle(m_fixUpdateBtn);
    onStopAlarmTip();
}

QString LumasetTool::version() const
{
    return m_aboutDialog ? m_aboutDialog->version() : QString();
}

void LumasetTool::onShowAboutDialog()
{
    if (!m_aboutDialog)
        return;
    m_aboutDialog->show();
    const QPoint topLeft = pos();
    m_aboutDialog->move(topLeft.x() + width() - kAboutPopupRightOffset, topLeft.y() + kAboutPopupTopOffset);
}

void LumasetTool::onUpgradeTimeBtnClicked()
{
    PluginManager::instance()->setUpgradeTime();
}

void LumasetTool::onStartAlarmTip()
{
    if (m_alarmTimerId > 0)
        return;
    m_alarmTimerId = startTimer(BlinkIntervalMs, Qt::CoarseTimer);
}

void LumasetTool::onStopAlarmTip()
{
    if (m_alarmTimerId > 0) {
        killTimer(m_alarmTimerId);
        m_alarmTimerId = -1;
    }
}

void LumasetTool::onClose()
{
    if (!userConfirmsExit(this))
        return;
    m_exitConfirmed = true; // so that closeEvent does not ask a second time
    close();
}

void LumasetTool::closeEvent(QCloseEvent *event)
{
    if (m_exitConfirmed)
        return;
    if (userConfirmsExit(this))
        event->accept();
    else
        event->ignore();
}

void LumasetTool::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && m_aboutDialog)
        m_aboutDialog->onUserManual();
    // Every key ends here: the base window gets none.
}

void LumasetTool::timerEvent(QTimerEvent *event)
{
    const bool active = m_fixUpdateBtn->objectName() == QLatin1String(FixUpdateButtonActiveName);
    m_fixUpdateBtn->setObjectName(QLatin1String(active ? FixUpdateButtonName : FixUpdateButtonActiveName));
    ShareTools::reloadStyle(m_fixUpdateBtn);
    quillui::ToolMainWindow::timerEvent(event);
}
