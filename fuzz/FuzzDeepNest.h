// The input the XML pre-check once let through to the DOM: an invalid UTF-8 byte ahead of a nest too deep for it.
// The check counts the depth on the raw text, so the byte does not stop it early.
#pragma once

#include <QByteArray>

// head opens the root element and may hold the byte; the nest (far deeper than the corpus's size limit
// allows) follows it, then tail closes the root. Built at start-up, as no seed file of that size is kept.
inline QByteArray fuzzBadByteDeepNest(const QByteArray &head, const QByteArray &tail, int levels = 100000)
{
    QByteArray content = head;
    content += QByteArray("<a>").repeated(levels);
    content += QByteArray("</a>").repeated(levels);
    content += tail;
    return content;
}
