#pragma once
// Looks at registry keys the way a test needs to: whether a key exists at all, made empty, or removed with its
// subkeys; the native registry on Windows, the emulation's key files elsewhere.

#include <QString>

class TestRegistry final
{
public:
    TestRegistry() = delete;

    // keyPath as RegistryKey takes it ("HKEY_LOCAL_MACHINE\SOFTWARE\..."), in this process's view of the registry.
    static bool exists(const QString &keyPath);
    // Makes the key (and its parents) without a value; true when it exists afterwards.
    static bool createEmpty(const QString &keyPath);
    // Removes the key and everything below it; true when it is gone afterwards.
    static bool removeTree(const QString &keyPath);
    // Removes one value of the key (Windows only; elsewhere a test's keys go with its sandbox).
    static bool removeValue(const QString &keyPath, const QString &name);
};
