#include "SafeRemoval.h"

#include "EngineLog.h"
#include "HeldFolder.h"
#include "TreeBackEnd.h"
#include "WindowsTreeBackEnd.h"

#include <win32/RegistryKey.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <memory>

#ifdef Q_OS_WIN
#include <QStorageInfo>

#include <win32/Win32Api.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace appinstaller {

namespace {

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

QString cleaned(const QString &path)
{
    QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
#ifndef Q_OS_WIN
    // Qt keeps a ".." above the root, which the system takes as the root itself.
    while (clean == QLatin1String("/..") || clean.startsWith(QLatin1String("/../")))
        clean = clean.size() == 3 ? QStringLiteral("/") : clean.mid(3);
#endif
    return clean;
}

// Relative paths (and on Windows "C:dir" or "\dir") depend on the working directory or drive.
bool isAbsolute(const QString &clean)
{
#ifdef Q_OS_WIN
    static const QRegularExpression absolute(QStringLiteral("^([A-Za-z]:/|//[^/]+/[^/]+)"));
    return absolute.match(clean).hasMatch();
#else
    return clean.startsWith(QLatin1Char('/'));
#endif
}

bool isLexicalRoot(const QString &clean)
{
#ifdef Q_OS_WIN
    static const QRegularExpression root(QStringLiteral("^([A-Za-z]:/?|//[^/]+(/[^/]+)?/?)$"));
    return root.match(clean).hasMatch();
#else
    return clean == QLatin1String("/");
#endif
}

#ifndef Q_OS_WIN
// The device and, where the kernel tells it, the mount of path (not followed when it is a link).
bool fileSystemOf(const QString &path, bool follow, quint64 *device, quint64 *mount, quint64 *inode)
{
    const QByteArray name = QFile::encodeName(path);
    struct statx info;
    if (::statx(AT_FDCWD, name.constData(), follow ? 0 : AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_MNT_ID, &info) == 0) {
        *device = (quint64(info.stx_dev_major) << 32) | info.stx_dev_minor;
        *mount = (info.stx_mask & STATX_MNT_ID) ? info.stx_mnt_id : 0;
        *inode = info.stx_ino;
        return true;
    }
    return false;
}
#endif

bool isMountRoot(const QString &clean)
{
#ifdef Q_OS_WIN
    const auto volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &volume : volumes) {
        if (cleaned(volume.rootPath()).compare(clean, kPathCase) == 0)
            return true;
    }
    return false;
#else
    // A folder on another mount or device than its parent is where a file system is mounted; the root is its own
    // parent. Only the folder and its parent are asked: never the other mounts of the machine, one of which may
    // not answer.
    quint64 device = 0;
    quint64 mount = 0;
    quint64 inode = 0;
    quint64 parentDevice = 0;
    quint64 parentMount = 0;
    quint64 parentInode = 0;
    const int slash = clean.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return false;
    const QString parent = slash == 0 ? QStringLiteral("/") : clean.left(slash);
    if (!fileSystemOf(clean, false, &device, &mount, &inode)
        || !fileSystemOf(parent, true, &parentDevice, &parentMount, &parentInode))
        return false;
    return device != parentDevice || mount != parentMount || (inode == parentInode && device == parentDevice);
#endif
}

// candidate is protectedPath itself or one of the folders above it.
bool isSameOrAbove(const QString &candidate, const QString &protectedPath)
{
    if (protectedPath.isEmpty())
        return false;
    if (candidate.compare(protectedPath, kPathCase) == 0)
        return true;
    const QString prefix = candidate.endsWith(QLatin1Char('/')) ? candidate : candidate + QLatin1Char('/');
    return protectedPath.startsWith(prefix, kPathCase);
}

#ifdef Q_OS_WIN
NativeString toNative(const QString &path)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path).toStdWString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}
#endif

QString fromNative(const NativeString &path)
{
#ifdef Q_OS_WIN
    return QString::fromStdWString(path);
#else
    return QFile::decodeName(QByteArray::fromStdString(path));
#endif
}

