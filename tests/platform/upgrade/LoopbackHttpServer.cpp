/*
 * Serves canned HTTP answers from a table keyed by encoded path, so that a test can stage
 * well-formed, slow, endless or malformed replies. A connection enters through
 * incomingConnection(), which puts TLS on it when a certificate is set, then onNewConnection()
 * wires its signals, onReadyRead() gathers the request head, and answer() looks up the path and
 * writes according to the response's mode. All of it runs on the event loop of the caller's
 * thread, with what belongs to one connection kept on its socket. The table is read at the time of
 * each request, so responses may be replaced while the server listens.
 */
#include "LoopbackHttpServer.h"

#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

namespace {
constexpr int kTrickleIntervalMs = 20;
// The endless body is written only while less than this waits in the socket, so the server's memory stays flat.
constexpr qint64 kEndlessBacklog = 1024 * 1024;

// Writes a deflate bit stream least significant bit first (RFC 1951, 3.1.1).
class BitWriter
{
public:
    // Bits fill m_byte from bit 0 upward and a full byte goes out at once. The two opening calls
    // of gzipOfZeros(), put(1, 1) and put(1, 2), leave m_byte at binary 011 with m_used at 3.
    void put(quint32 bits, int count)
    {
        for (int i = 0; i < count; ++i) {
            m_byte |= static_cast<quint8>(((bits >> i) & 1u) << m_used);
            if (++m_used == 8)
                flush();
        }
    }
    // Huffman codes go most significant bit first.
    void putCode(quint32 code, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            put((code >> i) & 1u, 1);
    }
    // A partly filled last byte is padded with zero bits, because flush() clears m_byte before the
    // next bits arrive.
    QByteArray finish()
    {
        if (m_used > 0)
            flush();
        return m_out;
    }

private:
    void flush()
    {
        m_out.append(static_cast<char>(m_byte));
        m_byte = 0;
        m_used = 0;
    }
    QByteArray m_out;
    quint8 m_byte = 0;
    int m_used = 0;
};

// The usual table-driven CRC-32 xors each data byte into the table index; for zero bytes that step
// drops out, so no data is needed. Size 0 gives 0, as the initial and final inversion cancel out.
quint32 crc32OfZeros(qint64 size)
{
    quint32 table[256];
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    quint32 crc = 0xffffffffu;
    for (qint64 i = 0; i < size; ++i)
        crc = table[crc & 0xffu] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}

void appendLittleEndian(QByteArray *out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out->append(static_cast<char>((value >> (8 * i)) & 0xffu));
}
} // namespace

LoopbackHttpServer::LoopbackHttpServer(QObject *parent)
    : QTcpServer(parent)
{
    connect(this, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
}

bool LoopbackHttpServer::start()
{
    // Port 0 lets the system choose a free port, so url() is meaningful only after this has
    // succeeded.
    return listen(QHostAddress::LocalHost, 0);
}

QUrl LoopbackHttpServer::url(const QString &path) const
{
    // The scheme follows the certificate held at this moment, so setTls() has to come before any
    // address is handed out.
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(m_certificate.isEmpty() ? QStringLiteral("http") : QStringLiteral("https"))
                    .arg(serverPort())
                    .arg(path));
}

void LoopbackHttpServer::setTls(const QByteArray &certificatePem, const QByteArray &keyPem)
{
    m_certificate = certificatePem;
    m_key = keyPem;
}

// The TLS branch hands its socket to addPendingConnection(), so onNewConnection() fetches it the
// same way as a plain one. The handshake goes on in the event loop afterwards, and readyRead then
// delivers decrypted bytes.
void LoopbackHttpServer::incomingConnection(qintptr socketDescriptor)
{
    if (m_certificate.isEmpty()) {
        QTcpServer::incomingConnection(socketDescriptor);
        return;
    }
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    socket->setLocalCertificate(QSslCertificate(m_certificate, QSsl::Pem));
    // QSslKey must be told the algorithm. A PEM header naming EC settles it; a generic "PRIVATE
    // KEY" header does not, so the key is tried as RSA and, if that gives a null key, read again
    // as EC.
    const QSslKey key(m_key, m_key.contains("EC PRIVATE KEY") ? QSsl::Ec : QSsl::Rsa, QSsl::Pem);
    socket->setPrivateKey(key.isNull() ? QSslKey(m_key, QSsl::Ec, QSsl::Pem) : key);
    addPendingConnection(socket);
    socket->startServerEncryption();
}

void LoopbackHttpServer::setResponse(const QString &path, const Response &response)
{
    m_responses.insert(path, response);
}

LoopbackHttpServer::Response LoopbackHttpServer::redirect(const QByteArray &location, int status)
{
    Response response;
    response.status = status;
    response.headers.append({QByteArrayLiteral("Location"), location});
    return response;
}

