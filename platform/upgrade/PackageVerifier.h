// Decides whether a downloaded package is exactly the one the manifest describes and its publisher signed.
#pragma once

#include <QByteArray>
#include <QString>

namespace upgrade {

struct UpdateManifest;

class PackageVerifier final
{
public:
    static constexpr int kPublicKeySize = 32;

    // The raw Ed25519 public key from the settings file's UpdatePublicKey/Value (base64), or an empty array
    // when the file, the element or a well-formed key is missing.
    static QByteArray readPublicKey(const QString& settingsFile, QString* why);

    // Size, SHA-256 and the Ed25519 signature, in that order; false with the reason in `why`.
    static bool verify(const QString& filePath, const UpdateManifest& manifest, const QByteArray& publicKey,
                       QString* why);
};

} // namespace upgrade
