#pragma once
// Removes a folder with everything below it through a TreeBackEnd: no recursion, no full paths below the top,
// a bounded number of open folders, links removed and never followed, other file systems never entered.
//
// Plain C++ without Qt, like its back ends.

#include "TreeBackEnd.h"

#include <cstddef>
#include <functional>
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
        // Folders held open at once; deeper ones are found again through their children. A process may hold
        // millions of handles on Windows, only about a thousand file descriptors elsewhere.
#ifdef _WIN32
        std::size_t maxOpenFolders = 65536;
#else
        std::size_t maxOpenFolders = 64;
#endif
        // How many of the entries that stay are named in the result.
        std::size_t maxReported = 8;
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

private:
    TreeBackEnd &m_backEnd;
};

} // namespace appinstaller
