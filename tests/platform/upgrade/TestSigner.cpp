/*
 * Makes an Ed25519 key pair with OpenSSL and builds update manifests and settings files around it.
 * manifest() hashes the package, writes the signed message through signedMessage(), signs it with
 * sign() and puts the result beside the package's address, size and hash. The key is created once
 * in the constructor and shared by the signing calls, so isValid() should be asked before the
 * output is relied on.
 */
#include "TestSigner.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <openssl/evp.h>

TestSigner::TestSigner()
{
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    // On any failure m_key stays null, which isValid() reports and which makes sign() and
    // publicKeyBase64() return empty arrays.
    if (ctx && EVP_PKEY_keygen_init(ctx) == 1)
        EVP_PKEY_keygen(ctx, &m_key);
    EVP_PKEY_CTX_free(ctx);
}

TestSigner::~TestSigner()
{
    EVP_PKEY_free(m_key);
}

QByteArray TestSigner::publicKeyBase64() const
{
    QByteArray raw(32, '\0');
    size_t length = static_cast<size_t>(raw.size());
    if (!m_key || EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char *>(raw.data()), &length) != 1)
        return {};
    return raw.left(static_cast<int>(length)).toBase64();
}

QByteArray TestSigner::sign(const QByteArray &data) const
{
    QByteArray signature(64, '\0');
    size_t length = static_cast<size_t>(signature.size());
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    // Ed25519 hashes internally, so no digest is named, and it takes the whole message in one
    // call. The conditions are chained so that a null key or context is not passed on.
    const bool ok =
        m_key && ctx && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, m_key) == 1
        && EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(signature.data()), &length,
                          reinterpret_cast<const unsigned char *>(data.constData()), static_cast<size_t>(data.size()))
               == 1;
    EVP_MD_CTX_free(ctx);
    return ok ? signature.left(static_cast<int>(length)) : QByteArray();
}

namespace {
// "3.1" as the signature writes it: four parts, no leading zeros.
QString fourParts(const QString &version)
{
    QStringList parts = version.split(QLatin1Char('.'));
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    for (QString &part : parts)
        part = QString::number(part.toUInt());
    return parts.join(QLatin1Char('.'));
}
} // namespace

// The package's address is not in the message, so a test may swap the address in a finished
// manifest without breaking the signature. Every line, the last one too, ends in a newline that
// counts for the signature.
QByteArray TestSigner::signedMessage(const QString &app, const QString &fourPartVersion, const QByteArray &package)
{
    return QStringLiteral("upgrade-package/1\napp=%1\nversion=%2\nsize=%3\nsha256=%4\n")
        .arg(app, fourPartVersion, QString::number(package.size()),
             QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex()))
        .toUtf8();
}

QByteArray TestSigner::manifest(const QString &app, const QString &version, const QUrl &packageUrl,
                                const QByteArray &package, const QString &signedVersion, const QString &signedApp) const
{
    // Only a null argument means "as offered"; an empty but non-null string is signed as given.
    // The manifest below still carries the offered values, which is how a mismatch between claim
    // and signature is staged.
    const QByteArray message = signedMessage(signedApp.isNull() ? app : signedApp,
                                             fourParts(signedVersion.isNull() ? version : signedVersion), package);
    const QJsonObject packageObject{
        {QStringLiteral("url"), packageUrl.toString(QUrl::FullyEncoded)},
        {QStringLiteral("size"), package.size()},
        {QStringLiteral("sha256"),
         QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex())},
        {QStringLiteral("ed25519"), QString::fromLatin1(sign(message).toBase64())},
    };
    const QJsonObject root{
        {QStringLiteral("format"), 1},
        {QStringLiteral("app"), app},
        {QStringLiteral("version"), version},
        {QStringLiteral("package"), packageObject},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

QByteArray TestSigner::settingsXml(const QByteArray &publicKeyBase64, const QString &addressEn,
                                   const QString &addressZh, const QString &prompt)
{
    // Addresses and prompt are escaped because they may hold characters such as '&'; the base64
    // alphabet needs no escaping in XML.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Upgrade>\n"
           "  <ServerAddressEn><Value>"
           + addressEn.toHtmlEscaped().toUtf8()
           + "</Value></ServerAddressEn>\n"
             "  <ServerAddressZh><Value>"
           + addressZh.toHtmlEscaped().toUtf8()
           + "</Value></ServerAddressZh>\n"
             "  <Prompt><Value>"
           + prompt.toHtmlEscaped().toUtf8()
           + "</Value></Prompt>\n"
             "  <UpdatePublicKey><Value>"
           + publicKeyBase64
           + "</Value></UpdatePublicKey>\n"
             "</Upgrade>\n";
}
