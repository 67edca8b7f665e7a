/*
 * Defines the library's logging category, with debug messages off by default.
 */
#include "OrvixLog.h"

Q_LOGGING_CATEGORY(lcOrvix, "orvix", QtInfoMsg)
