/*
 * Holds one key as a map from value names to text, loaded whole on construction and put on disk by
 * sync(). Loading runs read(), then parse() with the unescape helpers; saving runs serialize()
 * with the escape helpers, then write(), or remove() when the map is empty. The two directions
 * must stay inverse, so a changed escape on one side needs its match on the other. Names pass
 * through normalizedName() before they reach the map. When loading fails, m_refused is set and
 * later changes and syncs do nothing.
 */
#include "IniKeyFile.h"
#include "Win32Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextCodec>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Compared with its exact case: "[general]" is an ordinary subkey, not the key's own section.
const QLatin1String kGeneral("General");

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Only spaces and tabs: other white space (a no-break space, U+3000) may belong to a value.
QString trimBlanks(const QString &text)
{
    int begin = 0;
    int end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// ASCII only; QChar::isDigit() would also accept digits of other scripts, which are plain text
// here.
bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// The value of exactly `count` hex digits at `at`, or -1 when they are not all there.
int hexAt(const QString &text, int at, int count)
{
    // Callers may pass an `at` beyond the end, as for a '%' that is the last character; this check
    // turns that into -1.
    if (at + count > text.size())
        return -1;
    int value = 0;
    for (int i = at; i < at + count; ++i) {
        if (!isHexDigit(text.at(i)))
            return -1;
        value = value * 16 + QString(text.at(i)).toInt(nullptr, 16);
    }
    return value;
}

// One half of a surrogate pair without the other has no UTF-8 form. toUtf8() would replace it, so
// both escape functions ask here and write it as a hex escape instead.
bool isLoneSurrogate(const QString &text, int i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate())
        return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text.at(i - 1).isHighSurrogate();
    return false;
}

// Reverses escapeName() and turns a raw '\' into '/': "A\B%20C" gives "A/B C". A '%' without its
// hex digits stays as it is, so "50%" is unchanged.
QString unescapeName(const QString &raw)
{
    QString name;
    for (int i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == QLatin1Char('%')) {
            int code = -1;
            if (i + 1 < raw.size() && raw.at(i + 1) == QLatin1Char('U') && (code = hexAt(raw, i + 2, 4)) >= 0) {
                name += QChar(code);
                // With the loop's own step this passes the six characters of %UXXXX; the two-digit
                // form below passes three.
                i += 5;
                continue;
            }
            if ((code = hexAt(raw, i + 1, 2)) >= 0) {
                name += QChar(code);
                i += 2;
                continue;
            }
        }
        name += c == QLatin1Char('\\') ? QLatin1Char('/') : c;
    }
    return name;
}

// Takes one part of a name, between separators, so a '/' or '\' in it is escaped like any other
// special character. "a b=c" becomes "a%20b%3dc".
QString escapeName(const QString &name)
{
    // Left bare, these would be misread by parse(): '=' ends the name, '[', ';' and '#' at the
    // start change the kind of line, and '%' starts an escape.
    static const QString special = QStringLiteral("%=\\/\";#[]");
    QString raw;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (isLoneSurrogate(name, i))
            raw += QStringLiteral("%U%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else if (c.unicode() <= 0x20 || c.unicode() == 0x7f || special.contains(c))
            raw += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            raw += c;
    }
    return raw;
}