// For size 1000 the literal leaves 999, three matches of 258 leave 225, and one match of 225 ends
// the data. A full match costs 8 + 5 = 13 bits for 258 bytes, which is where the ratio of about
// 160 : 1 comes from.
QByteArray LoopbackHttpServer::gzipOfZeros(qint64 size)
{
    // One block with the fixed Huffman codes: a literal 0, then matches of 258 bytes at distance 1.
    BitWriter bits;
    bits.put(1, 1); // last block
    bits.put(1, 2); // fixed codes
    qint64 left = size;
    if (left > 0) {
        bits.putCode(0x30, 8); // literal 0
        --left;
    }
    while (left > 0) {
        // The last match may be shorter; lengths below 3 are written as literals.
        const qint64 length = qMin<qint64>(left, 258);
        if (length < 3) {
            for (qint64 i = 0; i < length; ++i)
                bits.putCode(0x30, 8);
        } else if (length == 258) {
            bits.putCode(0xc5, 8); // length code 285
            bits.putCode(0, 5); // distance code 0: distance 1
        } else {
            // Length codes 257..284 with their extra bits (RFC 1951, 3.2.5).
            static const int base[] = {3,  4,  5,  6,  7,  8,  9,  10, 11, 13,  15,  17,  19,  23,
                                       27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227};
            static const int extra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                        2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
            // Finds the largest base not above the length. For 225 that is index 26 with base 195:
            // code 283 and the remainder 30 in five extra bits.
            int index = 27;
            while (base[index] > length)
                --index;
            const int code = 257 + index;
            // The fixed table gives codes 256 to 279 seven bits counting from 0, and codes 280 to
            // 287 eight bits counting from 0xc0, so 283 is written as 0xc3.
            if (code <= 279)
                bits.putCode(static_cast<quint32>(code - 256), 7);
            else
                bits.putCode(static_cast<quint32>(0xc0 + code - 280), 8);
            // Extra bits are plain numbers, not Huffman codes, so they go through put() with the
            // least significant bit first.
            bits.put(static_cast<quint32>(length - base[index]), extra[index]);
            bits.putCode(0, 5);
        }
        left -= length;
    }
    bits.putCode(0, 7); // end of block
    QByteArray out = QByteArray::fromHex("1f8b0800000000000003");
    out += bits.finish();
    appendLittleEndian(&out, crc32OfZeros(size));
    // The gzip trailer holds the length modulo 2^32, after the CRC.
    appendLittleEndian(&out, static_cast<quint32>(size & 0xffffffffu));
    return out;
}

void LoopbackHttpServer::onNewConnection()
{
    // One newConnection signal can stand for several waiting connections, so the queue is drained.
    while (QTcpSocket *socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// A request head may arrive in pieces; what came so far waits in the socket's "request" property
// until the blank line is seen. Whatever follows the blank line in the same read is dropped.
void LoopbackHttpServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray buffer = socket->property("request").toByteArray() + socket->readAll();
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        socket->setProperty("request", buffer);
        return;
    }
    socket->setProperty("request", QByteArray());
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    // For a request line without a second word value(1) is empty, and the lookup then ends in a
    // 404 instead of an index out of range.
    const QUrl target = QUrl::fromEncoded(requestLine.value(1));
    m_requests.append(target);
    // Emitted before a single byte is answered, so a directly connected slot can change the
    // surroundings first; freeSpace() fills the disk at this point.
    emit signalRequestReceived(target);
    answer(socket, target);
}

void LoopbackHttpServer::answer(QTcpSocket *socket, const QUrl &target)
{
    // The query is no part of the key, so "/q?channel=stable" finds "/q". The encoded form keeps
    // "%2F" apart from a real slash.
    const auto found = m_responses.constFind(target.path(QUrl::FullyEncoded));
    Response response;
    if (found == m_responses.constEnd()) {
        response.status = 404;
        response.body = QByteArrayLiteral("not found");
    } else {
        response = *found;
    }
    if (response.mode == Mode::Silent)
        return;

    if (response.mode == Mode::Raw) {
        socket->write(response.body);
        if (response.endlessTail.isEmpty()) {
            socket->disconnectFromHost();
            return;
        }
        // Whole copies are joined into blocks of at least 4 KiB, so that a short tail does not
        // cost a write per byte. A tail of 10 bytes is repeated 4096 / 10 + 1 = 410 times.
        const QByteArray tail = response.endlessTail.size() >= 4096
                                    ? response.endlessTail
                                    : response.endlessTail.repeated(4096 / response.endlessTail.size() + 1);
        // Tops the socket up to the backlog each time bytes leave it. The direct call below is
        // needed to start, since bytesWritten comes only after a first write.
        const auto more = [socket, tail] {
            while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < kEndlessBacklog)
                socket->write(tail);
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
        return;
    }

    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Test\r\nConnection: close\r\n";
    if (response.mode != Mode::NoLength && response.mode != Mode::Endless)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto &header : response.headers)
        head += header.first + ": " + header.second + "\r\n";
    head += "\r\n";

    if (response.mode == Mode::Trickle) {
        socket->write(head);
        auto *timer = new QTimer(socket);
        // A coarse timer fires far later than asked under wine, and a trickle meant to be above a rate floor falls
        // below it.
        timer->setTimerType(Qt::PreciseTimer);
        // The count is shared because the lambda's own captures are const. The timer is a child of
        // the socket and goes with it when the client disconnects.
        auto sent = std::make_shared<int>(0);
        const int step = qMax(1, response.trickleBytes);
        connect(timer, &QTimer::timeout, socket, [socket, timer, sent, step, body = response.body] {
            if (*sent >= body.size()) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(body.mid(*sent, step));
            *sent += step;
        });
        timer->start(kTrickleIntervalMs);
        return;
    }
    if (response.mode == Mode::Endless) {
        socket->write(head);
        const QByteArray chunk = response.body.isEmpty() ? QByteArray(64 * 1024, 'e') : response.body;
        const auto more = [socket, chunk] {
            while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < kEndlessBacklog)
                socket->write(chunk);
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
        return;
    }
    socket->write(head + response.body);
    // disconnectFromHost() lets the pending bytes go out before it closes the connection.
    socket->disconnectFromHost();
}
