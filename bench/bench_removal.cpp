// Removal of generated trees by the uninstaller's directory step, against rm -rf on the same tree: the flat
// 100,000-file tree, a tree shaped like an installed toolkit with its documentation, a 10,000-level chain, and
// one folder of 1,000,000 files, removed in a child process each way for their peak memory.
#include "BenchStats.h"
#include "ChildRun.h"
#include "TestTree.h"

#include "SafeRemoval.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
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
    const bool removed =
        appinstaller::SafeRemoval::mayRemoveInstallFolder(tree) && appinstaller::SafeRemoval::removeTree(tree);
    *seconds = timer.nsecsElapsed() / 1e9;
    return removed && !QFileInfo::exists(tree);
}

bool removeWithRm(const QString &tree, const QTemporaryDir &sandbox, double *seconds)
{
    if (!insideSandbox(tree, sandbox))
        return false;
    const ChildRun::Result run =
        ChildRun::run({QStringLiteral("rm"), QStringLiteral("-rf"), QStringLiteral("--"), tree});
    *seconds = run.seconds;
    return run.exitCode == 0 && !QFileInfo::exists(tree);
}

// Lays out one tree at the path given; the bytes written, or -1.
using LayOut = std::function<qint64(const QString &)>;

// Median of `runs` rounds (made even, so that each order counts as often); each round removes two identical
// fresh trees, one each way.
bool measure(const QTemporaryDir &sandbox, const QString &name, const LayOut &layOut, int runs, Timings *timings)
{
    runs += runs % 2;
    QVector<double> engine;
    QVector<double> reference;
    QVector<double> ratios;
    for (int round = 0; round < runs; ++round) {
        const QString prefix = sandbox.path() + QStringLiteral("/%1-%2-").arg(name).arg(round);
        const QString engineTree = prefix + QStringLiteral("engine");
        const QString rmTree = prefix + QStringLiteral("rm");
        // Whichever tree is laid out and removed first alternates, so that neither side always meets the
        // kernel's deferred clean-up of the other.
        const bool engineFirst = round % 2 == 0;
        timings->bytes = layOut(engineFirst ? engineTree : rmTree);
        if (timings->bytes < 0 || layOut(engineFirst ? rmTree : engineTree) != timings->bytes) {
            out() << "# could not lay out the trees in " << QDir::toNativeSeparators(sandbox.path()) << Qt::endl;
            return false;
        }
        // Written data is flushed first, so that neither removal pays for the other's write-back.
        ::sync();
        double engineSeconds = 0;
        double rmSeconds = 0;
        const bool ok =
            engineFirst
                ? removeWithEngine(engineTree, sandbox, &engineSeconds) && removeWithRm(rmTree, sandbox, &rmSeconds)
                : removeWithRm(rmTree, sandbox, &rmSeconds) && removeWithEngine(engineTree, sandbox, &engineSeconds);
        if (!ok) {
            out() << "# a removal failed or left files behind (" << name << ", round " << round << ")" << Qt::endl;
            return false;
        }
        engine.append(engineSeconds);
        reference.append(rmSeconds);
        ratios.append(engineSeconds / rmSeconds);
    }
    timings->engine = BenchStats::median(engine);
    timings->reference = BenchStats::median(reference);
    timings->ratio = BenchStats::median(ratios);
    out() << "# " << name << " (" << timings->bytes / 1024 << " KiB), " << runs << " rounds: engine "
          << BenchStats::seconds(timings->engine) << ", rm -rf " << BenchStats::seconds(timings->reference)
          << " (medians); median ratio of the rounds " << QString::number(timings->ratio, 'f', 3) << Qt::endl;
    return true;
}

// One folder holding `files` empty files, the worst case for a walk that would keep a folder's whole listing.
qint64 layOutOneFolder(const QString &root, int files)
{
    const QByteArray path = QFile::encodeName(root);
    if (::mkdir(path.constData(), 0755) != 0)
        return -1;
    const int folder = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return -1;
    bool ok = true;
    for (int i = 0; ok && i < files; ++i) {
        const QByteArray name = QByteArrayLiteral("file-") + QByteArray::number(i);
        const int fd = ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ok = fd >= 0 && ::close(fd) == 0;
    }
    ::close(folder);
    return ok ? 0 : -1;
}

// The worker's directory step in a process of its own (the benchmark started again), for its peak memory.
struct ChildRemoval
{
    double engineSeconds = 0;
    double rmSeconds = 0;
    long enginePeakKb = 0;
    long rmPeakKb = 0;
};

bool measureOneFolder(const QTemporaryDir &sandbox, int files, ChildRemoval *removal)
{
    const QString engineTree = sandbox.path() + QStringLiteral("/one-folder-engine");
    const QString rmTree = sandbox.path() + QStringLiteral("/one-folder-rm");
    if (layOutOneFolder(engineTree, files) < 0 || layOutOneFolder(rmTree, files) < 0) {
        out() << "# could not lay out the folders of " << files << " files" << Qt::endl;
        return false;
    }
    ::sync();
    const ChildRun::Result engine =
        ChildRun::run({QCoreApplication::applicationFilePath(), QStringLiteral("--remove-tree"), engineTree}, {}, 600);
    const ChildRun::Result rm =
        ChildRun::run({QStringLiteral("rm"), QStringLiteral("-rf"), QStringLiteral("--"), rmTree}, {}, 600);
    if (engine.exitCode != 0 || rm.exitCode != 0 || QFileInfo::exists(engineTree) || QFileInfo::exists(rmTree)) {
        out() << "# a removal of the folder of " << files << " files failed or left files behind" << Qt::endl;
        return false;
    }
    removal->engineSeconds = engine.seconds;
    removal->rmSeconds = rm.seconds;
    removal->enginePeakKb = engine.peakRssKb;
    removal->rmPeakKb = rm.peakRssKb;
    out() << "# one folder of " << files << " files: engine " << BenchStats::seconds(engine.seconds) << ", peak "
          << engine.peakRssKb << " KiB; rm -rf " << BenchStats::seconds(rm.seconds) << ", peak " << rm.peakRssKb
          << " KiB" << Qt::endl;
    return true;
}

