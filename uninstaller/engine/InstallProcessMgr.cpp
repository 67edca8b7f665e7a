#include "InstallProcessMgr.h"

#include "AppConfig.h"
#include "EngineLog.h"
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

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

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

// Whether anything, a dangling link included, is at path.
bool entryExists(const QString &path)
{
    return QFileInfo::exists(path) || SafeRemoval::isLink(path);
}

// Adds the shortcut to left when it is there and cannot be removed.
void removeShortcut(const QString &folder, const QString &name, QStringList *left)
{
    // An empty folder would put the shortcut at the root of the drive.
    if (folder.isEmpty() || !SafeRemoval::isPlainName(name)) {
        qCWarning(lcUninstallerEngine) << "No shortcut to remove for name" << name << "in"
                                       << QDir::toNativeSeparators(folder);
        return;
    }
    const QString shortcut = folder + name + kShortcutSuffix;
    if (!QFile::remove(shortcut) && entryExists(shortcut)) {
        qCWarning(lcUninstallerEngine) << "The shortcut" << QDir::toNativeSeparators(shortcut) << "stays";
        left->append(QDir::toNativeSeparators(shortcut));
    }
}

// Adds what stays of the folder to left.
void removeStartMenuFolder(const QString &programsFolder, const QString &name, QStringList *left)
{
    // An empty name would make the target the Programs folder itself.
    if (programsFolder.isEmpty() || !SafeRemoval::isPlainName(name)) {
        qCWarning(lcUninstallerEngine) << "No start-menu folder to remove for name" << name;
        return;
    }
    QDir folder;
    folder.setPath(programsFolder + QLatin1Char('/') + name + QLatin1Char('/'));
    if (!entryExists(folder.path()) || !SafeRemoval::mayRemoveDirectory(folder.path()))
        return;
    const SafeRemoval::TreeOutcome outcome = SafeRemoval::removeTree(folder.path(), TreeWalker::Options());
    if (!outcome.complete) {
        qCWarning(lcUninstallerEngine) << "The start-menu folder" << QDir::toNativeSeparators(folder.path())
                                       << "stays in part";
        *left += outcome.left.isEmpty() ? QStringList{QDir::toNativeSeparators(folder.path())} : outcome.left;
    }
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
    const InstallFolderGuard::Verdict verdict = InstallFolderGuard::check(result.location, config);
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
#ifdef Q_OS_WIN
    // Everything that stays must be known to be scheduled: a running uninstaller leaves a few dozen files.
    TreeWalker::Options walk = options;
    walk.maxReported = std::max<std::size_t>(walk.maxReported, 1024);
    SafeRemoval::TreeOutcome tree = notFound ? nothingThere() : SafeRemoval::removeTree(verdict.folder, walk);
#else
    SafeRemoval::TreeOutcome tree = notFound ? nothingThere() : SafeRemoval::removeTree(verdict.folder, options);
#endif
    // The link the location was goes once its target has gone.
    if (tree.complete && !verdict.link.isEmpty() && !QFile::remove(verdict.link) && !QDir().rmdir(verdict.link)) {
        tree.complete = false;
        tree.left.append(QDir::toNativeSeparators(verdict.link));
        tree.leftCount = 1;
    }

    bool scheduled = false;
#ifdef Q_OS_WIN
    // What Windows keeps of a running program goes at the next restart. Only when the whole rest is known and
    // inside the folder: a linked location would stay behind.
    if (!tree.complete && verdict.link.isEmpty() && tree.leftCount == std::size_t(tree.left.size())) {
        const QStringList paths = RestartRemoval::plan(verdict.folder, tree.left);
        bool covered = !paths.isEmpty();
        for (const QString &left : qAsConst(tree.left))
            covered = covered
                      && paths.contains(QDir::toNativeSeparators(QDir::cleanPath(QDir::fromNativeSeparators(left))),
                                        Qt::CaseInsensitive);
        scheduled = covered && RestartRemoval::schedule(paths);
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
    removeShortcut(userDesktop, nameEN, &left);
    removeShortcut(userDesktop, nameCH, &left);

    const QString publicDesktop = publicDesktopFolder();
    if (!publicDesktop.isEmpty()) {
        removeShortcut(publicDesktop, nameEN, &left);
        removeShortcut(publicDesktop, nameCH, &left);
    }

    const QString programs = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    removeStartMenuFolder(programs, nameEN, &left);
    removeStartMenuFolder(programs, nameCH, &left);
    return left;
}

} // namespace appinstaller
