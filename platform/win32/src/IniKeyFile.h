#pragma once
// One registry key kept as a small INI file outside Windows: its values as plain UTF-8 text, read and written whole.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// The file form, a subset of the INI files QSettings writes, read the same way where the two agree:
// - UTF-8 (a leading byte order mark is skipped); lines end in LF or CRLF; a line whose first non-blank character
//   is ';' or '#' is a comment.
// - Values before any section and under "[General]" are the key's own; under "[Name]" they are the subkey Name's.
//   A '\' in a section or value name separates subkeys: "[A\B]" with "C=1", and "B\C=1" under "[A]", both give
//   the value "A/B/C".
// - "name=value": blanks (spaces and tabs) around the name and the value are dropped. The value is the text as it
//   stands: commas, semicolons, '=' and quotes are plain characters, so "InstallLocation=/opt/a, b" is one path. A
//   value wholly inside double quotes is the text between them, which keeps blanks at its ends. A backslash starts
//   an escape: \\ \" \' \? \a \b \f \n \r \t \v, \0 to \7 (octal, up to 3 digits), \xHHHH (hex, 1 to 4 digits);
//   any other backslash stands for itself.
// - In names, %XX (two hex digits, a character up to U+00FF) and %UXXXX (four) stand for one character; that is
//   how '%', '=', ';', '#', brackets, quotes and blanks in a name are written. A subkey named "General" is written
//   "[%47eneral]" ("[%General]", as QSettings wrote it, also reads so).
// - Nothing else has a meaning: a value such as "@Variant(...)" is that text, never decoded.
// What setValue stores is written back in this form and reads back exactly, whatever characters it holds.
//
// A file that is a symbolic link, not a regular file, bigger than MaxSize, unreadable or not UTF-8 is refused:
// the key then has no values and every change is dropped, so nothing is written or removed through it.
class IniKeyFile final
{
public:
    static constexpr qint64 MaxSize = 64 * 1024;

    // Reads the file at once; a missing file is an empty key.
    explicit IniKeyFile(const QString &path);

    bool isRefused() const { return m_refused; }
    // Every value name, subkeys' values as "Sub/Name", in sorted order.
    QStringList keys() const;
    bool contains(const QString &name) const;
    QString value(const QString &name) const;
    void setValue(const QString &name, const QString &text);
    void clear();

    // Writes what changed: a new file, renamed over the old one and never written in place, or no file at all once
    // the key is empty after a clear(). False when that failed; the file is then as it was.
    bool sync();

    // The values the content holds; false when it is not UTF-8.
    static bool parse(const QByteArray &content, QMap<QString, QString> *values);
    static QByteArray serialize(const QMap<QString, QString> &values);
    // "a\b//c/" as "a/b/c", the form the names are kept in; empty when nothing is left.
    static QString normalizedName(const QString &name);

private:
    bool read();
    bool write(const QByteArray &content) const;
    bool remove() const;

    QString m_path;
    QMap<QString, QString> m_values;
    bool m_refused = false;
    bool m_dirty = false;
};
