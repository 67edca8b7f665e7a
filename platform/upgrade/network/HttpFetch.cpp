/*
 * Fetches one address over HTTP/1.1 on a bare TCP or TLS socket and parses the answer as it
 * arrives, under limits on size, time and rate. start() arms the timers and calls get(), which
 * opens the socket; onReadyRead() feeds the bytes to consume(), a state machine running from
 * status line through headers to a plain or chunked body. acceptBody() passes body bytes to the
 * sink or to memory. An allowed redirect calls get() again while timers and byte counts run on.
 * fail() or succeed(), whichever comes first, emits signalFinished, so settings and connections
 * must be made before start().
 */
#include "HttpFetch.h"

#include "upgrade/UrlRules.h"

#include <QIODevice>
#include <QSslSocket>
#include <QTcpSocket>

#include <openssl/evp.h>

#include <cstring>

namespace upgrade {

namespace {

constexpr int kMaxLengthDigits = 18; // below 2^63
constexpr int kMaxChunkSizeDigits = 15; // below 2^60
// Floor for the rate timer's interval: a window of 50 ms would otherwise tick every 5 ms.
constexpr int kMinimumRateTickMs = 10;

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isHttps(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// Stricter than Qt's own number parsing, which lets signs and spaces through. The digit limit
// keeps the later conversion from overflowing.
bool allDigits(const QByteArray &text, int maxDigits)
{
    if (text.isEmpty() || text.size() > maxDigits)
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

bool isHeaderName(const QByteArray &name, const char *expected)
{
    return name.compare(expected, Qt::CaseInsensitive) == 0;
}

// Builds the whole request. Only path and query go into the target, so a fragment or user name in
// the URL is not sent.
QByteArray requestFor(const QUrl &url)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // QUrl gives an IPv6 host without brackets, but the Host header needs them to tell the address
    // from the port: ::1 on port 8080 becomes [::1]:8080.
    if (host.contains(':'))
        host = '[' + host + ']';
    const int defaultPort = isHttps(url) ? 443 : 80;
    if (url.port(defaultPort) != defaultPort)
        host += ':' + QByteArray::number(url.port());
    // Connection: close, so that the end of an answer without a length is the end of the connection.
    return "GET " + target + " HTTP/1.1\r\nHost: " + host
           + "\r\nUser-Agent: upgrade/1\r\nAccept-Encoding: identity\r\nConnection: close\r\n\r\n";
}

} // namespace

// With a null sink the body is collected in memory. The sink is neither opened nor closed here, so
// it must be open for writing before body bytes come.
HttpFetch::HttpFetch(const QUrl &url, qint64 maxBytes, QIODevice *sink, QObject *parent)
    : QObject(parent)
    , m_url(url)
    , m_maxBytes(maxBytes)
    , m_sink(sink)
    , m_hash(nullptr, EVP_MD_CTX_free)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        // Set before fail(), because fail() emits signalFinished at once and a directly connected
        // slot may ask why the fetch ended. The stall, rate and cancel flags follow the same
        // order.
        m_timedOut = true;
        fail(QStringLiteral("no complete answer within %1 ms").arg(m_deadline.interval()));
    });
    m_stall.setSingleShot(true);
    connect(&m_stall, &QTimer::timeout, this, [this] {
        m_stalled = true;
        fail(QStringLiteral("no byte came for %1 ms").arg(m_stall.interval()));
    });
    connect(&m_rateTimer, &QTimer::timeout, this, &HttpFetch::onRateTick);
}

// Drops the connection without emitting signalFinished.
HttpFetch::~HttpFetch()
{
    dropSocket();
}

// Only start() arms the timer, and an interval of 0 leaves the fetch without a deadline.
void HttpFetch::setDeadline(int msecs)
{
    m_deadline.setInterval(msecs);
}

void HttpFetch::setStallTimeout(int msecs)
{
    m_stall.setInterval(msecs);
}

// Negative values become 0. Both numbers must be above 0 or start() leaves the rate rule off.
void HttpFetch::setMinimumRate(qint64 bytesPerSecond, int windowMsecs)
{
    m_minimumRate = qMax<qint64>(0, bytesPerSecond);
    m_rateWindowMs = qMax(0, windowMsecs);
}

// Must be called before start(), which creates the digest context; later calls change nothing.
void HttpFetch::setHashBody(bool hash)
{
    m_hashBody = hash;
}

