#include "InstallProcessMgr.h"

#include "AppConfig.h"
#include "EngineLog.h"
#include "HeldFolder.h"
#include "InstallFolderGuard.h"
#include "RegistryHelper.h"
#include "RestartRemoval.h"
#include "SafeRemoval.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <climits>
#include <memory>

namespace appinstaller {

namespace {

const QLatin1String kShortcutSuffix(".lnk");

// The all-users desktop; elsewhere only where the environment names one, by an absolute path.
QString publicDesktopFolder()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:/Users/Public/Desktop/");
#else
    const QString folder = qEnvironmentVariable("CORVANE_PUBLIC_DESKTOP");
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return QString();
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
#endif
}

#ifndef Q_OS_WIN
// The folder opened with its links resolved once, then none followed.
std::unique_ptr<HeldFolder> openResolved(const QString &folder)
{
    const QString resolved = SafeRemoval::resolvedPath(QDir::cleanPath(folder));
    return std::make_unique<HeldFolder>(resolved.isEmpty() ? QDir::cleanPath(folder) : resolved);
}
#endif

// True when the shortcut is gone (or was never there).
bool removeShortcut(const QString &folder, const QString &name)
{
    // An empty folder would put the shortcut at the root of the drive.
    if (folder.isEmpty() || !SafeRemoval::isPlainName(name)) {
        qCWarning(lcUninstallerEngine) << "No shortcut to remove for name" << name << "in"
                                       << QDir::toNativeSeparators(folder);
        return true;
    }
#ifdef Q_OS_WIN
    const QString path = folder + name + kShortcutSuffix;
    return QFile::remove(path) || !QFileInfo::exists(path);
#else
    // Removed relative to its folder's handle: the folder the shortcut is looked for in is the one it goes from.
    const std::unique_ptr<HeldFolder> desktop = openResolved(folder);
    if (desktop->state() == HeldFolder::State::Gone)
        return true;
    const bool removed = desktop->removeEntry(name + kShortcutSuffix) != HeldFolder::Removal::Failed;
    if (!removed)
        qCWarning(lcUninstallerEngine) << "Could not remove the shortcut" << name + kShortcutSuffix << "in"
                                       << QDir::toNativeSeparators(folder);
    return removed;
#endif
}

// True when the start-menu folder is gone (or was never there).
bool removeStartMenuFolder(const QString &programsFolder, const QString &name)
{
    // An empty name would make the target the Programs folder itself.
    if (programsFolder.isEmpty() || !SafeRemoval::isPlainName(name)) {
        qCWarning(lcUninstallerEngine) << "No start-menu folder to remove for name" << name;
        return true;
    }
#ifdef Q_OS_WIN
    QDir folder;
    folder.setPath(programsFolder + QLatin1Char('/') + name + QLatin1Char('/'));
    if (!SafeRemoval::mayRemoveDirectory(folder.path()))
        return !QFileInfo::exists(folder.path());
    return SafeRemoval::removeTree(folder.path());
#else
    const QString programs = SafeRemoval::resolvedPath(QDir::cleanPath(programsFolder));
    if (programs.isEmpty())
        return true;
    HeldFolder folder(QDir::cleanPath(programs + QLatin1Char('/') + name));
    switch (folder.state()) {
    case HeldFolder::State::Gone:
        return true;
    case HeldFolder::State::NotAFolder:
        // A link or a file in its place goes itself; what a link leads to stays.
        return folder.removeInParent() != HeldFolder::Removal::Failed;
    case HeldFolder::State::Failed:
        return false;
    case HeldFolder::State::Open:
        break;
    }
    // Checked on the open folder, removed through it.
    if (!SafeRemoval::mayRemoveDirectory(folder.path()) || folder.isMountPoint()) {
        qCWarning(lcUninstallerEngine) << "Refused to remove the start-menu folder" << folder.path();
        return false;
    }
    return SafeRemoval::removeTree(folder, TreeWalker::Options()).complete;
#endif
}

// The link the install location was: it goes once its target has gone, only while it is still a link.
bool removeLocationLink(const QString &link)
{
#ifdef Q_OS_WIN
    return QFile::remove(link) || QDir().rmdir(link);
#else
    const int slash = link.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return false;
    const std::unique_ptr<HeldFolder> parent = openResolved(slash == 0 ? QStringLiteral("/") : link.left(slash));
    return parent->removeEntry(link.mid(slash + 1), HeldFolder::EntryKind::LinkOnly) != HeldFolder::Removal::Failed;
#endif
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
    const InstallFolderGuard::Verdict verdict = InstallFolderGuard::check(result.location, config, options.beforeOpen);
    if (!verdict.allowed) {
        // The product stays whole, registration included, so that it can be repaired or removed by hand.
        qCWarning(lcUninstallerEngine) << "Nothing removed: the install location"
                                       << QDir::toNativeSeparators(result.location) << "was refused";
        result.outcome = Refused;
        emit signalOutcome(result.outcome, result.location, result.left);
        return result;
    }
    TreeWalker::Options walk = options;
    // What proves the folder the product's, and the uninstaller itself, go last: a removal cut short is
    // finished by the next run.
    if (!verdict.ownFolder.isNull()) {
#ifdef Q_OS_WIN
        walk.ownFolder = QDir::fromNativeSeparators(verdict.ownFolder).toStdWString();
#else
        walk.ownFolder = QFile::encodeName(verdict.ownFolder).toStdString();
#endif
    }
    if (walk.beforeWalk)
        walk.beforeWalk();
#ifdef Q_OS_WIN
    // Everything that stays must be known to be scheduled: a running uninstaller leaves a few dozen files.
    walk.maxReported = std::max<std::size_t>(walk.maxReported, 1024);
    SafeRemoval::TreeOutcome tree = SafeRemoval::removeTree(verdict.folder, walk);
#else
    // Through the very folder that was checked.
    SafeRemoval::TreeOutcome tree = SafeRemoval::removeTree(*verdict.held, walk);
#endif
    // The link the location was goes once its target has gone.
    if (tree.complete && !verdict.link.isEmpty() && !removeLocationLink(verdict.link)) {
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

QStringList InstallProcessMgr::deleteShortcut(const AppConfig &config)
{
    const QString nameEN = QString::fromUtf8(config.softwareNameEN().c_str());
    const QString nameCH = QString::fromLocal8Bit(config.softwareNameCH().c_str());
    QStringList left;

    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString userDesktop = desktop.isEmpty() ? QString() : QDir::toNativeSeparators(desktop + QLatin1Char('/'));
    const QString publicDesktop = publicDesktopFolder();
    for (const QString &folder : {userDesktop, publicDesktop}) {
        if (folder.isEmpty())
            continue;
        for (const QString &name : {nameEN, nameCH}) {
            if (!removeShortcut(folder, name))
                left.append(QDir::toNativeSeparators(folder + name + kShortcutSuffix));
        }
    }

    const QString programs = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    for (const QString &name : {nameEN, nameCH}) {
        if (!removeStartMenuFolder(programs, name))
            left.append(QDir::toNativeSeparators(programs + QLatin1Char('/') + name));
    }
    return left;
}

} // namespace appinstaller
