// Prints the layout of the emulation's Windows structures and constants in the form walk_check.cpp prints the real
// ones, so that the runner can compare the two.
#include "Win32Api.h"

#include <cstddef>
#include <cstdio>

int main()
{
    std::printf("layout: PROCESSENTRY32W %u th32ProcessID %u szExeFile %u MAX_PATH %d TH32CS_SNAPPROCESS %lu "
                "AMD64 %u IA64 %u ARM64 %u INTEL %u ARM %u\n",
                static_cast<unsigned>(sizeof(PROCESSENTRY32W)),
                static_cast<unsigned>(offsetof(PROCESSENTRY32W, th32ProcessID)),
                static_cast<unsigned>(offsetof(PROCESSENTRY32W, szExeFile)), MAX_PATH,
                static_cast<unsigned long>(TH32CS_SNAPPROCESS), PROCESSOR_ARCHITECTURE_AMD64,
                PROCESSOR_ARCHITECTURE_IA64, PROCESSOR_ARCHITECTURE_ARM64, PROCESSOR_ARCHITECTURE_INTEL,
                PROCESSOR_ARCHITECTURE_ARM);
    return 0;
}
