#include "HostVersion.h"

// Each host program compiles this file itself with its release's number, so that a build of another release
// changes this one definition only.
#ifndef CORVANE_LABEL_VERSION
#error "CORVANE_LABEL_VERSION must be set by the build"
#endif

QString HostVersion::labelVersion()
{
    return QStringLiteral(CORVANE_LABEL_VERSION);
}
