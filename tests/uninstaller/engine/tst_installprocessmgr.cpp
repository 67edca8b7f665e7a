// The removal sequence against a sandboxed machine: what goes, what must stay, and the progress it reports.
#include "InstallProcessMgr.h"

#include "AppConfig.h"
#include "RegistryHelper.h"
#include "UnInstallThread.h"

#include "ProductFixture.h"
#include "TestFiles.h"
#include "TestRegistry.h"
#include "TestSandbox.h"

#include <win32/RegistryKey.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTextCodec>
#include <QThread>

#include <memory>

using appinstaller::InstallProcessMgr;
using appinstaller::UnInstallThread;

namespace {

// Sets up a product in a sandbox, runs the removal engine on it and compares what is left with
// what should be. install() lays down files, a registration and canaries, makeTargets() adds
// shortcuts, and writeDescription() writes the XML that AppConfig reads for names and GUID. The
// install location is in the registration instead, so a test can spoil either source alone.
// Afterwards present(), missing() and lostKeys() inspect the result and compareSteps() the
// recorded progress. The last two tests run the removal on a worker thread.
const QString kNameEN = QStringLiteral("Corvane");
const QString kNameCH = QStringLiteral("设备工具");
const QList<int> kSteps{0, 30, 60, 100};
// Runs parallel to kSteps: text i is sent with step i, so a new step needs an entry at the same
// position in both lists. compareSteps() matches the strings literally.
const QStringList kTexts{QStringLiteral("BeganToUnloadWkJrSaJaAq"), QStringLiteral("DeleteShortcutULXVgdVTs"),
                         QStringLiteral("ClearTheRegistryeuyqTkYHjj"), QStringLiteral("Uninstalled")};

// Filled in by install() and read by the checks after a run. It records what was created, so the
// tests never have to list the disk to learn what should be there.
struct Installation
{
    QString folder; // the product's install folder
    QStringList files; // what the installer put there
    QStringList canaries; // files outside the product that must survive every run
    QStringList keyCanaries; // other registrations, and keys a separator in the GUID would reach
    QString key; // the registration
};

const QString kCanaryLocation = QStringLiteral("/opt/other");

// The Uninstall root itself, without the trailing separator.
QString uninstallRoot()
{
    // An empty GUID leaves the key ending in its separator; chop(1) drops that one character.
    QString root = ProductFixture::registrationKey(QString());
    root.chop(1);
    return root;
}

bool registrationGone(const QString &key)
{
    return !TestRegistry::exists(key);
}

// The product as an installer leaves it, plus canaries wherever a broken guard would reach.
bool install(TestSandbox &sandbox, const QString &installLocation, Installation *out)
{
    out->folder = sandbox.path(QStringLiteral("install/Corvane"));
    // The position matters: lockedFileStaysAndTheRestGoes() locks entry 2 and expects the other
    // three to go. The set also covers a dot file and a file two folders deep.
    out->files = QStringList{out->folder + QStringLiteral("/Corvane"), out->folder + QStringLiteral("/.settings"),
                             out->folder + QStringLiteral("/LumasetToolPlugins/LumasetPlugin.so"),
                             out->folder + QStringLiteral("/translations/deep/LumasetTool_en.qm")};
    const QString outside = sandbox.path(QStringLiteral("outside"));
    const QString home = sandbox.home();
    const QString desktop = sandbox.desktop();
    const QString programs = sandbox.programs();
    const QString pub = sandbox.publicDesktop();
    const QString share = QFileInfo(programs).absolutePath();
    // Paths are built as the removal might build them from a bad name. With "../x", programs +
    // "/../x" is share + "/x", which holds a canary; with "..", the start-menu folder would be
    // share itself, and with "" or "." it would be the whole programs folder. Each of those places
    // has a file here, so a wrong deletion shows up as a missing path.
    out->canaries = QStringList{
        outside + QStringLiteral("/canary.txt"), outside + QStringLiteral("/sub/canary.txt"),
        sandbox.path(QStringLiteral("canary.txt")), home + QStringLiteral("/canary.txt"),
        sandbox.documents() + QStringLiteral("/canary.txt"), desktop + QStringLiteral("/canary.txt"),
        desktop + QStringLiteral("/Other.lnk"), programs + QStringLiteral("/canary.desktop"),
        programs + QStringLiteral("/Other/app.desktop"), share + QStringLiteral("/canary.txt"),
        pub + QStringLiteral("/canary.lnk"),
        // Where "../x", "a/b", "a\b", "" and ".." would point.
        home + QStringLiteral("/x.lnk"), share + QStringLiteral("/x/canary.txt"),
        QFileInfo(pub).path() + QStringLiteral("/x.lnk"), desktop + QStringLiteral("/a/b.lnk"),
        programs + QStringLiteral("/a/b/canary.txt"), pub + QStringLiteral("/a/b.lnk"),
        desktop + QStringLiteral("/a\\b.lnk"), programs + QStringLiteral("/a\\b/canary.txt"),
        desktop + QStringLiteral("/.lnk"), desktop + QStringLiteral("/...lnk"), pub + QStringLiteral("/.lnk"),
        // The working directory, for relative install locations.
        sandbox.path(QStringLiteral("cwd/canary.txt")), sandbox.path(QStringLiteral("cwd/relative/dir/canary.txt"))};
    const QString uninstall = uninstallRoot();
    // Two levels are cut off to find where "../../x" leads: for a root P\Q\U, windows is P\Q, and
    // cutting once more gives P, so the canary key is P\x.
    const QString windows = uninstall.left(uninstall.lastIndexOf(QLatin1Char('\\')));
    out->keyCanaries = QStringList{uninstall, uninstall + QStringLiteral("\\{OTHER}"),
                                   uninstall + QStringLiteral("\\a"), uninstall + QStringLiteral("\\a\\b"),
                                   windows.left(windows.lastIndexOf(QLatin1Char('\\'))) + QStringLiteral("\\x")};

    // Runs before the links are made below, because they need both the install folder and the
    // outside folder to exist.
    for (const QString &file : qAsConst(out->files) + out->canaries) {
        if (!sandbox.writeFile(file))
            return false;
    }
    for (const QString &key : qAsConst(out->keyCanaries)) {
        // Every canary key carries the same known value, which lostKeys() reads back. It also
        // gives the keys an install location, so a lookup misled by a bad GUID would find one
        // there instead of nothing.
        if (!sandbox.writeKey(key, {{QStringLiteral("InstallLocation"), kCanaryLocation}}))
            return false;
    }
    // Where these are symbolic links, removal has to delete the links and leave their targets
    // alone. Following linked-folder would empty outside, and the canaries there, one of them in a
    // subfolder, would be reported missing.
    if (!QFile::link(outside, out->folder + QStringLiteral("/linked-folder"))
        || !QFile::link(outside + QStringLiteral("/canary.txt"), out->folder + QStringLiteral("/linked-file")))
        return false;

    // Always registered under the sandbox's own GUID, whatever GUID the description will name. The
    // location is stored just as given, while the files always lie in out->folder, so a bad
    // location can be tested against an intact product.
    out->key = ProductFixture::registrationKey(sandbox.guid());
    return sandbox.writeKey(
        out->key, {{QStringLiteral("DisplayName"), kNameEN}, {QStringLiteral("InstallLocation"), installLocation}});
}

// The canary registrations that lost their value.
QStringList lostKeys(const Installation &installation)
{
    QStringList lost;
    for (const QString &key : installation.keyCanaries) {
        // Compares the value and not just the key's existence, so a key that was deleted and
        // created again without its value counts as lost too.
        if (RegistryKey(key).value(QStringLiteral("InstallLocation")).toString() != kCanaryLocation)
            lost.append(key);
    }
    return lost;
}

// The shortcuts and start-menu folder an installer makes for one product name; empty on failure.
QStringList makeTargets(TestSandbox &sandbox, const QString &name)
{
    // Four files are written but three paths returned: the two shortcuts and the start-menu folder
    // as a whole. The folder holds a file at its top and one two levels down, so it can only
    // vanish if the removal is recursive.
    const QStringList files{
        sandbox.desktop() + QLatin1Char('/') + name + QStringLiteral(".lnk"),
        sandbox.publicDesktop() + QLatin1Char('/') + name + QStringLiteral(".lnk"),
        sandbox.programs() + QLatin1Char('/') + name + QStringLiteral("/") + name + QStringLiteral(".desktop"),
        sandbox.programs() + QLatin1Char('/') + name + QStringLiteral("/Tools/Manuals/manual.desktop")};
    for (const QString &file : files) {
        if (!sandbox.writeFile(file))
            return {};
    }
    return {files.at(0), files.at(1), sandbox.programs() + QLatin1Char('/') + name};
}

// Returns an empty path when writing fails. The GUID is a parameter of its own, so a description
// may name something other than what install() registered.
QString writeDescription(TestSandbox &sandbox, const QString &guid, const QString &nameEN, const QString &nameCH)
{
    // Where the installer leaves it: in the install folder, beside the uninstaller.
    const QString path = sandbox.path(QStringLiteral("install/Corvane/AppConfig.xml"));
    ProductFixture::Description description;
    description.guid = guid;
    description.nameEN = nameEN;
    description.nameCH = nameCH;
    return sandbox.writeFile(path, ProductFixture::appConfigXml(description)) ? path : QString();
}

// An empty input gives an empty result, which the callers read as success. They therefore first
// check that the lists from makeTargets(), empty on failure, really hold paths.
QStringList missing(const QStringList &paths)
{
    QStringList result;
    for (const QString &path : paths) {
        if (!TestFiles::entryExists(path))
            result.append(path);
    }
    return result;
}

QStringList present(const QStringList &paths)
{
    QStringList result;
    for (const QString &path : paths) {
        if (TestFiles::entryExists(path))
            result.append(path);
    }
    return result;
}

// Refused: only the first step is sent, nothing is removed.
void compareSteps(const QSignalSpy &spy, bool refused = false)
{
    QList<int> steps;
    QStringList texts;
    for (const QList<QVariant> &arguments : spy) {
        steps.append(arguments.at(0).toInt());
        texts.append(arguments.at(1).toString());
    }
    // QCOMPARE in a helper returns from the helper only: the test is marked as failed, but the
    // caller goes on with its next check. In the refused case mid(0, 1) leaves just step 0.
    QCOMPARE(steps, refused ? kSteps.mid(0, 1) : kSteps);
    QCOMPARE(texts, refused ? QStringList(kTexts.mid(0, 1)) : kTexts);
}

} // namespace

