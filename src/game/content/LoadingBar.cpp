/*
 * Keeps the overlay's three layers in step with the calls and events that drive them. Static calls
 * find the current overlay through a slot and forward to it, while content and scene events arrive
 * through listeners added in OnEnable and removed in OnDisable. A show or hide that takes effect
 * starts a fade, flips its layer's flag and ends in updateBlocking, which folds the three flags
 * into the process-wide loading flag and the input block. Progress reports raise the bar before
 * writing its text and fill, because those writes skip inactive objects.
 */
#include "game/content/LoadingBar.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UITweens.h"
#include "game/content/AssetBundleManager.h"
#include "game/content/SceneLoader.h"
#include "game/core/InstanceSlot.h"
#include "game/util/NumberText.h"

namespace {

using OverlaySlot = InstanceSlot<LoadingBar>;

// Kept outside the overlay so that IsLoading() can answer without one; updateBlocking derives it
// from the layer flags.
bool isLoading = false;

void registerReset() {
    // The static's initializer runs once, so the reset is registered a single time however often
    // this is called.
    static bool registered = (engine::ProcessState::RegisterReset([] { isLoading = false; }), true);
    (void)registered;
}

bool isActive(const engine::Component* c) {
    return c && c->gameObject()->ActiveInHierarchy();
}

void setActive(const engine::Component* c, bool active) {
    if (c)
        c->gameObject()->SetActive(active);
}

// Stops the layer's running fade and starts a new one; `then` runs when it ends.
void fadeLayer(engine::FadeGroup* group, float alpha, std::function<void()> then = nullptr) {
    // Without a group `then` is dropped, not run.
    if (!group)
        return;
    // A fade left running would pull the alpha against the new one, and the end of an earlier hide
    // would deactivate objects that a later show had just raised.
    group->engine().Tweens().Kill(group);
    engine::Tween& fade = engine::TweenFade(*group, alpha, LoadingBar::FadeSeconds);
    if (then)
        fade.OnComplete(std::move(then));
}

// "{0} %" of the progress, rounded down.
std::string percentText(float progress) {
    // 0.457 gives "45 %" and 0.999 gives "99 %", so "100 %" does not appear before the progress is
    // full.
    return std::to_string(static_cast<int>(std::floor(progress * 100.0f))) + " %";
}

}  // namespace

LoadingBar* LoadingBar::Instance() {
    return OverlaySlot::Get();
}

bool LoadingBar::IsLoading() {
    registerReset();
    return isLoading;
}

void LoadingBar::ShowIcon() {
    if (LoadingBar* bar = Instance())
        bar->showIcon();
}

void LoadingBar::HideIcon() {
    if (LoadingBar* bar = Instance())
        bar->hideIcon();
}

void LoadingBar::ShowImage(const std::string& picture) {
    if (LoadingBar* bar = Instance())
        bar->showImage(picture);
}

void LoadingBar::HideImage() {
    if (LoadingBar* bar = Instance())
        bar->hideImage();
}

void LoadingBar::ShowBar() {
    if (LoadingBar* bar = Instance())
        bar->allowShowBar = true;
}

void LoadingBar::HideBar() {
    if (LoadingBar* bar = Instance())
        bar->allowShowBar = false;
}

void LoadingBar::Awake() {
    registerReset();
    if (OverlaySlot::Get()) {
        // Set before the destroy request so that OnEnable and OnDisable skip this object, which
        // must neither add listeners nor remove ones it never added.
        duplicate = true;
        engine().Destroy(gameObject());
        return;
    }
    OverlaySlot::Set(this);
    engine().DontDestroyOnLoad(gameObject());
}

