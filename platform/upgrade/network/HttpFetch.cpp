#include "HttpFetch.h"

#include "upgrade/UrlRules.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace upgrade {

namespace {

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

HttpFetch::HttpFetch(QNetworkAccessManager *manager, const QUrl &url, qint64 maxBytes, QIODevice *sink, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_url(url)
    , m_maxBytes(maxBytes)
    , m_sink(sink)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        fail(QStringLiteral("no complete answer within %1 ms").arg(m_deadline.interval()));
    });
    m_stall.setSingleShot(true);
    connect(&m_stall, &QTimer::timeout, this, [this] {
        m_stalled = true;
        fail(QStringLiteral("no byte came for %1 ms").arg(m_stall.interval()));
    });
}

HttpFetch::~HttpFetch()
{
    dropReply();
}

void HttpFetch::setDeadline(int msecs)
{
    m_deadline.setInterval(msecs);
}

void HttpFetch::setStallTimeout(int msecs)
{
    m_stall.setInterval(msecs);
}

void HttpFetch::start()
{
    if (m_deadline.interval() > 0)
        m_deadline.start();
    if (m_stall.interval() > 0)
        m_stall.start();
    if (!UrlRules::isAllowedUrl(m_url)) {
        fail(QStringLiteral("refused address %1 (HTTPS, or HTTP to a loopback address)").arg(m_url.toDisplayString()));
        return;
    }
    get(m_url);
}

void HttpFetch::cancel()
{
    if (m_finished)
        return;
    m_cancelled = true;
    fail(QStringLiteral("cancelled"));
}

void HttpFetch::get(const QUrl &url)
{
    QNetworkRequest request(url);
    // Redirects are ours to judge, one at a time.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("upgrade/1"));
    // Qt inflates gzip on its own, all at once, when it asked for it itself: a small compressed body could
    // grow without bound before our byte cap sees it. Asking for the plain body turns that off.
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    m_headersChecked = false;
    m_reply = m_manager->get(request);
    // Without a limit Qt reads ahead of us as fast as the server sends.
    m_reply->setReadBufferSize(kReadBufferBytes);
    connect(m_reply.data(), &QNetworkReply::metaDataChanged, this, &HttpFetch::onMetaDataChanged);
    connect(m_reply.data(), &QNetworkReply::readyRead, this, &HttpFetch::onReadyRead);
    connect(m_reply.data(), &QNetworkReply::finished, this, &HttpFetch::onReplyFinished);
}

int HttpFetch::statusCode() const
{
    return m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

void HttpFetch::onMetaDataChanged()
{
    if (m_finished || !m_reply || m_headersChecked)
        return;
    checkHeaders();
}

// Everything that can be judged from the status line and the headers is judged here, before any body is read.
void HttpFetch::checkHeaders()
{
    m_headersChecked = true;
    const int status = statusCode();
    if (isRedirectStatus(status)) {
        followRedirect();
        return;
    }
    if (status == 206) {
        fail(QStringLiteral("partial content (206) refused: the whole body was asked for"));
        return;
    }
    if (status < 200 || status >= 300) {
        fail(QStringLiteral("HTTP status %1 from %2").arg(status).arg(m_reply->url().toDisplayString()));
        return;
    }
    const QByteArray encoding = m_reply->rawHeader(QByteArrayLiteral("Content-Encoding")).trimmed();
    if (!encoding.isEmpty() && encoding.compare(QByteArrayLiteral("identity"), Qt::CaseInsensitive) != 0) {
        fail(QStringLiteral("content encoding \"%1\" refused").arg(QString::fromLatin1(encoding)));
        return;
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_maxBytes)
        fail(QStringLiteral("announced body of %1 bytes exceeds the limit of %2")
                 .arg(length.toLongLong())
                 .arg(m_maxBytes));
}

// A redirect's body is never read: it is judged and followed as soon as its headers are there.
void HttpFetch::followRedirect()
{
    const QUrl current = m_reply->url();
    const QByteArray location = m_reply->rawHeader(QByteArrayLiteral("Location")).trimmed();
    if (location.isEmpty()) {
        fail(QStringLiteral("redirect without a target from %1").arg(current.toDisplayString()));
        return;
    }
    const QUrl target = current.resolved(QUrl::fromEncoded(location, QUrl::StrictMode));
    QString why;
    if (++m_redirects > kMaxRedirects) {
        fail(QStringLiteral("more than %1 redirects").arg(kMaxRedirects));
    } else if (!UrlRules::isAllowedRedirect(current, target, &why)) {
        fail(why);
    } else {
        dropReply();
        get(target);
    }
}

void HttpFetch::onReadyRead()
{
    if (m_finished || !m_reply)
        return;
    if (!m_headersChecked) {
        checkHeaders();
        if (m_finished || !m_reply || !m_headersChecked)
            return;
    }
    const QByteArray chunk = m_reply->readAll();
    m_received += chunk.size();
    if (m_received > m_maxBytes) {
        fail(QStringLiteral("body exceeds the limit of %1 bytes").arg(m_maxBytes));
        return;
    }
    if (m_sink) {
        if (m_sink->write(chunk) != chunk.size()) {
            fail(QStringLiteral("cannot write the download: %1").arg(m_sink->errorString()));
            return;
        }
    } else {
        m_body.append(chunk);
    }
    if (!chunk.isEmpty()) {
        if (m_stall.interval() > 0)
            m_stall.start();
        emit progress(m_received);
    }
}

void HttpFetch::onReplyFinished()
{
    if (m_finished || !m_reply)
        return;
    // A reply that ends without any answer (refused, reset) has no status to judge.
    if (!m_headersChecked && statusCode() != 0) {
        QNetworkReply *reply = m_reply.data();
        checkHeaders();
        if (m_finished || m_reply != reply)
            return;
    }
    if (m_reply->error() != QNetworkReply::NoError) {
        fail(m_reply->errorString());
        return;
    }
    if (!m_headersChecked) {
        fail(QStringLiteral("no answer from %1").arg(m_reply->url().toDisplayString()));
        return;
    }
    onReadyRead();
    if (!m_finished)
        succeed();
}

void HttpFetch::dropReply()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply.data();
    m_reply.clear();
    // Disconnect first: abort() emits finished() at once.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void HttpFetch::fail(const QString &why)
{
    if (m_finished)
        return;
    m_error = why.isEmpty() ? QStringLiteral("unknown failure") : why;
    m_finished = true;
    m_deadline.stop();
    m_stall.stop();
    dropReply();
    emit finished();
}

void HttpFetch::succeed()
{
    m_finished = true;
    m_deadline.stop();
    m_stall.stop();
    dropReply();
    emit finished();
}

} // namespace upgrade
