// The XML data set: reading values, handles into one tree, saving without losing other elements.
#include <quillon/GenericDS.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const char Settings[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Upgrade>\n"
    "    <!-- kept as it is -->\n"
    "    <ServerAddressEn><Value>https://en.example.com/check</Value></ServerAddressEn>\n"
    "    <ServerAddressZh><Value>https://zh.example.com/check</Value></ServerAddressZh>\n"
    "    <Prompt><Value>1</Value></Prompt>\n"
    "    <Unrelated attr=\"x\"><Inner>keep me</Inner></Unrelated>\n"
    "</Upgrade>\n";

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}
} // namespace

class tst_GenericDS final : public QObject
{
    Q_OBJECT
private slots:
    void readsNestedValues();
    void childHandleWritesThroughRootSave();
    void missingChildIsNullHandle();
    void unreadableFiles_data();
    void unreadableFiles();
    void readableFiles_data();
    void readableFiles();
    void saveNeverWritesAFileThatReadsBackDifferently_data();
    void saveNeverWritesAFileThatReadsBackDifferently();
};

void tst_GenericDS::readsNestedValues()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Upgrade.xml"));
    QVERIFY(writeFile(path, Settings));

    quillui::GenericDS root;
    QVERIFY(root.loadXML(path));
    QVERIFY(root.hasChild(QStringLiteral("ServerAddressZh")));
    QVERIFY(!root.hasChild(QStringLiteral("Value")));
    QCOMPARE(root.GetChildByName(QStringLiteral("ServerAddressZh")).GetChildByName(QStringLiteral("Value")).GetValue(),
             QStringLiteral("https://zh.example.com/check"));
}

void tst_GenericDS::childHandleWritesThroughRootSave()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Upgrade.xml"));
    QVERIFY(writeFile(path, Settings));

    quillui::GenericDS root;
    QVERIFY(root.loadXML(path));
    quillui::GenericDS value = root.GetChildByName(QStringLiteral("Prompt")).GetChildByName(QStringLiteral("Value"));
    QVERIFY(value.SetValue(QStringLiteral("0")));
    QVERIFY(root.SaveXML(path));

    quillui::GenericDS again;
    QVERIFY(again.loadXML(path));
    QCOMPARE(again.GetChildByName(QStringLiteral("Prompt")).GetChildByName(QStringLiteral("Value")).GetValue(), QStringLiteral("0"));
    QCOMPARE(again.GetChildByName(QStringLiteral("ServerAddressEn")).GetChildByName(QStringLiteral("Value")).GetValue(),
             QStringLiteral("https://en.example.com/check"));
    quillui::GenericDS unrelated = again.GetChildByName(QStringLiteral("Unrelated"));
    QCOMPARE(unrelated.GetChildByName(QStringLiteral("Inner")).GetValue(), QStringLiteral("keep me"));

    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    QVERIFY(text.contains("<!-- kept as it is -->"));
    QVERIFY(text.contains("attr=\"x\""));
}

void tst_GenericDS::missingChildIsNullHandle()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Upgrade.xml"));
    QVERIFY(writeFile(path, Settings));

    quillui::GenericDS root;
    QVERIFY(root.loadXML(path));
    quillui::GenericDS missing = root.GetChildByName(QStringLiteral("Nothing")).GetChildByName(QStringLiteral("Value"));
    QVERIFY(missing.isNull());
    QCOMPARE(missing.GetValue(), QString());
    QVERIFY(!missing.SetValue(QStringLiteral("1")));
    QVERIFY(!missing.SaveXML(path));
    // A failed write through a null handle leaves the file alone.
    quillui::GenericDS again;
    QVERIFY(again.loadXML(path));
    QVERIFY(!again.hasChild(QStringLiteral("Nothing")));
}

void tst_GenericDS::unreadableFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("create");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("not XML") << QByteArray("<Upgrade><Prompt>") << true;
    QTest::newRow("empty") << QByteArray() << true;
    // Deep enough to overflow the stack in Qt's recursive DOM code.
    QTest::newRow("nested 100000 levels")
        << QByteArray("<Upgrade>") + QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000)
               + QByteArray("<Prompt><Value>0</Value></Prompt></Upgrade>")
        << true;
    // The streaming pre-check stops at the byte; the DOM would go on into the nest.
    QTest::newRow("invalid UTF-8 byte ahead of 100000 levels")
        << QByteArray("<Upgrade><ServerAddressEn><Value>\xff</Value></ServerAddressEn>")
               + QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000) + QByteArray("</Upgrade>")
        << true;
    QTest::newRow("257 levels, the root included")
        << QByteArray("<Upgrade><Prompt><Value>0</Value></Prompt>") + QByteArray("<a>").repeated(256)
               + QByteArray("</a>").repeated(256) + QByteArray("</Upgrade>")
        << true;
}

