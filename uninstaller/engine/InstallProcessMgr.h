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
        Removed = 0, // everything went: the folder, the shortcuts and start-menu folders, the registration
        PartlyRemoved = 1, // some of it stayed: Result::left names what (files, shortcuts, the registration)
        Refused = 2, // the install location is not shown to be the product's, or is protected: nothing was touched
        RemovedAtRestart = 3, // as PartlyRemoved, but what stayed are files of the folder, every one scheduled for
        // removal at the next restart (Windows, with administrator rights)
        NothingRemoved = 4, // the folder may not be changed (no rights, read-only): nothing was touched
        NotFound = 5, // the recorded folder no longer exists: the shortcuts and the registration went
    };
    Q_ENUM(Outcome)
    // Why nothing was removed (Refused, NothingRemoved); NoReason otherwise.
    enum Reason {
        NoReason = 0,
        NoLocation, // the registration records no folder
        NotProven, // the folder is not shown to be the product's installation
        Protected, // the folder is, or lies in, a system or user folder
        NoRights, // the folder belongs to another user or is protected against changes
        ReadOnly, // the folder is on a read-only file system
    };
    Q_ENUM(Reason)
    struct Result
    {
        Outcome outcome = Refused;
        Reason reason = NotProven;
        QString location;
        // The first of what stayed (native paths; the registration as its key), and how many stayed in all.
        QStringList left;
        int leftCount = 0;
    };

    // The uninstaller's exit code for an outcome: 0 removed or not found (nothing of the product is left), 2 refused,
    // 3 partly removed, 4 nothing removed, 3010 removed once Windows restarts (Windows' own "restart required"
    // success code). -1 is taken by the refusals at start-up.
    static int exitCode(Outcome outcome);

    // The whole sequence for the installed description (read here: prefer the overload with a copy).
    Result doUnInstall();
    // The desktop shortcuts and start-menu folders of the installed description; returns what stayed.
    QStringList deleteShortcut();

    // The same for a given description. When nothing is touched (Refused, NothingRemoved) only 0 is sent, then the
    // outcome; otherwise 0, 30, 60 and 100, in that order, then the outcome.
    Result doUnInstall(const AppConfig &config, const TreeWalker::Options &options = TreeWalker::Options());
    // The shortcuts and start-menu folders that stayed (none: all gone, or never there), native paths.
    QStringList deleteShortcut(const AppConfig &config);

signals:
    void signalProcess(int iProcess, QString strProcessName);
    // Sent last: location is the recorded install location, left the first of what stayed.
    void signalOutcome(appinstaller::InstallProcessMgr::Outcome outcome, appinstaller::InstallProcessMgr::Reason reason,
                       QString location, QStringList left);

private:
    std::mutex m_removing;
};

} // namespace appinstaller
