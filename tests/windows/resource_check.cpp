// Reads back the Windows resources linked into this program, as Windows does when it starts it, and checks them.
// Usage: resource_check.exe <execution level> [version <product> <x.y.z.w>] [icon <name>]
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {
int failures = 0;

void check(bool condition, const std::string &what)
{
    std::printf("%s: %s\n", condition ? "ok" : "FAILED", what.c_str());
    if (!condition)
        ++failures;
}

std::string resourceText(LPCSTR name, LPCSTR type)
{
    // A null module means the running program itself, so the checks read the resources linked into
    // this very exe.
    HRSRC found = FindResourceA(nullptr, name, type);
    if (!found)
        return std::string();
    HGLOBAL loaded = LoadResource(nullptr, found);
    const char *data = loaded ? static_cast<const char *>(LockResource(loaded)) : nullptr;
    // Resource data carries no terminating zero, so its length comes from SizeofResource. The
    // locked pointer belongs to the loaded module: it is copied here and needs no freeing. A
    // resource that is not found gives an empty string.
    return data ? std::string(data, SizeofResource(nullptr, found)) : std::string();
}

std::string versionString(const std::string &block, const char *key)
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (!size)
        return std::string();
    std::string buffer(size, '\0');
    if (!GetFileVersionInfoA(path, 0, size, &buffer[0]))
        return std::string();
    char *value = nullptr;
    UINT length = 0;
    // The block is the language and code page in hex: "040904B0" is 0409, US English, followed by
    // 04B0, which is 1200, UTF-16.
    const std::string query = "\\StringFileInfo\\" + block + "\\" + key;
    if (!VerQueryValueA(&buffer[0], query.c_str(), reinterpret_cast<void **>(&value), &length) || !length)
        return std::string();
    // VerQueryValueA points into the buffer, which dies on return, so the text is copied out.
    // strlen stops at the terminator, which the reported length may count.
    return std::string(value, std::strlen(value));
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    // Type 24 is RT_MANIFEST, and ID 1 is the one Windows looks for when it starts an exe.
    const std::string manifest = resourceText(MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    check(!manifest.empty(), "the program carries a manifest");
    // Both quotes are part of the search, so the argument has to be the whole level and not just
    // the start of a longer one.
    check(manifest.find(std::string("level=\"") + argv[1] + "\"") != std::string::npos,
          std::string("the manifest asks for \"") + argv[1] + "\"");

    for (int i = 2; i < argc; ++i) {
        const std::string what = argv[i];
        // A keyword with too few values after it falls through to the usage exit: with "asInvoker
        // version P" argc is 4, and 2 + 2 < 4 is false, so the program returns 2.
        if (what == "version" && i + 2 < argc) {
            const std::string product = argv[++i], version = argv[++i];
            check(versionString("040904B0", "ProductName") == product, "ProductName is " + product);
            check(versionString("040904B0", "FileDescription") == product, "FileDescription is " + product);
            check(versionString("040904B0", "FileVersion") == version, "FileVersion is " + version);
        } else if (what == "icon" && i + 1 < argc) {
            const std::string name = argv[++i];
            // Type 14 is RT_GROUP_ICON, the directory of sizes. Finding it does not prove that an
            // image behind it is usable, so LoadIconA then loads one.
            check(FindResourceA(nullptr, name.c_str(), MAKEINTRESOURCEA(14)) != nullptr, "icon group " + name);
            check(LoadIconA(GetModuleHandleA(nullptr), name.c_str()) != nullptr, "icon " + name + " loads");
        } else {
            return 2;
        }
    }
    return failures ? 1 : 0;
}
