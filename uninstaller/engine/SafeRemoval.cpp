#include "SafeRemoval.h"

#include "EngineLog.h"
#include "TreeBackEnd.h"
#include "WindowsTreeBackEnd.h"

#include <win32/RegistryKey.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStringList>

#include <algorithm>
#include <memory>

#ifdef Q_OS_WIN
#include <win32/Win32Api.h>
#else
#include <sys/stat.h>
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
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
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

bool isMountRoot(const QString &clean)
{
#ifndef Q_OS_WIN
    // A folder on another device than its parent is where a file system is mounted; the mount list
    // leaves out pseudo file systems.
    struct stat self;
    struct stat parent;
    if (::stat(QFile::encodeName(clean).constData(), &self) == 0
        && ::stat(QFile::encodeName(clean + QStringLiteral("/..")).constData(), &parent) == 0
        && (self.st_dev != parent.st_dev || self.st_ino == parent.st_ino))
        return true;
#endif
    const auto volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &volume : volumes) {
        if (cleaned(volume.rootPath()).compare(clean, kPathCase) == 0)
            return true;
    }
    return false;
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

NativeString toNative(const QString &path)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path).toStdWString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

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

// Folders that may neither be removed nor lie inside what is removed (the folder or anything above it).
QStringList foldersKeptWhole()
{
    QStringList folders{
        QDir::homePath(),
        QStandardPaths::writableLocation(QStandardPaths::HomeLocation),
        QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation),
        QDir::tempPath(),
        QStandardPaths::writableLocation(QStandardPaths::TempLocation),
    };
#ifdef Q_OS_WIN
    // Program Files and ProgramData hold installations: their children may go, never they themselves.
    for (const char *variable : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "ProgramData", "ALLUSERSPROFILE",
                                 "LOCALAPPDATA", "APPDATA"})
        folders.append(qEnvironmentVariable(variable));
    folders.append(QFileInfo(QDir::homePath()).absolutePath());
#else
    // /dev holds the shared-memory file system (/dev/shm); its own mount points are refused as such.
    for (const char *folder :
         {"/dev", "/home", "/media", "/mnt", "/opt", "/root", "/srv", "/usr", "/usr/local", "/var"})
        folders.append(QLatin1String(folder));
#endif
    return folders;
}

// Folders of the system and of the user's own files: nothing at, above or below them is removed.
QStringList foldersKeptWithContent()
{
    QStringList folders{
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        QStandardPaths::writableLocation(QStandardPaths::MusicLocation),
        QStandardPaths::writableLocation(QStandardPaths::MoviesLocation),
        QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
    };
#ifdef Q_OS_WIN
    for (const char *variable : {"SystemRoot", "windir", "PUBLIC"})
        folders.append(qEnvironmentVariable(variable));
    const QString programData = qEnvironmentVariable("ProgramData");
    if (!programData.isEmpty())
        folders.append(programData + QStringLiteral("/Microsoft"));
    folders.append(QStringLiteral("C:/Users/Public"));
#else
    // The user's settings, and the system's own folders, as the Windows folder is on Windows.
    folders.append(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    for (const char *folder :
         {"/bin",       "/boot",      "/etc",         "/lib",      "/lib32",     "/lib64",       "/libx32",
          "/proc",      "/run",       "/sbin",        "/sys",      "/usr/bin",   "/usr/include", "/usr/lib",
          "/usr/lib32", "/usr/lib64", "/usr/libexec", "/usr/sbin", "/usr/share", "/var/lib"})
        folders.append(QLatin1String(folder));
    folders.append(qEnvironmentVariable("CORVANE_PUBLIC_DESKTOP"));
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
    return isAllowed(path, false);
}

bool SafeRemoval::mayRemoveInstallFolder(const QString &path)
{
    return isAllowed(path, true);
}

bool SafeRemoval::isAllowed(const QString &path, bool installFolder)
{
    const QString native = QDir::toNativeSeparators(path);
    // QDir("") is the working directory: never remove that.
    if (path.trimmed().isEmpty() || !isAbsolute(cleaned(path))) {
        qCWarning(lcUninstallerEngine) << "Refused to remove a folder given by an empty or relative path:" << native;
        return false;
    }
    // Resolved once: each form of the path is checked against all of them.
    const QStringList keptWhole = formsOf(foldersKeptWhole());
    QStringList keptWithContent = formsOf(foldersKeptWithContent());
    // The start-menu folders of other products: only a product's own start-menu folder is removed, by name.
    if (installFolder)
        keptWithContent += forms(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation));
    const QStringList homeForms = forms(QDir::homePath());
    const QStringList candidates = forms(path);
    for (const QString &candidate : candidates) {
        if (isLexicalRoot(candidate) || isMountRoot(candidate)) {
            qCWarning(lcUninstallerEngine) << "Refused to remove the root of a volume:" << native;
            return false;
        }
        for (const QString &kept : keptWhole) {
            if (isSameOrAbove(candidate, kept)) {
                qCWarning(lcUninstallerEngine)
                    << "Refused to remove" << native << "which holds" << QDir::toNativeSeparators(kept);
                return false;
            }
        }
        for (const QString &kept : qAsConst(keptWithContent)) {
            if (isSameOrAbove(candidate, kept) || isSameOrBelow(candidate, kept)) {
                qCWarning(lcUninstallerEngine)
                    << "Refused to remove" << native << "at, above or inside" << QDir::toNativeSeparators(kept);
                return false;
            }
        }
        if (isInOtherProfile(candidate, homeForms)) {
            qCWarning(lcUninstallerEngine) << "Refused to remove" << native << "in another user's profile";
            return false;
        }
    }
    return true;
}

SafeRemoval::TreeOutcome SafeRemoval::removeTree(const QString &path, const TreeWalker::Options &options)
{
    TreeOutcome outcome;
    if (path.isEmpty()) {
        outcome.leftCount = 1;
        return outcome;
    }
    const QString clean = cleaned(path);
    const QFileInfo info(clean);
    // A link (or on Windows a junction) given as the tree is removed itself and never entered.
    if (isLink(clean) || (!isFolder(clean) && info.exists())) {
#ifdef Q_OS_WIN
        // By handle: removing a link by its path under wine removes an empty folder it leads to instead.
        outcome.complete = isLink(clean) ? WindowsTreeBackEnd::removeLink(toNative(clean)) == TreeBackEnd::Status::Done
                                         : QFile::remove(clean);
#else
        outcome.complete = QFile::remove(clean) || QDir().rmdir(clean);
#endif
        if (!outcome.complete) {
            outcome.left.append(QDir::toNativeSeparators(clean));
            outcome.leftCount = 1;
        }
        return outcome;
    }
    const std::unique_ptr<TreeBackEnd> backEnd = TreeBackEnd::forThisSystem();
    const TreeWalker::Result result = TreeWalker(*backEnd).remove(toNative(clean), options);
    outcome.complete = result.complete || (!result.opened && !info.exists());
    outcome.leftCount = outcome.complete ? 0 : std::max<std::size_t>(result.leftCount, 1);
    for (const NativeString &left : result.left) {
        const QString below = fromNative(left);
        outcome.left.append(QDir::toNativeSeparators(below.isEmpty() ? clean : clean + QLatin1Char('/') + below));
    }
    if (!outcome.complete)
        qCWarning(lcUninstallerEngine) << outcome.leftCount << "entries of" << QDir::toNativeSeparators(clean)
                                       << "remain, among them" << outcome.left;
    return outcome;
}

bool SafeRemoval::removeTree(const QString &path)
{
    return removeTree(path, TreeWalker::Options()).complete;
}

} // namespace appinstaller
