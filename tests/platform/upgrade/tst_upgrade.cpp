/*
 * Drives the update layer against a loopback server, from version parsing and redirect rules to
 * checks, downloads, signatures and cleanup. Most cases are rows: the row's setup places responses
 * on the server, the body runs an Upgrade against them and compares the result, the log message
 * and what is left on disk. Server, temporary folder and two key pairs are shared by the cases,
 * and initTestCase() must have run before the rows are built, since they use the server's port.
 * Two cases start this program again as a child, recognised by an environment variable.
 */
#include <upgrade/DownloadWindow.h>
#include <upgrade/NetworkModule.h>
#include "LoopbackHttpServer.h"
#include "ProcessMemory.h"
#include <upgrade/PackageVerifier.h>
#include "TestSigner.h"
#include <upgrade/UpdateManifest.h>
#include <upgrade/Upgrade.h>
#include <upgrade/UrlRules.h>
#include <upgrade/VersionNumber.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPluginLoader>
#include <QProcess>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QStorageInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QUrlQuery>
#include <QtTest>

#include <functional>

using upgrade::PackageVerifier;
using upgrade::Upgrade;
using upgrade::VersionNumber;

// Sets up the server for one case and gives the manifest address to check.
using ServerSetup = std::function<QString(LoopbackHttpServer &, const TestSigner &)>;
// QtTest stores the cells of a data table by meta type, so a type used with addColumn() and QFETCH
// has to be declared here. The declarations must stand at global scope, ahead of the unnamed
// namespace.
Q_DECLARE_METATYPE(ServerSetup)
Q_DECLARE_METATYPE(LoopbackHttpServer::Response)
using DownloadSetup = std::function<QByteArray(LoopbackHttpServer &, const class TestSigner &, const TestSigner &)>;
// A download setup gets both signers: the first one's public key is configured in the settings
// file, the second one's is not.
Q_DECLARE_METATYPE(DownloadSetup)

namespace {

const QString kApp = QStringLiteral("lumaset");
const QString kRunning = QStringLiteral("3.1.2.50");
// Short, so that the rows that wait for a deadline end quickly. The value also stands as "300 ms"
// in the expected log texts and has to change together with them.
constexpr int kShortDeadlineMs = 300;
// Lies outside the -1, 0 and 1 that a comparison is expected to give, so it can mark a row whose
// version must not parse at all.
constexpr int kMalformed = 99;
// Set for a run of this test inside a private mount of a small tmpfs at the folder it names.
constexpr char kSmallTmpVariable[] = "CORVANE_TEST_SMALL_TMPDIR";
// Must leave room for the layer's free-space margin and at least 8 MiB more, because freeSpace()
// computes its package sizes from what is free in this file system and requires them to be
// positive.
constexpr qint64 kSmallTmpBytes = 48 * 1024 * 1024;
// Set for a run of this test that ends its process through exit() in the middle of a download into the folder it
// names.
constexpr char kExitMidwayVariable[] = "CORVANE_TEST_EXIT_MIDWAY";
// QtTest's own exit code counts failed tests, so an unusual value lets the parent tell the planned
// exit from a run that merely failed or passed.
constexpr int kExitMidwayCode = 42;

// The language 1 and version type 2 have no special role here beyond being recognisable:
// checkSendsTheApplicationRecord() looks for exactly these numbers in the query.
upgrade::tagAppProperty appRecord()
{
    upgrade::tagAppProperty app;
    app.language = 1;
    app.versionType = 2;
    app.appName = kApp.toStdString();
    app.version = kRunning.toStdString();
    return app;
}

LoopbackHttpServer::Response ok(const QByteArray &body)
{
    LoopbackHttpServer::Response response;
    response.body = body;
    return response;
}

// Where the manifests of the check rows place their package: on the manifest's own server, as the rules ask.
QUrl &packageOnServer()
{
    // Filled by initTestCase() once the server listens, because the port is not known earlier. It
    // is a function-local static so that the free helper functions can reach it without the test
    // object.
    static QUrl url;
    return url;
}

// The package is just the seven bytes "package". The check rows read only the manifest and do not
// download, so nothing needs to be served at the package's address.
QByteArray manifestFor(const TestSigner &signer, const QString &version, const QString &app = kApp)
{
    return signer.manifest(app, version, packageOnServer(), "package");
}

// Returns a function rather than an address because rows are built before any of them runs, and
// they all share the path /manifest. The response is placed only when the row's turn comes. The
// version is captured by value, as the row outlives the data function's locals.
ServerSetup offering(const QString &version)
{
    return [version](LoopbackHttpServer &server, const TestSigner &signer) {
        server.setResponse(QStringLiteral("/manifest"), ok(manifestFor(signer, version)));
        return server.url(QStringLiteral("/manifest")).toString();
    };
}

ServerSetup answering(const LoopbackHttpServer::Response &response)
{
    return [response](LoopbackHttpServer &server, const TestSigner &) {
        server.setResponse(QStringLiteral("/manifest"), response);
        return server.url(QStringLiteral("/manifest")).toString();
    };
}

// /r1 -> /r2 -> ... -> /r<count> -> /manifest, which offers a newer version.
ServerSetup redirectChain(int count)
{
    // A count of 3 gives /r1 to /r2, /r2 to /r3 and /r3 to /manifest, which is three redirects
    // before the manifest. The count is therefore the number of redirects the client has to
    // follow.
    return [count](LoopbackHttpServer &server, const TestSigner &signer) {
        server.setResponse(QStringLiteral("/manifest"), ok(manifestFor(signer, QStringLiteral("3.1.3"))));
        for (int i = 1; i <= count; ++i) {
            const QByteArray next = i == count ? QByteArrayLiteral("/manifest") : "/r" + QByteArray::number(i + 1);
            server.setResponse(QStringLiteral("/r%1").arg(i), LoopbackHttpServer::redirect(next));
        }
        return server.url(QStringLiteral("/r1")).toString();
    };
}

// A manifest for lumaset 3.1.3.0 announcing `size` bytes with the SHA-256 `sha256` at `url`, its message signed by
// `signer`: what a publisher announces, whatever the server then sends.
QByteArray manifestAnnouncing(const TestSigner &signer, const QUrl &url, qint64 size, const QByteArray &sha256)
{
    // Written by hand instead of through signedMessage(), because that function takes size and
    // hash from real bytes, while here they are free claims. The version is already in its
    // four-part form and must agree with the one in the JSON below.
    const QByteArray message = "upgrade-package/1\napp=" + kApp.toUtf8() + "\nversion=3.1.3.0\nsize="
                               + QByteArray::number(size) + "\nsha256=" + sha256.toHex() + '\n';
    // A double holds whole numbers exactly up to 2^53, so sizes such as 4 GiB reach the JSON
    // unchanged.
    const QJsonObject package{{QStringLiteral("url"), url.toString(QUrl::FullyEncoded)},
                              {QStringLiteral("size"), double(size)},
                              {QStringLiteral("sha256"), QString::fromLatin1(sha256.toHex())},
                              {QStringLiteral("ed25519"), QString::fromLatin1(signer.sign(message).toBase64())}};
    const QJsonObject root{{QStringLiteral("format"), 1},
                           {QStringLiteral("app"), kApp},
                           {QStringLiteral("version"), QStringLiteral("3.1.3.0")},
                           {QStringLiteral("package"), package}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

QByteArray sha256Of(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

// An answer written out byte for byte, then `tail` for as long as the client reads.
LoopbackHttpServer::Response raw(const QByteArray &start, const QByteArray &tail = QByteArray())
{
    // With an empty tail the server closes the connection after the start bytes; with a tail it
    // keeps sending until the client goes away. The start must therefore bring its own status line
    // and headers.
    LoopbackHttpServer::Response response;
    response.mode = LoopbackHttpServer::Mode::Raw;
    response.body = start;
    response.endlessTail = tail;
    return response;
}

// Each size line carries an extension and the last chunk is followed by a trailer, so a client has
// to skip both to get the plain body. A body of 250 bytes cut at 100 is sent with the sizes 64, 64
// and 32, which are hexadecimal.
QByteArray chunked(const QByteArray &body, int chunkSize)
{
    QByteArray out = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    for (int i = 0; i < body.size(); i += chunkSize) {
        const QByteArray chunk = body.mid(i, chunkSize);
        out += QByteArray::number(chunk.size(), 16) + ";ext=1\r\n" + chunk + "\r\n";
    }
    return out + "0\r\nX-Trailer: t\r\n\r\n";
}

// Taking the array by value leaves the caller's package intact. Flipping one bit keeps the size,
// so only the hash can tell the difference.
QByteArray flipped(QByteArray data, int index)
{
    data[index] = static_cast<char>(data.at(index) ^ 0x01);
    return data;
}

// The name the layer gives the package it starts, whatever the server's URL says.
QString startedFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("lumaset-3.1.3.0-setup.exe");
#else
    return QStringLiteral("upgrade-package.bin");
#endif
}

// Lists files and folders at any depth, so comparing with an empty list also catches an empty
// temporary folder that was left behind.
QStringList entriesOf(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    return entries;
}

} // namespace

// QtTest calls initTestCase() first, then for each test its _data slot once and the test itself
// per row. Because the members outlive the rows, the server's request log grows over the whole
// run; tests compare counts before and after instead of expecting fixed totals.
class tst_Upgrade final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void versionComparison_data();
    void versionComparison();

    void redirectRule_data();
    void redirectRule();

    void check_data();
    void check();
    void withoutTheModuleEveryCheckFails_data();
    void withoutTheModuleEveryCheckFails();
    void hostileServer_data();
    void hostileServer();
    void repeatedKeysOverManyChecksKeepMemoryFlat();
    void https_data();
    void https();
    void checkSendsTheApplicationRecord();
    void checkWaitsWithoutBlockingTheThreadAndRefusesASecondCheck();

    void download_data();
    void download();
    void signatureCoversNameAndVersion_data();
    void signatureCoversNameAndVersion();
    void signatureMadeWithTheOpensslCommandsVerifies();
    void aFailedCheckForgetsTheOffer();
    void downloadDeadlines_data();
    void downloadDeadlines();
    void hostileDownload_data();
    void hostileDownload();
    void freeSpace_data();
    void freeSpace();
    void downloadDoesNotBlockAndTellsItsEnd_data();
    void downloadDoesNotBlockAndTellsItsEnd();
    void anEndMidwayLeavesNothing_data();
    void anEndMidwayLeavesNothing();
    void downloadWithoutACheckDoesNothing();
    void publicKeyLookup_data();
    void publicKeyLookup();

private:
    // Filled by the callbacks that runDownload() installs. Starts, messages and outcomes are
    // lists, so that a package started twice or an end told twice would show instead of
    // overwriting the first.
    struct Download
    {
        QStringList started;
        // Read inside the starter callback, while the file is known to exist, so that it can be
        // compared after the download has ended.
        QByteArray startedContent;
        QStringList messages;
        QList<Upgrade::DownloadOutcome> outcomes;
    };
    // Checks, downloads and waits for the end; `configure` may set the layer's deadlines first.
    void runDownload(const QByteArray &manifest, const QByteArray &settings, Download *outcome,
                     const std::function<void(Upgrade &)> &configure = {});
    void writeSettings(const QByteArray &settings);

    // Declared first and so destroyed last, after the server. It is created before initTestCase()
    // redirects the temporary path, so it lies in the temporary folder the process was started
    // with.
    QTemporaryDir m_temp;
    QString m_downloads;
    TestSigner m_signer;
    // Its public key is not written into a settings file, so whatever it signs must be refused.
    TestSigner m_otherSigner;
    LoopbackHttpServer m_server;
};

void tst_Upgrade::initTestCase()
{
    QVERIFY(m_temp.isValid());
    QVERIFY(m_signer.isValid());
    QVERIFY(m_otherSigner.isValid());
    QVERIFY(m_server.start());
    // Has to follow start(), because url() takes the port the system has just assigned.
    packageOnServer() = m_server.url(QStringLiteral("/p.bin"));
    // The network module is in bin/, not beside the tests.
    QVERIFY(!qEnvironmentVariableIsEmpty("CORVANE_BIN_DIR"));
    // The folder applies to the class as a whole and not to one Upgrade object, which is why a
    // test that changes it has to put it back.
    Upgrade::setModuleFolder(qEnvironmentVariable("CORVANE_BIN_DIR"));
    // Downloads land in QDir::tempPath(); point it into the test's own folder to see what is left behind.
    // A run inside a small file system of its own (see freeSpace) downloads there.
    m_downloads = qEnvironmentVariableIsSet(kSmallTmpVariable)     ? qEnvironmentVariable(kSmallTmpVariable)
                  : qEnvironmentVariableIsSet(kExitMidwayVariable) ? qEnvironmentVariable(kExitMidwayVariable)
                                                                   : m_temp.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(m_downloads));
    // Windows takes its temporary folder from TMP.
#ifdef Q_OS_WIN
    qputenv("TMP", QFile::encodeName(m_downloads));
#else
    qputenv("TMPDIR", QFile::encodeName(m_downloads));
#endif
    // Confirms that the redirection took effect. If it had not, the checks for leftovers would
    // look into a folder that no download uses and would pass without meaning anything.
    QCOMPARE(QDir::tempPath(), m_downloads);
}

