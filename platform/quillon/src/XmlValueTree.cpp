#include "XmlValueTree.h"

#include <QDomElement>
#include <QXmlStreamReader>

#include <algorithm>

namespace quillui {

bool XmlValueTree::read(const QByteArray &content)
{
    m_elements.clear();
    QXmlStreamReader reader(content);
    // Qt's DOM reads without namespaces too: a prefix nobody declared is just part of the name.
    reader.setNamespaceProcessing(false);
    QVector<int> open; // indexes of the elements not yet closed
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (!open.isEmpty())
                m_elements[open.last()].texts.append(QString());
            Element element;
            element.depth = open.size();
            element.name = reader.qualifiedName().toString();
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute &attribute : attributes)
                element.attributes.append({attribute.qualifiedName().toString(), attribute.value().toString()});
            std::sort(element.attributes.begin(), element.attributes.end());
            element.texts.append(QString());
            m_elements.append(element);
            open.append(m_elements.size() - 1);
            break;
        }
        case QXmlStreamReader::EndElement:
            dropLayout(&m_elements[open.last()]);
            open.removeLast();
            break;
        case QXmlStreamReader::Characters:
            if (!open.isEmpty())
                m_elements[open.last()].texts.last() += reader.text();
            break;
        case QXmlStreamReader::EntityReference:
            // An entity the reader could not resolve: its value is unknown, so nothing can be compared.
            m_elements.clear();
            return false;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        m_elements.clear();
        return false;
    }
    return true;
}

int XmlValueTree::elementCount() const
{
    return m_elements.size();
}

bool XmlValueTree::takeTextFrom(int index, const QDomElement &element)
{
    if (index < 0 || index >= m_elements.size())
        return false;
    Element &target = m_elements[index];
    QStringList texts{QString()};
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement())
            texts.append(QString());
        else if (child.isText()) // CDATA sections too
            texts.last() += child.nodeValue();
    }
    if (element.tagName() != target.name || texts.size() != target.texts.size())
        return false;
    target.texts = texts;
    dropLayout(&target);
    return true;
}

void XmlValueTree::dropLayout(Element *element)
{
    // Between child elements, text of white space only is indentation, which a rewrite may change; in an element
    // without children it is the value.
    if (element->texts.size() < 2)
        return;
    for (QString &text : element->texts) {
        if (text.trimmed().isEmpty())
            text.clear();
    }
}

bool XmlValueTree::operator==(const XmlValueTree &other) const
{
    return m_elements == other.m_elements;
}

bool XmlValueTree::Element::operator==(const Element &other) const
{
    return depth == other.depth && name == other.name && attributes == other.attributes && texts == other.texts;
}

} // namespace quillui
