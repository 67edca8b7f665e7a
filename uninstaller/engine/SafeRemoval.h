#pragma once
// The checks that keep the uninstaller inside the product's own files, and a removal that never follows links.

#include <QString>

namespace appinstaller {

class SafeRemoval final
{
public:
    SafeRemoval() = delete;

    // A single name of a file or folder inside a known folder: not empty, ".", "..", without "/" or "\",
    // and without "?" or "*", which never occur in a Windows file name and are what a lossy code page
    // conversion leaves behind.
    static bool isPlainName(const QString &name);

    // Whether a folder taken from outside data may be removed as a whole: never an empty or relative path,
    // a volume root, or a folder equal to or above the home, desktop, documents, start-menu Programs,
    // temporary or registry folder (on Windows also the Windows, Program Files, ProgramData and Users folders).
    static bool mayRemoveDirectory(const QString &path);

    // Removes path with everything below it. A symbolic link, junction or other reparse point is removed
    // itself and never entered. Goes on past what cannot be removed; true when everything went.
    static bool removeTree(const QString &path);
};

} // namespace appinstaller
