#pragma once
// The removal walk's file system calls on Linux: openat, fdopendir and unlinkat relative to open folders.

#include "TreeBackEnd.h"

#ifndef _WIN32

namespace appinstaller {

class PosixTreeBackEnd final : public TreeBackEnd
{
public:
    // No link is followed anywhere in path (openat2 with RESOLVE_NO_SYMLINKS where the kernel has it, otherwise
    // one component at a time): a path that holds one is NotAFolder. parent is opened too (except for "/").
    Status openTop(const NativeString &path, Folder *parent, Folder *top, NativeString *name) override;
    Status list(const Folder &folder, Position at, std::size_t max, std::vector<Entry> *entries,
                Position *next) override;
    Status openChild(const Folder &parent, const NativeString &name, const Identity &root, Folder *child) override;
    Status removeEntry(const Folder &parent, const Entry &entry) override;
    Status removeFolder(const Folder &parent, const NativeString &name, const Folder &self) override;
    Status reopenParent(const Folder &child, const Identity &expected, Folder *parent) override;
    void close(Folder *folder) override;
    Status removeAtRestart(const NativeString &path) override;

    // The folder's file descriptor; -1 when it is closed.
    static int descriptorOf(const Folder &folder);
    // Where the folder is now, as the system reports it for the handle (/proc/self/fd); empty when it cannot
    // tell or the folder was removed.
    static NativeString pathOf(const Folder &folder);
    // Which file system object the entry name of folder is, without following a link; false when it is not
    // there.
    static bool identityOf(const Folder &folder, const NativeString &name, Identity *identity, bool *isFolder);
};

} // namespace appinstaller

#endif
