/*
 * Asks a server whether a newer version exists and, on request, downloads, verifies and starts its
 * package. checkUpdate() comes first: it fetches the manifest on a worker thread and stores it in
 * Private with the application name and version it was made for. dowmloadPackage() works from that
 * stored offer and does nothing without one. Both run nested event loops on the calling thread, so
 * the checking and downloading flags turn away calls that re-enter through them. The package
 * reaches the starter after its verification and a second version comparison.
 */
#include "Upgrade.h"

#include "HttpFetch.h"
#include "PackageVerifier.h"
#include "UpdateManifest.h"
#include "UpgradeLog.h"
#include "VersionNumber.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QUrlQuery>

#include <optional>

namespace upgrade {

namespace {

// The bar counts thousandths instead of bytes, because QProgressDialog takes int values and a
// package may exceed 2 GiB.
constexpr int kProgressSteps = 1000;
constexpr int kMaxFileNameLength = 100;

struct FetchResult
{
    bool ok = false;
    QByteArray body;
    QString error;
};

// The manifest is fetched on a thread of its own with its own network access manager, so that a slow server
// cannot stall the caller's event processing; the caller waits in a local loop that leaves user input queued.
FetchResult fetchOnWorker(const QUrl& url, int deadlineMs)
{
    // The worker writes this through a reference, so the function must not return before the
    // thread has ended. No lock is needed: it is read after wait().
    FetchResult result;
    std::unique_ptr<QThread> worker(QThread::create([&result, url, deadlineMs] {
        // Created inside the lambda so that the manager and the fetch belong to the worker thread,
        // whose loop serves them.
        QNetworkAccessManager manager;
        HttpFetch fetch(&manager, url, Upgrade::kMaxManifestBytes);
        fetch.setDeadline(deadlineMs);
        QEventLoop loop;
        QObject::connect(&fetch, &HttpFetch::finished, &loop, &QEventLoop::quit);
        fetch.start();
        // The fetch may already end inside start(). Its quit() would then come before exec() and
        // be lost, and the loop would never return.
        if (!fetch.isFinished())
            loop.exec();
        result.ok = fetch.succeeded();
        result.body = fetch.body();
        result.error = fetch.errorString();
    }));
    QEventLoop wait;
    QObject::connect(worker.get(), &QThread::finished, &wait, &QEventLoop::quit);
    worker->start();
    // The quit is queued to this thread, so a worker that ends between this test and exec() still
    // stops the loop.
    if (!worker->isFinished())
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    // finished() is emitted while the thread is still winding down; destroying the QThread before
    // it has really stopped would abort the program.
    worker->wait();
    return result;
}

// The name comes from the server: keep it to a plain file name so that it cannot point anywhere else.
QString packageFileName(const QUrl& url)
{
    QString name;
    // Other characters are dropped, not replaced: "My Setup (2).exe" becomes "MySetup2.exe".
    for (const QChar c : url.fileName()) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.'
                           || u == '-' || u == '_';
        if (plain)
            name.append(c);
    }
    // Runs after the filter, which can itself bring a dot to the front. It also turns ".." into an
    // empty name.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    name.truncate(kMaxFileNameLength);
    // An address that ends in a slash, or a name without one plain character, gets the fixed name.
    return name.isEmpty() ? QStringLiteral("package") : name;
}

bool openWithDesktop(const QString& filePath)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(filePath));
}

} // namespace

class Upgrade::Private
{
    // Gives this non-QObject class a tr() whose translation context is "Upgrade".
    Q_DECLARE_TR_FUNCTIONS(Upgrade)

public:
    QString settingsFile() const
    {
        return settingsPath.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/Upgrade.xml")
                                      : settingsPath;
    }

    // Without a notifier and without a QApplication nothing is shown, since a message box needs
    // widgets; the callers have logged the reason by then.
    void notify(const QString& message) const
    {
        if (notifier) {
            notifier(message);
            return;
        }
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QMessageBox::warning(QApplication::activeWindow(), tr("Upgrade"), message);
    }

    bool download(const UpdateManifest& manifest, const QString& filePath, bool* cancelled) const;

