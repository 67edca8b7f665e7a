#include "QuillonLog.h"

Q_LOGGING_CATEGORY(lcQuillon, "quillon")
Q_LOGGING_CATEGORY(lcQuillonDebug, "quillon.debug")
