// The guarded save of a settings file: what is replaced, what is refused, and that a failed save loses nothing.
#include <xmlguard/GuardedSave.h>

#include "FullFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

// Saves new content over different kinds of path with GuardedSave::save() and then looks at the
// disk, not just at the returned status. Each test sets up its own temporary folder with the old
// content, saves, and compares the file, its neighbours and, for links, the target with what was
// there before. One test checks that the file mode survives, another that running out of space
// leaves the old file whole.
Q_DECLARE_METATYPE(GuardedSave::Status)

namespace {
// The old and new text differ in one digit and have the same length, so only comparing the content
// tells them apart.
const QByteArray kOld = "<Upgrade><Prompt><Value>1</Value></Prompt></Upgrade>\n";
const QByteArray kNew = "<Upgrade><Prompt><Value>0</Value></Prompt></Upgrade>\n";

// The marker for a file that cannot be opened differs from both contents, so a lost file fails the
// comparison.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Hidden and System are included so that a temporary file with a leading dot, a FIFO or a dangling
// link is listed as well.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
} // namespace

class tst_GuardedSave final : public QObject
{
    Q_OBJECT

private slots:
    void savesAndRefuses_data();
    void savesAndRefuses();
    void keepsThePermissions();
    void fullDiskLeavesTheFileByteForByte();
};

void tst_GuardedSave::savesAndRefuses_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<GuardedSave::Status>("status");

    using S = GuardedSave::Status;
    QTest::newRow("regular file") << "regular" << S::Saved;
    QTest::newRow("no file yet") << "missing" << S::Saved;
    QTest::newRow("folder") << "folder" << S::NotRegular;
#ifndef _WIN32
    QTest::newRow("link to a file elsewhere") << "link" << S::NotRegular;
    QTest::newRow("dangling link") << "dangling" << S::NotRegular;
    QTest::newRow("FIFO") << "fifo" << S::NotRegular;
    // Only the file itself counts: a settings file in a linked folder is saved.
    QTest::newRow("in a linked folder") << "linked folder" << S::Saved;
#endif
}

// Every case: what the path holds afterwards, what lies beside it, and (for a link) what it led to.
void tst_GuardedSave::savesAndRefuses()
{
    QFETCH(QString, kind);
    QFETCH(GuardedSave::Status, status);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("app"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.xml"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(write(elsewhere, kOld));
    QString path = folder + QStringLiteral("/Upgrade.xml");
    // The same single name is expected in each case: a refused path keeps its entry, and saving
    // where no file existed creates it.
    QStringList expected{QStringLiteral("Upgrade.xml")};
    if (kind == QLatin1String("regular"))
        QVERIFY(write(path, kOld));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
#ifndef _WIN32
    else if (kind == QLatin1String("link"))
        QCOMPARE(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(path).constData()), 0);
    else if (kind == QLatin1String("dangling"))
        QCOMPARE(::symlink("../nowhere.xml", QFile::encodeName(path).constData()), 0);
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("linked folder")) {
        QVERIFY(write(path, kOld));
        QCOMPARE(::symlink("app", QFile::encodeName(dir.filePath(QStringLiteral("linked"))).constData()), 0);
        // The file is now reached through the link "linked", while entries(folder) still lists the
        // real folder behind it.
        path = dir.filePath(QStringLiteral("linked/Upgrade.xml"));
    }
#endif
#ifndef _WIN32
    struct stat before = {};
    QCOMPARE(::lstat(QFile::encodeName(elsewhere).constData(), &before), 0);
#endif

    const GuardedSave::Result result = GuardedSave::save(path, kNew);
    QCOMPARE(result.status, status);
    QCOMPARE(result.why.isEmpty(), status == GuardedSave::Status::Saved);
    // No temporary file stays beside it, whatever the outcome.
    QCOMPARE(entries(folder), expected);
    // A successful save is finished here; what follows applies to refusals, where nothing may have
    // changed.
    if (status == GuardedSave::Status::Saved) {
        QCOMPARE(contentOf(path), kNew);
        return;
    }
    QCOMPARE(contentOf(elsewhere), kOld);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("nowhere.xml"))));
    const QFileInfo after(path);
    QCOMPARE(after.isSymLink(), kind == QLatin1String("link") || kind == QLatin1String("dangling"));
    QCOMPARE(after.isDir(), kind == QLatin1String("folder"));
#ifndef _WIN32
    // The link's target is the same file, not one put in its place.
    struct stat target = {};
    QCOMPARE(::lstat(QFile::encodeName(elsewhere).constData(), &target), 0);
    // Equal content would not reveal a file that was swapped for a copy. A different inode number
    // does.
    QCOMPARE(target.st_ino, before.st_ino);
#endif
}

void tst_GuardedSave::keepsThePermissions()
{
#ifdef _WIN32
    QSKIP("POSIX permissions");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Upgrade.xml"));
    QVERIFY(write(path, kOld));
    // Mode 0640 is neither the 0600 usual for temporary files nor the 0644 that a common umask
    // gives, so it can hardly come about by chance if the file is replaced.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    QVERIFY(GuardedSave::save(path, kNew).isSaved());
    struct stat info = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask removes the file type bits, which st_mode also holds.
    QCOMPARE(info.st_mode & 07777, mode_t(0640));
    QCOMPARE(contentOf(path), kNew);
#endif
}

void tst_GuardedSave::fullDiskLeavesTheFileByteForByte()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(folder));
    FullFileSystem disk(folder);
    if (!disk.isReady())
        QSKIP(qPrintable(disk.why()));
    const QString path = folder + QStringLiteral("/Upgrade.xml");
    QVERIFY(write(path, kOld));
    // Just inside: with room left the same save goes through.
    QVERIFY(GuardedSave::save(path, kNew).isSaved());
    // Puts the old content back after the successful save. This has to happen before the disk is
    // filled, as there would be no room for it later.
    QVERIFY(write(path, kOld));
    QVERIFY(disk.fill());

    // 100 copies of 53 bytes make 5300, more than a 4 KiB block, so the new content cannot fit
    // into a little leftover space.
    const GuardedSave::Result result = GuardedSave::save(path, QByteArray(kNew).repeated(100));
    QCOMPARE(result.status, GuardedSave::Status::Failed);
    // Checks which step failed: the reason has to name the writing, so an earlier failure, such as
    // a refused path, does not count.
    QVERIFY2(result.why.contains(QStringLiteral("writing")), qPrintable(result.why));
    QCOMPARE(contentOf(path), kOld);
    // The filler is the file that used up the space. It comes second because sorting by name puts
    // upper-case letters first.
    QCOMPARE(entries(folder), (QStringList{QStringLiteral("Upgrade.xml"), QStringLiteral("filler")}));
}

QTEST_GUILESS_MAIN(tst_GuardedSave)
#include "tst_guardedsave.moc"
