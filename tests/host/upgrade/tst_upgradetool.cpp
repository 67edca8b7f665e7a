/*
 * Drives the update dialog from its settings file to the opened package, with a loopback server in
 * place of the update site. A test usually writes Upgrade.xml into a temporary folder, creates an
 * UpgradeTool, which reads the file, and then toggles its check box, runs a check or starts an
 * upgrade. Manifests and packages are canned answers of the server, and the request to open a
 * finished package is caught before it reaches the desktop. The folder, server and signer are
 * shared by the tests, while init() removes the settings before each. initTestCase() has to
 * redirect the target path and the temporary folder first.
 */
#include "FullFileSystem.h"
#include "LoopbackHttpServer.h"
#include "TestSigner.h"
#include "UpgradeSettings.h"
#include "UpgradeTool.h"

#include <quillon/CheckBox.h>
#include <quillon/GenericDS.h>
#include <quillon/TargetPath.h>

#include <QDesktopServices>
#include <QDomDocument>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QString kApp = QStringLiteral("lumaset");

upgrade::tagAppProperty appRecord()
{
    upgrade::tagAppProperty app;
    app.language = 0;
    app.versionType = 0;
    app.appName = kApp.toStdString();
    app.version = "3.1.2.50";
    return app;
}

// Appends one line for the element and then those of its children, parent first. A Prompt holding
// a Value of 1 becomes the two lines "Prompt" and "Value:1", and an attribute is added as in
// "Custom flag=x".
void collect(const QDomElement &element, QStringList *lines)
{
    QString line = element.tagName();
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.size(); ++i)
        line += QLatin1Char(' ') + attributes.item(i).nodeName() + QLatin1Char('=') + attributes.item(i).nodeValue();
    // Text is added for elements without child elements alone. text() joins the text of all
    // descendants, so a changed value would otherwise alter the lines of its parents too.
    if (element.firstChildElement().isNull())
        line += QLatin1Char(':') + element.text().trimmed();
    lines->append(line);
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        collect(child, lines);
}

// Every element of the file with its attributes and text, in document order, to compare what a save kept.
QStringList contentsOf(const QString &path)
{
    QFile file(path);
    QDomDocument document;
    // A missing or broken file gives this marker and not an empty list. Two unreadable states
    // compare equal, so callers have to check separately that the file exists or can be read.
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return {QStringLiteral("<unreadable>")};
    QStringList lines;
    collect(document.documentElement(), &lines);
    return lines;
}

// Takes a path and does not use the target folder, so it can also look at the file behind a link.
QString promptIn(const QString &path)
{
    quillui::GenericDS root;
    root.loadXML(path);
    return root.GetChildByName(QStringLiteral("Prompt")).GetChildByName(QStringLiteral("Value")).GetValue();
}

} // namespace

// Catches what the desktop would be asked to open.
class UrlCatcher final : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this by the name given to setUrlHandler(), so it has to remain a slot
    // or invokable method that takes one QUrl.
    void open(const QUrl &url) { urls << url; }
};

class tst_UpgradeTool final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void settings_data();
    void settings();
    void formAndTexts();
    void promptSwitchFromTheFile_data();
    void promptSwitchFromTheFile();
    void toggleWritesPromptAtOnceAndKeepsTheRest_data();
    void toggleWritesPromptAtOnceAndKeepsTheRest();
    void partiallyCheckedWritesNothing();
    void toggleWithoutAFileHoldsForTheRun();
    void settingsThatAreNoFileOfItsOwn_data();
    void settingsThatAreNoFileOfItsOwn();
    void toggleOnAFullDiskKeepsTheFileByteForByte();
    void checkReportsTheOutcome();
    void inputDuringTheCheckIsDropped();
    void upgradeStartsTheVerifiedPackage();
    void downloadWindowBelongsToTheMainWindow();

private:
    void writeSettings(const QByteArray &xml);
    QString settingsFile() const { return m_dir.filePath(QStringLiteral("Upgrade.xml")); }

    // One folder serves the whole run. init() removes Upgrade.xml from it and nothing else, so a
    // test that leaves other files behind can disturb a later one.
    QTemporaryDir m_dir;
    LoopbackHttpServer m_server;
    // Makes the manifests; its public key goes into the settings of the tests that download a
    // package.
    TestSigner m_signer;
};

