/*
 * Drives the loading overlay through its static show and hide calls and its job callbacks, then
 * checks its state, texts and fades. State such as IsLoading() is checked right after a call,
 * while alpha is checked after stepping the harness, since fades need frames. For a job the
 * callbacks come in the order start, progress and loaded for each archive, then finish. The
 * fixture runs one frame after building the overlay so that it has started before a test touches
 * it; the last test does without the fixture to have no overlay at all.
 */
#include "game/content/LoadingBar.h"

#include <gtest/gtest.h>

#include "game/content/LoadingOverlayFixture.h"

namespace {

using LoadingBarTest = LoadingOverlayFixture;

// Shows are not counted: two ShowIcon() calls are undone by one HideIcon(). Loading state and
// input blocking change at the call itself, before the fade has run.
TEST_F(LoadingBarTest, OneHideUndoesAnyNumberOfShowsAndInputIsBlockedExactlyWhileLoading) {
    EXPECT_FALSE(LoadingBar::IsLoading());
    EXPECT_FALSE(catchesInput());
    EXPECT_FLOAT_EQ(bar->LoadingIconCanvasGroup->alpha, 0);

    LoadingBar::ShowIcon();
    LoadingBar::ShowIcon();
    EXPECT_TRUE(LoadingBar::IsLoading());
    EXPECT_TRUE(catchesInput());
    harness.StepFor(0.2);
    EXPECT_FLOAT_EQ(bar->LoadingIconCanvasGroup->alpha, 1);

    LoadingBar::HideIcon();
    EXPECT_FALSE(bar->ShowingIcon());
    EXPECT_FALSE(LoadingBar::IsLoading());
    EXPECT_FALSE(catchesInput());
    // The icon object stays until its fade-out ends.
    EXPECT_TRUE(bar->LoadingIconCanvasGroup->gameObject()->ActiveSelf());
    harness.StepFor(0.2);
    EXPECT_FLOAT_EQ(bar->LoadingIconCanvasGroup->alpha, 0);
    EXPECT_FALSE(bar->LoadingIconCanvasGroup->gameObject()->ActiveSelf());

    // The icon and the picture are independent; IsLoading drops with the last of them.
    LoadingBar::ShowIcon();
    LoadingBar::ShowImage("bg/harbour_dusk");
    LoadingBar::HideIcon();
    EXPECT_TRUE(LoadingBar::IsLoading());
    LoadingBar::HideImage();
    EXPECT_FALSE(LoadingBar::IsLoading());
}

// With no default pictures the image is tinted black. Otherwise a call without a name picks a
// default at random, and a given name wins over the defaults.
TEST_F(LoadingBarTest, PictureIsTheGivenOneARandomDefaultOrABlackScreen) {
    LoadingBar::ShowImage();
    EXPECT_EQ(bar->LoadingImage->color, engine::Color::Black());
    harness.StepFor(0.2);
    EXPECT_FLOAT_EQ(bar->LoadingImageFadeGroup->alpha, 1);

    bar->DefaultImages = {"loading/a", "loading/b"};
    int seenA = 0, seenB = 0;
    // Each call picks anew even while a picture is showing. With an even, independent choice,
    // either name turning up five times or fewer in 40 draws has a chance of about 1.4 in a
    // million, so the bounds below hardly ever fail by luck.
    for (int i = 0; i < 40; ++i) {
        LoadingBar::ShowImage();
        seenA += bar->LoadingImage->sprite == "loading/a";
        seenB += bar->LoadingImage->sprite == "loading/b";
    }
    EXPECT_EQ(seenA + seenB, 40);
    EXPECT_GT(seenA, 5);
    EXPECT_GT(seenB, 5);
    // The tint must go back to white after the black screen, or the sprite would be drawn black.
    EXPECT_EQ(bar->LoadingImage->color, engine::Color::White());

    LoadingBar::ShowImage("bg/rooftop_night");
    EXPECT_EQ(bar->LoadingImage->sprite, "bg/rooftop_night");
    LoadingBar::HideImage();
    harness.StepFor(0.2);
    EXPECT_FLOAT_EQ(bar->LoadingImageFadeGroup->alpha, 0);
}

// A report of 0 leaves the label empty. Later reports update label and fill in any case, but the
// percentage text and the raised bar need ShowBar() first.
TEST_F(LoadingBarTest, ProgressRaisesTheBarOnlyWhenAllowed) {
    bar->OnJobStart();
    bar->OnBundleProgress("menu", 0, 1);
    EXPECT_FALSE(bar->ShowingBar());
    EXPECT_EQ(bar->LoadingLabel->Text(), "");
    EXPECT_FLOAT_EQ(bar->BarFill->FillAmount(), 0);

    // Not allowed: the label and the fill follow, the bar layer stays down.
    bar->OnBundleProgress("menu", 0.5f, 1);
    EXPECT_FALSE(bar->ShowingBar());
    EXPECT_FALSE(LoadingBar::IsLoading());
    EXPECT_EQ(bar->LoadingLabel->Text(), "Loading Bundle menu, Progress : 50 (1/1)");
    EXPECT_FLOAT_EQ(bar->BarFill->FillAmount(), 0.5f);
    EXPECT_EQ(bar->BarPercentage->Text(), "");
    // Longer than the 0.2 seconds that complete the fade-in below, so an alpha still at 0 means
    // that no fade began.
    harness.StepFor(0.3);
    EXPECT_FLOAT_EQ(bar->LoadingBarCanvasGroup->alpha, 0);

    LoadingBar::ShowBar();
    bar->OnBundleProgress("menu", 0.5f, 1);
    EXPECT_TRUE(bar->ShowingBar());
    EXPECT_TRUE(LoadingBar::IsLoading());
    EXPECT_EQ(bar->BarPercentage->Text(), "50 %");
    EXPECT_FLOAT_EQ(bar->BarFill->FillAmount(), 0.5f);
    harness.StepFor(0.2);
    EXPECT_FLOAT_EQ(bar->LoadingBarCanvasGroup->alpha, 1);
}

// The label's count is the archives already loaded plus one: after one OnBundleLoaded() the next
// report reads (2/3).
TEST_F(LoadingBarTest, CountsArchivesOfAJobAndAForbiddenBarStaysUpUntilTheJobEnds) {
    LoadingBar::ShowBar();
    bar->OnJobStart();
    bar->OnBundleProgress("characters", 1, 3);
    bar->OnBundleLoaded();
    // 0.47f is slightly below 0.47, so cutting off its exact product with 100 would give 46; the
    // text must still say 47.
    bar->OnBundleProgress("bk1_ch2", 0.47f, 3);
    EXPECT_EQ(bar->BarPercentage->Text(), "47 %");
    EXPECT_EQ(bar->LoadingLabel->Text(), "Loading Bundle bk1_ch2, Progress : 47 (2/3)");

    // Withdrawing permission during a job doesn't lower a bar that is already up. OnJobFinish()
    // does, even though just two of the three archives were loaded.
    LoadingBar::HideBar();
    bar->OnBundleProgress("bk1_ch2", 0.9f, 3);
    EXPECT_TRUE(bar->ShowingBar());
    bar->OnBundleLoaded();
    bar->OnJobFinish();
    EXPECT_FALSE(bar->ShowingBar());
    EXPECT_EQ(bar->LoadingLabel->Text(), "");
    harness.StepFor(0.2);
    EXPECT_FALSE(bar->BarFill->gameObject()->ActiveSelf());
    EXPECT_FALSE(bar->BarPercentage->gameObject()->ActiveSelf());

    // A new job counts afresh, and the forbidden bar no longer appears.
    bar->OnJobStart();
    EXPECT_EQ(bar->DoneCount(), 0);
    bar->OnBundleProgress("bk1_ch3", 0.2f, 1);
    EXPECT_FALSE(bar->ShowingBar());
}

// The newcomer removes its whole canvas object, not just its component, and Instance() keeps
// pointing at the first overlay.
TEST_F(LoadingBarTest, ASecondOverlayDestroysItselfAndTheFirstSurvivesSceneChanges) {
    engine::GameObject* other = engine::CreateCanvas(eng, "OtherLoading");
    other->AddComponent<LoadingBar>();
    harness.Step();
    EXPECT_EQ(LoadingBar::Instance(), bar);
    EXPECT_EQ(eng.FindObject("OtherLoading"), nullptr);
    eng.ReplaceScenes("Next");
    harness.Step();
    EXPECT_EQ(LoadingBar::Instance(), bar);
}

// A plain TEST, because the fixture would build an overlay. Callers may use the static operations
// without checking that one exists.
TEST(LoadingBarWithoutOverlay, StaticOperationsDoNothing) {
    engine::Harness harness;
    LoadingBar::ShowIcon();
    LoadingBar::ShowImage();
    LoadingBar::ShowBar();
    EXPECT_EQ(LoadingBar::Instance(), nullptr);
    EXPECT_FALSE(LoadingBar::IsLoading());
}

}  // namespace
