// The two drag carousels: the banner with its control and the character menu with its figures.

#include <gtest/gtest.h>

#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITestScene.h"
#include "game/menu/Banner.h"
#include "game/menu/BannerControl.h"
#include "game/menu/CharacterMenu.h"
#include "game/menu/CharacterMenuObject.h"

namespace {

using engine::GameObject;
using engine::Vec2;

class CarouselTest : public engine::testing::UITestScene {
protected:
    // A banner of three contents, built inactive so that its configuration is in place when it wakes.
    Banner* makeBanner(float showRange) {
        GameObject* object = engine::CreateUIObjectAt(eng, "Banner", canvas, {0, 0, 1920, 1080});
        object->SetActive(false);
        object->AddComponent<engine::Image>();
        auto* banner = object->AddComponent<Banner>();
        for (int i = 0; i < 3; ++i)
            banner->contents.emplace_back(
                engine::CreateUIObject(eng, "Content" + std::to_string(i), canvas, {100, 100}));
        banner->pointShowRange = showRange;
        banner->offSetVector = {500, 0, 0};
        return banner;
    }
    static float placeOf(const engine::Handle<GameObject>& content) {
        return content->GetComponent<engine::RectTransform>()->anchoredPosition.x;
    }
};

TEST_F(CarouselTest, ThePointerPicksTheContentInFrontAndPlacesTheOthersAroundIt) {
    Banner* banner = makeBanner(1.5f);
    banner->gameObject()->SetActive(true);
    std::vector<int> changes;
    banner->CurrentContentChange.Add([&](int k) { changes.push_back(k); });
    EXPECT_EQ(banner->index(), -1);
    for (const auto& c : banner->contents)
        EXPECT_EQ(c->Parent(), banner->gameObject());

    struct Case {
        float pointer;
        int index;
    };
    for (Case c : {Case{0, 0}, {-1, 1}, {1, 2}, {0.4f, 0}, {-0.6f, 1}, {-4, 1}, {5, 1}}) {
        banner->SetPointer(c.pointer);
        EXPECT_EQ(banner->index(), c.index) << "pointer " << c.pointer;
    }
    // Only real changes are raised: -4 and then 5 keep the content in front.
    EXPECT_EQ(changes, (std::vector<int>{0, 1, 2, 0, 1}));

    banner->SetPointer(0);
    harness.Step();
    EXPECT_EQ(placeOf(banner->contents[0]), 0);
    EXPECT_EQ(placeOf(banner->contents[1]), 500);
    EXPECT_EQ(placeOf(banner->contents[2]), -500);
    for (const auto& c : banner->contents)
        EXPECT_TRUE(c->ActiveSelf());

    // A narrower range hides what is not next to the front.
    banner->pointShowRange = 0.5f;
    banner->SetPointer(0.25f);
    harness.Step();
    EXPECT_TRUE(banner->contents[0]->ActiveSelf());
    EXPECT_FALSE(banner->contents[1]->ActiveSelf());
    EXPECT_FALSE(banner->contents[2]->ActiveSelf());
}

TEST_F(CarouselTest, TheControlFollowsOnlyLongDragsAndSnapsOnRelease) {
    Banner* banner = makeBanner(1.5f);
    auto* control = banner->gameObject()->AddComponent<BannerControl>();
    control->dragWeight = 400;
    control->dragActivationWeight = 100;
    control->lerpFactor = 1000;  // the pointer reaches its target within a frame
    banner->gameObject()->SetActive(true);
    input.dragThreshold = 5;

    // 80 units never get past the activation length: nothing moves, the release snaps back to 0.
    Drag({900, 500}, {980, 500});
    harness.Step();
    EXPECT_EQ(control->lerpToPosition, 0);
    EXPECT_EQ(banner->Pointer(), 0);

    // The drag counts from where it began (1050); once past the activation length the banner follows
    // it from there on, and the release rounds to a content.
    input.QueuePointerDown({900, 500});
    harness.Step();
    for (float x : {1050.f, 1160.f, 1310.f}) {
        input.QueuePointerMove({x, 500});
        harness.Step();
    }
    EXPECT_TRUE(control->DragActivated());
    EXPECT_FLOAT_EQ(control->lerpToPosition, 260.f / 400);
    control->Next();
    EXPECT_FLOAT_EQ(control->lerpToPosition, 260.f / 400);
    input.QueuePointerUp({1310, 500});
    harness.Step();
    EXPECT_EQ(control->lerpToPosition, 1);
    harness.Step();
    EXPECT_FLOAT_EQ(banner->Pointer(), 1);
    EXPECT_EQ(banner->index(), 2);

    control->Next();
    control->Next();
    EXPECT_EQ(control->lerpToPosition, -1);
    control->ForceSetPosition(3);
    EXPECT_EQ(banner->Pointer(), 3);
}

TEST_F(CarouselTest, TheTimerStepsToTheNextContentUnlessDisabled) {
    Banner* banner = makeBanner(1.5f);
    auto* control = banner->gameObject()->AddComponent<BannerControl>();
    control->autoNextTimer = 2;
    banner->gameObject()->SetActive(true);
    harness.StepFor(1.9);
    EXPECT_EQ(control->lerpToPosition, 0);
    harness.StepFor(0.2);
    EXPECT_EQ(control->lerpToPosition, -1);
    harness.StepFor(2);
    EXPECT_EQ(control->lerpToPosition, -2);

    Banner* still = makeBanner(1.5f);
    auto* manual = still->gameObject()->AddComponent<BannerControl>();
    manual->autoNextTimer = 0;
    still->gameObject()->SetActive(true);
    harness.StepFor(10);
    EXPECT_EQ(manual->lerpToPosition, 0);
}

class CharacterMenuTest : public engine::testing::UITestScene {
protected:
    GameObject* strip = engine::CreateUIObjectAt(eng, "Strip", canvas, {0, 0, 1920, 1080});
    CharacterMenu* menu = nullptr;
    std::vector<CharacterMenuObject*> figures;
    std::vector<int> done;

