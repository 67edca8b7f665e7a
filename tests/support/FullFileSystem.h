#pragma once
// A small file system of a test's own that it can fill to the last byte, to see what a save does on a full disk.

#include <QByteArray>
#include <QString>

// A tmpfs mounted on a folder of the test (root only; elsewhere isReady() is false and the test skips), removed
// again when the object goes.
class FullFileSystem final
{
public:
    // Mounts a tmpfs of `bytes` on `folder`, which must exist and be empty.
    FullFileSystem(const QString &folder, qint64 bytes = 64 * 1024);
    ~FullFileSystem();
    FullFileSystem(const FullFileSystem &) = delete;
    FullFileSystem &operator=(const FullFileSystem &) = delete;

    bool isReady() const { return m_mounted; }
    // Why it could not be mounted, for the skip message.
    QString why() const { return m_why; }
    // Fills every free byte with one file, "filler" in the folder; true once a write was refused for space.
    bool fill();

private:
    QString m_folder;
    QString m_why;
    bool m_mounted = false;
};
