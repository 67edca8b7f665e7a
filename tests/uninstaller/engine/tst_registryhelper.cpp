// The uninstall registration probes, against a registry folder inside a sandbox.
#include "RegistryHelper.h"

#include "EngineSandbox.h"

#include <win32/RegistryKey.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {
QString keyPathOf(const char *name)
{
    return QString::fromStdString(RegistryHelper::keyPath(name));
}

// The folder that stands for the Uninstall key in the sandbox's registry.
QString uninstallFolder(const EngineSandbox &sandbox)
{
    QString root = QString::fromStdString(RegistryHelper::uninstallKeyRoot());
    root.chop(1);
    return sandbox.registry() + QStringLiteral("/HKEY_LOCAL_MACHINE/")
           + root.replace(QLatin1Char('\\'), QLatin1Char('/'));
}
} // namespace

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
};

void tst_RegistryHelper::uninstallRootByArchitecture_data()
{
    QTest::addColumn<unsigned int>("architecture");
    QTest::addColumn<QString>("root");
    const QString wow = QStringLiteral("SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");
    const QString plain = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");
    QTest::newRow("x64") << 9u << wow;
    QTest::newRow("Itanium") << 6u << wow;
    QTest::newRow("x86") << 0u << plain;
    QTest::newRow("Arm64") << 12u << plain;
    QTest::newRow("Arm") << 5u << plain;
    QTest::newRow("unknown") << 0xFFFFu << plain;
}

void tst_RegistryHelper::uninstallRootByArchitecture()
{
    QFETCH(unsigned int, architecture);
    QTEST(QString::fromStdString(RegistryHelper::uninstallKeyRootFor(architecture)), "root");
}

void tst_RegistryHelper::probes()
{
    EngineSandbox sandbox;
    QVERIFY(sandbox.isReady());
    {
        RegistryKey numeric(keyPathOf("{NUMBER}"));
        numeric.setValue(QStringLiteral("InstallLocation"), 42);
        RegistryKey noLocation(keyPathOf("{NO-LOCATION}"));
        noLocation.setValue(QStringLiteral("DisplayName"), QStringLiteral("Other"));
        RegistryKey deep(keyPathOf("{DEEP}"));
        deep.setValue(QStringLiteral("Sub/Leaf"), QStringLiteral("v"));
    }
    // A key that exists but holds nothing.
    QVERIFY(EngineSandbox::writeFile(uninstallFolder(sandbox) + QStringLiteral("/{EMPTY}.ini"), QByteArray()));

    const RegistryHelper registry;
    QVERIFY(!registry.hasEntries("{MISSING}"));
    QVERIFY(!registry.hasEntries("{EMPTY}"));
    QVERIFY(registry.hasEntries("{DEEP}"));
    QVERIFY(registry.hasEntries("{NUMBER}"));

    QCOMPARE(QString::fromStdString(registry.readValue("InstallLocation", "{NUMBER}")), QStringLiteral("42"));
    QCOMPARE(QString::fromStdString(registry.installLocation("{NUMBER}")), QStringLiteral("42"));
    QVERIFY(registry.isInstalled("{NO-LOCATION}"));
    QVERIFY(registry.installLocation("{NO-LOCATION}").empty());
    QVERIFY(!registry.isInstalled("{MISSING}"));
    QVERIFY(registry.installLocation("{MISSING}").empty());
    // Probing a missing key must not create it.
    QVERIFY(!QFile::exists(uninstallFolder(sandbox) + QStringLiteral("/{MISSING}.ini")));
}

