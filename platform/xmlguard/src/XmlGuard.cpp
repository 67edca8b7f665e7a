#include "xmlguard/XmlGuard.h"

#include <QTextCodec>

#include <algorithm>

namespace {

// The text as code units: bytes for every ASCII-compatible encoding, characters for UTF-16 and UTF-32.
template<typename Unit>
class Scanner
{
public:
    Scanner(const Unit *data, int size)
        : m_data(data)
        , m_size(size)
    { }

    // The deepest nesting found, with the entity values' markup added; stops as soon as it passes the limit.
    int deepest(int limit, int *line)
    {
        int depth = 0;
        int deepest = 0;
        while (m_at < m_size) {
            if (at(m_at) != '<') {
                step();
                continue;
            }
            step();
            if (startsWith("!--")) {
                skipPast("-->");
            } else if (startsWith("![CDATA[")) {
                skipPast("]]>");
            } else if (startsWith("!")) {
                skipDeclaration();
            } else if (startsWith("?")) {
                skipPast("?>");
            } else if (startsWith("/")) {
                skipPast(">");
                depth = std::max(0, depth - 1);
            } else {
                const bool selfClosing = skipTag();
                deepest = std::max(deepest, depth + 1 + m_entityMarkup);
                if (deepest > limit) {
                    *line = m_line;
                    return deepest;
                }
                if (!selfClosing)
                    ++depth;
            }
        }
        return deepest;
    }

private:
    int at(int index) const { return index < m_size ? int(m_data[index]) : -1; }

    void step()
    {
        if (at(m_at) == '\n')
            ++m_line;
        ++m_at;
    }

    bool startsWith(const char *text) const
    {
        for (int i = 0; text[i]; ++i) {
            if (at(m_at + i) != text[i])
                return false;
        }
        return true;
    }

    void skipPast(const char *end)
    {
        while (m_at < m_size && !startsWith(end))
            step();
        for (int i = 0; end[i] && m_at < m_size; ++i)
            step();
    }

    void skipQuoted(bool countMarkup)
    {
        const int quote = at(m_at);
        step();
        while (m_at < m_size && at(m_at) != quote) {
            if (countMarkup && at(m_at) == '<') {
                const int next = at(m_at + 1);
                if (next != '/' && next != '!' && next != '?')
                    ++m_entityMarkup;
            }
            step();
        }
        step();
    }

    // Up to the end of a start tag, past quoted attribute values; true when it closes itself ("/>").
    bool skipTag()
    {
        int previous = 0;
        while (m_at < m_size) {
            const int c = at(m_at);
            if (c == '"' || c == '\'') {
                skipQuoted(false);
                previous = 0;
                continue;
            }
            step();
            if (c == '>')
                return previous == '/';
            previous = c;
        }
        return false;
    }

    // A declaration such as the document type, with its internal subset in brackets: its comments and processing
    // instructions are skipped, and its quoted literals (entity values among them) counted for markup.
    void skipDeclaration()
    {
        int brackets = 0;
        while (m_at < m_size) {
            const int c = at(m_at);
            if (c == '"' || c == '\'') {
                skipQuoted(brackets > 0);
            } else if (brackets > 0 && startsWith("<!--")) {
                skipPast("-->");
            } else if (brackets > 0 && startsWith("<?")) {
                skipPast("?>");
            } else {
                step();
                if (c == '[')
                    ++brackets;
                else if (c == ']')
                    brackets = std::max(0, brackets - 1);
                else if (c == '>' && brackets == 0)
                    return;
            }
        }
    }

    const Unit *m_data;
    int m_size;
    int m_at = 0;
    int m_line = 1;
    int m_entityMarkup = 0;
};

// The codec for a text in UTF-16 or UTF-32, by its byte-order mark or by the zero bytes around its first "<";
// null for every other text.
QTextCodec *wideCodec(const QByteArray &content)
{
    const auto byte = [&content](int i) { return i < content.size() ? static_cast<unsigned char>(content.at(i)) : 1; };
    const char *name = nullptr;
    if (byte(0) == 0 && byte(1) == 0 && byte(2) == 0xfe && byte(3) == 0xff)
        name = "UTF-32BE";
    else if (byte(0) == 0xff && byte(1) == 0xfe && byte(2) == 0 && byte(3) == 0)
        name = "UTF-32LE";
    else if (byte(0) == 0xfe && byte(1) == 0xff)
        name = "UTF-16BE";
    else if (byte(0) == 0xff && byte(1) == 0xfe)
        name = "UTF-16LE";
    else if (byte(0) == 0 && byte(1) == 0 && byte(2) == 0 && byte(3) != 0)
        name = "UTF-32BE";
    else if (byte(0) != 0 && byte(1) == 0 && byte(2) == 0 && byte(3) == 0)
        name = "UTF-32LE";
    else if (byte(0) == 0 && byte(1) != 0)
        name = "UTF-16BE";
    else if (byte(0) != 0 && byte(1) == 0)
        name = "UTF-16LE";
    return name ? QTextCodec::codecForName(name) : nullptr;
}

} // namespace

bool XmlGuard::isSafeToParse(const QByteArray &content, QString *why)
{
    int line = 0;
    int deepest = 0;
    if (QTextCodec *codec = wideCodec(content)) {
        const QString text = codec->toUnicode(content);
        deepest = Scanner<ushort>(text.utf16(), text.size()).deepest(MaxDepth, &line);
    } else {
        deepest = Scanner<unsigned char>(reinterpret_cast<const unsigned char *>(content.constData()), content.size())
                      .deepest(MaxDepth, &line);
    }
    if (deepest <= MaxDepth)
        return true;
    if (why)
        *why = QStringLiteral("nested deeper than %1 levels at line %2").arg(MaxDepth).arg(line);
    return false;
}
