/*
 * Turns what audio sources do into event records and chooses the backend that receives it. The
 * silent backend builds each record with Audio::MakeEvent and keeps the latest in a bounded log. A
 * backend set from outside takes its place until nullptr is set, and the built-in one stays
 * available through DefaultBackend() meanwhile.
 */
#include "engine/audio/AudioBackend.h"

#include <cstdio>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/audio/AudioSource.h"

namespace engine {

namespace {

AudioBackend* currentBackend = nullptr;

}  // namespace

std::string_view AudioActionName(AudioAction action) {
    switch (action) {
        case AudioAction::Play:
            return "play";
        case AudioAction::Stop:
            return "stop";
        case AudioAction::End:
            return "end";
        case AudioAction::Volume:
            return "volume";
        case AudioAction::OneShot:
            return "oneshot";
    }
    return "?";
}

std::string AudioEvent::Describe() const {
    // Only the numbers go through fixed buffers; names of any length are appended to the string.
    char head[64];
    std::snprintf(head, sizeof head, "%.3f #%llu ", time, static_cast<unsigned long long>(source));
    char tail[32];
    std::snprintf(tail, sizeof tail, " volume %.2f", static_cast<double>(volume));
    std::string line = head + sourceName + " " + std::string(AudioActionName(action));
    if (!clip.empty())
        line += " '" + clip + "'";
    line += tail;
    if (loop)
        line += " loop";
    return line;
}

void SilentAudioBackend::OnPlay(const AudioSource& source, const AudioClip& clip, bool loop, float volume) {
    AudioEvent event = Audio::MakeEvent(source, AudioAction::Play, volume, &clip);
    // MakeEvent takes the loop flag from the source; the value passed for this playback overrides
    // it.
    event.loop = loop;
    record(std::move(event));
}

void SilentAudioBackend::OnStop(const AudioSource& source) {
    record(Audio::MakeEvent(source, AudioAction::Stop, source.Volume()));
}

void SilentAudioBackend::OnEnd(const AudioSource& source) {
    record(Audio::MakeEvent(source, AudioAction::End, source.Volume()));
}

void SilentAudioBackend::OnVolume(const AudioSource& source, float volume) {
    record(Audio::MakeEvent(source, AudioAction::Volume, volume));
}

void SilentAudioBackend::OnOneShot(const AudioSource& source, const AudioClip& clip, float volumeScale) {
    // The log holds the resulting loudness: a source at 0.5 with a scale of 0.4 is recorded as
    // 0.20.
    record(Audio::MakeEvent(source, AudioAction::OneShot, source.Volume() * volumeScale, &clip));
}

void SilentAudioBackend::record(AudioEvent event) {
    // Must come before the size test: with a limit of 0 an empty log would already count as full
    // and be popped. With a limit of 3, a fourth event pushes out the first.
    if (logLimit == 0)
        return;
    if (log.size() >= logLimit)
        log.pop_front();
    log.push_back(std::move(event));
}

void Audio::SetBackend(AudioBackend* backend) {
    currentBackend = backend;
}

AudioBackend& Audio::Backend() {
    return currentBackend ? *currentBackend : DefaultBackend();
}

SilentAudioBackend& Audio::DefaultBackend() {
    // The reset clears the log but keeps the object, so references to the backend stay valid from
    // one engine to the next.
    static SilentAudioBackend backend;
    // Registered on first use: a static initialiser in this archive member could be dropped by the linker.
    static const bool registered = (ProcessState::RegisterReset([] { DefaultBackend().Clear(); }), true);
    (void)registered;
    return backend;
}

Event<const AudioEvent&>& Audio::OnAudioEvent() {
    static Event<const AudioEvent&> event;
    return event;
}

AudioEvent Audio::MakeEvent(const AudioSource& source, AudioAction action, float volume,
                            const AudioClip* clip) {
    AudioEvent event;
    GameObject* object = source.gameObject();
    // The clock is reached through the source's object; a source without one gets time 0 and an
    // empty name.
    event.time = object ? object->engine().unscaledTime() : 0;
    event.source = source.Id();
    event.sourceName = object ? object->Name() : std::string();
    event.action = action;
    // An explicit clip comes first, so a one-shot is logged under its own name even when the
    // source has a main clip.
    if (clip)
        event.clip = clip->name;
    else if (source.Clip())
        event.clip = source.Clip()->name;
    event.volume = volume;
    // Looping is reported for Play alone; a Stop or Volume event of a looping source has it false.
    event.loop = action == AudioAction::Play ? source.Loop() : false;
    return event;
}

}  // namespace engine
