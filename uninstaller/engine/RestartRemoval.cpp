#include "RestartRemoval.h"

#include "EngineLog.h"
#include "InUseFileMover.h"
#include "SafeRemoval.h"
#include "TreeBackEnd.h"
#include "WindowsTreeBackEnd.h"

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
                       [&path](const QString &known) { return SafeRemoval::isSamePath(cleaned(known), path); });
}

int depth(const QString &path)
{
    return path.count(QLatin1Char('/'));
}

NativeString toNative(const QString &path)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path).toStdWString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

// Whether path is the entry's own path as the system resolves it: neither it nor a folder on the way is a link or
// other reparse point (or, under wine, what stands in a Unix link's place), and it exists.
bool isOwnPath(const QString &path)
{
#ifdef Q_OS_WIN
    const QString own = QString::fromStdWString(WindowsTreeBackEnd::ownPath(toNative(path)));
#else
    const QString own = SafeRemoval::isLink(path) ? QString() : SafeRemoval::resolvedPath(path);
#endif
    return SafeRemoval::isSamePath(cleaned(own), path);
}

// The names in folder as the system lists them; false when it cannot be listed.
bool namesIn(const QString &folder, QStringList *names)
{
#ifdef Q_OS_WIN
    std::vector<NativeString> found;
    if (WindowsTreeBackEnd::listNames(toNative(folder), &found) != TreeBackEnd::Status::Done)
        return false;
    for (const NativeString &name : found)
        names->append(QString::fromStdWString(name));
    return true;
#else
    const QDir dir(folder);
    if (!dir.isReadable())
        return false;
    *names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return true;
#endif
}

// The folder where the removal was allowed to take it: its own path, nothing the guard keeps.
bool isProvenFolder(const QString &top)
{
    if (!top.isEmpty() && isOwnPath(top) && SafeRemoval::mayRemoveInstallFolder(top))
        return true;
    qCWarning(lcUninstallerEngine) << "Nothing scheduled: the folder" << QDir::toNativeSeparators(top)
                                   << "is not the installation folder as proven";
    return false;
}

// plan() for a folder already known to be the one to remove.
QStringList planIn(const QString &top, const QStringList &left)
{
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
        // At the next start the system would follow a link at or on the way to it, to whatever it leads to then.
        if (!isOwnPath(path)) {
            qCWarning(lcUninstallerEngine) << "Not scheduled, a link, behind one, or gone:" << entry;
            continue;
        }
        QStringList onTheWay;
        bool throughLink = false;
        for (QString up = QFileInfo(path).path(); up.size() > top.size(); up = QFileInfo(up).path()) {
            if (!SafeRemoval::isFolder(up) || !isOwnPath(up)) {
                throughLink = true;
                break;
            }
            onTheWay.append(up);
        }
        if (throughLink) {
            qCWarning(lcUninstallerEngine) << "Not scheduled, reached through a link:" << entry;
            continue;
        }
        if (SafeRemoval::isFolder(path))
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
    // A folder that would not be empty then stays, and so does every folder that holds it: its removal would fail
    // at the restart, and nothing may be claimed to go that does not.
    QStringList kept;
    for (const QString &folder : qAsConst(folders)) {
        QStringList names;
        bool empty = namesIn(folder, &names);
        for (const QString &name : qAsConst(names)) {
            const QString child = folder + QLatin1Char('/') + name;
            if (!holds(files, child) && (!holds(folders, child) || holds(kept, child)))
                empty = false;
        }
        if (!empty) {
            qCWarning(lcUninstallerEngine)
                << "Not scheduled, would not be empty at the restart:" << QDir::toNativeSeparators(folder);
            kept.append(folder);
        }
    }
    QStringList paths;
    for (const QString &path : qAsConst(files))
        paths.append(QDir::toNativeSeparators(path));
    for (const QString &path : qAsConst(folders)) {
        if (!holds(kept, path))
            paths.append(QDir::toNativeSeparators(path));
    }
    return paths;
}

// Schedules paths in their order; the ones the system accepted.
QStringList scheduleEach(const QStringList &paths)
{
    const std::unique_ptr<TreeBackEnd> backEnd = TreeBackEnd::forThisSystem();
    QStringList accepted;
    for (const QString &path : paths) {
        if (backEnd->removeAtRestart(toNative(QDir::toNativeSeparators(path))) == TreeBackEnd::Status::Done)
            accepted.append(path);
        else
            qCWarning(lcUninstallerEngine) << "Could not schedule for removal at the next restart:" << path;
    }
    return accepted;
}

} // namespace

QStringList RestartRemoval::plan(const QString &folder, const QStringList &left)
{
    const QString top = cleaned(folder);
    return isProvenFolder(top) ? planIn(top, left) : QStringList();
}

bool RestartRemoval::schedule(const QStringList &paths)
{
    return !paths.isEmpty() && scheduleEach(paths).size() == paths.size();
}

RestartRemoval::Outcome RestartRemoval::finish(const QString &folder, const QStringList &left,
                                               const TreeWalker::Options &options)
{
    const QString top = cleaned(folder);
    Outcome outcome;
    if (!isProvenFolder(top)) {
        outcome.left = left;
        outcome.leftCount = std::size_t(left.size());
        return outcome;
    }
    QStringList stays;
    QStringList moved;
    QString movedFolder;
    {
        InUseFileMover mover(top);
        for (const QString &path : left) {
            const QString to = mover.moveOut(path);
            if (to.isEmpty())
                stays.append(path);
            else
                moved.append(to);
        }
        movedFolder = mover.folder();
    }
    std::size_t staysCount = std::size_t(stays.size());
    bool staysKnown = true;
    if (!moved.isEmpty()) {
        qCInfo(lcUninstallerEngine) << moved.size() << "files in use moved out of the installation folder to"
                                    << movedFolder;
        // What the moved files leave of the installation goes now: nothing of it waits for the restart, where it
        // would meet a new installation in the same folder.
        const SafeRemoval::TreeOutcome rest = SafeRemoval::removeTree(top, options);
        stays = rest.complete ? QStringList() : rest.left;
        staysCount = rest.complete ? 0 : rest.leftCount;
        staysKnown = staysCount == std::size_t(stays.size());
    }

    const QStringList inPlace = stays.isEmpty() ? QStringList() : planIn(top, stays);
    const QStringList staged = moved.isEmpty() ? QStringList() : planIn(cleaned(movedFolder), moved);
    const QStringList accepted = scheduleEach(staged + inPlace);

    // Everything that stays must go at the restart, the folders that hold it included.
    bool covered = staysKnown && (stays.isEmpty() || holds(accepted, top));
    if (!moved.isEmpty())
        covered = covered && holds(accepted, cleaned(movedFolder));
    QStringList going;
    for (const QString &path : qAsConst(stays) + moved) {
        if (holds(accepted, cleaned(path))) {
            going.append(path);
        } else {
            covered = false;
            outcome.left.append(path);
        }
    }
    outcome.left += going;
    outcome.leftCount = staysCount + std::size_t(moved.size());
    outcome.complete = outcome.leftCount == 0;
    outcome.scheduled = covered && outcome.leftCount > 0;
    return outcome;
}

} // namespace appinstaller
