// The XML data set: reading values, handles into one tree, saving without losing other elements.
#include <quillon/GenericDS.h>

#include "FullFileSystem.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QXmlStreamReader>
#include <QtTest>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
constexpr char kSettings[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<Upgrade>\n"
                             "    <!-- kept as it is -->\n"
                             "    <ServerAddressEn><Value>https://en.example.com/check</Value></ServerAddressEn>\n"
                             "    <ServerAddressZh><Value>https://zh.example.com/check</Value></ServerAddressZh>\n"
                             "    <Prompt><Value>1</Value></Prompt>\n"
                             "    <Unrelated attr=\"x\"><Inner>keep me</Inner></Unrelated>\n"
                             "</Upgrade>\n";

// A settings file as its author wrote it: `xml` in the named encoding; a byte order mark only if `xml` opens with
// U+FEFF.
QByteArray encoded(const char *codec, const QString &xml)
{
    QTextEncoder encoder(QTextCodec::codecForName(codec), QTextCodec::IgnoreHeader);
    return encoder.fromUnicode(xml);
}

QString upgradeXml(const char *encoding, const QString &address, const QString &note)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n<Upgrade>\n"
                          "    <ServerAddressZh><Value>%2</Value></ServerAddressZh>\n"
                          "    <Note lang=\"%3\"><Value>%3</Value></Note>\n"
                          "    <Prompt><Value>1</Value></Prompt>\n</Upgrade>\n")
        .arg(QLatin1String(encoding), address, note);
}

// Every element's attributes and text as a conforming reader sees them (not Qt's DOM, which changes some).
QStringList valuesOf(const QByteArray &content)
{
    QXmlStreamReader reader(content);
    QStringList values;
    QStringList path;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            path << reader.name().toString();
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                values << path.join(QLatin1Char('/')) + QLatin1Char('@') + attribute.name() + QLatin1Char('=')
                              + attribute.value();
        } else if (reader.isCharacters() && !reader.isWhitespace()) {
            values << path.join(QLatin1Char('/')) + QLatin1Char('=') + reader.text();
        } else if (reader.isEndElement()) {
            path.removeLast();
        }
    }
    return reader.hasError() ? QStringList{QStringLiteral("<unreadable: %1>").arg(reader.errorString())} : values;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Loads the file, gives Prompt's Value `prompt` and saves it over itself, as the upgrade checker does.
bool setPromptAndSave(const QString &path, const QString &prompt)
{
    quillui::GenericDS root;
    return root.loadXML(path)
           && root.GetChildByName(QStringLiteral("Prompt")).GetChildByName(QStringLiteral("Value")).SetValue(prompt)
           && root.SaveXML(path);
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
    void savesInTheDeclaredEncoding_data();
    void savesInTheDeclaredEncoding();
    void refusesASaveThatWouldChangeAValue_data();
    void refusesASaveThatWouldChangeAValue();
    void readableFiles_data();
    void readableFiles();
    void readsOnlyARegularFileOfItsOwn_data();
    void readsOnlyARegularFileOfItsOwn();
    void savesNothingThroughALink();
    void fullDiskKeepsTheFileByteForByte();
};

