#pragma once
// Where the build put what a test runs: the build's bin/, a runnable installation of both programs.

#include <QString>

class TestPaths final
{
public:
    TestPaths() = delete;

    // The build's bin/ (CORVANE_BIN_DIR, which CTest sets); aborts the test when it is not set.
    static QString binFolder();
    // A file or folder inside bin/.
    static QString binFile(const QString &relative);
};
