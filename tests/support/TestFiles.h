#pragma once
// Writes the small files tests lay out and tells whether they are still there.

#include <QByteArray>
#include <QString>

class TestFiles final
{
public:
    TestFiles() = delete;

    // Writes content to filePath, making its folders; false when any step failed.
    static bool write(const QString &filePath, const QByteArray &content = QByteArrayLiteral("x"));
    // Whether anything is at path, a link (dangling or not) included, never followed. Windows' Qt takes every
    // ".lnk" file for a link and follows it; a shortcut a test writes is no valid one, so QFileInfo would miss it.
    static bool entryExists(const QString &path);
};