void tst_UpgradeTool::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_server.start());
    QVERIFY(m_signer.isValid());
    // From here on the tool looks for Upgrade.xml in the test's folder; the comparison below
    // proves that it is the file writeSettings() writes.
    quillui::SetTargetPath(m_dir.path());
    // The update layer's network module is in bin/, not beside the tests.
    upgrade::Upgrade::setModuleFolder(qEnvironmentVariable("CORVANE_BIN_DIR"));
    QCOMPARE(quillui::GetTargetPathFile(QStringLiteral("Upgrade.xml")), settingsFile());
    // Downloads land in QDir::tempPath(); keep them inside the test's folder.
    const QString downloads = m_dir.filePath(QStringLiteral("tmp"));
    // The folder is created before the variable points to it, since the downloads need an existing
    // place.
    QVERIFY(QDir().mkpath(downloads));
    // Windows takes its temporary folder from TMP.
#ifdef Q_OS_WIN
    qputenv("TMP", QFile::encodeName(downloads));
#else
    qputenv("TMPDIR", QFile::encodeName(downloads));
#endif
    // Shows that Qt has picked up the variable. If it had not, downloads would go to the real
    // temporary folder, and the checks for an empty folder would look at other programs' files.
    QCOMPARE(QDir::tempPath(), downloads);
}

void tst_UpgradeTool::init()
{
    // This also runs before each data row. A missing file is no error here, and for a link it is
    // the link that goes, not its target.
    QFile::remove(settingsFile());
}

void tst_UpgradeTool::cleanupTestCase()
{
    quillui::SetTargetPath(QString());
}

// Writes the bytes unchanged, so the caller decides the encoding. The file is closed on return,
// before a tool reads it. A failed check in here ends this helper but not the calling test, which
// goes on with the failure recorded.
void tst_UpgradeTool::writeSettings(const QByteArray &xml)
{
    QFile file(settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(xml), qint64(xml.size()));
}

void tst_UpgradeTool::settings_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("noPrompt");

    const QByteArray both = TestSigner::settingsXml({}, QStringLiteral("https://en.example/m"),
                                                    QStringLiteral("https://zh.example/m"), QStringLiteral("1"));
    QTest::newRow("English") << both << 0 << "https://en.example/m" << false;
    QTest::newRow("Chinese") << both << 1 << "https://zh.example/m" << false;
    // Just 0 and 1 have an address. Other numbers, negative ones included, give an empty address
    // and do not fall back to English.
    QTest::newRow("another language") << both << 2 << "" << false;
    QTest::newRow("negative language") << both << -1 << "" << false;
    // The Chinese address does not stand in for a missing English one. With no Prompt entry
    // either, prompting stays on.
    QTest::newRow("no English entry") << QByteArray(
        "<U><ServerAddressZh><Value>https://zh.example/m</Value></ServerAddressZh></U>")
                                      << 0 << "" << false;
    // A file that does not parse gives the same answers as one without the entries.
    QTest::newRow("not XML") << QByteArray("<U><ServerAddressEn>") << 0 << "" << false;
}

void tst_UpgradeTool::settings()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, language);
    writeSettings(xml);
    quillui::GenericDS root;
    root.loadXML(settingsFile());
    // QTEST compares with the column of that name in the current row, so these names have to match
    // those in settings_data().
    QTEST(UpgradeSettings::serverAddress(root, language), "address");
    QTEST(UpgradeSettings::noPrompt(root), "noPrompt");
}

void tst_UpgradeTool::formAndTexts()
{
    writeSettings(TestSigner::settingsXml({}));
    UpgradeTool tool(appRecord(), nullptr);
    QCOMPARE(tool.objectName(), QStringLiteral("UpgradeToolClass"));
    QCOMPARE(tool.size(), QSize(420, 198));
    QCOMPARE(tool.title(), QStringLiteral("Upgrade"));
    QCOMPARE(tool.windowTitle(), QStringLiteral("UpgradeTool"));
    QCOMPARE(tool.getConfirmButtom()->text(), QStringLiteral("Upgrade"));
    QVERIFY(tool.getCancelButtom());
    auto *frame = tool.findChild<QFrame *>(QStringLiteral("frame"));
    QVERIFY(frame);
    QCOMPARE(frame->frameShape(), QFrame::StyledPanel);
    // The children are looked up by object name here and in later tests, so renaming one in the
    // form makes findChild() return null.
    QCOMPARE(tool.findChild<QLabel *>(QStringLiteral("label_2"))->text(), QStringLiteral("New version found"));
    QCOMPARE(tool.findChild<QLabel *>(QStringLiteral("versionLabel"))->text(), QStringLiteral("V1.0.0"));
    QCOMPARE(tool.findChild<QLabel *>(QStringLiteral("iconLabel"))->size(), QSize(36, 36));
    QCOMPARE(tool.findChild<quillui::CheckBox *>(QStringLiteral("checkBox"))->text(), QStringLiteral("No Prompt"));
    // The label shows V1.0.0 from the form until a check finds something, while newVersion() is
    // empty. Code that needs to know whether a version was found has to ask newVersion() and not
    // read the label.
    QCOMPARE(tool.newVersion(), QString());
}

