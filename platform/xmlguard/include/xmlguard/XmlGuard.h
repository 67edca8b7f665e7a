#pragma once
// The check an XML document must pass before Qt's DOM may parse it: well-formed, and nested no deeper than QDom copes with.

#include <QByteArray>
#include <QString>

// QDom builds and frees nested elements recursively, so a document nested some ten thousand levels deep
// overflows the stack; and QDom parses on past faults (an invalid byte, for one) where QXmlStreamReader
// stops. The streaming reader keeps no stack of its own, so it reads the whole document first: a document
// it finds fault with, or one nested too deep, must not be handed to QDom at all.
class XmlGuard final
{
public:
    // The deepest element nesting accepted, the root element counting as 1.
    static constexpr int kMaxDepth = 256;

    // True when QXmlStreamReader reads the whole content without error (namespace processing off, as QDom's
    // setContent without it) and no element is nested deeper than kMaxDepth. On false, why (when given)
    // says what was wrong, for the caller's log.
    static bool isSafeToParse(const QByteArray &content, QString *why = nullptr);
};
