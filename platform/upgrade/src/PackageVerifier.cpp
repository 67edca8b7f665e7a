/*
 * Decides whether a package is the one its publisher signed. readPublicKey() takes the key from an
 * XML settings file, and verifySignature() rebuilds the signed text from the manifest for the
 * network module to check. matchesManifest() then compares what was downloaded with the size and
 * hash that this signature covers, so it proves nothing unless the signature was verified too.
 * Failures return false or an empty array, with the reason in `why` if the caller gave one.
 */
#include "upgrade/PackageVerifier.h"

#include "upgrade/NetworkModule.h"
#include "upgrade/UpdateManifest.h"
#include <xmlguard/GuardedFile.h>

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

namespace upgrade {

namespace {

// Returns false so that a check can refuse in one statement; readPublicKey() ignores that and
// returns an empty array.
bool refuse(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return false;
}

} // namespace

QByteArray PackageVerifier::readPublicKey(const QString &settingsFile, QString *why)
{
    // The program's own file: a link is not followed, and a FIFO, a device or a huge file is never read.
    const GuardedFile::Content file = GuardedFile::read(settingsFile);
    if (!file.isRead()) {
        refuse(why, QStringLiteral("cannot read %1: %2").arg(QDir::toNativeSeparators(settingsFile), file.why));
        return {};
    }
    // A streaming read, not a DOM: the file is outside data, and Qt's recursive DOM parse of a deeply nested
    // file overflows the stack. The key is the first UpdatePublicKey under the root, and its first Value.
    QXmlStreamReader reader(file.bytes);
    QString text;
    int depth = 0;
    bool keySeen = false;
    bool inKey = false;
    bool valueSeen = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // Tested before depth is raised, so 2 means a direct child of the key element: the
            // root is 1, UpdatePublicKey 2, and Value would be 3.
            if (inKey && depth == 2 && !valueSeen && reader.name() == QLatin1String("Value")) {
                valueSeen = true;
                text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                continue; // the element's end is consumed with its text
            }
            ++depth;
            // keySeen is never reset, so a second UpdatePublicKey is ignored even when the first
            // had no Value.
            if (depth == 2 && !keySeen && reader.name() == QLatin1String("UpdatePublicKey"))
                keySeen = inKey = true;
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 2)
                inKey = false;
            --depth;
        }
    }
    // atEnd() is also true after a parse error, so a key found before the broken part is still
    // refused.
    if (reader.hasError()) {
        refuse(why, QStringLiteral("%1 is not well-formed XML").arg(QDir::toNativeSeparators(settingsFile)));
        return {};
    }
    text = text.trimmed();
    if (text.isEmpty()) {
        refuse(why,
               QStringLiteral("no update key (UpdatePublicKey) in %1").arg(QDir::toNativeSeparators(settingsFile)));
        return {};
    }
    // Strict decoding: trimming removed only the outer whitespace, so a line break inside the key
    // fails. Characters outside Latin-1 become '?', which is not base64 and fails as well.
    const QByteArray::FromBase64Result key =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!key || key.decoded.size() != PublicKeySize) {
        refuse(why, QStringLiteral("the update key in %1 is not a base64 Ed25519 public key")
                        .arg(QDir::toNativeSeparators(settingsFile)));
        return {};
    }
    return key.decoded;
}

QByteArray PackageVerifier::signedMessage(const QString &appName, const UpdateManifest &manifest)
{
    // Must match the signer's text byte for byte: this field order, lower-case hex for the hash
    // and a final line feed. Changing any of it makes existing signatures fail.
    return QByteArrayLiteral("upgrade-package/1\napp=") + appName.toUtf8() + QByteArrayLiteral("\nversion=")
           + manifest.version.toString().toLatin1() + QByteArrayLiteral("\nsize=")
           + QByteArray::number(manifest.packageSize) + QByteArrayLiteral("\nsha256=") + manifest.packageSha256.toHex()
           + '\n';
}

bool PackageVerifier::verifySignature(const QString &appName, const UpdateManifest &manifest,
                                      const QByteArray &publicKey, NetworkModule &module, QString *why)
{
    // The empty array of a failed readPublicKey() ends here, before the module is called.
    if (publicKey.size() != PublicKeySize)
        return refuse(why, QStringLiteral("no update key"));
    return module.verifyEd25519(publicKey, signedMessage(appName, manifest), manifest.packageSignature, why);
}

bool PackageVerifier::matchesManifest(qint64 size, const QByteArray &sha256, const UpdateManifest &manifest,
                                      QString *why)
{
    // Size goes first because its message tells more than a hash mismatch, which a short package
    // would cause as well.
    if (size != manifest.packageSize)
        return refuse(why, QStringLiteral("package has %1 bytes, expected %2").arg(size).arg(manifest.packageSize));
    if (sha256 != manifest.packageSha256)
        return refuse(why, QStringLiteral("package SHA-256 does not match"));
    return true;
}

} // namespace upgrade
