#pragma once
// A handle on one element of an XML document, with the few look-ups the installation description needs.

#include <QDomDocument>
#include <QDomElement>
#include <QString>

class XmlNode final
{
public:
    XmlNode() = default;

    // Parses the file into this handle's document; true once the file opened, even if it did not parse.
    bool load(const QString &path);
    // The first element of that name at any depth below this one.
    XmlNode child(const QString &tagName) const;
    int childCount() const;
    // The index-th child that is an element.
    XmlNode childAt(int index) const;
    // The first text child's data; a null string when there is none.
    QString text() const;

    bool isNull() const { return m_node.isNull(); }
    QDomElement element() const { return m_node; }
    QDomDocument document() const { return m_document; }

private:
    XmlNode(const QDomElement &node, const QDomDocument &document);

    QDomElement m_node;
    QDomDocument m_document;
};
