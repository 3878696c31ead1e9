/*
 * Starts the load in its constructor and turns the finished job into a result that a waiting flow
 * picks up once KeepWaiting() turns false. The callback reaches the operation only through a weak
 * reference to a cell holding its address; destroying the operation releases the cell, and a late
 * result is ignored.
 */
#include "game/content/Operation_LoadAssetBundle.h"

#include "engine/Log.h"
#include "game/content/AssetBundleManager.h"

Operation_LoadAssetBundle::Operation_LoadAssetBundle(std::string name)
    : mainBundleName(std::move(name)), self(std::make_shared<Operation_LoadAssetBundle*>(this)) {
    std::weak_ptr<Operation_LoadAssetBundle*> weak = self;
    AssetBundleManager::LoadAssetBundleWithAllDependencies(
        mainBundleName, [weak](const std::shared_ptr<LoadBundleJob>& job) {
            auto alive = weak.lock();
            if (!alive)
                return;
            Operation_LoadAssetBundle& op = **alive;
            op.apiDone = true;
            if (job)
                op.loadedBundle = job->loadedBundles;
            // mainBundle() reads loadedBundle, so the copy above must come first. One failed
            // dependency makes this false even when the main archive loaded.
            op.apiSuccess = job && op.mainBundle() && job->errorBundleNames.empty();
            if (!op.apiSuccess) {
                engine::Log::Error("Content archive '" + op.mainBundleName + "' did not load");
                engine::Log::Info(
                    "Main archive: " +
                    (op.mainBundle() ? "'" + op.mainBundle()->Name() + "'" : std::string("none")) +
                    ", archives that failed: " + std::to_string(job ? job->errorBundleNames.size() : 0));
            }
        });
}

Operation_LoadAssetBundle::~Operation_LoadAssetBundle() = default;

std::shared_ptr<engine::ContentArchive> Operation_LoadAssetBundle::mainBundle() const {
    if (!loadedBundle || loadedBundle->empty())
        return nullptr;
    return loadedBundle->front();
}
