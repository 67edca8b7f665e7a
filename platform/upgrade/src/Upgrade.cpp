/*
 * Takes an update from the question to the server as far as a running download. checkUpdate
 * fetches a manifest through a network module loaded as a plugin and keeps it as the offer if it
 * is newer and its package address is allowed. dowmloadPackage joins that offer with the public
 * key from the settings file into a plan and starts a PackageDownload, so it needs a successful
 * check first. Settings, offer, window and running download are held in Private, and the end of a
 * download is told to the notifier if one is set, otherwise to the window.
 */
#include "upgrade/Upgrade.h"

#include "upgrade/DownloadWindow.h"
#include "upgrade/NetworkModule.h"
#include "PackageDownload.h"
#include "upgrade/PackageVerifier.h"
#include "upgrade/UpdateManifest.h"
#include "UpgradeLog.h"
#include "upgrade/UrlRules.h"
#include "upgrade/VersionNumber.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QHash>
#include <QFileInfo>
#include <QPluginLoader>
#include <QPointer>
#include <QScopeGuard>
#include <QUrlQuery>

#include <limits>
#include <optional>

namespace upgrade {

namespace {

// Shared by all Upgrade objects in the process; an empty string means the application's own
// folder.
QString &moduleFolderOverride()
{
    static QString folder;
    return folder;
}

// Loaded at the first check or download, never before and never unloaded: Qt Network and OpenSSL come with it.
NetworkModule *networkModule(QString *why)
{
    const QString folder =
        moduleFolderOverride().isEmpty() ? QCoreApplication::applicationDirPath() : moduleFolderOverride();
#ifdef Q_OS_WIN
    const QLatin1String suffix(".dll");
#else
    const QLatin1String suffix(".so");
#endif
    const QString path = QDir(folder).filePath(QLatin1String(NetworkModule::FileBaseName) + suffix);
    // Keyed by full path, so a folder set later leads to another entry. Failures are not stored: a
    // module that was missing is looked for again at the next call.
    static QHash<QString, NetworkModule *> loaded;
    if (NetworkModule *module = loaded.value(path))
        return module;
    // Only the exact file counts: given a name that is missing, Qt's loader goes on to variants with a "lib" prefix
    // and further suffixes and loads what it finds.
    const QFileInfo file(path);
    if (!file.isFile()) {
        *why = QStringLiteral("the network module %1 could not be loaded: no such file")
                   .arg(QDir::toNativeSeparators(path));
        return nullptr;
    }
    QPluginLoader loader(path);
    // Compared before instance(), which would already run code from the chosen library. The loader
    // reports its file with links resolved, hence the canonical path on the other side.
    if (loader.fileName() != file.canonicalFilePath()) {
        *why = QStringLiteral("the network module %1 could not be loaded: the loader chose %2")
                   .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(loader.fileName()));
        return nullptr;
    }
    // Null when loading fails, and errorString() then tells why; a root object of another type
    // fails the cast instead. The loader's destructor does not unload the library, so the stored
    // pointer stays good after this function returns.
    QObject *root = loader.instance();
    NetworkModule *module = qobject_cast<NetworkModule *>(root);
    if (module)
        loaded.insert(path, module);
    else
        *why = QStringLiteral("the network module %1 could not be loaded: %2")
                   .arg(QDir::toNativeSeparators(path),
                        root ? QStringLiteral("not the expected module") : loader.errorString());
    return module;
}

// The starter used until another is set. The result tells only whether the desktop took the
// request, not how the opened file fared.
bool openWithDesktop(const QString &filePath)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(filePath));
}

} // namespace

// Keeps what must last between calls. The setters replace zero and negative limits with the
// defaults, so no such value from a caller reaches the fields below.
class Upgrade::Private
{
    Q_DECLARE_TR_FUNCTIONS(Upgrade)

public:
    // The handler of signalEnded holds a raw pointer to this object, so the download is
    // disconnected before anything is torn down. The download itself is destroyed after this body,
    // with the other members.
    ~Private()
    {
        // Quietly: no window and no notifier is told about an end nobody asked for.
        if (download)
            download->disconnect();
        // The owner may have taken it with it already.
        delete window.data();
    }