// The lexical form and, where the folder exists, the form with every link resolved.
QStringList forms(const QString &path)
{
    QStringList result;
    if (path.isEmpty())
        return result;
    const QString clean = cleaned(path);
    result.append(clean);
    // Resolved from the path as given: "link/.." is the parent of the link's target, not the link's folder.
    const QString canonical = QFileInfo(QDir::fromNativeSeparators(path)).canonicalFilePath();
    if (!canonical.isEmpty() && canonical.compare(clean, kPathCase) != 0)
        result.append(canonical);
#ifdef Q_OS_WIN
    // Qt's canonical form resolves no symbolic link or junction on Windows: the system's own resolution does.
    const QString final = cleaned(fromNative(WindowsTreeBackEnd::finalPath(toNative(clean))));
    if (!final.isEmpty() && !result.contains(final, kPathCase))
        result.append(final);
#endif
    return result;
}

// A home folder as the environment or the account database gives it: an empty, relative or root one is none.
void addHome(QStringList *homes, const QString &home)
{
    if (home.trimmed().isEmpty())
        return;
    const QString clean = cleaned(home);
    if (!isAbsolute(clean) || isLexicalRoot(clean) || homes->contains(clean, kPathCase))
        return;
    homes->append(clean);
}

// This user's home folders: Qt's (HOME), and elsewhere than Windows also the account database's, which no
// environment changes.
QStringList ownHomes()
{
    QStringList homes;
    addHome(&homes, QDir::homePath());
#ifndef Q_OS_WIN
    addHome(&homes, qEnvironmentVariable("HOME"));
    struct passwd account;
    struct passwd *found = nullptr;
    char buffer[16384];
    if (::getpwuid_r(::getuid(), &account, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        addHome(&homes, QFile::decodeName(found->pw_dir));
#endif
    return homes;
}

#ifndef Q_OS_WIN
// The home folders of the machine's other people (root and ordinary accounts) from the local account file; read
// with a limit and without waiting on anything, as a directory service might make one wait. Accounts of services
// have their homes among the system's folders, refused anyway.
QStringList otherHomes(const QStringList &own)
{
    QStringList homes;
    const int fd = ::open("/etc/passwd", O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return homes;
    struct stat status;
    QByteArray content;
    constexpr qint64 kLimit = 4 * 1024 * 1024;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= kLimit) {
        content.resize(int(status.st_size));
        qint64 done = 0;
        while (done < content.size()) {
            const ssize_t read = ::read(fd, content.data() + done, size_t(content.size() - done));
            if (read <= 0)
                break;
            done += read;
        }
        content.truncate(int(done));
    }
    ::close(fd);
    for (const QByteArray &line : content.split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() < 7)
            continue;
        bool ok = false;
        const uint uid = fields.at(2).toUInt(&ok);
        if (!ok || (uid != 0 && (uid < 1000 || uid == 65534)))
            continue;
        QStringList candidate;
        addHome(&candidate, QFile::decodeName(fields.at(5)));
        for (const QString &home : qAsConst(candidate)) {
            if (!own.contains(home, kPathCase) && !homes.contains(home, kPathCase))
                homes.append(home);
        }
    }
    if (!own.contains(QStringLiteral("/root")) && !homes.contains(QStringLiteral("/root")))
        homes.append(QStringLiteral("/root"));
    return homes;
}
#endif

// Folders that may neither be removed nor lie inside what is removed (the folder or anything above it).
QStringList foldersKeptWhole(const QStringList &homes)
{
    QStringList folders{
        QStandardPaths::writableLocation(QStandardPaths::HomeLocation),
        QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation),
        QDir::tempPath(),
        QStandardPaths::writableLocation(QStandardPaths::TempLocation),
    };
    folders += homes;
#ifdef Q_OS_WIN
    // Program Files and ProgramData hold installations: their children may go, never they themselves.
    for (const char *variable : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "ProgramData", "ALLUSERSPROFILE",
                                 "LOCALAPPDATA", "APPDATA"})
        folders.append(qEnvironmentVariable(variable));
    folders.append(QFileInfo(QDir::homePath()).absolutePath());
#else
    for (const QString &home : homes)
        folders.append(home + QStringLiteral("/.local/share/applications"));
    // /dev holds the shared-memory file system (/dev/shm); its own mount points are refused as such.
    for (const char *folder : {"/dev", "/home", "/media", "/mnt", "/opt", "/tmp"})
        folders.append(QLatin1String(folder));
#endif
    folders.removeAll(QString());
    return folders;
}

