// The removal against hostile installations, one sandbox per case: swapped folders, mount points, files and
// links as the install location, folders of the user and of other products, very deep trees, files that cannot
// go. In every case no file outside the installation is lost, and the outcome and exit code tell what happened.
#include "InstallProcessMgr.h"

#include "AppConfig.h"
#include "ProductFixture.h"
#include "TestFiles.h"
#include "TestSandbox.h"
#include "TestTree.h"

#include <win32/RegistryKey.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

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
#include <sys/wait.h>
#include <unistd.h>

using appinstaller::InstallProcessMgr;
using appinstaller::NativeString;
using appinstaller::TreeWalker;

namespace {

constexpr char kGuid[] = "{3F6B9A21-0C4D-4E8F-B1A2-7D5E6C9F0A13}";

QByteArray descriptionXml(const QString &guid, const QString &installPath = QString())
{
    ProductFixture::Description description;
    description.guid = guid;
    description.installPath = installPath;
    return ProductFixture::appConfigXml(description);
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
    QTest::addColumn<int>("outcome");
    const int removed = InstallProcessMgr::Removed;
    const int partly = InstallProcessMgr::PartlyRemoved;
    const int refused = InstallProcessMgr::Refused;

    // Proven installations, as installers make them.
    QTest::newRow("own folder of the description") << "own" << removed;
    QTest::newRow("folder holds a description of this product") << "holds description" << removed;
    QTest::newRow("folder is the recorded install path") << "install path" << removed;
    QTest::newRow("installation inside the home folder") << "home apps" << removed;
    // Below the user's own folders, what the folder itself proves counts.
    QTest::newRow("installation in documents, the uninstaller's own folder") << "documents own" << removed;
    QTest::newRow("installation in documents holding its description") << "documents description" << removed;
    // The folder above the installation exchanged with a link to the documents folder, where a folder of the
    // same name holds the user's files: before the open (the open finds the link and refuses), and after the
    // check (the walk goes on in the folder that was checked).
    QTest::newRow("parent exchanged for a link before the open") << "exchange before open" << refused;
    QTest::newRow("parent exchanged for a link after the check") << "exchange after check" << removed;
    // The guard does not lean on HOME: the account's home and its folders stay refused without it.
    QTest::newRow("HOME unset, the account's home registered") << "home unset" << refused;
    QTest::newRow("HOME empty, the account's documents registered") << "home empty" << refused;
    QTest::newRow("HOME the root, the account's keys registered") << "home root" << refused;
    QTest::newRow("public desktop named by a relative path") << "relative public desktop" << removed;
    QTest::newRow("start-menu folder is a link to the canaries' folder") << "start menu link" << removed;
    QTest::newRow("link to the installation") << "link to product" << removed;
    QTest::newRow("tree 10000 levels deep") << "deep" << removed;
    // Not shown to be the product's: nothing at all is removed.
    QTest::newRow("folder without proof") << "unproven" << refused;
    QTest::newRow("folder holding another product's description") << "other guid" << refused;
    QTest::newRow("file as the install location") << "file" << refused;
    QTest::newRow("link to a file as the install location") << "link to file" << refused;
    QTest::newRow("link to the home folder") << "link to home" << refused;
    QTest::newRow("inside the settings folder") << "below config" << refused;
    QTest::newRow("inside the pictures folder, shown only by the install path") << "below pictures" << refused;
    QTest::newRow("documents folder holding a description") << "documents itself" << refused;
    QTest::newRow("inside the registry folder") << "below registry" << refused;
    QTest::newRow("another vendor's start-menu folder") << "start menu" << refused;
    QTest::newRow("missing folder") << "missing" << refused;
    // Removed as far as it safely goes.
    QTest::newRow("folder swapped for a link before it is entered") << "swap" << removed;
    QTest::newRow("files swapped for links to a folder after the listing") << "swap file" << removed;
    QTest::newRow("tree moved away while its parent's handle was closed") << "moved" << partly;
    QTest::newRow("file system mounted inside") << "mount" << partly;
    QTest::newRow("file that cannot be removed") << "immutable" << partly;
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
    } else if (kind == QLatin1String("missing")) {
        c->location = sandbox.path(QStringLiteral("opt/Gone"));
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
        if (!run(QStringLiteral("chattr"), {QStringLiteral("+i"), locked}))
            return QStringLiteral("skip: chattr +i is not available on this file system or to this user");
        c->cleanup = [locked] { run(QStringLiteral("chattr"), {QStringLiteral("-i"), locked}); };
    }
    if (!ok)
        return QStringLiteral("could not lay out the case");
    if (!QFileInfo::exists(c->descriptionPath)
        && !TestFiles::write(c->descriptionPath, descriptionXml(QLatin1String(kGuid))))
        return QStringLiteral("no description");

    const QString key = ProductFixture::registrationKey(QLatin1String(kGuid));
    c->keyFile = RegistryKey::iniFilePath(key);
    return sandbox.writeKey(key, {{QStringLiteral("InstallLocation"), c->location}})
               ? QString()
               : QStringLiteral("no registration");
}

void tst_HostileRemoval::hostile()
{
    QFETCH(QString, kind);
    QFETCH(int, outcome);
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

    const AppConfig config(c.descriptionPath);
    QVERIFY(config.guid() == kGuid);
    InstallProcessMgr manager;
    const InstallProcessMgr::Result result = manager.doUnInstall(config, c.options);
    if (c.afterRun)
        c.afterRun();

    QStringList lost;
    for (const QString &canary : qAsConst(c.canaries)) {
        if (!QFile::exists(canary))
            lost.append(canary);
    }
    QCOMPARE(lost, QStringList());
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(InstallProcessMgr::exitCode(result.outcome), outcome == InstallProcessMgr::Removed   ? 0
                                                          : outcome == InstallProcessMgr::Refused ? 2
                                                                                                  : 3);
    QStringList shortcutsLeft;
    for (const QString &shortcut : qAsConst(c.shortcuts)) {
        if (QFile::exists(shortcut))
            shortcutsLeft.append(shortcut);
    }
    if (outcome == InstallProcessMgr::Refused) {
        // Nothing at all: the product, its shortcuts and its registration stay for a repair.
        QCOMPARE(shortcutsLeft, c.shortcuts);
        QVERIFY(QFile::exists(c.keyFile));
        QVERIFY(result.left.isEmpty());
        if (!productFiles.isEmpty())
            QCOMPARE(QDir(c.folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), productFiles);
        return;
    }
    QCOMPARE(shortcutsLeft, QStringList());
    QVERIFY(!QFile::exists(c.keyFile));
    if (outcome == InstallProcessMgr::Removed) {
        QVERIFY(!c.folder.isEmpty() && !QFileInfo::exists(c.folder));
        QVERIFY(!QFileInfo(c.location).isSymLink());
        QVERIFY(result.left.isEmpty());
    } else {
        QVERIFY(!result.left.isEmpty());
        QVERIFY(result.leftCount >= result.left.size());
        for (const QString &left : result.left)
            QVERIFY2(left.startsWith(QDir::toNativeSeparators(c.folder)), qPrintable(left));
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

QTEST_GUILESS_MAIN(tst_HostileRemoval)
#include "tst_hostileremoval.moc"