    QString settingsFile() const
    {
        return settingsPath.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/Upgrade.xml")
                                      : settingsPath;
    }

    // Null without a widget application (no one to show a window to).
    DownloadWindow *downloadWindow()
    {
        // The pointer turns null when an owner deletes the window with itself; the next call then
        // makes a new one.
        if (!window && qobject_cast<QApplication *>(QCoreApplication::instance()))
            window = new DownloadWindow(owner);
        return window.data();
    }

    // Reports an outcome through one channel only. With neither a notifier nor a widget
    // application the message is dropped.
    void tell(DownloadOutcome outcome, const QString &message)
    {
        if (notifier) {
            // The window shows progress even when a notifier is set, so it has to be put away
            // before the notifier speaks.
            if (window)
                window->hide();
            notifier(outcome, message);
            return;
        }
        if (DownloadWindow *w = downloadWindow())
            w->showOutcome(message);
    }

    // Time allowed for a whole download: the base plus the time the size takes at the minimum
    // rate. With a base of 60000 ms and 1000 bytes per second, 5000000 bytes get 60000 + 5000000 =
    // 5060000 ms.
    int deadlineFor(qint64 size) const
    {
        // The manifest caps the size at 2^53, so size * 1000 stays near 9.007e18, just below the
        // qint64 limit of about 9.223e18. A larger factor or cap would overflow.
        const qint64 ms = downloadBaseMs + size * 1000 / qMax<qint64>(1, minimumBytesPerSecond);
        return static_cast<int>(qMin<qint64>(ms, std::numeric_limits<int>::max()));
    }

    QString serverAddress;
    QString settingsPath;
    int checkTimeoutMs = DefaultCheckTimeoutMs;
    int stallTimeoutMs = DefaultStallTimeoutMs;
    int downloadBaseMs = DefaultDownloadBaseMs;
    qint64 minimumBytesPerSecond = DefaultMinimumBytesPerSecond;
    qint64 minimumAverageBytesPerSecond = DefaultMinimumAverageBytesPerSecond;
    int rateWindowMs = DefaultRateWindowMs;
    PackageStarter starter = openWithDesktop;
    UserNotifier notifier;
    // The offer of the last check, with the application it was made for; a check that fails forgets it.
    std::optional<UpdateManifest> manifest;
    QString offeredApp;
    VersionNumber offeredAgainst;
    bool checking = false;
    // The window outlives its download, to say how it ended; the download goes when it has ended. A child of the
    // owner, so that it stays above it and goes with it; deleted here when the owner has not taken it.
    QPointer<QWidget> owner;
    QPointer<DownloadWindow> window;
    // Set exactly while a download counts as running; a second one is turned away on this pointer
    // alone.
    std::unique_ptr<PackageDownload> download;
};

Upgrade::Upgrade()
    : d(std::make_unique<Private>())
{ }

// Defined here because unique_ptr needs the complete Private to delete it. Destroying the object
// during a download ends that download without a message.
Upgrade::~Upgrade() = default;

// Already false when the notifier hears of the end, since the download is released before the
// outcome is told.
bool Upgrade::isDownloading() const
{
    return d->download != nullptr;
}

// Like the other limits, this is copied into the plan when a download starts, so a running one
// keeps its old value.
void Upgrade::setStallTimeout(int msecs)
{
    d->stallTimeoutMs = msecs > 0 ? msecs : DefaultStallTimeoutMs;
}

// The two values fall back to their defaults independently of each other.
void Upgrade::setDownloadDeadline(int baseMsecs, qint64 minimumBytesPerSecond)
{
    d->downloadBaseMs = baseMsecs > 0 ? baseMsecs : DefaultDownloadBaseMs;
    d->minimumBytesPerSecond = minimumBytesPerSecond > 0 ? minimumBytesPerSecond : DefaultMinimumBytesPerSecond;
}