// The user's own folders: nothing at or above them is removed, and below them only a proven installation.
QStringList userFolders(const QStringList &homes)
{
    QStringList folders{
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        QStandardPaths::writableLocation(QStandardPaths::MusicLocation),
        QStandardPaths::writableLocation(QStandardPaths::MoviesLocation),
        QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
    };
#ifndef Q_OS_WIN
    // Where the environment does not lead to the account's home, its folders are known by their usual names.
    for (const QString &home : homes) {
        for (const char *name : {"Desktop", "Documents", "Pictures", "Music", "Videos", "Downloads"})
            folders.append(home + QLatin1Char('/') + QLatin1String(name));
    }
#else
    Q_UNUSED(homes);
#endif
    folders.removeAll(QString());
    return folders;
}

// Folders of the system and of the user's settings: nothing at, above or below them is removed.
QStringList foldersKeptWithContent(const QStringList &homes)
{
    QStringList folders;
#ifdef Q_OS_WIN
    Q_UNUSED(homes);
    for (const char *variable : {"SystemRoot", "windir", "PUBLIC"})
        folders.append(qEnvironmentVariable(variable));
    const QString programData = qEnvironmentVariable("ProgramData");
    if (!programData.isEmpty())
        folders.append(programData + QStringLiteral("/Microsoft"));
    folders.append(QStringLiteral("C:/Users/Public"));
#else
    // The user's settings and keys, and the system's own folders, as the Windows folder is on Windows.
    folders.append(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    for (const QString &home : homes) {
        for (const char *name : {".config", ".ssh", ".gnupg"})
            folders.append(home + QLatin1Char('/') + QLatin1String(name));
    }
    for (const char *folder : {"/bin", "/boot", "/etc", "/lib", "/lib32", "/lib64", "/libx32", "/proc", "/run", "/sbin",
                               "/srv", "/sys", "/usr", "/var"})
        folders.append(QLatin1String(folder));
    // Only an absolute one: a relative name would be taken from the working folder.
    const QString publicDesktop = qEnvironmentVariable("CORVANE_PUBLIC_DESKTOP");
    if (QDir::isAbsolutePath(publicDesktop))
        folders.append(publicDesktop);
#endif
    // Other products' registrations live there.
    folders.append(RegistryKey::registryRoot());
    folders.removeAll(QString());
    return folders;
}

// The folder that holds every user's profile, this user's own excepted.
QString profilesFolder()
{
#ifdef Q_OS_WIN
    return QFileInfo(cleaned(QDir::homePath())).absolutePath();
#else
    return QStringLiteral("/home");
#endif
}

bool isSameOrBelow(const QString &candidate, const QString &protectedPath)
{
    return !protectedPath.isEmpty() && isSameOrAbove(protectedPath, candidate);
}

// Another user's profile or anything in it.
bool isInOtherProfile(const QString &candidate, const QStringList &homeForms)
{
    const QString profiles = profilesFolder();
    const QString prefix = profiles + QLatin1Char('/');
    if (!candidate.startsWith(prefix, kPathCase))
        return false;
    for (const QString &home : homeForms) {
        if (isSameOrBelow(candidate, home) || isSameOrAbove(candidate, home))
            return false;
    }
    return true;
}

QStringList formsOf(const QStringList &folders)
{
    QStringList result;
    for (const QString &folder : folders)
        result.append(forms(folder));
    return result;
}

} // namespace

bool SafeRemoval::isPlainName(const QString &name)
{
    static const QRegularExpression forbidden(QStringLiteral("[/\\\\?*]"));
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !forbidden.match(name).hasMatch();
}

bool SafeRemoval::isSamePath(const QString &a, const QString &b)
{
    return !a.isEmpty() && !b.isEmpty() && a.compare(b, kPathCase) == 0;
}

QString SafeRemoval::resolvedPath(const QString &path)
{
    if (path.isEmpty())
        return QString();
#ifdef Q_OS_WIN
    return cleaned(fromNative(WindowsTreeBackEnd::finalPath(toNative(cleaned(path)))));
#else
    return QFileInfo(QDir::fromNativeSeparators(path)).canonicalFilePath();
#endif
}

