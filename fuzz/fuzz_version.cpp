// Arbitrary text as version numbers (the update layer's strict parse and comparison) and as the about popup's
// version text from which the host derives its own number.
#include "FuzzExpect.h"

#include "UpgradeVersion.h"
#include <upgrade/VersionNumber.h>

namespace {
int sign(int value)
{
    return (value > 0) - (value < 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<int>(size));

    const std::string derived = UpgradeVersion::fromVersionText(text);
    fuzzExpect(derived.find(' ') == std::string::npos);

    // The input may hold two numbers, one a line: comparison must be a consistent order.
    const int newline = text.indexOf(QLatin1Char('\n'));
    const QString first = newline < 0 ? text : text.left(newline);
    const std::optional<upgrade::VersionNumber> a = upgrade::VersionNumber::parse(first);
    if (a) {
        fuzzExpect(a->compare(*a) == 0);
        // Missing parts count as 0.
        if (first.count(QLatin1Char('.')) < upgrade::VersionNumber::MaxParts - 1) {
            const std::optional<upgrade::VersionNumber> padded =
                upgrade::VersionNumber::parse(first + QStringLiteral(".0"));
            fuzzExpect(padded && padded->compare(*a) == 0);
        }
    }
    if (newline >= 0) {
        const std::optional<upgrade::VersionNumber> b = upgrade::VersionNumber::parse(text.mid(newline + 1));
        if (a && b)
            fuzzExpect(sign(a->compare(*b)) == -sign(b->compare(*a)));
    }
    return 0;
}