// The second column is the running version in all rows but one. Rows expecting kMalformed fix the
// accepted form: one to four parts, each of one to nine ASCII digits, separated by single dots.
void tst_Upgrade::versionComparison_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("against");
    QTest::addColumn<int>("expected"); // -1 older, 0 equal, 1 newer, kMalformed

    QTest::newRow("fourth part older") << "3.1.2.49" << kRunning << -1;
    QTest::newRow("equal") << "3.1.2.50" << kRunning << 0;
    QTest::newRow("fourth part newer") << "3.1.2.51" << kRunning << 1;
    QTest::newRow("numeric not textual") << "3.1.10" << kRunning << 1;
    QTest::newRow("missing parts are zero") << "3.1"
                                            << "3.1.0.0" << 0;
    QTest::newRow("single part") << "4" << kRunning << 1;
    QTest::newRow("leading zeros") << "3.01.2.050" << kRunning << 0;
    QTest::newRow("nine digits") << "3.1.2.999999999" << kRunning << 1;
    QTest::newRow("empty") << "" << kRunning << kMalformed;
    QTest::newRow("suffix") << "3.1.2.50-beta" << kRunning << kMalformed;
    QTest::newRow("leading space") << " 3.1" << kRunning << kMalformed;
    // 1234567890 would still fit a signed 32-bit integer, so this row pins the limit on the number
    // of digits and not an overflow. The row with nine digits marks the other side of that limit.
    QTest::newRow("ten-digit part") << "3.1.2.1234567890" << kRunning << kMalformed;
    QTest::newRow("five parts") << "3.1.2.50.1" << kRunning << kMalformed;
    QTest::newRow("sign") << "+3.1" << kRunning << kMalformed;
    QTest::newRow("empty part") << "3..1" << kRunning << kMalformed;
    QTest::newRow("trailing dot") << "3.1." << kRunning << kMalformed;
    QTest::newRow("V prefix") << "V3.1.3" << kRunning << kMalformed;
    // U+0663 is a decimal digit to Unicode, so a parser relying on a general digit test would take
    // it for a 3.
    QTest::newRow("non-ASCII digit") << QStringLiteral("3.1.\u0663") << kRunning << kMalformed;
}

void tst_Upgrade::versionComparison()
{
    QFETCH(QString, version);
    QFETCH(QString, against);
    QFETCH(int, expected);

    const std::optional<VersionNumber> a = VersionNumber::parse(version);
    const std::optional<VersionNumber> b = VersionNumber::parse(against);
    // The right-hand version must parse in every row, also in those where the left one is
    // malformed; otherwise a broken row could look like a correct refusal.
    QVERIFY(b);
    if (expected == kMalformed) {
        QVERIFY(!a);
        return;
    }
    QVERIFY(a);
    QCOMPARE(a->compare(*b), expected);
    // Comparing the other way round must give the opposite sign, which catches a comparison that
    // handles only one direction.
    QCOMPARE(b->compare(*a), -expected);
}

// The rows describe one rule: a redirect must keep the host, regardless of case, and the effective
// port, and must not go from https down to http. The one change of port accepted is the step from
// http on its default port to https on its default port.
void tst_Upgrade::redirectRule_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("same https host") << "https://u.example/a"
                                     << "https://u.example/b" << true;
    QTest::newRow("host differs only in case") << "https://u.example/a"
                                               << "https://U.EXAMPLE/b" << true;
    QTest::newRow("https to http") << "https://127.0.0.1/a"
                                   << "http://127.0.0.1/b" << false;
    QTest::newRow("another host") << "https://u.example/a"
                                  << "https://evil.example/a" << false;
    QTest::newRow("loopback http, same port") << "http://127.0.0.1:8/a"
                                              << "http://127.0.0.1:8/b" << true;
    QTest::newRow("loopback http, next port") << "http://127.0.0.1:8/a"
                                              << "http://127.0.0.1:9/b" << false;
    // A missing port counts as the scheme's default, so https without a port and https with 443
    // are the same place.
    QTest::newRow("default port written out") << "https://u.example/a"
                                              << "https://u.example:443/b" << true;
    QTest::newRow("https, another port") << "https://u.example/a"
                                         << "https://u.example:8443/b" << false;
    QTest::newRow("http upgraded to https") << "http://localhost/a"
                                            << "https://localhost/a" << true;
    QTest::newRow("http upgraded to https, another port") << "http://localhost/a"
                                                          << "https://localhost:8443/a" << false;
    // The step up to https is accepted from the default http port only. Coming from 8080, the
    // target is a different service on the same host.
    QTest::newRow("http on its own port to https") << "http://localhost:8080/a"
                                                   << "https://localhost/a" << false;
    QTest::newRow("to a file") << "https://u.example/a"
                               << "file:///etc/passwd" << false;
}

void tst_Upgrade::redirectRule()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, allowed);
    QString why;
    QCOMPARE(upgrade::UrlRules::isAllowedRedirect(QUrl(from), QUrl(to), &why), allowed);
    // The reason must be filled exactly when the redirect is refused, so both sides of the
    // comparison are the same flag.
    QCOMPARE(why.isEmpty(), allowed);
}

// The rows run through check() one at a time and reuse the path /manifest, each setup replacing
// the previous response. Where a version must not be found, the last column holds the text the log
// has to contain, so a check that fails for another reason fails the row.
void tst_Upgrade::check_data()
{
    QTest::addColumn<ServerSetup>("setup");
    QTest::addColumn<int>("deadline");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("expectedVersion");
    QTest::addColumn<QString>("why"); // what the log says, a pattern; empty for a found version

    const int normal = Upgrade::DefaultCheckTimeoutMs;
    // A complete, correctly signed manifest. The hostile rows below change one thing in it or
    // around it, so that the expected message can come only from that one change.
    const QByteArray good = manifestFor(m_signer, QStringLiteral("3.1.3.0"));

    QTest::newRow("newer") << offering(QStringLiteral("3.1.3.0")) << normal << true << "3.1.3.0" << QString();
    QTest::newRow("newer in the fourth part")
        << offering(QStringLiteral("3.1.2.51")) << normal << true << "3.1.2.51" << QString();
    QTest::newRow("equal") << offering(kRunning) << normal << false << ""
                           << QStringLiteral("no newer version: the server offers 3.1.2.50");
    QTest::newRow("older") << offering(QStringLiteral("3.1.2.49")) << normal << false << ""
                           << QStringLiteral("no newer version: the server offers 3.1.2.49");
    QTest::newRow("empty number") << offering(QString()) << normal << false << ""
                                  << QStringLiteral("malformed version \"\"");
    QTest::newRow("version with suffix") << offering(QStringLiteral("3.1.3-beta")) << normal << false << ""
                                         << QStringLiteral("malformed version \"3.1.3-beta\"");

    LoopbackHttpServer::Response notFound;
    notFound.status = 404;
    QTest::newRow("404") << answering(notFound) << normal << false << "" << QStringLiteral("HTTP status 404");
    // The body would be acceptable on its own, so the row shows that the status decides before the
    // content is considered.
    LoopbackHttpServer::Response serverError = ok(good);
    serverError.status = 500;
    QTest::newRow("500 with a manifest body")
        << answering(serverError) << normal << false << "" << QStringLiteral("HTTP status 500");

    LoopbackHttpServer::Response silent;
    silent.mode = LoopbackHttpServer::Mode::Silent;
    QTest::newRow("accepts, never answers")
        << answering(silent) << kShortDeadlineMs << false << "" << QStringLiteral("no complete answer within 300 ms");
    // One byte comes every 20 ms, so about 15 bytes arrive within the 300 ms. The connection is
    // never idle for long, and only a deadline on the whole answer can end it.
    LoopbackHttpServer::Response trickle = ok(good);
    trickle.mode = LoopbackHttpServer::Mode::Trickle;
    QTest::newRow("trickle") << answering(trickle) << kShortDeadlineMs << false << ""
                             << QStringLiteral("no complete answer within 300 ms");

    // Listening briefly and closing again yields a port that was free a moment ago, so that the
    // connection is refused at once and no deadline has to pass.
    QTest::newRow("refused connection") << ServerSetup([](LoopbackHttpServer &, const TestSigner &) {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        const quint16 port = closed.serverPort();
        closed.close();
        return QStringLiteral("http://127.0.0.1:%1/manifest").arg(port);
    }) << normal << false << "" << QStringLiteral("Connection refused");
    QTest::newRow("no address") << ServerSetup([](LoopbackHttpServer &, const TestSigner &) { return QString(); })
                                << normal << false << "" << QStringLiteral("no server address");
    // Names under .invalid do not resolve. The expected message is about the address itself, so a
    // row that got as far as a name lookup would fail.
    QTest::newRow("plain http to a remote host") << ServerSetup([](LoopbackHttpServer &, const TestSigner &) {
        return QStringLiteral("http://updates.invalid/manifest");
    }) << normal << false << "" << QStringLiteral("refused server address");

    QTest::newRow("redirect to the same host") << redirectChain(1) << normal << true << "3.1.3" << QString();
    // Three redirects are the most that are followed; the next row adds one and must be refused.
    QTest::newRow("three redirects") << redirectChain(3) << normal << true << "3.1.3" << QString();
    QTest::newRow("four redirects") << redirectChain(4) << normal << false << ""
                                    << QStringLiteral("more than 3 redirects");
    QTest::newRow("redirect to another host") << ServerSetup([](LoopbackHttpServer &server, const TestSigner &signer) {
        server.setResponse(QStringLiteral("/manifest"), ok(manifestFor(signer, QStringLiteral("3.1.3"))));
        const QByteArray elsewhere = "http://localhost:" + QByteArray::number(server.serverPort()) + "/manifest";
        server.setResponse(QStringLiteral("/moved"), LoopbackHttpServer::redirect(elsewhere, 301));
        return server.url(QStringLiteral("/moved")).toString();
    }) << normal << false << "" << QStringLiteral("redirect to another host localhost");
    // Each address sends the client to the other, so nothing but the limit on redirects can end
    // the chain. The fourth answer is again a redirect and brings the refusal.
    QTest::newRow("redirect loop") << ServerSetup([](LoopbackHttpServer &server, const TestSigner &) {
        server.setResponse(QStringLiteral("/ping"), LoopbackHttpServer::redirect("/pong"));
        server.setResponse(QStringLiteral("/pong"), LoopbackHttpServer::redirect("/ping"));
        return server.url(QStringLiteral("/ping")).toString();
    }) << normal << false << "" << QStringLiteral("more than 3 redirects");

    // Padding with JSON whitespace keeps the manifest valid at any size.
    const auto padded = [&good](int size) -> QByteArray { return good + QByteArray(size - good.size(), ' '); };
    // These three rows stand on both sides of the limit. 65536 bytes are accepted, 65537 are
    // refused from the announced length, and the same 65537 without a length are refused while the
    // body is read.
    QTest::newRow("exactly 64 KiB") << answering(ok(padded(Upgrade::MaxManifestBytes))) << normal << true << "3.1.3.0"
                                    << QString();
    QTest::newRow("oversized, announced") << answering(ok(padded(Upgrade::MaxManifestBytes + 1))) << normal << false
                                          << "" << QStringLiteral("announced body of 65537 bytes");
    LoopbackHttpServer::Response unannounced = ok(padded(Upgrade::MaxManifestBytes + 1));
    unannounced.mode = LoopbackHttpServer::Mode::NoLength;
    QTest::newRow("oversized, unannounced")
        << answering(unannounced) << normal << false << "" << QStringLiteral("body exceeds the limit of 65536 bytes");

    // Only the closing brace is missing, which is the smallest cut that makes the document
    // invalid.
    QTest::newRow("malformed JSON") << answering(ok(good.left(good.size() - 1))) << normal << false << ""
                                    << QStringLiteral("malformed JSON");
    QTest::newRow("not an object") << answering(ok("[1, 2]")) << normal << false << ""
                                   << QStringLiteral("not a JSON object");
    // 9.0 is newer than the running version, so the only ground for refusal is the application's
    // name.
    QTest::newRow("wrong app") << ServerSetup([](LoopbackHttpServer &server, const TestSigner &signer) {
        server.setResponse(QStringLiteral("/manifest"),
                           ok(manifestFor(signer, QStringLiteral("9.0"), QStringLiteral("otherapp"))));
        return server.url(QStringLiteral("/manifest")).toString();
    }) << normal << false << "" << QStringLiteral("manifest for application \"otherapp\"");
    // The replacement works on the text and relies on the compact output, which has no space after
    // the colon. With indented JSON it would match nothing and the row would serve the good
    // manifest.
    QTest::newRow("unknown format") << answering(ok(QByteArray(good).replace("\"format\":1", "\"format\":2"))) << normal
                                    << false << "" << QStringLiteral("unknown manifest format");
    // Renaming the key leaves the value in place but makes the expected field absent, so it is the
    // missing signature that has to be reported.
    QTest::newRow("package without signature")
        << answering(ok(QByteArray(good).replace("\"ed25519\"", "\"signature\""))) << normal << false << ""
        << QStringLiteral("malformed package ed25519 signature");
    // The address as it stands in the JSON text, used as the search string for the two swaps
    // below. The signature does not cover the address, so the swapped manifests are still signed
    // correctly.
    const QByteArray onServer = packageOnServer().toEncoded();
    QTest::newRow("package over plain http remote")
        << answering(ok(QByteArray(good).replace(onServer, "http://updates.example/p.bin"))) << normal << false << ""
        << QStringLiteral("refused package address");
    QTest::newRow("package over https elsewhere")
        << answering(ok(QByteArray(good).replace(onServer, "https://updates.example/p.bin"))) << normal << false << ""
        << QStringLiteral("package address https://updates.example/p.bin refused: not where the manifest came from "
                          "(redirect to another host updates.example)");
}

