#include "WindowsTreeBackEnd.h"

#ifdef _WIN32

#include "MountPointData.h"

#include <win32/Win32Api.h>

#include <winioctl.h>
#include <winternl.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace appinstaller {

namespace {

constexpr NTSTATUS kNameNotFound = static_cast<NTSTATUS>(0xC0000034L);
constexpr NTSTATUS kPathNotFound = static_cast<NTSTATUS>(0xC000003AL);
constexpr NTSTATUS kNotADirectory = static_cast<NTSTATUS>(0xC0000103L);
constexpr NTSTATUS kNameCollision = static_cast<NTSTATUS>(0xC0000035L);
constexpr DWORD kFolderAccess =
    DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
constexpr DWORD kEntryAccess = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE handleOf(const TreeBackEnd::Folder &folder)
{
    return reinterpret_cast<HANDLE>(folder.handle);
}

bool identify(HANDLE handle, TreeBackEnd::Identity *identity, DWORD *attributes)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info))
        return false;
    identity->device = info.dwVolumeSerialNumber;
    identity->mount = 0;
    identity->file = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    *attributes = info.dwFileAttributes;
    return true;
}

// A junction whose target is a volume ("\??\Volume{...}") is where a volume is mounted; other junctions and
// symbolic links are links.
bool isMountedVolume(HANDLE handle)
{
    FILE_ATTRIBUTE_TAG_INFO tag;
    if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag))
        return false;
    if (!(tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || tag.ReparseTag != IO_REPARSE_TAG_MOUNT_POINT)
        return false;
    alignas(8) unsigned char buffer[MAXIMUM_REPARSE_DATA_BUFFER_SIZE];
    DWORD returned = 0;
    if (!DeviceIoControl(handle, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer, sizeof buffer, &returned, nullptr))
        return true; // unreadable: treated as the more cautious case
    const auto *data = reinterpret_cast<const MountPointData *>(buffer);
    static const wchar_t kVolume[] = L"\\??\\Volume{";
    const std::size_t prefix = sizeof kVolume / sizeof kVolume[0] - 1;
    const std::size_t offset = offsetof(MountPointData, path) + data->substituteOffset;
    if (offset + data->substituteLength > returned || data->substituteLength < prefix * sizeof(WCHAR))
        return false;
    return std::memcmp(buffer + offset, kVolume, prefix * sizeof(WCHAR)) == 0;
}

// Opens name inside parent, never following a reparse point.
NTSTATUS openRelative(HANDLE parent, const NativeString &name, DWORD access, ULONG options, HANDLE *out)
{
    UNICODE_STRING objectName;
    objectName.Buffer = const_cast<PWSTR>(name.c_str());
    objectName.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    objectName.MaximumLength = objectName.Length;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &objectName, OBJ_CASE_INSENSITIVE, parent, nullptr);
    IO_STATUS_BLOCK io;
    *out = nullptr;
    return NtCreateFile(out, access, &attributes, &io, nullptr, 0, kShareAll, FILE_OPEN,
                        options | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT,
                        nullptr, 0);
}

TreeBackEnd::Status openFailure(NTSTATUS status)
{
    if (status == kNameNotFound || status == kPathNotFound)
        return TreeBackEnd::Status::Gone;
    if (status == kNotADirectory)
        return TreeBackEnd::Status::NotAFolder;
    return TreeBackEnd::Status::Failed;
}

// A read-only entry cannot be deleted until the attribute is gone.
bool clearReadOnly(HANDLE handle, DWORD attributes)
{
    if (!(attributes & FILE_ATTRIBUTE_READONLY))
        return true;
    FILE_BASIC_INFO basic;
    if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
        return false;
    basic.FileAttributes &= ~DWORD(FILE_ATTRIBUTE_READONLY);
    if (basic.FileAttributes == 0)
        basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) != 0;
}

