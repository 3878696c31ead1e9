/*
 * Keeps the playback state of one source and reports each audible change twice, first to the audio
 * backend and then as an event to listeners. Play, PlayOneShot and SetVolume feed that state,
 * Update moves it on by the unscaled frame time and finds the ends, and Stop clears it.
 * TweenVolume fades through SetVolume, so a fade step takes the same path as a direct change.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/audio/AudioBackend.h"

namespace engine {

namespace {

// Fixed steps add up to a clip's length a hair below it; the end counts as reached within this.
constexpr double kTimeSlack = 1e-9;

std::uint64_t lastSourceId = 0;

float clampUnit(float value) {
    // NaN fails both comparisons and ends up 0.
    return value >= 0 ? std::min(value, 1.0f) : 0.0f;
}

void send(const AudioEvent& event) {
    Audio::OnAudioEvent().Invoke(event);
}

}  // namespace

AudioSource::AudioSource() : id(++lastSourceId) {}

void AudioSource::SetClip(AudioClipRef value) {
    if (value == clip)
        return;
    // Stopped while the old clip is still set, so the backend and listeners are told about the
    // source as it was playing.
    Stop();
    clip = std::move(value);
}

void AudioSource::SetVolume(float value) {
    value = clampUnit(value);
    if (value == volume)
        return;
    volume = value;
    // A silent source only stores the volume; Play hands it to the backend later.
    if (!sounding())
        return;
    Audio::Backend().OnVolume(*this, volume);
    send(Audio::MakeEvent(*this, AudioAction::Volume, volume));
}

bool AudioSource::canPlay() const {
    if (IsActiveAndEnabled())
        return true;
    Log::Warning("Can not play a disabled audio source");
    return false;
}

void AudioSource::Play() {
    if (!clip || !canPlay())
        return;
    playing = true;
    time = 0;
    Audio::Backend().OnPlay(*this, *clip, loop, volume);
    send(Audio::MakeEvent(*this, AudioAction::Play, volume));
}

void AudioSource::Stop() {
    if (!sounding())
        return;
    // State is cleared before anyone is told, so a listener sees a silent source and a nested Stop
    // returns at once.
    playing = false;
    time = 0;
    oneShots.clear();
    untrackedOneShots = false;
    Audio::Backend().OnStop(*this);
    send(Audio::MakeEvent(*this, AudioAction::Stop, volume));
}

void AudioSource::PlayOneShot(AudioClipRef oneShot, float volumeScale) {
    if (!oneShot || !canPlay())
        return;
    volumeScale = clampUnit(volumeScale);
    if (oneShot->length > 0)
        oneShots.push_back({oneShot, 0});
    else
        untrackedOneShots = true;
    Audio::Backend().OnOneShot(*this, *oneShot, volumeScale);
    // The event carries the product, 0.25 for a volume and a scale of 0.5 each, while the backend
    // gets the scale alone.
    send(Audio::MakeEvent(*this, AudioAction::OneShot, volume * volumeScale, oneShot.get()));
}

void AudioSource::Update() {
    const double delta = engine().unscaledDeltaTime();
    std::erase_if(oneShots, [delta](OneShot& shot) {
        shot.elapsed += delta;
        return shot.elapsed + kTimeSlack >= shot.clip->length;
    });
    if (!playing)
        return;
    time += delta;
    // A playing source has a clip: Play refuses to start without one and SetClip stops first.
    const double length = clip->length;
    if (length <= 0 || time + kTimeSlack < length)
        return;
    if (loop) {
        // Keeps the overshoot: with a length of 2, a time of 2.1 wraps to about 0.1.
        time = std::fmod(time + kTimeSlack, length);
        return;
    }
    playing = false;
    time = 0;
    Audio::Backend().OnEnd(*this);
    send(Audio::MakeEvent(*this, AudioAction::End, volume));
}

void AudioSource::OnDisable() {
    Stop();
}

Tween& TweenVolume(AudioSource& source, float end, float duration) {
    // The tween may run after the source is gone; the handle then yields null and the setter does
    // nothing.
    Handle<AudioSource> handle(&source);
    return source.engine()
        .Tweens()
        .To<float>(
            [handle] {
                AudioSource* s = handle.Get();
                return s ? s->Volume() : 0.0f;
            },
            [handle](const float& value) {
                if (AudioSource* s = handle.Get())
                    s->SetVolume(value);
            },
            end, duration)
        .SetTarget(&source);
}

}  // namespace engine