// Shared body for all check rows. On a row that finds nothing the version must stay empty, so a
// caller cannot mistake a rejected number for an offer.
void tst_Upgrade::check()
{
    QFETCH(ServerSetup, setup);
    QFETCH(int, deadline);
    QFETCH(bool, expected);
    QFETCH(QString, expectedVersion);
    QFETCH(QString, why);

    const QString address = setup(m_server, m_signer);
    if (!why.isEmpty()) {
        // An offer that is not newer is a normal result and is logged as information; everything
        // else that ends a check is logged as a warning. A message at the wrong level is not
        // matched.
        const QtMsgType level = why.startsWith(QLatin1String("no newer")) ? QtInfoMsg : QtWarningMsg;
        // ignoreMessage() does more than silence the log: the test fails if the message does not
        // come. The text is escaped because it holds dots, brackets and quotes that a pattern
        // would interpret.
        QTest::ignoreMessage(level, QRegularExpression(QRegularExpression::escape(why)));
    }
    Upgrade upgrade;
    upgrade.setCheckTimeout(deadline);
    upgrade.setServerAddr(address.toStdString());
    std::string version;
    QCOMPARE(upgrade.checkUpdate(version, appRecord()), expected);
    QCOMPARE(QString::fromStdString(version), expectedVersion);
}

void tst_Upgrade::withoutTheModuleEveryCheckFails_data()
{
    QTest::addColumn<QString>("decoy"); // the real module copied under this name; empty: nothing there
#ifdef Q_OS_WIN
    const QString suffix = QStringLiteral(".dll");
#else
    const QString suffix = QStringLiteral(".so");
#endif
    QTest::newRow("empty folder") << QString();
    // What Qt's loader would go on to try for a missing name.
    QTest::newRow("only a lib-prefixed module") << QStringLiteral("libUpgradeNetwork") + suffix;
    QTest::newRow("only a module with its suffix twice") << QStringLiteral("UpgradeNetwork") + suffix + suffix;
}

void tst_Upgrade::withoutTheModuleEveryCheckFails()
{
    // The manifest served is good and newer, so the check could succeed if a module were found.
    // Failure therefore shows that neither an empty folder nor a similarly named file is enough.
    QFETCH(QString, decoy);
    m_server.setResponse(QStringLiteral("/m"), ok(manifestFor(m_signer, QStringLiteral("3.2"))));
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    if (!decoy.isEmpty()) {
        const QDir bin(qEnvironmentVariable("CORVANE_BIN_DIR"));
        const QStringList modules = bin.entryList({QStringLiteral("UpgradeNetwork.*")}, QDir::Files);
        QCOMPARE(modules.size(), 1);
        QVERIFY(QFile::copy(bin.filePath(modules.first()), empty.filePath(decoy)));
    }
    Upgrade::setModuleFolder(empty.path());
    // The guard puts the folder back even when a QVERIFY leaves the function early. Without it the
    // failure of one row would spread to all later tests.
    const auto restore = qScopeGuard([] { Upgrade::setModuleFolder(qEnvironmentVariable("CORVANE_BIN_DIR")); });
    Upgrade upgrade;
    upgrade.setServerAddr(m_server.url(QStringLiteral("/m")).toString().toStdString());
    // Compared again after the check: without a module the check must fail before it contacts the
    // server.
    const int requestsBefore = m_server.requests().size();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("update check failed: the network module .*"
                                                                         "UpgradeNetwork.* could not be loaded")));
    std::string version;
    QVERIFY(!upgrade.checkUpdate(version, appRecord()));
    QCOMPARE(m_server.requests().size(), requestsBefore);
}

void tst_Upgrade::hostileServer_data()
{
    QTest::addColumn<ServerSetup>("setup");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("why"); // what the log says, a pattern; empty for a found version

    const QByteArray good = manifestFor(m_signer, QStringLiteral("3.1.3.0"));
    // The body is left empty, so the server fills it with its own 64 KiB chunks and sends them as
    // long as the client reads. No length is announced, which leaves the end of the answer to the
    // client.
    const auto endless = [](int status, const QByteArray &location) {
        LoopbackHttpServer::Response response;
        response.status = status;
        response.mode = LoopbackHttpServer::Mode::Endless;
        if (!location.isEmpty())
            response.headers.append({QByteArrayLiteral("Location"), location});
        return response;
    };
    // The first answer sits at /hostile and a good manifest at /manifest, so a first answer that
    // redirects there can still lead to a found version. Both are captured by value because the
    // setup runs after this function has returned.
    const auto withManifest = [good](const LoopbackHttpServer::Response &first) {
        return ServerSetup([good, first](LoopbackHttpServer &server, const TestSigner &) {
            server.setResponse(QStringLiteral("/manifest"), ok(good));
            server.setResponse(QStringLiteral("/hostile"), first);
            return server.url(QStringLiteral("/hostile")).toString();
        });
    };

    QTest::newRow("plain manifest") << withManifest(ok(good)) << true << QString();
    // The version must still be found, so the client has to follow the redirect on the strength of
    // the headers and give up the endless body instead of waiting for its end.
    QTest::newRow("302 with an endless body, then the manifest")
        << withManifest(endless(302, "/manifest")) << true << QString();
    QTest::newRow("302 with an endless body and no target")
        << withManifest(endless(302, {})) << false << QStringLiteral("redirect without a target");
    QTest::newRow("404 with an endless body")
        << withManifest(endless(404, {})) << false << QStringLiteral("HTTP status 404");
    QTest::newRow("500 with an endless body")
        << withManifest(endless(500, {})) << false << QStringLiteral("HTTP status 500");
    QTest::newRow("200 with an endless body")
        << withManifest(endless(200, {})) << false << QStringLiteral("body exceeds the limit of 65536 bytes");

    // 512 MiB of zeros in about 3.3 MB, announced by its compressed length, which is under no cap here.
    LoopbackHttpServer::Response bomb = ok(LoopbackHttpServer::gzipOfZeros(qint64(512) << 20));
    // The encoding has to be refused by its name before any inflating starts. The row "encoding
    // named identity" shows that the header as such is no reason to refuse.
    bomb.headers.append({QByteArrayLiteral("Content-Encoding"), QByteArrayLiteral("gzip")});
    LoopbackHttpServer::Response identity = ok(good);
    identity.headers.append({QByteArrayLiteral("Content-Encoding"), QByteArrayLiteral("identity")});
    QTest::newRow("encoding named identity") << withManifest(identity) << true << QString();
    QTest::newRow("gzip bomb") << withManifest(bomb) << false << QStringLiteral("content encoding \"gzip\" refused");

    // The range covers the entire manifest, from 0 to size - 1, so nothing is missing from the
    // body. It is refused all the same, because no range was asked for.
    LoopbackHttpServer::Response partial = ok(good);
    partial.status = 206;
    partial.headers.append({QByteArrayLiteral("Content-Range"),
                            "bytes 0-" + QByteArray::number(good.size() - 1) + "/" + QByteArray::number(good.size())});
    QTest::newRow("206 with the whole manifest")
        << withManifest(partial) << false << QStringLiteral("partial content (206) refused");

    // Left open on purpose, without the blank line that ends a head, so each row can continue the
    // headers in its own way.
    const QByteArray ok200 = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
    QTest::newRow("endless status line") << withManifest(raw("HTTP/1.1 200 ", "a")) << false
                                         << QStringLiteral("status line longer than 8192 bytes");
    QTest::newRow("endless header line") << withManifest(raw(ok200 + "X-Pad: ", "a")) << false
                                         << QStringLiteral("header line longer than 8192 bytes");
    // Each line has only ten bytes, far below the limit for one line, so this row needs the
    // separate limit on the head as a whole.
    QTest::newRow("endless header block")
        << withManifest(raw(ok200, "X-Pad: a\r\n")) << false << QStringLiteral("answer head longer than 16384 bytes");
    // Each interim answer is a complete head of 25 bytes. The limit of 16384 bytes is passed
    // within the 656th, provided that the count runs on across interim answers and does not start
    // again with each of them.
    QTest::newRow("endless interim answers") << withManifest(raw(QByteArray(), "HTTP/1.1 100 Continue\r\n\r\n"))
                                             << false << QStringLiteral("answer head longer than 16384 bytes");
    // Two lines of 8007 characters stay below the limit of 8192 for a line, and with the remaining
    // headers the head comes to about 16,100 bytes, below 16384. A limit that is too strict would
    // show here.
    QTest::newRow("head just under its bound")
        << withManifest(raw(ok200 + QByteArray("X-Pad: " + QByteArray(8000, 'a') + "\r\n").repeated(2)
                            + "Content-Length: " + QByteArray::number(good.size()) + "\r\n\r\n" + good))
        << true << QString();
    // The size line begins with 1 and then goes on with zeros without a line end, so the number is
    // never complete and only the length of the line can stop it.
    QTest::newRow("endless chunk-size line") << withManifest(raw(ok200 + "Transfer-Encoding: chunked\r\n\r\n1", "0"))
                                             << false << QStringLiteral("chunk-size line longer than 8192 bytes");
    QTest::newRow("chunked manifest") << withManifest(raw(chunked(good, 100))) << true << QString();
    // Hexadecimal 10001 is 65537, one byte more than the manifest may have. The tail then supplies
    // that chunk without end.
    QTest::newRow("chunked beyond the cap")
        << withManifest(raw(ok200 + "Transfer-Encoding: chunked\r\n\r\n10001\r\n", "a")) << false
        << QStringLiteral("body exceeds the limit of 65536 bytes");
    QTest::newRow("gzip under chunked") << withManifest(raw(ok200 + "Transfer-Encoding: gzip, chunked\r\n\r\n"))
                                        << false << QStringLiteral("transfer encoding \"gzip, chunked\" refused");
    // The second "format" belongs to a nested object. Keys have to be compared within one object
    // only, and a wrong value deeper down must not be taken for the outer one.
    QTest::newRow("same key in two objects is no repeat")
        << withManifest(ok(QByteArray(good).replace("\"format\":1,", "\"format\":1,\"x\":{\"format\":2},"))) << true
        << QString();
    QTest::newRow("repeated key") << withManifest(
        ok(QByteArray(good).replace("\"format\":1,", "\"format\":1,\"x\":{},\"\\u0078\":[],")))
                                  << false << QStringLiteral("the key \"x\" appears twice in one object");
    // The manifest is good and correctly signed, but its package lies on the neighbouring port.
    // Port numbers are part of the place a package must share with its manifest.
    QTest::newRow("package on another port") << ServerSetup([](LoopbackHttpServer &server, const TestSigner &signer) {
        const QUrl elsewhere(QStringLiteral("http://127.0.0.1:%1/p.bin").arg(server.serverPort() + 1));
        server.setResponse(QStringLiteral("/manifest"),
                           ok(signer.manifest(kApp, QStringLiteral("3.1.3"), elsewhere, "package")));
        return server.url(QStringLiteral("/manifest")).toString();
    }) << false << QStringLiteral("not where the manifest came from (redirect to another port");

    QTest::newRow("redirect to the same host, another port") << ServerSetup([good](LoopbackHttpServer &server,
                                                                                   const TestSigner &) {
        server.setResponse(QStringLiteral("/manifest"), ok(good));
        // The same server under another port would answer; the rule must not care.
        const QByteArray elsewhere = "http://127.0.0.1:" + QByteArray::number(server.serverPort() + 1) + "/manifest";
        server.setResponse(QStringLiteral("/hostile"), LoopbackHttpServer::redirect(elsewhere));
        return server.url(QStringLiteral("/hostile")).toString();
    }) << false << QStringLiteral("redirect to another port");
}

