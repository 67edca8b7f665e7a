#include "XmlNode.h"

#include <xmlguard/XmlGuard.h>

#include <QDomCharacterData>
#include <QDomNodeList>
#include <QFile>

XmlNode::XmlNode(const QDomElement &node, const QDomDocument &document)
    : m_node(node)
    , m_document(document)
{ }

bool XmlNode::load(const QString &path)
{
    if (path.isNull())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    m_document = QDomDocument();
    const QByteArray content = file.readAll();
    // A file that does not parse still counts as loaded, with a null root: Qt keeps what it parsed
    // before the error, and half a description must not be taken for one.
    if (!XmlGuard::isSafeToParse(content) || !m_document.setContent(content))
        m_document = QDomDocument();
    file.close();
    m_node = m_document.documentElement();
    return true;
}

XmlNode XmlNode::child(const QString &tagName) const
{
    if (!m_node.hasChildNodes())
        return XmlNode();
    const QDomNodeList matches = m_node.elementsByTagName(tagName);
    if (matches.isEmpty())
        return XmlNode();
    return XmlNode(matches.item(0).toElement(), m_document);
}

int XmlNode::childCount() const
{
    int count = 0;
    for (QDomNode node = m_node.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isElement())
            ++count;
    }
    return count;
}

XmlNode XmlNode::childAt(int index) const
{
    int position = 0;
    for (QDomNode node = m_node.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (!node.isElement())
            continue;
        if (position == index)
            return XmlNode(node.toElement(), m_document);
        ++position;
    }
    return XmlNode(QDomElement(), m_document);
}

QString XmlNode::text() const
{
    for (QDomNode node = m_node.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isText())
            return node.toCharacterData().data();
    }
    return QString();
}
