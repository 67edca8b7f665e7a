// Reading of the installation description.
#include "AppConfig.h"

#include "TestPaths.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <QTextCodec>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

// Feeds AppConfig small, broken and oversized XML descriptions and compares what its getters
// return. Most tests write bytes with writeDescription into one shared temporary folder, build an
// AppConfig on the returned path and check the fields; lookUps and hostileFiles take their cases
// from the function of the same name ending in _data. Qt Test runs initTestCase first, which sets
// the locale codec to UTF-8. The tests of localized names depend on that codec, so the one that
// changes it has to put it back.
class tst_AppConfig final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lookUps_data();
    void lookUps();
    void missingFileHasNoDefaults();
    void hostileFiles_data();
    void hostileFiles();
    void legacyCodePageWithoutDeclaration();
    void chineseNameInAnsiCodePage();
    void shippedSampleIsComplete();

private:
    // Returns the path of the new file, or an empty string when it could not be written, which
    // callers check before going on.
    QString writeDescription(const QByteArray &xml);
    QTemporaryDir m_dir;
    // Numbers the files so that no test reads one left by an earlier test.
    int m_files = 0;
};

// A failed check here makes Qt Test skip the test functions, so none of them runs without a
// folder.
void tst_AppConfig::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The "ANSI code page" of these tests.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
}

// Reports failure by an empty string because QVERIFY returns without a value and so cannot be used
// in a function that returns a QString.
QString tst_AppConfig::writeDescription(const QByteArray &xml)
{
    // The counter goes up before use: the first file is AppConfig1.xml, the second AppConfig2.xml.
    const QString path = m_dir.filePath(QStringLiteral("AppConfig%1.xml").arg(++m_files));
    QFile file(path);
    // write gives the number of bytes taken or -1, so a short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
        return QString();
    // The QFile is closed, and so flushed, as the function returns; the caller finds the whole
    // content on disk.
    return path;
}

