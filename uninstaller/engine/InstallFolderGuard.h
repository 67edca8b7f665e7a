#pragma once
// Decides whether the recorded install location is this product's own folder and may be removed.

#include <QString>

class AppConfig;

namespace appinstaller {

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
    };

    // Refuses everything SafeRemoval::mayRemoveInstallFolder refuses, for the location and for its target, a file
    // or anything else that is not a folder, and a folder not shown to be this product's: it must be the folder
    // the uninstaller's own description was read from, directly hold a description naming the same GUID, or be
    // the description's installPath.
    static Verdict check(const QString &location, const AppConfig &config);
};

} // namespace appinstaller