void tst_UpgradeTool::promptSwitchFromTheFile_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("noPrompt");

    // The box is the inverse of the stored number: 1 and 2 mean prompting, so the box is clear,
    // and 0 ticks it. An empty or non-numeric value counts like 0, whereas an entry that is
    // missing altogether leaves prompting on.
    QTest::newRow("1") << TestSigner::settingsXml({}, {}, {}, QStringLiteral("1")) << false;
    QTest::newRow("0") << TestSigner::settingsXml({}, {}, {}, QStringLiteral("0")) << true;
    QTest::newRow("empty") << TestSigner::settingsXml({}, {}, {}, QString()) << true;
    QTest::newRow("not a number") << TestSigner::settingsXml({}, {}, {}, QStringLiteral("yes")) << true;
    QTest::newRow("2") << TestSigner::settingsXml({}, {}, {}, QStringLiteral("2")) << false;
    QTest::newRow("no Prompt entry") << QByteArray("<Upgrade><ServerAddressEn><Value/></ServerAddressEn></Upgrade>")
                                     << false;
    QTest::newRow("no file") << QByteArray() << false;
}

void tst_UpgradeTool::promptSwitchFromTheFile()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, noPrompt);
    // Empty bytes stand for no file at all, so nothing is written and the list below holds just
    // the unreadable marker.
    if (!xml.isEmpty())
        writeSettings(xml);
    const QStringList before = contentsOf(settingsFile());

    UpgradeTool tool(appRecord(), nullptr);
    QCOMPARE(tool.noPrompt(), noPrompt);
    QCOMPARE(tool.findChild<quillui::CheckBox *>(QStringLiteral("checkBox"))->isChecked(), noPrompt);
    // Setting the box from the file writes nothing back.
    QCOMPARE(contentsOf(settingsFile()), before);
    // Needed for the row without a file: if the tool created an unreadable one, the two lists
    // would still be equal.
    QCOMPARE(QFile::exists(settingsFile()), !xml.isEmpty());
}

void tst_UpgradeTool::toggleWritesPromptAtOnceAndKeepsTheRest_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QByteArray>("textBytes"); // how the non-ASCII text appears in the file, before and after

    // The first mark takes the encoding name and the second the text. Custom is an entry with an
    // attribute that the tool has no use for, which shows that a save keeps what it does not know.
    const QString settings =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n<Upgrade><Custom flag=\"x\"><Value>%2</Value></Custom>"
                       "<ServerAddressEn><Value>https://en.example/m</Value></ServerAddressEn>"
                       "<Prompt><Value>1</Value></Prompt>"
                       "<UpdatePublicKey><Value>a2V5</Value></UpdatePublicKey></Upgrade>");
    QTest::newRow("UTF-8") << settings.arg(QStringLiteral("UTF-8"), QStringLiteral("kept")).toUtf8()
                           << QByteArray("kept");
    // As a Chinese Windows installation may have it.
    QTest::newRow("GBK with Chinese text") << QTextCodec::codecForName("GBK")->fromUnicode(
        settings.arg(QStringLiteral("GBK"), QStringLiteral("保留的设置")))
                                           << QByteArray("\xb1\xa3\xc1\xf4\xb5\xc4\xc9\xe8\xd6\xc3");
    QTest::newRow("ISO-8859-1") << QTextCodec::codecForName("ISO-8859-1")
                                       ->fromUnicode(
                                           settings.arg(QStringLiteral("ISO-8859-1"), QStringLiteral("gardé")))
                                << QByteArray("gard\xe9");
}

