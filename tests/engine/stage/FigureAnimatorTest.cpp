/*
 * Plays the shared skeleton figure through the animator and reads back the resulting layer poses.
 * The fixture parses the JSON into an immutable asset and hands it to a component on a live
 * object; tests then pick animations or skins, step the harness and inspect the layers. A pose
 * combines the layer's own offset with the keys of the tracks playing on it, and changing an
 * animation or skin shows at once, without a step. Requests that cannot be met return false, log a
 * warning and leave the current state alone.
 */
#include "engine/stage/FigureAnimator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/stage/FigureTestData.h"

namespace engine {
namespace {

class FigureAnimatorTest : public ::testing::Test {
protected:
    // The members declared below are initialised before this body runs, so the component already
    // exists when the asset is handed over.
    FigureAnimatorTest() {
        std::string error;
        auto asset = FigureAsset::FromJson(testdata::SkeletonFigureJson, error);
        EXPECT_TRUE(asset) << error;
        figure->SetFigure(std::make_shared<const FigureAsset>(std::move(*asset)));
    }

    // Quarter-second frames keep the key times exact.
    Harness harness{0.25};
    // Declaration order matters: the engine reference needs the harness, and the component after
    // it needs the engine.
    Engine& engine = harness.engine();
    FigureAnimator* figure = engine.CreateObject("Mira")->AddComponent<FigureAnimator>();

    // Finds a pose by name so that tests do not depend on draw positions. An unknown name records
    // a failure and returns a static empty pose, because the returned reference must outlive the
    // call.
    const FigureLayerPose& layer(const std::string& name) const {
        for (const FigureLayerPose& pose : figure->Layers())
            if (pose.name == name)
                return pose;
        ADD_FAILURE() << "no layer " << name;
        static FigureLayerPose none;
        return none;
    }
};

TEST_F(FigureAnimatorTest, StartsWithTheDefaultsAndListsLayersInDrawOrder) {
    EXPECT_EQ(figure->CurrentSkin(), "school");
    // The default animation starts on track 0 without being asked for, while track 1 stays empty.
    EXPECT_EQ(figure->CurrentAnimation(0), "smile");
    EXPECT_EQ(figure->CurrentAnimation(1), "");
    ASSERT_EQ(figure->Layers().size(), 3u);
    EXPECT_EQ(figure->Layers()[0].name, "body");
    EXPECT_EQ(figure->Layers()[1].name, "face");
    EXPECT_EQ(figure->Layers()[2].name, "hair");
    // The default skin replaces the body's sprite; it does not name the hair, which keeps the
    // sprite given in its layer.
    EXPECT_EQ(layer("body").sprite, "mira/body_school");
    EXPECT_EQ(layer("hair").sprite, "mira/hair");
    EXPECT_EQ(layer("hair").offset, Vec2(0, 2));
}

TEST_F(FigureAnimatorTest, ALoopingAnimationWrapsAndAOneShotHoldsItsLastKey) {
    struct Sample {
        int frames;  // steps before the sample
        float bodyY, scale;
    };
    // The bob rises 0.1 over 1 s and falls back over the next, then repeats.
    const Sample samples[] = {{2, 0.05f, 1.01f}, {2, 0.1f, 1.02f}, {2, 0.05f, 1.01f}, {3, 0.025f, 1.005f}};
    // The steps add up across samples to 0.5, 1, 1.5 and 2.25 s. The last one has wrapped to 0.25
    // s, a quarter of the way up: 0.1 × 0.25 = 0.025, and 1 + 0.02 × 0.25 = 1.005 for the scale.
    for (const Sample& s : samples) {
        harness.Step(s.frames);
        SCOPED_TRACE(figure->TrackTime());
        EXPECT_NEAR(layer("body").offset.y, s.bodyY, 1e-5f);
        EXPECT_NEAR(layer("body").scale.x, s.scale, 1e-5f);
    }
    EXPECT_FLOAT_EQ(figure->TrackTime(), 0.25f);

    ASSERT_TRUE(figure->SetAnimation(0, "angry", false));
    // No step has run since the switch, so this is the new animation's key at time 0. The scale is
    // back at 1 because nothing of the old animation lingers.
    EXPECT_FLOAT_EQ(layer("body").offset.y, -0.1f);
    EXPECT_EQ(layer("body").scale, Vec2(1, 1));
    // Eight frames are 2 s, far past the 0.5 s length, so the time must stop at the end.
    harness.Step(8);
    EXPECT_FLOAT_EQ(figure->TrackTime(), 0.5f);
    EXPECT_FLOAT_EQ(layer("face").offset.x, 0.2f);
    EXPECT_FLOAT_EQ(layer("face").offset.y, 1.5f);  // the layer's own offset plus the key's
    EXPECT_FLOAT_EQ(layer("face").alpha, 0.5f);

    // A one-shot asked to loop wraps after all; timeScale 0 holds the pose.
    figure->SetAnimation(0, "angry", true);
    // Setting the animation restarts it at 0, and one frame of 0.25 s is halfway to the last key:
    // 0.2 × 0.5 = 0.1.
    harness.Step();
    EXPECT_FLOAT_EQ(layer("face").offset.x, 0.1f);
    figure->timeScale = 0;
    harness.Step(3);
    EXPECT_FLOAT_EQ(layer("face").offset.x, 0.1f);
}

TEST_F(FigureAnimatorTest, AHigherTrackOverridesOnlyTheLayersItKeys) {
    harness.Step(2);
    ASSERT_TRUE(figure->SetAnimation(1, "angry", false));
    // Both tracks advance together: the lower one reaches its peak at 1 s while the upper one
    // arrives at its last key at 0.5 s.
    harness.Step(2);
    EXPECT_FLOAT_EQ(layer("body").offset.y, -0.1f);  // angry keys the body: it wins
    EXPECT_FLOAT_EQ(layer("face").offset.x, 0.2f);
    // The overridden track keeps its own clock running, so clearing the upper one reveals the bob
    // at its peak instead of a restart.
    EXPECT_FLOAT_EQ(figure->TrackTime(0), 1);
    figure->ClearTrack(1);
    EXPECT_NEAR(layer("body").offset.y, 0.1f, 1e-6f);
    EXPECT_EQ(layer("face").offset, Vec2(0, 1.5f));
}

TEST_F(FigureAnimatorTest, UnknownNamesWarnAndKeepWhatWasSet) {
    LogCapture log;
    // Moving off time 0 first lets the later time check tell a refused request from a restart.
    harness.Step(2);
    EXPECT_TRUE(figure->FindAnimation("smile"));
    EXPECT_FALSE(figure->FindAnimation("cry"));
    EXPECT_FALSE(figure->SetAnimation(0, "cry", true));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Figure 'mira' has no animation 'cry'"));
    EXPECT_EQ(figure->CurrentAnimation(), "smile");
    EXPECT_FLOAT_EQ(figure->TrackTime(), 0.5f);

    // The track count is the first index past the end, and -1 lies just before the start.
    EXPECT_FALSE(figure->SetAnimation(FigureAnimator::TrackCount, "smile", true));
    EXPECT_FALSE(figure->SetAnimation(-1, "smile", true));
    // One warning for the unknown animation and one for each bad track; the failed lookup by name
    // logs nothing.
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);