// Each row holds the XML, then the expected values in the order of these columns. The streamed
// types must match the column types.
void tst_AppConfig::lookUps_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("guid");
    QTest::addColumn<QString>("nameEN");
    QTest::addColumn<QString>("installPath");
    QTest::addColumn<int>("translator");
    QTest::addColumn<int>("versionType");
    QTest::addColumn<QString>("programName");
    QTest::addColumn<QStringList>("components");

    // The install path is InstallPath followed by the English name: "D:\Tools\" and "Corvane" give
    // "D:\Tools\Corvane". A folder in ProgramName is kept.
    QTest::newRow("any root name, values nested deeper")
        << QByteArray("<Whatever><Product><GUID>{AB-12}</GUID><SoftwareNameEN>Corvane</SoftwareNameEN>"
                      "<InstallPath>D:\\Tools\\</InstallPath><Translator>1</Translator>"
                      "<VersionType>3</VersionType><ProgramName>bin/Corvane.exe</ProgramName>"
                      "<Components><c><Name>Host</Name><FilePath>Corvane.exe</FilePath></c></Components>"
                      "</Product></Whatever>")
        << "{AB-12}"
        << "Corvane"
        << "D:\\Tools\\Corvane" << 1 << 3 << "bin/Corvane.exe" << QStringList{QStringLiteral("Host=Corvane.exe")};
    // The nested GUID wins over the one directly below the root because it comes earlier in the
    // text; depth does not count.
    QTest::newRow("first match in document order")
        << QByteArray("<r><a><GUID>{first}</GUID></a><GUID>{second}</GUID><SoftwareNameEN>X</SoftwareNameEN>"
                      "<SoftwareNameEN>Y</SoftwareNameEN></r>")
        << "{first}"
        << "X"
        << "C:\\Program Files\\X" << 0 << 0 << "" << QStringList();
    // The default name also goes into the install path: "E:\Apps\" and "Lumaset". The GUID has no
    // default and stays empty.
    QTest::newRow("empty English name takes the default")
        << QByteArray("<r><SoftwareNameEN></SoftwareNameEN><InstallPath>E:\\Apps\\</InstallPath></r>") << ""
        << "Lumaset"
        << "E:\\Apps\\Lumaset" << 0 << 0 << "" << QStringList();
    // No separator is added, so "E:\Apps" and "Corvane" become "E:\AppsCorvane".
    QTest::newRow("install path without separator is joined as is")
        << QByteArray("<r><SoftwareNameEN>Corvane</SoftwareNameEN><InstallPath>E:\\Apps</InstallPath></r>") << ""
        << "Corvane"
        << "E:\\AppsCorvane" << 0 << 0 << "" << QStringList();
    // A number that does not parse gives the same 0 as a missing one, and does not disturb its
    // neighbour: VersionType is still 2.
    QTest::newRow("numbers in words give 0")
        << QByteArray("<r><Translator>two</Translator><VersionType>2</VersionType></r>") << ""
        << "Lumaset"
        << "C:\\Program Files\\Lumaset" << 0 << 2 << "" << QStringList();
    // Comments and loose text between components are passed over. A component lacking its name or
    // its path is kept with that half empty, hence "Two=" and "=3.dll".
    QTest::newRow("three components with a comment between")
        << QByteArray("<r><Components><a><Name>One</Name><FilePath>1.dll</FilePath></a><!-- note -->"
                      "<b><x><Name>Two</Name></x></b>text<c><FilePath>3.dll</FilePath></c></Components></r>")
        << ""
        << "Lumaset"
        << "C:\\Program Files\\Lumaset" << 0 << 0 << ""
        << QStringList{QStringLiteral("One=1.dll"), QStringLiteral("Two="), QStringLiteral("=3.dll")};
    // ProgramName holds only a child element, and that child's text is not taken as its value.
    QTest::newRow("attributes ignored, text untrimmed, element-only value empty")
        << QByteArray("<r><GUID value=\"{attr}\"> {text} </GUID><ProgramName><x>Corvane</x></ProgramName></r>")
        << " {text} "
        << "Lumaset"
        << "C:\\Program Files\\Lumaset" << 0 << 0 << "" << QStringList();
    // The GUID is complete before the text breaks off, yet it is dropped: a file counts as a whole
    // or not at all.
    QTest::newRow("malformed file gives only the defaults")
        << QByteArray("<r><GUID>{A}</GUID><SoftwareNameEN>Corvane") << ""
        << "Lumaset"
        << "C:\\Program Files\\Lumaset" << 0 << 0 << "" << QStringList();
    // Deep enough to overflow the stack in Qt's recursive DOM code.
    QTest::newRow("nesting 100000 levels deep gives only the defaults")
        << QByteArray("<r><GUID>{A}</GUID>") + QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000)
               + QByteArray("</r>")
        << ""
        << "Lumaset"
        << "C:\\Program Files\\Lumaset" << 0 << 0 << "" << QStringList();
    // The streaming pre-check stops at the byte; the DOM would go on into the nest.
    QTest::newRow("invalid UTF-8 byte ahead of 100000 levels gives only the defaults")
        << QByteArray("<r><GUID>{A}</GUID><CompanyName>\xff</CompanyName>") + QByteArray("<a>").repeated(100000)
               + QByteArray("</a>").repeated(100000) + QByteArray("</r>")
        << ""
        << "Lumaset"
        << "C:\\Program Files\\Lumaset" << 0 << 0 << "" << QStringList();
    // The root and 255 nested elements make 256 levels, the deepest that is read; the next row is
    // one level more.
    QTest::newRow("256 levels, the root included, still read")
        << QByteArray("<r><GUID>{A}</GUID>") + QByteArray("<a>").repeated(255) + QByteArray("</a>").repeated(255)
               + QByteArray("</r>")
        << "{A}"
        << "Lumaset"
        << "C:\\Program Files\\Lumaset" << 0 << 0 << "" << QStringList();
    // The root and 256 nested elements make 257 levels. The GUID lies only two levels down but is
    // lost with the rest.
    QTest::newRow("257 levels give only the defaults")
        << QByteArray("<r><GUID>{A}</GUID>") + QByteArray("<a>").repeated(256) + QByteArray("</a>").repeated(256)
               + QByteArray("</r>")
        << ""
        << "Lumaset"
        << "C:\\Program Files\\Lumaset" << 0 << 0 << "" << QStringList();
    // The lone byte E9 is an accented e in ISO-8859-1 and invalid in UTF-8, so the row passes only
    // if the declaration is followed.
    QTest::newRow("declared ISO-8859-1, encoded so")
        << QByteArray(
               "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><SoftwareNameEN>Corvan\xe9</SoftwareNameEN></r>")
        << ""
        << "Corvan\u00e9"
        << "C:\\Program Files\\Corvan\u00e9" << 0 << 0 << "" << QStringList();
}

