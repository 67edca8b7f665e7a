#include "PackageDownload.h"

#include "ExitCleanup.h"
#include "upgrade/NetworkModule.h"
#include "upgrade/PackageVerifier.h"
#include "UpgradeLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace upgrade {

namespace {

constexpr int kMaxFileNameLength = 100;

// The name comes from the server: keep it to a plain file name so that it cannot point anywhere else.
QString packageFileName(const QUrl &url)
{
    QString name;
    for (const QChar c : url.fileName()) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.'
                           || u == '-' || u == '_';
        if (plain)
            name.append(c);
    }
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    name.truncate(kMaxFileNameLength);
    return name.isEmpty() ? QStringLiteral("package") : name;
}

// Texts are marked with QT_TRANSLATE_NOOP where they are written, so that lupdate finds them.
QString notInstalled(const char *text)
{
    return QCoreApplication::translate("Upgrade", text) + QLatin1Char(' ')
           + QCoreApplication::translate("Upgrade", "Nothing was installed.");
}

} // namespace

PackageDownload::PackageDownload(Plan plan, QObject *parent)
    : QObject(parent)
    , m_plan(std::move(plan))
{ }

PackageDownload::~PackageDownload()
{
    // The transfer goes before the file it writes to and the folder that holds it.
    m_transfer.reset();
    m_file.reset();
    if (m_folder)
        ExitCleanup::forget(m_folder->path());
    m_folder.reset();
}

void PackageDownload::start()
{
    m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/upgrade-XXXXXX"));
    if (!m_folder->isValid()) {
        qCWarning(lcUpgrade).noquote() << "download not started: no temporary folder:" << m_folder->errorString();
        end(Upgrade::DownloadOutcome::Failed,
            notInstalled(QT_TRANSLATE_NOOP("Upgrade", "The update could not be downloaded.")));
        return;
    }
    // Also when the process ends without destroying this object (the display connection lost).
    ExitCleanup::add(m_folder->path());
    m_file = std::make_unique<QFile>(m_folder->filePath(packageFileName(m_plan.package.packageUrl)));
    if (!m_file->open(QIODevice::WriteOnly)) {
        qCWarning(lcUpgrade).noquote() << "download failed: cannot create"
                                       << QDir::toNativeSeparators(m_file->fileName()) << m_file->errorString();
        end(Upgrade::DownloadOutcome::Failed,
            notInstalled(QT_TRANSLATE_NOOP("Upgrade", "The update could not be downloaded.")));
        return;
    }
    m_transfer = m_plan.module->createTransfer(
        m_plan.package.packageUrl, m_plan.package.packageSize, m_file.get(), m_plan.stallTimeoutMs, m_plan.deadlineMs,
        [this](qint64 received) { emit progress(received); }, [this] { onFetchFinished(); });
    m_transfer->start();
}

void PackageDownload::cancel()
{
    if (m_transfer && !m_transfer->isFinished())
        m_transfer->cancel();
}

void PackageDownload::onFetchFinished()
{
    m_file->close();
    if (m_ended)
        return;
    const QString filePath = m_file->fileName();
    if (!m_transfer->succeeded()) {
        qCWarning(lcUpgrade).noquote() << "download failed:" << m_transfer->errorString();
        // The temporary folder goes with this object, and with it whatever part of the package arrived.
        if (m_transfer->wasCancelled())
            end(Upgrade::DownloadOutcome::Cancelled,
                notInstalled(QT_TRANSLATE_NOOP("Upgrade", "The download was cancelled.")));
        else if (m_transfer->stalled())
            end(Upgrade::DownloadOutcome::Failed,
                notInstalled(
                    QT_TRANSLATE_NOOP("Upgrade", "The update server stopped sending, so the download was ended.")));
        else if (m_transfer->timedOut())
            end(Upgrade::DownloadOutcome::Failed,
                notInstalled(QT_TRANSLATE_NOOP("Upgrade",
                                               "The download took far longer than its size allows, so it was ended.")));
        else
            end(Upgrade::DownloadOutcome::Failed,
                notInstalled(QT_TRANSLATE_NOOP("Upgrade", "The update could not be downloaded.")));
        return;
    }

    QString why;
    if (!PackageVerifier::verify(filePath, m_plan.appName, m_plan.package, m_plan.publicKey, *m_plan.module, &why)) {
        qCWarning(lcUpgrade).noquote() << "downloaded package refused and deleted:" << why;
        QFile::remove(filePath);
        end(Upgrade::DownloadOutcome::Refused,
            notInstalled(QT_TRANSLATE_NOOP(
                "Upgrade", "The downloaded update is not the one its publisher released, so it was deleted.")));
        return;
    }
    // The check compared the versions already; this holds whatever happened since.
    if (m_plan.package.version.compare(m_plan.running) <= 0) {
        qCWarning(lcUpgrade).noquote() << "verified package not started: version" << m_plan.package.versionText
                                       << "is not newer than" << m_plan.running.toString();
        QFile::remove(filePath);
        end(Upgrade::DownloadOutcome::Refused,
            notInstalled(QT_TRANSLATE_NOOP(
                "Upgrade", "The downloaded update is not newer than this program, so it was deleted.")));
        return;
    }

    // The started installer still needs its file.
    m_folder->setAutoRemove(false);
    if (!m_plan.starter(filePath)) {
        qCWarning(lcUpgrade).noquote() << "verified package could not be started:"
                                       << QDir::toNativeSeparators(filePath);
        end(Upgrade::DownloadOutcome::NotStarted,
            QCoreApplication::translate("Upgrade", "Version %1 was downloaded and verified, but it could not be "
                                                   "started. It is at %2.")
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
    if (m_folder)
        ExitCleanup::forget(m_folder->path());
    // Whatever was not started goes now, not when this object does: the transfer is over and writes no more.
    if (outcome != Upgrade::DownloadOutcome::Started && outcome != Upgrade::DownloadOutcome::NotStarted) {
        m_file.reset();
        m_folder.reset();
    }
    emit ended(outcome, message);
}

} // namespace upgrade
