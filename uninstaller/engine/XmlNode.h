#pragma once
// A handle on one element of an XML document, with the few look-ups the installation description needs.

#include <QDomDocument>
#include <QDomElement>
#include <QString>

class XmlNode final
{
public:
    XmlNode() = default;

    enum class Loaded {
        Parsed, // the root element is this handle's element
        Missing, // no such file
        Refused, // not read: a link, not a regular file (a FIFO, a device), over MaxBytes, or unreadable
        Malformed, // read, but QDom could not parse it or it nests too deep: a null root
    };

    // What a description may hold at the most; a real one is a few KiB.
    static constexpr qint64 MaxBytes = 1024 * 1024;

    // Parses the file into this handle's document; true once the file was read, even if it did not parse.
    bool load(const QString &path);
    // The same, saying how it went. The file is opened without blocking and without following a link, and
    // refused before a byte is read when it is no regular file or larger than MaxBytes.
    Loaded read(const QString &path);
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