void tst_GenericDS::readableFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("address");
    QTest::newRow("256 levels, the root included")
        << QByteArray("<Upgrade><ServerAddressEn><Value>https://en.example.com/check</Value></ServerAddressEn>")
               + QByteArray("<a>").repeated(255) + QByteArray("</a>").repeated(255) + QByteArray("</Upgrade>")
        << QStringLiteral("https://en.example.com/check");
    QTest::newRow("declared ISO-8859-1, encoded so")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Upgrade><ServerAddressEn>"
                      "<Value>https://en.example.com/caf\xe9</Value></ServerAddressEn></Upgrade>")
        << QStringLiteral("https://en.example.com/caf\u00e9");
    QTest::newRow("declared GBK, encoded so")
        << QByteArray("<?xml version=\"1.0\" encoding=\"GBK\"?><Upgrade><ServerAddressEn>"
                      "<Value>https://\xc0\xfd\xd7\xd3.example.com/</Value></ServerAddressEn></Upgrade>")
        << QStringLiteral("https://\u4f8b\u5b50.example.com/");
}

void tst_GenericDS::readableFiles()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Upgrade.xml"));
    QVERIFY(writeFile(path, content));

    quillui::GenericDS root;
    QVERIFY(root.loadXML(path));
    QTEST(root.GetChildByName(QStringLiteral("ServerAddressEn")).GetChildByName(QStringLiteral("Value")).GetValue(),
          "address");
}

void tst_GenericDS::unreadableFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, create);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Upgrade.xml"));
    if (create)
        QVERIFY(writeFile(path, content));

    quillui::GenericDS root;
    QVERIFY(!root.loadXML(path));
    QVERIFY(root.isNull());
    QVERIFY(!root.hasChild(QStringLiteral("Prompt")));
    QVERIFY(root.GetChildByName(QStringLiteral("Prompt")).isNull());
    QVERIFY(!root.SaveXML(dir.filePath(QStringLiteral("out.xml"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out.xml"))));
}

// Qt reads some text it cannot write back as it was (a reference to U+10FFFF comes out as U+FFFF, which makes the
// file unparsable; a declared legacy encoding may not encode what it decoded): the save must refuse and leave the
// file as it was rather than lose or garble its entries.
void tst_GenericDS::saveNeverWritesAFileThatReadsBackDifferently_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("entry");

    QTest::newRow("reference to U+10FFFF")
        << QByteArray("<Upgrade><UpdatePublicKey><Value>MCow&#x10FFFF;EA</Value></UpdatePublicKey>"
                      "<ServerAddressEn><Value>https://en.example.com/check</Value></ServerAddressEn>"
                      "<Prompt><Value>1</Value></Prompt></Upgrade>")
        << QStringLiteral("ServerAddressEn");
    QTest::newRow("CP949 that does not encode back")
        << QByteArray("<?xml version=\"1.0\" encoding=\"CP949\"?><Upgrade><ServerAddressZh><Value>https://"
                      "\xe4\xbe\x8b\xe5\xad\x90.\xe6\xb5\x8b\xe8\xaf\x95/m.json</Value></ServerAddressZh>"
                      "<Prompt><Value>1</Value></Prompt></Upgrade>")
        << QStringLiteral("ServerAddressZh");
}

void tst_GenericDS::saveNeverWritesAFileThatReadsBackDifferently()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, entry);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Upgrade.xml"));
    QVERIFY(writeFile(path, content));

    quillui::GenericDS root;
    QVERIFY(root.loadXML(path));
    const QString value = root.GetChildByName(entry).GetChildByName(QStringLiteral("Value")).GetValue();
    QVERIFY(!value.isEmpty());
    QVERIFY(root.GetChildByName(QStringLiteral("Prompt")).GetChildByName(QStringLiteral("Value")).SetValue(QStringLiteral("0")));
    QVERIFY(!root.SaveXML(path));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
    quillui::GenericDS again;
    QVERIFY(again.loadXML(path));
    QCOMPARE(again.GetChildByName(entry).GetChildByName(QStringLiteral("Value")).GetValue(), value);
}

QTEST_GUILESS_MAIN(tst_GenericDS)
#include "tst_genericds.moc"