// A refused address or a failed SHA-256 set-up emits signalFinished before this returns, so the
// caller must be connected by then.
void HttpFetch::start()
{
    m_clock.start();
    if (m_deadline.interval() > 0)
        m_deadline.start();
    if (m_stall.interval() > 0)
        m_stall.start();
    if (m_minimumRate > 0 && m_rateWindowMs > 0) {
        // The sample of 0 bytes at 0 ms is the baseline for the first full window. Ten ticks make
        // up a window: 60000 ms is sampled every 6000 ms.
        m_rateSamples.assign(1, {0, 0});
        m_rateTimer.start(qMax(kMinimumRateTickMs, m_rateWindowMs / 10));
    }
    if (!UrlRules::isAllowedUrl(m_url)) {
        fail(QStringLiteral("refused address %1 (HTTPS, or HTTP to a loopback address)").arg(m_url.toDisplayString()));
        return;
    }
    if (m_hashBody) {
        m_hash.reset(EVP_MD_CTX_new());
        if (!m_hash || EVP_DigestInit_ex(m_hash.get(), EVP_sha256(), nullptr) != 1) {
            fail(QStringLiteral("cannot set up the SHA-256"));
            return;
        }
    }
    m_readBuffer.resize(static_cast<int>(ReadBufferBytes));
    get(m_url);
}

// Emits signalFinished before returning. After the fetch has ended it does nothing, so a late
// cancel cannot change the outcome.
void HttpFetch::cancel()
{
    if (m_finished)
        return;
    m_cancelled = true;
    fail(QStringLiteral("cancelled"));
}

// Runs for the first address and again for each redirect followed. It resets what belongs to a
// single answer; the deadline, m_wireBytes and m_redirects are left alone, so they span the whole
// chain.
void HttpFetch::get(const QUrl &url)
{
    m_current = url;
    // Lets a consume() still on the call stack notice that its remaining bytes belong to the
    // previous answer.
    ++m_answer;
    m_state = State::Connecting;
    m_line.clear();
    m_headBytes = 0;
    m_status = 0;
    m_location.clear();
    m_contentEncoding.clear();
    // -1 means no length was announced, which differs from an announced length of 0.
    m_contentLength = -1;
    m_chunked = false;
    m_transferEncodingSeen = false;

    const bool https = isHttps(url);
    if (https && !QSslSocket::supportsSsl()) {
        fail(QStringLiteral("HTTPS is not available here: no TLS library"));
        return;
    }
    // A child, so that a socket dropped inside its own signal and left to deleteLater() still goes with us.
    QTcpSocket *socket = https ? new QSslSocket(this) : new QTcpSocket(this);
    m_socket = socket;
    // Without a limit the socket reads ahead of us as fast as the server sends.
    socket->setReadBufferSize(ReadBufferBytes);
    connect(socket, &QTcpSocket::readyRead, this, &HttpFetch::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &HttpFetch::onDisconnected);
    connect(socket, &QAbstractSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) { onSocketError(error); });
    const quint16 port = static_cast<quint16>(url.port(https ? 443 : 80));
    if (https) {
        auto *ssl = static_cast<QSslSocket *>(socket);
        // Waits for encrypted() rather than connected(), so that the request is written only after
        // the TLS handshake.
        connect(ssl, &QSslSocket::encrypted, this, &HttpFetch::onConnected);
        // Not ignored: an answer from a server whose certificate does not verify is no answer.
        connect(ssl, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), this,
                [this](const QList<QSslError> &errors) {
                    fail(QStringLiteral("TLS: %1").arg(errors.isEmpty() ? QStringLiteral("handshake failed")
                                                                        : errors.first().errorString()));
                });
        ssl->connectToHostEncrypted(url.host(), port);
    } else {
        connect(socket, &QTcpSocket::connected, this, &HttpFetch::onConnected);
        socket->connectToHost(url.host(), port);
    }
}

void HttpFetch::onConnected()
{
    if (m_finished || !m_socket)
        return;
    m_state = State::StatusLine;
    m_socket->write(requestFor(m_current));
}

