#pragma once
// Moves the files a removal had to leave in the installation folder (on Windows a running uninstaller's own
// executable and DLLs, which may be renamed but not deleted) into a folder of its own on the same volume, so that
// the installation folder goes at once and a new installation there is never touched at the next restart.

#include "TreeBackEnd.h"

#include <QString>

namespace appinstaller {

class InUseFileMover final
{
public:
    // installFolder is the proven installation folder, as the system resolves it.
    explicit InUseFileMover(const QString &installFolder);
    // Closes the folder of its own; one that received nothing goes.
    ~InUseFileMover();
    InUseFileMover(const InUseFileMover &) = delete;
    InUseFileMover &operator=(const InUseFileMover &) = delete;

    // Moves file, a file inside the installation folder whose path is its own (no link at it or on the way), into
    // the folder of its own and returns its new native path. Empty where it stays: not its own path, held without
    // delete sharing, no rights, no folder of its own on that volume, or a system that needs none of this.
    QString moveOut(const QString &file);
    // The folder of its own, native; empty until a file was moved into it.
    QString folder() const;

private:
    bool makeFolder();

    QString m_installFolder;
    QString m_folder;
    TreeBackEnd::Folder m_handle;
    bool m_triedFolder = false;
    int m_moved = 0;
};

} // namespace appinstaller