// Each test that removes something builds its own sandbox, so files and keys do not carry over.
// The locale codec and the working directory belong to the whole process; a test that changes one
// restores it with a scope guard.
class tst_InstallProcessMgr final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fullRemoval();
    void lockedFileStaysAndTheRestGoes();
    void hostileInputs_data();
    void hostileInputs();
    void nameEncodings();
    void threadReportsItsStepsThenFinishes();
    void endWaitsForARunningRemoval();
};

void tst_InstallProcessMgr::initTestCase()
{
    // The "ANSI code page" of these tests; nameEncodings switches it for one case.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
}

void tst_InstallProcessMgr::fullRemoval()
{
    TestSandbox sandbox;
    QVERIFY(sandbox.isReady());
    Installation installation;
    QVERIFY(install(sandbox, sandbox.path(QStringLiteral("install/Corvane")), &installation));
    const QStringList targets = makeTargets(sandbox, kNameEN) + makeTargets(sandbox, kNameCH);
    // Three paths for each of the two names. makeTargets() returns nothing on failure, so a
    // smaller count means that the setup failed, not the removal.
    QCOMPARE(targets.size(), 6);
    const AppConfig config(writeDescription(sandbox, sandbox.guid(), kNameEN, kNameCH));
    // Shows that the description was written and parsed before anything is removed; otherwise a
    // setup error would look like a fault in the removal.
    QCOMPARE(QString::fromStdString(config.guid()), sandbox.guid());

    InstallProcessMgr manager;
    // Both spies must be connected before doUnInstall(), which sends its signals while it runs and
    // returns only when it is done.
    QSignalSpy spy(&manager, &InstallProcessMgr::signalProcess);
    QSignalSpy outcomes(&manager, &InstallProcessMgr::signalOutcome);
    const InstallProcessMgr::Result result = manager.doUnInstall(config);

    compareSteps(spy);
    QCOMPARE(result.outcome, InstallProcessMgr::Removed);
    QCOMPARE(outcomes.size(), 1);
    // The outcome arrives twice, as return value and as signal, and the two have to agree.
    QCOMPARE(outcomes.at(0).at(0).toInt(), int(InstallProcessMgr::Removed));
    // The folder itself must be gone, with the description and both links in it. The canary check
    // below then shows that the links' targets survived.
    QVERIFY(!QFileInfo::exists(installation.folder));
    QVERIFY2(present(targets).isEmpty(), qPrintable(present(targets).join(QStringLiteral(", "))));
    QVERIFY(registrationGone(installation.key));
    QVERIFY2(missing(installation.canaries).isEmpty(),
             qPrintable(missing(installation.canaries).join(QStringLiteral(", "))));
    QVERIFY2(lostKeys(installation).isEmpty(), qPrintable(lostKeys(installation).join(QStringLiteral(", "))));
}

