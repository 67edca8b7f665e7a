/*
 * Defines the engine's log category, with debug messages off by default.
 */
#include "EngineLog.h"

Q_LOGGING_CATEGORY(lcUninstallerEngine, "uninstaller.engine", QtInfoMsg)
