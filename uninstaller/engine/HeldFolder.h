#pragma once
// A folder opened once, with no link followed anywhere on its path, together with its parent: what is decided
// about the folder is decided about this handle, and what is done to it is done through it, so no path is looked
// up twice between a decision and the act.

#include "TreeWalker.h"

#include <QString>

#ifndef _WIN32

#include "PosixTreeBackEnd.h"

namespace appinstaller {

class HeldFolder final
{
public:
    enum class State {
        Open,
        Gone, // nothing there, or its parent is missing
        NotAFolder, // a link, a file or anything else; or a link on the way to it
        Failed, // no rights, or not a usable path
    };
    enum class Removal { Removed, Missing, Failed };
    enum class EntryKind { FileOrLink, LinkOnly };

    // path is absolute, its links resolved by the caller: a link still in it counts as NotAFolder.
    explicit HeldFolder(const QString &path);
    ~HeldFolder();
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;

    State state() const { return m_state; }
    bool isOpen() const { return m_state == State::Open; }
    // The path the folder was opened by.
    QString openedPath() const { return m_openedPath; }
    // Where the folder is now, as the system reports it for the handle; empty when it cannot tell.
    QString path() const;
    // Whether the folder is that file system object (a device and inode as stat gives them).
    bool isFile(quint64 device, quint64 inode) const;
    // Another file system is mounted at the folder (by its mount id and device against its parent's), or it is
    // the root.
    bool isMountPoint() const;
    // Whether the folder holds a regular file of that name itself (not a link to one).
    bool holdsFile(const QString &name) const;
    // A path that reaches the entry name through this very handle.
    QString entryPath(const QString &name) const;

    // Removes the entry name of the folder, never a folder and never what a link leads to.
    Removal removeEntry(const QString &name, EntryKind kind = EntryKind::FileOrLink);
    // Removes the entry the folder was looked for at, in its parent, when that is a link or a file (state
    // NotAFolder).
    Removal removeInParent(EntryKind kind = EntryKind::FileOrLink);
    // Removes the folder with everything below it through the handles, which the walk takes over.
    TreeWalker::Result removeTree(const TreeWalker::Options &options);

private:
    PosixTreeBackEnd m_backEnd;
    TreeBackEnd::Folder m_parent;
    TreeBackEnd::Folder m_folder;
    NativeString m_name;
    QString m_openedPath;
    State m_state = State::Failed;
};

} // namespace appinstaller

#else

namespace appinstaller {
// Windows still decides by path; see WindowsTreeBackEnd.
class HeldFolder;
} // namespace appinstaller

#endif
