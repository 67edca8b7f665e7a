#include "xmlguard/XmlGuard.h"

#include <QXmlStreamReader>

bool XmlGuard::isSafeToParse(const QByteArray &content, QString *why)
{
    QXmlStreamReader reader(content);
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > kMaxDepth) {
            if (why)
                *why =
                    QStringLiteral("nested deeper than %1 levels at line %2").arg(kMaxDepth).arg(reader.lineNumber());
            return false;
        }
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    // Checked after the loop, not only inside it: a reader error also ends the loop, and is a refusal too.
    if (reader.hasError()) {
        if (why)
            *why = QStringLiteral("%1 at line %2").arg(reader.errorString()).arg(reader.lineNumber());
        return false;
    }
    return true;
}
