/*
 * Defines the lcRegistry logging category, which lets warnings and worse through by default.
 */
#include "Win32Log.h"

Q_LOGGING_CATEGORY(lcRegistry, "win32.registry", QtWarningMsg)
