#include "PackageDownload.h"

#include "upgrade/NetworkModule.h"
#include "upgrade/PackageVerifier.h"
#include "UpgradeLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <filesystem>
#include <system_error>

namespace upgrade {

namespace {

// The folders of downloads still running, each with the file being written in it. A process that ends through
// exit() (Qt does on a lost display connection) destroys no download object, so what is left here goes with the
// process's static objects.
class RunningFolders final
{
public:
    ~RunningFolders()
    {
        for (auto it = m_folders.cbegin(); it != m_folders.cend(); ++it) {
            // Windows removes no file that is still open.
            if (QFile *file = it.value())
                file->close();
            std::error_code ignored;
#ifdef Q_OS_WIN
            std::filesystem::remove_all(std::filesystem::path(it.key().toStdWString()), ignored);
#else
            std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(it.key()).toStdString()), ignored);
#endif
        }
    }
    QHash<QString, QFile *> m_folders;
};

RunningFolders &runningFolders()
{
    static RunningFolders folders;
    return folders;
}

// Ours, never the server's: the name picks the handler that opens the file.
QString packageFileName(const QString &appName, const VersionNumber &version)
{
#ifdef Q_OS_WIN
    QString app;
    for (const QChar c : appName) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '_')
            app.append(c);
    }
    if (app.isEmpty())
        app = QStringLiteral("upgrade");
    return QStringLiteral("%1-%2-setup.exe").arg(app.left(64), version.toString());
#else
    Q_UNUSED(appName)
    Q_UNUSED(version)
    return QStringLiteral("upgrade-package.bin");
#endif
}

// Texts are marked with QT_TRANSLATE_NOOP where they are written, so that lupdate finds them. The sentences are
// joined by a translated pattern: languages such as Chinese put no space between them.
QString notInstalled(const char *reason, const char *next)
{
    return QCoreApplication::translate("Upgrade", "%1 Nothing was installed. %2")
        .arg(QCoreApplication::translate("Upgrade", reason), QCoreApplication::translate("Upgrade", next));
}

// What the user can do next, one per kind of failure.
const char *const kAskAdministrator =
    QT_TRANSLATE_NOOP("Upgrade", "Ask your administrator to check the update server.");
const char *const kCheckNetwork = QT_TRANSLATE_NOOP("Upgrade", "Check the network connection, then try again.");
const char *const kTryLater =
    QT_TRANSLATE_NOOP("Upgrade", "Try again later; if it fails again, ask your administrator.");

} // namespace

PackageDownload::PackageDownload(Plan plan, QObject *parent)
    : QObject(parent)
    , m_plan(std::move(plan))
{ }

PackageDownload::~PackageDownload()
{
    // The transfer goes before the file it writes to and the folder that holds it.
    m_transfer.reset();
    if (m_file)
        m_file->close();
    removeFolder();
    m_file.reset();
}

