// The uninstaller's running-program probe against pgrep -x, with a long process table.
#include "BenchStats.h"
#include "ChildRun.h"
#include "SleeperPool.h"

#include "ProcessProbe.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>

namespace {

// Not running anywhere, so both walk the whole table, as the uninstaller does whenever the host is closed.
// Short enough for pgrep, which compares at most 15 characters.
const QString kAbsentName = QStringLiteral("cvbenchabsent");

// Lines written here end with Qt::endl, which flushes, so they stay in order with the rows that
// BenchStats prints through its own stream.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

int processCount()
{
    // Folders in /proc whose names begin with a digit stand for processes; threads are not listed
    // there.
    return QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs).size();
}

struct Timings
{
    // Both are medians in seconds.
    double engine = 0;
    double reference = 0;
};

// Alternating calls; the engine's answer and pgrep's exit code must agree that the name is absent.
bool measure(int runs, Timings *timings)
{
    QVector<double> engine;
    QVector<double> reference;
    for (int i = 0; i < runs; ++i) {
        const auto probe = [&engine] {
            QElapsedTimer timer;
            timer.start();
            const bool running = isProcessRunning(kAbsentName);
            // Nanoseconds become seconds, the unit ChildRun reports.
            engine.append(timer.nsecsElapsed() / 1e9);
            return !running;
        };
        const auto pgrep = [&reference] {
            // The time runs from the fork to the end of pgrep, so its start-up is included.
            const ChildRun::Result run = ChildRun::run({QStringLiteral("pgrep"), QStringLiteral("-x"), kAbsentName});
            reference.append(run.seconds);
            // pgrep exits with 1 when nothing matched. A match, an error of its own or the -1 of a
            // killed run all make the round fail.
            return run.exitCode == 1;
        };
        // Even rounds call the probe first, odd rounds pgrep. The first wrong answer stops the
        // measurement, and timings stays untouched.
        if (!(i % 2 == 0 ? probe() && pgrep() : pgrep() && probe())) {
            out() << "# the probe or pgrep found " << kAbsentName << " running" << Qt::endl;
            return false;
        }
    }
    timings->engine = BenchStats::median(engine);
    timings->reference = BenchStats::median(reference);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("isProcessRunning against pgrep -x with many processes."));
    parser.addHelpOption();
    const QCommandLineOption processesOption(QStringLiteral("processes"), QStringLiteral("Extra processes started."),
                                             QStringLiteral("n"), QStringLiteral("1000"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Calls of each, alternating."),
                                        QStringLiteral("n"), QStringLiteral("21"));
    const QCommandLineOption noGrowthOption(QStringLiteral("no-growth"), QStringLiteral("Only the full count."));
    parser.addOptions({processesOption, runsOption, noGrowthOption});
    parser.process(app);
    const int processes = parser.value(processesOption).toInt();
    const int runs = parser.value(runsOption).toInt();
    // With at least 1000, the smallest step below, processes / 1000, is never zero.
    if (processes < 1000 || runs < 1) {
        out() << "# --processes must be at least 1000, --runs at least 1" << Qt::endl;
        return 2;
    }

    // Lives until main() returns, so the sleepers stay through all measurements and every return
    // ends them.
    SleeperPool sleepers;
    // The probe must see what pgrep sees, or the comparison means nothing.
    if (!sleepers.growTo(1) || !isProcessRunning(QStringLiteral("sleep"))) {
        out() << "# could not start sleep, or the probe does not see it" << Qt::endl;
        return 1;
    }

    // The counts must rise, because the pool only grows: 1000 gives 1, 10, 100, 1000, and 2500
    // gives 2, 25, 250, 2500.
    QVector<int> counts;
    if (!parser.isSet(noGrowthOption))
        counts << processes / 1000 << processes / 100 << processes / 10;
    counts << processes;
    for (const int count : qAsConst(counts)) {
        if (!sleepers.growTo(count)) {
            out() << "# could not start " << count << " sleep processes" << Qt::endl;
            return 1;
        }
        Timings timings;
        if (!measure(runs, &timings))
            return 1;
        // Covers every process in the system, so it is normally larger than count.
        const int table = processCount();
        out() << "# " << count << " extra processes (" << table << " in the table), " << runs
              << " calls each: isProcessRunning " << BenchStats::milliseconds(timings.engine * 1000) << ", pgrep -x "
              << BenchStats::milliseconds(timings.reference * 1000) << Qt::endl;
        // The ratio of the two medians, not a median of ratios taken pair by pair.
        const double ratio = timings.engine / timings.reference;
        const QString name = QStringLiteral("process probe, %1 extra processes").arg(count);
        // Only the full count is held against the target. The smaller ones show how both times
        // grow with the table.
        if (count == processes)
            BenchStats::printRow(name + QStringLiteral(" (probe / pgrep -x)"),
                                 BenchStats::milliseconds(timings.engine * 1000),
                                 BenchStats::milliseconds(timings.reference * 1000), ratio, QStringLiteral("<= 1.00"),
                                 ratio <= 1.0 ? QStringLiteral("yes") : QStringLiteral("no"));
        else
            BenchStats::printInfoRow(name, BenchStats::milliseconds(timings.engine * 1000),
                                     BenchStats::milliseconds(timings.reference * 1000), ratio);
    }
    return 0;
}
