#pragma once
// Runs the removal of the installed product and reports each step's progress.

#include "CSingleton.h"
#include "TreeWalker.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <mutex>

class AppConfig;

namespace appinstaller {

class InstallProcessMgr final : public QObject, public Base::CSingleton<InstallProcessMgr>
{
    Q_OBJECT

public:
    InstallProcessMgr();
    // Waits for a removal still running on another thread: the process may end (and this singleton with it)
    // while the worker is half-way.
    ~InstallProcessMgr() override;

    // How a removal ended, as signalOutcome carries it.
    enum Outcome {
        Removed = 0, // everything went
        PartlyRemoved = 1, // shortcuts and registration went, some installed files stayed
        Refused = 2, // the install location is not shown to be the product's: nothing was touched
        RemovedAtRestart = 3, // as PartlyRemoved, but every file that stayed is scheduled for removal at the next
        // restart (Windows, with administrator rights)
    };
    struct Result
    {
        Outcome outcome = Refused;
        QString location;
        // The first paths that stayed, and how many stayed in all.
        QStringList left;
        int leftCount = 0;
    };

    // The uninstaller's exit code for an outcome: 0 removed, 2 refused, 3 partly removed, 3010 removed once Windows
    // restarts (Windows' own "restart required" success code; -1 is taken by the refusals at start-up).
    static int exitCode(Outcome outcome);

    // The whole sequence for the installed description (read here: prefer the overload with a copy).
    Result doUnInstall();
    // The desktop shortcuts and start-menu folders of the installed description.
    void deleteShortcut();

    // The same for a given description. When the folder is refused only 0 is sent, then the outcome; otherwise
    // 0, 30, 60 and 100, in that order, then the outcome.
    Result doUnInstall(const AppConfig &config, const TreeWalker::Options &options = TreeWalker::Options());
    // The shortcuts and start-menu folders that stayed (none: all gone, or never there), native paths.
    QStringList deleteShortcut(const AppConfig &config);

signals:
    void signalProcess(int iProcess, QString strProcessName);
    // Sent last: outcome is an Outcome, location the recorded install location, left the first paths that stayed.
    void signalOutcome(int outcome, QString location, QStringList left);

private:
    std::mutex m_removing;
};

} // namespace appinstaller
