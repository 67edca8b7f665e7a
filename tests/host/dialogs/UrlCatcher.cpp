/*
 * Collects the "file" URLs given to QDesktopServices while the object lives, by registering
 * openUrl() as their handler.
 */
#include "UrlCatcher.h"

#include <QDesktopServices>

UrlCatcher::UrlCatcher()
{
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
}

UrlCatcher::~UrlCatcher()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void UrlCatcher::openUrl(const QUrl &url)
{
    urls << url;
}
