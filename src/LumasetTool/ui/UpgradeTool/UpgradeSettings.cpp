#include "UpgradeSettings.h"

#include <quillon/GenericDS.h>

namespace {
const QString kValue = QStringLiteral("Value");
}

QString UpgradeSettings::serverAddress(const quillui::GenericDS &root, int language)
{
    QString entry;
    if (language == 0)
        entry = QStringLiteral("ServerAddressEn");
    else if (language == 1)
        entry = QStringLiteral("ServerAddressZh");
    if (entry.isEmpty() || !root.hasChild(entry))
        return QString();
    return root.GetChildByName(entry).GetChildByName(kValue).GetValue();
}

bool UpgradeSettings::noPrompt(const quillui::GenericDS &root)
{
    const QString entry = QStringLiteral("Prompt");
    if (!root.hasChild(entry))
        return false;
    // toInt() gives 0 for an empty value or one that is not a number, which switches prompting off.
    return root.GetChildByName(entry).GetChildByName(kValue).GetValue().toInt(nullptr, 10) == 0;
}
