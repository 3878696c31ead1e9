/*
 * Checks how books fly off the screen and come back, by stepping the harness to chosen moments and
 * comparing positions, active flags and buttons. Times add up over the steps of a test, so
 * changing one step shifts the later checks.
 */
#include "game/menu/BookSelect.h"

#include <gtest/gtest.h>

#include "game/menu/MenuFixture.h"

namespace {

using BookSelectTest = MenuFixture;

TEST_F(BookSelectTest, SelectBringsTheChosenBookHomeAfterTheOthersFlewOff) {
    books->scroll->content->anchoredPosition = {-400, 0};
    // Books are numbered from 1 here, so this chooses index 1.
    books->Select(2);
    EXPECT_FALSE(books->scroll->Enabled());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(books->BookButtonObjects[i]->interactable);

    harness.StepFor(0.1);
    EXPECT_NE(bookRect(0)->anchoredPosition, BookSelect::Slot(0)) << "the first one flies at once";
    EXPECT_EQ(bookRect(2)->anchoredPosition, BookSelect::Slot(2)) << "the second one to fly waits 0.15 s";
    harness.StepFor(0.5);
    EXPECT_EQ(bookRect(1)->anchoredPosition, BookSelect::Slot(1)) << "the chosen one waits 3 x 0.2 s";
    EXPECT_FALSE(bookObject(0)->ActiveSelf());
    EXPECT_EQ(bookRect(0)->anchoredPosition, (BookSelect::Slot(0) + engine::Vec2(-200, -1065)));
    harness.StepFor(0.55);
    EXPECT_EQ(bookRect(1)->anchoredPosition, BookSelect::HomeSlot);
    EXPECT_TRUE(bookObject(1)->ActiveSelf());
    EXPECT_FALSE(bookObject(2)->ActiveSelf());
    // The direction alternates in order of flight, not by index: book 2 is the second to leave, so
    // it goes the positive way, though HideAllImmediate sends it the negative way.
    EXPECT_EQ(bookRect(2)->anchoredPosition, (BookSelect::Slot(2) + engine::Vec2(200, 1065)));
    EXPECT_FLOAT_EQ(books->scroll->content->anchoredPosition.x, 0);
}

TEST_F(BookSelectTest, EnableAllRightAfterHideAllBringsEveryBookBack) {
    books->HideAll();
    harness.StepFor(0.3);
    // Called 0.3 s in, with throws begun; one left running would move or hide its book again.
    books->EnableAll();
    harness.StepFor(1);
    EXPECT_TRUE(books->scroll->Enabled());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(bookObject(i)->ActiveSelf());
        EXPECT_TRUE(books->BookButtonObjects[i]->interactable);
        EXPECT_EQ(bookRect(i)->anchoredPosition, BookSelect::Slot(i));
    }
}

TEST_F(BookSelectTest, HideAllImmediateThrowsEveryBookAtOnce) {
    books->HideAllImmediate();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(bookObject(i)->ActiveSelf());
        const float sign = i % 2 == 0 ? -1.0f : 1.0f;
        EXPECT_EQ(bookRect(i)->anchoredPosition, BookSelect::Slot(i) + BookSelect::ThrowAwayOffset * sign);
    }
    EXPECT_FALSE(books->scroll->Enabled());
}

}  // namespace
