/*
 * Cuts a key path at its first backslash into a predefined hive handle and the subkey text below
 * it.
 */
#include "win32/RegistryPath.h"

namespace win32 {

HKEY splitKeyPath(const QString &keyPath, std::wstring *subKey)
{
    // Without a separator, left(-1) is the whole path: "HKEY_USERS" gives its hive and an empty
    // subKey.
    const int separator = keyPath.indexOf(QLatin1Char('\\'));
    const QString hive = keyPath.left(separator);
    QString rest = separator < 0 ? QString() : keyPath.mid(separator + 1);
    while (rest.endsWith(QLatin1Char('\\')))
        rest.chop(1);
    *subKey = rest.toStdWString();
    if (hive == QLatin1String("HKEY_LOCAL_MACHINE"))
        return HKEY_LOCAL_MACHINE;
    if (hive == QLatin1String("HKEY_CURRENT_USER"))
        return HKEY_CURRENT_USER;
    if (hive == QLatin1String("HKEY_CLASSES_ROOT"))
        return HKEY_CLASSES_ROOT;
    if (hive == QLatin1String("HKEY_USERS"))
        return HKEY_USERS;
    return nullptr;
}

} // namespace win32
