// Decides whether a downloaded package is exactly the one the manifest describes and its publisher signed.
#pragma once

#include <QByteArray>
#include <QString>

namespace upgrade {

class NetworkModule;
struct UpdateManifest;

class PackageVerifier final
{
public:
    static constexpr int PublicKeySize = 32;

    // The raw Ed25519 public key from the settings file's UpdatePublicKey/Value (base64), or an empty array
    // when the file, the element or a well-formed key is missing.
    static QByteArray readPublicKey(const QString &settingsFile, QString *why);

    // What the publisher signs for a package of `appName`: the bytes documented in Upgrade.h.
    static QByteArray signedMessage(const QString &appName, const UpdateManifest &manifest);

    // The Ed25519 signature over signedMessage(): it vouches for the name, the version, the size and the digest
    // the manifest announces, so it is checked before anything is fetched. The check itself is the network
    // module's. False with the reason in `why`.
    static bool verifySignature(const QString &appName, const UpdateManifest &manifest, const QByteArray &publicKey,
                                NetworkModule &module, QString *why);
    // What arrived against what the manifest announced: `size` bytes with the SHA-256 `sha256`.
    static bool matchesManifest(qint64 size, const QByteArray &sha256, const UpdateManifest &manifest, QString *why);
};

} // namespace upgrade
