// The application hull: set-up file, translations and the one-instance-per-user refusal, seen from outside.
#include <thessel/ToolApplicationHull.h>

#include "TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// A program folder holding a copy of the probe, as an installation holds the host, in a sandbox of its own: the
// runtime folder that holds the lock is the sandbox's, so parallel tests never see each other's lock (on Windows
// the lock lies in the user's profile folder of the test pass's wine prefix, where only this test starts the probe).
struct ProgramFolder
{
    TestSandbox sandbox;
    QTemporaryDir dir;
    QString program;

    bool prepare(bool withTranslations)
    {
        if (!sandbox.isReady() || !dir.isValid())
            return false;
        program = dir.filePath(QFileInfo(QStringLiteral(HULL_PROBE)).fileName());
        if (!QFile::copy(QStringLiteral(HULL_PROBE), program))
            return false;
        if (!withTranslations)
            return true;
        return QDir(dir.path()).mkpath(QStringLiteral("translations"))
               && QFile::copy(QStringLiteral(HULL_PROBE_TRANSLATIONS "/Probe_en.qm"),
                              dir.filePath(QStringLiteral("translations/Probe_en.qm")))
               && QFile::copy(QStringLiteral(HULL_PROBE_TRANSLATIONS "/Probe_zh.qm"),
                              dir.filePath(QStringLiteral("translations/Probe_zh.qm")));
    }

    bool writeSetup(const QByteArray &content)
    {
        QFile file(dir.filePath(QStringLiteral("setup.xml")));
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }

    // Where the hull of a probe started by configure() keeps its lock.
    static QString lockFile(const QString &name) { return quill::ToolApplicationHull::lockFilePath(name); }

    void configure(QProcess &process, const QString &name, const QStringList &extra = {})
    {
        process.setProcessEnvironment(sandbox.environment());
        process.setProgram(program);
        process.setArguments(QStringList{name} + extra);
    }

    // Starts a probe that holds on until its input closes; true once its hull has started.
    bool startHolding(QProcess &process, const QString &name)
    {
        configure(process, name, {QStringLiteral("hold")});
        process.start();
        return process.waitForStarted(20000) && process.waitForReadyRead(20000)
               && process.readLine().startsWith("started");
    }

    QString run(const QString &name, const QStringList &extra = {}, int *exitCode = nullptr)
    {
        QProcess process;
        configure(process, name, extra);
        process.start();
        if (!process.waitForFinished(30000))
            return QStringLiteral("timeout");
        if (exitCode)
            *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }
};
} // namespace

class tst_ToolApplicationHull final : public QObject
{
    Q_OBJECT
private slots:
    void setupAndTranslations_data();
    void setupAndTranslations();
    void setupThatIsNoFileOfItsOwn_data();
    void setupThatIsNoFileOfItsOwn();
    void refusesASecondInstanceOfTheSameApplication();
    void takesOverALockLeftByADeadProcess();
    void takesOverALockNamingItsOwnProcessId();
    void startsAfterAKilledInstance();
    void exitsCleanlyWhenEndedBeforeTheFirstPaint();
};

void tst_ToolApplicationHull::setupAndTranslations_data()
{
    QTest::addColumn<QByteArray>("setup");
    QTest::addColumn<bool>("translations");
    QTest::addColumn<QString>("expected");

    const QString english = QStringLiteral("started language=0 versionType=0 text=Hello (English)");
    QTest::newRow("no set-up file") << QByteArray() << true << english;
    QTest::newRow("Chinese, version type 3")
        << QByteArray("<Setup><Language>1</Language><VersionType>3</VersionType></Setup>") << true
        << QStringLiteral("started language=1 versionType=3 text=你好");
    QTest::newRow("any root name, only version type")
        << QByteArray("<Whatever><VersionType> 2 </VersionType></Whatever>") << true
        << QStringLiteral("started language=0 versionType=2 text=Hello (English)");
    QTest::newRow("unknown language and bad number")
        << QByteArray("<Setup><Language>7</Language><VersionType>x</VersionType></Setup>") << true << english;
    QTest::newRow("not XML") << QByteArray("<Setup><Language>1") << true << english;
    // Deep enough to overflow the stack in Qt's recursive DOM code.
    QTest::newRow("nested 100000 levels")
        << QByteArray("<Setup><Language>1</Language>") + QByteArray("<a>").repeated(100000)
               + QByteArray("</a>").repeated(100000) + QByteArray("</Setup>")
        << true << english;
    // The streaming pre-check stops at the byte; the DOM would go on into the nest.
    QTest::newRow("invalid UTF-8 byte ahead of 100000 levels")
        << QByteArray("<Setup><Language>1</Language><Note>\xff</Note>") + QByteArray("<a>").repeated(100000)
               + QByteArray("</a>").repeated(100000) + QByteArray("</Setup>")
        << true << english;
    QTest::newRow("256 levels, the root included")
        << QByteArray("<Setup><Language>1</Language>") + QByteArray("<a>").repeated(255)
               + QByteArray("</a>").repeated(255) + QByteArray("</Setup>")
        << true << QStringLiteral("started language=1 versionType=0 text=你好");
    QTest::newRow("257 levels, the root included")
        << QByteArray("<Setup><Language>1</Language>") + QByteArray("<a>").repeated(256)
               + QByteArray("</a>").repeated(256) + QByteArray("</Setup>")
        << true << english;
    QTest::newRow("declared ISO-8859-1, encoded so")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Setup><Note>caf\xe9</Note>"
                      "<Language>1</Language></Setup>")
        << true << QStringLiteral("started language=1 versionType=0 text=你好");
    QTest::newRow("no translation files") << QByteArray("<Setup><Language>1</Language></Setup>") << false
                                          << QStringLiteral("started language=1 versionType=0 text=Hello");
}

