// An XML data set: a tree of named nodes with text values, loaded from and saved to a file.
#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <memory>

namespace quillui {

// A GenericDS is a handle: the root one owns the document, children returned by GetChildByName point into
// the same tree, so a value set through a child is written by the root's SaveXML. Elements the caller never
// touches are saved as they were read.
class GenericDS
{
public:
    GenericDS();

    // Replaces the tree with the file's; false (and an empty tree) when it cannot be read or parsed. Only a regular
    // file of at most 1 MiB is read, and a link is not followed (a FIFO, a device or a link reads as unreadable).
    bool loadXML(const QString &path);
    // Writes the whole tree atomically, in the encoding the loaded file declares; false when the handle is null,
    // the path is a link or not a regular file, the disk is full or any write fails, or the written file would not
    // read back with every value the loaded file held and those set since. The file is then left as it was.
    bool SaveXML(const QString &path) const;

    // A null handle: not loaded, or returned for a missing child. Every operation on it is a no-op.
    bool isNull() const;
    QString name() const;

    bool hasChild(const QString &name) const;
    // The first child element of that name, or a null handle.
    GenericDS GetChildByName(const QString &name) const;
    // The node's text; empty for a null handle.
    QString GetValue() const;
    // Replaces the node's text content; false for a null handle.
    bool SetValue(const QString &text);

private:
    struct Loaded;

    GenericDS(const QDomDocument &document, const QDomElement &element, const std::shared_ptr<Loaded> &loaded);
    QByteArray serialized() const;
    bool keepsEveryValue(const QByteArray &content) const;

    QDomDocument m_document;
    QDomElement m_element;
    // What the file held when it was loaded, and which elements were given a value since; shared by all handles.
    std::shared_ptr<Loaded> m_loaded;
};

} // namespace quillui
