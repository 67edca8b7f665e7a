#pragma once
// Runs a program to its end and measures its wall time and peak resident memory, as the shell's time would.

#include <QStringList>

class ChildRun final
{
public:
    struct Result
    {
        bool started = false;
        bool timedOut = false;
        // The exit code, or -1 when the program did not exit by itself.
        int exitCode = -1;
        double seconds = 0;
        long peakRssKb = 0;
    };

    ChildRun() = delete;

    // Runs arguments[0] (looked up in PATH) with the given environment ("NAME=value" entries; empty: this
    // process's), its output thrown away. A program still running after timeoutSeconds is killed.
    static Result run(const QStringList &arguments, const QStringList &environment = {}, double timeoutSeconds = 60);

    // This process's environment with the given entries put in.
    static QStringList environmentWith(const QStringList &entries);
};