// Whatever the server sends, a check ends as it should and holds no more than a bounded amount of memory.
void tst_Upgrade::hostileServer()
{
    QFETCH(ServerSetup, setup);
    QFETCH(bool, expected);
    QFETCH(QString, why);
    // 64 MiB leaves room for ordinary allocations, yet is far below the 512 MiB that the gzip body
    // would inflate to.
    constexpr qint64 kBoundKb = 64 * 1024;

    // Has to run before the idle size is taken. The server lives in this process, so its stored
    // bodies count as resident memory and would otherwise be charged to the check.
    const QString address = setup(m_server, m_signer);
    if (!why.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(why)));
    // First the kernel's peak is set back to the present size, then that size is read as the
    // baseline. In the other order the peak could still contain the highest point of an earlier
    // row.
    const bool measured = ProcessMemory::resetPeak();
    const qint64 idleKb = ProcessMemory::statusKb("VmRSS");

    Upgrade upgrade;
    upgrade.setCheckTimeout(5000);
    upgrade.setServerAddr(address.toStdString());
    std::string version;
    QCOMPARE(upgrade.checkUpdate(version, appRecord()), expected);

    const qint64 peakKb = ProcessMemory::statusKb("VmHWM");
    // The outcome of the check has been compared by now, so on systems without these files the row
    // still tests the behaviour and omits only the memory bound.
    if (!measured || idleKb < 0 || peakKb < 0) {
        qInfo("peak memory not measured: no writable /proc/self/clear_refs or no /proc/self/status here");
        return;
    }
    qInfo("peak memory above idle: %lld KiB", peakKb - idleKb);
    QVERIFY2(peakKb - idleKb < kBoundKb, qPrintable(QStringLiteral("peak %1 KiB above idle").arg(peakKb - idleKb)));
}

// Qt's JSON parser loses the values of a repeated key; over many checks that must not add up.
void tst_Upgrade::repeatedKeysOverManyChecksKeepMemoryFlat()
{
    constexpr int kChecks = 300;
    // If each check lost the repeated values, roughly 60 KB of them, 300 checks would add up to
    // about 18 MB. The bound of 8 MiB is well below that and still leaves room for normal
    // variation.
    constexpr qint64 kBoundKb = 8 * 1024;
    // About 60 KiB: objects under one key, over and over, inside an otherwise good manifest.
    const QByteArray value = "{\"pad\":\"" + QByteArray(900, 'p') + "\"}";
    // Each repeat has 919 bytes: 8 for the key, 910 for the value and a comma. The loop stops
    // after 67 of them at 61573 bytes, which leaves nearly 4 KiB below the limit for the rest of
    // the manifest.
    QByteArray repeats;
    while (repeats.size() < Upgrade::MaxManifestBytes - 4096)
        repeats += "\"again\":" + value + ',';
    const QByteArray manifest =
        manifestFor(m_signer, QStringLiteral("3.1.3")).replace("\"format\":1,", "\"format\":1," + repeats);
    // If the padding outgrew the limit, the checks would be refused for their size and the
    // repeated keys would not be reached.
    QVERIFY(manifest.size() <= Upgrade::MaxManifestBytes);
    m_server.setResponse(QStringLiteral("/repeated"), ok(manifest));

    Upgrade upgrade;
    upgrade.setServerAddr(m_server.url(QStringLiteral("/repeated")).toString().toStdString());
    const auto check = [&upgrade] {
        // An expected message is used up by the first match, so it has to be announced again for
        // each check.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the key \"again\" appears twice")));
        std::string version;
        return upgrade.checkUpdate(version, appRecord());
    };
    // The first checks load the module and warm the allocator.
    for (int i = 0; i < 20; ++i)
        QVERIFY(!check());
    // Taken after the warm-up and not before it, so that one-time costs are not counted as growth
    // per check.
    const qint64 before = ProcessMemory::statusKb("VmRSS");
    for (int i = 0; i < kChecks; ++i)
        QVERIFY(!check());
    const qint64 after = ProcessMemory::statusKb("VmRSS");
    if (before < 0 || after < 0)
        QSKIP("no /proc/self/status here");
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine, so resident memory says nothing here; its leak check does.
    qInfo("resident memory after %d checks: %+lld KiB (not judged under AddressSanitizer)", kChecks, after - before);
    return;
#endif
    qInfo("resident memory after %d checks: %+lld KiB", kChecks, after - before);
    QVERIFY2(after - before < kBoundKb, qPrintable(QStringLiteral("grew by %1 KiB").arg(after - before)));
}

void tst_Upgrade::https_data()
{
    QTest::addColumn<QString>("certificate"); // which of the certificates made below the server shows
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("why");

    // The first column is the base name of the .pem and .key files that https() creates, so a new
    // row needs a matching pair there.
    QTest::newRow("issued by a trusted authority") << "server" << true << QString();
    QTest::newRow("self-signed") << "self" << false << QStringLiteral("update check failed: TLS: ");
    QTest::newRow("issued for another name") << "other" << false << QStringLiteral("update check failed: TLS: ");
}

// The same client over TLS: the certificate must verify for the address asked, and then the check and the
// download run as over plain HTTP.
void tst_Upgrade::https()
{
    QFETCH(QString, certificate);
    QFETCH(bool, found);
    QFETCH(QString, why);
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty() || !QSslSocket::supportsSsl())
        QSKIP("no openssl command or no TLS here");
    // Made once for all rows: an authority, a certificate it issued for 127.0.0.1 and one for another name, and a
    // self-signed one for 127.0.0.1.
    const QDir dir(m_temp.filePath(QStringLiteral("tls")));
    // self.pem is the last file to be made, so its presence means that the earlier commands
    // succeeded as well. A run that stopped halfway starts over with the next row.
    if (!dir.exists(QStringLiteral("self.pem"))) {
        QVERIFY(QDir().mkpath(dir.path()));
        // True only if the script ended in time with exit code 0. The scripts work with relative
        // file names, which is why the working directory is set.
        const auto shell = [&dir](const QString &script) {
            QProcess process;
            process.setWorkingDirectory(dir.path());
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.start(QStringLiteral("sh"), {QStringLiteral("-c"), script});
            return process.waitForFinished(60000) && process.exitCode() == 0;
        };
        const QString key = QStringLiteral("-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes");
        // %1 is the base name of the files, %2 the common name, %3 the alternative name and %4 the
        // key options. All four are filled by one arg() call, so text that was inserted is not
        // searched for placeholders again.
        const QString issue =
            QStringLiteral("openssl req %4 -keyout %1.key -out %1.csr -subj /CN=%2 2>/dev/null && "
                           "printf 'subjectAltName=%3\\n' > %1.ext && "
                           "openssl x509 -req -in %1.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out %1.pem -days 2 "
                           "-extfile %1.ext 2>/dev/null");
        QVERIFY(shell(QStringLiteral("openssl req -x509 %1 -keyout ca.key -out ca.pem -days 2 "
                                     "-subj /CN=UpdateTestAuthority 2>/dev/null")
                          .arg(key)));
        QVERIFY(shell(
            issue.arg(QStringLiteral("server"), QStringLiteral("127.0.0.1"), QStringLiteral("IP:127.0.0.1"), key)));
        QVERIFY(shell(issue.arg(QStringLiteral("other"), QStringLiteral("other.example"),
                                QStringLiteral("DNS:other.example"), key)));
        QVERIFY(shell(QStringLiteral("openssl req -x509 %1 -keyout self.key -out self.pem -days 2 -subj /CN=127.0.0.1 "
                                     "-addext subjectAltName=IP:127.0.0.1 2>/dev/null")
                          .arg(key)));
    }
    // An unreadable file gives an empty array. An empty certificate would leave the server on
    // plain HTTP, which the check of the scheme further down would catch.
    const auto read = [dir](const QString &name) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    // The authority is trusted for this test only.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    // The default configuration belongs to the whole process, so it is put back however the test
    // ends. The authority is added to the existing ones and does not replace them.
    const auto restore = qScopeGuard([saved] { QSslConfiguration::setDefaultConfiguration(saved); });
    QSslConfiguration trusting = saved;
    trusting.setCaCertificates(saved.caCertificates() + QSslCertificate::fromData(read(QStringLiteral("ca.pem"))));
    QSslConfiguration::setDefaultConfiguration(trusting);

    LoopbackHttpServer server;
    QVERIFY(server.start());
    // Comes before the first url() call below, since both the manifest's own address and the
    // package address inside it must say https.
    server.setTls(read(certificate + QStringLiteral(".pem")), read(certificate + QStringLiteral(".key")));
    const QByteArray package(100 * 1024, 's');
    server.setResponse(QStringLiteral("/tls.bin"), ok(package));
    server.setResponse(
        QStringLiteral("/tls-manifest"),
        ok(m_signer.manifest(kApp, QStringLiteral("3.1.3"), server.url(QStringLiteral("/tls.bin")), package)));
    writeSettings(TestSigner::settingsXml(m_signer.publicKeyBase64()));
    if (!why.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(why)));

    Upgrade upgrade;
    upgrade.setSettingsFile(m_temp.filePath(QStringLiteral("Upgrade.xml")));
    upgrade.setCheckTimeout(10000);
    QByteArray started;
    // Takes the content and removes the package's folder within the callback, because nothing
    // later in this test knows the path. An unreadable file leaves a marker that cannot equal the
    // package.
    upgrade.setPackageStarter([&started](const QString &path) {
        QFile file(path);
        started = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
        QDir(QFileInfo(path).path()).removeRecursively();
        return true;
    });
    QList<Upgrade::DownloadOutcome> outcomes;
    upgrade.setUserNotifier([&outcomes](Upgrade::DownloadOutcome end, const QString &) { outcomes << end; });
    QVERIFY(server.url(QStringLiteral("/tls-manifest")).scheme() == QLatin1String("https"));
    upgrade.setServerAddr(server.url(QStringLiteral("/tls-manifest")).toString().toStdString());
    std::string version;
    QCOMPARE(upgrade.checkUpdate(version, appRecord()), found);
    if (!found) {
        // With a certificate that does not verify, the handshake fails and no HTTP request is
        // sent. An empty log shows that the application's data did not go out.
        QCOMPARE(server.requests().size(), 0);
        return;
    }
    upgrade.dowmloadPackage();
    QTRY_VERIFY_WITH_TIMEOUT(!upgrade.isDownloading(), 20000);
    QCOMPARE(outcomes, {Upgrade::DownloadOutcome::Started});
    QCOMPARE(started, package);
    QCOMPARE(entriesOf(m_downloads), QStringList());
}

