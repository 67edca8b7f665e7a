// Reads the entries of Upgrade.xml that the upgrade checker uses.
#pragma once

#include <QString>

namespace quillui {
class GenericDS;
}

class UpgradeSettings final
{
public:
    // The server address for the language (0 English, 1 Chinese); empty for another language or a missing entry.
    static QString serverAddress(const quillui::GenericDS &root, int language);
    // True exactly when Prompt/Value reads as the integer 0; text that is not a number reads as 0.
    // Without a Prompt entry prompting stays on.
    static bool noPrompt(const quillui::GenericDS &root);
};
