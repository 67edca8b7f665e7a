#include "win32/RegistryKey.h"

#include <QDir>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include "win32/RegistryPath.h"

#include <QSettings>

#include <windows.h>
#else
#include "IniKeyFile.h"
#endif

#ifdef Q_OS_WIN

namespace {
// In the same view of the registry as QSettings (a 32-bit process sees the 32-bit one).
bool keyExists(const QString &keyPath)
{
    std::wstring subKey;
    const HKEY hive = win32::splitKeyPath(keyPath, &subKey);
    if (!hive)
        return true; // left to QSettings, as before
    HKEY key = nullptr;
    if (RegOpenKeyExW(hive, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}
} // namespace

RegistryKey::RegistryKey(const QString &keyPath)
    : m_keyPath(keyPath)
{
    // Probing a key must not make it: a missing key is opened only when a value is set.
    if (!keyPath.isEmpty() && keyExists(keyPath))
        m_settings = std::make_unique<QSettings>(keyPath, QSettings::NativeFormat);
}

RegistryKey::~RegistryKey()
{
    if (!m_cleared)
        return;
    // QSettings empties a key but leaves it; the key itself goes here, once nothing holds it open. RegDeleteKey
    // removes no key that still has subkeys.
    m_settings.reset();
    std::wstring subKey;
    const HKEY hive = win32::splitKeyPath(m_keyPath, &subKey);
    if (hive && !subKey.empty())
        RegDeleteKeyW(hive, subKey.c_str());
}

bool RegistryKey::isValid() const
{
    return !m_keyPath.isEmpty();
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
    if (m_keyPath.isEmpty())
        return;
    if (!m_settings)
        m_settings = std::make_unique<QSettings>(m_keyPath, QSettings::NativeFormat);
    m_settings->setValue(name, value);
    m_cleared = false;
}

void RegistryKey::clear()
{
    if (!m_settings)
        return;
    m_settings->clear();
    m_cleared = true;
}

#else

RegistryKey::RegistryKey(const QString &keyPath)
{
    const QString file = iniFilePath(keyPath);
    if (!file.isEmpty())
        m_file = std::make_unique<IniKeyFile>(file);
}

RegistryKey::~RegistryKey()
{
    // As QSettings does: changes reach the file when the key is released; a cleared key leaves no file at all,
    // as a deleted registry key leaves no node.
    if (m_file)
        m_file->sync();
}

bool RegistryKey::isValid() const
{
    return m_file && !m_file->isRefused();
}

QStringList RegistryKey::allKeys() const
{
    return m_file ? m_file->keys() : QStringList();
}

QVariant RegistryKey::value(const QString &name) const
{
    if (!m_file || !m_file->contains(name))
        return QVariant();
    return m_file->value(name);
}

void RegistryKey::setValue(const QString &name, const QVariant &value)
{
    if (m_file && value.canConvert<QString>())
        m_file->setValue(name, value.toString());
}

void RegistryKey::clear()
{
    if (m_file)
        m_file->clear();
}

#endif

QString RegistryKey::registryRoot()
{
    const QString fromEnvironment = qEnvironmentVariable("CORVANE_REGISTRY_ROOT");
    if (!fromEnvironment.isEmpty())
        return QDir::cleanPath(fromEnvironment);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/corvane/registry");
}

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