void tst_Upgrade::checkSendsTheApplicationRecord()
{
    m_server.setResponse(QStringLiteral("/q"), ok(manifestFor(m_signer, QStringLiteral("3.2"))));
    Upgrade upgrade;
    // The address already has a query. The layer must add its own items to it and keep the
    // channel, which the first comparison below checks.
    upgrade.setServerAddr(m_server.url(QStringLiteral("/q?channel=stable")).toString().toStdString());
    std::string version;
    QVERIFY(upgrade.checkUpdate(version, appRecord()));

    // The last request in the shared log is the one from the check just made, because that check
    // has already returned.
    const QUrlQuery query(m_server.requests().constLast());
    QCOMPARE(query.queryItemValue(QStringLiteral("channel")), QStringLiteral("stable"));
    QCOMPARE(query.queryItemValue(QStringLiteral("app")), kApp);
    QCOMPARE(query.queryItemValue(QStringLiteral("version")), kRunning);
    QCOMPARE(query.queryItemValue(QStringLiteral("language")), QStringLiteral("1"));
    QCOMPARE(query.queryItemValue(QStringLiteral("versionType")), QStringLiteral("2"));
}

void tst_Upgrade::checkWaitsWithoutBlockingTheThreadAndRefusesASecondCheck()
{
    LoopbackHttpServer::Response silent;
    silent.mode = LoopbackHttpServer::Mode::Silent;
    m_server.setResponse(QStringLiteral("/stalled"), silent);
    const int requestsBefore = m_server.requests().size();

    Upgrade upgrade;
    upgrade.setCheckTimeout(kShortDeadlineMs);
    upgrade.setServerAddr(m_server.url(QStringLiteral("/stalled")).toString().toStdString());

    // Queued work runs only if the waiting thread keeps processing events; it also asks for a second check.
    bool eventsProcessed = false;
    // Starts as true, so the false that is expected at the end can only come from the nested call
    // having run and been turned down.
    bool nestedResult = true;
    // A timer of 0 ms fires when events are next processed, and that happens inside checkUpdate()
    // while it waits for the silent server. The nested check is thus made while the outer one is
    // still running.
    QTimer::singleShot(0, this, [&] {
        eventsProcessed = true;
        std::string nestedVersion;
        nestedResult = upgrade.checkUpdate(nestedVersion, appRecord());
    });
    QTest::ignoreMessage(QtWarningMsg, "update check not started: another check is still running");
    QTest::ignoreMessage(QtWarningMsg, "update check failed: no complete answer within 300 ms");
    std::string version;
    QVERIFY(!upgrade.checkUpdate(version, appRecord()));
    QVERIFY(eventsProcessed);
    QVERIFY(!nestedResult);
    // Exactly one request more than before: the outer check reached the server, the refused one
    // did not.
    QCOMPARE(m_server.requests().size(), requestsBefore + 1);
}

// A QVERIFY that fails here leaves only this function and not its caller. runDownload() therefore
// asks currentTestFailed() after calling it, and the tests do the same after runDownload().
void tst_Upgrade::writeSettings(const QByteArray &settings)
{
    QFile settingsFile(m_temp.filePath(QStringLiteral("Upgrade.xml")));
    QVERIFY(settingsFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(settingsFile.write(settings) == settings.size());
}

void tst_Upgrade::runDownload(const QByteArray &manifest, const QByteArray &settings, Download *outcome,
                              const std::function<void(Upgrade &)> &configure)
{
    // The manifest has a path of its own, so it does not replace the package response that the
    // test has already placed.
    m_server.setResponse(QStringLiteral("/dl-manifest"), ok(manifest));
    writeSettings(settings);
    if (QTest::currentTestFailed())
        return;

    Upgrade upgrade;
    upgrade.setSettingsFile(m_temp.filePath(QStringLiteral("Upgrade.xml")));
    // Stands in for starting the installer. It records the path and content and returns true,
    // which the layer takes as a successful start; the file itself is left for the test to remove.
    upgrade.setPackageStarter([outcome](const QString &path) {
        outcome->started << path;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            outcome->startedContent = file.readAll();
        return true;
    });
    upgrade.setUserNotifier([outcome](Upgrade::DownloadOutcome end, const QString &message) {
        outcome->outcomes << end;
        outcome->messages << message;
    });
    // Runs after the defaults of this helper and before the check, so that changed deadlines apply
    // to the download.
    if (configure)
        configure(upgrade);
    upgrade.setServerAddr(m_server.url(QStringLiteral("/dl-manifest")).toString().toStdString());
    std::string version;
    QVERIFY(upgrade.checkUpdate(version, appRecord()));
    upgrade.dowmloadPackage();
    // The call above returns before the download is done. This macro keeps the event loop going,
    // which both the client and the server in this process depend on.
    QTRY_VERIFY_WITH_TIMEOUT(!upgrade.isDownloading(), 20000);
    // The end has to be told once: none would leave the user without an answer, two would
    // contradict each other.
    QCOMPARE(outcome->outcomes.size(), 1);
}

// The package has 200 * 1024 = 204800 bytes, the number that appears in the expected messages.
// Each row changes one thing against the good package in the first row.
void tst_Upgrade::download_data()
{
    QTest::addColumn<int>("sizeDelta"); // added to the size the manifest announces
    QTest::addColumn<int>("flipIndex"); // a byte flipped in what the server sends, -1 none
    QTest::addColumn<bool>("otherKey"); // the package signed with a key that is not the configured one
    QTest::addColumn<QString>("keyInFile"); // "good", "none" or a literal value
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("withLength"); // the server announces the length
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("why"); // what the log says, a pattern; empty when started

    QTest::newRow("good package") << 0 << -1 << false << "good" << 200 << true << true << QString();
    QTest::newRow("announced one byte more") << 1 << -1 << false << "good" << 200 << true << false
                                             << QStringLiteral("package has 204800 bytes, expected 204801");
    QTest::newRow("announced one byte less")
        << -1 << -1 << false << "good" << 200 << true << false
        << QStringLiteral("announced body of 204800 bytes exceeds the limit of 204799");
    // The announced limit is one byte too low as in the row before, but the server gives no
    // length. The excess can be noticed only while the bytes arrive.
    QTest::newRow("one byte more arrives unannounced") << -1 << -1 << false << "good" << 200 << false << false
                                                       << QStringLiteral("body exceeds the limit of 204799 bytes");
    QTest::newRow("one byte flipped") << 0 << 1000 << false << "good" << 200 << true << false
                                      << QStringLiteral("package SHA-256 does not match");
    QTest::newRow("signed with another key")
        << 0 << -1 << true << "good" << 200 << true << false << QStringLiteral("package signature does not verify");
    QTest::newRow("no key configured") << 0 << -1 << false << "none" << 200 << true << false
                                       << QStringLiteral("no update key");
    QTest::newRow("key not base64") << 0 << -1 << false << "not*a*key" << 200 << true << false
                                    << QStringLiteral("not a base64 Ed25519 public key");
    // "AAAA" is valid base64 but decodes to three bytes, while a public key has 32. The row before
    // it fails at the alphabet instead.
    QTest::newRow("key of the wrong length")
        << 0 << -1 << false << "AAAA" << 200 << true << false << QStringLiteral("not a base64 Ed25519 public key");
    QTest::newRow("package missing") << 0 << -1 << false << "good" << 404 << true << false
                                     << QStringLiteral("HTTP status 404");
}

void tst_Upgrade::download()
{
    QFETCH(int, sizeDelta);
    QFETCH(int, flipIndex);
    QFETCH(bool, otherKey);
    QFETCH(QString, keyInFile);
    QFETCH(int, status);
    QFETCH(bool, withLength);
    QFETCH(bool, started);
    QFETCH(QString, why);
    if (!why.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(why)));

    QByteArray package(200 * 1024, '\0');
    // The largest product, 204799 * 7919 = 1,621,803,281, still fits an int. The pattern repeats
    // only every 251 bytes, so a block that is lost, repeated or moved by a power of two changes
    // the content.
    for (int i = 0; i < package.size(); ++i)
        package[i] = static_cast<char>((i * 7919) % 251);
    LoopbackHttpServer::Response served = ok(flipIndex >= 0 ? flipped(package, flipIndex) : package);
    served.status = status;
    if (!withLength)
        served.mode = LoopbackHttpServer::Mode::NoLength;
    // The server's name for the package names nothing on this side.
    m_server.setResponse(QStringLiteral("/pkg/..%2F..%2Fset%20up.bin"), served);

    const TestSigner &packageSigner = otherKey ? m_otherSigner : m_signer;
    QByteArray manifest = packageSigner.manifest(kApp, QStringLiteral("3.1.3"),
                                                 m_server.url(QStringLiteral("/pkg/..%2F..%2Fset%20up.bin")), package);
    // Changing the number alone would break the signature and the row would end there. Message and
    // JSON are therefore written again with the same changed size, and the hash is still that of
    // the real package.
    if (sizeDelta != 0) {
        // The publisher signed the size it announced: what arrives is judged against that.
        const QByteArray announced = QByteArray::number(package.size() + sizeDelta);
        const QByteArray message = "upgrade-package/1\napp=" + kApp.toUtf8() + "\nversion=3.1.3.0\nsize=" + announced
                                   + "\nsha256=" + QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex()
                                   + '\n';
        QJsonObject root = QJsonDocument::fromJson(manifest).object();
        QJsonObject packageObject = root.value(QStringLiteral("package")).toObject();
        packageObject.insert(QStringLiteral("size"), package.size() + sizeDelta);
        packageObject.insert(QStringLiteral("ed25519"), QString::fromLatin1(packageSigner.sign(message).toBase64()));
        root.insert(QStringLiteral("package"), packageObject);
        manifest = QJsonDocument(root).toJson(QJsonDocument::Compact);
    }
    // "none" gives an empty setting, "good" the matching key; any other word is written into the
    // file as it stands.
    const QByteArray key = keyInFile == QLatin1String("good")   ? m_signer.publicKeyBase64()
                           : keyInFile == QLatin1String("none") ? QByteArray()
                                                                : keyInFile.toLatin1();

    Download outcome;
    runDownload(manifest, TestSigner::settingsXml(key), &outcome);
    if (QTest::currentTestFailed())
        return;

    if (started) {
        QCOMPARE(outcome.started.size(), 1);
        QCOMPARE(outcome.startedContent, package);
        // The server's path contains encoded steps upward and a space. The started file must
        // nevertheless lie below the download folder and bear the layer's own name.
        QVERIFY(outcome.started.first().startsWith(m_downloads + QLatin1Char('/')));
        QCOMPARE(QFileInfo(outcome.started.first()).fileName(), startedFileName());
        QCOMPARE(outcome.outcomes, {Upgrade::DownloadOutcome::Started});
        // A package that was started stays on disk for the program that runs it, so the test
        // removes its folder. Only then can the final comparison expect an empty download folder.
        QVERIFY(QDir(QFileInfo(outcome.started.first()).path()).removeRecursively());
    } else {
        QVERIFY(outcome.started.isEmpty());
        // What the server got wrong ends the download; what the file got wrong is refused after it.
        const bool fetchFails = status != 200 || why.contains(QLatin1String("exceeds"));
        QCOMPARE(outcome.outcomes, {fetchFails ? Upgrade::DownloadOutcome::Failed : Upgrade::DownloadOutcome::Refused});
    }
    QCOMPARE(entriesOf(m_downloads), QStringList());
}

void tst_Upgrade::signatureCoversNameAndVersion_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("signedVersion");
    QTest::addColumn<QString>("signedApp");
    QTest::addColumn<bool>("bytesOnly"); // signed as packages once were: the file's bytes alone
    QTest::addColumn<bool>("started");

    QTest::newRow("signed as offered") << "3.1.3"
                                       << "3.1.3" << kApp << false << true;
    QTest::newRow("leading zeros sign as the same number") << "3.01.3"
                                                           << "3.1.3.0" << kApp << false << true;
    QTest::newRow("old package offered as 99.0.0.0") << "99.0.0.0"
                                                     << "3.1.2.0" << kApp << false << false;
    QTest::newRow("next version offered as one further") << "3.1.2.52"
                                                         << "3.1.2.51" << kApp << false << false;
    QTest::newRow("signed for another application") << "3.1.3"
                                                    << "3.1.3"
                                                    << "otherapp" << false << false;
    QTest::newRow("bytes alone signed, offered as 99.0.0.0") << "99.0.0.0"
                                                             << "" << kApp << true << false;
}

