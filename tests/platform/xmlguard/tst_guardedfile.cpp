// The guarded read of a file from outside: what is read, and what is refused before a byte is read.
#include <xmlguard/GuardedFile.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

// Reads files of different kinds and sizes through GuardedFile::read() and checks the verdict.
// init() builds the same set of files in a new folder before each row; a row then names one of
// them, says whether links are followed, and gives the expected status and byte count. Both enums
// travel through the test table as variants, so they have to be declared as metatypes before the
// first column uses them.
Q_DECLARE_METATYPE(GuardedFile::Status)
Q_DECLARE_METATYPE(GuardedFile::Links)

class tst_GuardedFile final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void verdicts_data();
    void verdicts();

private:
    bool write(const QString &name, const QByteArray &bytes);
    QScopedPointer<QTemporaryDir> m_dir;
};

namespace {
// The limit is inclusive: 64 bytes are read, 65 are refused.
constexpr qint64 kLimit = 64;
} // namespace

void tst_GuardedFile::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    QVERIFY(write(QStringLiteral("small.xml"), "<r/>"));
    QVERIFY(write(QStringLiteral("at-limit.xml"), QByteArray(kLimit, 'x')));
    QVERIFY(write(QStringLiteral("over-limit.xml"), QByteArray(kLimit + 1, 'x')));
    QVERIFY(write(QStringLiteral("empty.xml"), QByteArray()));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder")));
#ifndef _WIN32
    const QByteArray dir = QFile::encodeName(m_dir->path());
    QCOMPARE(::mkfifo(QByteArray(dir + "/fifo.xml").constData(), 0600), 0);
    // An endless device that reports a size of 0, so comparing the size with the limit would not
    // stop it; the file type has to be checked.
    QCOMPARE(::symlink("/dev/zero", QByteArray(dir + "/zero.xml").constData()), 0);
    // A relative target is resolved from the folder of the link, so this leads to the small.xml
    // beside it.
    QCOMPARE(::symlink("small.xml", QByteArray(dir + "/link.xml").constData()), 0);
    QCOMPARE(::symlink("over-limit.xml", QByteArray(dir + "/link-over.xml").constData()), 0);
#endif
}

// A short write counts as a failure too, since a file of the wrong size would make the limit rows
// meaningless. Empty input succeeds with 0 == 0.
bool tst_GuardedFile::write(const QString &name, const QByteArray &bytes)
{
    QFile file(m_dir->filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void tst_GuardedFile::verdicts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<GuardedFile::Links>("links");
    QTest::addColumn<GuardedFile::Status>("status");
    QTest::addColumn<int>("size");

    using S = GuardedFile::Status;
    const auto refuse = GuardedFile::Links::Refuse;
    const auto follow = GuardedFile::Links::Follow;
    QTest::newRow("small") << "small.xml" << refuse << S::Read << 4;
    QTest::newRow("empty") << "empty.xml" << refuse << S::Read << 0;
    QTest::newRow("at the limit") << "at-limit.xml" << refuse << S::Read << int(kLimit);
    QTest::newRow("one byte over") << "over-limit.xml" << refuse << S::TooLarge << 0;
    QTest::newRow("missing") << "none.xml" << refuse << S::Missing << 0;
    QTest::newRow("missing folder on the way") << "none/small.xml" << refuse << S::Missing << 0;
    QTest::newRow("folder") << "folder" << follow << S::NotRegular << 0;
#ifndef _WIN32
    // Would block the open (and then the read) forever without O_NONBLOCK.
    QTest::newRow("FIFO") << "fifo.xml" << follow << S::NotRegular << 0;
    QTest::newRow("link to /dev/zero, followed") << "zero.xml" << follow << S::NotRegular << 0;
    QTest::newRow("link to /dev/zero, refused") << "zero.xml" << refuse << S::NotRegular << 0;
    QTest::newRow("link to a file, refused") << "link.xml" << refuse << S::NotRegular << 0;
    QTest::newRow("link to a file, followed") << "link.xml" << follow << S::Read << 4;
    // The size that counts is the target's 65 bytes. The link itself is just 14 bytes long, the
    // length of its target's name, and would pass.
    QTest::newRow("link to a file over the limit") << "link-over.xml" << follow << S::TooLarge << 0;
#endif
}

void tst_GuardedFile::verdicts()
{
    QFETCH(QString, name);
    QFETCH(GuardedFile::Links, links);
    QFETCH(GuardedFile::Status, status);
    QFETCH(int, size);

    const GuardedFile::Content content = GuardedFile::read(m_dir->filePath(name), kLimit, links);
    QCOMPARE(content.status, status);
    // Refused files have to come back without any bytes. As an empty file also gives 0, the status
    // above is what tells the two apart.
    QCOMPARE(content.bytes.size(), size);
    QCOMPARE(content.why.isEmpty(), status == GuardedFile::Status::Read);
}

QTEST_GUILESS_MAIN(tst_GuardedFile)
#include "tst_guardedfile.moc"
