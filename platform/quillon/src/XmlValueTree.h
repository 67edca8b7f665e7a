// What an XML document says, as a reader sees it: its elements, their attributes and their text, without layout.
#pragma once

#include <QPair>
#include <QStringList>
#include <QVector>

class QByteArray;
class QDomElement;

namespace quillui {

class XmlValueTree final
{
public:
    // Reads the document as a conforming reader does; false, and an empty tree, when it is not well-formed XML
    // or not correctly encoded in the encoding it declares.
    bool read(const QByteArray &content);

    int elementCount() const;
    // Replaces the text of the element at that place in document order with the text a DOM element holds;
    // false when there is no such element or it has another shape.
    bool takeTextFrom(int index, const QDomElement &element);

    bool operator==(const XmlValueTree &other) const;
    bool operator!=(const XmlValueTree &other) const { return !(*this == other); }

private:
    struct Element
    {
        int depth = 0;
        QString name;
        QVector<QPair<QString, QString>> attributes; // sorted by name
        // The text around the child elements: texts[0] before the first, texts[i] after the i-th.
        QStringList texts;

        bool operator==(const Element &other) const;
    };

    static void dropLayout(Element *element);

    QVector<Element> m_elements; // in document order
};

} // namespace quillui
