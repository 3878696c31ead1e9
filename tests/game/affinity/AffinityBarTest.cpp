/*
 * Checks how AffinityBar turns a slot's score into a share of the tables' total and draws it,
 * through the alpha of a FadeGroup and the fill of an Image. Each test sets up tables and keys
 * before it calls Show, then steps the harness so that the tweens can run.
 */
#include "game/affinity/AffinityBar.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/Tween.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIBuilders.h"
#include "game/affinity/AffinityFixture.h"

class AffinityBarTest : public AffinityFixture {
protected:
    engine::GameObject* canvas = engine::CreateCanvas(eng, "Menu");
    engine::GameObject* barObject = nullptr;
    engine::Image* fill = nullptr;
    engine::FadeGroup* group = nullptr;
    AffinityBar* bar = nullptr;

    void SetUp() override {
        AffinityFixture::SetUp();
        barObject = engine::CreateUIObject(eng, "AffinityBar", canvas);
        // Inactive while it is put together, so that the bar has its BarFill and FadeGroup in
        // place when it first becomes active.
        barObject->SetActive(false);
        group = barObject->AddComponent<engine::FadeGroup>();
        fill = engine::CreateImage(eng, "Fill", barObject, {0, 0, 400, 40});
        fill->fillMethod = engine::FillMethod::Horizontal;
        bar = barObject->AddComponent<AffinityBar>();
        bar->BarFill = fill;
        barObject->SetActive(true);
        harness.Step();
    }
};

TEST_F(AffinityBarTest, TheBarFadesInAndFillsToTheSlotsShareOfTheTotal) {
    LoadTables(R"({"affinityKeys": [
        {"key": "a", "book": 1, "chapter": 3, "AffinityTarget": 1, "AffinityAmount": 3}], "Total": 12})");
    account->MergeKeyValue("a", "1");
    group->alpha = 1;
    bar->Show(0);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 0);
    // 3 of 12 points give 0.25. The share is known at once, while the drawn fill still starts from
    // 0.
    EXPECT_FLOAT_EQ(bar->Percent(), 0.25f);
    harness.StepFor(0.5);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    // OutCubic: a quarter of the time covers 1 - 0.75^3 of the way.
    EXPECT_NEAR(fill->FillAmount(), 0.25f * (1 - 0.75f * 0.75f * 0.75f), 1e-3);
    // With the 0.5 s above this makes 2 s, the whole length of the fill tween.
    harness.StepFor(1.5);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 0.25f);

    bar->Hide();
    harness.StepFor(0.2);
    EXPECT_FLOAT_EQ(group->alpha, 0);
}

TEST_F(AffinityBarTest, ABookWithoutPointsShowsAnEmptyBarNotAnUndefinedShare) {
    LoadTables(R"({"affinityKeys": [], "Total": 0})");
    bar->Show(0);
    // Dividing 0 points by a total of 0 would give NaN, which must not reach the image.
    EXPECT_EQ(bar->Percent(), 0.0f);
    harness.StepFor(2);
    EXPECT_TRUE(std::isfinite(fill->FillAmount()));
    EXPECT_EQ(fill->FillAmount(), 0.0f);
}

TEST_F(AffinityBarTest, ComingBackOnScreenFillsToTheLastShareAgain) {
    LoadTables(R"({"affinityKeys": [
        {"key": "a", "book": 1, "chapter": 3, "AffinityTarget": 2, "AffinityAmount": 5}], "Total": 10})");
    account->MergeKeyValue("a", "1");
    bar->Show(1);
    harness.StepFor(2);
    barObject->SetActive(false);
    // Wiped while hidden, so the 0.5 below (5 of 10) can only come from a new fill started by the
    // activation.
    fill->SetFillAmount(0);
    barObject->SetActive(true);
    harness.StepFor(2);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 0.5f);

    // A hidden fill is not animated.
    fill->gameObject()->SetActive(false);
    bar->SetFillPercentage(1);
    EXPECT_FALSE(eng.Tweens().IsTweening(fill));
}