void tst_GenericDS::readsNestedValues()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Upgrade.xml"));
    QVERIFY(TestFiles::write(path, kSettings));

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
    QVERIFY(TestFiles::write(path, kSettings));

    quillui::GenericDS root;
    QVERIFY(root.loadXML(path));
    quillui::GenericDS value = root.GetChildByName(QStringLiteral("Prompt")).GetChildByName(QStringLiteral("Value"));
    QVERIFY(value.SetValue(QStringLiteral("0")));
    QVERIFY(root.SaveXML(path));

    quillui::GenericDS again;
    QVERIFY(again.loadXML(path));
    QCOMPARE(again.GetChildByName(QStringLiteral("Prompt")).GetChildByName(QStringLiteral("Value")).GetValue(),
             QStringLiteral("0"));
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
    QVERIFY(TestFiles::write(path, kSettings));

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
    QVERIFY(TestFiles::write(path, content));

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
        QVERIFY(TestFiles::write(path, content));

    quillui::GenericDS root;
    QVERIFY(!root.loadXML(path));
    QVERIFY(root.isNull());
    QVERIFY(!root.hasChild(QStringLiteral("Prompt")));
    QVERIFY(root.GetChildByName(QStringLiteral("Prompt")).isNull());
    QVERIFY(!root.SaveXML(dir.filePath(QStringLiteral("out.xml"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out.xml"))));
}

// Correctly encoded files in the encodings Windows tools write: the save keeps the encoding the file declares
// (and its byte order mark), every other value, and the new one.
void tst_GenericDS::savesInTheDeclaredEncoding_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QByteArray>("start"); // how the saved file begins
    QTest::addColumn<QByteArray>("textBytes"); // how a value's text appears in it

    const QString chinese = QStringLiteral("https://例子.测试/m.json");
    QTest::newRow("GBK with Chinese text")
        << encoded("GBK", upgradeXml("GBK", chinese, QStringLiteral("中文说明"))) << QStringLiteral("0")
        << QByteArray("<?xml") << QByteArray("\xc0\xfd\xd7\xd3.\xb2\xe2\xca\xd4");
    QTest::newRow("ISO-8859-1") << encoded(
        "ISO-8859-1", upgradeXml("ISO-8859-1", QStringLiteral("https://météo.example/m"), QStringLiteral("Größe")))
                                << QStringLiteral("0") << QByteArray("<?xml") << QByteArray("m\xe9t\xe9o");
    QTest::newRow("UTF-8 with byte order mark")
        << encoded("UTF-8", QChar(0xFEFF) + upgradeXml("UTF-8", chinese, QStringLiteral("中文说明")))
        << QStringLiteral("0") << QByteArray("\xEF\xBB\xBF<?xml") << QStringLiteral("例子").toUtf8();
    QTest::newRow("UTF-16") << encoded("UTF-16LE",
                                       QChar(0xFEFF) + upgradeXml("UTF-16", chinese, QStringLiteral("中文说明")))
                            << QStringLiteral("0") << QByteArray("\xFF\xFE<\0?\0x\0m\0l\0", 12)
                            << QByteArray("\x8b\x4f\x50\x5b", 4);
    QTest::newRow("undeclared, so UTF-8")
        << QStringLiteral("<Upgrade><Note><Value>中文</Value></Note><Prompt><Value>1</Value></Prompt></Upgrade>")
               .toUtf8()
        << QStringLiteral("0") << QByteArray("<Upgrade>") << QStringLiteral("中文").toUtf8();
    // References to characters the file's encoding lacks are read, and written again as references.
    QTest::newRow("character references in ISO-8859-1")
        << encoded("ISO-8859-1",
                   upgradeXml("ISO-8859-1", QStringLiteral("&#x4E2D;&#233;&amp;"), QStringLiteral("&#x6587;")))
        << QStringLiteral("0") << QByteArray("<?xml") << QByteArray("&#x4e2d;\xe9&amp;");
    QTest::newRow("new value the encoding lacks")
        << encoded("ISO-8859-1", upgradeXml("ISO-8859-1", QStringLiteral("x"), QStringLiteral("y")))
        << QStringLiteral("中") << QByteArray("<?xml") << QByteArray("<Value>&#x4e2d;</Value>");
    // UTF-8 bytes in a file declaring CP949 read as Korean text: valid CP949, kept as the reader sees it.
    QTest::newRow("UTF-8 bytes declared CP949")
        << QByteArray("<?xml version=\"1.0\" encoding=\"CP949\"?><Upgrade><ServerAddressZh><Value>https://"
                      "\xe4\xbe\x8b\xe5\xad\x90.\xe6\xb5\x8b\xe8\xaf\x95/m.json</Value></ServerAddressZh>"
                      "<Prompt><Value>1</Value></Prompt></Upgrade>")
        << QStringLiteral("0") << QByteArray("<?xml")
        << QByteArray("\xe4\xbe\x8b\xe5\xad\x90.\xe6\xb5\x8b\xe8\xaf\x95");
}

void tst_GenericDS::savesInTheDeclaredEncoding()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, prompt);
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, textBytes);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Upgrade.xml"));
    QVERIFY(TestFiles::write(path, content));
    QStringList expected = valuesOf(content);
    QVERIFY2(expected.removeOne(QStringLiteral("Upgrade/Prompt/Value=1")), qPrintable(expected.join(QLatin1Char(' '))));
    expected << QStringLiteral("Upgrade/Prompt/Value=") + prompt;

    QVERIFY(setPromptAndSave(path, prompt));

    const QByteArray saved = contentOf(path);
    QVERIFY2(saved.startsWith(start), saved.left(16).toHex(' ').constData());
    QVERIFY2(saved.contains(textBytes), saved.constData());
    QStringList values = valuesOf(saved);
    values.sort();
    expected.sort();
    QCOMPARE(values, expected);
    quillui::GenericDS again;
    QVERIFY(again.loadXML(path));
    QCOMPARE(again.GetChildByName(QStringLiteral("Prompt")).GetChildByName(QStringLiteral("Value")).GetValue(), prompt);
}

