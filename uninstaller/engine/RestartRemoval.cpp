#include "RestartRemoval.h"

#include "EngineLog.h"
#include "SafeRemoval.h"
#include "TreeBackEnd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace appinstaller {

namespace {

QString cleaned(const QString &path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

bool holds(const QStringList &paths, const QString &path)
{
    return std::any_of(paths.begin(), paths.end(),
                       [&path](const QString &known) { return SafeRemoval::isSamePath(known, path); });
}

int depth(const QString &path)
{
    return path.count(QLatin1Char('/'));
}

} // namespace

QStringList RestartRemoval::plan(const QString &folder, const QStringList &left)
{
    const QString top = cleaned(folder);
    // The same folder the removal was allowed to take: no link, and nothing the guard keeps.
    if (top.isEmpty() || SafeRemoval::isLink(top) || !SafeRemoval::mayRemoveInstallFolder(top)
        || !SafeRemoval::isSamePath(SafeRemoval::resolvedPath(top), top)) {
        qCWarning(lcUninstallerEngine) << "Nothing scheduled: the folder" << QDir::toNativeSeparators(folder)
                                       << "is not the installation folder as proven";
        return QStringList();
    }
    QStringList files;
    QStringList folders{top};
    for (const QString &entry : left) {
        const QString path = cleaned(entry);
        if (SafeRemoval::isSamePath(path, top))
            continue;
        if (!SafeRemoval::isInside(path, top)) {
            qCWarning(lcUninstallerEngine) << "Not scheduled, outside the installation folder:" << entry;
            continue;
        }
        // Every folder on the way must be a real one: the system would follow a link there at its next start.
        QStringList onTheWay;
        bool throughLink = false;
        for (QString up = QFileInfo(path).path(); up.size() > top.size(); up = QFileInfo(up).path()) {
            if (SafeRemoval::isLink(up) || !SafeRemoval::isFolder(up)) {
                throughLink = true;
                break;
            }
            onTheWay.append(up);
        }
        if (throughLink) {
            qCWarning(lcUninstallerEngine) << "Not scheduled, reached through a link:" << entry;
            continue;
        }
        if (!QFileInfo::exists(path) && !SafeRemoval::isLink(path))
            continue; // gone meanwhile
        if (SafeRemoval::isFolder(path) && !SafeRemoval::isLink(path))
            onTheWay.append(path);
        else if (!holds(files, path))
            files.append(path);
        for (const QString &up : qAsConst(onTheWay)) {
            if (!holds(folders, up))
                folders.append(up);
        }
    }
    // Deepest first, so that each folder is empty when the system comes to it.
    std::stable_sort(folders.begin(), folders.end(),
                     [](const QString &a, const QString &b) { return depth(a) > depth(b); });
    QStringList paths;
    for (const QString &path : qAsConst(files) + folders)
        paths.append(QDir::toNativeSeparators(path));
    return paths;
}

bool RestartRemoval::schedule(const QStringList &paths)
{
    const std::unique_ptr<TreeBackEnd> backEnd = TreeBackEnd::forThisSystem();
    bool all = !paths.isEmpty();
    for (const QString &path : paths) {
#ifdef Q_OS_WIN
        const NativeString native = QDir::toNativeSeparators(path).toStdWString();
#else
        const NativeString native = QFile::encodeName(path).toStdString();
#endif
        if (backEnd->removeAtRestart(native) != TreeBackEnd::Status::Done) {
            qCWarning(lcUninstallerEngine) << "Could not schedule for removal at the next restart:" << path;
            all = false;
        }
    }
    return all;
}

} // namespace appinstaller
