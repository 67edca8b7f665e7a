/*
 * Makes symbolic links and removes them when the object goes. On Windows it tries the system call
 * first and turns to a Unix shell run through wine only if that leaves no link; elsewhere Qt does
 * both steps.
 */
#include "TestLinks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>

#include <string>
#endif

namespace {

#ifdef Q_OS_WIN
std::wstring native(const QString &path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path)).toStdWString();
}

bool underWine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// The Unix path wine gives a Windows path; empty outside wine.
std::wstring unixPath(const QString &path)
{
    using UnixName = char *(CDECL *)(const WCHAR *);
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char *name = unixName ? unixName(native(path).c_str()) : nullptr;
    const std::wstring result = name ? QString::fromLocal8Bit(name).toStdWString() : std::wstring();
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// Runs a Unix shell command with $0 and $1 and waits for it: the Unix program runs beside wine and its process
// handle does not wait for it, so it leaves a mark beside mark.
bool runUnix(const std::wstring &script, const std::wstring &first, const std::wstring &second, const QString &mark)
{
    const QString made = mark + QStringLiteral(".done");
    const std::wstring madeUnix = unixPath(made);
    if (madeUnix.empty())
        return false;
    // The shell gets both paths and the mark as $0, $1 and $2 rather than inside the script, so a
    // space or dollar sign in them is not expanded. The touch follows a semicolon: the mark tells
    // that the script ended, not that it worked.
    std::wstring command = L"Z:\\bin\\sh -c \"" + script + L"; touch \\\"$2\\\"\" \"" + first + L"\" \"" + second
                           + L"\" \"" + madeUnix + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    const bool started =
        CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    if (started) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    QElapsedTimer waited;
    waited.start();
    while (started && GetFileAttributesW(native(made).c_str()) == INVALID_FILE_ATTRIBUTES && waited.elapsed() < 10000)
        QThread::msleep(20);
    // Deleting the mark also gives the answer: if the 10 seconds pass without one, there is
    // nothing to delete and the result is false.
    return started && DeleteFileW(native(made).c_str());
}
#endif

} // namespace

TestLinks::~TestLinks()
{
    // On Windows RemoveDirectoryW takes away a link to a folder; it fails on a link to a file,
    // which DeleteFileW then removes.
    for (const QString &link : qAsConst(m_links)) {
#ifdef Q_OS_WIN
        // wine deletes what a Unix link leads to through any handle of it: only the Unix side removes the link.
        if (underWine())
            runUnix(L"rm -f -- \\\"$0\\\"", unixPath(link), std::wstring(), link);
        else if (!RemoveDirectoryW(native(link).c_str()))
            DeleteFileW(native(link).c_str());
#else
        QFile::remove(link);
#endif
    }
}

bool TestLinks::make(const QString &target, const QString &link)
{
    // Recorded before anything is made, so a link that turns up after the wait has run out is
    // still removed.
    m_links.append(link);
#ifdef Q_OS_WIN
    const DWORD attributes = GetFileAttributesW(native(target).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    const DWORD flags = ((attributes & FILE_ATTRIBUTE_DIRECTORY) ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0)
                        | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    // A reported success counts only if the new entry carries the reparse flag; otherwise the Unix
    // route below is tried, as after a failure.
    if (CreateSymbolicLinkW(native(link).c_str(), native(target).c_str(), flags)) {
        const DWORD made = GetFileAttributesW(native(link).c_str());
        if (made != INVALID_FILE_ATTRIBUTES && (made & FILE_ATTRIBUTE_REPARSE_POINT))
            return true;
    }
    const std::wstring unixTarget = unixPath(target);
    const std::wstring unixLink = unixPath(link);
    return underWine() && !unixTarget.empty() && !unixLink.empty()
           && runUnix(L"ln -s -- \\\"$0\\\" \\\"$1\\\"", unixTarget, unixLink, link)
           && GetFileAttributesW(native(link).c_str()) != INVALID_FILE_ATTRIBUTES;
#else
    return QFile::link(target, link);
#endif
}
