// Which remnants of a removal are scheduled for deletion at the next restart, and in which order, inside a
// sandboxed installation folder with the system's links; and on Windows what follows a removal that left files in
// use: moved out, the installation gone at once, only the moved files scheduled.
#include "RestartRemoval.h"

#include "SafeRemoval.h"

#include "TestFiles.h"
#include "TestLinks.h"
#include "TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>

#include <vector>
#endif

using appinstaller::RestartRemoval;
using appinstaller::SafeRemoval;

class tst_RestartRemoval final : public QObject
{
    Q_OBJECT

private slots:
    void filesFirstThenFoldersDeepestFirst();
    void foldersThatWouldNotBeEmptyStay();
    void outsideTheFolderIsLeftOut();
    void linksAreNeverScheduled_data();
    void linksAreNeverScheduled();
    void guardedFolderPlansNothing();
    void nothingIsScheduledWithoutTheFacility();
    void filesInUseAreMovedOut_data();
    void filesInUseAreMovedOut();
};

namespace {
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

#ifdef Q_OS_WIN
bool isAtOrInside(const QString &path, const QString &folder)
{
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    return SafeRemoval::isSamePath(clean, folder) || SafeRemoval::isInside(clean, folder);
}

// The paths the system deletes at its next start, in its order, as MoveFileExW recorded them.
QStringList pendingRemovals()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Control\\Session Manager", 0, KEY_QUERY_VALUE,
                      &key)
        != ERROR_SUCCESS)
        return {};
    DWORD size = 0;
    RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr, nullptr, &size);
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 2, L'\0');
    const bool read = size > 0
                      && RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr,
                                          reinterpret_cast<BYTE *>(data.data()), &size)
                             == ERROR_SUCCESS;
    RegCloseKey(key);
    QStringList removals;
    // Pairs of a source and a target; an empty target is a deletion.
    for (std::size_t i = 0; read && i < size / sizeof(wchar_t);) {
        const QString source = QString::fromWCharArray(&data[i]);
        i += std::size_t(source.size()) + 1;
        const QString target = QString::fromWCharArray(&data[i]);
        i += std::size_t(target.size()) + 1;
        if (source.isEmpty())
            break;
        if (target.isEmpty())
            removals.append(source.startsWith(QLatin1String("\\??\\")) ? source.mid(4) : source);
    }
    return removals;
}

int indexOfPath(const QStringList &paths, const QString &path)
{
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    for (int i = 0; i < paths.size(); ++i) {
        if (SafeRemoval::isSamePath(QDir::cleanPath(QDir::fromNativeSeparators(paths.at(i))), clean))
            return i;
    }
    return -1;
}
#endif
} // namespace

void tst_RestartRemoval::filesFirstThenFoldersDeepestFirst()
{
    TestSandbox sandbox;
    QVERIFY(sandbox.isReady());
    const QString install = sandbox.path(QStringLiteral("install"));
    for (const char *file : {"uninstaller.exe", "Qt5Core.dll", "platforms/qwindows.dll", "styles/a/b.dll"})
        QVERIFY(TestFiles::write(install + QLatin1Char('/') + QLatin1String(file)));
    const QStringList left{native(install + QStringLiteral("/uninstaller.exe")),
                           native(install + QStringLiteral("/platforms/qwindows.dll")),
                           native(install + QStringLiteral("/styles/a/b.dll")),
                           native(install + QStringLiteral("/Qt5Core.dll")),
                           // The folder itself as the walk names it when it stays.
                           native(install)};
    const QStringList expected{native(install + QStringLiteral("/uninstaller.exe")),
                               native(install + QStringLiteral("/platforms/qwindows.dll")),
                               native(install + QStringLiteral("/styles/a/b.dll")),
                               native(install + QStringLiteral("/Qt5Core.dll")),
                               native(install + QStringLiteral("/styles/a")),
                               native(install + QStringLiteral("/platforms")),
                               native(install + QStringLiteral("/styles")),
                               native(install)};
    QCOMPARE(RestartRemoval::plan(install, left), expected);
}

