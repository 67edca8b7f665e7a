#pragma once
// The removal walk's file system calls on Linux: openat, fdopendir and unlinkat relative to open folders.

#include "TreeBackEnd.h"

#ifndef _WIN32

namespace appinstaller {

class PosixTreeBackEnd final : public TreeBackEnd
{
public:
    Status openTop(const NativeString &path, Folder *parent, Folder *top, NativeString *name) override;
    Status list(const Folder &folder, std::vector<Entry> *entries) override;
    Status openChild(const Folder &parent, const NativeString &name, const Identity &root, Folder *child) override;
    Status removeEntry(const Folder &parent, const Entry &entry) override;
    Status removeFolder(const Folder &parent, const NativeString &name, const Folder &self) override;
    Status reopenParent(const Folder &child, const Identity &expected, Folder *parent) override;
    void close(Folder *folder) override;
    Status removeAtRestart(const NativeString &path) override;
};

} // namespace appinstaller

#endif
