// Removal of a generated installation tree by the uninstaller's directory step, against rm -rf on the same tree.
#include "BenchStats.h"
#include "BenchTree.h"
#include "ChildRun.h"

#include "SafeRemoval.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <unistd.h>

namespace {

struct Timings
{
    double engine = 0;
    double reference = 0;
    // The median of each round's engine / rm ratio: the two removals of a round run seconds apart, so a
    // change in the machine's load between rounds cancels out.
    double ratio = 0;
    qint64 bytes = 0;
};

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Every tree lives in the benchmark's own temporary folder; nothing else is ever handed to a removal.
bool insideSandbox(const QString &path, const QTemporaryDir &sandbox)
{
    return QDir::cleanPath(path).startsWith(sandbox.path() + QLatin1Char('/'));
}

bool removeWithEngine(const QString &tree, const QTemporaryDir &sandbox, double *seconds)
{
    if (!insideSandbox(tree, sandbox))
        return false;
    QElapsedTimer timer;
    timer.start();
    // The worker's directory step: the guard, then the removal.
    const bool removed = appinstaller::SafeRemoval::mayRemoveDirectory(tree) && appinstaller::SafeRemoval::removeTree(tree);
    *seconds = timer.nsecsElapsed() / 1e9;
    return removed && !QFileInfo::exists(tree);
}

bool removeWithRm(const QString &tree, const QTemporaryDir &sandbox, double *seconds)
{
    if (!insideSandbox(tree, sandbox))
        return false;
    const ChildRun::Result run = ChildRun::run({QStringLiteral("rm"), QStringLiteral("-rf"), QStringLiteral("--"), tree});
    *seconds = run.seconds;
    return run.exitCode == 0 && !QFileInfo::exists(tree);
}

// Median of `runs` rounds (made even, so that each order counts as often); each round removes two identical
// fresh trees, one each way.
bool measure(const QTemporaryDir &sandbox, int files, int folders, int runs, Timings *timings)
{
    runs += runs % 2;
    QVector<double> engine;
    QVector<double> reference;
    QVector<double> ratios;
    for (int round = 0; round < runs; ++round) {
        const QString prefix = sandbox.path() + QStringLiteral("/%1-%2-").arg(files).arg(round);
        const QString engineTree = prefix + QStringLiteral("engine");
        const QString rmTree = prefix + QStringLiteral("rm");
        // Whichever tree is laid out and removed first alternates, so that neither side always meets the
        // kernel's deferred clean-up of the other.
        const bool engineFirst = round % 2 == 0;
        timings->bytes = BenchTree::create(engineFirst ? engineTree : rmTree, files, folders);
        if (timings->bytes < 0 || BenchTree::create(engineFirst ? rmTree : engineTree, files, folders) != timings->bytes) {
            out() << "# could not lay out the trees in " << QDir::toNativeSeparators(sandbox.path()) << Qt::endl;
            return false;
        }
        // Written data is flushed first, so that neither removal pays for the other's write-back.
        ::sync();
        double engineSeconds = 0;
        double rmSeconds = 0;
        const bool ok = engineFirst ? removeWithEngine(engineTree, sandbox, &engineSeconds)
                                          && removeWithRm(rmTree, sandbox, &rmSeconds)
                                    : removeWithRm(rmTree, sandbox, &rmSeconds)
                                          && removeWithEngine(engineTree, sandbox, &engineSeconds);
        if (!ok) {
            out() << "# a removal failed or left files behind (" << files << " files, round " << round << ")" << Qt::endl;
            return false;
        }
        engine.append(engineSeconds);
        reference.append(rmSeconds);
        ratios.append(engineSeconds / rmSeconds);
    }
    timings->engine = BenchStats::median(engine);
    timings->reference = BenchStats::median(reference);
    timings->ratio = BenchStats::median(ratios);
    out() << "# " << files << " files in " << folders << " folders (" << timings->bytes / 1024 << " KiB), " << runs
          << " rounds: engine " << BenchStats::seconds(timings->engine) << ", rm -rf "
          << BenchStats::seconds(timings->reference) << " (medians); median ratio of the rounds "
          << QString::number(timings->ratio, 'f', 3) << Qt::endl;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Removal by the uninstaller's directory step against rm -rf."));
    parser.addHelpOption();
    const QCommandLineOption filesOption(QStringLiteral("files"), QStringLiteral("Files in the full tree."),
                                         QStringLiteral("n"), QStringLiteral("100000"));
    const QCommandLineOption foldersOption(QStringLiteral("folders"), QStringLiteral("Folders in the full tree."),
                                           QStringLiteral("n"), QStringLiteral("2000"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Rounds at the full size."),
                                        QStringLiteral("n"), QStringLiteral("10"));
    const QCommandLineOption noGrowthOption(QStringLiteral("no-growth"), QStringLiteral("Only the full size."));
    parser.addOptions({filesOption, foldersOption, runsOption, noGrowthOption});
    parser.process(app);
    const int files = parser.value(filesOption).toInt();
    const int folders = parser.value(foldersOption).toInt();
    const int runs = parser.value(runsOption).toInt();
    if (files < 1000 || folders < 1000 || runs < 1) {
        out() << "# --files and --folders must be at least 1000, --runs at least 1" << Qt::endl;
        return 2;
    }

    QTemporaryDir sandbox(QDir::tempPath() + QStringLiteral("/corvane-bench-removal-XXXXXX"));
    if (!sandbox.isValid()) {
        out() << "# no temporary folder" << Qt::endl;
        return 1;
    }

    if (!parser.isSet(noGrowthOption)) {
        // Smaller trees take a few milliseconds, so more rounds steady their medians.
        for (const int divisor : {1000, 100, 10}) {
            Timings timings;
            if (!measure(sandbox, files / divisor, folders / divisor, runs, &timings))
                return 1;
            BenchStats::printInfoRow(QStringLiteral("removal, %1 files").arg(files / divisor),
                                     BenchStats::seconds(timings.engine), BenchStats::seconds(timings.reference),
                                     timings.ratio);
        }
    }
    Timings timings;
    if (!measure(sandbox, files, folders, runs, &timings))
        return 1;
    const double ratio = timings.ratio;
    BenchStats::printRow(QStringLiteral("removal, %1 files (engine / rm -rf)").arg(files),
                         BenchStats::seconds(timings.engine), BenchStats::seconds(timings.reference), ratio,
                         QStringLiteral("<= 1.10"), ratio <= 1.10 ? QStringLiteral("yes") : QStringLiteral("no"));
    return 0;
}
