/*
 * Supplies the base folder for file names: the one given to SetTargetPath or, if that is empty,
 * the application's directory. The result has forward slashes and a trailing one, so
 * GetTargetPathFile can simply append.
 */
#include "quillon/TargetPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>

namespace quillui {

namespace {
QMutex overrideMutex;
QString &overrideFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString GetTargetPath()
{
    QString folder;
    {
        // Held just for the copy; the rest works on a local string.
        QMutexLocker locker(&overrideMutex);
        folder = overrideFolder();
    }
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    folder = QDir::fromNativeSeparators(folder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString GetTargetPathFile(const QString &fileName)
{
    return GetTargetPath() + fileName;
}

void SetTargetPath(const QString &folder)
{
    QMutexLocker locker(&overrideMutex);
    overrideFolder() = folder;
}

} // namespace quillui
