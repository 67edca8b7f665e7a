#include "UnInstallThread.h"

#include "CSingleton.h"
#include "EngineLogging.h"
#include "InstallProcessMgr.h"

#include <exception>

namespace appinstaller {

UnInstallThread::UnInstallThread(QObject *parent)
    : QThread(parent)
    , m_config(*Base::CSingleton<AppConfig>::instance())
{
}

void UnInstallThread::run()
{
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