void tst_AppConfig::lookUps()
{
    QFETCH(QByteArray, xml);
    const QString path = writeDescription(xml);
    QVERIFY(!path.isEmpty());
    const AppConfig config(path);

    // QTEST compares with the named column of the current row.
    QTEST(QString::fromStdString(config.guid()), "guid");
    QTEST(QString::fromStdString(config.softwareNameEN()), "nameEN");
    QTEST(QString::fromStdString(config.installPath()), "installPath");
    QTEST(config.translator(), "translator");
    QTEST(config.versionType(), "versionType");
    QTEST(QString::fromStdString(config.programName()), "programName");
    QStringList components;
    // Joined as "name=path", the list shows order, number and both halves in one comparison.
    for (const AppConfig::Component &component : config.components())
        components.append(component.name + QLatin1Char('=') + component.filePath);
    QTEST(components, "components");
}

// Unlike a malformed file, which yields "Lumaset" and its install path, a missing one leaves even
// these two empty.
void tst_AppConfig::missingFileHasNoDefaults()
{
    const AppConfig config(m_dir.filePath(QStringLiteral("absent.xml")));
    QVERIFY(config.guid().empty());
    QVERIFY(config.programName().empty());
    QVERIFY(config.softwareNameEN().empty());
    QVERIFY(config.softwareNameCH().empty());
    QVERIFY(config.installPath().empty());
    QVERIFY(config.components().isEmpty());
    // Missing is not unreadable: the start-up says "not installed" for it.
    QVERIFY(!config.isUnreadable());
}

// Files that would block the start, fill memory or lead elsewhere: each is refused before it is read, with no
// field filled, and the description counts as unreadable.
void tst_AppConfig::hostileFiles_data()
{
    QTest::addColumn<QString>("kind");
#ifndef Q_OS_WIN
    // Opening a FIFO for reading normally waits for a writer, so a reader that does not look at
    // the file type first would hang here.
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to /dev/zero") << "zero";
    // The target is a good description; only the link can be the reason for the refusal.
    QTest::newRow("link to a well-formed description") << "link";
#endif
    QTest::newRow("1 GiB file") << "huge";
    // Well-formed to the end, so that size alone can rule it out.
    QTest::newRow("900 MiB well-formed description") << "large";
    QTest::newRow("folder") << "folder";
    QTest::newRow("not well-formed") << "malformed";
}

// The kind decides what is laid at the path; the checks at the end are the same for every kind.
void tst_AppConfig::hostileFiles()
{
    QFETCH(QString, kind);
    const QString path = m_dir.filePath(QStringLiteral("hostile-%1.xml").arg(kind));
    const QByteArray native = QFile::encodeName(path);
    // Where the FIFO branch is compiled out, nothing else uses this variable.
    Q_UNUSED(native)
    const QByteArray head = "<r><GUID>{A}</GUID><ProgramName>Corvane</ProgramName><Pad>";
    const QByteArray tail = "</Pad></r>";
    if (kind == QLatin1String("fifo")) {
#ifndef Q_OS_WIN
        // The owner may read and write it, so a refusal does not come from missing permissions.
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
#endif
    } else if (kind == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == QLatin1String("huge")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(head) == head.size());
        // Grows the file to 1073741824 bytes; what follows the head reads as zero bytes.
        QVERIFY(file.resize(qint64(1) << 30));
    } else if (kind == QLatin1String("large")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(head) == head.size());
        // 900 blocks of 1 MiB are 943718400 bytes of spaces, which are plain text inside Pad.
        const QByteArray block(1 << 20, ' ');
        for (int i = 0; i < 900; ++i)
            QCOMPARE(file.write(block), qint64(block.size()));
        QCOMPARE(file.write(tail), qint64(tail.size()));
    } else if (kind == QLatin1String("link")) {
        const QString real = writeDescription(head + tail);
        QVERIFY(!real.isEmpty());
        // Read directly, the file gives its GUID, which shows that the refusal below is due to the
        // link.
        QCOMPARE(AppConfig(real).guid(), std::string("{A}"));
        QVERIFY(QFile::link(real, path));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else {
        QFile file(path);
        // Only the head is written, so Pad and the root are left open.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(head) == head.size());
    }
    // A failed check returns from the function at once, so the guard does the removal.
    // QFile::remove takes a file or the link itself, not its target; rmdir takes the folder that
    // remove cannot.
    const auto cleanup = qScopeGuard([&path] {
        QFile::remove(path);
        QDir().rmdir(path);
    });

    const AppConfig config(path);
    QVERIFY(config.isUnreadable());
    QVERIFY(config.guid().empty());
    QVERIFY(config.programName().empty());
    // A malformed file may still report its source folder; the other kinds must not.
    QVERIFY(config.sourceFolder().isEmpty() || kind == QLatin1String("malformed"));
}

