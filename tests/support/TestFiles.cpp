/*
 * Lays out test files and probes paths, using the native Windows call where Qt would follow a
 * link.
 */
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

bool TestFiles::write(const QString &filePath, const QByteArray &content)
{
    if (!QDir().mkpath(QFileInfo(filePath).absolutePath()))
        return false;
    QFile file(filePath);
    // QFile buffers what it is given, so a full disk may show only at the flush.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush();
}

bool TestFiles::entryExists(const QString &path)
{
#ifdef Q_OS_WIN
    return GetFileAttributesW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()))
           != INVALID_FILE_ATTRIBUTES;
#else
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
#endif
}
