// The application hull: set-up file, translations and the one-instance-per-user refusal, seen from outside.
#include <thessel/ToolApplicationHull.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A program folder holding a copy of the probe, as an installation holds the host.
struct ProgramFolder
{
    QTemporaryDir dir;
    QString program;

    bool prepare(bool withTranslations)
    {
        if (!dir.isValid())
            return false;
        program = dir.filePath(QStringLiteral("hull_probe"));
        if (!QFile::copy(QStringLiteral(HULL_PROBE), program))
            return false;
        if (!QDir(dir.path()).mkpath(QStringLiteral("run"))
            || !QFile::setPermissions(dir.filePath(QStringLiteral("run")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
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

    // The runtime folder is private to this test, so parallel tests never see each other's lock.
    void configure(QProcess &process, const QString &name, const QStringList &extra = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
        process.setProcessEnvironment(env);
        process.setProgram(program);
        process.setArguments(QStringList{name} + extra);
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
    void refusesASecondInstanceOfTheSameApplication();
    void takesOverALockLeftByADeadProcess();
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
    folder.configure(first, QStringLiteral("Probe"), {QStringLiteral("hold")});
    first.start();
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(first.canReadLine(), 20000);
    QVERIFY(first.readLine().startsWith("started"));
    QVERIFY(QFile::exists(folder.dir.filePath(QStringLiteral("run/Probe.lock"))));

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
    QFile stale(folder.dir.filePath(QStringLiteral("run/Probe.lock")));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    // The highest process id Linux hands out; no process holds it while this test runs.
    QVERIFY(stale.write("4194303\nhull_probe\n" + QSysInfo::machineHostName().toUtf8() + "\n") > 0);
    stale.close();
    QVERIFY(folder.run(QStringLiteral("Probe")).startsWith(QLatin1String("started")));
}

QTEST_GUILESS_MAIN(tst_ToolApplicationHull)
#include "tst_toolapplicationhull.moc"
