// Prints the version resource of a program as Windows reads it: the fixed file version and the StringFileInfo
// values "FileVersion" and "ProductVersion", one "name=value" line each. Exit code 1 when it has none.
// Usage: version_probe.exe <program.exe>
#include <windows.h>

#include <cstdio>
#include <vector>

namespace {
void printString(const std::vector<char> &block, const wchar_t *name)
{
    // The block the programs of this tree write: US English, UTF-16.
    wchar_t query[64];
    swprintf(query, 64, L"\\StringFileInfo\\040904B0\\%ls", name);
    void *value = nullptr;
    UINT length = 0;
    if (VerQueryValueW(block.data(), query, &value, &length) && length > 0)
        std::printf("%ls=%ls\n", name, static_cast<const wchar_t *>(value));
}
} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: version_probe.exe <program.exe>\n");
        return 2;
    }
    const DWORD size = GetFileVersionInfoSizeW(argv[1], nullptr);
    if (size == 0)
        return 1;
    std::vector<char> block(size);
    if (!GetFileVersionInfoW(argv[1], 0, size, block.data()))
        return 1;
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    if (VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length) && fixed) {
        std::printf("Fixed=%u.%u.%u.%u\n", unsigned{HIWORD(fixed->dwFileVersionMS)},
                    unsigned{LOWORD(fixed->dwFileVersionMS)}, unsigned{HIWORD(fixed->dwFileVersionLS)},
                    unsigned{LOWORD(fixed->dwFileVersionLS)});
    }
    printString(block, L"FileVersion");
    printString(block, L"ProductVersion");
    return 0;
}
