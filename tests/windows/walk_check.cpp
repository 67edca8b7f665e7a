// The process walk and the Windows calls behind it, built as a Windows program and run under wine: the real
// Tool Help snapshot, not the /proc emulation. Prints one line per check and the layout of the structures,
// which the runner compares with the emulation's. Exit code 0 when every check passed.
#include "CheckLine.h"
#include "LayoutLine.h"
#include "ProcessWalk.h"
#include <win32/Win32Api.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
// The file name of this program as the process list shows it.
std::string ownExeName()
{
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name(path, length);
    const std::size_t slash = name.find_last_of("\\/");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}
} // namespace

int main()
{
    // Layout and constants, for the comparison with the emulation.
    printLayoutLine();

    SYSTEM_INFO info;
    std::memset(&info, 0, sizeof info);
    GetNativeSystemInfo(&info);
    std::printf("native architecture: %u\n", info.wProcessorArchitecture);
#if defined(__x86_64__)
    check(info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64, "GetNativeSystemInfo reports AMD64 (9)");
#endif

    // What the snapshot lists, for the log.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    check(snapshot != INVALID_HANDLE_VALUE, "CreateToolhelp32Snapshot gives a snapshot");
    PROCESSENTRY32W entry;
    std::memset(&entry, 0, sizeof entry);
    entry.dwSize = sizeof entry;
    int listed = 0;
    if (snapshot != INVALID_HANDLE_VALUE && Process32FirstW(snapshot, &entry)) {
        do {
            char name[MAX_PATH * 4] = {};
            WideCharToMultiByte(CP_UTF8, 0, entry.szExeFile, -1, name, sizeof name, nullptr, nullptr);
            std::printf("process: %lu %s\n", static_cast<unsigned long>(entry.th32ProcessID), name);
            ++listed;
        } while (Process32NextW(snapshot, &entry));
    }
    if (snapshot != INVALID_HANDLE_VALUE)
        CloseHandle(snapshot);
    check(listed > 1, "the snapshot lists more than this process");

    check(isOtherProcessRunning("services.exe"), "a process wine runs (services.exe) is found");
    check(!isOtherProcessRunning("SERVICES.EXE"), "the match is case-sensitive (SERVICES.EXE)");
    check(!isOtherProcessRunning("services"), "the whole file name must match (services)");
    const std::string self = ownExeName();
    std::printf("this program: %s\n", self.c_str());
    check(!self.empty() && !isOtherProcessRunning(self.c_str()), "the calling process never counts");
    check(!isOtherProcessRunning(""), "an empty name matches nothing");
    check(!isOtherProcessRunning(nullptr), "no name matches nothing");
    const std::string tooLong(MAX_PATH, 's');
    check(!isOtherProcessRunning(tooLong.c_str()), "a name of MAX_PATH bytes matches nothing");

    std::printf("%s\n", failedChecks() ? "walk_check: FAILED" : "walk_check: passed");
    return failedChecks() ? 1 : 0;
}
