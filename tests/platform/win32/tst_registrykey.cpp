// The registry key opener outside Windows: one INI file per key under the registry folder.
#include "RegistryKey.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestRegistryKey final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void mapping_data();
    void mapping();
    void valuesSubkeysAndClear();

private:
    QTemporaryDir m_dir;
};

void TestRegistryKey::init()
{
    QVERIFY(m_dir.isValid());
    qputenv("CORVANE_REGISTRY_ROOT", QFile::encodeName(m_dir.path()));
}

void TestRegistryKey::mapping_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("file");  // relative to the root; empty: no file of its own
    QTest::newRow("key") << "HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\{A-1}" << "HKEY_LOCAL_MACHINE/SOFTWARE/Vendor/{A-1}.ini";
    QTest::newRow("trailing backslash") << "HKEY_LOCAL_MACHINE\\SOFTWARE\\" << "HKEY_LOCAL_MACHINE/SOFTWARE.ini";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("only backslash") << "\\" << "";
    QTest::newRow("empty component") << "HKEY_LOCAL_MACHINE\\\\x" << "";
    QTest::newRow("dot") << "HKEY_LOCAL_MACHINE\\." << "";
    QTest::newRow("dot dot") << "HKEY_LOCAL_MACHINE\\SOFTWARE\\..\\x" << "";
    QTest::newRow("slash") << "HKEY_LOCAL_MACHINE\\SOFTWARE\\../../x" << "";
}

void TestRegistryKey::mapping()
{
    QFETCH(QString, key);
    QFETCH(QString, file);
    const QString expected = file.isEmpty() ? QString() : m_dir.path() + QLatin1Char('/') + file;
    QCOMPARE(RegistryKey::iniFilePath(key), expected);
    QCOMPARE(RegistryKey(key).isValid(), !file.isEmpty());
}

void TestRegistryKey::valuesSubkeysAndClear()
{
    const QString key = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\{B-2}");
    const QString file = RegistryKey::iniFilePath(key);
    {
        RegistryKey opened(key);
        QVERIFY(opened.allKeys().isEmpty());
        QVERIFY(!opened.value(QStringLiteral("InstallLocation")).isValid());
    }
    QVERIFY2(!QFile::exists(file), "reading a missing key must not create it");
    {
        RegistryKey opened(key);
        opened.setValue(QStringLiteral("InstallLocation"), QStringLiteral("/opt/b"));
        opened.setValue(QStringLiteral("Sub/Deeper/Size"), 7);
    }
    QVERIFY(QFile::exists(file));
    {
        RegistryKey opened(key);
        QCOMPARE(opened.value(QStringLiteral("InstallLocation")).toString(), QStringLiteral("/opt/b"));
        QStringList keys = opened.allKeys();
        keys.sort();
        QCOMPARE(keys, QStringList({QStringLiteral("InstallLocation"), QStringLiteral("Sub/Deeper/Size")}));
        opened.clear();
        QVERIFY(opened.allKeys().isEmpty());
    }
    QVERIFY(!QFile::exists(file));
}

QTEST_GUILESS_MAIN(TestRegistryKey)
#include "tst_registrykey.moc"
