#include "BenchTree.h"

#include <QByteArray>
#include <QFile>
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

} // namespace

qint64 BenchTree::create(const QString &root, int files, int folders)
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
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return -1;
        const int size = fileSize(static_cast<std::uint32_t>(i));
        const bool written = size == 0 || ::write(fd, content.constData(), static_cast<size_t>(size)) == size;
        ::close(fd);
        if (!written)
            return -1;
        total += size;
    }
    return total;
}