// Reads until the socket is empty or no longer current. consume() may end the fetch or follow a
// redirect, and both replace or clear m_socket; the old socket is released with deleteLater(), so
// the local pointer can still be compared.
void HttpFetch::onReadyRead()
{
    QTcpSocket *socket = m_socket.data();
    // The socket holds at most its read buffer; one read takes what it has, and the event loop refills it.
    while (!m_finished && socket && socket == m_socket && socket->bytesAvailable() > 0) {
        const qint64 got = socket->read(m_readBuffer.data(), m_readBuffer.size());
        if (got <= 0)
            break;
        // Counts everything received, heads and chunk framing included. The rate rule uses this
        // number, while m_received counts body bytes alone.
        m_wireBytes += got;
        // start() on a running timer begins its interval anew, so the stall time is measured from
        // the latest read.
        if (m_stall.interval() > 0)
            m_stall.start();
        const qint64 before = m_received;
        consume(m_readBuffer.constData(), got);
        // Emitted at most once per read, and not for reads that brought only head or framing
        // bytes.
        if (!m_finished && m_received != before)
            emit signalProgress(m_received);
    }
}

void HttpFetch::onDisconnected()
{
    if (m_finished || !m_socket)
        return;
    // What arrived before the end is still to be read.
    onReadyRead();
    if (m_finished)
        return;
    // Only a body with neither a length nor chunks may end with the connection. A chunked body is
    // never in this state, so one cut short fails below, as does one shorter than its
    // Content-Length.
    if (m_state == State::Body && m_contentLength < 0) {
        succeed();
        return;
    }
    if (m_state == State::Connecting || (m_state == State::StatusLine && m_wireBytes == 0))
        fail(QStringLiteral("no answer from %1").arg(m_current.toDisplayString()));
    else
        fail(QStringLiteral("the connection ended before the answer was complete (%1 body bytes)").arg(m_received));
}

void HttpFetch::onSocketError(int error)
{
    if (m_finished || !m_socket)
        return;
    // The server closing the connection is how an answer without a length ends.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        onDisconnected();
        return;
    }
    fail(m_socket->errorString());
}

// Compares the bytes of the latest window with the minimum. With 1024 bytes a second over 60000
// ms, the first verdict falls at about 60 s and needs 61440 bytes; exactly that many passes.
void HttpFetch::onRateTick()
{
    if (m_finished)
        return;
    const qint64 now = m_clock.elapsed();
    m_rateSamples.emplace_back(now, m_wireBytes);
    const qint64 windowStart = now - m_rateWindowMs;
    // Keep the newest sample at or before the window's start, and everything after it.
    while (m_rateSamples.size() >= 2 && m_rateSamples[1].first <= windowStart)
        m_rateSamples.pop_front();
    const auto &[since, bytesThen] = m_rateSamples.front();
    if (since > windowStart)
        return; // less than one window so far
    // The front sample may be somewhat older than the window, so the real span is used.
    // Multiplying both sides instead of dividing avoids losing a fraction to rounding.
    const qint64 span = now - since;
    if ((m_wireBytes - bytesThen) * 1000 < m_minimumRate * span) {
        m_tooSlow = true;
        fail(QStringLiteral("fewer than %1 bytes a second came over %2 ms").arg(m_minimumRate).arg(span));
    }
}

// Gathers a line that may be spread over several reads, advancing data and size past what it took.
// True means m_line holds a whole line without its line end, which the caller must clear. False
// means either that more bytes are needed or that fail() has run, which m_finished tells apart.
bool HttpFetch::takeLine(const char *&data, qint64 &size, int limit, const char *what)
{
    const auto *newline = static_cast<const char *>(std::memchr(data, '\n', static_cast<size_t>(size)));
    const qint64 take = newline ? newline - data + 1 : size;
    // The LF is not counted but a CR is. If "HTTP/1.1 2" is held and "00 OK\r\n" arrives, take is
    // 7 and lineBytes is 10 + 7 - 1 = 16. Testing before the append keeps m_line within the limit
    // even when no LF ever comes.
    const qint64 lineBytes = m_line.size() + take - (newline ? 1 : 0);
    if (lineBytes > limit) {
        fail(QStringLiteral("%1 longer than %2 bytes").arg(QLatin1String(what)).arg(limit));
        return false;
    }
    // The sum bounds many short lines, which the limit per line would let through. Chunk-size
    // lines are left out, as their number grows with the body.
    if (m_state == State::StatusLine || m_state == State::HeaderLines || m_state == State::Trailer) {
        m_headBytes += static_cast<int>(take);
        if (m_headBytes > MaxHeadBytes) {
            fail(QStringLiteral("%1 longer than %2 bytes")
                     .arg(m_state == State::Trailer ? QStringLiteral("trailer") : QStringLiteral("answer head"))
                     .arg(MaxHeadBytes));
            return false;
        }
    }
    m_line.append(data, static_cast<int>(take - (newline ? 1 : 0)));
    data += take;
    size -= take;
    if (!newline)
        return false;
    // Removed only once the LF is there, because CR and LF may come in different reads. A bare LF
    // is accepted as a line end too.
    if (m_line.endsWith('\r'))
        m_line.chop(1);
    return true;
}

