/*
 * Mounts a tmpfs of limited size on the caller's folder and then writes to it until the kernel
 * refuses. The constructor leaves either a mounted state or a reason, and that state decides
 * whether filling and unmounting do anything.
 */
#include "FullFileSystem.h"

#include <QFile>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

FullFileSystem::FullFileSystem(const QString &folder, qint64 bytes)
    : m_folder(folder)
{
#ifdef Q_OS_LINUX
    if (::geteuid() != 0) {
        m_why = QStringLiteral("mounting a tmpfs needs root");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData())
        != 0) {
        m_why = QStringLiteral("mount refused: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
#else
    Q_UNUSED(bytes)
    m_why = QStringLiteral("a tmpfs exists only on Linux");
#endif
}

FullFileSystem::~FullFileSystem()
{
#ifdef Q_OS_LINUX
    // MNT_DETACH takes the mount out of the tree at once, even while a file on it is open, where a
    // plain unmount would fail as busy.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
#endif
}

bool FullFileSystem::fill()
{
#ifdef Q_OS_LINUX
    if (!m_mounted)
        return false;
    const int fd = ::open(QFile::encodeName(m_folder + QStringLiteral("/filler")).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'f');
    int error = 0;
    // A short write counts as progress and an interrupted one is repeated, so only a real error
    // ends the loop.
    for (;;) {
        const ssize_t written = ::write(fd, block.constData(), size_t(block.size()));
        if (written < 0 && errno != EINTR) {
            error = errno;
            break;
        }
    }
    ::close(fd);
    return error == ENOSPC;
#else
    return false;
#endif
}
