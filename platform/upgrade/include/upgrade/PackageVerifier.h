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
    static constexpr int kPublicKeySize = 32;

    // The raw Ed25519 public key from the settings file's UpdatePublicKey/Value (base64), or an empty array
    // when the file, the element or a well-formed key is missing.
    static QByteArray readPublicKey(const QString &settingsFile, QString *why);

    // What the publisher signs for a package of `appName`: the bytes documented in Upgrade.h.
    static QByteArray signedMessage(const QString &appName, const UpdateManifest &manifest);

    // Size and SHA-256 of the file against the manifest, then the Ed25519 signature over signedMessage(), so the
    // signature vouches for the name, the version, the size and the digest at once; false with the reason in `why`.
    // The Ed25519 check itself is the network module's.
    static bool verify(const QString &filePath, const QString &appName, const UpdateManifest &manifest,
                       const QByteArray &publicKey, NetworkModule &module, QString *why);
};

} // namespace upgrade
