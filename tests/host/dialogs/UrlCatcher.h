// Test helper: takes the desktop's place for "file" URLs while it lives, so that nothing is really opened.
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

class UrlCatcher final : public QObject
{
    Q_OBJECT

public:
    UrlCatcher();
    ~UrlCatcher() override;

    QList<QUrl> urls; // every URL handed to QDesktopServices::openUrl, in order

public slots:
    void openUrl(const QUrl &url);
};
