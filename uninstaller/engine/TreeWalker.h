#pragma once
// Removes a folder with everything below it through a TreeBackEnd: no recursion, no full paths below the top,
// a bounded number of open folders, links removed and never followed, other file systems never entered.
//
// Plain C++ without Qt, like its back ends.

#include "TreeBackEnd.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace appinstaller {

class TreeWalker final
{
public:
    struct Options
    {
        // Test hook: called after a folder was listed and before its child folder relativePath is opened, so that
        // a test can change the tree exactly there. Unset in the product.
        std::function<void(const NativeString &relativePath)> beforeEnter;
        // Test hook: called after each entry was removed (files, links and folders, the top itself last), with
        // its path below the top. Unset in the product.
        std::function<void(const NativeString &relativePath)> afterRemove;
        // Test hooks of the removal worker around its open of the install folder: after the location was resolved,
        // before the folder is opened; and after the open folder was checked, before the walk. Unset in the
        // product.
        std::function<void()> beforeOpen;
        std::function<void()> beforeWalk;
        // The uninstaller's own folder as a path below the top ("" the top itself), when it lies in the tree: it
        // goes after everything else, its files after its folders, and the descriptions ("AppConfig.xml") in it
        // and in the top last of all. A removal cut short anywhere leaves what proves the folder the product's,
        // and the program that finishes the job.
        std::optional<NativeString> ownFolder;
        // Folders held open at once; deeper ones are found again through their children. A process may hold
        // millions of handles on Windows, only about a thousand file descriptors elsewhere.
#ifdef _WIN32
        std::size_t maxOpenFolders = 65536;
#else
        std::size_t maxOpenFolders = 64;
#endif
        // How many of the entries that stay are named in the result.
        std::size_t maxReported = 8;
        // Entries of one folder's listing held at a time: the walk's memory does not grow with a folder's size.
        std::size_t batch = 256;
    };

    struct Result
    {
        // The top folder could be opened as a folder.
        bool opened = false;
        // Everything went, the top folder included.
        bool complete = false;
        // The first entries that stayed, as paths below the top ("a/b/c"; "" is the top itself).
        std::vector<NativeString> left;
        std::size_t leftCount = 0;
    };

    explicit TreeWalker(TreeBackEnd &backEnd);

    Result remove(const NativeString &topPath, const Options &options) const;
    Result remove(const NativeString &topPath) const
    {
        return remove(topPath, Options());
    }
    // Removes top, already open (the entry name of parent, which may be closed where the back end needs no
    // parent), so that the walk acts on the very folder that was checked. Takes over both handles.
    Result remove(TreeBackEnd::Folder parent, TreeBackEnd::Folder top, const NativeString &name,
                  const Options &options) const;

    // The name of the product's description, which proves a folder the product's.
    static NativeString descriptionName();

private:
    TreeBackEnd &m_backEnd;
};

} // namespace appinstaller
