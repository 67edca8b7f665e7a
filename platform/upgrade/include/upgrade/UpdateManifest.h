// The update server's answer to a check: the newest version and the package that installs it.
#pragma once

#include "upgrade/VersionNumber.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace upgrade {

struct UpdateManifest final
{
    static constexpr int Format = 1;

    // Accepts only a complete, well-formed manifest for `expectedApp`; anything else is nullopt and `why` says
    // what was wrong. The format is documented in Upgrade.h.
    static std::optional<UpdateManifest> parse(const QByteArray &json, const QString &expectedApp, QString *why);

    QString versionText;
    VersionNumber version;
    QUrl packageUrl;
    qint64 packageSize = 0;
    QByteArray packageSha256; // 32 raw bytes
    QByteArray packageSignature; // 64 raw bytes, Ed25519 over PackageVerifier::signedMessage()
};

} // namespace upgrade
