// The address rules of the update layer: which URLs it fetches and which redirects it follows.
#pragma once

#include <QString>
#include <QUrl>

namespace upgrade {

class UrlRules final
{
public:
    // HTTPS anywhere; plain HTTP only to a loopback address (localhost, 127.0.0.0/8, ::1), so that tests can serve
    // the manifest.
    static bool isAllowedUrl(const QUrl &url);
    // A redirect must stay on the same host and port (HTTP's port 80 may move to HTTPS's 443), must not leave
    // HTTPS and must land on an allowed address.
    static bool isAllowedRedirect(const QUrl &from, const QUrl &to, QString *why);
    // The package comes from where the manifest came from: the same scheme, host and port, or HTTPS on the same
    // host where a redirect from the manifest's address would be followed (HTTP's port 80 to HTTPS's 443).
    static bool isAllowedPackageUrl(const QUrl &manifest, const QUrl &package, QString *why);
};

} // namespace upgrade