void tst_UpgradeTool::toggleWritesPromptAtOnceAndKeepsTheRest()
{
    QFETCH(QByteArray, xml);
    QFETCH(QByteArray, textBytes);
    writeSettings(xml);
    const QStringList before = contentsOf(settingsFile());
    // Without this an unreadable file would have no "Value:1" line, and the replacement below
    // would get the index -1.
    QVERIFY(!before.contains(QStringLiteral("<unreadable>")));
    UpgradeTool tool(appRecord(), nullptr);
    auto *box = tool.findChild<quillui::CheckBox *>(QStringLiteral("checkBox"));

    // The click goes near the left edge, where the box is drawn. The middle of a wide check box
    // can lie outside the part that reacts to the mouse.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    QVERIFY(box->isChecked());
    QVERIFY(tool.noPrompt());
    // Ticking "No Prompt" stores 0, and the file is already changed when the click returns.
    QCOMPARE(promptIn(settingsFile()), QStringLiteral("0"));
    QStringList expected = before;
    // indexOf() matches whole lines, and Prompt holds the one Value whose text is exactly 1, so
    // just that line changes in the expected list.
    expected.replace(expected.indexOf(QStringLiteral("Value:1")), QStringLiteral("Value:0"));
    QCOMPARE(contentsOf(settingsFile()), expected);
    {
        // Closed before the next save: Windows replaces no file that is open.
        QFile saved(settingsFile());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // contentsOf() compares decoded text and would miss a file saved in another encoding with
        // a matching declaration. The raw bytes show it: é has to stay the single byte E9 in the
        // ISO-8859-1 row.
        QVERIFY(saved.readAll().contains(textBytes));
    }

    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    QVERIFY(!box->isChecked());
    QVERIFY(!tool.noPrompt());
    // Clearing the box stores 1 again, so the contents are back to what they were before the first
    // click.
    QCOMPARE(contentsOf(settingsFile()), before);
}

void tst_UpgradeTool::partiallyCheckedWritesNothing()
{
    writeSettings(TestSigner::settingsXml({}, {}, {}, QStringLiteral("1")));
    UpgradeTool tool(appRecord(), nullptr);
    auto *box = tool.findChild<quillui::CheckBox *>(QStringLiteral("checkBox"));
    box->setTristate(true);
    // The third state is neither yes nor no. The stored 1 has to stay, and the tool goes on
    // prompting.
    box->setCheckState(Qt::PartiallyChecked);
    QCOMPARE(promptIn(settingsFile()), QStringLiteral("1"));
    QVERIFY(!tool.noPrompt());
}

void tst_UpgradeTool::toggleWithoutAFileHoldsForTheRun()
{
    UpgradeTool tool(appRecord(), nullptr);
    auto *box = tool.findChild<quillui::CheckBox *>(QStringLiteral("checkBox"));
    box->setChecked(true);
    QVERIFY(tool.noPrompt());
    QVERIFY(box->isChecked());
    // The choice lives in the tool's memory; ticking the box does not create a settings file.
    QVERIFY(!QFile::exists(settingsFile()));
}

// Upgrade.xml as something other than a small regular file: the checker comes up at once with the defaults
// (no address, prompting on), and "No Prompt" holds for the run without writing anywhere.
void tst_UpgradeTool::settingsThatAreNoFileOfItsOwn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("1.1 GB") << "huge";
#ifndef _WIN32
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("link to good settings elsewhere") << "link";
#endif
}

void tst_UpgradeTool::settingsThatAreNoFileOfItsOwn()
{
    QFETCH(QString, kind);
    const QByteArray good =
        TestSigner::settingsXml({}, QStringLiteral("https://en.example/m"), {}, QStringLiteral("1"));
    const QString target = m_dir.filePath(QStringLiteral("elsewhere.xml"));
    const QByteArray native = QFile::encodeName(settingsFile());
    if (kind == QLatin1String("huge")) {
        writeSettings(good);
        // Extends valid settings to 1,100,000,000 bytes. The beginning still looks right, so it is
        // the size that has to keep the tool from reading them.
        QVERIFY(QFile::resize(settingsFile(), Q_INT64_C(1100) * 1000 * 1000));
#ifndef _WIN32
    } else if (kind == QLatin1String("fifo")) {
        // Opening a FIFO for reading blocks until a writer comes, and there is none, so a tool
        // that simply opened it would hang in its constructor.
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    } else if (kind == QLatin1String("zero")) {
        // Reading to the end of /dev/zero does not finish, so a plain "read the whole file" would
        // run until memory is gone.
        QCOMPARE(::symlink("/dev/zero", native.constData()), 0);
    } else if (kind == QLatin1String("link")) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(good), qint64(good.size()));
        file.close();
        // The target holds perfectly good settings. What is tested is that the tool does not write
        // through the link.
        QCOMPARE(::symlink(QFile::encodeName(target).constData(), native.constData()), 0);