// The publisher's signature vouches for what the manifest claims, not only for the bytes.
void tst_Upgrade::signatureCoversNameAndVersion()
{
    QFETCH(QString, offered);
    QFETCH(QString, signedVersion);
    QFETCH(QString, signedApp);
    QFETCH(bool, bytesOnly);
    QFETCH(bool, started);
    if (!started)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("package signature does not verify")));

    const QByteArray package(3000, 's');
    m_server.setResponse(QStringLiteral("/signed.bin"), ok(package));
    QByteArray manifest = m_signer.manifest(kApp, offered, m_server.url(QStringLiteral("/signed.bin")), package,
                                            signedVersion, signedApp);
    // Replaces the signature by one over the package's bytes alone, made with the right key. It is
    // a genuine signature, just not over the message, and must not be accepted in its place.
    if (bytesOnly) {
        QJsonObject root = QJsonDocument::fromJson(manifest).object();
        QJsonObject packageObject = root.value(QStringLiteral("package")).toObject();
        packageObject.insert(QStringLiteral("ed25519"), QString::fromLatin1(m_signer.sign(package).toBase64()));
        root.insert(QStringLiteral("package"), packageObject);
        manifest = QJsonDocument(root).toJson(QJsonDocument::Compact);
    }
    Download outcome;
    runDownload(manifest, TestSigner::settingsXml(m_signer.publicKeyBase64()), &outcome);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(outcome.started.size(), started ? 1 : 0);
    // The size and hash are right in every row, so a refusal here can come only from the
    // signature.
    QCOMPARE(outcome.outcomes, {started ? Upgrade::DownloadOutcome::Started : Upgrade::DownloadOutcome::Refused});
    if (started)
        QVERIFY(QDir(QFileInfo(outcome.started.first()).path()).removeRecursively());
    QCOMPARE(entriesOf(m_downloads), QStringList());
}

// The signing commands of the README, run as a publisher would, give a signature the layer accepts.
void tst_Upgrade::signatureMadeWithTheOpensslCommandsVerifies()
{
    for (const char *tool : {"openssl", "sh", "sha256sum", "base64"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("no %1 command here").arg(QLatin1String(tool))));
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray package(4097, 'o');
    const QString packagePath = dir.filePath(QStringLiteral("package.bin"));
    QFile packageFile(packagePath);
    QVERIFY(packageFile.open(QIODevice::WriteOnly));
    QCOMPARE(packageFile.write(package), qint64(package.size()));
    packageFile.close();

    // Gives the script's trimmed output, or an empty array if it failed. This is why the first
    // command below ends with "echo ok": it has no output of its own that would show success.
    const auto shell = [&dir](const QString &script) {
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(QStringLiteral("sh"), {QStringLiteral("-c"), script});
        process.waitForFinished(30000);
        return process.exitCode() == 0 ? process.readAllStandardOutput().trimmed() : QByteArray();
    };
    QVERIFY(!shell(QStringLiteral("openssl genpkey -algorithm ed25519 -out update-key.pem && echo ok")).isEmpty());
    // The DER form of an Ed25519 public key ends with the 32 raw bytes, so cutting off everything
    // before them gives the form the settings file holds.
    const QByteArray publicKey =
        shell(QStringLiteral("openssl pkey -in update-key.pem -pubout -outform DER | tail -c 32 | base64"));
    // The message is written to a file first, because Ed25519 signs the whole input in one step.
    // Name, version, size and hash fill the four places of the format, each line ending in a
    // newline.
    const QByteArray signature = shell(QStringLiteral(
        "printf 'upgrade-package/1\\napp=%s\\nversion=%s\\nsize=%s\\nsha256=%s\\n' lumaset 3.1.3.0 "
        "\"$(wc -c < package.bin | tr -d ' ')\" \"$(sha256sum package.bin | cut -d' ' -f1)\" > message.txt && "
        "openssl pkeyutl -sign -inkey update-key.pem -rawin -in message.txt | base64 -w0"));
    QVERIFY(!publicKey.isEmpty());
    QVERIFY(!signature.isEmpty());

    // The manifest says 3.1.3 while the commands signed 3.1.3.0. Verification succeeds only if the
    // layer expands the number to four parts itself.
    const QJsonObject manifest{
        {QStringLiteral("format"), 1},
        {QStringLiteral("app"), kApp},
        {QStringLiteral("version"), QStringLiteral("3.1.3")},
        {QStringLiteral("package"),
         QJsonObject{{QStringLiteral("url"), QStringLiteral("https://u.example/package.bin")},
                     {QStringLiteral("size"), package.size()},
                     {QStringLiteral("sha256"),
                      QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex())},
                     {QStringLiteral("ed25519"), QString::fromLatin1(signature)}}}};
    QString why;
    const std::optional<upgrade::UpdateManifest> parsed =
        upgrade::UpdateManifest::parse(QJsonDocument(manifest).toJson(), kApp, &why);
    QVERIFY2(parsed, qPrintable(why));
    const QByteArray key = QByteArray::fromBase64(publicKey);
    // The name is given without a suffix, which QPluginLoader completes for the platform. The
    // module is loaded directly because this test calls the verifier without an Upgrade object.
    QPluginLoader loader(QDir(qEnvironmentVariable("CORVANE_BIN_DIR")).filePath(QStringLiteral("UpgradeNetwork")));
    auto *module = qobject_cast<upgrade::NetworkModule *>(loader.instance());
    QVERIFY2(module, qPrintable(loader.errorString()));
    QVERIFY2(PackageVerifier::verifySignature(kApp, *parsed, key, *module, &why), qPrintable(why));
    QVERIFY2(PackageVerifier::matchesManifest(
                 package.size(), QCryptographicHash::hash(package, QCryptographicHash::Sha256), *parsed, &why),
             qPrintable(why));
    // Same key, same signature, same package, only the version lowered to 3.1.2. This shows that
    // the success above depended on the version and was not a verifier that accepts everything.
    upgrade::UpdateManifest older = *parsed;
    older.version = *VersionNumber::parse(QStringLiteral("3.1.2"));
    QVERIFY(!PackageVerifier::verifySignature(kApp, older, key, *module, &why));
}

// An offer lasts only until the next check: after a check that failed, nothing is downloaded.
void tst_Upgrade::aFailedCheckForgetsTheOffer()
{
    const QByteArray package(1000, 'f');
    m_server.setResponse(QStringLiteral("/forget.bin"), ok(package));
    m_server.setResponse(
        QStringLiteral("/forget"),
        ok(m_signer.manifest(kApp, QStringLiteral("3.1.3"), m_server.url(QStringLiteral("/forget.bin")), package)));
    Upgrade upgrade;
    bool started = false;
    upgrade.setPackageStarter([&started](const QString &) { return started = true; });
    upgrade.setServerAddr(m_server.url(QStringLiteral("/forget")).toString().toStdString());
    std::string version;
    QVERIFY(upgrade.checkUpdate(version, appRecord()));

    // The server still offers 3.1.3, but the program now claims to run that very version. The
    // second check therefore ends without an offer although the answer itself is fine.
    upgrade::tagAppProperty newer = appRecord();
    newer.version = "3.1.3";
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("no newer version")));
    QVERIFY(!upgrade.checkUpdate(version, newer));
    const int requestsBefore = m_server.requests().size();
    QTest::ignoreMessage(QtWarningMsg, "download not started: no successful update check");
    upgrade.dowmloadPackage();
    QVERIFY(!started);
    // No further request: the offer of the first check is gone, so its package must not even be
    // asked for.
    QCOMPARE(m_server.requests().size(), requestsBefore);
}

// Three limits are told apart here: the longest silence, the base of the total deadline and the
// rate by which that deadline grows with the announced size. Rows that test one of them set the
// others wide enough not to interfere.
void tst_Upgrade::downloadDeadlines_data()
{
    QTest::addColumn<LoopbackHttpServer::Response>("served");
    QTest::addColumn<int>("stallMs");
    QTest::addColumn<int>("baseMs");
    QTest::addColumn<qint64>("bytesPerSecond");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("why"); // what the log says, a pattern; empty when started

    const qint64 normalRate = Upgrade::DefaultMinimumBytesPerSecond;
    const int normalBase = Upgrade::DefaultDownloadBaseMs;
    // The body is not sent, but downloadDeadlines() makes the manifest from it, so it still
    // decides the announced size.
    LoopbackHttpServer::Response silent = ok(QByteArray(100, 's'));
    silent.mode = LoopbackHttpServer::Mode::Silent;
    QTest::newRow("server that never answers: the stall ends it")
        << silent << 300 << normalBase << normalRate << int(Upgrade::DownloadOutcome::Failed)
        << QStringLiteral("download failed: no byte came for 300 ms");
    // A byte every 20 ms: far slower than any package, yet never a stall.
    LoopbackHttpServer::Response trickle = ok(QByteArray(40, 't'));
    trickle.mode = LoopbackHttpServer::Mode::Trickle;
    QTest::newRow("a byte every 20 ms is no stall")
        << trickle << 2000 << normalBase << normalRate << int(Upgrade::DownloadOutcome::Started) << QString();
    // The same 40 bytes take about 800 ms: over a deadline of 300 ms, under one that grows by 50 ms a byte.
    QTest::newRow("a trickle past its deadline")
        << trickle << 2000 << 300 << qint64(1000 * 1000 * 1000) << int(Upgrade::DownloadOutcome::Failed)
        << QStringLiteral("download failed: no complete answer within 300 ms");
    // At 20 bytes a second the 40 bytes add 2000 ms to the base of 300 ms. The trickle needs about
    // 800 ms and so ends well inside 2300 ms.
    QTest::newRow("the deadline grows with the announced size")
        << trickle << 2000 << 300 << qint64(20) << int(Upgrade::DownloadOutcome::Started) << QString();
    LoopbackHttpServer::Response endless500 = ok(QByteArray(1000, 'e'));
    endless500.status = 500;
    endless500.mode = LoopbackHttpServer::Mode::Endless;
    QTest::newRow("500 with an endless body")
        << endless500 << 2000 << normalBase << normalRate << int(Upgrade::DownloadOutcome::Failed)
        << QStringLiteral("download failed: HTTP status 500");
}

void tst_Upgrade::downloadDeadlines()
{
    QFETCH(LoopbackHttpServer::Response, served);
    QFETCH(int, stallMs);
    QFETCH(int, baseMs);
    QFETCH(qint64, bytesPerSecond);
    QFETCH(int, outcome);
    QFETCH(QString, why);
    if (!why.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(why)));

    m_server.setResponse(QStringLiteral("/timed.bin"), served);
    // The manifest announces what a good server would send.
    const QByteArray package = served.body;
    Download result;
    runDownload(m_signer.manifest(kApp, QStringLiteral("3.1.3"), m_server.url(QStringLiteral("/timed.bin")), package),
                TestSigner::settingsXml(m_signer.publicKeyBase64()), &result, [&](Upgrade &upgrade) {
                    upgrade.setStallTimeout(stallMs);
                    upgrade.setDownloadDeadline(baseMs, bytesPerSecond);
                });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(result.outcomes, {Upgrade::DownloadOutcome(outcome)});
    if (outcome == int(Upgrade::DownloadOutcome::Started))
        QVERIFY(QDir(QFileInfo(result.started.first()).path()).removeRecursively());
    QCOMPARE(entriesOf(m_downloads), QStringList());
}

