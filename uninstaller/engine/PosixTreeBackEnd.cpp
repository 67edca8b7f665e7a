#include "PosixTreeBackEnd.h"

#ifndef _WIN32

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#endif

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
// name relative to dirFd, never followed ("" with AT_EMPTY_PATH: dirFd itself).
bool identifyAt(int dirFd, const char *name, int flags, TreeBackEnd::Identity *identity, bool *isFolder)
{
#ifdef STATX_MNT_ID
    struct statx info;
    if (::statx(dirFd, name, flags | AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_MNT_ID, &info) == 0) {
        identity->device = (std::uint64_t(info.stx_dev_major) << 32) | info.stx_dev_minor;
        identity->mount = (info.stx_mask & STATX_MNT_ID) ? info.stx_mnt_id : 0;
        identity->file = info.stx_ino;
        if (isFolder)
            *isFolder = S_ISDIR(info.stx_mode);
        return true;
    }
    if (errno != ENOSYS)
        return false;
#endif
    struct stat status;
    if (::fstatat(dirFd, name, &status, flags | AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    identity->device = (std::uint64_t(major(status.st_dev)) << 32) | minor(status.st_dev);
    identity->mount = 0;
    identity->file = status.st_ino;
    if (isFolder)
        *isFolder = S_ISDIR(status.st_mode);
    return true;
}

bool identify(int fd, TreeBackEnd::Identity *identity)
{
    return identifyAt(fd, "", AT_EMPTY_PATH, identity, nullptr);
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

bool isPlainComponent(const NativeString &name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == NativeString::npos;
}

// Opens the folder at an absolute path without following any link on the way or at its end.
TreeBackEnd::Status openWithoutLinks(const NativeString &path, int *fd)
{
#if defined(SYS_openat2) && defined(RESOLVE_NO_SYMLINKS)
    struct open_how how = {};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long opened = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
    if (opened >= 0) {
        *fd = static_cast<int>(opened);
        return TreeBackEnd::Status::Done;
    }
    // Older kernels, and sandboxes that filter the call, answer with one of these: then one component at a time.
    if (errno != ENOSYS && errno != EPERM && errno != EINVAL && errno != E2BIG)
        return openFailure(errno);
#endif
    // Folders on the way only need to be searchable; the last one is listed.
    int current = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (current < 0)
        return TreeBackEnd::Status::Failed;
    std::size_t begin = 0;
    while (begin < path.size()) {
        const std::size_t slash = path.find('/', begin);
        const std::size_t stop = slash == NativeString::npos ? path.size() : slash;
        const NativeString component = path.substr(begin, stop - begin);
        begin = stop + 1;
        if (component.empty())
            continue;
        const bool last = path.find_first_not_of('/', begin) == NativeString::npos;
        if (!isPlainComponent(component)) {
            ::close(current);
            return TreeBackEnd::Status::Failed;
        }
        const int next =
            ::openat(current, component.c_str(), (last ? O_RDONLY : O_PATH) | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        ::close(current);
        if (next < 0)
            return openFailure(error);
        current = next;
    }
    if (path.find_first_not_of('/') == NativeString::npos) {
        // The root itself: listed, so opened for reading.
        ::close(current);
        current = ::open("/", kFolderFlags);
        if (current < 0)
            return TreeBackEnd::Status::Failed;
    }
    *fd = current;
    return TreeBackEnd::Status::Done;
}

} // namespace

TreeBackEnd::Status PosixTreeBackEnd::openTop(const NativeString &path, Folder *parent, Folder *top, NativeString *name)
{
    std::size_t end = path.size();
    while (end > 1 && path[end - 1] == '/')
        --end;
    if (path.empty() || path[0] != '/' || end <= 1)
        return Status::Failed;
    const std::size_t slash = path.rfind('/', end - 1);
    *name = path.substr(slash + 1, end - slash - 1);
    if (!isPlainComponent(*name))
        return Status::Failed;
    int parentFd = -1;
    const Status opened = openWithoutLinks(slash == 0 ? NativeString("/") : path.substr(0, slash), &parentFd);
    if (opened != Status::Done)
        return opened;
    if (adopt(parentFd, parent) != Status::Done)
        return Status::Failed;
    const int fd = ::openat(fdOf(*parent), name->c_str(), kFolderFlags);
    if (fd < 0)
        return openFailure(errno);
    return adopt(fd, top);
}

TreeBackEnd::Status PosixTreeBackEnd::list(const Folder &folder, Position at, std::size_t max,
                                           std::vector<Entry> *entries, Position *next)
{
    DIR *dir = dirOf(folder);
    // Going on where the last batch ended costs nothing; a handle opened again is put back there.
    if (static_cast<Position>(::telldir(dir)) != at) {
        if (at == Start) {
            // Listed again from the start on a fresh open of the same folder: ext4 lists nothing after a rewind
            // on a handle whose first listing began at the end.
            const int fd = ::dirfd(dir);
            const int fresh = ::openat(fd, ".", kFolderFlags);
            if (fresh < 0)
                return Status::Failed;
            const bool replaced = ::dup3(fresh, fd, O_CLOEXEC) == fd;
            ::close(fresh);
            if (!replaced)
                return Status::Failed;
            ::rewinddir(dir);
        } else {
            ::seekdir(dir, static_cast<long>(at));
        }
    }
    while (entries->size() < max) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0)
                return Status::Failed;
            break;
        }
        const char *entryName = entry->d_name;
        if (entryName[0] == '.' && (entryName[1] == 0 || (entryName[1] == '.' && entryName[2] == 0)))
            continue;
        Kind kind = Kind::Unknown;
        if (entry->d_type == DT_DIR)
            kind = Kind::Folder;
        else if (entry->d_type == DT_LNK)
            kind = Kind::Link;
        else if (entry->d_type != DT_UNKNOWN)
            kind = Kind::Other;
        entries->push_back(Entry{NativeString(entryName), kind, 0, static_cast<Position>(entry->d_off)});
    }
    *next = static_cast<Position>(::telldir(dir));
    return Status::Done;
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
    switch (errno) {
    case ENOENT:
        return Status::Gone;
    case ENOTEMPTY:
    case EEXIST:
        return Status::NotEmpty;
    default:
        return Status::Failed;
    }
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

int PosixTreeBackEnd::descriptorOf(const Folder &folder)
{
    return fdOf(folder);
}

NativeString PosixTreeBackEnd::pathOf(const Folder &folder)
{
    if (!folder.isOpen())
        return NativeString();
    const NativeString link = "/proc/self/fd/" + std::to_string(fdOf(folder));
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (length <= 0 || std::size_t(length) >= sizeof buffer || buffer[0] != '/')
        return NativeString();
    NativeString path(buffer, std::size_t(length));
    // The system's mark for a folder that was removed.
    static const NativeString kDeleted = " (deleted)";
    if (path.size() > kDeleted.size() && path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
        return NativeString();
    return path;
}

bool PosixTreeBackEnd::identityOf(const Folder &folder, const NativeString &name, Identity *identity, bool *isFolder)
{
    return folder.isOpen() && identifyAt(fdOf(folder), name.c_str(), 0, identity, isFolder);
}

std::unique_ptr<TreeBackEnd> TreeBackEnd::forThisSystem()
{
    return std::make_unique<PosixTreeBackEnd>();
}

} // namespace appinstaller

#endif
