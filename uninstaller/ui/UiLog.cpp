/*
 * Defines the windows' log category; debug messages are off by default.
 */
#include "UiLog.h"

Q_LOGGING_CATEGORY(lcUninstallerUi, "uninstaller.ui", QtInfoMsg)
