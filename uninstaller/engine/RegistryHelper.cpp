/*
 * Finds, reads and removes a product's entry under the machine-wide Uninstall key. Each operation
 * turns a registration name into a full path, opens that key for itself and judges by the values
 * it finds there. The overloads without a name take the GUID from the shared AppConfig and pass it
 * to the ones that do the work. Removal takes effect when the key object is released, so success
 * is checked through a second opening.
 */
#include "RegistryHelper.h"

#include "AppConfig.h"
#include "CSingleton.h"
#include "EngineLog.h"

#include <win32/RegistryKey.h>
#include <win32/Win32Api.h>

#include <QString>

#include <memory>

namespace {
constexpr char kHive[] = "HKEY_LOCAL_MACHINE\\";
constexpr char kRoot64[] = "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr char kRoot32[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr char kInstallLocation[] = "InstallLocation";

// Every operation opens its own key and lets it go before returning; null for a name that is no key.
std::shared_ptr<RegistryKey> openKey(const std::string &name)
{
    if (!RegistryHelper::isKeyName(name)) {
        qCWarning(lcUninstallerEngine) << "Not a registration key name, left alone:" << QString::fromStdString(name);
        return nullptr;
    }
    return std::make_shared<RegistryKey>(QString::fromStdString(RegistryHelper::keyPath(name)));
}

std::string installedGuid()
{
    // Read on each call. With an empty GUID openKey refuses the name, so isInstalled gives false
    // and clearRegistry gives true.
    return Base::CSingleton<AppConfig>::instance()->guid();
}
} // namespace

std::string RegistryHelper::uninstallKeyRoot()
{
    SYSTEM_INFO info{};
    // GetSystemInfo would describe the emulated x86 processor to a 32-bit process on 64-bit
    // Windows, and the wrong root would be chosen.
    GetNativeSystemInfo(&info);
    return uninstallKeyRootFor(info.wProcessorArchitecture);
}

std::string RegistryHelper::uninstallKeyRootFor(unsigned int processorArchitecture)
{
    if (processorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 || processorArchitecture == PROCESSOR_ARCHITECTURE_IA64)
        return kRoot64;
    return kRoot32;
}

std::string RegistryHelper::keyPath(const std::string &name)
{
    return kHive + uninstallKeyRoot() + name;
}

bool RegistryHelper::isKeyName(const std::string &name)
{
    return !name.empty() && name != "." && name != ".." && name.find('\\') == std::string::npos
           && name.find('/') == std::string::npos;
}

bool RegistryHelper::hasEntries(const std::string &name) const
{
    const std::shared_ptr<RegistryKey> key = openKey(name);
    // A key that opens but holds no values counts as no registration.
    return key && !key->allKeys().isEmpty();
}

std::string RegistryHelper::readValue(const std::string &valueName, const std::string &keyName) const
{
    const std::shared_ptr<RegistryKey> key = openKey(keyName);
    if (!key)
        return std::string();
    const QVariant value = key->value(QString::fromUtf8(valueName.c_str()));
    // An absent value and one stored as empty text look the same to the caller.
    return value.isValid() ? value.toString().toUtf8().toStdString() : std::string();
}

bool RegistryHelper::isInstalled() const
{
    return isInstalled(installedGuid());
}

std::string RegistryHelper::installLocation() const
{
    return installLocation(installedGuid());
}

bool RegistryHelper::clearRegistry() const
{
    return clearRegistry(installedGuid());
}

bool RegistryHelper::isInstalled(const std::string &guid) const
{
    return hasEntries(guid);
}

std::string RegistryHelper::installLocation(const std::string &guid) const
{
    if (!hasEntries(guid))
        return std::string();
    return readValue(kInstallLocation, guid);
}

bool RegistryHelper::clearRegistry(const std::string &guid) const
{
    {
        const std::shared_ptr<RegistryKey> key = openKey(guid);
        if (!key)
            return true;
        key->clear();
    }
    // The key is removed when it is released: whether it went is seen only afterwards.
    return !hasEntries(guid);
}

bool RegistryHelper::clearRegistryOf(const std::string &guid, const std::string &location) const
{
    {
        const std::shared_ptr<RegistryKey> key = openKey(guid);
        if (!key || key->allKeys().isEmpty())
            return true;
        // A missing InstallLocation reads as empty text, so it differs from a non-empty location
        // and the key stays.
        const std::string recorded =
            key->value(QString::fromLatin1(kInstallLocation)).toString().toUtf8().toStdString();
        // Compared character by character: "C:\App" and "c:\app" differ, so location must be
        // spelled as the registry has it.
        if (recorded != location) {
            qCWarning(lcUninstallerEngine) << "The registration now names" << QString::fromStdString(recorded)
                                           << "and is left to that installation";
            return true;
        }
        key->clear();
    }
    // The block above has released its key by now, so this opening sees the result of the removal.
    return !hasEntries(guid);
}
