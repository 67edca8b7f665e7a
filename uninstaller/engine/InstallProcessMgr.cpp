#include "InstallProcessMgr.h"

#include "AppConfig.h"
#include "EngineLog.h"
#include "InstallFolderGuard.h"
#include "RegistryHelper.h"
#include "RestartRemoval.h"
#include "SafeRemoval.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <climits>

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
{ }

InstallProcessMgr::~InstallProcessMgr()
{
    const std::lock_guard<std::mutex> running(m_removing);
}

int InstallProcessMgr::exitCode(Outcome outcome)
{
    switch (outcome) {
    case Removed:
        return 0;
    case Refused:
        return 2;
    case RemovedAtRestart:
        return 3010;
    case PartlyRemoved:
        break;
    }
    return 3;
}

InstallProcessMgr::Result InstallProcessMgr::doUnInstall()
{
    const AppConfig config = *Base::CSingleton<AppConfig>::instance();
    return doUnInstall(config);
}

void InstallProcessMgr::deleteShortcut()
{
    deleteShortcut(*Base::CSingleton<AppConfig>::instance());
}

InstallProcessMgr::Result InstallProcessMgr::doUnInstall(const AppConfig &config, const TreeWalker::Options &options)
{
    const std::lock_guard<std::mutex> running(m_removing);
    // Stateless: a local one cannot be destroyed under the worker at process exit as the singleton can.
    const RegistryHelper registry;
    Result result;
    result.location = QString::fromUtf8(registry.installLocation(config.guid()).c_str());

    emit signalProcess(0, QObject::tr("BeganToUnloadWkJrSaJaAq"));
    const InstallFolderGuard::Verdict verdict = InstallFolderGuard::check(result.location, config);
    if (!verdict.allowed) {
        // The product stays whole, registration included, so that it can be repaired or removed by hand.
        qCWarning(lcUninstallerEngine) << "Nothing removed: the install location"
                                       << QDir::toNativeSeparators(result.location) << "was refused";
        result.outcome = Refused;
        emit signalOutcome(result.outcome, result.location, result.left);
        return result;
    }
#ifdef Q_OS_WIN
    // Everything that stays must be known to be scheduled: a running uninstaller leaves a few dozen files.
    TreeWalker::Options walk = options;
    walk.maxReported = std::max<std::size_t>(walk.maxReported, 1024);
    SafeRemoval::TreeOutcome tree = SafeRemoval::removeTree(verdict.folder, walk);
#else
    SafeRemoval::TreeOutcome tree = SafeRemoval::removeTree(verdict.folder, options);
#endif
    // The link the location was goes once its target has gone.
    if (tree.complete && !verdict.link.isEmpty() && !QFile::remove(verdict.link) && !QDir().rmdir(verdict.link)) {
        tree.complete = false;
        tree.left.append(QDir::toNativeSeparators(verdict.link));
        tree.leftCount = 1;
    }

    bool scheduled = false;
#ifdef Q_OS_WIN
    // What Windows keeps of a running program is moved out of the folder, which then goes, and is removed at the
    // next restart. Only when the whole rest is known and inside the folder: a linked location would stay behind.
    if (!tree.complete && verdict.link.isEmpty() && tree.leftCount == std::size_t(tree.left.size())) {
        const RestartRemoval::Outcome restart = RestartRemoval::finish(verdict.folder, tree.left, walk);
        tree.complete = restart.complete;
        tree.left = restart.left;
        tree.leftCount = restart.leftCount;
        scheduled = restart.scheduled;
    }
#endif

    emit signalProcess(30, QObject::tr("DeleteShortcutULXVgdVTs"));
    deleteShortcut(config);

    emit signalProcess(60, QObject::tr("ClearTheRegistryeuyqTkYHjj"));
    registry.clearRegistry(config.guid());

    emit signalProcess(100, QObject::tr("Uninstalled"));
    result.outcome = tree.complete ? Removed : scheduled ? RemovedAtRestart : PartlyRemoved;
    result.left = tree.left;
    result.leftCount = static_cast<int>(std::min<std::size_t>(tree.leftCount, INT_MAX));
    emit signalOutcome(result.outcome, result.location, result.left);
    return result;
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
