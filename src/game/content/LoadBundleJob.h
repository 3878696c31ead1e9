#pragma once
// One request to the content manager: the archives to load, in order, and what became of each. The
// manager fills in the names loaded and failed as it works, and the archives when the job finishes.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/ContentArchive.h"

struct LoadBundleJob {
    std::vector<std::string> bundleNames;
    std::vector<std::string> loadedBundleNames;
    std::vector<std::string> errorBundleNames;
    // Set when the job finishes: as long as bundleNames and in its order, nullptr where one failed.
    std::vector<std::shared_ptr<engine::ContentArchive>> loadedBundles;
    // Called with the finished job; may be empty.
    std::function<void(const std::shared_ptr<LoadBundleJob>&)> callback;
};
