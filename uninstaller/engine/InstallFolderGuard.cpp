#include "InstallFolderGuard.h"

#include "AppConfig.h"
#include "EngineLog.h"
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

// A description of this product lies in the folder itself (not behind a link).
bool holdsOwnDescription(const QString &folder, const AppConfig &config)
{
    const QFileInfo description(folder + QStringLiteral("/AppConfig.xml"));
    if (config.guid().empty() || SafeRemoval::isLink(description.filePath()) || !description.isFile())
        return false;
    return AppConfig(description.filePath()).guid() == config.guid();
}

} // namespace

InstallFolderGuard::Verdict InstallFolderGuard::check(const QString &location, const AppConfig &config)
{
    Verdict verdict;
    const QString native = QDir::toNativeSeparators(location);
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(location));
    if (location.trimmed().isEmpty()) {
        verdict.refusal = Refusal::NoLocation;
        return verdict;
    }
    if (!QDir::isAbsolutePath(clean)) {
        qCWarning(lcUninstallerEngine) << "Refused to remove" << native << "which is a relative path";
        return verdict;
    }
    // Gone from a folder that is still there: moved or deleted by hand. A folder whose parent is gone as well
    // may be on a drive that is not there right now, and is left for a later run; a path with "." or ".." in it
    // is no folder an installer recorded.
    if (!climbs(location) && isGone(clean) && QFileInfo(QFileInfo(clean).absolutePath()).isDir()) {
        qCInfo(lcUninstallerEngine) << "The install location" << native << "no longer exists";
        verdict.refusal = Refusal::Missing;
        return verdict;
    }
    verdict.refusal = Refusal::Protected;
    if (!SafeRemoval::mayRemoveInstallFolder(location))
        return verdict;
    verdict.refusal = Refusal::NotProven;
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

    const bool isOwnFolder = SafeRemoval::isSamePath(canonical(config.sourceFolder()), target);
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
    if (SafeRemoval::isLink(clean))
        verdict.link = clean;
    return verdict;
}

} // namespace appinstaller
