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

    // Why a location is not removed.
    enum class Refusal {
        None,
        NoLocation, // nothing recorded
        Protected, // a system or user folder, at, above or below it, a volume root or a mount point
        NotProven, // not shown to be this product's, or no folder at all (a file, a relative path)
        Missing, // no such folder any more (moved or deleted by hand): nothing there to remove
    };

    struct Verdict
    {
        bool allowed = false;
        Refusal refusal = Refusal::NotProven;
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
    // the description's installPath (not enough below one of the user's own folders). A location that no longer
    // exists, in a folder that does, is Missing unless its place is protected (nothing there is touched). Elsewhere than
    // Windows the location is resolved once and opened without following any link, and every check is made on
    // that open folder; beforeOpen (a test hook) runs between the resolution and the open.
    static Verdict check(const QString &location, const AppConfig &config,
                         const std::function<void()> &beforeOpen = std::function<void()>());
};

} // namespace appinstaller
