/*
 * Presents a key name as a QSettings store, either the native key or an INI file whose path is
 * built from the parts of the name. A name that cannot be used leaves no store: reads then return
 * nothing and changes are dropped. The destructor writes out what is pending and removes the file
 * of a key that was left cleared.
 */
#include "RegistryKey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

RegistryKey::RegistryKey(const QString &keyPath)
{
#ifdef Q_OS_WIN
    if (!keyPath.isEmpty())
        m_settings = std::make_unique<QSettings>(keyPath, QSettings::NativeFormat);
#else
    m_iniFile = iniFilePath(keyPath);
    if (!m_iniFile.isEmpty())
        m_settings = std::make_unique<QSettings>(m_iniFile, QSettings::IniFormat);
#endif
}

RegistryKey::~RegistryKey()
{
    if (!m_settings)
        return;
    // Written and closed before the file is removed; a QSettings still open could write the file
    // again afterwards.
    m_settings->sync();
    m_settings.reset();
    // A cleared key has no file at all, as a deleted registry key has no node.
    if (m_cleared && !m_iniFile.isEmpty())
        QFile::remove(m_iniFile);
}

bool RegistryKey::isValid() const
{
    return m_settings != nullptr;
}

QStringList RegistryKey::allKeys() const
{
    return m_settings ? m_settings->allKeys() : QStringList();
}

QVariant RegistryKey::value(const QString &name) const
{
    return m_settings ? m_settings->value(name, QVariant()) : QVariant();
}

void RegistryKey::setValue(const QString &name, const QVariant &value)
{
    if (!m_settings)
        return;
    // Folders are made at the first write, so only reading a key creates none.
    if (!m_iniFile.isEmpty())
        QDir().mkpath(QFileInfo(m_iniFile).absolutePath());
    m_settings->setValue(name, value);
    // A value set after clear() keeps the file from being removed at the end.
    m_cleared = false;
}

void RegistryKey::clear()
{
    if (!m_settings)
        return;
    m_settings->clear();
    m_cleared = true;
}

QString RegistryKey::registryRoot()
{
    const QString fromEnvironment = qEnvironmentVariable("CORVANE_REGISTRY_ROOT");
    if (!fromEnvironment.isEmpty())
        return QDir::cleanPath(fromEnvironment);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/corvane/registry");
}

// HKEY_CURRENT_USER\Software\App becomes HKEY_CURRENT_USER/Software/App.ini under the root, with
// or without a trailing backslash.
QString RegistryKey::iniFilePath(const QString &keyPath)
{
    const QStringList parts = keyPath.split(QLatin1Char('\\'));
    QStringList kept;
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        // One trailing backslash is the usual way of writing a key; any other empty part is not a name.
        if (part.isEmpty() && i == parts.size() - 1 && i > 0)
            continue;
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")
            || part.contains(QLatin1Char('/')))
            return QString();
        kept.append(part);
    }
    if (kept.isEmpty())
        return QString();
    return registryRoot() + QLatin1Char('/') + kept.join(QLatin1Char('/')) + QStringLiteral(".ini");
}
