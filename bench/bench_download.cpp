// The update layer's package download with its verification (Upgrade::dowmloadPackage: the HTTP client, the
// SHA-256 as the bytes arrive, the file written, the size and digest checked) against `curl -o FILE URL` followed
// by `sha256sum FILE`, both from the same loopback server into the same folder; and the process's peak memory
// during the download.
#include "BenchStats.h"
#include "ProcessMemory.h"
#include "TestSigner.h"

#include <upgrade/Upgrade.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>
#include <fcntl.h>

#ifndef CORVANE_BIN_DIR
#error "CORVANE_BIN_DIR must name the folder of the network module"
#endif

namespace {

// One buffered stream for the whole program. BenchStats::printRow() uses a stream of its own on
// the same stdout, so this one is flushed before rows are printed.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// A minimal loopback server on its own thread: one request per connection, the manifest from memory, the package
// with sendfile(), so that the server costs as little as a server can and both clients see the same one.
class SendfileServer final
{
public:
    SendfileServer(const QString &packagePath, qint64 packageSize)
        : m_packagePath(QFile::encodeName(packagePath))
        , m_packageSize(packageSize)
    { }
    ~SendfileServer()
    {
        // The order matters. The flag is set first, then shutdown() makes a blocked accept() fail,
        // so that the loop sees the flag and ends. The listener is closed only after the join, so
        // its descriptor number cannot be reused while the thread still works with it.
        m_stop = true;
        if (m_listener >= 0)
            ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }

    bool start()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port is left at 0, so the kernel picks a free one, and getsockname() reads back
        // which one it was.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // On failure no thread has been started, and the destructor closes the socket if there is
        // one.
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listener, 8) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return false;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
        return true;
    }
    quint16 port() const { return m_port; }
    // Called after start(), because the manifest contains the port, but before the first request
    // for it, because the server thread reads it without a lock.
    void setManifest(const QByteArray &manifest) { m_manifest = manifest; }

