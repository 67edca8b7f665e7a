#include "AboutLog.h"

Q_LOGGING_CATEGORY(lcAbout, "corvane.about")
// Resources come from another component and may be missing on purpose: quiet unless asked for.
Q_LOGGING_CATEGORY(lcAboutResources, "corvane.about.resources", QtWarningMsg)
