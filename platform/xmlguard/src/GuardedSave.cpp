/*
 * Replaces a file by writing a temporary one in the same folder and renaming it over the target,
 * with one version of save for Windows and one for POSIX systems. Both check the target, create
 * the temporary file under an unused name, write, flush and close it, check the target again and
 * only then rename. The text in why doubles as the error flag: while it is empty the next step
 * runs, and once it is set the remaining steps are skipped except closing and removing the
 * temporary file. The order matters, since the rename must not publish data that has not been
 * flushed.
 */
#include "xmlguard/GuardedSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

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

#include <algorithm>

namespace {

GuardedSave::Result outcome(GuardedSave::Status status, const QString &why = QString())
{
    GuardedSave::Result result;
    result.status = status;
    result.why = why;
    return result;
}

// Beside the file, so that the rename stays on one file system; the random part keeps two savers apart.
QString temporaryName(const QString &fileName)
{
    // The mask keeps 48 random bits, so at most 12 hex digits follow the suffix.
    return fileName + QStringLiteral(".save-")
           + QString::number(QRandomGenerator::global()->generate64() & 0xffffffffffffULL, 16);
}

// Bounds the retries when a temporary name is already taken; any other error ends the attempts at
// once.
constexpr int kNameAttempts = 16;

} // namespace

#ifdef _WIN32

namespace {

// Reads the thread's last error, so it has to be called before another system call can overwrite
// it.
QString lastError(const char *step)
{
    return QStringLiteral("%1 failed (error %2)").arg(QLatin1String(step)).arg(GetLastError());
}

// Returns true when save may go on, and fills refusal only when it returns false. A missing file
// counts as fine because save creates it.
bool isRegularOrMissing(const std::wstring &native, GuardedSave::Result *refusal)
{
    const DWORD attributes = GetFileAttributesW(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        // Only the file itself may be missing. A missing folder gives ERROR_PATH_NOT_FOUND and
        // ends as Failed.
        if (error == ERROR_FILE_NOT_FOUND)
            return true;
        *refusal =
            outcome(GuardedSave::Status::Failed, QStringLiteral("cannot look at the file (error %1)").arg(error));
        return false;
    }
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) {
        *refusal = outcome(GuardedSave::Status::NotRegular, QStringLiteral("not a regular file (a link or a folder)"));
        return false;
    }
    return true;
}

} // namespace

GuardedSave::Result GuardedSave::save(const QString &path, const QByteArray &content)
{
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    Result refusal;
    if (!isRegularOrMissing(native, &refusal))
        return refusal;

    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < kNameAttempts && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = QDir::toNativeSeparators(temporaryName(path)).toStdWString();
        // CREATE_NEW fails if the name exists, so a file already there is never overwritten. The
        // share mode 0 keeps others from opening the new file while it is being written.
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (file == INVALID_HANDLE_VALUE)
        return outcome(Status::Failed, lastError("creating the new file"));

    QString why;
    qint64 total = 0;
    // Pieces of at most 1 MiB: 2.5 MiB go out as 1048576, 1048576 and 524288 bytes. Empty content
    // skips the loop and gives an empty file.
    while (why.isEmpty() && total < content.size()) {
        const DWORD want = DWORD(std::min<qint64>(content.size() - total, 1 << 20));
        DWORD written = 0;
        if (!WriteFile(file, content.constData() + total, want, &written, nullptr) || written == 0)
            why = lastError("writing");
        total += written;
    }
    if (why.isEmpty() && !FlushFileBuffers(file))
        why = lastError("flushing");
    // Closed even after an earlier error, whose text is then kept. It must also come before the
    // move, which an unshared open handle would block.
    if (!CloseHandle(file) && why.isEmpty())
        why = lastError("closing");
    // The target may have changed during the writing, so it is checked again; a link or folder
    // found now is refused and the temporary file removed.
    if (why.isEmpty() && !isRegularOrMissing(native, &refusal)) {
        DeleteFileW(temporary.c_str());
        return refusal;
    }
    if (why.isEmpty()
        && !MoveFileExW(temporary.c_str(), native.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        why = lastError("replacing the file");
    if (!why.isEmpty()) {
        DeleteFileW(temporary.c_str());
        return outcome(Status::Failed, why);
    }
    return outcome(Status::Saved);
}

#else

namespace {

QString errorText(const char *step, int error)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(error)));
}

