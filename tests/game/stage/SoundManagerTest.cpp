/*
 * Music fades, player reuse and sound effects are exercised here through direct calls, through
 * played or skipped script rows, and through the clip field of a script command. The fixture puts
 * an in-memory settings store and a silent, recording audio backend behind the engine's global
 * hooks, and the tests advance time through the harness. Expectations come from two sides: the
 * backend's events show what started and stopped and in which order, while the manager's active
 * track, idle tracks and volumes show the state between steps. The hooks are installed before a
 * test first fetches the manager, which takes its starting volumes from the store.
 */
#include "game/stage/SoundManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Harness.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClipLibrary.h"
#include "game/stage/ChangeBGMCommand.h"
#include "game/stage/SFXOneshotCommand.h"
#include "game/story/DialogueSystem.h"
#include "game/story/StoryTestSupport.h"

using engine::AudioAction;
using engine::AudioClipRef;
using engine::AudioSource;
using engine::LogCapture;
using engine::LogLevel;
using engine::MakeAudioClip;
using Lines = std::vector<std::string>;

namespace {

class SoundManagerTest : public ::testing::Test {
protected:
    // Declared before the harness, so both outlive the players that stop when it shuts down.
    engine::MemoryKeyValueStore store;
    engine::SilentAudioBackend backend;
    engine::Harness h{1.0 / 60.0};
    AudioClipRef a = MakeAudioClip("a"), b = MakeAudioClip("b"), c = MakeAudioClip("c");

    SoundManagerTest() {
        engine::PlayerPrefs::SetStore(&store);
        engine::Audio::SetBackend(&backend);
    }
    // The body runs before the members are destroyed, so both global hooks are cleared while the
    // store and backend still exist, and no later test is left with pointers into this fixture.
    ~SoundManagerTest() override {
        engine::Audio::SetBackend(nullptr);
        engine::PlayerPrefs::SetStore(nullptr);
    }

    SoundManager& sound() { return *SoundManager::Instance(); }

    // The music players' plays and stops as "play a" / "stop a", in order.
    Lines musicLog() const {
        // One-shot events are filtered out, so a test can play effects without disturbing the
        // expected order of the music.
        Lines out;
        for (const engine::AudioEvent& e : backend.Events())
            if (e.action == AudioAction::Play || e.action == AudioAction::Stop)
                out.push_back(std::string(engine::AudioActionName(e.action)) + " " + e.clip);
        return out;
    }
    // The clips of the music players that play, sorted.
    Lines playing() {
        // The effects player sits on the same object as the music players, so it is excluded by
        // identity. A player that is fading out still counts until it stops. Sorting makes the
        // result independent of which pooled player received which clip.
        Lines out;
        for (AudioSource* track : sound().gameObject()->GetComponents<AudioSource>())
            if (track != sound().SFXTrack.Get() && track->IsPlaying())
                out.push_back(track->Clip()->name);
        std::sort(out.begin(), out.end());
        return out;
    }
};

// The music volume is stored before the first fetch of the manager and is picked up as 0.5; the
// effects volume has no stored value and comes out as 1. Calling init again must not add players:
// the count stays at two for music plus one for effects.
TEST_F(SoundManagerTest, StartsWithTwoIdleMusicPlayersAndTheStoredVolumes) {
    store.SetFloat("MUSICVOLUME", 0.5f);
    SoundManager& s = sound();
    EXPECT_EQ(s.idleTracks.size(), 2u);
    EXPECT_FALSE(s.activeTrack);
    EXPECT_TRUE(s.SFXTrack);
    EXPECT_EQ(s.BGMVolume, 0.5f);
    EXPECT_EQ(s.SFXVolume, 1.0f);
    s.init();
    EXPECT_EQ(s.gameObject()->GetComponents<AudioSource>().size(), 3u);
}

// A second request for the active clip must neither restart playback nor begin a new fade. The
// fade started at 0 s ends at 1 s; one restarted at 0.5 s would still be running then, and a
// restarted clip would report a time of 0.5 instead of 1.
TEST_F(SoundManagerTest, ChangingToTheSameClipLeavesTheMusicUntouched) {
    sound().ChangeBGMusic(a, 1);
    AudioSource* track = sound().activeTrack.Get();
    h.StepFor(0.5);
    const float halfway = track->Volume();
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 1);
    sound().ChangeBGMusic(a, 1);
    EXPECT_EQ(sound().activeTrack.Get(), track);
    EXPECT_EQ(track->Volume(), halfway);
    h.StepFor(0.5);  // the first fade ends on time: it was not restarted
    EXPECT_EQ(track->Volume(), 1.0f);
    EXPECT_NEAR(track->Time(), 1.0, 1e-9);
    EXPECT_EQ(musicLog(), Lines{"play a"});
}

