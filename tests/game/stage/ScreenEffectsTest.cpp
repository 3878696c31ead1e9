/*
 * Plays screen-effect commands as JSON script text and checks what they do to the overlay, the
 * camera, the pink filter and two switched objects. Frames are stepped by hand through the
 * harness, so a fade can be inspected partway and at its exact end. The transcript collects a line
 * for each command's effect in order and is compared whole, so some tests clear it after their
 * setup. Other setups call the effects object directly to reach a starting state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/FadeGroup.h"
#include "engine/ui/UIBuilders.h"
#include "game/stage/StageEffectsScene.h"
#include "game/story/Story.h"

namespace stage_testing {
namespace {

using Lines = std::vector<std::string>;

class ScreenEffectsTest : public StageEffectsScene {
protected:
    float overlayAlpha() const { return overlay()->color.a; }
};

TEST_F(ScreenEffectsTest, DimFadesTheOverlayInAndOutAndSwitchesItOffWhenClear) {
    play(R"({"type": "DimSceneCommand", "amount": 0.6, "delay": -1})");  // black over 0.8 s by default
    EXPECT_TRUE(overlayShown());
    h.StepFor(0.4);
    EXPECT_GT(overlayAlpha(), 0.1f);
    EXPECT_LT(overlayAlpha(), 0.6f);
    h.StepFor(0.4);
    EXPECT_FLOAT_EQ(overlayAlpha(), 0.6f);

    // A new colour shows at once over the opacity already there.
    play(R"({"type": "DimSceneCommand", "amount": 0.6, "delay": -1, "color": "#FF0000", "duration": 1})");
    EXPECT_EQ(overlay()->color, (Color{1, 0, 0, 0.6f}));

    play(R"({"type": "DimSceneCommand", "amount": 0, "delay": -1})");
    h.StepFor(0.4);
    // The overlay has to stay switched on until the fade to zero has ended; switching it off at
    // the start would cut the fade short. At 0.4 of 0.8 s it still shows.
    EXPECT_TRUE(overlayShown());
    EXPECT_GT(overlayAlpha(), 0);
    h.StepFor(0.4);
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(overlayAlpha(), 0);
    EXPECT_EQ(transcript, (Lines{"dim 0.6 over 0.8", "dim 0.6 over 1", "dim 0 over 0.8"}));
}

TEST_F(ScreenEffectsTest, NegativeDimAmountClearsLikeZeroAndNeverShowsTheOverlay) {
    for (const char* amount : {"-0.5", "0"}) {
        SCOPED_TRACE(amount);
        // Gives each pass a half-opaque overlay to clear, since the pass before leaves it switched
        // off. Clearing the transcript afterwards keeps only the two script commands in the
        // comparison.
        effects->DimScreen(0.5f, Color::Black(), 0);
        h.Step();
        transcript.clear();
        play(std::string(R"({"type": "DimSceneCommand", "delay": -1, "duration": 0.5, "amount": )") + amount +
             "}");
        h.StepFor(0.5);
        EXPECT_FALSE(overlayShown());
        EXPECT_EQ(overlayAlpha(), 0);

        // From clear, it does not flash the overlay on.
        play(std::string(R"({"type": "DimSceneCommand", "delay": -1, "duration": 0.5, "amount": )") + amount +
             "}");
        EXPECT_FALSE(overlayShown());
        // Both passes expect the same lines, so -0.5 must already be 0 by the time it is reported.
        EXPECT_EQ(transcript, (Lines{"dim 0 over 0.5", "dim 0 over 0.5"}));
    }
}

TEST_F(ScreenEffectsTest, DimDuringAFadeOutKeepsTheOverlayOn) {
    effects->DimScreen(0.5f, Color::Black(), 0);
    effects->DimScreen(0, Color::Black(), 1);
    h.StepFor(0.5);
    // Comes halfway through a fade that would end, and switch the overlay off, at 1 s. The new
    // fade ends at 1.5 s and the checks come at 2.5 s, late enough to catch a leftover switch-off.
    effects->DimScreen(0.5f, Color::Black(), 1);
    h.StepFor(2);  // past the end of the fade-out, whose switch-off must not come
    EXPECT_TRUE(overlayShown());
    EXPECT_FLOAT_EQ(overlayAlpha(), 0.5f);
}

TEST_F(ScreenEffectsTest, PinkFilterFadesOverOnePointTwoSecondsFromWhereItIs) {
    engine::FadeGroup* pink = effects->PinkParticle.Get();
    play(R"({"type": "ParticleEffectCommand", "effectType": "pinkfilter", "enable": true})");
    // One frame short of 1.2 s the filter must still be below full, and the next step must land on
    // exactly 1, which pins the duration to the frame.
    h.StepFor(1.2 - h.dt);
    EXPECT_GT(pink->alpha, 0.9f);
    EXPECT_LT(pink->alpha, 1);
    h.Step();
    EXPECT_EQ(pink->alpha, 1);

    play(R"({"type": "ParticleEffectCommand", "effectType": 3, "enable": false})");
    h.StepFor(0.6);
    const float halfway = pink->alpha;
    // Turned on again in the middle of the fade-out. A fade restarting from 0 would drop below
    // halfway after one frame, and a jump to full would exceed the 0.05 margin.
    play(R"({"type": "ParticleEffectCommand", "effectType": "pinkfilter", "enable": true})");
    h.Step();
    EXPECT_GT(pink->alpha, halfway);
    EXPECT_LT(pink->alpha, halfway + 0.05f);
    h.StepFor(1.2);
    EXPECT_EQ(pink->alpha, 1);
    EXPECT_EQ(transcript, (Lines{"effect pinkfilter on", "effect pinkfilter off", "effect pinkfilter on"}));
}

TEST_F(ScreenEffectsTest, CameraShakeMovesOnlyInThePlaneAndReturnsWhateverEnableSays) {
    effects->PlaceCamera({1, 2}, 0);
    // The shake is expected to run in full although enable is false: this effect ignores the flag.
    play(R"({"type": "ParticleEffectCommand", "effectType": "cameraShake", "enable": false})");
    bool moved = false;
    // Twenty-three frames stay inside the shake; the step after the loop is the 24th, 24/60 = 0.4
    // s, where the camera must be back exactly. Each axis may stray by 0.3 units, plus a little
    // for float rounding.
    for (int frame = 0; frame < 23; ++frame) {
        h.Step();
        const Vec3 at = cameraPosition();
        moved = moved || at.x != 1 || at.y != 2;
        EXPECT_EQ(at.z, -10);
        EXPECT_LE(std::abs(at.x - 1), 0.3f + 1e-5f);
        EXPECT_LE(std::abs(at.y - 2), 0.3f + 1e-5f);
    }
    EXPECT_TRUE(moved);
    h.Step();  // 0.4 s
    EXPECT_EQ(cameraPosition(), (Vec3{1, 2, -10}));
    EXPECT_FALSE(eng.Tweens().IsTweening(cameraObject));
}

TEST_F(ScreenEffectsTest, IntroAndChapterCompleteSwitchTheirObjects) {
    GameObject* intro = effects->CharacterIntroObject.Get();
    GameObject* complete = effects->CompleteChapterObject.Get();
    play(R"({"type": "ParticleEffectCommand", "effectType": "cgIntro", "enable": true})");
    EXPECT_TRUE(intro->ActiveSelf());
    play(R"({"type": "ParticleEffectCommand", "effectType": 0, "enable": false})");
    EXPECT_FALSE(intro->ActiveSelf());

    // Without a story scene driver there is no menu button; the effect itself still runs.
    int completing = 0;
    effects->ChapterCompleting.Add([&] {
        ++completing;
        EXPECT_FALSE(complete->ActiveSelf()) << "the hook runs before the panel shows";
    });
    play(R"({"type": "ParticleEffectCommand", "effectType": "completeChapter", "enable": true})");
    EXPECT_TRUE(complete->ActiveSelf());
    // Switched off by hand because the hook checks for a hidden panel on each run. The next
    // command has enable false: it still runs the hook, giving a count of 2, but must not show the
    // panel.
    complete->SetActive(false);
    play(R"({"type": "ParticleEffectCommand", "effectType": "completeChapter", "enable": false})");
    EXPECT_FALSE(complete->ActiveSelf());
    EXPECT_EQ(completing, 2);
    EXPECT_EQ(transcript, (Lines{"effect cgIntro on", "effect cgIntro off", "effect completeChapter on",
                                 "effect completeChapter off"}));
}

TEST_F(ScreenEffectsTest, ChapterCompleteTakesTheStoryMenuButtonAway) {
    auto* menu = engine::CreateUIObject(eng, "MenuButton", canvas)->AddComponent<engine::FadeGroup>();
    eng.CreateObject("Story")->AddComponent<Story>()->MenuButton = menu;
    h.Step();
    // The driver starts with its button hidden; say it has faded in.
    menu->alpha = 1;
    menu->interactable = true;
    play(R"({"type": "ParticleEffectCommand", "effectType": "completeChapter", "enable": true})");
    EXPECT_FALSE(menu->interactable);
    h.StepFor(0.25);
    EXPECT_GT(menu->alpha, 0);
    h.StepFor(0.25);
    EXPECT_EQ(menu->alpha, 0);
}

TEST_F(ScreenEffectsTest, SkippedRowsApplyNoDimResetOrEffect) {
    effects->PlaceCamera({3, 3}, 0.5f);
    transcript.clear();
    load({{1, R"({"type": "DimSceneCommand", "amount": 0.5, "delay": -1},
                 {"type": "CameraResetCommand", "delay": -1},
                 {"type": "ParticleEffectCommand", "effectType": "cgIntro", "enable": true},
                 {"type": "ParticleEffectCommand", "effectType": "completeChapter", "enable": true},
                 {"type": "ParticleEffectCommand", "effectType": "cameraShake"},
                 {"type": "ParticleEffectCommand", "effectType": "pinkfilter", "enable": true},)" +
                  LineEnd()},
          {2, LineEnd()}});
    ASSERT_TRUE(system->SkipToRow(2));
    // Long enough for a wrongly started effect to show: the dim would take 0.8 s, the shake 0.4 s
    // and the filter 1.2 s.
    h.StepFor(2);
    EXPECT_TRUE(transcript.empty());
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(cameraPosition(), (Vec3{3, 3, -10}));
    EXPECT_FALSE(effects->CharacterIntroObject->ActiveSelf());
    EXPECT_FALSE(effects->CompleteChapterObject->ActiveSelf());
    EXPECT_EQ(effects->PinkParticle->alpha, 0);
}

TEST_F(ScreenEffectsTest, UnknownEffectTypeFailsTheScriptLoad) {
    engine::LogCapture log;
    // Other tests use 0 and 3 as valid numbers, so 4 and -1 lie just outside the range. The other
    // values are an unknown name and something that is neither name nor number.
    for (const char* type : {R"("sparkles")", "4", "-1", "true"}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(ParseScript(ScriptJson(
            {{1, std::string(R"({"type": "ParticleEffectCommand", "effectType": )") + type + "}"}})));
    }
    EXPECT_TRUE(
        log.ContainsSubstring(engine::LogLevel::Error, "field \"effectType\" must be one of cgIntro"));
}

}  // namespace
}  // namespace stage_testing
