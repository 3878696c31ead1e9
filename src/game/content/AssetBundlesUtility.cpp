/*
 * Turns an engine platform value into the folder name used in content paths, with the running
 * platform going through the same switch as an explicit one.
 */
#include "game/content/AssetBundlesUtility.h"

namespace AssetBundles {

std::string Utility::GetPlatformName() {
    return GetPlatformForAssetBundles(engine::CurrentPlatform());
}

std::string Utility::GetPlatformForAssetBundles(engine::RuntimePlatform platform) {
    switch (platform) {
        case engine::RuntimePlatform::Android:
            return "Android";
        case engine::RuntimePlatform::IOS:
            return "IOS";
        case engine::RuntimePlatform::WebPlayer:
            return "WebGL";
        case engine::RuntimePlatform::OSXStandalone:
            return "OSX";
        case engine::RuntimePlatform::WindowsStandalone:
            return "Windows";
        // Linux has no folder name of its own and leaves the switch for the empty string.
        case engine::RuntimePlatform::LinuxStandalone:
            break;
    }
    return "";
}

}  // namespace AssetBundles