bool deleteByHandle(HANDLE handle, DWORD attributes)
{
    if (!clearReadOnly(handle, attributes))
        return false;
    FILE_DISPOSITION_INFO disposition;
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

TreeBackEnd::Status adoptFolder(HANDLE handle, const TreeBackEnd::Identity *root, TreeBackEnd::Folder *folder)
{
    TreeBackEnd::Identity identity;
    DWORD attributes = 0;
    if (!identify(handle, &identity, &attributes)) {
        CloseHandle(handle);
        return TreeBackEnd::Status::Failed;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        const bool mounted = isMountedVolume(handle);
        CloseHandle(handle);
        return mounted ? TreeBackEnd::Status::MountPoint : TreeBackEnd::Status::NotAFolder;
    }
    if (root && identity.device != root->device) {
        CloseHandle(handle);
        return TreeBackEnd::Status::MountPoint;
    }
    folder->handle = reinterpret_cast<std::uintptr_t>(handle);
    folder->identity = identity;
    return TreeBackEnd::Status::Done;
}

NativeString finalPathOf(HANDLE handle)
{
    NativeString result;
    const DWORD length = GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0)
        return result;
    result.resize(length);
    const DWORD written = GetFinalPathNameByHandleW(handle, &result[0], length, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    result.resize(written < length ? written : 0);
    return result;
}

// "C:\..." or "\\server\share\..." for the long forms the system gives.
NativeString dosForm(const NativeString &path)
{
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        return L"\\\\" + path.substr(8);
    if (path.compare(0, 4, L"\\\\?\\") == 0)
        return path.substr(4);
    return path;
}

bool sameName(const NativeString &a, const NativeString &b)
{
    return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) == CSTR_EQUAL;
}

// Whether the handle may be the entry name of parent itself. wine opens the target of a Unix link to a file in the
// link's place, with nothing in the listing or the attributes to tell, and deleting through that handle deletes
// the target. Where wine gives no name (very long paths), the opening without following links is trusted, as it
// is on Windows.
bool isEntryOf(HANDLE handle, HANDLE parent, const NativeString &name)
{
    const NativeString self = finalPathOf(handle);
    const NativeString folder = finalPathOf(parent);
    if (self.empty() || folder.empty())
        return true;
    const NativeString expected = folder.back() == L'\\' ? folder + name : folder + L'\\' + name;
    return sameName(self, expected);
}

HANDLE openByPath(const NativeString &path, DWORD access)
{
    return CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// The long form of an absolute path: no MAX_PATH limit and no reinterpretation of the path.
NativeString longForm(const NativeString &path)
{
    NativeString full = path;
    for (wchar_t &c : full) {
        if (c == L'/')
            c = L'\\';
    }
    while (full.size() > 3 && full.back() == L'\\')
        full.pop_back();
    if (full.compare(0, 4, L"\\\\?\\") != 0)
        full = (full.compare(0, 2, L"\\\\") == 0 ? L"\\\\?\\UNC" + full.substr(1) : L"\\\\?\\" + full);
    return full;
}

// The entry's handle shows no reparse point, in its attributes or its tag.
bool isPlainEntry(HANDLE handle, DWORD *attributes)
{
    TreeBackEnd::Identity identity;
    FILE_ATTRIBUTE_TAG_INFO tag;
    return identify(handle, &identity, attributes) && !(*attributes & FILE_ATTRIBUTE_REPARSE_POINT)
           && GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)
           && !(tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The handle's path when it is the plain entry path itself; empty otherwise.
NativeString ownPathOf(HANDLE handle, const NativeString &path)
{
    DWORD attributes = 0;
    if (!isPlainEntry(handle, &attributes))
        return NativeString();
    const NativeString self = dosForm(finalPathOf(handle));
    return !self.empty() && sameName(self, dosForm(longForm(path))) ? self : NativeString();
}

} // namespace

TreeBackEnd::Status WindowsTreeBackEnd::openTop(const NativeString &path, Folder *, Folder *top, NativeString *name)
{
    if (path.size() < 3)
        return Status::Failed;
    const NativeString full = longForm(path);
    *name = full.substr(full.find_last_of(L'\\') + 1);
    const HANDLE handle = openByPath(full, kFolderAccess);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Status::Gone : Status::Failed;
    }
    // The folder that was checked by path is walked by this handle: only while the system's own path for the
    // handle is still that path (no junction or link put on the way since). A reparse point at the path itself is
    // left to adoptFolder, which has it removed as an entry.
    DWORD attributes = 0;
    if (isPlainEntry(handle, &attributes) && ownPathOf(handle, full).empty()) {
        CloseHandle(handle);
        return Status::Failed;
    }
    return adoptFolder(handle, nullptr, top);
}