// Takes one step of the state machine per pass, each using up part of the input or changing the
// state. Input may break off anywhere; m_line, m_chunkLeft and m_state carry the position to the
// next call.
void HttpFetch::consume(const char *data, qint64 size)
{
    // A redirect followed on the way starts a new answer; what is left here belongs to the old one.
    const int answer = m_answer;
    while (size > 0 && !m_finished && answer == m_answer) {
        switch (m_state) {
        case State::Connecting:
            // TLS gives no bytes before the handshake; plain HTTP may see an answer before connected() came.
            m_state = State::StatusLine;
            break;
        case State::StatusLine:
            if (takeLine(data, size, MaxLineBytes, "status line"))
                onStatusLine();
            break;
        case State::HeaderLines:
            if (takeLine(data, size, MaxLineBytes, "header line"))
                onHeaderLine();
            break;
        case State::Body: {
            // Bytes past the announced length are not taken: with a length of 10, 6 received and 8
            // at hand, n is 4 and the other 4 are ignored.
            const qint64 n = m_contentLength >= 0 ? qMin(size, m_contentLength - m_received) : size;
            if (!acceptBody(data, n))
                return;
            data += n;
            size -= n;
            if (m_contentLength >= 0 && m_received == m_contentLength) {
                succeed();
                return;
            }
            break;
        }
        // The body "5\r\nhello\r\n0\r\n\r\n" goes through ChunkSize (5), ChunkData (hello),
        // ChunkDataEnd (an empty line), ChunkSize (0) and Trailer, whose empty line ends the
        // answer.
        case State::ChunkSize:
            if (takeLine(data, size, MaxLineBytes, "chunk-size line"))
                onChunkSizeLine();
            break;
        case State::ChunkData: {
            const qint64 n = qMin(size, m_chunkLeft);
            if (!acceptBody(data, n))
                return;
            data += n;
            size -= n;
            m_chunkLeft -= n;
            if (m_chunkLeft == 0)
                m_state = State::ChunkDataEnd;
            break;
        }
        case State::ChunkDataEnd:
            if (takeLine(data, size, MaxLineBytes, "chunk end")) {
                // Anything between the chunk's data and its line end means that the announced size
                // and the data disagree, so the next size could not be found reliably.
                if (!m_line.isEmpty()) {
                    fail(QStringLiteral("malformed chunk: no line end after its data"));
                    return;
                }
                m_line.clear();
                m_state = State::ChunkSize;
            }
            break;
        case State::Trailer:
            if (takeLine(data, size, MaxLineBytes, "trailer line")) {
                if (m_line.isEmpty()) {
                    succeed();
                    return;
                }
                m_line.clear(); // trailer fields are not used
            }
            break;
        case State::Done:
            return;
        }
    }
}

// The prefix takes 9 characters, so the status is at 9 to 11 and a space must follow at 12 if the
// line goes on. "HTTP/1.1 200" passes, "HTTP/1.1 2000" does not.
void HttpFetch::onStatusLine()
{
    const QByteArray line = m_line;
    m_line.clear();
    // "HTTP/1.x NNN reason", the reason optional.
    const bool shaped = line.size() >= 12 && (line.startsWith("HTTP/1.1 ") || line.startsWith("HTTP/1.0 "))
                        && allDigits(line.mid(9, 3), 3) && (line.size() == 12 || line.at(12) == ' ');
    if (!shaped) {
        fail(QStringLiteral("malformed status line from %1").arg(m_current.toDisplayString()));
        return;
    }
    m_status = line.mid(9, 3).toInt();
    if (m_status < 100) {
        fail(QStringLiteral("malformed status line from %1").arg(m_current.toDisplayString()));
        return;
    }
    // Refused here because onHeadComplete() treats every status below 200 as interim and would
    // wait for another HTTP head.
    if (m_status == 101) {
        fail(QStringLiteral("protocol switch (101) refused"));
        return;
    }
    m_state = State::HeaderLines;
}