void tst_RestartRemoval::foldersThatWouldNotBeEmptyStay()
{
    TestSandbox sandbox;
    QVERIFY(sandbox.isReady());
    const QString install = sandbox.path(QStringLiteral("install"));
    for (const char *file : {"uninstaller.exe", "styles/a/b.dll"})
        QVERIFY(TestFiles::write(install + QLatin1Char('/') + QLatin1String(file)));
    // A folder that stayed because it could not be listed, still holding a file nobody named: neither it nor a
    // folder above it would be empty at the restart, so none of them is claimed to go.
    const QStringList left{native(install + QStringLiteral("/styles/a")),
                           native(install + QStringLiteral("/uninstaller.exe"))};
    QCOMPARE(RestartRemoval::plan(install, left), QStringList{native(install + QStringLiteral("/uninstaller.exe"))});
    // Emptied, it goes after the files and before its parent.
    QVERIFY(QFile::remove(install + QStringLiteral("/styles/a/b.dll")));
    QCOMPARE(RestartRemoval::plan(install, left),
             (QStringList{native(install + QStringLiteral("/uninstaller.exe")),
                          native(install + QStringLiteral("/styles/a")), native(install + QStringLiteral("/styles")),
                          native(install)}));
}

void tst_RestartRemoval::outsideTheFolderIsLeftOut()
{
    TestSandbox sandbox;
    QVERIFY(sandbox.isReady());
    const QString install = sandbox.path(QStringLiteral("install"));
    QVERIFY(TestFiles::write(install + QStringLiteral("/uninstaller.exe")));
    QVERIFY(TestFiles::write(sandbox.path(QStringLiteral("install-other/x.dll"))));
    QVERIFY(TestFiles::write(sandbox.path(QStringLiteral("canary.txt"))));
    const QStringList left{native(install + QStringLiteral("/uninstaller.exe")),
                           // Just outside: a sibling whose name begins with the folder's, and a climb out.
                           native(sandbox.path(QStringLiteral("install-other/x.dll"))),
                           native(install + QStringLiteral("/../canary.txt")), native(sandbox.root()),
                           QStringLiteral("relative/x.dll"), QString()};
    QCOMPARE(RestartRemoval::plan(install, left),
             (QStringList{native(install + QStringLiteral("/uninstaller.exe")), native(install)}));
}

void tst_RestartRemoval::linksAreNeverScheduled_data()
{
    QTest::addColumn<QString>("entry"); // below the installation folder
    QTest::newRow("link to a file outside") << QStringLiteral("linked-file");
    QTest::newRow("link to a folder outside") << QStringLiteral("linked-folder");
    QTest::newRow("behind a link to a folder") << QStringLiteral("linked-folder/canary.txt");
    QTest::newRow("folder behind a link") << QStringLiteral("linked-folder/sub");
}

void tst_RestartRemoval::linksAreNeverScheduled()
{
    QFETCH(QString, entry);
    TestSandbox sandbox;
    QVERIFY(sandbox.isReady());
    const QString install = sandbox.path(QStringLiteral("install"));
    const QString outside = sandbox.path(QStringLiteral("outside"));
    const QStringList canaries{outside + QStringLiteral("/canary.dll"), outside + QStringLiteral("/dir/canary.txt"),
                               outside + QStringLiteral("/dir/sub/canary.txt")};
    QVERIFY(TestFiles::write(install + QStringLiteral("/uninstaller.exe")));
    for (const QString &canary : canaries)
        QVERIFY(TestFiles::write(canary));
    TestLinks links;
    if (!links.make(outside + QStringLiteral("/canary.dll"), install + QStringLiteral("/linked-file"))
        || !links.make(outside + QStringLiteral("/dir"), install + QStringLiteral("/linked-folder")))
        QSKIP("no link can be made here");
    const QStringList left{native(install + QStringLiteral("/uninstaller.exe")),
                           native(install + QLatin1Char('/') + entry)};
    // At the restart the system would follow the link to its target. The folder holding it is not empty then.
    QCOMPARE(RestartRemoval::plan(install, left), QStringList{native(install + QStringLiteral("/uninstaller.exe"))});
    // Nor is a linked folder ever the folder planned for.
    QVERIFY(RestartRemoval::plan(install + QStringLiteral("/linked-folder"), left).isEmpty());
    for (const QString &canary : canaries)
        QVERIFY2(QFile::exists(canary), qPrintable(canary));
}

