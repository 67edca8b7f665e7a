#pragma once
// What the removal walk needs from a file system: folders opened and entries removed relative to an open folder.
//
// Plain C++ without Qt: the Windows back end is built and run on its own with mingw-w64.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace appinstaller {

#ifdef _WIN32
using NativeChar = wchar_t;
#else
using NativeChar = char;
#endif
// A path or a single name in the system's own form (bytes here, UTF-16 on Windows).
using NativeString = std::basic_string<NativeChar>;

class TreeBackEnd
{
public:
    // Which file system object a folder is, to recognise it again after its handle was closed.
    struct Identity
    {
        std::uint64_t device = 0;
        std::uint64_t mount = 0;
        std::uint64_t file = 0;
        bool operator==(const Identity &other) const
        {
            return device == other.device && mount == other.mount && file == other.file;
        }
    };

    // An open folder. handle is the back end's own (a DIR * or a HANDLE); 0 when closed.
    struct Folder
    {
        std::uintptr_t handle = 0;
        Identity identity;
        bool isOpen() const { return handle != 0; }
    };

    // Where a folder's listing stands, to go on from there (also on a handle opened again); Start is its
    // beginning.
    using Position = std::uint64_t;
    static constexpr Position Start = 0;

    // Link: a symbolic link, junction or other reparse point as the listing shows it; never entered.
    enum class Kind { Folder, Link, Other, Unknown };
    struct Entry
    {
        NativeString name;
        Kind kind = Kind::Unknown;
        // The file's number on its volume as the listing gave it; 0 when unknown.
        std::uint64_t file = 0;
        // Where the listing goes on after this entry; Start when the back end does not tell.
        Position after = Start;
    };

    enum class Status {
        Done, // opened, listed or removed
        Gone, // the entry no longer exists: nothing left to do
        NotAFolder, // a link, a file or a reparse point where a folder was: remove it as an entry instead
        IsAFolder, // a real folder where an entry was: walk it instead
        MountPoint, // another file system is mounted there: never entered, never removed
        NotEmpty, // a folder still holds entries (added, or not shown by the listing): list it again
        Failed, // no rights, in use, or changed under the walk: left as it is
    };

    virtual ~TreeBackEnd() = default;

    // Opens the folder at path (an absolute path whose last component is not a link) and what it is removed
    // from at the end: on return parent may be open too, and name is the folder's own name in it.
    virtual Status openTop(const NativeString &path, Folder *parent, Folder *top, NativeString *name) = 0;
    // Up to max entries of folder except "." and "..", in listing order, from position at; *next is where the
    // listing goes on. No entry at all: the listing has ended. Entries removed meanwhile are not shown again.
    virtual Status list(const Folder &folder, Position at, std::size_t max, std::vector<Entry> *entries,
                        Position *next) = 0;
    // Opens the folder name of parent without following a link; refuses one on another file system than root.
    virtual Status openChild(const Folder &parent, const NativeString &name, const Identity &root, Folder *child) = 0;
    // Removes an entry of parent that is not a real folder (a link is removed, never followed), as listed.
    virtual Status removeEntry(const Folder &parent, const Entry &entry) = 0;
    // Removes the emptied folder self, the entry name of parent; self is still open. NotEmpty where entries
    // are left in it that the walk has not seen.
    virtual Status removeFolder(const Folder &parent, const NativeString &name, const Folder &self) = 0;
    // Opens child's parent again after its handle was closed; fails unless it is still the folder expected.
    virtual Status reopenParent(const Folder &child, const Identity &expected, Folder *parent) = 0;
    virtual void close(Folder *folder) = 0;
    // Has the system remove path (an absolute path, as given: no link in it is resolved here) when it next starts,
    // in the order of the calls; a folder goes only if it is empty by then. Failed where the system has no such
    // facility or the rights are missing.
    virtual Status removeAtRestart(const NativeString &path) = 0;

    // The back end of the system this is built for.
    static std::unique_ptr<TreeBackEnd> forThisSystem();
};

} // namespace appinstaller