void tst_InstallProcessMgr::lockedFileStaysAndTheRestGoes()
{
    TestSandbox sandbox;
    QVERIFY(sandbox.isReady());
    Installation installation;
    QVERIFY(install(sandbox, sandbox.path(QStringLiteral("install/Corvane")), &installation));
    const QStringList targets = makeTargets(sandbox, kNameEN);
    QVERIFY(!targets.isEmpty());
    const AppConfig config(writeDescription(sandbox, sandbox.guid(), kNameEN, kNameCH));

    // The plugin lies in a subfolder, so its parent folders cannot go either, while the separate
    // translations tree still can.
    const QString locked = installation.files.at(2);
#ifdef Q_OS_WIN
    // A file another program holds open without sharing its deletion cannot go; Qt opens files so.
    QFile holder(locked);
    QVERIFY(holder.open(QIODevice::ReadOnly));
#else
    // Root ignores permissions; an immutable file cannot be removed even by root.
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), locked}) != 0)
        QSKIP("chattr +i is not available on this file system or to this user");
    // Declared after the sandbox, so it runs before the sandbox is destroyed, also when a check
    // fails and returns early. The sandbox then no longer meets an immutable file.
    const auto unlock = qScopeGuard([&locked] {
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), locked});
    });
#endif

    InstallProcessMgr manager;
    QSignalSpy spy(&manager, &InstallProcessMgr::signalProcess);
    const InstallProcessMgr::Result result = manager.doUnInstall(config);

    compareSteps(spy);
