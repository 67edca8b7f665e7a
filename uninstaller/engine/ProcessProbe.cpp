#include "ProcessProbe.h"

#include "ProcessWalk.h"

#include <QByteArray>

bool isProcessRunning(QString programName)
{
    // Only "/" separates; a name with backslashes is compared whole.
    const QString fileName = programName.mid(programName.lastIndexOf(QLatin1Char('/')) + 1);
    const QByteArray ansi = fileName.toLocal8Bit();
    return isOtherProcessRunning(ansi.constData());
}
