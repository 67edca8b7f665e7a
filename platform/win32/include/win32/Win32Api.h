#pragma once
// The few Windows calls the uninstaller's probes make: the system's own on Windows, a small emulation elsewhere.
//
// This header must stay free of Qt: the process walk built on it is compiled on its own with mingw-w64.

#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <tlhelp32.h>

#else

#include <cstdint>

// Our own declarations, written from the documented contract of each call. Only what the probes use.
using BOOL = int;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = unsigned int;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using LPVOID = void *;
using HANDLE = void *;
// UTF-16 code unit, as on Windows (wchar_t is 32 bits here).
using WCHAR = char16_t;

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;
constexpr int MAX_PATH = 260;
constexpr UINT CP_ACP = 0;
constexpr DWORD TH32CS_SNAPPROCESS = 0x00000002;
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

constexpr WORD PROCESSOR_ARCHITECTURE_INTEL = 0;
constexpr WORD PROCESSOR_ARCHITECTURE_ARM = 5;
constexpr WORD PROCESSOR_ARCHITECTURE_IA64 = 6;
constexpr WORD PROCESSOR_ARCHITECTURE_AMD64 = 9;
constexpr WORD PROCESSOR_ARCHITECTURE_ARM64 = 12;
constexpr WORD PROCESSOR_ARCHITECTURE_UNKNOWN = 0xFFFF;

constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

struct SYSTEM_INFO
{
    WORD wProcessorArchitecture;
    WORD wReserved;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};

// Same member order and types as on Windows, so the size is 556 in a 32-bit build and 568 in a 64-bit one.
struct PROCESSENTRY32W
{
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    ULONG_PTR th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    WCHAR szExeFile[MAX_PATH];
};

// Architecture from uname's machine field.
void GetNativeSystemInfo(SYSTEM_INFO *systemInfo);
// One snapshot of /proc: each process's id and the file name of its executable.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
// Fail, as on Windows, when dwSize is smaller than sizeof(PROCESSENTRY32W).
BOOL Process32FirstW(HANDLE snapshot, PROCESSENTRY32W *entry);
BOOL Process32NextW(HANDLE snapshot, PROCESSENTRY32W *entry);
DWORD GetCurrentProcessId();
// CP_ACP is the locale's 8-bit codec. cbMultiByte -1 converts up to and including the terminating zero;
// a destination too small gives 0, cchWideChar 0 asks for the size needed.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char *multiByte, int cbMultiByte, WCHAR *wide,
                        int cchWideChar);
BOOL CloseHandle(HANDLE handle);
// lstat: a symbolic link reports FILE_ATTRIBUTE_REPARSE_POINT (with FILE_ATTRIBUTE_DIRECTORY when it
// points at a folder), as a Windows directory link or junction does.
DWORD GetFileAttributesW(const WCHAR *fileName);

namespace win32emu {
// The architecture value GetNativeSystemInfo reports for a uname machine name.
WORD architectureFromMachine(const char *machine);
} // namespace win32emu

#endif
