// Reports a connection that came back invalid, as one debug line naming where it was made.
#pragma once

#include <quillon/ShareTools.h>

#include <QMetaObject>
#include <QString>

// The file is named the way the maker's build tree spells it, so the line reads the same on every system.
#define LUMASET_TOOL_SOURCE_FILE "..\\..\\..\\src\\LumasetTool\\ui\\LumasetTool\\LumasetTool"

// Use on the statement that connects, so __LINE__ is the connect's own line.
#define LUMASET_CHECK_CONNECT(connection, routine)                                                                     \
    do {                                                                                                               \
        if (!(connection))                                                                                             \
            ShareTools::debugMessage(QStringLiteral("connect failure! " LUMASET_TOOL_SOURCE_FILE ":")                  \
                                     + QString::number(__LINE__) + QStringLiteral(" in " routine));                    \
    } while (false)