#ifdef Q_OS_WIN
    // Windows removes a file in use at the next restart; the test pass runs with the rights to schedule it.
    QCOMPARE(result.outcome, InstallProcessMgr::RemovedAtRestart);
#else
    QCOMPARE(result.outcome, InstallProcessMgr::PartlyRemoved);
#endif
    // Paths in result.left may use native separators; they are converted so that the comparison
    // holds on Windows too.
    QStringList left;
    for (const QString &path : result.left)
        left.append(QDir::fromNativeSeparators(path));
    // Only the file that resisted is listed. The folders above it stay as well, but they are not
    // reported.
    QCOMPARE(left, QStringList{locked});
    QVERIFY(QFile::exists(locked));
    QStringList others = installation.files;
    others.removeAt(2);
    QVERIFY2(present(others).isEmpty(), qPrintable(present(others).join(QStringLiteral(", "))));
    // Emptied folders have to go too, not just the files in them, even when another branch of the
    // tree is blocked.
    QVERIFY(!QFileInfo::exists(installation.folder + QStringLiteral("/translations")));
    QVERIFY2(present(targets).isEmpty(), qPrintable(present(targets).join(QStringLiteral(", "))));
    // A file left behind does not keep the registration: it is removed in the partial case as
    // well.
    QVERIFY(registrationGone(installation.key));
    QVERIFY2(missing(installation.canaries).isEmpty(),
             qPrintable(missing(installation.canaries).join(QStringLiteral(", "))));
    QVERIFY2(lostKeys(installation).isEmpty(), qPrintable(lostKeys(installation).join(QStringLiteral(", "))));
}

