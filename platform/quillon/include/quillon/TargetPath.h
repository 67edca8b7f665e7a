// Where the running program lives: its folder and the files beside it.
#pragma once

#include <QString>

namespace quillui {

// The program's folder with '/' separators, always ending with '/'.
QString GetTargetPath();

// The full path of a file in the program's folder; fileName is appended as given.
QString GetTargetPathFile(const QString &fileName);

// Makes GetTargetPath() answer another folder in this process (for embedding and for tests);
// an empty folder returns to the program's own. Nothing outside the process can change it.
void SetTargetPath(const QString &folder);

} // namespace quillui
