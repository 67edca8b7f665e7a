// Linux emulation of the Windows calls declared in Win32Api.h.
#include "win32/Win32Api.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// Marks a live Snapshot; snapshotFrom() checks it before a handle is used.
constexpr std::uint32_t kSnapshotMagic = 0x534e4150; // "SNAP"

// One process as it was when the snapshot was taken. exeFile keeps its full length here;
// fillEntry() shortens it if need be.
struct ProcessRecord
{
    DWORD id;
    DWORD parentId;
    DWORD threads;
    std::u16string exeFile;
};

// What a snapshot HANDLE points to. CreateToolhelp32Snapshot() allocates it and the caller owns it
// until CloseHandle().
struct Snapshot
{
    std::uint32_t magic = kSnapshotMagic;
    std::vector<ProcessRecord> processes;
    // Index of the record to hand out next. It belongs to the snapshot, so two walks over the same
    // handle disturb each other.
    std::size_t next = 0;
};

// An unreadable file gives the same empty string as an empty one, which is what a process that has
// just ended looks like.
std::string readSmallFile(const std::string &path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

// "Name:", "PPid:" and "Threads:" of /proc/PID/status. A process that has ended and is not reaped yet (a
// zombie, "State: Z") or is being torn down ("X") runs no thread any more: 0, as Windows lists a process whose
// object outlives its end.
void readStatus(const std::string &procDir, std::string *name, DWORD *parentId, DWORD *threads)
{
    // Applied after the loop: "Threads:" follows "State:" in the file and would overwrite a 0 set
    // at once.
    bool ended = false;
    const std::string status = readSmallFile(procDir + "/status");
    std::size_t pos = 0;
    while (pos < status.size()) {
        std::size_t end = status.find('\n', pos);
        if (end == std::string::npos)
            end = status.size();
        const std::string line = status.substr(pos, end - pos);
        // keyLength is the label with its colon, 5 for "PPid:", so "PPid:" followed by a tab and
        // 42 gives "42".
        const auto valueOf = [&line](std::size_t keyLength) {
            std::size_t start = keyLength;
            while (start < line.size() && (line[start] == '\t' || line[start] == ' '))
                ++start;
            return line.substr(start);
        };
        // rfind with position 0 tests the start of the line only.
        if (line.rfind("Name:", 0) == 0)
            *name = valueOf(5);
        else if (line.rfind("PPid:", 0) == 0)
            *parentId = static_cast<DWORD>(std::strtoul(valueOf(5).c_str(), nullptr, 10));
        else if (line.rfind("Threads:", 0) == 0)
            *threads = static_cast<DWORD>(std::strtoul(valueOf(8).c_str(), nullptr, 10));
        else if (line.rfind("State:", 0) == 0)
            ended = valueOf(6).rfind('Z', 0) == 0 || valueOf(6).rfind('X', 0) == 0;
        pos = end + 1;
    }
    if (ended)
        *threads = 0;
}

// The exe link cannot be read for kernel threads or, without the rights, for other users'
// processes. The name from the status file stands in then, which Linux cuts to 15 characters for
// ordinary programs.
std::string exeFileName(const std::string &procDir, const std::string &statusName)
{
    char target[4096];
    // readlink() adds no terminating zero, so the path is built from the length it returns.
    const ssize_t length = ::readlink((procDir + "/exe").c_str(), target, sizeof target - 1);
    if (length <= 0)
        return statusName;
    std::string path(target, static_cast<std::size_t>(length));
    // The kernel marks an executable replaced or removed since the start.
    static const std::string deleted = " (deleted)";
    // "/usr/bin/app (deleted)" becomes "/usr/bin/app", and the result is "app".
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.erase(path.size() - deleted.size());
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

Snapshot *snapshotFrom(HANDLE handle)
{
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return nullptr;
    auto *snapshot = static_cast<Snapshot *>(handle);
    return snapshot->magic == kSnapshotMagic ? snapshot : nullptr;
}

// The checks come before next moves on, so a call refused for a small dwSize skips no process.
// Past the last record it returns FALSE, which ends the caller's walk.
BOOL fillEntry(Snapshot *snapshot, PROCESSENTRY32W *entry)
{
    if (!snapshot || !entry || entry->dwSize < sizeof(PROCESSENTRY32W) || snapshot->next >= snapshot->processes.size())
        return FALSE;
    const ProcessRecord &record = snapshot->processes[snapshot->next++];
    // Saved because the memset below also wipes the caller's dwSize, which the next call checks
    // again.
    const DWORD size = entry->dwSize;
    std::memset(entry, 0, sizeof(PROCESSENTRY32W));
    entry->dwSize = size;
    entry->th32ProcessID = record.id;
    entry->th32ParentProcessID = record.parentId;
    entry->cntThreads = record.threads;
    // At most 259 units, leaving room for the terminating zero; a longer name is cut.
    const std::size_t units = std::min<std::size_t>(record.exeFile.size(), MAX_PATH - 1);
    std::copy_n(record.exeFile.data(), units, entry->szExeFile);
    entry->szExeFile[units] = 0;
    return TRUE;
}

} // namespace

WORD win32emu::architectureFromMachine(const char *machine)
{
    // A null machine becomes an empty name and ends as UNKNOWN.
    const std::string name = machine ? machine : "";
    if (name == "x86_64" || name == "amd64")
        return PROCESSOR_ARCHITECTURE_AMD64;
    if (name == "ia64")
        return PROCESSOR_ARCHITECTURE_IA64;
    if (name == "aarch64" || name == "arm64")
        return PROCESSOR_ARCHITECTURE_ARM64;
    if (name == "i386" || name == "i486" || name == "i586" || name == "i686" || name == "x86")
        return PROCESSOR_ARCHITECTURE_INTEL;
    // Covers names such as "armv7l". It must come after the "arm64" test, which this prefix would
    // match too.
    if (name.rfind("arm", 0) == 0)
        return PROCESSOR_ARCHITECTURE_ARM;
    return PROCESSOR_ARCHITECTURE_UNKNOWN;
}

void GetNativeSystemInfo(SYSTEM_INFO *systemInfo)
{
    if (!systemInfo)
        return;
    // Members not set below, such as the address range and the processor mask, stay 0.
    std::memset(systemInfo, 0, sizeof(SYSTEM_INFO));
    struct utsname names;
    systemInfo->wProcessorArchitecture =
        ::uname(&names) == 0 ? win32emu::architectureFromMachine(names.machine) : PROCESSOR_ARCHITECTURE_UNKNOWN;
    // sysconf() gives -1 when it cannot tell; 4096 and one processor are used then, so neither
    // member is ever 0.
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    systemInfo->dwPageSize = pageSize > 0 ? static_cast<DWORD>(pageSize) : 4096;
    const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
    systemInfo->dwNumberOfProcessors = processors > 0 ? static_cast<DWORD>(processors) : 1;
}

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD /*processId*/)
{
    // Other flags next to TH32CS_SNAPPROCESS are ignored; without it the call fails.
    if (!(flags & TH32CS_SNAPPROCESS))
        return INVALID_HANDLE_VALUE;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return INVALID_HANDLE_VALUE;
    auto *snapshot = new Snapshot;
    while (const dirent *item = ::readdir(proc)) {
        const std::string name = item->d_name;
        // In /proc the folders named by digits alone are the processes.
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const std::string procDir = "/proc/" + name;
        std::string statusName;
        // Parent and thread count start at 0 and stay so if the process ends before its status is
        // read.
        ProcessRecord record{static_cast<DWORD>(std::strtoul(name.c_str(), nullptr, 10)), 0, 0, {}};
        readStatus(procDir, &statusName, &record.parentId, &record.threads);
        const std::string exe = exeFileName(procDir, statusName);
        if (exe.empty())
            continue; // gone between readdir and reading it
        // File names are bytes on Linux; decodeName() turns them into the UTF-16 that szExeFile
        // needs.
        const QString wide = QFile::decodeName(QByteArray::fromStdString(exe));
        record.exeFile.assign(reinterpret_cast<const char16_t *>(wide.utf16()), static_cast<std::size_t>(wide.size()));
        snapshot->processes.push_back(std::move(record));
    }
    ::closedir(proc);
    return snapshot;
}

