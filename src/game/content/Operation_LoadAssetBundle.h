#pragma once
// The waitable content step of a flow: loads an archive with everything it depends on through the
// content manager, then reports whether the main archive and all its dependencies came. The work
// starts when it is constructed; it is used once and then dropped.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Task.h"
#include "engine/content/ContentArchive.h"

class Operation_LoadAssetBundle : public engine::Waitable {
public:
    explicit Operation_LoadAssetBundle(std::string mainBundleName);
    ~Operation_LoadAssetBundle() override;
    Operation_LoadAssetBundle(const Operation_LoadAssetBundle&) = delete;
    Operation_LoadAssetBundle& operator=(const Operation_LoadAssetBundle&) = delete;

    bool KeepWaiting() override { return !apiDone; }

    // The main archive is present and no archive of the job failed.
    bool apiSuccess = false;
    // The job's archives, the main one first; absent when the manifest did not load.
    std::optional<std::vector<std::shared_ptr<engine::ContentArchive>>> loadedBundle;
    // Element 0 of loadedBundle, or nothing.
    std::shared_ptr<engine::ContentArchive> mainBundle() const;

private:
    bool apiDone = false;
    std::string mainBundleName;
    // The job may finish after this operation was dropped; the callback checks it first.
    std::shared_ptr<Operation_LoadAssetBundle*> self;
};
