#pragma once
// Hands what a removal had to leave in the installation folder (on Windows a running uninstaller's own executable
// and DLLs) to the system for deletion at its next start, after moving what it can out of the installation.

#include "TreeWalker.h"

#include <QString>
#include <QStringList>

#include <cstddef>

namespace appinstaller {

class RestartRemoval final
{
public:
    RestartRemoval() = delete;

    struct Outcome
    {
        // Nothing at all stays, in the installation folder or elsewhere.
        bool complete = false;
        // Everything that stays goes at the next restart.
        bool scheduled = false;
        // What stays, native: first what does not go at the restart, then what does.
        QStringList left;
        std::size_t leftCount = 0;
    };

    // The paths to schedule, native, in the order the system must take them: the files (and anything else that
    // is not a real folder) first, then every folder from them up to folder, deepest first, folder itself last.
    // folder is the proven installation folder; a left path outside it, that is or lies behind a link or reparse
    // point (its path as the system resolves it is not its own), or that is gone is left out (and logged), and so
    // is a folder that would not be empty by then: one holding anything not planned, or that cannot be listed.
    // Empty when folder itself does not pass the removal's guard.
    static QStringList plan(const QString &folder, const QStringList &left);
    // Schedules paths in their order; true only when every one was accepted. False where the system has no such
    // facility (everything but Windows) or the rights are missing.
    static bool schedule(const QStringList &paths);

    // What follows a removal of folder that left the paths left (all of them, native): the files that are their own
    // are moved out of the installation into a folder of their own on the same volume (InUseFileMover), what they
    // leave of the installation is removed with options, and what then stays is scheduled: the moved files and
    // their folder, and in place what could not be moved. Nothing outside folder or behind a link is scheduled.
    static Outcome finish(const QString &folder, const QStringList &left, const TreeWalker::Options &options);
};

} // namespace appinstaller