// Escapes from `at` (just past a backslash) to the end of the text; `at` moves past what was read.
void appendEscape(const QString &text, int &at, QString *out)
{
    // A backslash at the very end has nothing to escape and stands for itself.
    if (at >= text.size()) {
        *out += QLatin1Char('\\');
        return;
    }
    const QChar c = text.at(at);
    static const QString plain = QStringLiteral("\\\"'?");
    // The position of a letter here picks its character in `controls`, so the two strings must
    // keep the same order and length.
    static const QString letters = QStringLiteral("abfnrtv");
    static const QString controls = QStringLiteral("\a\b\f\n\r\t\v");
    if (plain.contains(c)) {
        *out += c;
        ++at;
    } else if (letters.contains(c)) {
        *out += controls.at(letters.indexOf(c));
        ++at;
    } else if (c == QLatin1Char('x') && at + 1 < text.size() && isHexDigit(text.at(at + 1))) {
        // The test above has seen one digit, so the loop steps over the 'x' and reads one to four:
        // "\x41" gives 'A', and in "\x000ab" the 'b' stays text.
        int code = 0;
        int digits = 0;
        for (++at; digits < 4 && at < text.size() && isHexDigit(text.at(at)); ++at, ++digits)
            code = code * 16 + hexAt(text, at, 1);
        *out += QChar(code);
    } else if (c >= QLatin1Char('0') && c <= QLatin1Char('7')) {
        // "\101" gives 1*64 + 0*8 + 1 = 65, 'A'. The largest, "\777", is 511 and fits one QChar.
        int code = 0;
        for (int digits = 0;
             digits < 3 && at < text.size() && text.at(at) >= QLatin1Char('0') && text.at(at) <= QLatin1Char('7');
             ++at, ++digits)
            code = code * 8 + (text.at(at).unicode() - '0');
        *out += QChar(code);
    } else {
        *out += QLatin1Char('\\');
    }
}

// The text from `at` to the end or, when `quoted`, to the next unescaped '"'; `at` ends where it stopped.
QString unescape(const QString &raw, int &at, bool quoted)
{
    QString text;
    while (at < raw.size() && !(quoted && raw.at(at) == QLatin1Char('"'))) {
        if (raw.at(at) == QLatin1Char('\\')) {
            // Stepping over the backslash here keeps the loop moving even when appendEscape()
            // reads nothing further, as in "\opt", where the 'o' is then taken as plain text. An
            // escaped quote is consumed with its backslash, so it does not end a quoted text.
            ++at;
            appendEscape(raw, at, &text);
        } else {
            text += raw.at(at++);
        }
    }
    return text;
}

QString unescapeValue(const QString &raw)
{
    // Wholly quoted: the text between the quotes, if the closing one is the last character.
    if (raw.size() >= 2 && raw.startsWith(QLatin1Char('"'))) {
        // For "a" and "b" with all four quotes in the line, reading stops at the second quote,
        // which is not the last character. The value is then read again from the start with its
        // quotes kept. The same happens when the last quote is escaped.
        int at = 1;
        const QString inner = unescape(raw, at, true);
        if (at == raw.size() - 1)
            return inner;
    }
    int at = 0;
    return unescape(raw, at, false);
}

// Quotes inside the value are escaped, so a value that itself starts and ends with quotes is not
// mistaken on reading for one wrapped by this function.
QString escapeValue(const QString &value)
{
    QString raw;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        switch (c.unicode()) {
        case '\\':
            raw += QLatin1String("\\\\");
            break;
        case '"':
            raw += QLatin1String("\\\"");
            break;
        case '\n':
            raw += QLatin1String("\\n");
            break;
        case '\r':
            raw += QLatin1String("\\r");
            break;
        case '\t':
            raw += QLatin1String("\\t");
            break;
        default:
            // Always four digits, so that a hex digit after the escape is never taken into it.
            if (c.unicode() < 0x20 || c.unicode() == 0x7f || isLoneSurrogate(value, i))
                raw += QStringLiteral("\\x%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                raw += c;
        }
    }
    // parse() trims blanks around a value, so a space at either end needs the quotes. A tab needs
    // none, as it has already become \t.
    if (!raw.isEmpty() && (raw.startsWith(QLatin1Char(' ')) || raw.endsWith(QLatin1Char(' '))))
        return QLatin1Char('"') + raw + QLatin1Char('"');
    return raw;
}
} // namespace

IniKeyFile::IniKeyFile(const QString &path)
    : m_path(path)
{
    // read() succeeds for a missing file, so a new key is not refused and can be filled.
    m_refused = !read();
}

QStringList IniKeyFile::keys() const
{
    return m_values.keys();
}

bool IniKeyFile::contains(const QString &name) const
{
    return m_values.contains(normalizedName(name));
}

// A missing name gives a null string; contains() tells it from a value that is empty.
QString IniKeyFile::value(const QString &name) const
{
    return m_values.value(normalizedName(name));
}

