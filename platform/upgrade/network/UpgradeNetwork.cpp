/*
 * Runs HTTP GETs through HttpFetch and checks Ed25519 signatures through OpenSSL. fetch() blocks
 * its caller while a worker thread runs the transfer on an event loop of its own, then hands back
 * the body held in memory. createTransfer() instead prepares a transfer that runs on the calling
 * thread's event loop, writes to the caller's sink and reports through two callbacks. It comes
 * back configured but not started, so the caller has to call start().
 */
#include "UpgradeNetwork.h"

#include "HttpFetch.h"

#include <QEventLoop>
#include <QThread>

#include <openssl/evp.h>

namespace upgrade {

namespace {

// Frees the OpenSSL object on every return path of verifyEd25519(), early refusals included.
struct PkeyDeleter
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct MdCtxDeleter
{
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};

// Adapts HttpFetch to the PackageTransfer interface. The fetch is a plain member, so it ends with
// the transfer; it is public so that createTransfer() can set its limits and connect its signals.
class HttpTransfer final : public PackageTransfer
{
public:
    HttpTransfer(const QUrl &url, qint64 maxBytes, QIODevice *sink)
        : m_fetch(url, maxBytes, sink)
    { }

    void start() override { m_fetch.start(); }
    void cancel() override { m_fetch.cancel(); }
    bool isFinished() const override { return m_fetch.isFinished(); }
    bool succeeded() const override { return m_fetch.succeeded(); }
    bool wasCancelled() const override { return m_fetch.wasCancelled(); }
    bool stalled() const override { return m_fetch.stalled(); }
    bool timedOut() const override { return m_fetch.timedOut(); }
    bool tooSlow() const override { return m_fetch.tooSlow(); }
    QString errorString() const override { return m_fetch.errorString(); }
    qint64 bytesReceived() const override { return m_fetch.bytesReceived(); }
    QByteArray bodySha256() const override { return m_fetch.bodySha256(); }

    HttpFetch m_fetch;
};

} // namespace

NetworkModule::FetchResult UpgradeNetwork::fetch(const QUrl &url, qint64 maxBytes, int deadlineMs)
{
    // A thread of its own, so that a slow server cannot stall the caller's
    // event processing.
    FetchResult result;
    std::unique_ptr<QThread> worker(QThread::create([&result, url, maxBytes, deadlineMs] {
        // Created inside the worker because its socket and timers belong to the thread that builds
        // them.
        HttpFetch fetch(url, maxBytes);
        fetch.setDeadline(deadlineMs);
        QEventLoop loop;
        QObject::connect(&fetch, &HttpFetch::signalFinished, &loop, &QEventLoop::quit);
        fetch.start();
        // A fetch may already have ended inside start(). Its quit() then came before the loop ran
        // and had no effect, so exec() would wait forever.
        if (!fetch.isFinished())
            loop.exec();
        result.ok = fetch.succeeded();
        result.body = fetch.body();
        result.error = fetch.errorString();
    }));
    // Connected before the worker starts, so its end cannot be missed: a quit() queued before
    // exec() is delivered once the loop runs.
    QEventLoop wait;
    QObject::connect(worker.get(), &QThread::finished, &wait, &QEventLoop::quit);
    worker->start();
    // Clicks and keys are held back, but timers, repaints and other events still run, so the
    // caller's code can be re-entered here.
    if (!worker->isFinished())
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    // finished() is emitted shortly before the thread is really gone. Waiting makes it legal to
    // destroy the QThread and to read the result the worker wrote by reference.
    worker->wait();
    return result;
}

std::unique_ptr<PackageTransfer> UpgradeNetwork::createTransfer(const QUrl &url, const TransferRules &rules,
                                                                QIODevice *sink,
                                                                std::function<void(qint64 received)> progress,
                                                                std::function<void()> finished)
{
    auto transfer = std::make_unique<HttpTransfer>(url, rules.maxBytes, sink);
    HttpFetch &fetch = transfer->m_fetch;
    fetch.setStallTimeout(rules.stallTimeoutMs);
    fetch.setDeadline(rules.deadlineMs);
    fetch.setMinimumRate(rules.minimumBytesPerSecond, rules.rateWindowMs);
    // PackageDownload compares this hash with the manifest's; without it bodySha256() stays empty.
    fetch.setHashBody(true);
    // The fetch is also the context object, so the connection goes with it. An empty std::function
    // would throw when called, hence the test.
    QObject::connect(&fetch, &HttpFetch::signalProgress, &fetch, [progress](qint64 received) {
        if (progress)
            progress(received);
    });
    QObject::connect(&fetch, &HttpFetch::signalFinished, &fetch, [finished] {
        if (finished)
            finished();
    });
    return transfer;
}

bool UpgradeNetwork::verifyEd25519(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature,
                                   QString *why)
{
    auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    const std::unique_ptr<EVP_PKEY, PkeyDeleter> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(publicKey.constData()),
        static_cast<size_t>(publicKey.size())));
    const std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
    // The digest argument stays null because Ed25519 does its own hashing. A key of the wrong
    // length has already given a null key above.
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return refuse(QStringLiteral("cannot set up the signature check"));
    // Ed25519 verifies in one call, so the whole message must be in memory.
    const int verified = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                                          static_cast<size_t>(signature.size()),
                                          reinterpret_cast<const unsigned char *>(message.constData()),
                                          static_cast<size_t>(message.size()));
    // Only 1 means valid: a mismatch gives 0 and other errors may give a negative value, which a
    // plain truth test would accept.
    if (verified != 1)
        return refuse(QStringLiteral("package signature does not verify against the update key"));
    return true;
}

} // namespace upgrade
