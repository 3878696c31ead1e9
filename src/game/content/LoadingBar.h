#pragma once
// The one loading overlay of the game, shared by every scene and kept in the persistent set: a small
// busy icon, a full-screen loading picture and a progress bar with a percentage, each shown and hidden
// on its own. IsLoading() is true while any of the three is up, and meanwhile the overlay swallows all
// input; flows that must not overlap a server request wait for it to drop. Layers are not counted: one
// hide undoes any number of shows. The bar follows the content manager's job events and scene loads,
// but only appears once ShowBar() allowed it. The static operations do nothing without an overlay.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"

namespace engine {
class FadeGroup;
class Image;
class RichTextLabel;
}  // namespace engine

class LoadingBar : public engine::Component {
public:
    static constexpr float FadeSeconds = 0.2f;

    // Scene configuration.
    engine::Handle<engine::FadeGroup> LoadingCanvasGroup;
    engine::Handle<engine::FadeGroup> LoadingIconCanvasGroup;
    engine::Handle<engine::FadeGroup> LoadingImageFadeGroup;
    engine::Handle<engine::Image> LoadingImage;
    // Picture asset names to choose from when ShowImage is given none.
    std::vector<std::string> DefaultImages;
    engine::Handle<engine::FadeGroup> LoadingBarCanvasGroup;
    engine::Handle<engine::Image> BarFill;
    engine::Handle<engine::RichTextLabel> BarPercentage;
    engine::Handle<engine::RichTextLabel> LoadingLabel;

    // The overlay in use, or nothing.
    static LoadingBar* Instance();
    static bool IsLoading();

    static void ShowIcon();
    static void HideIcon();
    // An empty name picks one of DefaultImages at random; with none, the screen goes black.
    static void ShowImage(const std::string& picture = {});
    static void HideImage();
    // Allow or forbid progress reports to raise the bar; neither shows nor hides it.
    static void ShowBar();
    static void HideBar();

    bool ShowingIcon() const { return showingIcon; }
    bool ShowingImage() const { return showingImage; }
    bool ShowingBar() const { return showingBar; }
    bool AllowShowBar() const { return allowShowBar; }
    int DoneCount() const { return doneCount; }

    // The content manager's job events: a job of several archives starts, one archive reports progress
    // (0 to 1) or has loaded, and the job ends.
    void OnJobStart();
    void OnBundleProgress(const std::string& bundleName, float progress, int jobBundleCount);
    void OnBundleLoaded();
    void OnJobFinish();
    // SceneLoader's events.
    void OnSceneProgress(const std::string& scene, float progress);
    void OnSceneDone(const std::string& scene, float progress);

    // Raised whenever a layer goes up or down.
    engine::Event<> LayersChanged;

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void showIcon();
    void hideIcon();
    void showImage(const std::string& picture);
    void hideImage();
    void showBar();
    void hideBar();
    void updateBlocking();
    void setPercentage(float progress);
    void setFill(float progress);
    void setLabel(const std::string& text);

    bool showingIcon = false;
    bool showingImage = false;
    bool allowShowBar = false;
    bool showingBar = false;
    std::int32_t doneCount = 0;
    bool duplicate = false;
    engine::ListenerId jobStartListener = 0;
    engine::ListenerId bundleProgressListener = 0;
    engine::ListenerId bundleLoadedListener = 0;
    engine::ListenerId jobFinishListener = 0;
    engine::ListenerId sceneProgressListener = 0;
    engine::ListenerId sceneDoneListener = 0;
    // A fixed seed: the same run picks the same default pictures.
    std::mt19937 random{20240611};
};
