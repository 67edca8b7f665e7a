// The removal guard's decisions on real system folders (decisions only, nothing is removed there), and the
// link-safe tree removal inside a temporary folder. Links are the system's own: symbolic links, and on Windows
// junctions too (QFile::link makes a .lnk shortcut there, which is a file).
#include "SafeRemoval.h"

#ifndef Q_OS_WIN
#include "TestSandbox.h"
#endif

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#ifdef Q_OS_WIN
#include "MountPointData.h"

#include <windows.h>
#include <winioctl.h>

#include <cstring>
#endif

#include <optional>

#ifndef Q_OS_WIN
#include <pwd.h>
#include <unistd.h>
#endif

using appinstaller::SafeRemoval;

namespace {
bool writeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

enum class LinkKind { Symbolic, Junction };

#ifdef Q_OS_WIN
std::wstring native(const QString &path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path)).toStdWString();
}

// Links this test made, removed before their temporary folder is: wine's Qt takes a Unix link to a folder for
// the folder itself and would empty its target.
QStringList &madeLinks()
{
    static QStringList links;
    return links;
}

bool isReparsePoint(const QString &path)
{
    const DWORD attributes = GetFileAttributesW(native(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool underWine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

bool makeJunction(const QString &target, const QString &link)
{
    if (!CreateDirectoryW(native(link).c_str(), nullptr))
        return false;
    const HANDLE handle = CreateFileW(native(link).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const std::wstring print = native(target);
    const std::wstring substitute = L"\\??\\" + print;
    alignas(8) unsigned char buffer[MAXIMUM_REPARSE_DATA_BUFFER_SIZE] = {};
    auto *data = reinterpret_cast<appinstaller::MountPointData *>(buffer);
    const WORD substituteBytes = WORD(substitute.size() * sizeof(WCHAR));
    const WORD printBytes = WORD(print.size() * sizeof(WCHAR));
    data->tag = IO_REPARSE_TAG_MOUNT_POINT;
    data->substituteLength = substituteBytes;
    data->printOffset = WORD(substituteBytes + sizeof(WCHAR));
    data->printLength = printBytes;
    data->dataLength = WORD(4 * sizeof(WORD) + substituteBytes + printBytes + 2 * sizeof(WCHAR));
    std::memcpy(data->path, substitute.c_str(), substituteBytes);
    std::memcpy(reinterpret_cast<unsigned char *>(data->path) + data->printOffset, print.c_str(), printBytes);
    DWORD returned = 0;
    const BOOL made =
        DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer, 8 + data->dataLength, nullptr, 0, &returned, nullptr);
    CloseHandle(handle);
    if (!made)
        RemoveDirectoryW(native(link).c_str());
    return made;
}

bool runUnix(const std::wstring &script, const std::wstring &first, const std::wstring &second, const QString &mark);

// The Unix path wine gives a Windows path; empty outside wine.
std::wstring unixPath(const QString &path)
{
    using UnixName = char *(CDECL *)(const WCHAR *);
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char *name = unixName ? unixName(native(path).c_str()) : nullptr;
    const std::wstring result = name ? QString::fromLocal8Bit(name).toStdWString() : std::wstring();
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// wine's CreateSymbolicLinkW reports success and makes nothing; a Unix link, which wine shows as a symbolic link
// (a reparse point that the system resolves) when it leads to a folder, stands in for one. Links to files and
// dangling links show as plain files or as nothing there.
bool makeUnixLink(const QString &target, const QString &link)
{
    const std::wstring unixTarget = unixPath(target);
    const std::wstring unixLink = unixPath(link);
    if (unixTarget.empty() || unixLink.empty())
        return false;
    madeLinks().append(link);
    return runUnix(L"ln -s -- \\\"$0\\\" \\\"$1\\\"", unixTarget, unixLink, link) && isReparsePoint(link);
}

// Runs a Unix shell command with $0 and $1 and waits for it: the Unix program runs beside wine and its process
// handle does not wait for it, so it leaves a mark beside mark.
bool runUnix(const std::wstring &script, const std::wstring &first, const std::wstring &second, const QString &mark)
{
    const QString made = mark + QStringLiteral(".done");
    bool started = false;
    {
        std::wstring command = L"Z:\\bin\\sh -c \"" + script + L"; touch \\\"$2\\\"\" \"" + first + L"\" \"" + second
                               + L"\" \"" + unixPath(made) + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        started =
            CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
        if (started) {
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    }
    QElapsedTimer waited;
    waited.start();
    while (started && GetFileAttributesW(native(made).c_str()) == INVALID_FILE_ATTRIBUTES && waited.elapsed() < 10000)
        QThread::msleep(20);
    const bool done = DeleteFileW(native(made).c_str());
    return started && done;
}

bool isFolder(const QString &path)
{
    const DWORD attributes = GetFileAttributesW(native(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
#endif

// A link at link to target (a folder, a file, or nothing); false when this system cannot make that kind here.
bool makeLink(const QString &target, const QString &link, LinkKind kind = LinkKind::Symbolic)
{
#ifdef Q_OS_WIN
    madeLinks().append(link);
    if (kind == LinkKind::Junction)
        return makeJunction(target, link);
    const DWORD flags =
        (isFolder(target) ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if (CreateSymbolicLinkW(native(link).c_str(), native(target).c_str(), flags) && isReparsePoint(link))
        return true;
    return underWine() && makeUnixLink(target, link);
#else
    return kind == LinkKind::Symbolic && QFile::link(target, link);
#endif
}

// wine opens a Unix link's target even when asked for the link itself, so the walk refuses to delete through
// that handle and reports the link as left; Windows and Linux remove it.
bool linksStayReported()
{
#ifdef Q_OS_WIN
    return underWine();
#else
    return false;
#endif
}
// Declared after a test's temporary folder, so that it goes first: removes the links made since, never their
// targets.
class LinksRemovedFirst final
{
public:
    ~LinksRemovedFirst()
    {
#ifdef Q_OS_WIN
        for (const QString &link : qAsConst(madeLinks())) {
            // wine deletes what a Unix link leads to through any handle of it: only the Unix side removes the link.
            if (underWine())
                runUnix(L"rm -f -- \\\"$0\\\"", unixPath(link), std::wstring(), link);
            // A link to a folder is removed as a folder, one to a file as a file; neither touches the target.
            else if (!RemoveDirectoryW(native(link).c_str()))
                DeleteFileW(native(link).c_str());
        }
        madeLinks().clear();
#endif
    }
};

// A folder made on its own, its parent already there (under wine the desktop is a Unix link, through which Qt's
// file information sees nothing).
bool makeFolder(const QString &path)
{
#ifdef Q_OS_WIN
    return CreateDirectoryW(native(path).c_str(), nullptr) || isFolder(path);
#else
    return QDir().mkpath(path);
#endif
}
} // namespace

Q_DECLARE_METATYPE(LinkKind)
Q_DECLARE_METATYPE(SafeRemoval::Place)

class tst_SafeRemoval final : public QObject
{
    Q_OBJECT

private slots:
    void systemFoldersAreRefused_data();
    void systemFoldersAreRefused();
    void installFoldersAllowed_data();
    void installFoldersAllowed();
#ifndef Q_OS_WIN
    void guardDoesNotDependOnHome_data();
    void guardDoesNotDependOnHome();
#endif
    void userFoldersHoldOnlyProvenInstallations_data();
    void userFoldersHoldOnlyProvenInstallations();
    void productFolderIsAllowed();
    void linkToHomeIsRefused();
    void linksToProtectedFolders_data();
    void linksToProtectedFolders();
    void shortcutFileIsRemovedAsAFile();
    void plainNames_data();
    void plainNames();
    void treeRemovalNeverFollowsLinks();
    void treeRemovalInSmallBatches_data();
    void treeRemovalInSmallBatches();
    void linkGivenAsTheTreeIsRemovedAlone();
    void linkPutAboveTheTreeIsNotFollowed();
};

void tst_SafeRemoval::systemFoldersAreRefused_data()
{
    QTest::addColumn<QString>("path");
    const QString home = QDir::homePath();
    QTest::newRow("empty") << QString();
    QTest::newRow("blank") << QStringLiteral("  ");
    QTest::newRow("working directory") << QStringLiteral(".");
    QTest::newRow("relative") << QStringLiteral("relative/dir");
#ifdef Q_OS_WIN
    QTest::newRow("drive root") << QStringLiteral("C:\\");
    QTest::newRow("drive root, forward") << QStringLiteral("D:/");
    QTest::newRow("drive relative") << QStringLiteral("C:Program Files");
    QTest::newRow("root of current drive") << QStringLiteral("\\Windows");
    QTest::newRow("share root") << QStringLiteral("\\\\server\\share\\");
    QTest::newRow("program files") << QStringLiteral("C:\\Program Files\\");
    QTest::newRow("program files x86") << qEnvironmentVariable("ProgramFiles(x86)");
    QTest::newRow("windows") << qEnvironmentVariable("SystemRoot");
    QTest::newRow("program data") << qEnvironmentVariable("ProgramData");
    QTest::newRow("users") << QFileInfo(home).absolutePath();
#else
    QTest::newRow("root") << QStringLiteral("/");
    QTest::newRow("root, doubled") << QStringLiteral("//");
    QTest::newRow("root through dot dot") << QStringLiteral("/usr/..");
    QTest::newRow("windows drive is relative here") << QStringLiteral("C:\\");
    QTest::newRow("mount point") << QStringLiteral("/proc");
    QTest::newRow("system programs") << QStringLiteral("/usr");
    QTest::newRow("system settings") << QStringLiteral("/etc/");
    QTest::newRow("system state") << QStringLiteral("/var");
    QTest::newRow("libraries") << QStringLiteral("/usr/lib");
    QTest::newRow("other homes") << QStringLiteral("/home");
    QTest::newRow("below system settings") << QStringLiteral("/etc/ssh");
    QTest::newRow("below libraries") << QStringLiteral("/usr/lib/x86_64-linux-gnu");
    QTest::newRow("below libraries, deeper") << QStringLiteral("/usr/lib/x86_64-linux-gnu/qt5/plugins");
    QTest::newRow("below system data") << QStringLiteral("/usr/share/doc");
    QTest::newRow("below kernel files") << QStringLiteral("/proc/self");
    QTest::newRow("another user's home") << QStringLiteral("/home/someone-else");
    QTest::newRow("inside another user's home") << QStringLiteral("/home/someone-else/Apps/Corvane");
    QTest::newRow("another user's home, above the root") << QStringLiteral("/../home/someone-else");
    // The system's folders are refused at, above and below, whatever lies there.
    QTest::newRow("logs") << QStringLiteral("/var/log");
    QTest::newRow("temporary files kept across restarts") << QStringLiteral("/var/tmp");
    QTest::newRow("mail") << QStringLiteral("/var/mail");
    QTest::newRow("below system state") << QStringLiteral("/var/opt/Corvane");
    QTest::newRow("local programs") << QStringLiteral("/usr/local/bin");
    QTest::newRow("local libraries") << QStringLiteral("/usr/local/lib");
    QTest::newRow("below local") << QStringLiteral("/usr/local/Corvane");
    QTest::newRow("sources") << QStringLiteral("/usr/src");
    QTest::newRow("served data") << QStringLiteral("/srv");
    QTest::newRow("below served data") << QStringLiteral("/srv/www/Corvane");
    QTest::newRow("administrator's keys") << QStringLiteral("/root/.ssh");
    QTest::newRow("lost and found") << QStringLiteral("/opt/lost+found");
    QTest::newRow("below lost and found") << QStringLiteral("/opt/lost+found/#1234/Corvane");
#endif
#ifndef Q_OS_WIN
    // The user's settings folder; on Windows the application data folders hold other products' folders, which may go.
    QTest::newRow("below settings") << home + QStringLiteral("/.config/Corvane");
#endif
    QTest::newRow("below pictures") << QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                                           + QStringLiteral("/Corvane");
    QTest::newRow("below desktop") << QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
                                          + QStringLiteral("/Corvane");
    QTest::newRow("below documents") << QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                            + QStringLiteral("/x/y");
    QTest::newRow("home") << home;
    QTest::newRow("home, trailing separator") << home + QLatin1Char('/');
    QTest::newRow("above home") << QFileInfo(home).absolutePath();
    QTest::newRow("home through dot dot") << home + QStringLiteral("/Desktop/..");
    QTest::newRow("desktop") << QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QTest::newRow("documents") << QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QTest::newRow("programs") << QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    QTest::newRow("above programs")
        << QFileInfo(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation)).absolutePath();
    QTest::newRow("temp") << QDir::tempPath();
    QTest::newRow("temp, native") << QDir::toNativeSeparators(QDir::tempPath());
}

void tst_SafeRemoval::systemFoldersAreRefused()
{
    QFETCH(QString, path);
    QVERIFY(!SafeRemoval::mayRemoveDirectory(path));
    QVERIFY(!SafeRemoval::mayRemoveInstallFolder(path));
}

void tst_SafeRemoval::installFoldersAllowed_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("installFolder"); // allowed as an installation folder too
#ifdef Q_OS_WIN
    QTest::newRow("program files child") << QStringLiteral("C:\\Program Files\\Corvane") << true;
#else
    QTest::newRow("opt child") << QStringLiteral("/opt/Corvane") << true;
    QTest::newRow("opt grandchild") << QStringLiteral("/opt/Vendor/Corvane") << true;
#endif
    QTest::newRow("inside home") << QDir::homePath() + QStringLiteral("/Apps/Corvane") << true;
    // A product's own start-menu folder is removed by name; an installation never lies there.
    QTest::newRow("start-menu folder") << QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation)
                                              + QStringLiteral("/Corvane")
                                       << false;
}

// Decisions only: nothing is removed.
void tst_SafeRemoval::installFoldersAllowed()
{
    QFETCH(QString, path);
    QFETCH(bool, installFolder);
    QVERIFY(SafeRemoval::mayRemoveDirectory(path));
    QCOMPARE(SafeRemoval::mayRemoveInstallFolder(path), installFolder);
}

#ifndef Q_OS_WIN
void tst_SafeRemoval::guardDoesNotDependOnHome_data()
{
    QTest::addColumn<QByteArray>("home"); // "unset" for none at all
    QTest::addColumn<QString>("below"); // below the account's home ("" the home itself)
    QTest::addColumn<bool>("installFolder"); // allowed as an installation folder
    for (const QByteArray &home : {QByteArray("unset"), QByteArray(), QByteArray("/")}) {
        const QByteArray name = home == "unset" ? QByteArray("HOME unset") : "HOME '" + home + "'";
        QTest::newRow(QByteArray(name + ", the account's home").constData()) << home << QString() << false;
        QTest::newRow(QByteArray(name + ", its documents").constData())
            << home << QStringLiteral("/Documents") << false;
        QTest::newRow(QByteArray(name + ", its keys").constData()) << home << QStringLiteral("/.ssh") << false;
        QTest::newRow(QByteArray(name + ", its settings").constData())
            << home << QStringLiteral("/.config/Corvane") << false;
        QTest::newRow(QByteArray(name + ", its start menu").constData())
            << home << QStringLiteral("/.local/share/applications") << false;
        QTest::newRow(QByteArray(name + ", another user's home").constData())
            << home << QStringLiteral("/../../home/someone-else") << false;
        // Just inside: the account's own folders still hold installations.
        QTest::newRow(QByteArray(name + ", an installation in it").constData())
            << home << QStringLiteral("/Apps/Corvane") << true;
    }
}

// Decisions only: nothing is removed. The home comes from the account database as well as from HOME.
void tst_SafeRemoval::guardDoesNotDependOnHome()
{
    QFETCH(QByteArray, home);
    QFETCH(QString, below);
    QFETCH(bool, installFolder);
    const struct passwd *account = ::getpwuid(::getuid());
    QVERIFY(account && account->pw_dir && account->pw_dir[0] == '/');
    const QString accountHome = QDir::cleanPath(QFile::decodeName(account->pw_dir));
    if (accountHome == QLatin1String("/"))
        QSKIP("this account has the root folder as its home");
    const QByteArray saved = qgetenv("HOME");
    const bool wasSet = qEnvironmentVariableIsSet("HOME");
    const auto restore = qScopeGuard([&] {
        if (wasSet)
            qputenv("HOME", saved);
        else
            qunsetenv("HOME");
    });
    if (home == "unset")
        qunsetenv("HOME");
    else
        qputenv("HOME", home);
    const QString path = QDir::cleanPath(accountHome + below);
    QCOMPARE(SafeRemoval::mayRemoveInstallFolder(path), installFolder);
    if (!installFolder)
        QVERIFY(!SafeRemoval::mayRemoveDirectory(path));
}
#endif

void tst_SafeRemoval::userFoldersHoldOnlyProvenInstallations_data()
{
    QTest::addColumn<QString>("below"); // below the documents folder ("" the folder itself)
    QTest::addColumn<SafeRemoval::Place>("place");
    QTest::newRow("documents") << QString() << SafeRemoval::Place::Protected;
    QTest::newRow("above documents") << QStringLiteral("/..") << SafeRemoval::Place::Protected;
    QTest::newRow("in documents") << QStringLiteral("/Corvane") << SafeRemoval::Place::InUserFolder;
    QTest::newRow("deeper in documents") << QStringLiteral("/Tools/Corvane") << SafeRemoval::Place::InUserFolder;
}

// Decisions only: below the user's own folders an installation may go once its own content proves it (the
// worker's check), a folder taken from other data never.
void tst_SafeRemoval::userFoldersHoldOnlyProvenInstallations()
{
    QFETCH(QString, below);
    QFETCH(SafeRemoval::Place, place);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = QDir::cleanPath(documents + below);
    QCOMPARE(SafeRemoval::installFolderPlace(path), place);
    QVERIFY(!SafeRemoval::mayRemoveInstallFolder(path));
    QVERIFY(!SafeRemoval::mayRemoveDirectory(path));
}

void tst_SafeRemoval::productFolderIsAllowed()
{
    QTemporaryDir dir;
    const LinksRemovedFirst links;
    QVERIFY(dir.isValid());
    const QString product = dir.filePath(QStringLiteral("Corvane"));
    QVERIFY(SafeRemoval::mayRemoveDirectory(product));
    QVERIFY(QDir().mkpath(product));
    QVERIFY(SafeRemoval::mayRemoveDirectory(QDir::toNativeSeparators(product) + QDir::separator()));
}

void tst_SafeRemoval::linkToHomeIsRefused()
{
    QTemporaryDir dir;
    const LinksRemovedFirst links;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("looks-like-a-product"));
    if (!makeLink(QDir::homePath(), link))
        QSKIP("symbolic links cannot be made here");
    // Decision only: the real home is never handed to a removal.
    QVERIFY(!SafeRemoval::mayRemoveDirectory(link));
#ifdef Q_OS_WIN
    // Windows takes ".." before any link: this is the temporary folder that holds the link.
    QVERIFY(SafeRemoval::mayRemoveDirectory(link + QStringLiteral("/..")));
#else
    // Here ".." is the parent of the link's target: the folder above the home.
    QVERIFY(!SafeRemoval::mayRemoveDirectory(link + QStringLiteral("/..")));
#endif
}

void tst_SafeRemoval::linksToProtectedFolders_data()
{
    QTest::addColumn<LinkKind>("kind");
    QTest::addColumn<QString>("target"); // below the home folder ("" the home itself)
    QTest::addColumn<QString>("below"); // the path handed to the guard below the link
    QTest::addColumn<bool>("allowed");
    QList<QPair<const char *, LinkKind>> kinds{{"link", LinkKind::Symbolic}};
#ifdef Q_OS_WIN
    kinds.append({"junction", LinkKind::Junction});
#endif
    for (const auto &kind : kinds) {
        const QByteArray name(kind.first);
        QTest::newRow(QByteArray(name + " to the home").constData()) << kind.second << QString() << QString() << false;
        QTest::newRow(QByteArray(name + " to the desktop").constData())
            << kind.second << QStringLiteral("Desktop") << QString() << false;
        QTest::newRow(QByteArray(name + " to a folder in the desktop").constData())
            << kind.second << QStringLiteral("Desktop/Corvane") << QString() << false;
        // Just inside what is protected: a folder in the home may go, through a link too.
        QTest::newRow(QByteArray(name + " to a folder in the home").constData())
            << kind.second << QStringLiteral("Apps/Corvane") << QString() << true;
        QTest::newRow(QByteArray(name + " to the home, then its desktop").constData())
            << kind.second << QString() << QStringLiteral("/Desktop") << false;
        QTest::newRow(QByteArray(name + " to the home, then a folder in it").constData())
            << kind.second << QString() << QStringLiteral("/Apps/Corvane") << true;
    }
}

// Decisions only, in a sandboxed home where the system lets one be set; nothing is removed.
void tst_SafeRemoval::linksToProtectedFolders()
{
    QFETCH(LinkKind, kind);
    QFETCH(QString, target);
    QFETCH(QString, below);
    QFETCH(bool, allowed);
#ifndef Q_OS_WIN
    TestSandbox sandbox;
    QVERIFY(sandbox.isReady());
#endif
    const QString home = QDir::homePath();
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QVERIFY(makeFolder(desktop + QStringLiteral("/Corvane")));
    QVERIFY(makeFolder(home + QStringLiteral("/Apps")) && makeFolder(home + QStringLiteral("/Apps/Corvane")));
    QString targetPath = home;
    if (target.startsWith(QLatin1String("Desktop")))
        targetPath = desktop + target.mid(7);
    else if (!target.isEmpty())
        targetPath = home + QLatin1Char('/') + target;
    QTemporaryDir dir;
    const LinksRemovedFirst links;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("product"));
    if (!makeLink(targetPath, link, kind))
        QSKIP("links of this kind cannot be made here");
    QVERIFY(SafeRemoval::isLink(link));
    QCOMPARE(SafeRemoval::mayRemoveDirectory(link + below), allowed);
    QCOMPARE(SafeRemoval::mayRemoveInstallFolder(QDir::toNativeSeparators(link + below)), allowed);
    QDir(home + QStringLiteral("/Apps")).removeRecursively();
    QDir(desktop + QStringLiteral("/Corvane")).removeRecursively();
}

// A .lnk shortcut is a file: removed as one, its target untouched.
void tst_SafeRemoval::shortcutFileIsRemovedAsAFile()
{
    QTemporaryDir dir;
    const LinksRemovedFirst links;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("target"));
    QVERIFY(writeFile(target + QStringLiteral("/canary.txt")));
    const QString shortcut = dir.filePath(QStringLiteral("Corvane.lnk"));
#ifdef Q_OS_WIN
    QVERIFY(QFile::link(target, shortcut));
#else
    QVERIFY(writeFile(shortcut));
#endif
    QVERIFY(!SafeRemoval::isLink(shortcut));
    QVERIFY(SafeRemoval::removeTree(shortcut));
    QVERIFY(!QFileInfo::exists(shortcut));
    QVERIFY(QFile::exists(target + QStringLiteral("/canary.txt")));
}

void tst_SafeRemoval::plainNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("product") << QStringLiteral("Corvane") << true;
    QTest::newRow("with spaces and dots") << QStringLiteral("Corvane Tool 3.1") << true;
    QTest::newRow("chinese") << QStringLiteral("设备配置") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("dot") << QStringLiteral(".") << false;
    QTest::newRow("dot dot") << QStringLiteral("..") << false;
    QTest::newRow("climbing") << QStringLiteral("../x") << false;
    QTest::newRow("slash") << QStringLiteral("a/b") << false;
    QTest::newRow("backslash") << QStringLiteral("a\\b") << false;
    QTest::newRow("lost in the code page") << QStringLiteral("??") << false;
    QTest::newRow("wildcard") << QStringLiteral("*") << false;
}

void tst_SafeRemoval::plainNames()
{
    QFETCH(QString, name);
    QTEST(SafeRemoval::isPlainName(name), "plain");
}

void tst_SafeRemoval::treeRemovalNeverFollowsLinks()
{
    QTemporaryDir dir;
    const LinksRemovedFirst links;
    QVERIFY(dir.isValid());
    const QString tree = dir.filePath(QStringLiteral("tree"));
    const QString outside = dir.filePath(QStringLiteral("outside"));
    QVERIFY(writeFile(outside + QStringLiteral("/canary.txt")));
    QVERIFY(writeFile(outside + QStringLiteral("/sub/canary.txt")));
    QVERIFY(writeFile(tree + QStringLiteral("/file.txt")));
    QVERIFY(writeFile(tree + QStringLiteral("/.hidden")));
    QVERIFY(writeFile(tree + QStringLiteral("/a/b/c/deep.txt")));
    QVERIFY(QDir().mkpath(tree + QStringLiteral("/empty")));
    QFile readOnly(tree + QStringLiteral("/a/read-only.txt"));
    QVERIFY(writeFile(readOnly.fileName()));
    QVERIFY(readOnly.setPermissions(QFile::ReadOwner));
    if (!makeLink(outside, tree + QStringLiteral("/a/folder-link")))
        QSKIP("symbolic links cannot be made here");
    // Under wine only a link to a folder shows as one (see makeUnixLink); the others go in as what wine shows.
    QVERIFY(makeLink(outside + QStringLiteral("/canary.txt"), tree + QStringLiteral("/file-link"))
            || linksStayReported());
    QVERIFY(makeLink(dir.filePath(QStringLiteral("nowhere")), tree + QStringLiteral("/dangling"))
            || linksStayReported());
#ifdef Q_OS_WIN
    const bool junction = makeLink(outside, tree + QStringLiteral("/junction"), LinkKind::Junction);
    qInfo("junction in the tree: %s", junction ? "made" : "cannot be made here");
#endif

    const SafeRemoval::TreeOutcome outcome = SafeRemoval::removeTree(tree, appinstaller::TreeWalker::Options());

    QVERIFY(QFile::exists(outside + QStringLiteral("/canary.txt")));
    QVERIFY(QFile::exists(outside + QStringLiteral("/sub/canary.txt")));
    if (linksStayReported()) {
        // Only the links stay, a link to a file among them although wine shows it as a plain file.
        const QStringList links{QStringLiteral("folder-link"), QStringLiteral("file-link"), QStringLiteral("dangling")};
        for (const QString &left : outcome.left)
            QVERIFY2(links.contains(QFileInfo(QDir::fromNativeSeparators(left)).fileName()), qPrintable(left));
        QVERIFY(!QFileInfo::exists(tree + QStringLiteral("/a/b"))
                && !QFileInfo::exists(tree + QStringLiteral("/file.txt")));
        return;
    }
    QVERIFY(outcome.complete);
    QVERIFY(!QFileInfo::exists(tree));
    QVERIFY(!SafeRemoval::isLink(tree + QStringLiteral("/dangling")));
}

void tst_SafeRemoval::treeRemovalInSmallBatches_data()
{
    QTest::addColumn<int>("batch");
    QTest::addColumn<int>("maxOpenFolders");
    QTest::addColumn<bool>("addWhileWalking");
    QTest::newRow("one entry at a time") << 1 << 64 << false;
    QTest::newRow("small batches, two folders open") << 3 << 2 << false;
#ifndef Q_OS_WIN
    // Windows deletes a folder by its handle, and does not list it again.
    QTest::newRow("entries added while the walk goes on") << 5 << 2 << true;
#endif
}

// Folders listed a few entries at a time and closed and opened again on the way back up: every entry is still
// found, and entries added behind the listing are found by listing the folder again.
void tst_SafeRemoval::treeRemovalInSmallBatches()
{
    QFETCH(int, batch);
    QFETCH(int, maxOpenFolders);
    QFETCH(bool, addWhileWalking);
    QTemporaryDir dir;
    const LinksRemovedFirst links;
    QVERIFY(dir.isValid());
    const QString tree = dir.filePath(QStringLiteral("tree"));
    QString level = tree;
    for (int depth = 0; depth < 6; ++depth) {
        for (int i = 0; i < 20; ++i)
            QVERIFY(writeFile(level + QStringLiteral("/file%1").arg(i)));
        level += QStringLiteral("/sub");
    }
    appinstaller::TreeWalker::Options options;
    options.batch = std::size_t(batch);
    options.maxOpenFolders = std::size_t(maxOpenFolders);
    int added = 0;
    if (addWhileWalking) {
        options.beforeEnter = [&](const appinstaller::NativeString &) {
            if (added < 10)
                QVERIFY(writeFile(tree + QStringLiteral("/added%1").arg(added++)));
        };
    }
    const SafeRemoval::TreeOutcome outcome = SafeRemoval::removeTree(tree, options);
    QVERIFY2(outcome.complete, qPrintable(outcome.left.join(QStringLiteral(", "))));
    QVERIFY(!QFileInfo::exists(tree));
    if (addWhileWalking)
        QVERIFY(added > 0);
}

void tst_SafeRemoval::linkGivenAsTheTreeIsRemovedAlone()
{
    QTemporaryDir dir;
    const LinksRemovedFirst links;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("target"));
    QVERIFY(writeFile(target + QStringLiteral("/canary.txt")));
    const QString link = dir.filePath(QStringLiteral("product"));
    if (!makeLink(target, link))
        QSKIP("symbolic links cannot be made here");

    // Just below what a link's removal may touch: an empty folder it leads to stays too.
    const QString empty = dir.filePath(QStringLiteral("empty"));
    QVERIFY(QDir().mkpath(empty));
    const QString emptyLink = dir.filePath(QStringLiteral("to-empty"));
    QVERIFY(makeLink(empty, emptyLink));
    SafeRemoval::removeTree(emptyLink);
    QVERIFY(QFileInfo(empty).isDir());

    const SafeRemoval::TreeOutcome outcome = SafeRemoval::removeTree(link, appinstaller::TreeWalker::Options());
    QVERIFY(QFile::exists(target + QStringLiteral("/canary.txt")));
    if (linksStayReported()) {
        QCOMPARE(outcome.complete, !SafeRemoval::isLink(link));
        QCOMPARE(outcome.left, outcome.complete ? QStringList() : QStringList{QDir::toNativeSeparators(link)});
    } else {
        QVERIFY(outcome.complete);
        QVERIFY(!SafeRemoval::isLink(link));
    }
    QVERIFY(!SafeRemoval::removeTree(QString()));
}

