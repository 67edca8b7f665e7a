// A release number of one to four dot-separated decimal parts, compared part by part.
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace upgrade {

class VersionNumber final
{
public:
    static constexpr int MaxParts = 4;
    static constexpr int MaxDigits = 9;

    // Strict: ASCII digits only, no sign, no spaces, no suffix, one to nine digits a part.
    // Missing parts count as 0, so "3.1" equals "3.1.0.0".
    static std::optional<VersionNumber> parse(const QString &text);

    // Negative, zero or positive as this number is older than, equal to or newer than `other`.
    int compare(const VersionNumber &other) const;
    // All four parts without leading zeros: "3.01.2" gives "3.1.2.0".
    QString toString() const;

private:
    std::array<quint32, MaxParts> m_parts{};
};

} // namespace upgrade
