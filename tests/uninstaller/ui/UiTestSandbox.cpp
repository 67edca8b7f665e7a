/*
 * Builds a folder tree in a temporary directory and points the home, XDG and Corvane environment
 * variables at it, one table row at a time.
 */
#include "UiTestSandbox.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>

UiTestSandbox::UiTestSandbox()
{
    // Each early return leaves m_ready false, so isReady() reports a missing temporary folder, a
    // failed mkpath or a variable that could not be set.
    if (!m_dir.isValid())
        return;
    const QString root = m_dir.path();
    const struct
    {
        const char *variable;
        const char *folder;
    } locations[] = {{"HOME", "home"},
                     {"XDG_CONFIG_HOME", "home/.config"},
                     {"XDG_DATA_HOME", "home/.local/share"},
                     {"XDG_CACHE_HOME", "home/.cache"},
                     {"CORVANE_REGISTRY_ROOT", "registry"},
                     {"CORVANE_PUBLIC_DESKTOP", "public-desktop"}};
    for (const auto &location : locations) {
        const QString folder = root + QLatin1Char('/') + QLatin1String(location.folder);
        if (!QDir().mkpath(folder) || !qputenv(location.variable, QFile::encodeName(folder)))
            return;
    }
    m_ready = true;
}

bool UiTestSandbox::noDescriptionBesideProgram()
{
    return !QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/AppConfig.xml"));
}
