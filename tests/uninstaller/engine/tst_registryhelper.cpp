// The uninstall registration probes, against a registry folder inside a sandbox.
#include "RegistryHelper.h"

#include "ProductFixture.h"
#include "TestRegistry.h"
#include "TestSandbox.h"

#include <win32/RegistryKey.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {
// The registration key of a name made this sandbox's own, so that tests sharing a registry never meet.
QString ownName(const TestSandbox &sandbox, const char *name)
{
    return QLatin1String(name) + sandbox.guid();
}

// The tests write and check keys by the path built here, while RegistryHelper is given the bare
// name, so a probe finds what a test wrote only as long as both build the same path.
QString keyOf(const QString &name)
{
    return ProductFixture::registrationKey(name);
}

// The Uninstall root itself, without the trailing separator.
QString uninstallRoot()
{
    QString root = keyOf(QString());
    // With an empty name the key ends in the separator that would precede the name, so cutting one
    // character leaves a path ending in "Uninstall".
    root.chop(1);
    return root;
}

// Cuts the key at its last backslash once per level: A\B\C gives A\B for one level and A for two.
// A key without a backslash comes back unchanged, because lastIndexOf then gives -1 and left(-1)
// returns the whole string.
QString parentKey(const QString &key, int levels = 1)
{
    QString parent = key;
    for (int i = 0; i < levels; ++i)
        parent = parent.left(parent.lastIndexOf(QLatin1Char('\\')));
    return parent;
}
} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for its
// namesake. The slots share no state: those that touch the registry each build their own
// TestSandbox, write keys through it, and only then ask a RegistryHelper about them.
class tst_RegistryHelper final : public QObject
{
    Q_OBJECT

private slots:
    void uninstallRootByArchitecture_data();
    void uninstallRootByArchitecture();
    void probes();
    void clearRemovesOnlyThatKey();
    void namesThatAreNoKey_data();
    void namesThatAreNoKey();
    void linkedKeyIsNoKey();
    void locationWithCommaIsOnePath();
    void clearTellsWhetherTheKeyWent();
    void clearOnlyWhileItNamesTheFolder();
    void fifoKeyIsNoKey();
};

void tst_RegistryHelper::uninstallRootByArchitecture_data()
{
    QTest::addColumn<unsigned int>("architecture");
    QTest::addColumn<QString>("root");
    // Both roots end in a backslash, and the comparison is exact, so that separator is part of the
    // expected result.
    const QString wow = QStringLiteral("SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");
    const QString plain = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");
    // The u suffix matters: the column is unsigned int, and Qt Test rejects a row whose value has
    // another type.
    QTest::newRow("x64") << 9u << wow;
    QTest::newRow("Itanium") << 6u << wow;
    QTest::newRow("x86") << 0u << plain;
    QTest::newRow("Arm64") << 12u << plain;
    QTest::newRow("Arm") << 5u << plain;
    // A code outside the known ones falls back to the plain root; only 9 and 6 lead to
    // Wow6432Node.
    QTest::newRow("unknown") << 0xFFFFu << plain;
}

void tst_RegistryHelper::uninstallRootByArchitecture()
{
    QFETCH(unsigned int, architecture);
    // The architecture is passed in rather than asked of the system, so every row can be checked
    // on any machine.
    QTEST(QString::fromStdString(RegistryHelper::uninstallKeyRootFor(architecture)), "root");
}

