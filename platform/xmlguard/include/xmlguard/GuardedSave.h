#pragma once
// Replacing a small file of the program's own (a settings file) so that a failed save never loses what it held.

#include <QByteArray>
#include <QString>

// The new content goes into a fresh file beside the old one, written without a buffer, every write checked and
// the data flushed to the disk; only a complete file replaces the old one, in one rename. A full disk, a write
// error or a failed flush leaves the old file byte for byte and no temporary file behind. A path that is a link
// (or anything but a regular file) is refused before anything is written: saving through it would replace a
// file elsewhere, or replace the link by a file.
class GuardedSave final
{
public:
    GuardedSave() = delete;

    enum class Status {
        Saved, // the file now holds exactly the content
        NotRegular, // the path is a link, a folder, a FIFO or a device: nothing written
        Failed, // nothing replaced: the folder could not be written, the disk is full, a write or flush failed
    };

    struct Result
    {
        Status status = Status::Failed;
        // Why it was not saved, for the caller's log.
        QString why;
        bool isSaved() const { return status == Status::Saved; }
    };

    // A missing file is created; an existing one keeps its permissions.
    static Result save(const QString &path, const QByteArray &content);
};