void tst_Upgrade::hostileDownload_data()
{
    // Sets up the server and gives the manifest; the package is always asked for at /hostile.bin.
    using Setup = DownloadSetup;
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("rateWindowMs"); // 0: the layer's own
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("requested"); // the package was asked for
    QTest::addColumn<QString>("why"); // what the log says, a pattern; empty when started

    const QString path = QStringLiteral("/hostile.bin");
    const QByteArray package(4096, 'h');
    // The manifest announces 4096 bytes of 'h' whatever the response really holds, so the answer
    // is judged against a fixed and correctly signed claim.
    const auto serving = [path, package](const LoopbackHttpServer::Response &response) {
        return Setup(
            [path, package, response](LoopbackHttpServer &server, const TestSigner &signer, const TestSigner &) {
                server.setResponse(path, response);
                return manifestAnnouncing(signer, server.url(path), package.size(), sha256Of(package));
            });
    };
    const int failed = int(Upgrade::DownloadOutcome::Failed);
    const int refused = int(Upgrade::DownloadOutcome::Refused);
    const int started = int(Upgrade::DownloadOutcome::Started);
    LoopbackHttpServer::Response endless;
    endless.mode = LoopbackHttpServer::Mode::Endless;

    // Signed with the key that is not configured. The signature covers the announced size, so it
    // can be judged first, and a claim of 4 GiB must not lead to a single request.
    QTest::newRow("unsigned, announcing 4 GiB")
        << Setup([path, endless](LoopbackHttpServer &server, const TestSigner &, const TestSigner &other) {
               server.setResponse(path, endless);
               return manifestAnnouncing(other, server.url(path), qint64(4) << 30, QByteArray(32, 'x'));
           })
        << 0 << refused << false
        << QStringLiteral("package refused before its download: package signature does not verify");
    // The signature is good, so only the cap of 1 GiB stands in the way. One byte over it is
    // refused before the package is requested.
    QTest::newRow("signed, one byte over the cap")
        << Setup([path, endless](LoopbackHttpServer &server, const TestSigner &signer, const TestSigner &) {
               server.setResponse(path, endless);
               return manifestAnnouncing(signer, server.url(path), Upgrade::MaxPackageBytes + 1, QByteArray(32, 'x'));
           })
        << 0 << refused << false << QStringLiteral("more than the 1073741824 accepted");
    LoopbackHttpServer::Response missing;
    missing.status = 404;
    // The size at the cap passes, which the request shows; the 404 ends the download without a GiB
    // being sent. Free space is judged before the request, so the download folder needs more than
    // a GiB of room for this row.
    QTest::newRow("signed, at the cap") << Setup(
        [path, missing](LoopbackHttpServer &server, const TestSigner &signer, const TestSigner &) {
            server.setResponse(path, missing);
            return manifestAnnouncing(signer, server.url(path), Upgrade::MaxPackageBytes, QByteArray(32, 'x'));
        }) << 0 << failed << true << QStringLiteral("download failed: HTTP status 404");

    // 50 bytes a second against a floor of 1 KiB a second; then 3.2 KiB a second above it, judged over a window of
    // 1 s (the package takes about 1.3 s), so that a busy machine's pause of half a second does not read as a trickle.
    LoopbackHttpServer::Response trickle = ok(package);
    trickle.mode = LoopbackHttpServer::Mode::Trickle;
    QTest::newRow("trickle under the minimum rate")
        << serving(trickle) << 500 << failed << true << QStringLiteral("fewer than 1024 bytes a second came over");
    // 64 bytes every 20 ms make 3200 a second, and the 4096 bytes need 64 ticks, about 1.3 s. The
    // row above holds its own copy of the response, so the change does not reach it.
    trickle.trickleBytes = 64;
    QTest::newRow("trickle above the minimum rate") << serving(trickle) << 1000 << started << true << QString();

    const QByteArray ok200 = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
    QTest::newRow("endless status line") << serving(raw("HTTP/1.1 200 ", "a")) << 0 << failed << true
                                         << QStringLiteral("status line longer than 8192");
    QTest::newRow("endless header line") << serving(raw(ok200 + "X-Pad: ", "a")) << 0 << failed << true
                                         << QStringLiteral("header line longer than 8192");
    QTest::newRow("endless header block") << serving(raw(ok200, "X-Pad: a\r\n")) << 0 << failed << true
                                          << QStringLiteral("answer head longer than 16384 bytes");
    QTest::newRow("endless chunk-size line") << serving(raw(ok200 + "Transfer-Encoding: chunked\r\n\r\n1", "0")) << 0
                                             << failed << true << QStringLiteral("chunk-size line longer than 8192");
    // Hexadecimal 1001 is 4097, one byte more than the manifest announces. The limit for a package
    // is the announced size, not the general cap.
    QTest::newRow("chunk past the announced size")
        << serving(raw(ok200 + "Transfer-Encoding: chunked\r\n\r\n1001\r\n", "h")) << 0 << failed << true
        << QStringLiteral("body exceeds the limit of 4096 bytes");
    QTest::newRow("endless body without a length")
        << serving(endless) << 0 << failed << true << QStringLiteral("body exceeds the limit of 4096 bytes");
    // Sent as four chunks of 1000 bytes and one of 96. Started means that extensions and trailer
    // were stripped, since the content is compared with the original.
    QTest::newRow("chunked package") << serving(raw(chunked(package, 1000))) << 0 << started << true << QString();
    // The package is fetched from another path, hence no request for /hostile.bin in the expected
    // columns. The test compares the started file's name, which must not take over the ending from
    // the address.
    QTest::newRow("a name ending .desktop")
        << Setup([package](LoopbackHttpServer &server, const TestSigner &signer, const TestSigner &) {
               server.setResponse(QStringLiteral("/hostile.bin"), ok(package));
               server.setResponse(QStringLiteral("/Corvane.desktop"), ok(package));
               return manifestAnnouncing(signer, server.url(QStringLiteral("/Corvane.desktop")), package.size(),
                                         sha256Of(package));
           })
        << 0 << started << false << QString();
}

// Whatever the package's server sends, the download ends as it should, leaves nothing behind and holds no more
// than a bounded amount of memory.
void tst_Upgrade::hostileDownload()
{
    using Setup = DownloadSetup;
    QFETCH(Setup, setup);
    QFETCH(int, rateWindowMs);
    QFETCH(int, outcome);
    QFETCH(bool, requested);
    QFETCH(QString, why);
    constexpr qint64 kBoundKb = 64 * 1024;
    if (!why.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(why)));

    const QByteArray manifest = setup(m_server, m_signer, m_otherSigner);
    // Counts only the package's own path, because the log also holds the manifest requests and
    // those of earlier tests.
    const auto packageRequests = [this] {
        int count = 0;
        for (const QUrl &request : m_server.requests())
            count += request.path() == QLatin1String("/hostile.bin") ? 1 : 0;
        return count;
    };
    const int requestsBefore = packageRequests();
    // As in hostileServer(), the setup has run by now, so the server's stored responses are part
    // of the baseline and not of the growth.
    const bool measured = ProcessMemory::resetPeak();
    const qint64 idleKb = ProcessMemory::statusKb("VmRSS");

    Download result;
    runDownload(manifest, TestSigner::settingsXml(m_signer.publicKeyBase64()), &result, [&](Upgrade &upgrade) {
        upgrade.setStallTimeout(5000);
        // With 0 the layer keeps its own minimum rate; only the trickle rows set 1024 bytes a
        // second over a window short enough to be judged within the test.
        if (rateWindowMs > 0)
            upgrade.setMinimumAverageRate(1024, rateWindowMs);
    });
    // Read before the comparisons below allocate anything, so that the peak belongs to the
    // download as far as possible.
    const qint64 peakKb = ProcessMemory::statusKb("VmHWM");
    if (QTest::currentTestFailed())
        return;
    // The outcome comes first, the memory bound last, so a system that cannot measure memory still
    // tests everything else.
    QCOMPARE(result.outcomes, {Upgrade::DownloadOutcome(outcome)});
    QCOMPARE(packageRequests() > requestsBefore, requested);
    if (outcome == int(Upgrade::DownloadOutcome::Started)) {
        QCOMPARE(result.startedContent, QByteArray(4096, 'h'));
        QCOMPARE(QFileInfo(result.started.first()).fileName(), startedFileName());
        QVERIFY(QDir(QFileInfo(result.started.first()).path()).removeRecursively());
    } else {
        QVERIFY(result.started.isEmpty());
    }
    QCOMPARE(entriesOf(m_downloads), QStringList());
    if (!measured || idleKb < 0 || peakKb < 0) {
        qInfo("peak memory not measured: no writable /proc/self/clear_refs or no /proc/self/status here");
        return;
    }
    qInfo("peak memory above idle: %lld KiB", peakKb - idleKb);
    QVERIFY2(peakKb - idleKb < kBoundKb, qPrintable(QStringLiteral("peak %1 KiB above idle").arg(peakKb - idleKb)));
}

// The sizes are relative because the free space is known only inside the small file system. With R
// as the room left beside the margin, the rows announce R - 1 MiB, R + 1 MiB and R - 8 MiB.
void tst_Upgrade::freeSpace_data()
{
    QTest::addColumn<qint64>("beyondRoom"); // announced size minus what the folder has free beyond the margin
    QTest::addColumn<bool>("fillAtRequest"); // the disk fills when the package is asked for
    QTest::addColumn<bool>("requested");
    QTest::addColumn<QString>("why");

    const qint64 mib = 1024 * 1024;
    // The announced size fits, so the request is made and the 404 ends the download. The 404 thus
    // serves as proof that the space check let it through.
    QTest::newRow("fits beside the margin")
        << -mib << false << true << QStringLiteral("download failed: HTTP status 404");
    QTest::newRow("a MiB too large") << mib << false << false << QStringLiteral("bytes free, the package needs");
    QTest::newRow("the disk fills during the download")
        << -8 * mib << true << true << QStringLiteral("cannot write the download: No space left on device");
}

// The free space is judged before anything is fetched, and a disk that fills later ends the download with nothing
// left behind. Runs itself again inside a private mount of a small tmpfs (unshare), where it can.
void tst_Upgrade::freeSpace()
{
    QFETCH(qint64, beyondRoom);
    QFETCH(bool, fillAtRequest);
    QFETCH(bool, requested);
    QFETCH(QString, why);

    // Without the variable this is the parent run, which only starts the child and judges its
    // output. With it the code below runs as the real test.
    if (!qEnvironmentVariableIsSet(kSmallTmpVariable)) {
#ifndef Q_OS_LINUX
        QSKIP("needs a private mount of a small tmpfs (Linux)");
#else
        if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
            QSKIP("no unshare command here");
        const QString tag = QString::fromUtf8(QTest::currentDataTag());
        // One folder for each row, with the blanks in the row's name replaced, so that a row does
        // not mount over the folder of another.
        const QString small =
            m_temp.filePath(QStringLiteral("small-%1").arg(QString(tag).replace(QLatin1Char(' '), QLatin1Char('-'))));
        QVERIFY(QDir().mkpath(small));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kSmallTmpVariable), small);
        // The child's own temporary folder stays outside the small mount. Only the downloads go
        // there, so the free space does not depend on the child's other files.
        environment.insert(QStringLiteral("TMPDIR"), m_temp.path());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // unshare gives the shell a mount namespace in which it counts as root, so the mount is
        // private and ends with the child. "$1" is the folder to mount; after the shift the
        // remaining words are the test program and the single row to run. Code 77 marks a mount
        // that was refused.
        child.start(QStringLiteral("unshare"),
                    {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("mount -t tmpfs -o size=%1 tmpfs \"$1\" || exit 77; shift; exec \"$@\"")
                         .arg(kSmallTmpBytes),
                     QStringLiteral("sh"), small, QCoreApplication::applicationFilePath(),
                     QStringLiteral("freeSpace:%1").arg(tag)});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        if (child.exitCode() == 77 || output.contains("unshare failed") || output.contains("Operation not permitted"))
            QSKIP("no private mount of a small tmpfs here");
        QVERIFY2(child.exitCode() == 0, output.constData());
        // An exit code of 0 is not enough, since a row that was skipped in the child also ends
        // with 0. The PASS line shows that it really ran.
        QVERIFY2(output.contains("PASS   : tst_Upgrade::freeSpace("), output.constData());
        return;
