/*
 * Defines the category without a threshold, leaving debug messages on by default.
 */
#include "UiLogging.h"

Q_LOGGING_CATEGORY(lcUninstallerUi, "uninstaller.ui")
