/*
 * Defines lcHull with debug and info output off by default.
 */
#include "ThesselLog.h"

Q_LOGGING_CATEGORY(lcHull, "thessel.hull", QtWarningMsg)
