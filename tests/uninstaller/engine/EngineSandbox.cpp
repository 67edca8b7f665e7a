#include "EngineSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const char *const kVariables[] = {
    "HOME",          "XDG_CONFIG_HOME", "XDG_DATA_HOME",         "XDG_CACHE_HOME",        "XDG_RUNTIME_DIR",
    "XDG_DATA_DIRS", "XDG_CONFIG_DIRS", "CORVANE_REGISTRY_ROOT", "CORVANE_PUBLIC_DESKTOP"};
}

EngineSandbox::EngineSandbox()
{
    for (const char *name : kVariables)
        m_savedEnvironment.append({QByteArray(name), qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
    if (!m_dir.isValid())
        return;
    const QStringList folders{QStringLiteral("home/Desktop"),
                              QStringLiteral("home/Documents"),
                              QStringLiteral("home/.config"),
                              QStringLiteral("home/.cache"),
                              QStringLiteral("home/.local/share/applications"),
                              QStringLiteral("runtime"),
                              QStringLiteral("registry"),
                              QStringLiteral("public"),
                              QStringLiteral("install")};
    for (const QString &folder : folders) {
        if (!QDir().mkpath(path(folder)))
            return;
    }
    QFile::setPermissions(path(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", QFile::encodeName(path(QStringLiteral("home"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("home/.config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("home/.local/share"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(path(QStringLiteral("home/.cache"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path(QStringLiteral("runtime"))));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(path(QStringLiteral("home/.local/share"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(path(QStringLiteral("home/.config"))));
    qputenv("CORVANE_REGISTRY_ROOT", QFile::encodeName(path(QStringLiteral("registry"))));
    qputenv("CORVANE_PUBLIC_DESKTOP", QFile::encodeName(path(QStringLiteral("public"))));

    const QString inside = root() + QLatin1Char('/');
    m_ready = QDir::homePath().startsWith(inside) && desktop().startsWith(inside) && programs().startsWith(inside)
              && QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).startsWith(inside);
}

EngineSandbox::~EngineSandbox()
{
    for (const auto &variable : qAsConst(m_savedEnvironment)) {
        if (variable.second.isNull())
            qunsetenv(variable.first.constData());
        else
            qputenv(variable.first.constData(), variable.second);
    }
}

bool EngineSandbox::isReady() const
{
    return m_ready;
}

QString EngineSandbox::home() const
{
    return QDir::homePath();
}

QString EngineSandbox::desktop() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString EngineSandbox::programs() const
{
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
}

QString EngineSandbox::publicDesktop() const
{
    return path(QStringLiteral("public"));
}

QString EngineSandbox::registry() const
{
    return path(QStringLiteral("registry"));
}

bool EngineSandbox::writeFile(const QString &filePath, const QByteArray &content)
{
    if (!QDir().mkpath(QFileInfo(filePath).absolutePath()))
        return false;
    QFile file(filePath);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}