    QString serverAddress;
    QString settingsPath;
    int checkTimeoutMs = kDefaultCheckTimeoutMs;
    // Never empty: the setter puts this default back for an empty function, so dowmloadPackage()
    // calls it without a test.
    PackageStarter starter = openWithDesktop;
    UserNotifier notifier;
    // The offer of the last check, with the application it was made for; a check that fails forgets it.
    std::optional<UpdateManifest> manifest;
    QString offeredApp;
    VersionNumber offeredAgainst;
    bool checking = false;
    bool downloading = false;
};

Upgrade::Upgrade()
    : d(std::make_unique<Private>())
{
}

// Defined here, where Private is complete, because unique_ptr needs the full type to delete it.
Upgrade::~Upgrade() = default;

void Upgrade::setServerAddr(const std::string& address)
{
    d->serverAddress = QString::fromStdString(address).trimmed();
}

void Upgrade::setCheckTimeout(int msecs)
{
    // Zero must not get through, because HttpFetch::setDeadline() takes it as no deadline at all.
    d->checkTimeoutMs = msecs > 0 ? msecs : kDefaultCheckTimeoutMs;
}

void Upgrade::setSettingsFile(const QString& path)
{
    d->settingsPath = path;
}

void Upgrade::setPackageStarter(PackageStarter starter)
{
    d->starter = starter ? std::move(starter) : PackageStarter(openWithDesktop);
}

void Upgrade::setUserNotifier(UserNotifier notifier)
{
    d->notifier = std::move(notifier);
}

// Blocks until the answer is there or the deadline has passed. `version` is written only when the
// result is true.
bool Upgrade::checkUpdate(std::string& version, const tagAppProperty& app)
{
    // The wait below processes events, and one of them may ask for another check.
    if (d->checking) {
        qCWarning(lcUpgrade) << "update check not started: another check is still running";
        return false;
    }
    d->checking = true;
    d->manifest.reset();
    const auto done = qScopeGuard([this] { d->checking = false; });

    const QString current = QString::fromStdString(app.version);
    const std::optional<VersionNumber> currentVersion = VersionNumber::parse(current);
    if (!currentVersion) {
        qCWarning(lcUpgrade) << "update check failed: the application's own version" << current << "is malformed";
        return false;
    }
    if (d->serverAddress.isEmpty()) {
        qCWarning(lcUpgrade) << "update check failed: no server address";
        return false;
    }
    QUrl url(d->serverAddress, QUrl::StrictMode);
    if (!HttpFetch::isAllowedUrl(url)) {
        qCWarning(lcUpgrade) << "update check failed: refused server address" << d->serverAddress
                             << "(HTTPS, or HTTP to a loopback address)";
        return false;
    }
    // Starts from the address's own query, so parameters already in it survive setQuery() below.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("app"), QString::fromStdString(app.appName));
    query.addQueryItem(QStringLiteral("version"), current);
    query.addQueryItem(QStringLiteral("language"), QString::number(app.language));
    query.addQueryItem(QStringLiteral("versionType"), QString::number(app.versionType));
    url.setQuery(query);

    const FetchResult fetched = fetchOnWorker(url, d->checkTimeoutMs);
    if (!fetched.ok) {
        qCWarning(lcUpgrade).noquote() << "update check failed:" << fetched.error;
        return false;
    }
    QString why;
    const std::optional<UpdateManifest> manifest =
        UpdateManifest::parse(fetched.body, QString::fromStdString(app.appName), &why);
    if (!manifest) {
        qCWarning(lcUpgrade).noquote() << "update check failed:" << why;
        return false;
    }
    // An equal version counts as not newer: 2.1 offered to a running 2.1 compares as 0 and ends
    // here.
    if (manifest->version.compare(*currentVersion) <= 0) {
        qCInfo(lcUpgrade).noquote() << "no newer version: the server offers" << manifest->versionText << "and"
                                    << current << "is running";
        return false;
    }
    d->manifest = manifest;
    d->offeredApp = QString::fromStdString(app.appName);
    d->offeredAgainst = *currentVersion;
    version = manifest->versionText.toStdString();
    return true;
}

