#pragma once
// Whether the client program runs: a process other than this one whose executable has the given file name.

#include <QString>

// Only the part after the last "/" is compared, whole and case-sensitively, in the system ANSI code page.
bool isProcessRunning(QString programName);
