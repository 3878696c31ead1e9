/*
 * Pins how an AudioSource turns play, stop, volume and clip changes into backend events, and how
 * its position and one-shots move with engine time. The fixture installs a recording backend,
 * steps a harness by a fixed interval and compares the recorded events as short text lines. The
 * backend, the default backend and the clip library are process-wide, so tests must reset the
 * installed backend before their own one is destroyed. The last tests cover the event limit, the
 * shared clips and what a newly built engine clears.
 */
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClipLibrary.h"

namespace engine {
namespace {

class AudioSourceTest : public ::testing::Test {
protected:
    // Declared before the harness, so the backend outlives the sources that stop when it shuts down.
    SilentAudioBackend backend;
    // One step is a tenth of a second, so the step counts in the tests read as tenths: Step(9) is
    // 0.9 s.
    Harness harness{0.1};
    Engine& engine = harness.engine();
    // The engine owns the component, so this reference dangles once its object has been destroyed;
    // tests that destroy it read the backend's records afterwards, not the source.
    AudioSource& source = *engine.CreateObject("Speaker")->AddComponent<AudioSource>();

    // The destructor body runs before any member is destroyed, so the process-wide pointer is
    // cleared while the backend still exists.
    AudioSourceTest() { Audio::SetBackend(&backend); }
    ~AudioSourceTest() override { Audio::SetBackend(nullptr); }

