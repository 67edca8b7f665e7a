#include "StartUpCheck.h"

#include "AppConfig.h"
#include "CSingleton.h"
#include "EngineLog.h"
#include "ProcessProbe.h"
#include "RegistryHelper.h"

#include <utility>

namespace appinstaller {

StartUpCheck::Probes StartUpCheck::systemProbes(const AppConfig &config, std::function<bool()> userConfirms)
{
    Probes probes;
    probes.isRunning = [](const QString &programName) { return isProcessRunning(programName); };
    const std::string guid = config.guid();
    probes.isInstalled = [guid] { return Base::CSingleton<RegistryHelper>::instance()->isInstalled(guid); };
    probes.userConfirms = std::move(userConfirms);
    return probes;
}

StartUpCheck::Refusal StartUpCheck::decide(const AppConfig &config, const Probes &probes)
{
    const QString programName = QString::fromStdString(config.programName());
    if (probes.isRunning(programName))
        return HostRunning;
    // Without a readable description nothing is known of the product, not even whether it is installed.
    if (config.isUnreadable())
        return DescriptionUnreadable;
    if (!probes.isInstalled())
        return NotInstalled;
    if (!probes.userConfirms())
        return Declined;
    // The question may have been open for a long time: the client may have been started meanwhile.
    if (probes.isRunning(programName)) {
        qCWarning(lcUninstallerEngine) << "The client was started while the question was open";
        return HostRunning;
    }
    return NoRefusal;
}

} // namespace appinstaller
