/*
 * Turns the PLATFORM setting into an enum value by comparing it with the name PlatformSettingName
 * gives for each entry of kAll, so one switch defines the spelling in both directions. A name that
 * matches none falls back to Linux.
 */
#include "engine/Platform.h"

#include <string>

#include "engine/Log.h"
#include "engine/Settings.h"

namespace engine {

namespace {

// A new platform must be added here as well as to the switch, or CurrentPlatform cannot find it.
constexpr RuntimePlatform kAll[] = {RuntimePlatform::Android,           RuntimePlatform::IOS,
                                    RuntimePlatform::WebPlayer,         RuntimePlatform::OSXStandalone,
                                    RuntimePlatform::WindowsStandalone, RuntimePlatform::LinuxStandalone};

}  // namespace

std::string_view PlatformSettingName(RuntimePlatform platform) {
    switch (platform) {
        case RuntimePlatform::Android:
            return "Android";
        case RuntimePlatform::IOS:
            return "iOS";
        case RuntimePlatform::WebPlayer:
            return "Web";
        case RuntimePlatform::OSXStandalone:
            return "macOS";
        case RuntimePlatform::WindowsStandalone:
            return "Windows";
        case RuntimePlatform::LinuxStandalone:
            return "Linux";
    }
    return "Linux";
}

RuntimePlatform CurrentPlatform() {
    const std::string name = Settings::Current().GetString("PLATFORM", "Linux");
    for (RuntimePlatform platform : kAll)
        if (PlatformSettingName(platform) == name)
            return platform;
    // Remembers just the last unknown name, because this function runs often: the same bad name
    // twice warns once, but two bad names in turn warn at each change.
    static std::string warned;
    if (warned != name) {
        warned = name;
        Log::Warning("PLATFORM '" + name + "' is not a platform the game knows; it runs as Linux");
    }
    return RuntimePlatform::LinuxStandalone;
}

}  // namespace engine
