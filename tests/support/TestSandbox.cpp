#include "TestSandbox.h"

#include "TestFiles.h"
#include "TestRegistry.h"

#include <win32/RegistryKey.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#ifdef Q_OS_WIN
#include <QSettings>

#include <windows.h>
#endif

namespace {

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;

// Every variable the programs or Qt read a location from, and the folder of the sandbox it points to.
const struct
{
    const char *variable;
    const char *folder;
} kLocations[] = {
    {"HOME", "home"},
    {"XDG_CONFIG_HOME", "home/.config"},
    {"XDG_DATA_HOME", "home/.local/share"},
    {"XDG_CACHE_HOME", "home/.cache"},
    {"XDG_DATA_DIRS", "home/.local/share"},
    {"XDG_CONFIG_DIRS", "home/.config"},
    {"XDG_RUNTIME_DIR", "run"},
    {"CORVANE_REGISTRY_ROOT", "registry"},
    {"CORVANE_PUBLIC_DESKTOP", "public-desktop"},
};
#endif

// Followed to where its target would be made. Windows' Qt calls every ".lnk" file a link, even one that does not
// exist: only a symbolic link counts there.
bool isDanglingLink(const QString &path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return false;
#else
    return QFileInfo(path).isSymLink();
#endif
}

QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1String(":/")))
        path.chop(1);
    return path;
}

#ifdef Q_OS_WIN
// The Unix path wine maps a Windows path to; empty when not running under wine.
QString unixPathUnderWine(const QString &windowsPath)
{
    using Mapper = char *(__cdecl *)(const wchar_t *);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto map =
        kernel ? reinterpret_cast<Mapper>(reinterpret_cast<void *>(GetProcAddress(kernel, "wine_get_unix_file_name")))
               : nullptr;
    if (!map)
        return QString();
    char *unixPath = map(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(windowsPath).utf16()));
    if (!unixPath)
        return QString();
    const QString result = QString::fromLocal8Bit(unixPath);
    HeapFree(GetProcessHeap(), 0, unixPath);
    return result;
}
#endif

} // namespace

TestSandbox::TestSandbox()
    : m_guid(QUuid::createUuid().toString().toUpper())
{
    m_ready = setUp();
}

TestSandbox::~TestSandbox()
{
    cleanUpMachine();
    for (const auto &variable : qAsConst(m_savedEnvironment)) {
        if (variable.second.isNull())
            qunsetenv(variable.first.constData());
        else
            qputenv(variable.first.constData(), variable.second);
    }
}

