#pragma once
// Naming shared by the content manager and the content tool: the folder of each platform's archives
// and the tool's output folder.

#include <string>

#include "engine/Platform.h"

namespace AssetBundles {

class Utility {
public:
    // The content tool's output folder; not used at run time.
    static constexpr const char* AssetBundlesOutputPath = "AssetBundles";

    // The folder of the running platform.
    static std::string GetPlatformName();
    // "Android", "IOS", "WebGL", "OSX", "Windows", or "" for any other platform.
    static std::string GetPlatformForAssetBundles(engine::RuntimePlatform platform);
};

}  // namespace AssetBundles
