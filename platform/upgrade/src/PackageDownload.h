// One package download, from the first byte to the started installer, run by the event loop without blocking it.
#pragma once

#include "upgrade/UpdateManifest.h"
#include "upgrade/Upgrade.h"

#include <QObject>

#include <memory>

class QFile;
class QTemporaryDir;

namespace upgrade {

class NetworkModule;
class PackageTransfer;

class PackageDownload final : public QObject
{
    Q_OBJECT

public:
    struct Plan
    {
        UpdateManifest package;
        QString appName; // what the signature must name
        VersionNumber running; // the package must be newer
        QByteArray publicKey;
        int stallTimeoutMs = 0;
        int deadlineMs = 0;
        qint64 minimumAverageBytesPerSecond = 0;
        int rateWindowMs = 0;
        Upgrade::PackageStarter starter;
        NetworkModule *module = nullptr; // loaded; lives as long as the process
    };

    explicit PackageDownload(Plan plan, QObject *parent = nullptr);
    // Stops a running transfer without a word; the temporary folder and what arrived go with it.
    ~PackageDownload() override;

    // Checks the signature, the size and the free space before anything is fetched, then fetches. Ends once,
    // through signalEnded(), possibly before start() returns.
    void start();
    void cancel();

signals:
    void signalProgress(qint64 received);
    void signalEnded(upgrade::Upgrade::DownloadOutcome outcome, const QString &message);

private:
    void onFetchFinished();
    void end(Upgrade::DownloadOutcome outcome, const QString &message);
    void removeFolder();

    Plan m_plan;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<PackageTransfer> m_transfer;
    bool m_ended = false;
};

} // namespace upgrade