void tst_RegistryHelper::probes()
{
    TestSandbox sandbox;
    QVERIFY(sandbox.isReady());
    const std::string number = ownName(sandbox, "NUMBER").toStdString();
    const std::string noLocation = ownName(sandbox, "NO-LOCATION").toStdString();
    const std::string deep = ownName(sandbox, "DEEP").toStdString();
    const std::string empty = ownName(sandbox, "EMPTY").toStdString();
    const std::string missing = ownName(sandbox, "MISSING").toStdString();
    // A number: a DWORD in the native registry, its text elsewhere.
    QVERIFY(sandbox.writeKey(keyOf(QString::fromStdString(number)), {{QStringLiteral("InstallLocation"), 42}}));
    QVERIFY(sandbox.writeKey(keyOf(QString::fromStdString(noLocation)),
                             {{QStringLiteral("DisplayName"), QStringLiteral("Other")}}));
    // The slash puts the value into a subkey, so this key has no value of its own and hasEntries
    // has to count subkeys too.
    QVERIFY(sandbox.writeKey(keyOf(QString::fromStdString(deep)), {{QStringLiteral("Sub/Leaf"), QStringLiteral("v")}}));
    // A key that exists but holds nothing.
    QVERIFY(sandbox.writeEmptyKey(keyOf(QString::fromStdString(empty))));

    const RegistryHelper registry;
    QVERIFY(!registry.hasEntries(missing));
    // An existing key with neither values nor subkeys gets the same answer as a missing one, so
    // hasEntries says nothing about whether the key exists.
    QVERIFY(!registry.hasEntries(empty));
    QVERIFY(registry.hasEntries(deep));
    QVERIFY(registry.hasEntries(number));

    QCOMPARE(QString::fromStdString(registry.readValue("InstallLocation", number)), QStringLiteral("42"));
    QCOMPARE(QString::fromStdString(registry.installLocation(number)), QStringLiteral("42"));
    // Being installed does not depend on a location: this key holds only a DisplayName, counts as
    // installed, and gives an empty folder. An empty location therefore does not mean that the
    // product is absent.
    QVERIFY(registry.isInstalled(noLocation));
    QVERIFY(registry.installLocation(noLocation).empty());
    QVERIFY(!registry.isInstalled(missing));
    QVERIFY(registry.installLocation(missing).empty());
    // Probing a missing key must not create it.
    QVERIFY(!TestRegistry::exists(keyOf(QString::fromStdString(missing))));
}

void tst_RegistryHelper::clearRemovesOnlyThatKey()
{
    TestSandbox sandbox;
    QVERIFY(sandbox.isReady());
    const QString mine = ownName(sandbox, "MINE");
    const QString other = ownName(sandbox, "OTHER");
    // The subkey makes the removal deal with a key that is not a leaf.
    QVERIFY(sandbox.writeKey(keyOf(mine), {{QStringLiteral("InstallLocation"), QStringLiteral("/opt/mine")},
                                           {QStringLiteral("Sub/Leaf"), QStringLiteral("1")}}));
    QVERIFY(sandbox.writeKey(keyOf(other), {{QStringLiteral("InstallLocation"), QStringLiteral("/opt/other")}}));

    const RegistryHelper registry;
    QVERIFY(registry.clearRegistry(mine.toStdString()));

    // The key itself goes, not only its values and subkeys.
    QVERIFY(!TestRegistry::exists(keyOf(mine)));
    QVERIFY(!registry.isInstalled(mine.toStdString()));
    // The neighbour under the same Uninstall root still answers, so the removal took neither the
    // root nor anything beside its own key.
    QCOMPARE(QString::fromStdString(registry.installLocation(other.toStdString())), QStringLiteral("/opt/other"));
}

void tst_RegistryHelper::namesThatAreNoKey_data()
{
    QTest::addColumn<QString>("guid");
    QTest::newRow("empty") << QString();
    QTest::newRow("dot") << QStringLiteral(".");
    QTest::newRow("dot dot") << QStringLiteral("..");
    QTest::newRow("backslash") << QStringLiteral("a\\b");
    QTest::newRow("slash") << QStringLiteral("a/b");
    QTest::newRow("climbing") << QStringLiteral("../../x");
}

