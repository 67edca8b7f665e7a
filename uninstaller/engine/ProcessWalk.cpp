#include "ProcessWalk.h"

#include <win32/Win32Api.h>

#include <cstring>

namespace {
bool sameName(const WCHAR *wanted, const WCHAR *exeFile)
{
    for (int i = 0; i < MAX_PATH; ++i) {
        if (wanted[i] != exeFile[i])
            return false;
        if (wanted[i] == 0)
            return true;
    }
    return false;
}
} // namespace

bool isOtherProcessRunning(const char *ansiName)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;

    bool found = false;
    PROCESSENTRY32W entry;
    std::memset(&entry, 0, sizeof entry);
    // The size of this build's structure: 556 in a 32-bit build, 568 in a 64-bit one.
    entry.dwSize = sizeof(PROCESSENTRY32W);
    if (ansiName && Process32FirstW(snapshot, &entry)) {
        WCHAR wanted[MAX_PATH] = {};
        // Fails (0) when the name and its terminating zero do not fit in MAX_PATH wide characters.
        const int written = MultiByteToWideChar(CP_ACP, 0, ansiName, -1, wanted, MAX_PATH);
        if (written > 0 && wanted[0] != 0) {
            const DWORD self = GetCurrentProcessId();
            do {
                // A process without threads has ended; only its object is still held (a zombie elsewhere).
                if (entry.th32ProcessID != self && entry.cntThreads != 0 && sameName(wanted, entry.szExeFile)) {
                    found = true;
                    break;
                }
            } while (Process32NextW(snapshot, &entry));
        }
    }
    CloseHandle(snapshot);
    return found;
}
