// The logging category through which the update layer explains every failed check or download.
#pragma once

#include <QLoggingCategory>

namespace upgrade {
Q_DECLARE_LOGGING_CATEGORY(lcUpgrade)
}
