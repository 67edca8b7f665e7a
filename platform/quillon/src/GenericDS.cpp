#include "quillon/GenericDS.h"

#include "QuillonLog.h"
#include "XmlValueTree.h"
#include <xmlguard/GuardedFile.h>
#include <xmlguard/GuardedSave.h>
#include <xmlguard/XmlGuard.h>

#include <QDir>
#include <QTextStream>

namespace quillui {

namespace {
bool startsWithByteOrderMark(const QByteArray &content)
{
    return content.startsWith("\xEF\xBB\xBF") || content.startsWith("\xFF\xFE") || content.startsWith("\xFE\xFF");
}

// The element after this one in document order, within the tree below `root`.
QDomElement nextElement(const QDomElement &element, const QDomElement &root)
{
    const QDomElement child = element.firstChildElement();
    if (!child.isNull())
        return child;
    for (QDomElement up = element; up != root; up = up.parentNode().toElement()) {
        const QDomElement sibling = up.nextSiblingElement();
        if (!sibling.isNull())
            return sibling;
    }
    return QDomElement();
}
} // namespace

struct GenericDS::Loaded
{
    QByteArray content;
    QVector<QDomElement> changed;
};

GenericDS::GenericDS() = default;

GenericDS::GenericDS(const QDomDocument &document, const QDomElement &element, const std::shared_ptr<Loaded> &loaded)
    : m_document(document)
    , m_element(element)
    , m_loaded(loaded)
{ }

bool GenericDS::loadXML(const QString &path)
{
    m_document = QDomDocument();
    m_element = QDomElement();
    m_loaded.reset();
    // The file is the program's own: a link is not followed, and a FIFO, a device or a huge file is never read.
    const GuardedFile::Content file = GuardedFile::read(path);
    if (!file.isRead()) {
        qCDebug(lcQuillon) << "cannot read" << QDir::toNativeSeparators(path) << file.why;
        return false;
    }
    const QByteArray &content = file.bytes;
    QString why;
    if (!XmlGuard::isSafeToParse(content, &why)) {
        qCDebug(lcQuillon) << "not read:" << QDir::toNativeSeparators(path) << why;
        return false;
    }
    QDomDocument document;
    QString error;
    int line = 0;
    if (!document.setContent(content, &error, &line)) {
        qCDebug(lcQuillon) << "not XML:" << QDir::toNativeSeparators(path) << "line" << line << error;
        return false;
    }
    m_document = document;
    m_element = document.documentElement();
    m_loaded = std::make_shared<Loaded>(Loaded{content, {}});
    return !m_element.isNull();
}

bool GenericDS::SaveXML(const QString &path) const
{
    if (m_element.isNull() || !m_loaded)
        return false;
    const QByteArray content = serialized();
    if (!keepsEveryValue(content)) {
        qCWarning(lcQuillon) << "not saved, a value would change:" << QDir::toNativeSeparators(path);
        return false;
    }
    // A full disk or a failed write leaves the old settings as they were; a link is not saved through.
    const GuardedSave::Result saved = GuardedSave::save(path, content);
    if (!saved.isSaved())
        qCWarning(lcQuillon) << "not saved:" << QDir::toNativeSeparators(path) << saved.why;
    return saved.isSaved();
}

QByteArray GenericDS::serialized() const
{
    QByteArray content;
    QTextStream stream(&content, QIODevice::WriteOnly);
    // The DOM writes the encoding its declaration names (UTF-8 without one), so a GBK or ISO-8859-1 file stays
    // what it says it is; characters that encoding lacks become character references.
    stream.setGenerateByteOrderMark(startsWithByteOrderMark(m_loaded->content));
    m_document.save(stream, 4, QDomNode::EncodingFromDocument);
    stream.flush();
    return content;
}

bool GenericDS::keepsEveryValue(const QByteArray &content) const
{
    // Qt's DOM changes some values on the way in: a character reference beyond U+FFFF loses its upper bits
    // (&#x1F600; becomes U+F600, &#x10DFFF; a lone surrogate), and text of white space only disappears. So the
    // file as it was loaded, read by a conforming reader, is what the written file must read back as, apart
    // from the values set since.
    XmlValueTree expected;
    if (!expected.read(m_loaded->content))
        return false;
    const QDomElement root = m_document.documentElement();
    int index = 0;
    for (QDomElement element = root; !element.isNull(); element = nextElement(element, root), ++index) {
        if (m_loaded->changed.contains(element) && !expected.takeTextFrom(index, element))
            return false;
    }
    if (index != expected.elementCount())
        return false;
    XmlValueTree written;
    // The next load reads it with the DOM again, which must accept it too.
    return written.read(content) && written == expected && QDomDocument().setContent(content);
}

bool GenericDS::isNull() const
{
    return m_element.isNull();
}

QString GenericDS::name() const
{
    return m_element.tagName();
}

bool GenericDS::hasChild(const QString &name) const
{
    return !m_element.firstChildElement(name).isNull();
}

GenericDS GenericDS::GetChildByName(const QString &name) const
{
    if (m_element.isNull())
        return GenericDS();
    return GenericDS(m_document, m_element.firstChildElement(name), m_loaded);
}

QString GenericDS::GetValue() const
{
    return m_element.text();
}

bool GenericDS::SetValue(const QString &text)
{
    if (m_element.isNull())
        return false;
    // Only the node's own text goes; child elements stay where they are.
    QDomNode child = m_element.firstChild();
    while (!child.isNull()) {
        QDomNode next = child.nextSibling();
        if (child.isText() || child.isCDATASection())
            m_element.removeChild(child);
        child = next;
    }
    m_element.insertBefore(m_document.createTextNode(text), m_element.firstChild());
    if (m_loaded && !m_loaded->changed.contains(m_element))
        m_loaded->changed.append(m_element);
    return true;
}

} // namespace quillui
