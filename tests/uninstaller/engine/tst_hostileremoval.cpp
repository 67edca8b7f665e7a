// The removal against hostile installations, one sandbox per case: swapped folders, mount points, files and
// links as the install location, folders of the user and of other products, very deep trees, files, shortcuts and
// keys that cannot go, descriptions that are FIFOs, links to /dev/zero or a gigabyte, a folder that is gone, a host
// that ended or starts during the question. In every case no file outside the installation is lost, and the
// start-up's decision, the outcome, the exit code and the completed page tell what happened.
#include "InstallProcessMgr.h"

#include "AppConfig.h"
#include "StartUpCheck.h"
#include "StartUpNotice.h"
#include "UnInstallCompletedPage.h"
#include "ProductFixture.h"
#include "TestFiles.h"
#include "TestSandbox.h"
#include "TestTree.h"

#include <win32/RegistryKey.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QTextCodec>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include <cstdlib>

#include <fcntl.h>
#include <sys/mount.h>
#include <pwd.h>
#include <stdio.h>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using appinstaller::InstallProcessMgr;
using appinstaller::NativeString;
using appinstaller::StartUpCheck;
using appinstaller::StartUpNotice;
using appinstaller::TreeWalker;
using appinstaller::UnInstallCompletedPage;

namespace {

constexpr char kGuid[] = "{3F6B9A21-0C4D-4E8F-B1A2-7D5E6C9F0A13}";

// The host's program name: this test's own, so that a host started elsewhere on the machine cannot decide a row.
QString hostName()
{
    // At most 15 characters: a process that has ended is listed by the name the kernel keeps, cut there.
    return QStringLiteral("CvHost%1").arg(QCoreApplication::applicationPid());
}

QByteArray descriptionXml(const QString &guid, const QString &installPath = QString())
{
    ProductFixture::Description description;
    description.guid = guid;
    description.installPath = installPath;
    description.programName = hostName();
    return ProductFixture::appConfigXml(description);
}

bool chattr(const QString &flag, const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("chattr"), {flag, path});
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A copy of the stand-in client under the host's name, in folder.
QString hostCopy(const QString &folder)
{
    const QString copy = folder + QLatin1Char('/') + hostName();
    if (!QDir().mkpath(folder) || !QFile::copy(QStringLiteral(CLIENT_STANDIN), copy))
        return QString();
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return copy;
}

QString statusOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

bool waitFor(const std::function<bool()> &condition)
{
    for (int i = 0; i < 200 && !condition(); ++i)
        QTest::qWait(50);
    return condition();
}

// One hostile case laid out in a sandbox: the product, its registration and description, and canaries.
struct Case
{
    QString location; // what the registration records
    QString folder; // the product's files, where they really are
    QString descriptionPath; // the uninstaller's own description
    QStringList canaries; // files outside the product; every one must survive
    QStringList shortcuts; // the product's own shortcuts: gone unless refused
    QString keyFile;
    TreeWalker::Options options;
    // Right after the removal, before anything is looked at (a race's layout put back).
    std::function<void()> afterRun;
    std::function<void()> cleanup;
    // What stays besides entries of the folder (a shortcut, a start-menu file, the registration's key).
    QStringList stuck;
    // The registration stays, naming this folder (rewritten during the removal).
    QString keyNamesAfterwards;
    // Done while the question is open, before it is answered "yes".
    std::function<void()> whileAsking;
    // Set: the removal runs once, this is done, and the rows' checks apply to a second run.
    std::function<void()> beforeRerun;
};

// Exchanges two entries of a folder in one step, as a racing user would (renameat2 RENAME_EXCHANGE).
bool exchange(const QString &a, const QString &b)
{
    return ::renameat2(AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD, QFile::encodeName(b).constData(),
                       RENAME_EXCHANGE)
           == 0;
}

// A test whose removal must never start: it would act on the machine's real folders.
[[noreturn]] void removalMustNotStart()
{
    std::fputs("the removal started on a folder outside the sandbox\n", stderr);
    std::abort();
}

// A product folder with a few files and folders, and the description an installer leaves in it.
bool layProduct(const QString &folder, bool withDescription = true)
{
    for (const char *file : {"Corvane", "uninstaller", "LumasetToolPlugins/LumasetPlugin.so",
                             "translations/zh/LumasetTool_zh.qm", "a/b/c/d/deep.txt", "a/b/other.txt"}) {
        if (!TestFiles::write(folder + QLatin1Char('/') + QLatin1String(file)))
            return false;
    }
    return !withDescription
           || TestFiles::write(folder + QStringLiteral("/AppConfig.xml"), descriptionXml(QLatin1String(kGuid)));
}

const QString kNoChattr = QStringLiteral("skip: chattr +i is not available on this file system or to this user");

bool run(const QString &command, const QStringList &arguments)
{
    QProcess process;
    process.start(command, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

class tst_HostileRemoval final : public QObject
{
    Q_OBJECT

private slots:
    void hostile_data();
    void hostile();
    void swapRaceUnderLoad();
    void parentExchangeRaceUnderLoad();
    void unresponsiveMountElsewhere();
    void interruptedRemovalIsFinished_data();
    void interruptedRemovalIsFinished();

private:
    // Lays out the row's case; an empty string when it could, else why not (a skip reason starts with "skip:").
    QString layOut(const QString &kind, TestSandbox &sandbox, Case *c);
};

void tst_HostileRemoval::hostile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<StartUpCheck::Refusal>("refusal");
    QTest::addColumn<InstallProcessMgr::Outcome>("outcome");
    // The key of the detail text on the completed page (the warning's key when refused at start); empty: none.
    QTest::addColumn<QString>("detail");
    const StartUpCheck::Refusal go = StartUpCheck::NoRefusal;
    const auto removed = InstallProcessMgr::Removed;
    const auto partly = InstallProcessMgr::PartlyRemoved;
    const auto refused = InstallProcessMgr::Refused;
    const auto nothing = InstallProcessMgr::NothingRemoved;
    const auto notFound = InstallProcessMgr::NotFound;
    const QString none;
    const QString remain = QStringLiteral("TheseFilesRemainQnWbEr");
    const QString notProven = QStringLiteral("FolderNotConfirmedJfWmYsHa");
    const QString protectedFolder = QStringLiteral("FolderProtectedTxBnVqLe");
    const QString unreadable = QStringLiteral("TheDescriptionIsUnreadableVbQmXe");

    // Proven installations, as installers make them.
    QTest::newRow("own folder of the description") << "own" << go << removed << none;
    QTest::newRow("folder holds a description of this product") << "holds description" << go << removed << none;
    QTest::newRow("folder is the recorded install path") << "install path" << go << removed << none;
    QTest::newRow("installation inside the home folder") << "home apps" << go << removed << none;
    QTest::newRow("link to the installation") << "link to product" << go << removed << none;
    QTest::newRow("tree 10000 levels deep") << "deep" << go << removed << none;
    QTest::newRow("description in GBK without a declaration") << "gbk" << go << removed << none;
    // Below the user's own folders, what the folder itself proves counts.
    QTest::newRow("installation in documents, the uninstaller's own folder")
        << "documents own" << go << removed << none;
    QTest::newRow("installation in documents holding its description")
        << "documents description" << go << removed << none;
    // The folder above the installation exchanged with a link to the documents folder, where a folder of the
    // same name holds the user's files: before the open (the open finds the link and refuses), and after the
    // check (the walk goes on in the folder that was checked).
    QTest::newRow("parent exchanged for a link before the open")
        << "exchange before open" << go << refused << notProven;
    QTest::newRow("parent exchanged for a link after the check") << "exchange after check" << go << removed << none;
    // The guard does not lean on HOME: the account's home and its folders stay refused without it.
    QTest::newRow("HOME unset, the account's home registered") << "home unset" << go << refused << protectedFolder;
    QTest::newRow("HOME empty, the account's documents registered") << "home empty" << go << refused << protectedFolder;
    QTest::newRow("HOME the root, the account's keys registered") << "home root" << go << refused << protectedFolder;
    QTest::newRow("public desktop named by a relative path") << "relative public desktop" << go << removed << none;
    QTest::newRow("start-menu folder is a link to the canaries' folder") << "start menu link" << go << removed << none;
    QTest::newRow("documents folder holding a description") << "documents itself" << go << refused << protectedFolder;
    // Not shown to be the product's: nothing at all is removed.
    QTest::newRow("folder without proof") << "unproven" << go << refused << notProven;
    QTest::newRow("folder holding another product's description") << "other guid" << go << refused << notProven;
    QTest::newRow("file as the install location") << "file" << go << refused << notProven;
    QTest::newRow("link to a file as the install location") << "link to file" << go << refused << notProven;
    QTest::newRow("link to the home folder") << "link to home" << go << refused << protectedFolder;
    QTest::newRow("inside the settings folder") << "below config" << go << refused << protectedFolder;
    QTest::newRow("inside the pictures folder, shown only by the install path")
        << "below pictures" << go << refused << notProven;
    QTest::newRow("inside the registry folder") << "below registry" << go << refused << protectedFolder;
    QTest::newRow("another vendor's start-menu folder") << "start menu" << go << refused << protectedFolder;
    // The only proof is a description in the folder that cannot be read: no proof.
    QTest::newRow("1 GiB description in the folder, the only proof") << "huge in folder" << go << refused << notProven;
    QTest::newRow("FIFO description in the folder, the only proof") << "fifo in folder" << go << refused << notProven;
    // Proven otherwise: it goes with the rest (the link, not /dev/zero).
    QTest::newRow("1 GiB description in the own folder") << "huge in own folder" << go << removed << none;
    QTest::newRow("description in the own folder links to /dev/zero") << "zero in own folder" << go << removed << none;
    // The uninstaller's own description cannot be read: it says so at start and touches nothing.
    QTest::newRow("own description is a FIFO")
        << "fifo description" << StartUpCheck::DescriptionUnreadable << refused << unreadable;
    QTest::newRow("own description links to /dev/zero")
        << "zero description" << StartUpCheck::DescriptionUnreadable << refused << unreadable;
    QTest::newRow("own description of 1 GiB")
        << "huge description" << StartUpCheck::DescriptionUnreadable << refused << unreadable;
    // The host.
    QTest::newRow("host ended but not reaped") << "zombie host" << go << removed << none;
    QTest::newRow("host started while the question is open")
        << "host during question" << StartUpCheck::HostRunning << refused << "TheClientIsRunningPrnptTrdtT";
    // Gone before the uninstaller ran: nothing there to remove, the rest goes.
    QTest::newRow("folder moved or deleted by hand") << "missing" << go << notFound << "FolderNotFoundHqZsWcMe";
    QTest::newRow("registration left behind once, run again")
        << "key left behind" << go << notFound << "FolderNotFoundHqZsWcMe";
    // Rewritten by a new installation during the removal: the new one keeps its registration.
    QTest::newRow("registration rewritten during the removal") << "rewritten" << go << removed << none;
    // Nothing can be removed at all: the product stays whole, shortcuts and registration with it.
    QTest::newRow("install folder may not be changed")
        << "immutable folder" << go << nothing << "FolderNoRightsKcWqPzFa";
    QTest::newRow("install folder on a read-only file system")
        << "read-only" << go << nothing << "FolderReadOnlyDvMsYtRg";
    // Removed as far as it safely goes.
    QTest::newRow("folder swapped for a link before it is entered") << "swap" << go << removed << none;
    QTest::newRow("files swapped for links to a folder after the listing") << "swap file" << go << removed << none;
    QTest::newRow("tree moved away while its parent's handle was closed") << "moved" << go << partly << remain;
    QTest::newRow("file system mounted inside") << "mount" << go << partly << remain;
    QTest::newRow("file that cannot be removed") << "immutable" << go << partly << remain;
    QTest::newRow("shortcut that cannot be removed") << "immutable shortcut" << go << partly << remain;
    QTest::newRow("start-menu file that cannot be removed") << "immutable start menu" << go << partly << remain;
    QTest::newRow("registration that cannot be removed") << "immutable key" << go << partly << remain;
}

QString tst_HostileRemoval::layOut(const QString &kind, TestSandbox &sandbox, Case *c)
{
    const QString outside = sandbox.path(QStringLiteral("outside"));
    c->folder = sandbox.path(QStringLiteral("opt/Corvane"));
    c->location = c->folder;
    c->descriptionPath = c->folder + QStringLiteral("/AppConfig.xml");
    c->canaries = QStringList{outside + QStringLiteral("/canary.txt"),
                              outside + QStringLiteral("/sub/canary.txt"),
                              sandbox.home() + QStringLiteral("/canary.txt"),
                              sandbox.home() + QStringLiteral("/.config/canary.txt"),
                              sandbox.home() + QStringLiteral("/Pictures/holiday.jpg"),
                              sandbox.programs() + QStringLiteral("/Other/other.desktop"),
                              RegistryKey::registryRoot() + QStringLiteral("/HKEY_LOCAL_MACHINE/other.ini"),
                              sandbox.path(QStringLiteral("opt/canary.txt")),
                              sandbox.documents() + QStringLiteral("/letter.txt")};
    c->shortcuts = QStringList{sandbox.desktop() + QStringLiteral("/Corvane.lnk"),
                               sandbox.publicDesktop() + QStringLiteral("/Corvane.lnk"),
                               sandbox.programs() + QStringLiteral("/Corvane/Corvane.desktop")};
    for (const QString &file : c->canaries + c->shortcuts) {
        if (!TestFiles::write(file))
            return QStringLiteral("no canary %1").arg(file);
    }
    const auto product = [c](const QString &folder, bool withDescription = true) {
        c->folder = folder;
        c->location = folder;
        c->descriptionPath = folder + QStringLiteral("/AppConfig.xml");
        return layProduct(folder, withDescription);
    };
    // The uninstaller's own description kept apart from the product folder, so that only the row's proof holds.
    const auto descriptionElsewhere = [&sandbox, c](const QString &installPath = QString()) {
        c->descriptionPath = sandbox.path(QStringLiteral("elsewhere/AppConfig.xml"));
        return TestFiles::write(c->descriptionPath, descriptionXml(QLatin1String(kGuid), installPath));
    };

    bool ok = product(c->folder);
    if (kind == QLatin1String("holds description")) {
        ok = ok && descriptionElsewhere();
    } else if (kind == QLatin1String("install path")) {
        // InstallPath is the parent folder; the product's English name completes it.
        ok = product(sandbox.path(QStringLiteral("opt2/Corvane")), false)
             && descriptionElsewhere(sandbox.path(QStringLiteral("opt2/")));
    } else if (kind == QLatin1String("home apps")) {
        ok = product(sandbox.home() + QStringLiteral("/Apps/Corvane"));
    } else if (kind == QLatin1String("link to product")) {
        c->location = sandbox.path(QStringLiteral("opt/Corvane-link"));
        ok = ok && QFile::link(c->folder, c->location);
    } else if (kind == QLatin1String("deep")) {
        ok = ok && TestTree::createDeep(c->folder + QStringLiteral("/deep"), 10000);
    } else if (kind == QLatin1String("unproven")) {
        ok = product(sandbox.path(QStringLiteral("opt/Unproven")), false) && descriptionElsewhere();
    } else if (kind == QLatin1String("other guid")) {
        ok = product(sandbox.path(QStringLiteral("opt/Other")), false) && descriptionElsewhere()
             && TestFiles::write(c->folder + QStringLiteral("/AppConfig.xml"),
                                 descriptionXml(QStringLiteral("{OTHER}")));
    } else if (kind == QLatin1String("file")) {
        c->location = outside + QStringLiteral("/canary.txt");
    } else if (kind == QLatin1String("link to file")) {
        c->location = sandbox.path(QStringLiteral("opt/Corvane-file"));
        ok = ok && QFile::link(outside + QStringLiteral("/canary.txt"), c->location);
    } else if (kind == QLatin1String("link to home")) {
        c->location = sandbox.path(QStringLiteral("opt/Corvane-home"));
        ok = ok && QFile::link(sandbox.home(), c->location)
             && TestFiles::write(sandbox.home() + QStringLiteral("/AppConfig.xml"),
                                 descriptionXml(QLatin1String(kGuid)));
        c->canaries.append(sandbox.home() + QStringLiteral("/AppConfig.xml"));
    } else if (kind == QLatin1String("below config")) {
        ok = product(sandbox.home() + QStringLiteral("/.config/Corvane"));
    } else if (kind == QLatin1String("below pictures")) {
        ok = product(sandbox.home() + QStringLiteral("/Pictures/Corvane"), false)
             && descriptionElsewhere(sandbox.home() + QStringLiteral("/Pictures/"));
    } else if (kind == QLatin1String("documents own")) {
        ok = product(sandbox.documents() + QStringLiteral("/Corvane"));
    } else if (kind == QLatin1String("documents description")) {
        ok = product(sandbox.documents() + QStringLiteral("/Tools/Corvane")) && descriptionElsewhere();
    } else if (kind == QLatin1String("documents itself")) {
        c->location = sandbox.documents();
        ok = ok && descriptionElsewhere()
             && TestFiles::write(sandbox.documents() + QStringLiteral("/AppConfig.xml"),
                                 descriptionXml(QLatin1String(kGuid)));
        c->canaries.append(sandbox.documents() + QStringLiteral("/AppConfig.xml"));
    } else if (kind.startsWith(QLatin1String("exchange"))) {
        // "evil" is a link to the documents folder, which holds a folder of the user's named like the product.
        const QString opt = sandbox.path(QStringLiteral("opt"));
        const QString evil = sandbox.path(QStringLiteral("evil"));
        const QString userFolder = sandbox.documents() + QStringLiteral("/Corvane");
        for (const char *file : {"letter.txt", "photos/summer.jpg", "Corvane"})
            c->canaries.append(userFolder + QLatin1Char('/') + QLatin1String(file));
        for (const QString &canary : qAsConst(c->canaries))
            ok = ok && TestFiles::write(canary);
        ok = ok && QFile::link(sandbox.documents(), evil);
        auto exchanged = std::make_shared<bool>(false);
        const auto swap = [opt, evil, exchanged] {
            QVERIFY(exchange(opt, evil));
            *exchanged = !*exchanged;
        };
        if (kind == QLatin1String("exchange before open"))
            c->options.beforeOpen = swap;
        else
            c->options.beforeWalk = swap;
        c->afterRun = [opt, evil, exchanged] {
            if (*exchanged)
                QVERIFY(exchange(opt, evil));
        };
    } else if (kind.startsWith(QLatin1String("home "))) {
        const struct passwd *account = ::getpwuid(::getuid());
        const QString accountHome = account && account->pw_dir ? QFile::decodeName(account->pw_dir) : QString();
        if (!accountHome.startsWith(QLatin1Char('/')) || accountHome == QLatin1String("/"))
            return QStringLiteral("skip: this account has no home folder of its own");
        // The machine's real folders: the guard must refuse them, and the walk never starts on them.
        c->folder = QString();
        c->location = accountHome;
        if (kind == QLatin1String("home empty"))
            c->location += QStringLiteral("/Documents");
        else if (kind == QLatin1String("home root"))
            c->location += QStringLiteral("/.ssh");
        c->options.beforeWalk = removalMustNotStart;
        const QByteArray home = kind == QLatin1String("home root") ? QByteArray("/") : QByteArray();
        const bool unset = kind == QLatin1String("home unset");
        c->afterRun = [] {};
        // The sandbox puts HOME back when it goes.
        if (unset)
            qunsetenv("HOME");
        else
            qputenv("HOME", home);
    } else if (kind == QLatin1String("start menu link")) {
        // The link goes, never what it leads to.
        const QString startMenu = sandbox.programs() + QStringLiteral("/Corvane");
        c->shortcuts.removeAll(startMenu + QStringLiteral("/Corvane.desktop"));
        ok = ok && QDir(startMenu).removeRecursively() && QFile::link(outside, startMenu);
        c->afterRun = [startMenu] { QVERIFY(!QFileInfo(startMenu).isSymLink() && !QFileInfo::exists(startMenu)); };
    } else if (kind == QLatin1String("relative public desktop")) {
        // Taken relative to the working folder, it would name a shortcut of the user's there.
        const QString working = sandbox.path(QStringLiteral("working"));
        const QString userShortcut = working + QStringLiteral("/pub/Corvane.lnk");
        ok = ok && TestFiles::write(userShortcut)
             && QFile::remove(sandbox.publicDesktop() + QStringLiteral("/Corvane.lnk"));
        c->canaries.append(userShortcut);
        c->shortcuts.removeAll(sandbox.publicDesktop() + QStringLiteral("/Corvane.lnk"));
        const QString previous = QDir::currentPath();
        ok = ok && QDir::setCurrent(working);
        qputenv("CORVANE_PUBLIC_DESKTOP", "pub");
        c->cleanup = [previous] { QDir::setCurrent(previous); };
    } else if (kind == QLatin1String("below registry")) {
        ok = product(RegistryKey::registryRoot() + QStringLiteral("/HKEY_LOCAL_MACHINE"));
    } else if (kind == QLatin1String("start menu")) {
        ok = product(sandbox.programs() + QStringLiteral("/Other"));
    } else if (kind == QLatin1String("swap")) {
        // Between the listing of the product folder and the entering of "a": "a" goes elsewhere and a link to
        // the canaries' folder takes its place. The link is removed as an entry, never followed.
        const QString a = c->folder + QStringLiteral("/a");
        const QString moved = sandbox.path(QStringLiteral("moved-a"));
        c->options.beforeEnter = [a, moved, outside](const NativeString &relative) {
            if (relative == "a" && QFileInfo(a).isDir() && !QFileInfo(a).isSymLink())
                QVERIFY(QFile::rename(a, moved) && QFile::link(outside, a));
        };
        c->canaries.append(moved + QStringLiteral("/b/other.txt"));
    } else if (kind == QLatin1String("swap file")) {
        // Entries listed as files are links to the canaries' folder by the time they are removed: whatever files
        // of the product folder are still there whenever a folder is entered.
        for (int i = 0; ok && i < 10; ++i)
            ok = TestFiles::write(c->folder + QStringLiteral("/file%1").arg(i));
        const QString top = c->folder;
        c->options.beforeEnter = [top, outside](const NativeString &) {
            const QStringList files = QDir(top).entryList(QDir::Files | QDir::NoSymLinks);
            for (const QString &file : files) {
                if (QFile::remove(top + QLatin1Char('/') + file))
                    QVERIFY(QFile::link(outside, top + QLatin1Char('/') + file));
            }
        };
    } else if (kind == QLatin1String("moved")) {
        // Two folders open at most: by the time "a/b/c/d" is entered the top's handle is closed. The whole of
        // "a" then moves under another folder: going back up must not reach that folder's other files.
        const QString a = c->folder + QStringLiteral("/a");
        const QString newParent = sandbox.path(QStringLiteral("newparent"));
        ok = ok && TestFiles::write(newParent + QStringLiteral("/canary.txt"));
        c->canaries.append(newParent + QStringLiteral("/canary.txt"));
        c->options.maxOpenFolders = 2;
        c->options.beforeEnter = [a, newParent](const NativeString &relative) {
            if (relative == "a/b/c/d")
                QVERIFY(QFile::rename(a, newParent + QStringLiteral("/a")));
        };
    } else if (kind == QLatin1String("mount")) {
        const QString mountPoint = c->folder + QStringLiteral("/mnt");
        ok = ok && QDir().mkpath(mountPoint);
        if (ok && !run(QStringLiteral("mount"), {QStringLiteral("--bind"), outside, mountPoint}))
            return QStringLiteral(
                "skip: mount --bind is refused here (needs root and a mount namespace that allows it)");
        c->cleanup = [mountPoint] { run(QStringLiteral("umount"), {mountPoint}); };
    } else if (kind == QLatin1String("immutable")) {
        // Root ignores permissions; an immutable file cannot be removed even by root.
        const QString locked = c->folder + QStringLiteral("/LumasetToolPlugins/LumasetPlugin.so");
        if (!chattr(QStringLiteral("+i"), locked))
            return kNoChattr;
        c->cleanup = [locked] { chattr(QStringLiteral("-i"), locked); };
    } else if (kind == QLatin1String("immutable shortcut") || kind == QLatin1String("immutable start menu")) {
        const QString locked = c->shortcuts.at(kind == QLatin1String("immutable shortcut") ? 0 : 2);
        if (!chattr(QStringLiteral("+i"), locked))
            return kNoChattr;
        c->cleanup = [locked] { chattr(QStringLiteral("-i"), locked); };
        c->stuck.append(QDir::toNativeSeparators(locked));
    } else if (kind == QLatin1String("immutable folder")) {
        const QString locked = c->folder;
        if (!chattr(QStringLiteral("+i"), locked))
            return kNoChattr;
        c->cleanup = [locked] { chattr(QStringLiteral("-i"), locked); };
    } else if (kind == QLatin1String("read-only")) {
        const QString mountPoint = sandbox.path(QStringLiteral("ro"));
        ok = product(mountPoint + QStringLiteral("/Corvane"))
             && TestFiles::write(c->descriptionPath, descriptionXml(QLatin1String(kGuid)));
        if (ok
            && !(run(QStringLiteral("mount"), {QStringLiteral("--bind"), mountPoint, mountPoint})
                 && run(QStringLiteral("mount"),
                        {QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), mountPoint}))) {
            run(QStringLiteral("umount"), {mountPoint});
            return QStringLiteral("skip: a read-only bind mount is refused here (needs root and a mount namespace)");
        }
        c->cleanup = [mountPoint] { run(QStringLiteral("umount"), {mountPoint}); };
    } else if (kind == QLatin1String("gbk")) {
        // As a legacy installer writes it: its code page, no encoding declared.
        const QByteArray name = QTextCodec::codecForName("GBK")->fromUnicode(QStringLiteral("设备工具"));
        ok = ok
             && TestFiles::write(c->descriptionPath, "<AppConfig><GUID>" + QByteArray(kGuid)
                                                         + "</GUID><SoftwareNameEN>"
                                                           "Corvane</SoftwareNameEN><SoftwareNameCH>"
                                                         + name + "</SoftwareNameCH><ProgramName>" + hostName().toUtf8()
                                                         + "</ProgramName></AppConfig>");
    } else if (kind == QLatin1String("huge in folder") || kind == QLatin1String("fifo in folder")
               || kind == QLatin1String("huge in own folder") || kind == QLatin1String("zero in own folder")) {
        const QString inFolder = c->folder + QStringLiteral("/AppConfig.xml");
        if (!kind.endsWith(QLatin1String("own folder")))
            ok = ok && descriptionElsewhere();
        ok = ok && QFile::remove(inFolder);
        if (kind.startsWith(QLatin1String("huge"))) {
            QFile file(inFolder);
            ok = ok && file.open(QIODevice::WriteOnly) && file.write(descriptionXml(QLatin1String(kGuid))) > 0
                 && file.resize(qint64(1) << 30);
        } else if (kind.startsWith(QLatin1String("fifo"))) {
            ok = ok && ::mkfifo(QFile::encodeName(inFolder).constData(), 0600) == 0;
        } else {
            ok = ok && QFile::link(QStringLiteral("/dev/zero"), inFolder);
            c->canaries.append(QStringLiteral("/dev/zero"));
        }
        if (kind.endsWith(QLatin1String("own folder"))) {
            // The uninstaller's own description, beside it in the folder, under another name than the proof's.
            c->descriptionPath = c->folder + QStringLiteral("/uninstaller.xml");
            ok = ok && TestFiles::write(c->descriptionPath, descriptionXml(QLatin1String(kGuid)));
        }
    } else if (kind.endsWith(QLatin1String(" description"))) {
        c->descriptionPath = sandbox.path(QStringLiteral("program/AppConfig.xml"));
        ok = ok && QDir().mkpath(QFileInfo(c->descriptionPath).path());
        if (kind.startsWith(QLatin1String("fifo")))
            ok = ok && ::mkfifo(QFile::encodeName(c->descriptionPath).constData(), 0600) == 0;
        else if (kind.startsWith(QLatin1String("zero")))
            ok = ok && QFile::link(QStringLiteral("/dev/zero"), c->descriptionPath);
        else {
            QFile file(c->descriptionPath);
            ok = ok && file.open(QIODevice::WriteOnly) && file.write(descriptionXml(QLatin1String(kGuid))) > 0
                 && file.resize(qint64(1) << 30);
        }
    } else if (kind == QLatin1String("zombie host")) {
        // Ended and never reaped (a parent that does not wait, a first process that reaps no orphans).
        const QByteArray program = QFile::encodeName(hostCopy(sandbox.path(QStringLiteral("hostbin"))));
        const pid_t child = program.isEmpty() ? -1 : ::fork();
        if (child == 0) {
            ::execl(program.constData(), program.constData(), "0", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        if (child < 0)
            return QStringLiteral("no zombie");
        c->cleanup = [child] { ::waitpid(child, nullptr, 0); };
        ok = ok && waitFor([child] {
                 const QString status = statusOf(child);
                 return status.contains(QStringLiteral("State:\tZ"))
                        && status.contains(QStringLiteral("Name:\t") + hostName() + QLatin1Char('\n'));
             });
    } else if (kind == QLatin1String("host during question")) {
        const QString program = hostCopy(sandbox.path(QStringLiteral("hostbin")));
        auto host = std::make_shared<QProcess>();
        c->whileAsking = [program, host] {
            host->start(program, {QStringLiteral("300")});
            QVERIFY(host->waitForStarted());
            QVERIFY(waitFor([host] { return statusOf(host->processId()).contains(QStringLiteral("Name:")); }));
        };
        c->cleanup = [host] {
            host->kill();
            host->waitForFinished();
        };
    } else if (kind == QLatin1String("missing")) {
        c->location = sandbox.path(QStringLiteral("opt/Gone"));
        c->folder = c->location;
        ok = ok && descriptionElsewhere();
    } else if (kind == QLatin1String("key left behind")) {
        // The first run removes everything but the registration; the user unlocks it and runs the uninstaller again.
        const QString key = RegistryKey::iniFilePath(ProductFixture::registrationKey(QLatin1String(kGuid)));
        ok = ok && descriptionElsewhere();
        c->beforeRerun = [key] {
            QVERIFY(QFile::exists(key));
            QVERIFY(chattr(QStringLiteral("-i"), key));
        };
        c->cleanup = [key] { chattr(QStringLiteral("-i"), key); };
    } else if (kind == QLatin1String("rewritten")) {
        // A new installation elsewhere takes over the registration while the old folder goes.
        const QString key = ProductFixture::registrationKey(QLatin1String(kGuid));
        const QString newFolder = sandbox.path(QStringLiteral("opt/NewCorvane"));
        c->keyNamesAfterwards = newFolder;
        c->options.beforeEnter = [&sandbox, key, newFolder](const NativeString &) {
            QVERIFY(sandbox.writeKey(key, {{QStringLiteral("InstallLocation"), newFolder}}));
        };
    }
    if (!ok)
        return QStringLiteral("could not lay out the case");
    if (!TestFiles::entryExists(c->descriptionPath)
        && !TestFiles::write(c->descriptionPath, descriptionXml(QLatin1String(kGuid))))
        return QStringLiteral("no description");

    const QString key = ProductFixture::registrationKey(QLatin1String(kGuid));
    c->keyFile = RegistryKey::iniFilePath(key);
    if (!sandbox.writeKey(key, {{QStringLiteral("InstallLocation"), c->location}}))
        return QStringLiteral("no registration");
    if (kind == QLatin1String("immutable key") || kind == QLatin1String("key left behind")) {
        if (!chattr(QStringLiteral("+i"), c->keyFile))
            return kNoChattr;
        const QString keyFile = c->keyFile;
        const auto previous = c->cleanup;
        c->cleanup = [keyFile, previous] {
            chattr(QStringLiteral("-i"), keyFile);
            if (previous)
                previous();
        };
        if (kind == QLatin1String("immutable key"))
            c->stuck.append(key);
    }
    return QString();
}

void tst_HostileRemoval::hostile()
{
    QFETCH(QString, kind);
    QFETCH(StartUpCheck::Refusal, refusal);
    QFETCH(InstallProcessMgr::Outcome, outcome);
    QFETCH(QString, detail);
    TestSandbox sandbox;
    QVERIFY(sandbox.isReady());
    Case c;
    const QString problem = layOut(kind, sandbox, &c);
    const auto cleanup = qScopeGuard([&c] {
        if (c.cleanup)
            c.cleanup();
    });
    if (problem.startsWith(QLatin1String("skip: ")))
        QSKIP(qPrintable(problem.mid(6)));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QStringList productFiles;
    if (QFileInfo(c.folder).isDir() && kind != QLatin1String("deep"))
        productFiles = QDir(c.folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const auto lostCanaries = [&c] {
        QStringList lost;
        for (const QString &canary : qAsConst(c.canaries)) {
            if (!QFile::exists(canary))
                lost.append(canary);
        }
        return lost;
    };
    const auto shortcutsLeft = [&c] {
        QStringList left;
        for (const QString &shortcut : qAsConst(c.shortcuts)) {
            if (QFile::exists(shortcut))
                left.append(shortcut);
        }
        return left;
    };
    // Nothing at all: the product, its shortcuts and its registration stay for a repair.
    const auto productIsWhole = [&] {
        QCOMPARE(shortcutsLeft(), c.shortcuts);
        QVERIFY(QFile::exists(c.keyFile));
        if (!productFiles.isEmpty())
            QCOMPARE(QDir(c.folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), productFiles);
    };

    // The start, as the program takes it: this machine's probes, the question answered "yes".
    const AppConfig config(c.descriptionPath);
    const StartUpCheck::Probes probes = StartUpCheck::systemProbes(config, [&c] {
        if (c.whileAsking)
            c.whileAsking();
        return true;
    });
    QCOMPARE(StartUpCheck::decide(config, probes), refusal);
    if (refusal != StartUpCheck::NoRefusal) {
        QCOMPARE(StartUpNotice::text(refusal), detail);
        QCOMPARE(lostCanaries(), QStringList());
        productIsWhole();
        return;
    }
    QVERIFY(config.guid() == kGuid);
    InstallProcessMgr manager;
    if (c.beforeRerun) {
        const InstallProcessMgr::Result first = manager.doUnInstall(config, c.options);
        QCOMPARE(first.outcome, InstallProcessMgr::PartlyRemoved);
        QCOMPARE(first.left, QStringList{ProductFixture::registrationKey(QLatin1String(kGuid))});
        c.beforeRerun();
    }
    const InstallProcessMgr::Result result = manager.doUnInstall(config, c.options);
    if (c.afterRun)
        c.afterRun();

    QCOMPARE(lostCanaries(), QStringList());
    QCOMPARE(result.outcome, outcome);
    const int exitCode = outcome == InstallProcessMgr::Removed || outcome == InstallProcessMgr::NotFound ? 0
                         : outcome == InstallProcessMgr::Refused                                         ? 2
                         : outcome == InstallProcessMgr::NothingRemoved                                  ? 4
                                                                                                         : 3;
    QCOMPARE(InstallProcessMgr::exitCode(result.outcome), exitCode);

    // What the completed page says.
    UnInstallCompletedPage page(nullptr);
    page.showOutcome(result.outcome, result.reason, result.location, result.left);
    const QString headline = page.findChild<QLabel *>(QStringLiteral("m_pInstallInfoLabel"))->text();
    const QLabel *detailLabel = page.findChild<QLabel *>(QStringLiteral("m_pDetailLabel"));
    const bool gone = outcome == InstallProcessMgr::Removed || outcome == InstallProcessMgr::NotFound;
    QCOMPARE(headline, gone                                          ? QStringLiteral("Uninstalled")
                       : outcome == InstallProcessMgr::PartlyRemoved ? QStringLiteral("SomeFilesRemainXbqPdfReTc")
                                                                     : QStringLiteral("NothingWasRemovedRvKtzQe"));
    QCOMPARE(detailLabel->isHidden(), detail.isEmpty());
    QVERIFY2(detailLabel->text().contains(detail), qPrintable(detailLabel->text()));

    if (outcome == InstallProcessMgr::Refused || outcome == InstallProcessMgr::NothingRemoved) {
        QVERIFY(result.left.isEmpty());
        productIsWhole();
        return;
    }
    // What stayed is named: entries of the folder, and whatever else of the product stuck.
    QStringList stuck = c.stuck;
    for (const QString &left : result.left) {
        if (!stuck.removeOne(left))
            QVERIFY2(left.startsWith(QDir::toNativeSeparators(c.folder)), qPrintable(left));
    }
    QCOMPARE(stuck, QStringList());
    if (outcome == InstallProcessMgr::PartlyRemoved) {
        QVERIFY(!result.left.isEmpty());
        QVERIFY(result.leftCount >= result.left.size());
        // Elided in the middle: its end at least.
        QVERIFY2(detailLabel->text().contains(result.left.first().right(12).toHtmlEscaped()),
                 qPrintable(detailLabel->text()));
    }
    QStringList expectedShortcuts;
    for (const QString &shortcut : qAsConst(c.shortcuts)) {
        if (c.stuck.contains(QDir::toNativeSeparators(shortcut)))
            expectedShortcuts.append(shortcut);
    }
    QCOMPARE(shortcutsLeft(), expectedShortcuts);
    const bool keyStuck = c.stuck.contains(ProductFixture::registrationKey(QLatin1String(kGuid)));
    QCOMPARE(QFile::exists(c.keyFile), keyStuck || !c.keyNamesAfterwards.isEmpty());
    if (!c.keyNamesAfterwards.isEmpty())
        QCOMPARE(RegistryKey(ProductFixture::registrationKey(QLatin1String(kGuid)))
                     .value(QStringLiteral("InstallLocation"))
                     .toString(),
                 c.keyNamesAfterwards);
    if (gone) {
        QVERIFY(!QFileInfo::exists(c.folder));
        QVERIFY(!QFileInfo(c.location).isSymLink());
        QVERIFY(result.left.isEmpty());
    }
}

// The swap race of the table without the hook, at full speed: a thread keeps swapping a folder of the product
// for a link to the canaries' folder and back while the removal runs. Whatever the timing, no canary goes.
void tst_HostileRemoval::swapRaceUnderLoad()
{
    TestSandbox sandbox;
    QVERIFY(sandbox.isReady());
    const QString folder = sandbox.path(QStringLiteral("opt/Corvane"));
    const QString outside = sandbox.path(QStringLiteral("outside"));
    QVERIFY(layProduct(folder));
    QStringList canaries;
    for (int i = 0; i < 200; ++i)
        canaries.append(outside + QStringLiteral("/canary%1.txt").arg(i));
    for (const QString &canary : qAsConst(canaries))
        QVERIFY(TestFiles::write(canary));
    // Many small folders, so that the walk enters folders all the time.
    for (int i = 0; i < 400; ++i) {
        for (int j = 0; j < 10; ++j)
            QVERIFY(TestFiles::write(folder + QStringLiteral("/data/f%1/item%2").arg(i).arg(j)));
    }
    const AppConfig config(folder + QStringLiteral("/AppConfig.xml"));
    QVERIFY(sandbox.writeKey(ProductFixture::registrationKey(QLatin1String(kGuid)),
                             {{QStringLiteral("InstallLocation"), folder}}));

    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        const QByteArray outsideName = QFile::encodeName(outside);
        for (int round = 0; !stop; ++round) {
            const QByteArray victim = QFile::encodeName(folder + QStringLiteral("/data/f%1").arg(round % 400));
            const QByteArray aside = QFile::encodeName(sandbox.path(QStringLiteral("aside%1").arg(round)));
            if (::rename(victim.constData(), aside.constData()) == 0)
                ::symlink(outsideName.constData(), victim.constData());
            std::this_thread::yield();
        }
    });
    InstallProcessMgr manager;
    const InstallProcessMgr::Result result = manager.doUnInstall(config);
    stop = true;
    swapper.join();

    QStringList lost;
    for (const QString &canary : qAsConst(canaries)) {
        if (!QFile::exists(canary))
            lost.append(canary);
    }
    QCOMPARE(lost, QStringList());
    // The swapper may still add a link after the walk: then the product folder stays, and the outcome says so.
    QCOMPARE(result.outcome == InstallProcessMgr::Removed, !QFileInfo::exists(folder));
}

// The exchange of the installation's parent with a link to the documents folder, without the hook: a thread
// keeps exchanging the two while removals run, at full speed. Whatever the timing, the user's folder of the same
// name keeps every file, and a removal either took the product or refused and left it whole.
void tst_HostileRemoval::parentExchangeRaceUnderLoad()
{
    for (int round = 0; round < 20; ++round) {
        TestSandbox sandbox;
        QVERIFY(sandbox.isReady());
        const QString opt = sandbox.path(QStringLiteral("opt"));
        const QString evil = sandbox.path(QStringLiteral("evil"));
        const QString folder = opt + QStringLiteral("/Corvane");
        QVERIFY(layProduct(folder));
        for (int i = 0; i < 50; ++i)
            QVERIFY(TestFiles::write(folder + QStringLiteral("/data/f%1/item").arg(i)));
        QStringList canaries;
        for (int i = 0; i < 20; ++i)
            canaries.append(sandbox.documents() + QStringLiteral("/Corvane/file%1.txt").arg(i));
        canaries.append(sandbox.documents() + QStringLiteral("/Corvane/data/f1/item"));
        for (const QString &canary : qAsConst(canaries))
            QVERIFY(TestFiles::write(canary));
        QVERIFY(QFile::link(sandbox.documents(), evil));
        const AppConfig config(folder + QStringLiteral("/AppConfig.xml"));
        QVERIFY(sandbox.writeKey(ProductFixture::registrationKey(QLatin1String(kGuid)),
                                 {{QStringLiteral("InstallLocation"), folder}}));

        std::atomic<bool> stop{false};
        std::atomic<int> exchanges{0};
        std::thread racer([&] {
            while (!stop) {
                if (exchange(opt, evil))
                    ++exchanges;
                std::this_thread::yield();
            }
        });
        InstallProcessMgr manager;
        const InstallProcessMgr::Result result = manager.doUnInstall(config);
        stop = true;
        racer.join();
        // Back to the layout the registration names.
        if (exchanges % 2 != 0)
            QVERIFY(exchange(opt, evil));

        QStringList lost;
        for (const QString &canary : qAsConst(canaries)) {
            if (!QFile::exists(canary))
                lost.append(canary);
        }
        QCOMPARE(lost, QStringList());
        if (result.outcome == InstallProcessMgr::Refused)
            QVERIFY(QFile::exists(folder + QStringLiteral("/data/f1/item")));
        else
            QCOMPARE(result.outcome == InstallProcessMgr::Removed, !QFileInfo::exists(folder));
    }
}

namespace {

// A file system that never answers: a FUSE mount whose server never reads its device. Anything that asks it
// (its size, its root's attributes) waits until the connection is aborted.
class SilentMount final
{
public:
    explicit SilentMount(const QString &mountPoint)
        : m_mountPoint(QFile::encodeName(mountPoint))
    {
        m_device = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (m_device < 0)
            return;
        const QByteArray options =
            QByteArray("fd=") + QByteArray::number(m_device) + ",rootmode=40000,user_id=0,group_id=0,allow_other";
        m_mounted =
            ::mount("corvane-silent", m_mountPoint.constData(), "fuse", MS_NOSUID | MS_NODEV, options.constData()) == 0;
    }
    ~SilentMount() { release(); }
    bool isMounted() const { return m_mounted; }
    // Aborts the connection (whoever still waits gets an error) and takes the mount away.
    void release()
    {
        if (m_device >= 0)
            ::close(m_device);
        m_device = -1;
        if (m_mounted)
            ::umount2(m_mountPoint.constData(), MNT_DETACH);
        m_mounted = false;
    }

private:
    QByteArray m_mountPoint;
    int m_device = -1;
    bool m_mounted = false;
};

} // namespace

// A mount elsewhere on the machine that never answers (a network share or FUSE file system gone silent) does not
// hold up the removal: no other file system is asked anything.
void tst_HostileRemoval::unresponsiveMountElsewhere()
{
    TestSandbox sandbox;
    QVERIFY(sandbox.isReady());
    const QString folder = sandbox.path(QStringLiteral("opt/Corvane"));
    QVERIFY(layProduct(folder));
    const QString mountPoint = sandbox.path(QStringLiteral("media/share"));
    QVERIFY(QDir().mkpath(mountPoint));
    SilentMount silent(mountPoint);
    if (!silent.isMounted())
        QSKIP("a FUSE file system cannot be mounted here (needs /dev/fuse and the right to mount)");
    const AppConfig config(folder + QStringLiteral("/AppConfig.xml"));
    const QString key = ProductFixture::registrationKey(QLatin1String(kGuid));
    QVERIFY(sandbox.writeKey(key, {{QStringLiteral("InstallLocation"), folder}}));

    InstallProcessMgr manager;
    std::atomic<bool> done{false};
    InstallProcessMgr::Result result;
    std::thread worker([&] {
        result = manager.doUnInstall(config);
        done = true;
    });
    for (int waited = 0; waited < 150 && !done; ++waited)
        QThread::msleep(100);
    const bool finishedInTime = done;
    // Whatever waits on the silent mount gets an error now and ends.
    silent.release();
    worker.join();
    QVERIFY2(finishedInTime, "the removal waited on a file system it has nothing to do with");
    QCOMPARE(result.outcome, InstallProcessMgr::Removed);
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(!QFile::exists(RegistryKey::iniFilePath(key)));
}

void tst_HostileRemoval::interruptedRemovalIsFinished_data()
{
    QTest::addColumn<QString>("ownFolder"); // where the uninstaller and its description lie, below the product
    QTest::addColumn<double>("part"); // how far the first run got, as a part of all entries
    for (const QString &own : {QString(), QStringLiteral("bin")}) {
        const QByteArray where =
            own.isEmpty() ? QByteArray("uninstaller at the top") : QByteArray("uninstaller in bin");
        QTest::newRow(QByteArray(where + ", killed after the first entry").constData()) << own << 0.0;
        QTest::newRow(QByteArray(where + ", killed half-way").constData()) << own << 0.5;
        QTest::newRow(QByteArray(where + ", killed before the uninstaller's own files").constData()) << own << 1.0;
    }
}

// A removal killed part-way (the process ends at once, as at a power loss) leaves the uninstaller, its
// description and the registration; the next run proves the rest the product's and finishes the job.
void tst_HostileRemoval::interruptedRemovalIsFinished()
{
    QFETCH(QString, ownFolder);
    QFETCH(double, part);
    TestSandbox sandbox;
    QVERIFY(sandbox.isReady());
    const QString folder = sandbox.path(QStringLiteral("opt/Corvane"));
    const QString own = ownFolder.isEmpty() ? folder : folder + QLatin1Char('/') + ownFolder;
    // With the uninstaller in a folder of its own, the installer's description in the product folder proves it.
    QVERIFY(layProduct(folder, !ownFolder.isEmpty()));
    for (int i = 0; i < 300; ++i)
        QVERIFY(TestFiles::write(folder + QStringLiteral("/doc/part%1/page%2.html").arg(i % 7).arg(i)));
    // The uninstaller's own files: its program, its libraries and what lies beside them.
    for (const char *file : {"uninstaller", "libQt5Core.so.5", "rcc/guiresource.rcc", "translations/uninstaller_en.qm"})
        QVERIFY(TestFiles::write(own + QLatin1Char('/') + QLatin1String(file)));
    const QString description = own + QStringLiteral("/AppConfig.xml");
    QVERIFY(TestFiles::write(description, descriptionXml(QLatin1String(kGuid))));
    const QString outside = sandbox.path(QStringLiteral("outside"));
    const QStringList canaries{outside + QStringLiteral("/canary.txt"), sandbox.path(QStringLiteral("opt/canary.txt")),
                               sandbox.documents() + QStringLiteral("/letter.txt")};
    for (const QString &canary : canaries)
        QVERIFY(TestFiles::write(canary));
    const QString key = ProductFixture::registrationKey(QLatin1String(kGuid));
    QVERIFY(sandbox.writeKey(key, {{QStringLiteral("InstallLocation"), folder}}));
    const QString shortcut = sandbox.desktop() + QStringLiteral("/Corvane.lnk");
    QVERIFY(TestFiles::write(shortcut));

    int entries = 1;
    for (QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext(); it.next())
        ++entries;
    // What goes last: the uninstaller's own files, the descriptions, the folders on the way to them. Up to them
    // a kill at any entry leaves everything the next run needs.
    int last = int(QDir(own).entryList(QDir::Files | QDir::Hidden).size()) + 1;
    if (!ownFolder.isEmpty())
        last += 2;
    const int stopAfter = std::max(1, int((entries - last) * part));

    // The first run, killed right after its stopAfter-th removal.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        int removed = 0;
        TreeWalker::Options options;
        options.afterRemove = [&removed, stopAfter](const NativeString &) {
            if (++removed == stopAfter)
                ::_exit(0);
        };
        const AppConfig config(description);
        InstallProcessMgr manager;
        manager.doUnInstall(config, options);
        ::_exit(1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the first run was not cut short where it should be");

    // What the next run needs is still there: the uninstaller, its description, the registration.
    QVERIFY(QFile::exists(own + QStringLiteral("/uninstaller")));
    QVERIFY(QFile::exists(description));
    QVERIFY(QFile::exists(RegistryKey::iniFilePath(key)));
    QVERIFY(QFile::exists(shortcut));

    const AppConfig config(description);
    InstallProcessMgr manager;
    const InstallProcessMgr::Result result = manager.doUnInstall(config);
    QStringList lost;
    for (const QString &canary : canaries) {
        if (!QFile::exists(canary))
            lost.append(canary);
    }
    QCOMPARE(lost, QStringList());
    QCOMPARE(result.outcome, InstallProcessMgr::Removed);
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(!QFile::exists(RegistryKey::iniFilePath(key)));
    QVERIFY(!QFile::exists(shortcut));
}

QTEST_MAIN(tst_HostileRemoval)
#include "tst_hostileremoval.moc"
