/*
 * Opens a folder and its parent once and then answers every question and makes every removal
 * through those two handles instead of the path. The constructor turns the result of the open into
 * a state that the other methods test first. Single entries go through removeAt, which works
 * relative to a descriptor. removeTree hands both handles to the walk, so it comes last:
 * afterwards the object counts as not open. None of this is built on Windows.
 */
#include "HeldFolder.h"

#ifndef _WIN32

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace appinstaller {

HeldFolder::HeldFolder(const QString &path)
    : m_openedPath(path)
{
    // An empty or relative path leaves the state at its initial Failed, with neither handle
    // opened.
    if (path.isEmpty() || !path.startsWith(QLatin1Char('/')))
        return;
    switch (m_backEnd.openTop(QFile::encodeName(path).toStdString(), &m_parent, &m_folder, &m_name)) {
    case TreeBackEnd::Status::Done:
        m_state = State::Open;
        break;
    case TreeBackEnd::Status::Gone:
        m_state = State::Gone;
        break;
    case TreeBackEnd::Status::NotAFolder:
        m_state = State::NotAFolder;
        break;
    default:
        m_state = State::Failed;
        break;
    }
}

HeldFolder::~HeldFolder()
{
    // After removeTree both members are blank, so the handles the walk took over are not closed
    // here a second time.
    m_backEnd.close(&m_folder);
    m_backEnd.close(&m_parent);
}

QString HeldFolder::path() const
{
    // An empty result makes InstallFolderGuard::check refuse the folder, so a location that cannot
    // be told is never taken for a match.
    if (!isOpen())
        return QString();
    const NativeString reported = PosixTreeBackEnd::pathOf(m_folder);
    if (!reported.empty())
        return QFile::decodeName(QByteArray::fromStdString(reported));
    // Without /proc: the path it was opened by, link by link, is where it was then.
    return ::access("/proc/self/fd", F_OK) == 0 ? QString() : m_openedPath;
}

bool HeldFolder::isFile(quint64 device, quint64 inode) const
{
    struct stat status;
    return isOpen() && ::fstat(PosixTreeBackEnd::descriptorOf(m_folder), &status) == 0
           && quint64(status.st_dev) == device && quint64(status.st_ino) == inode;
}

bool HeldFolder::isMountPoint() const
{
    // Without both handles nothing can be compared, and the answer is true because callers refuse
    // to remove a mount point.
    if (!isOpen() || !m_parent.isOpen())
        return true;
    const TreeBackEnd::Identity &self = m_folder.identity;
    const TreeBackEnd::Identity &parent = m_parent.identity;
    // The mount id catches a folder bound from the same device, where the device numbers are
    // equal. The root is its own parent, so there the file numbers match.
    return self.device != parent.device || self.mount != parent.mount || self.file == parent.file;
}

bool HeldFolder::holdsFile(const QString &name) const
{
    struct stat status;
    return isOpen()
           && ::fstatat(PosixTreeBackEnd::descriptorOf(m_folder), QFile::encodeName(name).constData(), &status,
                        AT_SYMLINK_NOFOLLOW)
                  == 0
           && S_ISREG(status.st_mode);
}

QString HeldFolder::entryPath(const QString &name) const
{
    if (!isOpen())
        return QString();
    // Without /proc: by the path the folder was opened by.
    if (::access("/proc/self/fd", F_OK) != 0)
        return m_openedPath + QLatin1Char('/') + name;
    // With descriptor 7 and AppConfig.xml this gives /proc/self/fd/7/AppConfig.xml, which is
    // usable only while this object keeps the handle open.
    return QStringLiteral("/proc/self/fd/%1/%2").arg(PosixTreeBackEnd::descriptorOf(m_folder)).arg(name);
}

namespace {

HeldFolder::Removal removeAt(int folder, const QByteArray &name, HeldFolder::EntryKind kind)
{
    // A slash or a dot name would reach outside the folder. A negative descriptor stands for a
    // folder that is not open.
    if (folder < 0 || name.isEmpty() || name.contains('/') || name == "." || name == "..")
        return HeldFolder::Removal::Failed;
    struct stat status;
    if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? HeldFolder::Removal::Missing : HeldFolder::Removal::Failed;
    if (S_ISDIR(status.st_mode) || (kind == HeldFolder::EntryKind::LinkOnly && !S_ISLNK(status.st_mode)))
        return HeldFolder::Removal::Failed;
    // unlinkat never follows a link, and refuses a folder put there since.
    if (::unlinkat(folder, name.constData(), 0) == 0)
        return HeldFolder::Removal::Removed;
    // The entry may vanish between the look and the unlink; that counts as Missing, which callers
    // treat as success.
    return errno == ENOENT ? HeldFolder::Removal::Missing : HeldFolder::Removal::Failed;
}

} // namespace

HeldFolder::Removal HeldFolder::removeEntry(const QString &name, EntryKind kind)
{
    if (m_state == State::Gone)
        return Removal::Missing;
    return removeAt(isOpen() ? PosixTreeBackEnd::descriptorOf(m_folder) : -1, QFile::encodeName(name), kind);
}

HeldFolder::Removal HeldFolder::removeInParent(EntryKind kind)
{
    if (m_state == State::Gone)
        return Removal::Missing;
    // Only something other than a folder may go this way; an open folder has to go through
    // removeTree.
    if (m_state != State::NotAFolder || !m_parent.isOpen())
        return Removal::Failed;
    return removeAt(PosixTreeBackEnd::descriptorOf(m_parent), QByteArray::fromStdString(m_name), kind);
}

TreeWalker::Result HeldFolder::removeTree(const TreeWalker::Options &options)
{
    // The handles are copied out and the members blanked before the walk starts, so that it is
    // their only owner and later calls on this object fail.
    TreeBackEnd::Folder parent = m_parent;
    TreeBackEnd::Folder folder = m_folder;
    m_parent = TreeBackEnd::Folder();
    m_folder = TreeBackEnd::Folder();
    m_state = State::Failed;
    return TreeWalker(m_backEnd).remove(parent, folder, m_name, options);
}

} // namespace appinstaller

#endif