void tst_InstallProcessMgr::hostileInputs_data()
{
    QTest::addColumn<QString>("location"); // "@name" stands for a folder of the sandbox
    QTest::addColumn<QString>("nameEN");
    QTest::addColumn<QString>("nameCH");
    QTest::addColumn<QString>("guid");
    QTest::addColumn<bool>("installGone"); // false: the location is refused and nothing at all is removed
    // These two flags also decide whether the test creates the targets. In a refused row true
    // means that they are made and must survive; in an accepted row false means that the name is
    // unusable, no targets are made, and the canaries show whether anything was touched.
    QTest::addColumn<bool>("enTargetsGone");
    QTest::addColumn<bool>("chTargetsGone");

    // No sandbox exists yet while the rows are built, so its paths and GUID are written as
    // placeholders that hostileInputs() fills in.
    const QString guid = QStringLiteral("@guid");
    // All inputs are good here. If this row fails, the refusals in the others prove little.
    QTest::newRow("control") << "@install" << kNameEN << kNameCH << guid << true << true << true;
    QTest::newRow("location empty") << "" << kNameEN << kNameCH << guid << false << true << true;
    QTest::newRow("location dot") << "." << kNameEN << kNameCH << guid << false << true << true;
    QTest::newRow("location relative") << "relative/dir" << kNameEN << kNameCH << guid << false << true << true;
    QTest::newRow("location home") << "@home" << kNameEN << kNameCH << guid << false << true << true;
    // The parent of the home folder: not home itself, but deleting it would take home along.
    QTest::newRow("location above home") << "@above" << kNameEN << kNameCH << guid << false << true << true;
    // From install/Corvane the two ".." lead to the sandbox root, and home is entered from there.
    // A plain text comparison with the home path would not recognise it.
    QTest::newRow("location home via dot dot")
        << "@install/../../home" << kNameEN << kNameCH << guid << false << true << true;
    // Not a folder an installer recorded: refused even though nothing is there.
    QTest::newRow("missing location via dot dot")
        << "@install/../gone" << kNameEN << kNameCH << guid << false << true << true;
    QTest::newRow("location programs") << "@programs" << kNameEN << kNameCH << guid << false << true << true;
    QTest::newRow("location desktop") << "@desktop" << kNameEN << kNameCH << guid << false << true << true;
    // An empty English name falls back to "Lumaset"; the Chinese one has no default.
    QTest::newRow("names empty") << "@install"
                                 << ""
                                 << "" << guid << true << true << false;
    QTest::newRow("names dot") << "@install"
                               << "."
                               << "." << guid << true << false << false;
    QTest::newRow("names dot dot") << "@install"
                                   << ".."
                                   << ".." << guid << true << false << false;
    QTest::newRow("names climbing") << "@install"
                                    << "../x"
                                    << "../x" << guid << true << false << false;
    // Only the English name is bad, and the Chinese targets must still go: one unusable name does
    // not stop the removal of the other. The next row swaps the roles, with a backslash.
    QTest::newRow("names slash") << "@install"
                                 << "a/b" << kNameCH << guid << true << false << true;
    QTest::newRow("names backslash") << "@install" << kNameEN << "a\\b" << guid << true << true << false;
    // From here on the location is good and the GUID is not. An empty GUID would address the
    // Uninstall root itself, which as a canary key has an install location of its own.
    QTest::newRow("guid empty") << "@install" << kNameEN << kNameCH << "" << false << true << true;
    QTest::newRow("guid dot dot") << "@install" << kNameEN << kNameCH << ".." << false << true << true;
    // Taken as a path, this reaches the canary key a\b below the Uninstall root. That key exists
    // and has an install location, so the refusal cannot come from a failed lookup there.
    QTest::newRow("guid backslash") << "@install" << kNameEN << kNameCH << "a\\b" << false << true << true;
    QTest::newRow("guid climbing") << "@install" << kNameEN << kNameCH << "../../x" << false << true << true;
}

