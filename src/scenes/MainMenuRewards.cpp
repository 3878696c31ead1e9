// The menu's rewards corner: the heart counter, the daily reward's button, and the third ad network's
// placement, which the menu's rewarded videos need live before the first one is asked for.

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UIBuilders.h"
#include "game/rewards/CurrencyBar.h"
#include "game/rewards/DailyRewardButton.h"
#include "game/rewards/VideoAdsPlacement.h"
#include "scenes/MainMenuScene.h"

namespace {

using engine::Color;
using engine::Vec2;

constexpr Vec2 kCornerSize{340, 96};
// Both offsets run from the canvas's top right corner to the box's own. The counter covers 30 to
// 126 below the top edge and the daily button starts at 140, so a taller kCornerSize soon makes
// them overlap.
constexpr Vec2 kCurrencyPosition{-40, -30};
constexpr Vec2 kDailyRewardPosition{-40, -140};
constexpr Color kCurrencyColor{0.16f, 0.1f, 0.2f, 0.8f};
constexpr Color kHeartColor{0.95f, 0.35f, 0.5f, 1};
constexpr Color kDailyRewardColor{0.93f, 0.68f, 0.2f, 1};
constexpr float kCornerFontSize = 36;

engine::GameObject* cornerObject(engine::Engine& engine, const std::string& name, engine::GameObject* parent,
                                 Vec2 position) {
    engine::GameObject* object = engine::CreateUIObject(engine, name, parent);
    auto* rect = object->GetComponent<engine::RectTransform>();
    // With anchors and pivot all on the top right corner, negative positions move the box inwards
    // and sizeDelta is its full size.
    rect->anchorMin = rect->anchorMax = rect->pivot = {1, 1};
    rect->anchoredPosition = position;
    rect->sizeDelta = kCornerSize;
    return object;
}

engine::RichTextLabel* cornerLabel(engine::Engine& engine, const std::string& name,
                                   engine::GameObject* parent, engine::Rect rect, const std::string& text,
                                   Color color) {
    auto* label = engine::CreateUIObjectAt(engine, name, parent, rect)->AddComponent<engine::RichTextLabel>();
    label->SetFontSize(kCornerFontSize);
    label->SetAlignment(engine::TextAlignment::Middle);
    label->color = color;
    // Lets a click on the text reach the button that the label lies on.
    label->raycastTarget = false;
    label->SetText(text);
    return label;
}

}  // namespace

// Needs `canvas` to exist. The fade groups of both corner boxes are added to `cornerGroups`, so
// whatever is done to that list reaches the two together.
void MainMenuScene::buildRewards(engine::Engine& engine) {
    engine::GameObject* bar = cornerObject(engine, "CurrencyBar", canvas, kCurrencyPosition);
    cornerGroups.push_back(bar->AddComponent<engine::FadeGroup>());
    auto* backing = bar->AddComponent<engine::Image>();
    backing->color = kCurrencyColor;
    backing->raycastTarget = false;
    cornerLabel(engine, "Heart", bar, {10, 0, 80, kCornerSize.y}, "\u2665", kHeartColor);
    // Starts at 90, where the heart's 80 units from x 10 end, and is 340 - 110 = 230 wide, which
    // leaves 20 free at the right. The text stays empty until CurrencyBar has the label.
    engine::RichTextLabel* hearts =
        cornerLabel(engine, "Hearts", bar, {90, 0, kCornerSize.x - 110, kCornerSize.y}, "", Color::White());
    // Set up while inactive, so that it takes its label when it first wakes.
    bar->SetActive(false);
    currencyBar = bar->AddComponent<CurrencyBar>();
    currencyBar->heartLabel = hearts;
    bar->SetActive(true);

    engine::GameObject* button = cornerObject(engine, DailyRewardButtonName, canvas, kDailyRewardPosition);
    button->AddComponent<engine::Image>()->color = kDailyRewardColor;
    cornerGroups.push_back(button->AddComponent<engine::FadeGroup>());
    dailyRewardPress = button->AddComponent<engine::Button>();
    dailyRewardButton = button->AddComponent<DailyRewardButton>();
    cornerLabel(engine, "Label", button, {0, 0, kCornerSize.x, kCornerSize.y}, "Free Diamonds",
                Color::White());
    // The click handler holds a handle, so a press after the component is gone does nothing.
    engine::Handle<DailyRewardButton> press(dailyRewardButton);
    dailyRewardPress->onClick.Add([press] {
        if (DailyRewardButton* daily = press.Get())
            daily->Press();
    });

    // Adds the placement only if there is none, so building the menu again does not create a
    // second while the first is alive. The search also finds one that exists without being the
    // registered instance. The new object is not put under the canvas.
    if (!VideoAdsPlacement::Instance() && !engine.FindObjectOfType<VideoAdsPlacement>())
        engine.CreateObject("VideoAdsPlacement")->AddComponent<VideoAdsPlacement>();
}
