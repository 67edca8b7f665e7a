#include "TestTree.h"

#include <QByteArray>
#include <QFile>
#include <QPair>
#include <QStringList>

#include <algorithm>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Folders per first-level folder: the tree is two levels deep, as an installation usually is.
constexpr int kFoldersPerGroup = 50;
constexpr int kLargestFile = 32 * 1024;

// A fixed mix: most files are tiny (settings, translations), some are small, a few are larger resources.
int fileSize(std::uint32_t index)
{
    std::uint32_t h = index * 2654435761u;
    h ^= h >> 15;
    const std::uint32_t bucket = h % 1000;
    if (bucket < 900)
        return static_cast<int>((h >> 10) % 32);
    if (bucket < 998)
        return 32 + static_cast<int>((h >> 10) % 224);
    return 4096 + static_cast<int>((h >> 10) % (kLargestFile - 4096));
}

bool makeFolder(const QByteArray &path)
{
    return ::mkdir(path.constData(), 0755) == 0;
}

std::uint32_t mix(std::uint32_t index)
{
    std::uint32_t h = index * 2654435761u + 0x9E3779B9u;
    h ^= h >> 13;
    h *= 0x85EBCA6Bu;
    return h ^ (h >> 16);
}

// Documentation pages, images and libraries: 45 % under 1 KiB, 44 % 1-16 KiB, 10 % 16-64 KiB, 1 % up to 512 KiB.
int installedFileSize(std::uint32_t index)
{
    const std::uint32_t h = mix(index);
    const std::uint32_t bucket = h % 100;
    const std::uint32_t spread = h >> 8;
    if (bucket < 45)
        return static_cast<int>(spread % 1024);
    if (bucket < 89)
        return 1024 + static_cast<int>(spread % (15 * 1024));
    if (bucket < 99)
        return 16 * 1024 + static_cast<int>(spread % (48 * 1024));
    return 64 * 1024 + static_cast<int>(spread % (448 * 1024));
}

bool writeFile(const QByteArray &path, const QByteArray &content, int size)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = size == 0 || ::write(fd, content.constData(), static_cast<size_t>(size)) == size;
    ::close(fd);
    return written;
}

} // namespace

qint64 TestTree::create(const QString &root, int files, int folders)
{
    if (files < 0 || folders < 1)
        return -1;
    const QByteArray rootPath = QFile::encodeName(root);
    if (!makeFolder(rootPath))
        return -1;

    // Every folder, first level first; files go round-robin over all of them.
    QList<QByteArray> folderPaths;
    const int groups = std::max(1, folders / kFoldersPerGroup);
    for (int g = 0; g < groups && folderPaths.size() < folders; ++g)
        folderPaths.append(rootPath + "/group" + QByteArray::number(g));
    for (int i = 0; folderPaths.size() < folders; ++i)
        folderPaths.append(folderPaths.at(i % groups) + "/folder" + QByteArray::number(i));
    for (const QByteArray &folder : qAsConst(folderPaths)) {
        if (!makeFolder(folder))
            return -1;
    }

    const QByteArray content(kLargestFile, 'x');
    qint64 total = 0;
    for (int i = 0; i < files; ++i) {
        const QByteArray path =
            folderPaths.at(i % folderPaths.size()) + "/file" + QByteArray::number(i) + (i % 3 ? ".dat" : ".qm");
        const int size = fileSize(static_cast<std::uint32_t>(i));
        if (!writeFile(path, content, size))
            return -1;
        total += size;
    }
    return total;
}

qint64 TestTree::createInstallationShaped(const QString &root, int folders, int *files)
{
    constexpr int kMaxDepth = 8;
    const QByteArray rootPath = QFile::encodeName(root);
    if (folders < 1 || !makeFolder(rootPath))
        return -1;
    // Breadth first: each folder gets one to five subfolders until the count is reached.
    QList<QPair<QByteArray, int>> queue{{rootPath, 0}};
    int made = 1;
    for (int i = 0; i < queue.size() && made < folders; ++i) {
        const int children = 1 + static_cast<int>(mix(static_cast<std::uint32_t>(i)) % 5);
        for (int c = 0; c < children && made < folders && queue.at(i).second < kMaxDepth; ++c, ++made) {
            const QByteArray child = queue.at(i).first + "/module" + QByteArray::number(made);
            if (!makeFolder(child))
                return -1;
            queue.append({child, queue.at(i).second + 1});
        }
    }
    const QByteArray content(512 * 1024, 'x');
    qint64 total = 0;
    int index = 0;
    for (int f = 0; f < queue.size(); ++f) {
        const int count = static_cast<int>(mix(static_cast<std::uint32_t>(f) + 7777u) % 9);
        for (int k = 0; k < count; ++k, ++index) {
            const int size = installedFileSize(static_cast<std::uint32_t>(index));
            const QByteArray path =
                queue.at(f).first + "/page" + QByteArray::number(index) + (k % 4 ? ".html" : ".png");
            if (!writeFile(path, content, size))
                return -1;
            total += size;
        }
    }
    *files = index;
    return total;
}

bool TestTree::createDeep(const QString &root, int depth)
{
    const QByteArray rootPath = QFile::encodeName(root);
    if (!makeFolder(rootPath))
        return false;
    int fd = ::open(rootPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; fd >= 0 && i < depth; ++i) {
        const int file = ::openat(fd, "f", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        const bool ok = file >= 0 && ::write(file, "x", 1) == 1 && ::mkdirat(fd, "d", 0755) == 0;
        if (file >= 0)
            ::close(file);
        const int child = ok ? ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        ::close(fd);
        fd = child;
    }
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}
