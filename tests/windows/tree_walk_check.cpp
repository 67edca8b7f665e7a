// The removal walk's Windows back end, built as a Windows program and run under wine: a tree with a read-only
// file, a read-only folder, a link to a folder outside it and deep nesting, removed by handle, then a tree
// removed with few folders held open. Usage: tree_walk_check.exe <tree> <outside>; the runner lays the link
// (wine makes no symbolic links of its own) and the canaries in <outside>. Exit code 0 when every check passed.
#include "CheckLine.h"
#include "TreeWalker.h"

#include <windows.h>

#include <cstdio>
#include <string>

using appinstaller::NativeString;
using appinstaller::TreeBackEnd;
using appinstaller::TreeWalker;

namespace {
std::wstring longForm(const std::wstring &path)
{
    return L"\\\\?\\" + path;
}

bool exists(const std::wstring &path)
{
    return GetFileAttributesW(longForm(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool writeFile(const std::wstring &path, DWORD attributes = FILE_ATTRIBUTE_NORMAL)
{
    const HANDLE file =
        CreateFileW(longForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, "x", 1, &written, nullptr) && written == 1;
    CloseHandle(file);
    return ok;
}

void report(const TreeWalker::Result &result)
{
    for (const NativeString &left : result.left) {
        char name[MAX_PATH * 4] = {};
        WideCharToMultiByte(CP_UTF8, 0, left.c_str(), -1, name, sizeof name, nullptr, nullptr);
        std::printf("left: %.80s (%u characters)\n", name, static_cast<unsigned>(left.size()));
    }
}

std::wstring widen(const char *text)
{
    wchar_t buffer[MAX_PATH * 4] = {};
    MultiByteToWideChar(CP_UTF8, 0, text, -1, buffer, MAX_PATH * 4);
    // The runner passes Unix paths; wine maps them on drive Z:.
    std::wstring path(buffer);
    for (wchar_t &c : path) {
        if (c == L'/')
            c = L'\\';
    }
    return path.size() > 1 && path[1] == L':' ? path : L"Z:" + path;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::printf("usage: tree_walk_check <tree> <outside>\n");
        return 2;
    }
    const std::wstring tree = widen(argv[1]);
    const std::wstring outside = widen(argv[2]);
    check(exists(outside + L"\\canary.txt"), "the canary outside the tree is there");

    check(writeFile(tree + L"\\plain.txt"), "a plain file is written");
    check(writeFile(tree + L"\\read-only.txt", FILE_ATTRIBUTE_READONLY), "a read-only file is written");
    check((GetFileAttributesW(longForm(tree + L"\\read-only.txt").c_str()) & FILE_ATTRIBUTE_READONLY) != 0,
          "the file is read-only");
    check(CreateDirectoryW(longForm(tree + L"\\locked").c_str(), nullptr) && writeFile(tree + L"\\locked\\inside.txt")
              && SetFileAttributesW(longForm(tree + L"\\locked").c_str(), FILE_ATTRIBUTE_READONLY),
          "a read-only folder is made");
    // Deep nesting: deeper than MAX_PATH allows by far, and than the folders the walk holds open.
    std::wstring deep = tree;
    bool deepMade = true;
    const int depth = 600;
    for (int i = 0; i < depth && deepMade; ++i) {
        deep += L"\\d";
        deepMade = CreateDirectoryW(longForm(deep).c_str(), nullptr) && writeFile(deep + L"\\f.txt");
    }
    check(deepMade, "a tree 600 levels deep is made");
    std::printf("deepest path: %u characters\n", static_cast<unsigned>(deep.size()));
    const DWORD linkAttributes = GetFileAttributesW(longForm(tree + L"\\folder-link").c_str());
    std::printf("folder link attributes: 0x%lx\n", static_cast<unsigned long>(linkAttributes));
    check(linkAttributes != INVALID_FILE_ATTRIBUTES && (linkAttributes & FILE_ATTRIBUTE_REPARSE_POINT),
          "the link to the outside folder is a reparse point");

    const std::unique_ptr<TreeBackEnd> backEnd = TreeBackEnd::forThisSystem();
    const TreeWalker::Result result = TreeWalker(*backEnd).remove(tree);
    report(result);
    check(result.opened, "the tree is opened");
    check(exists(outside + L"\\canary.txt"), "the canary behind the link is still there");
    check(exists(outside + L"\\sub\\canary.txt"), "the canary below it is still there");
    // Wine opens the target of a Unix link even when asked for the link itself, so the back end refuses to
    // delete through such a handle: there the link stays, and the walk says so. Windows removes it.
    bool onlyLinksLeft = result.leftCount == result.left.size();
    for (const NativeString &left : result.left)
        onlyLinksLeft = onlyLinksLeft && (left == L"folder-link" || left.empty());
    check(result.complete || onlyLinksLeft, "everything but the links went, and the links went or were reported");
    check(!exists(tree + L"\\read-only.txt") && !exists(tree + L"\\locked") && !exists(tree + L"\\d"),
          "the read-only file, the read-only folder and the deep tree are gone");
    check(result.complete == !exists(tree), "the tree is gone exactly when the walk says so");

    // Few folders held open: going back up finds each folder again and checks that it is the same one.
    const std::wstring second = tree + L"-reopened";
    std::wstring nested = second;
    bool nestedMade = CreateDirectoryW(longForm(nested).c_str(), nullptr);
    for (int i = 0; i < 40 && nestedMade; ++i) {
        nested += L"\\n";
        nestedMade = CreateDirectoryW(longForm(nested).c_str(), nullptr) && writeFile(nested + L"\\f.txt");
    }
    check(nestedMade, "a tree 40 levels deep is made");
    TreeWalker::Options fewHandles;
    fewHandles.maxOpenFolders = 4;
    const TreeWalker::Result reopened = TreeWalker(*backEnd).remove(second, fewHandles);
    report(reopened);
    check(reopened.complete && !exists(second), "the tree is removed with four folders open at most");

    std::printf("%s\n", failedChecks() ? "tree_walk_check: FAILED" : "tree_walk_check: passed");
    return failedChecks() ? 1 : 0;
}