// What is at `name` in the folder, never following a link: false with the refusal when it is there and not a
// regular file, or cannot be looked at.
bool isRegularOrMissing(int folder, const QByteArray &name, struct stat *info, bool *exists,
                        GuardedSave::Result *refusal)
{
    *exists = false;
    // Looks up the name relative to the open folder and describes a link itself rather than its
    // target.
    if (::fstatat(folder, name.constData(), info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return true;
        *refusal = outcome(GuardedSave::Status::Failed, errorText("cannot look at the file", errno));
        return false;
    }
    *exists = true;
    if (!S_ISREG(info->st_mode)) {
        *refusal = outcome(GuardedSave::Status::NotRegular, S_ISLNK(info->st_mode)
                                                                ? QStringLiteral("a link, not saved through")
                                                                : QStringLiteral("not a regular file"));
        return false;
    }
    return true;
}

// Continues after short writes: if 4096 of 5000 bytes are taken, the next call starts at offset
// 4096 with the remaining 904. On false, why is set.
bool writeAll(int fd, const QByteArray &content, QString *why)
{
    qint64 total = 0;
    while (total < content.size()) {
        const ssize_t written = ::write(fd, content.constData() + total, size_t(content.size() - total));
        if (written < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno, so it is reported as a full disk instead of looping
        // forever.
        if (written <= 0) {
            *why = errorText("writing", written < 0 ? errno : ENOSPC);
            return false;
        }
        total += written;
    }
    return true;
}

} // namespace

GuardedSave::Result GuardedSave::save(const QString &path, const QByteArray &content)
{
    const QFileInfo where(path);
    const QByteArray name = QFile::encodeName(where.fileName());
    // Every step works on the folder's handle, so that the checks and the rename meet the same folder.
    const int folder = ::open(QFile::encodeName(where.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return outcome(Status::Failed, errorText("cannot open the folder", errno));

    Result result;
    struct stat info = {};
    bool exists = false;
    if (!isRegularOrMissing(folder, name, &info, &exists, &result)) {
        ::close(folder);
        return result;
    }
    // Drops the file type and keeps the permission bits with setuid, setgid and sticky: 0100640
    // becomes 0640. The 0 for a missing file is never applied.
    const mode_t mode = exists ? (info.st_mode & 07777) : mode_t(0);

    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        temporary = QFile::encodeName(temporaryName(where.fileName()));
        // O_EXCL makes the call fail with EEXIST if anything has that name, even a link. The umask
        // reduces 0666, which sets the permissions of a file that did not exist before.
        fd = ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        result = outcome(Status::Failed, errorText("cannot create the new file", errno));
        ::close(folder);
        return result;
    }

    QString why;
    // Runs only after a complete write and for an existing target. The mode is set by fchmod
    // because the umask does not affect it, as it would a mode given to openat.
    if (writeAll(fd, content, &why) && exists && ::fchmod(fd, mode) != 0)
        why = errorText("keeping the permissions", errno);
    // Flushed before the rename; otherwise a crash could leave the final name on a file whose data
    // never reached the disk.
    if (why.isEmpty() && ::fsync(fd) != 0)
        why = errorText("flushing", errno);
    if (::close(fd) != 0 && why.isEmpty())
        why = errorText("closing", errno);
    // Looked at again just before the rename: a link put there meanwhile is left as it is.
    if (why.isEmpty() && !isRegularOrMissing(folder, name, &info, &exists, &result)) {
        ::unlinkat(folder, temporary.constData(), 0);
        ::close(folder);
        return result;
    }
    // Both names are relative to the same folder handle, and the rename swaps the file in one
    // step, so a reader opening the name gets the old content or the new.
    if (why.isEmpty() && ::renameat(folder, temporary.constData(), folder, name.constData()) != 0)
        why = errorText("replacing the file", errno);
    if (!why.isEmpty()) {
        ::unlinkat(folder, temporary.constData(), 0);
        ::close(folder);
        return outcome(Status::Failed, why);
    }
    // The rename itself reaches the disk with the folder; a failure here leaves either file whole.
    ::fsync(folder);
    ::close(folder);
    return outcome(Status::Saved);
}

#endif
