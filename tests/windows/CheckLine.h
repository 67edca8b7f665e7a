#pragma once
// One printed line per check of the Windows programs run under wine, and the number of checks that failed.

#include <cstdio>

inline int &failedChecks()
{
    static int failed = 0;
    return failed;
}

inline void check(bool condition, const char *what)
{
    std::printf("%s: %s\n", condition ? "ok" : "FAILED", what);
    if (!condition)
        ++failedChecks();
}