#endif
    }
    const QFileInfo before(settingsFile());

    UpgradeTool tool(appRecord(), nullptr);
    QVERIFY(!tool.noPrompt());
    auto *box = tool.findChild<quillui::CheckBox *>(QStringLiteral("checkBox"));
    QVERIFY(!box->isChecked());
    box->setChecked(true);
    QVERIFY(tool.noPrompt());
    QVERIFY(box->isChecked());

    const QFileInfo after(settingsFile());
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.size(), before.size());
    if (kind == QLatin1String("link")) {
        // The link has not been replaced by a regular file, and the settings behind it still say 1
        // although the box was ticked.
        QCOMPARE(after.symLinkTarget(), target);
        QCOMPARE(promptIn(target), QStringLiteral("1"));
    }
    QFile::remove(settingsFile());
    // init() does not know about this second file, so it is removed here.
    QFile::remove(target);
}

// "No Prompt" on a full disk: the choice holds for the run, and Upgrade.xml keeps every byte it had.
void tst_UpgradeTool::toggleOnAFullDiskKeepsTheFileByteForByte()
{
    const QString folder = m_dir.filePath(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(folder));
    FullFileSystem disk(folder);
    // Where such a file system cannot be set up, the test is skipped with the reason and does not
    // fail.
    if (!disk.isReady())
        QSKIP(qPrintable(disk.why()));
    quillui::SetTargetPath(folder);
    // A failed check returns from the function at once. The guard puts the target path back even
    // then, so the tests that follow do not look in this folder.
    const auto back = qScopeGuard([this] { quillui::SetTargetPath(m_dir.path()); });
    const QString path = folder + QStringLiteral("/Upgrade.xml");
    const QByteArray original =
        TestSigner::settingsXml(m_signer.publicKeyBase64(), QStringLiteral("https://en.example/m"),
                                QStringLiteral("https://zh.example/m"), QStringLiteral("1"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(original), qint64(original.size()));
    }
    // The disk is filled after the settings are written and closed; the other way round there
    // would be no room for them.
    QVERIFY(disk.fill());

    UpgradeTool tool(appRecord(), nullptr);
    auto *box = tool.findChild<quillui::CheckBox *>(QStringLiteral("checkBox"));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    QVERIFY(box->isChecked());
    QVERIFY(tool.noPrompt());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The raw bytes are compared, so a truncated or partly rewritten file fails even if it still
    // parses.
    QCOMPARE(file.readAll(), original);
    // Hidden and system files are listed too, so a temporary file left over from the failed save
    // would show up. The filler is what took up the space.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
             (QStringList{QStringLiteral("Upgrade.xml"), QStringLiteral("filler")}));
}

void tst_UpgradeTool::checkReportsTheOutcome()
{
    const QByteArray newer =
        m_signer.manifest(kApp, QStringLiteral("3.1.3.0"), m_server.url(QStringLiteral("/p")), "p");
    LoopbackHttpServer::Response response;
    response.body = newer;
    m_server.setResponse(QStringLiteral("/manifest.json"), response);
    // The two addresses differ, so a tool that picked the Chinese one would not reach the manifest
    // on the loopback server.
    writeSettings(TestSigner::settingsXml({}, m_server.url(QStringLiteral("/manifest.json")).toString(),
                                          QStringLiteral("https://zh.example/none")));

    UpgradeTool tool(appRecord(), nullptr);
    QSignalSpy over(&tool, &UpgradeTool::signalUpdateCheckOver);
    auto *versionLabel = tool.findChild<QLabel *>(QStringLiteral("versionLabel"));

    tool.checkForUpdate();
    // checkForUpdate() blocks until the result is known, so the signal has been emitted when it
    // returns and no waiting is needed.
    QCOMPARE(over.size(), 1);
    // takeFirst() also empties the spy, so the count of the second check starts from zero.
    QCOMPARE(over.takeFirst().at(0).toBool(), true);
    QCOMPARE(tool.newVersion(), QStringLiteral("V3.1.3.0"));
    QCOMPARE(versionLabel->text(), QStringLiteral("V3.1.3.0"));
    // The English address was used (the hull's language is English here).
    QCOMPARE(m_server.requests().constLast().path(), QStringLiteral("/manifest.json"));

    // A check that finds nothing keeps the number of the last one that did.
    response.body = m_signer.manifest(kApp, QStringLiteral("3.1.2.50"), m_server.url(QStringLiteral("/p")), "p");
    m_server.setResponse(QStringLiteral("/manifest.json"), response);
    tool.checkForUpdate();
    QCOMPARE(over.size(), 1);
    QCOMPARE(over.takeFirst().at(0).toBool(), false);
    QCOMPARE(tool.newVersion(), QStringLiteral("V3.1.3.0"));
    QCOMPARE(versionLabel->text(), QStringLiteral("V3.1.3.0"));
}

