// A scratch file in a private temporary folder that a fuzz target fills with each input, for readers that take a path.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

class FuzzInputFile final
{
public:
    // The file is called fileName inside a new temporary folder; the process ends if the folder cannot be made.
    explicit FuzzInputFile(const QString &fileName);

    // Replaces the file's content; the process ends if it cannot be written, since every later run would be void.
    QString write(const std::uint8_t *data, std::size_t size) const;
    QString write(const QByteArray &content) const;
    QString path() const { return m_path; }
    // Another path in the same folder, for targets that also write.
    QString sibling(const QString &fileName) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};
