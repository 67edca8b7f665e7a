// The logging category of the Orvix library: its silent failures are visible to a developer here.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcOrvix)
