#pragma once
// A registry key path as the programs write it ("HKEY_LOCAL_MACHINE\SOFTWARE\..."), split for the registry calls.
// Windows only.

#include <QString>

#include <string>

#include <windows.h>

namespace win32 {

// The hive the path names in full (HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT, HKEY_USERS) and, in
// subKey, the rest without trailing separators; null for any other hive.
HKEY splitKeyPath(const QString &keyPath, std::wstring *subKey);

} // namespace win32