// Qt's DOM changes some values on the way in or cannot write them: the save must refuse and leave the file as it
// was rather than lose or garble its entries.
void tst_GenericDS::refusesASaveThatWouldChangeAValue_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("prompt");

    const QByteArray tail = "<ServerAddressEn><Value>https://en.example.com/check</Value></ServerAddressEn>"
                            "<Prompt><Value>1</Value></Prompt></Upgrade>";
    // U+10FFFF comes out as U+FFFF, which no reader accepts.
    QTest::newRow("reference to U+10FFFF")
        << QByteArray("<Upgrade><UpdatePublicKey><Value>MCow&#x10FFFF;EA</Value></UpdatePublicKey>") + tail
        << QStringLiteral("0");
    // U+10DFFF comes out as a lone surrogate, which UTF-8 writes as "?".
    QTest::newRow("reference to U+10DFFF")
        << QByteArray("<Upgrade><UpdatePublicKey><Value>MCow&#x10DFFF;EA</Value></UpdatePublicKey>") + tail
        << QStringLiteral("0");
    // U+1F600 comes out as U+F600, a valid character that would be written without complaint.
    QTest::newRow("reference to U+1F600")
        << QByteArray("<Upgrade><Note><Value>&#x1F600;</Value></Note>") + tail << QStringLiteral("0");
    QTest::newRow("value of white space only")
        << QByteArray("<Upgrade><Note><Value> </Value></Note>") + tail << QStringLiteral("0");
    // A character beyond U+FFFF written into ISO-8859-1 would become two references to surrogates.
    QTest::newRow("new value ISO-8859-1 cannot hold")
        << encoded("ISO-8859-1", upgradeXml("ISO-8859-1", QStringLiteral("x"), QStringLiteral("y")))
        << QStringLiteral("\U0001F600");
}

void tst_GenericDS::refusesASaveThatWouldChangeAValue()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, prompt);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Upgrade.xml"));
    QVERIFY(TestFiles::write(path, content));

    QVERIFY(!setPromptAndSave(path, prompt));
    QCOMPARE(contentOf(path), content);
}

// What a settings file may turn out to be on disk. Each must come back at once as unreadable, never block the
// open or fill memory; a file of 1 MiB is just inside the limit and reads.
void tst_GenericDS::readsOnlyARegularFileOfItsOwn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("reads");
    QTest::newRow("1 MiB, the limit") << "limit" << true;
    QTest::newRow("one byte over 1 MiB") << "over" << false;
    QTest::newRow("1.1 GB") << "huge" << false;
    QTest::newRow("folder") << "folder" << false;
#ifndef _WIN32
    QTest::newRow("FIFO") << "fifo" << false;
    QTest::newRow("link to /dev/zero") << "zero" << false;
    QTest::newRow("link to a good settings file") << "link" << false;
    // Only the file itself counts: an installation reached through a linked folder reads.
    QTest::newRow("in a linked folder") << "linked folder" << true;
#endif
}

