#include "app/GameSetup.h"

#include <vector>

#include "engine/AssetFolders.h"
#include "engine/Engine.h"
#include "engine/KeyValueStore.h"
#include "engine/Settings.h"
#include "engine/services/SocialLogin.h"
#include "scenes/GameScenes.h"
#include "scenes/PersistentOverlay.h"

namespace {

std::string withSlash(std::string url) {
    if (!url.ends_with('/'))
        url += '/';
    return url;
}

}  // namespace

GameSetup::GameSetup(const std::string& profile, const std::string& server, const std::string& contentUrl) {
    store = profile.empty() ? std::make_unique<engine::MemoryKeyValueStore>()
                            : engine::SqliteKeyValueStore::Open(engine::DefaultProfileStorePath(profile));
    engine::PlayerPrefs::SetStore(store.get());
    engine::Settings& settings = engine::Settings::Current();
    settings.Set("GAME_SERVER_URL", withSlash(server));
    settings.Set("ASSETBUNDLE_SERVER_URL",
                 contentUrl.empty() ? withSlash(server) + "vantrel2bundle/" : withSlash(contentUrl));
}

GameSetup::~GameSetup() {
    engine::PlayerPrefs::SetStore(nullptr);
}

void GameSetup::Prepare(engine::Engine& engine) const {
    engine::LocalSocialLogin::Shared().Reset();
    const std::string contentFolder = engine::AssetFolders::GameContentFolder();
    engine::AssetFolders::SetRoots(contentFolder.empty() ? std::vector<std::string>{}
                                                         : std::vector<std::string>{contentFolder});
    GameScenes::Register(engine.Scenes(), contentFolder.empty() ? "." : contentFolder);
    PersistentOverlay::Build(engine);
}
