// One GET under the update layer's rules: allowed addresses, redirects, a byte cap and a deadline.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

namespace upgrade {

// Lives on the thread of the network access manager it is given; everything it does happens there.
class HttpFetch final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxRedirects = 3;

    // With a sink the body is written there as it arrives, else it is kept in memory (see body()).
    HttpFetch(QNetworkAccessManager* manager, const QUrl& url, qint64 maxBytes, QIODevice* sink = nullptr,
              QObject* parent = nullptr);
    ~HttpFetch() override;

    // The whole fetch, redirects included, must end within `msecs`; 0 means no deadline.
    void setDeadline(int msecs);

    void start();
    // Stops the transfer; the fetch ends as failed with the reason "cancelled".
    void cancel();

    bool isFinished() const { return m_finished; }
    bool succeeded() const { return m_finished && m_error.isEmpty(); }
    bool wasCancelled() const { return m_cancelled; }
    QString errorString() const { return m_error; }
    QByteArray body() const { return m_body; }
    qint64 bytesReceived() const { return m_received; }

    // HTTPS anywhere; plain HTTP only to a loopback address, so that tests can serve the manifest.
    static bool isAllowedUrl(const QUrl& url);
    // A redirect must stay on the same host, must not leave HTTPS and must land on an allowed address.
    static bool isAllowedRedirect(const QUrl& from, const QUrl& to, QString* why);

signals:
    void progress(qint64 bytesReceived);
    void finished();

private:
    void get(const QUrl& url);
    void onMetaDataChanged();
    void onReadyRead();
    void onReplyFinished();
    void fail(const QString& why);
    void succeed();
    void dropReply();
    int statusCode() const;

    QNetworkAccessManager* m_manager;
    QUrl m_url;
    qint64 m_maxBytes;
    QIODevice* m_sink;
    QPointer<QNetworkReply> m_reply;
    QTimer m_deadline;
    QByteArray m_body;
    QString m_error;
    qint64 m_received = 0;
    int m_redirects = 0;
    bool m_finished = false;
    bool m_cancelled = false;
};

} // namespace upgrade
