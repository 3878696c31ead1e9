/*
 * Follows a notice from its parked place into view and out again, and checks what a second notice
 * does while the first is still up. The bar and its icon slide separately, so their heights are
 * read apart. Times count from the moment of showing on the unscaled clock, which also runs while
 * the game is paused.
 */
#include "game/popup/NotificationBar.h"

#include <gtest/gtest.h>

#include "engine/Harness.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UIBuilders.h"

namespace {

class NotificationBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::GameObject* canvas = engine::CreateCanvas(eng, "NoticeCanvas");
        // The height of 264 is also the bar's parked position, as 100 is the icon's: each is
        // parked off by its own height.
        engine::GameObject* bar = engine::CreateUIObject(eng, "Bar", canvas, {1200, 264});
        engine::GameObject* icon = engine::CreateUIObject(eng, "Icon", canvas, {100, 100});
        notice = bar->AddComponent<NotificationBar>();
        notice->BGRect = bar->GetComponent<engine::RectTransform>();
        notice->IconRect = icon->GetComponent<engine::RectTransform>();
        notice->TextLabel = engine::CreateUIObject(eng, "Text", bar)->AddComponent<engine::RichTextLabel>();
        harness.Step();
    }
    float barHeight() const { return notice->BGRect->anchoredPosition.y; }
    float iconHeight() const { return notice->IconRect->anchoredPosition.y; }
    // Steps to that unscaled time.
    void stepTo(double seconds) { harness.StepFor(seconds - eng.unscaledTime()); }

    engine::Harness harness;
    // Refers into the harness, which must therefore be declared first: members are initialized in
    // the order of their declaration.
    engine::Engine& eng = harness.engine();
    NotificationBar* notice = nullptr;
};

TEST_F(NotificationBarTest, StartsParkedSlidesInAndLeavesFiveSecondsLater) {
    EXPECT_FLOAT_EQ(barHeight(), 264);
    EXPECT_FLOAT_EQ(iconHeight(), 100);
    const double shownAt = eng.unscaledTime();
    NotificationBar::ShowNotification("You have unlocked a hidden chapter!");
    EXPECT_EQ(notice->TextLabel->Text(), "You have unlocked a hidden chapter!");
    // The bar waits 0.1 s before moving; the icon moves at once.
    stepTo(shownAt + 0.05);
    EXPECT_FLOAT_EQ(barHeight(), 264);
    EXPECT_LT(iconHeight(), 100);
    stepTo(shownAt + 0.6);
    EXPECT_FLOAT_EQ(barHeight(), 95);
    EXPECT_FLOAT_EQ(iconHeight(), -55);
    // The stay is counted in real time: a pause of the game does not lengthen it.
    eng.SetTimeScale(0);
    stepTo(shownAt + 4.9);
    eng.SetTimeScale(1);
    EXPECT_FLOAT_EQ(barHeight(), 95);
    stepTo(shownAt + 5.6);
    EXPECT_FLOAT_EQ(barHeight(), 264);
    EXPECT_FLOAT_EQ(iconHeight(), 100);
}

TEST_F(NotificationBarTest, ASecondNoticeReplacesTheTextAtOnceAndHidesWithTheFirstOnesTimer) {
    std::vector<std::string> shown;
    notice->NoticeShown.Add([&](const std::string& text) { shown.push_back(text); });
    const double firstAt = eng.unscaledTime();
    notice->ShowText("first");
    stepTo(firstAt + 3);
    // A timer of its own would keep this notice up until 8 s; the first one's ends at 5 s.
    notice->ShowText("second");
    EXPECT_EQ(notice->TextLabel->Text(), "second");
    EXPECT_EQ(shown, (std::vector<std::string>{"first", "second"}));
    stepTo(firstAt + 4.9);
    EXPECT_FLOAT_EQ(barHeight(), 95);
    // 2 s after the second notice, the first one's hide takes the bar away.
    stepTo(firstAt + 5.5);
    EXPECT_FLOAT_EQ(barHeight(), 264);
    // Past those 8 s as well: the bar is still parked and has not moved again.
    stepTo(firstAt + 9);
    EXPECT_FLOAT_EQ(barHeight(), 264);
}

}  // namespace
