// Arbitrary bytes as the update server's manifest: refused with a reason, or accepted only when complete.
#include "FuzzExpect.h"

#include <upgrade/UpdateManifest.h>

#include <cstddef>
#include <cstdint>

// Parses each input once and checks whichever outcome it gets: a refusal needs a reason, an
// acceptance needs every field tested below.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray json(reinterpret_cast<const char *>(data), static_cast<int>(size));
    QString why;
    const std::optional<upgrade::UpdateManifest> manifest =
        upgrade::UpdateManifest::parse(json, QStringLiteral("lumaset"), &why);
    if (!manifest) {
        fuzzExpect(!why.isEmpty());
        return 0;
    }
    // A SHA-256 digest is 32 raw bytes; its hex text would be 64 characters and fail here.
    fuzzExpect(manifest->packageSha256.size() == 32);
    fuzzExpect(manifest->packageSignature.size() == 64);
    fuzzExpect(manifest->packageSize > 0);
    fuzzExpect(manifest->packageUrl.isValid() && !manifest->packageUrl.host().isEmpty());
    // The text is parsed again and must equal the stored number, so the two cannot disagree.
    const std::optional<upgrade::VersionNumber> version = upgrade::VersionNumber::parse(manifest->versionText);
    fuzzExpect(version && version->compare(manifest->version) == 0);
    return 0;
}
