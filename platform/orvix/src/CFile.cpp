/*
 * Joins several UTF-8 text files into one string in list order, skipping unreadable ones with a
 * warning.
 */
#include "orvix/CFile.h"

#include "OrvixLog.h"

#include <QDir>
#include <QFile>

namespace Orvix {

QString CFile::ReadAll(const QStringList &fileNames, const QString &folder)
{
    QString prefix = folder;
    // An empty folder gets no slash, which would turn relative names into paths from the root.
    if (!prefix.isEmpty() && !prefix.endsWith(QLatin1Char('/')) && !prefix.endsWith(QLatin1Char('\\')))
        prefix += QLatin1Char('/');

    QString text;
    for (const QString &name : fileNames) {
        QFile file(prefix + name);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            qCWarning(lcOrvix) << "cannot read" << QDir::toNativeSeparators(file.fileName());
            continue;
        }
        text += QString::fromUtf8(file.readAll());
        // Keeps the next file from continuing this one's last line.
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace Orvix
