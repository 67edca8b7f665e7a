#pragma once
// What the user is shown for each refusal at start-up: one table of texts and of the tip dialogs' standard texts.

#include "StartUpCheck.h"

#include <QList>
#include <QString>

namespace appinstaller {

class StartUpNotice final
{
public:
    StartUpNotice() = delete;

    // The translated warning for a refusal; a null string where nothing is shown (declined, no refusal).
    static QString text(StartUpCheck::Refusal refusal);
    // The standard texts the tip dialogs get before that warning: the full list for the running client, the short
    // one otherwise.
    static QList<QString> constStrings(StartUpCheck::Refusal refusal);
    // Shows the warning, modally and without a parent, when there is one.
    static void show(StartUpCheck::Refusal refusal);
};

} // namespace appinstaller