void tst_InstallProcessMgr::hostileInputs()
{
    QFETCH(QString, location);
    QFETCH(QString, nameEN);
    QFETCH(QString, nameCH);
    QFETCH(QString, guid);
    QFETCH(bool, installGone);
    QFETCH(bool, enTargetsGone);
    QFETCH(bool, chTargetsGone);

    TestSandbox sandbox;
    QVERIFY(sandbox.isReady());
    // Only names with the "@" are replaced, so the plain "home" in "@install/../../home" stays as
    // it is.
    location.replace(QStringLiteral("@install"), sandbox.path(QStringLiteral("install/Corvane")))
        .replace(QStringLiteral("@home"), sandbox.home())
        .replace(QStringLiteral("@above"), QFileInfo(sandbox.home()).path())
        .replace(QStringLiteral("@programs"), sandbox.programs())
        .replace(QStringLiteral("@desktop"), sandbox.desktop());
    // Catches a misspelt placeholder in a row, which would otherwise be refused as a relative path
    // and pass for the wrong reason.
    QVERIFY(!location.startsWith(QLatin1Char('@')));
    guid.replace(QStringLiteral("@guid"), sandbox.guid());
    Installation installation;
    QVERIFY(install(sandbox, location, &installation));

    QStringList targets;
    // An empty English name makes targets under the fallback name, since that is what the removal
    // will look for.
    if (enTargetsGone)
        targets += makeTargets(sandbox, nameEN.isEmpty() ? QStringLiteral("Lumaset") : nameEN);
    if (chTargetsGone)
        targets += makeTargets(sandbox, nameCH);
    QCOMPARE(targets.size(), (enTargetsGone ? 3 : 0) + (chTargetsGone ? 3 : 0));

    const QString config = writeDescription(sandbox, guid, nameEN, nameCH);
    QVERIFY(!config.isEmpty());
    // Relative locations resolve against a working directory inside the sandbox.
    const QString previous = QDir::currentPath();
    // install() has already created this folder by writing canaries into it. Here "" and "." would
    // mean cwd itself and "relative/dir" a folder below it, and each of them holds a canary.
    QVERIFY(QDir::setCurrent(sandbox.path(QStringLiteral("cwd"))));
    // Leaves the sandbox folder before the sandbox is destroyed, because Windows cannot delete a
    // directory that is some process's current one.
    const auto restore = qScopeGuard([&previous] { QDir::setCurrent(previous); });

    InstallProcessMgr manager;
    QSignalSpy spy(&manager, &InstallProcessMgr::signalProcess);
    const InstallProcessMgr::Result result = manager.doUnInstall(AppConfig(config));

    compareSteps(spy, !installGone);
    QCOMPARE(result.outcome, installGone ? InstallProcessMgr::Removed : InstallProcessMgr::Refused);
    QVERIFY2(missing(installation.canaries).isEmpty(),
             qPrintable(missing(installation.canaries).join(QStringLiteral(", "))));
    QVERIFY2(lostKeys(installation).isEmpty(), qPrintable(lostKeys(installation).join(QStringLiteral(", "))));
    // The canaries above must survive in both branches; only the fate of the product itself
    // differs.
    if (installGone) {
        QVERIFY(!QFileInfo::exists(installation.folder));
        QVERIFY2(present(targets).isEmpty(), qPrintable(present(targets).join(QStringLiteral(", "))));
        // The registration goes exactly when the description names it.
        QCOMPARE(registrationGone(installation.key), guid == sandbox.guid());
    } else {
        // Refused: the product stays whole, shortcuts and registration included.
        QVERIFY2(missing(installation.files).isEmpty(),
                 qPrintable(missing(installation.files).join(QStringLiteral(", "))));
        QVERIFY2(missing(targets).isEmpty(), qPrintable(missing(targets).join(QStringLiteral(", "))));
        QVERIFY(!registrationGone(installation.key));
    }
}