void tst_ToolApplicationHull::setupAndTranslations()
{
    QFETCH(QByteArray, setup);
    QFETCH(bool, translations);
    QFETCH(QString, expected);
    ProgramFolder folder;
    QVERIFY(folder.prepare(translations));
    if (!setup.isEmpty())
        QVERIFY(folder.writeSetup(setup));
    int exitCode = -1;
    QCOMPARE(folder.run(QStringLiteral("Probe"), {}, &exitCode), expected);
    QCOMPARE(exitCode, 0);
}

// setup.xml as something other than a small regular file: the hull starts at once with the defaults, never
// blocking in the open or reading gigabytes; the legitimate neighbours beside each refusal still read.
void tst_ToolApplicationHull::setupThatIsNoFileOfItsOwn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    const QString english = QStringLiteral("started language=0 versionType=0 text=Hello (English)");
    const QString chinese = QStringLiteral("started language=1 versionType=3 text=你好");
    QTest::newRow("1 MiB, the limit") << "limit" << chinese;
    QTest::newRow("one byte over 1 MiB") << "over" << english;
    QTest::newRow("1.1 GB") << "huge" << english;
#ifndef _WIN32
    QTest::newRow("FIFO") << "fifo" << english;
    QTest::newRow("link to /dev/zero") << "zero" << english;
    QTest::newRow("link to a Chinese set-up elsewhere") << "link" << english;
#endif
}

void tst_ToolApplicationHull::setupThatIsNoFileOfItsOwn()
{
    QFETCH(QString, kind);
    ProgramFolder folder;
    QVERIFY(folder.prepare(true));
    const QByteArray chinese = "<Setup><Language>1</Language><VersionType>3</VersionType></Setup>";
    const auto padded = [&chinese](int size) -> QByteArray {
        return QByteArray("<!--") + QByteArray(size - chinese.size() - 7, 'p') + QByteArray("-->") + chinese;
    };
    const QString path = folder.dir.filePath(QStringLiteral("setup.xml"));
    const QByteArray native = QFile::encodeName(path);
    if (kind == QLatin1String("limit")) {
        QVERIFY(folder.writeSetup(padded(1024 * 1024)));
    } else if (kind == QLatin1String("over")) {
        QVERIFY(folder.writeSetup(padded(1024 * 1024 + 1)));
    } else if (kind == QLatin1String("huge")) {
        QVERIFY(folder.writeSetup(chinese));
        // Sparse: no room taken, but 1.1 GB to read.
        QVERIFY(QFile::resize(path, Q_INT64_C(1100) * 1000 * 1000));
#ifndef _WIN32
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    } else if (kind == QLatin1String("zero")) {
        QCOMPARE(::symlink("/dev/zero", native.constData()), 0);
    } else if (kind == QLatin1String("link")) {
        const QString target = folder.sandbox.path(QStringLiteral("setup-elsewhere.xml"));
        QVERIFY(folder.sandbox.writeFile(target, chinese));
        QCOMPARE(::symlink(QFile::encodeName(target).constData(), native.constData()), 0);
#endif
    }
    int exitCode = -1;
    QTEST(folder.run(QStringLiteral("Probe"), {}, &exitCode), "expected");
    QCOMPARE(exitCode, 0);
}

