#pragma once
// The log category of the uninstaller's windows: failed connections and other silent paths, for developers.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUninstallerUi)

// Logs a connection made by signal and slot name that did not take; the window carries on without it.
#define UNINSTALLER_CHECK_CONNECT(ok)                                                                                  \
    do {                                                                                                               \
        if (!(ok))                                                                                                     \
            qCWarning(lcUninstallerUi) << "connect failure!" << __FILE__ << ":" << __LINE__ << "in" << Q_FUNC_INFO;    \
    } while (false)
