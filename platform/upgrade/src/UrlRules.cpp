/*
 * Decides which addresses the update layer may use: HTTPS to any host, plain HTTP only to a
 * loopback host. A redirect must also stay on its host and may not fall back from HTTPS, and a
 * package address is judged as if the manifest's address redirected to it. A null `why` is
 * accepted throughout.
 */
#include "upgrade/UrlRules.h"

#include <QStringList>

namespace upgrade {

namespace {

// QUrl gives an IP address host in its canonical form: "127.1" reads as 127.0.0.1, "[0::1]" as ::1.
bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("::1"))
        return true;
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts.first() != QLatin1String("127"))
        return false;
    for (const QString &part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 10);
        // toUInt() alone would take a leading sign such as "+1", hence the test of the first
        // character.
        if (!ok || value > 255 || part.isEmpty() || part.size() > 3 || !part.at(0).isDigit())
            return false;
    }
    return true;
}

// Fills in 443 or 80 when the address names no port, so an HTTPS address with an explicit 443
// matches one without.
int effectivePort(const QUrl &url)
{
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

} // namespace

bool UrlRules::isAllowedUrl(const QUrl &url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

bool UrlRules::isAllowedRedirect(const QUrl &from, const QUrl &to, QString *why)
{
    auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!isAllowedUrl(to))
        return refuse(QStringLiteral("redirect to a refused address %1").arg(to.toDisplayString()));
    if (from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return refuse(QStringLiteral("redirect from HTTPS to %1").arg(to.scheme()));
    if (from.host().compare(to.host(), Qt::CaseInsensitive) != 0)
        return refuse(QStringLiteral("redirect to another host %1").arg(to.host()));
    // Another port on the same host may be another program. Moving from HTTP's own port to HTTPS's is the
    // usual upgrade and stays allowed.
    const int fromPort = effectivePort(from);
    const int toPort = effectivePort(to);
    // HTTP on 80 to HTTPS on 443 passes; HTTP on 8080 to HTTPS on 443 does not, as fromPort is not
    // 80.
    const bool upgrade = from.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
                         && to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && fromPort == 80
                         && toPort == 443;
    if (fromPort != toPort && !upgrade)
        return refuse(QStringLiteral("redirect to another port %1").arg(toPort));
    return true;
}

bool UrlRules::isAllowedPackageUrl(const QUrl &manifest, const QUrl &package, QString *why)
{
    // Collected apart from `why`, so that it can be wrapped in the fuller message and `why` stays
    // untouched on success.
    QString reason;
    if (isAllowedRedirect(manifest, package, &reason))
        return true;
    if (why)
        *why = QStringLiteral("package address %1 refused: not where the manifest came from (%2)")
                   .arg(package.toDisplayString(), reason);
    return false;
}

} // namespace upgrade