// The host's sequence: a window shown, the desktop asked for its geometry, the loop ended before anything was
// painted, the hull's tear-down, then the window destroyed as main() returns.
void tst_ToolApplicationHull::exitsCleanlyWhenEndedBeforeTheFirstPaint()
{
    ProgramFolder folder;
    QVERIFY(folder.prepare(true));
    int exitCode = -1;
    const QString output = folder.run(QStringLiteral("Probe"), {QStringLiteral("desktop")}, &exitCode);
    QVERIFY2(output.contains(QStringLiteral("desktop=")), qPrintable(output));
    QCOMPARE(exitCode, 0);
}

void tst_ToolApplicationHull::refusesASecondInstanceOfTheSameApplication()
{
    ProgramFolder folder;
    QVERIFY(folder.prepare(true));

    QProcess first;
    QVERIFY(folder.startHolding(first, QStringLiteral("Probe")));
    QVERIFY(QFile::exists(ProgramFolder::lockFile(QStringLiteral("Probe"))));

    int exitCode = -1;
    QCOMPARE(folder.run(QStringLiteral("Probe"), {}, &exitCode), QStringLiteral("refused"));
    QCOMPARE(exitCode, 0);
    // Another application of the same user is not affected, whatever the order its singletons die in.
    QVERIFY(folder.run(QStringLiteral("Other"), {QStringLiteral("early-singleton")}, &exitCode)
                .startsWith(QLatin1String("started")));
    QCOMPARE(exitCode, 0);

    first.closeWriteChannel();
    QVERIFY(first.waitForFinished(20000));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);
    // The lock went with the first instance.
    QVERIFY(folder.run(QStringLiteral("Probe")).startsWith(QLatin1String("started")));
}

void tst_ToolApplicationHull::takesOverALockLeftByADeadProcess()
{
    ProgramFolder folder;
    QVERIFY(folder.prepare(true));
    int exitCode = -1;
    QVERIFY(folder.run(QStringLiteral("Probe"), {QStringLiteral("dead-pid-lock")}, &exitCode)
                .startsWith(QLatin1String("started")));
    QCOMPARE(exitCode, 0);
    QVERIFY(!QFile::exists(ProgramFolder::lockFile(QStringLiteral("Probe"))));
}

// A killed instance leaves its lock; where the next process gets the same id (wine hands out the id of the process
// that ended last), the lock names a live process of the same name: it must still be taken over.
void tst_ToolApplicationHull::takesOverALockNamingItsOwnProcessId()
{
    ProgramFolder folder;
    QVERIFY(folder.prepare(true));
    int exitCode = -1;
    QCOMPARE(folder.run(QStringLiteral("Probe"), {QStringLiteral("own-pid-lock")}, &exitCode),
             QStringLiteral("started language=0 versionType=0 text=Hello (English)"));
    QCOMPARE(exitCode, 0);
    QVERIFY(!QFile::exists(ProgramFolder::lockFile(QStringLiteral("Probe"))));
}

// The whole case as it happens: an instance is killed, then the program is started again, and again.
void tst_ToolApplicationHull::startsAfterAKilledInstance()
{
    ProgramFolder folder;
    QVERIFY(folder.prepare(true));
    QProcess first;
    QVERIFY(folder.startHolding(first, QStringLiteral("Probe")));
    const qint64 killed = first.processId();
    first.kill();
    QVERIFY(first.waitForFinished(20000));
    QVERIFY(QFile::exists(ProgramFolder::lockFile(QStringLiteral("Probe"))));

    for (int start = 0; start < 2; ++start) {
        QProcess next;
        QVERIFY(folder.startHolding(next, QStringLiteral("Probe")));
        // Whether the system handed on the id shows in the log; the lock is taken over either way.
        qInfo("killed instance %lld, new instance %lld", killed, next.processId());
        // While it runs, the lock it took over is its own and refuses the next.
        QCOMPARE(folder.run(QStringLiteral("Probe")), QStringLiteral("refused"));
        next.kill();
        QVERIFY(next.waitForFinished(20000));
    }
    // On Windows the lock lies outside the sandbox.
    QVERIFY(QFile::remove(ProgramFolder::lockFile(QStringLiteral("Probe"))));
}

QTEST_GUILESS_MAIN(tst_ToolApplicationHull)
#include "tst_toolapplicationhull.moc"
