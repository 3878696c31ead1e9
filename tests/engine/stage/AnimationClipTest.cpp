/*
 * Covers animation clips from their JSON text to sampled values. Parsing is checked once with a
 * full and a bare clip and then with a table of broken inputs, whose errors must point to the
 * field at fault. Sampling a track and mapping running time to time within the clip are tested on
 * objects built by hand, without JSON.
 */
#include "engine/stage/AnimationClip.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

TEST(AnimationClipTest, ReadsEveryTrackWithItsInterpolationAndDefaults) {
    // Filled beforehand to show that a successful parse clears the text.
    std::string error = "stale";
    auto clip = AnimationClip::FromJson(R"({
        "name": "Pan",
        "loop": true,
        "tracks": {
            "position": {"interpolation": "smooth",
                         "keys": [{"time": 0, "value": [0, 0, -10]}, {"time": 2, "value": [4, 1]}]},
            "zoom": {"interpolation": "step", "keys": [{"time": 0, "value": 5.4}, {"time": 3, "value": 2.7}]},
            "scale": {"keys": [{"time": 1, "value": [1, 1, 1]}]}
        }
    })",
                                        error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(clip->name, "Pan");
    EXPECT_TRUE(clip->loop);
    // The clip gives no length, so it is derived: the tracks end at 2, 3 and 1 seconds, and the
    // largest counts.
    EXPECT_FLOAT_EQ(clip->length, 3);  // the last key of any track
    ASSERT_TRUE(clip->position && clip->zoom && clip->scale);
    EXPECT_EQ(clip->position->interpolation, Interpolation::Smooth);
    EXPECT_EQ(clip->zoom->interpolation, Interpolation::Step);
    // This track names no interpolation, so Linear is the default.
    EXPECT_EQ(clip->scale->interpolation, Interpolation::Linear);
    // The key has two numbers, [4, 1], and the third component becomes 0.
    EXPECT_EQ(clip->position->keys[1].value, Vec3(4, 1, 0));

    // An empty "tracks" object is accepted, whereas leaving it out is an error in the table below.
    // With no keys to derive it from, the length is the stated 2.
    auto bare = AnimationClip::FromJson(R"({"length": 2, "tracks": {}})", error);
    ASSERT_TRUE(bare) << error;
    EXPECT_FALSE(bare->HasTracks());
    EXPECT_FALSE(bare->loop);
    EXPECT_FLOAT_EQ(bare->length, 2);
}

TEST(AnimationClipTest, ErrorsNameTheField) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Each input has a single fault, so the expected message does not depend on the order in which
    // fields are checked.
    const Case cases[] = {
        {R"({"tracks": )", "invalid JSON"},
        {R"([1, 2])", "clip: expected an object"},
        {R"({"name": "x"})", "tracks: expected an object"},
        {R"({"tracks": {"rotation": {"keys": [{"time": 0, "value": 1}]}}})",
         "tracks.rotation: unknown track"},
        {R"({"tracks": {"zoom": {"interpolation": "cubic", "keys": [{"time": 0, "value": 1}]}}})",
         "tracks.zoom.interpolation: expected"},
        {R"({"tracks": {"zoom": {"keys": []}}})", "tracks.zoom.keys: expected a non-empty array"},
        {R"({"tracks": {"zoom": {"keys": [{"value": 1}]}}})", "tracks.zoom.keys[0].time: missing"},
        {R"({"tracks": {"zoom": {"keys": [{"time": -1, "value": 1}]}}})",
         "tracks.zoom.keys[0].time: must not be negative"},
        {R"({"tracks": {"zoom": {"keys": [{"time": 2, "value": 1}, {"time": 1, "value": 1}]}}})",
         "tracks.zoom.keys[1].time: keys must be in time order"},
        {R"({"tracks": {"zoom": {"keys": [{"time": 0, "value": "big"}]}}})",
         "tracks.zoom.keys[0].value: expected a number"},
        {R"({"tracks": {"position": {"keys": [{"time": 0, "value": [1]}]}}})",
         "tracks.position.keys[0].value: expected an array of 2 or 3 numbers"},
        {R"({"tracks": {"position": {"keys": [{"time": 0}]}}})", "tracks.position.keys[0].value: missing"},
        {R"({"loop": 1, "tracks": {}})", "loop: expected true or false"},
        {R"({"length": -1, "tracks": {}})", "length: must not be negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        EXPECT_FALSE(AnimationClip::FromJson(c.json, error));
        // A substring is enough, so a message may say more than the table does, as with the list
        // after "expected" for interpolation.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(AnimationClipTest, TracksInterpolateBetweenKeysAndHoldOutsideThem) {
    AnimationTrack<float> track;
    // A jump at time 2: two keys at the same time.
    track.keys = {{1, 0}, {2, 10}, {2, 20}, {4, 40}};
    struct Case {
        Interpolation interpolation;
        float time, value;
    };
    // Smooth eases the fraction t between two keys as 3t² − 2t³. At 1.25, t is 0.25 and eases to
    // 0.15625, which gives 1.5625 on the way from 0 to 10. At 3.5, t is 0.75 and eases to 0.84375,
    // so the value is 20 + 0.84375 × 20 = 36.875. At exactly 2 the later of the two keys wins,
    // hence 20.
    const Case cases[] = {
        {Interpolation::Linear, 0, 0},           {Interpolation::Linear, 1.5f, 5},
        {Interpolation::Linear, 2, 20},          {Interpolation::Linear, 3, 30},
        {Interpolation::Linear, 9, 40},          {Interpolation::Step, 1.9f, 0},
        {Interpolation::Step, 3.5f, 20},         {Interpolation::Step, 4, 40},
        {Interpolation::Smooth, 1.25f, 1.5625f}, {Interpolation::Smooth, 1.5f, 5},
        {Interpolation::Smooth, 3.5f, 36.875f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.interpolation) << " at " << c.time);
        track.interpolation = c.interpolation;
        EXPECT_NEAR(track.Sample(c.time), c.value, 1e-4f);
    }
}

TEST(AnimationClipTest, LocalTimeWrapsWhenLoopingAndHoldsOtherwise) {
    AnimationClip clip;
    clip.length = 2;
    // Without looping, the time is held within 0 and the length.
    EXPECT_FLOAT_EQ(clip.LocalTime(2.5), 2);
    EXPECT_FLOAT_EQ(clip.LocalTime(-1), 0);
    clip.loop = true;
    EXPECT_FLOAT_EQ(clip.LocalTime(2.5), 0.5f);
    // Negative time wraps upwards, −0.5 + 2 = 1.5; a plain fmod would keep the sign and give −0.5.
    EXPECT_FLOAT_EQ(clip.LocalTime(-0.5), 1.5f);
    // Looping over a length of zero has no remainder to take, so the result must be 0 and not NaN.
    clip.length = 0;
    EXPECT_FLOAT_EQ(clip.LocalTime(3), 0);
}

}  // namespace
}  // namespace engine
