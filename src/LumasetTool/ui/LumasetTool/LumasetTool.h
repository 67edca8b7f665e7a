// The host's frameless main window: product title and icon, the plug-in's commands, the alarm blink.
#pragma once

#include <quillon/ToolMainWindow.h>

namespace Ui {
class LumasetTool;
}
namespace quillui {
class PushButton;
}
class AboutMenuDialog;

class LumasetTool final : public quillui::ToolMainWindow
{
    Q_OBJECT
public:
    static constexpr char FixUpdateButtonName[] = "m_fixUpdateBtn";
    static constexpr char FixUpdateButtonActiveName[] = "m_fixUpdateBtn_active";
    static constexpr char UpgradeTimeButtonName[] = "m_UpgradeTimeSettingBtn";
    static constexpr int BlinkIntervalMs = 350;

    explicit LumasetTool(QWidget *parent = nullptr);
    ~LumasetTool() override;

    // Exposed for callers that watch the blink (the title-bar buttons are children of the title bar).
    quillui::PushButton *fixUpdateButton() const;
    quillui::PushButton *upgradeTimeButton() const;
    bool isBlinking() const;

    // The about popup's version text; the upgrade wiring derives the version number from it.
    QString version() const;

signals:
    void signalCheckUpdate();
    void signalShowInquiryIfDialog();

private slots:
    void onFixUpgradeClicked();
    void onShowAboutDialog();
    void onUpgradeTimeBtnClicked();
    void onStartAlarmTip();
    void onStopAlarmTip();
    void onClose();

protected:
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void initUi();
    void initConnect();
    // A button of the title bar's custom row, after those added before it; its clicks are connected by the caller.
    quillui::PushButton *addTitleButton(const char *objectName, const QString &toolTip);

    Ui::LumasetTool *ui = nullptr;
    quillui::PushButton *m_fixUpdateBtn = nullptr;
    int m_alarmTimerId = -1;
    quillui::PushButton *m_UpgradeTimeSettingBtn = nullptr;
    AboutMenuDialog *m_aboutDialog = nullptr;
    bool m_exitConfirmed = false; // set once the user said OK to the close button's question
};
