// Which remnants of a removal are scheduled for deletion at the next restart, and in which order: inside a
// sandboxed installation folder, with the system's links (nothing is scheduled by these decisions).
#include "RestartRemoval.h"

#include "TestFiles.h"
#include "TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

using appinstaller::RestartRemoval;

class tst_RestartRemoval final : public QObject
{
    Q_OBJECT

private slots:
    void filesFirstThenFoldersDeepestFirst();
    void outsideTheFolderIsLeftOut();
    void throughALinkIsLeftOut();
    void guardedFolderPlansNothing();
    void nothingIsScheduledWithoutTheFacility();
};

namespace {
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}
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
    // A folder that stayed because it could not be listed is a folder: after its files, before its parent.
    const QStringList folderLeft{native(install + QStringLiteral("/styles/a")),
                                 native(install + QStringLiteral("/uninstaller.exe"))};
    QCOMPARE(RestartRemoval::plan(install, folderLeft),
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

void tst_RestartRemoval::throughALinkIsLeftOut()
{
    TestSandbox sandbox;
    QVERIFY(sandbox.isReady());
    const QString install = sandbox.path(QStringLiteral("install"));
    QVERIFY(TestFiles::write(install + QStringLiteral("/uninstaller.exe")));
    QVERIFY(TestFiles::write(sandbox.path(QStringLiteral("outside/canary.dll"))));
    // On Windows QFile::link makes a .lnk shortcut, a file: the guard's own tests cover real links there.
    if (!QFile::link(sandbox.path(QStringLiteral("outside")), install + QStringLiteral("/linked"))
        || !QFileInfo(install + QStringLiteral("/linked")).isSymLink()
        || QFileInfo(install + QStringLiteral("/linked")).isShortcut())
        QSKIP("no symbolic link can be made here with QFile::link");
    const QStringList left{native(install + QStringLiteral("/uninstaller.exe")),
                           native(install + QStringLiteral("/linked/canary.dll")),
                           native(install + QStringLiteral("/linked"))};
    // The link itself is no folder to enter: it goes as an entry, its target is never named.
    QCOMPARE(RestartRemoval::plan(install, left),
             (QStringList{native(install + QStringLiteral("/uninstaller.exe")),
                          native(install + QStringLiteral("/linked")), native(install)}));
    // Nor is a linked folder ever the folder planned for.
    QVERIFY(RestartRemoval::plan(install + QStringLiteral("/linked"), left).isEmpty());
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

QTEST_GUILESS_MAIN(tst_RestartRemoval)
#include "tst_restartremoval.moc"
