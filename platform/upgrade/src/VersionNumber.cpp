/*
 * Reads dotted version text into numbers and compares them part by part, so that 1.10 ranks above
 * 1.9, which plain text order would reverse.
 */
#include "upgrade/VersionNumber.h"

#include <QStringList>

namespace upgrade {

std::optional<VersionNumber> VersionNumber::parse(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() > MaxParts)
        return std::nullopt;
    VersionNumber number;
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        // Also refuses empty text, which splits into a single empty part, and stray dots as in
        // "1..2".
        if (part.isEmpty() || part.size() > MaxDigits)
            return std::nullopt;
        quint32 value = 0;
        for (const QChar c : part) {
            // QChar::isDigit would also accept other scripts' digits.
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
            // "407" builds up as 4, 40, 407; MaxDigits bounds how far this can grow.
            value = value * 10 + static_cast<quint32>(c.unicode() - '0');
        }
        number.m_parts[static_cast<size_t>(i)] = value;
    }
    return number;
}

// The first differing part decides, and later ones are not looked at.
int VersionNumber::compare(const VersionNumber &other) const
{
    for (size_t i = 0; i < m_parts.size(); ++i) {
        if (m_parts[i] != other.m_parts[i])
            return m_parts[i] < other.m_parts[i] ? -1 : 1;
    }
    return 0;
}

QString VersionNumber::toString() const
{
    QStringList parts;
    for (const quint32 part : m_parts)
        parts << QString::number(part);
    return parts.join(QLatin1Char('.'));
}

} // namespace upgrade
