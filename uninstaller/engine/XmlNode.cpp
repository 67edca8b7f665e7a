/*
 * Reads an XML description from disk and walks it through small handles. read() fills m_document
 * and points m_node at its root; child() and childAt() hand out further handles into that tree,
 * and text() reads what an element holds. A look-up that finds nothing gives a null handle, which
 * accepts further look-ups, so calls can be chained and tested once at the end.
 */
#include "XmlNode.h"

#include "EngineLog.h"

#include <xmlguard/GuardedFile.h>
#include <xmlguard/XmlGuard.h>

#include <QDomCharacterData>
#include <QDomNodeList>
#include <QDir>

XmlNode::XmlNode(const QDomElement &node, const QDomDocument &document)
    : m_node(node)
    , m_document(document)
{ }

bool XmlNode::load(const QString &path)
{
    const Loaded loaded = read(path);
    return loaded == Loaded::Parsed || loaded == Loaded::Malformed;
}

XmlNode::Loaded XmlNode::read(const QString &path)
{
    // Cleared before any return, so that a missing or refused file leaves a null handle and not
    // the description loaded before.
    m_document = QDomDocument();
    m_node = QDomElement();
    if (path.isNull())
        return Loaded::Missing;
    const GuardedFile::Content file = GuardedFile::read(path, MaxBytes, GuardedFile::Links::Refuse);
    if (!file.isRead()) {
        if (file.status == GuardedFile::Status::Missing)
            return Loaded::Missing;
        qCWarning(lcUninstallerEngine) << "Description not read:" << QDir::toNativeSeparators(path) << file.why;
        return Loaded::Refused;
    }
    // A file that does not parse still counts as loaded, with a null root: Qt keeps what it parsed
    // before the error, and half a description must not be taken for one.
    QString why;
    // The guard gets the raw bytes first; when it refuses them, the short-circuit keeps QDom from
    // parsing them at all.
    if (!XmlGuard::isSafeToParse(file.bytes, &why) || !m_document.setContent(file.bytes, &why)) {
        qCWarning(lcUninstallerEngine) << "Description not parsed:" << QDir::toNativeSeparators(path) << why;
        m_document = QDomDocument();
    }
    m_node = m_document.documentElement();
    return m_node.isNull() ? Loaded::Malformed : Loaded::Parsed;
}

XmlNode XmlNode::child(const QString &tagName) const
{
    if (!m_node.hasChildNodes())
        return XmlNode();
    // Searches the whole subtree in document order: a grandchild that comes earlier in the file
    // wins over a direct child.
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
    // Only elements count: in the sequence text, element, comment, element, index 1 is the last
    // one. A negative index, or one past the end, falls through to the null handle.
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
