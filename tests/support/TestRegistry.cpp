#include "TestRegistry.h"

#include "TestFiles.h"

#include <win32/RegistryKey.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <win32/RegistryPath.h>

using win32::splitKeyPath;

bool TestRegistry::exists(const QString &keyPath)
{
    std::wstring subKey;
    const HKEY hive = splitKeyPath(keyPath, &subKey);
    HKEY key = nullptr;
    if (!hive || RegOpenKeyExW(hive, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

bool TestRegistry::createEmpty(const QString &keyPath)
{
    std::wstring subKey;
    const HKEY hive = splitKeyPath(keyPath, &subKey);
    HKEY key = nullptr;
    if (!hive
        || RegCreateKeyExW(hive, subKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

bool TestRegistry::removeTree(const QString &keyPath)
{
    std::wstring subKey;
    const HKEY hive = splitKeyPath(keyPath, &subKey);
    if (!hive || subKey.empty())
        return false;
    const LONG result = RegDeleteTreeW(hive, subKey.c_str());
    if (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND)
        RegDeleteKeyW(hive, subKey.c_str());
    return !exists(keyPath);
}

bool TestRegistry::removeValue(const QString &keyPath, const QString &name)
{
    std::wstring subKey;
    const HKEY hive = splitKeyPath(keyPath, &subKey);
    HKEY key = nullptr;
    if (!hive || RegOpenKeyExW(hive, subKey.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return false;
    const LONG result = RegDeleteValueW(key, reinterpret_cast<const wchar_t *>(name.utf16()));
    RegCloseKey(key);
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

#else

bool TestRegistry::exists(const QString &keyPath)
{
    const QString file = RegistryKey::iniFilePath(keyPath);
    return !file.isEmpty() && QFileInfo::exists(file);
}

bool TestRegistry::createEmpty(const QString &keyPath)
{
    const QString file = RegistryKey::iniFilePath(keyPath);
    return !file.isEmpty() && TestFiles::write(file, QByteArray());
}

bool TestRegistry::removeTree(const QString &keyPath)
{
    const QString file = RegistryKey::iniFilePath(keyPath);
    if (file.isEmpty())
        return false;
    QFile::remove(file);
    QString folder = file;
    folder.chop(4);
    QDir(folder).removeRecursively();
    return !QFileInfo::exists(file) && !QFileInfo::exists(folder);
}

bool TestRegistry::removeValue(const QString &, const QString &)
{
    return false;
}

#endif
