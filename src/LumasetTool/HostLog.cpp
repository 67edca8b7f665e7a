/*
 * Defines the lcPlugin category; its debug messages stay off unless logging rules enable them.
 */
#include "HostLog.h"

Q_LOGGING_CATEGORY(lcPlugin, "corvane.plugin", QtWarningMsg)