// A legacy installer wrote its code page (GBK) and declared no encoding: read as QDom reads it (the bytes
// decoded as UTF-8, what is not UTF-8 replaced), the GUID and the other ASCII values whole.
void tst_AppConfig::legacyCodePageWithoutDeclaration()
{
    // Four characters of two bytes each in GBK.
    const QByteArray gbkName = QTextCodec::codecForName("GBK")->fromUnicode(QStringLiteral("设备配置"));
    const QByteArray xml = "<AppConfig><GUID>{7D2C1E0B-4A5F-4E31-9B6C-0F3A9D8E5C21}</GUID><SoftwareNameCH>" + gbkName
                           + "</SoftwareNameCH><SoftwareNameEN>Corvane</SoftwareNameEN><ProgramName>Corvane"
                             "</ProgramName></AppConfig>";
    const QString path = writeDescription(xml);
    QVERIFY(!path.isEmpty());

    const AppConfig config(path);
    QVERIFY(!config.isUnreadable());
    QCOMPARE(config.guid(), std::string("{7D2C1E0B-4A5F-4E31-9B6C-0F3A9D8E5C21}"));
    QCOMPARE(config.softwareNameEN(), std::string("Corvane"));
    QCOMPARE(config.programName(), std::string("Corvane"));
    // The expected name comes from QDom reading the same bytes, so the test need not spell out how
    // many replacement characters the decoder produces.
    QDomDocument dom;
    QVERIFY(dom.setContent(xml));
    QCOMPARE(QString::fromLocal8Bit(config.softwareNameCH().c_str()),
             dom.documentElement().firstChildElement(QStringLiteral("SoftwareNameCH")).text());
}

void tst_AppConfig::chineseNameInAnsiCodePage()
{
    const QString name = QStringLiteral("设备配置");
    const QString path = writeDescription("<r><SoftwareNameCH>" + name.toUtf8() + "</SoftwareNameCH></r>");
    QVERIFY(!path.isEmpty());

    // The getter returns bytes in the locale's code page, which fromLocal8Bit turns back.
    QCOMPARE(QString::fromLocal8Bit(AppConfig(path).softwareNameCH().c_str()), name);
    // The same name in a file declared and encoded as GBK, as a Chinese installer may write it.
    const QString gbkPath =
        writeDescription("<?xml version=\"1.0\" encoding=\"GBK\"?><r><SoftwareNameCH>"
                         + QTextCodec::codecForName("GBK")->fromUnicode(name) + "</SoftwareNameCH></r>");
    QVERIFY(!gbkPath.isEmpty());
    QCOMPARE(QString::fromLocal8Bit(AppConfig(gbkPath).softwareNameCH().c_str()), name);

    // A code page without these characters loses them for good.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    // Kept in a variable so that the codec is restored before the comparison: a failing QCOMPARE
    // returns at once and would leave ISO-8859-1 to the tests after it.
    const std::string lossy = AppConfig(path).softwareNameCH();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    // One question mark for each of the four characters.
    QCOMPARE(QString::fromStdString(lossy), QStringLiteral("????"));
}

void tst_AppConfig::shippedSampleIsComplete()
{
    const QString sample = TestPaths::binFile(QStringLiteral("AppConfig.xml"));
    // Checked first, with the path as the message, because an absent file would only show up below
    // as empty fields.
    QVERIFY2(QFile::exists(sample), qPrintable(sample));

    const AppConfig config(sample);
    QVERIFY(!config.guid().empty());
    QVERIFY(!config.version().empty());
    QVERIFY(!config.companyName().empty());
    QVERIFY(!config.legalCopyright().empty());
    QVERIFY(!config.settingFile().empty());
    QVERIFY(!config.softwareNameCH().empty());
    // As the process list names the client: with its extension on Windows.
#ifdef Q_OS_WIN
    QCOMPARE(QString::fromStdString(config.programName()), QStringLiteral("Corvane.exe"));
#else
    QCOMPARE(QString::fromStdString(config.programName()), QStringLiteral("Corvane"));
#endif
    QCOMPARE(QString::fromStdString(config.softwareNameEN()), QStringLiteral("Corvane"));
    QCOMPARE(QString::fromStdString(config.installPath()), QStringLiteral("C:\\Program Files\\Corvane"));
    QCOMPARE(config.components().size(), 3);
    for (const AppConfig::Component &component : config.components())
        QVERIFY(!component.name.isEmpty() && !component.filePath.isEmpty());
}

// Runs without a GUI application, so no display is needed. The moc file is included because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_AppConfig)
#include "tst_appconfig.moc"
