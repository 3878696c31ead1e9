#include "app/desktop/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/AssetFolders.h"
#include "engine/Log.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/MediaHeaders.h"

namespace desktop {

namespace {

// Group tag for the channels past the reserved ones; OnOneShot searches only this group.
constexpr int kOneShotGroup = 1;

// Whether the machine has anywhere to send sound: a sound server of the session, or a sound card.
// Without either, opening the default device fills the console with the sound library's complaints.
bool hasSoundOutput() {
#ifdef __linux__
    std::error_code error;
    if (std::getenv("PULSE_SERVER"))
        return true;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0]) {
        const std::filesystem::path folder(runtime);
        if (std::filesystem::exists(folder / "pulse" / "native", error) ||
            std::filesystem::exists(folder / "pipewire-0", error))
            return true;
    }
    // Without a sound server, the first line of the kernel's card list decides; a missing or empty
    // list means no card.
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    return cards && std::getline(cards, first) && !first.empty() &&
           first.find("no soundcards") == std::string::npos;
#else
    return true;
#endif
}

// Scales 0..1 to SDL_mixer's 0..128, so 0.5 gives 64. Clamping comes first because Mix_Volume
// takes a negative value as a query and would leave the volume as it was.
int mixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open() {
    // A driver chosen by the player (SDL_AUDIODRIVER) is left alone.
    const char* chosen = std::getenv("SDL_AUDIODRIVER");
    // The hint has to be set before the audio subsystem starts, which is when SDL picks its
    // driver.
    if ((!chosen || !chosen[0]) && !hasSoundOutput()) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        engine::Log::Warning("Audio: no sound card or sound server found; playing silently");
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::Log::Warning(std::string("Audio: no sound device, playing silently: ") + SDL_GetError());
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        engine::Log::Warning(std::string("Audio: cannot open the sound device, playing silently: ") +
                             Mix_GetError());
        // Undo the steps above in reverse order, as no object exists yet whose destructor would do
        // it.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(TotalChannels);
    // One-shots come from their own group only, so a burst of effects cannot cut the music.
    Mix_ReserveChannels(MainChannels);
    Mix_GroupChannels(MainChannels, TotalChannels - 1, kOneShotGroup);
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend());
}