void tst_RestartRemoval::guardedFolderPlansNothing()
{
    TestSandbox sandbox;
    QVERIFY(sandbox.isReady());
#ifndef Q_OS_WIN
    // On Windows the home is the profile's (the Windows pass runs in a wine prefix of its own).
    QVERIFY(sandbox.isReady());
#endif
    // Folders the removal would never take, the home and the desktop's folders: refused before anything is
    // looked at.
    const QString home = QDir::homePath();
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QVERIFY(RestartRemoval::plan(home, {native(home + QStringLiteral("/Apps/x.dll"))}).isEmpty());
    QVERIFY(
        RestartRemoval::plan(desktop + QStringLiteral("/Corvane"), {native(desktop + QStringLiteral("/Corvane/x.dll"))})
            .isEmpty());
    QVERIFY(RestartRemoval::plan(QString(), {QStringLiteral("x.dll")}).isEmpty());
}

void tst_RestartRemoval::nothingIsScheduledWithoutTheFacility()
{
#ifdef Q_OS_WIN
    QSKIP("Windows schedules: the wine whole-program check reads the scheduled paths back from the registry");
#else
    TestSandbox sandbox;
    QVERIFY(sandbox.isReady());
    const QString file = sandbox.path(QStringLiteral("install/uninstaller"));
    QVERIFY(TestFiles::write(file));
    QVERIFY(!RestartRemoval::schedule({file}));
    QVERIFY(!RestartRemoval::schedule({}));
    QVERIFY(QFile::exists(file));
#endif
}

void tst_RestartRemoval::filesInUseAreMovedOut_data()
{
    QTest::addColumn<bool>("heldFile"); // a file another program holds open without delete sharing
    QTest::addColumn<bool>("linkedFile"); // a link to a file outside, which wine shows as that file
    QTest::newRow("program running from the installation") << false << false;
    QTest::newRow("and a file held without delete sharing") << true << false;
    QTest::newRow("and a link to a file outside") << false << true;
}

