// Arbitrary bytes as the update server's manifest: refused with a reason, or accepted only when complete.
#include "UpdateManifest.h"

#include <cstdlib>

namespace {
void expect(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray json(reinterpret_cast<const char *>(data), static_cast<int>(size));
    QString why;
    const std::optional<upgrade::UpdateManifest> manifest =
        upgrade::UpdateManifest::parse(json, QStringLiteral("lumaset"), &why);
    if (!manifest) {
        expect(!why.isEmpty());
        return 0;
    }
    expect(manifest->packageSha256.size() == 32);
    expect(manifest->packageSignature.size() == 64);
    expect(manifest->packageSize > 0);
    expect(manifest->packageUrl.isValid() && !manifest->packageUrl.host().isEmpty());
    const std::optional<upgrade::VersionNumber> version = upgrade::VersionNumber::parse(manifest->versionText);
    expect(version && version->compare(manifest->version) == 0);
    return 0;
}
