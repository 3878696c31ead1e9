/*
 * Runs the music on a small pool of players whose state is held in `activeTrack`, `idleTracks` and
 * the fades in progress. A change sends the active player into a fade to 0, takes an idle one and
 * hands over to ForcePlayBGM, which starts the clip silent and fades it up. The old player rejoins
 * the pool only from its fade's completion callback. Public entry points that need players call
 * init first, so they also work before Awake.
 */
#include "game/stage/SoundManager.h"

#include "engine/Engine.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Tween.h"

void SoundManager::Awake() {
    init();
    updateBGMusicStatus(-1);
}

void SoundManager::init() {
    if (isInit)
        return;
    for (int i = 0; i < NUMBER_OF_TRACK; ++i)
        idleTracks.emplace_back(gameObject()->AddComponent<engine::AudioSource>());
    SFXTrack = gameObject()->AddComponent<engine::AudioSource>();
    isInit = true;
}

engine::Tween& SoundManager::fadeTo(engine::AudioSource& track, float volume, float duration) {
    // A new fade replaces whatever fade the player was in, wherever that one had got to.
    track.engine().Tweens().Kill(&track);
    return engine::TweenVolume(track, volume, duration);
}

void SoundManager::updateBGMusicStatus(float fadeDuration) {
    BGMVolume = engine::PlayerPrefs::GetFloat("MUSICVOLUME", 1);
    SFXVolume = engine::PlayerPrefs::GetFloat("SFXVOLUME", 1);
    if (engine::AudioSource* track = activeTrack.Get())
        fadeTo(*track, BGMVolume, fadeDurationOr(fadeDuration));
}

// Callers must check that `idleTracks` is not empty, since back() on an empty vector is undefined.
void SoundManager::popIdleTrack() {
    activeTrack = idleTracks.back();
    idleTracks.pop_back();
}

void SoundManager::ChangeBGMusic(engine::AudioClipRef clip, float fadeDuration) {
    init();
    const float duration = fadeDurationOr(fadeDuration);
    if (engine::AudioSource* old = activeTrack.Get()) {
        if (old->Clip() == clip)
            return;
    }
    // A change the pool cannot serve still fades the old music out: what is heard is silence.
    const bool starts = clip && !idleTracks.empty();
    // With both players busy, say A fading out and B active, a request for C reports null here: B
    // fades out and nothing replaces it.
    if (starts || activeTrack)
        MusicChanged.Invoke(starts ? clip.get() : nullptr, duration);
    if (engine::AudioSource* old = activeTrack.Get()) {
        engine::Handle<engine::AudioSource> oldTrack = activeTrack;
        engine::Handle<SoundManager> self(this);
        // The callback holds handles, not pointers, because the fade can outlast the manager or
        // the player.
        fadeTo(*old, 0, duration).OnComplete([self, oldTrack] {
            SoundManager* manager = self.Get();
            engine::AudioSource* track = oldTrack.Get();
            if (!manager || !track)
                return;
            track->Stop();
            manager->idleTracks.push_back(oldTrack);
        });
    }
    // Once it is no longer active, the old player is out of reach of updateBGMusicStatus, whose
    // fade would replace the one that returns it to the pool.
    activeTrack.Reset();
    if (!clip)
        return;
    if (idleTracks.empty()) {
        engine::Log::Warning(kPoolEmptyWarning);
        return;
    }
    popIdleTrack();
    // Keeps ForcePlayBGM from raising MusicChanged a second time for this change.
    changingMusic = true;
    ForcePlayBGM(std::move(clip), duration);
    changingMusic = false;
}

void SoundManager::ForcePlayBGM(engine::AudioClipRef clip, float fadeDuration) {
    init();
    if (!activeTrack) {
        if (idleTracks.empty()) {
            engine::Log::Warning(kPoolEmptyWarning);
            return;
        }
        popIdleTrack();
    }
    engine::AudioSource* track = activeTrack.Get();
    if (!track)
        return;
    if (!changingMusic)
        MusicChanged.Invoke(clip.get(), fadeDurationOr(fadeDuration));
    track->SetClip(std::move(clip));
    track->SetLoop(true);
    track->SetVolume(0);
    track->Play();
    fadeTo(*track, BGMVolume, fadeDurationOr(fadeDuration));
}

void SoundManager::PlaySFX(const engine::AudioClipRef& clip) {
    init();
    engine::AudioSource* track = SFXTrack.Get();
    if (!track)
        return;
    track->SetVolume(SFXVolume);
    if (clip)
        SoundPlayed.Invoke(clip.get());
    track->PlayOneShot(clip);
}