void Upgrade::setMinimumAverageRate(qint64 bytesPerSecond, int windowMsecs)
{
    d->minimumAverageBytesPerSecond = bytesPerSecond > 0 ? bytesPerSecond : DefaultMinimumAverageBytesPerSecond;
    d->rateWindowMs = windowMsecs > 0 ? windowMsecs : DefaultRateWindowMs;
}

// Only trimmed here; an empty or refused address shows up as a failed check.
void Upgrade::setServerAddr(const std::string &address)
{
    d->serverAddress = QString::fromStdString(address).trimmed();
}

void Upgrade::setCheckTimeout(int msecs)
{
    d->checkTimeoutMs = msecs > 0 ? msecs : DefaultCheckTimeoutMs;
}

// Acts on the whole process, not just this object. A module already loaded from another folder
// stays loaded.
void Upgrade::setModuleFolder(const QString &folder)
{
    moduleFolderOverride() = folder;
}

void Upgrade::setSettingsFile(const QString &path)
{
    d->settingsPath = path;
}

// An empty starter brings back the desktop one, so the plan always gets something callable.
void Upgrade::setPackageStarter(PackageStarter starter)
{
    d->starter = starter ? std::move(starter) : PackageStarter(openWithDesktop);
}

void Upgrade::setOwnerWindow(QWidget *owner)
{
    d->owner = owner;
    // Passing the flags along keeps it a window of its own; setParent() with the parent alone
    // would turn it into an embedded child.
    if (d->window)
        d->window->setParent(owner, d->window->windowFlags());
}

void Upgrade::setUserNotifier(UserNotifier notifier)
{
    d->notifier = std::move(notifier);
}

// True only when a newer version is on offer, and only then is `version` written. False covers
// both a failure and the lack of a newer version; the log tells them apart.
bool Upgrade::checkUpdate(std::string &version, const tagAppProperty &app)
{
    // The wait below processes events, and one of them may ask for another check.
    if (d->checking) {
        qCWarning(lcUpgrade) << "update check not started: another check is still running";
        return false;
    }
    d->checking = true;
    // Dropped before the first test that can fail, so no later return leaves an old offer to be
    // downloaded. A check turned away above leaves the offer alone.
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
    if (!UrlRules::isAllowedUrl(url)) {
        qCWarning(lcUpgrade) << "update check failed: refused server address" << d->serverAddress
                             << "(HTTPS, or HTTP to a loopback address)";
        return false;
    }
    // Starts from the query the address already has: x=1 is kept and becomes
    // x=1&app=...&version=... and so on.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("app"), QString::fromStdString(app.appName));
    query.addQueryItem(QStringLiteral("version"), current);
    query.addQueryItem(QStringLiteral("language"), QString::number(app.language));
    query.addQueryItem(QStringLiteral("versionType"), QString::number(app.versionType));
    url.setQuery(query);

    QString why;
    NetworkModule *module = networkModule(&why);
    if (!module) {
        qCWarning(lcUpgrade).noquote() << "update check failed:" << why;
        return false;
    }
    const NetworkModule::FetchResult fetched = module->fetch(url, MaxManifestBytes, d->checkTimeoutMs);
    if (!fetched.ok) {
        qCWarning(lcUpgrade).noquote() << "update check failed:" << fetched.error;
        return false;
    }
    const std::optional<UpdateManifest> manifest =
        UpdateManifest::parse(fetched.body, QString::fromStdString(app.appName), &why);
    if (!manifest) {
        qCWarning(lcUpgrade).noquote() << "update check failed:" << why;
        return false;
    }
    // Equal and older versions are both turned down. With 1.10.0 running, an offer of 1.9.0
    // compares as -1, because 9 is less than 10.
    if (manifest->version.compare(*currentVersion) <= 0) {
        qCInfo(lcUpgrade).noquote() << "no newer version: the server offers" << manifest->versionText << "and"
                                    << current << "is running";
        return false;
    }
    // The package address is held to the address that was asked, under the rules for a redirect.
    if (!UrlRules::isAllowedPackageUrl(url, manifest->packageUrl, &why)) {
        qCWarning(lcUpgrade).noquote() << "update check failed:" << why;
        return false;
    }
    // Stored only after every test has passed, together with the application and version it was
    // judged against, because the download takes all three from here.
    d->manifest = manifest;
    d->offeredApp = QString::fromStdString(app.appName);
    d->offeredAgainst = *currentVersion;
    version = manifest->versionText.toStdString();
    return true;
}

