// Decides what the host does around an update check: when one starts, and what the user sees when it ends.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>

// The host's main() gives it the real window and checker through these hooks; tests give it fakes.
class UpgradeWiring final
{
public:
    struct Hooks
    {
        std::function<bool()> noPrompt;
        std::function<QString()> newVersion;
        std::function<int()> versionType;
        std::function<void()> checkForUpdate; // emits the outcome (onUpdateCheckOver) before it returns
        std::function<int()> execDialog; // the "New version found" dialog; 1 means "Upgrade"
        std::function<void()> upgrade;
        std::function<QRect()> windowGeometry; // the main window's position and size
        std::function<void(const QPoint &, const QString &)> showBubble;
    };

    explicit UpgradeWiring(Hooks hooks);

    // Where the "latest version" bubble goes for a window at `geometry`: 155 left and 60 above its centre.
    static QPoint bubblePosition(const QRect &geometry);

    // The outcome of a check.
    void onUpdateCheckOver(bool isNeedUpdate);
    // The plug-in asks for the automatic check.
    void onShowInquiry();
    // The user asks for a check.
    void onCheckRequested();

    // True from a user's request until a check that found nothing has told the user so.
    bool userRequestedCheck() const { return m_userRequestedCheck; }

private:
    void runCheck();

    Hooks m_hooks;
    bool m_userRequestedCheck = false;
    // The check and the dialog process events; a request that arrives meanwhile is dropped. The download runs on
    // its own after the dialog, so a check may be asked for while it runs.
    bool m_busy = false;
};
