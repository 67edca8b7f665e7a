#pragma once
// The product's Windows uninstall registration: where its key is, whether it exists, its install folder, its removal.

#include <string>

class RegistryHelper final
{
public:
    // The Uninstall root for this machine's native architecture, worked out on every call.
    static std::string uninstallKeyRoot();
    // The root for a GetNativeSystemInfo architecture value: the Wow6432Node one for x64 (9) and Itanium (6).
    static std::string uninstallKeyRootFor(unsigned int processorArchitecture);
    // "HKEY_LOCAL_MACHINE\" + root + name.
    static std::string keyPath(const std::string &name);
    // Whether name can be a registration key of its own: not empty, "." or "..", and without "\" or "/",
    // which would reach the Uninstall root, a parent or another product's key.
    static bool isKeyName(const std::string &name);

    // The key has at least one value at any depth; false for a missing key and for a name that is not a key.
    bool hasEntries(const std::string &name) const;
    // The value as text (UTF-8), whatever its registry type; empty when absent.
    std::string readValue(const std::string &valueName, const std::string &keyName) const;

    // The same, for the description's GUID. clearRegistry removes the key with all its values and subkeys and
    // tells whether it is gone afterwards (a key that cannot be removed, for want of rights, stays).
    bool isInstalled() const;
    std::string installLocation() const;
    bool clearRegistry() const;

    // The same, for a given registration name. A name that is no key has no registration: "gone".
    bool isInstalled(const std::string &guid) const;
    std::string installLocation(const std::string &guid) const;
    bool clearRegistry(const std::string &guid) const;
    // Removes the registration only while it still records location as its install location: one rewritten
    // meanwhile names another installation, which keeps it. True when no registration of location is left
    // (removed, rewritten, or none there).
    bool clearRegistryOf(const std::string &guid, const std::string &location) const;
};
