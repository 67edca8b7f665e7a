#include "quillon/GenericDS.h"

#include "QuillonLog.h"
#include "XmlGuard.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace quillui {

GenericDS::GenericDS() = default;

GenericDS::GenericDS(const QDomDocument& document, const QDomElement& element)
    : m_document(document)
    , m_element(element)
{
}

bool GenericDS::loadXML(const QString& path)
{
    m_document = QDomDocument();
    m_element = QDomElement();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcQuillon) << "cannot read" << QDir::toNativeSeparators(path) << file.errorString();
        return false;
    }
    const QByteArray content = file.readAll();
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
    return !m_element.isNull();
}

bool GenericDS::SaveXML(const QString& path) const
{
    if (m_element.isNull())
        return false;
    // Qt reads some text it cannot write back: a reference to U+10FFFF comes out as U+FFFF, which no parser
    // accepts, and a legacy encoding declared by the file may not encode what it decoded. Never replace a
    // settings file with one that would not read back as the same tree.
    const QByteArray content = m_document.toByteArray(4);
    QDomDocument readBack;
    if (!readBack.setContent(content) || readBack.toByteArray(4) != content) {
        qCWarning(lcQuillon) << "not saved, the tree would not read back:" << QDir::toNativeSeparators(path);
        return false;
    }
    // Writing through a temporary file keeps the old settings intact if the write fails half-way.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCDebug(lcQuillon) << "cannot write" << QDir::toNativeSeparators(path) << file.errorString();
        return false;
    }
    file.write(content);
    return file.commit();
}

bool GenericDS::isNull() const
{
    return m_element.isNull();
}

QString GenericDS::name() const
{
    return m_element.tagName();
}

bool GenericDS::hasChild(const QString& name) const
{
    return !m_element.firstChildElement(name).isNull();
}

GenericDS GenericDS::GetChildByName(const QString& name) const
{
    if (m_element.isNull())
        return GenericDS();
    return GenericDS(m_document, m_element.firstChildElement(name));
}

QString GenericDS::GetValue() const
{
    return m_element.text();
}

bool GenericDS::SetValue(const QString& text)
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
    return true;
}

} // namespace quillui
