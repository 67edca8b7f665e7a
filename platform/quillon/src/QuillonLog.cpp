#include "QuillonLog.h"

Q_LOGGING_CATEGORY(lcQuillon, "quillon", QtWarningMsg)
Q_LOGGING_CATEGORY(lcQuillonDebug, "quillon.debug")