TreeBackEnd::Status WindowsTreeBackEnd::list(const Folder &folder, Position at, std::size_t,
                                             std::vector<Entry> *entries, Position *next)
{
    *next = Start + 1;
    if (at != Start)
        return Status::Done;
    alignas(8) unsigned char buffer[64 * 1024];
    FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
    for (;;) {
        if (!GetFileInformationByHandleEx(handleOf(folder), kind, buffer, sizeof buffer))
            return GetLastError() == ERROR_NO_MORE_FILES ? Status::Done : Status::Failed;
        kind = FileIdBothDirectoryInfo;
        std::size_t offset = 0;
        for (;;) {
            const auto *info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO *>(buffer + offset);
            const NativeString name(info->FileName, info->FileNameLength / sizeof(WCHAR));
            if (name != L"." && name != L"..") {
                Kind kind = Kind::Other;
                if (info->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                    kind = Kind::Link;
                else if (info->FileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    kind = Kind::Folder;
                entries->push_back(Entry{name, kind, static_cast<std::uint64_t>(info->FileId.QuadPart)});
            }
            if (info->NextEntryOffset == 0)
                break;
            offset += info->NextEntryOffset;
        }
    }
}

TreeBackEnd::Status WindowsTreeBackEnd::openChild(const Folder &parent, const NativeString &name, const Identity &root,
                                                  Folder *child)
{
    HANDLE handle = nullptr;
    const NTSTATUS status = openRelative(handleOf(parent), name, kFolderAccess, FILE_DIRECTORY_FILE, &handle);
    if (!NT_SUCCESS(status))
        return openFailure(status);
    return adoptFolder(handle, &root, child);
}

TreeBackEnd::Status WindowsTreeBackEnd::removeEntry(const Folder &parent, const Entry &entry)
{
    const NativeString &name = entry.name;
    HANDLE handle = nullptr;
    const NTSTATUS status = openRelative(handleOf(parent), name, kEntryAccess, 0, &handle);
    if (!NT_SUCCESS(status))
        return openFailure(status);
    Identity identity;
    DWORD attributes = 0;
    Status result = Status::Failed;
    if (identify(handle, &identity, &attributes)) {
        FILE_ATTRIBUTE_TAG_INFO tag;
        const bool isLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
                            || (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)
                                && (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT));
        if ((entry.kind == Kind::Link && !isLink) || (entry.file != 0 && entry.file != identity.file)
            || !isEntryOf(handle, handleOf(parent), name))
            // Not what the listing showed: swapped since, or (wine, for a Unix link) the link's target opened in
            // its place. Deleting through this handle could delete someone else's file.
            result = Status::Failed;
        else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !isLink)
            result = Status::IsAFolder;
        else if (isMountedVolume(handle))
            result = Status::MountPoint;
        else if (deleteByHandle(handle, attributes))
            result = Status::Done;
    }
    CloseHandle(handle);
    return result;
}

TreeBackEnd::Status WindowsTreeBackEnd::removeFolder(const Folder &, const NativeString &, const Folder &self)
{
    Identity identity;
    DWORD attributes = 0;
    if (!identify(handleOf(self), &identity, &attributes))
        return Status::Failed;
    // The folder goes when the walk closes its handle.
    return deleteByHandle(handleOf(self), attributes) ? Status::Done : Status::Failed;
}

