// Test helper: collects the debug and info lines Qt would print while it lives, as "category: text" lines.
#pragma once

#include <QStringList>
#include <QtGlobal>

class MessageCatcher final
{
public:
    MessageCatcher();
    ~MessageCatcher();
    MessageCatcher(const MessageCatcher &) = delete;
    MessageCatcher &operator=(const MessageCatcher &) = delete;

    // Every message that passed its category's filter, in order.
    QStringList lines() const;

private:
    QtMessageHandler m_previous = nullptr;
};