bool TestSandbox::setUp()
{
    if (!m_dir.isValid()) {
        qWarning("sandbox: no temporary folder: %s", qPrintable(m_dir.errorString()));
        return false;
    }
    m_root = QFileInfo(m_dir.path()).canonicalFilePath();
    if (m_root.isEmpty())
        return false;
#ifdef Q_OS_WIN
    // Only a throwaway wine prefix made by the test pass: there drive C is the prefix's and its home folder lies
    // beside it, never the Linux user's. On a real Windows machine these folders are the user's own.
    const QString prefix = qEnvironmentVariable("WINEPREFIX");
    const QString driveC = unixPathUnderWine(QStringLiteral("C:\\"));
    // The marker is read through drive Z:, the Linux root in every prefix.
    if (prefix.isEmpty() || !driveC.startsWith(prefix + QLatin1Char('/'))
        || !QFileInfo::exists(QStringLiteral("Z:") + prefix + QStringLiteral("/.corvane-ready"))) {
        qWarning("sandbox: removal tests run on Windows only under wine, in a prefix of the test pass "
                 "(WINEPREFIX '%s', drive C at '%s')",
                 qPrintable(prefix), qPrintable(driveC));
        return false;
    }
    if (!QDir().mkpath(publicDesktop()) || !QDir().mkpath(desktop()) || !QDir().mkpath(programs()))
        return false;
    for (const QString &folder : {root(), home(), documents(), desktop(), publicDesktop(), programs(), runtime()}) {
        if (!folder.startsWith(QLatin1String("C:/"), Qt::CaseInsensitive)) {
            qWarning("sandbox: %s does not lie on the prefix's drive C", qPrintable(folder));
            return false;
        }
    }
    return true;
#else
    for (const auto &location : kLocations) {
        m_savedEnvironment.append({QByteArray(location.variable), qEnvironmentVariableIsSet(location.variable)
                                                                      ? qgetenv(location.variable)
                                                                      : QByteArray()});
    }
    for (const char *folder : {"home/Desktop", "home/Documents", "home/.local/share/applications"}) {
        if (!QDir().mkpath(path(QLatin1String(folder))))
            return false;
    }
    for (const auto &location : kLocations) {
        const QString folder = path(QLatin1String(location.folder));
        if (!QDir().mkpath(folder) || !qputenv(location.variable, QFile::encodeName(folder)))
            return false;
    }
    // Qt takes a runtime folder only when it is its owner's alone.
    if (!QFile::setPermissions(path(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    // Every location as Qt works it out, not as set: a link or a fallback would show here.
    const QStringList handedOut{home(),
                                documents(),
                                desktop(),
                                publicDesktop(),
                                programs(),
                                runtime(),
                                RegistryKey::registryRoot(),
                                QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                                QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                                QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
                                QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)};
    for (const QString &folder : handedOut) {
        if (folder.isEmpty() || !resolvesInside(folder, m_root)) {
            qWarning("sandbox: '%s' does not lie inside %s", qPrintable(folder), qPrintable(m_root));
            return false;
        }
    }
    return true;
#endif
}

QString TestSandbox::root() const
{
    return m_root;
}

QString TestSandbox::path(const QString &relative) const
{
    const QString result = m_root + QLatin1Char('/') + relative;
    if (m_root.isEmpty() || !resolvesInside(result, m_root))
        qFatal("sandbox: '%s' leads out of the sandbox %s", qPrintable(relative), qPrintable(m_root));
    return result;
}

QString TestSandbox::home() const
{
    return checked(QDir::homePath());
}

QString TestSandbox::documents() const
{
    return checked(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString TestSandbox::desktop() const
{
    return checked(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

QString TestSandbox::publicDesktop() const
{
#ifdef Q_OS_WIN
    // Where the uninstaller looks for it.
    return checked(QStringLiteral("C:/Users/Public/Desktop"));
#else
    return checked(withoutTrailingSlash(qEnvironmentVariable("CORVANE_PUBLIC_DESKTOP")));
#endif
}

QString TestSandbox::programs() const
{
    return checked(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation));
}

QString TestSandbox::runtime() const
{
    return checked(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
}

QString TestSandbox::checked(const QString &folder) const
{
    // Before the sandbox is ready, setUp() reports what leaked.
    if (!m_ready)
        return folder;
#ifdef Q_OS_WIN
    const bool inside = folder.startsWith(QLatin1String("C:/"), Qt::CaseInsensitive);
#else
    const bool inside = resolvesInside(folder, m_root);
#endif
    if (!inside)
        qFatal("sandbox: '%s' no longer lies inside the sandbox %s", qPrintable(folder), qPrintable(m_root));
    return folder;
}

QProcessEnvironment TestSandbox::environment() const
{
    return QProcessEnvironment::systemEnvironment();
}

bool TestSandbox::isInside(const QString &filePath) const
{
    if (m_root.isEmpty())
        return false;
    if (resolvesInside(filePath, m_root))
        return true;
#ifdef Q_OS_WIN
    for (const QString &folder : {home(), desktop(), publicDesktop(), programs(), runtime()}) {
        if (resolvesInside(filePath, QFileInfo(folder).path()))
            return true;
    }
#endif
    return false;
}

bool TestSandbox::writeFile(const QString &filePath, const QByteArray &content)
{
    if (!isInside(filePath)) {
        qWarning("sandbox: '%s' lies outside the sandbox, not written", qPrintable(filePath));
        return false;
    }
#ifdef Q_OS_WIN
    if (!resolvesInside(filePath, m_root)) {
        // Its folders too: the first one that does not exist yet goes with it.
        QString first = QFileInfo(filePath).absoluteFilePath();
        while (!QFileInfo::exists(QFileInfo(first).path()))
            first = QFileInfo(first).path();
        if (!QFileInfo::exists(first))
            m_machineFiles.append(first);
    }
#endif
    return TestFiles::write(filePath, content);
}

bool TestSandbox::writeKey(const QString &keyPath, const QList<QPair<QString, QVariant>> &values)
{
#ifdef Q_OS_WIN
    // A key that was there before keeps everything but what is written here; "Sub/Name" is the value Name of the
    // subkey Sub.
    for (const auto &value : values) {
        const int split = value.first.lastIndexOf(QLatin1Char('/'));
        QString key = keyPath;
        if (split >= 0)
            key += QLatin1Char('\\') + QString(value.first.left(split)).replace(QLatin1Char('/'), QLatin1Char('\\'));
        if (TestRegistry::exists(key)) {
            const QString name = value.first.mid(split + 1);
            if (!QSettings(key, QSettings::NativeFormat).contains(name))
                m_machineKeys.append(key + QLatin1Char('\n') + name);
            continue;
        }
        QString first = key;
        while (first.count(QLatin1Char('\\')) > 1
               && !TestRegistry::exists(first.left(first.lastIndexOf(QLatin1Char('\\')))))
            first = first.left(first.lastIndexOf(QLatin1Char('\\')));
        if (!m_machineKeys.contains(first))
            m_machineKeys.append(first);
    }
#endif
    {
        RegistryKey key(keyPath);
        if (!key.isValid())
            return false;
        for (const auto &value : values)
            key.setValue(value.first, value.second);
    }
    return TestRegistry::exists(keyPath);
}

bool TestSandbox::writeEmptyKey(const QString &keyPath)
{
#ifdef Q_OS_WIN
    if (!TestRegistry::exists(keyPath))
        m_machineKeys.append(keyPath);
#endif
    return TestRegistry::createEmpty(keyPath);
}

void TestSandbox::cleanUpMachine()
{
#ifdef Q_OS_WIN
    for (int i = m_machineKeys.size() - 1; i >= 0; --i) {
        const QString &entry = m_machineKeys.at(i);
        const int split = entry.indexOf(QLatin1Char('\n'));
        if (split >= 0)
            TestRegistry::removeValue(entry.left(split), entry.mid(split + 1));
        else
            TestRegistry::removeTree(entry);
    }
    for (int i = m_machineFiles.size() - 1; i >= 0; --i) {
        const QFileInfo file(m_machineFiles.at(i));
        if (file.isDir() && !file.isSymLink())
            QDir(file.filePath()).removeRecursively();
        else
            QFile::remove(file.filePath());
    }
#endif
}

bool TestSandbox::resolvesInside(const QString &filePath, const QString &folder)
{
    const QString base = QFileInfo(folder).canonicalFilePath();
    if (base.isEmpty())
        return false;
    QString existing = QFileInfo(filePath).absoluteFilePath();
    QString rest;
    while (!QFileInfo::exists(existing) && !isDanglingLink(existing)) {
        const QFileInfo info(existing);
        if (info.path() == existing)
            return false;
        rest = rest.isEmpty() ? info.fileName() : info.fileName() + QLatin1Char('/') + rest;
        existing = info.path();
    }
    // A dangling link leads wherever its target would be made.
    const QString resolved = QFileInfo(existing).canonicalFilePath();
    if (resolved.isEmpty())
        return false;
    const QString full = QDir::cleanPath(rest.isEmpty() ? resolved : resolved + QLatin1Char('/') + rest);
    return full.compare(base, kPathCase) == 0
           || full.startsWith(withoutTrailingSlash(base) + QLatin1Char('/'), kPathCase);
}
