/*
 * Reads the update settings, runs the blocking update check and serves as the dialog that offers
 * the version found. Construction loads the server address and the prompt choice from the settings
 * file and hands the address to the upgrade layer, so a check needs no further set-up. A check
 * stores the version text first and then emits its outcome. The check box writes the prompt choice
 * back to the same file.
 */
#include "UpgradeTool.h"

#include "UpgradeSettings.h"
#include "UserInputDiscard.h"
#include "ui_UpgradeTool.h"

#include <quillon/GenericDS.h>
#include <quillon/TargetPath.h>
#include <thessel/ToolApplicationHull.h>

#include <QImage>
#include <QPixmap>
#include <QPushButton>

namespace {
constexpr int kWidth = 420;
constexpr int kHeight = 198;

QString settingsPath()
{
    return quillui::GetTargetPathFile(QLatin1String(UpgradeTool::SettingsFileName));
}
} // namespace

UpgradeTool::UpgradeTool(upgrade::tagAppProperty appProperty, QWidget *parent)
    : quillui::BaseDialog(false, false, false, false, true, true, true, parent)
    , ui(new Ui::UpgradeToolClass)
    , m_appProperty(std::move(appProperty))
{
    ui->setupUi(this);
    setCenterWidget(ui->frame);
    setCenterMargin(0);
    // init() must run before initConnect(): it ticks the box from the file, and with the slot
    // already connected that would write the file again.
    init();
    initConnect();
}

UpgradeTool::~UpgradeTool()
{
    delete ui;
}

void UpgradeTool::init()
{
    SetFixedSize(kWidth, kHeight);
    getConfirmButtom()->setText(tr("Upgrade"));
    setTitle(tr("Upgrade"));
    ui->iconLabel->setPixmap(QPixmap::fromImage(QImage(QLatin1String(IconResource))));

    quillui::GenericDS settings;
    settings.loadXML(settingsPath());
    m_serverAddress = UpgradeSettings::serverAddress(settings, quill::ToolApplicationHull::instance()->language());
    m_noPrompt = UpgradeSettings::noPrompt(settings);
    ui->checkBox->setChecked(m_noPrompt);

    m_upgrade = std::make_shared<upgrade::Upgrade>();
    // The layer reads its package key from the same file as we do.
    m_upgrade->setSettingsFile(settingsPath());
    m_upgrade->setServerAddr(m_serverAddress.toStdString());
}

void UpgradeTool::initConnect()
{
    connect(ui->checkBox, &QCheckBox::stateChanged, this, &UpgradeTool::onCheckBoxStateChange);
}

void UpgradeTool::checkForUpdate()
{
    std::string version;
    bool found = false;
    {
        // The check blocks; what the user clicks or types meanwhile is dropped, not replayed after it.
        const UserInputDiscard discard;
        found = m_upgrade->checkUpdate(version, m_appProperty);
    }
    if (found) {
        // The version goes in before the signal, because a directly connected listener may read
        // newVersion() while the signal is being emitted.
        setNewVersion(QString::fromStdString(version));
        emit signalUpdateCheckOver(true);
        return;
    }
    emit signalUpdateCheckOver(false);
}

bool UpgradeTool::noPrompt() const
{
    return m_noPrompt;
}

QString UpgradeTool::newVersion() const
{
    return m_newVersion;
}

void UpgradeTool::setDownloadOwner(QWidget *window)
{
    m_upgrade->setOwnerWindow(window);
}

void UpgradeTool::onUpgrade()
{
    m_upgrade->dowmloadPackage();
}

void UpgradeTool::onCheckBoxStateChange(int state)
{
    // A ticked box means no prompting, so unticking it switches prompting on.
    if (state == Qt::Unchecked)
        setPromptEnabled(true);
    else if (state == Qt::Checked)
        setPromptEnabled(false);
}

void UpgradeTool::setNewVersion(const QString &version)
{
    // "3.2.0" becomes "V3.2.0"; an empty version leaves just "V", which UpgradeWiring treats as no
    // number given.
    m_newVersion = QStringLiteral("V") + version;
    ui->versionLabel->setText(m_newVersion);
}

void UpgradeTool::setPromptEnabled(bool enable)
{
    const QString path = settingsPath();
    quillui::GenericDS settings;
    settings.loadXML(path);
    quillui::GenericDS value =
        settings.GetChildByName(QStringLiteral("Prompt")).GetChildByName(QStringLiteral("Value"));
    // A failed save is not reported: the choice then holds for this run only.
    m_noPrompt = !enable;
    value.SetValue(enable ? QStringLiteral("1") : QStringLiteral("0"));
    settings.SaveXML(path);
    // When the box itself led here it already has this state, so setChecked() emits nothing and
    // the slot is not entered again.
    ui->checkBox->setChecked(!enable);
}