// Clicks and keys that come while the check blocks are dropped, not delivered during or after it; once the check
// is over the same click works.
void tst_UpgradeTool::inputDuringTheCheckIsDropped()
{
    LoopbackHttpServer::Response slow;
    // No newer version, sent over about a second.
    slow.body = m_signer.manifest(kApp, QStringLiteral("3.1.2.50"), QUrl(QStringLiteral("https://u.example/p")), "p");
    slow.mode = LoopbackHttpServer::Mode::Trickle;
    // Eight bytes at a time make the answer slow enough for the timer below to fire in the middle
    // of the check.
    slow.trickleBytes = 8;
    m_server.setResponse(QStringLiteral("/slowcheck.json"), slow);
    writeSettings(TestSigner::settingsXml({}, m_server.url(QStringLiteral("/slowcheck.json")).toString()));

    QWidget window;
    auto *button = new QPushButton(QStringLiteral("Check"), &window);
    window.show();
    // The window has to be on screen first, so that the clicks go to a button that can take them.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    int clicks = 0;
    connect(button, &QPushButton::clicked, this, [&clicks] { ++clicks; });
    UpgradeTool tool(appRecord(), nullptr);
    QSignalSpy over(&tool, &UpgradeTool::signalUpdateCheckOver);

    bool clickedDuringTheCheck = false;
    // The timer can fire during the blocking call because the check runs an event loop while it
    // waits. That loop is also what could let a user's input through.
    QTimer::singleShot(100, this, [&] {
        // True if the result is not out yet. Without this check the test could pass on a fast
        // answer, having sent no input during the check at all.
        clickedDuringTheCheck = over.isEmpty();
        QTest::mouseClick(button, Qt::LeftButton);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        QTest::mouseDClick(button, Qt::LeftButton);
    });
    tool.checkForUpdate();
    QCOMPARE(over.size(), 1);
    QVERIFY(clickedDuringTheCheck);
    QCOMPARE(clicks, 0);
    // Gives events that were merely held back time to arrive; they have to be gone, not late.
    QTest::qWait(50);
    QCOMPARE(clicks, 0);

    // Proves that the button reacts to a click, so the zero above comes from dropped input, and
    // that the block ends with the check.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks, 1);
}

void tst_UpgradeTool::upgradeStartsTheVerifiedPackage()
{
    const QByteArray package(5000, 'p');
    LoopbackHttpServer::Response packageResponse;
    packageResponse.body = package;
    m_server.setResponse(QStringLiteral("/setup.bin"), packageResponse);
    LoopbackHttpServer::Response manifest;
    manifest.body = m_signer.manifest(kApp, QStringLiteral("3.2"), m_server.url(QStringLiteral("/setup.bin")), package);
    m_server.setResponse(QStringLiteral("/m.json"), manifest);
    writeSettings(
        TestSigner::settingsXml(m_signer.publicKeyBase64(), m_server.url(QStringLiteral("/m.json")).toString()));

    UrlCatcher catcher;
    // Set before the upgrade starts, so that the finished package goes to the catcher and is not
    // opened on the machine that runs the tests.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    UpgradeTool tool(appRecord(), nullptr);
    tool.checkForUpdate();
    QCOMPARE(tool.newVersion(), QStringLiteral("V3.2"));
    tool.onUpgrade();
    // The download runs in the event loop, after onUpgrade() has returned.
    QTRY_COMPARE(catcher.urls.size(), 1);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QFile started(catcher.urls.first().toLocalFile());
    // initTestCase() has moved the temporary path into the test's folder, so the package has to be
    // in there.
    QVERIFY(started.fileName().startsWith(QDir::tempPath() + QLatin1Char('/')));
    QVERIFY(started.open(QIODevice::ReadOnly));
    QCOMPARE(started.readAll(), package);
    // Windows does not delete a file that is open.
    started.close();
    // The package lies in a folder of its own below the temporary path. It is removed here because
    // the next test requires that path to be empty at its start.
    QVERIFY(QDir(QFileInfo(started).path()).removeRecursively());
}

