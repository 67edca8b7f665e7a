/*
 * Defines the "upgrade" log category, which drops debug messages by default.
 */
#include "UpgradeLog.h"

namespace upgrade {
Q_LOGGING_CATEGORY(lcUpgrade, "upgrade", QtInfoMsg)
}
