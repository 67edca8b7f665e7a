#include "InstallFolderGuard.h"

#include "AppConfig.h"
#include "EngineLog.h"
#include "SafeRemoval.h"

#include <QDir>
#include <QFileInfo>

namespace appinstaller {

namespace {

QString canonical(const QString &path)
{
    return SafeRemoval::resolvedPath(path);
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
    if (!SafeRemoval::mayRemoveInstallFolder(location))
        return verdict;
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(location));
    const QString target = canonical(clean);
    // A file is never the installation, and a missing folder leaves nothing to prove.
    if (target.isEmpty() || !SafeRemoval::isFolder(target)) {
        qCWarning(lcUninstallerEngine) << "Refused to remove" << native << "which is no folder";
        return verdict;
    }
    if (!SafeRemoval::isSamePath(target, clean) && !SafeRemoval::mayRemoveInstallFolder(target))
        return verdict;

    const bool isOwnFolder = SafeRemoval::isSamePath(canonical(config.sourceFolder()), target);
    const QString installPath = QString::fromUtf8(config.installPath().c_str());
    const bool isRecordedPath = SafeRemoval::isSamePath(canonical(installPath), target);
    if (!isOwnFolder && !isRecordedPath && !holdsOwnDescription(target, config)) {
        qCWarning(lcUninstallerEngine) << "Refused to remove" << native
                                       << "which is not shown to be this product's installation";
        return verdict;
    }
    verdict.allowed = true;
    verdict.folder = target;
    if (SafeRemoval::isLink(clean))
        verdict.link = clean;
    return verdict;
}

} // namespace appinstaller