void PackageDownload::start()
{
    const UpdateManifest &package = m_plan.package;
    QString why;
    if (!PackageVerifier::verifySignature(m_plan.appName, package, m_plan.publicKey, *m_plan.module, &why)) {
        qCWarning(lcUpgrade).noquote() << "package refused before its download:" << why;
        end(Upgrade::DownloadOutcome::Refused,
            notInstalled(
                QT_TRANSLATE_NOOP(
                    "Upgrade", "The offered update is not the one its publisher released, so it was not downloaded."),
                kAskAdministrator));
        return;
    }
    if (package.packageSize > Upgrade::MaxPackageBytes) {
        qCWarning(lcUpgrade).noquote() << "package refused before its download: it announces" << package.packageSize
                                       << "bytes, more than the" << Upgrade::MaxPackageBytes << "accepted";
        end(Upgrade::DownloadOutcome::Refused,
            notInstalled(QT_TRANSLATE_NOOP("Upgrade", "The offered update is too large, so it was not downloaded."),
                         kAskAdministrator));
        return;
    }
    const QString tempPath = QDir::tempPath();
    const QStorageInfo storage(tempPath);
    const qint64 available = storage.isValid() && storage.isReady() ? storage.bytesAvailable() : -1;
    if (available >= 0 && available - Upgrade::FreeSpaceMarginBytes < package.packageSize) {
        qCWarning(lcUpgrade).noquote() << "download not started:" << QDir::toNativeSeparators(tempPath) << "has"
                                       << available << "bytes free, the package needs" << package.packageSize << "and"
                                       << Upgrade::FreeSpaceMarginBytes << "to spare";
        end(Upgrade::DownloadOutcome::Failed,
            notInstalled(QT_TRANSLATE_NOOP("Upgrade",
                                           "There is not enough free space for the update, so it was not downloaded."),
                         QT_TRANSLATE_NOOP("Upgrade", "Free some disk space, then try again.")));
        return;
    }

    m_folder = std::make_unique<QTemporaryDir>(tempPath + QStringLiteral("/upgrade-XXXXXX"));
    if (!m_folder->isValid()) {
        qCWarning(lcUpgrade).noquote() << "download not started: no temporary folder:" << m_folder->errorString();
        m_folder.reset();
        end(Upgrade::DownloadOutcome::Failed,
            notInstalled(QT_TRANSLATE_NOOP("Upgrade", "The update could not be downloaded."), kTryLater));
        return;
    }
    m_file = std::make_unique<QFile>(m_folder->filePath(packageFileName(m_plan.appName, package.version)));
    runningFolders().m_folders.insert(m_folder->path(), m_file.get());
    // Unbuffered: every write reaches the file system at once and a full disk fails that write, not a late flush.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        qCWarning(lcUpgrade).noquote() << "download failed: cannot create"
                                       << QDir::toNativeSeparators(m_file->fileName()) << m_file->errorString();
        end(Upgrade::DownloadOutcome::Failed,
            notInstalled(QT_TRANSLATE_NOOP("Upgrade", "The update could not be downloaded."), kTryLater));
        return;
    }
    TransferRules rules;
    rules.maxBytes = package.packageSize;
    rules.stallTimeoutMs = m_plan.stallTimeoutMs;
    rules.deadlineMs = m_plan.deadlineMs;
    rules.minimumBytesPerSecond = m_plan.minimumAverageBytesPerSecond;
    rules.rateWindowMs = m_plan.rateWindowMs;
    m_transfer = m_plan.module->createTransfer(
        package.packageUrl, rules, m_file.get(), [this](qint64 received) { emit signalProgress(received); },
        [this] { onFetchFinished(); });
    m_transfer->start();
}

void PackageDownload::cancel()
{
    if (m_transfer && !m_transfer->isFinished())
        m_transfer->cancel();
}