void tst_RegistryHelper::clearRemovesOnlyThatKey()
{
    EngineSandbox sandbox;
    QVERIFY(sandbox.isReady());
    {
        RegistryKey mine(keyPathOf("{MINE}"));
        mine.setValue(QStringLiteral("InstallLocation"), QStringLiteral("/opt/mine"));
        mine.setValue(QStringLiteral("Sub/Leaf"), 1);
        RegistryKey other(keyPathOf("{OTHER}"));
        other.setValue(QStringLiteral("InstallLocation"), QStringLiteral("/opt/other"));
    }
    const QString mineFile = uninstallFolder(sandbox) + QStringLiteral("/{MINE}.ini");
    QVERIFY(QFile::exists(mineFile));

    const RegistryHelper registry;
    registry.clearRegistry("{MINE}");

    QVERIFY(!QFile::exists(mineFile));
    QVERIFY(!registry.isInstalled("{MINE}"));
    QCOMPARE(QString::fromStdString(registry.installLocation("{OTHER}")), QStringLiteral("/opt/other"));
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
    EngineSandbox sandbox;
    QVERIFY(sandbox.isReady());

    // Keys a name with separators would reach: the Uninstall root, another product's key and its subkey,
    // and a key two levels up.
    const QString uninstall = uninstallFolder(sandbox);
    const QStringList reachable{uninstall + QStringLiteral(".ini"),
                                uninstall + QStringLiteral("/{OTHER}.ini"),
                                uninstall + QStringLiteral("/a.ini"),
                                uninstall + QStringLiteral("/a/b.ini"),
                                QFileInfo(uninstall).dir().absolutePath() + QStringLiteral("/x.ini"),
                                QDir(uninstall).absoluteFilePath(QStringLiteral("../../x.ini"))};
    for (const QString &file : reachable)
        QVERIFY(EngineSandbox::writeFile(file, QByteArrayLiteral("InstallLocation=/opt/canary\n[Sub]\nLeaf=1\n")));

    const RegistryHelper registry;
    const std::string name = guid.toStdString();
    QVERIFY(!registry.isInstalled(name));
    QVERIFY(registry.installLocation(name).empty());
    QVERIFY(registry.readValue("InstallLocation", name).empty());
    registry.clearRegistry(name);

    for (const QString &file : reachable) {
        QFile canary(file);
        QVERIFY2(canary.open(QIODevice::ReadOnly), qPrintable(file));
        QVERIFY(canary.readAll().startsWith("InstallLocation=/opt/canary"));
    }
}

// A registration whose file links to another product's: not installed, and clearing it leaves that product's alone.
void tst_RegistryHelper::linkedKeyIsNoKey()
{
    EngineSandbox sandbox;
    QVERIFY(sandbox.isReady());
    const QString other = uninstallFolder(sandbox) + QStringLiteral("/{OTHER}.ini");
    const QByteArray otherContent("InstallLocation=/opt/other\n");
    QVERIFY(EngineSandbox::writeFile(other, otherContent));
    const QString mine = uninstallFolder(sandbox) + QStringLiteral("/{MINE}.ini");
    QVERIFY(QFile::link(other, mine));

    const RegistryHelper registry;
    QVERIFY(!registry.isInstalled("{MINE}"));
    QVERIFY(registry.installLocation("{MINE}").empty());
    registry.clearRegistry("{MINE}");

    QVERIFY(QFileInfo(mine).isSymLink());
    QFile target(other);
    QVERIFY(target.open(QIODevice::ReadOnly));
    QCOMPARE(target.readAll(), otherContent);
    QCOMPARE(QString::fromStdString(registry.installLocation("{OTHER}")), QStringLiteral("/opt/other"));
}

// As an installer or a person writes the line: the comma is part of the folder's name.
void tst_RegistryHelper::locationWithCommaIsOnePath()
{
    EngineSandbox sandbox;
    QVERIFY(sandbox.isReady());
    QVERIFY(EngineSandbox::writeFile(uninstallFolder(sandbox) + QStringLiteral("/{MINE}.ini"),
                                     QByteArray("[General]\nInstallLocation=/opt/Corvan\xc3\xa9, Inc\n")));
    const RegistryHelper registry;
    QVERIFY(registry.isInstalled("{MINE}"));
    QCOMPARE(QString::fromStdString(registry.installLocation("{MINE}")), QStringLiteral("/opt/Corvan\u00e9, Inc"));
}

QTEST_GUILESS_MAIN(tst_RegistryHelper)
#include "tst_registryhelper.moc"
