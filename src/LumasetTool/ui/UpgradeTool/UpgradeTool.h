// The upgrade checker: runs the update check, keeps the "No Prompt" setting and is the "New version found" dialog.
#pragma once

#include <upgrade/Upgrade.h>
#include <quillon/BaseDialog.h>

#include <QString>

#include <memory>

namespace Ui {
class UpgradeToolClass;
}

class UpgradeTool final : public quillui::BaseDialog
{
    Q_OBJECT

public:
    static constexpr char SettingsFileName[] = "Upgrade.xml";
    static constexpr char IconResource[] = ":/LumasetFunc/Public/Image/Public/warn.png";

    UpgradeTool(upgrade::tagAppProperty appProperty, QWidget *parent);
    ~UpgradeTool() override;

    // One check; signalUpdateCheckOver is emitted before this returns. It blocks, and what the user clicks or
    // types meanwhile is dropped, not replayed after it.
    void checkForUpdate();
    bool noPrompt() const;
    // "V" followed by the newest version found by the last successful check; empty before one.
    QString newVersion() const;
    // The host's main window: the download's windows belong to it, stay above it and go with it.
    void setDownloadOwner(QWidget *window);

signals:
    void signalUpdateCheckOver(bool isNeedUpdate);

public slots:
    void onUpgrade();

private slots:
    void onCheckBoxStateChange(int state);

private:
    void init();
    void initConnect();
    void setNewVersion(const QString &version);
    void setPromptEnabled(bool enable);

    Ui::UpgradeToolClass *ui;
    std::shared_ptr<upgrade::Upgrade> m_upgrade;
    upgrade::tagAppProperty m_appProperty;
    bool m_noPrompt = false;
    QString m_serverAddress;
    QString m_newVersion;
};