// Keeps only the four headers that decide how the body is read or where to go next; other
// well-formed headers are dropped. The empty line closes the head.
void HttpFetch::onHeaderLine()
{
    const QByteArray line = m_line;
    m_line.clear();
    if (line.isEmpty()) {
        onHeadComplete();
        return;
    }
    const int colon = line.indexOf(':');
    const QByteArray name = colon > 0 ? line.left(colon) : QByteArray();
    // A leading blank would be a folded continuation of the header before, and a blank inside the
    // name, as in "Content-Length : 5", could be read in two ways. Both end the fetch. The empty
    // line has returned already, so at(0) is valid.
    if (line.at(0) == ' ' || line.at(0) == '\t' || name.isEmpty() || name.contains(' ') || name.contains('\t')) {
        fail(QStringLiteral("malformed header line from %1").arg(m_current.toDisplayString()));
        return;
    }
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (isHeaderName(name, "Content-Length")) {
        if (!allDigits(value, kMaxLengthDigits)) {
            fail(QStringLiteral("malformed Content-Length"));
            return;
        }
        const qint64 length = value.toLongLong();
        // A repeated header with the same number is harmless; two different numbers would leave
        // the end of the body undecided.
        if (m_contentLength >= 0 && m_contentLength != length) {
            fail(QStringLiteral("two different Content-Length headers"));
            return;
        }
        m_contentLength = length;
    } else if (isHeaderName(name, "Transfer-Encoding")) {
        // Only one chunked coding; anything layered on it would have to be undone without a limit.
        if (m_transferEncodingSeen || value.compare("chunked", Qt::CaseInsensitive) != 0) {
            fail(QStringLiteral("transfer encoding \"%1\" refused").arg(QString::fromLatin1(value)));
            return;
        }
        m_transferEncodingSeen = true;
        m_chunked = true;
    } else if (isHeaderName(name, "Content-Encoding")) {
        // Repeated headers are joined as one list, so a second coding cannot hide behind
        // "identity": the joined text no longer equals it and onHeadComplete() refuses it.
        m_contentEncoding += m_contentEncoding.isEmpty() ? value : ", " + value;
    } else if (isHeaderName(name, "Location")) {
        if (!m_location.isEmpty()) {
            fail(QStringLiteral("more than one redirect target"));
            return;
        }
        m_location = value;
    }
}

// Everything that can be judged from the status line and the headers is judged here, before any body is read.
void HttpFetch::onHeadComplete()
{
    if (m_status < 200) {
        // An interim answer: the real one follows, and its head counts toward the same bound.
        m_location.clear();
        m_contentEncoding.clear();
        m_contentLength = -1;
        m_chunked = false;
        m_transferEncodingSeen = false;
        m_state = State::StatusLine;
        return;
    }
    // Tested before the general check for 300 and above, so that only the redirect statuses are
    // followed; 300 and 304, for example, fail below.
    if (isRedirectStatus(m_status)) {
        followRedirect();
        return;
    }
    if (m_status == 206) {
        fail(QStringLiteral("partial content (206) refused: the whole body was asked for"));
        return;
    }
    if (m_status >= 300) {
        fail(QStringLiteral("HTTP status %1 from %2").arg(m_status).arg(m_current.toDisplayString()));
        return;
    }
    if (!m_contentEncoding.isEmpty() && m_contentEncoding.compare("identity", Qt::CaseInsensitive) != 0) {
        fail(QStringLiteral("content encoding \"%1\" refused").arg(QString::fromLatin1(m_contentEncoding)));
        return;
    }
    if (m_chunked && m_contentLength >= 0) {
        fail(QStringLiteral("both a length and a chunked body announced"));
        return;
    }
    // An unannounced length is -1 and passes. acceptBody() then holds the body to the limit as it
    // comes, and chunks are also checked by their announced size.
    if (m_contentLength > m_maxBytes) {
        fail(QStringLiteral("announced body of %1 bytes exceeds the limit of %2").arg(m_contentLength).arg(m_maxBytes));
        return;
    }
    if (m_chunked) {
        m_state = State::ChunkSize;
    } else if (m_contentLength == 0) {
        succeed();
    } else {
        m_state = State::Body;
    }
}