// On Windows the install folder is checked by its path and then opened by it: a link put on the way in between
// (the folder above moved away and a link to the user's documents, which hold a folder of the same name, put in
// its place) must not be followed, so the walk starts only when the system's own path for the opened folder is
// the path given. Elsewhere the guard holds the install folder open from the check on, and a tree given by path
// is removed from its folder as that resolves (tst_hostileremoval's exchange rows).
void tst_SafeRemoval::linkPutAboveTheTreeIsNotFollowed()
{
#ifndef Q_OS_WIN
    QSKIP("only a Windows tree given by path is opened by that path");
#endif
    QTemporaryDir dir;
    const LinksRemovedFirst links;
    QVERIFY(dir.isValid());
    const QString opt = dir.filePath(QStringLiteral("opt"));
    const QString documents = dir.filePath(QStringLiteral("documents"));
    QVERIFY(writeFile(opt + QStringLiteral("/Corvane/file.txt")));
    QVERIFY(writeFile(documents + QStringLiteral("/Corvane/letter.txt")));
    QVERIFY(writeFile(documents + QStringLiteral("/Corvane/drafts/note.txt")));
    QVERIFY(QDir(dir.path()).rename(QStringLiteral("opt"), QStringLiteral("opt-moved")));
    if (!makeLink(documents, opt))
        QSKIP("symbolic links cannot be made here");

    SafeRemoval::removeTree(opt + QStringLiteral("/Corvane"), appinstaller::TreeWalker::Options());
    QVERIFY(QFile::exists(documents + QStringLiteral("/Corvane/letter.txt")));
    QVERIFY(QFile::exists(documents + QStringLiteral("/Corvane/drafts/note.txt")));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("opt-moved/Corvane/file.txt"))));
}

QTEST_GUILESS_MAIN(tst_SafeRemoval)
#include "tst_saferemoval.moc"
