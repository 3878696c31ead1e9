/*
 * Plays small sound files through the mixer backend and checks the result against SDL_mixer's own
 * channel state and the captured log. The fixture writes a valid WAV, makes its folder the asset
 * root and installs the backend, so a clip's name leads from an audio source to a file there. The
 * playback tests follow channels and volumes, while the others put missing or damaged files in the
 * way and count the log lines. The last test stands outside the fixture because it needs the
 * environment without a chosen driver.
 */
#include "app/desktop/MixerAudioBackend.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>
#include <fstream>
#include <iterator>

#include "engine/AssetFolders.h"
#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/audio/AudioSource.h"

namespace {

// One second of a quiet square wave as 16-bit mono WAV.
void writeWav(const std::filesystem::path& path) {
    // As many samples as the rate gives exactly one second, which outlasts the checks that expect
    // an unlooped clip to be still playing.
    const std::uint32_t rate = 22050, samples = rate;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    // The RIFF size leaves out its own first eight bytes: 36 for the rest of the header plus 2 for
    // each sample, here 36 + 44100 = 44136.
    u32(36 + samples * 2);
    out << "WAVEfmt ";
    // A 16-byte format chunk: PCM, one channel, then the rate, 44100 bytes a second, 2 bytes a
    // frame and 16 bits a sample. With this size the whole header takes 44 bytes, which the test
    // with the false data size relies on.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out << "data";
    u32(samples * 2);
    // The sign changes every 50 samples, so one wave takes 100 samples: 22050 / 100 = 220.5 Hz.
    for (std::uint32_t i = 0; i < samples; ++i)
        u16(static_cast<std::uint16_t>((i / 50) % 2 ? 2000 : -2000));
}

class MixerAudioBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The dummy driver mixes without a sound card, so the test runs anywhere.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The process id keeps test processes running side by side out of each other's files.
        folder = std::filesystem::path(testing::TempDir()) / ("mixer_sounds_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        writeWav(folder / "beep.wav");
        engine::AssetFolders::SetRoots({folder.string()});
        backend = desktop::MixerAudioBackend::Open();
        ASSERT_NE(backend, nullptr);
        engine::Audio::SetBackend(backend.get());
    }
    void TearDown() override {
        // The engine lets go of the backend before it is destroyed. The harness and its sources
        // live on until the fixture itself is destroyed, and must not reach a dead backend then.
        engine::Audio::SetBackend(nullptr);
        backend.reset();
    }
    engine::AudioSource* source(const char* name) {
        return harness.engine().CreateObject(name)->AddComponent<engine::AudioSource>();
    }

    std::filesystem::path folder;
    std::unique_ptr<desktop::MixerAudioBackend> backend;
    engine::Harness harness;
};

TEST_F(MixerAudioBackendTest, EachSourceHasItsOwnChannelAndVolume) {
    engine::AudioSource* a = source("MusicA");
    engine::AudioSource* b = source("MusicB");
    harness.Step();
    for (engine::AudioSource* s : {a, b}) {
        s->SetClip(engine::MakeAudioClip("beep"));
        s->SetLoop(true);
        s->Play();
    }
    // A main channel belongs to a source only while it plays, so both are looked up after Play; -1
    // would mean none.
    const int channelA = backend->MainChannelOf(a->Id()), channelB = backend->MainChannelOf(b->Id());
    ASSERT_GE(channelA, 0);
    ASSERT_GE(channelB, 0);
    EXPECT_NE(channelA, channelB);
    EXPECT_LT(channelA, desktop::MixerAudioBackend::MainChannels);

    a->SetVolume(0.25f);
    b->SetVolume(1);
    // A volume of -1 only asks for the current value. The source's 0.25 becomes a quarter of the
    // mixer's 128, which is 32.
    EXPECT_EQ(Mix_Volume(channelA, -1), MIX_MAX_VOLUME / 4);
    EXPECT_EQ(Mix_Volume(channelB, -1), MIX_MAX_VOLUME);

    a->Stop();
    EXPECT_EQ(backend->MainChannelOf(a->Id()), -1);
    EXPECT_EQ(Mix_Playing(channelA), 0);
    EXPECT_NE(Mix_Playing(channelB), 0);
}

TEST_F(MixerAudioBackendTest, OneShotsOverlapOutsideTheMusicChannelsAndStopWithTheirSource) {
    engine::AudioSource* music = source("Music");
    engine::AudioSource* effects = source("SFX");
    harness.Step();
    music->SetClip(engine::MakeAudioClip("beep"));
    music->Play();
    effects->SetVolume(0.5f);
    effects->PlayOneShot(engine::MakeAudioClip("beep"));
    effects->PlayOneShot(engine::MakeAudioClip("beep"), 0.5f);
    EXPECT_EQ(backend->OneShotsOf(effects->Id()), 2);
    EXPECT_NE(Mix_Playing(backend->MainChannelOf(music->Id())), 0);
    // Channel -1 counts all playing channels: one for the music and two for the overlapping
    // one-shots. Stopping the effects source takes away its two and leaves 1.
    EXPECT_EQ(Mix_Playing(-1), 3);

    effects->Stop();
    EXPECT_EQ(backend->OneShotsOf(effects->Id()), 0);
    EXPECT_EQ(Mix_Playing(-1), 1);
}

TEST_F(MixerAudioBackendTest, ClipWithoutAFileWarnsOnceAndStaysSilent) {
    engine::AudioSource* s = source("Music");
    harness.Step();
    engine::LogCapture log;
    s->SetClip(engine::MakeAudioClip("no_such_sound"));
    s->Play();
    s->PlayOneShot(engine::MakeAudioClip("no_such_sound"));
    s->Play();
    // Three attempts, by Play and PlayOneShot alike, share one warning, so the report is tied to
    // the clip and not to the call.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
    EXPECT_TRUE(log.ContainsSubstring(engine::LogLevel::Warning, "no_such_sound"));
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_EQ(backend->MainChannelOf(s->Id()), -1);
}

