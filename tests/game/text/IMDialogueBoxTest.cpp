/*
 * Checks the chat-style dialogue box, where messages appear as bubbles that slide in from the
 * side, push the earlier ones up and are recycled from a fixed set of eight. Each test sends
 * messages through the dialogue manager, steps the engine for a stretch of time and compares
 * positions and flags. A bubble moves from the pool to the spawned list when it is sent, and back
 * to the pool once its exit after a clear has ended. The stretches stepped depend on the lengths
 * of the animations, so changing those lengths means adjusting the tests.
 */
#include "game/text/IMDialogueBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/text/DialogueBoxFixture.h"

namespace dialogue_testing {
namespace {

class IMDialogueBoxTest : public DialogueBoxFixture {
protected:
    const Color blue{0.3f, 0.6f, 1, 1};

    // Sends by way of the manager, as a story would, and returns the newest bubble, which the box
    // keeps at the back of its list. No frame is stepped here, so the caller sees the bubble at
    // its starting position.
    IMMessageBox* Send(const std::string& message, bool left = true, DialogueValue icon = std::monostate{}) {
        manager->ShowDialogueText<IMDialogueBox>({message, left, blue, icon});
        auto& spawned = im->spawnedBox();
        return spawned.empty() ? nullptr : spawned.back().Get();
    }
    static engine::RectTransform* RectOf(IMMessageBox* bubble) {
        return bubble->gameObject()->GetComponent<engine::RectTransform>();
    }
    static Vec2 PositionOf(IMMessageBox* bubble) { return RectOf(bubble)->anchoredPosition; }
    static bool IconShown(IMMessageBox* bubble) { return bubble->Icon->gameObject()->ActiveSelf(); }
    // The height at which a new bubble enters and rests. One that is shorter than the icon is
    // raised by the difference: with a slot of 216 and an offset of 400, a height of 100 gives
    // 516, while a height of 300 gives 400.
    float StartY(IMMessageBox* bubble) const {
        return std::max(im->MinSizeForIcon - bubble->ExpectedHeight(), 0.0f) + im->startingOffsetY;
    }
};

TEST_F(IMDialogueBoxTest, StartingFillsThePoolWithInactiveBubblesUnderTheHolder) {
    EXPECT_EQ(IMDialogueBox::instance.Get(), im);
    ASSERT_EQ(im->pooledBox().size(), 8u);
    for (auto& bubble : im->pooledBox()) {
        EXPECT_FALSE(bubble->gameObject()->ActiveSelf());
        EXPECT_EQ(bubble->gameObject()->Parent(), im->messageBoxsHolderRect->gameObject());
    }
    EXPECT_TRUE(im->spawnedBox().empty());
}

TEST_F(IMDialogueBoxTest, BubblesSlideInFromTheirSideBeneathTheOthersAndTheThreadMovesUpByTheNewSlot) {
    IMMessageBox* first = Send("short");
    const float firstHeight = first->ExpectedHeight();
    ASSERT_GT(firstHeight, 0);
    ASSERT_LT(firstHeight, im->MinSizeForIcon);
    EXPECT_EQ(PositionOf(first), Vec2(-3000, StartY(first)));
    // The newest bubble becomes the first sibling, which puts it beneath the older ones.
    EXPECT_EQ(first->gameObject()->SiblingIndex(), 0);
    harness.StepFor(0.4);
    EXPECT_EQ(PositionOf(first), Vec2(0, 216 - firstHeight + 400));
    EXPECT_EQ(Alpha(im->fadeGroup), 1);

    // Seven lines are taller than the icon's slot.
    IMMessageBox* second = Send("1\n2\n3\n4\n5\n6\n7", false);
    // Needed for the expectations below: only a bubble taller than the icon starts at 400 exactly
    // and moves the thread by its own height.
    const float secondHeight = second->ExpectedHeight();
    ASSERT_GT(secondHeight, im->MinSizeForIcon);
    EXPECT_EQ(PositionOf(second), Vec2(3000, 400));
    EXPECT_EQ(second->gameObject()->SiblingIndex(), 0);
    EXPECT_EQ(first->gameObject()->SiblingIndex(), 1);
    // The thread's move up is over after 0.2 seconds, while the slide from the side is checked
    // after 0.4.
    harness.StepFor(0.2);
    EXPECT_EQ(PositionOf(first).y, 216 - firstHeight + 400 + secondHeight + 60);
    harness.StepFor(0.2);
    EXPECT_EQ(PositionOf(second), Vec2(0, 400));

    // A short newcomer still moves the thread by the icon's slot.
    Send("ok");
    harness.StepFor(0.4);
    // The slot is the larger of the bubble's height and 216, plus a gap of 60, so the short
    // newcomer lifts this one from 400 to 676.
    EXPECT_EQ(PositionOf(second).y, 400 + 216 + 60);
    EXPECT_EQ(PositionOf(first).y, 216 - firstHeight + 400 + secondHeight + 60 + 216 + 60);
}

// Each move up starts from where the one before would leave the bubble, so messages that come faster
// than the thread moves (several in one row) still stack a slot apart.
TEST_F(IMDialogueBoxTest, MessagesFasterThanTheMovesStillStackASlotApart) {
    // Both gaps are shorter than the 0.2 seconds of a move: 0 sends all three in one frame, and
    // 0.1 sends the next while a move is still halfway.
    for (double gap : {0.0, 0.1}) {
        SCOPED_TRACE(gap);
        IMMessageBox* a = Send("a");
        harness.StepFor(gap);
        IMMessageBox* b = Send("b", false);
        harness.StepFor(gap);
        IMMessageBox* c = Send("c");
        Settle();
        const float slot = 216 + 60;  // short lines take the icon's slot
        EXPECT_EQ(PositionOf(c).y, StartY(c));
        EXPECT_EQ(PositionOf(b).y, StartY(b) + slot);
        // Pushed by both b and c, so it ends 2 * 276 = 552 above its start. If a move started from
        // the position reached so far, it would end lower.
        EXPECT_EQ(PositionOf(a).y, StartY(a) + 2 * slot);
        // Empties the thread and lets the exits finish, so the second gap starts from the same
        // state as the first.
        im->ClearMessages();
        Settle();
    }
}

TEST_F(IMDialogueBoxTest, TheBubbleBodyGrowsToTheTextsHeight) {
    IMMessageBox* bubble = Send("1\n2\n3");
    engine::RectTransform* content = bubble->contentRect.Get();
    // Taken before the growth, to show that only the height is animated and the width stays.
    const float width = content->Size().x;
    harness.StepFor(0.15);
    // Halfway through the growth of 0.3 seconds, the body must be strictly between nothing and the
    // full height; a body that jumped to its size would fail here.
    EXPECT_GT(content->Size().y, 0);
    EXPECT_LT(content->Size().y, bubble->ExpectedHeight());
    harness.StepFor(0.15);
    EXPECT_EQ(content->Size(), Vec2(width, bubble->ExpectedHeight()));
    EXPECT_EQ(bubble->BGSprite->color, blue);
    Settle();
    EXPECT_EQ(Shown(bubble->contentText.Get()), "1\n2\n3");
}

TEST_F(IMDialogueBoxTest, DirectionMirrorsTheBackgroundAndMovesIconAndBody) {
    IMMessageBox* bubble = Send("hi");
    struct Case {
        bool left;
        float scaleX, iconX, boxX;
    };
    // The bubble was sent as a left one, so the right side comes first and both calls have
    // something to change.
    const Case cases[] = {{false, -1, 515, 110}, {true, 1, -630, 49}};
    auto* iconRect = bubble->Icon->gameObject()->GetComponent<engine::RectTransform>();
    // Odd heights set by hand, to show that changing the direction writes only the x of the icon
    // and the body.
    iconRect->anchoredPosition.y = -12;
    bubble->boxRect->anchoredPosition.y = 34;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        bubble->SetDirection(c.left);
        EXPECT_EQ(bubble->BGSprite->gameObject()->transform.localScale, engine::Vec3(c.scaleX, 1, 1));
        EXPECT_EQ(bubble->BGShadow->gameObject()->transform.localScale, engine::Vec3(c.scaleX, 1, 1));
        EXPECT_EQ(iconRect->anchoredPosition, Vec2(c.iconX, -12));
        EXPECT_EQ(bubble->boxRect->anchoredPosition, Vec2(c.boxX, 34));
    }
}

TEST_F(IMDialogueBoxTest, AnIconShowsOnlyOnTheFirstOfARunAndAgainAfterClearing) {
    const Picture mia{"icons/mia"};
    const Picture kai{"icons/kai"};
    struct Step {
        DialogueValue icon;
        bool shown;
    };
    const Step steps[] = {
        {mia, true}, {mia, false}, {mia, false}, {kai, true}, {std::monostate{}, false}, {mia, true},
    };
    for (const Step& s : steps) {
        IMMessageBox* bubble = Send("m", true, s.icon);
        EXPECT_EQ(IconShown(bubble), s.shown);
        // The picture is compared only where the icon shows; what a hidden icon holds is left
        // open.
        if (s.shown) {
            EXPECT_EQ(bubble->Icon->sprite, std::get<Picture>(s.icon).name);
        }
    }
    im->ClearMessages();
    // Forgotten at once, before the exits end. Mia was the last icon sent, so without this the
    // message below would count as part of the same run and show none.
    EXPECT_EQ(im->lastIcon(), std::nullopt);
    Settle();
    EXPECT_TRUE(IconShown(Send("m", true, mia)));
}

TEST_F(IMDialogueBoxTest, ANinthMessageReusesTheOldestBubbleAtOnce) {
    std::vector<IMMessageBox*> sent;
    for (int i = 1; i <= 8; ++i) {
        sent.push_back(Send("m" + std::to_string(i)));
        harness.Step();
    }
    EXPECT_TRUE(im->pooledBox().empty());
    // The oldest bubble is still moving up after the eighth message when the ninth takes it.
    IMMessageBox* ninth = Send("m9", false);
    ASSERT_EQ(ninth, sent.front());
    ASSERT_EQ(im->spawnedBox().size(), 8u);
    // The reused bubble has left the front of the list for the back, so the second message is now
    // the oldest and next in line.
    EXPECT_EQ(im->spawnedBox().front().Get(), sent[1]);
    EXPECT_EQ(PositionOf(ninth), Vec2(3000, StartY(ninth)));
    harness.StepFor(0.2);
    // The old move up would have ended by now and carried the bubble off its start, so an
    // unchanged height shows that reuse cancelled it.
    EXPECT_EQ(PositionOf(ninth).y, StartY(ninth));
    Settle();
    EXPECT_EQ(PositionOf(ninth), Vec2(0, StartY(ninth)));
    EXPECT_EQ(Shown(ninth->contentText.Get()), "m9");
    EXPECT_TRUE(ninth->gameObject()->ActiveSelf());
}

TEST_F(IMDialogueBoxTest, ClearingSendsEveryBubbleUpAndAwayBackToThePool) {
    // A braced list is evaluated from left to right, so the bubbles are sent in the order a, b, c.
    std::vector<IMMessageBox*> sent = {Send("a"), Send("b"), Send("c")};
    Settle();
    im->ClearMessages();
    // The list empties at the call, but the bubbles stay active until their exit ends, between 0.2
    // and 0.4 seconds later.
    EXPECT_TRUE(im->spawnedBox().empty());
    harness.StepFor(0.2);
    for (IMMessageBox* bubble : sent) {
        EXPECT_TRUE(bubble->gameObject()->ActiveSelf());
        EXPECT_GT(PositionOf(bubble).y, 400);
    }
    harness.StepFor(0.2);
    for (IMMessageBox* bubble : sent) {
        EXPECT_FALSE(bubble->gameObject()->ActiveSelf());
        EXPECT_EQ(PositionOf(bubble).y, 2000);
    }
    EXPECT_EQ(im->pooledBox().size(), 8u);
    EXPECT_EQ(Alpha(im->fadeGroup), 0);
    // Returning a pooled bubble again does not add it twice.
    im->ReturnToPool(sent.front());
    EXPECT_EQ(im->pooledBox().size(), 8u);
}

TEST_F(IMDialogueBoxTest, AMessageWhileEveryBubbleIsLeavingFinishesTheirExitAtOnce) {
    std::vector<IMMessageBox*> sent;
    for (int i = 1; i <= 8; ++i)
        sent.push_back(Send("m" + std::to_string(i)));
    Settle();
    im->ClearMessages();
    harness.StepFor(0.1);
    // Bubbles on their way out are in neither list, so at this moment there is nothing free to
    // take and nothing spawned to reuse.
    ASSERT_TRUE(im->pooledBox().empty());

    IMMessageBox* fresh = Send("again");
    // Finishing the exits returns the bubbles oldest first, and the pool hands out the first one
    // returned. That leaves 8 - 1 = 7 in it.
    ASSERT_EQ(fresh, sent.front());
    EXPECT_EQ(im->pooledBox().size(), 7u);
    // An exit cut short must leave the same state as one that ran to its end: inactive and at
    // 2000.
    for (auto& pooled : im->pooledBox()) {
        EXPECT_FALSE(pooled->gameObject()->ActiveSelf());
        EXPECT_EQ(PositionOf(pooled.Get()).y, 2000);
    }
    // The reused bubble's old exit is over: it stays on screen where the new message put it.
    EXPECT_EQ(PositionOf(fresh), Vec2(-3000, StartY(fresh)));
    Settle();
    EXPECT_TRUE(fresh->gameObject()->ActiveSelf());
    EXPECT_EQ(PositionOf(fresh), Vec2(0, StartY(fresh)));
    ASSERT_EQ(im->spawnedBox().size(), 1u);
    EXPECT_EQ(im->spawnedBox().front().Get(), fresh);
    // Still 7 after everything has run out: a leftover exit would have returned the bubble in use
    // to the pool and made it 8.
    EXPECT_EQ(im->pooledBox().size(), 7u);
}

}  // namespace
}  // namespace dialogue_testing