TreeBackEnd::Status WindowsTreeBackEnd::reopenParent(const Folder &child, const Identity &expected, Folder *parent)
{
    const DWORD length = GetFinalPathNameByHandleW(handleOf(child), nullptr, 0, FILE_NAME_NORMALIZED);
    if (length == 0)
        return Status::Failed;
    NativeString path(length, L'\0');
    const DWORD written = GetFinalPathNameByHandleW(handleOf(child), &path[0], length, FILE_NAME_NORMALIZED);
    if (written == 0 || written >= length)
        return Status::Failed;
    path.resize(written);
    const std::size_t slash = path.find_last_of(L'\\');
    if (slash == NativeString::npos)
        return Status::Failed;
    path.resize(slash);
    const HANDLE handle = openByPath(path, kFolderAccess);
    if (handle == INVALID_HANDLE_VALUE)
        return Status::Failed;
    Folder reopened;
    if (adoptFolder(handle, nullptr, &reopened) != Status::Done)
        return Status::Failed;
    // Found by path, so only an identical folder will do: the tree may have been moved.
    if (!(reopened.identity == expected)) {
        close(&reopened);
        return Status::Failed;
    }
    *parent = reopened;
    return Status::Done;
}

void WindowsTreeBackEnd::close(Folder *folder)
{
    if (folder->isOpen())
        CloseHandle(handleOf(*folder));
    folder->handle = 0;
}

TreeBackEnd::Status WindowsTreeBackEnd::removeAtRestart(const NativeString &path)
{
    // Recorded in the registry under HKLM, so it needs administrator rights.
    return MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) ? Status::Done : Status::Failed;
}

NativeString WindowsTreeBackEnd::finalPath(const NativeString &path)
{
    // No FILE_FLAG_OPEN_REPARSE_POINT: the system follows every link on the way, as a removal by path would.
    const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return NativeString();
    const NativeString result = dosForm(finalPathOf(handle));
    CloseHandle(handle);
    return result;
}

TreeBackEnd::Status WindowsTreeBackEnd::removeLink(const NativeString &path)
{
    const HANDLE handle = openByPath(path, kEntryAccess);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Status::Gone : Status::Failed;
    }
    Identity identity;
    DWORD attributes = 0;
    Status result = Status::Failed;
    // The link's own path: its folder resolved as the system opens it, then its name.
    const std::size_t slash = path.find_last_of(L'\\');
    const NativeString self = dosForm(finalPathOf(handle));
    const NativeString folder = slash == NativeString::npos ? NativeString() : finalPath(path.substr(0, slash));
    const bool isItself =
        !self.empty() && !folder.empty()
        && sameName(self, (folder.back() == L'\\' ? folder : folder + L'\\') + path.substr(slash + 1));
    if (identify(handle, &identity, &attributes) && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && isItself
        && !isMountedVolume(handle) && deleteByHandle(handle, attributes))
        result = Status::Done;
    CloseHandle(handle);
    return result;
}

NativeString WindowsTreeBackEnd::ownPath(const NativeString &path)
{
    if (path.size() < 3)
        return NativeString();
    const HANDLE handle = openByPath(longForm(path), FILE_READ_ATTRIBUTES);
    if (handle == INVALID_HANDLE_VALUE)
        return NativeString();
    const NativeString result = ownPathOf(handle, path);
    CloseHandle(handle);
    return result;
}

TreeBackEnd::Status WindowsTreeBackEnd::listNames(const NativeString &path, std::vector<NativeString> *names)
{
    if (path.size() < 3)
        return Status::Failed;
    const HANDLE handle = openByPath(longForm(path), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE);
    if (handle == INVALID_HANDLE_VALUE)
        return Status::Failed;
    Folder folder;
    if (adoptFolder(handle, nullptr, &folder) != Status::Done)
        return Status::Failed;
    WindowsTreeBackEnd backEnd;
    std::vector<Entry> entries;
    // This back end lists a whole folder as one batch.
    Position next = Start;
    const Status listed = backEnd.list(folder, Start, 0, &entries, &next);
    backEnd.close(&folder);
    for (Entry &entry : entries)
        names->push_back(std::move(entry.name));
    return listed;
}