// The host's main window owns the download's window: it stays above it, and closing the main window ends the
// event loop with 0 although a download still runs; the download stops and its temporary folder goes.
void tst_UpgradeTool::downloadWindowBelongsToTheMainWindow()
{
    const QByteArray package(64 * 1024, 'p');
    LoopbackHttpServer::Response slow;
    slow.body = package;
    slow.mode = LoopbackHttpServer::Mode::Trickle;
    // 64 KiB in pieces of 16 bytes makes 4096 pieces, so the download is still under way when the
    // main window closes.
    slow.trickleBytes = 16;
    m_server.setResponse(QStringLiteral("/slow.bin"), slow);
    LoopbackHttpServer::Response manifest;
    manifest.body = m_signer.manifest(kApp, QStringLiteral("3.2"), m_server.url(QStringLiteral("/slow.bin")), package);
    m_server.setResponse(QStringLiteral("/slow.json"), manifest);
    writeSettings(
        TestSigner::settingsXml(m_signer.publicKeyBase64(), m_server.url(QStringLiteral("/slow.json")).toString()));
    const QDir downloads(QDir::tempPath());
    const auto filter = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
    // The later checks take an empty folder as proof of tidying up, which works just if nothing
    // was there before.
    QVERIFY(downloads.entryList(filter).isEmpty());

    QWidget mainWindow;
    mainWindow.resize(800, 600);
    mainWindow.show();
    // Held by pointer so that the test can destroy the tool at a chosen moment, while the main
    // window still exists.
    auto tool = std::make_unique<UpgradeTool>(appRecord(), nullptr);
    // The owner has to be known before onUpgrade() creates the download window.
    tool->setDownloadOwner(&mainWindow);
    tool->checkForUpdate();
    QCOMPARE(tool->newVersion(), QStringLiteral("V3.2"));
    tool->onUpgrade();

    auto *window = mainWindow.findChild<QDialog *>(QStringLiteral("upgradeDownloadWindow"));
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // Although it is a child of the main window, it is a window of its own and not a part drawn
    // inside it.
    QVERIFY(window->isWindow());
    // The handle exists once the native window has been created; it is checked before the next
    // line uses it.
    QVERIFY(window->windowHandle());
    QCOMPARE(window->windowHandle()->transientParent(), mainWindow.windowHandle());
    // Waits until the download has made its folder. Otherwise the empty folder seen after closing
    // would prove nothing.
    QTRY_VERIFY(!downloads.entryList(filter).isEmpty());

    // A zero timer runs once the event loop is going, so the window closes inside exec() and not
    // before it.
    QTimer::singleShot(0, &mainWindow, &QWidget::close);
    // If the loop does not end by itself, it is left after ten seconds with 1, so the comparison
    // below fails and the test does not hang.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
    // Qt closes every window on the way out, the download's too, which stops the download.
    QCOMPARE(QCoreApplication::exec(), 0);
    // The tool still exists here, so the folder has to go when the window closes and not just when
    // the tool is destroyed.
    QVERIFY2(downloads.entryList(filter).isEmpty(), qPrintable(downloads.entryList(filter).join(QLatin1Char(' '))));

    tool.reset();
    // Checked again, because destroying the tool must not leave anything new behind either.
    QVERIFY2(downloads.entryList(filter).isEmpty(), qPrintable(downloads.entryList(filter).join(QLatin1Char(' '))));
    QVERIFY(!mainWindow.findChild<QDialog *>(QStringLiteral("upgradeDownloadWindow")));
}

// Creates the QApplication that the widgets need. The moc file is included below it because the
// classes with Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(tst_UpgradeTool)
#include "tst_upgradetool.moc"
