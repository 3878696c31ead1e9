#pragma once
// A player of sound on a game object: one main clip, looping or not, at a volume from 0 to 1, plus
// one-shot clips played on top of it. It keeps its own playback position on the engine's unscaled
// clock, as sound goes on in real time while the game's time scale slows or pauses it; the audio
// backend only makes it heard. Disabling or destroying the source silences it.

#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/audio/AudioClip.h"

namespace engine {

class Tween;

class AudioSource : public Component {
public:
    AudioSource();

    // Unique within the process; what the backend tells sources apart by.
    std::uint64_t Id() const { return id; }

    const AudioClipRef& Clip() const { return clip; }
    // A different clip silences the source first, as Stop does.
    void SetClip(AudioClipRef value);
    bool Loop() const { return loop; }
    // Read when Play starts, so a change applies from the next Play.
    void SetLoop(bool value) { loop = value; }
    float Volume() const { return volume; }
    // Clamped to 0..1; it scales the main clip and the one-shots alike.
    void SetVolume(float value);

    // Seconds into the main clip; 0 when it does not play.
    double Time() const { return time; }
    // Whether the main clip plays; one-shots do not count.
    bool IsPlaying() const { return playing; }
    // One-shots of known length that have not ended yet.
    int OneShotsPlaying() const { return static_cast<int>(oneShots.size()); }

    // Starts the main clip from its beginning, also when it already plays. Does nothing without a clip.
    void Play();
    // Stops the main clip and every one-shot.
    void Stop();
    // Plays `oneShot` once on top of everything else at the source's volume times `volumeScale`
    // (clamped to 0..1). One-shots never cut each other or the main clip. Nothing for a null clip.
    void PlayOneShot(AudioClipRef oneShot, float volumeScale = 1);

protected:
    void Update() override;
    void OnDisable() override;

private:
    struct OneShot {
        AudioClipRef clip;
        double elapsed = 0;
    };

    // Playing needs a live source, as the backend has no channel for a disabled one.
    bool canPlay() const;
    // Something may still be heard: the main clip, or a one-shot whose end is not known.
    bool sounding() const { return playing || !oneShots.empty() || untrackedOneShots; }

    std::uint64_t id;
    AudioClipRef clip;
    bool loop = false;
    float volume = 1;
    double time = 0;
    bool playing = false;
    std::vector<OneShot> oneShots;
    // One-shots of unknown length are not tracked to an end; they count as sounding until Stop.
    bool untrackedOneShots = false;
};

// Fades the source's volume; the tween targets the source, so Kill(&source) stops its fades and
// destroying the source drops them.
Tween& TweenVolume(AudioSource& source, float end, float duration);

}  // namespace engine
