#include "UnInstallThread.h"

#include "InstallProcessMgr.h"

namespace appinstaller {

UnInstallThread::UnInstallThread(QObject *parent)
    : QThread(parent)
{
}

void UnInstallThread::run()
{
    Base::CSingleton<InstallProcessMgr>::instance()->doUnInstall();
}

} // namespace appinstaller
