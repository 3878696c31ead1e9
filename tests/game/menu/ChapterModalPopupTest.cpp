/*
 * Checks the chapter popup's texts, its price display and its fade-in. Tests open it through the
 * popup manager with show, then press its buttons by label and count confirmations through the
 * callback. Presses are refused until the fade-in has finished, so the tests step frames first.
 */
#include "game/menu/ChapterModalPopup.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/FadeGroup.h"
#include "game/popup/PopupFixture.h"

namespace {

class ChapterModalPopupTest : public PopupFixture {
protected:
    engine::Template<ChapterModalPopup> chapterPopup =
        engine::Template<ChapterModalPopup>([this](engine::GameObject* parent) {
            auto* popup = root<ChapterModalPopup>(parent, "ChapterPopup");
            fillModal(popup);
            popup->chapterNumberLabel = label(popup, "Number");
            // The number label hangs under Price, so hiding priceObject hides it as well.
            engine::GameObject* price = engine::CreateUIObject(eng, "Price", popup->gameObject());
            popup->priceObject = price;
            popup->priceNumberLabel =
                engine::CreateUIObject(eng, "PriceNumber", price)->AddComponent<engine::RichTextLabel>();
            return popup;
        });

    // confirmed has to outlive the popup, since the positive callback writes through it. The cast
    // yields null when the active popup is missing or of another type.
    ChapterModalPopup* show(int price, int* confirmed) {
        manager->ShowPopup(chapterPopup, ChapterModalPopup::parameter{"Harbour", "Dusk at the pier.", "07",
                                                                      "Start Chapter", "Cancel", price,
                                                                      [confirmed] { ++*confirmed; }, [] {}});
        return dynamic_cast<ChapterModalPopup*>(manager->ActivePopup());
    }
};

TEST_F(ChapterModalPopupTest, ShowsTheChapterAndItsPriceOnlyWhenItCostsSomething) {
    int confirmed = 0;
    ChapterModalPopup* popup = show(0, &confirmed);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(text(popup->titleLabel), "Harbour");
    EXPECT_EQ(text(popup->contentLabel), "Dusk at the pier.");
    EXPECT_EQ(text(popup->chapterNumberLabel), "07");
    EXPECT_EQ(text(popup->positiveButtonLabel), "Start Chapter");
    EXPECT_EQ(text(popup->negativeButtonLabel), "Cancel");
    EXPECT_FALSE(popup->priceObject->ActiveSelf());
    EXPECT_EQ(popup->Buttons(), (std::vector<std::string>{"Start Chapter", "Cancel"}));
    ASSERT_TRUE(stepUntilPressable());
    ASSERT_TRUE(popup->Press("Cancel"));
    EXPECT_EQ(confirmed, 0);
    // Lets the first popup close before the second is shown, so that the one read below is the new
    // one.
    framesUntilClosed(popup);
    harness.Step();

    popup = show(25, &confirmed);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->priceObject->ActiveSelf());
    EXPECT_EQ(text(popup->priceNumberLabel), "25");
}

TEST_F(ChapterModalPopupTest, FadesInFromTransparentOverSixTenthsOfASecondBeforeItTakesPresses) {
    int confirmed = 0;
    ChapterModalPopup* popup = show(0, &confirmed);
    ASSERT_NE(popup, nullptr);
    EXPECT_FLOAT_EQ(popup->fadeGroup->alpha, 0);
    EXPECT_TRUE(popup->fadeGroup->blocksInput);
    // The fade needs 36 steps, 0.6 s at 60 frames a second: after 35 a press is still refused, and
    // one more step opens the popup to presses.
    harness.Step(35);
    EXPECT_FALSE(popup->CanBePressed());
    EXPECT_FALSE(popup->Press("Start Chapter"));
    harness.Step();
    EXPECT_TRUE(popup->CanBePressed());
    EXPECT_FLOAT_EQ(popup->fadeGroup->alpha, 1);
    ASSERT_TRUE(popup->Press("Start Chapter"));
    // One, not two: the press refused during the fade did not run the callback.
    EXPECT_EQ(confirmed, 1);
}

}  // namespace
