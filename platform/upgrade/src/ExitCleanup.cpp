/*
 * Keeps one process-wide list of folders, guarded by a mutex, and deletes those still listed when
 * exit() runs its handlers. The first add() or forget() creates the list and registers the
 * handler.
 */
#include "ExitCleanup.h"

#include <QDir>
#include <QStringList>

#include <cstdlib>
#include <mutex>

namespace upgrade {

namespace {

struct Folders
{
    std::mutex mutex;
    QStringList paths;
};

void removeAtExit();

// Never destroyed: the exit handler may run after the statics that were created later are gone.
Folders &folders()
{
    // Initialised once even if threads race here, so the handler is registered a single time.
    static Folders *const all = [] {
        auto *created = new Folders;
        std::atexit(&removeAtExit);
        return created;
    }();
    return *all;
}

void removeAtExit()
{
    Folders &all = folders();
    std::lock_guard<std::mutex> lock(all.mutex);
    for (const QString &path : qAsConst(all.paths))
        QDir(path).removeRecursively();
    all.paths.clear();
}

} // namespace

void ExitCleanup::add(const QString &folder)
{
    Folders &all = folders();
    std::lock_guard<std::mutex> lock(all.mutex);
    // Listed once however often it is added.
    if (!all.paths.contains(folder))
        all.paths.append(folder);
}

void ExitCleanup::forget(const QString &folder)
{
    Folders &all = folders();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.paths.removeAll(folder);
}

} // namespace upgrade
