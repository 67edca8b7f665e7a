// What the update layer loads when it first needs the network or a signature check, so that a program that
// never checks does not load Qt Network and OpenSSL at start-up.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtPlugin>

#include <functional>
#include <memory>

class QIODevice;
class QUrl;

namespace upgrade {

// One GET of a package; once started it ends once, through the `finished` callback it was made with (possibly
// before start() returns).
class PackageTransfer
{
public:
    virtual ~PackageTransfer() = default;
    virtual void start() = 0;
    // Ends the transfer as failed with the reason "cancelled"; finished comes at once.
    virtual void cancel() = 0;
    virtual bool isFinished() const = 0;
    virtual bool succeeded() const = 0;
    virtual bool wasCancelled() const = 0;
    virtual bool stalled() const = 0;
    virtual bool timedOut() const = 0;
    // Fewer bytes came than the minimum average rate asks for.
    virtual bool tooSlow() const = 0;
    virtual QString errorString() const = 0;
    // The body's bytes written to the sink.
    virtual qint64 bytesReceived() const = 0;
    // The SHA-256 of those bytes, computed as they arrived; 32 bytes once the transfer has succeeded.
    virtual QByteArray bodySha256() const = 0;
};

// What ends a package transfer early. Any value of 0 is no such rule.
struct TransferRules
{
    qint64 maxBytes = 0; // the body stops at the first byte past this
    int stallTimeoutMs = 0; // no byte for this long
    int deadlineMs = 0; // the whole transfer
    qint64 minimumBytesPerSecond = 0; // on average over any rateWindowMs
    int rateWindowMs = 0;
};

class NetworkModule
{
public:
    // The module's file in the program's folder: this name with the platform's suffix (".dll", ".so").
    static constexpr char FileBaseName[] = "UpgradeNetwork";

    struct FetchResult
    {
        bool ok = false;
        QByteArray body;
        QString error;
    };

    virtual ~NetworkModule() = default;

    // One GET of at most `maxBytes` within `deadlineMs`, on a thread of its own; the calling thread waits in a
    // local loop that leaves user input queued.
    virtual FetchResult fetch(const QUrl &url, qint64 maxBytes, int deadlineMs) = 0;

    // A GET into `sink` under `rules`, run by the calling thread's event loop; the body is hashed as it arrives.
    virtual std::unique_ptr<PackageTransfer> createTransfer(const QUrl &url, const TransferRules &rules,
                                                            QIODevice *sink,
                                                            std::function<void(qint64 received)> progress,
                                                            std::function<void()> finished) = 0;

    // True when `signature` is the Ed25519 signature of `message` under the 32-byte `publicKey`.
    virtual bool verifyEd25519(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature,
                               QString *why) = 0;
};

} // namespace upgrade

#define UpgradeNetworkModule_iid "upgrade.NetworkModule/2"
Q_DECLARE_INTERFACE(upgrade::NetworkModule, UpgradeNetworkModule_iid)