BOOL Process32FirstW(HANDLE handle, PROCESSENTRY32W *entry)
{
    Snapshot *snapshot = snapshotFrom(handle);
    if (!snapshot)
        return FALSE;
    // Starts the walk again from the first record, so one snapshot can be walked several times.
    snapshot->next = 0;
    return fillEntry(snapshot, entry);
}

BOOL Process32NextW(HANDLE handle, PROCESSENTRY32W *entry)
{
    return fillEntry(snapshotFrom(handle), entry);
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(::getpid());
}

int MultiByteToWideChar(UINT codePage, DWORD /*flags*/, const char *multiByte, int cbMultiByte, WCHAR *wide,
                        int cchWideChar)
{
    // 0 is the failure result, so no conversion may succeed with it; an empty input length is
    // refused here.
    if (codePage != CP_ACP || !multiByte || cbMultiByte == 0 || cchWideChar < 0 || (cchWideChar > 0 && !wide))
        return 0;
    const int bytes = cbMultiByte < 0 ? static_cast<int>(std::strlen(multiByte)) + 1 : cbMultiByte;
    // Decode without the terminating zero and add it back: fromLocal8Bit stops at nothing.
    const bool terminated = cbMultiByte < 0 || multiByte[bytes - 1] == '\0';
    const QString text = QString::fromLocal8Bit(multiByte, terminated ? bytes - 1 : bytes);
    // "abc" with cbMultiByte -1 has 4 bytes, decodes to 3 units and needs 4. With cbMultiByte 3 it
    // needs 3, and no zero is written.
    const int needed = text.size() + (terminated ? 1 : 0);
    if (cchWideChar == 0)
        return needed;
    // Checked before copying, so a destination that is too small is left untouched.
    if (cchWideChar < needed)
        return 0;
    std::copy_n(reinterpret_cast<const char16_t *>(text.utf16()), text.size(), wide);
    if (terminated)
        wide[text.size()] = 0;
    return needed;
}