// Tests for a running download, an offer, the key and the module, in that order. The first two
// failures are only logged; the last two are also told to the user.
void Upgrade::dowmloadPackage()
{
    if (d->download) {
        qCWarning(lcUpgrade) << "download not started: another download is still running";
        if (DownloadWindow *w = d->downloadWindow()) {
            w->show();
            w->raise();
            w->activateWindow();
        }
        return;
    }
    if (!d->manifest) {
        qCWarning(lcUpgrade) << "download not started: no successful update check";
        return;
    }

    QString why;
    // Read anew for each download, so a key set up after a refusal counts at the next try. Without
    // one, nothing is fetched.
    const QByteArray key = PackageVerifier::readPublicKey(d->settingsFile(), &why);
    if (key.isEmpty()) {
        qCWarning(lcUpgrade).noquote() << "download not started:" << why;
        d->tell(DownloadOutcome::Refused,
                Private::tr("The update cannot be verified because no update key is set up. Nothing was installed. Ask "
                            "your administrator to set up the update key."));
        return;
    }
    NetworkModule *module = networkModule(&why);
    if (!module) {
        qCWarning(lcUpgrade).noquote() << "download not started:" << why;
        d->tell(DownloadOutcome::Failed,
                Private::tr("The update could not be downloaded because a part of this program is missing. Nothing "
                            "was installed. Reinstall the program, then try again."));
        return;
    }

    // Filled with copies, so a later check that drops the offer, or a setter, does not change a
    // download under way.
    PackageDownload::Plan plan;
    plan.package = *d->manifest;
    plan.appName = d->offeredApp;
    plan.running = d->offeredAgainst;
    plan.publicKey = key;
    plan.stallTimeoutMs = d->stallTimeoutMs;
    plan.deadlineMs = d->deadlineFor(plan.package.packageSize);
    plan.minimumAverageBytesPerSecond = d->minimumAverageBytesPerSecond;
    plan.rateWindowMs = d->rateWindowMs;
    plan.starter = d->starter;
    plan.module = module;
    d->download = std::make_unique<PackageDownload>(plan);
    PackageDownload *download = d->download.get();

    // Without a widget application there is no window, and the download runs with no progress
    // display or cancel button.
    if (DownloadWindow *w = d->downloadWindow()) {
        w->showProgress(Private::tr("Downloading version %1...").arg(plan.package.versionText),
                        plan.package.packageSize);
        QObject::connect(download, &PackageDownload::signalProgress, w, &DownloadWindow::setReceived);
        QObject::connect(w, &DownloadWindow::signalCancelRequested, download, &PackageDownload::cancel);
    }
    Private *p = d.get();
    QObject::connect(download, &PackageDownload::signalEnded, download,
                     [p](DownloadOutcome outcome, const QString &message) {
                         // Inside the download's own signal: it may go only once control has left it.
                         p->download.release()->deleteLater();
                         // Told after the release, so a notifier that asks for a new download at
                         // once is not refused because of the old one.
                         p->tell(outcome, message);
                     });
    // Last, so that an end signalled from within start() finds its handler connected. That handler
    // empties d->download, which is why the call goes through the raw pointer.
    download->start();
}

} // namespace upgrade
