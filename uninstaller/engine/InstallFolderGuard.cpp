#include "InstallFolderGuard.h"

#include "AppConfig.h"
#include "EngineLog.h"
#include "HeldFolder.h"
#include "SafeRemoval.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <cerrno>
#include <sys/stat.h>
#endif

namespace appinstaller {

namespace {

QString canonical(const QString &path)
{
    return SafeRemoval::resolvedPath(path);
}

const QLatin1String kDescription("AppConfig.xml");

// The path of own below folder: "" for folder itself, null when it lies elsewhere.
QString pathBelow(const QString &own, const QString &folder)
{
    if (own.isEmpty() || folder.isEmpty())
        return QString();
    if (SafeRemoval::isSamePath(own, folder))
        return QLatin1String("");
    if (!SafeRemoval::isInside(own, folder))
        return QString();
    return own.mid(folder.size() + (folder.endsWith(QLatin1Char('/')) ? 0 : 1));
}

// Nothing at all, not even a link, has that name: not a folder that cannot be looked into.
bool isGone(const QString &clean)
{
#ifdef Q_OS_WIN
    return !QFileInfo::exists(clean) && !SafeRemoval::isLink(clean);
#else
    struct stat info;
    return ::lstat(QFile::encodeName(clean).constData(), &info) != 0 && errno == ENOENT;
#endif
}

bool climbs(const QString &location)
{
    const QStringList parts = QDir::fromNativeSeparators(location).split(QLatin1Char('/'));
    return parts.contains(QStringLiteral(".")) || parts.contains(QStringLiteral(".."));
}

// What every system refuses before it looks at the folder: no location, and a relative one. True when verdict
// is decided.
bool decidedBeforeLooking(const QString &location, InstallFolderGuard::Verdict *verdict)
{
    using Refusal = InstallFolderGuard::Refusal;
    const QString native = QDir::toNativeSeparators(location);
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(location));
    if (location.trimmed().isEmpty()) {
        verdict->refusal = Refusal::NoLocation;
        return true;
    }
    if (!QDir::isAbsolutePath(clean)) {
        qCWarning(lcUninstallerEngine) << "Refused to remove" << native << "which is a relative path";
        verdict->refusal = Refusal::NotProven;
        return true;
    }
    return false;
}

// Gone from a folder that is still there: moved or deleted by hand. A folder whose parent is gone as well may be
// on a drive that is not there right now, and is left for a later run; a path with "." or ".." in it is no folder
// an installer recorded. Asked only of a location the guard lets through: a protected one stays refused.
bool isMissing(const QString &location)
{
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(location));
    if (climbs(location) || !isGone(clean) || !QFileInfo(QFileInfo(clean).absolutePath()).isDir())
        return false;
    qCInfo(lcUninstallerEngine) << "The install location" << QDir::toNativeSeparators(location) << "no longer exists";
    return true;
}

#ifdef Q_OS_WIN
// A description of this product lies in the folder itself (not behind a link).
bool holdsOwnDescription(const QString &folder, const AppConfig &config)
{
    const QFileInfo description(folder + QLatin1Char('/') + kDescription);
    if (config.guid().empty() || SafeRemoval::isLink(description.filePath()) || !description.isFile())
        return false;
    return AppConfig(description.filePath()).guid() == config.guid();
}
#endif

} // namespace

