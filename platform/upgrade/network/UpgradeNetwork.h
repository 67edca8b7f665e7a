// The loadable module of the update layer: HTTP fetches and the Ed25519 check, on Qt Network and OpenSSL.
#pragma once

#include "upgrade/NetworkModule.h"

#include <QObject>

namespace upgrade {

class UpgradeNetwork final : public QObject, public NetworkModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID UpgradeNetworkModule_iid)
    Q_INTERFACES(upgrade::NetworkModule)

public:
    FetchResult fetch(const QUrl &url, qint64 maxBytes, int deadlineMs) override;
    std::unique_ptr<PackageTransfer> createTransfer(const QUrl &url, const TransferRules &rules, QIODevice *sink,
                                                    std::function<void(qint64 received)> progress,
                                                    std::function<void()> finished) override;
    bool verifyEd25519(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature,
                       QString *why) override;
};

} // namespace upgrade
