/*
 * Reads a whole file into memory and reports the outcome as a Content value, with one version of
 * read for Windows and one for POSIX systems. Both take the same path: open, sort an open failure
 * into a status, check type and size on the open handle, then read until the end of the file or
 * one byte past the limit. The type is checked first because a size tells something only about a
 * regular file. Once the open has succeeded there is a single way out, which closes the handle,
 * and no state is kept between calls.
 */
#include "xmlguard/GuardedFile.h"

#include <QDir>
#include <QFile>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Starts from a fresh Content, so bytes is empty in a refusal. Assigning the result over a partly
// filled Content therefore also drops what was read so far.
GuardedFile::Content refused(GuardedFile::Status status, const QString &why)
{
    GuardedFile::Content content;
    content.status = status;
    content.why = why;
    return content;
}

} // namespace

#ifdef _WIN32

GuardedFile::Content GuardedFile::read(const QString &path, qint64 maxBytes, Links links)
{
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    // Opens a link itself instead of its target, so that the attributes read from the handle below
    // show the reparse point and the file is refused.
    if (links == Links::Refuse)
        flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    const HANDLE file =
        CreateFileW(native.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return refused(Status::Missing, QStringLiteral("no such file"));
        // A folder does not open as a file at all.
        const DWORD attributes = GetFileAttributesW(native.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return refused(Status::NotRegular, QStringLiteral("not a regular file"));
        return refused(Status::Failed, QStringLiteral("cannot open (error %1)").arg(error));
    }
    Content content;
    BY_HANDLE_FILE_INFORMATION info = {};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info)
        || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        || (links == Links::Refuse && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))) {
        content = refused(Status::NotRegular, QStringLiteral("not a regular file"));
    } else {
        // The size comes in two 32-bit halves. The high one is widened before the shift: high 1
        // and low 0 give 4294967296, not 0.
        const qint64 size = (qint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        if (size > maxBytes) {
            content =
                refused(Status::TooLarge, QStringLiteral("%1 bytes, over the limit of %2").arg(size).arg(maxBytes));
        } else {
            // One byte more than allowed is asked for, so that a file that grew is noticed.
            content.bytes.resize(int(maxBytes + 1));
            qint64 total = 0;
            DWORD got = 0;
            bool ok = true;
            while (total <= maxBytes) {
                // At most 1 MiB per call, which fits a DWORD. With the default limit the first
                // call asks for 1048576 bytes and, if all arrive, the next for the single extra
                // byte.
                const DWORD want = DWORD(std::min<qint64>(maxBytes + 1 - total, 1 << 20));
                if (!ReadFile(file, content.bytes.data() + total, want, &got, nullptr)) {
                    ok = false;
                    break;
                }
                if (got == 0)
                    break;
                total += got;
            }
            if (!ok)
                content = refused(Status::Failed, QStringLiteral("read error %1").arg(GetLastError()));
            else if (total > maxBytes)
                content = refused(Status::TooLarge, QStringLiteral("grew over the limit of %1 bytes").arg(maxBytes));
            else {
                content.bytes.resize(int(total));
                content.status = Status::Read;
            }
        }
    }
    CloseHandle(file);
    return content;
}

#else

GuardedFile::Content GuardedFile::read(const QString &path, qint64 maxBytes, Links links)
{
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK lets the open of a FIFO without a writer return at once, and O_NOCTTY keeps a
    // terminal from becoming the process's controlling one. Both matter before fstat can tell what
    // was opened.
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (links == Links::Refuse)
        flags |= O_NOFOLLOW;
    int fd;
    do
        fd = ::open(native.constData(), flags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist
        // either.
        if (error == ENOENT || error == ENOTDIR)
            return refused(Status::Missing, QStringLiteral("no such file"));
        // With O_NOFOLLOW, a link as the last component makes the open fail with ELOOP.
        if (error == ELOOP)
            return refused(Status::NotRegular, QStringLiteral("a link, not followed"));
        return refused(Status::Failed, QString::fromLocal8Bit(std::strerror(error)));
    }
    Content content;
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        content = refused(Status::NotRegular, QStringLiteral("not a regular file"));
    } else if (info.st_size > maxBytes) {
        content = refused(Status::TooLarge,
                          QStringLiteral("%1 bytes, over the limit of %2").arg(qint64(info.st_size)).arg(maxBytes));
    } else {
        // One byte more than allowed is asked for, so that a file that grew is noticed.
        content.bytes.resize(int(maxBytes + 1));
        qint64 total = 0;
        int error = 0;
        // A file of exactly maxBytes passes: total equals maxBytes, the loop asks once more for
        // one byte, gets 0 and stops. One more byte in the file makes total maxBytes + 1, which
        // ends the loop and is refused below.
        while (total <= maxBytes) {
            const ssize_t got = ::read(fd, content.bytes.data() + total, size_t(maxBytes + 1 - total));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                error = errno;
                break;
            }
            if (got == 0)
                break;
            total += got;
        }
        if (error != 0)
            content = refused(Status::Failed, QString::fromLocal8Bit(std::strerror(error)));
        else if (total > maxBytes)
            content = refused(Status::TooLarge, QStringLiteral("grew over the limit of %1 bytes").arg(maxBytes));
        else {
            // Cuts off the unused tail. A file that shrank after the size check is accepted with
            // the bytes that were there.
            content.bytes.resize(int(total));
            content.status = Status::Read;
        }
    }
    ::close(fd);
    return content;
}

#endif
