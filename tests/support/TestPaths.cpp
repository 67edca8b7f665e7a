#include "TestPaths.h"

#include <QDir>

QString TestPaths::binFolder()
{
    const QString folder = qEnvironmentVariable("CORVANE_BIN_DIR");
    if (folder.isEmpty())
        qFatal("CORVANE_BIN_DIR is not set: run the test through CTest");
    return QDir::cleanPath(folder);
}

QString TestPaths::binFile(const QString &relative)
{
    return binFolder() + QLatin1Char('/') + relative;
}
