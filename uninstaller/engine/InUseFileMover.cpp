/*
 * Moves files out of the installation folder into a separate folder that is made on the first
 * moveOut and kept open until destruction. makeFolder picks the place for it, and the count of
 * moved files decides whether folder() reports it and whether the destructor removes it. Outside
 * Windows nothing is moved and moveOut returns an empty path.
 */
#include "InUseFileMover.h"

#include "EngineLog.h"
#include "SafeRemoval.h"
#include "WindowsTreeBackEnd.h"

#include <QDir>
#include <QFileInfo>

namespace appinstaller {

namespace {

QString cleaned(const QString &path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

#ifdef Q_OS_WIN
NativeString toNative(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}
#endif

} // namespace

InUseFileMover::InUseFileMover(const QString &installFolder)
    : m_installFolder(cleaned(installFolder))
{ }

InUseFileMover::~InUseFileMover()
{
#ifdef Q_OS_WIN
    if (!m_handle.isOpen())
        return;
    WindowsTreeBackEnd backEnd;
    // Removal works through the open handle, so it has to come before the close. After one
    // successful move the folder stays, because it holds that file.
    if (m_moved == 0)
        backEnd.removeFolder(TreeBackEnd::Folder(), NativeString(), m_handle);
    backEnd.close(&m_handle);
#endif
}

QString InUseFileMover::folder() const
{
    return m_moved > 0 ? QDir::toNativeSeparators(m_folder) : QString();
}

bool InUseFileMover::makeFolder()
{
#ifdef Q_OS_WIN
    // The search runs once: after a failure later files get false at once, without another try or
    // another warning.
    if (m_triedFolder)
        return m_handle.isOpen();
    m_triedFolder = true;
    // The temporary folder where it lies on the installation's volume (a file moves only within one), else the
    // folder that holds the installation. Never inside the installation itself.
    QStringList candidates;
    const QString temp = cleaned(QDir::tempPath());
    if (!temp.isEmpty() && WindowsTreeBackEnd::onSameVolume(toNative(temp), toNative(m_installFolder)))
        candidates.append(temp);
    // For an installation in C:/Apps/Foo this candidate is C:/Apps, on the same volume unless Foo
    // is itself a mount point.
    candidates.append(QFileInfo(m_installFolder).path());
    for (const QString &parent : qAsConst(candidates)) {
        // The temporary folder can be the installation folder or lie in it, and files moved there
        // would keep the installation from going.
        if (SafeRemoval::isSamePath(parent, m_installFolder) || SafeRemoval::isInside(parent, m_installFolder))
            continue;
        NativeString made;
        if (WindowsTreeBackEnd::makeFolder(toNative(parent), L"uninstalled-", &m_handle, &made)
            != TreeBackEnd::Status::Done)
            continue;
        // As the system resolved it: a temporary folder reached through a link may still lead into the installation.
        m_folder = cleaned(QString::fromStdWString(made));
        if (!SafeRemoval::isSamePath(m_folder, m_installFolder) && !SafeRemoval::isInside(m_folder, m_installFolder))
            return true;
        // The new folder is still empty, so it is removed, and the handle and path are reset
        // before the next candidate.
        WindowsTreeBackEnd backEnd;
        backEnd.removeFolder(TreeBackEnd::Folder(), NativeString(), m_handle);
        backEnd.close(&m_handle);
        m_folder.clear();
    }
    qCWarning(lcUninstallerEngine) << "No folder to move the files in use to beside"
                                   << QDir::toNativeSeparators(m_installFolder);
    return false;
#else
    return false;
#endif
}

QString InUseFileMover::moveOut(const QString &file)
{
    const QString path = cleaned(file);
    // Tested before makeFolder, so a path outside the installation does not cause a folder to be
    // made.
    if (!SafeRemoval::isInside(path, m_installFolder))
        return QString();
#ifdef Q_OS_WIN
    if (!makeFolder())
        return QString();
    NativeString movedTo;
    if (WindowsTreeBackEnd::moveInto(toNative(path), m_handle, toNative(QFileInfo(path).fileName()), &movedTo)
        != TreeBackEnd::Status::Done) {
        qCWarning(lcUninstallerEngine) << "Could not move out of the installation folder:"
                                       << QDir::toNativeSeparators(path);
        return QString();
    }
    // Counted only after a successful move, so a folder where every move failed is still removed
    // by the destructor.
    ++m_moved;
    return QDir::toNativeSeparators(QString::fromStdWString(movedTo));
#else
    return QString();
#endif
}

} // namespace appinstaller
