/*
 * Checks how a chapter button fills its labels and when it fades out of sight. Each test adds a
 * button to a real ChapterList from a template, steps the harness so that the button starts and
 * updates, and then reads label texts or the FadeGroup's alpha. Whatever a test sets between
 * AddChapter and the first step is in place before the button starts.
 */
#include "game/menu/ChapterButton.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UIBuilders.h"
#include "game/menu/ChapterList.h"

namespace {

class ChapterButtonTest : public ::testing::Test {
protected:
    // The harness comes first because the members below are initialised from it in order: the
    // engine, the canvas, then the list on that canvas.
    engine::Harness harness;
    engine::Engine& eng = harness.engine();
    engine::GameObject* canvas = engine::CreateCanvas(eng, "Canvas");
    ChapterList* list = engine::CreateUIObject(eng, "ChapterList", canvas)->AddComponent<ChapterList>();

    // A button with a number and a title label and a picture, as the scene builds one.
    ChapterButtonTemplate buttonTemplate(bool withLabels = true) {
        ChapterButtonTemplate made;
        // The builder runs later, when AddChapter makes the copy, so withLabels is captured by
        // value; the fixture is held through this and has to outlive the template.
        made.button = engine::Template<ChapterButton>([this, withLabels](engine::GameObject* parent) {
            engine::Button* button = engine::CreateButton(eng, "Button", parent, {0, 0, 280, 400});
            button->gameObject()->AddComponent<engine::FadeGroup>();
            auto* chapter = button->gameObject()->AddComponent<ChapterButton>();
            chapter->button = button;
            chapter->image = button->gameObject()->GetComponent<engine::Image>();
            chapter->image->sprite = "chapter_frame";
            if (withLabels) {
                auto label = [&](const char* name) {
                    return engine::CreateUIObject(eng, name, button->gameObject())
                        ->AddComponent<engine::RichTextLabel>();
                };
                chapter->chapterNumberLabel = label("Number");
                chapter->chapterTitleLabel = label("Title");
            }
            return chapter;
        });
        return made;
    }
};

TEST_F(ChapterButtonTest, ShowsItsNumberWithTwoDigitsOrItsOverrideAndItsTitleOnceStarted) {
    struct Case {
        int chapter;
        std::string override;
        std::string title;
        std::string number;
        std::string shownTitle;
    };
    engine::LogCapture log;
    // Buttons of earlier cases stay in the list, so each check goes through the pointer AddChapter
    // returned. Chapter 7 is padded to "07", 123 keeps its three digits, and "Epilogue" replaces
    // chapter 3's number altogether.
    for (const Case& c :
         {Case{7, "", "Harbour", "07", "Harbour"}, Case{12, "", "", "12", ""}, Case{123, "", "", "123", ""},
          Case{0, "", "", "00", ""}, Case{3, "Epilogue", "End", "Epilogue", "End"}}) {
        ChapterButtonTemplate made = buttonTemplate();
        made.bookID = 1;
        made.chapterID = c.chapter;
        made.chapterTextOverride = c.override;
        made.chapterTitleText = c.title;
        ChapterButton* button = list->AddChapter(made, -1);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->chapterNumberLabel->Text(), "") << "labels fill when the button starts";
        harness.Step();
        EXPECT_EQ(button->chapterNumberLabel->Text(), c.number) << c.chapter;
        EXPECT_EQ(button->chapterTitleLabel->Text(), c.shownTitle) << c.chapter;
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Epilogue"));

    // Labels are optional.
    ChapterButtonTemplate bare = buttonTemplate(false);
    bare.chapterID = 4;
    ASSERT_NE(list->AddChapter(bare, -1), nullptr);
    // No expectation follows: the check is that a button with both label pointers unset gets
    // through its start.
    harness.Step();
}

TEST_F(ChapterButtonTest, TurnsTransparentOnlyPastTheEdgesOfTheVisibleRow) {
    struct Case {
        float buttonX;
        float rowX;
        float alpha;
    };
    // p = button x - 254 + row x; drawn while -600 <= p <= 1700.
    for (const Case& c : {Case{1954, 0, 1}, Case{1954.5f, 0, 0}, Case{2954, -1000, 1}, Case{2955, -1000, 0},
                          Case{-346, 0, 1}, Case{-346.5f, 0, 0}, Case{0, -346, 1}, Case{0, -347, 0}}) {
        ChapterButton* button = list->AddChapter(buttonTemplate(), -1);
        // Set after the add, so that nothing the add does to the position can undo it. For 1954.5
        // in a row at 0, p is 1700.5 and the button is transparent; 2954 in a row at -1000 gives
        // exactly 1700 and still shows.
        button->gameObject()->GetComponent<engine::RectTransform>()->anchoredPosition.x = c.buttonX;
        list->gameObject()->GetComponent<engine::RectTransform>()->anchoredPosition.x = c.rowX;
        harness.Step();
        EXPECT_FLOAT_EQ(button->gameObject()->GetComponent<engine::FadeGroup>()->alpha, c.alpha)
            << c.buttonX << " in a row at " << c.rowX;
        list->ClearAll();
        harness.Step();
    }
}

TEST_F(ChapterButtonTest, AScrollRectSetBeforeItStartsIsKept) {
    engine::GameObject* row = engine::CreateUIObject(eng, "Row", canvas);
    auto* rowRect = row->GetComponent<engine::RectTransform>();
    ChapterButton* button = list->AddChapter(buttonTemplate(), -1);
    button->SetScrollRect(rowRect);
    // This row takes p far below -600, while the list's own rect has not been moved, so an alpha
    // of 0 shows that starting did not swap Row for the list.
    rowRect->anchoredPosition.x = -5000;
    harness.Step();
    EXPECT_FLOAT_EQ(button->gameObject()->GetComponent<engine::FadeGroup>()->alpha, 0);
}

}  // namespace
