#pragma once
// The checks that keep the uninstaller inside the product's own files, and a removal that never follows links.

#include "TreeWalker.h"

#include <QString>
#include <QStringList>

namespace appinstaller {

class HeldFolder;

class SafeRemoval final
{
public:
    SafeRemoval() = delete;

    // Where a folder lies, as far as its removal as a whole goes.
    enum class Place {
        Free, // it may go
        InUserFolder, // below the desktop, documents, pictures, music, videos or downloads folder: only an
        // installation proven by its own content (the uninstaller's own folder, or a description of
        // this product in it) may go
        Protected, // never
    };

    struct TreeOutcome
    {
        bool complete = false;
        // The first entries that stayed, as native paths; leftCount counts them all.
        QStringList left;
        std::size_t leftCount = 0;
    };

    // A single name of a file or folder inside a known folder: not empty, ".", "..", without "/" or "\",
    // and without "?" or "*", which never occur in a Windows file name and are what a lossy code page
    // conversion leaves behind.
    static bool isPlainName(const QString &name);
    // Whether two paths name the same file as this system compares names (case-insensitively on Windows).
    static bool isSamePath(const QString &a, const QString &b);
    // Whether path lies below folder (not at it), both in their cleaned form, names compared as above.
    static bool isInside(const QString &path, const QString &folder);

    // path with every link in it resolved (on Windows symbolic links and junctions too); empty when it is missing.
    static QString resolvedPath(const QString &path);
    // Whether path itself is a link: a symbolic link, or on Windows any reparse point (a junction, a mounted
    // volume), never a .lnk shortcut, which is a file.
    static bool isLink(const QString &path);
    // Whether path is a folder as the system lists it; on Windows a .lnk shortcut to a folder is none (Qt's file
    // information follows shortcuts there).
    static bool isFolder(const QString &path);

    // Whether a folder taken from outside data may be removed as a whole. Refused, in its lexical form and
    // with its links resolved, whatever the environment says (the home folder is HOME's and the account
    // database's; an unset, empty or root HOME counts as none):
    // - an empty or relative path, a volume root, a mount point (by its own mount id and device against its
    //   parent's: no other file system is asked anything);
    // - the home, start-menu Programs and temporary folders and everything above them (on Windows also Program
    //   Files, ProgramData, the per-user application data and the Users folder; elsewhere /home, /opt, /media,
    //   /mnt and /dev): folders inside them may go;
    // - the desktop, documents, pictures, music, videos and downloads folders, the registry folder, the public
    //   desktop, the user's settings and keys, and on Windows the Windows folder and the public profile,
    //   elsewhere the system's own folders (/etc, /usr, /var, /srv, /root, /boot, ...) and any lost+found: at,
    //   above or anywhere below them;
    // - another user's home or anything in it.
    static bool mayRemoveDirectory(const QString &path);
    // The same for an installation folder, which in addition never lies in the start-menu Programs folder, and
    // which below one of the user's own folders may go when it is proven by its own content.
    static Place installFolderPlace(const QString &path);
    // installFolderPlace is Free.
    static bool mayRemoveInstallFolder(const QString &path);

    // Removes path with everything below it. A symbolic link, junction or other reparse point is removed
    // itself and never entered; another file system mounted inside is left. Goes on past what cannot be removed.
    static TreeOutcome removeTree(const QString &path, const TreeWalker::Options &options);
    // True when everything went.
    static bool removeTree(const QString &path);
#ifndef Q_OS_WIN
    // Removes the open folder through its handle; the paths named are below the path the handle reports.
    static TreeOutcome removeTree(HeldFolder &folder, const TreeWalker::Options &options);
#endif

private:
    static Place placeOf(const QString &path, bool installFolder);
};

} // namespace appinstaller
