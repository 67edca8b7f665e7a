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

    // The path of the entry at path itself as the system resolves it for a handle that does not follow a link at
    // its end ("C:\..."): path itself when neither it nor a folder on the way is a link, junction or other reparse
    // point. Empty for a reparse point (or what wine shows in a Unix link's place) and when it cannot be opened.
    static NativeString ownPath(const NativeString &path);
    // The names in the folder at path (a reparse point is not listed); Failed when it cannot be listed.
    static Status listNames(const NativeString &path, std::vector<NativeString> *names);
    // Whether a and b (links followed) lie on one volume, so that a file can be moved from one to the other.
    static bool onSameVolume(const NativeString &a, const NativeString &b);
    // Makes a new folder in parent, named prefix and a number, and opens it; path is then its path as the system
    // resolves it. Failed when none could be made.
    static Status makeFolder(const NativeString &parent, const NativeString &prefix, Folder *folder,
                             NativeString *path);
    // Moves the file at path into folder under name (or a numbered variant of it, should name be taken) through
    // one handle opened on the file itself, and only when that handle's path is path: no link at it or on the way,
    // nothing in its place. A running program's image may be moved so. Failed where the system refuses (held
    // without delete sharing, no rights, another volume); movedTo is then empty, else the file's new path.
    static Status moveInto(const NativeString &path, const Folder &folder, const NativeString &name,
                           NativeString *movedTo);
};

} // namespace appinstaller

#endif