void tst_RestartRemoval::filesInUseAreMovedOut()
{
#ifndef Q_OS_WIN
    QSKIP("Only Windows keeps the files of a running program: elsewhere the removal takes them at once");
#else
    QFETCH(bool, heldFile);
    QFETCH(bool, linkedFile);
    TestSandbox sandbox;
    QVERIFY(sandbox.isReady());
    // The temporary folder, where the files in use go, inside the sandbox.
    const QString temp = sandbox.path(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(temp));
    const QByteArray savedTmp = qgetenv("TMP");
    const auto restoreTmp = qScopeGuard([&savedTmp] { qputenv("TMP", savedTmp); });
    qputenv("TMP", QDir::toNativeSeparators(temp).toLocal8Bit());
    QVERIFY(SafeRemoval::isSamePath(QDir::cleanPath(QDir::tempPath()), temp));

    const QString install = sandbox.path(QStringLiteral("install/Corvane"));
    const QString program = install + QStringLiteral("/bin/uninstaller.exe");
    const QString held = install + QStringLiteral("/held.dat");
    const QString canary = sandbox.path(QStringLiteral("outside/canary.txt"));
    QVERIFY(TestFiles::write(install + QStringLiteral("/AppConfig.xml")));
    QVERIFY(TestFiles::write(install + QStringLiteral("/translations/app_en.qm")));
    QVERIFY(TestFiles::write(held));
    QVERIFY(TestFiles::write(canary, QByteArrayLiteral("canary")));
    QVERIFY(QDir().mkpath(QFileInfo(program).path()));
    QVERIFY(QFile::copy(QStringLiteral(CLIENT_STANDIN), program));
    TestLinks links;
    if (linkedFile && !links.make(canary, install + QStringLiteral("/linked.dll")))
        QSKIP("no link to a file can be made here");
    QProcess running;
    running.start(program, {QStringLiteral("300")});
    QVERIFY(running.waitForStarted());
    const auto stop = qScopeGuard([&running] {
        running.kill();
        running.waitForFinished();
    });
    QFile holder(held);
    if (heldFile)
        QVERIFY(holder.open(QIODevice::ReadOnly));

    appinstaller::TreeWalker::Options options;
    options.maxReported = 1024;
    const SafeRemoval::TreeOutcome tree = SafeRemoval::removeTree(install, options);
    QVERIFY(!tree.complete);
    QVERIFY(tree.left.contains(native(program), Qt::CaseInsensitive));
    const RestartRemoval::Outcome outcome = RestartRemoval::finish(install, tree.left, options);

    const QStringList pending = pendingRemovals();
    QVERIFY(!outcome.complete);
    QVERIFY(!outcome.left.isEmpty());
    QCOMPARE(outcome.leftCount, std::size_t(outcome.left.size()));
    // The running program left the installation for a folder of the uninstaller's own, which goes at the restart
    // after it; nothing else moved.
    const QString moved = outcome.left.last();
    QVERIFY2(isAtOrInside(moved, temp) && !isAtOrInside(moved, install), qPrintable(moved));
    QCOMPARE(QFileInfo(moved).fileName(), QStringLiteral("uninstaller.exe"));
    QVERIFY(QFile::exists(moved));
    QVERIFY(!QFile::exists(program));
    const int movedAt = indexOfPath(pending, moved);
    const int folderAt = indexOfPath(pending, QFileInfo(moved).path());
    QVERIFY2(movedAt >= 0 && folderAt > movedAt, qPrintable(pending.join(QLatin1Char('\n'))));
    QVERIFY(QFile::exists(canary));
    QCOMPARE(TestFiles::entryExists(held), heldFile);
    if (heldFile) {
        // It cannot be moved: it goes in place, then its folder, which holds nothing else.
        QVERIFY(outcome.scheduled);
        QCOMPARE(outcome.left.size(), 2);
        QCOMPARE(QDir::cleanPath(QDir::fromNativeSeparators(outcome.left.first())), held);
        QVERIFY(indexOfPath(pending, held) >= 0);
        QVERIFY(indexOfPath(pending, install) > indexOfPath(pending, held));
        QVERIFY(!QFileInfo::exists(install + QStringLiteral("/bin")));
        return;
    }
    for (const QString &path : pending)
        QVERIFY2(!isAtOrInside(path, install)
                     && !SafeRemoval::isSamePath(QDir::cleanPath(QDir::fromNativeSeparators(path)), canary),
                 qPrintable(path));
    if (linkedFile) {
        // The link stays, named first; nothing is claimed to go at the restart, and nothing goes through it.
        QVERIFY(!outcome.scheduled);
        QCOMPARE(QDir::cleanPath(QDir::fromNativeSeparators(outcome.left.first())),
                 install + QStringLiteral("/linked.dll"));
        QVERIFY(TestFiles::entryExists(install + QStringLiteral("/linked.dll")));
        return;
    }
    // Everything that stays goes at the restart, and the installation is gone already: a new installation in the
    // same folder meets nothing scheduled there.
    QVERIFY(outcome.scheduled);
    QCOMPARE(outcome.left, QStringList{moved});
    QVERIFY(!QFileInfo::exists(install));
#endif
}

QTEST_GUILESS_MAIN(tst_RestartRemoval)
#include "tst_restartremoval.moc"
