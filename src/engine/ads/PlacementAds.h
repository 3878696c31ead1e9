#pragma once
// An ad network that serves rewarded videos and interstitials through one object per placement
// identifier: the object is tied to a scene object, loads, shows once and is released. Each event has
// one handler slot; assigning a handler replaces the one before. The network itself is an outside
// service: PlacementAdNetwork::Current() is the local stand-in, which behaves like the network's test
// mode (see TestAd).

#include <functional>
#include <memory>
#include <string>

#include "engine/Handle.h"
#include "engine/ads/TestAd.h"

namespace engine {
class GameObject;
}

namespace engine::ads {

class PlacementAd {
public:
    virtual ~PlacementAd() = default;

    // Events reach the handlers only while this object lives.
    virtual void Register(GameObject* owner) = 0;
    virtual void LoadAd() = 0;
    // Loaded and not yet shown.
    virtual bool IsValid() const = 0;
    // Shows a loaded ad; false when there is none to show.
    virtual bool Show() = 0;
    // Frees the ad; it loads and shows no more and raises no more events.
    virtual void Dispose() = 0;
    virtual bool IsDisposed() const = 0;
    virtual AdFormat Format() const = 0;

    std::function<void()> DidLoad;
    std::function<void(const std::string& error)> DidFailWithError;
    std::function<void()> WillLogImpression;
    std::function<void()> DidClick;
    std::function<void()> DidClose;
};

class PlacementAdNetwork {
public:
    virtual ~PlacementAdNetwork() = default;
    virtual std::shared_ptr<PlacementAd> CreateRewardedVideoAd(const std::string& placementId) = 0;
    virtual std::shared_ptr<PlacementAd> CreateInterstitialAd(const std::string& placementId) = 0;

    static PlacementAdNetwork& Current();
};

class TestPlacementAdNetwork : public PlacementAdNetwork {
public:
    static constexpr const char* Name = "placement";

    // The stand-in of this process; a new engine makes a new one with the settings' values.
    static TestPlacementAdNetwork& Instance();

    std::shared_ptr<PlacementAd> CreateRewardedVideoAd(const std::string& placementId) override;
    std::shared_ptr<PlacementAd> CreateInterstitialAd(const std::string& placementId) override;

    // Read at every load and show, so a change applies to the ads already made.
    std::shared_ptr<TestAdSettings> testMode = std::make_shared<TestAdSettings>();
};

}  // namespace engine::ads
