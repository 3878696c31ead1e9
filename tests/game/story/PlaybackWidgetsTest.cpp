/*
 * Plays a two-row script and checks that a tap mark, a row ID label and an auto button follow the
 * same DialogueSystem. The tap mark is told about row events through handlers the test adds, and
 * the button gets its system by pointer. The label and the button are read after a stepped frame,
 * so the order of clicks, steps and checks matters.
 */
#include <gtest/gtest.h>

#include "StoryTestSupport.h"
#include "engine/stage/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UIBuilders.h"
#include "game/story/AutoButton.h"
#include "game/story/ScriptIDDisplay.h"
#include "game/story/TapIndicator.h"

TEST(PlaybackWidgets, FollowThePlayback) {
    StoryScene scene;
    auto script = ParseScript(ScriptJson({{10, LineEnd()}, {20, LineEnd()}}));
    DialogueSystem& ds = *scene.system;
    auto& engine = scene.h.engine();
    auto* canvas = engine::CreateCanvas(engine, "Canvas");

    auto* mark = engine::CreateUIObject(engine, "TapMark", canvas);
    auto* animator = mark->AddComponent<engine::Animator>();
    auto* indicator = mark->AddComponent<TapIndicator>();
    ds.RowPlaying.Add([indicator](int) { indicator->RowPlay(); });
    ds.RowDone.Add([indicator](int) { indicator->RowDone(); });

    auto* idObject = engine::CreateUIObject(engine, "RowID", canvas, {300, 40});
    auto* label = idObject->AddComponent<engine::RichTextLabel>();
    idObject->AddComponent<ScriptIDDisplay>();

    auto* autoObject = engine::CreateUIObject(engine, "Auto", canvas);
    auto* image = autoObject->AddComponent<engine::Image>();
    auto* autoButton = autoObject->AddComponent<AutoButton>();
    autoButton->system = &ds;

    ds.LoadScript(script.get());
    scene.h.Step();
    EXPECT_EQ(label->Text(), "");  // ready: the label keeps its text
    ds.ScreenClick();
    EXPECT_FALSE(animator->GetBool("Ready"));
    scene.h.Step();
    EXPECT_EQ(label->Text(), "10");
    EXPECT_EQ(image->color, autoButton->lighten);
    // Together with the single step above this makes 90 frames, the 1.5 seconds a line end waits
    // by default, so row 10 is now done.
    scene.h.Step(89);
    EXPECT_TRUE(animator->GetBool("Ready"));
    EXPECT_EQ(label->Text(), "10");  // row 20 waits; the label keeps row 10
    // Row 10 is already done, so turning auto on moves play to row 20 without a click.
    ds.ToggleAuto();
    scene.h.Step();
    EXPECT_EQ(label->Text(), "20");
    EXPECT_EQ(image->color, autoButton->dimmed);
}