    void SetUp() override {
        strip->SetActive(false);
        strip->AddComponent<engine::Image>();
        menu = strip->AddComponent<CharacterMenu>();
        for (int i = 0; i < 4; ++i) {
            GameObject* figure = engine::CreateUIObject(eng, "Figure" + std::to_string(i), strip, {200, 400});
            engine::RectTransform::SetLocalPositionOf(*figure, {0, 50, 0});
            auto* object = figure->AddComponent<CharacterMenuObject>();
            object->image = figure->AddComponent<engine::Image>();
            object->leftoff = 600;
            object->rightoff = 400;
            figures.push_back(object);
            menu->menuObjects.emplace_back(object);
        }
        // Ring places 0..4 map onto carousel positions 0 → 2 (wrapping to 0).
        menu->Curve = engine::AnimationCurve::Linear(0, 0, 4, 2);
        menu->posDist = 300;
        menu->SelectionDone.Add([this](int s) { done.push_back(s); });
    }
};

TEST_F(CharacterMenuTest, ASelectionBelowZeroIsReportedRoundTheRing) {
    strip->SetActive(true);
    harness.Step();
    EXPECT_EQ(done, (std::vector<int>{0}));

    menu->lerpToPosition = -1;
    harness.Step(60);
    EXPECT_EQ(menu->SelectedIndex(), -1);
    done.clear();
    menu->OnEndDrag({});
    EXPECT_EQ(done, (std::vector<int>{3}));
    strip->SetActive(false);
    strip->SetActive(true);
    EXPECT_EQ(done, (std::vector<int>{3, 3}));
}

TEST_F(CharacterMenuTest, TheFiguresTakeTheirPlacesAlongTheCurveAndKeepTheirHeight) {
    strip->SetActive(true);
    harness.Step();
    // At pointer 0 figure i sits at ring place (4 - i) mod 4, so its position is that place / 2.
    const float expected[] = {0, 1.5f, 1.0f, 0.5f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(figures[i]->Position(), expected[i] > 1 ? expected[i] - 2 : expected[i]) << i;
    // Figure 1 is past the right end and wraps to -0.5: it slides left, shrinks and darkens.
    GameObject* left = figures[1]->gameObject();
    EXPECT_FLOAT_EQ(engine::RectTransform::LocalPositionOf(*left).x, -300);
    EXPECT_FLOAT_EQ(engine::RectTransform::LocalPositionOf(*left).y, 50);
    EXPECT_FLOAT_EQ(left->transform.localScale.x, 0.75f);
    const float brightness = 0.4f + 0.6f * std::exp(-2.5f);
    EXPECT_NEAR(figures[1]->image->color.r, brightness, 1e-6f);
    EXPECT_NEAR(figures[1]->image->color.a, 1, 1e-6f);
    // Figure 2 at the far end (1) is slid right and faded out entirely.
    EXPECT_FLOAT_EQ(engine::RectTransform::LocalPositionOf(*figures[2]->gameObject()).x, 400);
    EXPECT_FLOAT_EQ(figures[2]->image->color.a, 0);
}

TEST_F(CharacterMenuTest, ADragTurnsTheRingByOneFigurePerStepAndReportsTheStart) {
    std::vector<int> started;
    menu->SelectionStart.Add([&](int s) { started.push_back(s); });
    menu->lerpFactor = 0;  // no smoothing: the ring is where the drag puts it
    strip->SetActive(true);
    harness.Step();
    input.dragThreshold = 5;
    Drag({1000, 500}, {1610, 500});
    EXPECT_EQ(started, (std::vector<int>{0}));
    EXPECT_EQ(menu->SelectedIndex(), 2);
    EXPECT_EQ(done.back(), 2);
}

}  // namespace
