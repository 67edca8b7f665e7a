#pragma once
// The head of a junction's (mount point's) reparse data, as FSCTL_GET_REPARSE_POINT returns it and
// FSCTL_SET_REPARSE_POINT takes it: the target in the system's form, then as shown, each followed by a zero.
// The SDK declares it only for drivers.

#include <windows.h>

namespace appinstaller {

struct MountPointData
{
    DWORD tag;
    WORD dataLength;
    WORD reserved;
    WORD substituteOffset;
    WORD substituteLength;
    WORD printOffset;
    WORD printLength;
    WCHAR path[1];
};

} // namespace appinstaller