void LoadingBar::OnEnable() {
    if (duplicate)
        return;
    // The listeners hold a handle instead of `this`, and do nothing once it no longer resolves to
    // a bar.
    engine::Handle<LoadingBar> self(this);
    if (AssetBundleManager* content = AssetBundleManager::Instance()) {
        jobStartListener = content->OnBundleJobStart.Add([self](LoadBundleJob&) {
            if (LoadingBar* bar = self.Get())
                bar->OnJobStart();
        });
        bundleProgressListener = content->OnAssetbundleDownloading.Add(
            [self](LoadBundleJob& job, const std::string& name, float progress) {
                if (LoadingBar* bar = self.Get())
                    bar->OnBundleProgress(name, progress, static_cast<int>(job.bundleNames.size()));
            });
        bundleLoadedListener =
            content->OnAssetbundleDownloaded.Add([self](LoadBundleJob&, const std::string&) {
                if (LoadingBar* bar = self.Get())
                    bar->OnBundleLoaded();
            });
        jobFinishListener = content->OnBundleJobFinish.Add([self](LoadBundleJob&) {
            if (LoadingBar* bar = self.Get())
                bar->OnJobFinish();
        });
    }
    if (SceneLoader* loader = SceneLoader::Instance()) {
        sceneProgressListener =
            loader->OnLoadingProgress.Add([self](const std::string& scene, float progress) {
                if (LoadingBar* bar = self.Get())
                    bar->OnSceneProgress(scene, progress);
            });
        sceneDoneListener = loader->OnLoadingDone.Add([self](const std::string& scene, float progress) {
            if (LoadingBar* bar = self.Get())
                bar->OnSceneDone(scene, progress);
        });
    }
}

void LoadingBar::OnDisable() {
    if (duplicate)
        return;
    // Quietly: at shutdown the services may be gone already.
    if (!AssetBundleManager::ApplicationIsQuitting())
        if (AssetBundleManager* content = AssetBundleManager::Instance()) {
            // The ids stored by OnEnable pick out this bar's own listeners and leave those of
            // others in place.
            content->OnBundleJobStart.Remove(jobStartListener);
            content->OnAssetbundleDownloading.Remove(bundleProgressListener);
            content->OnAssetbundleDownloaded.Remove(bundleLoadedListener);
            content->OnBundleJobFinish.Remove(jobFinishListener);
        }
    if (!SceneLoader::ApplicationIsQuitting())
        if (SceneLoader* loader = SceneLoader::Instance()) {
            loader->OnLoadingProgress.Remove(sceneProgressListener);
            loader->OnLoadingDone.Remove(sceneDoneListener);
        }
}

void LoadingBar::Start() {
    if (engine::FadeGroup* icon = LoadingIconCanvasGroup.Get()) {
        // The icon's object is made active but fully transparent, so nothing shows until showIcon
        // fades it in.
        icon->alpha = 0;
        icon->gameObject()->SetActive(true);
    }
    if (engine::FadeGroup* image = LoadingImageFadeGroup.Get())
        image->alpha = 0;
    if (engine::FadeGroup* overlay = LoadingCanvasGroup.Get())
        overlay->blocksInput = false;
}

void LoadingBar::showIcon() {
    engine::FadeGroup* icon = LoadingIconCanvasGroup.Get();
    // hideIcon deactivates the object when its fade ends, so it has to be active again before
    // fading in.
    setActive(icon, true);
    fadeLayer(icon, 1);
    showingIcon = true;
    updateBlocking();
}

void LoadingBar::hideIcon() {
    engine::FadeGroup* icon = LoadingIconCanvasGroup.Get();
    engine::Handle<engine::FadeGroup> handle(icon);
    // The fade outlives this call, hence the handle. The flag below drops at once, so the icon
    // stops counting as loading while it is still fading out.
    fadeLayer(icon, 0, [handle] { setActive(handle.Get(), false); });
    showingIcon = false;
    updateBlocking();
}

void LoadingBar::showImage(const std::string& picture) {
    std::string chosen = picture;
    if (chosen.empty() && !DefaultImages.empty()) {
        // Both bounds are inclusive: three pictures give indices 0 to 2. The emptiness check above
        // keeps size() - 1 from wrapping around.
        std::uniform_int_distribution<std::size_t> pick(0, DefaultImages.size() - 1);
        chosen = DefaultImages[pick(random)];
    }
    if (engine::Image* image = LoadingImage.Get()) {
        if (chosen.empty()) {
            image->color = engine::Color::Black();
        } else {
            // White undoes the black tint that an earlier call without a picture may have left.
            image->color = engine::Color::White();
            image->sprite = chosen;
        }
    }
    fadeLayer(LoadingImageFadeGroup.Get(), 1);
    showingImage = true;
    updateBlocking();
}

