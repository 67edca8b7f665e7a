// Program-folder lookup and loading of the library's run-time resource file with its style sheet.
#pragma once

#include <QString>

namespace Orvix {

// The directory that holds the running program, always ending in "/", so that names can be appended directly.
QString GetTargetPath();

// The style sheet for a whole application inside a resource file.
inline constexpr const char *kApplicationStyleSheet = ":/Orvix/Qss/guiresource.qss";

// Registers the binary resource file at rccPath (once per path) and reads its application style sheet.
// With bAppend false the sheet replaces styleSheet, with true it is appended to it. On failure styleSheet is
// left as it was. Returns true when the file was registered and its style sheet read.
bool InitResource(const QString &rccPath, QString &styleSheet, bool bAppend);

} // namespace Orvix
