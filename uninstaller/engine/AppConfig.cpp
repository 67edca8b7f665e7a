/*
 * Reads the program's settings from an XML file once, during construction, and keeps them as plain
 * members. Both constructors go through the same read, which first decides from the load result
 * whether to go on, then notes the folder the file came from, and last fills the fields, with
 * built-in values for an empty English name or install folder. The install path is built from that
 * name, so the name has to be settled first.
 */
#include "AppConfig.h"

#include "XmlNode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {
constexpr char kDefaultSoftwareName[] = "Lumaset";
constexpr char kDefaultInstallFolder[] = "C:\\Program Files\\";

std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}
} // namespace

AppConfig::AppConfig()
{
    read(defaultFilePath());
}

AppConfig::AppConfig(const QString &filePath)
{
    read(filePath);
}

// Both outputs are written whatever the result, and they mean something only when it returns true.
// Device and inode together tell whether a path still leads to the same folder, which the path
// text alone cannot.
bool AppConfig::sourceFolderIdentity(quint64 *device, quint64 *inode) const
{
    *device = m_sourceDevice;
    *inode = m_sourceInode;
    return m_hasSourceIdentity;
}

QString AppConfig::defaultFilePath()
{
    return QCoreApplication::applicationDirPath() + QDir::separator() + QStringLiteral("AppConfig.xml");
}

void AppConfig::read(const QString &filePath)
{
    XmlNode root;
    const XmlNode::Loaded loaded = root.read(filePath);
    // A missing file is not counted as unreadable. A malformed one is, yet reading goes on, so
    // empty fields still get their defaults.
    m_unreadable = loaded == XmlNode::Loaded::Refused || loaded == XmlNode::Loaded::Malformed;
    // Without the file nothing is known, not even the defaults.
    if (loaded == XmlNode::Loaded::Missing || loaded == XmlNode::Loaded::Refused)
        return;
    m_sourceFolder = QFileInfo(filePath).absolutePath();
#ifndef Q_OS_WIN
    struct stat status;
    // stat follows links, so the identity is that of the folder reached and not of a link to it.
    // If it fails, no identity is recorded.
    if (::stat(QFile::encodeName(m_sourceFolder).constData(), &status) == 0) {
        m_hasSourceIdentity = true;
        m_sourceDevice = quint64(status.st_dev);
        m_sourceInode = quint64(status.st_ino);
    }
#endif

    const auto textOf = [&root](const char *name) { return root.child(QLatin1String(name)).text(); };

    m_guid = utf8(textOf("GUID"));
    // Text that is missing or not a decimal number gives 0, as toInt does on failure.
    m_translator = textOf("Translator").toInt(nullptr, 10);
    m_versionType = textOf("VersionType").toInt(nullptr, 10);
    const QString nameEN = textOf("SoftwareNameEN");
    m_softwareNameEN = utf8(nameEN);
    // Unlike the other texts, this one is stored in the system's local 8-bit encoding, so it must
    // not be decoded as UTF-8.
    m_softwareNameCH = textOf("SoftwareNameCH").toLocal8Bit().toStdString();
    m_settingFile = utf8(textOf("SettingFile"));
    if (nameEN.isEmpty())
        m_softwareNameEN = kDefaultSoftwareName;
    m_version = utf8(textOf("Version"));
    m_companyName = utf8(textOf("CompanyName"));
    m_legalCopyright = utf8(textOf("LegalCopyright"));
    const QString installFolder = textOf("InstallPath");
    // Nothing is put between folder and name, so the folder brings its own trailing separator:
    // "D:\Apps\" and "Demo" give "D:\Apps\Demo".
    m_installPath =
        (installFolder.isEmpty() ? std::string(kDefaultInstallFolder) : utf8(installFolder)) + m_softwareNameEN;
    m_programName = utf8(textOf("ProgramName"));

    m_components.clear();
    const XmlNode components = root.child(QStringLiteral("Components"));
    const int count = components.childCount();
    for (int i = 0; i < count; ++i) {
        const XmlNode component = components.childAt(i);
        m_components.append(
            {component.child(QStringLiteral("Name")).text(), component.child(QStringLiteral("FilePath")).text()});
    }
}
