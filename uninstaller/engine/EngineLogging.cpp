/*
 * Defines the engine's log category without naming a minimum level.
 */
#include "EngineLogging.h"

Q_LOGGING_CATEGORY(lcUninstallerEngine, "uninstaller.engine")