QString mebibytes(long kib)
{
    return QStringLiteral("%1 MiB").arg(kib / 1024.0, 0, 'f', 1);
}

LayOut flatTree(int files, int folders)
{
    return [files, folders](const QString &root) { return TestTree::create(root, files, folders); };
}

void printTargetRow(const QString &label, const Timings &timings)
{
    BenchStats::printRow(label, BenchStats::seconds(timings.engine), BenchStats::seconds(timings.reference),
                         timings.ratio, QStringLiteral("<= 1.00"),
                         timings.ratio <= 1.00 ? QStringLiteral("yes") : QStringLiteral("no"));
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
    const QCommandLineOption installedOption(QStringLiteral("installed-folders"),
                                             QStringLiteral("Folders in the installation-shaped tree."),
                                             QStringLiteral("n"), QStringLiteral("6000"));
    const QCommandLineOption depthOption(QStringLiteral("depth"), QStringLiteral("Levels of the deep tree."),
                                         QStringLiteral("n"), QStringLiteral("10000"));
    const QCommandLineOption oneFolderOption(QStringLiteral("one-folder-files"),
                                             QStringLiteral("Files in the single folder (0: left out)."),
                                             QStringLiteral("n"), QStringLiteral("1000000"));
    const QCommandLineOption removeTreeOption(QStringLiteral("remove-tree"),
                                              QStringLiteral("Only remove this tree, as the worker's directory step "
                                                             "does, and exit (used by the benchmark itself)."),
                                              QStringLiteral("path"));
    parser.addOptions({filesOption, foldersOption, runsOption, noGrowthOption, installedOption, depthOption,
                       oneFolderOption, removeTreeOption});
    parser.process(app);
    if (parser.isSet(removeTreeOption)) {
        const QString tree = parser.value(removeTreeOption);
        return appinstaller::SafeRemoval::mayRemoveInstallFolder(tree) && appinstaller::SafeRemoval::removeTree(tree)
                   ? 0
                   : 1;
    }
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
            const QString name = QStringLiteral("%1 files in %2 folders").arg(files / divisor).arg(folders / divisor);
            if (!measure(sandbox, name, flatTree(files / divisor, folders / divisor), runs, &timings))
                return 1;
            BenchStats::printInfoRow(QStringLiteral("removal, %1 files").arg(files / divisor),
                                     BenchStats::seconds(timings.engine), BenchStats::seconds(timings.reference),
                                     timings.ratio);
        }
    }
    Timings flat;
    if (!measure(sandbox, QStringLiteral("%1 files in %2 folders").arg(files).arg(folders), flatTree(files, folders),
                 runs, &flat))
        return 1;
    printTargetRow(QStringLiteral("removal, %1 files (engine / rm -rf)").arg(files), flat);

    // Many folders holding few files each: the per-folder work weighs more than in the flat tree.
    int installedFiles = 0;
    const int installedFolders = parser.value(installedOption).toInt();
    Timings installed;
    if (!measure(
            sandbox, QStringLiteral("installation-shaped, %1 folders").arg(installedFolders),
            [installedFolders, &installedFiles](const QString &root) {
                return TestTree::createInstallationShaped(root, installedFolders, &installedFiles);
            },
            runs, &installed))
        return 1;
    printTargetRow(
        QStringLiteral("removal, installation shape, %1 folders / %2 files").arg(installedFolders).arg(installedFiles),
        installed);

    // A chain deeper than any path limit: removed completely (measure fails otherwise), at what cost.
    const int depth = parser.value(depthOption).toInt();
    Timings deep;
    if (!measure(
            sandbox, QStringLiteral("%1 levels").arg(depth),
            [depth](const QString &root) { return TestTree::createDeep(root, depth) ? qint64(depth) : -1; },
            std::max(2, runs / 5), &deep))
        return 1;
    BenchStats::printRow(QStringLiteral("removal, %1 levels deep, removed completely").arg(depth),
                         BenchStats::seconds(deep.engine), BenchStats::seconds(deep.reference), deep.ratio,
                         QStringLiteral("complete"), QStringLiteral("yes"));

    // The walk holds a bounded batch of a folder's listing, whatever the folder's size: its peak memory stays
    // within 16 MiB of rm -rf's (the engine's process carries Qt besides).
    const int oneFolder = parser.value(oneFolderOption).toInt();
    if (oneFolder > 0) {
        ChildRemoval removal;
        if (!measureOneFolder(sandbox, oneFolder, &removal))
            return 1;
        const long overKb = removal.enginePeakKb - removal.rmPeakKb;
        BenchStats::printRow(QStringLiteral("removal, one folder of %1 files, peak memory").arg(oneFolder),
                             mebibytes(removal.enginePeakKb), mebibytes(removal.rmPeakKb),
                             double(removal.enginePeakKb) / double(std::max(1L, removal.rmPeakKb)),
                             QStringLiteral("<= rm + 16 MiB"),
                             overKb <= 16 * 1024 ? QStringLiteral("yes") : QStringLiteral("no"));
        BenchStats::printInfoRow(QStringLiteral("removal, one folder of %1 files, time").arg(oneFolder),
                                 BenchStats::seconds(removal.engineSeconds), BenchStats::seconds(removal.rmSeconds),
                                 removal.engineSeconds / removal.rmSeconds);
    }
    return 0;
}
