#pragma once
// The removal walk's file system calls on Windows: folders opened relative to their parent's handle, listed and
// deleted by handle, reparse points (links, junctions, mounted volumes) never entered.

#include "TreeBackEnd.h"

#ifdef _WIN32

namespace appinstaller {

class WindowsTreeBackEnd final : public TreeBackEnd
{
public:
    Status openTop(const NativeString &path, Folder *parent, Folder *top, NativeString *name) override;
    // The whole listing in one batch: max is not used, and every position after the start is its end.
    Status list(const Folder &folder, Position at, std::size_t max, std::vector<Entry> *entries,
                Position *next) override;
    Status openChild(const Folder &parent, const NativeString &name, const Identity &root, Folder *child) override;
    Status removeEntry(const Folder &parent, const Entry &entry) override;
    Status removeFolder(const Folder &parent, const NativeString &name, const Folder &self) override;
    Status reopenParent(const Folder &child, const Identity &expected, Folder *parent) override;
    void close(Folder *folder) override;
    Status removeAtRestart(const NativeString &path) override;

    // path with every symbolic link and junction in it resolved, as the system opens it ("C:\..." or
    // "\\server\share\..."); empty when it cannot be opened.
    static NativeString finalPath(const NativeString &path);
    // Removes the link (symbolic link or junction) at path itself, by handle; Failed for anything else, and where
    // the handle the system gives is not the link's own (wine's Unix links: their target would go instead).
    static Status removeLink(const NativeString &path);
};

} // namespace appinstaller

#endif
