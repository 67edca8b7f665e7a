// One GET under the update layer's rules (UrlRules): allowed addresses, redirects, a byte cap and deadlines.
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
// A server's answer is judged at its headers: any status but 2xx or a redirect fails there, and so do 206 (a part
// of the body is no body), a content encoding (no compressed body is inflated) and an announced length over the
// cap. A redirect's body is never read.
class HttpFetch final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxRedirects = 3;
    // How far Qt may read ahead of us; bounds the memory one fetch holds at any time.
    static constexpr qint64 kReadBufferBytes = 64 * 1024;

    // With a sink the body is written there as it arrives, else it is kept in memory (see body()).
    HttpFetch(QNetworkAccessManager *manager, const QUrl &url, qint64 maxBytes, QIODevice *sink = nullptr,
              QObject *parent = nullptr);
    ~HttpFetch() override;

    // The whole fetch, redirects included, must end within `msecs`; 0 means no deadline.
    void setDeadline(int msecs);
    // The fetch ends when no byte has come for `msecs`; 0 means it may wait for as long as the deadline lets it.
    void setStallTimeout(int msecs);

    void start();
    // Stops the transfer; the fetch ends as failed with the reason "cancelled".
    void cancel();

    bool isFinished() const { return m_finished; }
    bool succeeded() const { return m_finished && m_error.isEmpty(); }
    bool wasCancelled() const { return m_cancelled; }
    bool stalled() const { return m_stalled; }
    bool timedOut() const { return m_timedOut; }
    QString errorString() const { return m_error; }
    QByteArray body() const { return m_body; }
    qint64 bytesReceived() const { return m_received; }

signals:
    void progress(qint64 bytesReceived);
    void finished();

private:
    void get(const QUrl &url);
    void onMetaDataChanged();
    void checkHeaders();
    void followRedirect();
    void onReadyRead();
    void onReplyFinished();
    void fail(const QString &why);
    void succeed();
    void dropReply();
    int statusCode() const;

    QNetworkAccessManager *m_manager;
    QUrl m_url;
    qint64 m_maxBytes;
    QIODevice *m_sink;
    QPointer<QNetworkReply> m_reply;
    QTimer m_deadline;
    QTimer m_stall;
    QByteArray m_body;
    QString m_error;
    qint64 m_received = 0;
    int m_redirects = 0;
    bool m_headersChecked = false;
    bool m_finished = false;
    bool m_cancelled = false;
    bool m_stalled = false;
    bool m_timedOut = false;
};

} // namespace upgrade
