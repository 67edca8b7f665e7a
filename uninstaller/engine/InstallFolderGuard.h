#pragma once
// Decides whether the recorded install location is this product's own folder and may be removed.

#include <QString>

class AppConfig;

namespace appinstaller {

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
    };

    // Refuses everything SafeRemoval::mayRemoveInstallFolder refuses, for the location and for its target, a file
    // or anything else that is not a folder, and a folder not shown to be this product's: it must be the folder
    // the uninstaller's own description was read from, directly hold a description naming the same GUID, or be
    // the description's installPath. A location that no longer exists, in a folder that does, is Missing
    // whatever the place (nothing there is touched).
    static Verdict check(const QString &location, const AppConfig &config);
};

} // namespace appinstaller
