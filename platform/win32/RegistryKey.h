#pragma once
// One registry key, opened through QSettings: the native registry on Windows, one INI file per key elsewhere.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QSettings;

class RegistryKey final
{
public:
    // keyPath is a full key name such as "HKEY_LOCAL_MACHINE\SOFTWARE\Vendor\Product".
    explicit RegistryKey(const QString &keyPath);
    ~RegistryKey();
    RegistryKey(const RegistryKey &) = delete;
    RegistryKey &operator=(const RegistryKey &) = delete;

    // False when the key name cannot name a key (elsewhere: no file of its own under the registry folder).
    bool isValid() const;
    // Every value of the key and, as "Sub/Name", of its subkeys at any depth.
    QStringList allKeys() const;
    // An invalid QVariant when the value does not exist.
    QVariant value(const QString &name) const;
    void setValue(const QString &name, const QVariant &value);
    // Removes every value and subkey; the key itself is gone once this object is released.
    void clear();

    // Where keys live outside Windows: CORVANE_REGISTRY_ROOT, else the generic config folder + "/corvane/registry".
    static QString registryRoot();
    // The INI file that stands for keyPath outside Windows; empty when keyPath has an empty, "." or ".."
    // component or one holding "/", which would leave the registry folder or name a folder instead of a key.
    static QString iniFilePath(const QString &keyPath);

private:
    std::unique_ptr<QSettings> m_settings;
    QString m_iniFile;
    bool m_cleared = false;
};
