#pragma once
// Hands what a removal had to leave in the installation folder (on Windows a running uninstaller's own executable
// and DLLs) to the system for deletion at its next start.

#include <QString>
#include <QStringList>

namespace appinstaller {

class RestartRemoval final
{
public:
    RestartRemoval() = delete;

    // The paths to schedule, native, in the order the system must take them: the files (and anything else that
    // is not a real folder) first, then every folder from them up to folder, deepest first, folder itself last.
    // folder is the proven installation folder; a left path outside it, reached through a link, or not shown
    // by the system's own listing as it stands is left out (and logged). Empty when folder itself does not pass the
    // removal's guard.
    static QStringList plan(const QString &folder, const QStringList &left);
    // Schedules paths in their order; true only when every one was accepted. False where the system has no such
    // facility (everything but Windows) or the rights are missing.
    static bool schedule(const QStringList &paths);
};

} // namespace appinstaller
