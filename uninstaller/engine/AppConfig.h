#pragma once
// The installation description read from "AppConfig.xml" beside the uninstaller.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <string>

class AppConfig final
{
public:
    struct Component
    {
        QString name;
        QString filePath;
    };

    // Reads defaultFilePath().
    AppConfig();
    // Reads the given file; used where the description does not sit beside the program.
    explicit AppConfig(const QString &filePath);

    // The program's folder, the native separator and "AppConfig.xml".
    static QString defaultFilePath();

    std::string guid() const { return m_guid; }
    std::string version() const { return m_version; }
    std::string companyName() const { return m_companyName; }
    int translator() const { return m_translator; }
    int versionType() const { return m_versionType; }
    // UTF-8.
    std::string softwareNameEN() const { return m_softwareNameEN; }
    // In the system ANSI code page (the locale's 8-bit codec); decode with QString::fromLocal8Bit.
    std::string softwareNameCH() const { return m_softwareNameCH; }
    std::string legalCopyright() const { return m_legalCopyright; }
    QList<Component> components() const { return m_components; }
    // Where the installer put the product by default: only compared with the registered folder, as one proof
    // that it is the product's, never removed on its own.
    std::string installPath() const { return m_installPath; }
    std::string programName() const { return m_programName; }
    std::string settingFile() const { return m_settingFile; }
    // The folder the description was read from; empty when it could not be read.
    QString sourceFolder() const { return m_sourceFolder; }
    // Which folder that was when it was read (device and inode, as stat gives them), so that it is recognised
    // whatever its path leads to later; false where the system tells no such thing.
    bool sourceFolderIdentity(quint64 *device, quint64 *inode) const;
    // The file is there but is no description that can be read: refused before it was read (a link, a FIFO or
    // device, too large, no rights) or not parsed (not well-formed, nested too deep). A missing file is not.
    bool isUnreadable() const { return m_unreadable; }

private:
    void read(const QString &filePath);

    std::string m_guid;
    std::string m_version;
    std::string m_companyName;
    int m_translator = 0;
    int m_versionType = 0;
    std::string m_softwareNameEN;
    std::string m_softwareNameCH;
    std::string m_legalCopyright;
    QList<Component> m_components;
    std::string m_installPath;
    std::string m_programName;
    std::string m_settingFile;
    QString m_sourceFolder;
    bool m_hasSourceIdentity = false;
    quint64 m_sourceDevice = 0;
    quint64 m_sourceInode = 0;
    bool m_unreadable = false;
};
