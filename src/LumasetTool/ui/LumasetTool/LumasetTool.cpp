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

namespace {
const char LogoResource[] = ":/LumasetTool/Image/Logo/logo96.png";
const char StyleSheetResource[] = ":/PluginSkin/Qss/LumasetPlugin/LumasetTool.qss";
const int TitleBarHeight = 34;
const int TitleButtonSize = 26;
const QSize MinimumWindowSize(1024, 720);
const char ExitIconResource[] = ":/LumasetFunc/Public/Image/Public/confirm.png";
const QSize AboutPopupSize(312, 154);
// The popup hangs below the title bar's About button: this far left of the right edge and below the top.
const int AboutPopupRightOffset = 378;
const int AboutPopupTopOffset = 23;

// The close button and the system's close (Alt+F4, the task bar) ask the same question.
bool userConfirmsExit(QWidget *parent)
{
    return TipDialogWithButtom::showTipDialog(QLatin1String(ExitIconResource),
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

void LumasetTool::initUi()
{
    quillui::WindowTitle *t = winTitle();
    t->setAppTitle(tr("Corvane"));
    setWindowIcon(QIcon(QPixmap(QLatin1String(LogoResource))));
    t->setFixedHeight(TitleBarHeight);

    m_fixUpdateBtn = new quillui::PushButton(t);
    m_fixUpdateBtn->setObjectName(QLatin1String(FixUpdateButtonName));
    m_fixUpdateBtn->setFixedSize(TitleButtonSize, TitleButtonSize);
    m_fixUpdateBtn->setToolTip(tr("Repair Upgrade"));
    ShareTools::reloadStyle(m_fixUpdateBtn);
    t->addCustomButton(m_fixUpdateBtn);

    // The about popup is built by aboutDialog() when first asked for: it is never shown at start, and building
    // and styling it there made up about 3 % of the start-up time.

    m_UpgradeTimeSettingBtn = new quillui::PushButton(t);
    m_UpgradeTimeSettingBtn->setObjectName(QLatin1String(UpgradeTimeButtonName));
    m_UpgradeTimeSettingBtn->setFixedSize(TitleButtonSize, TitleButtonSize);
    m_UpgradeTimeSettingBtn->setToolTip(tr("Set upgrade time"));
    ShareTools::reloadStyle(m_UpgradeTimeSettingBtn);
    t->addCustomButton(m_UpgradeTimeSettingBtn);

    t->windowTitleButton(quillui::Minimize)->setToolTip(tr("Minimize"));
    t->windowTitleButton(quillui::Maximize)->setToolTip(tr("Maximize"));
    t->windowTitleButton(quillui::About)->setToolTip(tr("About"));
    t->windowTitleButton(quillui::Close)->setToolTip(tr("Close"));

    LUMASET_CHECK_CONNECT(connect(t, SIGNAL(signalSystemMenu()), this, SLOT(onShowAboutDialog())),
                          "LumasetTool::initUi");
    LUMASET_CHECK_CONNECT(connect(t, SIGNAL(signalCloseApp()), this, SLOT(onClose())), "LumasetTool::initUi");

    setScrollBarWidgetHorizontalPolicy(Qt::ScrollBarAlwaysOff);
    setScrollBarWidgetVerticalPolicy(Qt::ScrollBarAlwaysOff);

    QFile styleSheet{QLatin1String(StyleSheetResource)};
    if (styleSheet.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(styleSheet.readAll()));

    setMinimumSize(MinimumWindowSize);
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

AboutMenuDialog *LumasetTool::aboutDialog()
{
    if (m_aboutDialog)
        return m_aboutDialog;
    m_aboutDialog = new AboutMenuDialog(this);
    m_aboutDialog->setName(QStringLiteral("Corvane"));
    m_aboutDialog->setFixedSize(AboutPopupSize);
    m_aboutDialog->hide();
    LUMASET_CHECK_CONNECT(connect(m_aboutDialog, SIGNAL(signalCheckUpdate()), this, SIGNAL(signalCheckUpdate())),
                          "LumasetTool::aboutDialog");
    return m_aboutDialog;
}

QString LumasetTool::version() const
{
    // Before the popup exists, the text its version label will show.
    return m_aboutDialog ? m_aboutDialog->version() : AboutMenuDialog::versionText();
}

void LumasetTool::onShowAboutDialog()
{
    AboutMenuDialog *popup = aboutDialog();
    popup->show();
    const QPoint topLeft = pos();
    popup->move(topLeft.x() + width() - AboutPopupRightOffset, topLeft.y() + AboutPopupTopOffset);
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
    if (event->key() == Qt::Key_F1)
        aboutDialog()->onUserManual();
    // Every key ends here: the base window gets none.
}

void LumasetTool::timerEvent(QTimerEvent *event)
{
    const bool active = m_fixUpdateBtn->objectName() == QLatin1String(FixUpdateButtonActiveName);
    m_fixUpdateBtn->setObjectName(QLatin1String(active ? FixUpdateButtonName : FixUpdateButtonActiveName));
    ShareTools::reloadStyle(m_fixUpdateBtn);
    quillui::ToolMainWindow::timerEvent(event);
}
