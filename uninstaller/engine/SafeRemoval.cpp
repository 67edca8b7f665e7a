#include "SafeRemoval.h"

#include "EngineLogging.h"

#include "RegistryKey.h"
#include "Win32Api.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStringList>
#include <QVector>

#ifndef Q_OS_WIN
#include <fcntl.h>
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
    return result;
}

QStringList protectedFolders()
{
    QStringList folders{
        QDir::homePath(),
        QStandardPaths::writableLocation(QStandardPaths::HomeLocation),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation),
        QDir::tempPath(),
        QStandardPaths::writableLocation(QStandardPaths::TempLocation),
    };
#ifdef Q_OS_WIN
    for (const char *variable : {"SystemRoot", "windir", "ProgramFiles", "ProgramFiles(x86)", "ProgramW6432",
                                 "ProgramData", "ALLUSERSPROFILE", "PUBLIC"})
        folders.append(qEnvironmentVariable(variable));
    // The Users folder: the one holding this user's profile and the public profile.
    folders.append(QFileInfo(QDir::homePath()).absolutePath());
    const QString publicProfile = qEnvironmentVariable("PUBLIC");
    if (!publicProfile.isEmpty())
        folders.append(QFileInfo(cleaned(publicProfile)).absolutePath());
    folders.append(QStringLiteral("C:/Users/Public/Desktop"));
#else
    // The system's own folders, as the Windows and Program Files folders are on Windows.
    for (const char *folder : {"/bin", "/boot", "/dev", "/etc", "/home", "/lib", "/lib32", "/lib64", "/libx32",
                               "/media", "/mnt", "/opt", "/proc", "/root", "/run", "/sbin", "/srv", "/sys",
                               "/usr/bin", "/usr/lib", "/usr/local", "/usr/sbin", "/usr/share", "/var/lib"})
        folders.append(QLatin1String(folder));
    // Other products' registrations live there.
    folders.append(RegistryKey::registryRoot());
    folders.append(qEnvironmentVariable("CORVANE_PUBLIC_DESKTOP"));
#endif
    return folders;
}

// Removes files listed in one folder. Elsewhere than on Windows it goes through the folder's own handle, so that
// the kernel does not walk the whole path again for each of thousands of files.
class ListedFolder final
{
public:
    explicit ListedFolder(const QString &path)
#ifndef Q_OS_WIN
        : m_handle(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
#endif
    {
    }
    ~ListedFolder()
    {
#ifndef Q_OS_WIN
        if (m_handle >= 0)
            ::close(m_handle);
#endif
    }
    ListedFolder(const ListedFolder &) = delete;
    ListedFolder &operator=(const ListedFolder &) = delete;

    // filePath is an entry of this folder as its listing gave it.
    bool removeFile(const QString &filePath) const
    {
#ifndef Q_OS_WIN
        if (m_handle >= 0) {
            const QByteArray name = QFile::encodeName(filePath.mid(filePath.lastIndexOf(QLatin1Char('/')) + 1));
            return ::unlinkat(m_handle, name.constData(), 0) == 0;
        }
#endif
        return QFile::remove(filePath);
    }

private:
#ifndef Q_OS_WIN
    int m_handle = -1;
#endif
};

bool removeEntry(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<const WCHAR *>(native.utf16()));
    // Links are reparse points to GetFileAttributesW; only an entry it cannot read needs a second look.
    const bool unreadable = attributes == INVALID_FILE_ATTRIBUTES;
    if (unreadable && !QFileInfo(path).isSymLink())
        return !QFileInfo::exists(path);

    // A link is removed as an entry of its own; what it points at belongs to someone else.
    if (unreadable || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        if (QFile::remove(path) || QDir().rmdir(path))
            return true;
        qCWarning(lcUninstallerEngine) << "Could not remove link" << native;
        return false;
    }

    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        // Listed first: removing while iterating could skip entries.
        QStringList children;
        QVector<bool> plainEntries;
        QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            children.append(it.next());
            // The listing already tells files and links apart (no further look at the disk): removing one is
            // a single unlink, which never follows a link. Only folders get the full check above.
            const QFileInfo child = it.fileInfo();
            plainEntries.append(child.isSymLink() || child.isFile());
        }
        const ListedFolder folder(path);
        bool removedAll = true;
        for (int i = 0; i < children.size(); ++i) {
            if (plainEntries.at(i) && folder.removeFile(children.at(i)))
                continue;
            removedAll = removeEntry(children.at(i)) && removedAll;
        }
        if (!QDir().rmdir(path)) {
            qCWarning(lcUninstallerEngine) << "Could not remove folder" << native;
            return false;
        }
        return removedAll;
    }

    if (QFile::remove(path))
        return true;
    // Read-only files (Windows) need the write permission first.
    const QFile::Permissions permissions = QFile::permissions(path);
    if (!(permissions & QFile::WriteUser) && QFile::setPermissions(path, permissions | QFile::WriteUser)
        && QFile::remove(path))
        return true;
    qCWarning(lcUninstallerEngine) << "Could not remove file" << native;
    return false;
}

} // namespace

bool SafeRemoval::isPlainName(const QString &name)
{
    static const QRegularExpression forbidden(QStringLiteral("[/\\\\?*]"));
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !forbidden.match(name).hasMatch();
}

bool SafeRemoval::mayRemoveDirectory(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    // QDir("") is the working directory: never remove that.
    if (path.trimmed().isEmpty() || !isAbsolute(cleaned(path))) {
        qCWarning(lcUninstallerEngine) << "Refused to remove a folder given by an empty or relative path:" << native;
        return false;
    }
    // Resolved once: each form of the path is checked against all of them.
    const QStringList guarded = protectedFolders();
    QStringList guardedForms;
    for (const QString &folder : guarded)
        guardedForms.append(forms(folder));
    const QStringList candidates = forms(path);
    for (const QString &candidate : candidates) {
        if (isLexicalRoot(candidate) || isMountRoot(candidate)) {
            qCWarning(lcUninstallerEngine) << "Refused to remove the root of a volume:" << native;
            return false;
        }
        for (const QString &guardedForm : qAsConst(guardedForms)) {
            if (isSameOrAbove(candidate, guardedForm)) {
                qCWarning(lcUninstallerEngine) << "Refused to remove" << native << "which holds"
                                               << QDir::toNativeSeparators(guardedForm);
                return false;
            }
        }
    }
    return true;
}

bool SafeRemoval::removeTree(const QString &path)
{
    if (path.isEmpty())
        return false;
    return removeEntry(cleaned(path));
}

} // namespace appinstaller
