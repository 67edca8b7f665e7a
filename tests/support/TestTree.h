#pragma once
// Lays out trees of files for removal tests and benchmarks: flat, installation-shaped and very deep, the same for
// every call with the same shape.

#include <QString>
#include <QtGlobal>

class TestTree final
{
public:
    TestTree() = delete;

    // Creates root (which must not exist yet) holding `folders` folders in two levels and `files` files spread
    // over them. Returns the number of bytes written, or -1 when something could not be created.
    static qint64 create(const QString &root, int files, int folders);
    // Creates root shaped like an installed toolkit with its documentation: `folders` folders up to eight levels
    // deep, each holding 0 to 8 files of mixed sizes (mostly a few KiB, a few up to 512 KiB). Returns the bytes
    // written and sets *files, or -1.
    static qint64 createInstallationShaped(const QString &root, int folders, int *files);
    // Creates root (which must not exist yet) with a chain of `depth` nested folders "d", a one-byte file "f" in
    // each; built relative to open folders, so no path limit applies. Returns false when something could not be
    // created.
    static bool createDeep(const QString &root, int depth);
};