TEST_F(MixerAudioBackendTest, AWavClaimingMoreThanItHoldsIsRefusedOnce) {
    // A valid header whose sample data claims two gigabytes, with a hundred bytes behind it.
    std::ifstream in(folder / "beep.wav", std::ios::binary);
    std::string bytes(44, '\0');
    in.read(bytes.data(), 44);
    const std::uint32_t claimed = 0x7ffffff0, riff = 36 + 100;
    // Byte 40 holds the data size and byte 4 the RIFF size. Only the first is false: 0x7ffffff0 is
    // the 2147483632 in the expected message, while 36 + 100 fits the file's real length.
    bytes.replace(40, 4, reinterpret_cast<const char*>(&claimed), 4);
    bytes.replace(4, 4, reinterpret_cast<const char*>(&riff), 4);
    std::ofstream(folder / "boom.wav", std::ios::binary) << bytes << std::string(100, '\x10');

    engine::AudioSource* s = source("Music");
    harness.Step();
    engine::LogCapture log;
    s->SetClip(engine::MakeAudioClip("boom"));
    s->Play();
    s->Play();
    int aboutBoom = 0;
    // Lines of any level count here, so a second complaint at another level would fail the test
    // too.
    for (const engine::LogLine& line : log.Lines())
        aboutBoom += line.text.find("boom") != std::string::npos ? 1 : 0;
    EXPECT_EQ(aboutBoom, 1);
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Warning,
                     "Audio: sound '" + (folder / "boom.wav").string() +
                         "' is not played: its 'data' chunk claims 2147483632 bytes but the file holds 100"))
        << (log.Lines().empty() ? "" : log.Lines().back().text);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(MixerAudioBackendTest, DamagedSoundFilesAreRefusedWithOneLineAndPlayNothing) {
    auto read = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string wav = read(folder / "beep.wav");
    const std::string ogg =
        read(std::filesystem::path(VELORATH_SOURCE_DIR) / "content/demo/music/harbour_loop.ogg");
    // Makes sure the cuts and the flipped bytes below fall inside real data.
    ASSERT_GT(ogg.size(), 4096u);
    // Inverts every 97th byte from offset 200 on, so the file still starts like a proper Ogg
    // stream and the damage comes later.
    std::string oggFlipped = ogg;
    for (std::size_t i = 200; i < oggFlipped.size(); i += 97)
        oggFlipped[i] = static_cast<char>(~oggFlipped[i]);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"empty.wav", ""},
        {"cut.wav", wav.substr(0, 20)},
        {"header.ogg", ogg.substr(0, 4)},
        {"start.ogg", ogg.substr(0, 200)},
        {"half.ogg", ogg.substr(0, ogg.size() / 2)},
        {"flipped.ogg", oggFlipped},
        {"page.ogg", "OggS" + std::string(4000, '\xff')},
        {"text.wav", "<html>404</html>"},
    };
    for (const Case& c : cases)
        std::ofstream(folder / c.name, std::ios::binary) << c.bytes;
    harness.Step();
    for (const Case& c : cases) {
        engine::AudioSource* s = source(c.name);
        harness.Step();
        engine::LogCapture log;
        // Clips are named without their extension. The stems must differ between cases, since a
        // warning given once for a name would be missing for the next file that shared it.
        const std::string clip = std::filesystem::path(c.name).stem().string();
        s->SetClip(engine::MakeAudioClip(clip));
        s->Play();
        s->Play();
        // A file the decoder takes in part plays what it could read; one it cannot read says so once.
        if (backend->MainChannelOf(s->Id()) < 0 || Mix_Playing(backend->MainChannelOf(s->Id())) == 0) {
            int about = 0;
            for (const engine::LogLine& line : log.Lines())
                about +=
                    line.level == engine::LogLevel::Warning && line.text.find(c.name) != std::string::npos;
            EXPECT_EQ(about, 1) << c.name;
        }
        // Frees the channel of a file that did play, so it does not run on into the next case.
        s->Stop();
    }
}

}  // namespace

// Without a sound card or a sound server the player takes the silent driver after one line, instead of
// letting the sound library fill the console with its complaints.
TEST(MixerAudioBackendFallback, NoSoundOutputMeansTheSilentDriverAfterOneLine) {
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    // A missing or empty list counts as no card, and the test goes on.
    if (cards && std::getline(cards, first) && first.find("no soundcards") == std::string::npos)
        GTEST_SKIP() << "this machine has a sound card";
    struct Variable {
        const char* name;
        std::optional<std::string> saved;
    };
    // An empty optional marks a variable that was not set, as distinct from one set to an empty
    // string.
    std::vector<Variable> variables;
    for (const char* name : {"SDL_AUDIODRIVER", "XDG_RUNTIME_DIR", "PULSE_SERVER"}) {
        const char* value = std::getenv(name);
        variables.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
        // The fixture leaves the dummy driver in the environment, which would be picked directly
        // and hide the fallback. The other two could lead to a running sound server.
        unsetenv(name);
    }
    {
        // The inner scope closes the backend before the environment is put back.
        engine::LogCapture log;
        auto backend = desktop::MixerAudioBackend::Open();
        ASSERT_NE(backend, nullptr);
        EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].text, "Audio: no sound card or sound server found; playing silently");
    }
    // Clears a driver hint left in SDL, so that later tests choose their driver from the restored
    // environment.
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    for (const Variable& v : variables)
        if (v.saved)
            setenv(v.name, v.saved->c_str(), 1);
}
