// What the update layer loads when it first needs the network or a signature check, so that a program that
// never checks does not load Qt Network and OpenSSL at start-up.
#pragma once

#include "upgrade/PackageTransfer.h"
#include "upgrade/TransferRules.h"

#include <QByteArray>
#include <QString>
#include <QtPlugin>

#include <functional>
#include <memory>

class QIODevice;
class QUrl;

namespace upgrade {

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
