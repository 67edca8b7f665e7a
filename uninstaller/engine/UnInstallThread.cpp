#include "UnInstallThread.h"

#include "CSingleton.h"
#include "EngineLog.h"
#include "InstallProcessMgr.h"

#include <atomic>
#include <cstdlib>
#include <exception>

namespace appinstaller {

namespace {
std::atomic<UnInstallThread *> s_running{nullptr};

// Qt ends the process with exit() when the display goes away. The static objects made after the removal began
// are destroyed first, and before the singletons: the removal has to end before anything else goes.
void waitForRunningRemoval()
{
    if (UnInstallThread *running = s_running.load())
        running->wait();
}
} // namespace

UnInstallThread::UnInstallThread(QObject *parent)
    : QThread(parent)
    , m_config(*Base::CSingleton<AppConfig>::instance())
{
    // Made here rather than by the worker, so that it outlives the wait at exit.
    lcUninstallerEngine();
}

UnInstallThread::~UnInstallThread()
{
    UnInstallThread *self = this;
    s_running.compare_exchange_strong(self, nullptr);
}

void UnInstallThread::run()
{
    s_running = this;
    std::atexit(waitForRunningRemoval);
    // An exception leaving run() would end the process half-way through the removal.
    try {
        Base::CSingleton<InstallProcessMgr>::instance()->doUnInstall(m_config);
    } catch (const std::exception &error) {
        qCCritical(lcUninstallerEngine) << "The removal stopped:" << error.what();
    } catch (...) {
        qCCritical(lcUninstallerEngine) << "The removal stopped on an unknown error";
    }
}

} // namespace appinstaller
