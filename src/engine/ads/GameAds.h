#pragma once
// An ad network that is started once with the game's identifier and serves rewarded videos by
// placement: the game asks whether a placement is ready, takes its content and, when that is a video
// ad, shows it with a handler that hears how the show ended. The network is an outside service:
// GameAdNetwork::Current() is the local stand-in, which behaves like the network's test mode (see
// TestAd): a placement starts loading when it is first asked about, is ready once it filled, loads
// again after each show, and after a no fill loads again when it is asked about NoFillRetrySeconds
// later.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/ads/TestAd.h"

namespace engine::ads {

enum class ShowResult { Finished, Skipped, Failed };
std::string_view ShowResultName(ShowResult result);

class PlacementContent {
public:
    virtual ~PlacementContent() = default;
};

// A placement's content that is a video ad.
class ShowAdPlacementContent : public PlacementContent {
public:
    // `finished` hears Finished when the video was watched to its end, Skipped when it was closed
    // early, Failed when it could not be shown.
    virtual void Show(std::function<void(ShowResult)> finished) = 0;
};

class GameAdNetwork {
public:
    virtual ~GameAdNetwork() = default;
    virtual void Initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool IsReady(const std::string& placementId) = 0;
    // Never nothing: a placement that is not ready gives a content that is not a video ad.
    virtual std::shared_ptr<PlacementContent> GetPlacementContent(const std::string& placementId) = 0;

    static GameAdNetwork& Current();
};

class TestGameAdNetwork : public GameAdNetwork {
public:
    static constexpr const char* Name = "game";
    static constexpr double NoFillRetrySeconds = 5;

    static TestGameAdNetwork& Instance();
    ~TestGameAdNetwork() override;

    void Initialize(const std::string& gameId, bool testMode) override;
    bool IsReady(const std::string& placementId) override;
    std::shared_ptr<PlacementContent> GetPlacementContent(const std::string& placementId) override;

    bool Initialized() const { return initialized; }

    std::shared_ptr<TestAdSettings> testMode = std::make_shared<TestAdSettings>();

private:
    TestAd& placement(const std::string& placementId);

    bool initialized = false;
    std::map<std::string, std::unique_ptr<TestAd>> placements;
    // When each placement last had no fill, in unscaled seconds.
    std::map<std::string, double> noFillAt;
};

}  // namespace engine::ads