    // The log as "action clip volume", which is what the tests pin.
    std::vector<std::string> actions() const {
        std::vector<std::string> out;
        for (const AudioEvent& e : backend.Events()) {
            std::string line = std::string(AudioActionName(e.action)) + " " + e.clip;
            // Adding half before the cast rounds to the nearest percent, so a float product a hair
            // under 0.4 still prints as 40 and not 39.
            if (e.action == AudioAction::Volume || e.action == AudioAction::OneShot)
                line += " " + std::to_string(static_cast<int>(e.volume * 100 + 0.5f));
            out.push_back(line);
        }
        return out;
    }
};

using Lines = std::vector<std::string>;

TEST_F(AudioSourceTest, MainClipEndsAfterItsLengthUnlessItLoopsOrItsLengthIsUnknown) {
    struct Case {
        const char* name;
        double length;
        bool loop;
        bool playingAfter;  // after 2.5 s
        double timeAfter;
    };
    // A length of 0 means unknown: the position just keeps counting and the clip does not end by
    // itself, looped or not. The one-second loop has wrapped twice after 2.5 s, which leaves 0.5.
    const Case cases[] = {
        {"ends", 1.0, false, false, 0},
        {"loops", 1.0, true, true, 0.5},
        {"unknown length", 0, false, true, 2.5},
        {"unknown length looping", 0, true, true, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        source.SetClip(MakeAudioClip("clip", c.length));
        source.SetLoop(c.loop);
        source.Play();
        const double started = engine.unscaledTime();
        // Nine steps stop just short of the one-second end, so all four cases still play; sixteen
        // more make 2.5 s.
        harness.Step(9);
        EXPECT_TRUE(source.IsPlaying());
        EXPECT_NEAR(source.Time(), 0.9, 1e-9);
        harness.Step(16);
        EXPECT_EQ(source.IsPlaying(), c.playingAfter);
        EXPECT_NEAR(source.Time(), c.timeAfter, 1e-6);
        if (!c.playingAfter) {
            ASSERT_EQ(backend.Events().back().action, AudioAction::End);
            // Event times are on the unscaled clock, which runs on across the cases, so the start
            // is subtracted.
            EXPECT_NEAR(backend.Events().back().time - started, 1.0, 1e-9);
        }
        // The source is shared by all cases: stopping and clearing give the next one a silent
        // source and an empty record.
        source.Stop();
        backend.Clear();
    }
}

TEST_F(AudioSourceTest, PositionFollowsRealTimeWhileTheGameIsPaused) {
    source.SetClip(MakeAudioClip("theme", 10));
    source.Play();
    // Scale 0 halts scaled time, yet five steps must still move the position by 0.5 s.
    engine.SetTimeScale(0);
    harness.Step(5);
    EXPECT_NEAR(source.Time(), 0.5, 1e-9);
}

TEST_F(AudioSourceTest, PlayRestartsAndANewClipSilencesTheOldOne) {
    source.SetClip(MakeAudioClip("a", 10));
    source.Play();
    harness.Step(5);
    source.Play();
    EXPECT_EQ(source.Time(), 0);
    source.SetClip(MakeAudioClip("b", 10));
    EXPECT_FALSE(source.IsPlaying());
    source.Play();
    // Restarting the same clip records a second play with no stop between, while changing the clip
    // records a stop under the old clip's name.
    EXPECT_EQ(actions(), (Lines{"play a", "play a", "stop a", "play b"}));
}

TEST_F(AudioSourceTest, OneShotsOverlapOnTopOfTheMainClipAndStopWithIt) {
    source.SetClip(MakeAudioClip("theme", 0));
    source.SetLoop(true);
    source.SetVolume(0.8f);
    source.Play();
    auto click = MakeAudioClip("click", 0.5);
    source.PlayOneShot(click, 0.5f);
    harness.Step(2);
    source.PlayOneShot(click);
    EXPECT_EQ(source.OneShotsPlaying(), 2);
    harness.Step(3);  // the first has ended at 0.5 s, the second has 0.2 s to go
    EXPECT_EQ(source.OneShotsPlaying(), 1);
    EXPECT_TRUE(source.IsPlaying());
    // A null clip is ignored: it adds no event and no playing one-shot.
    source.PlayOneShot(nullptr);
    source.Stop();
    EXPECT_EQ(source.OneShotsPlaying(), 0);
    // A one-shot's volume is the source volume times its own scale: 0.8 * 0.5 gives 40, and the
    // default scale gives 80. The first one-shot ran out without an event, and Stop records a
    // single line although the second was still sounding.
    EXPECT_EQ(actions(), (Lines{"play theme", "oneshot click 40", "oneshot click 80", "stop theme"}));
}

TEST_F(AudioSourceTest, VolumeIsClampedAndReportedOnlyWhileSomethingSounds) {
    source.SetVolume(0.5f);  // silent: nobody needs to hear of it
    source.SetClip(MakeAudioClip("theme", 0));
    source.Play();
    // 1.5 is clamped to 1 and reported as 100; its repeat changes nothing and is not reported; -2
    // becomes 0.
    for (float v : {1.5f, 1.5f, -2.0f, 0.25f})
        source.SetVolume(v);
    EXPECT_EQ(source.Volume(), 0.25f);
    source.Stop();
    // An unknown-length one-shot keeps the source sounding until Stop.
    source.PlayOneShot(MakeAudioClip("sting", 0));
    harness.Step(100);
    // The main clip is stopped here, but the source still sounds through the one-shot, so the
    // change is reported, under the main clip's name.
    source.SetVolume(0.75f);
    EXPECT_EQ(actions(), (Lines{"play theme", "volume theme 100", "volume theme 0", "volume theme 25",
                                "stop theme", "oneshot sting 25", "volume theme 75"}));
}

TEST_F(AudioSourceTest, DisablingOrDestroyingSilencesAndADisabledSourceRefusesToPlay) {
    source.SetClip(MakeAudioClip("theme", 0));
    source.Play();
    source.SetEnabled(false);
    EXPECT_FALSE(source.IsPlaying());
    {
        LogCapture log;
        source.Play();
        source.PlayOneShot(MakeAudioClip("click", 1));
        EXPECT_EQ(log.Count(LogLevel::Warning), 2);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "Can not play a disabled audio source"));
    }
    // Enabling does not resume the clip; it takes another Play. The refused calls above left no
    // trace in the backend's record.
    source.SetEnabled(true);
    source.Play();
    engine.Destroy(source.gameObject());
    harness.Step();
    EXPECT_EQ(actions(), (Lines{"play theme", "stop theme", "play theme", "stop theme"}));
    // The event carries the name itself, so it can be read after the object is gone.
    EXPECT_EQ(backend.Events().back().sourceName, "Speaker");
}

TEST_F(AudioSourceTest, VolumeTweensTargetTheSource) {
    source.SetClip(MakeAudioClip("theme", 0));
    source.Play();
    source.SetVolume(0);
    TweenVolume(source, 1, 1).SetEase(Ease::Linear);
    harness.Step(5);
    EXPECT_NEAR(source.Volume(), 0.5f, 1e-6);
    EXPECT_TRUE(engine.Tweens().IsTweening(&source));
    // Kill returns how many tweens it ended and leaves the volume where the fade had brought it,
    // without jumping to the target.
    EXPECT_EQ(engine.Tweens().Kill(&source), 1);
    harness.Step(5);
    EXPECT_NEAR(source.Volume(), 0.5f, 1e-6);

    // Destroying the source mid-fade drops the fade without touching the dead source.
    TweenVolume(source, 0, 1);
    engine.Destroy(source.gameObject());
    harness.Step(20);
    EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
}

TEST_F(AudioSourceTest, EveryBackendCallIsAlsoRaisedProcessWide) {
    std::vector<std::string> seen;
    const ListenerId id =
        Audio::OnAudioEvent().Add([&](const AudioEvent& e) { seen.push_back(e.Describe()); });
    source.SetClip(MakeAudioClip("theme", 0));
    source.SetLoop(true);
    // 125 steps of 0.1 s put the clock at 12.5, the 12.500 that starts both descriptions.
    harness.Step(125);
    source.Play();
    source.PlayOneShot(MakeAudioClip("click", 1));
    // The listener captures a local by reference, so it must go before the test ends. Removing it
    // ahead of Stop also leaves two events seen here against three in the backend.
    Audio::OnAudioEvent().Remove(id);
    source.Stop();
    const std::string speaker = "#" + std::to_string(source.Id()) + " Speaker";
    EXPECT_EQ(seen, (Lines{"12.500 " + speaker + " play 'theme' volume 1.00 loop",
                           "12.500 " + speaker + " oneshot 'click' volume 1.00"}));
    ASSERT_EQ(backend.Events().size(), 3u);
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(backend.Events()[i].Describe(), seen[i]);
}

TEST(SilentAudioBackend, KeepsTheNewestEventsUpToItsLimitAndANewEngineClearsTheDefault) {
    // With room for two, the six events of this run (play and stop for a, b and c) shrink to the
    // last pair, both for c.
    SilentAudioBackend small(2);
    Audio::SetBackend(&small);
    {
        Harness harness;
        AudioSource& source = *harness.engine().CreateObject("S")->AddComponent<AudioSource>();
        for (const char* name : {"a", "b", "c"}) {
            source.SetClip(MakeAudioClip(name, 0));
            source.Play();
        }
        source.Stop();
        ASSERT_EQ(small.Events().size(), 2u);
        EXPECT_EQ(small.Events()[0].clip, "c");
        EXPECT_EQ(small.Events()[0].action, AudioAction::Play);
        EXPECT_EQ(small.Events()[1].action, AudioAction::Stop);

        // Passing null brings back the default backend, which records too; it also drops the
        // pointer to the local one before that goes away.
        Audio::SetBackend(nullptr);
        source.Play();
        EXPECT_EQ(&Audio::Backend(), &Audio::DefaultBackend());
        EXPECT_FALSE(Audio::DefaultBackend().Events().empty());
    }
    Harness next;
    EXPECT_TRUE(Audio::DefaultBackend().Events().empty());
}

TEST(AudioClipLibrary, ResolvesEveryNameToOneSharedClip) {
    Harness harness;
    AudioClipLibrary::Register(MakeAudioClip("theme", 93.5));
    EXPECT_EQ(AudioClipLibrary::Resolve("theme")->length, 93.5);
    AudioClipRef made = AudioClipLibrary::Resolve("unregistered");
    // Resolve makes a clip of unknown length for a name nobody registered and keeps it, so the
    // second call returns the same object. Find makes nothing, and an empty name gives null in
    // Resolve.
    ASSERT_TRUE(made);
    EXPECT_EQ(made->length, 0);
    EXPECT_EQ(AudioClipLibrary::Resolve("unregistered"), made);
    EXPECT_EQ(AudioClipLibrary::Resolve(""), nullptr);
    EXPECT_EQ(AudioClipLibrary::Find("missing"), nullptr);

    // Building another engine empties the library, so registered clips do not carry over.
    Harness next;
    EXPECT_EQ(AudioClipLibrary::Find("theme"), nullptr);
}

}  // namespace
}  // namespace engine