void PackageDownload::onFetchFinished()
{
    if (m_ended)
        return;
    const QString filePath = m_file->fileName();
    if (!m_transfer->succeeded()) {
        m_file->close();
        qCWarning(lcUpgrade).noquote() << "download failed:" << m_transfer->errorString();
        // The temporary folder goes now, and with it whatever part of the package arrived.
        if (m_transfer->wasCancelled())
            end(Upgrade::DownloadOutcome::Cancelled,
                notInstalled(QT_TRANSLATE_NOOP("Upgrade", "The download was cancelled."),
                             QT_TRANSLATE_NOOP("Upgrade", "Start the download again to install the update.")));
        else if (m_transfer->stalled())
            end(Upgrade::DownloadOutcome::Failed,
                notInstalled(
                    QT_TRANSLATE_NOOP("Upgrade", "The update server stopped sending, so the download was ended."),
                    kCheckNetwork));
        else if (m_transfer->tooSlow())
            end(Upgrade::DownloadOutcome::Failed,
                notInstalled(
                    QT_TRANSLATE_NOOP("Upgrade", "The update server sent far too slowly, so the download was ended."),
                    kCheckNetwork));
        else if (m_transfer->timedOut())
            end(Upgrade::DownloadOutcome::Failed,
                notInstalled(
                    QT_TRANSLATE_NOOP("Upgrade", "The download took far longer than its size allows, so it was ended."),
                    kCheckNetwork));
        else
            end(Upgrade::DownloadOutcome::Failed,
                notInstalled(QT_TRANSLATE_NOOP("Upgrade", "The update could not be downloaded."), kTryLater));
        return;
    }
    // What is started is the file, so the file must hold what was hashed: every write was checked, and its size
    // is read through the open handle.
    const qint64 onDisk = m_file->size();
    const bool written = m_file->error() == QFileDevice::NoError && onDisk == m_transfer->bytesReceived();
    m_file->close();
    if (!written) {
        qCWarning(lcUpgrade).noquote() << "download failed: the package file holds" << onDisk << "of"
                                       << m_transfer->bytesReceived() << "bytes:" << m_file->errorString();
        end(Upgrade::DownloadOutcome::Failed,
            notInstalled(QT_TRANSLATE_NOOP("Upgrade", "The update could not be downloaded."), kTryLater));
        return;
    }

    QString why;
    if (!PackageVerifier::matchesManifest(m_transfer->bytesReceived(), m_transfer->bodySha256(), m_plan.package,
                                          &why)) {
        qCWarning(lcUpgrade).noquote() << "downloaded package refused and deleted:" << why;
        end(Upgrade::DownloadOutcome::Refused,
            notInstalled(
                QT_TRANSLATE_NOOP("Upgrade",
                                  "The downloaded update is not the one its publisher released, so it was deleted."),
                kAskAdministrator));
        return;
    }
    // The check compared the versions already; this holds whatever happened since.
    if (m_plan.package.version.compare(m_plan.running) <= 0) {
        qCWarning(lcUpgrade).noquote() << "verified package not started: version" << m_plan.package.versionText
                                       << "is not newer than" << m_plan.running.toString();
        end(Upgrade::DownloadOutcome::Refused,
            notInstalled(QT_TRANSLATE_NOOP("Upgrade",
                                           "The downloaded update is not newer than this program, so it was deleted."),
                         QT_TRANSLATE_NOOP("Upgrade", "This program is already up to date.")));
        return;
    }

    // The started installer still needs its file.
    m_folder->setAutoRemove(false);
    runningFolders().m_folders.remove(m_folder->path());
    if (!m_plan.starter(filePath)) {
        qCWarning(lcUpgrade).noquote() << "verified package could not be started:"
                                       << QDir::toNativeSeparators(filePath);
        end(Upgrade::DownloadOutcome::NotStarted,
            QCoreApplication::translate("Upgrade", "Version %1 was downloaded and verified, but it could not be "
                                                   "started. It is at %2; start it from there to install the update.")
                .arg(m_plan.package.versionText, QDir::toNativeSeparators(filePath)));
        return;
    }
    qCInfo(lcUpgrade).noquote() << "verified package started:" << QDir::toNativeSeparators(filePath);
    end(Upgrade::DownloadOutcome::Started,
        QCoreApplication::translate("Upgrade",
                                    "Version %1 was downloaded and verified, and its installer has been started.")
            .arg(m_plan.package.versionText));
}

void PackageDownload::end(Upgrade::DownloadOutcome outcome, const QString &message)
{
    if (m_ended)
        return;
    m_ended = true;
    // Whatever was not started goes now, not when this object does: the transfer is over and writes no more.
    if (outcome != Upgrade::DownloadOutcome::Started && outcome != Upgrade::DownloadOutcome::NotStarted) {
        removeFolder();
        m_file.reset();
    }
    emit signalEnded(outcome, message);
}

void PackageDownload::removeFolder()
{
    if (!m_folder)
        return;
    // Closed first: Windows removes no file that is still open.
    if (m_file)
        m_file->close();
    const QString path = m_folder->path();
    m_folder.reset();
    runningFolders().m_folders.remove(path);
}

} // namespace upgrade
