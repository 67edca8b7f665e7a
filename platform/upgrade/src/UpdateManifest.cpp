#include "upgrade/UpdateManifest.h"

#include "upgrade/UrlRules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <QSet>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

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

// Reads the JSON string that starts at json[i] (a quote) into `text`; i ends past its closing quote.
bool readString(const QByteArray &json, int &i, QString *text)
{
    const int n = json.size();
    int run = ++i;
    while (i < n) {
        const char c = json.at(i);
        if (c == '"') {
            text->append(QString::fromUtf8(json.constData() + run, i - run));
            ++i;
            return true;
        }
        if (c != '\\') {
            ++i;
            continue;
        }
        text->append(QString::fromUtf8(json.constData() + run, i - run));
        if (i + 1 >= n)
            return false;
        const char escaped = json.at(i + 1);
        if (escaped == 'u') {
            bool ok = false;
            const ushort unit = json.mid(i + 2, 4).toUShort(&ok, 16);
            if (!ok || i + 6 > n)
                return false;
            // Surrogate pairs come as two units, which is what a QString holds.
            text->append(QChar(unit));
            i += 6;
        } else {
            static const char from[] = "\"\\/bfnrt";
            static const char to[] = "\"\\/\b\f\n\r\t";
            const char *found = std::strchr(from, escaped);
            if (!found || escaped == '\0')
                return false;
            text->append(QLatin1Char(to[found - from]));
            i += 2;
        }
        run = i;
    }
    return false;
}

// Qt's JSON parser keeps no more than one value of a repeated key and leaks the others when they are objects or
// arrays, so a manifest that repeats a key is refused before Qt parses it. Only what decides that is read here:
// containers, strings and the colon after a key; everything else is left to Qt's parser, which judges the whole.
bool findRepeatedKey(const QByteArray &json, QString *repeated)
{
    // One entry per open container: the keys seen so far for an object, nothing for an array. Iterative, so
    // that the deepest nesting 64 KiB can hold costs no stack.
    std::vector<std::optional<QSet<QString>>> open;
    const int n = json.size();
    int i = 0;
    while (i < n) {
        const char c = json.at(i);
        if (c == '"') {
            QString text;
            if (!readString(json, i, &text))
                return false;
            int next = i;
            while (next < n
                   && (json.at(next) == ' ' || json.at(next) == '\t' || json.at(next) == '\n' || json.at(next) == '\r'))
                ++next;
            if (next < n && json.at(next) == ':' && !open.empty() && open.back()) {
                if (open.back()->contains(text)) {
                    *repeated = text;
                    return true;
                }
                open.back()->insert(text);
            }
            continue;
        }
        if (c == '{')
            open.emplace_back(QSet<QString>());
        else if (c == '[')
            open.emplace_back(std::nullopt);
        else if ((c == '}' || c == ']') && !open.empty())
            open.pop_back();
        ++i;
    }
    return false;
}

} // namespace

std::optional<UpdateManifest> UpdateManifest::parse(const QByteArray &json, const QString &expectedApp, QString *why)
{
    auto refuse = [why](const QString &reason) -> std::optional<UpdateManifest> {
        if (why)
            *why = reason;
        return std::nullopt;
    };

    QString repeated;
    if (findRepeatedKey(json, &repeated))
        return refuse(QStringLiteral("the key \"%1\" appears twice in one object").arg(repeated.left(64)));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return refuse(QStringLiteral("malformed JSON at offset %1: %2").arg(error.offset).arg(error.errorString()));
    if (!document.isObject())
        return refuse(QStringLiteral("the manifest is not a JSON object"));
    const QJsonObject root = document.object();

    const QJsonValue format = root.value(QLatin1String("format"));
    if (!format.isDouble() || format.toDouble() != Format)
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
