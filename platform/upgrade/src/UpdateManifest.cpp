#include "upgrade/UpdateManifest.h"

#include "upgrade/UrlRules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

namespace upgrade {

namespace {

// Integers beyond 2^53 cannot be told apart in a JSON number.
constexpr double kLargestExactInteger = 9007199254740992.0;

bool isHex(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

} // namespace

std::optional<UpdateManifest> UpdateManifest::parse(const QByteArray &json, const QString &expectedApp, QString *why)
{
    auto refuse = [why](const QString &reason) -> std::optional<UpdateManifest> {
        if (why)
            *why = reason;
        return std::nullopt;
    };

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return refuse(QStringLiteral("malformed JSON at offset %1: %2").arg(error.offset).arg(error.errorString()));
    if (!document.isObject())
        return refuse(QStringLiteral("the manifest is not a JSON object"));
    const QJsonObject root = document.object();

    const QJsonValue format = root.value(QLatin1String("format"));
    if (!format.isDouble() || format.toDouble() != kFormat)
        return refuse(QStringLiteral("unknown manifest format"));

    const QString app = root.value(QLatin1String("app")).toString();
    if (app != expectedApp)
        return refuse(QStringLiteral("manifest for application \"%1\", expected \"%2\"").arg(app, expectedApp));

    const QJsonValue versionValue = root.value(QLatin1String("version"));
    const QString versionText = versionValue.toString();
    const std::optional<VersionNumber> version = VersionNumber::parse(versionText);
    if (!versionValue.isString() || !version)
        return refuse(QStringLiteral("malformed version \"%1\"").arg(versionText));

    const QJsonValue packageValue = root.value(QLatin1String("package"));
    if (!packageValue.isObject())
        return refuse(QStringLiteral("no package object"));
    const QJsonObject package = packageValue.toObject();

    const QUrl url(package.value(QLatin1String("url")).toString(), QUrl::StrictMode);
    if (!UrlRules::isAllowedUrl(url))
        return refuse(
            QStringLiteral("refused package address \"%1\"").arg(package.value(QLatin1String("url")).toString()));

    const QJsonValue sizeValue = package.value(QLatin1String("size"));
    const double size = sizeValue.toDouble(-1);
    if (!sizeValue.isDouble() || size < 1 || size > kLargestExactInteger || std::floor(size) != size)
        return refuse(QStringLiteral("malformed package size"));

    const QString sha256 = package.value(QLatin1String("sha256")).toString();
    if (sha256.size() != 64 || !isHex(sha256))
        return refuse(QStringLiteral("malformed package sha256"));

    const QByteArray::FromBase64Result signature = QByteArray::fromBase64Encoding(
        package.value(QLatin1String("ed25519")).toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!signature || signature.decoded.size() != 64)
        return refuse(QStringLiteral("malformed package ed25519 signature"));

    UpdateManifest manifest;
    manifest.versionText = versionText;
    manifest.version = *version;
    manifest.packageUrl = url;
    manifest.packageSize = static_cast<qint64>(size);
    manifest.packageSha256 = QByteArray::fromHex(sha256.toLatin1());
    manifest.packageSignature = signature.decoded;
    return manifest;
}

} // namespace upgrade
