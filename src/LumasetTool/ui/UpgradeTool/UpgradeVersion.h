// Derives the program's own version number from the about popup's version text.
#pragma once

#include <QString>

#include <string>

class UpgradeVersion final
{
public:
    // "v3.1.2.50buildDZP20211123006" gives "3.1.2.50" (UTF-8): spaces go, the text from the first "v" followed
    // by a decimal digit of any script (or "(", "+", ")") up to the first "build" in any case, without that
    // first character.
    static std::string fromVersionText(const QString &versionText);
};
