#include "QuillonLog.h"

// Debug lines, the callers' own ShareTools::debugMessage among them, are quiet unless QT_LOGGING_RULES asks.
Q_LOGGING_CATEGORY(lcQuillon, "quillon", QtWarningMsg)