#endif
    }

    const QStorageInfo storage(m_downloads);
    QVERIFY(storage.isValid());
    // Makes sure that the run is inside the small mount. On an ordinary disk the filling below
    // would go on until the whole disk was full.
    QVERIFY(storage.bytesTotal() <= kSmallTmpBytes);
    // For the second row this is the room beside the margin plus 1 MiB, so the package alone would
    // fit and only the margin makes it too large.
    const qint64 size = storage.bytesAvailable() - Upgrade::FreeSpaceMarginBytes + beyondRoom;
    QVERIFY(size > 0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(why)));

    // The package the server would send: its size in one byte value, announced and signed.
    const QByteArray package(static_cast<int>(size), 'f');
    LoopbackHttpServer::Response response;
    response.status = 404;
    if (fillAtRequest)
        response = ok(package);
    m_server.setResponse(QStringLiteral("/space.bin"), response);
    QMetaObject::Connection fill;
    if (fillAtRequest) {
        // The server emits the signal before it answers, and the slot runs directly in the same
        // thread. The space check has passed by then and no byte of the package has been sent.
        fill = connect(&m_server, &LoopbackHttpServer::signalRequestReceived, this, [this](const QUrl &target) {
            if (target.path() != QLatin1String("/space.bin"))
                return;
            // Everything but a MiB: the first MiB of the package is written, the next write fails.
            QFile file(m_downloads + QStringLiteral("/filler"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray block(1024 * 1024, 'z');
            while (QStorageInfo(m_downloads).bytesAvailable() > 2 * block.size())
                QVERIFY(file.write(block) == block.size());
        });
    }
    const auto packageRequests = [this] {
        const QList<QUrl> requests = m_server.requests();
        return std::count_if(requests.cbegin(), requests.cend(),
                             [](const QUrl &request) { return request.path() == QLatin1String("/space.bin"); });
    };
    const auto requestsBefore = packageRequests();
    Download result;
    runDownload(manifestAnnouncing(m_signer, m_server.url(QStringLiteral("/space.bin")), size, sha256Of(package)),
                TestSigner::settingsXml(m_signer.publicKeyBase64()), &result);
    // The connection belongs to the shared server and would otherwise fill the disk again in a
    // later row. The filler goes before the folder is compared, as it is not the layer's leftover.
    disconnect(fill);
    QFile::remove(m_downloads + QStringLiteral("/filler"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(result.outcomes, {Upgrade::DownloadOutcome::Failed});
    QCOMPARE(packageRequests() > requestsBefore, requested);
    QCOMPARE(entriesOf(m_downloads), QStringList());
}

void tst_Upgrade::anEndMidwayLeavesNothing_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("the Upgrade object destroyed") << "destroyed";
    QTest::newRow("the process ending through exit()") << "exit";
}

// However a download ends before it is done, the part that arrived goes with its temporary folder.
void tst_Upgrade::anEndMidwayLeavesNothing()
{
    QFETCH(QString, end);
    // In the child the variable is set and the first branch is skipped, so the child goes through
    // the actual download and leaves it halfway.
    const bool inChild = qEnvironmentVariableIsSet(kExitMidwayVariable);
    if (end == QLatin1String("exit") && !inChild) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child downloads where this run looks; its own files stay beside.
        environment.insert(QLatin1String(kExitMidwayVariable), m_downloads);
        environment.insert(QStringLiteral("TMPDIR"), m_temp.path());
        environment.insert(QStringLiteral("TMP"), QDir::toNativeSeparators(m_temp.path()));
        // exit() leaves the objects of a running program behind by design; a leak check would only list them.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("anEndMidwayLeavesNothing:%1").arg(QString::fromUtf8(QTest::currentDataTag()))});
        QVERIFY(child.waitForFinished(60000));
        // Both a normal end and the agreed code are required. A crash or a test that failed
        // earlier in the child would leave the folder empty too and must not pass for a clean
        // exit.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == kExitMidwayCode,
                 child.readAll().constData());
        // The parent looks after the child has gone, because the removal has to happen during
        // exit() itself and cannot be observed from within.
        QCOMPARE(entriesOf(m_downloads), QStringList());
        return;
    }

    // 64 KiB over about five seconds.
    const QByteArray package(64 * 1024, 'm');
    LoopbackHttpServer::Response slow = ok(package);
    slow.mode = LoopbackHttpServer::Mode::Trickle;
    slow.trickleBytes = 256;
    m_server.setResponse(QStringLiteral("/midway.bin"), slow);
    m_server.setResponse(
        QStringLiteral("/midway-manifest"),
        ok(m_signer.manifest(kApp, QStringLiteral("3.1.3"), m_server.url(QStringLiteral("/midway.bin")), package)));
    writeSettings(TestSigner::settingsXml(m_signer.publicKeyBase64()));

    // Held by pointer so that the test can choose the moment of destruction, in the middle of the
    // download.
    auto upgrade = std::make_unique<Upgrade>();
    upgrade->setSettingsFile(m_temp.filePath(QStringLiteral("Upgrade.xml")));
    bool told = false;
    upgrade->setUserNotifier([&told](Upgrade::DownloadOutcome, const QString &) { told = true; });
    upgrade->setServerAddr(m_server.url(QStringLiteral("/midway-manifest")).toString().toStdString());
    std::string version;
    QVERIFY(upgrade->checkUpdate(version, appRecord()));
    upgrade->dowmloadPackage();
    // Part of the package is on disk.
    QTRY_VERIFY(QDirIterator(m_downloads, {QStringLiteral("upgrade-package.bin"), QStringLiteral("*.exe")}, QDir::Files,
                             QDirIterator::Subdirectories)
                    .hasNext());
    // Confirms that the download sits in a folder of its own, so an empty listing at the end means
    // that this folder was removed as well as the file.
    QTRY_VERIFY(QFileInfo(QDirIterator(m_downloads, QDir::Dirs | QDir::NoDotAndDotDot).next()).isDir());
    if (inChild)
        std::exit(kExitMidwayCode); // what Qt does when the display connection is lost
    upgrade.reset();
    // Destroying the object is not an end to report: the notifier captures a local variable here,
    // and in a program its target may already be gone.
    QVERIFY(!told);
    QCOMPARE(entriesOf(m_downloads), QStringList());
}

void tst_Upgrade::downloadDoesNotBlockAndTellsItsEnd_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("outcome");
    // The text is compared whole, so a change in the wording or in a translation has to be
    // repeated here.
    QTest::newRow("English") << QStringLiteral("en")
                             << QStringLiteral("The download was cancelled. Nothing was installed. Start the download "
                                               "again to install the update.");
    // Chinese joins its sentences without a space.
    QTest::newRow("Chinese") << QStringLiteral("zh")
                             << QStringLiteral("下载已取消。未安装任何内容。如需安装更新，请重新开始下载。");
}

// dowmloadPackage() returns at once; the window it shows is not modal; its Cancel ends the download and the
// window then says so, in the program's language.
void tst_Upgrade::downloadDoesNotBlockAndTellsItsEnd()
{
    QFETCH(QString, language);
    QFETCH(QString, outcome);
    QTranslator translator;
    QVERIFY2(translator.load(QStringLiteral("LumasetTool_") + language,
                             qEnvironmentVariable("CORVANE_BIN_DIR") + QStringLiteral("/translations")),
             "the host's .qm files are built into bin/translations");
    // Installed before the download opens its window, so that the texts are looked up in the
    // chosen language. The guard removes it again before the translator goes out of scope.
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const auto uninstall = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });

    const QByteArray package(4096, 'x');
    LoopbackHttpServer::Response slow = ok(package);
    // One byte every 20 ms makes about 82 seconds for 4096 bytes, so the download is certain to be
    // running still when Cancel is pressed.
    slow.mode = LoopbackHttpServer::Mode::Trickle;
    m_server.setResponse(QStringLiteral("/slow.bin"), slow);
    m_server.setResponse(
        QStringLiteral("/slow-manifest"),
        ok(m_signer.manifest(kApp, QStringLiteral("3.1.3"), m_server.url(QStringLiteral("/slow.bin")), package)));
    writeSettings(TestSigner::settingsXml(m_signer.publicKeyBase64()));

    Upgrade upgrade;
    upgrade.setSettingsFile(m_temp.filePath(QStringLiteral("Upgrade.xml")));
    bool started = false;
    upgrade.setPackageStarter([&started](const QString &) { return started = true; });
    upgrade.setServerAddr(m_server.url(QStringLiteral("/slow-manifest")).toString().toStdString());
    std::string version;
    QVERIFY(upgrade.checkUpdate(version, appRecord()));

    upgrade.dowmloadPackage();
    QVERIFY(upgrade.isDownloading());
    upgrade::DownloadWindow *window = nullptr;
    // The layer does not hand out its window, so it is searched for among the top-level widgets of
    // the application.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *candidate = qobject_cast<upgrade::DownloadWindow *>(widget))
            window = candidate;
    }
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(!window->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    auto *bar = window->findChild<QProgressBar *>(QLatin1String(upgrade::DownloadWindow::ProgressName));
    // Waits until a first byte has been counted, so that the cancel below meets a transfer under
    // way and not one that is still connecting.
    QTRY_VERIFY(bar->value() > 0);

    // A second request while it runs starts nothing new.
    const int requestsBefore = m_server.requests().size();
    QTest::ignoreMessage(QtWarningMsg, "download not started: another download is still running");
    upgrade.dowmloadPackage();
    // The second call must have no effect on the first download: no further request goes out, and
    // the test goes on with the same window.
    QCOMPARE(m_server.requests().size(), requestsBefore);

    QTest::ignoreMessage(QtWarningMsg, "download failed: cancelled");
    QTest::mouseClick(window->getCancelButtom(), Qt::LeftButton);
    // The end is awaited through the event loop. After it the package must not have been started
    // and the part that arrived must be gone.
    QTRY_VERIFY(!upgrade.isDownloading());
    QVERIFY(!started);
    QCOMPARE(entriesOf(m_downloads), QStringList());
    QVERIFY(window->isVisible());
    // The window stays open after the cancel and now shows the outcome: Cancel gives way to the
    // confirm button, which then closes it.
    QVERIFY(window->isShowingOutcome());
    QVERIFY(window->getConfirmButtom()->isVisible());
    QVERIFY(!window->getCancelButtom()->isVisible());
    QCOMPARE(window->findChild<QLabel *>(QLatin1String(upgrade::DownloadWindow::TextName))->text(), outcome);
    QTest::mouseClick(window->getConfirmButtom(), Qt::LeftButton);
    QVERIFY(!window->isVisible());
}

void tst_Upgrade::downloadWithoutACheckDoesNothing()
{
    Upgrade upgrade;
    bool started = false;
    upgrade.setPackageStarter([&started](const QString &) { return started = true; });
    // A fresh object has no offer, so the call must return with a warning and without a request.
    // The count is relative because earlier tests used the same server.
    const int requestsBefore = m_server.requests().size();
    QTest::ignoreMessage(QtWarningMsg, "download not started: no successful update check");
    upgrade.dowmloadPackage();
    QVERIFY(!started);
    QCOMPARE(m_server.requests().size(), requestsBefore);
}

void tst_Upgrade::publicKeyLookup_data()
{
    const QByteArray key = m_signer.publicKeyBase64();
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("found");

    QTest::newRow("key under the root") << TestSigner::settingsXml(key) << true;
    // The first Value comes after another element, which has to be passed over. The later values
    // "AAAA" decode to three bytes, so picking one of them would not give a key and the row would
    // fail.
    QTest::newRow("first key and first value count")
        << QByteArray("<Upgrade><UpdatePublicKey><Other>x</Other><Value>" + key
                      + "</Value><Value>AAAA</Value>"
                        "</UpdatePublicKey><UpdatePublicKey><Value>AAAA</Value></UpdatePublicKey></Upgrade>")
        << true;
    QTest::newRow("key nested deeper is not the setting")
        << QByteArray("<Upgrade><Other><UpdatePublicKey><Value>" + key + "</Value></UpdatePublicKey></Other></Upgrade>")
        << false;
    // The key itself is complete and readable, but two elements are never closed. The document has
    // to be read to its end before its key is used.
    QTest::newRow("not well-formed") << QByteArray("<Upgrade><UpdatePublicKey><Value>" + key + "</Value>") << false;
    // Deep enough to overflow the stack of a recursive parser.
    QTest::newRow("nested 100,000 levels")
        << QByteArray("<Upgrade><UpdatePublicKey><Value>" + key + "</Value></UpdatePublicKey>"
                      + QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000) + "</Upgrade>")
        << true;
}

void tst_Upgrade::publicKeyLookup()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, found);
    const QString path = m_temp.filePath(QStringLiteral("key-lookup.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), qint64(content.size()));
    file.close();

    QString why;
    const QByteArray key = PackageVerifier::readPublicKey(path, &why);
    // The result is either a key of full size or empty, with nothing in between. When it is empty
    // the reason must have been filled in.
    QCOMPARE(key.size(), found ? PackageVerifier::PublicKeySize : 0);
    if (found)
        QCOMPARE(key.toBase64(), m_signer.publicKeyBase64());
    else
        QVERIFY(!why.isEmpty());
}

// As widgets are in use, this macro creates a QApplication, which the download window needs. The
// moc output is included below because the class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_MAIN(tst_Upgrade)
#include "tst_upgrade.moc"