MixerAudioBackend::~MixerAudioBackend() {
    // Playback stops before the chunks are freed, and the chunks go before the mixer is closed.
    Mix_HaltChannel(-1);
    for (auto& [name, sound] : chunks)
        if (sound)
            Mix_FreeChunk(sound);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudioBackend::chunk(const std::string& name) {
    if (auto it = chunks.find(name); it != chunks.end())
        return it->second;
    Mix_Chunk*& sound = chunks[name];
    if (!engine::AssetFolders::CheckSound(name))
        return nullptr;
    engine::ContentAssetRef clip = engine::AssetFolders::LoadSound(name);
    if (!clip)
        return nullptr;
    // Files and archive entries decode the same way, from their bytes; a WAV whose header claims more
    // than the file holds is never handed to the decoder, which would allocate what it claims.
    if (std::optional<std::string> refused = engine::CheckSoundHeader(clip->bytes)) {
        engine::Log::Warning("Audio: sound '" + clip->name + "' is not played: " + *refused);
        return nullptr;
    }
    // The stream is closed here rather than by the mixer, which leaves it open on some failures (a file
    // of the Ogg signature alone).
    SDL_RWops* stream = SDL_RWFromConstMem(clip->bytes.data(), static_cast<int>(clip->bytes.size()));
    sound = stream ? Mix_LoadWAV_RW(stream, 0) : nullptr;
    if (stream)
        SDL_RWclose(stream);
    if (!sound)
        engine::Log::Warning("Audio: cannot read sound '" + clip->name + "': " + Mix_GetError());
    return sound;
}

void MixerAudioBackend::forgetFinishedOneShots() {
    std::erase_if(oneShots, [](const OneShotChannel& shot) { return Mix_Playing(shot.channel) == 0; });
}

void MixerAudioBackend::OnPlay(const engine::AudioSource& source, const engine::AudioClip& clip, bool loop,
                               float volume) {
    // A source that already has a channel reuses it. It is halted before the new sound is looked
    // up, so a clip without a file leaves silence, not the previous music.
    int channel = MainChannelOf(source.Id());
    if (channel >= 0)
        Mix_HaltChannel(channel);
    Mix_Chunk* sound = chunk(clip.name);
    if (!sound)
        return;
    if (channel < 0) {
        // Takes the lowest number that no source holds. A channel counts as held until OnStop or
        // OnEnd, even if its sound has run out.
        for (int candidate = 0; candidate < MainChannels && channel < 0; ++candidate) {
            const bool taken = std::any_of(mainChannels.begin(), mainChannels.end(),
                                           [&](const auto& entry) { return entry.second == candidate; });
            if (!taken)
                channel = candidate;
        }
        if (channel < 0) {
            engine::Log::Warning("Audio: every music channel is in use; '" + clip.name + "' is not heard");
            return;
        }
        mainChannels[source.Id()] = channel;
    }
    Mix_Volume(channel, mixerVolume(volume));
    Mix_PlayChannel(channel, sound, loop ? -1 : 0);
}

void MixerAudioBackend::OnStop(const engine::AudioSource& source) {
    if (auto it = mainChannels.find(source.Id()); it != mainChannels.end()) {
        Mix_HaltChannel(it->second);
        mainChannels.erase(it);
    }
    for (const OneShotChannel& shot : oneShots)
        if (shot.source == source.Id())
            Mix_HaltChannel(shot.channel);
    std::erase_if(oneShots, [&](const OneShotChannel& shot) { return shot.source == source.Id(); });
}

void MixerAudioBackend::OnEnd(const engine::AudioSource& source) {
    // The channel has run out by itself; hand it back.
    if (auto it = mainChannels.find(source.Id()); it != mainChannels.end()) {
        Mix_HaltChannel(it->second);
        mainChannels.erase(it);
    }
}

void MixerAudioBackend::OnVolume(const engine::AudioSource& source, float volume) {
    if (auto it = mainChannels.find(source.Id()); it != mainChannels.end())
        Mix_Volume(it->second, mixerVolume(volume));
    forgetFinishedOneShots();
    // The scale given at the start is kept, so source volume 0.5 and scale 0.5 give 0.25, which is
    // mixer volume 32.
    for (const OneShotChannel& shot : oneShots)
        if (shot.source == source.Id())
            Mix_Volume(shot.channel, mixerVolume(volume * shot.volumeScale));
}

void MixerAudioBackend::OnOneShot(const engine::AudioSource& source, const engine::AudioClip& clip,
                                  float volumeScale) {
    Mix_Chunk* sound = chunk(clip.name);
    if (!sound)
        return;
    // Finished entries go first, since the group may hand one of their channels out again.
    forgetFinishedOneShots();
    const int channel = Mix_GroupAvailable(kOneShotGroup);
    // Every channel busy: this effect is dropped rather than cutting one that plays.
    if (channel < 0)
        return;
    Mix_Volume(channel, mixerVolume(source.Volume() * volumeScale));
    if (Mix_PlayChannel(channel, sound, 0) < 0)
        return;
    oneShots.push_back({channel, source.Id(), volumeScale});
}

int MixerAudioBackend::MainChannelOf(std::uint64_t source) const {
    auto it = mainChannels.find(source);
    return it == mainChannels.end() ? -1 : it->second;
}

// Being const it cannot sweep the list, so it asks the mixer which entries still play.
int MixerAudioBackend::OneShotsOf(std::uint64_t source) const {
    return static_cast<int>(std::count_if(oneShots.begin(), oneShots.end(), [&](const OneShotChannel& shot) {
        return shot.source == source && Mix_Playing(shot.channel) != 0;
    }));
}

}  // namespace desktop
