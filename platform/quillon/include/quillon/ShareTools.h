// Small helpers shared by every toolkit user: re-applying a style sheet and writing debug lines.
#pragma once

#include <QString>

class QWidget;

namespace ShareTools {

// Applies the style sheet to the widget again, e.g. after its object name changed. Null is ignored.
void reloadStyle(QWidget *widget);

// Writes one line, as it stands, to the debug output (Qt's default category at debug level: shown unless
// QT_LOGGING_RULES switches default.debug off).
void debugMessage(const QString &line);

} // namespace ShareTools
