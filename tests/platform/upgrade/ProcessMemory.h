#pragma once
// This process's memory as Linux reports it, for the update tests and benchmarks that bound the layer's peak.

#include <QByteArray>

class ProcessMemory final
{
public:
    ProcessMemory() = delete;

    // A "Vm..." field of /proc/self/status (VmRSS, VmHWM) in KiB; -1 where there is no such file or field.
    static qint64 statusKb(const QByteArray &field);
    // Resets VmHWM to the current resident size (Linux 4.0 and later); false where that is not possible.
    static bool resetPeak();
};
