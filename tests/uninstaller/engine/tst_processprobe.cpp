// The running-client check, against real processes started under chosen names.
#include "ProcessProbe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <memory>
#include <vector>

#ifndef Q_OS_WIN
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {
// Process lists name a Windows program with its extension.
#ifdef Q_OS_WIN
const QString kExtension = QStringLiteral(".exe");
#else
const QString kExtension;
#endif
const QString kProbeName = QStringLiteral("CorvaneProbe") + kExtension;
} // namespace

class tst_ProcessProbe final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void names_data();
    void names();
    void ownProcessNeverCounts();
    void twoInstancesAndEnd();
#ifndef Q_OS_WIN
    void endedButNotReapedDoesNotRun();
#endif

private:
    // Starts a copy of a small program under the given file name; null when that failed.
    QProcess *startAs(const QString &fileName);

    QTemporaryDir m_dir;
    QString m_program;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

void tst_ProcessProbe::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_program = QStringLiteral(CLIENT_STANDIN);
    QVERIFY2(QFileInfo(m_program).isExecutable(), "the stand-in client program is not built");
    QVERIFY(startAs(kProbeName));
}

void tst_ProcessProbe::cleanupTestCase()
{
    for (const auto &process : m_processes) {
        process->kill();
        process->waitForFinished();
    }
    m_processes.clear();
}

void tst_ProcessProbe::cleanup()
{
    // Keep only the first probe, which every row of names() looks for.
    while (m_processes.size() > 1) {
        m_processes.back()->kill();
        m_processes.back()->waitForFinished();
        m_processes.pop_back();
    }
}

QProcess *tst_ProcessProbe::startAs(const QString &fileName)
{
    const QString folder = m_dir.filePath(QString::number(m_processes.size()));
    const QString copy = folder + QLatin1Char('/') + fileName;
    if (!QDir().mkpath(folder) || !QFile::copy(m_program, copy))
        return nullptr;
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto process = std::make_unique<QProcess>();
    process->start(copy, {QStringLiteral("300")});
    if (!process->waitForStarted())
        return nullptr;
    m_processes.push_back(std::move(process));
    return m_processes.back().get();
}

void tst_ProcessProbe::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("running");
    QTest::newRow("exact name") << kProbeName << true;
    QTest::newRow("case differs") << kProbeName.toLower() << false;
    QTest::newRow("prefix only") << kProbeName.left(8) << false;
    QTest::newRow("longer name") << kProbeName + QStringLiteral(".exe") << false;
    if (!kExtension.isEmpty())
        QTest::newRow("without the extension") << QStringLiteral("CorvaneProbe") << false;
    QTest::newRow("slash path reduced") << QStringLiteral("/some/folder/") + kProbeName << true;
    QTest::newRow("long slash path reduced") << QString(400, QLatin1Char('d')) + QLatin1Char('/') + kProbeName << true;
    QTest::newRow("backslash path compared whole") << QStringLiteral("C:\\folder\\") + kProbeName << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("trailing slash leaves nothing") << kProbeName + QLatin1Char('/') << false;
    QTest::newRow("longer than 259") << QString(300, QLatin1Char('C')) << false;
}

void tst_ProcessProbe::names()
{
    QFETCH(QString, name);
    QTEST(isProcessRunning(name), "running");
}

void tst_ProcessProbe::ownProcessNeverCounts()
{
    const QString ownName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QVERIFY(!isProcessRunning(ownName));
    // Another process under the same name does count.
    QVERIFY(startAs(ownName));
    QVERIFY(isProcessRunning(ownName));
}

void tst_ProcessProbe::twoInstancesAndEnd()
{
    const QString name = QStringLiteral("CorvaneTwice") + kExtension;
    QProcess *first = startAs(name);
    QVERIFY(first);
    QVERIFY(startAs(name));
    QVERIFY(isProcessRunning(name));

    // Each check takes a new snapshot: the ended processes are not found any more.
    cleanup();
    QVERIFY(!isProcessRunning(name));
    QVERIFY(isProcessRunning(kProbeName));
}

#ifndef Q_OS_WIN
// A client that has ended but was never reaped by its parent (a zombie: on a machine whose first process reaps
// no orphans it stays for good) is no running client; the same program still running is one.
void tst_ProcessProbe::endedButNotReapedDoesNotRun()
{
    const QString name = QStringLiteral("CorvaneZombie");
    const QString folder = m_dir.filePath(QStringLiteral("zombie"));
    const QString copy = folder + QLatin1Char('/') + name;
    QVERIFY(QDir().mkpath(folder) && QFile::copy(m_program, copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray program = QFile::encodeName(copy);

    // fork and exec by hand: QProcess reaps its children itself.
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(ready[1]);
        char go;
        // Run until told to end, so that the running state is checked first.
        if (::read(ready[0], &go, 1) < 0)
            ::_exit(1);
        ::execl(program.constData(), program.constData(), "0", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(ready[0]);
    const auto reap = qScopeGuard([child, &ready] {
        ::close(ready[1]);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    });
    // The child is still a fork of this test until it execs: wait for its own name.
    const QString status = QStringLiteral("/proc/%1/status").arg(child);
    QVERIFY(::write(ready[1], "x", 1) == 1);
    const auto state = [&status] {
        QFile file(status);
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(state().contains(QStringLiteral("State:\tZ")), 10000);
    QVERIFY2(state().contains(QStringLiteral("Name:\t") + name), qPrintable(state()));
    QVERIFY(!isProcessRunning(name));

    // The same name running is found.
    QVERIFY(startAs(name));
    QVERIFY(isProcessRunning(name));
}
#endif

QTEST_GUILESS_MAIN(tst_ProcessProbe)
#include "tst_processprobe.moc"