bool Upgrade::Private::download(const UpdateManifest& package, const QString& filePath, bool* cancelled) const
{
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcUpgrade).noquote() << "download failed: cannot create" << QDir::toNativeSeparators(filePath)
                                       << file.errorString();
        return false;
    }
    // Declared after the file and before the fetch, so the fetch is destroyed first, while the
    // manager and the sink it uses still exist.
    QNetworkAccessManager manager;
    HttpFetch fetch(&manager, package.packageUrl, package.packageSize, &file);

    QProgressDialog progress(tr("Downloading version %1 ...").arg(package.versionText), tr("Cancel"), 0,
                             kProgressSteps);
    progress.setWindowTitle(tr("Upgrade"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    // By default the dialog resets and hides itself on reaching its maximum, which can happen
    // before the fetch reports its end.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QObject::connect(&fetch, &HttpFetch::progress, &progress, [&progress, &package](qint64 received) {
        // Multiplies in 64 bits before dividing: 1,500,000 of 6,000,000 bytes gives 250. The
        // package size must not be zero.
        progress.setValue(static_cast<int>(received * kProgressSteps / package.packageSize));
    });
    // Cancelling makes the fetch end as failed, which emits finished() and so leaves the loop
    // below.
    QObject::connect(&progress, &QProgressDialog::canceled, &fetch, &HttpFetch::cancel);

    QEventLoop loop;
    QObject::connect(&fetch, &HttpFetch::finished, &loop, &QEventLoop::quit);
    progress.show();
    fetch.start();
    if (!fetch.isFinished())
        loop.exec();
    progress.hide();
    // Flushes buffered bytes, so that verification reads the complete file and the installer does
    // not find it still open.
    file.close();

    *cancelled = fetch.wasCancelled();
    if (!fetch.succeeded()) {
        qCWarning(lcUpgrade).noquote() << "download failed:" << fetch.errorString();
        return false;
    }
    return true;
}

void Upgrade::dowmloadPackage()
{
    if (d->downloading) {
        qCWarning(lcUpgrade) << "download not started: another download is still running";
        return;
    }
    if (!d->manifest) {
        qCWarning(lcUpgrade) << "download not started: no successful update check";
        return;
    }
    d->downloading = true;
    const auto done = qScopeGuard([this] { d->downloading = false; });
    // A copy, because the event loop in download() may run a new check, which resets the stored
    // manifest.
    const UpdateManifest package = *d->manifest;

    QString why;
    // Read before the download, so that without a key nothing is fetched.
    const QByteArray key = PackageVerifier::readPublicKey(d->settingsFile(), &why);
    if (key.isEmpty()) {
        qCWarning(lcUpgrade).noquote() << "download not started:" << why;
        d->notify(Private::tr("The update cannot be checked because no update key is set up. Nothing was installed."));
        return;
    }

    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/upgrade-XXXXXX"));
    if (!folder.isValid()) {
        qCWarning(lcUpgrade).noquote() << "download not started: no temporary folder:" << folder.errorString();
        d->notify(Private::tr("The update could not be downloaded. Nothing was installed."));
        return;
    }
    const QString filePath = folder.filePath(packageFileName(package.packageUrl));

    bool cancelled = false;
    if (!d->download(package, filePath, &cancelled)) {
        // The temporary folder goes, and with it whatever part of the package arrived.
        if (!cancelled)
            d->notify(Private::tr("The update could not be downloaded. Nothing was installed."));
        return;
    }
    if (!PackageVerifier::verify(filePath, d->offeredApp, package, key, &why)) {
        qCWarning(lcUpgrade).noquote() << "downloaded package refused and deleted:" << why;
        // Deleted before the notification, which may block on a message box; the folder itself
        // goes on return.
        QFile::remove(filePath);
        d->notify(Private::tr("The downloaded update is not the one its publisher released, so it was deleted. "
                              "Nothing was installed."));
        return;
    }

    // The check compared the versions already; this holds whatever happened since.
    if (package.version.compare(d->offeredAgainst) <= 0) {
        qCWarning(lcUpgrade).noquote() << "verified package not started: version" << package.versionText
                                       << "is not newer than" << d->offeredAgainst.toString();
        d->notify(Private::tr("The downloaded update is not newer than this program, so it was deleted. "
                              "Nothing was installed."));
        return;
    }
    // The started installer still needs its file.
    folder.setAutoRemove(false);
    // On failure the package stays on disk, so the message can name a file the user can still
    // open.
    if (!d->starter(filePath)) {
        qCWarning(lcUpgrade).noquote() << "verified package could not be started:" << QDir::toNativeSeparators(filePath);
        d->notify(Private::tr("The update was downloaded to %1 but could not be started.")
                      .arg(QDir::toNativeSeparators(filePath)));
    }
}

} // namespace upgrade
