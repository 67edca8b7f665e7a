// How late the uninstaller's GUI thread answers while its worker removes a large installation.
// The real window and worker run in a sandbox: HOME, the XDG folders, the registry and the public desktop all
// point into a temporary folder, and the installation the registry names is a generated tree inside it.
#include "BenchStats.h"
#include "LatenessMonitor.h"
#include "ProductFixture.h"
#include "TestSandbox.h"
#include "TestTree.h"

#include "AppConfig.h"
#include "Application.h"
#include "CSingleton.h"
#include "InstallProcessMgr.h"
#include "InstallingPage.h"
#include "MainWindow.h"
#include <orvix/OrvixResource.h>
#include "RegistryHelper.h"
#include "SafeRemoval.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>
#include <QtNumeric>

#include <unistd.h>

namespace {

// Counted from just before the event loop starts, as are the idle phase's end and the timeout.
// With the default --idle of 1000, the monitor starts at 300 ms and the removal at 1300 ms.
constexpr int kSettleMs = 300;
// Covers settling, idling and removal together: an --idle of 299700 would already use it up before
// the removal starts (300 + 299700 = 300000).
constexpr int kTimeoutMs = 300000;
// The target text in the p99 row is a literal of its own, so a new limit has to be entered in both
// places.
constexpr double kTargetP99Ms = 50;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

} // namespace

