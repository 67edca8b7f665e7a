// The update layer: asks the update server whether a newer release exists and installs a verified package.
#pragma once

#include "upgrade/tagAppProperty.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace upgrade {

// The server address given to setServerAddr() is the URL of a JSON manifest. It must be HTTPS; plain HTTP is
// accepted only to a loopback address (localhost, 127.0.0.0/8, ::1). checkUpdate() adds the query parameters
//   app=<appName>&version=<version>&language=<language>&versionType=<versionType>
// to that URL (keeping any it already has) and expects the answer (status 2xx but not 206, no Content-Encoding,
// no Transfer-Encoding but chunked, at most 64 KiB; any other status fails at the head, before a body is read):
//
//   {"format": 1, "app": "lumaset", "version": "3.1.3.0",
//    "package": {"url": "https://...", "size": 123456,
//                "sha256": "<64 hex digits of the package file's SHA-256>",
//                "ed25519": "<base64 of the 64-byte Ed25519 signature of the message below>"}}
//
// "format" must be 1, "app" must equal the record's appName, "version" has one to four dot-separated parts of
// one to nine ASCII digits (missing parts are 0), and every package field must be present and well-formed. No
// key may appear twice in one object. The package URL must have the manifest address's scheme, host and port
// (HTTP on port 80 may become HTTPS on 443 of the same host). Other members are ignored. A redirect is followed
// at most three times, only on the same host and port (HTTP's port 80 may become HTTPS's 443) and never from
// HTTPS to HTTP; its body is not read. The head of every answer (status line and header lines) is at most
// 16 KiB and any one line of it, or of a chunked body's framing, at most 8 KiB. The whole check, redirects
// included, must end within the check timeout (15 s unless setCheckTimeout() says otherwise).
//
// The package is verified against the publisher's Ed25519 public key: 32 raw bytes, base64, in the settings
// file (Upgrade.xml in the program's folder unless setSettingsFile() says otherwise) as
//   <AnyRoot><UpdatePublicKey><Value>base64</Value></UpdatePublicKey></AnyRoot>
// Without a well-formed key nothing is downloaded or started. The signature is over these bytes (UTF-8, each
// line ended by one LF, nothing before or after):
//   upgrade-package/1
//   app=<the record's appName, which is the manifest's "app">
//   version=<the manifest's version as four decimal parts without leading zeros: "3.1.3" gives 3.1.3.0>
//   size=<the package's size in bytes, decimal>
//   sha256=<the package's SHA-256, 64 lower-case hex digits>
// so a package signed for one version cannot be offered as another. The signature is checked before the first
// byte of the package is asked for, and so is the announced size (at most MaxPackageBytes, and no more than
// the temporary folder's free space less FreeSpaceMarginBytes). The SHA-256 is computed as the bytes arrive,
// and the download stops at the first byte past the announced size. A package is started only when its size
// and SHA-256 match the manifest and its version is newer than the one the check ran for. The file is named by
// this layer, never by the server: "<appName>-<version>-setup.exe" on Windows (the version in four parts),
// "upgrade-package.bin" elsewhere.
//
// Fetching and the signature check live in the module UpgradeNetwork (".dll" on Windows, ".so" elsewhere) in the
// program's folder, loaded at the first check or download, so that Qt Network and OpenSSL are not loaded at
// start-up. Without it every check fails.
//
// Every failure is explained through the logging category "upgrade".
// Not thread-safe: one object is used from one thread, normally the GUI thread.
class Upgrade final
{
public:
    static constexpr int DefaultCheckTimeoutMs = 15000;
    static constexpr int MaxManifestBytes = 64 * 1024;
    // The largest package a manifest may announce; a larger one is refused before anything is fetched.
    static constexpr qint64 MaxPackageBytes = qint64(1) << 30;
    // The temporary folder must have the announced size and this much more free, or nothing is fetched.
    static constexpr qint64 FreeSpaceMarginBytes = 32 * 1024 * 1024;
    // A download ends when no byte has come for this long, and in any case after a time that grows with the
    // announced size: the base plus the size at the minimum rate.
    static constexpr int DefaultStallTimeoutMs = 30000;
    static constexpr int DefaultDownloadBaseMs = 120000;
    static constexpr qint64 DefaultMinimumBytesPerSecond = 16 * 1024;
    // A download also ends when less than this came on average over any rate window: a trickle, where the stall
    // timeout ends silence. Every byte the server sends counts.
    static constexpr qint64 DefaultMinimumAverageBytesPerSecond = 1024;
    static constexpr int DefaultRateWindowMs = 60000;

    enum class DownloadOutcome {
        Started, // downloaded, verified and started
        NotStarted, // downloaded and verified, but the starter failed; the file is kept
        Refused, // no update key, or the package is not the one announced or not newer; deleted
        Failed, // not downloaded: network, server, deadline or stall; nothing kept
        Cancelled, // the user stopped it; nothing kept
    };

    // Starts the verified package and says whether that worked; by default the desktop's handler opens it.
    using PackageStarter = std::function<bool(const QString &filePath)>;
    // Tells how a download ended, in plain words. By default the download window shows the words.
    using UserNotifier = std::function<void(DownloadOutcome outcome, const QString &message)>;

    Upgrade();
    // A download still running is stopped and its files removed.
    ~Upgrade();
    Upgrade(const Upgrade &) = delete;
    Upgrade &operator=(const Upgrade &) = delete;

    // The manifest URL (UTF-8); an empty or unusable address makes every check fail.
    void setServerAddr(const std::string &address);

    // Blocks until the server has answered or the check timeout has passed; meanwhile the calling thread keeps
    // processing events other than user input (the window keeps painting). True only when the manifest offers a
    // version strictly newer than `app.version`; `version` then receives that number, without any "V". False for
    // no newer version and for every failure, including a check asked for while another one runs. Each check
    // replaces the offer of the one before, also when it fails.
    bool checkUpdate(std::string &version, const tagAppProperty &app);

    // Starts downloading the package of the last successful check into a fresh temporary folder and returns at
    // once: the event loop runs the download, and the rest of the program stays usable. A non-modal window of
    // the toolkit shows the progress with a Cancel button, and at the end how it ended. Only a package that
    // verifies is started. Whenever a download ends otherwise (refused, failed, cancelled, this object destroyed,
    // the process ending through exit()), its temporary folder goes with everything in it. Asked again while a
    // download runs, it shows that window.
    void dowmloadPackage();
    bool isDownloading() const;
    // The window the download's window belongs to (the program's main window): it stays above it and goes with
    // it, and it does not keep the event loop running once the owner has closed (a running download stops when
    // this object goes, and its files with it). Without an owner the window stands alone, and keeps the event
    // loop running while it is shown.
    void setOwnerWindow(QWidget *owner);

    void setCheckTimeout(int msecs);
    void setStallTimeout(int msecs);
    void setDownloadDeadline(int baseMsecs, qint64 minimumBytesPerSecond);
    void setMinimumAverageRate(qint64 bytesPerSecond, int windowMsecs);
    void setSettingsFile(const QString &path);
    // Where the network module is looked for instead of the program's folder; for every object of the process.
    static void setModuleFolder(const QString &folder);
    void setPackageStarter(PackageStarter starter);
    void setUserNotifier(UserNotifier notifier);

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace upgrade
