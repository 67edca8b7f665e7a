#include "InstallProcessMgr.h"

#include "AppConfig.h"
#include "EngineLogging.h"
#include "RegistryHelper.h"
#include "SafeRemoval.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace appinstaller {

namespace {

const QLatin1String kShortcutSuffix(".lnk");

// The all-users desktop; elsewhere only where the environment names one.
QString publicDesktopFolder()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:/Users/Public/Desktop/");
#else
    const QString folder = qEnvironmentVariable("CORVANE_PUBLIC_DESKTOP");
    if (folder.isEmpty())
        return QString();
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
#endif
}

void removeShortcut(const QString &folder, const QString &name)
{
    // An empty folder would put the shortcut at the root of the drive.
    if (folder.isEmpty() || !SafeRemoval::isPlainName(name)) {
        qCWarning(lcUninstallerEngine) << "No shortcut to remove for name" << name << "in"
                                       << QDir::toNativeSeparators(folder);
        return;
    }
    QFile::remove(folder + name + kShortcutSuffix);
}

void removeStartMenuFolder(const QString &programsFolder, const QString &name)
{
    // An empty name would make the target the Programs folder itself.
    if (programsFolder.isEmpty() || !SafeRemoval::isPlainName(name)) {
        qCWarning(lcUninstallerEngine) << "No start-menu folder to remove for name" << name;
        return;
    }
    QDir folder;
    folder.setPath(programsFolder + QLatin1Char('/') + name + QLatin1Char('/'));
    if (SafeRemoval::mayRemoveDirectory(folder.path()))
        SafeRemoval::removeTree(folder.path());
}

} // namespace

InstallProcessMgr::InstallProcessMgr()
    : QObject(nullptr)
{
}

InstallProcessMgr::~InstallProcessMgr()
{
    const std::lock_guard<std::mutex> running(m_removing);
}

void InstallProcessMgr::doUnInstall()
{
    doUnInstall(*Base::CSingleton<AppConfig>::instance());
}

void InstallProcessMgr::deleteShortcut()
{
    deleteShortcut(*Base::CSingleton<AppConfig>::instance());
}

void InstallProcessMgr::doUnInstall(const AppConfig &config)
{
    const std::lock_guard<std::mutex> running(m_removing);
    const RegistryHelper *registry = Base::CSingleton<RegistryHelper>::instance();
    const QString installDirectory = QString::fromUtf8(registry->installLocation(config.guid()).c_str());

    emit signalProcess(0, QObject::tr("BeganToUnloadWkJrSaJaAq"));
    if (SafeRemoval::mayRemoveDirectory(installDirectory) && !SafeRemoval::removeTree(installDirectory))
        qCWarning(lcUninstallerEngine) << "Parts of" << QDir::toNativeSeparators(installDirectory) << "remain";

    emit signalProcess(30, QObject::tr("DeleteShortcutULXVgdVTs"));
    deleteShortcut(config);

    emit signalProcess(60, QObject::tr("ClearTheRegistryeuyqTkYHjj"));
    registry->clearRegistry(config.guid());

    emit signalProcess(100, QObject::tr("Uninstalled"));
}

void InstallProcessMgr::deleteShortcut(const AppConfig &config)
{
    const QString nameEN = QString::fromUtf8(config.softwareNameEN().c_str());
    const QString nameCH = QString::fromLocal8Bit(config.softwareNameCH().c_str());

    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString userDesktop = desktop.isEmpty() ? QString() : QDir::toNativeSeparators(desktop + QLatin1Char('/'));
    removeShortcut(userDesktop, nameEN);
    removeShortcut(userDesktop, nameCH);

    const QString publicDesktop = publicDesktopFolder();
    if (!publicDesktop.isEmpty()) {
        removeShortcut(publicDesktop, nameEN);
        removeShortcut(publicDesktop, nameCH);
    }

    const QString programs = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    removeStartMenuFolder(programs, nameEN);
    removeStartMenuFolder(programs, nameCH);
}

} // namespace appinstaller