void tst_InstallProcessMgr::nameEncodings()
{
    TestSandbox sandbox;
    QVERIFY(sandbox.isReady());
    // The é exists in ISO-8859-1, the Chinese characters do not. One name therefore survives the
    // codec set below and the other cannot.
    const QString nameEN = QStringLiteral("Corvané Tool");
    const QString nameCH = QStringLiteral("设备");
    const QStringList enTargets = makeTargets(sandbox, nameEN);
    const QStringList chTargets = makeTargets(sandbox, nameCH);
    QVERIFY(!enTargets.isEmpty() && !chTargets.isEmpty());
#ifdef Q_OS_WIN
    // What a lossy conversion of the Chinese name turns into cannot name a file on Windows.
    const QStringList decoys;
#else
    // What a lossy conversion of the Chinese name turns into.
    const QStringList decoys = makeTargets(sandbox, QStringLiteral("??"));
    QVERIFY(!decoys.isEmpty());
#endif
    const QString path = writeDescription(sandbox, QStringLiteral("{NONE}"), nameEN, nameCH);
    QVERIFY(!path.isEmpty());

    // Switched only after the targets and the description are written, so those are created under
    // UTF-8, while AppConfig and deleteShortcut() work under the narrow codec.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    const auto restore = qScopeGuard([] { QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8")); });
    const AppConfig config(path);
    InstallProcessMgr manager;
    manager.deleteShortcut(config);

    QVERIFY2(present(enTargets).isEmpty(), qPrintable(present(enTargets).join(QStringLiteral(", "))));
    // A name the codec cannot represent is left alone: neither its own shortcuts nor those under
    // its converted form may go.
    QVERIFY2(missing(chTargets).isEmpty(), qPrintable(missing(chTargets).join(QStringLiteral(", "))));
    QVERIFY2(missing(decoys).isEmpty(), qPrintable(missing(decoys).join(QStringLiteral(", "))));
}