void IniKeyFile::setValue(const QString &name, const QString &text)
{
    const QString key = normalizedName(name);
    // An empty name would be written as "=text", a line parse() skips, so the value would be lost
    // on the next load.
    if (m_refused || key.isEmpty())
        return;
    m_values.insert(key, text);
    m_dirty = true;
}

void IniKeyFile::clear()
{
    if (m_refused)
        return;
    m_values.clear();
    // Set even when the map was already empty, so that a file holding nothing but comments is
    // removed by sync().
    m_dirty = true;
}

bool IniKeyFile::sync()
{
    // With nothing to write the answer is true, but for a refused key it is false.
    if (m_refused || !m_dirty)
        return !m_refused;
    const bool done = m_values.isEmpty() ? remove() : write(serialize(m_values));
    // After a failure the changes stay marked, so another sync() tries again.
    if (done)
        m_dirty = false;
    return done;
}

// Case is kept: "Path" and "path" are two names.
QString IniKeyFile::normalizedName(const QString &name)
{
    QString slashed = name;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return slashed.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

bool IniKeyFile::parse(const QByteArray &content, QMap<QString, QString> *values)
{
    // The state makes bad input visible: invalidChars counts broken sequences and remainingChars a
    // sequence cut off at the end. Without it they would turn into replacement characters
    // unnoticed.
    QTextCodec::ConverterState state;
    QString text = QTextCodec::codecForName("UTF-8")->toUnicode(content.constData(), content.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return false;
    // A mark still in front would hide the '[' or become part of the first name.
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);

    QString section;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        line = trimBlanks(line);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Without a ']' the rest of the line is the name; text after a ']' is ignored.
            const int close = line.indexOf(QLatin1Char(']'));
            const QString raw = trimBlanks(line.mid(1, close < 0 ? -1 : close - 1));
            // "%General" is how QSettings writes a subkey of that name.
            section = raw == kGeneral                    ? QString()
                      : raw == QLatin1String("%General") ? QString(kGeneral)
                                                         : unescapeName(raw);
            continue;
        }
        // The first '=' splits the line, so "a=b=c" is the name "a" with the value "b=c".
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        // With no section this is "/name", and normalizing drops the leading slash.
        const QString key = normalizedName(section + QLatin1Char('/') + unescapeName(trimBlanks(line.left(equals))));
        // Under "[A]" the line "=x" gives "A/", normalized to "A". Storing that would create a
        // value A in the key itself, so a line without a name is skipped.
        if (section.isEmpty() ? key.isEmpty() : key == normalizedName(section))
            continue;
        // A repeated name overwrites the earlier one: the last line wins.
        values->insert(key, unescapeValue(trimBlanks(line.mid(equals + 1))));
    }
    return true;
}

QByteArray IniKeyFile::serialize(const QMap<QString, QString> &values)
{
    // Values of the key itself first, then one section per subkey of the first level, in name order.
    QString general;
    QMap<QString, QString> sections;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const int slash = it.key().indexOf(QLatin1Char('/'));
        // Without a slash the index is -1 and mid(0) keeps the whole name. The parts are escaped
        // before they are joined, so the joining '\' stays bare: "A/B C/D" becomes "B%20C\D" under
        // "[A]".
        QStringList rest = it.key().mid(slash + 1).split(QLatin1Char('/'));
        for (QString &part : rest)
            part = escapeName(part);
        const QString line =
            rest.join(QLatin1Char('\\')) + QLatin1Char('=') + escapeValue(it.value()) + QLatin1Char('\n');
        if (slash < 0)
            general += line;
        else
            sections[it.key().left(slash)] += line;
    }
    QString text;
    if (!general.isEmpty())
        text += QLatin1String("[General]\n") + general;
    for (auto it = sections.constBegin(); it != sections.constEnd(); ++it) {
        // A plain "[General]" would be read back as the key's own values. %47 is 'G'.
        const QString name = it.key() == kGeneral ? QStringLiteral("%47eneral") : escapeName(it.key());
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + QLatin1Char('[') + name + QLatin1String("]\n")
                + it.value();
    }
    return text.toUtf8();
}

