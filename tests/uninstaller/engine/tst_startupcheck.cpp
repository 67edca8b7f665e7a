// The start-up decisions, driven through fake probes: their order, which are asked at all, and the refusal each
// situation gives.
#include "StartUpCheck.h"

#include "AppConfig.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using appinstaller::StartUpCheck;

// Rows from decisions_data run through decisions one at a time, sharing only the two file paths
// that initTestCase prepares. Each row checks both the refusal returned and the trace of probes
// called, so an extra, missing or reordered question fails even when the refusal is right.
class tst_StartUpCheck final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void decisions_data();
    void decisions();

private:
    // Owns the directory both files are written to and removes it when the test object is
    // destroyed, so the paths stay valid for every row.
    QTemporaryDir m_dir;
    QString m_readable;
    QString m_unreadable;
};

void tst_StartUpCheck::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_readable = m_dir.filePath(QStringLiteral("readable.xml"));
    m_unreadable = m_dir.filePath(QStringLiteral("unreadable.xml"));
    // Both QFile objects close when this function returns, which flushes their contents before any
    // row reads them.
    QFile readable(m_readable);
    QVERIFY(readable.open(QIODevice::WriteOnly));
    readable.write("<AppConfig><GUID>{A}</GUID><ProgramName>Corvane</ProgramName></AppConfig>");
    QFile unreadable(m_unreadable);
    QVERIFY(unreadable.open(QIODevice::WriteOnly));
    // The closing AppConfig tag is left out, so the XML is not well formed although the program
    // name is present in full.
    unreadable.write("<AppConfig><GUID>{A}</GUID><ProgramName>Corvane</ProgramName>");
}

void tst_StartUpCheck::decisions_data()
{
    QTest::addColumn<bool>("readable");
    // What isRunning answers on each call, in order (the last answer repeats).
    QTest::addColumn<QList<bool>>("running");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("confirms");
    QTest::addColumn<StartUpCheck::Refusal>("refusal");
    // The probes asked, in order: r running, i installed, q the question.
    QTest::addColumn<QString>("asked");

    QTest::newRow("all allow") << true << QList<bool>{false} << true << true << StartUpCheck::NoRefusal << "riqr";
    QTest::newRow("client runs, not installed")
        << true << QList<bool>{true} << false << true << StartUpCheck::HostRunning << "r";
    QTest::newRow("client runs, description unreadable")
        << false << QList<bool>{true} << true << true << StartUpCheck::HostRunning << "r";
    QTest::newRow("description unreadable")
        << false << QList<bool>{false} << true << true << StartUpCheck::DescriptionUnreadable << "r";
    QTest::newRow("not installed") << true << QList<bool>{false} << false << true << StartUpCheck::NotInstalled << "ri";
    QTest::newRow("declined") << true << QList<bool>{false} << true << false << StartUpCheck::Declined << "riq";
    // The first r takes false and lets the check go on to i and q; the second r takes true, so
    // consent already given still ends in HostRunning.
    QTest::newRow("client started while the question was open")
        << true << QList<bool>{false, true} << true << true << StartUpCheck::HostRunning << "riqr";
    // Declining wins over a client started meanwhile: nothing more is shown.
    QTest::newRow("declined while the client was started")
        << true << QList<bool>{false, true} << true << false << StartUpCheck::Declined << "riq";
}

void tst_StartUpCheck::decisions()
{
    QFETCH(bool, readable);
    QFETCH(QList<bool>, running);
    QFETCH(bool, installed);
    QFETCH(bool, confirms);
    const AppConfig config(readable ? m_readable : m_unreadable);
    // Confirms the files behave as the row assumes before any decision is judged on them.
    QCOMPARE(config.isUnreadable(), !readable);

    QString asked;
    QStringList names;
    StartUpCheck::Probes probes;
    probes.isRunning = [&](const QString &name) {
        names.append(name);
        // The count of r already in the trace is the index of this call, capped at the last entry.
        // With {false, true} the calls give false, true, true; with {false} always false. The
        // letter must be appended after this line or the first answer would be skipped, and the
        // list must not be empty.
        const bool answer = running.at(std::min<int>(asked.count(QLatin1Char('r')), running.size() - 1));
        asked += QLatin1Char('r');
        return answer;
    };
    probes.isInstalled = [&] {
        asked += QLatin1Char('i');
        return installed;
    };
    probes.userConfirms = [&] {
        asked += QLatin1Char('q');
        return confirms;
    };

    // This call fills the trace and names through the lambdas' references, so it must come before
    // the checks below.
    QTEST(StartUpCheck::decide(config, probes), "refusal");
    QTEST(asked, "asked");
    // The running check looks for the description's program; an unreadable one names none.
    for (const QString &name : qAsConst(names))
        QCOMPARE(name, readable ? QStringLiteral("Corvane") : QString());
}

// The question is answered by a lambda, so no GUI application is needed.
QTEST_GUILESS_MAIN(tst_StartUpCheck)
#include "tst_startupcheck.moc"