void tst_RegistryHelper::namesThatAreNoKey()
{
    QFETCH(QString, guid);
    TestSandbox sandbox;
    QVERIFY(sandbox.isReady());

    // Keys a name with separators would reach: the Uninstall root, another product's key and its subkey,
    // and keys one and two levels above the root.
    const QString uninstall = uninstallRoot();
    // Each row would land on or above one of these if its name were joined to the root unchecked.
    // An empty name or "." means the root itself, "a\b" and "a/b" the nested key, and ".." the
    // root's parent, which holds the root. "../../x" drops Uninstall and then CurrentVersion,
    // which gives the last entry.
    const QStringList reachable{uninstall,
                                uninstall + QStringLiteral("\\{OTHER}"),
                                uninstall + QStringLiteral("\\a"),
                                uninstall + QStringLiteral("\\a\\b"),
                                parentKey(uninstall) + QStringLiteral("\\x"),
                                parentKey(uninstall, 2) + QStringLiteral("\\x")};
    for (const QString &key : reachable) {
        QVERIFY(sandbox.writeKey(key, {{QStringLiteral("InstallLocation"), QStringLiteral("/opt/canary")},
                                       {QStringLiteral("Sub/Leaf"), QStringLiteral("1")}}));
    }

    const RegistryHelper registry;
    const std::string name = guid.toStdString();
    // The root holds an InstallLocation of its own here, so an empty name taken for the root would
    // show up as an installed product.
    QVERIFY(!registry.isInstalled(name));
    QVERIFY(registry.installLocation(name).empty());
    QVERIFY(registry.readValue("InstallLocation", name).empty());
    // The result is left unchecked on purpose of the comparison below: what counts for a refused
    // name is that every canary survives.
    registry.clearRegistry(name);

    for (const QString &key : reachable) {
        const RegistryKey canary(key);
        // The key is passed as the message because all canaries share this line, and the failure
        // has to say which one was damaged.
        QVERIFY2(canary.value(QStringLiteral("InstallLocation")).toString() == QLatin1String("/opt/canary"),
                 qPrintable(key));
        QVERIFY2(canary.value(QStringLiteral("Sub/Leaf")).toString() == QLatin1String("1"), qPrintable(key));
    }
}

// A registration whose file links to another product's: not installed, and clearing it leaves that product's alone.
void tst_RegistryHelper::linkedKeyIsNoKey()
{
#ifdef Q_OS_WIN
    QSKIP("the emulation's key files: Windows keeps no key in a file");
#else
    TestSandbox sandbox;
    QVERIFY(sandbox.isReady());
    const QString other = RegistryKey::iniFilePath(keyOf(QStringLiteral("{OTHER}")));
    const QByteArray otherContent("InstallLocation=/opt/other\n");
    QVERIFY(sandbox.writeFile(other, otherContent));
    const QString mine = RegistryKey::iniFilePath(keyOf(QStringLiteral("{MINE}")));
    // The link sits at {MINE}'s file and leads to {OTHER}'s, so a probe that followed it would
    // report /opt/other as the folder of {MINE}.
    QVERIFY(QFile::link(other, mine));

    const RegistryHelper registry;
    QVERIFY(!registry.isInstalled("{MINE}"));
    QVERIFY(registry.installLocation("{MINE}").empty());
    registry.clearRegistry("{MINE}");

    // The link itself stays as well: clearing neither goes through it nor removes it.
    QVERIFY(QFileInfo(mine).isSymLink());
    QFile target(other);
    QVERIFY(target.open(QIODevice::ReadOnly));
    // Comparing bytes rather than values also catches a file that was rewritten with the same
    // settings in another layout.
    QCOMPARE(target.readAll(), otherContent);
    QCOMPARE(QString::fromStdString(registry.installLocation("{OTHER}")), QStringLiteral("/opt/other"));
#endif
}

// As an installer or a person writes the line: the comma is part of the folder's name.
void tst_RegistryHelper::locationWithCommaIsOnePath()
{
    TestSandbox sandbox;
    QVERIFY(sandbox.isReady());
    const QString mine = ownName(sandbox, "MINE");
#ifdef Q_OS_WIN
    QVERIFY(
        sandbox.writeKey(keyOf(mine), {{QStringLiteral("InstallLocation"), QStringLiteral("C:/Corvan\u00e9, Inc")}}));
    const QString expected = QStringLiteral("C:/Corvan\u00e9, Inc");
#else
    QVERIFY(sandbox.writeFile(RegistryKey::iniFilePath(keyOf(mine)),
                              QByteArray("[General]\nInstallLocation=/opt/Corvan\xc3\xa9, Inc\n")));
    const QString expected = QStringLiteral("/opt/Corvan\u00e9, Inc");
#endif
    const RegistryHelper registry;
    QVERIFY(registry.isInstalled(mine.toStdString()));
    QCOMPARE(QString::fromStdString(registry.installLocation(mine.toStdString())), expected);
}

