#pragma once
// Lays out a tree of small files of mixed sizes, the same for every call with the same shape.

#include <QString>
#include <QtGlobal>

class BenchTree final
{
public:
    BenchTree() = delete;

    // Creates root (which must not exist yet) holding `folders` folders in two levels and `files` files spread
    // over them. Returns the number of bytes written, or -1 when something could not be created.
    static qint64 create(const QString &root, int files, int folders);
};