bool WindowsTreeBackEnd::onSameVolume(const NativeString &a, const NativeString &b)
{
    std::uint64_t volumes[2] = {};
    const NativeString *paths[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        const HANDLE handle = CreateFileW(longForm(*paths[i]).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return false;
        Identity identity;
        DWORD attributes = 0;
        const bool known = identify(handle, &identity, &attributes);
        CloseHandle(handle);
        if (!known)
            return false;
        volumes[i] = identity.device;
    }
    return volumes[0] == volumes[1];
}

TreeBackEnd::Status WindowsTreeBackEnd::makeFolder(const NativeString &parent, const NativeString &prefix,
                                                   Folder *folder, NativeString *path)
{
    const NativeString base = dosForm(longForm(parent));
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const NativeString name = prefix + std::to_wstring(GetCurrentProcessId()) + L'-' + std::to_wstring(attempt);
        // Made and opened in one call: nothing can be put in its place in between.
        NativeString ntPath = L"\\??\\" + base + (base.back() == L'\\' ? L"" : L"\\") + name;
        UNICODE_STRING objectName;
        objectName.Buffer = &ntPath[0];
        objectName.Length = static_cast<USHORT>(ntPath.size() * sizeof(wchar_t));
        objectName.MaximumLength = objectName.Length;
        OBJECT_ATTRIBUTES attributes;
        InitializeObjectAttributes(&attributes, &objectName, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
        IO_STATUS_BLOCK io;
        HANDLE handle = nullptr;
        const NTSTATUS status = NtCreateFile(
            &handle,
            FILE_LIST_DIRECTORY | FILE_ADD_FILE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | DELETE | SYNCHRONIZE,
            &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, kShareAll, FILE_CREATE,
            FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
        if (status == kNameCollision)
            continue;
        if (!NT_SUCCESS(status))
            return Status::Failed;
        if (adoptFolder(handle, nullptr, folder) != Status::Done)
            return Status::Failed;
        *path = dosForm(finalPathOf(handleOf(*folder)));
        if (path->empty()) {
            CloseHandle(handleOf(*folder));
            folder->handle = 0;
            return Status::Failed;
        }
        return Status::Done;
    }
    return Status::Failed;
}

TreeBackEnd::Status WindowsTreeBackEnd::moveInto(const NativeString &path, const Folder &folder,
                                                 const NativeString &name, NativeString *movedTo)
{
    movedTo->clear();
    if (path.size() < 3 || name.empty() || !folder.isOpen())
        return Status::Failed;
    const HANDLE handle = openByPath(longForm(path), DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Status::Gone : Status::Failed;
    }
    DWORD attributes = 0;
    Status result = Status::Failed;
    // Only the file itself: wine opens a Unix link's target in the link's place, and a folder is not moved.
    if (!ownPathOf(handle, path).empty() && isPlainEntry(handle, &attributes)
        && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        for (unsigned attempt = 0; attempt < 100 && result == Status::Failed; ++attempt) {
            const NativeString target = attempt == 0 ? name : std::to_wstring(attempt + 1) + L'-' + name;
            // Named relative to the folder's handle: the file lands in that very folder.
            std::vector<unsigned char> buffer(offsetof(FILE_RENAME_INFORMATION, FileName)
                                              + (target.size() + 1) * sizeof(wchar_t));
            auto *info = reinterpret_cast<FILE_RENAME_INFORMATION *>(buffer.data());
            info->ReplaceIfExists = FALSE;
            info->RootDirectory = handleOf(folder);
            info->FileNameLength = static_cast<ULONG>(target.size() * sizeof(wchar_t));
            std::memcpy(info->FileName, target.c_str(), info->FileNameLength);
            IO_STATUS_BLOCK io;
            const NTSTATUS status =
                NtSetInformationFile(handle, &io, info, static_cast<ULONG>(buffer.size()), FileRenameInformation);
            if (NT_SUCCESS(status)) {
                result = Status::Done;
                *movedTo = dosForm(finalPathOf(handle));
                const NativeString into = dosForm(finalPathOf(handleOf(folder)));
                if (movedTo->empty() && !into.empty())
                    *movedTo = into + (into.back() == L'\\' ? L"" : L"\\") + target;
            } else if (status != kNameCollision) {
                break;
            }
        }
    }
    CloseHandle(handle);
    return result;
}

std::unique_ptr<TreeBackEnd> TreeBackEnd::forThisSystem()
{
    return std::make_unique<WindowsTreeBackEnd>();
}

} // namespace appinstaller

#endif
