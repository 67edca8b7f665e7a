// One GET under the update layer's rules (UrlRules), on an HTTP/1.1 client of our own with hard limits: allowed
// addresses, redirects, the size of the answer's head and body, and deadlines that every received byte counts for.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <deque>
#include <memory>

class QIODevice;
class QTcpSocket;

struct evp_md_ctx_st;

namespace upgrade {

// Lives on the thread that creates it; everything it does happens there, run by that thread's event loop.
// A server's answer is judged at its head: any status but 2xx or a redirect fails there, and so do 206 (a part of
// the body is no body), a content or transfer encoding other than identity or chunked (no compressed body is
// inflated), an announced length over the cap, and a head over MaxHeadBytes or a line over MaxLineBytes. A
// redirect's body is never read. The body stops at the first byte past the cap. What the server sends is held
// only in bounded buffers: the socket's read buffer and the line being read.
class HttpFetch final : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxRedirects = 3;
    // How much of the answer is read from the socket at a time; bounds the memory one fetch holds and the work
    // one event does (hashing 256 KiB takes well under a millisecond).
    static constexpr qint64 ReadBufferBytes = 256 * 1024;
    // The status line and header lines of one answer in all, interim (1xx) answers included; the trailer of a
    // chunked body has the same bound.
    static constexpr int MaxHeadBytes = 16 * 1024;
    // Any one line: the status line, a header line, a chunk-size line.
    static constexpr int MaxLineBytes = 8 * 1024;

    // With a sink the body is written there as it arrives, else it is kept in memory (see body()).
    HttpFetch(const QUrl &url, qint64 maxBytes, QIODevice *sink = nullptr, QObject *parent = nullptr);
    ~HttpFetch() override;

    // The whole fetch, redirects included, must end within `msecs`; 0 means no deadline.
    void setDeadline(int msecs);
    // The fetch ends when no byte has come for `msecs`; 0 means it may wait for as long as the deadline lets it.
    void setStallTimeout(int msecs);
    // The fetch ends when fewer than `bytesPerSecond` on average came over the last `windowMsecs`; 0 means no
    // such rule. Every byte the server sends counts, its head and framing as well as the body.
    void setMinimumRate(qint64 bytesPerSecond, int windowMsecs);
    // Computes the SHA-256 of the body as it arrives (see bodySha256()).
    void setHashBody(bool hash);

    void start();
    // Stops the transfer; the fetch ends as failed with the reason "cancelled".
    void cancel();

    bool isFinished() const { return m_finished; }
    bool succeeded() const { return m_finished && m_error.isEmpty(); }
    bool wasCancelled() const { return m_cancelled; }
    bool stalled() const { return m_stalled; }
    bool timedOut() const { return m_timedOut; }
    bool tooSlow() const { return m_tooSlow; }
    QString errorString() const { return m_error; }
    QByteArray body() const { return m_body; }
    qint64 bytesReceived() const { return m_received; }
    // 32 bytes once a hashed fetch has succeeded, else empty.
    QByteArray bodySha256() const { return m_sha256; }

signals:
    void signalProgress(qint64 bytesReceived);
    void signalFinished();

private:
    enum class State {
        Connecting,
        StatusLine,
        HeaderLines,
        Body, // up to the announced length, or to the connection's end without one
        ChunkSize,
        ChunkData,
        ChunkDataEnd, // the CRLF after a chunk's data
        Trailer,
        Done,
    };

    void get(const QUrl &url);
    void onConnected();
    void onReadyRead();
    void onDisconnected();
    void onSocketError(int error);
    void onRateTick();
    void consume(const char *data, qint64 size);
    // Appends to the line being read up to its LF; true when the line is complete.
    bool takeLine(const char *&data, qint64 &size, int limit, const char *what);
    void onStatusLine();
    void onHeaderLine();
    void onHeadComplete();
    void onChunkSizeLine();
    bool acceptBody(const char *data, qint64 size);
    void followRedirect();
    void dropSocket();
    void fail(const QString &why);
    void succeed();

    QUrl m_url;
    QUrl m_current;
    qint64 m_maxBytes;
    QIODevice *m_sink;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_readBuffer;
    QTimer m_deadline;
    QTimer m_stall;
    QTimer m_rateTimer;
    QElapsedTimer m_clock;
    // (milliseconds since start, bytes received by then), oldest first, spanning a little over one rate window.
    std::deque<std::pair<qint64, qint64>> m_rateSamples;
    qint64 m_minimumRate = 0;
    int m_rateWindowMs = 0;
    bool m_hashBody = false;
    std::unique_ptr<evp_md_ctx_st, void (*)(evp_md_ctx_st *)> m_hash;

    State m_state = State::Connecting;
    int m_answer = 0; // counts the requests made, redirects included
    QByteArray m_line;
    int m_headBytes = 0;
    int m_status = 0;
    QByteArray m_location;
    QByteArray m_contentEncoding;
    qint64 m_contentLength = -1;
    bool m_chunked = false;
    bool m_transferEncodingSeen = false;
    qint64 m_chunkLeft = 0;

    QByteArray m_body;
    QByteArray m_sha256;
    QString m_error;
    qint64 m_wireBytes = 0; // everything the server sent, head and framing included
    qint64 m_received = 0; // the body
    int m_redirects = 0;
    bool m_finished = false;
    bool m_cancelled = false;
    bool m_stalled = false;
    bool m_timedOut = false;
    bool m_tooSlow = false;
};

} // namespace upgrade
