// Logging categories of the toolkit.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcQuillon)
Q_DECLARE_LOGGING_CATEGORY(lcQuillonDebug)
