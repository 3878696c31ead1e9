#pragma once
// A fresh headless engine with a loading overlay laid out as the game's is: the whole overlay with an
// input catcher, the icon and picture layers, and the bar layer whose percentage starts inactive.

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Harness.h"
#include "engine/InputDispatcher.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UIBuilders.h"
#include "game/content/LoadingBar.h"

namespace overlaytest {

inline engine::FadeGroup* layer(engine::Engine& eng, engine::GameObject* parent, const char* name) {
    auto* group = engine::CreateUIObject(eng, name, parent)->AddComponent<engine::FadeGroup>();
    group->alpha = 0;
    return group;
}
inline engine::Image* image(engine::Engine& eng, engine::FadeGroup* parent, const char* name) {
    auto* made = engine::CreateImage(eng, name, parent->gameObject(), {0, 0, 1920, 1080});
    made->raycastTarget = false;
    return made;
}
inline engine::RichTextLabel* label(engine::Engine& eng, engine::FadeGroup* parent, const char* name) {
    return engine::CreateUIObject(eng, name, parent->gameObject())->AddComponent<engine::RichTextLabel>();
}

}  // namespace overlaytest

// The overlay as the game lays it out, in any engine; it starts with the next frame.
inline LoadingBar* BuildTestLoadingOverlay(engine::Engine& eng) {
    using namespace overlaytest;
    engine::GameObject* canvas = engine::CreateCanvas(eng, "LoadingCanvas", 100);
    engine::GameObject* overlay = engine::CreateUIObject(eng, "Overlay", canvas);
    auto* catcher = engine::CreateImage(eng, "InputCatcher", overlay, {0, 0, 1920, 1080});
    catcher->color = engine::Color::Clear();
    LoadingBar* bar = canvas->AddComponent<LoadingBar>();
    bar->LoadingCanvasGroup = overlay->AddComponent<engine::FadeGroup>();
    bar->LoadingImageFadeGroup = layer(eng, overlay, "Picture");
    bar->LoadingImage = image(eng, bar->LoadingImageFadeGroup.Get(), "Image");
    bar->LoadingBarCanvasGroup = layer(eng, overlay, "Bar");
    bar->BarFill = image(eng, bar->LoadingBarCanvasGroup.Get(), "Fill");
    bar->BarFill->fillMethod = engine::FillMethod::Horizontal;
    bar->BarFill->SetFillAmount(0);
    bar->BarPercentage = label(eng, bar->LoadingBarCanvasGroup.Get(), "Percentage");
    bar->BarPercentage->gameObject()->SetActive(false);
    bar->LoadingLabel = label(eng, bar->LoadingBarCanvasGroup.Get(), "Label");
    bar->LoadingIconCanvasGroup = layer(eng, overlay, "Icon");
    return bar;
}

class LoadingOverlayFixture : public ::testing::Test {
protected:
    engine::Harness harness;
    engine::Engine& eng = harness.engine();
    LoadingBar* bar = nullptr;

    void SetUp() override {
        bar = BuildTestLoadingOverlay(eng);
        harness.Step();
    }

    // Whether a press in the middle of the screen lands on the overlay.
    bool catchesInput() const { return eng.Input().HitTest({960, 540}) != nullptr; }
};
