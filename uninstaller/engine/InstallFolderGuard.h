#pragma once
// Decides whether the recorded install location is this product's own folder and may be removed.

#include <QString>

#include <functional>
#include <memory>

class AppConfig;

namespace appinstaller {

class HeldFolder;

class InstallFolderGuard final
{
public:
    InstallFolderGuard() = delete;

    struct Verdict
    {
        bool allowed = false;
        // The real folder to remove (a linked location resolved).
        QString folder;
        // The location itself when it is a link to folder: it goes after folder.
        QString link;
        // Elsewhere than Windows: folder, open, exactly as it was checked; the removal goes through it.
        std::shared_ptr<HeldFolder> held;
        // The uninstaller's own folder as a path below folder ("" folder itself), when it lies inside; empty
        // (null) otherwise.
        QString ownFolder;
    };

    // Refuses everything SafeRemoval::installFolderPlace protects, for the location and for its target, a file
    // or anything else that is not a folder, and a folder not shown to be this product's: it must be the folder
    // the uninstaller's own description was read from, directly hold a description naming the same GUID, or be
    // the description's installPath (not enough below one of the user's own folders). Elsewhere than Windows the
    // location is resolved once and opened without following any link, and every check is made on that open
    // folder; beforeOpen (a test hook) runs between the resolution and the open.
    static Verdict check(const QString &location, const AppConfig &config,
                         const std::function<void()> &beforeOpen = std::function<void()>());
};

} // namespace appinstaller
