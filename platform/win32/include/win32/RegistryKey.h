#pragma once
// One registry key: the native registry through QSettings on Windows, one INI file per key (IniKeyFile) elsewhere.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

#ifdef Q_OS_WIN
class QSettings;
#else
class IniKeyFile;
#endif

class RegistryKey final
{
public:
    // keyPath is a full key name such as "HKEY_LOCAL_MACHINE\SOFTWARE\Vendor\Product".
    explicit RegistryKey(const QString &keyPath);
    ~RegistryKey();
    RegistryKey(const RegistryKey &) = delete;
    RegistryKey &operator=(const RegistryKey &) = delete;

    // False when the key name cannot name a key, and elsewhere when its file is refused (IniKeyFile): such a key
    // has no values and every change is dropped.
    bool isValid() const;
    // Every value of the key and, as "Sub/Name", of its subkeys at any depth.
    QStringList allKeys() const;
    // An invalid QVariant when the value does not exist. Elsewhere every value is a string.
    QVariant value(const QString &name) const;
    // Elsewhere the value is stored as its text; one with no text form is dropped.
    void setValue(const QString &name, const QVariant &value);
    // Removes every value and subkey; the key itself is gone once this object is released.
    void clear();

    // Where keys live outside Windows: CORVANE_REGISTRY_ROOT, else the generic config folder + "/corvane/registry".
    static QString registryRoot();
    // The INI file that stands for keyPath outside Windows; empty when keyPath has an empty, "." or ".."
    // component or one holding "/", which would leave the registry folder or name a folder instead of a key.
    static QString iniFilePath(const QString &keyPath);

private:
#ifdef Q_OS_WIN
    QString m_keyPath;
    // Null until the key exists: QSettings creates the key it opens.
    std::unique_ptr<QSettings> m_settings;
    bool m_cleared = false;
#else
    std::unique_ptr<IniKeyFile> m_file;
#endif
};