    EXPECT_FALSE(figure->SetSkin("swimsuit"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Figure 'mira' has no skin 'swimsuit'"));
    EXPECT_EQ(figure->CurrentSkin(), "school");
    EXPECT_EQ(layer("body").sprite, "mira/body_school");

    // A known skin swaps just the layers it names; the empty name goes back to the layers' own.
    ASSERT_TRUE(figure->SetSkin("casual"));
    EXPECT_EQ(layer("body").sprite, "mira/body_casual");
    EXPECT_EQ(layer("hair").sprite, "mira/hair_tied");
    EXPECT_EQ(layer("face").sprite, "mira/face");
    ASSERT_TRUE(figure->SetSkin(""));
    EXPECT_EQ(layer("body").sprite, "mira/body");
}

TEST_F(FigureAnimatorTest, WithoutArtEveryRequestIsRefused) {
    std::string error;
    auto test =
        FigureAsset::FromJson(R"({"id": "t", "characterName": "T", "kind": "TestVNCharacter"})", error);
    ASSERT_TRUE(test) << error;
    FigureAnimator* placeholder = engine.CreateObject("T")->AddComponent<FigureAnimator>();
    LogCapture log;
    // The first pass has no figure at all, the second has one without layers or animations. Each
    // pass warns twice, once for the animation and once for the skin, which makes four.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_FALSE(placeholder->SetAnimation(0, "smile", true));
        EXPECT_FALSE(placeholder->SetSkin("casual"));
        EXPECT_TRUE(placeholder->Layers().empty());
        harness.Step();
        placeholder->SetFigure(std::make_shared<const FigureAsset>(*test));
    }
    EXPECT_EQ(log.Count(LogLevel::Warning), 4);
}

}  // namespace
}  // namespace engine
