#pragma once
// The engine's log category: the silent refusals and failures of the removal, for developers.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUninstallerEngine)