void LoadingBar::hideImage() {
    fadeLayer(LoadingImageFadeGroup.Get(), 0);
    showingImage = false;
    updateBlocking();
}

void LoadingBar::showBar() {
    // Progress reports call this each time, so a bar already up must return here; otherwise every
    // report would restart the fade and raise LayersChanged again.
    if (!allowShowBar || showingBar)
        return;
    setActive(BarFill.Get(), true);
    setActive(BarPercentage.Get(), true);
    fadeLayer(LoadingBarCanvasGroup.Get(), 1);
    showingBar = true;
    updateBlocking();
}

void LoadingBar::hideBar() {
    // A job or scene load can end without having raised the bar, and then there is nothing to
    // fade. The permission in allowShowBar stays as it is, so a later report can raise the bar
    // again.
    if (!showingBar)
        return;
    engine::Handle<engine::Image> fill(BarFill.Get());
    engine::Handle<engine::RichTextLabel> percentage(BarPercentage.Get());
    fadeLayer(LoadingBarCanvasGroup.Get(), 0, [fill, percentage] {
        setActive(fill.Get(), false);
        setActive(percentage.Get(), false);
    });
    showingBar = false;
    updateBlocking();
}

void LoadingBar::updateBlocking() {
    registerReset();
    // Hiding one layer does not release input while another is up: with the icon hidden and the
    // picture still showing, this stays true. The flag and the input block are both updated before
    // the event, so listeners see the new state.
    isLoading = showingIcon || showingImage || showingBar;
    if (engine::FadeGroup* overlay = LoadingCanvasGroup.Get())
        overlay->blocksInput = isLoading;
    LayersChanged.Invoke();
}

void LoadingBar::setPercentage(float progress) {
    // isActive is also false for a missing label, which is what permits the dereference below.
    if (isActive(BarPercentage.Get()))
        BarPercentage->SetText(percentText(progress));
}

void LoadingBar::setFill(float progress) {
    if (isActive(BarFill.Get()))
        BarFill->SetFillAmount(progress);
}

void LoadingBar::setLabel(const std::string& text) {
    if (isActive(LoadingLabel.Get()))
        LoadingLabel->SetText(text);
}

void LoadingBar::OnJobStart() {
    doneCount = 0;
}

void LoadingBar::OnBundleProgress(const std::string& bundleName, float progress, int jobBundleCount) {
    // A report of zero leaves the bar down, so it appears only once there is progress to show.
    if (progress <= 0)
        return;
    showBar();
    // doneCount holds the archives already loaded, so the current one is one more: the second of
    // three ends in "(2/3)".
    setLabel("Loading Bundle " + bundleName + ", Progress : " + FloatText(progress * 100) + " (" +
             std::to_string(doneCount + 1) + "/" + std::to_string(jobBundleCount) + ")");
    setPercentage(progress);
    setFill(progress);
}

void LoadingBar::OnBundleLoaded() {
    ++doneCount;
}

void LoadingBar::OnJobFinish() {
    setLabel("");
    hideBar();
}

void LoadingBar::OnSceneProgress(const std::string& scene, float progress) {
    engine::Log::Info("LoadingScene :" + scene + " - " + FloatText(progress));
    if (progress <= 0)
        return;
    showBar();
    // Clears an archive's text that may still be in the label, since a scene load shows only
    // percentage and fill.
    setLabel("");
    setPercentage(progress);
    setFill(progress);
}

void LoadingBar::OnSceneDone(const std::string& scene, float progress) {
    engine::Log::Info("LoadingScene Done:" + scene + " - " + FloatText(progress));
    hideBar();
}