// A key that cannot be removed (its file immutable: not even root may remove it) is reported as staying.
void tst_RegistryHelper::clearTellsWhetherTheKeyWent()
{
#ifdef Q_OS_WIN
    QSKIP("the emulation's key files: Windows keeps no key in a file");
#else
    TestSandbox sandbox;
    QVERIFY(sandbox.isReady());
    const QString mine = ownName(sandbox, "MINE");
    QVERIFY(sandbox.writeKey(keyOf(mine), {{QStringLiteral("InstallLocation"), QStringLiteral("/opt/mine")}}));
    const QString file = RegistryKey::iniFilePath(keyOf(mine));
    // Any result but 0 skips the test, including the negative one QProcess::execute gives when
    // chattr cannot be started.
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), file}) != 0)
        QSKIP("chattr +i is not available on this file system or to this user");
    // A failing QVERIFY returns from the function at once and would leave the file immutable.
    // Declared after the sandbox, the guard also runs before the sandbox is destroyed.
    auto unlock = qScopeGuard([&file] { QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), file}); });

    const RegistryHelper registry;
    QVERIFY(!registry.clearRegistry(mine.toStdString()));
    // The folder matches the registered one, so false can only come from the failed removal; a
    // folder that does not match gives true.
    QVERIFY(!registry.clearRegistryOf(mine.toStdString(), "/opt/mine"));
    QVERIFY(registry.isInstalled(mine.toStdString()));
    // From here the flag is taken off by hand, so that chattr's exit code can be checked before
    // the removal is tried again.
    unlock.dismiss();
    QCOMPARE(QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), file}), 0);
    QVERIFY(registry.clearRegistryOf(mine.toStdString(), "/opt/mine"));
    QVERIFY(!TestRegistry::exists(keyOf(mine)));
    // Nothing left is "gone" too.
    QVERIFY(registry.clearRegistry(mine.toStdString()));
#endif
}

// Rewritten by a new installation since the removal began: the registration names that one now and stays.
void tst_RegistryHelper::clearOnlyWhileItNamesTheFolder()
{
    TestSandbox sandbox;
    QVERIFY(sandbox.isReady());
    const QString mine = ownName(sandbox, "MINE");
    QVERIFY(sandbox.writeKey(keyOf(mine), {{QStringLiteral("InstallLocation"), QStringLiteral("/opt/new")}}));

    const RegistryHelper registry;
    // True although the key stays: the registration names /opt/new, so nothing is left that
    // belongs to /opt/old. The result must not be read as "the key is gone".
    QVERIFY(registry.clearRegistryOf(mine.toStdString(), "/opt/old"));
    QCOMPARE(QString::fromStdString(registry.installLocation(mine.toStdString())), QStringLiteral("/opt/new"));
    QVERIFY(registry.clearRegistryOf(mine.toStdString(), "/opt/new"));
    QVERIFY(!TestRegistry::exists(keyOf(mine)));
}

// A FIFO in the key file's place is no key, and reading it does not wait for a writer.
void tst_RegistryHelper::fifoKeyIsNoKey()
{
#ifdef Q_OS_WIN
    QSKIP("the emulation's key files: Windows keeps no key in a file");
#else
    TestSandbox sandbox;
    QVERIFY(sandbox.isReady());
    const QString mine = ownName(sandbox, "MINE");
    const QString file = RegistryKey::iniFilePath(keyOf(mine));
    // Writing the file and removing it again leaves the folders above it in place, which mkfifo
    // would not create.
    QVERIFY(sandbox.writeFile(file));
    QVERIFY(QFile::remove(file));
    // Mode 0600 lets the owner read and write, so the probes cannot be passing merely because
    // access was denied.
    QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);

    const RegistryHelper registry;
    // No writer ever opens this FIFO, so a plain blocking open would show up as a hanging test
    // rather than a failed check.
    QVERIFY(!registry.isInstalled(mine.toStdString()));
    QVERIFY(registry.installLocation(mine.toStdString()).empty());
    // There is no key to remove, which counts as success, and the FIFO is left where it is.
    QVERIFY(registry.clearRegistry(mine.toStdString()));
    QVERIFY(QFileInfo(file).exists());
#endif
}

// Runs the slots under a QCoreApplication, with no display needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_RegistryHelper)
#include "tst_registryhelper.moc"