// With two music players, one fade-out plus one active track uses up the pool. A duration of -1
// selects the default fade, which is 4 s by the times below: the change at 1 s keeps a's player
// busy until 5 s, and the change at 2 s keeps b's busy until 6 s.
TEST_F(SoundManagerTest, ChangesFasterThanTheFadesRunThePoolDry) {
    Lines reported;  // what the transcript is told is heard
    sound().MusicChanged.Add(
        [&](const engine::AudioClip* clip, float) { reported.push_back(clip ? clip->name : "silence"); });
    sound().ChangeBGMusic(a, -1);
    h.StepFor(1);
    sound().ChangeBGMusic(b, -1);  // a fades out until 5 s
    h.StepFor(1);
    LogCapture log;
    sound().ChangeBGMusic(c, -1);  // b fades out until 6 s; no player is left for c
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "BGM Changes too fast, trackpool is out of track!"));
    EXPECT_FALSE(sound().activeTrack);
    EXPECT_EQ(playing(), (Lines{"a", "b"}));
    // Forcing the clip does not take over a fading player either: it warns like the ordinary
    // change and leaves both fades alone.
    sound().ForcePlayBGM(c, -1);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);

    h.StepFor(2.9);  // 4.9 s: a still fades
    sound().ChangeBGMusic(c, -1);
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    h.StepFor(0.1);  // a's fade-out completes and its player is free again
    EXPECT_EQ(playing(), Lines{"b"});
    EXPECT_EQ(sound().idleTracks.size(), 1u);
    sound().ChangeBGMusic(c, -1);
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    EXPECT_EQ(playing(), (Lines{"b", "c"}));
    EXPECT_EQ(musicLog(), (Lines{"play a", "play b", "stop a", "play c"}));
    // The dropped change to c is silence; the later drops change nothing at all.
    EXPECT_EQ(reported, (Lines{"a", "b", "silence", "c"}));
}

// The active track is cleared as soon as the fade-out begins, while the player goes on sounding.
// It returns to the idle pool only when the fade ends, so an empty active track does not mean
// silence.
TEST_F(SoundManagerTest, NoClipFadesTheMusicOutAndFreesItsPlayer) {
    sound().ChangeBGMusic(a, 2);
    h.StepFor(2);
    sound().ChangeBGMusic(nullptr, 2);
    EXPECT_FALSE(sound().activeTrack);
    h.StepFor(1.9);
    EXPECT_EQ(playing(), Lines{"a"});
    h.StepFor(0.1);
    EXPECT_EQ(playing(), Lines{});
    EXPECT_EQ(sound().idleTracks.size(), 2u);
}

// Stored volumes take effect at different moments. The update fades the running music from 1 to
// 0.4 over 2 s, but the effects player keeps its old volume until the next effect is played.
TEST_F(SoundManagerTest, MovingTheSlidersFadesTheMusicAndSetsTheNextEffect) {
    auto click = MakeAudioClip("click", 0.2);
    sound().ChangeBGMusic(a, 1);
    sound().PlaySFX(click);
    h.StepFor(1);
    AudioSource* music = sound().activeTrack.Get();
    ASSERT_EQ(music->Volume(), 1.0f);

    store.SetFloat("MUSICVOLUME", 0.4f);
    store.SetFloat("SFXVOLUME", 0.3f);
    sound().updateBGMusicStatus(2);
    EXPECT_EQ(sound().SFXTrack->Volume(), 1.0f);
    h.StepFor(1);
    EXPECT_GT(music->Volume(), 0.4f);
    EXPECT_LT(music->Volume(), 1.0f);
    h.StepFor(1);
    EXPECT_EQ(music->Volume(), 0.4f);

    sound().PlaySFX(click);
    sound().PlaySFX(click);  // effects overlap
    // A null clip is ignored, so only the two clicks just started are counted; the earlier 0.2 s
    // click has long ended.
    sound().PlaySFX(nullptr);
    EXPECT_EQ(sound().SFXTrack->OneShotsPlaying(), 2);
    Lines shots;
    // Volumes are rounded to whole tenths to give stable text: 0.3 becomes 3.5 before truncation
    // and prints as 3.
    for (const engine::AudioEvent& e : backend.Events())
        if (e.action == AudioAction::OneShot)
            shots.push_back(e.clip + " " + std::to_string(static_cast<int>(e.volume * 10 + 0.5f)));
    EXPECT_EQ(shots, (Lines{"click 10", "click 3", "click 3"}));
}

// --- from scripts ------------------------------------------------------------------------------------

class SoundScriptTest : public SoundManagerTest {
protected:
    DialogueSystem& system = *h.engine().CreateObject("DialogueSystem")->AddComponent<DialogueSystem>();

    static std::string bgm(const std::string& fields) {
        return R"({"type": "ChangeBGMCommand", )" + fields + "}";
    }
};

