// A small HTTP/1.1 server on 127.0.0.1 that answers each path the way a test tells it to.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

class LoopbackHttpServer final : public QTcpServer
{
    Q_OBJECT

public:
    enum class Mode {
        Normal, // status, headers and body at once, with a Content-Length
        NoLength, // the body ends when the connection closes, no Content-Length
        Silent, // accepts the connection and never answers
        Trickle, // headers at once, then trickleBytes of the body every few milliseconds
        Endless, // headers without a length, then the body repeated for as long as the client reads
        Raw, // the body as it stands, no status line or header of ours, then endlessTail for as long as the
        // client reads (if it is not empty)
    };

    struct Response
    {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        Mode mode = Mode::Normal;
        int trickleBytes = 1;
        QByteArray endlessTail; // Raw only
    };

    explicit LoopbackHttpServer(QObject *parent = nullptr);

    // Listens on 127.0.0.1 at a free port.
    bool start();
    // From now on every connection is TLS with this certificate and key (PEM); url() gives https addresses.
    void setTls(const QByteArray &certificatePem, const QByteArray &keyPem);
    QUrl url(const QString &path) const;

    // `path` as it appears on the wire, percent-encoded.
    void setResponse(const QString &path, const Response &response);
    static Response redirect(const QByteArray &location, int status = 302);
    // A gzip stream (RFC 1952) that inflates to `size` zero bytes at about 160 : 1, made without holding them.
    static QByteArray gzipOfZeros(qint64 size);

    // The path and query of every request received, in order.
    QList<QUrl> requests() const { return m_requests; }

signals:
    void signalRequestReceived(const QUrl &target);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QUrl &target);

    QHash<QString, Response> m_responses;
    QByteArray m_certificate;
    QByteArray m_key;
    QList<QUrl> m_requests;
};