void tst_GenericDS::readsOnlyARegularFileOfItsOwn()
{
    QFETCH(QString, kind);
    QFETCH(bool, reads);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("Upgrade.xml"));
    const QByteArray good = kSettings;
    // A comment after the root pads the file to exactly the limit, or a byte past it.
    const auto padded = [&good](qint64 size) -> QByteArray {
        const QByteArray open = "<!--", close = "-->";
        return good + open + QByteArray(int(size - good.size() - open.size() - close.size()), 'p') + close;
    };
    const QByteArray native = QFile::encodeName(path);
    if (kind == QLatin1String("limit")) {
        QVERIFY(TestFiles::write(path, padded(1024 * 1024)));
    } else if (kind == QLatin1String("over")) {
        QVERIFY(TestFiles::write(path, padded(1024 * 1024 + 1)));
    } else if (kind == QLatin1String("huge")) {
        // Sparse: it takes no room, yet reading it would take 1.1 GB of memory.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(good) == good.size());
        QVERIFY(file.resize(Q_INT64_C(1100) * 1000 * 1000));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
#ifndef _WIN32
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    } else if (kind == QLatin1String("zero")) {
        QCOMPARE(::symlink("/dev/zero", native.constData()), 0);
    } else if (kind == QLatin1String("link")) {
        const QString target = dir.filePath(QStringLiteral("elsewhere.xml"));
        QVERIFY(TestFiles::write(target, good));
        QCOMPARE(::symlink(QFile::encodeName(target).constData(), native.constData()), 0);
    } else if (kind == QLatin1String("linked folder")) {
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("real/Upgrade.xml")), good));
        QCOMPARE(::symlink("real", QFile::encodeName(dir.filePath(QStringLiteral("linked"))).constData()), 0);
        path = dir.filePath(QStringLiteral("linked/Upgrade.xml"));
#endif
    }

    quillui::GenericDS root;
    QCOMPARE(root.loadXML(path), reads);
    QCOMPARE(root.GetChildByName(QStringLiteral("ServerAddressEn")).GetChildByName(QStringLiteral("Value")).GetValue(),
             reads ? QStringLiteral("https://en.example.com/check") : QString());
}

// Upgrade.xml as a link: the save neither replaces the file the link leads to nor the link itself.
void tst_GenericDS::savesNothingThroughALink()
{
#ifdef _WIN32
    QSKIP("links are made with POSIX calls here");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("source.xml"));
    const QString target = dir.filePath(QStringLiteral("elsewhere.xml"));
    const QString link = dir.filePath(QStringLiteral("Upgrade.xml"));
    QVERIFY(TestFiles::write(source, kSettings));
    QVERIFY(TestFiles::write(target, kSettings));
    QCOMPARE(::symlink("elsewhere.xml", QFile::encodeName(link).constData()), 0);
    struct stat before = {};
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &before), 0);

    quillui::GenericDS root;
    QVERIFY(root.loadXML(source));
    QVERIFY(root.GetChildByName(QStringLiteral("Prompt"))
                .GetChildByName(QStringLiteral("Value"))
                .SetValue(QStringLiteral("0")));
    QVERIFY(!root.SaveXML(link));

    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    struct stat after = {};
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(contentOf(target), QByteArray(kSettings));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
             3);
    // The same tree saves to a regular file.
    QVERIFY(root.SaveXML(source));
    QVERIFY(contentOf(source).contains("<Value>0</Value>"));
#endif
}

// "No Prompt" saved on a full disk: the save fails and Upgrade.xml keeps every byte (server addresses, key).
void tst_GenericDS::fullDiskKeepsTheFileByteForByte()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(folder));
    FullFileSystem disk(folder);
    if (!disk.isReady())
        QSKIP(qPrintable(disk.why()));
    const QString path = folder + QStringLiteral("/Upgrade.xml");
    QVERIFY(TestFiles::write(path, kSettings));
    QVERIFY(disk.fill());

    QVERIFY(!setPromptAndSave(path, QStringLiteral("0")));
    QCOMPARE(contentOf(path), QByteArray(kSettings));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
             (QStringList{QStringLiteral("Upgrade.xml"), QStringLiteral("filler")}));
    // With room again the same save goes through.
    QVERIFY(QFile::remove(folder + QStringLiteral("/filler")));
    QVERIFY(setPromptAndSave(path, QStringLiteral("0")));
    QVERIFY(contentOf(path).contains("<Value>0</Value>"));
}

QTEST_GUILESS_MAIN(tst_GenericDS)
#include "tst_genericds.moc"
