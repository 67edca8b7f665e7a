/*
 * Fixes one path in a temporary folder at construction and rewrites that file for each input,
 * returning the path to read. Any failure aborts the process.
 */
#include "FuzzInputFile.h"

#include <cstdio>
#include <cstdlib>

FuzzInputFile::FuzzInputFile(const QString &fileName)
{
    if (!m_dir.isValid()) {
        std::fprintf(stderr, "fuzz: no temporary folder: %s\n", qPrintable(m_dir.errorString()));
        std::abort();
    }
    m_path = m_dir.filePath(fileName);
}

QString FuzzInputFile::write(const std::uint8_t *data, std::size_t size) const
{
    // stdio rather than QFile: this runs hundreds of thousands of times and must stay cheap.
    const QByteArray native = m_path.toLocal8Bit();
    // Mode "wb" empties the file first, so a shorter input leaves no bytes of the previous one.
    std::FILE *file = std::fopen(native.constData(), "wb");
    // An empty input skips fwrite; fclose is checked because buffered data may fail to reach the
    // disk only then.
    if (!file || (size && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", native.constData());
        std::abort();
    }
    return m_path;
}

QString FuzzInputFile::write(const QByteArray &content) const
{
    return write(reinterpret_cast<const std::uint8_t *>(content.constData()), static_cast<std::size_t>(content.size()));
}

QString FuzzInputFile::sibling(const QString &fileName) const
{
    return m_dir.filePath(fileName);
}
