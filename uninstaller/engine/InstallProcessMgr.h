#pragma once
// Runs the removal of the installed product and reports each step's progress.

#include "CSingleton.h"

#include <QObject>
#include <QString>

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

    // The whole sequence for the installed description: 0, 30, 60 and 100 are always sent, in that order.
    void doUnInstall();
    // The desktop shortcuts and start-menu folders of the installed description.
    void deleteShortcut();

    // The same for a given description.
    void doUnInstall(const AppConfig &config);
    void deleteShortcut(const AppConfig &config);

signals:
    void signalProcess(int iProcess, QString strProcessName);

private:
    std::mutex m_removing;
};

} // namespace appinstaller
