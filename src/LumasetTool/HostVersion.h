#pragma once
// The host's version as the build sets it (CORVANE_LABEL_VERSION in the top-level CMakeLists.txt).

#include <QString>

class HostVersion final
{
public:
    HostVersion() = delete;

    // The dotted number the about popup shows and the update check compares with the server's offer.
    static QString labelVersion();
};
