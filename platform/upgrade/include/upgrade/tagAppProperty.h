// The record of the running application that every update check is made for.
#pragma once

#include <cstdint>
#include <string>

namespace upgrade {

struct tagAppProperty
{
    // The application's language as its application hull numbers it: 0 English, 1 Chinese.
    std::int32_t language = 0;
    // The release line of the application; passed on to the update server unchanged.
    std::int32_t versionType = 0;
    // The application's name as the update server knows it (UTF-8); the manifest's "app" must match it.
    std::string appName;
    // The running application's own version number, dotted, without any "V" (UTF-8).
    std::string version;
};

} // namespace upgrade
