// The removal guard's decisions on real system folders (decisions only, nothing is removed there), and the
// link-safe tree removal inside a temporary folder.
#include "SafeRemoval.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using appinstaller::SafeRemoval;

namespace {
bool writeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}
} // namespace

class tst_SafeRemoval final : public QObject
{
    Q_OBJECT

private slots:
    void systemFoldersAreRefused_data();
    void systemFoldersAreRefused();
    void installFoldersAllowed_data();
    void installFoldersAllowed();
    void productFolderIsAllowed();
    void linkToHomeIsRefused();
    void plainNames_data();
    void plainNames();
    void treeRemovalNeverFollowsLinks();
    void linkGivenAsTheTreeIsRemovedAlone();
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
#endif
    QTest::newRow("below settings") << home + QStringLiteral("/.config/Corvane");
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
    QTest::newRow("usr local child") << QStringLiteral("/usr/local/Corvane") << true;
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

void tst_SafeRemoval::productFolderIsAllowed()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString product = dir.filePath(QStringLiteral("Corvane"));
    QVERIFY(SafeRemoval::mayRemoveDirectory(product));
    QVERIFY(QDir().mkpath(product));
    QVERIFY(SafeRemoval::mayRemoveDirectory(QDir::toNativeSeparators(product) + QDir::separator()));
}

void tst_SafeRemoval::linkToHomeIsRefused()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("looks-like-a-product"));
    if (!QFile::link(QDir::homePath(), link))
        QSKIP("symbolic links cannot be made here");
    // Decision only: the real home is never handed to a removal.
    QVERIFY(!SafeRemoval::mayRemoveDirectory(link));
    QVERIFY(!SafeRemoval::mayRemoveDirectory(link + QStringLiteral("/..")));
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
    if (!QFile::link(outside, tree + QStringLiteral("/a/folder-link"))
        || !QFile::link(outside + QStringLiteral("/canary.txt"), tree + QStringLiteral("/file-link"))
        || !QFile::link(dir.filePath(QStringLiteral("nowhere")), tree + QStringLiteral("/dangling")))
        QSKIP("symbolic links cannot be made here");

    QVERIFY(SafeRemoval::removeTree(tree));

    QVERIFY(!QFileInfo::exists(tree));
    QVERIFY(!QFileInfo(tree + QStringLiteral("/dangling")).isSymLink());
    QVERIFY(QFile::exists(outside + QStringLiteral("/canary.txt")));
    QVERIFY(QFile::exists(outside + QStringLiteral("/sub/canary.txt")));
}

void tst_SafeRemoval::linkGivenAsTheTreeIsRemovedAlone()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("target"));
    QVERIFY(writeFile(target + QStringLiteral("/canary.txt")));
    const QString link = dir.filePath(QStringLiteral("product"));
    if (!QFile::link(target, link))
        QSKIP("symbolic links cannot be made here");

    QVERIFY(SafeRemoval::removeTree(link));
    QVERIFY(!QFileInfo(link).isSymLink());
    QVERIFY(QFile::exists(target + QStringLiteral("/canary.txt")));
    QVERIFY(!SafeRemoval::removeTree(QString()));
}

QTEST_GUILESS_MAIN(tst_SafeRemoval)
#include "tst_saferemoval.moc"
