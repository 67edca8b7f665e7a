// Start-up of the host with the sample plug-in against a bare Qt window: wall time and peak resident memory.
#include "BenchStats.h"
#include "ChildRun.h"
#include "TestSandbox.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTextStream>

namespace {

constexpr double kTimeoutSeconds = 30;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// 1: the programs quit right after their first show; 2: right after their first paint.
int g_quitAfter = 1;

// A user's runtime folder is a tmpfs (/run/user/<uid>): on a disk, the single-instance lock file's fdatasync
// alone costs the host milliseconds (4 ms on this machine's ext4 /tmp) that it never pays on a desktop.
QString sandboxBase()
{
    const QStorageInfo shm(QStringLiteral("/dev/shm"));
    if (shm.isValid() && shm.fileSystemType() == "tmpfs" && QFileInfo(shm.rootPath()).isWritable())
        return shm.rootPath();
    return QDir::tempPath();
}

// A fresh home and runtime folder for every start: the host allows one instance per user and runtime folder.
bool runOnce(const QString &program, ChildRun::Result *result)
{
    // It points this process's environment into it, which the child inherits; put back when it goes.
    const TestSandbox sandbox;
    if (!sandbox.isReady())
        return false;
    const QStringList environment =
        ChildRun::environmentWith({QStringLiteral("CORVANE_SAMPLE_QUIT_AFTER_SHOW=") + QString::number(g_quitAfter)});
    *result = ChildRun::run({program}, environment, kTimeoutSeconds);
    if (result->exitCode != 0) {
        out() << "# " << QDir::toNativeSeparators(program) << " ended with " << result->exitCode
              << (result->timedOut ? " (killed: it never quit)" : "") << Qt::endl;
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Every start's sandbox is a temporary folder.
    qputenv("TMPDIR", QFile::encodeName(sandboxBase()));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Host start-up against a bare Qt window; needs a display."));
    parser.addHelpOption();
    const QCommandLineOption hostOption(QStringLiteral("host"), QStringLiteral("The host program."),
                                        QStringLiteral("path"));
    const QCommandLineOption bareOption(QStringLiteral("bare"), QStringLiteral("The bare window program."),
                                        QStringLiteral("path"),
                                        QCoreApplication::applicationDirPath() + QStringLiteral("/bench_bare_window"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Starts of each, alternating."),
                                        QStringLiteral("n"), QStringLiteral("21"));
    const QCommandLineOption paintedOption(
        QStringLiteral("until-painted"),
        QStringLiteral("Quit after the first paint instead of the first show (the bare window paints nothing before "
                       "it quits after its show)."));
    parser.addOptions({hostOption, bareOption, runsOption, paintedOption});
    parser.process(app);
    if (parser.isSet(paintedOption))
        g_quitAfter = 2;
    const QString host = parser.value(hostOption);
    const QString bare = parser.value(bareOption);
    const int runs = parser.value(runsOption).toInt();
    if (!QFileInfo(host).isExecutable() || !QFileInfo(bare).isExecutable() || runs < 1) {
        out() << "# --host and --bare must name programs, --runs must be at least 1" << Qt::endl;
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        out() << "# no DISPLAY: run under xvfb-run" << Qt::endl;
        return 2;
    }

    // One start of each first, so that neither pays alone for a cold file cache.
    ChildRun::Result result;
    if (!runOnce(host, &result) || !runOnce(bare, &result))
        return 1;

    // The ratios are medians over the pairs of starts: the two starts of a pair run back to back, so a change
    // in the machine's load between pairs cancels out.
    QVector<double> hostSeconds, bareSeconds, hostRss, bareRss, timeRatios, memoryRatios;
    for (int i = 0; i < runs; ++i) {
        for (const bool hostTurn : {i % 2 == 0, i % 2 != 0}) {
            if (!runOnce(hostTurn ? host : bare, &result))
                return 1;
            (hostTurn ? hostSeconds : bareSeconds).append(result.seconds);
            (hostTurn ? hostRss : bareRss).append(result.peakRssKb);
        }
        timeRatios.append(hostSeconds.constLast() / bareSeconds.constLast());
        memoryRatios.append(hostRss.constLast() / bareRss.constLast());
    }
    const double time = BenchStats::median(timeRatios);
    const double memory = BenchStats::median(memoryRatios);
    out() << "# " << runs << " starts each, alternating, each until its first " << (g_quitAfter == 2 ? "paint" : "show")
          << Qt::endl;
    BenchStats::printRow(QStringLiteral("host start-up, wall time (host / bare Qt window)"),
                         BenchStats::milliseconds(BenchStats::median(hostSeconds) * 1000),
                         BenchStats::milliseconds(BenchStats::median(bareSeconds) * 1000), time,
                         QStringLiteral("<= 1.15"), time <= 1.15 ? QStringLiteral("yes") : QStringLiteral("no"));
    BenchStats::printRow(QStringLiteral("host start-up, peak RSS (host / bare Qt window)"),
                         QString::number(BenchStats::median(hostRss) / 1024, 'f', 1) + QStringLiteral(" MiB"),
                         QString::number(BenchStats::median(bareRss) / 1024, 'f', 1) + QStringLiteral(" MiB"), memory,
                         QStringLiteral("<= 1.10"), memory <= 1.10 ? QStringLiteral("yes") : QStringLiteral("no"));
    return 0;
}
