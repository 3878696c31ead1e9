#pragma once
// Plays the background music and the sound effects of every scene. A music change cross-fades between
// two players from a pool; when changes come faster than the fades end the pool runs dry and the change
// is dropped with a warning. Effects overlap as one-shots on a third player. Volumes come from the
// player's settings. It loads no clips; callers hand it clips they resolved.

#include <vector>

#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "game/core/Singleton.h"

class SoundManager : public Singleton<SoundManager> {
public:
    static constexpr int NUMBER_OF_TRACK = 2;
    static constexpr const char* kPoolEmptyWarning = "BGM Changes too fast, trackpool is out of track!";

    // The player of the current music. A player that fades out is neither active nor idle until its
    // fade completes.
    engine::Handle<engine::AudioSource> activeTrack;
    // Free music players; the back is the top of the stack.
    std::vector<engine::Handle<engine::AudioSource>> idleTracks;
    float BGMVolume = 1;  // from "MUSICVOLUME"
    float SFXVolume = 1;  // from "SFXVOLUME"
    // Used wherever a caller passes a negative fade duration.
    float DefaultFadeDuration = 4;
    engine::Handle<engine::AudioSource> SFXTrack;

    // For transcripts: a music change that goes ahead (the clip, or null for silence, and the fade in
    // seconds), and an effect played.
    engine::Event<const engine::AudioClip*, float> MusicChanged;
    engine::Event<const engine::AudioClip*> SoundPlayed;

    // Once: makes the music players and the effect player on this object.
    void init();
    // Rereads both volumes from the settings and fades the current music to the new one.
    void updateBGMusicStatus(float fadeDuration);
    // Cross-fades to `clip`; none fades the music out. The same clip as the current one changes nothing.
    void ChangeBGMusic(engine::AudioClipRef clip, float fadeDuration);
    // Starts `clip` from its beginning on the current player, cutting its old clip without a fade.
    void ForcePlayBGM(engine::AudioClipRef clip, float fadeDuration);
    // Plays an effect once at the effect volume; effects overlap.
    void PlaySFX(const engine::AudioClipRef& clip);

protected:
    void Awake() override;

private:
    float fadeDurationOr(float fadeDuration) const {
        return fadeDuration < 0 ? DefaultFadeDuration : fadeDuration;
    }
    void popIdleTrack();
    static engine::Tween& fadeTo(engine::AudioSource& track, float volume, float duration);

    bool isInit = false;
    bool changingMusic = false;
};