// Exits with 2 for bad arguments and 1 when the set-up or the removal fails. A missed lateness
// target only prints "no" in its row and still exits with 0.
int main(int argc, char **argv)
{
    // Before the application object exists, so that every path Qt works out lands in the sandbox.
    TestSandbox sandbox;
    // Being declared before the application, the sandbox is also destroyed after it, so the window
    // and the application are gone first.
    if (!sandbox.isReady()) {
        QTextStream(stdout) << "# the sandbox could not be set up" << Qt::endl;
        return 1;
    }

    appinstaller::Application app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("GUI-thread lateness while the uninstaller removes a tree."));
    parser.addHelpOption();
    const QCommandLineOption filesOption(QStringLiteral("files"), QStringLiteral("Files in the tree."),
                                         QStringLiteral("n"), QStringLiteral("100000"));
    const QCommandLineOption foldersOption(QStringLiteral("folders"), QStringLiteral("Folders in the tree."),
                                           QStringLiteral("n"), QStringLiteral("2000"));
    const QCommandLineOption intervalOption(QStringLiteral("interval"), QStringLiteral("Timer interval in ms."),
                                            QStringLiteral("ms"), QStringLiteral("2"));
    const QCommandLineOption idleOption(QStringLiteral("idle"), QStringLiteral("Idle time measured first, in ms."),
                                        QStringLiteral("ms"), QStringLiteral("1000"));
    // The default is joined in at compile time by QStringLiteral, so the build has to define
    // CORVANE_BIN_DIR as a quoted string.
    const QCommandLineOption binOption(QStringLiteral("bin"), QStringLiteral("The installation's bin folder."),
                                       QStringLiteral("path"), QStringLiteral(CORVANE_BIN_DIR));
    parser.addOptions({filesOption, foldersOption, intervalOption, idleOption, binOption});
    parser.process(app);
    const int files = parser.value(filesOption).toInt();
    const int folders = parser.value(foldersOption).toInt();
    const int interval = parser.value(intervalOption).toInt();
    const int idleMs = parser.value(idleOption).toInt();
    const QString bin = parser.value(binOption);
    // toInt() gives 0 for text that is not a number, so "abc" is turned down here just like 0 or
    // -5.
    if (files < 1 || folders < 1 || interval < 1 || idleMs < 1) {
        out() << "# --files, --folders, --interval and --idle must be positive" << Qt::endl;
        return 2;
    }

    // As the uninstaller's main does: the shared style sheet from the run-time resource file, the translations.
    QString styleSheet;
    Orvix::InitResource(bin + QStringLiteral("/rcc/guiresource.rcc"), styleSheet, false);
    app.setStyleSheet(styleSheet);
    appinstaller::Application::installTranslations(bin + QStringLiteral("/translations/"));

    const AppConfig *config = Base::CSingleton<AppConfig>::instance();
    // The rest of the set-up hangs on this description: its guid names the registry key and its
    // software name the install folder. An empty guid therefore ends the run before anything is
    // laid out.
    if (config->guid().empty()) {
        out() << "# no installation description at " << QDir::toNativeSeparators(AppConfig::defaultFilePath())
              << Qt::endl;
        return 1;
    }
    const QString installFolder =
        sandbox.path(QStringLiteral("Program Files/")) + QString::fromStdString(config->softwareNameEN());
    // The order matters: mkpath makes only the parent folder, create lays out the tree itself, and
    // the copy needs that tree to exist. QFile::copy does not overwrite, so a tree that already
    // held an AppConfig.xml would fail here.
    if (!QDir().mkpath(QFileInfo(installFolder).path())
        || TestTree::create(installFolder, files, folders) < 0
        // As an installer leaves it: the description in the install folder shows the folder is the product's.
        || !QFile::copy(AppConfig::defaultFilePath(), installFolder + QStringLiteral("/AppConfig.xml"))) {
        out() << "# could not lay out the installation" << Qt::endl;
        return 1;
    }
    ::sync();
    if (!sandbox.writeKey(ProductFixture::registrationKey(QString::fromStdString(config->guid())),
                          {{QStringLiteral("InstallLocation"), installFolder}})) {
        out() << "# could not register the installation" << Qt::endl;
        return 1;
    }
    // Asked twice: here it must report the installation with exactly this folder, and after the
    // run it must no longer report it.
    const RegistryHelper *registry = Base::CSingleton<RegistryHelper>::instance();
    // The worker must remove exactly the generated tree and nothing else.
    if (!registry->isInstalled() || QString::fromStdString(registry->installLocation()) != installFolder
        || !TestSandbox::resolvesInside(installFolder, sandbox.root())
        || !appinstaller::SafeRemoval::mayRemoveInstallFolder(installFolder)) {
        out() << "# the sandboxed installation is not what the worker would remove" << Qt::endl;
        return 1;
    }

    appinstaller::MainWindow window;
    // Found by object name and type. Without this page there is no signal to end the measurement,
    // and the run would only stop at the timeout.
    auto *page = window.findChild<appinstaller::InstallingPage *>(QStringLiteral("m_pInstallingPage"));
    if (!page) {
        out() << "# the window has no installing page" << Qt::endl;
        return 1;
    }
    LatenessMonitor monitor(interval);
    // When each progress step reached the GUI thread, to tell whether a late tick followed one.
    QStringList progressSteps;
    // With the application as context object the lambda runs in the GUI thread, so a step emitted
    // in another thread is stamped when the GUI thread gets to it, not when it was emitted.
    QObject::connect(Base::CSingleton<appinstaller::InstallProcessMgr>::instance(),
                     &appinstaller::InstallProcessMgr::signalProcess, &app, [&](int percent) {
                         // For example, 40 percent at 12.34 ms becomes "40% at 12.3 ms".
                         progressSteps.append(
                             QStringLiteral("%1% at %2 ms").arg(percent).arg(monitor.elapsedMs(), 0, 'f', 1));
                     });

    // These are filled by the lambdas below while the event loop runs and read only after it
    // returns, so they must outlive app.exec().
    QVector<double> idle;
    QVector<double> busy;
    QElapsedTimer removal;
    double removalSeconds = 0;
    bool finished = false;
    double worstMs = 0;
    double worstAtMs = 0;
    double finishedAtMs = 0;
    // Ends the removal phase. The monitor's figures are read first, and the flag is set before
    // quitting, because it is what tells this end from a timeout.
    QObject::connect(page, &appinstaller::InstallingPage::signalunInstallFinished, &app, [&] {
        finishedAtMs = monitor.elapsedMs();
        worstMs = monitor.worstMs();
        worstAtMs = monitor.worstAtMs();
        busy = monitor.takeSamples();
        removalSeconds = removal.nsecsElapsed() / 1e9;
        finished = true;
        app.quit();
    });
    window.show();
    // The first show and paint are not part of either phase.
    QTimer::singleShot(kSettleMs, &app, [&monitor] { monitor.start(); });
    // The border between the phases: what the monitor gathered so far becomes the idle baseline.
    // The clock starts before onUninstall(), so work done inside that call counts towards the
    // removal time.
    QTimer::singleShot(kSettleMs + idleMs, &app, [&] {
        idle = monitor.takeSamples();
        removal.start();
        window.onUninstall();
    });
    // Quitting from here leaves the finished flag false, which is reported as a failure below.
    QTimer::singleShot(kTimeoutMs, &app, &QCoreApplication::quit);
    app.exec();

    // The finish signal alone does not show that the work was done. Lateness measured over a
    // partial removal would say nothing about a full one, so the folder and its registration must
    // both be gone before a figure is printed.
    if (!finished || QFileInfo::exists(installFolder) || registry->isInstalled()) {
        out() << "# the removal did not finish, or left the tree or its registration behind" << Qt::endl;
        return 1;
    }
    const double p99 = BenchStats::percentile(busy, 99);
    out() << "# removed " << files << " files in " << folders << " folders in " << BenchStats::seconds(removalSeconds)
          << "; " << busy.size() << " ticks of " << interval << " ms while removing, " << idle.size() << " while idle"
          << Qt::endl;
    out() << "# progress " << progressSteps.join(QStringLiteral(", ")) << ", finished at "
          << QString::number(finishedAtMs, 'f', 1) << " ms; the latest tick came " << QString::number(worstMs, 'f', 1)
          << " ms late, at " << QString::number(worstAtMs, 'f', 1) << " ms (since the monitor started)" << Qt::endl;
    // arg() fills the lowest-numbered marker, so %2 stays open for each row: with 100000 files,
    // the first row reads "responsiveness, 100000 files, p50 lateness (removing / idle)".
    const QString name = QStringLiteral("responsiveness, %1 files, %2 lateness (removing / idle)").arg(files);
    // The ratio's place holds NaN, as in the two rows after it: removing and idle are shown side
    // by side, not divided.
    BenchStats::printRow(name.arg(QStringLiteral("p50")), BenchStats::milliseconds(BenchStats::percentile(busy, 50)),
                         BenchStats::milliseconds(BenchStats::percentile(idle, 50)), qQNaN(), QStringLiteral("-"),
                         QStringLiteral("-"));
    // The only row with a target. The removal phase alone is judged, and exactly 50 ms still
    // passes; the idle value is there for comparison.
    BenchStats::printRow(name.arg(QStringLiteral("p99")), BenchStats::milliseconds(p99),
                         BenchStats::milliseconds(BenchStats::percentile(idle, 99)), qQNaN(),
                         QStringLiteral("p99 <= 50 ms"),
                         p99 <= kTargetP99Ms ? QStringLiteral("yes") : QStringLiteral("no"));
    // A single late tick sets this value, so it can lie far above 50 ms while the p99 row says
    // "yes".
    BenchStats::printRow(name.arg(QStringLiteral("max")), BenchStats::milliseconds(BenchStats::maximum(busy)),
                         BenchStats::milliseconds(BenchStats::maximum(idle)), qQNaN(), QStringLiteral("-"),
                         QStringLiteral("-"));
    return 0;
}
