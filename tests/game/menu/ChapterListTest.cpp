/*
 * Checks how ChapterList copies a template into child buttons, names, orders and places them, and
 * passes their taps on. Tests change one template between AddChapter calls, then look at the
 * list's children or at the taps recorded by the OnSelectedBook listener. Clearing queues the
 * children for destruction, so some checks turn on whether a frame has been stepped since.
 */
#include "game/menu/ChapterList.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/Harness.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBuilders.h"
#include "game/menu/ChapterButton.h"

namespace {

class ChapterListTest : public ::testing::Test {
protected:
    engine::Harness harness;
    engine::Engine& eng = harness.engine();
    engine::GameObject* canvas = engine::CreateCanvas(eng, "Canvas");
    ChapterList* list = engine::CreateUIObject(eng, "ChapterList", canvas)->AddComponent<ChapterList>();
    // Pairs of book and chapter ID, in the order the taps arrived.
    std::vector<std::pair<int, int>> taps;

    void SetUp() override {
        list->OnSelectedBook.Add([this](int book, int chapter) { taps.emplace_back(book, chapter); });
    }

    ChapterButtonTemplate thumbnail() {
        ChapterButtonTemplate made;
        made.button = engine::Template<ChapterButton>([this](engine::GameObject* parent) {
            engine::Button* button = engine::CreateButton(eng, "Thumb", parent, {0, 0, 200, 200});
            auto* chapter = button->gameObject()->AddComponent<ChapterButton>();
            chapter->button = button;
            chapter->image = button->gameObject()->GetComponent<engine::Image>();
            // This sprite is what a copy keeps when the template's own sprite is unset.
            chapter->image->sprite = "frame";
            return chapter;
        });
        return made;
    }
    static void tap(ChapterButton* button) { button->button->onClick.Invoke(); }
};

TEST_F(ChapterListTest, EachCopyKeepsTheValuesItWasAddedWithAndReportsThemWhenTapped) {
    ChapterButtonTemplate made = thumbnail();
    std::vector<ChapterButton*> copies;
    for (int book : {31, 32, 33}) {
        made.bookID = book;
        made.chapterID = 1;
        made.sprite = "cg" + std::to_string(book) + "_thumb";
        copies.push_back(list->AddChapter(made, -1));
    }
    made.sprite = "";  // no picture in the archive
    made.bookID = 34;
    copies.push_back(list->AddChapter(made, -1));
    // Unset is not the same as empty: the empty text above clears the picture, while reset leaves
    // the builder's "frame" in place.
    made.sprite.reset();
    made.bookID = 35;
    copies.push_back(list->AddChapter(made, -1));

    ASSERT_EQ(list->gameObject()->ChildCount(), 5u);
    EXPECT_EQ(list->gameObject()->Child(0)->Name(), "bk31_ch1");
    EXPECT_EQ(list->gameObject()->Child(4)->Name(), "bk35_ch1");
    EXPECT_EQ(copies[1]->image->sprite, "cg32_thumb");
    EXPECT_EQ(copies[3]->image->sprite, "") << "a missing thumbnail shows no picture";
    EXPECT_EQ(copies[4]->image->sprite, "frame") << "an unset picture keeps the template's";

    // The template was changed after the first copies; each copy reports its own IDs.
    tap(copies[0]);
    tap(copies[2]);
    tap(copies[3]);
    // By now the template holds book 35, so 31, 33 and 34 can come from the copies alone.
    EXPECT_EQ(taps, (std::vector<std::pair<int, int>>{{31, 1}, {33, 1}, {34, 1}}));
}

TEST_F(ChapterListTest, ClearAllRemovesEveryButtonAtTheEndOfTheFrameAndNewOnesStayPut) {
    ChapterButtonTemplate made = thumbnail();
    for (int c = 1; c <= 3; ++c) {
        made.chapterID = c;
        list->AddChapter(made, -1);
    }
    harness.Step();
    list->ClearAll();
    made.chapterID = 9;
    ChapterButton* kept = list->AddChapter(made, -1);
    // The three cleared buttons still count beside the new one until the step below.
    EXPECT_EQ(list->gameObject()->ChildCount(), 4u) << "destruction waits for the end of the frame";
    harness.Step();
    ASSERT_EQ(list->gameObject()->ChildCount(), 1u);
    EXPECT_EQ(list->gameObject()->Child(0), kept->gameObject());
    tap(kept);
    // bookID was not set on this template, and 0 is its default.
    EXPECT_EQ(taps, (std::vector<std::pair<int, int>>{{0, 9}}));
}

TEST_F(ChapterListTest, ASiblingIndexAboveZeroPlacesTheCopyAndATemplateThatBuildsNothingIsSkipped) {
    ChapterButtonTemplate made = thumbnail();
    for (int c = 1; c <= 3; ++c) {
        made.chapterID = c;
        // -1 appends, while 1 puts chapter 3 between the first two, giving the order 1, 3, 2.
        list->AddChapter(made, c == 3 ? 1 : -1);
    }
    EXPECT_EQ(list->gameObject()->Child(1)->Name(), "bk0_ch3");
    EXPECT_EQ(list->AddChapter(ChapterButtonTemplate{}, -1), nullptr);
    EXPECT_EQ(list->gameObject()->ChildCount(), 3u);
}

TEST_F(ChapterListTest, AGridPlacesCopiesInItsSlotsCountingOnlyButtonsThatStay) {
    list->grid = {.columns = 3, .first = {254, -20}, .step = {309, 250}};
    ChapterButtonTemplate made = thumbnail();
    auto positionOf = [](ChapterButton* button) {
        return button->gameObject()->GetComponent<engine::RectTransform>()->anchoredPosition;
    };
    std::vector<ChapterButton*> copies;
    for (int i = 0; i < 4; ++i)
        copies.push_back(list->AddChapter(made, -1));
    // Copy 2 is in the third column: x = 254 + 2 * 309 = 872. Copy 3 wraps to the second row,
    // where the positive step of 250 moves down: y = -20 - 250 = -270.
    EXPECT_EQ(positionOf(copies[2]), (engine::Vec2{254 + 618, -20}));
    EXPECT_EQ(positionOf(copies[3]), (engine::Vec2{254, -270}));
    // The list has to reach past the last column by the first offset again, 1126 in all.
    EXPECT_GE(list->gameObject()->GetComponent<engine::RectTransform>()->sizeDelta.x, 254 + 618 + 254);

    // Cleared in this frame: the next copy takes the first slot again.
    list->ClearAll();
    // The four queued buttons are still children but take no slot; counting them would put this
    // copy in the fifth, at x 563 and y -270.
    EXPECT_EQ(positionOf(list->AddChapter(made, -1)), (engine::Vec2{254, -20}));
}

}  // namespace
