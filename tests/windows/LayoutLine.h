// One line describing the Windows structures and constants the process walk relies on, printed alike by the
// Windows build (real headers) and the emulation (our declarations) so that the runner can compare them.
#pragma once

#include <win32/Win32Api.h>

#include <cstddef>
#include <cstdio>

inline void printLayoutLine()
{
    std::printf(
        "layout: PROCESSENTRY32W %u th32ProcessID %u szExeFile %u MAX_PATH %d TH32CS_SNAPPROCESS %lu "
        "AMD64 %u IA64 %u ARM64 %u INTEL %u ARM %u\n",
        static_cast<unsigned>(sizeof(PROCESSENTRY32W)), static_cast<unsigned>(offsetof(PROCESSENTRY32W, th32ProcessID)),
        static_cast<unsigned>(offsetof(PROCESSENTRY32W, szExeFile)), MAX_PATH,
        static_cast<unsigned long>(TH32CS_SNAPPROCESS), PROCESSOR_ARCHITECTURE_AMD64, PROCESSOR_ARCHITECTURE_IA64,
        PROCESSOR_ARCHITECTURE_ARM64, PROCESSOR_ARCHITECTURE_INTEL, PROCESSOR_ARCHITECTURE_ARM);
}
