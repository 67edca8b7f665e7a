#pragma once
// Reading a small file that comes from outside (a settings file, an installation description) without letting
// it block, exhaust memory or lead elsewhere.

#include <QByteArray>
#include <QString>

// A FIFO or a device would block the open or the read forever, a link to /dev/zero or a huge file would fill
// memory, and a link would make the program read (and later save) a file it does not own. The file is opened
// once, without blocking, and what the open handle is decides: a regular file within the size limit is read,
// anything else is refused before a byte is read.
class GuardedFile final
{
public:
    GuardedFile() = delete;

    // What a settings or description file may hold at the most; real ones are a few KiB.
    static constexpr qint64 MaxSettingsBytes = 1024 * 1024;

    enum class Links {
        Refuse, // the file is the program's own: a link there is refused, never followed
        Follow, // the last component may be a link (the regular file it leads to is read)
    };

    enum class Status {
        Read, // bytes holds the whole file
        Missing, // no such file
        NotRegular, // a folder, FIFO, device, socket, or (Links::Refuse) a link
        TooLarge, // over maxBytes, or it grew past it while being read
        Failed, // no rights or a read error
    };

    struct Content
    {
        Status status = Status::Failed;
        QByteArray bytes;
        // Why it was not read, for the caller's log.
        QString why;
        bool isRead() const { return status == Status::Read; }
    };

    static Content read(const QString &path, qint64 maxBytes = MaxSettingsBytes, Links links = Links::Refuse);
};