void tst_InstallProcessMgr::threadReportsItsStepsThenFinishes()
{
    TestSandbox sandbox;
    QVERIFY(sandbox.isReady());
    // The installed description of this test program: none, so there is nothing to remove.
    QVERIFY(!QFile::exists(AppConfig::defaultFilePath()));

    // The thread is given no manager, so the test listens on the shared instance.
    InstallProcessMgr *manager = Base::CSingleton<InstallProcessMgr>::instance();
    QCOMPARE(manager->metaObject()->className(), "appinstaller::InstallProcessMgr");
    // qt_metacast() compares class names as text, so the base must be spelled exactly like this. A
    // second base can lie at another address than the object, which is why the expected pointer
    // goes through static_cast.
    QCOMPARE(manager->qt_metacast("Base::CSingleton<InstallProcessMgr>"),
             static_cast<void *>(static_cast<Base::CSingleton<InstallProcessMgr> *>(manager)));

    // Lives in this thread, so signals sent by the worker are queued here and the lambdas touch
    // events from one thread only. Its destruction also cuts the connections to the manager, which
    // outlives this test.
    QObject receiver;
    QStringList events;
    connect(manager, &InstallProcessMgr::signalProcess, &receiver,
            [&events](int iProcess, const QString &) { events.append(QString::number(iProcess)); });
    // Queued to this thread: the outcome's enums must be known to the meta-type system.
    connect(manager, &InstallProcessMgr::signalOutcome, &receiver,
            [&events](InstallProcessMgr::Outcome outcome, InstallProcessMgr::Reason reason) {
                events.append(
                    QString::fromLatin1(QMetaEnum::fromType<InstallProcessMgr::Outcome>().valueToKey(outcome))
                    + QLatin1Char('/')
                    + QString::fromLatin1(QMetaEnum::fromType<InstallProcessMgr::Reason>().valueToKey(reason)));
            });
    UnInstallThread thread(nullptr);
    // Goes through the same receiver as the manager's signals, so its place in the list shows that
    // the thread finished after the outcome was sent.
    connect(&thread, &QThread::finished, &receiver, [&events] { events.append(QStringLiteral("finished")); });
    thread.start();
    // All signals come from the worker thread and are queued to this one, in the order they were sent. Nothing is
    // registered, so there is no install location: refused, only the first step, and nothing removed.
    QTRY_COMPARE_WITH_TIMEOUT(
        events, QStringList({QStringLiteral("0"), QStringLiteral("Refused/NoLocation"), QStringLiteral("finished")}),
        10000);
    // The finished signal is sent shortly before the thread has really ended, and destroying a
    // QThread that still runs aborts the program.
    QVERIFY(thread.wait(10000));
}

// The process can end while the worker removes (the X server goes away, the session ends): the manager's end
// must wait for the removal instead of pulling the object from under the worker.
void tst_InstallProcessMgr::endWaitsForARunningRemoval()
{
    TestSandbox sandbox;
    QVERIFY(sandbox.isReady());
    Installation installation;
    QVERIFY(install(sandbox, sandbox.path(QStringLiteral("install/Corvane")), &installation));
    // Enough files that the removal is still running when the manager goes.
    for (int i = 0; i < 2000; ++i)
        QVERIFY(sandbox.writeFile(installation.folder + QStringLiteral("/data/item") + QString::number(i)));
    const AppConfig config(writeDescription(sandbox, sandbox.guid(), kNameEN, kNameCH));

    // A manager of its own instead of the shared instance, because this test has to destroy it at
    // a chosen moment.
    auto manager = std::make_unique<InstallProcessMgr>();
    // The worker uses this plain pointer, so it does not read the unique_ptr while this thread
    // resets it.
    InstallProcessMgr *running = manager.get();
    QSemaphore started;
    connect(
        running, &InstallProcessMgr::signalProcess, running,
        [&started](int step, const QString &) {
            // Connected directly, this runs in the worker during doUnInstall(). A queued call
            // would never arrive, as this thread blocks on the semaphore instead of running its
            // event loop. Steps 30, 60 and 100 release nothing.
            if (step == 0)
                started.release();
        },
        Qt::DirectConnection);
    std::unique_ptr<QThread> worker(QThread::create([running, &config] { running->doUnInstall(config); }));
    worker->start();
    // Makes sure that the removal has begun. Without it the manager could be destroyed before the
    // worker even enters doUnInstall().
    QVERIFY(started.tryAcquire(1, 10000));

    // Must block until the removal is complete. The next two checks follow at once, without
    // waiting, so a destructor that returned early would leave files or the registration for them
    // to find.
    manager.reset();
    QVERIFY(!QFileInfo::exists(installation.folder));
    QVERIFY(registrationGone(installation.key));
    QVERIFY(worker->wait(10000));
}

// Runs with a QCoreApplication and no GUI, which is enough for the event loop that delivers the
// queued signals.
QTEST_GUILESS_MAIN(tst_InstallProcessMgr)
#include "tst_installprocessmgr.moc"