// Frees the snapshot, so the handle must not be used afterwards. Null and INVALID_HANDLE_VALUE
// give FALSE, so the result of a failed snapshot call can be passed in.
BOOL CloseHandle(HANDLE handle)
{
    Snapshot *snapshot = snapshotFrom(handle);
    if (!snapshot)
        return FALSE;
    snapshot->magic = 0;
    delete snapshot;
    return TRUE;
}

DWORD GetFileAttributesW(const WCHAR *fileName)
{
    if (!fileName)
        return INVALID_FILE_ATTRIBUTES;
    // fileName must end in a zero, as fromUtf16() reads up to it. It is a path of this system:
    // backslashes are not turned into slashes.
    const QByteArray path = QFile::encodeName(QString::fromUtf16(fileName));
    struct stat info;
    if (path.isEmpty() || ::lstat(path.constData(), &info) != 0)
        return INVALID_FILE_ATTRIBUTES;
    if (S_ISLNK(info.st_mode)) {
        struct stat target;
        // stat() follows the link. If its target is missing this is false, and the link is
        // reported as a reparse point alone.
        const bool toFolder = ::stat(path.constData(), &target) == 0 && S_ISDIR(target.st_mode);
        return FILE_ATTRIBUTE_REPARSE_POINT | (toFolder ? FILE_ATTRIBUTE_DIRECTORY : 0);
    }
    // Anything else that exists, devices and pipes included, counts as a normal file.
    return S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}