bool SafeRemoval::isLink(const QString &path)
{
#ifdef Q_OS_WIN
    // Qt counts a .lnk shortcut as a link: it is a file. A symbolic link, junction or mounted volume is a reparse
    // point.
    const DWORD attributes = GetFileAttributesW(toNative(cleaned(path)).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
#else
    return QFileInfo(cleaned(path)).isSymLink();
#endif
}

bool SafeRemoval::isFolder(const QString &path)
{
#ifdef Q_OS_WIN
    const DWORD attributes = GetFileAttributesW(toNative(cleaned(path)).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
#else
    return QFileInfo(path).isDir();
#endif
}

bool SafeRemoval::isInside(const QString &path, const QString &folder)
{
    return !folder.isEmpty() && !isSamePath(path, folder) && isSameOrAbove(folder, path);
}

bool SafeRemoval::mayRemoveDirectory(const QString &path)
{
    return placeOf(path, false) == Place::Free;
}

SafeRemoval::Place SafeRemoval::installFolderPlace(const QString &path)
{
    return placeOf(path, true);
}

bool SafeRemoval::mayRemoveInstallFolder(const QString &path)
{
    return installFolderPlace(path) == Place::Free;
}

SafeRemoval::Place SafeRemoval::placeOf(const QString &path, bool installFolder)
{
    const QString native = QDir::toNativeSeparators(path);
    // QDir("") is the working directory: never remove that.
    if (path.trimmed().isEmpty() || !isAbsolute(cleaned(path))) {
        qCWarning(lcUninstallerEngine) << "Refused to remove a folder given by an empty or relative path:" << native;
        return Place::Protected;
    }
    // Resolved once: each form of the path is checked against all of them.
    const QStringList homes = ownHomes();
    const QStringList keptWhole = formsOf(foldersKeptWhole(homes));
    QStringList keptWithContent = formsOf(foldersKeptWithContent(homes));
    const QStringList users = formsOf(userFolders(homes));
#ifndef Q_OS_WIN
    // Other people's homes, each resolved up to its parent only: a home may be a network mount that does not
    // answer, and asking it anything would hold the removal up.
    for (const QString &home : otherHomes(homes)) {
        keptWithContent.append(home);
        const int slash = home.lastIndexOf(QLatin1Char('/'));
        const QString parent = resolvedPath(slash <= 0 ? QStringLiteral("/") : home.left(slash));
        if (!parent.isEmpty())
            keptWithContent.append(cleaned(parent + QLatin1Char('/') + home.mid(slash + 1)));
    }
#endif
    // The start-menu folders of other products: only a product's own start-menu folder is removed, by name.
    if (installFolder) {
        keptWithContent += forms(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation));
#ifndef Q_OS_WIN
        for (const QString &home : homes)
            keptWithContent += forms(home + QStringLiteral("/.local/share/applications"));
#endif
    }
    const QStringList homeForms = formsOf(homes);
    const QStringList candidates = forms(path);
    Place place = Place::Free;
    for (const QString &candidate : candidates) {
        if (isLexicalRoot(candidate) || isMountRoot(candidate)) {
            qCWarning(lcUninstallerEngine) << "Refused to remove the root of a volume:" << native;
            return Place::Protected;
        }
#ifndef Q_OS_WIN
        // A file system's own folder for what its check found.
        if (candidate.split(QLatin1Char('/')).contains(QStringLiteral("lost+found"))) {
            qCWarning(lcUninstallerEngine) << "Refused to remove" << native << "in a file system's lost+found";
            return Place::Protected;
        }
#endif
        for (const QString &kept : keptWhole) {
            if (isSameOrAbove(candidate, kept)) {
                qCWarning(lcUninstallerEngine)
                    << "Refused to remove" << native << "which holds" << QDir::toNativeSeparators(kept);
                return Place::Protected;
            }
        }
        for (const QString &kept : qAsConst(keptWithContent)) {
            if (isSameOrAbove(candidate, kept) || isSameOrBelow(candidate, kept)) {
                qCWarning(lcUninstallerEngine)
                    << "Refused to remove" << native << "at, above or inside" << QDir::toNativeSeparators(kept);
                return Place::Protected;
            }
        }
        for (const QString &user : users) {
            if (isSameOrAbove(candidate, user)) {
                qCWarning(lcUninstallerEngine)
                    << "Refused to remove" << native << "at or above" << QDir::toNativeSeparators(user);
                return Place::Protected;
            }
            if (isSameOrBelow(candidate, user)) {
                if (!installFolder) {
                    qCWarning(lcUninstallerEngine)
                        << "Refused to remove" << native << "inside" << QDir::toNativeSeparators(user);
                    return Place::Protected;
                }
                place = Place::InUserFolder;
            }
        }
        if (isInOtherProfile(candidate, homeForms)) {
            qCWarning(lcUninstallerEngine) << "Refused to remove" << native << "in another user's profile";
            return Place::Protected;
        }
    }
    return place;
}

namespace {

// The walk's result, with what stayed named below the folder's path.
SafeRemoval::TreeOutcome outcomeOf(const TreeWalker::Result &result, const QString &folder)
{
    SafeRemoval::TreeOutcome outcome;
    outcome.complete = result.complete;
    outcome.leftCount = outcome.complete ? 0 : std::max<std::size_t>(result.leftCount, 1);
    for (const NativeString &left : result.left) {
        const QString below = fromNative(left);
        outcome.left.append(QDir::toNativeSeparators(below.isEmpty() ? folder : folder + QLatin1Char('/') + below));
    }
    if (!outcome.complete)
        qCWarning(lcUninstallerEngine) << outcome.leftCount << "entries of" << QDir::toNativeSeparators(folder)
                                       << "remain, among them" << outcome.left;
    return outcome;
}

SafeRemoval::TreeOutcome leftWhole(const QString &path)
{
    SafeRemoval::TreeOutcome outcome;
    outcome.left.append(QDir::toNativeSeparators(path));
    outcome.leftCount = 1;
    return outcome;
}

} // namespace

SafeRemoval::TreeOutcome SafeRemoval::removeTree(const QString &path, const TreeWalker::Options &options)
{
    TreeOutcome outcome;
    if (path.isEmpty()) {
        outcome.leftCount = 1;
        return outcome;
    }
    const QString clean = cleaned(path);
#ifdef Q_OS_WIN
    const QFileInfo info(clean);
    // A link (or on Windows a junction) given as the tree is removed itself and never entered.
    if (isLink(clean) || (!isFolder(clean) && info.exists())) {
        // By handle: removing a link by its path under wine removes an empty folder it leads to instead.
        outcome.complete = isLink(clean) ? WindowsTreeBackEnd::removeLink(toNative(clean)) == TreeBackEnd::Status::Done
                                         : QFile::remove(clean);
        return outcome.complete ? outcome : leftWhole(clean);
    }
    const std::unique_ptr<TreeBackEnd> backEnd = TreeBackEnd::forThisSystem();
    const TreeWalker::Result result = TreeWalker(*backEnd).remove(toNative(clean), options);
    if (!result.opened && !info.exists()) {
        outcome.complete = true;
        return outcome;
    }
    return outcomeOf(result, clean);
#else
    // The folder it lies in resolved once; from there on nothing is looked up by path again.
    const int slash = clean.lastIndexOf(QLatin1Char('/'));
    const QString name = clean.mid(slash + 1);
    if (!isAbsolute(clean) || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return leftWhole(clean);
    const QString parent = resolvedPath(slash == 0 ? QStringLiteral("/") : clean.left(slash));
    if (parent.isEmpty()) {
        outcome.complete = !QFileInfo::exists(clean) && !isLink(clean);
        return outcome.complete ? outcome : leftWhole(clean);
    }
    HeldFolder folder((parent == QLatin1String("/") ? parent : parent + QLatin1Char('/')) + name);
    switch (folder.state()) {
    case HeldFolder::State::Open:
        return outcomeOf(folder.removeTree(options), clean);
    case HeldFolder::State::Gone:
        outcome.complete = true;
        return outcome;
    case HeldFolder::State::NotAFolder:
        // A link or a file given as the tree is removed itself and never entered.
        outcome.complete = folder.removeInParent() != HeldFolder::Removal::Failed;
        return outcome.complete ? outcome : leftWhole(clean);
    case HeldFolder::State::Failed:
        break;
    }
    return leftWhole(clean);
#endif
}

#ifndef Q_OS_WIN
SafeRemoval::TreeOutcome SafeRemoval::removeTree(HeldFolder &folder, const TreeWalker::Options &options)
{
    if (!folder.isOpen())
        return leftWhole(folder.openedPath());
    QString path = folder.path();
    if (path.isEmpty())
        path = folder.openedPath();
    return outcomeOf(folder.removeTree(options), path);
}
#endif

bool SafeRemoval::removeTree(const QString &path)
{
    return removeTree(path, TreeWalker::Options()).complete;
}

} // namespace appinstaller