// Drops a chunk extension and reads the rest as hexadecimal: "1A;x=y" gives 26. The characters are
// checked first, since the conversion itself would accept a sign or a "0x" prefix.
void HttpFetch::onChunkSizeLine()
{
    QByteArray line = m_line;
    m_line.clear();
    const int extension = line.indexOf(';');
    if (extension >= 0)
        line.truncate(extension);
    line = line.trimmed();
    bool ok = !line.isEmpty() && line.size() <= kMaxChunkSizeDigits;
    for (const char c : line)
        ok = ok && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
    if (!ok) {
        fail(QStringLiteral("malformed chunk size"));
        return;
    }
    const qint64 chunk = line.toLongLong(nullptr, 16);
    if (chunk == 0) {
        // The trailer gets a size allowance of its own instead of what the head left over.
        m_headBytes = 0;
        m_state = State::Trailer;
        return;
    }
    // Refuses the chunk before any of its data is taken: with a limit of 100 and 90 received, a
    // size of 11 fails. Subtracting avoids the overflow that adding a huge chunk size could cause.
    if (chunk > m_maxBytes - m_received) {
        fail(QStringLiteral("body exceeds the limit of %1 bytes").arg(m_maxBytes));
        return;
    }
    m_chunkLeft = chunk;
    m_state = State::ChunkData;
}

// Checks the limit, stores, hashes and only then counts, so m_received covers only bytes that went
// through every step. After false, fail() has already run and the caller must simply return.
bool HttpFetch::acceptBody(const char *data, qint64 size)
{
    if (size > m_maxBytes - m_received) {
        fail(QStringLiteral("body exceeds the limit of %1 bytes").arg(m_maxBytes));
        return false;
    }
    if (m_sink) {
        // A short write is retried: the retry says why (a full disk, for one).
        for (qint64 done = 0; done < size;) {
            const qint64 wrote = m_sink->write(data + done, size - done);
            if (wrote <= 0) {
                fail(QStringLiteral("cannot write the download: %1").arg(m_sink->errorString()));
                return false;
            }
            done += wrote;
        }
    } else {
        m_body.append(data, static_cast<int>(size));
    }
    if (m_hash && EVP_DigestUpdate(m_hash.get(), data, static_cast<size_t>(size)) != 1) {
        fail(QStringLiteral("cannot compute the SHA-256"));
        return false;
    }
    m_received += size;
    return true;
}

// A redirect's body is never read: it is judged and followed as soon as its head is there.
void HttpFetch::followRedirect()
{
    if (m_location.isEmpty()) {
        fail(QStringLiteral("redirect without a target from %1").arg(m_current.toDisplayString()));
        return;
    }
    // A relative target is resolved against the address that sent it, not the first one: "c" from
    // /a/b leads to /a/c.
    const QUrl target = m_current.resolved(QUrl::fromEncoded(m_location, QUrl::StrictMode));
    QString why;
    // Counted before the comparison, so exactly MaxRedirects are followed and the next one fails.
    if (++m_redirects > MaxRedirects) {
        fail(QStringLiteral("more than %1 redirects").arg(MaxRedirects));
    } else if (!UrlRules::isAllowedRedirect(m_current, target, &why)) {
        fail(why);
    } else {
        // The old socket must go before get() overwrites m_socket, or its signals would still
        // reach this object during the new answer.
        dropSocket();
        get(target);
    }
}

void HttpFetch::dropSocket()
{
    if (!m_socket)
        return;
    QTcpSocket *socket = m_socket.data();
    // Cleared before the abort, so that a nested call finds no socket and returns.
    m_socket.clear();
    // Disconnect first: abort() may emit disconnected() at once.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

// The first outcome stands; later calls return at once. Bytes already written to the sink stay
// there. The signal comes last, when timers, digest and socket are already released.
void HttpFetch::fail(const QString &why)
{
    if (m_finished)
        return;
    m_error = why.isEmpty() ? QStringLiteral("unknown failure") : why;
    m_finished = true;
    m_state = State::Done;
    m_deadline.stop();
    m_stall.stop();
    m_rateTimer.stop();
    m_hash.reset();
    dropSocket();
    emit signalFinished();
}

void HttpFetch::succeed()
{
    if (m_finished)
        return;
    // The digest is completed before m_finished is set, because fail() would otherwise return
    // without reporting an error. The result is 32 raw bytes, not hex.
    if (m_hash) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(m_hash.get(), digest, &length) != 1) {
            fail(QStringLiteral("cannot compute the SHA-256"));
            return;
        }
        m_sha256 = QByteArray(reinterpret_cast<const char *>(digest), static_cast<int>(length));
        m_hash.reset();
    }
    m_finished = true;
    m_state = State::Done;
    m_deadline.stop();
    m_stall.stop();
    m_rateTimer.stop();
    dropSocket();
    emit signalFinished();
}

} // namespace upgrade
