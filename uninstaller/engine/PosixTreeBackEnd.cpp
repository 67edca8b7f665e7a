#include "PosixTreeBackEnd.h"

#ifndef _WIN32

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace appinstaller {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

DIR *dirOf(const TreeBackEnd::Folder &folder)
{
    return reinterpret_cast<DIR *>(folder.handle);
}

int fdOf(const TreeBackEnd::Folder &folder)
{
    return folder.isOpen() ? ::dirfd(dirOf(folder)) : -1;
}

// The device and, where the kernel tells it, the mount: a bind mount of the same file system shares the device.
bool identify(int fd, TreeBackEnd::Identity *identity)
{
#ifdef STATX_MNT_ID
    struct statx info;
    if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_MNT_ID, &info) == 0) {
        identity->device = (std::uint64_t(info.stx_dev_major) << 32) | info.stx_dev_minor;
        identity->mount = (info.stx_mask & STATX_MNT_ID) ? info.stx_mnt_id : 0;
        identity->file = info.stx_ino;
        return true;
    }
#endif
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return false;
    identity->device = status.st_dev;
    identity->mount = 0;
    identity->file = status.st_ino;
    return true;
}

bool sameFileSystem(const TreeBackEnd::Identity &a, const TreeBackEnd::Identity &b)
{
    return a.device == b.device && a.mount == b.mount;
}

// Owns fd from here on: open as a folder or closed.
TreeBackEnd::Status adopt(int fd, TreeBackEnd::Folder *folder)
{
    TreeBackEnd::Identity identity;
    if (!identify(fd, &identity)) {
        ::close(fd);
        return TreeBackEnd::Status::Failed;
    }
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return TreeBackEnd::Status::Failed;
    }
    folder->handle = reinterpret_cast<std::uintptr_t>(dir);
    folder->identity = identity;
    return TreeBackEnd::Status::Done;
}

TreeBackEnd::Status openFailure(int error)
{
    switch (error) {
    case ENOENT:
        return TreeBackEnd::Status::Gone;
    case ENOTDIR:
    case ELOOP:
        return TreeBackEnd::Status::NotAFolder;
    default:
        return TreeBackEnd::Status::Failed;
    }
}

} // namespace

TreeBackEnd::Status PosixTreeBackEnd::openTop(const NativeString &path, Folder *parent, Folder *top, NativeString *name)
{
    std::size_t end = path.size();
    while (end > 1 && path[end - 1] == '/')
        --end;
    const std::size_t slash = path.rfind('/', end - 1);
    if (path.empty() || path[0] != '/' || slash == NativeString::npos || end <= slash + 1)
        return Status::Failed;
    *name = path.substr(slash + 1, end - slash - 1);
    if (*name == "." || *name == "..")
        return Status::Failed;
    const NativeString parentPath = slash == 0 ? NativeString("/") : path.substr(0, slash);
    const int parentFd = ::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return Status::Failed;
    if (adopt(parentFd, parent) != Status::Done)
        return Status::Failed;
    const int fd = ::openat(fdOf(*parent), name->c_str(), kFolderFlags);
    if (fd < 0)
        return openFailure(errno);
    return adopt(fd, top);
}

TreeBackEnd::Status PosixTreeBackEnd::list(const Folder &folder, std::vector<Entry> *entries)
{
    DIR *dir = dirOf(folder);
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        Kind kind = Kind::Unknown;
        if (entry->d_type == DT_DIR)
            kind = Kind::Folder;
        else if (entry->d_type == DT_LNK)
            kind = Kind::Link;
        else if (entry->d_type != DT_UNKNOWN)
            kind = Kind::Other;
        entries->push_back(Entry{NativeString(name), kind, 0});
    }
    return errno == 0 ? Status::Done : Status::Failed;
}

TreeBackEnd::Status PosixTreeBackEnd::openChild(const Folder &parent, const NativeString &name, const Identity &root,
                                                Folder *child)
{
    const int fd = ::openat(fdOf(parent), name.c_str(), kFolderFlags);
    if (fd < 0)
        return openFailure(errno);
    const Status status = adopt(fd, child);
    if (status != Status::Done)
        return status;
    if (!sameFileSystem(child->identity, root)) {
        close(child);
        return Status::MountPoint;
    }
    return Status::Done;
}

TreeBackEnd::Status PosixTreeBackEnd::removeEntry(const Folder &parent, const Entry &entry)
{
    const NativeString &name = entry.name;
    // unlinkat never follows a link: the link itself goes.
    if (::unlinkat(fdOf(parent), name.c_str(), 0) == 0)
        return Status::Done;
    switch (errno) {
    case ENOENT:
        return Status::Gone;
    case EISDIR:
        return Status::IsAFolder;
    case EPERM: {
        // Some systems answer EPERM for a folder.
        struct stat status;
        if (::fstatat(fdOf(parent), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode))
            return Status::IsAFolder;
        return Status::Failed;
    }
    default:
        return Status::Failed;
    }
}

TreeBackEnd::Status PosixTreeBackEnd::removeFolder(const Folder &parent, const NativeString &name, const Folder &)
{
    // Only an empty folder goes: whatever was put in its place since, with content, stays.
    if (::unlinkat(fdOf(parent), name.c_str(), AT_REMOVEDIR) == 0)
        return Status::Done;
    return errno == ENOENT ? Status::Gone : Status::Failed;
}

TreeBackEnd::Status PosixTreeBackEnd::reopenParent(const Folder &child, const Identity &expected, Folder *parent)
{
    const int fd = ::openat(fdOf(child), "..", kFolderFlags);
    if (fd < 0)
        return Status::Failed;
    Folder reopened;
    if (adopt(fd, &reopened) != Status::Done)
        return Status::Failed;
    // A child moved elsewhere has another "..": never act on that folder.
    if (!(reopened.identity == expected)) {
        close(&reopened);
        return Status::Failed;
    }
    *parent = reopened;
    return Status::Done;
}

void PosixTreeBackEnd::close(Folder *folder)
{
    if (folder->isOpen())
        ::closedir(dirOf(*folder));
    folder->handle = 0;
}

TreeBackEnd::Status PosixTreeBackEnd::removeAtRestart(const NativeString &)
{
    // No such facility here, and none needed: a running program's own files can be removed.
    return Status::Failed;
}

std::unique_ptr<TreeBackEnd> TreeBackEnd::forThisSystem()
{
    return std::make_unique<PosixTreeBackEnd>();
}

} // namespace appinstaller

#endif
