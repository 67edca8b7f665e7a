/*
 * Finds the program's folder and loads a style sheet from a binary resource file, which must be
 * registered before the sheet's path can be opened.
 */
#include "orvix/OrvixResource.h"

#include "OrvixLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QResource>
#include <QSet>

namespace Orvix {

QString GetTargetPath()
{
    QString path = QCoreApplication::applicationDirPath();
    // The folder comes without a final slash unless it is a root, which must not get a second one.
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

bool InitResource(const QString &rccPath, QString &styleSheet, bool bAppend)
{
    static QMutex mutex;
    static QSet<QString> registered;

    // Makes a relative and an absolute spelling of one path the same key in the set.
    const QString canonical = QFileInfo(rccPath).absoluteFilePath();
    {
        QMutexLocker lock(&mutex);
        if (!registered.contains(canonical)) {
            if (rccPath.isEmpty() || !QResource::registerResource(canonical)) {
                qCWarning(lcOrvix) << "cannot register resource file" << QDir::toNativeSeparators(rccPath);
                return false;
            }
            // Only successes are remembered, so a failed file is tried again on the next call.
            registered.insert(canonical);
        }
    }

    QFile sheet(QString::fromLatin1(kApplicationStyleSheet));
    if (!sheet.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(lcOrvix) << "resource file" << QDir::toNativeSeparators(rccPath) << "holds no style sheet";
        return false;
    }
    const QString text = QString::fromUtf8(sheet.readAll());
    if (bAppend)
        styleSheet += text;
    else
        styleSheet = text;
    return true;
}

} // namespace Orvix