private:
    void serve()
    {
        while (!m_stop) {
            // Clients are served one after the other; further connections wait in the listen
            // queue.
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                continue;
            QByteArray request;
            char buffer[4096];
            // A request may arrive in pieces, so reading goes on to the blank line that ends its
            // headers, or until the client closes.
            while (!request.contains("\r\n\r\n")) {
                const ssize_t got = ::read(client, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                request.append(buffer, static_cast<int>(got));
            }
            // The second word of "GET /manifest HTTP/1.1" is the target. Any other target is
            // answered with the package.
            const QByteArray target = request.split(' ').value(1);
            if (target.startsWith("/manifest")) {
                const QByteArray answer = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: "
                                          + QByteArray::number(m_manifest.size()) + "\r\n\r\n" + m_manifest;
                writeAll(client, answer);
            } else {
                const QByteArray head = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: "
                                        + QByteArray::number(m_packageSize) + "\r\n\r\n";
                writeAll(client, head);
                const int file = ::open(m_packagePath.constData(), O_RDONLY);
                off_t offset = 0;
                // sendfile() moves offset forward itself and may send less than asked, so the loop
                // repeats with the rest. Zero or an error ends it, for instance when the client
                // has gone.
                while (file >= 0 && offset < m_packageSize) {
                    if (::sendfile(client, file, &offset, static_cast<size_t>(m_packageSize - offset)) <= 0)
                        break;
                }
                if (file >= 0)
                    ::close(file);
            }
            ::shutdown(client, SHUT_WR);
            ::close(client);
        }
    }
    static void writeAll(int fd, const QByteArray &data)
    {
        qint64 done = 0;
        // write() may also take only part of the data; done tells where to go on.
        while (done < data.size()) {
            const ssize_t wrote = ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
            if (wrote <= 0)
                return;
            done += wrote;
        }
    }

    QByteArray m_packagePath;
    qint64 m_packageSize;
    QByteArray m_manifest;
    int m_listener = -1;
    quint16 m_port = 0;
    // Atomic, as the destroying thread sets it while the server thread reads it.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

bool writePackage(const QString &path, qint64 size, QByteArray *sha256)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray block(1 << 20, '\0');
    // A xorshift generator with a fixed start, so each run of the benchmark gets the same package.
    // The start must not be zero, or every word would be zero. The state carries on from block to
    // block, so the blocks differ from one another.
    quint64 state = 0x9e3779b97f4a7c15ull;
    for (qint64 written = 0; written < size; written += block.size()) {
        // Bytes that do not compress, made fast.
        auto *words = reinterpret_cast<quint64 *>(block.data());
        // Fills the 1 MiB block as 131072 words of 8 bytes.
        for (int i = 0; i < block.size() / 8; ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            words[i] = state;
        }
        // The last part is cut to what is left: 2.5 MiB would be written as 1, 1 and 0.5 MiB. The
        // hash is fed the same parts as the file, so the package need not be read again for its
        // digest.
        const QByteArray part = block.left(static_cast<int>(qMin<qint64>(block.size(), size - written)));
        hash.addData(part);
        if (file.write(part) != part.size())
            return false;
    }
    *sha256 = hash.result();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Downloads and verifies a package over loopback with the update layer, against curl -o and sha256sum."));
    parser.addHelpOption();
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("Package size in MiB (256)."),
                                        QStringLiteral("mib"), QStringLiteral("256"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("Alternating rounds (7)."),
                                          QStringLiteral("n"), QStringLiteral("7"));
    parser.addOption(sizeOption);
    parser.addOption(roundsOption);
    parser.process(app);
    // From MiB to bytes: 256 becomes 268435456.
    const qint64 size = parser.value(sizeOption).toLongLong() << 20;
    // Text that is not a number parses as 0 and so gives one round.
    const int rounds = qMax(1, parser.value(roundsOption).toInt());
    // A missing tool returns 2, which tells it apart from a failed run, which returns 1.
    for (const char *tool : {"curl", "sha256sum"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            out() << "# bench_download: no " << tool << " here\n";
            return 2;
        }
    }

    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    // The layer downloads into QDir::tempPath(): the same folder the reference writes to.
    const QString downloads = folder.filePath(QStringLiteral("downloads"));
    QDir().mkpath(downloads);
    // On Unix QDir::tempPath() follows TMPDIR, so this has to come before the first download.
    qputenv("TMPDIR", QFile::encodeName(downloads));

    const QString packagePath = folder.filePath(QStringLiteral("package.bin"));
    QByteArray sha256;
    if (!writePackage(packagePath, size, &sha256)) {
        out() << "# bench_download: cannot write the package\n";
        return 1;
    }
    TestSigner signer;
    SendfileServer server(packagePath, size);
    if (!signer.isValid() || !server.start())
        return 1;
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    // The signature covers this text and not the JSON below, so both are built from the same app,
    // version, size and digest. A change to one of these values has to be made in both places.
    const QByteArray message = "upgrade-package/1\napp=lumaset\nversion=3.1.3.0\nsize=" + QByteArray::number(size)
                               + "\nsha256=" + sha256.toHex() + '\n';
    server.setManifest("{\"format\":1,\"app\":\"lumaset\",\"version\":\"3.1.3.0\",\"package\":{\"url\":\""
                       + base.toLatin1() + "/package.bin\",\"size\":" + QByteArray::number(size) + ",\"sha256\":\""
                       + sha256.toHex() + "\",\"ed25519\":\"" + signer.sign(message).toBase64() + "\"}}");
    const QString settings = folder.filePath(QStringLiteral("Upgrade.xml"));
    QFile settingsFile(settings);
    if (!settingsFile.open(QIODevice::WriteOnly)
        || settingsFile.write(TestSigner::settingsXml(signer.publicKeyBase64())) < 0)
        return 1;
    // Closing writes out the buffered data before the layer reads the file.
    settingsFile.close();
    upgrade::Upgrade::setModuleFolder(QStringLiteral(CORVANE_BIN_DIR));

    upgrade::tagAppProperty record;
    record.appName = "lumaset";
    record.version = "3.1.2.50";
    // One download through the layer: from dowmloadPackage() to the verified package handed to the starter.
    // The longest the event loop went without serving a 2 ms timer during a download: what a click would wait.
    const auto layerRun = [&](qint64 *peakAboveIdleKb, double *longestGapMs) -> double {
        // Each run gets its own object, and its setup and checkUpdate() happen before the clock
        // starts.
        upgrade::Upgrade upgrade;
        upgrade.setSettingsFile(settings);
        upgrade.setServerAddr(QString(base + QStringLiteral("/manifest")).toStdString());
        QString started;
        // The starter only notes the path and reports success, so the package is never executed.
        upgrade.setPackageStarter([&started](const QString &path) {
            started = path;
            return true;
        });
        bool ended = false;
        upgrade::Upgrade::DownloadOutcome outcome{};
        // The notifier ends the waiting loop below; the outcome is stored before the flag.
        upgrade.setUserNotifier([&](upgrade::Upgrade::DownloadOutcome end, const QString &) {
            outcome = end;
            ended = true;
        });
        std::string version;
        if (!upgrade.checkUpdate(version, record))
            return -1;
        // The idle figure is read after checkUpdate(), so memory that this call leaves in use is
        // not charged to the download. If the peak could not be reset, the round reports -1
        // instead of a figure.
        const bool measured = ProcessMemory::resetPeak();
        const qint64 idle = ProcessMemory::statusKb("VmRSS");
        QElapsedTimer timer;
        QElapsedTimer sinceTick;
        double longest = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            // The gap is the whole time between two ticks, the interval included: an undisturbed
            // loop shows about 2 ms, and a stall of 30 ms shows as about 30.
            longest = qMax(longest, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
        });
        timer.start();
        // Started together with the download, so that time spent inside dowmloadPackage() itself
        // counts towards the first gap.
        sinceTick.start();
        ticker.start(2);
        upgrade.dowmloadPackage();
        // Sleeps until events arrive instead of spinning, and looks at the flag after each batch.
        while (!ended)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double elapsed = timer.nsecsElapsed() / 1e9;
        ticker.stop();
        *longestGapMs = longest;
        *peakAboveIdleKb = measured ? ProcessMemory::statusKb("VmHWM") - idle : -1;
        // A time counts only if the download ended as Started and a path was really handed over.
        if (outcome != upgrade::Upgrade::DownloadOutcome::Started || started.isEmpty())
            return -1;
        // Removes the folder of the package after the clock was read, so that packages do not pile
        // up over the rounds.
        QDir(QFileInfo(started).path()).removeRecursively();
        return elapsed;
    };
    const auto referenceRun = [&]() -> double {
        const QString target = QDir(downloads).filePath(QStringLiteral("curl-package.bin"));
        // The clock runs over both programs, so their start-up is part of the reference time.
        QElapsedTimer timer;
        timer.start();
        QProcess curl;
        curl.start(QStringLiteral("curl"),
                   {QStringLiteral("-s"), QStringLiteral("-o"), target, base + QStringLiteral("/package.bin")});
        if (!curl.waitForFinished(600000) || curl.exitCode() != 0)
            return -1;
        QProcess sum;
        sum.start(QStringLiteral("sha256sum"), {target});
        // sha256sum prints the digest first and the file name after it, so comparing the start of
        // the output is enough.
        if (!sum.waitForFinished(600000) || sum.exitCode() != 0
            || !sum.readAllStandardOutput().startsWith(sha256.toHex()))
            return -1;
        const double elapsed = timer.nsecsElapsed() / 1e9;
        QFile::remove(target);
        return elapsed;
    };

    QVector<double> layer, reference, ratios, gaps;
    qint64 peakKb = 0;
    // Counts from 0 to rounds inclusive: 7 rounds make 8 pairs of runs, of which the first is
    // dropped.
    for (int round = 0; round <= rounds; ++round) {
        qint64 roundPeak = -1;
        double gap = 0;
        double a = 0, b = 0;
        // The order changes every round, so that neither side always gains from what the other
        // left in the caches.
        if (round % 2 == 0) {
            a = layerRun(&roundPeak, &gap);
            b = referenceRun();
        } else {
            b = referenceRun();
            a = layerRun(&roundPeak, &gap);
        }
        // One failed run ends the benchmark, as a median over the remaining rounds would hide it.
        if (a < 0 || b < 0) {
            out() << "# bench_download: a run failed (layer " << a << ", reference " << b << ")\n";
            return 1;
        }
        if (round == 0)
            continue; // warm-up: page cache, module load
        layer << a;
        reference << b;
        // Each ratio compares two runs made back to back, so a slow spell of the machine tends to
        // hit both sides.
        ratios << a / b;
        peakKb = qMax(peakKb, roundPeak);
        gaps << gap;
        out() << "# round " << round << ": layer " << BenchStats::seconds(a) << ", curl + sha256sum "
              << BenchStats::seconds(b) << ", peak " << roundPeak << " KiB above idle, longest event-loop gap "
              << BenchStats::milliseconds(gap) << "\n";
        out().flush();
    }
    out().flush();
    // The median of the ratios can differ from the ratio of the two medians in the row. Layer
    // times 1.0, 2.0, 1.5 against 1.25, 2.0, 1.0 give ratios 0.8, 1.0, 1.5 and so 1.0, while the
    // medians give 1.5 / 1.25 = 1.2.
    const double ratio = BenchStats::median(ratios);
    const QString name = QStringLiteral("download + verify %1 MiB (layer / curl -o + sha256sum)").arg(size >> 20);
    BenchStats::printRow(name, BenchStats::seconds(BenchStats::median(layer)),
                         BenchStats::seconds(BenchStats::median(reference)), ratio, QStringLiteral("<= 1.00"),
                         ratio <= 1.0 ? QStringLiteral("yes") : QStringLiteral("no"));
    // This row has no reference, and the NaN makes its ratio appear as "-". The peak is kept in
    // KiB and shown in MiB.
    BenchStats::printRow(QStringLiteral("download %1 MiB, peak memory above idle").arg(size >> 20),
                         QStringLiteral("%1 MiB").arg(peakKb / 1024.0, 0, 'f', 1), QStringLiteral("-"), qQNaN(),
                         QStringLiteral("< 64 MiB"),
                         peakKb >= 0 && peakKb < 64 * 1024 ? QStringLiteral("yes") : QStringLiteral("no"));
    // The worst round decides here and not the median, since a single stall is what a user would
    // notice.
    const double longestGap = BenchStats::maximum(gaps);
    BenchStats::printRow(QStringLiteral("download %1 MiB, longest event-loop gap (2 ms timer)").arg(size >> 20),
                         BenchStats::milliseconds(longestGap), QStringLiteral("-"), qQNaN(), QStringLiteral("<= 16 ms"),
                         longestGap <= 16.0 ? QStringLiteral("yes") : QStringLiteral("no"));
    return 0;
}
