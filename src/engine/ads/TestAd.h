#pragma once
// What the three ad network stand-ins share: their test-mode settings (whether ads fill, how long a
// load takes, the error text of no fill, the length of a video) and one ad's life from load to close.
// A load finishes after its delay in unscaled frame time; a show puts the video on the AdScreen. It
// knows nothing of any network's callbacks: each stand-in maps these steps onto its own.

#include <functional>
#include <memory>
#include <string>

#include "engine/ads/AdScreen.h"

namespace engine {
class Settings;
}

namespace engine::ads {

struct TestAdSettings {
    bool fills = true;
    double loadSeconds = 1.0;
    std::string noFillError = "No fill";
    double videoSeconds = 5.0;

    // ADS_TEST_FILL, ADS_TEST_LOAD_SECONDS, ADS_TEST_NO_FILL_ERROR and ADS_TEST_VIDEO_SECONDS, where set.
    static TestAdSettings FromSettings(const Settings& settings);
};

// The runner's and the tests' way to set every stand-in at once: fill or no fill for all three.
void SetAllTestAdsFill(bool fills);

class TestAd {
public:
    enum class State { Unloaded, Loading, Loaded, Failed, Showing, Shown, Released };

    // `network` names the stand-in in the notices; `settings` is read at each load and show.
    TestAd(std::string network, AdFormat format, std::string unitId,
           std::shared_ptr<const TestAdSettings> settings);
    ~TestAd();
    TestAd(const TestAd&) = delete;
    TestAd& operator=(const TestAd&) = delete;

    State GetState() const { return state; }
    bool IsLoaded() const { return state == State::Loaded; }
    const std::string& UnitId() const { return unitId; }

    // Starts a load, unless one is running or an ad is loaded. `done` gets an empty text when the ad
    // filled, else the error. An ad without a unit identifier fails as the networks do.
    void Load(std::function<void(const std::string& error)> done);
    // Shows a loaded ad; false when none is loaded or another video is up.
    bool Show(AdScreen::Callbacks callbacks);
    // The ad can neither load nor show again.
    void Release();

private:
    std::string network;
    AdFormat format;
    std::string unitId;
    std::shared_ptr<const TestAdSettings> settings;
    State state = State::Unloaded;
    std::shared_ptr<int> life = std::make_shared<int>(0);
};

}  // namespace engine::ads
