#include "MessageCatcher.h"

#include <QMessageLogContext>

namespace {
// Qt takes a plain function as handler, so the lines live here; one catcher at a time.
QStringList caught;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Warnings are the platform's business here (the offscreen platform warns about raise()).
    if (type != QtDebugMsg && type != QtInfoMsg)
        return;
    caught << QString::fromLatin1(context.category ? context.category : "default") + QStringLiteral(": ") + text;
}
} // namespace

MessageCatcher::MessageCatcher()
{
    caught.clear();
    m_previous = qInstallMessageHandler(collect);
}

MessageCatcher::~MessageCatcher()
{
    qInstallMessageHandler(m_previous);
}

QStringList MessageCatcher::lines() const
{
    return caught;
}
