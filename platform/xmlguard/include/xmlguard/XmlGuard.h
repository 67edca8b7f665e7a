#pragma once
// The check an XML document must pass before Qt's DOM may parse it: nested no deeper than QDom copes with.

#include <QByteArray>
#include <QString>

// QDom builds and frees nested elements recursively, so a document nested some ten thousand levels deep
// overflows the stack. The nesting is counted on the raw text, with no stack and no decoding, so that the
// check itself copes with any depth and any bytes. Whether the document is well-formed, and how its bytes
// decode, is left to the reader that parses it: a legacy file in a code page it does not declare reads as
// QDom reads it (with replacement characters), and a document QDom cannot parse is refused by QDom.
class XmlGuard final
{
public:
    // The deepest element nesting accepted, the root element counting as 1.
    static constexpr int MaxDepth = 256;

    // True unless the content nests elements deeper than MaxDepth. Markup inside the document type's entity
    // values counts as if every such element were nested (an entity may expand inside another), so that
    // no expansion can reach deeper than the limit. Text in UTF-16 or UTF-32 (by its byte-order mark or its
    // first bytes) is counted on its characters, any other encoding on its bytes (every encoding QDom reads
    // without such a mark writes "<", ">", quotes and "/" as the ASCII bytes). On false, why (when given)
    // says what was wrong, for the caller's log.
    static bool isSafeToParse(const QByteArray &content, QString *why = nullptr);
};
