// Folders that must not outlive the process, removed at exit() even when no destructor gets to run.
#pragma once

#include <QString>

namespace upgrade {

// Qt ends the process with exit() from inside the event loop when the display connection is lost; main()'s locals
// (and with them a running download and its temporary folder) are then never destroyed. A folder added here is
// removed by an exit handler unless it was forgotten first. For the GUI thread; the handler may run on any.
class ExitCleanup final
{
public:
    ExitCleanup() = delete;

    static void add(const QString &folder);
    // Its owner removed it, or keeps it on purpose.
    static void forget(const QString &folder);
};

} // namespace upgrade
