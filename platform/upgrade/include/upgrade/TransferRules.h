// The limits under which the network module runs a package transfer.
#pragma once

#include <QtGlobal>

namespace upgrade {

// What ends a package transfer early. Any value of 0 is no such rule.
struct TransferRules
{
    qint64 maxBytes = 0; // the body stops at the first byte past this
    int stallTimeoutMs = 0; // no byte for this long
    int deadlineMs = 0; // the whole transfer
    qint64 minimumBytesPerSecond = 0; // on average over any rateWindowMs
    int rateWindowMs = 0;
};

} // namespace upgrade
