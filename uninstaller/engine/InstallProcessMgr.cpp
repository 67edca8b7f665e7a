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

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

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

// True when the start-menu folder is gone (or was never there); otherwise the entries that stayed, when known, are
// added to left.
bool removeStartMenuFolder(const QString &programsFolder, const QString &name, QStringList *left)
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
    const SafeRemoval::TreeOutcome outcome = SafeRemoval::removeTree(folder.path(), TreeWalker::Options());
    *left += outcome.left;
    return outcome.complete;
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
    const SafeRemoval::TreeOutcome outcome = SafeRemoval::removeTree(folder, TreeWalker::Options());
    *left += outcome.left;
    return outcome.complete;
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

// Why nothing at all could be removed from folder, before anything is tried; NoReason when its entries may go.
InstallProcessMgr::Reason whyFolderIsUnchangeable(const QString &folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder)
#else
    // Without the right to change the folder none of its entries can go: the product is left whole, shortcuts and
    // registration included, rather than unregistered with all its files still there.
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0) {
        if (errno == EROFS)
            return InstallProcessMgr::ReadOnly;
        if (errno == EACCES || errno == EPERM)
            return InstallProcessMgr::NoRights;
    }
#endif
    return InstallProcessMgr::NoReason;
}

// The walk's result where the folder is gone already: nothing stayed.
SafeRemoval::TreeOutcome nothingThere()
{
    SafeRemoval::TreeOutcome outcome;
    outcome.complete = true;
    return outcome;
}

InstallProcessMgr::Reason reasonOf(InstallFolderGuard::Refusal refusal)
{
    switch (refusal) {
    case InstallFolderGuard::Refusal::NoLocation:
        return InstallProcessMgr::NoLocation;
    case InstallFolderGuard::Refusal::Protected:
        return InstallProcessMgr::Protected;
    case InstallFolderGuard::Refusal::None:
    case InstallFolderGuard::Refusal::Missing:
    case InstallFolderGuard::Refusal::NotProven:
        break;
    }
    return InstallProcessMgr::NotProven;
}

} // namespace

InstallProcessMgr::InstallProcessMgr()
    : QObject(nullptr)
{
    // signalOutcome crosses from the worker to the GUI thread, queued: its enums must be known by name.
    qRegisterMetaType<InstallProcessMgr::Outcome>();
    qRegisterMetaType<InstallProcessMgr::Reason>();
}

InstallProcessMgr::~InstallProcessMgr()
{
    const std::lock_guard<std::mutex> running(m_removing);
}

int InstallProcessMgr::exitCode(Outcome outcome)
{
    switch (outcome) {
    case Removed:
        return 0;
    case NotFound:
        return 0;
    case Refused:
        return 2;
    case NothingRemoved:
        return 4;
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

QStringList InstallProcessMgr::deleteShortcut()
{
    return deleteShortcut(*Base::CSingleton<AppConfig>::instance());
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
    const bool notFound = verdict.refusal == InstallFolderGuard::Refusal::Missing;
    if (!verdict.allowed && !notFound) {
        // The product stays whole, registration included, so that it can be repaired or removed by hand.
        qCWarning(lcUninstallerEngine) << "Nothing removed: the install location"
                                       << QDir::toNativeSeparators(result.location) << "was refused";
        result.outcome = Refused;
        result.reason = reasonOf(verdict.refusal);
        emit signalOutcome(result.outcome, result.reason, result.location, result.left);
        return result;
    }
    if (!notFound) {
        result.reason = whyFolderIsUnchangeable(verdict.folder);
        if (result.reason != NoReason) {
            qCWarning(lcUninstallerEngine) << "Nothing removed: the install folder"
                                           << QDir::toNativeSeparators(verdict.folder) << "may not be changed";
            result.outcome = NothingRemoved;
            emit signalOutcome(result.outcome, result.reason, result.location, result.left);
            return result;
        }
    }

    // A folder that is gone leaves nothing to remove there; its shortcuts and registration still go.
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
    SafeRemoval::TreeOutcome tree = notFound ? nothingThere() : SafeRemoval::removeTree(verdict.folder, walk);
#else
    // Through the very folder that was checked.
    SafeRemoval::TreeOutcome tree = notFound ? nothingThere() : SafeRemoval::removeTree(*verdict.held, walk);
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
    QStringList others = deleteShortcut(config);

    emit signalProcess(60, QObject::tr("ClearTheRegistryeuyqTkYHjj"));
    // Only while it still names the folder just removed: a reinstall meanwhile keeps its registration.
    if (!registry.clearRegistryOf(config.guid(), result.location.toUtf8().toStdString())) {
        qCWarning(lcUninstallerEngine) << "The registration stays";
        others.append(QString::fromStdString(RegistryHelper::keyPath(config.guid())));
    }

    emit signalProcess(100, QObject::tr("Uninstalled"));
    result.reason = NoReason;
    if (tree.complete && others.isEmpty())
        result.outcome = notFound ? NotFound : Removed;
    else if (scheduled && others.isEmpty())
        result.outcome = RemovedAtRestart;
    else
        result.outcome = PartlyRemoved;
    // What stayed of each step, in the order of the steps.
    result.left = tree.left + others;
    result.leftCount = static_cast<int>(std::min<std::size_t>(tree.leftCount + std::size_t(others.size()), INT_MAX));
    emit signalOutcome(result.outcome, result.reason, result.location, result.left);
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
        QStringList stayed;
        if (!removeStartMenuFolder(programs, name, &stayed))
            left +=
                stayed.isEmpty() ? QStringList{QDir::toNativeSeparators(programs + QLatin1Char('/') + name)} : stayed;
    }
    return left;
}

} // namespace appinstaller
