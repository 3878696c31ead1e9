#pragma once
// Where audio sources send what they play: the backend interface a mixer implements, the silent backend
// that headless runs use, and the process-wide switch between them. Sources keep the playback state
// themselves (what plays, its position, when it ends); a backend only makes it heard. The silent backend
// keeps a log of what would have been heard, and every backend's traffic is also raised as one event.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "engine/Event.h"
#include "engine/audio/AudioClip.h"

namespace engine {

class AudioSource;

enum class AudioAction {
    Play,     // the main clip starts from its beginning
    Stop,     // everything the source plays stops, one-shots included
    End,      // a non-looping main clip ran out
    Volume,   // the source's volume changed while it was sounding
    OneShot,  // a clip starts on top of whatever the source plays
};

std::string_view AudioActionName(AudioAction action);

struct AudioEvent {
    double time = 0;           // the engine's unscaled time
    std::uint64_t source = 0;  // AudioSource::Id()
    std::string sourceName;    // the name of the source's object
    AudioAction action = AudioAction::Play;
    std::string clip;  // the one-shot's clip for OneShot, else the source's main clip; empty for none
    float volume = 0;  // the source's volume; for OneShot, times the one-shot's scale
    bool loop = false;

    // One line for logs and transcripts: "12.500 #3 Music play 'theme' volume 0.00 loop".
    std::string Describe() const;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // The source's main clip starts from its beginning, replacing what its main channel played.
    virtual void OnPlay(const AudioSource& source, const AudioClip& clip, bool loop, float volume) = 0;
    // The source falls silent, its one-shots included.
    virtual void OnStop(const AudioSource& source) = 0;
    // A non-looping main clip reached its length; a mixer's channel has ended by itself by then.
    virtual void OnEnd(const AudioSource& source) { (void)source; }
    // The source's volume, which scales its main clip and its one-shots alike.
    virtual void OnVolume(const AudioSource& source, float volume) = 0;
    // `clip` starts on top of the source at the source's volume times `volumeScale`.
    virtual void OnOneShot(const AudioSource& source, const AudioClip& clip, float volumeScale) = 0;
};

// Plays nothing and remembers the latest events, oldest first, up to a limit so that a long run does
// not grow without bound.
class SilentAudioBackend : public AudioBackend {
public:
    explicit SilentAudioBackend(std::size_t logLimit = 4096) : logLimit(logLimit) {}

    void OnPlay(const AudioSource& source, const AudioClip& clip, bool loop, float volume) override;
    void OnStop(const AudioSource& source) override;
    void OnEnd(const AudioSource& source) override;
    void OnVolume(const AudioSource& source, float volume) override;
    void OnOneShot(const AudioSource& source, const AudioClip& clip, float volumeScale) override;

    const std::deque<AudioEvent>& Events() const { return log; }
    void Clear() { log.clear(); }

private:
    void record(AudioEvent event);

    std::deque<AudioEvent> log;
    std::size_t logLimit;
};

class Audio {
public:
    // The backend is not owned and must outlive every source that plays while it is set, or be unset
    // first. nullptr goes back to the built-in silent backend, whose log each new engine clears.
    static void SetBackend(AudioBackend* backend);
    static AudioBackend& Backend();
    static SilentAudioBackend& DefaultBackend();

    // Raised for everything any source sends to the backend, after the backend has had it.
    static Event<const AudioEvent&>& OnAudioEvent();

    // The event a source's action makes; `clip` overrides the source's main clip, as for a one-shot.
    static AudioEvent MakeEvent(const AudioSource& source, AudioAction action, float volume,
                                const AudioClip* clip = nullptr);
};

}  // namespace engine
