#pragma once
// Writes the ad networks' activity into a transcript: each load asked for, filled or failed, each
// video shown, played to its end, clicked or closed, and each rewarded video's outcome. Lines name the
// game's service for the network ("FBAudienceNetwork", "Admob", "VideoAdsPlacement").

#include "engine/Event.h"

class Transcript;

class AdTranscript {
public:
    explicit AdTranscript(Transcript& out);
    ~AdTranscript();
    AdTranscript(const AdTranscript&) = delete;
    AdTranscript& operator=(const AdTranscript&) = delete;

private:
    Transcript& out;
    engine::ListenerId activityListener = 0;
    engine::ListenerId rewardListener = 0;
};
