#pragma once
// The Tool Help walk behind isProcessRunning, free of Qt so that it builds on its own with any Windows compiler.

// True when a process other than the calling one has an executable named exactly ansiName
// (a file name in the system ANSI code page) and still runs a thread: one that has ended but whose object is still
// held (a zombie not reaped) is no running client. An empty name or one of MAX_PATH bytes or more never matches.
bool isOtherProcessRunning(const char *ansiName);