bool IniKeyFile::read()
{
    const QByteArray native = QFile::encodeName(m_path);
    // O_NOFOLLOW: a link in the key file's place is refused, not followed. O_NONBLOCK: a FIFO there must not hang.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Copied first, since building the log message may change errno.
        const int error = errno;
        // ENOTDIR means that a parent in the path is not a folder, so no key file can exist there
        // either.
        if (error == ENOENT || error == ENOTDIR)
            return true;
        qCWarning(lcRegistry) << "key file refused:" << m_path << std::strerror(error);
        return false;
    }
    QByteArray content;
    struct stat info
    { };
    // fstat describes the opened file itself, even if the path has come to name another one since.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= MaxSize;
    if (ok) {
        // One byte more than the limit, 65537, so that a file that grew past MaxSize shows up as
        // total > MaxSize instead of being cut silently.
        content.resize(int(MaxSize) + 1);
        qint64 total = 0;
        while (total < content.size()) {
            const ssize_t got = ::read(fd, content.data() + total, size_t(content.size() - total));
            if (got < 0 && errno == EINTR)
                continue;
            // 0 is the end of the file and leaves ok true; a negative result is a read error.
            if (got <= 0) {
                ok = got == 0;
                break;
            }
            total += got;
        }
        // It may have grown since fstat.
        ok = ok && total <= MaxSize;
        content.truncate(int(total));
    }
    ::close(fd);
    if (!ok || !parse(content, &m_values)) {
        qCWarning(lcRegistry) << "key file refused (a link, not a regular file, over" << MaxSize
                              << "bytes, unreadable or not UTF-8):" << m_path;
        m_values.clear();
        return false;
    }
    return true;
}

bool IniKeyFile::write(const QByteArray &content) const
{
    if (content.size() > MaxSize) {
        qCWarning(lcRegistry) << "key not written, it would be over" << MaxSize << "bytes:" << m_path;
        return false;
    }
    const QFileInfo target(m_path);
    if (!QDir().mkpath(target.absolutePath()))
        return false;
    const QByteArray native = QFile::encodeName(m_path);
    // The new content goes to a file of its own and is renamed over the key: a key file that became a link
    // meanwhile is replaced as a name, and whatever it pointed to is never written.
    QByteArray temporary;
    int fd = -1;
    // A taken name (EEXIST) gets another random suffix, up to 16 times; any other error would come
    // back and ends the loop.
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        // Next to the key file, because rename() works only within one file system.
        temporary = native + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".tmp";
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int error = errno;
        qCWarning(lcRegistry) << "key not written:" << m_path << std::strerror(error);
        return false;
    }
    qint64 total = 0;
    bool ok = true;
    // write() may take part of the data, so the loop goes on from total. A result of 0 counts as
    // failure, or the loop might not end.
    while (ok && total < content.size()) {
        const ssize_t put = ::write(fd, content.constData() + total, size_t(content.size() - total));
        if (put < 0 && errno == EINTR)
            continue;
        ok = put > 0;
        total += put > 0 ? put : 0;
    }
    // close() comes first in the expression so that the descriptor is released after a failed
    // write too; its own result counts because some file systems report a write error only then.
    ok = ::close(fd) == 0 && ok;
    struct stat info
    { };
    // A link or a folder that took the key's place since it was read is left alone.
    if (ok && ::lstat(native.constData(), &info) == 0 && !S_ISREG(info.st_mode))
        ok = false;
    // rename() swaps the name in one step: a reader opens either the old content or the new. On
    // failure only the temporary file is deleted.
    if (!ok || ::rename(temporary.constData(), native.constData()) != 0) {
        qCWarning(lcRegistry) << "key not written:" << m_path;
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

bool IniKeyFile::remove() const
{
    const QByteArray native = QFile::encodeName(m_path);
    struct stat info
    { };
    // A key that has no file is already removed, so ENOENT is success.
    if (::lstat(native.constData(), &info) != 0)
        return errno == ENOENT;
    // Only a key file of our own goes; a link that took its place is no key.
    if (!S_ISREG(info.st_mode))
        return false;
    return ::unlink(native.constData()) == 0;
}
