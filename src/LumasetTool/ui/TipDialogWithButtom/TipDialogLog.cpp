#include "TipDialogLog.h"

// The icons may be missing on purpose (another component registers them): quiet unless asked for.
Q_LOGGING_CATEGORY(lcTipDialog, "corvane.tipdialog", QtWarningMsg)