#ifdef Q_OS_WIN
InstallFolderGuard::Verdict InstallFolderGuard::check(const QString &location, const AppConfig &config,
                                                      const std::function<void()> &beforeOpen)
{
    Verdict verdict;
    if (decidedBeforeLooking(location, &verdict))
        return verdict;
    const QString native = QDir::toNativeSeparators(location);
    verdict.refusal = Refusal::Protected;
    if (!SafeRemoval::mayRemoveInstallFolder(location))
        return verdict;
    verdict.refusal = isMissing(location) ? Refusal::Missing : Refusal::NotProven;
    if (verdict.refusal == Refusal::Missing)
        return verdict;
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(location));
    const QString target = canonical(clean);
    // A file is never the installation, and a missing folder leaves nothing to prove.
    if (target.isEmpty() || !SafeRemoval::isFolder(target)) {
        qCWarning(lcUninstallerEngine) << "Refused to remove" << native << "which is no folder";
        return verdict;
    }
    if (!SafeRemoval::isSamePath(target, clean) && !SafeRemoval::mayRemoveInstallFolder(target)) {
        verdict.refusal = Refusal::Protected;
        return verdict;
    }
    if (beforeOpen)
        beforeOpen();

    const QString ownFolder = canonical(config.sourceFolder());
    const bool isOwnFolder = SafeRemoval::isSamePath(ownFolder, target);
    const QString installPath = QString::fromUtf8(config.installPath().c_str());
    const bool isRecordedPath = SafeRemoval::isSamePath(canonical(installPath), target);
    if (!isOwnFolder && !isRecordedPath && !holdsOwnDescription(target, config)) {
        qCWarning(lcUninstallerEngine) << "Refused to remove" << native
                                       << "which is not shown to be this product's installation";
        return verdict;
    }
    verdict.allowed = true;
    verdict.refusal = Refusal::None;
    verdict.folder = target;
    verdict.ownFolder = pathBelow(ownFolder, target);
    if (SafeRemoval::isLink(clean))
        verdict.link = clean;
    return verdict;
}
#else
InstallFolderGuard::Verdict InstallFolderGuard::check(const QString &location, const AppConfig &config,
                                                      const std::function<void()> &beforeOpen)
{
    Verdict verdict;
    if (decidedBeforeLooking(location, &verdict))
        return verdict;
    const QString native = QDir::toNativeSeparators(location);
    const SafeRemoval::Place asGiven = SafeRemoval::installFolderPlace(location);
    if (asGiven == SafeRemoval::Place::Protected) {
        verdict.refusal = Refusal::Protected;
        return verdict;
    }
    verdict.refusal = isMissing(location) ? Refusal::Missing : Refusal::NotProven;
    if (verdict.refusal == Refusal::Missing)
        return verdict;
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(location));
    // Resolved once, explicitly: the folder is then opened without following any link, so that a link put on
    // the way after this point makes the open fail instead of leading elsewhere.
    const QString target = canonical(clean);
    if (target.isEmpty()) {
        qCWarning(lcUninstallerEngine) << "Refused to remove" << native << "which is no folder";
        return verdict;
    }
    if (beforeOpen)
        beforeOpen();
    const auto held = std::make_shared<HeldFolder>(target);
    if (!held->isOpen()) {
        qCWarning(lcUninstallerEngine) << "Refused to remove" << native
                                       << "which is no folder, or changed while it was checked";
        return verdict;
    }
    // From here on every check is made on the open folder: what it is, and where the system says it is.
    const QString folder = held->path();
    if (folder.isEmpty() || !SafeRemoval::isSamePath(folder, target)) {
        qCWarning(lcUninstallerEngine) << "Refused to remove" << native << "which moved while it was checked";
        return verdict;
    }
    const SafeRemoval::Place place = SafeRemoval::installFolderPlace(folder);
    if (place == SafeRemoval::Place::Protected) {
        verdict.refusal = Refusal::Protected;
        return verdict;
    }
    if (held->isMountPoint()) {
        qCWarning(lcUninstallerEngine) << "Refused to remove" << native << "where a file system is mounted";
        verdict.refusal = Refusal::Protected;
        return verdict;
    }

    quint64 device = 0;
    quint64 inode = 0;
    const bool isOwnFolder = config.sourceFolderIdentity(&device, &inode) && held->isFile(device, inode);
    bool holdsOwnDescription = false;
    if (!config.guid().empty() && held->holdsFile(kDescription))
        holdsOwnDescription = AppConfig(held->entryPath(kDescription)).guid() == config.guid();
    bool isRecordedPath = false;
    struct stat recorded;
    const QByteArray installPath = QFile::encodeName(QString::fromUtf8(config.installPath().c_str()));
    if (!installPath.isEmpty() && ::stat(installPath.constData(), &recorded) == 0)
        isRecordedPath = held->isFile(quint64(recorded.st_dev), quint64(recorded.st_ino));

    // Below the user's own folders only what the folder itself proves counts.
    const bool proven = isOwnFolder || holdsOwnDescription
                        || (isRecordedPath && place == SafeRemoval::Place::Free && asGiven == SafeRemoval::Place::Free);
    if (!proven) {
        qCWarning(lcUninstallerEngine) << "Refused to remove" << native
                                       << "which is not shown to be this product's installation";
        return verdict;
    }
    verdict.allowed = true;
    verdict.refusal = Refusal::None;
    verdict.folder = folder;
    verdict.held = held;
    verdict.ownFolder = isOwnFolder ? QLatin1String("") : pathBelow(canonical(config.sourceFolder()), folder);
    if (SafeRemoval::isLink(clean))
        verdict.link = clean;
    return verdict;
}
#endif

} // namespace appinstaller
