#pragma once
// The engine's audio backend on SDL_mixer. Every source that plays a main clip gets a mixer channel of
// its own from a reserved set, so two music players cross-fade with independent volumes; one-shots
// take any other free channel and overlap freely. Sounds are decoded whole, once per clip name, from
// OGG or WAV files found through the engine's asset folders. A clip without a file is warned about
// once and stays silent. Open fails softly: a machine without a sound device keeps the engine's silent
// backend.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;

namespace desktop {

class MixerAudioBackend : public engine::AudioBackend {
public:
    // Channels kept for sources' main clips; the rest of the mixer's channels play one-shots.
    static constexpr int MainChannels = 8;
    static constexpr int TotalChannels = 32;

    // Opens the sound device; nullptr (and a warning line) when there is none.
    static std::unique_ptr<MixerAudioBackend> Open();
    ~MixerAudioBackend() override;
    MixerAudioBackend(const MixerAudioBackend&) = delete;
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    void OnPlay(const engine::AudioSource& source, const engine::AudioClip& clip, bool loop,
                float volume) override;
    void OnStop(const engine::AudioSource& source) override;
    void OnEnd(const engine::AudioSource& source) override;
    void OnVolume(const engine::AudioSource& source, float volume) override;
    void OnOneShot(const engine::AudioSource& source, const engine::AudioClip& clip,
                   float volumeScale) override;

    // The mixer channel of a source's main clip, or -1.
    int MainChannelOf(std::uint64_t source) const;
    // One-shot channels of a source that still play.
    int OneShotsOf(std::uint64_t source) const;

private:
    struct OneShotChannel {
        int channel;
        std::uint64_t source;
        float volumeScale;
    };

    MixerAudioBackend() = default;
    // The decoded sound, or nullptr when the clip has no readable file.
    Mix_Chunk* chunk(const std::string& name);
    void forgetFinishedOneShots();

    std::map<std::string, Mix_Chunk*> chunks;
    std::map<std::uint64_t, int> mainChannels;
    std::vector<OneShotChannel> oneShots;
};

}  // namespace desktop