// Skipped music is cut off at once instead of fading, so a's player is idle again before b needs
// one and a run of skipped changes does not exhaust the pool. No time passes during the skip,
// hence b stands at time 0 and volume 0 and then gets its full 4 s fade-in.
TEST_F(SoundScriptTest, FastForwardingHearsTheLastMusicFromItsStart) {
    auto script = ParseScript(ScriptJson({
        {1, bgm(R"("BGMClip": "a")") + "," + LineEnd()},
        {2, R"({"type": "SFXOneshotCommand", "sfxClip": "click"},)" + bgm(R"("BGMClip": "b")") + "," +
                LineEnd()},
        {3, LineEnd()},
    }));
    ASSERT_TRUE(script);
    system.LoadScript(script.get());
    LogCapture log;
    ASSERT_TRUE(system.SkipToRow(3));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    AudioSource* music = sound().activeTrack.Get();
    ASSERT_TRUE(music);
    EXPECT_EQ(music->Clip()->name, "b");
    EXPECT_EQ(music->Time(), 0);
    EXPECT_EQ(music->Volume(), 0);
    EXPECT_EQ(sound().idleTracks.size(), 1u);
    h.StepFor(2);
    EXPECT_GT(music->Volume(), 0);
    EXPECT_LT(music->Volume(), 1);
    h.StepFor(2);
    EXPECT_EQ(music->Volume(), 1.0f);
    EXPECT_NEAR(music->Time(), 4.0, 1e-9);
    EXPECT_EQ(playing(), Lines{"b"});
    EXPECT_EQ(musicLog(), (Lines{"play a", "stop a", "play b"}));  // no effect while skipping
}

TEST_F(SoundScriptTest, PlayedRowsCrossFadeAfterTheirDelayAndPlayEffects) {
    auto script = ParseScript(ScriptJson({
        {1, bgm(R"("BGMClip": "a", "delay": 0.5)") +
                R"(, {"type": "SFXOneshotCommand", "sfxClip": "click"},)" +
                LineEnd(R"("auto": true, "delay": 0.5)")},
        {2, bgm(R"("BGMClip": "a")") + "," + LineEnd(R"("delay": 0)")},
        {3, bgm(R"("BGMClip": null)") + "," + LineEnd(R"("delay": 0)")},
    }));
    ASSERT_TRUE(script);
    system.LoadScript(script.get());
    system.PlayRow();
    // Only the effect has sounded so far, because the music command waits for its own delay of 0.5
    // s.
    ASSERT_EQ(backend.Events().size(), 1u);
    EXPECT_EQ(backend.Events()[0].action, AudioAction::OneShot);
    h.StepFor(0.5);  // row 1's music starts and row 2 follows at once, naming the same clip
    EXPECT_EQ(playing(), Lines{"a"});
    AudioSource* music = sound().activeTrack.Get();
    h.StepFor(4);
    EXPECT_EQ(music->Volume(), 1.0f);
    // Row 2 ended with delay 0 but without auto, so row 3 has to be started by hand.
    system.PlayRow();  // row 3 fades the music out over 4 s
    h.StepFor(4);
    EXPECT_EQ(playing(), Lines{});
    EXPECT_EQ(musicLog(), (Lines{"play a", "stop a"}));
}

TEST(SoundClipField, ReadsANameOrNoneAndRejectsAnythingElse) {
    engine::Harness h;
    // Registering the clip with a length of 120 lets the cases tell a library clip from an
    // unregistered name, which still loads but yields a clip of length 0.
    engine::AudioClipLibrary::Register(MakeAudioClip("theme", 120));
    struct Case {
        const char* field;  // the BGMClip member, or "" for none
        bool loads;
        const char* clip;  // nullptr: no clip
        double length;
    };
    const Case cases[] = {
        {R"(, "BGMClip": "theme")", true, "theme", 120},
        {R"(, "BGMClip": "unknown")", true, "unknown", 0},
        {R"(, "BGMClip": "")", true, nullptr, 0},
        {R"(, "BGMClip": null)", true, nullptr, 0},
        {"", true, nullptr, 0},
        {R"(, "BGMClip": 5)", false, nullptr, 0},
        {R"(, "BGMClip": ["theme"])", false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        LogCapture log;
        // The field text brings its own leading comma, so leaving the field out still produces
        // valid JSON.
        const std::string command = std::string(R"({"type": "ChangeBGMCommand")") + c.field + "}";
        auto script = ParseScript(ScriptJson({{1, command}, {2, command}}));
        ASSERT_EQ(script != nullptr, c.loads);
        // A value of the wrong type rejects the whole script, and the logged error must name the
        // field.
        if (!c.loads) {
            EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "BGMClip"));
            continue;
        }
        auto* first = dynamic_cast<ChangeBGMCommand*>(script->Item(0)->commands[0]);
        auto* second = dynamic_cast<ChangeBGMCommand*>(script->Item(1)->commands[0]);
        ASSERT_TRUE(first && second);
        // Rows naming the same sound share one clip, so a repeated change is recognised as the same music.
        EXPECT_EQ(first->BGMClip, second->BGMClip);
        if (!c.clip) {
            EXPECT_EQ(first->BGMClip, nullptr);
            continue;
        }
        ASSERT_TRUE(first->BGMClip);
        EXPECT_EQ(first->BGMClip->name, c.clip);
        EXPECT_EQ(first->BGMClip->length, c.length);
    }
}

}  // namespace
