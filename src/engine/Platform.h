#pragma once
// Which platform the game runs as. The desktop player and the headless runner stand in for a phone
// build, so the platform comes from the PLATFORM setting ("Android", "iOS", "Web", "macOS", "Windows",
// "Linux"), read on every call; without it the game runs as the Linux desktop it is on.

#include <string_view>

namespace engine {

enum class RuntimePlatform { Android, IOS, WebPlayer, OSXStandalone, WindowsStandalone, LinuxStandalone };

RuntimePlatform CurrentPlatform();
// The setting's spelling of a platform.
std::string_view PlatformSettingName(RuntimePlatform platform);

}  // namespace engine
