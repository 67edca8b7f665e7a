#include "AboutLog.h"

// Debug lines (the manual's path and address, a missing resource) are quiet unless QT_LOGGING_RULES asks.
Q_LOGGING_CATEGORY(lcAbout, "corvane.about", QtInfoMsg)
